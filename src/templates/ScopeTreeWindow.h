#pragma once
#include "core_ui/BaseWindows.h"
#include "templates/ScopeTreeStore.h"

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
class CategoryTree;

// The maintenance window of one member of a scope-tree family (ScopeTreeStore.h says how
// the trees are kept). The window keeps the tree and beside it the codes of its nodes in
// absolute order (a parent before its children); a state word ("ADD", "EDIT" while a node
// is added or given a new name, "SAVE", "CANCEL", "REFRESH" while browsing) decides which
// buttons work and whether the family's editors are editable. Each operation is one unit
// of work that commits or rolls back before any box is shown.
class ScopeTreeWindow : public TfrmOperateModel {
    Q_OBJECT
public:
    ScopeTreeWindow(DbSession& db, const ScopeTreeFamily& family, const ScopeTreeMember& member, const char* treeName,
                    const char* nameBoxName, const QString& nameLabel, QWidget* parent);

    const ScopeTreeMember& Member() const { return m_member; }
    const ScopeTreeFamily& Family() const { return m_family; }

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

protected:
    // The window's widgets, by their component names.
    struct Ui {
        QToolBar* ToolBar1 = nullptr;
        QToolButton* TBtnAdd = nullptr;
        QToolButton* TBtnDelete = nullptr;
        QToolButton* TBtnEdit = nullptr;
        QToolButton* TBtnRefresh = nullptr;
        QToolButton* TBtnSave = nullptr;
        QToolButton* TBtnCancel = nullptr;
        QToolButton* TBtnSaveAs = nullptr;  // hidden unless the family uses it
        QToolButton* TBtnExit = nullptr;
        CategoryTree* Tree = nullptr;
        QLineEdit* NameBox = nullptr;
        QStatusBar* Sb = nullptr;
    };
    const Ui& ui() const { return m_ui; }
    ScopeTreeStore& Store() { return m_store; }
    DbSession& Db() const { return m_store.Session(); }

    // What selection a cancelled rename and a refresh leave: the same place, the first top
    // node, or none.
    enum class Reselect { SameIndex, FirstTop, None };
    Reselect m_cancelEditSelect = Reselect::None;
    Reselect m_refreshSelect = Reselect::None;

    // The right-hand side of the window (the family's editors); the status bar below all.
    void SetContent(QWidget* content);
    // The save-as button shown on the toolbar, with the family's caption; before: a button
    // of the family's own put on the toolbar ahead of it.
    void ShowSaveAsButton(const QString& caption, QToolButton* before = nullptr);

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
    // Writes node under the name typed (修改 renames it, else a new node goes under its
    // parent) with its content; a database error shown; false when nothing was written.
    bool WriteNode(QTreeWidgetItem* node, const QString& typed);

    bool eventFilter(QObject* watched, QEvent* e) override;
    bool FormKeyDown(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

    // The tree read again; a database error is shown and answers false.
    bool reloadTree();
    // "<noun>"<name>"<done>" as the boxes show it.
    static QString Quoted(const QString& noun, const QString& name, const QString& done);

private:
    void buildToolBar();
    void TreeChange();
    void RemoveNode(QTreeWidgetItem* node);

    ScopeTreeFamily m_family;
    ScopeTreeMember m_member;
    ScopeTreeStore m_store;
    Ui m_ui;
    QSplitter* m_body = nullptr;
    QVBoxLayout* m_left = nullptr;
    bool m_shown = false;
};
