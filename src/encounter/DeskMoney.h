#pragma once
#include "common/PageTag.h"
#include "db/DbId.h"
#include "core/Money.h"
#include "db/StoredProc.h"
#include "prescription/PickupSlip.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DbResult;
class DbSession;
class EWallet;
class IMessageBoxes;
class UnitOfWork;
class VisitContext;
class EncounterWindowState;

// A refusal of the charge at a prescription's save, told by the caller once the save's
// unit of work has ended (a box never waits while the save holds rows): a warning of the
// text, or the detail box of caption, text and details.
struct ChargeRefusal {
    bool refused = false;
    bool detail = false;
    QString caption, text, details;
};

// The phone, occupation and athlete flag of the patient header.
struct PatientContact {
    bool athlete = false;  // ChBAYHYDY: SFYDY0 is "Y"
    QString phone;         // EditBRDH
    QString occupation;    // edBRZY00
    bool operator==(const PatientContact&) const = default;
};

// The encounter window's side of the money: the header's controls, its notices, the
// insurance usage routines of its lookups, the state text of the prescription pages and
// the pickup slip. The window implements it.
class IDeskMoneyView {
public:
    virtual ~IDeskMoneyView() = default;
    // EditBRXX.
    virtual void SetPatientCaption(const QString& text) = 0;
    virtual void ShowPatientContact(const PatientContact& contact) = 0;
    // The address panel (EdtBRDZ0, edBRDZSF, edBRDZS0, edBRDZZ0, edBRDZC0, RadioGQY) from
    // CurBrxx.
    virtual void ShowPatientAddress() = 0;
    // The caption with the employee (resident) insurance usage of CurBrxx appended after a
    // blank, the usage kept in FEmployeeInsuranceText (FResidentInsuranceText); errors of
    // the stored functions leave the caption as it was.
    virtual QString AppendEmployeeInsuranceText(const QString& caption) = 0;
    virtual QString AppendResidentInsuranceText(const QString& caption) = 0;
    // The non-modal notice of the window.
    virtual void ShowPopupMessage(const QString& text) = 0;
    // The tag of the active page.
    virtual PageTag ActiveTag() const = 0;
    // The state text of a prescription page: tag 1 EditXYZT, 2 EditCYZT, 3 EditDMZT.
    virtual void SetPrescriptionStateText(PageTag tag, const QString& text) = 0;
    // The pickup slip TfrmYs_Qyxxxs ("填写取药凭条") with the rows, modally.
    virtual void ShowPickupSlip(const QList<PickupRow>& rows) = 0;
};

// The patient's money at the doctor's desk: the patient caption with the balances, the
// visit's unpaid orders, the charging of a prescription when it is saved and of the
// visit's prescriptions and items when the encounter ends, and the queue of the pharmacy.
//
// The charging is done by the routines of the hospital's charging system. A prescription
// is charged on a document of its own (SQ_SF_BRJFB0_DJH000) in a unit of work of its own:
// the charge (SP_SF_YFCFJZ) and the payment of the document from the deposit
// (SP_SF_BRFY00_REG000) are kept together or not at all, so a failure never leaves a
// prescription marked charged without its payment, and one prescription that fails never
// undoes the others. Inside the save of the visit the unit is a savepoint of the save.
//
// Every value reaches SQL bound, the pharmacy list of YS_JRZJPH as one array.
class DeskMoney {
public:
    // The visit's state holds what this concern reads and writes besides the records: the
    // unpaid total last computed for the open visit, the patient's insurance usage texts of
    // the caption, whether the request-detail maintenance runs (the balance notice stays
    // silent then), the patient's occupation as the header shows it, and the result of the
    // charging at save.
    DeskMoney(DbSession& db, IMessageBoxes& boxes, IDeskMoneyView& view, EWallet& wallet, VisitContext& visit);

    // ---- the caption ----------------------------------------------------------------------
    // EditBRXX from CurBrxx: name, sex, age, " 余额:" (when there is a balance), " 可用金额:"
    // (when it differs from the balance), " 费别:", " 类别:" (insurance patients with a
    // category text), the insurance usage and the wallet balance when those are on; the
    // phone, occupation and athlete flag of the header.
    void ShowPatientCaption();
    // With SF_SFQYDZQB "1" the card is read silently and " 电子钱包:" + its balance (0 when
    // the read failed) is appended.
    QString AppendWalletBalance(const QString& caption);
    // After a card read: the visit's unpaid total into FVisitUnpaid, the shortfall notice,
    // the address panel and the caption with the account, the insurance account, the
    // unpaid total and the wallet balance as last read.
    void ShowCardReadCaption();
    // After a save (of any page but the record page) or a deletion of the visit's orders:
    // the visit's unpaid total recomputed into FVisitUnpaid (the summary's 补交金额 and the
    // charge at save compare with it); "本次挂号未记账费用总额为:…" when a card patient's
    // balance (his usable amount where it differs) does not cover it; after a save, the
    // daily-cost warnings of the hospital the system parameter YS_JRZFYJGYY names (its
    // short name); the address panel and the header as CurBrxx holds them; and the
    // caption with the balances read now and " 未记帐费用:…元". The balances are shown
    // only: CurBrxx keeps its values. notify false leaves the notices out (nothing of the
    // visit changed).
    enum class Change { Saved, Deleted };
    void ShowUnpaidAfterChange(Change change, bool notify = true);
    // The balances of CurBrxx from the patient view again, lowered by the registration fee
    // still to collect, and the caption (with the unpaid total worked out again where the
    // visit's caption showed it); only with a patient and while no prescription or
    // request page is being edited.
    void RefreshPatientBalance();
    // The same for a patient just registered: always, and without lowering.
    void RefreshBalanceAfterRegistration();

    // ---- unpaid amounts --------------------------------------------------------------------
    // The visit's uncharged prescriptions (state "0") and its requested or priced requests
    // (states "0" and "1").
    Money GetUnpaidAmount(const QString& GHH000);
    // What the patient pays himself on the visit's uncharged prescriptions (of the
    // pharmacies of YS_JRZJPH unless it is "N").
    Money GetUnpaidPrescriptionTotal();
    // The same for one prescription; 0 unless Kind is "0".
    Money GetPrescriptionUnpaid(const QString& Kind, const QString& CFLSH0);

    // ---- charging --------------------------------------------------------------------------
    // SP_SF_YFCFJZ on the document DJH000. A refusal rolls the prescription's unit back and
    // shows the procedure's messages under "错误"; false.
    // With defer the refusal is handed back there instead of being shown.
    bool ChargePrescription(const QString& CFLSH0, qint64 DJH000, UnitOfWork& charge, ChargeRefusal* defer = nullptr);
    // SP_SF_BRFY00_REG000: registers the document and pays it from the deposit, then
    // commits the prescription's unit; 1. A refusal rolls the unit back and shows the
    // procedure's messages under "错误"; 0.
    int RegisterChargeDocument(DbId BRID00, const QString& GHH000, qint64 DJH000, const QString& Pharmacy, int Operator,
                               const QString& FeeClass, DbId GHID00, const QString& OperatorName,
                               const QString& PatientName, UnitOfWork& charge, ChargeRefusal* defer = nullptr);
    // The patient's charged prescriptions of the pharmacy (0: all) into the dispensing
    // queue under a new queue number (SQ_YF_CFDL00_PHZXH0), committed; the number. An
    // error rolls back and shows it under "错误"; 0.
    qint64 QueueForDispensing(DbId BRID00, const QString& Pharmacy);
    // The charging when the prescription CFLSH0 is saved (Kind "0"), inside the save's
    // unit: with YS_BCHZJJZ "Y" and a patient outside the insurance class the prescription
    // is charged when the usable amount covers it ("病人应该补交金额:…,才能保存该处方!"
    // otherwise), and the page's state text becomes "已收费". Sets and answers
    // PrescriptionChargeOk; false makes the save roll back. A refusal shows nothing: it is
    // handed back in refusal for the save to tell after its rollback (ShowChargeRefusal);
    // only the non-modal notice of YS_YETSSFCYFDCT "Y" appears at once.
    bool ChargePrescriptionOnSave(const QString& Kind, const QString& CFLSH0, ChargeRefusal& refusal);
    void ShowChargeRefusal(const ChargeRefusal& refusal);
    // The charging at the end of the encounter: the visit's uncharged prescriptions by
    // pharmacy (after asking where YS_ZJWSFTSJZ says so), each on its own, then the pickup
    // slip or the dispensing queue; then the doctor's items of the visit (YS_BCHZJJZ).
    // withItemsCharge: a read of the caller's, handed to the session (queued) right before
    // the items' charge so that it goes to the server in the charge's round trip; called
    // only where the items are charged. True when it was called, the charge's round trip
    // went through and nothing was shown after it (its answer is as the charge left it).
    bool ChargeVisitPrescriptions(const std::function<void()>& withItemsCharge = {});

    // YS_JRZJPH as the pharmacies it lists (quotes and blanks dropped, entries that are not
    // numbers left out); nullopt for "N", which leaves the pharmacy filter out.
    static std::optional<QStringList> PharmacyList(const QString& YS_JRZJPH);
    // Shortest decimal text of an amount ("100", "35.5", "0.29").
    static QString MoneyText(Money m);

private:
    // The patient's balance, usable amount and insurance account (VW_YS_BRXXB0 with
    // SF_BRZHXX); zero when he has no account row.
    struct Account {
        Money balance, usable, insurance;
    };
    Account readAccount();
    // The two reads apart from what is made of their rows, so that a caller may send them
    // together (DbSession::Pipeline) and look at the answers after.
    DbResult queryAccount();
    static Account accountOf(DbResult rows);
    // The fee still to collect while the registration's fee is not collected (a prepared
    // registration no save has written yet: its fee is paid from the deposit when it is
    // written), else 0; and an account as the window shows it: lowered by that fee.
    Money UncollectedFee() const;
    Account shownAccount(Account a) const;
    DbResult queryUnpaid(const QString& GHH000);
    static Money unpaidOf(DbResult rows);
    // "本次挂号未记账费用总额为:…" for an available amount below the unpaid total (the usable
    // amount where it differs from the balance); empty otherwise. comma: the usable amount
    // follows after a comma (as the card read writes it).
    QString shortfallText(Money unpaid, const Account& a, bool comma) const;
    // EditBRXX with the balances of a: name, sex, age, " 余额:" (withBalance), " 可用金额:"
    // (withUsable), " 医保个帐:" (insurance patients, YS_SFXSYBZHYE), " 费别:" and
    // " 未记帐费用:…元".
    QString unpaidCaption(Money unpaid, const Account& a, bool withBalance, bool withUsable) const;
    void readBalances(bool lowerByFee);
    // The registration whose caption shows its unpaid total (after a save, a deletion or
    // a card read): the balance refreshed on activation shows it again, not the caption
    // without it.
    QString m_unpaidShownFor;
    void notice(const QString& text);
    void detail(const QString& caption, const QString& msg, const QString& details);
    // The calls of ChargePrescription and RegisterChargeDocument in two steps: the values
    // of the call, then its answer (the refusal shown or deferred, the unit ended).
    void setPrescriptionCharge(const QString& CFLSH0, qint64 DJH000);
    bool prescriptionCharged(UnitOfWork& charge, ChargeRefusal* defer);
    void setChargeDocument(DbId BRID00, const QString& GHH000, qint64 DJH000, const QString& Pharmacy, int Operator,
                           const QString& FeeClass, DbId GHID00, const QString& OperatorName,
                           const QString& PatientName);
    int chargeDocumentRegistered(UnitOfWork& charge, ChargeRefusal* defer);
    // djh: the number of the prescription's charge document, drawn with the read of the
    // visit's prescriptions.
    bool chargeOnePrescription(const QString& CFLSH0, const QString& YFBMBH, const QString& GHH000, qint64 djh);
    void showPickupSlip(const std::optional<QStringList>& pharmacies);
    bool chargeVisitItems(const std::function<void()>& withCharge);

    DbSession& m_db;
    IMessageBoxes& m_boxes;
    IDeskMoneyView& m_view;
    EWallet& m_wallet;
    VisitContext& m_visit;
    EncounterWindowState& m_state;
    TStoredProc SP_SF_YFCFJZ;
    TStoredProc SP_SF_BRFY00;
    TStoredProc SP_YF_DLHZ00;
    TStoredProc SP_YS_BRZLXMJF;
};
