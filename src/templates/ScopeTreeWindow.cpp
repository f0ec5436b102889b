/*
 * Drives a tree of named nodes with a name box, and lets a derived window attach its own editors
 * through virtual hooks. The store's rows fill the tree, and a parallel list of codes is matched
 * to the items by absolute index, so both must change together. Selecting a node fills the name
 * box and hands its code to the hook. Add and Edit switch to the editing state, in which Save
 * writes through the store, reloads the tree and selects again by index. Database errors are shown
 * here, and a failed save leaves the editing state on.
 */
#include "templates/ScopeTreeWindow.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "login/MessageBoxes.h"
#include "templates/CategoryTree.h"
#include "widgets/CodeTree.h"
#include "widgets/GridRoutines.h"
#include "core_ui/ToolButtons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void StwColour(QWidget* w, bool readOnly)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base,
               readOnly ? DelphiColour(WsParams.YS_READONLYCOLOR) : QApplication::palette().color(QPalette::Base));
    w->setPalette(p);
}

}  // namespace

ScopeTreeWindow::ScopeTreeWindow(DbSession& db, const ScopeTreeFamily& family, const ScopeTreeMember& member,
                                 const char* treeName, const char* nameBoxName, const QString& nameLabel,
                                 QWidget* parent)
    : TfrmOperateModel(parent), m_family(family), m_member(member), m_store(db, family, member)
{
    setObjectName(member.objectName);
    setWindowTitle(member.caption);
    buildToolBar();

    m_body = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(m_body);
    m_left = new QVBoxLayout(left);
    m_left->setContentsMargins(2, 2, 2, 2);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(nameLabel, left));
    m_ui.NameBox = new QLineEdit(left);
    m_ui.NameBox->setObjectName(QString::fromLatin1(nameBoxName));
    m_ui.NameBox->setMaxLength(60);
    m_ui.NameBox->setAttribute(Qt::WA_InputMethodEnabled, true);
    nameRow->addWidget(m_ui.NameBox, 1);
    m_left->addLayout(nameRow);
    m_ui.Tree = new CategoryTree(left);
    m_ui.Tree->setObjectName(QString::fromLatin1(treeName));
    m_ui.Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_left->addWidget(m_ui.Tree, 1);

    m_ui.Sb = new QStatusBar(this);
    m_ui.Sb->setObjectName(QStringLiteral("Sb"));
    m_ui.Sb->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ui.ToolBar1);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_ui.Sb);

    connect(m_ui.Tree, &QTreeWidget::currentItemChanged, this, [this] { TreeChange(); });
    m_ui.Tree->onMove = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) { TreeDragDrop(dragged, target); };
    m_ui.NameBox->installEventFilter(this);
}

void ScopeTreeWindow::buildToolBar()
{
    Ui& u = m_ui;
    u.ToolBar1 = new QToolBar(this);
    u.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    u.TBtnAdd = AddIconToolButton(u.ToolBar1, "TBtnAdd", QStringLiteral("增加(&A)"), QStyle::SP_FileDialogNewFolder);
    u.TBtnDelete = AddIconToolButton(u.ToolBar1, "TBtnDelete", QStringLiteral("删除(&D)"), QStyle::SP_TrashIcon);
    u.TBtnEdit =
        AddIconToolButton(u.ToolBar1, "TBtnEdit", QStringLiteral("修改(&E)"), QStyle::SP_FileDialogContentsView);
    u.TBtnRefresh = AddIconToolButton(u.ToolBar1, "TBtnRefresh", QStringLiteral("刷新(&R)"), QStyle::SP_BrowserReload);
    u.TBtnSave = AddIconToolButton(u.ToolBar1, "TBtnSave", QStringLiteral("保存(&S)"), QStyle::SP_DialogSaveButton);
    u.TBtnCancel =
        AddIconToolButton(u.ToolBar1, "TBtnCancel", QStringLiteral("取消(&C)"), QStyle::SP_DialogCancelButton);
    u.TBtnSaveAs = new QToolButton(u.ToolBar1);
    u.TBtnSaveAs->setObjectName(QStringLiteral("TBtnSaveAs"));
    u.TBtnSaveAs->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    u.TBtnSaveAs->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The action that wraps the button is hidden, not the button, because a toolbar shows and
    // hides its widgets through their actions.
    u.ToolBar1->addWidget(u.TBtnSaveAs)->setVisible(false);
    u.TBtnExit = AddIconToolButton(u.ToolBar1, "TBtnExit", QStringLiteral("退出(&X)"), QStyle::SP_DialogCloseButton);

    connect(u.TBtnAdd, &QToolButton::clicked, this, [this] { TBtnAddClick(); });
    connect(u.TBtnDelete, &QToolButton::clicked, this, [this] { TBtnDeleteClick(); });
    connect(u.TBtnEdit, &QToolButton::clicked, this, [this] { TBtnEditClick(); });
    connect(u.TBtnRefresh, &QToolButton::clicked, this, [this] { TBtnRefreshClick(); });
    connect(u.TBtnSave, &QToolButton::clicked, this, [this] { TBtnSaveClick(); });
    connect(u.TBtnCancel, &QToolButton::clicked, this, [this] { TBtnCancelClick(); });
    connect(u.TBtnExit, &QToolButton::clicked, this, [this] { TBtnExitClick(); });
}

// Expects one call after the constructor: the left pane is splitter index 0 and the content lands
// at index 1, with extra width shared about one to three.
void ScopeTreeWindow::SetContent(QWidget* content)
{
    content->setParent(m_body);
    m_body->addWidget(content);
    m_body->setStretchFactor(0, 1);
    m_body->setStretchFactor(1, 3);
}

void ScopeTreeWindow::ShowSaveAsButton(const QString& caption, QToolButton* before)
{
    m_ui.TBtnSaveAs->setText(caption);
    for (QAction* a : m_ui.ToolBar1->actions())
        if (m_ui.ToolBar1->widgetForAction(a) == m_ui.TBtnSaveAs) {
            if (before)
                m_ui.ToolBar1->insertWidget(a, before);
            a->setVisible(true);
        }
}

QString ScopeTreeWindow::Quoted(const QString& noun, const QString& name, const QString& done)
{
    return noun + QStringLiteral("\"") + name + QStringLiteral("\"") + done;
}

// ---- opening -----------------------------------------------------------------------------

void ScopeTreeWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Spontaneous shows come from the window system, such as restoring a minimised window, and
    // must not load the tree again. The first load waits for this event because the hooks it calls
    // are virtual and would not reach the derived class from the base constructor.
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void ScopeTreeWindow::FormShow()
{
    CreateRootNode();
    reloadTree();
    if (m_ui.Tree->topLevelItemCount() > 0)
        m_ui.Tree->setCurrentItem(m_ui.Tree->topLevelItem(0));
    SetState(QStringLiteral("cancel"));
}

// Turns a database error into a message and false. The query runs before the tree is touched, so
// if it throws, the old items and codes stay in place.
bool ScopeTreeWindow::reloadTree()
{
    try {
        LoadTree();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
    return true;
}

void ScopeTreeWindow::LoadTree()
{
    DbResult q = m_store.Nodes();
    // Blocked signals keep TreeChange from running against a half-filled code list. The selection
    // is cleared at the end, so a caller's later setCurrentItem counts as a change and fills the
    // editors.
    const QSignalBlocker block(m_ui.Tree);
    CreateTreeView(q, m_family.nameColumn.text(), false, false, NodeCodes, m_ui.Tree, {}, {},
                   m_family.codeColumn.text());
    m_ui.Tree->setCurrentItem(nullptr);
}

QTreeWidgetItem* ScopeTreeWindow::SelectedNode() const
{
    return m_ui.Tree->currentItem();
}

QString ScopeTreeWindow::NodeCode(const QTreeWidgetItem* node) const
{
    const int i = TreeAbsoluteIndex(node);
    return i >= 0 && i < NodeCodes.size() ? NodeCodes.at(i) : QString();
}

void ScopeTreeWindow::SelectNodeAt(int absoluteIndex)
{
    if (QTreeWidgetItem* node = TreeItemAt(m_ui.Tree, absoluteIndex))
        m_ui.Tree->setCurrentItem(node);
}

// With no current node the name box keeps its text, but the hook still runs with a null node, so
// overrides must allow for one.
void ScopeTreeWindow::TreeChange()
{
    QTreeWidgetItem* node = m_ui.Tree->currentItem();
    if (node)
        m_ui.NameBox->setText(node->text(0));
    // A node just added has no code yet; its place in the list is a later node's.
    const bool added = CurrentState == QStringLiteral("ADD") && node && node->text(0).isEmpty();
    NodeChanged(node, added ? QString() : NodeCode(node));
}

void ScopeTreeWindow::NodeChanged(QTreeWidgetItem*, const QString&) {}

void ScopeTreeWindow::SetEditorsEditable(bool) {}

// A family with nothing to store beside the node lets the save commit. When an override returns
// false, SaveNode gives none and WriteNode reports failure without a message of its own.
bool ScopeTreeWindow::SaveContent(DbSession&, const QString&)
{
    return true;
}

void ScopeTreeWindow::DeleteAlso(DbSession&, const QString&) {}

void ScopeTreeWindow::ShowSaveError(const DbError& e)
{
    if (ShowDBError(windowTitle(), e, {}, true) == 1)
        ShowDetailMessage(windowTitle(), m_family.texts.uniqueKey, e.text(), false);
}

// ---- the state ---------------------------------------------------------------------------

void ScopeTreeWindow::SetState(const QString& state)
{
    // Callers pass "Add", "save" or "cancel" in mixed case; the stored word is upper case, which
    // the comparisons with CurrentState elsewhere depend on. An unknown word shows a message and
    // leaves the state alone.
    const QString w = state.toUpper();
    bool editing;
    if (w == QStringLiteral("ADD") || w == QStringLiteral("EDIT"))
        editing = true;
    else if (w == QStringLiteral("SAVE") || w == QStringLiteral("CANCEL") || w == QStringLiteral("REFRESH"))
        editing = false;
    else {
        MessageBoxes().msgBox(QStringLiteral("无此状态！"), IMessageBoxes::Plain, windowTitle());
        return;
    }
    CurrentState = w;
    m_ui.TBtnSave->setEnabled(editing);
    m_ui.TBtnCancel->setEnabled(editing);
    for (QWidget* b :
         std::initializer_list<QWidget*>{m_ui.Tree, m_ui.TBtnAdd, m_ui.TBtnDelete, m_ui.TBtnEdit, m_ui.TBtnRefresh})
        b->setEnabled(!editing);
    StwColour(m_ui.NameBox, !editing);
    SetEditorsEditable(editing);
}

// ---- the operations ----------------------------------------------------------------------

void ScopeTreeWindow::TBtnAddClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node) {
        ShowWarning(m_family.texts.noNodeAdd);
        return;
    }
    // TreeLevel is 0 for the root, so the child would sit at level + 1. With a limit of 4, a node
    // at level 2 may get a child (3 < 4) but one at level 3 may not (4 >= 4).
    if (TreeLevel(node) + 1 >= m_family.depthLimit) {
        ShowWarning(m_family.texts.tooDeep);
        return;
    }
    m_ui.NameBox->clear();
    // Must come before the child becomes current: TreeChange recognises a new node by the ADD
    // state and the empty text, and would otherwise hand the hook another node's code.
    SetState(QStringLiteral("Add"));
    // NodeCodes gets no entry for this item, so the codes of the items after it are out of step
    // until Save reloads or Cancel removes it.
    auto* child = new QTreeWidgetItem(node);
    node->setExpanded(true);
    m_ui.Tree->setCurrentItem(child);
    ClearEditors();
    m_ui.NameBox->setFocus();
}

void ScopeTreeWindow::TBtnEditClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node) {
        ShowWarning(m_family.texts.noNodeEdit);
        return;
    }
    m_ui.NameBox->setText(node->text(0));
    SetState(QStringLiteral("Edit"));
    m_ui.NameBox->setFocus();
}

void ScopeTreeWindow::TBtnSaveClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node) {
        ShowWarning(m_family.texts.noNodeSave);
        return;
    }
    if (m_ui.NameBox->text().isEmpty()) {
        ShowWarning(m_family.texts.emptyName);
        return;
    }
    if (!CheckBeforeSave())
        return;
    const bool renaming = CurrentState == QStringLiteral("EDIT");
    const QString typed = m_ui.NameBox->text();
    if (!WriteNode(node, typed))
        return;
    // The index is kept because the reload rebuilds the items and the node pointer does not
    // outlive it. A node added under a childless item at index 3 has index 4.
    const int at = TreeAbsoluteIndex(node);
    reloadTree();
    SelectNodeAt(at);
    const QString shown = renaming && m_ui.Tree->currentItem() ? m_ui.Tree->currentItem()->text(0) : typed;
    ShowInfo(
        Quoted(m_family.texts.doneNoun, shown, renaming ? QStringLiteral("修改成功!") : QStringLiteral("增加成功!")));
    SetState(QStringLiteral("save"));
}

bool ScopeTreeWindow::WriteNode(QTreeWidgetItem* node, const QString& typed)
{
    const bool renaming = CurrentState == QStringLiteral("EDIT");
    // A new node has no code yet, so its parent's is sent and the procedure gives the child its
    // own; a rename sends the node's code.
    const QString source = renaming ? NodeCode(node) : NodeCode(node->parent());
    try {
        // The node and its content go in together, or neither does.
        return bool(m_store.SaveNode(renaming, source, typed.trimmed(), CommitFlag(),
                                     [this](DbSession& db, const QString& result) { return SaveContent(db, result); }));
    } catch (const DbError& e) {
        ShowSaveError(e);
        return false;
    }
}

void ScopeTreeWindow::TBtnCancelClick()
{
    if (CurrentState == QStringLiteral("EDIT")) {
        // Edit works on a stored node, so a reload restores the names and codes. The index is read
        // first because the reload clears the selection; without either reselect choice below,
        // nothing is selected afterwards.
        const int at = TreeAbsoluteIndex(m_ui.Tree->currentItem());
        reloadTree();
        if (m_cancelEditSelect == Reselect::SameIndex)
            SelectNodeAt(at);
        else if (m_cancelEditSelect == Reselect::FirstTop && m_ui.Tree->topLevelItemCount() > 0)
            m_ui.Tree->setCurrentItem(m_ui.Tree->topLevelItem(0));
    } else if (CurrentState == QStringLiteral("ADD")) {
        QTreeWidgetItem* added = m_ui.Tree->currentItem();
        // An unnamed child is what Add leaves behind. NodeCodes never had an entry for it, so
        // deleting the item alone brings both back in step without a reload.
        if (added && added->text(0).isEmpty() && added->parent()) {
            QTreeWidgetItem* parent = added->parent();
            delete added;
            m_ui.Tree->setCurrentItem(parent);
        }
        ClearEditors();
    }
    SetState(QStringLiteral("Cancel"));
}

void ScopeTreeWindow::TBtnRefreshClick()
{
    if (!reloadTree())
        return;
    if (m_refreshSelect == Reselect::FirstTop && m_ui.Tree->topLevelItemCount() > 0)
        m_ui.Tree->setCurrentItem(m_ui.Tree->topLevelItem(0));
}

void ScopeTreeWindow::TBtnDeleteClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node) {
        ShowWarning(m_family.texts.noNodeDelete);
        return;
    }
    if (TreeLevel(node) == 0) {
        ShowWarning(m_family.texts.rootDelete);
        return;
    }
    const QString name = node->text(0);
    if (!ShowYesNo(m_family.texts.deleteAsk + QStringLiteral("\"") + name + QStringLiteral("\"") +
                       m_family.texts.deleteAskEnd,
                   windowTitle()))
        return;
    const QString code = NodeCode(node);
    // An empty code is the beginning of every code, so the prefix delete would take the owner's
    // whole tree of this scope.
    if (code.isEmpty())
        return;
    try {
        // DeleteAlso runs within the store's unit of work, so if it throws a DbError the rows come
        // back and the item stays in the tree.
        m_store.DeleteSubtree(code, [this, &code](DbSession& db) { DeleteAlso(db, code); });
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e, {}, true);
        return;
    }
    ShowInfo(Quoted(m_family.texts.doneNoun, name, QStringLiteral("删除成功!")));
    RemoveNode(node);
}

// Drops the codes and the items without a reload. A subtree is one unbroken run in the list: a
// node at index 3 with two descendants has size 3 and takes entries 3 to 5. Both figures must be
// read before the node is deleted, and qMin keeps the count within the list.
void ScopeTreeWindow::RemoveNode(QTreeWidgetItem* node)
{
    const int at = TreeAbsoluteIndex(node);
    const int size = TreeSubtreeSize(node);
    if (at >= 0)
        NodeCodes.remove(at, qMin(size, NodeCodes.size() - at));
    delete node;
}

void ScopeTreeWindow::TreeDragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    // A drop during editing is refused because the reload below would discard the unsaved node or
    // the typed name.
    if (!dragged || !target || dragged == target || Editing())
        return;
    const int at = TreeAbsoluteIndex(target);
    const QString name = dragged->text(0);
    try {
        m_store.MoveNode(NodeCode(dragged), NodeCode(target));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    ShowInfo(Quoted(m_family.texts.moveNoun, name, QStringLiteral("移动成功!")));
    reloadTree();
    SelectNodeAt(at);
}

void ScopeTreeWindow::TBtnExitClick()
{
    close();
}

// ---- keys --------------------------------------------------------------------------------

void ScopeTreeWindow::NameBoxEnter()
{
    // The enabled Save button stands for the editing state, so Enter does nothing while browsing.
    if (m_ui.TBtnSave->isEnabled())
        TBtnSaveClick();
}

bool ScopeTreeWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_ui.NameBox && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            NameBoxEnter();
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}

bool ScopeTreeWindow::FormKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1)
        return true;
    return TfrmOperateModel::FormKeyDown(e);
}
