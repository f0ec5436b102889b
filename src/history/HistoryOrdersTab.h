#pragma once
#include "history/HistoryImport.h"
#include "history/HistoryRules.h"
#include "widgets/GridRoutines.h"

#include <QWidget>

class DbSession;
class QAction;
class QCheckBox;
class QMenu;
class QTabWidget;
class TDBGridEh;
class HistoryColumnsModel;
class TDbGridEhFilter;

// The orders tab "诊疗信息(&2) " of the history windows: the prescriptions and requests
// of the chosen visit and the lines of the current order, with the ordering doctor's
// after-the-fact actions in its popup. In the one-patient history it also lists, with
// "显示此人历次诊疗信息" ticked, all the patient's visits, and a tick column chooses the
// orders to import (the ticks stay in the list); there every doctor's orders take the
// actions, elsewhere only the doctor's own.
class HistoryOrdersTab : public QWidget {
    Q_OBJECT
public:
    HistoryOrdersTab(DbSession& db, HistoryMember member, QWidget* parent = nullptr);

    GridQuery QueryCfzl;
    GridQuery QueryCfmx;
    GridQuery Queryzlmx;

    // Opens the list for a visit (its GHH000 and BRID00) and shows the first row's lines.
    // Database errors reach the caller. The one-patient history.
    void OpenOrders(const QString& ghh000, const QString& brid00);
    // The other members: the orders of the visit GhId. A list already open for that visit
    // only goes back to its first row (the export window leaves the row where it is).
    void OpenVisitOrders(const QString& ghid);
    void CloseOrders();
    // The lines of the list's current row.
    void QueryCfzlAfterScroll();
    // The ticked rows, in the list's order.
    QList<ImportOrder> TickedOrders() const;
    // Every tick back to "N" (in the list only).
    void ClearTicks();
    // "显示此人历次诊疗信息" ticked: the list holds all the patient's visits.
    bool AllVisitsShown() const;

    // The popup's items for the current row, each hidden unless its rule shows it.
    void PopupMenu1Popup();
    void MyTwbgClick();
    void MyTxllClick();
    void MywzbgClick();
    void NCkjcjgClick();
    void NCxsqClick();
    void NCxcxsqClick();
    void NzfClick();
    // 修改特殊病种: an insurance patient's prescription (in the one-patient history also a
    // request) gets the special disease chosen in "医保特殊病种：".
    void N1Click();
    void NGzJyjgckClick();
    // A prescription saved as an order template ("处方另存为模板", its doses for a herbal one).
    void NCFSaveAsMBClick();
    // A lab row's results in the laboratory's own viewer (its interface "Y" or "X").
    void NCkjyjgClick();
    // 刷新(&R): the column filter of the grid the popup opened over goes (the visit grid's
    // on the visit tab, the orders grid's here).
    void MnuRefreshClick();
    // The popup over a visit grid: only 退号申请 (no action) and 刷新(&R), by their rules,
    // for the visit of the row under the cursor (its doctor and state).
    void VisitPopup(const QString& jzys00, const QString& thbz00);
    QMenu* PopupMenu() const { return ui.PopupMenu1; }
    // Clears the visit grid's column filter (the window's).
    std::function<void()> ClearVisitFilter;
    // Double click: the laboratory add-in for a lab row, the report of a reported request.
    void DBGridEhCfzlDblClick();

    // The history's patient (BRID00) whose fee class the special-disease change reads.
    std::function<QString()> HistoryPatientId;

    // Reopens the list for the window's visit: the tick box changed, or an action wrote.
    std::function<void()> ReopenOrders;

private:
    void buildLinePages();
    // The tick column only in the one-patient window, where orders are chosen for import.
    void setUpOrderColumns();
    void buildPopupMenu();
    QString currentValue(const char* field) const;
    void openLabResults();
    template <class F> void guardedAction(F&& step);

    DbSession& m_db;
    HistoryMember m_member;
    QString m_openVisit;  // the visit the list was opened for (members other than the patient's)
    HistoryColumnsModel* m_orders = nullptr;
    HistoryColumnsModel* m_drugLines = nullptr;
    HistoryColumnsModel* m_itemLines = nullptr;
    int m_hold = 0;
    // Set once the tab has written (a void or a reversal): its lists then read on the
    // working session, where that write is, never on a standby that may not have it yet.
    bool m_wrote = false;
    DbSession& listSession();
    bool m_overVisits = false;  // the popup last opened over a visit grid

    // The widgets, each under its objectName.
    struct Ui {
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
        QAction* NThsq = nullptr;    // 退号申请 (visit grids; no action)
        QAction* N1 = nullptr;       // 修改特殊病种
        // 检验报告查看 (in the export window "检验结果报告", JYJGBG).
        QAction* NGzJyjgck = nullptr;
        QAction* NCFSaveAsMB = nullptr;  // 处方另存为模版 (not in the export and one-patient windows)
        QAction* NCkjyjg = nullptr;      // 查看检验结果 (one-patient window)
        QAction* MnuRefresh = nullptr;   // 刷新(&R) (one-patient window): the column filter off
        // The column filter of the one-patient window's orders grid (its double click).
        TDbGridEhFilter* DbGridEhFilter2 = nullptr;
    };
    Ui ui;
};
