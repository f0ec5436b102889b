#pragma once
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

class DbSession;
struct RegistrationParams;

// The rules of the registration transfer ("转挂号") without its window: the move itself and
// the category the nurses' pre-registrations need, with the lists the window offers.

// What the doctor chose in the transfer window; a number of 0 is no choice.
struct TransferTarget {
    qint64 dept = 0;
    QString deptName;
    qint64 doctor = 0;
    QString doctorName;
};

// The registration being moved: its visit and patient as the opener names them, and the
// category and number of the open visit (CurGhxx).
struct TransferredRegistration {
    QString GHID00;
    QString BRID00;
    QString BRXM00;
    QString GHH000;
    QString GHLBMC;
};

struct TransferOutcome {
    bool done = false;
    bool keepsDoctor = false;
    // A refusal shown to the doctor; the window stays open.
    QString refusal;
    bool focusDoctor = false;
    // The registration has no record page of another doctor: the visit's doctor becomes
    // the one at the desk.
    bool ownedByDesk = false;
};

// The confirm of the transfer window without the window: checks, then the registration
// row and its queue entry moved in one unit of work, every value bound. The checks read
// the registration settings they are handed (the process's WsParams in the program). A
// database error is thrown (DbError) with nothing written.
TransferOutcome TransferRegistration(DbSession& db, const RegistrationParams& params,
                                     const TransferredRegistration& reg, const TransferTarget& target,
                                     bool departmentLocked);

// The pre-registration category (-99999 "预挂号") the nurses' registrations need, written
// once per installation while registrations follow the schedule (YS_HSZYGH "Y"); a failure
// is told ("插入预挂号失败,门诊护士不能挂号: " and the error) and written nothing.
void EnsurePreRegistrationCategory(DbSession& db, const RegistrationParams& params);

// An emergency registration ("急诊"), which the transfer keeps in its department when the
// parameter says so.
bool IsEmergencyCategory(const QString& category);

// The departments and doctors the window offers: name and number, in the lists' order.
std::vector<std::pair<QString, QVariant>> TransferDepartments(DbSession& db);
std::vector<std::pair<QString, QVariant>> TransferDoctors(DbSession& db);
