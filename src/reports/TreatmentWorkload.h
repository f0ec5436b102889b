#pragma once
#include "reports/StatGrid.h"

#include <QDate>
#include <QList>

// "诊疗工作量统计" (the treatment and medical-technology items ordered in a date range) and
// "科室收费项目统计" (the charge items the login department executed).

struct ZlgzlField {
    QString field;
    bool shown = true;
    bool numeric = false;  // SL0000, ZXSL00 and ZJE000: summed in a summary
};

struct ZlgzlQuery {
    QDate from, to;
    bool summary = false;        // "汇总": the visible columns grouped, the counts and amount summed
    bool executionSide = false;  // "执行情况", else "收费情况"
    bool ownDeptOrdered = false, ownDoctorOrdered = false, ownDeptExecuted = false, selfExecuted = false;
    qint64 dept = 0, emp = 0;
    QList<ZlgzlField> fields;  // the grid's columns in its order
};

// The columns of the workload grid in their designed order.
QList<ZlgzlField> ZlgzlFields();
// The statement: hidden columns are selected empty so that the grid keeps them; a summary
// groups by the visible columns other than the summed ones, unless every column is visible.
SqlStatement ZlgzlStatement(const ZlgzlQuery& q);

struct SfxmTjQuery {
    QDate from, to;                              // swapped when from is later
    bool outpatients = true, inpatients = true;  // neither: both
    qint64 dept = 0;                             // the executing department
    QString itemName;                            // the charge item's name, typed or picked; blank: all
};
SqlStatement SfxmTjStatement(const SfxmTjQuery& q);
