/*
 * Runs the workload statistics of a doctor, a department or the hospital in one window. A query
 * click reads the widgets into a scope, a filter and choices, takes the matching statement from
 * m_rules and opens it in the grid of the current page. On the visits page a chosen visit leads to
 * its charge lines, directly or by way of its documents, and m_hold is raised while code moves a
 * current row itself. Writes go through m_db.work. The small dialog at the end shows the charges
 * behind one examination-fee row.
 */
#include "reports/WorkloadWindowUi.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "history/HistoryPrints.h"
#include "print/GridReport.h"
#include "reports/WorkloadPanes.h"
#include "reports/WorkloadRules.h"
#include "reports/WorkloadScopes.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
#include "widgets/GridFilter.h"
#include "widgets/GridLayouts.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Part of the key of the visits grid's layout. FormShow loads and GridLayoutClick saves with this
// text and the window's object name, so a change in one place only would leave saved layouts
// unfound.
const char* const kQyLayoutSystem = "门诊医生工作站分系统";

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

void WorkloadStatWindow::guarded(const std::function<void()>& step)
{
    // A database error is shown under the window's title, another standard exception with its text
    // alone. Qt does not support exceptions passing through its event handling, so steps started
    // by an event belong in here; something not derived from std::exception would still get out.
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

WorkloadStatWindow::~WorkloadStatWindow()
{
    // The grids' models sit over the queries' views, which the queries free.
    for (TDBGridEh* g : ui->grids())
        g->setModel(nullptr);
    // The test for null lets a scope do without some of these models.
    for (StatColumnsModel* m : {ui->m_cltj, ui->m_fycltj, ui->m_ghtj, ui->m_brfy, ui->m_fymx, ui->m_cjfy})
        if (m)
            m->setSourceModel(nullptr);
}

void WorkloadStatWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Qt sends a show event each time the window is shown again, but the setup must run once, or
    // it would put the dates back to today. The mark is set before FormShow, so a setup that
    // failed is not repeated either.
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

void WorkloadStatWindow::FormShow()
{
    // The day comes from the server, so a wrong clock on the workstation does not shift the
    // default range.
    const QDate today = ServerNow().date();
    ui->DateTimePicker1->setDate(today);
    ui->DateTimePicker2->setDate(today);
    const bool branches = WsParams.YS_SFFYCXTJ;
    if (m_scope == WorkloadScope::Doctor) {
        ui->RzPageControl1->setCurrentWidget(ui->SFXM);
        PageChange();
        if (WsParams.WorkloadItemDetail)
            ui->ChkBoxXmmx->setChecked(true);
        ui->LabelHosp->setVisible(branches);
        ui->cbbHospName->setVisible(branches);
        ui->DateTimePicker1->setFocus();
        // Read once here and kept for the doctor's fee summary, which gets it with each run.
        m_selfMade = ReadSelfMadeDrugs(m_db.read());
        if (branches)
            FillHospitalBox(m_db.work, ui->cbbHospName);
        return;
    }
    ui->DateTimePicker1->setFocus();
    if (m_scope == WorkloadScope::Hospital && Login().DeptHospitalID == QStringLiteral("617046"))
        ui->m_ghtj->column(QStringLiteral("GHYXM0"))->title = QStringLiteral("医生姓名");
    ui->LabelHosp->setVisible(branches);
    ui->cbbHospName->setVisible(branches);
    ui->chargeChoice->setChecked(true);
    PageChange();
    if (m_scope == WorkloadScope::Hospital) {
        // Filling an empty box makes its first entry current, which would signal a change of fee
        // class for each refill. The blocker lasts to the end of this block and so covers
        // setCurrentIndex too.
        const QSignalBlocker hold(ui->edBRFBMC1);
        ui->edBRFBMC1->clear();
        ui->edBRFBMC1->Values.clear();
        // The blank name goes first so that index 0 means no fee class; feeClassChoice and
        // FeeClassChange both test for an index above 0.
        for (const QString& name : QStringList{QString()} + ReadFeeClassNames(m_db.read())) {
            ui->edBRFBMC1->addItem(name);
            ui->edBRFBMC1->Values << name;
        }
        ui->edBRFBMC1->setCurrentIndex(0);
    }
    if (branches)
        FillHospitalBox(m_db.work, ui->cbbHospName);
    if (m_scope == WorkloadScope::Hospital) {
        ui->GridAgent->AgentCreate();
        LoadGridLayouts(QString::fromUtf8(kQyLayoutSystem), objectName(), {ui->DbgEHGHTJ});
    }
}

WorkloadStatWindow::Page WorkloadStatWindow::currentPage() const
{
    // The window has either a tab control or a set of radio buttons, and a null RzPageControl1
    // tells which. The fallback differs: an unmatched tab counts as the average cost, while with
    // no other button checked the page is the charges.
    if (ui->RzPageControl1) {
        const QWidget* page = ui->RzPageControl1->currentWidget();
        return page == ui->GH     ? Page::Registrations
               : page == ui->SFXM ? Page::Charges
               : page == ui->MXCX ? Page::Visits
                                  : Page::AverageCost;
    }
    return ui->RBtnGh->isChecked()     ? Page::Registrations
           : ui->RBtnMxcx->isChecked() ? Page::Visits
           : ui->RbtnCJFY->isChecked() ? Page::AverageCost
                                       : Page::Charges;
}

void WorkloadStatWindow::setPrintEnabled(bool print, bool special)
{
    ui->print->setEnabled(print);
    ui->BtnTsDy->setEnabled(special);
}

void WorkloadStatWindow::PageChange()
{
    const Page page = currentPage();
    if (m_scope == WorkloadScope::Doctor) {
        // The doctor's pages are real tabs that need no switching here, so only the filter is
        // pointed at the grid now in front.
        ui->DbGridEhFilter1->DbGridEh = page == Page::Registrations ? ui->DbGridEhCltj
                                        : page == Page::Charges     ? ui->DBGridEhFycltj
                                        : page == Page::Visits      ? ui->DbgEHGHTJ
                                                                    : ui->DBGridEhCJFY;
        ui->CBYPF->setVisible(page == Page::Charges);
        return;
    }
    QWidget* shown = page == Page::Registrations ? ui->GH
                     : page == Page::Charges     ? ui->SFXM
                     : page == Page::Visits      ? ui->MXCX
                                                 : ui->CJFY;
    // With radio buttons nothing turns the page by itself, so the notebook is set here to the page
    // that currentPage worked out.
    ui->Notebook1->setCurrentWidget(shown);
    if (page == Page::Visits)
        ui->EditZZDM->setFocus();
    if (m_scope == WorkloadScope::Department) {
        // The registrations and the visits print on either button; the income and the
        // average cost only on "特殊打印".
        const bool both = page == Page::Registrations || page == Page::Visits;
        setPrintEnabled(both, true);
        return;
    }
    // For the hospital a change of page turns both print buttons off, even if the new page still
    // holds an earlier result; a new run has to turn them on again.
    setPrintEnabled(false, false);
    ui->PnlFB->setVisible(page == Page::Charges);
    ui->TbtnXX->setVisible(page == Page::Visits);
}

void WorkloadStatWindow::ByOrderingChange()
{
    // The doctor's column names the other party's department: ordering when he is counted
    // as ordering; a department's or the hospital's names the executing one then.
    const bool ordering = ui->RBtnKdtj->isChecked();
    // With RBtnKdtj checked the doctor's caption becomes "开单科室" and a department's or the
    // hospital's "执行科室"; unchecked, the two swap.
    const bool ordered = m_scope == WorkloadScope::Doctor ? ordering : !ordering;
    const QString caption = ordered ? QStringLiteral("开单科室") : QStringLiteral("执行科室");
    ui->deptTick->setText(caption);
    ui->m_fycltj->column(QStringLiteral("BMMC00"))->title = caption;
    // The rows on screen were counted the other way and would now stand under the wrong caption,
    // so the result is closed and the grid laid out empty until the next run.
    ui->QueryFycltj.Close();
    LayStatGrid(ui->DBGridEhFycltj, ui->m_fycltj);
}

void WorkloadStatWindow::FeeClassChange()
{
    // Both lists are emptied before the early return, so going back to the blank fee class also
    // removes the categories of the class chosen before. Values is filled in step with the items
    // and has to be cleared with them.
    ui->edBRFBMC->clear();
    ui->edBRFBMC->Values.clear();
    if (ui->edBRFBMC1->currentIndex() <= 0)
        return;
    for (const QString& name :
         QStringList{QString()} + ReadInsuranceCategoryNames(m_db.read(), ui->edBRFBMC1->currentText())) {
        ui->edBRFBMC->addItem(name);
        ui->edBRFBMC->Values << name;
    }
}

GzlScope WorkloadStatWindow::scope() const
{
    // Built afresh from the widgets, the session and the parameters on each call. A drill-down or
    // a print therefore takes the dates and the hospital as they stand at that moment, not as they
    // were when the list was run.
    GzlScope s;
    s.from = ui->DateTimePicker1->date();
    s.to = ui->DateTimePicker2->date();
    s.doctor = Login().CurEmpNo;
    s.dept = Login().CurDeptNo;
    s.hospitalFilter = WsParams.YS_SFFYCXTJ;
    s.hospitalId = ui->cbbHospName->currentValue();
    // Only the doctor's scope takes this parameter; the others keep the default of GzlScope.
    if (m_scope == WorkloadScope::Doctor)
        s.ownDeptOnly = WsParams.DoctorIncomeOwnDeptOnly;
    return s;
}

GzlVisitFilter WorkloadStatWindow::visitFilter() const
{
    GzlVisitFilter f;
    f.diagnosis = ui->EditZZDM->text().trimmed();
    // The onset dates count only together with a diagnosis. A text of blanks is trimmed to
    // nothing, so it leaves both dates unset as well.
    if (!f.diagnosis.isEmpty()) {
        f.onsetFrom = StatOnsetDate(ui->edtFBRQ00);
        f.onsetTo = StatOnsetDate(ui->edtFBRQ01);
    }
    // The box may be missing from a scope's window; without it cancelled registrations are not
    // asked for.
    f.withCancelled = ui->CheckBoxTh && ui->CheckBoxTh->isChecked();
    return f;
}

WorkloadChoices WorkloadStatWindow::choices() const
{
    WorkloadChoices c;
    // This is the daily tick of the registrations page; runCharges replaces it with the tick of
    // its own page.
    c.daily = ui->ChkBoxMrmx->isChecked();
    c.second = ui->ChkBoxGhks->isChecked();
    c.category = ui->ChkBoxGhlb->isChecked();
    // Charge items are the fallback when neither of the other two buttons is checked.
    c.kind = ui->RBtnfpxm->isChecked()   ? GzlItemKind::InvoiceItem
             : ui->RBtnZLxm->isChecked() ? GzlItemKind::TreatmentItem
                                         : GzlItemKind::ChargeItem;
    c.byExecuting = ui->RBtnZxtj->isChecked();
    c.showDept = ui->deptTick->isChecked();
    c.drugFees = ui->CBYPF && ui->CBYPF->isChecked();
    c.orderingDoctor = ui->ChkBoxKdys && ui->ChkBoxKdys->isChecked();
    if (ui->edBRFBMC1)
        c.feeClass = feeClassChoice();
    return c;
}

void WorkloadStatWindow::TBtnCXClick()
{
    // Turned off before the run and on again only after rows have come, so a run that throws
    // leaves nothing to print.
    if (m_rules.printFollowsRows)
        setPrintEnabled(false, false);
    // A date being typed is taken by moving the focus off its picker.
    if (ui->DateTimePicker1->hasFocus())
        ui->DateTimePicker2->setFocus();
    else if (ui->DateTimePicker2->hasFocus())
        ui->DateTimePicker1->setFocus();
    // A reversed range is swapped rather than refused: from the 10th to the 3rd becomes from the
    // 3rd to the 10th, and the pickers show it. This has to follow the change of focus above,
    // which may still bring in a typed date.
    if (ui->DateTimePicker2->date() < ui->DateTimePicker1->date()) {
        const QDate d = ui->DateTimePicker1->date();
        ui->DateTimePicker1->setDate(ui->DateTimePicker2->date());
        ui->DateTimePicker2->setDate(d);
    }
    switch (currentPage()) {
    case Page::Registrations:
        runRegistrations();
        break;
    case Page::Charges:
        runCharges();
        break;
    case Page::Visits:
        runVisits();
        break;
    case Page::AverageCost:
        runAverageCost();
        break;
    }
}

void WorkloadStatWindow::runRegistrations()
{
    // One filter object serves several grids, so it has to be pointed at this grid before
    // ClearFilter, which would otherwise clear the filter of another one.
    ui->DbGridEhFilter1->DbGridEh = ui->DbGridEhCltj;
    ui->DbGridEhFilter1->ClearFilter();
    const WorkloadChoices c = choices();
    // The same choices decide the visible columns and go into the statement, so what the grid
    // shows agrees with how the rows are grouped. The second column is BMMC00 for the doctor and
    // the hospital, ZWXM00 for the department.
    ui->m_cltj->column(QStringLiteral("GHRQ00"))->shown = c.daily;
    ui->m_cltj->column(QLatin1String(m_rules.secondColumn))->shown = c.second;
    ui->m_cltj->column(QStringLiteral("LBMC00"))->shown = c.category;
    OpenStatQuery(m_db.read(), ui->QueryCltj, m_rules.registrations(scope(), c), ui->DbGridEhCltj, ui->m_cltj);
    if (m_rules.printFollowsRows) {
        const bool rows = !ui->QueryCltj.IsEmpty();
        setPrintEnabled(rows, rows);
    }
}

void WorkloadStatWindow::runCharges()
{
    // The doctor's lines are read only with "项目明细"; his fee summary always.
    if (!ui->ChkBoxXmmx || ui->ChkBoxXmmx->isChecked()) {
        ui->DbGridEhFilter1->DbGridEh = ui->DBGridEhFycltj;
        ui->DbGridEhFilter1->ClearFilter();
        WorkloadChoices c = choices();
        // The charges page has a daily tick of its own, so the value choices() took from the
        // registrations page must be replaced before it reaches the column and the statement.
        c.daily = ui->ChkBoxMrmxFy->isChecked();
        const bool byExecuting = c.byExecuting;
        ui->m_fycltj->column(QStringLiteral("CZRQ00"))->shown = c.daily;
        ui->m_fycltj->column(QStringLiteral("BMMC00"))->shown = c.showDept;
        if (ui->ChkBoxKdys)
            ui->m_fycltj->column(QStringLiteral("ZWXM00"))->shown = ui->ChkBoxKdys->isChecked();
        // ByOrderingChange sets the same caption when the choice changes; setting it again here
        // keeps the heading right for a run with no such change before it.
        if (m_scope == WorkloadScope::Doctor)
            ui->m_fycltj->column(QStringLiteral("BMMC00"))->title =
                byExecuting ? QStringLiteral("执行科室") : QStringLiteral("开单科室");
        for (const char* f : {"XMDJ00", "XMSL00", "XMDW00"})
            ui->m_fycltj->column(QLatin1String(f))->shown = c.kind != GzlItemKind::InvoiceItem;
        // The hospital's new summary rows have to be merged before its statement reads them. On a
        // failure the error has been shown already, and the return leaves the grid's query and the
        // status bar as they were.
        if (m_scope == WorkloadScope::Hospital && !mergeSummary())
            return;
        OpenStatQuery(m_db.read(), ui->QueryFycltj, m_rules.charges(scope(), c), ui->DBGridEhFycltj, ui->m_fycltj);
    }
    if (m_rules.feeSummary)
        showSummary();
}

FeeClassChoice WorkloadStatWindow::feeClassChoice() const
{
    FeeClassChoice fee;
    // Index 0 is the blank entry and -1 an empty box, so neither sets anything. With the class at
    // index 2 and the category at 0, only feeClass is filled; a category is never passed without
    // its class.
    if (ui->edBRFBMC1->currentIndex() > 0) {
        fee.feeClass = ui->edBRFBMC1->currentText();
        if (ui->edBRFBMC->currentIndex() > 0)
            fee.category = ui->edBRFBMC->currentText();
    }
    return fee;
}

void WorkloadStatWindow::showSummary()
{
    const GzlScope s = scope();
    if (m_scope == WorkloadScope::Hospital) {
        const QStringList texts = GzlSummaryPanels(QygzlSummary(m_db.read(), s, feeClassChoice()));
        // QStringList::value gives an empty string past the end of the list, so panels beyond the
        // texts are blanked instead of keeping figures of an earlier run.
        for (int i = 0; i < ui->StatusPanels.size(); ++i)
            ui->StatusPanels[i]->setText(texts.value(i));
        ui->StatusBar1->show();
        return;
    }
    // Only the doctor gets this far: the hospital has returned above and the department's row asks
    // for no summary. That is why CBYPF is used here without a test for null.
    const GzlFeeSummary sum =
        GzlSummary(m_db.read(), s, ui->RBtnZxtj->isChecked(), ui->CBYPF->isChecked(), ServerNow().date(), m_selfMade);
    const QStringList texts = GzlSummaryPanels(sum);
    for (int i = 0; i < ui->StatusPanels.size(); ++i) {
        ui->StatusPanels[i]->setText(texts.value(i));
        // The doctor's empty panels are hidden, and shown again once a later run gives them a
        // text.
        ui->StatusPanels[i]->setVisible(!texts.value(i).isEmpty());
    }
    // The fixed index needs at least eleven panels in the bar.
    ui->StatusPanels[10]->setMinimumWidth(sum.selfMadeDrugs ? 130 : 80);
    ui->StatusBar1->show();
}

void WorkloadStatWindow::runVisits()
{
    const GzlScope s = scope();
    ui->DbGridEhFilter1->DbGridEh = ui->DbgEHGHTJ;
    // Where there is no grid of documents, the second filter works on the charge lines.
    ui->DbGridEhFilter2->DbGridEh = ui->DbgEHBRFY ? ui->DbgEHBRFY : ui->DbgEHFYMX;
    ui->DbGridEhFilter1->ClearFilter();
    if (m_rules.rangeDocuments)
        ui->DbGridEhFilter2->ClearFilter();
    // Where the scope marks the reportable visits, they are marked before they are listed.
    if (m_rules.refreshReportFlags)
        m_rules.refreshReportFlags(m_db.work, s);
    // The flags switched by double click were kept beside the old list; the new list reads them
    // from the database, so the kept ones must not cover them.
    m_toggled.clear();
    // The lower grids are closed first, so that lines of the previous list do not stay under the
    // new visits if a later step fails.
    ui->QueryFYMX.Close();
    if (m_rules.visitDocuments)
        ui->QueryBRFY.Close();
    // Opening the lists and choosing the first row change the current row. The hold marks these
    // moves as the code's own, and the lower grids are loaded by one explicit call after it ends.
    ++m_hold;
    try {
        // With range documents the visits and the documents are two independent lists of the same
        // range, so the first document is chosen here and not the first visit.
        if (m_rules.rangeDocuments) {
            OpenStatQuery(m_db.read(), ui->QueryGHTJ, m_rules.visits(s, visitFilter()), ui->DbgEHGHTJ, ui->m_ghtj);
            OpenStatQuery(m_db.read(), ui->QueryBRFY, m_rules.rangeDocuments(s), ui->DbgEHBRFY, ui->m_brfy);
            if (!ui->QueryBRFY.IsEmpty())
                ui->DbgEHBRFY->setCurrentIndex(ui->m_brfy->index(0, ui->m_brfy->columnOf(QStringLiteral("MZH000"))));
        } else {
            const SqlStatement st = m_rules.visits(s, visitFilter());
            // The list shows the report flags this run has just written: it reads them where
            // they were written, never on a standby that may not have them yet.
            DbSession& db = m_db.work;
            // A scope without a plan of its own is read with default settings.
            ReadWithPlanSettings(db, m_rules.visitPlan ? m_rules.visitPlan(s) : TPlanSettings{},
                                 [&] { OpenStatQuery(db, ui->QueryGHTJ, st, ui->DbgEHGHTJ, ui->m_ghtj); });
            if (!ui->QueryGHTJ.IsEmpty())
                ui->DbgEHGHTJ->setCurrentIndex(ui->m_ghtj->index(0, ui->m_ghtj->columnOf(QStringLiteral("GHSJ00"))));
        }
    } catch (...) {
        // The hold is a count and has to be taken back on this path too; left raised after an
        // error, it would never return to zero.
        --m_hold;
        throw;
    }
    --m_hold;
    if (m_rules.rangeDocuments) {
        // The lines hang on the document in this scope, so the visits are passed over here.
        DocumentChange();
    } else {
        VisitChange();
        // The print buttons follow the visits alone; a visit without charges can still be printed.
        const bool rows = !ui->QueryGHTJ.IsEmpty();
        setPrintEnabled(rows, rows);
    }
    if (ui->DbgEHBRFY)
        ui->DbgEHBRFY->setFocus();
}

void WorkloadStatWindow::VisitChange()
{
    // Closed before anything else, so the lines of the visit just left never stand beside the new
    // one.
    ui->QueryFYMX.Close();
    const int row = StatCurrentRow(ui->DbgEHGHTJ);
    if (m_rules.visitLines) {
        // With no current visit, as after an empty run, the grid is only laid out again and no
        // statement is sent.
        if (row < 0) {
            LayStatGrid(ui->DbgEHFYMX, ui->m_fymx);
            return;
        }
        OpenStatQuery(m_db.read(), ui->QueryFYMX,
                      m_rules.visitLines(scope(), StatRowValue(ui->DbgEHGHTJ, row, QStringLiteral("ghid00"))),
                      ui->DbgEHFYMX, ui->m_fymx);
        return;
    }
    ++m_hold;
    try {
        if (row < 0) {
            // Closing the documents matters for the next step: DocumentChange tests whether this
            // query is active and then leaves the lines empty.
            ui->QueryBRFY.Close();
            LayStatGrid(ui->DbgEHBRFY, ui->m_brfy);
        } else {
            OpenStatQuery(m_db.read(), ui->QueryBRFY,
                          m_rules.visitDocuments(scope(), StatRowValue(ui->DbgEHGHTJ, row, QStringLiteral("ghid00"))),
                          ui->DbgEHBRFY, ui->m_brfy);
            // The first document is made current while the hold is up. For a visit with three
            // documents the lines are thus loaded once, by the DocumentChange call at the end, and
            // not by each move.
            if (!ui->QueryBRFY.IsEmpty())
                ui->DbgEHBRFY->setCurrentIndex(ui->m_brfy->index(0, ui->m_brfy->columnOf(QStringLiteral("HJJE00"))));
        }
    } catch (...) {
        --m_hold;
        throw;
    }
    --m_hold;
    // Called for an empty result as well, since it also lays out the empty grid of lines.
    DocumentChange();
}

void WorkloadStatWindow::DocumentChange()
{
    ui->QueryFYMX.Close();
    const int row = StatCurrentRow(ui->DbgEHBRFY);
    // Both tests are needed: the query may be open without a current row, or closed by VisitChange
    // when no visit is chosen.
    if (row < 0 || !ui->QueryBRFY.Active()) {
        LayStatGrid(ui->DbgEHFYMX, ui->m_fymx);
        return;
    }
    const QVariant djh = StatRowValue(ui->DbgEHBRFY, row, QStringLiteral("djh000"));
    OpenStatQuery(m_db.read(), ui->QueryFYMX, m_rules.documentLines(scope(), djh), ui->DbgEHFYMX, ui->m_fymx);
}

void WorkloadStatWindow::VisitDblClick()
{
    const int row = StatCurrentRow(ui->DbgEHGHTJ);
    // A visit without a diagnosis name has nothing to report, so its flag is not switched; a name
    // of blanks counts as none.
    if (row < 0 || StatRowValue(ui->DbgEHGHTJ, row, QStringLiteral("jbmc00")).toString().trimmed().isEmpty())
        return;
    const QString ghid = StatRowValue(ui->DbgEHGHTJ, row, QStringLiteral("ghid00")).toString();
    const QString flag = QygzlToggleReportFlag(m_db.work, ghid);
    if (flag.isEmpty()) {
        // The flag lives on the visit's record; a visit without one has no flag to switch.
        ShowWarning(QStringLiteral("该病人还没有门诊病历,不能修改疫情报告标志!"));
        return;
    }
    // The list is not run again, so the new flag is remembered under the visit's ghid and the grid
    // repainted. The next run of the visits empties this memory.
    m_toggled[ghid] = flag;
    ui->DbgEHGHTJ->viewport()->update();
}

// False means that the merge failed and its error has already been shown, so a caller only has to
// stop. Exceptions other than DbError pass on to the caller.
bool WorkloadStatWindow::mergeSummary()
{
    // The summary's rows the triggers added since the last run are merged in a unit that
    // keeps them (the average cost's own unit is rolled back).
    try {
        UnitOfWork merge(m_db.work);
        QygzlSummaryMerge(m_db.work, scope());
        merge.commit();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
    return true;
}

void WorkloadStatWindow::runAverageCost()
{
    DbSession& db = m_db.work;
    const GzlScope s = scope();
    // The tick governs this column and goes into the run as showDept, so both have to come from
    // the same box.
    ui->m_cjfy->column(QStringLiteral("科室"))->shown = ui->CheckBoxKD->isChecked();
    if (m_scope == WorkloadScope::Hospital && !mergeSummary())
        return;
    {
        // The run's rows live only until they are read: the unit ends in a rollback.
        UnitOfWork work(db);
        qint64 id = 0;
        try {
            id = m_rules.averageCostRun(db, s, ui->CheckBoxKD->isChecked(), ui->CheckBoxYBFZX->isChecked());
        } catch (const DbError& e) {
            // Rolled back before the message, so that the unit is not held open while the dialog
            // waits for an answer.
            work.rollback();
            ShowDBError(windowTitle(), e);
            id = 0;
        }
        OpenStatQuery(m_db.read(), ui->QueryCJFY, GzlAverageCostStatement(id, m_rules.averageCostByDoctor),
                      ui->DBGridEhCJFY, ui->m_cjfy);
    }
    ClearStatWorkRows(db, {"BM_YYSFTJ"});
    // The buttons go on whatever the run gave, because the print itself returns on a closed or
    // empty result.
    if (m_scope == WorkloadScope::Hospital)
        setPrintEnabled(true, true);
}

void WorkloadStatWindow::ChargesDblClick()
{
    if (!ui->QueryFycltj.Active())
        return;
    const int row = StatCurrentRow(ui->DBGridEhFycltj);
    // Only an examination-fee row of the invoice categories, not split by day, can be opened; any
    // other double click filters by the current column. The row is tested before its value is
    // read, since it is -1 when nothing is chosen.
    const bool exam = ui->RBtnfpxm->isChecked() && !ui->ChkBoxMrmxFy->isChecked() && row >= 0 &&
                      StatRowValue(ui->DBGridEhFycltj, row, QStringLiteral("xmmc00")).toString().trimmed() ==
                          QStringLiteral("检查费");
    if (!exam) {
        ui->DbGridEhFilter1->DbGridEh = ui->DBGridEhFycltj;
        ui->DbGridEhFilter1->FilterCurrentColumn();
        return;
    }
    // The row belongs to one department only when the charges are split by department; otherwise
    // an empty text is passed on.
    const QString dept = ui->deptTick->isChecked()
                             ? StatRowValue(ui->DBGridEhFycltj, row, QStringLiteral("ks0000")).toString()
                             : QString();
    const bool byExecuting = ui->RBtnZxtj->isChecked();
    // RunModal blocks until the dialog closes, so it can live on the stack. If Open throws, it is
    // destroyed without having been shown.
    TFrmYS_JCXMMX form(this);
    form.Open(m_db.read(), m_rules.examFees(scope(), byExecuting, dept));
    RunModal(&form);
}

void WorkloadStatWindow::FilterClick()
{
    TDbGridEhFilter* f1 = ui->DbGridEhFilter1;
    if (m_scope == WorkloadScope::Doctor) {
        // The doctor's filter needs a grid with a model and at least one row, so on an empty list
        // the button does nothing.
        if (f1->DbGridEh && f1->DbGridEh->model() && f1->DbGridEh->model()->rowCount() > 0)
            f1->FilterCurrentColumn();
        return;
    }
    // The marker is the grid that last took the focus, kept by eventFilter. "2" is the documents
    // grid, the one served by the second filter; an empty marker means that none of the marked
    // grids has had the focus yet.
    if (m_gridMarker == QStringLiteral("2")) {
        ui->DbGridEhFilter2->FilterCurrentColumn();
        return;
    }
    if (m_gridMarker.isEmpty())
        return;
    if (m_scope == WorkloadScope::Hospital) {
        const QTableView* g = f1->DbGridEh;
        // A grid that matches none of the three, even a null one, falls through to the average
        // cost query, so the null test below is needed as well.
        const bool open = g == ui->DbGridEhCltj     ? ui->QueryCltj.Active()
                          : g == ui->DBGridEhFycltj ? ui->QueryFycltj.Active()
                          : g == ui->DbgEHGHTJ      ? ui->QueryGHTJ.Active()
                                                    : ui->QueryCJFY.Active();
        if (!g || !open) {
            ShowWarning(QStringLiteral("请先统计后，再\"查找\"按钮!"));
            return;
        }
    }
    f1->FilterCurrentColumn();
}

void WorkloadStatWindow::GridLayoutClick()
{
    // The layout is saved only when the agent reports true; otherwise the stored one stays as it
    // is.
    if (ui->GridAgent->Execute())
        SaveGridLayout(ui->DbgEHGHTJ, QString::fromUtf8(kQyLayoutSystem), objectName(), QStringLiteral("0"));
}

void WorkloadStatWindow::TBtnPrintClick(int tag)
{
    const QDate from = ui->DateTimePicker1->date(), to = ui->DateTimePicker2->date();
    const QString dates = StatDateLine(from, to);
    const QString rangeLine = QStringLiteral("挂号日期从") + dayText(from) + QStringLiteral("至") + dayText(to);
    const QString today = dayText(ServerNow().date());
    const QString footer = QStringLiteral("制表人: ") + Login().CurEmpName + QStringLiteral("   制表时间:") + today;
    const QString deptFooter = QStringLiteral("            制表人: ") + Login().CurEmpName +
                               QStringLiteral("                            制表时间:") + today;
    const bool cltjRows = ui->QueryCltj.Active() && !ui->QueryCltj.IsEmpty();
    // The first three pages print and return inside the switch. Only the visits leave it by break,
    // to have their rows checked below before printVisits changes any flags.
    switch (currentPage()) {
    case Page::Registrations:
        if (m_scope == WorkloadScope::Doctor) {
            if (cltjRows)
                ShowGridReport(ui->DbGridEhCltj,
                               QStringLiteral("门诊医师\"") + Login().CurEmpName + QStringLiteral("\"挂号统计"), dates,
                               footer);
        } else if (m_scope == WorkloadScope::Hospital) {
            ShowGridReport(ui->DbGridEhCltj,
                           QStringLiteral("门诊医生\"") + Login().CurEmpName + QStringLiteral("\"挂号工作量统计"),
                           rangeLine, {});
        } else {
            const QString title =
                QStringLiteral("\"") + Login().CurDeptName + QStringLiteral(" \"门诊医生挂号工作量统计");
            if (tag == 1)
                ShowGridReport(ui->DbGridEhCltj, title, rangeLine, {});
            else if (cltjRows)
                ShowGridReport(ui->DbGridEhCltj, title, dates, deptFooter);
        }
        return;
    case Page::Charges:
        if (m_scope == WorkloadScope::Department && tag == 2 && ui->QueryFycltj.Active() && !ui->QueryFycltj.IsEmpty())
            ShowGridReport(ui->DBGridEhFycltj, Login().HospitalShortName + QStringLiteral("收入统计表"), dates,
                           deptFooter);
        return;
    case Page::AverageCost:
        // This check stands in for the buttons, which the hospital's run turns on without looking
        // at its rows.
        if (!ui->QueryCJFY.Active() || ui->QueryCJFY.IsEmpty())
            return;
        if (m_scope == WorkloadScope::Department && tag == 2)
            ShowGridReport(ui->DBGridEhCJFY, Login().HospitalShortName + QStringLiteral("科室次均费用统计表"), dates,
                           deptFooter);
        else if (m_scope == WorkloadScope::Hospital)
            ShowGridReport(ui->DBGridEhCJFY, Login().HospitalShortName + QStringLiteral("全院次均费用统计表"), dates,
                           {});
        return;
    case Page::Visits:
        break;
    }
    if (!ui->QueryGHTJ.Active() || ui->QueryGHTJ.IsEmpty())
        return;
    printVisits(tag);
}

void WorkloadStatWindow::printVisits(int tag)
{
    if (m_scope == WorkloadScope::Doctor) {
        // The jump to the first row is the code's own, so the hold is raised around it as in
        // runVisits.
        ++m_hold;
        ui->DbgEHGHTJ->setCurrentIndex(ui->m_ghtj->index(0, ui->m_ghtj->columnOf(QStringLiteral("GHSJ00"))));
        --m_hold;
    }
    const GzlVisitFilter f = visitFilter();
    // The flags are reset before either form of print is made. No test for null is needed, because
    // each of the three rows supplies this routine.
    m_rules.resetReportFlags(m_db.work, scope(), f);
    const int mode = WsParams.YS_MZYSRZGS;
    const QString title = RegisterTitle(mode, f.diagnosis);
    // In mode 0 the line under the title gives the onset dates of the filter, in the other modes
    // the range of the two pickers.
    const QString line = mode == 0 ? RegisterDateLine(0, f.onsetFrom, f.onsetTo)
                                   : StatDateLine(ui->DateTimePicker1->date(), ui->DateTimePicker2->date());
    // Tag 2 prints the grid itself and returns, so the register form below is built only for the
    // other button.
    if (tag == 2) {
        ShowGridReport(ui->DbgEHGHTJ, title, line,
                       QStringLiteral("制表人: ") + Login().CurEmpName + QStringLiteral("   制表时间:") +
                           dayText(ServerNow().date()));
        return;
    }
    TfrmYS_BRJBDJ_PRN form;
    if (m_scope != WorkloadScope::Department) {
        RegisterReport* report = form.Report(mode);
        // The form may have no report for the mode; then nothing is previewed.
        if (report)
            PreviewWorkloadRegister(m_db.work, form, *report, ui->QueryGHTJ, title, line, Login().CurEmpName, true);
        return;
    }
    // "疾病登记表" of the department's visits: the register form with its own columns.
    RegisterReport& report = form.QuickRep1;
    report.PaperWidth = 232.3;
    // Each entry is a caption, the field it reads and a width.
    report.Columns = {{QStringLiteral("姓名"), QStringLiteral("XM0000"), 8},
                      {QStringLiteral("性别"), QStringLiteral("XB0000"), 4},
                      {QStringLiteral("年龄"), QStringLiteral("BRNL00"), 5},
                      {QStringLiteral("职业"), QStringLiteral("BRZY00"), 7},
                      {QStringLiteral("疾病名称"), QStringLiteral("JBMC00"), 12},
                      {QStringLiteral("发病日期"), QStringLiteral("FBRQ00"), 8},
                      {QStringLiteral("诊断日期"), QStringLiteral("ZDRQ00"), 8},
                      {QStringLiteral("医生"), QStringLiteral("JZYSXM"), 6},
                      {QStringLiteral("家庭地址"), QStringLiteral("BRJTDZ"), 16},
                      {QStringLiteral("联系电话"), QStringLiteral("BRDH00"), 10},
                      {QStringLiteral("初/复诊"), QStringLiteral("SFCZ00"), 5}};
    // The doctor stands in a column of his own here, so the label is emptied and the preview gets
    // an empty name.
    report.DoctorLabel.clear();
    // The register prints the flags reset above: read where they were written.
    PreviewWorkloadRegister(m_db.work, form, report, ui->QueryGHTJ, title, line, QString(), false);
}

QStringList WorkloadStatWindow::StatusTexts() const
{
    QStringList t;
    // Hidden panels are included, so a position in the list is always the panel's index.
    for (const QLabel* l : ui->StatusPanels)
        t << l->text();
    return t;
}

bool WorkloadStatWindow::ResultOpen(const QString& gridName) const
{
    // A scope may lack some of these grids, hence the null test below. A name that matches none
    // gives the same false as a closed query.
    const QList<std::pair<const TDBGridEh*, const GridQuery*>> queries{
        {ui->DbGridEhCltj, &ui->QueryCltj}, {ui->DBGridEhFycltj, &ui->QueryFycltj}, {ui->DbgEHGHTJ, &ui->QueryGHTJ},
        {ui->DbgEHBRFY, &ui->QueryBRFY},    {ui->DbgEHFYMX, &ui->QueryFYMX},        {ui->DBGridEhCJFY, &ui->QueryCJFY}};
    for (const auto& [grid, query] : queries)
        if (grid && grid->objectName() == gridName)
            return query->Active();
    return false;
}

bool WorkloadStatWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The charge lines set no marker, so the one of the grid before them stays valid; instead the
    // filter button is off while they have the focus.
    if (event->type() == QEvent::FocusIn) {
        if (watched == ui->DbgEHGHTJ)
            m_gridMarker = QStringLiteral("1");
        else if (watched == ui->DbgEHBRFY)
            m_gridMarker = QStringLiteral("2");
        else if (watched == ui->DbGridEhCltj)
            m_gridMarker = QStringLiteral("3");
        else if (watched == ui->DBGridEhFycltj)
            m_gridMarker = QStringLiteral("4");
        // The filter does not reach the charge lines.
        if (watched == ui->DbgEHFYMX)
            ui->filter->setEnabled(false);
    } else if (event->type() == QEvent::FocusOut && watched == ui->DbgEHFYMX) {
        // Undoes the disabling above as soon as the focus leaves the lines.
        ui->filter->setEnabled(true);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == ui->DateTimePicker1 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right)) {
            ui->DateTimePicker2->setFocus();
            // Returning true consumes the key, so the picker does not act on it too. Keys not
            // handled here go on to the base class.
            return true;
        }
        if (watched == ui->DateTimePicker2 && key == Qt::Key_Left) {
            ui->DateTimePicker1->setFocus();
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

void WorkloadStatWindow::closeEvent(QCloseEvent* e)
{
    // The base class decides first whether the window may close; if it refuses, the results have
    // to stay open.
    TfrmOperateModel::closeEvent(e);
    if (!e->isAccepted())
        return;
    // The doctor's results go with the window; a department's documents and lines.
    if (m_scope == WorkloadScope::Doctor)
        for (GridQuery* q : {&ui->QueryCltj, &ui->QueryFycltj, &ui->QueryGHTJ, &ui->QueryFYMX, &ui->QueryCJFY})
            q->Close();
    else if (m_scope == WorkloadScope::Department)
        for (GridQuery* q : {&ui->QueryFYMX, &ui->QueryBRFY})
            q->Close();
}

struct TFrmYS_JCXMMX::Ui {
    GridQuery QueryJCFMX;
    TDBGridEh* Grid = nullptr;
    StatColumnsModel* model = nullptr;
};

// The grid and the model are children of the dialog, while the query belongs to Ui; the destructor
// depends on this split.
TFrmYS_JCXMMX::TFrmYS_JCXMMX(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("FrmYS_JCXMMX"));
    setWindowTitle(QStringLiteral("检查费明细"));
    auto* v = new QVBoxLayout(this);
    ui->Grid = NewStatGrid(this, "DBGridEh1");
    v->addWidget(ui->Grid);
    ui->model = new StatColumnsModel(this);
    ui->model->setColumns({StatCol("CZRQ00", "发票日期"), StatCol("XMMC00", "项目名称"), StatCol("XMGG00", "规格"),
                           StatCol("XMSL00", "数量"), StatCol("XMDW00", "单位"), StatCol("XMDJ00", "单价"),
                           StatCol("HJJE00", "金额"), StatCol("BMMC00", "开单科室")});
    resize(760, 420);
}

TFrmYS_JCXMMX::~TFrmYS_JCXMMX()
{
    // Members are destroyed after this body but before QDialog deletes its children. Without these
    // two lines the grid and the model would still refer to the query's view after Ui had freed
    // it.
    ui->Grid->setModel(nullptr);
    ui->model->setSourceModel(nullptr);
}

void TFrmYS_JCXMMX::Open(DbSession& db, const SqlStatement& st)
{
    // Errors are not caught here, so a failed statement reaches the caller before the dialog is
    // run.
    OpenStatQuery(db, ui->QueryJCFMX, st, ui->Grid, ui->model);
}
