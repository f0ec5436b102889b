#pragma once
#include "reports/WorkloadColumns.h"
#include "reports/WorkloadRules.h"

class DbSession;

// What the window's ticks and boxes ask of the statements, whatever the scope; a scope reads
// the choices it offers and leaves the others.
struct WorkloadChoices {
    bool daily = false;     // 每日明细
    bool second = false;    // "挂号": the registering department, or a department's seeing doctor
    bool category = false;  // 挂号类别
    GzlItemKind kind = GzlItemKind::ChargeItem;
    bool byExecuting = false;
    bool showDept = false;
    bool drugFees = false;        // the doctor's 药品费 tick
    bool orderingDoctor = false;  // the department's 开单医生 tick
    FeeClassChoice feeClass;      // the hospital's fee class and insurance category
};

// What the three workload windows do differently, one row a scope: the statement of each
// grid, the drill-downs, the report flags and the print rules. The window asks its row; a
// change to what one scope counts is a change to its row here.
struct WorkloadScopeRow {
    WorkloadScope scope;
    // "挂号" and the field of its second grouping column.
    SqlStatement (*registrations)(const GzlScope&, const WorkloadChoices&);
    const char* secondColumn;
    // "收费项目" / "收入统计", and whether the fee summary follows in the status bar.
    SqlStatement (*charges)(const GzlScope&, const WorkloadChoices&);
    bool feeSummary;
    // Whether the print buttons follow the rows a run gave (the department's follow the page).
    bool printFollowsRows;
    // "明细查询": the visits, and the planner settings they are read with (nullptr: none).
    SqlStatement (*visits)(const GzlScope&, const GzlVisitFilter&);
    TPlanSettings (*visitPlan)(const GzlScope&);
    // The charge documents: of the whole range at once (the department), or of the visit
    // chosen (the hospital); nullptr when the lines hang on the visit itself (the doctor).
    SqlStatement (*rangeDocuments)(const GzlScope&);
    SqlStatement (*visitDocuments)(const GzlScope&, const QVariant& ghid);
    // The lines of the visit (the doctor) or of the document chosen (the others).
    SqlStatement (*visitLines)(const GzlScope&, const QVariant& ghid);
    SqlStatement (*documentLines)(const GzlScope&, const QVariant& djh);
    // The report flags of the range marked before the visits are listed (nullptr: not
    // marked), and reset by the print of the visits.
    void (*refreshReportFlags)(DbSession&, const GzlScope&);
    void (*resetReportFlags)(DbSession&, const GzlScope&, const GzlVisitFilter&);
    // The "检查费" drill-down of an invoice-category row.
    SqlStatement (*examFees)(const GzlScope&, bool byExecuting, const QString& dept);
    // "次均费用": the run inside the caller's unit, and whether its rows name the doctor.
    qint64 (*averageCostRun)(DbSession&, const GzlScope&, bool showDept, bool byInsuranceCentre);
    bool averageCostByDoctor;
};

const WorkloadScopeRow& WorkloadScopeRules(WorkloadScope scope);
