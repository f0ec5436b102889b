/*
 * Finds a patient by number or by card, shows him in the header and lists his requests with the
 * details of the current one. Both ways end in LoadList, which runs the statement from
 * ListStatement and selects the first row, and that selection brings up the details. m_brid holds
 * the patient found, and m_byCard remembers whether he came by card, which the checks on card
 * holders rely on. A window must be constructed, given its own buttons if it has some, and
 * completed by Finish before it is shown. The switches in m_kind select the differences between
 * windows.
 */
#include "medtech/MedTechPatientWindow.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "login/MessageBoxes.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

// Makes only the tool bar and the card button, so that further buttons can be added before Finish
// puts the exit button last. The body reads m_kind because kind has been moved from.
MedTechPatientWindow::MedTechPatientWindow(DbSession& db, MedTechPatientWindowKind kind, QWidget* parent)
    : TfrmOperateModel(parent), m_db(db), m_kind(std::move(kind))
{
    setObjectName(QString::fromLatin1(m_kind.ObjectName));
    setWindowTitle(m_kind.Title);
    m_readCard = MedTechCardReader();
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("ToolBar1"));
    m_readCardButton = MedTechToolButton(m_bar, "TBtnReadICK", QStringLiteral("读卡(&K)"));
}

void MedTechPatientWindow::Finish(std::vector<MedTechColumn> columns,
                                  const std::function<QWidget*(QSplitter*)>& makeDetails)
{
    QToolButton* exit = MedTechToolButton(m_bar, "TBtnExit", QStringLiteral("退出(&X)"));
    m_patient = BuildMedTechPatientPanel(this, m_kind.WithBed);
    auto* split = new QSplitter(Qt::Vertical, this);
    m_listView = MedTechGridView(split, "DBGridEhYw", false);
    // Runs before m_list exists, so makeDetails must not use the list model.
    QWidget* details = makeDetails(split);
    // Adding both in turn fixes the order, list above details, even though the list is already a
    // child of the splitter.
    split->addWidget(m_listView);
    split->addWidget(details);
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_bar);
    main->addWidget(m_patient.Widget());
    main->addWidget(split, 1);

    m_list = new MedTechGridModel(std::move(columns), this);
    m_listView->setModel(m_list);

    connect(m_readCardButton, &QToolButton::clicked, this, [this] { BtnReadCardClick(); });
    connect(exit, &QToolButton::clicked, this, [this] { close(); });
    // textEdited comes from typing only, so the number that a card read fills in does not cancel
    // m_byCard.
    connect(m_patient.NumberEdit(), &QLineEdit::textEdited, this, [this] {
        ClearHeader();
        m_byCard = false;
    });
    connect(m_patient.NumberEdit(), &QLineEdit::returnPressed, this, [this] {
        m_byCard = false;
        Refresh();
    });
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would stay on the old one.
    connect(m_listView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowDetails(); });
    // Another category: the patient shown and both lists go.
    connect(m_patient.CategoryBox(), &QComboBox::activated, this, [this] {
        ClearHeader();
        m_list->clear();
        ClearDetails();
    });
    m_patient.CardEdit()->installEventFilter(this);
    m_patient.CategoryBox()->installEventFilter(this);
}

// Watches the card and category boxes for key presses and passes other events to the base class.
bool MedTechPatientWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Enter in the category goes on to the number (Space opens the list, as a combo does).
    if (watched == m_patient.CategoryBox() && enter) {
        m_patient.FocusNumber();
        return true;
    }
    // Every key of the card box goes to the magnetic card read, which tells a swipe from
    // typing; the Enter that ends a swipe is the card's.
    if (watched == m_patient.CardEdit()) {
        // Enter is translated to the code the card read expects, and other keys give their first
        // character. Keys without text, such as the arrows, give a null character and skip the
        // read.
        QChar key = enter ? QChar(CardEnterKey) : (k->text().isEmpty() ? QChar() : k->text().at(0));
        if (!key.isNull()) {
            std::optional<MagneticCard> card;
            try {
                card = ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), m_patient.CardEdit(), key);
            } catch (const DbError& e) {
                ShowDetailMessage(windowTitle(), e.text());
            }
            if (card)
                patientByCard(card->patientId, true);
        }
        // Enter is swallowed even when no card came out or the read failed; other keys go on to
        // the base class.
        if (enter)
            return true;
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

void MedTechPatientWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // A window can be shown many times, but the boxes are set up just once, so hiding and showing
    // it again keeps the patient and dates.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void MedTechPatientWindow::FormShow()
{
    m_patient.Start(m_readCardButton);
    m_patient.FocusNumber();
}

void MedTechPatientWindow::ClearHeader()
{
    m_patient.Clear();
}

// Forgets the patient altogether, with list, details and m_brid. The number box keeps its text, so
// a mistyped number can be corrected.
void MedTechPatientWindow::ResetPatient()
{
    ClearHeader();
    m_list->clear();
    ClearDetails();
    m_brid = 0;
}

// Sets m_brid together with the header so that both stand for the same patient.
void MedTechPatientWindow::fillHeader(const MedTechPatient& p, bool bothBalances, bool ownFeeClass)
{
    m_brid = p.BRID00;
    m_patient.Fill(p, bothBalances, m_kind.SelectsOwnCategory, ownFeeClass);
}

void MedTechPatientWindow::LookUpNumber()
{
    const QString number = m_patient.Number();
    if (number.isEmpty() || number == QLatin1String("0")) {
        // A blank number or "0" looks up nobody. Without BlankNumberChoosesCategory both clear the
        // header and keep the category. With it, a blank number sets the category to none, while
        // "0" resets everything and chooses outpatient.
        if (!m_kind.BlankNumberChoosesCategory) {
            m_brid = 0;
            ClearHeader();
        } else if (number.isEmpty()) {
            m_brid = 0;
            m_patient.SetCategoryIndex(-1);
        } else {
            ResetPatient();
            m_patient.SetCategoryIndex(0);
        }
        return;
    }
    // No category chosen (-1) counts as outpatient here.
    const QString category = m_patient.CategoryIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0");
    try {
        const MedTechPatient p = GetMedTechPatientByNumber(m_db, number, category);
        fillHeader(p, false);
        const QString brid = QString::number(p.BRID00);
        // With MagneticCardHoldersPass only holders of card kind 1 are held to the card; otherwise
        // any patient with a card is.
        const bool holder = m_kind.MagneticCardHoldersPass ? GetPatientCardKind(brid) == 1 : PatientHasCard(brid);
        // Refuses an outpatient card holder whose number was typed, unless IsRegistrationLBBH0
        // accepts that number. The header is already filled by now; throwing into the handler
        // below shows the message and wipes it again.
        if (category == QLatin1String("0") && !m_byCard && holder && !IsRegistrationLBBH0(m_db, number))
            throw DbError(QStringLiteral("持卡门诊病人必须读卡！"));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        ResetPatient();
    }
}

void MedTechPatientWindow::BtnReadCardClick()
{
    QString brid;
    if (!m_readCard || !m_readCard(brid))
        return;
    patientByCard(brid, false);
}

void MedTechPatientWindow::patientByCard(const QString& brid, bool swiped)
{
    // An id that is blank or no number converts to 0 and is turned away before any state changes.
    if (brid.trimmed().toLongLong() == 0) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    m_byCard = true;
    try {
        const MedTechPatient p = GetMedTechPatientById(m_db, brid.trimmed().toLongLong());
        fillHeader(p, true, swiped);
        // Fill does not touch the category box, so it is set here; a category other than "0" or
        // "1" leaves it without a choice.
        m_patient.SetCategoryIndex(p.Category == QLatin1String("0") ? 0 : p.Category == QLatin1String("1") ? 1 : -1);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        if (m_kind.FailedCardReadClears)
            ResetPatient();
        // The list is not reloaded after a failure; whether the former patient stays on show
        // depends on FailedCardReadClears.
        return;
    }
    LoadList();
}

void MedTechPatientWindow::LoadList()
{
    try {
        m_list->setResult(m_db.exec(ListStatement()));
    } catch (const DbError& e) {
        m_list->clear();
        ShowDetailMessage(windowTitle(), e.text());
    }
    // The model reset has left no current row, so choosing row 0 counts as a change and shows its
    // details. An empty list gives no such change, and the details are cleared directly.
    if (m_list->rowCount() > 0)
        m_listView->setCurrentIndex(m_list->index(0, 0));
    else
        ClearDetails();
}

// The lookup comes first so that the statement is built with the patient and category settled. It
// reports its own errors, so the list is loaded after a failed lookup too, with m_brid at 0.
void MedTechPatientWindow::Refresh()
{
    LookUpNumber();
    LoadList();
}

QString MedTechPatientWindow::Text(const char* field) const
{
    return m_list->text(m_listView->currentIndex().row(), QString::fromLatin1(field));
}

QString MedTechPatientWindow::CurrentNumber() const
{
    return Text("YJDJH0");
}

// Empty on the last row. With no current row the index is -1 + 1 = 0, which gives the first
// request.
QString MedTechPatientWindow::NextNumber() const
{
    return m_list->text(m_listView->currentIndex().row() + 1, QStringLiteral("YJDJH0"));
}

// Decides whether an action on the current row may go on without a card read. Inpatient rows and
// patients read by card pass at once, before the card is queried. No DbError is caught here, so
// one raised by the queries reaches the caller.
bool MedTechPatientWindow::CardHolderChecked()
{
    if (Text("MZZYBZ") == QLatin1String("1") || m_byCard)
        return true;
    const QString number = m_patient.Number();
    // For these windows a list opened without a number passes, whoever the row belongs to.
    if (m_kind.ActionsPassUnregisteredHolders && number.isEmpty())
        return true;
    if (!PatientHasCard(Text("BRID00")))
        return true;
    if (m_kind.ActionsPassUnregisteredHolders && IsRegistrationLBBH0(m_db, number))
        return true;
    ShowError(QStringLiteral("持卡门诊病人必需读卡！"));
    return false;
}

// Loads the list again and returns to a request. If the number is gone or empty, the last row is
// taken, row 4 of five; on an empty list the row is -1 and nothing is selected. A caller moving on
// to the next request must take NextNumber before this, since the reload moves the current row.
void MedTechPatientWindow::ReloadAt(const QString& number)
{
    LoadList();
    int row = m_list->findRow(QStringLiteral("YJDJH0"), number);
    if (row < 0)
        row = m_list->rowCount() - 1;
    if (row >= 0)
        m_listView->setCurrentIndex(m_list->index(row, 0));
}
