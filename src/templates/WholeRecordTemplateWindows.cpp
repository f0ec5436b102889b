#include "templates/WholeRecordTemplateWindows.h"

#include "common/DbErrorText.h"
#include "core/DbError.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/UnitOfWork.h"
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

const TScopeTreeFamily& WholeRecordFamily()
{
    static const TScopeTreeFamily family{"YS_BQMB00", "MBBH00", "MBMC00", "SYDXBH", "YXFW00", "SP_YS_BLMBWH", 6,
                                         RecordTemplateTexts()};
    return family;
}

}  // namespace

TWholeRecordTemplateWindow::TWholeRecordTemplateWindow(const TScopeTreeMember& member, QWidget* parent)
    : TScopeTreeWindow(WholeRecordFamily(), member, "TrVwBlmb", "EdtMbmc", QStringLiteral("模板名称："), parent)
{
    EdtMbmc = NameBox;
    m_cancelEditSelect = Reselect::SameIndex;
    m_refreshSelect = Reselect::None;
    TBtnSaveAs->setText(QStringLiteral("另存为(&K)"));
    if (member.scope == QStringLiteral("2"))
        TBtnSaveAs->setObjectName(QStringLiteral("ToolButton2"));
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == TBtnSaveAs)
            a->setVisible(true);

    Form = new TRecordTemplateForm(true);
    RichBar = Form->RichBar;
    RichBar->ShowSaveButton(true);
    SetContent(Form);
    RichBar->showCaret = [this](int line, int column) { ShowEditorCaret(Sb, line, column); };
    RichBar->showModified = [this](bool modified) { ShowEditorModified(Sb, modified); };
    RichBar->runSpecialCharacters = [this] { RunSpecialCharacterPicker(this); };
    connect(TBtnSaveAs, &QToolButton::clicked, this, [this] { TBtnSaveAsClick(); });
}

// ---- the tree's part -------------------------------------------------------------------------

void TWholeRecordTemplateWindow::CreateRootNode()
{
    const TScopeTreeMember& m = Member();
    try {
        DbSession& db = Db();
        UnitOfWork work(db);
        if (db.scalar(QStringLiteral("select count(*) from YS_BQMB00 where SYDXBH=? and MBBH00=? and YXFW00=?"),
                      {m.owner, m.scope, m.scope})
                .toInt() == 0)
            db.exec(QStringLiteral("insert into YS_BQMB00 (MBID00,MBBH00,SYDXBH,MBMC00,CZY000,YXFW00,WBSM00,PYSM00,CJRQ00,"
                                   "CJSJ00) values (nextval('SQ_YS_BQMB00_MBID00'),?,?,?,?,?,' ',' ',"
                                   "to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'))"),
                    {m.scope, m.owner, m.rootName, Login().CurEmpNo, m.scope});
        work.commit();
    } catch (const DbError&) {
        ShowWarning(m.rootWarning);
    }
}

void TWholeRecordTemplateWindow::ClearEditors()
{
    Form->ClearEditors();
    m_shownId.clear();
}

void TWholeRecordTemplateWindow::NodeChanged(QTreeWidgetItem* node, const QString& code)
{
    if (!node)
        return;
    ClearEditors();
    if (node->text(0).isEmpty() || code.isEmpty()) {
        Form->PgConBl->setTabVisible(0, true);
        Form->PgConBl->setTabVisible(1, true);
        return;
    }
    try {
        const QVariant id =
            Db().scalar(QStringLiteral("select MBID00 from YS_BQMB00 where YXFW00=? and SYDXBH=? and MBBH00=?"),
                        {Member().scope, Member().owner, code});
        if (id.isValid() && !id.isNull())
            ShowTemplate(id);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TWholeRecordTemplateWindow::ShowTemplate(const QVariant& id)
{
    m_shownId = id.toString();
    Form->ShowTemplate(Db(), id);
}

void TWholeRecordTemplateWindow::SetEditorsEditable(bool editable)
{
    Form->SetEditorsEditable(editable);
}

void TWholeRecordTemplateWindow::NameBoxEnter()
{
    Form->FocusFirstEditor();
}

bool TWholeRecordTemplateWindow::CheckBeforeSave()
{
    Form->FinishGridEdits();
    return Form->CheckDiagnoses();
}

bool TWholeRecordTemplateWindow::SaveContent(DbSession& db, const QString& result)
{
    m_writing = true;
    Form->WriteTemplate(db, result, m_failedStep);
    m_writing = false;
    return true;
}

void TWholeRecordTemplateWindow::ShowSaveError(const DbError& e)
{
    const bool writing = m_writing;
    m_writing = false;
    if (writing)
        ShowRecordTemplateWriteError(windowTitle(), e, m_failedStep);
    else
        TScopeTreeWindow::ShowSaveError(e);
}

// ---- save as -------------------------------------------------------------------------------

TRecordContent TWholeRecordTemplateWindow::ActiveContent() const
{
    return Form->ActiveContent();
}

void TWholeRecordTemplateWindow::TBtnSaveAsClick()
{
    TfrmYs_SaveAsBlwzmb dialog(this);
    dialog.SetContent(ActiveContent());
    dialog.EdtMbmc->setText(EdtMbmc->text());
    RunModal(&dialog);
}

TfrmYs_GrBlmbwh::TfrmYs_GrBlmbwh(QWidget* parent)
    : TWholeRecordTemplateWindow({QStringLiteral("个人病历模板维护"), QStringLiteral("frmYs_GrBlmbwh"),
                                  QStringLiteral("0"), Login().CurEmpNo,
                                  Login().CurEmpName + QStringLiteral("病历模板"),
                                  QStringLiteral("生成个人病历模板时发生错误！")},
                                 parent)
{
}

TfrmYs_KsBlmbwh::TfrmYs_KsBlmbwh(QWidget* parent)
    : TWholeRecordTemplateWindow({QStringLiteral("科室病历模板维护"), QStringLiteral("frmYs_KsBlmbwh"),
                                  QStringLiteral("1"), Login().CurDeptNo,
                                  Login().CurDeptName + QStringLiteral("病历模板"),
                                  QStringLiteral("生成科室病历模板时发生错误！")},
                                 parent)
{
}

TfrmYs_QyBlmbwh::TfrmYs_QyBlmbwh(QWidget* parent)
    : TWholeRecordTemplateWindow({QStringLiteral("全院病历模板维护"), QStringLiteral("frmYs_QyBlmbwh"),
                                  QStringLiteral("2"), 0, Login().HospitalShortName + QStringLiteral("病历模板"),
                                  QStringLiteral("生成全院病历模板时发生错误！")},
                                 parent)
{
}
