/*
 * Lets a department price requests before they are charged, on top of the list and patient
 * handling of MedTechPatientWindow. ListStatement supplies the query for the upper list, and
 * ShowDetails opens the price lines of the current request in the lower grid. Pricing, returning
 * and deleting share one shape: take the current number, check the card holder, ask, call the
 * store function, then bring the list or the lines up to date. A database error is shown and ends
 * the action before it reports success. Typed amounts stay in the lower grid until TBtnSaveClick
 * checks and stores them.
 */
#include "medtech/TfrmYJ_Xmjj.h"

#include "common/WsParams.h"
#include "core_ui/ModalDialogs.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "medtech/MedTechStore.h"
#include "medtech/PriceLineGrid.h"
#include "medtech/TfrmYj_Xmjj_Add.h"
#include "requests/RequestRecords.h"

#include <QAction>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

TfrmYJ_Xmjj::TfrmYJ_Xmjj(DbSession& db, QWidget* parent)
    : MedTechPatientWindow(db,
                           {.ObjectName = "frmYJ_xmjj",
                            .Title = QStringLiteral("医技项目估价"),
                            .WithBed = false,
                            .SelectsOwnCategory = false,
                            .BlankNumberChoosesCategory = false,
                            .FailedCardReadClears = false,
                            .MagneticCardHoldersPass = false,
                            .ActionsPassUnregisteredHolders = true},
                           parent)
{
    QToolBar* bar = ToolBar();
    m_ui.TBtnCharge = MedTechToolButton(bar, "TBtnCharge", QStringLiteral("估价(&J)"));
    m_ui.ToolButton4 = MedTechToolButton(bar, "ToolButton4", QStringLiteral("添加(&A)"));
    m_ui.ToolButton4->setToolTip(QStringLiteral("添加收费项目"));
    // Must be created directly after ToolButton4: the statement below hides the second last action
    // on the bar, so one more button in between would make it hide the wrong one.
    m_ui.ToolButton8 = MedTechToolButton(bar, "ToolButton8", QStringLiteral("删单(&E)"));
    // The adding of charge items is kept off the tool bar, as the hospital has it.
    bar->actions().at(bar->actions().size() - 2)->setVisible(false);
    m_ui.TBtnBack = MedTechToolButton(bar, "TBtnBack", QStringLiteral("疑退(&B)"));
    m_ui.TBtnSave = MedTechToolButton(bar, "TBtnSave", QStringLiteral("保存(&S)"));
    m_ui.TBtnCancel = MedTechToolButton(bar, "TBtnCancel", QStringLiteral("取消(&C)"));
    m_ui.ToolButton3 = MedTechToolButton(bar, "ToolButton3", QStringLiteral("刷新(&R)"));

    // The lower grid is made by the function handed to Finish, so m_ui.DBGridEhYwmx stays null
    // until that has run, and nothing may open or close price lines before it.
    Finish({{QStringLiteral("YJDJH0"), QStringLiteral("单据号"), {}},
            {QStringLiteral("YJFZH0"), QStringLiteral("分组号"), {}},
            {QStringLiteral("ZYHGHH"), QStringLiteral("门诊/住院号"), {}},
            {QStringLiteral("BRXM00"), QStringLiteral("病人姓名"), {}},
            {QStringLiteral("YEXM00"), QStringLiteral("婴儿"), {}},
            {QStringLiteral("ZLXMJC"), QStringLiteral("诊疗项目"), {}},
            {QStringLiteral("XB0000"), QStringLiteral("性别"), {}},
            {QStringLiteral("KDSJ00"), QStringLiteral("开单时间"), {}},
            {QStringLiteral("ZJE000"), QStringLiteral("总金额"), {}},
            {QStringLiteral("KDYSXM"), QStringLiteral("开单医生"), {}},
            {QStringLiteral("KDKSMC"), QStringLiteral("申请部门"), {}},
            {QStringLiteral("KDRQ00"), QStringLiteral("开单日期"), MedTechDateText},
            {QStringLiteral("SL0000"), QStringLiteral("数量"), {}},
            {QStringLiteral("LRXM00"), QStringLiteral("录入人"), {}}},
           [this](QSplitter* split) {
               m_ui.DBGridEhYwmx = new PriceLineGrid(split);
               m_ui.DBGridEhYwmx->setObjectName(QStringLiteral("DBGridEhYwmx"));
               return m_ui.DBGridEhYwmx;
           });

    connect(m_ui.TBtnCharge, &QToolButton::clicked, this, [this] { TBtnChargeClick(); });
    connect(m_ui.ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
    connect(m_ui.ToolButton8, &QToolButton::clicked, this, [this] { ToolButton8Click(); });
    connect(m_ui.TBtnBack, &QToolButton::clicked, this, [this] { TBtnBackClick(); });
    connect(m_ui.TBtnSave, &QToolButton::clicked, this, [this] { TBtnSaveClick(); });
    connect(m_ui.TBtnCancel, &QToolButton::clicked, this, [this] { TBtnCancelClick(); });
    connect(m_ui.ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
}

// PricingListSql fills values while it builds the text, so it has to run before the two are
// returned together; both must come from the same filter.
SqlStatement TfrmYJ_Xmjj::ListStatement() const
{
    PricingFilter f;
    f.BRID00 = m_brid;
    f.Dept = Login().CurDeptNo;
    f.AllDepartments = WsParams.YS_ZLSQDGJSFXSQTZXKSSJ;
    f.From = m_patient.FromDay();
    f.To = m_patient.ToDay();
    QVariantList values;
    const QString sql = PricingListSql(f, values);
    return {sql, values};
}

// With no current request the lines are closed, so that amounts of an earlier request do not stay
// beside an empty list. A blank YJFZH0 becomes 0 here, which ToolButton4Click treats as having no
// group.
void TfrmYJ_Xmjj::ShowDetails()
{
    const QString no = CurrentNumber();
    if (no.isEmpty()) {
        m_ui.DBGridEhYwmx->CloseLines();
        return;
    }
    try {
        m_ui.DBGridEhYwmx->Open(m_db, no, Text("YJFZH0").toLongLong(), true);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
}

void TfrmYJ_Xmjj::ClearDetails()
{
    m_ui.DBGridEhYwmx->CloseLines();
}

// Pricing leaves the list as it is and rereads the lines alone. The missing amounts are therefore
// looked up after ShowDetails, on the freshly opened lines, and are named before the closing
// message.
void TfrmYJ_Xmjj::TBtnChargeClick()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !CardHolderChecked())
        return;
    if (!ShowYesNo(QStringLiteral("您是否要估价项目:") + Text("ZLXMJC") + QStringLiteral("？"), QStringLiteral("询问")))
        return;
    try {
        PriceRequest(m_db, no, 1);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowDetails();
    const QString missing = m_ui.DBGridEhYwmx->Lines().LinesWithoutAmount();
    if (!missing.isEmpty())
        ShowInfo(QStringLiteral("请在表格中输入以下项目的估价金额:\r") + missing);
    ShowInfo(QStringLiteral("估价完成"));
}

void TfrmYJ_Xmjj::TBtnSaveClick()
{
    if (!m_ui.DBGridEhYwmx->IsOpen() || m_list->rowCount() == 0)
        return;
    // Focus leaves the price grid first, so that a cell still being edited is finished before
    // TakeEdits collects what was typed.
    m_listView->setFocus();
    m_ui.DBGridEhYwmx->TakeEdits();
    // Check comes before Save, and a problem returns without reloading, which leaves the typed
    // amounts in the grid to be corrected.
    const QString problem = m_ui.DBGridEhYwmx->Lines().Check();
    if (!problem.isEmpty()) {
        ShowInfo(problem);
        return;
    }
    // Kept before the save because the reload replaces the rows that CurrentNumber reads from.
    const QString no = CurrentNumber();
    try {
        m_ui.DBGridEhYwmx->Lines().Save(m_db);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowInfo(QStringLiteral("保存完毕!"));
    ReloadAt(no);
}

// Opening the lines again from the database drops the amounts typed since the last save.
void TfrmYJ_Xmjj::TBtnCancelClick()
{
    ShowDetails();
}

void TfrmYJ_Xmjj::ToolButton3Click()
{
    Refresh();
}

void TfrmYJ_Xmjj::TBtnBackClick()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !CardHolderChecked())
        return;
    if (!ShowYesNo(QStringLiteral("您是否要疑退项目:") + Text("ZLXMJC") + QStringLiteral("？"), QStringLiteral("询问")))
        return;
    // The neighbour is noted while the returned request is still the current row; after the reload
    // that position could no longer be worked out.
    const QString next = NextNumber();
    try {
        ReturnRequestAsDoubtful(m_db, no);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowInfo(QStringLiteral("疑退完成"));
    ReloadAt(next);
}

// Ownership is tested twice. The first test spares the user a question about a request that cannot
// be deleted, and DeleteOwnRequest reports it again because the request may change while the
// question is open.
void TfrmYJ_Xmjj::ToolButton8Click()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !CardHolderChecked())
        return;
    try {
        if (EnteredByOtherDepartment(m_db, no)) {
            ShowInfo(QStringLiteral("该项目由其他科室申请,不能删除!"));
            return;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    if (!ShowYesNo(QStringLiteral("您是否要删除诊疗项目申请单:") + Text("ZLXMJC") + QStringLiteral("？"),
                   QStringLiteral("询问")))
        return;
    const QString next = NextNumber();
    try {
        const OwnDeleteResult done = DeleteOwnRequest(m_db, no, Text("YJFZH0").toLongLong());
        if (done == OwnDeleteResult::OtherDepartment) {
            ShowInfo(QStringLiteral("该项目由其他科室申请,不能删除!"));
            return;
        }
        // The request was altered in the meantime: nothing is announced as deleted, and the list
        // is reloaded at the same number so that the user sees its present state.
        if (done == OwnDeleteResult::Changed) {
            ShowDetailMessage(windowTitle(), RequestChangedText());
            ReloadAt(no);
            return;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowInfo(QStringLiteral("删除项目完成"));
    ReloadAt(next);
}

void TfrmYJ_Xmjj::ToolButton4Click()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !CardHolderChecked())
        return;
    // A blank group number reads as 0, and the check of the other members of the group is skipped
    // for it.
    const qint64 group = Text("YJFZH0").toLongLong();
    // Declared outside the try block because the dialog below still works with the rows.
    DbResult candidates;
    try {
        if (group > 0 && GroupHasUnpricedBeyond(m_db, group)) {
            ShowInfo(QStringLiteral("同组中存在不能估价的项目,不能添加!"));
            return;
        }
        candidates = AddableChargeItems(m_db, no, group, Text("MZZYBZ") == QLatin1String("1"));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    if (candidates.isEmpty()) {
        ShowInfo(QStringLiteral("没有可添加的收费项目!"));
        return;
    }
    // Accepting the dialog reloads the list at the same request; leaving it otherwise rereads just
    // the price lines.
    TfrmYj_Xmjj_Add add(m_db, candidates, no, this);
    if (RunModal(&add) == QDialog::Accepted)
        ReloadAt(no);
    else
        ShowDetails();
}
