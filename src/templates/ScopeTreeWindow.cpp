#include "templates/ScopeTreeWindow.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/DbResult.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/UnitOfWork.h"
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
    p.setColor(QPalette::Base, readOnly ? DelphiColour(WsParams.YS_READONLYCOLOR)
                                        : QApplication::palette().color(QPalette::Base));
    w->setPalette(p);
}

}  // namespace

qint64 ScopeOwner(const QString& scope)
{
    if (scope == QStringLiteral("0"))
        return Login().CurEmpNo;
    if (scope == QStringLiteral("1"))
        return Login().CurDeptNo;
    return 0;
}

TScopeTreeWindow::TScopeTreeWindow(const TScopeTreeFamily& family, const TScopeTreeMember& member,
                                   const char* treeName, const char* nameBoxName, const QString& nameLabel,
                                   QWidget* parent)
    : TfrmOperateModel(parent), m_family(family), m_member(member)
{
    setObjectName(member.objectName);
    setWindowTitle(member.caption);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    TBtnAdd = AddIconToolButton(ToolBar1, "TBtnAdd", QStringLiteral("增加(&A)"), QStyle::SP_FileDialogNewFolder);
    TBtnDelete = AddIconToolButton(ToolBar1, "TBtnDelete", QStringLiteral("删除(&D)"), QStyle::SP_TrashIcon);
    TBtnEdit = AddIconToolButton(ToolBar1, "TBtnEdit", QStringLiteral("修改(&E)"), QStyle::SP_FileDialogContentsView);
    TBtnRefresh = AddIconToolButton(ToolBar1, "TBtnRefresh", QStringLiteral("刷新(&R)"), QStyle::SP_BrowserReload);
    TBtnSave = AddIconToolButton(ToolBar1, "TBtnSave", QStringLiteral("保存(&S)"), QStyle::SP_DialogSaveButton);
    TBtnCancel = AddIconToolButton(ToolBar1, "TBtnCancel", QStringLiteral("取消(&C)"), QStyle::SP_DialogCancelButton);
    TBtnSaveAs = new QToolButton(ToolBar1);
    TBtnSaveAs->setObjectName(QStringLiteral("TBtnSaveAs"));
    TBtnSaveAs->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    TBtnSaveAs->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addWidget(TBtnSaveAs)->setVisible(false);
    TBtnExit = AddIconToolButton(ToolBar1, "TBtnExit", QStringLiteral("退出(&X)"), QStyle::SP_DialogCloseButton);

    m_body = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(m_body);
    m_left = new QVBoxLayout(left);
    m_left->setContentsMargins(2, 2, 2, 2);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(nameLabel, left));
    NameBox = new QLineEdit(left);
    NameBox->setObjectName(QString::fromLatin1(nameBoxName));
    NameBox->setMaxLength(60);
    NameBox->setAttribute(Qt::WA_InputMethodEnabled, true);
    nameRow->addWidget(NameBox, 1);
    m_left->addLayout(nameRow);
    Tree = new TCategoryTree(left);
    Tree->setObjectName(QString::fromLatin1(treeName));
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_left->addWidget(Tree, 1);

    Sb = new QStatusBar(this);
    Sb->setObjectName(QStringLiteral("Sb"));
    Sb->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(m_body, 1);
    layout->addWidget(Sb);

    connect(TBtnAdd, &QToolButton::clicked, this, [this] { TBtnAddClick(); });
    connect(TBtnDelete, &QToolButton::clicked, this, [this] { TBtnDeleteClick(); });
    connect(TBtnEdit, &QToolButton::clicked, this, [this] { TBtnEditClick(); });
    connect(TBtnRefresh, &QToolButton::clicked, this, [this] { TBtnRefreshClick(); });
    connect(TBtnSave, &QToolButton::clicked, this, [this] { TBtnSaveClick(); });
    connect(TBtnCancel, &QToolButton::clicked, this, [this] { TBtnCancelClick(); });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { TBtnExitClick(); });
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this] { TreeChange(); });
    Tree->onMove = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) { TreeDragDrop(dragged, target); };
    NameBox->installEventFilter(this);
}

void TScopeTreeWindow::SetContent(QWidget* content)
{
    content->setParent(m_body);
    m_body->addWidget(content);
    m_body->setStretchFactor(0, 1);
    m_body->setStretchFactor(1, 3);
}

DbSession& TScopeTreeWindow::Db() const
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

QString TScopeTreeWindow::Quoted(const QString& noun, const QString& name, const QString& done)
{
    return noun + QStringLiteral("\"") + name + QStringLiteral("\"") + done;
}

QString TScopeTreeWindow::OwnerCondition(QVariantList& values) const
{
    values = {m_member.owner, m_member.scope};
    if (!m_family.scopeColumn.isEmpty())
        return m_family.ownerColumn.text() + QStringLiteral("=? and ") + m_family.scopeColumn.text() +
               QStringLiteral("=?");
    return m_family.ownerColumn.text() + QStringLiteral("=? and left(") + m_family.codeColumn.text() +
           QStringLiteral(",1)=?");
}

QString TScopeTreeWindow::RunProcedure(DbSession& db, const QString& op, const QString& source,
                                       const QString& destination, const QVariant& name, const QString& commit)
{
    const QString sql = QStringLiteral("select PZXJG00 from ") + m_family.procedure.text() +
                        QStringLiteral("(?,?,?,?,?,?,?,?)");
    const QVariant dest = destination.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(destination);
    return db.scalar(sql, {m_member.owner, source, dest, name, m_member.scope, op, Login().CurEmpNo, commit})
        .toString()
        .trimmed();
}

// ---- opening -----------------------------------------------------------------------------

void TScopeTreeWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TScopeTreeWindow::FormShow()
{
    CreateRootNode();
    try {
        LoadTree();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    if (Tree->topLevelItemCount() > 0)
        Tree->setCurrentItem(Tree->topLevelItem(0));
    SetState(QStringLiteral("cancel"));
}

void TScopeTreeWindow::LoadTree()
{
    QVariantList values;
    const QString sql = QStringLiteral("select ") + m_family.codeColumn.text() + QStringLiteral(",") +
                        m_family.nameColumn.text() + QStringLiteral(" from ") + m_family.table.text() +
                        QStringLiteral(" where ") + OwnerCondition(values);
    DbResult q = Db().exec(sql, values);
    const QSignalBlocker block(Tree);
    CreateTreeView(q, m_family.nameColumn.text(), false, false, NodeCodes, Tree, {}, {}, m_family.codeColumn.text());
    Tree->setCurrentItem(nullptr);
}

QTreeWidgetItem* TScopeTreeWindow::SelectedNode() const
{
    return Tree->currentItem();
}

QString TScopeTreeWindow::NodeCode(const QTreeWidgetItem* node) const
{
    const int i = TreeAbsoluteIndex(node);
    return i >= 0 && i < NodeCodes.size() ? NodeCodes.at(i) : QString();
}

void TScopeTreeWindow::SelectNodeAt(int absoluteIndex)
{
    if (QTreeWidgetItem* node = TreeItemAt(Tree, absoluteIndex))
        Tree->setCurrentItem(node);
}

void TScopeTreeWindow::TreeChange()
{
    QTreeWidgetItem* node = Tree->currentItem();
    if (node)
        NameBox->setText(node->text(0));
    // A node just added has no code yet; its place in the list is a later node's.
    const bool added = CurrentState == QStringLiteral("ADD") && node && node->text(0).isEmpty();
    NodeChanged(node, added ? QString() : NodeCode(node));
}

void TScopeTreeWindow::NodeChanged(QTreeWidgetItem*, const QString&) {}

void TScopeTreeWindow::SetEditorsEditable(bool) {}

bool TScopeTreeWindow::SaveContent(DbSession&, const QString&)
{
    return true;
}

void TScopeTreeWindow::DeleteAlso(DbSession&, const QString&) {}

void TScopeTreeWindow::ShowSaveError(const DbError& e)
{
    if (ShowDBError(windowTitle(), e, {}, true) == 1)
        ShowDetailMessage(windowTitle(), m_family.texts.uniqueKey, e.text(), false);
}

// ---- the state ---------------------------------------------------------------------------

void TScopeTreeWindow::SetState(const QString& state)
{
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
    TBtnSave->setEnabled(editing);
    TBtnCancel->setEnabled(editing);
    for (QWidget* b : {static_cast<QWidget*>(Tree), static_cast<QWidget*>(TBtnAdd), static_cast<QWidget*>(TBtnDelete),
                       static_cast<QWidget*>(TBtnEdit), static_cast<QWidget*>(TBtnRefresh)})
        b->setEnabled(!editing);
    StwColour(NameBox, !editing);
    SetEditorsEditable(editing);
}

// ---- the operations ----------------------------------------------------------------------

void TScopeTreeWindow::TBtnAddClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node) {
        ShowWarning(m_family.texts.noNodeAdd);
        return;
    }
    if (TreeLevel(node) + 1 >= m_family.depthLimit) {
        ShowWarning(m_family.texts.tooDeep);
        return;
    }
    NameBox->clear();
    SetState(QStringLiteral("Add"));
    auto* child = new QTreeWidgetItem(node);
    node->setExpanded(true);
    Tree->setCurrentItem(child);
    ClearEditors();
    NameBox->setFocus();
}

void TScopeTreeWindow::TBtnEditClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node) {
        ShowWarning(m_family.texts.noNodeEdit);
        return;
    }
    NameBox->setText(node->text(0));
    SetState(QStringLiteral("Edit"));
    NameBox->setFocus();
}

void TScopeTreeWindow::TBtnSaveClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node) {
        ShowWarning(m_family.texts.noNodeSave);
        return;
    }
    if (NameBox->text().isEmpty()) {
        ShowWarning(m_family.texts.emptyName);
        return;
    }
    if (!CheckBeforeSave())
        return;
    const bool renaming = CurrentState == QStringLiteral("EDIT");
    const QString source = renaming ? NodeCode(node) : NodeCode(node->parent());
    const QString typed = NameBox->text();
    try {
        DbSession& db = Db();
        UnitOfWork work(db);
        const QString result = RunProcedure(db, renaming ? QStringLiteral("E") : QStringLiteral("A"), source, {},
                                            typed.trimmed(), CommitFlag());
        if (!SaveContent(db, result))
            return;  // the unit rolls the procedure's row back
        work.commit();
    } catch (const DbError& e) {
        ShowSaveError(e);
        return;
    }
    const int at = TreeAbsoluteIndex(node);
    try {
        LoadTree();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    SelectNodeAt(at);
    const QString shown = renaming && Tree->currentItem() ? Tree->currentItem()->text(0) : typed;
    ShowInfo(Quoted(m_family.texts.doneNoun, shown,
                    renaming ? QStringLiteral("修改成功!") : QStringLiteral("增加成功!")));
    SetState(QStringLiteral("save"));
}

void TScopeTreeWindow::TBtnCancelClick()
{
    if (CurrentState == QStringLiteral("EDIT")) {
        const int at = TreeAbsoluteIndex(Tree->currentItem());
        try {
            LoadTree();
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
        if (m_cancelEditSelect == Reselect::SameIndex)
            SelectNodeAt(at);
        else if (m_cancelEditSelect == Reselect::FirstTop && Tree->topLevelItemCount() > 0)
            Tree->setCurrentItem(Tree->topLevelItem(0));
    } else if (CurrentState == QStringLiteral("ADD")) {
        QTreeWidgetItem* added = Tree->currentItem();
        if (added && added->text(0).isEmpty() && added->parent()) {
            QTreeWidgetItem* parent = added->parent();
            delete added;
            Tree->setCurrentItem(parent);
        }
        ClearEditors();
    }
    SetState(QStringLiteral("Cancel"));
}

void TScopeTreeWindow::TBtnRefreshClick()
{
    try {
        LoadTree();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (m_refreshSelect == Reselect::FirstTop && Tree->topLevelItemCount() > 0)
        Tree->setCurrentItem(Tree->topLevelItem(0));
}

void TScopeTreeWindow::TBtnDeleteClick()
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
    if (code.isEmpty())
        return;
    try {
        DbSession& db = Db();
        UnitOfWork work(db);
        QVariantList values;
        const QString where = OwnerCondition(values);
        values << code << code;
        db.exec(QStringLiteral("delete from ") + m_family.table.text() + QStringLiteral(" where ") + where +
                    QStringLiteral(" and left(") + m_family.codeColumn.text() + QStringLiteral(",length(?))=?"),
                values);
        DeleteAlso(db, code);
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e, {}, true);
        return;
    }
    ShowInfo(Quoted(m_family.texts.doneNoun, name, QStringLiteral("删除成功!")));
    RemoveNode(node);
}

void TScopeTreeWindow::RemoveNode(QTreeWidgetItem* node)
{
    const int at = TreeAbsoluteIndex(node);
    const int size = TreeSubtreeSize(node);
    if (at >= 0)
        NodeCodes.remove(at, qMin(size, NodeCodes.size() - at));
    delete node;
}

void TScopeTreeWindow::TreeDragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    if (!dragged || !target || dragged == target || Editing())
        return;
    const int at = TreeAbsoluteIndex(target);
    const QString name = dragged->text(0);
    try {
        DbSession& db = Db();
        UnitOfWork work(db);
        RunProcedure(db, QStringLiteral("M"), NodeCode(dragged), NodeCode(target), QVariant(QMetaType(QMetaType::QString)),
                     QStringLiteral("Y"));
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    ShowInfo(Quoted(m_family.texts.moveNoun, name, QStringLiteral("移动成功!")));
    try {
        LoadTree();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    SelectNodeAt(at);
}

void TScopeTreeWindow::TBtnExitClick()
{
    close();
}

// ---- keys --------------------------------------------------------------------------------

void TScopeTreeWindow::NameBoxEnter()
{
    if (TBtnSave->isEnabled())
        TBtnSaveClick();
}

bool TScopeTreeWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == NameBox && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            NameBoxEnter();
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}

bool TScopeTreeWindow::FormKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1)
        return true;
    return TfrmOperateModel::FormKeyDown(e);
}
