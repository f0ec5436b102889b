/*
 * Builds three constant rows of statement builders, routines and flags, one for each workload
 * scope, and hands out the row that matches a scope. The rows are filled by position, so an entry
 * has to stay in the order in which WorkloadScopeRow declares its fields. The lambdas pass on only
 * those of the shared choices that their statement takes. A null entry is a choice too: the window
 * tests several of them to decide which drill-down or flag step it runs.
 */
#include "reports/WorkloadScopes.h"

namespace {

const WorkloadScopeRow kDoctor{
    WorkloadScope::Doctor,
    [](const GzlScope& s, const WorkloadChoices& c) {
        return GzlRegistrationStatement(s, c.daily, c.second, c.category);
    },
    "BMMC00",
    [](const GzlScope& s, const WorkloadChoices& c) {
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
    [](DbSession& db, const GzlScope& s, bool showDept, bool byCentre) {
        return GzlAverageCostRun(db, s, showDept, byCentre, s.doctor, s.dept);
    },
    false,
};

const WorkloadScopeRow kDepartment{
    WorkloadScope::Department,
    [](const GzlScope& s, const WorkloadChoices& c) {
        return KsgzlRegistrationStatement(s, c.daily, c.second, c.category);
    },
    "ZWXM00",
    [](const GzlScope& s, const WorkloadChoices& c) {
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
    [](DbSession& db, const GzlScope& s, bool showDept, bool byCentre) {
        // The argument where the doctor's row passes his own number is -1 here, while the
        // department still comes from the scope; the hospital's row passes -1 and 0 for the two.
        return GzlAverageCostRun(db, s, showDept, byCentre, -1, s.dept, 1);
    },
    true,
};

const WorkloadScopeRow kHospital{
    WorkloadScope::Hospital,
    [](const GzlScope& s, const WorkloadChoices& c) {
        return QygzlRegistrationStatement(s, c.daily, c.second, c.category);
    },
    "BMMC00",
    [](const GzlScope& s, const WorkloadChoices& c) {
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
    [](DbSession& db, const GzlScope& s, bool showDept, bool byCentre) {
        return GzlAverageCostRun(db, s, showDept, byCentre, -1, 0, 2);
    },
    true,
};

}  // namespace

const WorkloadScopeRow& WorkloadScopeRules(WorkloadScope scope)
{
    switch (scope) {
    case WorkloadScope::Doctor:
        return kDoctor;
    case WorkloadScope::Department:
        return kDepartment;
    case WorkloadScope::Hospital:
        // The hospital leaves the switch for the final return, so a value outside the enumeration
        // gets the hospital's row as well and each path returns a valid reference.
        break;
    }
    return kHospital;
}
