#pragma once
#include "db/DbResult.h"
#include "reports/StatGrid.h"

#include <QDate>
#include <QList>
#include <optional>

class DbSession;

// "疾病诊断查询" (the outpatient and ward diagnoses of a range, for the hospital, the login
// department or the logged-in doctor) and "住院病人诊断详细信息" (the ward's diagnoses of
// stays admitted or discharged in a range).

// The hospital whose query reads the visit's department and doctor instead of the
// diagnosing ones, and which asks for a doctor before a search for the diagnosis "?".
inline constexpr const char* kDiagnosisByVisitHospital = "市中医院";

struct DiagnosisQueryFilter {
    QDate from, to;
    QString diagnosis;             // a picked disease name; empty: any
    std::optional<qint64> dept;    // a picked department
    std::optional<qint64> doctor;  // a picked doctor
    QString patient;               // the name typed; blank: any
    QString kind;                  // "西医诊断", "中医诊断"; else any
    QString system;                // "门诊", "住院"; else both
    QString visit;                 // "初诊", "复诊"; else both
    QString region;                // "区域内", "区域外"; else both
    QList<int> methods;            // checked diagnosis methods, indexes 0 and 1
    QList<int> plans;              // checked treatment plans, indexes 0 to 4
    bool byVisit = false;          // the visit's department and doctor columns
};

// The conditions after "where": the date part (a diagnosis without date counts by its
// visit or admission date) and the filters in their order.
SqlStatement DiagnosisConditions(const DiagnosisQueryFilter& q);
SqlStatement DiagnosisListStatement(const DiagnosisQueryFilter& q);
// The patients of a list read by DiagnosisListStatement: its distinct registration and
// inpatient numbers (GHH000), an empty one counted, none not. Counted from the rows
// already read, as a second statement would read the whole range again.
int DiagnosisPatientCount(DbResult rows);

struct InpatientDiagnosisQuery {
    QDate from, to;
    bool byAdmission = true;  // "入院日期：", else "出院日期："
    QString diagnosis;
    std::optional<qint64> dept, doctor;
    QString patient, kind, region;
};
SqlStatement InpatientDiagnosisStatement(const InpatientDiagnosisQuery& q);

// Toggles the report flag of one diagnosis and commits: "2" and "0" become "1", "1"
// becomes "0" (a flag never set counts as "0"). An outpatient diagnosis is found by its
// registration number, a ward one by its stay id, each with the diagnosis text. Returns
// the text the grid shows for the new flag ("是" or "否"), empty when no row matched.
QString ToggleDiagnosisReportFlag(DbSession& db, bool outpatient, const QString& key, const QString& diagnosis);
