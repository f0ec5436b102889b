#pragma once
#include "db/SqlRoutines.h"
#include "db/SqlStatement.h"
#include "common/VisitRecords.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class DbSession;

// The rules of the outpatient history windows that need no screen: the statements of the
// visit lists, the patient look-ups, the patient line and the fillers of the search
// panel's boxes. Every searched value is bound; the scope of a list is decided here.

// The five windows of the family; they differ only where the member says so.
enum class HistoryMember {
    Dept,      // TfrmYS_Bscx, the department's history (the head of the family)
    Hospital,  // TfrmYS_QYBscx, the whole hospital's
    Doctor,    // TfrmYS_BYSBscx, this doctor's
    Export,    // TfrmYS_MZBLDC, the history with the record export
    Patient,   // TfrmYs_Bscx_gr, the history of the patient open in the encounter window
};

// The program's name under which the windows' grid layouts are kept.
inline constexpr const char* kHistorySystemName = "门诊医生工作站分系统";

// The scopes of the head's list.
inline constexpr const char* kScopeHospital = "全院病史查询";
inline constexpr const char* kScopeDepartment = "科室病史查询";
inline constexpr const char* kScopeDoctor = "本医生病史查询";

// What the search panel asks of the visit list. "全部" in a box is the code "0".
struct VisitFilter {
    QString QueryMode;            // the head's scope (kScope…)
    bool HospitalFilter = false;  // WsParams.YS_SFFYCXTJ "Y"
    QString HospitalId;
    QString FeeClass;
    QString InsuranceClass;
    QString PatientId = QStringLiteral("-1");
    bool RegDates = true;
    QDate RegFrom, RegTo;
    QString Name;
    QString Diagnosis;
    bool OnsetDates = false;
    QDate OnsetFrom, OnsetTo;
    bool SkipFreeNumbers = false;  // "过滤免费号及空诊断" ticked and the parameter is not "N"
    QString FreeNumberClasses;     // WsParams.YS_BRCXGLGHLB
    bool OwnVisitsOnly = true;     // "只显示本医师的挂号" (the export window's list)
    QString DoctorId;              // the hospital window's chosen doctor (YGBH00), empty for any
    int EmpNo = 0;                 // the logged-in doctor
    int DeptNo = 0;                // the login department
};

// The visit list of a member: its select list, " from vw_ys_brjbdj where 1=1 ", one
// condition per filter that holds and the order. The one-patient window lists its
// patient's visits from vw_ys_ghh000, newest first.
SqlStatement VisitListStatement(HistoryMember member, const VisitFilter& filter);
// The planner's settings the visit list is read with (ReadWithPlanSettings): for a range of
// registration days up to two months, each visit's patient looked up by key; none
// otherwise.
TPlanSettings VisitListPlan(HistoryMember member, const VisitFilter& filter);
// All visits of a patient for the other-visits list, newest registration number first
// (this doctor's window: newest visit time first).
SqlStatement PatientVisitsStatement(HistoryMember member, const QString& patientId);
// The orders of a visit (the one-patient window's second list).
SqlStatement VisitOrdersStatement(const QVariant& visitId);

// The registration classes of WsParams.YS_BRCXGLGHLB, the free registrations left out of
// the lists: the numbers of the comma-separated value (quotes and blanks around them
// dropped); entries that are no number are not classes and are skipped.
QStringList FreeRegistrationClasses(const QString& parameter);
// A text for LIKE that matches itself anywhere: its wildcards escaped, "%" around it.
QString ContainsPattern(const QString& text);

// ---- the patient --------------------------------------------------------------------------

// The patient row of VW_YS_BRXXB0 as the patient line shows it.
struct HistoryPatientRow {
    t_Brxx Brxx;
    QString BRLXDZ;  // the contact address, which the patient record does not keep
};

// The patient of a registration number (SF_BRXXB0), of a record number (BM_BRXXB0, never
// the number "0"); nothing when there is none. Database errors reach the caller.
std::optional<QString> PatientOfRegistration(DbSession& db, const QString& regNo);
std::optional<QString> PatientOfRecordNo(DbSession& db, const QString& recordNo);
// The patient's row of VW_YS_BRXXB0, by id or (the export window) by record number.
std::optional<HistoryPatientRow> ReadHistoryPatient(DbSession& db, const QString& patientId);
std::optional<HistoryPatientRow> ReadHistoryPatientByRecordNo(DbSession& db, const QString& recordNo);

// The patient line: "姓名:" name " 性别:" sex " 年龄:" age (the hospital window then
// "  职业:" and the blood type field), " 医保:" the insurance name for fee class "3", else
// " 费别:" the fee class name; a second line with the home address and phone; a third with
// the contact address when there is one (not in the export window). The one-patient window
// shows the first line only.
QString PatientLineText(const HistoryPatientRow& row, HistoryMember member);

// ---- the boxes of the search panel ---------------------------------------------------------

// Name and code pairs, "全部" with the code "0" first: the hospitals (short names of
// XT_YYXX00), the fee classes (BM_BRFBB0) and the insurance classes of a fee class
// (IC_YBBRLB).
QList<QPair<QString, QString>> HospitalChoices(DbSession& db);
QList<QPair<QString, QString>> FeeClassChoices(DbSession& db);
QList<QPair<QString, QString>> InsuranceClassChoices(DbSession& db, const QString& feeClass);

// ---- the patient's card -------------------------------------------------------------------

// The message when a card names a patient that the patient view does not know.
inline constexpr const char* kUnknownCardText = "此卡记录不存在,检查是否把卡插反或非本院卡！";
inline constexpr const char* kUnknownRegNoText = "该挂号号不存在！";
inline constexpr const char* kUnknownRecordNoText = "该病历号病人不存在！";

// A database date text "YYYYMMDD".
QString HistoryDateText(const QDate& date);

// ---- the optometry tab -----------------------------------------------------------------------

// The patient's optometry prescriptions (vw_ys_ygcfdy), of the visit GHH000 unless
// allVisits, newest first.
SqlStatement OptometryListStatement(const QString& patientId, const QString& ghh000, bool allVisits);
// One optometry prescription (YS_YGCFB0 by YGLSH0): its columns' texts by their upper-case
// names, a null as the empty text; nothing when there is none. Database errors reach the caller.
std::optional<QHash<QString, QString>> ReadOptometryPrescription(DbSession& db, const QString& number);
