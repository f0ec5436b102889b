/*
 * Finds registrations and files a cancellation request for the selected one. The search is by
 * card, registration number, record number or dates, and each way ends in QueryCancelCandidates,
 * which fills m_rows and the grid in the same order. RequestClick uses the grid's row index to
 * find the registration in m_rows, so the two must stay in step. CancelRequestPatientId holds the
 * patient of the last card read, and m_lastKind the last kind of search, so that the list can be
 * refreshed after a request.
 */
#include "registration/TfrmYS_THSQ.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "widgets/CardInputControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace thsq_window {
// Field name and heading of each grid column, in display order. The column count, the headings and
// the cell lookup all come from this table, so a new column needs just a new pair here.
const char* const CandidateColumns[][2] = {
    {"GHH000", "挂号号"},   {"XM0000", "病人姓名"}, {"XB0000", "性别"},
    {"CSRQ00", "出生日期"}, {"GHKSMC", "挂号科室"}, {"GHYXM0", "挂号员"},
    {"GHRQ00", "挂号日期"}, {"GHSJ00", "挂号时间"}, {"JZYSXM", "就诊医师"},
};

// autoDefault is turned off so that Enter does not press one of these buttons in a dialog; in the
// number edits Enter runs a search through eventFilter.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}
}  // namespace thsq_window

using namespace thsq_window;

TfrmYS_THSQ::TfrmYS_THSQ(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_THSQ"));
    setWindowTitle(QStringLiteral("门诊退号申请"));
    m_readCard = [](QString& faceNo, QString& patientId) {
        QString cardNo;
        int empNo = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
    };

    // The order matters: layOut and wireEvents use the widgets that buildWidgets creates.
    buildWidgets();
    layOut();
    wireEvents();
}

void TfrmYS_THSQ::buildWidgets()
{
    edtKH = new QLineEdit(this);
    edtKH->setObjectName(QStringLiteral("edtKH"));
    chkGHH = new QCheckBox(QStringLiteral("挂号号："), this);
    chkGHH->setObjectName(QStringLiteral("chkGHH"));
    edtGHH = new QLineEdit(this);
    edtGHH->setObjectName(QStringLiteral("edtGHH"));
    chkBLH = new QCheckBox(QStringLiteral("病历号："), this);
    chkBLH->setObjectName(QStringLiteral("chkBLH"));
    edtBLH = new QLineEdit(this);
    edtBLH->setObjectName(QStringLiteral("edtBLH"));
    chkDate = new QCheckBox(QStringLiteral("挂号日期："), this);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    dtpBegin = new QDateEdit(this);
    dtpBegin->setObjectName(QStringLiteral("dtpBegin"));
    dtpEnd = new QDateEdit(this);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit* d : {dtpBegin, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
    }
    btnQuery = button(this, "btnQuery", QStringLiteral("查询(&Q)"));
    btnReadCard = button(this, "btnReadCard", QStringLiteral("读卡(&K)"));
    btnRequest = button(this, "btnRequest", QStringLiteral("申请退号(&S)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(&X)"));
    btnFirst = button(this, "btnFirst", QStringLiteral("首记录"));
    btnPrior = button(this, "btnPrior", QStringLiteral("上一记录"));
    btnNext = button(this, "btnNext", QStringLiteral("下一记录"));
    btnLast = button(this, "btnLast", QStringLiteral("末记录"));
    grid = new QTableWidget(0, int(std::size(CandidateColumns)), this);
    grid->setObjectName(QStringLiteral("grid"));
    QStringList captions;
    for (const auto& c : CandidateColumns)
        captions << QString::fromUtf8(c[1]);
    grid->setHorizontalHeaderLabels(captions);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because RequestClick acts on the current row alone.
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
}

void TfrmYS_THSQ::layOut()
{
    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("卡号："), this), 0, 0);
    filters->addWidget(edtKH, 0, 1);
    filters->addWidget(btnReadCard, 0, 2);
    filters->addWidget(chkGHH, 0, 3);
    filters->addWidget(edtGHH, 0, 4);
    filters->addWidget(chkBLH, 0, 5);
    filters->addWidget(edtBLH, 0, 6);
    filters->addWidget(chkDate, 1, 0);
    filters->addWidget(dtpBegin, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("至"), this), 1, 2);
    filters->addWidget(dtpEnd, 1, 3);
    filters->addWidget(btnQuery, 1, 4);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnFirst, btnPrior, btnNext, btnLast})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnRequest);
    buttons->addWidget(btnExit);
    // This is the one layout set on the window itself; the filter and button layouts become its
    // children through addLayout.
    auto* main = new QVBoxLayout(this);
    main->addLayout(filters);
    main->addWidget(grid, 1);
    main->addLayout(buttons);
    main->addWidget(statusBar);
}

void TfrmYS_THSQ::wireEvents()
{
    // The two number boxes exclude each other; each edit shows while its box is ticked.
    connect(chkGHH, &QCheckBox::toggled, this, [this](bool on) {
        edtGHH->setVisible(on);
        chkBLH->setChecked(!on);
    });
    connect(chkBLH, &QCheckBox::toggled, this, [this](bool on) {
        edtBLH->setVisible(on);
        chkGHH->setChecked(!on);
    });
    // Ticking this box sets the starting state. The other box is already clear, so its toggled
    // signal does not fire and its edit has to be hidden by hand below. The two handlers do not
    // call each other endlessly, since toggled fires only on a real change.
    chkGHH->setChecked(true);
    edtBLH->setVisible(false);

    // Keeps the target inside the grid: with 5 rows, next on row 4 asks for 5 and stays on 4, and
    // prior on row 0 asks for -1 and stays on 0. The column is kept, or becomes 0 when there is no
    // current cell. An empty grid is left alone, as clamp needs an upper bound not below the lower
    // one.
    auto move = [this](int to) {
        if (grid->rowCount() > 0)
            grid->setCurrentCell(std::clamp(to, 0, grid->rowCount() - 1), std::max(grid->currentColumn(), 0));
    };
    connect(btnFirst, &QPushButton::clicked, this, [move] { move(0); });
    connect(btnPrior, &QPushButton::clicked, this, [this, move] { move(grid->currentRow() - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this, move] { move(grid->currentRow() + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this, move] { move(grid->rowCount() - 1); });
    connect(btnQuery, &QPushButton::clicked, this, &TfrmYS_THSQ::QueryClick);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmYS_THSQ::ReadCardClick);
    connect(btnRequest, &QPushButton::clicked, this, &TfrmYS_THSQ::RequestClick);
    // Inside an MDI area the surrounding subwindow is closed, so that no empty frame is left;
    // otherwise the window closes itself.
    connect(btnExit, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    for (QLineEdit* e : {edtKH, edtGHH, edtBLH})
        e->installEventFilter(this);
}

void TfrmYS_THSQ::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (!m_shown) {
        // Set before FormShow runs, so a failed start is reported once and not tried again at the
        // next show. The error is caught here because an exception must not pass through Qt's
        // event handling.
        m_shown = true;
        try {
            FormShow();
        } catch (const DbError& err) {
            ShowDBError(windowTitle(), err);
        }
    }
}

void TfrmYS_THSQ::FormShow()
{
    // Both ends start on the same day, so the range first covers that single day.
    const QDate today = ServerNow().date();
    dtpBegin->setDate(today);
    dtpEnd->setDate(today);
    CancelRequestPatientId.clear();
    SetCardInputControls(btnReadCard, edtKH, QApplication::palette().color(QPalette::ToolTipBase),
                         HasPatientICCardTypes(), GetMagCardMode());
}

void TfrmYS_THSQ::QueryCancelCandidates(CancelQueryKind kind)
{
    // Remembered before the query runs, so RequestClick can repeat the search. A repeat reads the
    // edits and dates as they are at that moment, not as they were the first time.
    m_lastKind = kind;
    CancelCandidateFilter f;
    f.kind = kind;
    f.patient = CancelRequestPatientId;
    f.recordNo = edtBLH->text();
    f.regNo = edtGHH->text();
    f.useDates = chkDate->isChecked();
    // Dates travel as eight digits, so 5 March 2024 becomes 20240305.
    f.from = dtpBegin->date().toString(QStringLiteral("yyyyMMdd"));
    f.to = dtpEnd->date().toString(QStringLiteral("yyyyMMdd"));
    f.employee = Login().CurEmpNo;
    // The leading :: is needed: the member of the same name hides the free function. If the query
    // throws, m_rows and the grid both keep their previous contents.
    m_rows = ::QueryCancelCandidates(m_db, f);
    grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r)
        for (int c = 0; c < int(std::size(CandidateColumns)); ++c)
            grid->setItem(r, c,
                          new QTableWidgetItem(m_rows[size_t(r)].value(QString::fromLatin1(CandidateColumns[c][0]))));
    // Selecting the first row lets a request follow at once, without a click in the grid.
    if (!m_rows.empty())
        grid->setCurrentCell(0, 0);
    statusBar->showMessage(QStringLiteral("记录数:") + QString::number(m_rows.size()));
}

// The event handlers search through here, so that a database error ends in a message and does not
// escape into Qt.
void TfrmYS_THSQ::runQuery(CancelQueryKind kind)
{
    try {
        QueryCancelCandidates(kind);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

// The first filled criterion wins: ticked registration number, ticked record number, card, then
// dates. With the registration box ticked but its edit blank and no card text, the search goes by
// dates. Text in the card edit is not searched for itself; it causes a new card read.
void TfrmYS_THSQ::QueryClick()
{
    if (chkGHH->isChecked() && !edtGHH->text().trimmed().isEmpty())
        runQuery(CancelQueryKind::RegNo);
    else if (chkBLH->isChecked() && !edtBLH->text().trimmed().isEmpty())
        runQuery(CancelQueryKind::RecordNo);
    else if (!edtKH->text().trimmed().isEmpty())
        ReadCardClick();
    else
        runQuery(CancelQueryKind::DatesOnly);
}

// The face number is only displayed; the search goes by the patient id. A failed read changes
// nothing.
void TfrmYS_THSQ::ReadCardClick()
{
    QString faceNo, patientId;
    if (!m_readCard || !m_readCard(faceNo, patientId))
        return;
    edtKH->setText(faceNo);
    CancelRequestPatientId = patientId.trimmed();
    runQuery(CancelQueryKind::Patient);
}

void TfrmYS_THSQ::RequestClick()
{
    const int r = grid->currentRow();
    // A copy, so it stays valid when a later search replaces m_rows. No selection gives an empty
    // row, which ends in the same warning as a row without a number.
    const ListedRegistration row = r >= 0 && r < int(m_rows.size()) ? m_rows[size_t(r)] : ListedRegistration{};
    const QString regNo = row.value(QStringLiteral("GHH000"));
    if (regNo.isEmpty()) {
        ShowWarning(QStringLiteral("没找到挂号！"));
        return;
    }
    DbSession& db = m_db;
    try {
        // The function judges the patient of the card read here; without a card, the
        // registration's own patient (a blank id would name nobody).
        const QString patient =
            CancelRequestPatientId.isEmpty() ? row.value(QStringLiteral("BRID00")) : CancelRequestPatientId;
        // Blank text means the request may go on; other text is the reason shown to the doctor.
        const QString refusal = CancelRequestRefusal(db, patient, regNo);
        if (!refusal.trimmed().isEmpty()) {
            ShowWarning(refusal);
            return;
        }
        // Each question appears only when there is something to void: with 2 unbilled requests and
        // no unbilled prescriptions, only the first is asked. A no to either returns before
        // anything is voided.
        if (UnbilledRequestCount(db, regNo) > 0 &&
            !ShowYesNo(QStringLiteral("该挂号含有未记帐的医技单，是否作废？"), QStringLiteral("作废确认")))
            return;
        if (UnbilledPrescriptionCount(db, regNo) > 0 &&
            !ShowYesNo(QStringLiteral("该挂号含有未记帐的处方单，是否作废？"), QStringLiteral("作废确认")))
            return;
        // Text returned here also ends the request. The list is then searched again so that the
        // doctor sees the current state and not the rows he started from.
        const QString stale = VoidUnbilledAndRequestCancel(db, regNo, Login().CurEmpNo);
        if (!stale.isEmpty()) {
            ShowWarning(stale);
            runQuery(m_lastKind);
            return;
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    ShowWarning(QStringLiteral("退号申请成功！"));
    runQuery(m_lastKind);
}

// Watches the card edit and the two number edits. Keys typed in the card edit go to the magnetic
// card reader, and Enter in a filled number edit starts that search.
bool TfrmYS_THSQ::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Keys without text, such as the arrows, are not part of card input and are left out, as is
    // Enter.
    if (watched == edtKH && !enter && !k->text().isEmpty()) {
        QChar key = k->text().at(0);
        if (const auto card = ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), edtKH, key)) {
            CancelRequestPatientId = card->patientId;
            runQuery(CancelQueryKind::Patient);
        }
        // The edit still receives the key, so the characters appear as they are typed.
        return false;
    }
    if (enter && watched == edtGHH && !edtGHH->text().trimmed().isEmpty()) {
        // Enter searches by the edit it was pressed in, without going through the order of
        // precedence in QueryClick.
        runQuery(CancelQueryKind::RegNo);
        return true;
    }
    if (enter && watched == edtBLH && !edtBLH->text().trimmed().isEmpty()) {
        runQuery(CancelQueryKind::RecordNo);
        return true;
    }
    return false;
}
