#pragma once
#include "db/SqlStatement.h"
#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

class DbSession;
class TemplateDataset;

// The rules of the report centre "集成报表", without the screen: which reports the user
// may run, a report's definition, the values of its parameters in its statement and in
// its title dataset, the pre-process function, the report's data.
//
// The statements, functions and lists of a report are the hospital's own, written by its
// administrators into the report tables; what the user types into the parameters is never
// part of a statement: every value is bound. A report's statement must be a plain read,
// and its pre-process and data functions are only ever called (their names must be plain
// identifiers), so a report cannot begin, commit or undo work on the shared session.
namespace UnitBB_FORM {

// One parameter of a report (a BB_CSMX00 row).
struct TSqlParam {
    QString Name;         // CSMC00: ":" + Name in the statement, a column of the title dataset
    QString Caption;      // CSWBMC
    int EditKind = 0;     // CSBJLX: 1 or 2 edit, 3 date, 4 drop-down list, 5 lookup edit
    int ValueKind = 0;    // CSZLX0: 1 text, 2 number, 3 date
    int Order = 0;        // XH0000; the control's tag
    QString ControlName;  // "param" + XH0000; empty for a parameter without a control
    QString ListSql;      // CSZSQL: list or lookup statement, or the system value's name
    QString SystemFlag;   // SFXTCS: "0" typed, "1" a system value, "2" the pre-process's output
    QString Required;     // SFBT00: "Y" required
    QString ProcName;     // NAME00
    // What the run uses: the value in the statement and the text in the title dataset.
    QString Value;
    QString Text;

    bool isUserParam() const { return SystemFlag == QLatin1String("0"); }
    // Whether the parameter gets a control (a user parameter of a known kind).
    bool hasControl() const { return isUserParam() && EditKind >= 1 && EditKind <= 5; }
};

// The reading of one control: the value for the statement and the text shown.
struct Tresult {
    QString SqlValue;
    QString Text;
};

}  // namespace UnitBB_FORM

// One report of the tree, in the tree's order (groups by MBBH00, reports by BBBH00).
struct ReportTreeRow {
    QString Group;      // MBLX00
    QString GroupName;  // MBMC00
    QString Id;         // BBID00
    QString Name;       // BBNAME
};

// The reports the employee may run: those in use ("0") whose module "0@" + id exists;
// for any employee but 0 only when the module is switched on and granted to one of the
// employee's groups.
std::vector<ReportTreeRow> LoadReportTree(DbSession& db, int empNo);

struct ReportDefinition {
    QString Id;
    QString Name;
    QString SqlKind;     // SQLLX0: "0" the statement of BB_SQL000, else a function
    QString PreProcess;  // YCLPRO
    QByteArray Layout;   // bbdata
    QString ProcName;    // NAME00 of the parameters (the last one given wins)
    std::vector<UnitBB_FORM::TSqlParam> Params;

    bool isSqlReport() const;
};

// Reads the report and its parameters; false when there is no such report. Throws DbError.
bool LoadReportDefinition(DbSession& db, const QString& id, ReportDefinition& def);

// The report's statement: its lines in order, each followed by two blanks.
QString LoadReportSql(DbSession& db, const QString& id);

// "username", "usercode", "userid", "yymc0000", "userDep", "userDepid" (any case): the
// logged-in employee's name, card number and number, the hospital, the department's name
// and number; empty for any other name.
QString GetSystemValue(const QString& name);

// Resolves every parameter's value and text: a system value for SFXTCS "1", the
// control's reading for a typed one (readings by parameter, in order; empty for one
// without a control).
void ResolveParams(std::vector<UnitBB_FORM::TSqlParam>& params, const std::vector<UnitBB_FORM::Tresult>& readings);

// The pre-process function's run.
struct PreProcessResult {
    bool Ran = false;     // the call returned
    QString Error;        // why it failed (the run goes on)
    QString OutputName;   // the last output argument's name
    QString OutputValue;  // its value as text
};
// Calls the function YCLPRO on the session with the inputs of BB_YCLPCS (literals, or the
// values of report parameters named ":" + name), reading the last output argument from
// its result row. Any failure is returned, never thrown.
PreProcessResult RunPreProcess(DbSession& db, const ReportDefinition& def);

// The pre-process's parameter (the last of SFXTCS "2") takes the output as its value and
// its text in the title dataset.
void ApplyPreProcessOutput(std::vector<UnitBB_FORM::TSqlParam>& params, const PreProcessResult& pre);

// The report's statement with the parameters bound ("?" for the values), and:
struct ReportStatement : SqlStatement {
    QString ShownSql;  // with the values written in, for the administrator's box
    QString Refusal;   // not empty: the statement must not run
};
// Every ":" + name of a typed or system parameter of kind 1, 2 or 3 becomes its value;
// the pre-process's parameter ("2", the last one) its output when the pre-process gave
// one; other names stay as they are (and the statement then fails).
ReportStatement BindReportSql(const QString& sql, const std::vector<UnitBB_FORM::TSqlParam>& params,
                              const PreProcessResult& pre);

// The title dataset: one row with a column per parameter (its text) and, when there is
// any parameter, the operator's columns 员工姓名, 操作员胸卡号, 医院名称 and, for a
// statement report (withDepartment), 员工部门 and 操作员部门ID. Null without parameters.
std::shared_ptr<TemplateDataset> BuildTitleDataset(const std::vector<UnitBB_FORM::TSqlParam>& params,
                                                   bool withDepartment);

// The call of a function report: "select * from NAME(?, …)" with one value per
// parameter: text for kind 1, a number for kind 2, a date and time for kind 3, NULL for
// any other kind. Refusal (not empty) when a number or date does not read as one, or the
// name is no plain identifier.
ReportStatement BuildProcedureCall(const ReportDefinition& def);
