#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

class DbSession;

// What the detail window of a registration cancel ("挂号退号") or change ("挂号修改")
// reads besides the registration itself: the fees of a category, the additional fees,
// the record book, the charge the registration holds and the zero-fee rule. Values are
// bound; amounts are rounded to the fen where they are shown.

// The record book's price: SFJE00 of the BM_YYSFXM item "病历工本费" (0 when none).
double RecordBookPrice(DbSession& db);

// The charge documents the registration holds and has not had reversed: their total, the
// first of them (0 when none) and whether that one carries the record-book line.
struct RegistrationCharge {
    double chargedBefore = 0;
    qint64 firstDocument = 0;
    bool recordBook = false;
};
RegistrationCharge ReadRegistrationCharge(DbSession& db, const QString& regNo);

// The fee of a category by name (the preferential fee for the elderly, "是"): 0 when the
// category has no fee row; found tells whether it had one.
double CategoryFee(DbSession& db, const QString& category, const QString& elderly, bool* found = nullptr);

// The additional fees of a first-visit kind ("初诊"/"复诊"), category and department (0:
// none known): their sum and the text "item:0.00元;" per fee. With fallback, a department
// without rows of its own takes the rows of no department.
struct AdditionalFees {
    double sum = 0;
    QString text;
};
AdditionalFees ReadAdditionalFees(DbSession& db, const QString& firstVisit, const QString& category, qint64 department,
                                  bool fallback);

// The waiting categories ("普通" …) in table order.
QStringList PriorityItems(DbSession& db);

// The categories the doctor may change a registration to (sf_ys_ghxz00), name and code.
std::vector<std::pair<QString, qint64>> ChangeCategoryChoices(DbSession& db, int department, int employee,
                                                              qint64 patient);

// The zero-fee rule: a registration that cost nothing may not take a fee. The change
// always refuses; the cancel refuses unless the parameters let the patient's fee class
// take one (SF_SFCGHSFDCZL, YS_SFGHFZLXM with items of the category in BM_GHFXM0,
// YS_GHFZCFZLXMDCFB). True when refused.
bool ZeroFeeRefused(DbSession& db, bool cancel, double chargedBefore, double newTotal, const QString& feeClassName,
                    const QString& category);
inline const char* const ZeroFeeRefusalText =
    "非法操作:原挂号费用为零的,变动后的新挂号费只能也为零!\n\r请重新输入正确数据!";

// The first registration day the change list shows: today less the days of the GHYXTS
// row when SF_PARAMS_GHYXTS is not "N"; no GHYXTS row gives today, one that is no whole
// number throws DbError.
QDate ChangeListStartDate(DbSession& db, const QDate& today);

// The patient's row the detail window shows beside the registration.
struct RegistrationPatient {
    // The patient table keeps no kind of identity document: the window shows "身份证".
    QString insuranceClass, idNo, nation, occupation, employer, address;
};
RegistrationPatient LoadRegistrationPatient(DbSession& db, qint64 patient);

// The registering operator of the registration (0 when there is none).
qint64 RegistrationOperator(DbSession& db, const QString& regNo);

// The patient a chip card (IC_YHXX00.ICKH00) belongs to; invalid when no card has the number.
QVariant CardHolder(DbSession& db, const QString& cardNo);
// The freeze flag (SFDJ00) of the patient's own account ("0" valid); none without an account.
std::optional<QString> AccountFreezeFlag(DbSession& db, const QVariant& patient);
// The patient's record number and first valid card number, trimmed; empty without them.
QString PatientRecordNumber(DbSession& db, qint64 patient);
QString PatientFirstValidCard(DbSession& db, qint64 patient);

// "YYYYMMDD" to a date; blank gives today (the server's).
QDate YmdTextToDate(const QString& text);

// A money amount as the windows show it: "0.00".
QString MoneyText(double v);
