#pragma once
#include "core/SqlIdentifier.h"
#include "core_ui/BaseWindows.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class DbError;
class DbSession;
class QLineEdit;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class QVBoxLayout;
class TCategoryTree;

// The maintenance windows of the record-template families (whole-record and single-section
// templates, record phrases, physical-exam items) keep one tree per owner and scope: the
// doctor's own (scope "0", the employee), the login department's ("1", the department)
// and the hospital's ("2", owner 0). Codes are given by the family's tree procedure: a
// child's code begins with its parent's, the first character is the scope digit and the
// root's code is the scope digit alone, so a node's subtree is the rows of the same owner
// whose code begins with its code.
//
// The window keeps the tree and beside it the codes of its nodes in absolute order (a
// parent before its children); a state word ("ADD", "EDIT" while a node is added or given
// a new name, "SAVE", "CANCEL", "REFRESH" while browsing) decides which buttons work and
// whether the family's editors are editable. Add, rename and move go through the family's
// procedure; the delete removes the node's subtree itself. Each operation is one unit of
// work that commits or rolls back before any box is shown.

// The words one family shows.
struct TScopeTreeTexts {
    QString noNodeAdd;     // no node selected at Add
    QString tooDeep;       // Add below the deepest level
    QString noNodeEdit;    // no node selected at Edit
    QString noNodeSave;    // no node selected at Save
    QString emptyName;     // Save without a name
    QString noNodeDelete;  // no node selected at Delete
    QString rootDelete;    // Delete on the root
    QString deleteAsk;     // the question, before the name in double quotes …
    QString deleteAskEnd;  // … and after it
    QString doneNoun;      // "模板" + name + "增加成功!" …
    QString moveNoun;      // "模板" + name + "移动成功!"
    QString uniqueKey;     // the database refused a duplicate code
};

// What tells one family's table and procedure apart. Table and column names are the
// family's constants, never input.
struct TScopeTreeFamily {
    SqlIdentifier table;
    SqlIdentifier codeColumn;
    SqlIdentifier nameColumn;
    SqlIdentifier ownerColumn;  // SYDXBH, or KSBMBH for the exam items
    SqlIdentifier scopeColumn;  // YXFW00, or none: the scope is the code's first character
    SqlIdentifier procedure;    // (owner, source, destination, name, scope, op, operator, commit)
    int depthLimit;           // levels a tree holds, the root counted
    TScopeTreeTexts texts;
};

// One member of a family: its scope, owner and root.
struct TScopeTreeMember {
    QString caption;
    QString objectName;
    QString scope;  // "0", "1", "2"
    qint64 owner = 0;
    QString rootName;
    QString rootWarning;
};

// The owner the scope digit of a window stands for in the login: the employee, the
// department or 0.
qint64 ScopeOwner(const QString& scope);

class TScopeTreeWindow : public TfrmOperateModel {
    Q_OBJECT
public:
    TScopeTreeWindow(const TScopeTreeFamily& family, const TScopeTreeMember& member, const char* treeName,
                     const char* nameBoxName, const QString& nameLabel, QWidget* parent);

    const TScopeTreeMember& Member() const { return m_member; }
    const TScopeTreeFamily& Family() const { return m_family; }

    // ---- state
    QString CurrentState;
    QStringList NodeCodes;
    bool Editing() const { return CurrentState == QStringLiteral("ADD") || CurrentState == QStringLiteral("EDIT"); }

    // ---- the operations
    void FormShow();
    void LoadTree();
    void SetState(const QString& state);
    virtual void TBtnAddClick();
    virtual void TBtnEditClick();
    virtual void TBtnDeleteClick();
    virtual void TBtnSaveClick();
    virtual void TBtnCancelClick();
    virtual void TBtnRefreshClick();
    void TBtnExitClick();
    void TreeDragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target);

    QTreeWidgetItem* SelectedNode() const;
    QString NodeCode(const QTreeWidgetItem* node) const;
    void SelectNodeAt(int absoluteIndex);

    // ---- widgets
    QToolBar* ToolBar1 = nullptr;
    QToolButton* TBtnAdd = nullptr;
    QToolButton* TBtnDelete = nullptr;
    QToolButton* TBtnEdit = nullptr;
    QToolButton* TBtnRefresh = nullptr;
    QToolButton* TBtnSave = nullptr;
    QToolButton* TBtnCancel = nullptr;
    QToolButton* TBtnSaveAs = nullptr;  // hidden unless the family uses it
    QToolButton* TBtnExit = nullptr;
    TCategoryTree* Tree = nullptr;
    QLineEdit* NameBox = nullptr;
    QStatusBar* Sb = nullptr;

protected:
    // What selection a cancelled rename and a refresh leave: the same place, the first top
    // node, or none.
    enum class Reselect { SameIndex, FirstTop, None };
    Reselect m_cancelEditSelect = Reselect::None;
    Reselect m_refreshSelect = Reselect::None;

    // The right-hand side of the window (the family's editors); the status bar below all.
    void SetContent(QWidget* content);
    QVBoxLayout* LeftLayout() const { return m_left; }

    // ---- the family's part
    // The root row (and fixed rows) of the member's tree when missing, each committed;
    // failures are warned of and the window opens all the same.
    virtual void CreateRootNode() = 0;
    // A node was selected (null: none); the name box already shows its text. The code is
    // empty for a node just added.
    virtual void NodeChanged(QTreeWidgetItem* node, const QString& code);
    // The editors emptied (a node is added).
    virtual void ClearEditors() {}
    // The editors editable (adding, renaming) or read-only (browsing).
    virtual void SetEditorsEditable(bool editable);
    // Checks of the family before the procedure; false ends the save (the family warned).
    virtual bool CheckBeforeSave() { return true; }
    // Inside the save's unit of work, after the procedure: what the family writes with the
    // node (result: the procedure's PZXJG00). A database error rolls the save back and
    // reaches ShowSaveError; no box may be shown here, the rows are still locked.
    virtual bool SaveContent(DbSession& db, const QString& result);
    // A save that failed with a database error, after its unit of work was rolled back.
    virtual void ShowSaveError(const DbError& e);
    // Inside the delete's unit of work, after the node's rows: what goes with them.
    virtual void DeleteAlso(DbSession& db, const QString& code);
    // Enter in the name box.
    virtual void NameBoxEnter();
    // The PCOMMIT value handed to the procedure for an add or a rename.
    virtual QString CommitFlag() const { return QStringLiteral("N"); }

    bool eventFilter(QObject* watched, QEvent* e) override;
    bool FormKeyDown(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

    // The "select … where" condition of the member's rows and its values.
    QString OwnerCondition(QVariantList& values) const;
    // Runs the family's procedure (op "A", "E", "M") and returns PZXJG00.
    QString RunProcedure(DbSession& db, const QString& op, const QString& source, const QString& destination,
                         const QVariant& name, const QString& commit);
    DbSession& Db() const;
    // "<noun>"<name>"<done>" as the boxes show it.
    static QString Quoted(const QString& noun, const QString& name, const QString& done);

private:
    void TreeChange();
    void RemoveNode(QTreeWidgetItem* node);

    TScopeTreeFamily m_family;
    TScopeTreeMember m_member;
    QSplitter* m_body = nullptr;
    QVBoxLayout* m_left = nullptr;
    bool m_shown = false;
};
