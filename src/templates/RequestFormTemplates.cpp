/*
 * Provides the windows in which request-form templates are maintained, quoted and saved under a
 * new name, and registers the maintenance and kinds windows by class name. The three maintenance
 * windows differ in scope, owner and texts and share one base that moves documents between the
 * tree's nodes and the report control. Documents pass through work files with fixed names in the
 * template directory, and the database side is left to RequestFormStore and its helper functions.
 * The picker and the save-as dialog read the kind they work for when first shown, so it has to be
 * set before that.
 */
#include "templates/RequestFormTemplates.h"
#include "login/ProgramSettings.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/MainFrame.h"
#include "core_ui/WindowRegistry.h"
#include "templates/CategoryTree.h"
#include "templates/RequestFormEditor.h"
#include "templates/RequestFormKinds.h"
#include "templates/ReportControl.h"
#include "templates/SectionTemplateWindows.h"
#include "widgets/CodeTree.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Built on first use and kept for the rest of the run, so the reference handed to the base class
// stays valid.
const ScopeTreeFamily& RequestFormFamily()
{
    static const ScopeTreeFamily family{"YS_SQDMB0", "MBBH00",        "MBMC00", "SYDXBH",
                                        "YXFW00",    "SP_YS_SQDMBWH", 6,        RecordTemplateTexts()};
    return family;
}

// The directory is created if needed on every call, so a caller can write the file at once. Names
// are fixed, so a file's content is good only until the next load or save that uses the same name.
QString RftWork(const char* name)
{
    QDir().mkpath(Program().TemplateDir);
    return QDir(Program().TemplateDir).filePath(QString::fromLatin1(name));
}

}  // namespace

// ---- the maintenance windows ----------------------------------------------------------------

RequestFormTemplateWindow::RequestFormTemplateWindow(DbSession& db, const ScopeTreeMember& member, QWidget* parent)
    : ScopeTreeWindow(db, RequestFormFamily(), member, "TrVwDxmb", "EdtMbmc", QStringLiteral("模板名称："), parent)
{
    ui().NameBox->setMaxLength(100);
    m_ui.btnOpen = new QToolButton(ui().ToolBar1);
    m_ui.btnOpen->setObjectName(QStringLiteral("btnOpen"));
    m_ui.btnOpen->setText(QStringLiteral("打开"));
    m_ui.btnOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_ui.btnOpen->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The open button has to exist before this call, which takes it as an argument.
    ShowSaveAsButton(QStringLiteral("另存(&K)"), m_ui.btnOpen);
    m_ui.BrimoReport1 = new TBrimoReport;
    m_ui.BrimoReport1->setObjectName(QStringLiteral("BrimoReport1"));
    SetContent(m_ui.BrimoReport1);
    m_cancelEditSelect = Reselect::None;
    connect(m_ui.btnOpen, &QToolButton::clicked, this, [this] { btnOpenClick(); });
    connect(ui().TBtnSaveAs, &QToolButton::clicked, this, [this] { TBtnSaveAsClick(); });
}

// Loading a node and storing one both use this file, and the three maintenance windows share its
// name. It is therefore read straight after it is written and never kept as a source for later.
QString RequestFormTemplateWindow::WorkFile()
{
    return RftWork("SQDMB0.XML");
}

// A node that cannot be written is warned of inside the call. What arrives here is a failure to
// read the list of kinds, in which case no node has been tried.
void RequestFormTemplateWindow::CreateRootNode()
{
    try {
        CreateRequestFormRootNodes(Db(), Member().scope, Member().owner, Member().rootName, Member().rootWarning);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

// The root is passed over because it is created without a document. For other nodes the stored
// document is unpacked into the work file and the control then loads that file.
void RequestFormTemplateWindow::NodeChanged(QTreeWidgetItem* node, const QString& code)
{
    if (!node || node->text(0).isEmpty() || code.isEmpty() || TreeLevel(node) == 0)
        return;
    try {
        if (RequestFormStore(Db()).LoadTemplate(Member().scope, Member().owner, code, WorkFile()))
            m_ui.BrimoReport1->LoadFromFile(WorkFile());
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    // Also reached after a failed load, so a newly selected node starts as view only until
    // SetEditorsEditable turns editing on.
    m_ui.BrimoReport1->SetEditMode(false);
}

// Opening a file replaces the document in the control, so the button follows the edit mode.
void RequestFormTemplateWindow::SetEditorsEditable(bool editable)
{
    m_ui.BrimoReport1->SetEditMode(editable);
    m_ui.btnOpen->setEnabled(editable);
}

// Result is used as the code of the node that receives the document. The update runs on the
// session passed in and commits nothing itself, so the document stands or falls with the caller's
// unit of work.
bool RequestFormTemplateWindow::SaveContent(DbSession& db, const QString& result)
{
    // The node's document, from the control through the work file.
    return StoreRequestFormTemplate(db, m_ui.BrimoReport1, WorkFile(), Member().scope, Member().owner, result);
}

// Checks the selection and the name before anything is written. When WriteNode reports failure the
// method stops there, without reloading the tree or changing the state, so the user's input stays
// on screen.
void RequestFormTemplateWindow::TBtnSaveClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node) {
        ShowWarning(QStringLiteral("没有选中模板，不能保存"));
        return;
    }
    const QString name = ui().NameBox->text();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("模板名称不能为空，不能保存"));
        return;
    }
    if (!WriteNode(node, name))
        return;
    // The position is noted before the reload because a rebuilt tree has new items and the old
    // pointer must not be used afterwards. The node is found again by that position.
    const int at = TreeAbsoluteIndex(node);
    reloadTree();
    SetState(QStringLiteral("save"));
    ui().Tree->setFocus();
    SelectNodeAt(at);
}

// The chosen file goes into the control alone; the database row changes when the user saves. An
// empty name means the user chose nothing.
void RequestFormTemplateWindow::btnOpenClick()
{
    if (!Editing())
        return;
    const QString file = ChooseRequestFormFile(this, false);
    if (!file.isEmpty())
        m_ui.BrimoReport1->LoadFromFile(file);
}

// Exports the shown document to a file and leaves the database alone, which is why it does not ask
// for edit mode as btnOpenClick does.
void RequestFormTemplateWindow::TBtnSaveAsClick()
{
    const QString chosen = ChooseRequestFormFile(this, true);
    if (!chosen.isEmpty())
        WriteRequestFormFile(m_ui.BrimoReport1, RequestFormSaveAsName(chosen));
}

// Scope 0 belongs to the logged-in employee. The root name is used when the root is first created,
// so it must agree with the one in TfrmYs_SaveAsSqdmb::FormShow, which can create the same root.
TfrmYs_Grsqdmbwh::TfrmYs_Grsqdmbwh(DbSession& db, QWidget* parent)
    : RequestFormTemplateWindow(db,
                                {QStringLiteral("个人申请单模板维护"), QStringLiteral("frmYs_Grsqdmbwh"),
                                 QStringLiteral("0"), Login().CurEmpNo,
                                 Login().CurEmpName + QStringLiteral("申请单模板"),
                                 QStringLiteral("生成个人申请单模板时发生错误！")},
                                parent)
{
}

// Scope 1 is owned by the login's current department, read when the window is built.
TfrmYs_Kssqdmbwh::TfrmYs_Kssqdmbwh(DbSession& db, QWidget* parent)
    : RequestFormTemplateWindow(db,
                                {QStringLiteral("科室申请单模板维护"), QStringLiteral("frmYs_Kssqdmbwh"),
                                 QStringLiteral("1"), Login().CurDeptNo,
                                 Login().CurDeptName + QStringLiteral(" 申请单模板"),
                                 QStringLiteral("生成科室申请单模板时发生错误！")},
                                parent)
{
}

// Scope 2 is shared by the whole hospital, so its owner is the fixed number 0 and not a login
// value. The save-as window uses the same 0; another number here would start a second tree.
TfrmYs_Qysqdmbwh::TfrmYs_Qysqdmbwh(DbSession& db, QWidget* parent)
    : RequestFormTemplateWindow(db,
                                {QStringLiteral("全院申请单模板维护"), QStringLiteral("frmYs_Qysqdmbwh"),
                                 QStringLiteral("2"), 0, Login().HospitalShortName + QStringLiteral("申请单模板"),
                                 QStringLiteral("生成全院申请单模板时发生错误！")},
                                parent)
{
}

// ---- the picker ----------------------------------------------------------------------------

namespace {

// Designated initialisers have to stay in the order in which PickerShape declares its fields.
const PickerShape kRequestFormPicker{
    .objectName = "TfrmYs_Sqdmbyy",
    .title = "引用申请单模板",
    .size = {1000, 680},
    .treeName = "TrvwDxmb",
    .treeLabel = "模板名称",
    .confirmCaption = "确定(&Q)",
    .confirmDefault = true,
    .exitCaption = "退出(&X)",
};

}  // namespace

// The content panel is built as an argument to the base constructor, before m_ui exists, so the
// report control cannot be stored at that moment. It is looked up by object name once the base is
// complete.
TfrmYs_Sqdmbyy::TfrmYs_Sqdmbyy(DbSession& db, QWidget* parent)
    : TemplatePicker(kRequestFormPicker, makeContentPanel(), 3, parent), m_store(db)
{
    m_ui.BrimoReport1 = findChild<TBrimoReport*>(QStringLiteral("BrimoReport1"));
}

// Runs before this class's members are constructed, so it must not use any of them.
QWidget* TfrmYs_Sqdmbyy::makeContentPanel()
{
    auto* right = new QWidget;
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(2, 2, 2, 2);
    rl->addWidget(new QLabel(QStringLiteral("模板内容"), right));
    auto* report = new TBrimoReport(right);
    // The constructor finds the control by this name; changing it in one place alone would leave
    // the pointer null.
    report->setObjectName(QStringLiteral("BrimoReport1"));
    rl->addWidget(report, 1);
    return right;
}

// Spontaneous events come from the window system, for instance when a minimised window is
// restored. Skipping them and later shows keeps the tree and the user's selection from being
// reset.
void TfrmYs_Sqdmbyy::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown || e->spontaneous())
        return;
    m_shown = true;
    FormShow();
}

void TfrmYs_Sqdmbyy::FormShow()
{
    try {
        showTree(m_store.TemplateTree(Login().CurDeptNo, Login().CurEmpNo, m_kind), QStringLiteral("mbmc00"),
                 QStringLiteral("mbbh00"), true);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

// The tree mixes personal, department and hospital templates, so the owner is worked out from the
// node's code and no scope is given to the load. The control ends up view only whether or not a
// document was loaded, since templates are quoted here and not changed.
void TfrmYs_Sqdmbyy::TrvwDxmbChange()
{
    QTreeWidgetItem* node = tree()->currentItem();
    if (!node || TreeLevel(node) == 0)
        return;
    const QString code = codeOf(node);
    try {
        const QString file = RftWork("YYMBNR.XML");
        if (m_store.LoadTemplate({}, TemplateOwnerOfCode(code).owner, code, file))
            m_ui.BrimoReport1->LoadFromFile(file);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    m_ui.BrimoReport1->SetEditMode(false);
}

bool TfrmYs_Sqdmbyy::nodeEntered(QTreeWidgetItem*)
{
    // Load errors are shown inside this call, so the answer below is true even when nothing was
    // loaded.
    TrvwDxmbChange();
    return true;
}

// ---- the save-as window --------------------------------------------------------------------

TfrmYs_SaveAsSqdmb::TfrmYs_SaveAsSqdmb(DbSession& db, QWidget* parent) : QDialog(parent), m_store(db)
{
    setObjectName(QStringLiteral("TfrmYs_SaveAsSqdmb"));
    setWindowTitle(QStringLiteral("申请单模板另存为"));
    resize(1000, 680);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("模板名称："), this));
    m_ui.EdtMbmc = new QLineEdit(this);
    m_ui.EdtMbmc->setObjectName(QStringLiteral("EdtMbmc"));
    m_ui.EdtMbmc->setMaxLength(100);
    top->addWidget(m_ui.EdtMbmc, 1);
    m_ui.TBtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_ui.TBtnSave->setObjectName(QStringLiteral("TBtnSave"));
    m_ui.TBtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    m_ui.TBtnExit->setObjectName(QStringLiteral("TBtnExit"));
    top->addWidget(m_ui.TBtnSave);
    top->addWidget(m_ui.TBtnExit);
    auto* split = new QSplitter(this);
    m_ui.TrVwDxmb = new QTreeWidget(split);
    m_ui.TrVwDxmb->setObjectName(QStringLiteral("TrVwDxmb"));
    m_ui.TrVwDxmb->setHeaderHidden(true);
    // Keeps names in the tree from being changed in place; a new name is typed in the box above.
    m_ui.TrVwDxmb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui.BrimoReport1 = new TBrimoReport(split);
    m_ui.BrimoReport1->setObjectName(QStringLiteral("BrimoReport1"));
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    connect(m_ui.TBtnSave, &QPushButton::clicked, this, [this] { TBtnSaveClick(); });
    // Leaving this way rejects the dialog, while a completed save accepts it, so the dialog's
    // result tells the two apart.
    connect(m_ui.TBtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYs_SaveAsSqdmb::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown || e->spontaneous())
        return;
    m_shown = true;
    FormShow();
}

// The order matters: missing roots and branches are created first, so that the tree read
// afterwards contains them. All three scopes are prepared whatever the user's rights are; LoadTree
// decides which are shown.
void TfrmYs_SaveAsSqdmb::FormShow()
{
    const SessionContext& l = Login();
    const struct {
        const char* scope;
        qint64 owner;
        QString root, warning;
    } scopes[] = {
        {"0", l.CurEmpNo, l.CurEmpName + QStringLiteral("申请单模板"),
         QStringLiteral("生成个人申请单模板时发生错误！")},
        {"1", l.CurDeptNo, l.CurDeptName + QStringLiteral(" 申请单模板"),
         QStringLiteral("生成科室申请单模板时发生错误！")},
        {"2", 0, l.HospitalShortName + QStringLiteral("申请单模板"), QStringLiteral("生成全院申请单模板时发生错误！")}};
    for (const auto& s : scopes) {
        // Each scope has its own try block, so a failure in one does not keep the others from
        // being prepared.
        try {
            CreateRequestFormRootNodes(m_store.Session(), QString::fromLatin1(s.scope), s.owner, s.root, s.warning);
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    }
    try {
        LoadTree();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    if (m_ui.TrVwDxmb->topLevelItemCount() > 0)
        m_ui.TrVwDxmb->setCurrentItem(m_ui.TrVwDxmb->topLevelItem(0));
    // The document to be saved is taken from this file, so it has to be in place before the dialog
    // is first shown.
    m_ui.BrimoReport1->LoadFromFile(RftWork("LCMBNR.XML"));
}

void TfrmYs_SaveAsSqdmb::LoadTree()
{
    // The doctor's own tree always; the department's and the hospital's only for who may
    // keep request-form templates of that scope (the rights of their maintenance windows).
    const ScopeRights rights{MainCommandEnabled(QStringLiteral("YS_S_KSSQDMBWH")),
                             MainCommandEnabled(QStringLiteral("YS_S_QYSQDMBWH"))};
    const DbResult q = m_store.TemplateSaveTree(Login().CurDeptNo, Login().CurEmpNo, rights, m_kind);
    // Clearing and filling the tree would otherwise send selection signals for items that are only
    // half set up. The block ends with the method.
    const QSignalBlocker block(m_ui.TrVwDxmb);
    CreateTreeView(q, QStringLiteral("MBMC00"), false, false, m_codes, m_ui.TrVwDxmb, {}, {}, QStringLiteral("MBBH00"));
}

// Saves the document as a new template below the selected node, then reloads the tree and closes.
// A missing selection or name stops it before anything is written.
void TfrmYs_SaveAsSqdmb::TBtnSaveClick()
{
    QTreeWidgetItem* node = m_ui.TrVwDxmb->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("没有选中模板，不能保存"));
        return;
    }
    const QString name = m_ui.EdtMbmc->text().trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("模板名称不能为空，不能保存"));
        return;
    }
    // A root stands for a whole scope and not for a kind, so nothing can be saved directly below
    // it.
    if (TreeLevel(node) == 0)
        return;
    // The codes are kept in a list beside the tree, in the order of its nodes. If the tree holds
    // 0, 0007, 1 and 1007, index 3 gives 1007. An index outside the list gives an empty code
    // instead of reading past its end.
    const int index = TreeAbsoluteIndex(node);
    const QString code = index >= 0 && index < m_codes.size() ? m_codes.at(index) : QString();
    try {
        // The control is written over the file it was loaded from, so changes made in this dialog
        // are part of what is stored.
        m_store.SaveTemplateAs(code, name, m_ui.BrimoReport1, RftWork("LCMBNR.XML"));
    } catch (const DbError& e) {
        // An answer of 1 is treated as a template number that is already taken and is explained in
        // a second message. The dialog then stays open with the name still in its box.
        if (ShowDBError(windowTitle(), e, {}, true) == 1)
            ShowDetailMessage(windowTitle(), QStringLiteral("模板编号必须唯一，不能重复！"), e.text(), false);
        return;
    }
    // Taken before LoadTree rebuilds the items, after which the node pointer must not be used. A
    // failed reload is shown but does not undo the save, so the method goes on to close the
    // dialog.
    const int at = TreeAbsoluteIndex(node);
    try {
        LoadTree();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    // The position may no longer exist in the rebuilt tree, so the item is checked before it is
    // selected.
    if (QTreeWidgetItem* again = TreeItemAt(m_ui.TrVwDxmb, at))
        m_ui.TrVwDxmb->setCurrentItem(again);
    ShowInfo(QStringLiteral("模板\"") + name + QStringLiteral("\"增加成功!"));
    accept();
}

namespace {

// Gives each window class a plain function of the one shape the registry takes. W needs a
// constructor taking a session and a parent.
template <typename W> QWidget* RftMake(QWidget* parent)
{
    return new W(TemplateSession(), parent);
}

}  // namespace

// Has to run before one of these windows is asked for by name. The picker and the save-as dialog
// are not registered here.
void RegisterRequestFormWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmYs_Grsqdmbwh"), RftMake<TfrmYs_Grsqdmbwh>);
    RegisterWindowClass(QStringLiteral("TfrmYs_Kssqdmbwh"), RftMake<TfrmYs_Kssqdmbwh>);
    RegisterWindowClass(QStringLiteral("TfrmYs_Qysqdmbwh"), RftMake<TfrmYs_Qysqdmbwh>);
    // The third constructor argument is left out, so the kinds window gets the program's own word
    // processor.
    RegisterWindowClass(QStringLiteral("TfrmYS_SQDWH0"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_SQDWH0(TemplateSession(), p); });
}
