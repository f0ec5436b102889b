#include "history/HistoryWindow.h"
#include "login/ProgramSettings.h"
#include "history/HistoryControls.h"

#include "db/DataModule.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "db/Parameter.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "history/HistoryImport.h"
#include "history/HistoryPrints.h"
#include "history/HistoryOptometryTab.h"
#include "history/HistoryOrdersTab.h"
#include "history/VisitRecordTab.h"
#include "outside/CardReading.h"
#include "outside/LisInterface.h"
#include "outside/MagneticCard.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/GridLayouts.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTextEdit>

// The history frame's patient, card and visit-list steps: finding the patient, reading the
// lists, moving through the visits, and the orders and optometry tabs of the chosen visit.

namespace {

// The footer of a visit list: "合计" under the visit time, the number of rows under the name.
void visitFooters(TDBGridEh* grid, const HistoryColumnsModel* model)
{
    const int time = model->columnOf(QStringLiteral("JZRQSJ"));
    const int name = model->columnOf(QStringLiteral("XM0000"));
    if (time >= 0)
        grid->setColumnFooter(time, {TDBGridEh::fvtStaticText, QStringLiteral("合计")});
    if (name >= 0)
        grid->setColumnFooter(name, {TDBGridEh::fvtCount, QString()});
    grid->SumListActive = true;
}

}  // namespace

// ---- the patient -------------------------------------------------------------------------

void HistoryWindow::ShowPatientInfo(const HistoryPatientRow& row)
{
    HistoryPatient = row.Brxx;
    ui.EditBRFB->setText(row.Brxx.FBMC00);
    ui.EditBLH->setText(row.Brxx.BRBLH0);
    ui.EditBRXX->setPlainText(PatientLineText(row, m_member));
}

void HistoryWindow::ShowMissingPatient(const QString& patientId)
{
    // A visit whose patient the patient view does not hold: nothing of the patient shown
    // before may stay, only the visit's own patient id.
    ClearBrxx(HistoryPatient);
    HistoryPatient.BRID00 = patientId.isEmpty() ? DbId::none() : DbId::fromText(patientId);
    ui.EditBRFB->clear();
    ui.EditBLH->clear();
    ui.EditBRXX->clear();
}

void HistoryWindow::ClearPatient()
{
    ClearBrxx(HistoryPatient);
    HistoryPatient.BRID00 = DbId::none();
    ui.EditBLH->clear();
    ui.EditBRXX->clear();
    ui.EdtKh->clear();
    ui.EditGHH->clear();
    closeVisitList();
    if (m_member == HistoryMember::Doctor && m_shown) {
        setRecordTabShown(!WsParams.OthersRecordTabHidden);
    }
}

void HistoryWindow::closeVisitList()
{
    // The list's before-close step: the record tab empties, the other lists close.
    ++m_ghHold;
    QueryGh.Close();
    --m_ghHold;
    ClearVisitRecord();
    QueryYZMX.Close();
    ++m_hisHold;
    QueryHisGh.Close();
    --m_hisHold;
    m_listStatement = {};
    setVisitButtons(false);
}

void HistoryWindow::ClearVisitRecord()
{
    ui.tsJBXX->ClearVisitRecord();
}

void HistoryWindow::FindByRegNo()
{
    const QString number = ui.EditGHH->text().trimmed();
    ClearPatient();
    ui.EditGHH->setText(number);
    if (number.isEmpty()) {
        ui.EditGHH->setFocus();
        return;
    }
    DbSession& db = m_db;
    const std::optional<QString> patient = PatientOfRegistration(db, number);
    if (!patient) {
        ShowWarning(QString::fromUtf8(kUnknownRegNoText));
        ui.EditGHH->selectAll();
        ui.EditGHH->setFocus();
        return;
    }
    if (const auto row = ReadHistoryPatient(db, *patient))
        ShowPatientInfo(*row);
    QueryVisits();
}

void HistoryWindow::FindByRecordNo()
{
    const QString number = ui.EditBLH->text().trimmed();
    ClearPatient();
    ui.EditBLH->setText(number);
    if (number.isEmpty()) {
        ui.EditBLH->setFocus();
        return;
    }
    DbSession& db = m_db;
    std::optional<HistoryPatientRow> row;
    if (m_member == HistoryMember::Patient) {
        row = ReadHistoryPatient(db, EncounterPatientId());
    } else if (m_member == HistoryMember::Export) {
        row = ReadHistoryPatientByRecordNo(db, number);
    } else if (const std::optional<QString> patient = PatientOfRecordNo(db, number)) {
        row = ReadHistoryPatient(db, *patient);
    }
    if (!row) {
        ShowWarning(QString::fromUtf8(kUnknownRecordNoText));
        ui.EditBLH->selectAll();
        ui.EditBLH->setFocus();
        return;
    }
    ShowPatientInfo(*row);
    QueryVisits();
}

void HistoryWindow::EditBLHExit()
{
    if (ui.EditBLH->text() != HistoryPatient.BRBLH0)
        ui.EditBLH->setText(HistoryPatient.BRBLH0);
}

void HistoryWindow::ChkBLHClick(QCheckBox* sender)
{
    if (sender == ui.ChkBLH)
        ui.ChkGhh->setChecked(!ui.ChkBLH->isChecked());
    else
        ui.ChkBLH->setChecked(!ui.ChkGhh->isChecked());
    ui.EditBLH->setVisible(ui.ChkBLH->isChecked());
    ui.EditGHH->setVisible(ui.ChkGhh->isChecked());
}

// ---- cards ----------------------------------------------------------------------------------

void HistoryWindow::patientFromCard(const QString& patientId, const QString& faceNo, bool fromReader)
{
    ClearPatient();
    HistoryPatient.BRID00 = DbId::fromText(patientId);
    ui.EdtKh->setText(faceNo);
    const auto row = ReadHistoryPatient(m_db, patientId);
    if (!row) {
        ClearPatient();
        ShowWarning(QString::fromUtf8(kUnknownCardText));
        return;
    }
    ShowPatientInfo(*row);
    QueryVisits();
    if (fromReader && m_member == HistoryMember::Doctor)
        setRecordTabShown(true);
}

void HistoryWindow::EdtKhKeyPress(QChar key)
{
    const std::optional<MagneticCard> card = ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), ui.EdtKh, key);
    if (!card)
        return;
    patientFromCard(card->patientId, card->faceNo, false);
}

void HistoryWindow::TBtnReadICKClick()
{
    const QString typed = ui.EdtKh->text().trimmed();
    ClearPatient();
    ui.EdtKh->setText(typed);
    QString cardNo, patientId, faceNo;
    int empNo = 0;
    if (!ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo))
        return;
    patientFromCard(patientId, faceNo, true);
}

void HistoryWindow::cardStep()
{
    // The number in the card box names the patient: read from the reader where there is
    // one, else taken as typed; the list then holds that patient's visits.
    if (!ui.TBtnReadICK->isHidden()) {
        TBtnReadICKClick();
        return;
    }
    QChar enter(CardEnterKey);
    EdtKhKeyPress(enter);
}

// ---- the lists ----------------------------------------------------------------------------

VisitFilter HistoryWindow::currentFilter() const
{
    VisitFilter f;
    f.QueryMode = QueryMode;
    f.HospitalFilter = WsParams.YS_SFFYCXTJ && !ui.cbbHospName->isHidden();
    f.HospitalId = ui.cbbHospName->currentValue();
    if (!ui.PnlFB->isHidden()) {
        f.FeeClass = ui.edBRFBMC1->currentValue();
        f.InsuranceClass = ui.edBRFBMC->currentValue();
    }
    f.PatientId = HistoryPatient.BRID00.toString();
    f.RegDates = ui.DtpQsrq->checked();
    f.RegFrom = ui.DtpQsrq->date();
    f.RegTo = ui.DtpJsrq->date();
    f.Name = ui.Edit1->text();
    f.Diagnosis = ui.EditZZDM->text();
    f.OnsetDates = ui.DtpFrom->checked();
    f.OnsetFrom = ui.DtpFrom->date();
    f.OnsetTo = ui.DtpEnD->date();
    f.SkipFreeNumbers = ui.chkGLMFH->isChecked() && !ui.chkGLMFH->isHidden();
    f.FreeNumberClasses = WsParams.YS_BRCXGLGHLB.stored();
    f.OwnVisitsOnly = ui.ChkDqys->isChecked();
    // Only a doctor picked from the list, and only while the edit still shows the pick: a
    // name typed over it names no doctor, and the last pick must not go on filtering.
    if (ui.IptJZYS && ui.IptJZYS->showsChosenRow())
        f.DoctorId = ui.IptJZYS->SelectedValues.value(4);
    f.EmpNo = Login().CurEmpNo;
    f.DeptNo = Login().CurDeptNo;
    return f;
}

void HistoryWindow::QueryVisits()
{
    // A new list starts without the conditions on the last one's rows; this doctor's
    // window forgets them once its list is open.
    if (m_member != HistoryMember::Doctor)
        ui.GridFilter->ClearFilter();
    openVisitList(true);
    if (m_member == HistoryMember::Doctor)
        ui.GridFilter->ClearFilter();
}

void HistoryWindow::btnRefreshClick()
{
    ui.GridFilter->ClearFilter();
}

void HistoryWindow::btnOptionClick()
{
    if (!ui.GridAgent->Execute())
        return;
    m_ghColumnState = ui.DBGridEhGH->horizontalHeader()->saveState();
    SaveGridLayout(ui.DBGridEhGH, QString::fromUtf8(kHistorySystemName), objectName(), QStringLiteral("0"));
}

void HistoryWindow::DBGridEhGHDblClick()
{
    if (QueryGh.Active() && !QueryGh.IsEmpty())
        ui.GridFilter->FilterCurrentColumn();
}

void HistoryWindow::openVisitList(bool loadFirstRow)
{
    const VisitFilter filter = currentFilter();
    const SqlStatement st = VisitListStatement(m_member, filter);
    // One query, one load: the list's cursor moves while it is rebuilt without loading.
    ++m_ghHold;
    try {
        closeVisitList();
        QueryGh.SQL = st.sql;
        QueryGh.Params = st.values;
        ReadWithPlanSettings(ReportSession(), VisitListPlan(m_member, filter),
                             [this] { QueryGh.Open(ReportSession()); });
    } catch (...) {
        --m_ghHold;
        throw;
    }
    m_listStatement = st;
    if (!m_ghLaid) {
        // The list's columns exist once it was first opened: laid out then, and the
        // layout the employee saved applied over them; later queries keep what he chose.
        m_ghLaid = true;
        LayGridColumns(ui.DBGridEhGH, m_ghColumns);
        LoadGridLayouts(m_db, QString::fromUtf8(kHistorySystemName), objectName(), findChildren<QTableView*>());
        m_ghColumnState = ui.DBGridEhGH->horizontalHeader()->saveState();
    } else {
        // Reopening the rows makes the columns anew: they take the layout back.
        ui.DBGridEhGH->horizontalHeader()->restoreState(m_ghColumnState);
    }
    visitFooters(ui.DBGridEhGH, m_ghColumns);
    const bool rows = !QueryGh.IsEmpty();
    setVisitButtons(false);
    ui.BtnPrint1->setEnabled(rows);
    if (rows)
        SetGridCurrentRow(ui.DBGridEhGH, 0);
    --m_ghHold;
    if (rows && loadFirstRow)
        QueryGhAfterScroll();
}

void HistoryWindow::HoldVisitLoads(bool hold)
{
    m_ghHold += hold ? 1 : -1;
}

void HistoryWindow::ShowListRowRecord(int row)
{
    ++m_ghHold;
    SetGridCurrentRow(ui.DBGridEhGH, row);
    if (ui.PgConCF->currentWidget() != ui.tsJBXX) {
        // The page changes without its own load: the row is loaded once, below.
        const QSignalBlocker quiet(ui.PgConCF);
        ui.PgConCF->setCurrentWidget(ui.tsJBXX);
    }
    --m_ghHold;
    loadVisit(ui.DBGridEhGH, row, false);
}

void HistoryWindow::QueryGhAfterScroll()
{
    loadVisit(ui.DBGridEhGH, GridCurrentRow(ui.DBGridEhGH), m_member != HistoryMember::Export);
}

void HistoryWindow::loadVisit(QTableView* grid, int row, bool checkPatient)
{
    if (!QueryGh.Active() || QueryGh.IsEmpty() || row < 0)
        return;
    const QString patient = CellText(GridRowValue(grid, row, QStringLiteral("BRID00")));
    if (checkPatient && patient.isEmpty())
        return;
    DbSession& db = m_db;
    if (const auto p = ReadHistoryPatient(db, patient))
        ShowPatientInfo(*p);
    else
        ShowMissingPatient(patient);
    // The tab is emptied before another visit fills it, in every member: a visit without a
    // stored text is composed into what the tab holds, and must never take in the one shown
    // before (nor store it under its own number).
    if (ui.PgConCF->currentWidget() == ui.tsJBXX)
        loadRecordTab(grid, row);
    // The orders tab, when it is the page shown, reloads here for the row's visit.
    if (m_member == HistoryMember::Patient) {
        const SqlStatement orders = VisitOrdersStatement(GridRowValue(grid, row, QStringLiteral("GHID00")));
        QueryYZMX.Close();
        QueryYZMX.SQL = orders.sql;
        QueryYZMX.Params = orders.values;
        QueryYZMX.Open(ReportSession());
        LayGridColumns(ui.DBGridEh2, m_ordersColumns);
        if (ui.PgConCF->currentWidget() == ui.tsJZHZ)
            tsJZHZShow();
        OpenOptometryList();
    } else {
        if (ui.PgConCF->currentWidget() == ui.tsJZHZ)
            tsJZHZShow();
        QueryPatientVisits();
    }
    setVisitButtons(true);
}

void HistoryWindow::loadRecordTab(QTableView* grid, int row)
{
    const QVariant visit = GridRowValue(grid, row, QStringLiteral("GHID00"));
    ClearVisitRecord();
    ui.tsJBXX->ShowVisitRecord(CellText(GridRowValue(grid, row, QStringLiteral("BMMC00"))), visit);
    ui.tsJBXX->RecordPatient = HistoryPatient;
    ui.tsJBXX->LoadRecordText(CellText(GridRowValue(grid, row, QStringLiteral("GHH000"))),
                              GridRowValue(grid, row, QStringLiteral("JZYS00")).toInt(), visit);
}

void HistoryWindow::QueryPatientVisits()
{
    if (!ui.DBGridEhHisGh)
        return;
    const QString patient = HistoryPatient.BRID00.isNone() ? QString() : HistoryPatient.BRID00.toString();
    if (m_member == HistoryMember::Hospital || m_member == HistoryMember::Export) {
        ++m_hisHold;
        QueryHisGh.Close();
        --m_hisHold;
    }
    if (patient == QStringLiteral("-1") || patient.isEmpty())
        return;
    const SqlStatement st = PatientVisitsStatement(m_member, patient);
    ++m_hisHold;
    QueryHisGh.Close();
    QueryHisGh.SQL = st.sql;
    QueryHisGh.Params = st.values;
    try {
        QueryHisGh.Open(ReportSession());
    } catch (...) {
        --m_hisHold;
        throw;
    }
    LayGridColumns(ui.DBGridEhHisGh, m_hisColumns);
    visitFooters(ui.DBGridEhHisGh, m_hisColumns);
    SetGridCurrentRow(ui.DBGridEhHisGh, 0);
    --m_hisHold;
}

void HistoryWindow::QueryHisGhAfterScroll()
{
    const int row = GridCurrentRow(ui.DBGridEhHisGh);
    if (!QueryHisGh.Active() || row < 0)
        return;
    ClearVisitRecord();
    ui.tsJBXX->ShowVisitRecord(CellText(GridRowValue(ui.DBGridEhHisGh, row, QStringLiteral("BMMC00"))),
                               GridRowValue(ui.DBGridEhHisGh, row, QStringLiteral("GHID00")));
    ui.tsJBXX->RecordPatient = HistoryPatient;
    ui.tsJBXX->LoadRecordText(CellText(GridRowValue(ui.DBGridEhHisGh, row, QStringLiteral("GHH000"))),
                              GridRowValue(ui.DBGridEhHisGh, row, QStringLiteral("JZYS00")).toInt(),
                              GridRowValue(ui.DBGridEhHisGh, row, QStringLiteral("GHID00")));
    // The orders list of the row's visit reloads here as well.
}

void HistoryWindow::tsJBXXShow()
{
    if (!QueryGh.Active() || QueryGh.IsEmpty())
        return;
    QTableView* grid =
        m_member == HistoryMember::Patient ? static_cast<QTableView*>(ui.DBGridEhGH) : CurrentVisitGrid();
    const int row = GridCurrentRow(grid);
    if (row < 0)
        return;
    if (m_member == HistoryMember::Patient) {
        loadRecordTab(grid, row);
        return;
    }
    if (ui.tsJBXX->HoldsVisit(GridRowValue(grid, row, QStringLiteral("GHID00"))))
        return;
    loadRecordTab(grid, row);
}

void HistoryWindow::setVisitButtons(bool on)
{
    ui.TBtnPrev->setEnabled(on);
    ui.TBtnLast->setEnabled(on);
}

void HistoryWindow::moveVisit(int delta)
{
    const int rows = GridRowCount(ui.DBGridEhGH);
    const int now = GridCurrentRow(ui.DBGridEhGH);
    const int next = std::clamp(now + delta, 0, std::max(0, rows - 1));
    if (next != now) {
        SetGridCurrentRow(ui.DBGridEhGH, next);
        if (m_member == HistoryMember::Hospital)
            QueryGhAfterScroll();
    }
}

void HistoryWindow::TBtnPrevClick(QPushButton* sender)
{
    if (!QueryGh.Active() || QueryGh.IsEmpty()) {
        setVisitButtons(false);
        return;
    }
    // The one-patient window lists the newest visit first: its previous visit is the next row.
    const bool older = sender == ui.TBtnPrev;
    const int delta = (m_member == HistoryMember::Patient) == older ? 1 : -1;
    moveVisit(delta);
    const int row = GridCurrentRow(ui.DBGridEhGH);
    const bool atStart = row <= 0;
    const bool atEnd = row >= GridRowCount(ui.DBGridEhGH) - 1;
    // The button that moved is switched off at the end of the list it moved towards.
    if (delta < 0 && atStart)
        sender->setEnabled(false);
    if (delta > 0 && atEnd)
        sender->setEnabled(false);
}

void HistoryWindow::BitBtn1Click()
{
    if (ui.ChkGhh->isChecked() && !ui.EditGHH->text().trimmed().isEmpty()) {
        FindByRegNo();
        return;
    }
    if (ui.ChkBLH->isChecked() && !ui.EditBLH->text().trimmed().isEmpty()) {
        FindByRecordNo();
        return;
    }
    if (!ui.EdtKh->text().trimmed().isEmpty()) {
        cardStep();
        return;
    }
    ClearPatient();
    ClearVisitRecord();
    QueryVisits();
}

void HistoryWindow::TBtnExitClick()
{
    if (m_member == HistoryMember::Dept)
        closeVisitList();
    close();
}

void HistoryWindow::DBGridEhGHSortMarkingChanged(QTableView* grid)
{
    if (grid == ui.DBGridEhHisGh) {
        ++m_hisHold;
        try {
            SortQueryByGridTitles(ui.DBGridEhHisGh, QueryHisGh);
        } catch (...) {
            --m_hisHold;
            throw;
        }
        // The rows change places, the columns stay as the user laid them.
        SetGridCurrentRow(ui.DBGridEhHisGh, 0);
        --m_hisHold;
        return;
    }
    ++m_ghHold;
    try {
        SortQueryByGridTitles(ui.DBGridEhGH, QueryGh);
    } catch (...) {
        --m_ghHold;
        throw;
    }
    --m_ghHold;
    if (QueryGh.IsEmpty())
        return;
    if (m_member == HistoryMember::Hospital) {
        // The hospital window loads nothing until the next click or key.
        ++m_ghHold;
        SetGridCurrentRow(ui.DBGridEhGH, 0);
        --m_ghHold;
        return;
    }
    SetGridCurrentRow(ui.DBGridEhGH, 0);
}

void HistoryWindow::BtnPrint1Click()
{
    if (!QueryGh.Active() || QueryGh.IsEmpty())
        return;
    SetGridCurrentRow(ui.DBGridEhGH, 0);
    VisitListPrint print;
    print.List = m_listStatement;
    // A list the user sorted by its titles prints in the order shown.
    if (QueryGh.view()->sortColumn() >= 0) {
        QStringList shown;
        const QAbstractItemModel* v = QueryGh.view();
        const int id = m_ghColumns->columnOf(QStringLiteral("GHID00"));
        for (int r = 0; id >= 0 && r < v->rowCount(); ++r)
            shown << CellText(v->data(v->index(r, id), Qt::EditRole));
        if (id >= 0)
            print.List = HistoryStatementInShownOrder(m_listStatement, shown);
    }
    print.RegDates = ui.DtpQsrq->checked();
    print.RegFrom = ui.DtpQsrq->date();
    print.RegTo = ui.DtpJsrq->date();
    print.OnsetDates = ui.DtpFrom->checked();
    print.OnsetFrom = ui.DtpFrom->date();
    print.OnsetTo = ui.DtpEnD->date();
    print.Diagnosis = ui.EditZZDM->text();
    ++m_ghHold;
    try {
        PrintVisitList(print);
    } catch (...) {
        --m_ghHold;
        throw;
    }
    --m_ghHold;
    SetGridCurrentRow(ui.DBGridEhGH, 0);
}

void HistoryWindow::tsJZHZShow()
{
    if (!ui.tsJZHZ)
        return;
    const int row = GridCurrentRow(ui.DBGridEhGH);
    if (!QueryGh.Active() || QueryGh.IsEmpty() || row < 0) {
        ui.tsJZHZ->CloseOrders();
        return;
    }
    if (m_member != HistoryMember::Patient) {
        ui.tsJZHZ->OpenVisitOrders(CellText(GridRowValue(ui.DBGridEhGH, row, QStringLiteral("GHID00"))));
        return;
    }
    ui.tsJZHZ->OpenOrders(CellText(GridRowValue(ui.DBGridEhGH, row, QStringLiteral("GHH000"))),
                          CellText(GridRowValue(ui.DBGridEhGH, row, QStringLiteral("BRID00"))));
}

void HistoryWindow::BtnImportClick()
{
    if (!ui.tsJZHZ)
        return;
    DbSession& db = m_db;
    const VisitContext* visit = m_encounterVisit ? m_encounterVisit() : nullptr;
    std::optional<ImportTarget> target;
    if (visit)
        target = ImportTargetOf(*visit);
    const int row = GridCurrentRow(ui.DBGridEhGH);
    const QString chosenPatient =
        row < 0 ? QString() : CellText(GridRowValue(ui.DBGridEhGH, row, QStringLiteral("BRID00")));
    const QString chosenVisit =
        row < 0 ? QString() : CellText(GridRowValue(ui.DBGridEhGH, row, QStringLiteral("GHH000")));
    if (!CheckImportAllowed(db, target ? &*target : nullptr, chosenPatient))
        return;
    ILisObjects* lis =
        Program().LisConnected && WsParams.XT_GZYJJYXTJK == LabInterface::First ? &ConnectedLisObjects() : nullptr;
    if (ImportPastOrders(db, *target, chosenVisit, ui.tsJZHZ->TickedOrders(), windowTitle(), lis) < 0)
        return;
    ui.tsJZHZ->ClearTicks();
    ui.tsJZHZ->QueryCfzlAfterScroll();
}

void HistoryWindow::OpenOptometryList()
{
    if (!ui.TYGCF || !WsParams.YS_SFQYSGXT)
        return;
    const int row = GridCurrentRow(ui.DBGridEhGH);
    if (!QueryGh.Active() || QueryGh.IsEmpty() || row < 0)
        return;
    // Optometry staff see every optometry prescription of the patient; other doctors
    // those of the chosen visit unless they asked for all the patient's visits.
    const bool all = Login().ViewOnlyDoctor || (ui.tsJZHZ && ui.tsJZHZ->AllVisitsShown());
    ui.TYGCF->OpenList(CellText(GridRowValue(ui.DBGridEhGH, row, QStringLiteral("BRID00"))),
                       CellText(GridRowValue(ui.DBGridEhGH, row, QStringLiteral("GHH000"))), all);
}
