#pragma once
#include "db/DbResult.h"
#include "db/SqlStatement.h"
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

class DbSession;

// What the infectious-disease patient lists ask the database: the department list
// ("传染病病人信息浏览") and the hospital-wide list ("全院传染病病人信息浏览") read one of
// the report-card views by the filter panel's choices. Every typed or chosen value goes in
// as a bound parameter; only the view's name and the fixed conditions are text.

// The status choices (EcbSFDJ) by the value kept beside each item.
inline constexpr const char* StatusAll = "0";            // 全部
inline constexpr const char* StatusRegistered = "1";     // 已登记
inline constexpr const char* StatusUnregistered = "2";   // 未登记
inline constexpr const char* StatusNotInfectious = "3";  // 非传染病病人
inline constexpr const char* StatusEveryPatient = "4";   // 所有病人 (hospital list)

// The confirmation choices (EcmbSFQR) by index.
enum TConfirmChoice { ConfirmNo = 0, ConfirmYes = 1, ConfirmAll = 2 };

struct InfectiousFilter {
    bool hospital = false;
    QDate from;
    QDate to;
    QString registrationNo;  // EditGHH, as typed
    QString status = QString::fromLatin1(StatusAll);
    int confirm = ConfirmNo;
    // Hospital list: the report date TKRQ00 instead of the visit date JZRQ00.
    bool reportDate = false;
    // Hospital list: the chosen department, reporting doctor and confirmer (invalid: none).
    QVariant department;
    QVariant reporter;
    QVariant confirmer;
    // Department list: the login's department and employee.
    int loginDept = -1;
    int loginEmp = -1;
};

// The view a statement reads (WsParams.YS_YQBGBZSFKYXG, the status and the date type).
QString InfectiousListView(const InfectiousFilter& f, bool summary);
// The conditions after "where", their values in order.
SqlStatement InfectiousListConditions(const InfectiousFilter& f);
// The list, newest diagnosis first; the hospital list adds SFCZ00 (初诊/复诊) and BLFL00.
SqlStatement InfectiousListStatement(const InfectiousFilter& f);
// Reads the list (InfectiousListStatement) in a read of its own.
DbResult ReadInfectiousList(DbSession& db, const InfectiousFilter& f);
// The count per disease and one total row "合计" last.
SqlStatement InfectiousSummaryStatement(const InfectiousFilter& f);

// The hepatitis-B attached card (VW_YS_CBRFK0) of a report card DJID00.
DbResult ReadInfectiousAttachedCard(DbSession& db, const QString& cardId);

// A corrected diagnosis typed over the hospital list: the visit's registration number and
// the chosen disease's code and name.
struct DiagnosisCorrection {
    QString registrationNo;  // GHH000
    QString diseaseCode;     // XZZDID
    QString diseaseName;     // XZZDMC
};
// Writes the corrections to the visits' registration rows in one unit of work and commits;
// a refusal rolls them all back and reaches the caller as DbError.
void ApplyDiagnosisCorrections(DbSession& db, const std::vector<DiagnosisCorrection>& corrections);
