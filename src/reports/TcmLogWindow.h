#pragma once
#include <QHash>
#include <QPair>
#include "core_ui/BaseWindows.h"
#include "widgets/GridRoutines.h"

#include <QStringList>

class DbSession;
class QDateEdit;
class QListWidget;
class QPushButton;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class StatColumnsModel;

// The check lists of the log's two cells and their codes: the indexes of the checked items
// joined by "," and their names joined by "\".
// Checks exactly the items whose indexes the codes list (blanks around a code ignored).
void SetCheckListFromCodes(QListWidget* list, const QString& codes);
// The codes and the names of the checked items.
QString CheckListCodes(const QListWidget* list);
QString CheckListNames(const QListWidget* list);

// One visit's codes as the log saves them into its registration row.
struct TcmLogCodes {
    QString ghh;
    QString methods;  // ZDFF00
    QString plans;    // ZLFA00
};
// Writes the rows' codes into SF_BRXXB0 in one unit of work and commits.
void SaveTcmLogCodes(DbSession& db, const QList<TcmLogCodes>& rows);

// "国家级中医重点专科优势病种门诊日志": the logged-in doctor's visits in the login department
// with the diagnosis methods and treatment plans he records in the grid, saved into the
// visits and printed on the log's layout file.
class TFrmYS_ZYMZRZ : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TFrmYS_ZYMZRZ(QWidget* parent = nullptr);
    ~TFrmYS_ZYMZRZ() override;

    static QString LayoutFileName();  // "国家级中医重点专科优势病种门诊日志.fr3"

    GridQuery Query1;

    void TBtnQueryClick();
    void ToolButton4Click();
    void ToolButton6Click();
    void TBtnChargeClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widgets, by the object names tests find them by.
    QPushButton* TBtnQuery = nullptr;    // 查询(&Q)
    QPushButton* TBtnCharge = nullptr;   // 打印(&P)
    QPushButton* TBtnFilter = nullptr;   // 过滤(&F)
    QPushButton* TBtnRefresh = nullptr;  // 刷新
    QPushButton* ToolButton3 = nullptr;  // 选项(&O)
    QPushButton* ToolButton4 = nullptr;  // 保存(&B)
    QPushButton* ToolButton6 = nullptr;  // 取消(&Q)
    QPushButton* TBtnExit = nullptr;
    QDateEdit* DTPBegin = nullptr;
    QDateEdit* DTPEnd = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    QListWidget* ChLBZDFF = nullptr;  // 症状, 检查
    QListWidget* ChLBZLFA = nullptr;  // 饮片, 成药, 院内制剂, 其他, 未按方案执行
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    TDBgridEhAgent* GridAgent = nullptr;
    QString rangeText() const;
    QString cellValue(int row, const QString& field) const;
    void openEditor(QListWidget* list, const QString& codesField);
    void closeEditor(QListWidget* list);

    StatColumnsModel* m_model = nullptr;
    // Each row's codes as last read (GHH000 → ZDFF00, ZLFA00): the save writes only the
    // rows the user changed, never a row it did not touch back over another's change.
    QHash<QString, QPair<QString, QString>> m_readCodes;
    bool m_shown = false;
    bool m_closing = false;
};
