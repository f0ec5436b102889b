#pragma once
#include "db/DbId.h"
#include "core/Money.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

class DbSession;
class IMessageBoxes;
class UnitOfWork;
class VisitContext;
class EncounterWindowState;

// The card holder of a wallet purchase as the ledger and the journal record him: the
// patient from CurBrxx, the identity and card numbers as the card reported them, and the
// wallet's balance before the purchase (fen) as the last card read left it.
struct TPersonInfo {
    QString XM0000;
    QString XB0000;
    QString CSRQ00;
    QString ZJLX00;
    QString ZJHM00;
    QString YHKH00;
    QString SBKH00;
    qint64 BalanceBefore = 0;
    QString BRID00;
    QString ICKH00;
};

// What one purchase on the card answered, and what it was asked.
struct WalletPurchaseAnswer {
    qint64 amountFen = 0;
    QString date;       // the time stamp's first 8 characters, "YYYYMMDD"
    QString time;       // the rest, without ":"
    QString JYSCXX;     // transaction text
    qint64 JYJSQ0 = 0;  // transaction counter
    qint64 JYHYE0 = 0;  // wallet balance after the purchase, fen
    QString DZQBZH;     // wallet account
    QString ZJHM00;     // holder's identity number
    QString SBKH00;     // social-security card number
    QString JYFJY0;     // verification text
    QString JYMXJL;     // transaction detail text; nothing fills it
    QString ZDJBH0;     // terminal document number: characters 31 to 42 of JYFJY0, trimmed
};

// The window's side of the wallet: the registration header it clears when a booking or a
// read (with its error shown) fails.
class IEWalletView {
public:
    virtual ~IEWalletView() = default;
    virtual void ClearRegistrationHeader() = 0;
};

// A journal file of the wallet could not be written.
class WalletJournalError : public std::runtime_error {
public:
    explicit WalletJournalError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The electronic wallet of the patient's social-security card at the doctor's desk: the
// balance read, the booking of a payment into the outpatient deposit, the purchase on the
// card with its ledger row SF_DZQBLS, the day's journal file and the recovery file of each
// payment.
//
// Money must never leave the card without a record. A payment is booked inside the
// caller's unit of work (the desk registration's): the deposit is booked, the card is
// charged, and at once, before anything else, the payment is written to its recovery file
// (EWalletDir "DZQBRC_" + day + "_" + document + "_0.txt"); then the ledger row and the
// day's journal follow, the caller commits and calls PaymentCommitted, which deletes the
// recovery file. When anything fails after the card took the money (the ledger row, the
// journal, the caller's commit) the work is rolled back, the recovery file stays, the
// payment goes to the error journal (XT_ERROR0, on the journal connection, so it survives
// the rollback) and the doctor is told to have it reversed.
//
// The card's holder enters the PIN at the terminal during the purchase, so the desk asks
// the card with no unit of work open (TakeFromCard, after a trial of the registration that
// was rolled back); the purchase is then "prepaid": the next PayFromWallet books exactly
// that amount, writes its ledger row and journal and does not ask the card again. Until
// PaymentCommitted or a report for reversal ends it, the prepaid payment stays pending.
class EWallet {
public:
    // db: the working session; journal: the autocommit connection of the error rows.
    // The visit's state holds the wallet's fields: the balance read from the card in yuan
    // and in fen (FWalletBalance, FWalletCents), and the deposit payment the wallet's money
    // was booked as (FChargeDocNo).
    EWallet(DbSession& db, DbSession& journal, IMessageBoxes& boxes, IEWalletView& view, VisitContext& visit);

    // Reads the wallet's balance from the card (SBK_YKT_ICGETINFO with HospitalID and 2)
    // into FWalletCents and FWalletBalance; both 0 when the read fails. A failed read with
    // ShowError 1 clears the registration header and shows the library's code and text
    // (caption "提示", error icon); with 0 it simply counts as an empty wallet. A library
    // that cannot be loaded counts as a failed read.
    bool ReadWalletCard(int ShowError);

    // Books Amount into the deposit of the patient through SP_SF_BRZHXX (paid by "电子钱包"
    // into "门诊预交金"); FChargeDocNo := the payment's document. A refusal rolls the work
    // back, clears the registration header and shows "电子钱包扣费操作失败!" with the
    // procedure's two messages; false. Nothing is committed.
    bool ChargeAccountFromWallet(Money Amount, DbId BRID00, UnitOfWork& work);

    // Takes Amount (rounded to whole fen) from the card (operation "0") at the booking's
    // time stamp ("YYYYMMDD" + "HH24:MI:SS", the colons dropped), writes the recovery file
    // and the ledger row (every value bound). A refusal by the card rolls the work back and
    // shows the library's code and text (caption "提示", error icon); a failure after the
    // card took the money is reported for reversal (see the class). False in both cases.
    // With a prepaid purchase pending the card is not asked again: Amount must be what it
    // paid (else the work is rolled back and the payment reported for reversal), and the
    // recovery file is written anew under the booking's document.
    bool WalletPurchase(const QString& Operation, const QString& TimeStamp, Money Amount, UnitOfWork& work);

    // The card's purchase alone, with no unit of work open (the holder may take his time
    // over the PIN): the money is taken and the recovery file written under the document
    // FChargeDocNo holds (the trial's booking, undone). A refusal shows the library's code
    // and text, a purchase that failed inside the library is kept for checking (as
    // WalletPurchase); false then, and nothing is pending.
    bool TakeFromCard(const QString& TimeStamp, Money Amount);
    // A card payment taken by TakeFromCard still waits for its booking.
    bool PaymentPending() const { return m_prepaid; }
    Money PendingAmount() const { return Money::fromFen(m_purchase.amountFen); }

    // The booking of Amount into the deposit (ChargeAccountFromWallet) and the booking's
    // time stamp (JFRQ00||JFSJ00) and amount read back from SF_BRJFB0.
    bool BookWalletPayment(Money Amount, DbId BRID00, UnitOfWork& work, QString& TimeStamp, Money& Booked);

    // Appends the last purchase's six journal lines to the day's file (EWalletDir "DZQB" +
    // day + ".txt") and, for operation "0", writes them as RecoveryFile. Throws
    // WalletJournalError when a file cannot be written.
    void WriteWalletJournal(const QString& Operation, const QString& Result, const QString& RecoveryFile);

    // The desk registration's wallet payment of Amount (what it took from the account):
    // the booking, its time stamp and amount from SF_BRJFB0, the purchase, the journal and
    // the recovery file. False when any step failed; the work is then rolled back and, if
    // the card was charged, the payment reported for reversal. The caller commits, then
    // calls PaymentCommitted (or PaymentNotCommitted when its commit fails).
    bool PayFromWallet(Money Amount, DbId BRID00, UnitOfWork& work);
    // The payment is committed: its recovery file goes.
    void PaymentCommitted();
    // The caller could not commit the work that holds the payment: reported for reversal.
    void PaymentNotCommitted(const QString& error);

    // EWalletDir + "DZQB" + today + ".txt" and EWalletDir + "DZQBRC_" + today + "_" +
    // FChargeDocNo + "_0.txt"; EWalletDir is used as it stands.
    QString DailyJournalFile() const;
    QString RecoveryFileName() const;
    // The recovery file of the payment in hand; empty when none is pending.
    const QString& PendingRecoveryFile() const { return m_recoveryFile; }

    // The six lines of the journal entry of the last purchase.
    QStringList JournalEntry(const QString& Operation, const QString& Result) const;
    const TPersonInfo& FWalletPerson() const { return m_person; }
    Money FWalletBalance() const;
    const WalletPurchaseAnswer& LastPurchase() const { return m_purchase; }

private:
    void detail(const QString& caption, const QString& msg, const QString& details);
    void showLibraryError(int code);
    void reportForReversal(const QString& error);
    bool cardPurchase(const QString& TimeStamp, Money Amount, UnitOfWork* work);
    void writeRecoveryFile();

    DbSession& m_db;
    DbSession& m_journal;
    IMessageBoxes& m_boxes;
    IEWalletView& m_view;
    VisitContext& m_visit;
    EncounterWindowState& m_state;
    QString m_cardInfo;
    TPersonInfo m_person;
    WalletPurchaseAnswer m_purchase;
    QString m_recoveryFile;
    bool m_prepaid = false;
};
