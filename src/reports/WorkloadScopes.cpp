#include "reports/WorkloadScopes.h"

namespace {

const TWorkloadScopeRules kDoctor{
    TWorkloadScope::Doctor,
    [](const TGzlScope& s, const TWorkloadChoices& c) {
        return GzlRegistrationStatement(s, c.daily, c.second, c.category);
    },
    "BMMC00",
    [](const TGzlScope& s, const TWorkloadChoices& c) {
        return GzlItemStatement(s, c.kind, c.byExecuting, c.daily, c.showDept, c.drugFees);
    },
    true,
    true,
    GzlVisitStatement,
    nullptr,
    nullptr,
    nullptr,
    GzlVisitLinesStatement,
    nullptr,
    GzlRefreshReportFlags,
    GzlResetReportFlags,
    GzlExamFeeStatement,
    [](DbSession& db, const TGzlScope& s, bool showDept, bool byCentre) {
        return GzlAverageCostRun(db, s, showDept, byCentre, s.doctor, s.dept);
    },
    false,
};

const TWorkloadScopeRules kDepartment{
    TWorkloadScope::Department,
    [](const TGzlScope& s, const TWorkloadChoices& c) {
        return KsgzlRegistrationStatement(s, c.daily, c.second, c.category);
    },
    "ZWXM00",
    [](const TGzlScope& s, const TWorkloadChoices& c) {
        return KsgzlIncomeStatement(s, c.kind, c.byExecuting, c.daily, c.showDept, c.orderingDoctor);
    },
    false,
    false,
    KsgzlVisitStatement,
    nullptr,
    KsgzlDocumentStatement,
    nullptr,
    nullptr,
    KsgzlDocumentLinesStatement,
    nullptr,
    KsgzlResetReportFlags,
    QygzlExamFeeStatement,
    [](DbSession& db, const TGzlScope& s, bool showDept, bool byCentre) {
        return GzlAverageCostRun(db, s, showDept, byCentre, -1, s.dept, 1);
    },
    true,
};

const TWorkloadScopeRules kHospital{
    TWorkloadScope::Hospital,
    [](const TGzlScope& s, const TWorkloadChoices& c) {
        return QygzlRegistrationStatement(s, c.daily, c.second, c.category);
    },
    "BMMC00",
    [](const TGzlScope& s, const TWorkloadChoices& c) {
        return QygzlItemStatement(s, c.kind, c.byExecuting, c.daily, c.showDept, c.feeClass);
    },
    true,
    true,
    QygzlVisitStatement,
    QygzlVisitPlan,
    nullptr,
    QygzlDocumentStatement,
    nullptr,
    QygzlDocumentLinesStatement,
    QygzlRefreshReportFlags,
    QygzlResetReportFlags,
    QygzlExamFeeStatement,
    [](DbSession& db, const TGzlScope& s, bool showDept, bool byCentre) {
        return GzlAverageCostRun(db, s, showDept, byCentre, -1, 0, 2);
    },
    true,
};

}  // namespace

const TWorkloadScopeRules& WorkloadScopeRules(TWorkloadScope scope)
{
    switch (scope) {
    case TWorkloadScope::Doctor:
        return kDoctor;
    case TWorkloadScope::Department:
        return kDepartment;
    case TWorkloadScope::Hospital:
        break;
    }
    return kHospital;
}
