#pragma once
#include "db/DbResult.h"

#include <QString>
#include <optional>

class DbSession;

// The rules of an outpatient doctor's request that a patient be admitted to a ward
// (YS_BRZYSQ), apart from the window that asks for them.

// The parameters that shape the checks, read once per check so a changed parameter
// counts at once.
struct AdmissionRules {
    bool RegistrationRequired = true;  // YS_MYGHHSFRYSQ "N": only a patient with a valid registration
    bool CardHolderMustSwipe = true;   // YS_ZYSQSFXYDK: a card holder is identified by his card
    bool ExtraBedsOffered = true;      // YS_ZYSQSSFKYXZJCCW not "N": beds of kind "1" may be chosen
    bool DepartmentRequired = false;   // YS_ZYSQKSBNWK "Y"
    bool DiagnosisRequired = false;    // YS_ZYSQZDSFBT "Y"
    static AdmissionRules Current();
};

// The condition that leaves beds of kind "1" out where they may not be chosen ("" when
// they may); it begins with " and ".
QString ExtraBedCondition(const AdmissionRules& rules);

// The wards in use (BM_BMBM00 of kind "9"), number and name by number: those of the
// hospital when ofHospital, else those of the other hospitals.
DbResult ReadWards(DbSession& db, const QString& hospital, bool ofHospital);

// The free beds (VW_YS_BQCW) of a ward, of every ward when ward is empty, under the bed
// condition of the rules: by ward name, bed grade and bed number.
DbResult ReadEmptyBeds(DbSession& db, const QString& ward, const AdmissionRules& rules);

// The departments of a ward that have beds to request (VW_YS_BQCW_ZYSQ under the bed
// condition of the rules): ward, department number and name, by department number.
DbResult ReadWardDepartments(DbSession& db, int ward, const AdmissionRules& rules);

// The outcome of the record-number check: the patient the request is for, or the warning.
struct AdmissionPatient {
    enum Refusal { None, Unknown, InHospital, NoRegistration, CardHolder };
    Refusal Refused = None;
    qint64 PatientId = 0;
    QString RecordNo;
    QString Name;
    QString Warning;  // empty when the patient may be requested
    bool ok() const { return Warning.isEmpty(); }
};

// The patient of a record number. Applying: a patient with a valid card found by record
// number (not by card) is refused where the card rules ask it; hasCard answers whether
// the patient holds a valid card.
AdmissionPatient CheckAdmissionPatient(DbSession& db, const QString& recordNo, bool applying, bool byCard,
                                       const AdmissionRules& rules, bool (*hasCard)(const QString& patientId));

// The record number of a valid registration, none when the registration is unknown or no
// longer valid.
std::optional<QString> RecordNoOfRegistration(DbSession& db, const QString& registrationNo);
// The record number of a patient id, none when there is no such patient.
std::optional<QString> RecordNoOfPatient(DbSession& db, const QString& patientId);

// The latest request of the patient the ward has not received, up to today: the text of
// the question whether to replace it; none without one.
std::optional<QString> PendingAdmissionQuestion(DbSession& db, qint64 patientId, const QString& patientName);

// A pending request of anybody already names this bed.
bool BedAlreadyRequested(DbSession& db, const QString& bed);

struct AdmissionRequest {
    QString Id;  // empty for a new request
    qint64 PatientId = 0;
    int DeptNo = 0;  // the requesting department and doctor
    int EmpNo = 0;
    int Ward = 0;
    int Department = 0;  // 0 none
    QString Bed;
    QString Diagnosis;
    QString DiseaseCode;
};

// A new request, replacing the patient's pending ones up to today, in one unit of work.
// Empty on success (Id then holds the new id), else the warning to show after the rollback.
QString ApplyAdmission(DbSession& db, AdmissionRequest& request, const QString& patientName);
// A listed request changed; only a request the ward has not received yet. Empty on success.
QString ModifyAdmission(DbSession& db, const AdmissionRequest& request);
// Deletes a request the ward has not received yet. Empty on success.
QString DeleteAdmission(DbSession& db, const QString& id);

// The doctor's pending requests of the department, latest first, with the bed's details
// where the bed is still free.
DbResult LoadAdmissionList(DbSession& db, int deptNo, int empNo);
