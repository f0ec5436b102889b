#pragma once
#include "core/Money.h"
#include "db/SqlRoutines.h"
#include "reports/StatGrid.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class DbSession;

// The statements and figures of the doctor's workload statistics ("医师工作量统计"): the
// registrations of his visits, the charges he ordered or executed, the fee summary, his
// visits with their charge lines, the average cost per visit, and the report flags of his
// visits. Every value goes in bound; both dates are included.

struct GzlScope {
    QDate from, to;
    int doctor = -1;              // CurEmpNo
    int dept = -1;                // CurDeptNo
    bool hospitalFilter = false;  // WsParams.YS_SFFYCXTJ "Y"
    QString hospitalId;           // the branch-hospital box's code ("0" 全部)
    bool ownDeptOnly = false;     // "YS_YSSRTJKDKSSFWDLKS" "Y": ordering department = dept
};

// "挂号": the signed counts of VW_SF_GHLSXX of the doctor's visits, grouped by the sign and
// the ticked columns (date, registering department, category); no box ticked, one total.
SqlStatement GzlRegistrationStatement(const GzlScope& s, bool daily, bool dept, bool category);

enum class GzlItemKind { ChargeItem, InvoiceItem, TreatmentItem };
// "收费项目" step 1: the doctor's charge lines by charge item, invoice category or treatment
// item, as ordering (KDYS00) or executing (ZXYS00) doctor; drugFees false leaves out every
// line of code 9999999990 and above.
SqlStatement GzlItemStatement(const GzlScope& s, GzlItemKind kind, bool byExecuting, bool daily, bool showDept,
                              bool drugFees);

// The fee summary of "收费项目" step 2.
struct GzlFeeSummary {
    Money drugFees, medicalFees;
    qint64 registrations = 0;
    bool preAggregated = false;
    std::optional<Money> selfMadeDrugs;  // set when the self-made drug list is not empty
};
// The self-made drugs of BM_TYZD00 '自制药品的范围' (its remark lists their ids); the ids
// only, each a whole number, so the list never reaches a statement as text.
QStringList ReadSelfMadeDrugs(DbSession& db);
// Drug and medical fees (pre-aggregated when "按开单" and the range ends before today),
// the registrations that stand, and the self-made drug amount.
GzlFeeSummary GzlSummary(DbSession& db, const GzlScope& s, bool byExecuting, bool drugFees, const QDate& today,
                         const QStringList& selfMadeDrugs);
// The twelve status-bar panels of a summary.
QStringList GzlSummaryPanels(const GzlFeeSummary& sum);

// "接诊明细": the report flags of the doctor's visits of the range whose main western
// diagnosis is a reportable disease and whose flag is still "2" become "1"; committed.
void GzlRefreshReportFlags(DbSession& db, const GzlScope& s);
// The doctor's visits; onset bounds count only with a diagnosis.
struct GzlVisitFilter {
    QString diagnosis;  // trimmed main diagnosis name; empty: any
    QDate onsetFrom, onsetTo;
    bool withCancelled = false;  // "含退号"
};
SqlStatement GzlVisitStatement(const GzlScope& s, const GzlVisitFilter& f);
// The charge lines of a visit that this doctor ordered.
SqlStatement GzlVisitLinesStatement(const GzlScope& s, const QVariant& ghid);
// Printing "接诊明细": the printed visits whose flag is still "2" become "0"; committed.
void GzlResetReportFlags(DbSession& db, const GzlScope& s, const GzlVisitFilter& f);

// "次均费用": runs SP_YS_GRCJFY inside the caller's open unit of work and returns the run
// id; the caller reads GzlAverageCostStatement(id) and rolls the unit back.
qint64 GzlAverageCostRun(DbSession& db, const GzlScope& s, bool showDept, bool byInsuranceCentre, int kdys, int ksbh,
                         std::optional<int> tjrk = {});
// The run's rows in the order written; withDoctor adds "医生姓名" and orders by payment
// method (descending) and department.
SqlStatement GzlAverageCostStatement(qint64 runId, bool withDoctor = false);

// The "检查费" drill-down of an invoice-category row.
SqlStatement GzlExamFeeStatement(const GzlScope& s, bool byExecuting, const QString& deptCode);

// ---- the department's workload ("科室工作量统计"), scoped by GzlScope::dept ----------------

// "挂号": the department's registrations that stand (registering department), counted per
// row, by date, seeing doctor and category for the ticked boxes.
SqlStatement KsgzlRegistrationStatement(const GzlScope& s, bool daily, bool doctor, bool category);
// "收入统计": the lines ordered ("按开单科室") or executed ("按执行科室") by the department,
// with the other party's department and the ordering doctor.
SqlStatement KsgzlIncomeStatement(const GzlScope& s, GzlItemKind kind, bool byExecuting, bool daily, bool showDept,
                                  bool showDoctor);
// "明细查询": the visits the department saw (no flag refresh, no category condition).
SqlStatement KsgzlVisitStatement(const GzlScope& s, const GzlVisitFilter& f);
// The charge documents of the range holding a line the department ordered.
SqlStatement KsgzlDocumentStatement(const GzlScope& s);
// The department's lines of a document.
SqlStatement KsgzlDocumentLinesStatement(const GzlScope& s, const QVariant& djh);
// Printing "明细查询": the department's printed visits still unsettled become "0"; committed.
void KsgzlResetReportFlags(DbSession& db, const GzlScope& s, const GzlVisitFilter& f);

// ---- the hospital's workload ("全院工作量统计"): no doctor or department scope ------------

// The fee class and insurance category chosen on "收费项目" (names; empty: any).
struct FeeClassChoice {
    QString feeClass;
    QString category;
};
// "挂号": registrations that stand, by date, registering department and category.
SqlStatement QygzlRegistrationStatement(const GzlScope& s, bool daily, bool dept, bool category);
// "收费项目": every line of the range by charge item, invoice category or treatment item;
// with "按执行医师" the invoice rows are split by ordering department. Read from the items'
// summary (YS_XMTJRJ).
SqlStatement QygzlItemStatement(const GzlScope& s, GzlItemKind kind, bool byExecuting, bool daily, bool showDept,
                                const FeeClassChoice& fee);
// The fee summary: drug fees are the lines above 9999999990; no day figures, no self-made share.
GzlFeeSummary QygzlSummary(DbSession& db, const GzlScope& s, const FeeClassChoice& fee);
// "明细查询": every doctor's reportable visits of the range from "2" to "1"; committed.
void QygzlRefreshReportFlags(DbSession& db, const GzlScope& s);
SqlStatement QygzlVisitStatement(const GzlScope& s, const GzlVisitFilter& f);
// The planner's settings the hospital's visits are read with (ReadWithPlanSettings): for
// a range of up to two months each visit's rows looked up by key, by four workers; none
// for a longer range.
TPlanSettings QygzlVisitPlan(const GzlScope& s);

// The charge documents of a visit with a line charged in the range, and a document's lines.
SqlStatement QygzlDocumentStatement(const GzlScope& s, const QVariant& ghid);
SqlStatement QygzlDocumentLinesStatement(const GzlScope& s, const QVariant& djh);
// The double click on a visit with a main diagnosis: its flag "1" becomes "0", any other "1";
// committed. Gives the new flag.
QString QygzlToggleReportFlag(DbSession& db, const QVariant& ghid);
// Printing "明细查询": the printed visits still unsettled become "0"; committed.
void QygzlResetReportFlags(DbSession& db, const GzlScope& s, const GzlVisitFilter& f);
// "收费项目" and "次均费用" of the whole hospital read summaries the triggers on the charge
// lines and registrations keep: this merges the rows they added for the days a run of the
// range reads (SP_YS_CJFY_HB), inside the caller's unit, which commits them.
void QygzlSummaryMerge(DbSession& db, const GzlScope& s);
// The "检查费" drill-down without a doctor; deptCode narrows to the row's department.
SqlStatement QygzlExamFeeStatement(const GzlScope& s, bool byExecuting, const QString& deptCode);
// The fee classes of the "费别" box, by name, as the table lists them.
QStringList ReadFeeClassNames(DbSession& db);
// The insurance categories of a fee class (by its name) for the "类别" box.
QStringList ReadInsuranceCategoryNames(DbSession& db, const QString& feeClass);
