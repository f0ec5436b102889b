#pragma once
#include "db/DbId.h"
#include "core/Money.h"
#include <QString>
#include <functional>

class DbSession;
class ICardioRegistration;
class DeskMoney;
class EWallet;
class QWidget;
class EncounterWindowState;
class VisitContext;

// The desk registration of the encounter window (TfrmYS_CFLR.RegisterAtDesk and
// SaveDeskRegistration): the patient in front, who has no usable registration today, is
// registered by the doctor. RegisterAtDesk applies the deposit and session rules, lets
// the doctor choose in the registration window (TfrmYs_gh, by class name through the
// window registry), gives the registration its number and either writes it at once
// (MZYS_GHZJBC "Y") or leaves it provisional for the visit's save. SaveDeskRegistration
// writes it through SP_SF_BRGHXX in one unit of work together with the queue mark and the
// move of the rows written under the reserved visit id: all of it or nothing, and a
// refusal is shown only after the rollback. A fee paid from the card's wallet is taken
// from the card between a trial of that unit (rolled back) and its real run, so nothing
// is locked while the card's holder enters the PIN.
class DeskRegistration {
public:
    DeskRegistration(DbSession& db, VisitContext& visit, DeskMoney& money, QWidget* owner);

    // The patient caption of the header (EditBRXX), for the registration window's Label2.
    std::function<QString()> patientCaption;
    std::function<void(int index, const QString& text)> setStatusPanel;
    // The window's ClearRegistrationHeader, and the emptied diagnosis-method and
    // treatment-plan check lists.
    std::function<void()> clearRegistrationHeader;
    std::function<void()> clearCheckLists;
    // The cardiovascular registration offered after a registration is written (none: not offered).
    ICardioRegistration* cardio = nullptr;
    // The patient's electronic wallet (none: the fee is never paid from a wallet here).
    EWallet* wallet = nullptr;

    bool RegisterAtDesk();
    bool SaveDeskRegistration();
    // The same save before an order template is applied to a visit whose registration is
    // still prepared: the session is always looked up, only the visit id is taken over
    // (nothing written under the old id moves, no physiology, no cardiovascular offer),
    // and the visit counts as registered and paid afterwards.
    bool RegisterVisitWithWallet();
    // The left-over pre-registration of a patient registered here: its registration row
    // when it is a pre-registration with nothing charged under it, and its queue entry
    // when no registration of that number remains. Part of the caller's unit of work;
    // database errors reach the caller. SaveDeskRegistration runs it for the state's
    // pending ids (FPendingGhid, FPendingGhh) before it writes, and clears them after.
    static void DropPreRegistration(DbSession& db, DbId GHID00, const QString& GHH000);
    // The doctor's session valid now has a limit and has reached it.
    bool IsDoctorSessionFull();
    // The department's items ordered for the patient and not executed yet
    // (SF_YS_YKDWZXXMTS), as a warning; it never stops the registration.
    void ShowDepartmentItemHint();

    // The registration row a written registration has.
    struct NewRegistration {
        DbId ghid;
        QString lbbh;
        QString diagnosisMethods;  // ZDFF00
        QString treatmentPlan;     // ZLFA00
    };
    // What one pass of the registration's writes met: the routine's refusal, the
    // physiology's, or the row written and what the wallet pays in.
    struct RegistrationPass {
        bool refused = false;
        QString userMsg, systemMsg;
        QString physiologyError;
        QString ghh;
        NewRegistration added;
        Money pay;
        // The registration went beyond its schedule's limit (another desk took the last
        // slot since the doctor decided) and the doctor has not said to go on.
        bool overLimit = false;
        bool stops() const { return refused || !physiologyError.isEmpty() || overLimit; }
    };
    // The warning after a card payment whose registration could not be written went into
    // the deposit.
    static QString WalletPaymentKeptText(const Money& paid);

private:
    // The registration's writes in the caller's open unit of work (database errors reach
    // the caller), with the wallet's money `held` back while the routine charges; offered
    // is what the wallet offered (the routine's AS_ZSQGFF).
    RegistrationPass registrationPass(bool forTemplate, bool seenAtOnce, const Money& held, const Money& offered);
    void showStop(const RegistrationPass& pass);
    void keepCardPayment();
    // seenAtOnce: the registration is marked seen (THBZ00 "2") in its own unit of work, so
    // that a registration never stands without the mark the desk gave it.
    bool writeRegistration(bool forTemplate, bool seenAtOnce = false);
    void setRegistrationParams(bool forTemplate, const Money& offered);
    void moveReservedRows(DbId newGhid);
    // The chosen schedule row, or (always when lookUp) the session valid now.
    QVariant scheduleRow(bool lookUp);
    bool walletApplies() const;
    Money walletOffer();
    QString savePhysiology(DbId newGhid);
    QString doctorId() const;
    QString deptId() const;
    // After the pass found its schedule full: "挂号已满，是否继续挂号" asked (no unit open).
    bool askBeyondLimit();
    // The doctor has said to register beyond the schedule's limit for the registration in hand.
    bool m_beyondLimitAccepted = false;

    DbSession& m_db;
    VisitContext& m_visit;
    EncounterWindowState& m_state;
    DeskMoney& m_money;
    QWidget* m_owner;
};
