#pragma once
#include "history/HistoryImport.h"
#include "widgets/GridRoutines.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QMenu;
class QTabWidget;
class TDBGridEh;
class THistoryColumnsModel;

// The orders tab "诊疗信息(&2) " of the one-patient history: the prescriptions and
// requests of the chosen visit (or, with "显示此人历次诊疗信息" ticked, of all the
// patient's visits), a tick column choosing the orders to import, and the lines of the
// current order. The ticks stay in the list; nothing here writes.
class THistoryOrdersTab : public QWidget {
    Q_OBJECT
public:
    explicit THistoryOrdersTab(QWidget* parent = nullptr);

    QCheckBox* CheckBox1 = nullptr;
    TDBGridEh* DBGridEhCfzl = nullptr;
    QTabWidget* PgConMx = nullptr;
    QWidget* TsCfmx = nullptr;
    QWidget* TsZlmx = nullptr;
    TDBGridEh* DBGridEhCfmx = nullptr;
    TDBGridEh* DBGridEhZlmx = nullptr;

    // The popup of the list: the report actions of a request.
    QMenu* PopupMenu1 = nullptr;
    QAction* MyTwbg = nullptr;   // 图文报告
    QAction* MyTxll = nullptr;   // 图象浏览
    QAction* Mywzbg = nullptr;   // 文字报告
    QAction* NCkjcjg = nullptr;  // 查看检查结果
    QAction* NCxsq = nullptr;    // 冲消申请
    QAction* NCxcxsq = nullptr;  // 撤销冲消申请
    QAction* Nzf = nullptr;      // 作废

    TGridQuery QueryCfzl;
    TGridQuery QueryCfmx;
    TGridQuery Queryzlmx;

    // Opens the list for a visit (its GHH000 and BRID00) and shows the first row's lines.
    // Database errors reach the caller.
    void OpenOrders(const QString& ghh000, const QString& brid00);
    void CloseOrders();
    // The lines of the list's current row.
    void QueryCfzlAfterScroll();
    // The ticked rows, in the list's order.
    QList<TImportOrder> TickedOrders() const;
    // Every tick back to "N" (in the list only).
    void ClearTicks();

    // The popup's items for the current row, each hidden unless its rule shows it.
    void PopupMenu1Popup();
    void MyTwbgClick();
    void MyTxllClick();
    void MywzbgClick();
    void NCkjcjgClick();
    void NCxsqClick();
    void NCxcxsqClick();
    void NzfClick();

    // Reopens the list for the window's visit: the tick box changed, or an action wrote.
    std::function<void()> ReopenOrders;

private:
    QString currentValue(const char* field) const;
    template <class F> void guardedAction(F&& step);

    THistoryColumnsModel* m_orders = nullptr;
    THistoryColumnsModel* m_drugLines = nullptr;
    THistoryColumnsModel* m_itemLines = nullptr;
    int m_hold = 0;
};
