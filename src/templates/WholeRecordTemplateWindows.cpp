/*
 * Fits the record form into the tree window of the base class, once for each of three owners: an
 * employee, a department and the whole hospital. A change of node goes through NodeChanged to a
 * key lookup in RecordTemplateStore and on to ShowTemplate, which fills the form. For a save,
 * CheckBeforeSave closes open grid edits and checks the diagnoses, and SaveContent writes the page
 * in front. ShowSaveError relies on the flag and the step that SaveContent leaves behind, so the
 * two must be changed together.
 */
#include "templates/WholeRecordTemplateWindows.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "templates/RecordTemplateStore.h"
#include "core_ui/ModalDialogs.h"
#include "templates/RecordTemplateDialogs.h"
#include "templates/RecordTemplateForm.h"
#include "templates/SectionTemplateWindows.h"
#include "widgets/RichTextToolbar.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace {

const ScopeTreeFamily& WholeRecordFamily()
{
    // Built on the first call and then shared by the windows of all three scopes, so it must hold
    // nothing that depends on the login. What differs by owner belongs in ScopeTreeMember.
    static const ScopeTreeFamily family{"YS_BQMB00", "MBBH00",       "MBMC00", "SYDXBH",
                                        "YXFW00",    "SP_YS_BLMBWH", 6,        RecordTemplateTexts()};
    return family;
}

}  // namespace

WholeRecordTemplateWindow::WholeRecordTemplateWindow(DbSession& db, const ScopeTreeMember& member, QWidget* parent)
    : ScopeTreeWindow(db, WholeRecordFamily(), member, "TrVwBlmb", "EdtMbmc", QStringLiteral("模板名称："), parent)
{
    m_cancelEditSelect = Reselect::SameIndex;
    m_refreshSelect = Reselect::None;
    // In the hospital-wide window the button goes by another object name, so a lookup by name has
    // to tell scope "2" from the other two.
    if (member.scope == QStringLiteral("2"))
        ui().TBtnSaveAs->setObjectName(QStringLiteral("ToolButton2"));
    ShowSaveAsButton(QStringLiteral("另存为(&K)"));

    m_ui.Form = new RecordTemplateForm(db, true);
    SetContent(m_ui.Form);
    // The form reports caret, modified mark and picker requests through these callbacks, and the
    // window turns them into status bar texts and a dialog. They capture this, so they must not
    // run once the window is gone.
    m_ui.Form->ConnectToolbar([this](int line, int column) { ShowEditorCaret(ui().Sb, line, column); },
                              [this](bool modified) { ShowEditorModified(ui().Sb, modified); },
                              [this] { RunSpecialCharacterPicker(Db(), this); }, true);
    connect(ui().TBtnSaveAs, &QToolButton::clicked, this, [this] { TBtnSaveAsClick(); });
}

// ---- the tree's part -------------------------------------------------------------------------

void WholeRecordTemplateWindow::CreateRootNode()
{
    const ScopeTreeMember& m = Member();
    try {
        // A database error ends here as a warning; the caller is not told that the root may be
        // absent.
        RecordTemplateStore(Db()).EnsureWholeRecordRoot(m.owner, m.scope, m.rootName);
    } catch (const DbError&) {
        ShowWarning(m.rootWarning);
    }
}

void WholeRecordTemplateWindow::ClearEditors()
{
    m_ui.Form->ClearEditors();
    m_shownId.clear();
}

// A null node leaves the editors as they are. Any other node empties them first, so a node without
// a stored record, or a failed lookup, never shows the previous node's text.
void WholeRecordTemplateWindow::NodeChanged(QTreeWidgetItem* node, const QString& code)
{
    if (!node)
        return;
    ClearEditors();
    if (node->text(0).isEmpty() || code.isEmpty()) {
        m_ui.Form->ShowBothPages();
        return;
    }
    try {
        const QVariant id = RecordTemplateStore(Db()).WholeRecordId(Member().scope, Member().owner, code);
        // No key means that the node holds no record yet: the form stays empty and ShownId() stays
        // empty too.
        if (id.isValid() && !id.isNull())
            ShowTemplate(id);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

// Does not clear the form or catch a DbError itself. NodeChanged does both around its call;
// another caller has to see to them.
void WholeRecordTemplateWindow::ShowTemplate(const QVariant& id)
{
    m_shownId = id.toString();
    bool saved = false;
    const RecordContent content = RecordTemplateStore(Db()).WholeRecordOfId(id, saved);
    m_ui.Form->ShowTemplate(content, saved);
}

void WholeRecordTemplateWindow::SetEditorsEditable(bool editable)
{
    m_ui.Form->SetEditorsEditable(editable);
}

void WholeRecordTemplateWindow::NameBoxEnter()
{
    m_ui.Form->FocusFirstEditor();
}

bool WholeRecordTemplateWindow::CheckBeforeSave()
{
    // Must come before the check: a diagnosis still open in a cell editor would otherwise not be
    // part of what is checked and saved.
    m_ui.Form->FinishGridEdits();
    return m_ui.Form->CheckDiagnoses();
}

bool WholeRecordTemplateWindow::SaveContent(DbSession& db, const QString& result)
{
    m_writing = true;
    // If this throws, the line below is skipped and m_writing stays true, which is how
    // ShowSaveError knows that the record write failed. m_failedStep goes along to tell which step
    // it was.
    RecordTemplateStore(db).WriteWholeRecord(result, m_ui.Form->ActiveContent(), m_ui.Form->TcmShown(), m_failedStep);
    m_writing = false;
    return true;
}

void WholeRecordTemplateWindow::ShowSaveError(const DbError& e)
{
    // The flag is copied and cleared before any message, so a later error from outside the write
    // is not reported as a failed record step.
    const bool writing = m_writing;
    m_writing = false;
    if (writing)
        ShowRecordTemplateWriteError(windowTitle(), e, m_failedStep);
    else
        ScopeTreeWindow::ShowSaveError(e);
}

// ---- save as -------------------------------------------------------------------------------

RecordContent WholeRecordTemplateWindow::ActiveContent() const
{
    return m_ui.Form->ActiveContent();
}

void WholeRecordTemplateWindow::TBtnSaveAsClick()
{
    TfrmYs_SaveAsBlwzmb dialog(Db(), this);
    // Takes the content and name as they stand in the editors, including edits not yet saved,
    // rather than reading the template again by its key.
    dialog.SetContent(ActiveContent());
    dialog.SetTemplateName(ui().NameBox->text());
    RunModal(&dialog);
}

// Scope "0": the owner is the employee logged in when the window is built, and the root node is
// named after that employee.
TfrmYs_GrBlmbwh::TfrmYs_GrBlmbwh(DbSession& db, QWidget* parent)
    : WholeRecordTemplateWindow(db,
                                {QStringLiteral("个人病历模板维护"), QStringLiteral("frmYs_GrBlmbwh"),
                                 QStringLiteral("0"), Login().CurEmpNo, Login().CurEmpName + QStringLiteral("病历模板"),
                                 QStringLiteral("生成个人病历模板时发生错误！")},
                                parent)
{
}

TfrmYs_KsBlmbwh::TfrmYs_KsBlmbwh(DbSession& db, QWidget* parent)
    : WholeRecordTemplateWindow(
          db,
          {QStringLiteral("科室病历模板维护"), QStringLiteral("frmYs_KsBlmbwh"), QStringLiteral("1"), Login().CurDeptNo,
           Login().CurDeptName + QStringLiteral("病历模板"), QStringLiteral("生成科室病历模板时发生错误！")},
          parent)
{
}

// Scope "2" has no single owner, so the owner is the fixed number 0 and every user works on the
// same tree.
TfrmYs_QyBlmbwh::TfrmYs_QyBlmbwh(DbSession& db, QWidget* parent)
    : WholeRecordTemplateWindow(db,
                                {QStringLiteral("全院病历模板维护"), QStringLiteral("frmYs_QyBlmbwh"),
                                 QStringLiteral("2"), 0, Login().HospitalShortName + QStringLiteral("病历模板"),
                                 QStringLiteral("生成全院病历模板时发生错误！")},
                                parent)
{
}
