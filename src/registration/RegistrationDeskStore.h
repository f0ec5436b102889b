#pragma once
#include "db/DbId.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <utility>
#include <vector>

class DbSession;

// The reads and writes of the registration window (TfrmYs_gh) and the queue's walk-in
// window that are no rule of their own: the categories and priorities it offers, the
// patient's flags, the earlier visits it browses, and the complaint row it writes under
// the reserved visit. Each takes the session the window was handed; each throws DbError.

// Registrations the patient holds that were not returned (THBZ00 other than "0"), the
// queue's own category -99999 aside: the first-visit rule's count.
int CountPatientRegistrations(DbSession& db, DbId patient);
// Hours since the patient's last registration, one decimal; empty without one.
std::optional<double> HoursSinceLastRegistration(DbSession& db, DbId patient);
// The categories sf_ys_ghxz00 allows the doctor for the patient, as its comma list. The
// routine refuses a patient with a DbError whose text is its message.
QString AllowedRegistrationCategories(DbSession& db, int department, int doctor, const QVariant& patient);
// The valid categories among codes (BM_GHLBB0), the queue's own aside: name and code in
// code order.
std::vector<std::pair<QString, QString>> ReadRegistrationCategories(DbSession& db, const QStringList& codes);
// The category a walk-in registration starts with: that of the doctor's schedule of now in
// the department, else the doctor's default category (BM_YGBM00.MRGHLB).
QString WalkInDefaultCategory(DbSession& db, int department, int doctor);
// The priorities (BM_HZLB00): name and code in code order.
std::vector<std::pair<QString, QString>> ReadPriorities(DbSession& db);

// The patient's flags the window shows: elderly privilege (SFYD00), card kind (GRSFEN)
// and region (BRDYFW). found is false for an unknown patient.
struct PatientDeskFlags {
    bool found = false;
    QString elderly, cardKind, region;
};
PatientDeskFlags ReadPatientDeskFlags(DbSession& db, DbId patient);
// The patient's region, committed at once in a unit of its own.
void WritePatientRegion(DbSession& db, DbId patient, const QString& region);

// Whether the patient has a visit with a record (YS_BRBQB0) before (earlier) or after
// the visit id from, that visit itself aside.
bool HasRecordedVisit(DbSession& db, DbId patient, DbId from, bool earlier);
// That visit nearest to from; none without one.
DbId AdjacentRecordedVisit(DbSession& db, DbId patient, DbId from, bool earlier);
// The patient's last visit with a record; none (0) without one.
DbId LastRecordedVisit(DbSession& db, DbId patient);
// Whether the doctor saw the visit (SF_BRXXB0.JZYS00).
bool VisitSeenBy(DbSession& db, DbId ghid, int doctor);
// The onset date and the complaint of a visit's last record; empty without one.
struct VisitOnset {
    QDate onset;  // invalid when none is stored
    QString complaint;
};
std::optional<VisitOnset> ReadVisitOnset(DbSession& db, DbId ghid);

// SF_YS_XSTSBZXX: the special diseases registered for the patient, as the text to tell.
QString SpecialDiseaseText(DbSession& db, DbId patient);
// The names a list of the general dictionary (BM_TYZD00) holds, valid ones only.
QStringList GeneralDictionaryNames(DbSession& db, const QString& list);
// Whether an infectious diagnosis among codes has no report card of the patient's within
// the window: every card (a disease reported once only), the last 365 days' or this year's.
enum class ReportWindow { AnyTime, LastYear, ThisYear };
bool InfectiousUnreported(DbSession& db, const QStringList& codes, DbId patient, ReportWindow window);

// SP_YS_GHXZTS: whether the doctor may register the patient in the department. result 1
// warns, 2 refuses, with the routine's message.
struct Admission {
    int result = 0;
    QString message;
};
Admission RunAdmissionRule(DbSession& db, int department, int doctor, DbId patient);
// SF_YS_GHZDXZ: the category's diagnosis restriction on the visit's written diagnoses: a
// code ("1" warn, "2" refuse, "3" ask) followed by the text, or empty.
QString DiagnosisRestriction(DbSession& db, const QString& category, int doctor, DbId ghid);

// The complaint row (YS_BRBQB0) of a reserved visit, inside the caller's unit of work.
struct ComplaintRow {
    DbId ghid;
    QString ghh, complaint, doctorName, onset;  // onset "YYYYMMDD" or empty
    int doctor = 0;
};
void InsertComplaintRow(DbSession& db, const ComplaintRow& row);
// Marks the visit's record reported (YQBGBZ "1") where a card names the visit, or the
// doctor wrote one for the patient today under a visit id no registration carries (a card
// written from the window before the registration existed). Inside the caller's unit.
void MarkReportedIfCarded(DbSession& db, DbId ghid, DbId patient, int doctor);

// The hospital's preparations (VW_YS_BYZJYPDDYZD) that suit the visit's diagnoses, when the
// hospital (its id between slashes in YS_TZDDYZJYYID) tells them: code, name and size.
std::vector<QStringList> PreparationsForDiagnoses(DbSession& db, const QString& ghid, const QString& hospitalId);
// The registrations the picker of valid registrations offers, read by the opener's
// statement with its values bound in order: each row by its columns' lower-case names.
QList<QVariantMap> ReadOfferedRegistrations(DbSession& db, const QString& sql, const QVariantList& values);
