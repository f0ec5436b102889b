#pragma once
#include "reports/StatGrid.h"

#include <QList>
#include <QString>

// Whose workload a workload window counts: the logged-in doctor's ("医师工作量统计"), his
// department's ("科室工作量统计") or the whole hospital's ("全院工作量统计").
enum class WorkloadScope { Doctor, Department, Hospital };

// The grids of a workload window: registrations, charges, visits, the charge documents of
// a visit (department and hospital), the charge lines (of a visit for the doctor, of a
// document otherwise), the average cost per visit.
enum class WorkloadGrid { Registrations, Charges, Visits, Documents, Lines, AverageCost };

// The columns a grid of a scope lists, in order, with their titles and footers: the one
// place a column of the workload statistics is named beside its statement's field (the
// statements are in WorkloadRules.cpp). Documents of the doctor's scope: none.
QList<StatGridColumn> WorkloadColumns(WorkloadScope scope, WorkloadGrid grid);

// The select list of a scope's visit statement ("明细查询"): the fields the window reads by
// name, then the select field of each visit column, taken from the list that names the
// column. A visit column is so one line here; the document and line grids read every field
// of their table, and the registration and charge grids are groupings, whose new column is
// a new group of their statement.
QString WorkloadVisitFields(WorkloadScope scope);
