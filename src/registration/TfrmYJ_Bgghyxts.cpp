/*
 * Finds an outpatient registration and stores a new number of valid days for it. A card read by
 * button or swiped into edtKH leads to patientChosen, which lists the patient's registrations; a
 * number typed in edtGHH leads to RegNoEnter, which lists that registration and then looks up its
 * patient. Both fill m_rows and the grid through fillGrid, and ShowRegistrationFields copies the
 * current row into the fields and into m_regNo. OkClick writes the spin box's days to m_regNo. The
 * event filter on the child widgets handles both the swipe and the Enter key.
 */
#include "registration/TfrmYJ_Bgghyxts.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "widgets/CardInputControls.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace yxts_dialog {
// Pairs of a row's field name and its caption. The order here is the order of the grid's columns,
// and both the headings and fillGrid follow it, so a new column needs only a new pair.
const char* const DaysColumns[][2] = {
    {"BRBLH0", "病历号"},   {"GHH000", "挂号号"},   {"BMMC00", "挂号科室"},
    {"LBMC00", "挂号类别"}, {"JZYSXM", "就诊医师"}, {"GHRQ00", "挂号日期"},
};

}  // namespace yxts_dialog

using namespace yxts_dialog;

TfrmYJ_Bgghyxts::TfrmYJ_Bgghyxts(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYJ_Bgghyxts"));
    setWindowTitle(QStringLiteral("变更挂号的有效天数"));
    // The default reader, which SetCardReader can replace. The card number and employee number
    // that ReadICCard also returns are not used.
    m_readCard = [](QString& faceNo, QString& patientId) {
        QString cardNo;
        int empNo = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
    };
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    btnReadCard = new QPushButton(QStringLiteral("读卡"), this);
    btnReadCard->setObjectName(QStringLiteral("btnReadCard"));
    btnReadCard->setAutoDefault(false);
    edtKH = edit("edtKH", false);
    edtXM = edit("edtXM", true);
    edtXB = edit("edtXB", true);
    edtCSRQ = edit("edtCSRQ", true);
    edtFB = edit("edtFB", true);
    edtZHYE = edit("edtZHYE", true);
    edtGHH = edit("edtGHH", false);
    edtKS = edit("edtKS", true);
    edtGHRQ = edit("edtGHRQ", true);
    spnYXTS = new QSpinBox(this);
    spnYXTS->setObjectName(QStringLiteral("spnYXTS"));
    // Bounds what OkClick can store; a larger value set from a row is cut to 99 by the spin box.
    spnYXTS->setRange(1, 99);
    spnYXTS->setValue(1);
    grid = new QTableWidget(0, int(std::size(DaysColumns)), this);
    grid->setObjectName(QStringLiteral("grid"));
    QStringList captions;
    for (const auto& c : DaysColumns)
        captions << QString::fromUtf8(c[1]);
    grid->setHorizontalHeaderLabels(captions);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    btnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* form = new QGridLayout;
    const std::pair<const char*, QWidget*> fields[] = {
        {"卡号", edtKH},       {"姓名", edtXM},    {"性别", edtXB},     {"出生日期", edtCSRQ}, {"费别", edtFB},
        {"账户余额", edtZHYE}, {"挂号号", edtGHH}, {"挂号科室", edtKS}, {"挂号日期", edtGHRQ}, {"有效天数", spnYXTS},
    };
    int i = 0;
    for (const auto& [caption, w] : fields) {
        // Two fields to a row, each a caption and a widget. The sixth, 账户余额, has i = 5 and lands
        // in row 2, columns 2 and 3; column 4 stays free for the card button.
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), i / 2, (i % 2) * 2);
        form->addWidget(w, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    form->addWidget(btnReadCard, 0, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(grid, 1);
    main->addLayout(buttons);

    connect(btnReadCard, &QPushButton::clicked, this, &TfrmYJ_Bgghyxts::ReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmYJ_Bgghyxts::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Typing a number forgets what was shown until Enter finds the registration.
    connect(edtGHH, &QLineEdit::textEdited, this, [this] { ClearPatientFields(); });
    // Selecting another row changes the registration to be saved. A row of -1 means that the grid
    // has no current cell.
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            ShowRegistrationFields();
    });
    // Must stay after the last widget is created, since widgets added later would not be filtered.
    // findChildren searches recursively, so inner widgets such as the spin box's editor are
    // included.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TfrmYJ_Bgghyxts::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    // Set before the attempt, so a failed query is reported once and not again at each later show.
    m_shown = true;
    try {
        SetCardInputControls(btnReadCard, edtKH, QApplication::palette().color(QPalette::ToolTipBase),
                             HasPatientICCardTypes(), GetMagCardMode());
    } catch (const DbError& err) {
        ShowDBError(windowTitle(), err);
    }
}

// Forgets the registration as well as the patient: with m_regNo empty, OkClick writes nothing.
// edtGHH is left alone because this also runs on each edit of that field and would wipe what is
// being typed.
void TfrmYJ_Bgghyxts::ClearPatientFields()
{
    for (QLineEdit* e : {edtXM, edtXB, edtCSRQ, edtKS, edtFB, edtKH, edtZHYE})
        e->clear();
    spnYXTS->setValue(1);
    m_regNo.clear();
}

void TfrmYJ_Bgghyxts::ShowPatientFields(const AccountPatient& p)
{
    edtXM->setText(p.name);
    edtXB->setText(p.sex);
    edtCSRQ->setText(p.birth);
    edtFB->setText(p.feeClass);
    edtZHYE->setText(p.balance);
}

void TfrmYJ_Bgghyxts::ShowRegistrationFields()
{
    const int r = grid->currentRow();
    // There may be no current row, for instance while the grid is empty; the fields then keep
    // their contents.
    if (r < 0 || r >= int(m_rows.size()))
        return;
    const ListedRegistration& row = m_rows[size_t(r)];
    edtGHH->setText(row.value(QStringLiteral("GHH000")));  // no textEdited: nothing is cleared
    // From here on OkClick saves to this row's number, whatever way the row was reached.
    m_regNo = row.value(QStringLiteral("GHH000"));
    edtKS->setText(row.value(QStringLiteral("BMMC00")));
    edtGHRQ->setText(row.value(QStringLiteral("GHRQ00")));
    const int days = row.value(QStringLiteral("GHYXTS")).toInt();
    // A missing or non-numeric GHYXTS converts to 0 and is shown as 1, the lowest value allowed; 7
    // is shown as 7.
    spnYXTS->setValue(days > 0 ? days : 1);
}

// Takes over the rows and rebuilds the grid so that grid row r shows m_rows[r]. Signals are
// blocked meanwhile, so making the first row current does not call ShowRegistrationFields; the
// callers do that themselves.
void TfrmYJ_Bgghyxts::fillGrid(std::vector<ListedRegistration> rows)
{
    m_rows = std::move(rows);
    QSignalBlocker block(grid);
    grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r)
        for (int c = 0; c < int(std::size(DaysColumns)); ++c)
            grid->setItem(r, c, new QTableWidgetItem(m_rows[size_t(r)].value(QString::fromLatin1(DaysColumns[c][0]))));
    if (!m_rows.empty())
        grid->setCurrentCell(0, 0);
}

// Common end of both ways of reading a card. Only a swipe clears the registration number when the
// patient is unknown, and only a swipe reports that there are no registrations. Database errors
// pass to the caller, which also owns the wait cursor.
void TfrmYJ_Bgghyxts::patientChosen(qint64 id, bool fromSwipe)
{
    DbSession& db = m_db;
    const std::optional<AccountPatient> p = ReadAccountPatient(db, id);
    if (!p) {
        ClearPatientFields();
        if (fromSwipe)
            edtGHH->clear();
        return;
    }
    ShowPatientFields(*p);
    fillGrid(PatientRegistrationsForDays(db, id));
    if (!m_rows.empty())
        ShowRegistrationFields();
    else if (fromSwipe)
        ShowInfo(QStringLiteral("该病人没有门诊挂号!"));
}

void TfrmYJ_Bgghyxts::ReadCardClick()
{
    ClearPatientFields();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        QString faceNo, patientId;
        if (m_readCard && m_readCard(faceNo, patientId)) {
            // Set before the lookup, because patientChosen empties the card number again if the
            // patient is not found.
            edtKH->setText(faceNo);
            patientChosen(patientId.trimmed().toLongLong(), false);
        }
    } catch (const DbError& err) {
        // Override cursors are stacked, so each path needs exactly one restore; here it comes
        // before the message box, which would otherwise show the wait cursor.
        QApplication::restoreOverrideCursor();
        ShowDBError(windowTitle(), err);
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Looks up the typed number. Database errors are left to eventFilter, which calls this on Enter.
void TfrmYJ_Bgghyxts::RegNoEnter()
{
    DbSession& db = m_db;
    m_regNo = edtGHH->text().trimmed();
    std::vector<ListedRegistration> rows = RegistrationForDays(db, m_regNo);
    if (rows.empty()) {
        ShowInfo(QStringLiteral("无此门诊挂号号!"));
        ClearPatientFields();
        return;
    }
    // Read before the rows are moved into fillGrid; afterwards the local vector can no longer be
    // relied on.
    const qint64 patient = rows.front().value(QStringLiteral("BRID00")).toLongLong();
    fillGrid(std::move(rows));
    ShowRegistrationFields();
    const std::optional<AccountPatient> p = ReadAccountPatient(db, patient);
    if (p)
        ShowPatientFields(*p);
    else
        ClearPatientFields();
}

// Stores the days and closes the window as accepted. With no registration chosen nothing is
// written, but the window closes in the same way; after a database error it stays open.
void TfrmYJ_Bgghyxts::OkClick()
{
    try {
        if (!m_regNo.trimmed().isEmpty())
            SetRegistrationValidDays(m_db, m_regNo, spnYXTS->value());
    } catch (const DbError& err) {
        ShowDBError(windowTitle(), err);
        return;
    }
    accept();
}

bool TfrmYJ_Bgghyxts::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Each character typed in the card field is offered to the magnetic card reader, and a patient
    // is looked up only once a card comes back. Enter is excluded and falls through to the focus
    // step below.
    if (watched == edtKH && !enter && !k->text().isEmpty()) {
        QChar key = k->text().at(0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            const std::optional<MagneticCard> card =
                ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), edtKH, key);
            if (card)
                patientChosen(card->patientId.trimmed().toLongLong(), true);
        } catch (const DbError& err) {
            QApplication::restoreOverrideCursor();
            ShowDBError(windowTitle(), err);
            return false;
        }
        QApplication::restoreOverrideCursor();
        // Returning false lets the card field receive the key as well.
        return false;
    }
    if (enter) {
        if (watched == edtGHH) {
            try {
                RegNoEnter();
            } catch (const DbError& err) {
                ShowDBError(windowTitle(), err);
            }
            // Consumed even after an error, so Enter goes no further than the search.
            return true;
        }
        // Enter works like Tab in the other widgets; buttons are left out and receive the key
        // themselves.
        if (!qobject_cast<QPushButton*>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return false;
}
