#pragma once
#include "reports/StatGrid.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTime>

class DbSession;

// The doctor income statistics ("门诊医师收入统计"): raw rows of the logged-in doctor's
// charge lines go into the statistics work table under a run id, the database pivots them
// into one column per charge category, and the window shows the result rows.

struct IncomeRun {
    QDate fromDate, toDate;
    QTime fromTime, toTime;
    bool executing = false;       // "执行医师(&Z)": the executing doctor's lines, else the ordering doctor's
    bool perVisit = true;         // one row per visit; false: per doctor and ordering department
    bool hospitalFilter = false;  // WsParams.YS_SFFYCXTJ "Y"
    QString hospitalId;           // the hospital box's code ("0" 全部)
    bool ownDeptOnly = false;     // "YS_YSSRTJKDKSSFWDLKS" "Y": the login department's orders only
    qint64 doctor = 0;
    qint64 dept = 0;
    // The time ranges "YYYYMMDDHH:NN:SS" start and end; the first is the pickers'.
    QList<QPair<QString, QString>> ranges;
};

// Page "按票据项目" counts by invoice category, "按核算项目" by accounting category.
enum class IncomeKind { Invoice = 0, Accounting = 1 };

// The per-visit setting: the first character of the trimmed, upper-cased value; "N" the
// department-wise rows, anything else the per-visit rows.
bool IncomePerVisit(const QString& setting);
// The first time range: the pickers' dates followed by their times.
QPair<QString, QString> IncomePickerRange(const QDate& from, const QTime& fromTime, const QDate& to,
                                          const QTime& toTime);

// The time condition of a run (its ranges, the doctor, the department where limited), as
// the raw rows and the fee details use it: " and ( (1 <> 1) or (…) … ) ".
SqlStatement IncomeTimeCondition(const IncomeRun& run);
// The branch-hospital condition on the ordering (or, for the executing doctor, the executing)
// department of the lines.
SqlStatement IncomeHospitalCondition(const IncomeRun& run);
// Writes the raw rows of a run under runId.
SqlStatement IncomeRawRowsStatement(const IncomeRun& run, qint64 runId);

struct IncomeResult {
    qint64 id = 0;
    QString userMessage, systemMessage;
};
// Inside a run's unit of work: its statements are planned for their values (the range).
void IncomePlanForValues(DbSession& db);
// A fresh run id.
qint64 IncomeNewRunId(DbSession& db);
// Calls "SP_YS_MZYS00_TJ0000" over the raw rows of runId.
IncomeResult IncomePivot(DbSession& db, qint64 runId, IncomeKind kind);
// The result rows of a pivot, the total row first (per visit) or last (per department).
SqlStatement IncomeResultStatement(bool perVisit, qint64 resultId);

// The column number of a category field ("SFXM07" → 7); 0 for any other field.
int IncomeCategoryColumn(const QString& field);
// The captions of the category columns of a result by their numbers; a column without one
// stays hidden.
QMap<int, QString> IncomeCategoryCaptions(DbSession& db, IncomeKind kind, qint64 resultId);

// The charge lines behind one cell: the category column's lines within the run's
// condition; a visit's row narrows them to the visit, a department-wise row to its
// ordering department; the total row takes them all.
struct IncomeCell {
    IncomeKind kind = IncomeKind::Invoice;
    int column = 0;   // 1..80
    QString caption;  // the column's caption (accounting categories are matched by name)
    bool perVisit = true;
    QVariant key;   // BMBH00 of the row
    QVariant dept;  // SFXM99 of a department-wise row
};
SqlStatement IncomeDetailStatement(const IncomeCell& cell, const SqlStatement& runCondition);
