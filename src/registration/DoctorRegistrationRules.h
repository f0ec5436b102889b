#pragma once
#include "core/Money.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class DbSession;
class TStoredProc;

// The rules of "病人挂号处理" (TFrmYs_BRGHCL) without its window: what it reads to offer
// categories and find the doctor's session, the card patient and his registrations, the
// checks before the registration, the registration itself with its queue entry in one unit
// of work, and the call of the next waiting patient. Each step throws DbError unless it
// says otherwise; the window gathers the input, asks and shows.

// The doctor at the desk: the login's department, number and name.
struct DeskDoctor {
    int dept = 0;
    int doctor = 0;
    QString name;
};

// The card patient as the window shows him (vw_ys_brxxb0).
struct CardPatient {
    bool inpatient = false;    // ZYZT00 "1"
    bool elderly = false;      // SFYD00 "1", when the view has the column
    bool ownFeeClass = false;  // FBBH00 "1": the fee is previewed for him when the category changes
    QString name, sex, birth, feeClass, balance, available, recordNo;
};

// The registrations the patient already holds that the doctor is told of before a further
// one: the department shown, the dates and departments listed, and how many were paid.
struct HeldRegistrations {
    bool any = false;
    QString deptName;
    QString list;
    int paid = 0;
};

// What the doctor is asked about held registrations: nothing, a question with the
// registrations listed under it, or a stop without a question.
struct HeldQuestion {
    bool ask = false;
    bool stop = false;
    QString line1, line2;
};
// YS_GHSFTSYXGH: "M" asks only when none of them was paid ("已挂免费号:" and the
// department), "Y" always ("已有挂号:" and the list), "N" never; any other value stops.
HeldQuestion QuestionForHeld(const HeldRegistrations& held, const QString& mode, const QString& patientName);

// The patient's valid registrations as the large prompt lists them: number, category,
// date and time, operator, seeing date.
std::vector<QStringList> ValidRegistrationRows(DbSession& db, qint64 patient);

// What the registration hands SP_SF_BRGHXX besides the desk's doctor.
struct DoctorRegistrationInput {
    qint64 patient = 0;
    qint64 session = 0;  // the doctor's running session (GHHBID); 0 none
    QString category;    // the category's name
    QString priority;    // the priority's name
    bool elderly = false;
    QString recordNo, name, sex, birth, feeClass;
    Money fee, cash;
};
// The registration's outcome: the number, or the routine's user message on a refusal (empty
// after a database error).
struct DoctorRegistrationOutcome {
    bool done = false;
    QString number;
    QString userMessage;
};

class DoctorRegistrationRules {
public:
    // registration: the data module's SP_SF_BRGHXX component, whose parameters stay set
    // between calls as the program's one component.
    DoctorRegistrationRules(DbSession& db, TStoredProc& registration, DeskDoctor doctor);

    // A system parameter (XT_XTCS00), trimmed; the fallback when it has no row.
    QString SystemParameter(const char* name, const char* fallback);

    // The categories sf_ys_ghxz00 allows the doctor (no patient yet), name and code in code order.
    std::vector<std::pair<QString, QString>> CategoryChoices();
    // Today's session still running: the doctor's own, else the department's; with a
    // category only of that category. Its id and category code; none when there is none.
    struct RunningSession {
        qint64 id = 0;
        QString category;
    };
    std::optional<RunningSession> FindRunningSession(const std::optional<QString>& category);

    // The card patient; none for an unknown one.
    std::optional<CardPatient> ReadCardPatient(qint64 patient);
    // Whether the patient holds a valid registration in the department for this doctor or
    // none, of the session when there is one (with ownHospital, of the department's hospital).
    bool HasPreRegistration(qint64 patient, qint64 session, bool ownHospital);
    // The patient's registrations the doctor is told of (YS_BRJZSYXSYGXGHDKS,
    // YS_BRXXB0_QYJZHZ; with ownHospital those of the department's hospital).
    HeldRegistrations ReadHeldRegistrations(qint64 patient, bool ownHospital);
    // sf_ys_ghxz00 for the patient: throws its refusal as a DbError. A plain read.
    void CheckRegistrationLimit(qint64 patient);

    // SP_SF_BRGHXX for the doctor, and the new visit's queue entry closed as seen, in one
    // unit of work; a refusal or an error writes nothing. Never throws.
    DoctorRegistrationOutcome Register(const DoctorRegistrationInput& input);
    // The patient's balances after the registration: total and available.
    std::optional<std::pair<QString, QString>> ReadBalances(qint64 patient);
    // The next patient waiting for the doctor (HS_NLBSYXCL "Y": those of 80 or more first,
    // the oldest first) called through SP_YS_CZJZCL in a unit of its own; nothing when no
    // one waits. On an error it is rolled back and thrown.
    void CallNextPatient();

private:
    DbSession& m_db;
    TStoredProc& m_registration;
    DeskDoctor m_doctor;
};
