#pragma once
#include "reports/StatGrid.h"

#include <QDate>

// The logged-in doctor's own figures that other programs compute: the reward lines of a
// month, the average cost per visit by month, the monthly indicators, and the drug share
// of his discharged inpatients.

// A month "YYYYMM".
QString RewardMonth(const QDate& d);
SqlStatement RewardStatement(const QDate& month, qint64 emp);
// The months' rows with their percentages, then the "合计" row over them.
SqlStatement RewardAverageCostStatement(const QDate& from, const QDate& to, qint64 emp);
// The outpatient indicators with the count of the doctor's prescriptions of at least amount.
SqlStatement RewardOutpatientStatement(const QDate& from, const QDate& to, qint64 emp, qint64 amount);
SqlStatement RewardInpatientStatement(const QDate& from, const QDate& to, qint64 emp);
// The drug cost, the total cost and the drug share of the doctor's inpatients discharged
// in the range; a total of 0 gives the share 1.
SqlStatement DischargedDrugShareStatement(const QDate& from, const QDate& to, qint64 emp);
