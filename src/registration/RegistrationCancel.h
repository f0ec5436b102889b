#pragma once
#include "db/StoredProc.h"

#include <QHash>
#include <QString>
#include <vector>

class DbSession;

// The rules of taking a registration back ("挂号退号") and of changing its category
// ("挂号修改"), without their windows: the lists, the checks before a cancel, the voids of
// the visit's unbilled orders and the call of SP_SF_BRGHXX_EDIT00.

// One registration of VW_SF_BRGH00, its columns by name (upper case) as trimmed text.
using ListedRegistration = QHash<QString, QString>;

// The list's filters; empty filters nothing. Dates "YYYYMMDD", inclusive.
struct RegistrationListFilter {
    bool cancelList = true;  // the cancel list; else the change list
    QString from, to;
    QString card, recordNo, regNo, name, sex;
    int employee = 0;
    // The change list: only the employee's own registrations (SF_GHXGSFBRCZ not "N").
    bool ownOnly = false;
};

std::vector<ListedRegistration> QueryRegistrations(DbSession& db, const RegistrationListFilter& f);

// The patient's card in force (IC_YHXX00.ZT0000 "1"), trimmed; empty when none.
QString GetPatientValidCardNo(DbSession& db, qint64 patient);

// The visit's cash total (sum of SF_JZB000.ZFJE00 of the registration's visit).
double RegistrationCashTotal(DbSession& db, const QString& regNo);
// What the registration's charge documents not yet reversed hold (SF_BRFY00.HJJE00).
double RegistrationChargedBefore(DbSession& db, const QString& regNo);

// Why the visit may not be cancelled: a drug dispensed and not returned, or a request
// charged and not reversed; empty when it may.
QString RegistrationCancelRefusal(DbSession& db, const QString& regNo);
// Unbilled requests (state "0"/"1", positive quantity) and unbilled prescriptions
// (positive total, state "0"/"4") of the visit.
int UnbilledRequestCount(DbSession& db, const QString& regNo);
int UnbilledPrescriptionCount(DbSession& db, const QString& regNo);

// Voids the visit's unbilled requests ("6") and prescriptions ("3") and marks the
// registration as asked to be cancelled (THBZ00 "1"), committed as one unit of work. With
// seenBy (a doctor's cancel request) only while the registration, read under its lock,
// is still seen (THBZ00 "2") by that doctor: otherwise nothing is written and the answer
// is why; empty when done.
QString VoidUnbilledAndRequestCancel(DbSession& db, const QString& regNo, int seenBy = 0);

// The values handed to SP_SF_BRGHXX_EDIT00.
struct RegistrationEdit {
    QString regNo, insuranceRegNo, recordNo, category, firstVisit /* "初诊"/"复诊" */;
    QString name, sex, birth /* YYYYMMDD */, feeClass, elderly /* "是"/"否" */, priority;
    QString slipNo = QStringLiteral("0"), insuranceClass;
    qint64 department = 0, doctor = 0;
    QString doctorName;
    double fee = 0;
    bool recordBook = false;
    QString kind;  // "0" cancel, "1" change
};

// The data module's component of the two detail windows.
TStoredProc NewRegistrationEditProc();

// What the procedure answered: empty message on success.
struct RegistrationEditResult {
    QString userMessage, systemMessage;
    bool ok() const { return userMessage.trimmed().isEmpty() && systemMessage.trimmed().isEmpty(); }
};

// Runs the procedure as one unit of work as the employee of the department: committed
// when it answers no message, rolled back otherwise. Throws DbError on a database error
// (the work then rolled back).
RegistrationEditResult RunRegistrationEdit(DbSession& db, TStoredProc& sp, const RegistrationEdit& e, int employee,
                                           const QString& employeeName, int department);

// The cash message after a change of a cash registration: the box's text and caption, or
// empty when the difference is at most 0.009 either way.
std::pair<QString, QString> CashDifferenceMessage(double before, double after);
