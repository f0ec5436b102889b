#pragma once
#include "db/DbResult.h"
#include "db/SqlStatement.h"
#include <QDate>
#include <QString>
#include <QVariantList>

class DbSession;

// "领用物品查询": the lines of the department's requisitions from the supply room in a
// date range with their issued quantity. Each filter is a LIKE pattern: "%%" (a box on its
// empty entry) matches every non-empty value, so lines whose column is empty drop out.
struct LywpcxFilter {
    QDate from, to;       // put in order by the statement
    int dept = 0;         // the requesting (login) department
    QString issuingDept;  // KSBH00
    QString nature;       // WPXZ00
    QString state;        // ZT0000
};
SqlStatement LywpcxStatement(const LywpcxFilter& f);
// The filter of the three boxes by their positions (0: the empty entry) and the chosen
// department's code.
LywpcxFilter LywpcxBoxFilter(const QDate& from, const QDate& to, int dept, int deptIndex, const QString& deptCode,
                             int natureIndex, int stateIndex);
// The supply room's issuing departments (VW_GY_GYXGKS): number and name, by number.
DbResult ReadIssuingDepartments(DbSession& db);
