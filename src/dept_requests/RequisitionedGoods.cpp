/*
 * Builds the query that lists requisition lines for a date range, and turns the positions of the
 * filter boxes into its LIKE patterns. LywpcxStatement binds its values in the order of the
 * question marks, so the two lists must change together.
 */
#include "dept_requests/RequisitionedGoods.h"

#include "common/SharedRoutines.h"
#include "db/DbSession.h"

SqlStatement LywpcxStatement(const LywpcxFilter& f)
{
    // A reversed range is swapped, because "between" with the larger value first matches no row.
    const QDate from = std::min(f.from, f.to), to = std::max(f.from, f.to);
    return {QStringLiteral("select a.QLDH00,a.QLKSMC,b.WPMC00,b.WPXZMC,b.WPGG00,b.WPDW00,b.SFSL00,a.QLRQ00,a.QLSJ00,"
                           "a.ZTMC00,a.FFKSMC from VW_GY_KSWPLY a,VW_GY_WPLYMX b"
                           " where a.QLDH00=b.QLDH00 and a.FFKSBH::text like ?"
                           " and a.QLKSBH=? and a.QLRQ00 between ? and ?"
                           " and b.WPXZ00 like ? and a.ZT0000 like ?"
                           " order by a.QLRQ00,a.QLDH00,b.ID0000"),
            {f.issuingDept, f.dept, from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd")),
             f.nature, f.state}};
}

LywpcxFilter LywpcxBoxFilter(const QDate& from, const QDate& to, int dept, int deptIndex, const QString& deptCode,
                             int natureIndex, int stateIndex)
{
    LywpcxFilter f;
    f.from = from;
    f.to = to;
    f.dept = dept;
    f.state = ChooseStr(stateIndex <= 0, QStringLiteral("%%"), QString::number(stateIndex));
    f.issuingDept = ChooseStr(deptIndex <= 0, QStringLiteral("%%"), deptCode);
    // Nature codes start at 0 while position 0 is the empty entry, so position 1 gives "0" and
    // position 3 gives "2". The state above uses its position unchanged.
    f.nature = ChooseStr(natureIndex <= 0, QStringLiteral("%%"), QString::number(natureIndex - 1));
    return f;
}

DbResult ReadIssuingDepartments(DbSession& db)
{
    return db.exec(QStringLiteral("select BMBH00,BMMC00 from VW_GY_GYXGKS order by BMBH00"));
}
