#pragma once
#include "db/DbId.h"
#include "db/DbSession.h"
#include "core/Money.h"

#include <QString>
#include <functional>

// Checks the encounter and registration windows make before a doctor prescribes,
// registers or charges: pharmacy stock, the patient's card and account, the blacklist,
// a cardiovascular registration still due, and the registration fee. Every typed value
// is bound. Database errors reach the caller unless a routine says otherwise.

// The card a ReadCardWithAccount or CheckAccountCard looked at: the card and inner number
// as read, and the card's patient (IC_YHXX00.BRID00; none until the card is found).
struct AccountCard {
    QString CardNo;
    QString InnerNo;
    DbId PatientId;
};

// Whether pharmacy YFBMBH holds Quantity (in package units of Factor) of the drug; true
// also when the pharmacy has no stock row for it. A quantity or factor that is not a
// number is refused by the database (DbError).
bool StockEnough(DbSession& db, const QString& YPNM00, const QString& quantity, const QString& factor,
                 const QString& YFBMBH);
// The same for one batch SCPH00 at the unit price Amount / Factor × the drug's K2J000
// (cents rounded half to even); false when there is no such batch at that price.
bool BatchStockEnough(DbSession& db, const QString& YPNM00, const QString& quantity, const QString& factor,
                      const QString& YFBMBH, const QString& amount, const QString& SCPH00);

// Reads a card through the card reading's ReadCardNo and checks it against IC_YHXX00 and
// the patient's outpatient account. Answers the card number, or empty when the card is
// refused; every refusal has told the user why. The card looked at goes to card when
// given (empty after a failed read). Never throws.
QString ReadCardWithAccount(DbSession& db, const QString& mode, AccountCard* card = nullptr);
// The same through another reader (true when a card was read, with its number and inner
// number).
using CardNoReader = std::function<bool(const QString& mode, QString& cardNo, QString& innerNo)>;
QString ReadCardWithAccount(DbSession& db, const QString& mode, const CardNoReader& reader,
                            AccountCard* card = nullptr);
// Steps after the read: the card CardNo/InnerNo checked as above; its patient goes to
// card's PatientId when given.
QString CheckAccountCard(DbSession& db, const QString& cardNo, const QString& innerNo, AccountCard* card = nullptr);

// The outpatient account's balance ZYE000 as text; "0" for a blank patient id or no row.
QString GetAccountBalance(DbSession& db, const QString& BRID00);
// Adds Amount to the account's TYJE00; the caller's unit of work commits.
void AddAccountTYJE(DbSession& db, Money amount, DbId BRID00);
// True for a patient not on the blacklist; for a blacklisted one the user is asked
// whether to go on (no question when the dictionary holds no prompt text).
bool ConfirmBlacklistPatient(DbSession& db, const QString& BRID00, const QString& name);
// Whether the visit still needs its cardiovascular registration (WsParams.YS_SFXNXGJBDJ
// "Y" and VW_YS_XXGBRDJ answers DJID00 0).
bool NeedCardioReport(DbSession& db, const QString& GHID00);

// The registration fee through the data module's SP_YS_GHF000 (frmDB->DBHis): Total the
// whole fee, Cash the part paid in cash. CalcRegFeeCharged asks for the fee charged
// through the account. The call is a unit of work (a part of the caller's when one is
// open); on an error it is rolled back first, then ShowDBError with the caption
// "计算病人的挂号费", false; inside a caller's unit the DbError goes to the caller instead
// (no box while the caller's rows are held). A patient id of none goes in as NULL (no patient).
bool CalcRegFee(const QString& category, const QString& patientCategory, const QString& privilege,
                const QString& reason, int department, DbId patientId, Money& total, Money& cash, int doctor = 0,
                DbId scheduleId = DbId(0));
bool CalcRegFeeCharged(const QString& category, const QString& patientCategory, const QString& privilege,
                       const QString& reason, int department, DbId patientId, Money& total, Money& cash, int doctor = 0,
                       DbId scheduleId = DbId(0));
