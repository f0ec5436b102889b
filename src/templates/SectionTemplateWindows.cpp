/*
 * Puts a rich-text editor beside the scope tree and builds three windows from it: one for the
 * logged-in employee, one for the department and one for the whole hospital. Selecting a node
 * reads its stored RTF into the editor; a save run by the base window comes back through
 * SaveContent, which writes the editor's RTF with the result the procedure gave. The three windows
 * differ only in the member data and the save-as caption they pass to the shared constructor.
 * Codes begin with the scope digit, followed by the section digit; creating the fixed nodes and
 * saving as both depend on that layout.
 */
#include "templates/SectionTemplateWindows.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "templates/RecordTemplateStore.h"
#include "core_ui/ModalDialogs.h"
#include "templates/CategoryTree.h"
#include "templates/RecordTemplateDialogs.h"
#include "widgets/CodeTree.h"
#include "widgets/GridRoutines.h"
#include "widgets/RichTextToolbar.h"
#include "widgets/RtfCodec.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const ScopeTreeFamily& SectionFamily()
{
    // Built on the first call and then shared by the section windows. The values are matched to
    // the fields by position, so their order must follow ScopeTreeFamily.
    static const ScopeTreeFamily family{"YS_BQDXMB", "MBBH00",       "MBMC00", "SYDXBH",
                                        "YXFW00",    "SP_YS_DXMBWH", 6,        RecordTemplateTexts()};
    return family;
}

// Finds panel i by its object name and creates it only when it is missing, so repeated updates
// reuse one label. New panels are appended, so the order of first use decides their place on the
// bar.
QLabel* SecPanel(QStatusBar* bar, int i)
{
    const QString name = QStringLiteral("SbPanel%1").arg(i);
    if (auto* l = bar->findChild<QLabel*>(name))
        return l;
    auto* l = new QLabel(bar);
    l->setObjectName(name);
    l->setMinimumWidth(140);
    if (i == 1)
        l->setAlignment(Qt::AlignCenter);
    bar->addWidget(l);
    return l;
}

}  // namespace

// The texts are matched to the fields by position too, so inserting or moving one shifts the rest.
// The depth message spells out 6 levels, the same number SectionFamily passes; change both
// together.
ScopeTreeTexts RecordTemplateTexts()
{
    return {QStringLiteral("未选中具体的模板，不能增加！"),
            QStringLiteral("模板深度最多为6级，不能增加！"),
            QStringLiteral("没有选中模板，不能修改"),
            QStringLiteral("没有选中模板，不能保存"),
            QStringLiteral("模板名称不能为空，不能保存"),
            QStringLiteral("没有选中模板，不能删除"),
            QStringLiteral("选中模板顶级类别，不能删除"),
            QStringLiteral("您确定要删除模板"),
            QStringLiteral("以及子模板和相关的模板？"),
            QStringLiteral("模板"),
            QStringLiteral("模板"),
            QStringLiteral("模板编号必须唯一，不能重复！")};
}

void ShowEditorCaret(QStatusBar* bar, int line, int column)
{
    SecPanel(bar, 0)->setText(QString::asprintf("行: %3d   列: %3d", line, column));
}

void ShowEditorModified(QStatusBar* bar, bool modified)
{
    // Called only to create panel 0 if it is not there yet; otherwise the modified mark would be
    // added first and stand to the left of the caret position.
    SecPanel(bar, 0);
    SecPanel(bar, 1)->setText(modified ? QStringLiteral("修改") : QString());
}

void RunSpecialCharacterPicker(DbSession& db, QWidget* parent)
{
    TfrmYs_Tszfyy picker(db, parent);
    RunModal(&picker);
}

SectionTemplateWindow::SectionTemplateWindow(DbSession& db, const ScopeTreeMember& member, const QString& saveAsCaption,
                                             QWidget* parent)
    : ScopeTreeWindow(db, SectionFamily(), member, "TrVwDxmb", "EdtMbmc", QStringLiteral("模板名称："), parent)
{
    ShowSaveAsButton(saveAsCaption);

    auto* right = new QWidget;
    auto* l = new QVBoxLayout(right);
    l->setContentsMargins(2, 2, 2, 2);
    // This m_ui is the class's own struct and hides the private one of the base; the base's
    // widgets are reached through ui().
    m_ui.RichBar = new RichTextToolbar(right);
    m_ui.RichBar->ShowSaveButton(true);
    l->addWidget(m_ui.RichBar);
    m_ui.REdtMbnr = new QTextEdit(right);
    m_ui.REdtMbnr->setObjectName(QStringLiteral("REdtMbnr"));
    m_ui.REdtMbnr->setAcceptRichText(true);
    m_ui.REdtMbnr->setAttribute(Qt::WA_InputMethodEnabled, true);
    m_ui.REdtMbnr->setProperty("imeName", WsParams.HZSRF0);
    l->addWidget(m_ui.REdtMbnr, 1);
    SetContent(right);

    // New text: 宋体 at the record's size.
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("宋体")});
    // A size of zero or less in the settings falls back to 11 points.
    f.setFontPointSize(WsParams.YS_BLFONTSIZE > 0 ? WsParams.YS_BLFONTSIZE : 11);
    m_ui.REdtMbnr->setCurrentCharFormat(f);
    // The three callbacks are set before SetTarget, so they are already in place if the toolbar
    // reports the caret or the modified state while it takes over the editor.
    m_ui.RichBar->showCaret = [this](int line, int column) { ShowEditorCaret(ui().Sb, line, column); };
    m_ui.RichBar->showModified = [this](bool modified) { ShowEditorModified(ui().Sb, modified); };
    m_ui.RichBar->runSpecialCharacters = [this] { RunSpecialCharacterPicker(Db(), this); };
    m_ui.RichBar->SetTarget(m_ui.REdtMbnr);
    // Lets eventFilter see the editor's focus events.
    m_ui.REdtMbnr->installEventFilter(this);
    connect(ui().TBtnSaveAs, &QToolButton::clicked, this, [this] { TBtnSaveAsClick(); });
    // The public members are plain copies of pointers to widgets made above or by the base; they
    // must be assigned after those widgets exist.
    Tree = ui().Tree;
    TBtnAdd = ui().TBtnAdd;
    TBtnSave = ui().TBtnSave;
    EdtMbmc = ui().NameBox;
    REdtMbnr = m_ui.REdtMbnr;
}

void SectionTemplateWindow::CreateRootNode()
{
    const ScopeTreeMember& m = Member();
    RecordTemplateStore store(Db());
    // Each node is tried on its own: a database error shows the member's warning and the remaining
    // nodes are still attempted, so one failure does not stop the others.
    auto ensure = [&](const QString& code, const QString& name, const QString& section) {
        try {
            store.EnsureSectionNode(m.owner, m.scope, code, name, section);
        } catch (const DbError&) {
            ShowWarning(m.rootWarning);
        }
    };
    // The root's code is the scope alone and the sections append their index: scope "1" gives root
    // "1", then "10", "11" and so on in the order of SectionNames. Reordering those names would
    // change which code belongs to which section.
    ensure(m.scope, m.rootName, QStringLiteral("0"));
    const QStringList sections = RecordTemplateStore::SectionNames();
    for (int i = 0; i < sections.size(); ++i)
        ensure(m.scope + QString::number(i), sections.at(i), QString::number(i));
}

void SectionTemplateWindow::NodeChanged(QTreeWidgetItem* node, const QString& code)
{
    // With no node, or with a node just added that has no code yet, there is nothing to read and
    // the editor is left as it is.
    if (!node || node->text(0).isEmpty() || code.isEmpty())
        return;
    // Cleared before the read, so the text of the node selected earlier is not shown under this
    // one.
    m_ui.REdtMbnr->clear();
    try {
        // The template's text is kept byte for byte until it is edited: a rename or a save
        // without an edit stores what another program wrote.
        const QByteArray stored = RecordTemplateStore(Db()).SectionText(Member().scope, Member().owner, code);
        LoadStoredRtf(*m_ui.REdtMbnr->document(), stored);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    // Loading a text is not an edit, so the flag is reset last; the rule above about keeping the
    // stored bytes depends on it.
    m_ui.REdtMbnr->document()->setModified(false);
}

void SectionTemplateWindow::ClearEditors()
{
    // A node being added starts with an empty text instead of that of the node selected before it.
    m_ui.REdtMbnr->clear();
}

void SectionTemplateWindow::SetEditorsEditable(bool editable)
{
    m_ui.REdtMbnr->setReadOnly(!editable);
    // Starts from the editor's own palette and replaces only the background: the application's
    // normal colour while editing, the configured read-only colour while browsing.
    QPalette p = m_ui.REdtMbnr->palette();
    p.setColor(QPalette::Base,
               editable ? QApplication::palette().color(QPalette::Base) : DelphiColour(WsParams.YS_READONLYCOLOR));
    m_ui.REdtMbnr->setPalette(p);
}

bool SectionTemplateWindow::SaveContent(DbSession& db, const QString& result)
{
    // Uses the session handed in, so the text is written in the same unit of work as the node. A
    // DbError is not caught here; it must reach the base, which rolls back and shows it.
    RecordTemplateStore(db).WriteSectionText(result, Member().owner, Member().scope,
                                             StoredRtf(*m_ui.REdtMbnr->document()));
    return true;
}

void SectionTemplateWindow::NameBoxEnter()
{
    m_ui.REdtMbnr->setFocus();
}

bool SectionTemplateWindow::eventFilter(QObject* watched, QEvent* e)
{
    // Points the toolbar at the editor again whenever it gains focus. The event is only observed
    // and still goes on to the base.
    if (watched == m_ui.REdtMbnr && e->type() == QEvent::FocusIn)
        m_ui.RichBar->SetTarget(m_ui.REdtMbnr);
    return ScopeTreeWindow::eventFilter(watched, e);
}

void SectionTemplateWindow::TBtnSaveAsClick()
{
    QTreeWidgetItem* node = ui().Tree->currentItem();
    const QString code = node ? NodeCode(node) : QString();
    // A node just added has no code until it is saved, so it cannot be saved as another template.
    if (!node || code.isEmpty())
        return;
    int section = 0;
    // The section is the second character of the code: "132" gives 3. The root's code has a single
    // character and keeps section 0, as does a second character outside 0 to 4.
    if (code.size() > 1 && code.at(1) >= u'0' && code.at(1) <= u'4')
        section = code.at(1).digitValue();
    TfrmYs_SaveAsBldxmb dialog(Db(), this);
    // The text comes from the editor as it stands, not from a new read of the database.
    dialog.SetSection(section, node->text(0) + QStringLiteral("另存为"), StoredRtf(*m_ui.REdtMbnr->document()));
    dialog.SetTemplateName(node->text(0));
    RunModal(&dialog);
}

// Scope "0" with the employee number as owner; the number and name are taken from the login when
// the window is constructed.
TfrmYs_GrBldxmbwh::TfrmYs_GrBldxmbwh(DbSession& db, QWidget* parent)
    : SectionTemplateWindow(db,
                            {QStringLiteral("个人病历单项模板维护"), QStringLiteral("frmYs_GrBldxmbwh"),
                             QStringLiteral("0"), Login().CurEmpNo, Login().CurEmpName + QStringLiteral("单项模板"),
                             QStringLiteral("生成个人单项模板时发生错误！")},
                            QStringLiteral("另存(&K)"), parent)
{
}

// Scope "1" with the department number as owner, so the tree follows the department of the login.
TfrmYs_KsBldxmbwh::TfrmYs_KsBldxmbwh(DbSession& db, QWidget* parent)
    : SectionTemplateWindow(db,
                            {QStringLiteral("科室病历单项模板维护"), QStringLiteral("frmYs_KsBldxmbwh"),
                             QStringLiteral("1"), Login().CurDeptNo, Login().CurDeptName + QStringLiteral("单项模板"),
                             QStringLiteral("生成科室单项模板时发生错误！")},
                            QStringLiteral("另存为(&K)"), parent)
{
}

// Scope "2" with the fixed owner 0, since this tree belongs to no single employee or department.
TfrmYs_QyBldxmbwh::TfrmYs_QyBldxmbwh(DbSession& db, QWidget* parent)
    : SectionTemplateWindow(db,
                            {QStringLiteral("全院病历单项模板维护"), QStringLiteral("frmYs_QyBldxmbwh"),
                             QStringLiteral("2"), 0, Login().HospitalShortName + QStringLiteral("单项模板"),
                             QStringLiteral("生成医院单项模板时发生错误！")},
                            QStringLiteral("另存为(&K)"), parent)
{
}
