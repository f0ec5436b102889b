#pragma once
#include "core_ui/BaseWindows.h"
#include "db/SqlStatement.h"
#include "medtech/MedTechGrid.h"
#include "medtech/MedTechPatientPanel.h"

#include <functional>
#include <vector>

class DbSession;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;

// What sets one executing department's patient window apart from another: its names, the
// panel it shows and how strictly it asks a card holder to have been read by card.
struct MedTechPatientWindowKind {
    const char* ObjectName = "";
    QString Title;
    // The panel shows the bed number.
    bool WithBed = false;
    // A patient read by card gets the balance of his own category chosen in the balance box.
    bool SelectsOwnCategory = false;
    // A number typed by hand: when true, an empty number leaves the patient shown and
    // chooses no category, and "0" clears the patient and chooses the outpatient category;
    // when false, either only clears the patient shown.
    bool BlankNumberChoosesCategory = false;
    // A failed card read clears the patient and the lists.
    bool FailedCardReadClears = false;
    // An outpatient number typed by hand passes for the holder of a magnetic card (only
    // the holders of other cards must be read by card); when false every valid card counts.
    bool MagneticCardHoldersPass = false;
    // The check before an action also passes without a number typed and for a number whose
    // registration is of category "0", as the typed number's check does.
    bool ActionsPassUnregisteredHolders = false;
};

// The executing department's windows over one patient's requests of a date range: the
// tool bar with the card button, the patient panel, the request list over the window's
// details, and what a number typed, a card read, a refresh and a reload after an action do.
// A window adds its tool buttons and details and names its list's statement.
class MedTechPatientWindow : public TfrmOperateModel {
    Q_OBJECT
public:
    using CardReader = TMedTechCardReader;

    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }

    void FormShow();
    // The patient of the number typed, checked against the card-holder rule.
    void LookUpNumber();
    // The requests of the window's statement, the first one current.
    void LoadList();
    void BtnReadCardClick();
    // The number of the current request.
    QString CurrentNumber() const;

protected:
    MedTechPatientWindow(DbSession& db, MedTechPatientWindowKind kind, QWidget* parent);

    // The tool bar, holding the card button; the window adds its own buttons after it.
    QToolBar* ToolBar() const { return m_bar; }
    // Ends the tool bar with the exit button, makes the panel, the list with these columns
    // and under it the details the window makes inside the splitter it is handed, and wires
    // the panel and the list. The widgets are made in the order of the window's tab chain.
    void Finish(std::vector<MedTechColumn> columns, const std::function<QWidget*(QSplitter*)>& makeDetails);

    // The statement of the list, from the panel and the window's own switches.
    virtual SqlStatement ListStatement() const = 0;
    // Shows the details of the current request (none: clears them).
    virtual void ShowDetails() = 0;
    virtual void ClearDetails() = 0;

    // Look-up then list.
    void Refresh();
    // The list read again with the request of this number current (else the last one).
    void ReloadAt(const QString& number);
    // The number of the request after the current one, where a reload after an action lands.
    QString NextNumber() const;
    // A field of the current request.
    QString Text(const char* field) const;
    // Before an action on the current request: false (with the message shown) when an
    // outpatient holding a card was not identified by card here.
    bool CardHolderChecked();
    void ClearHeader();
    // The patient, the list and the details cleared.
    void ResetPatient();

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    DbSession& m_db;
    MedTechPatientPanel m_patient;
    MedTechGridModel* m_list = nullptr;
    QTableView* m_listView = nullptr;  // DBGridEhYw
    qint64 m_brid = 0;
    bool m_byCard = false;

private:
    void fillHeader(const MedTechPatient& p, bool bothBalances, bool ownFeeClass = false);
    // The patient of a card, read at the reader or swiped into the card box (whose fee
    // class shown is the patient's own), and his list.
    void patientByCard(const QString& brid, bool swiped);

    const MedTechPatientWindowKind m_kind;
    QToolBar* m_bar = nullptr;
    QToolButton* m_readCardButton = nullptr;  // TBtnReadICK
    CardReader m_readCard;
    bool m_shown = false;
};
