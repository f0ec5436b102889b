#pragma once
#include "core_ui/BaseWindows.h"

#include <QStringList>
#include <functional>

class DbResult;
class DbSession;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class CachedRowsModel;
class TDbGridEhFilter;
class DictGrid;
class TInputEditBDE;

// "国际疾病标准分类码ICD-10": the upkeep of the disease dictionary XT_ICD900 that every
// diagnosis picker reads. The ICD-10 blocks (VW_BM_ICD100_TREE) on the left, the codes
// of the chosen block on the right; Modify makes the grid writable, and the changes,
// new rows and deletions made there are held until Save writes them in one unit of work.
class TfrmYS_ICDBM : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_ICDBM(DbSession& db, QWidget* parent = nullptr);

    // "browse" or "Edit".
    QString FState = QStringLiteral("browse");
    // The codes of the tree's nodes, in node order.
    QStringList CodeList;

    CachedRowsModel* Model() const { return m_model; }

    void FormShow();
    // Lists every code.
    void ListCodes();
    void TreeClick();
    void GridClick_new(const QString& code);
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void LookupExit();
    void LookupEnter();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Lists the codes the read gives; a failed read is told and keeps the list.
    void listCodes(const std::function<DbResult()>& read);
    QWidget* buildSearchRow();
    void setCodeColumns();
    void setBrowse(bool browse);
    void showCurrentRow();
    void goToCode(const QString& code);
    // A row of the grid (through its filter) as a row of the codes, and back.
    int modelRow(int row) const;
    int gridRow(int row) const;
    DbSession& m_db;
    bool m_shown = false;
    bool m_listing = false;
    CachedRowsModel* m_model = nullptr;

    // The widgets, each under its objectName.
    struct Ui {
        QToolButton* ToolButton1 = nullptr;  // 刷新(&R)
        QToolButton* btn1 = nullptr;         // 查找(&F)
        QToolButton* BtnAdd = nullptr;       // 新增(&A), no action
        QToolButton* ToolButton2 = nullptr;  // 修改(&E)
        QToolButton* ToolButton3 = nullptr;  // 保存(&S)
        QToolButton* ToolButton4 = nullptr;  // 取消(&C)
        QToolButton* btnclear = nullptr;     // 退出(&X)
        TInputEditBDE* InputEditBDE1 = nullptr;
        QLineEdit* Edit1 = nullptr;
        QLineEdit* Edit2 = nullptr;
        QTreeWidget* fcTreeViewICD = nullptr;
        DictGrid* DBGridEh1 = nullptr;
        TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    };
    Ui ui;
};
