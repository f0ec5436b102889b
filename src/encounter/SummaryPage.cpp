/*
 * Lists the prescriptions and requests of the open visit, with the visit's totals and the lines of
 * the chosen document below. tsJZHZShow loads the list through VisitSummary, and a change of the
 * current row leads to QueryCfzlAfterScroll, which reads that row's lines. The grid and the loaded
 * summary share one row index, so the grid has to be refilled or emptied together with the
 * summary. The popup actions and DeleteCurrent work on the current row; a withdrawal or a deletion
 * is followed by the balance callback and a new load. Attach comes first, as it supplies the frame
 * and creates the summary.
 */
#include "encounter/SummaryPage.h"
#include "common/EncounterPageSets.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "common/DbErrorText.h"
#include "login/SessionContext.h"
#include "common/WsParams.h"
#include "prescription/PrescriptionPrint.h"
#include "requests/LabRequests.h"
#include "requests/RequestCancel.h"
#include "requests/RequestRecords.h"

#include <QMenu>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One grid column: the result field that fills it, looked up by name, and its UTF-8 heading. The
// order in the arrays below is the order on screen, so a column is added or moved there alone.
struct SummaryColumn {
    const char* field;
    const char* caption;
};

const SummaryColumn summaryColumns[] = {
    {"CFLSH0", "处方号"},   {"CFLBMC", "类别"},     {"CFMC00", "名称"},     {"SL0000", "数量"}, {"CFZJE0", "金额"},
    {"KDYSXM", "开单医师"}, {"KDKSMC", "开单科室"}, {"ZXKSMC", "执行科室"}, {"CFZT00", "状态"}, {"CXCFH0", "冲销单号"},
    {"KDRQSJ", "开单日期"}, {"DJH000", "收费单号"}, {"BZ0000", "备注"},
};
const SummaryColumn summaryDrugColumns[] = {
    {"ZB0000", "组"},   {"YPMCGG", "药品名称[规格]"}, {"XYYF00", "用法"},
    {"YPZSL0", "总量"}, {"XMYFMC", "细目用法"},       {"BZ0000", "备注"},
};
const SummaryColumn summaryItemColumns[] = {
    {"YPMCGG", "项目名称"},
    {"YPZSL0", "数量"},
    {"BZ0000", "备注"},
};

// N is deduced from the array, so the column count cannot disagree with the headings. A grid must
// later be filled with the same array it was built from, because summaryFill places values by
// position in it.
template <size_t N> QTableWidget* summaryGrid(const char* name, const SummaryColumn (&columns)[N], QWidget* parent)
{
    auto* grid = new QTableWidget(0, int(N), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    QStringList captions;
    for (const SummaryColumn& c : columns)
        captions << QString::fromUtf8(c.caption);
    grid->setHorizontalHeaderLabels(captions);
    return grid;
}

template <size_t N> void summaryFill(QTableWidget* grid, const DbResult& rows, const SummaryColumn (&columns)[N])
{
    grid->clearContents();
    grid->setRowCount(rows.size());
    for (int c = 0; c < int(N); ++c) {
        // Looked up once per column. A field that the result lacks gives a column of empty cells,
        // the same as null values do, and not an error.
        const int column = rows.indexOf(QString::fromLatin1(columns[c].field));
        for (int r = 0; r < rows.size(); ++r) {
            const QVariant v = column < 0 ? QVariant() : rows.valueAt(r, column);
            grid->setItem(r, c, new QTableWidgetItem(v.isNull() ? QString() : v.toString().trimmed()));
        }
    }
    // The numbers are read whole (a prescription number is sixteen digits).
    grid->resizeColumnsToContents();
}

QLineEdit* summaryTotal(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

// "打印处方" is offered for the logged-in doctor's own western prescription, no cancellation,
// not yet past the charge (state up to 2), where the desk prints prescriptions ("7").
bool PrintOffered(const SummaryLine& line, int doctor)
{
    const QString state = line.zt0000.trimmed();
    // The state is tested as a single character: "2" passes, while "3", "10" and an empty state do
    // not. The size test must stay ahead of state[0], which needs a non-empty text. The doctor is
    // compared as text, so the field has to hold the plain number without leading zeros.
    return line.CFBZ00.trimmed() == QLatin1String("1") && line.cxcfh0.trimmed().isEmpty() && state.size() == 1 &&
           state[0] >= u'0' && state[0] <= u'2' && line.KDYS00.trimmed() == QString::number(doctor) &&
           WsParams.YS_MZCFSFTD == PrescriptionPrinting::AtOnce;
}

}  // namespace

VisitSummaryPage::VisitSummaryPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    DBGridEhCfzl = summaryGrid("DBGridEhCfzl", summaryColumns, this);
    layout->addWidget(DBGridEhCfzl, 3);

    auto* totals = new QGridLayout;
    EditCFJE = summaryTotal("EditCFJE", this);
    EditXMJE = summaryTotal("EditXMJE", this);
    EditZJE = summaryTotal("EditZJE", this);
    Editbjje = summaryTotal("Editbjje", this);
    Label4 = new QLabel(QStringLiteral("补交金额"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    totals->addWidget(new QLabel(QStringLiteral("药品总额"), this), 0, 0);
    totals->addWidget(EditCFJE, 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("诊疗项目费用总额"), this), 0, 2);
    totals->addWidget(EditXMJE, 0, 3);
    totals->addWidget(new QLabel(QStringLiteral("本次就诊费用总计"), this), 0, 4);
    totals->addWidget(EditZJE, 0, 5);
    totals->addWidget(Label4, 0, 6);
    totals->addWidget(Editbjje, 0, 7);
    // Shown only when a load finds an amount to pay in.
    Label4->hide();
    Editbjje->hide();
    layout->addLayout(totals);

    PgDetail = new QTabWidget(this);
    PgDetail->setObjectName(QStringLiteral("PgDetail"));
    // The user cannot switch sheets; the kind of the current document decides which one is in
    // front.
    PgDetail->tabBar()->hide();
    TsCfmx = new QWidget;
    TsCfmx->setObjectName(QStringLiteral("TsCfmx"));
    TsZlmx = new QWidget;
    TsZlmx->setObjectName(QStringLiteral("TsZlmx"));
    DBGridEhCfmx = summaryGrid("DBGridEhCfmx", summaryDrugColumns, TsCfmx);
    DBGridEhZlmx = summaryGrid("DBGridEhZlmx", summaryItemColumns, TsZlmx);
    (new QVBoxLayout(TsCfmx))->addWidget(DBGridEhCfmx);
    (new QVBoxLayout(TsZlmx))->addWidget(DBGridEhZlmx);
    PgDetail->addTab(TsCfmx, QString());
    PgDetail->addTab(TsZlmx, QString());
    layout->addWidget(PgDetail, 2);

    // The signal also comes when the current cell moves to another column of the same row, and the
    // lines of that row are then read again.
    connect(DBGridEhCfzl, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Off while tsJZHZShow refills the grid: removing and adding rows can move the current
        // cell, which would query lines in the middle of the load.
        if (m_scrollAttached)
            QueryCfzlAfterScroll(row);
    });

    PMenuYj = new QMenu(this);
    PMenuYj->setObjectName(QStringLiteral("PMenuYj"));
    QAction* withdraw = PMenuYj->addAction(QStringLiteral("撤销冲消申请"));
    withdraw->setObjectName(QStringLiteral("MCxcxsq"));
    connect(withdraw, &QAction::triggered, this, [this] { MCxcxsqClick(); });
    QAction* print = PMenuYj->addAction(QStringLiteral("打印处方"));
    print->setObjectName(QStringLiteral("MYdycf"));
    connect(print, &QAction::triggered, this, [this] { MYdycfClick(); });
    DBGridEhCfzl->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEhCfzl, &QWidget::customContextMenuRequested, this, [this, withdraw, print](const QPoint& at) {
        SummaryLine line;
        // Decided anew at each opening, because the offer depends on the row and on the cancelling
        // document, which summaryLine asks for every time.
        const bool chosen = summaryLine(DBGridEhCfzl->currentRow(), line);
        withdraw->setVisible(chosen && WithdrawalOffered(line, Login().CurEmpNo));
        print->setVisible(chosen && PrintOffered(line, Login().CurEmpNo));
        // QAction::isVisible answers the flag set just above, not whether the menu is on screen.
        // With both entries off no empty menu opens.
        if (withdraw->isVisible() || print->isVisible())
            PMenuYj->popup(DBGridEhCfzl->viewport()->mapToGlobal(at));
    });
}

// Copies the row from the loaded summary and then asks the session for the document it cancels.
// False means no such row or a failed read, which the user has already been told about, so callers
// simply return. After a failure the line is only partly filled and must not be used.
bool VisitSummaryPage::summaryLine(int row, SummaryLine& line)
{
    if (!m_frame || !m_summary || row < 0 || row >= m_summary->RowCount())
        return false;
    line.CFLSH0 = m_summary->Text(row, "CFLSH0");
    line.CFBZ00 = m_summary->Text(row, "CFBZ00");
    line.CFLB00 = m_summary->Text(row, "CFLB00");
    line.CFMC00 = m_summary->Text(row, "CFMC00");
    line.zt0000 = m_summary->Text(row, "ZT0000");
    line.KDYS00 = m_summary->Text(row, "KDYS00");
    line.YJFZH0 = m_summary->Text(row, "YJFZH0");
    line.ZYHGHH = m_summary->Text(row, "ZYHGHH");
    try {
        line.cxcfh0 = CancelledDocument(m_frame->Session(), line.CFLSH0, m_summary->IsPrescription(row));
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("门诊病人就诊"), e);
        return false;
    }
    return true;
}

void VisitSummaryPage::MCxcxsqClick()
{
    SummaryLine line;
    // The offer is tested again here and not left to the menu, since this method is public and can
    // be called without it.
    if (!summaryLine(DBGridEhCfzl->currentRow(), line) || !WithdrawalOffered(line, Login().CurEmpNo))
        return;
    RequestProcs procs;
    WithdrawRequestCancellation(m_frame->Session(), procs, line, Login().CurEmpNo, Login().CurDeptNo,
                                QStringLiteral("门诊病人就诊"), lisLink.get(), m_frame->Visit().CurBrxx.KMH000);
    // The outcome of the withdrawal is not asked for: once it returns, balance and list are shown
    // again either way. The balance goes first because the supplement in tsJZHZShow is worked out
    // from the unpaid amount in the visit's state.
    if (balanceChanged)
        balanceChanged();
    tsJZHZShow();
}

void VisitSummaryPage::MYdycfClick()
{
    SummaryLine line;
    if (!summaryLine(DBGridEhCfzl->currentRow(), line) || !PrintOffered(line, Login().CurEmpNo))
        return;
    try {
        PrintSummaryPrescription(m_frame->Session(), line.CFBZ00, line.CFLSH0);
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("门诊病人就诊"), e);
    }
}

// Defined here because the header only declares LisConnection, and the unique_ptr needs the
// complete type to delete it.
VisitSummaryPage::~VisitSummaryPage() = default;

// The frame is kept but not owned, so it has to outlive its use by the page. Summary()
// dereferences m_summary and may be called only after this.
void VisitSummaryPage::Attach(IEncounterFrame* frame)
{
    m_frame = frame;
    m_summary = std::make_unique<VisitSummary>(frame->Session());
}

void VisitSummaryPage::closeLines()
{
    // QueryCfzlBeforeClose: the drug sheet in front, both line lists empty.
    PgDetail->setCurrentWidget(TsCfmx);
    DBGridEhCfmx->setRowCount(0);
    DBGridEhZlmx->setRowCount(0);
}

void VisitSummaryPage::ResetPage()
{
    // Cleared ahead of the grids, so that a row change raised while they empty finds no row left
    // to query.
    if (m_summary)
        m_summary->Clear();
    closeLines();
    DBGridEhCfzl->setRowCount(0);
    for (QLineEdit* e : {EditCFJE, EditXMJE, EditZJE})
        e->clear();
}

// Nothing is edited on this sheet, so a cancel is just a new load. A sheet in the background can
// skip it, because ShowPage loads anyway.
void VisitSummaryPage::CancelEdit(bool activePage)
{
    if (activePage)
        tsJZHZShow();
}

void VisitSummaryPage::tsJZHZShow()
{
    if (!m_frame || !m_summary)
        return;
    VisitContext& visit = m_frame->Visit();
    if (visit.CurGhxx.GHH000.trimmed().isEmpty()) {
        ResetPage();
        return;
    }
    m_scrollAttached = false;
    closeLines();
    VisitSummaryTotals totals;
    try {
        totals = m_summary->Load(visit.CurGhxx.GHID00.toString());
    } catch (const DbError& e) {
        // Switched on again on this path too, otherwise later row changes would show no lines. The
        // summary and the grid are emptied together to keep their row indexes in step.
        m_scrollAttached = true;
        m_summary->Clear();
        DBGridEhCfzl->setRowCount(0);
        ShowDBError(QStringLiteral("门诊病人就诊"), e);
        return;
    }
    summaryFill(DBGridEhCfzl, m_summary->Rows(), summaryColumns);
    EditCFJE->setText(VisitSummary::AmountText(totals.prescriptions));
    EditXMJE->setText(VisitSummary::AmountText(totals.requests));
    EditZJE->setText(VisitSummary::AmountText(totals.total));
    // The result is an optional within an optional. An empty outer one leaves label and field as
    // they are; an empty inner one hides both; a text such as "12.50" shows both with that amount.
    if (const auto supplement = VisitSummary::Supplement(visit.CurGhxx, visit.CurBrxx, visit.State.FVisitUnpaid,
                                                         visit.State.FDetailMaintenanceActive)) {
        Label4->setVisible(supplement->has_value());
        Editbjje->setVisible(supplement->has_value());
        Editbjje->setText(supplement->value_or(QString()));
    }
    m_scrollAttached = true;
    if (m_summary->RowCount() > 0) {
        // Setting a cell that is already current raises no signal, so the lines of row 0 are also
        // asked for directly. Without that call they could stay empty after closeLines.
        DBGridEhCfzl->setCurrentCell(0, 0);
        QueryCfzlAfterScroll(0);
    }
    // Taken back only after a successful load; the early returns above leave both flags alone.
    visit.State.FLabSpecialDiseaseAsked = false;
    visit.State.FExamSpecialDiseaseAsked = false;
}

void VisitSummaryPage::QueryCfzlAfterScroll(int row)
{
    // An emptied grid reports row -1, which ends here, as does a row beyond the loaded summary.
    if (!m_summary || row < 0 || row >= m_summary->RowCount())
        return;
    // The kind picks both the sheet and the column set, as drug lines and item lines are shown
    // with different fields.
    const bool prescription = m_summary->IsPrescription(row);
    PgDetail->setCurrentWidget(prescription ? TsCfmx : TsZlmx);
    try {
        const DbResult lines = m_summary->Lines(row);
        if (prescription)
            summaryFill(DBGridEhCfmx, lines, summaryDrugColumns);
        else
            summaryFill(DBGridEhZlmx, lines, summaryItemColumns);
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("门诊病人就诊"), e);
    }
}

// True means that there was nothing to delete, or that the prescription is gone and the page has
// been loaded again. False means that the deletion failed or was not carried out, and the list
// stays as it was.
bool VisitSummaryPage::DeleteCurrent()
{
    if (!m_frame || !m_summary || m_summary->RowCount() == 0)
        return true;
    VisitContext& visit = m_frame->Visit();
    if (visit.CurGhxx.GHH000.trimmed().isEmpty())
        return true;
    const int row = DBGridEhCfzl->currentRow();
    if (row < 0)
        return true;
    bool deleted = false;
    try {
        deleted = m_summary->DeletePrescription(row, visit.State.FDoctorId, visit.CurGhxx.GHH000);
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("门诊病人就诊"), e);
        return false;
    }
    // The summary shows the money again itself, after a deletion only.
    if (!deleted)
        return false;
    // The unpaid amount the supplement compares with is the one after the deletion.
    if (balanceChanged)
        balanceChanged();
    tsJZHZShow();
    return true;
}

void AddSummaryPage(IEncounterPageHost& host)
{
    // The sheet is the page and goes with the window.
    auto* summary = new VisitSummaryPage;
    // One object passed in two roles, as the widget and as the page interface.
    host.AddPage(summary, summary);
    // Holds the host by reference, so the host must still exist whenever the page calls this.
    summary->balanceChanged = [&host] { host.ShowUnpaidAfterDeletion(); };
    summary->lisLink = std::make_unique<LisConnection>(ConnectedLisLink());
}
