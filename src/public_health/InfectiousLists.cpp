/*
 * Builds the statements for a list of visits and for its summary from one filter, and runs the
 * list. View and conditions are chosen by separate functions that both statements share, so the
 * list and the summary are narrowed by the same conditions. Condition text and bound values grow
 * side by side and must stay in step. A workstation parameter decides whether the broad view is
 * read with extra conditions or a narrower view without them. The attached-card read and the
 * diagnosis corrections stand apart from this.
 */
#include "public_health/InfectiousLists.h"

#include "common/WsParams.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

namespace {

QString listDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

bool allViewsOnly()
{
    return !WsParams.YS_YQBGBZSFKYXG;
}

// Conditions bring their own leading AND, so the first one must be set directly on s.sql.
void add(SqlStatement& s, const QString& condition)
{
    s.sql += QLatin1Char('\n') + condition;
}

}  // namespace

// The order of the tests matters: the every-patient status wins over the report date, and both
// apply to the hospital list only. A summary never takes the report-date view.
QString InfectiousListView(const InfectiousFilter& f, bool summary)
{
    if (f.hospital && f.status == QLatin1String(StatusEveryPatient))
        return QStringLiteral("VW_YS_MZCRDJ_ALL");
    if (f.hospital && !summary && f.reportDate)
        return QStringLiteral("VW_YS_MZCRDJ_YBG");
    return allViewsOnly() ? QStringLiteral("VW_YS_MZCRDJ_ALL") : QStringLiteral("VW_YS_MZCRDJ");
}

SqlStatement InfectiousListConditions(const InfectiousFilter& f)
{
    SqlStatement s;
    const QString ghh = f.registrationNo.trimmed();
    // A registered card is enough here, whatever the class. A row with a null SFCRB0 passes
    // neither class test, so it can appear only through its registration.
    const QString reportable = QStringLiteral(" AND (SFCRB0   in ('1','2','3') or SFDJ00='已登记')");
    const QString notInfectious = QStringLiteral(" AND SFCRB0  not in ('1','2','3')  AND SFDJ00='未登记' ");
    // The department's list uses the login department and the visit date; the filter's department,
    // reporter, confirmer and reportDate are not consulted on this path.
    if (!f.hospital) {
        s.sql = QStringLiteral(" JZKS00=?");
        s.values << f.loginDept;
        if (!ghh.isEmpty()) {
            add(s, QStringLiteral(" AND GHH000=?"));
            s.values << ghh;
        }
        add(s, QStringLiteral(" AND JZRQ00 BETWEEN ? AND ?"));
        s.values << listDay(f.from) << listDay(f.to);
        // The broad view also holds other visits, so the class is tested here. With
        // StatusUnregistered this leaves classes 1 to 3 without a card, since the registered
        // alternative is excluded by the next condition.
        if (allViewsOnly())
            add(s, f.status == QLatin1String(StatusNotInfectious) ? notInfectious : reportable);
        if (f.status == QLatin1String(StatusRegistered))
            add(s, QStringLiteral(" AND SFDJ00='已登记'"));
        else if (f.status == QLatin1String(StatusUnregistered))
            add(s, QStringLiteral(" AND SFDJ00='未登记'"));
        if (f.confirm == ConfirmYes)
            add(s, QStringLiteral(" AND SFQR00='Y'"));
        else if (f.confirm == ConfirmNo)
            add(s, QStringLiteral(" AND SFQR00='N'"));
        // With this parameter on, users see only the visits under their own employee number.
        if (WsParams.YS_BYSXSCRB) {
            add(s, QStringLiteral(" AND JZYS00=?"));
            s.values << f.loginEmp;
        }
        return s;
    }
    // The one date pair applies to either the report date or the visit date, and both ends are
    // included.
    s.sql = f.reportDate ? QStringLiteral("  TKRQ00 BETWEEN ? AND ?") : QStringLiteral("  JZRQ00 BETWEEN ? AND ?");
    s.values << listDay(f.from) << listDay(f.to);
    if (!ghh.isEmpty()) {
        add(s, QStringLiteral(" AND  GHH000=?"));
        s.values << ghh;
    }
    // Only the dates and the registration number narrow this status; the conditions below are not
    // added.
    if (f.status == QLatin1String(StatusEveryPatient))
        return s;
    if (allViewsOnly())
        add(s, f.status == QLatin1String(StatusNotInfectious) ? notInfectious : reportable);
    if (f.status == QLatin1String(StatusRegistered))
        add(s, QStringLiteral(" AND SFDJ00='已登记'"));
    else if (f.status == QLatin1String(StatusUnregistered))
        add(s, QStringLiteral(" AND SFDJ00='未登记'"));
    if (f.confirm == ConfirmYes)
        add(s, QStringLiteral(" AND SFQR00='Y'  "));
    else if (f.confirm == ConfirmNo)
        add(s, QStringLiteral(" AND SFQR00='N' "));
    // An invalid QVariant means no choice was made, so no condition is added.
    if (f.department.isValid()) {
        add(s, QStringLiteral(" AND JZKS00=?::numeric"));
        s.values << f.department;
    }
    if (f.reporter.isValid()) {
        add(s, QStringLiteral(" AND TKYS00=?::numeric"));
        s.values << f.reporter;
    }
    if (f.confirmer.isValid()) {
        add(s, QStringLiteral(" AND  qrr000=?::numeric"));
        s.values << f.confirmer;
    }
    return s;
}

SqlStatement InfectiousListStatement(const InfectiousFilter& f)
{
    const SqlStatement c = InfectiousListConditions(f);
    const QString view = InfectiousListView(f, false);
    SqlStatement s;
    // ZDRQ00 puts the newest first, and the two ids settle the order among equal values.
    if (!f.hospital)
        s.sql = QStringLiteral("select * from ") + view + QStringLiteral(" where  ") + c.sql +
                QStringLiteral("\n ORDER BY ZDRQ00 DESC, MZID00, ZDXXID");
    else
        s.sql =
            QStringLiteral("select (select CASE sfcz00 WHEN '0' THEN '初诊' WHEN '1' THEN '复诊' END from sf_brxxb0"
                           " where a.MZID00=ghid00 limit 1) SFCZ00,concat(a.BLFL01,' ',a.BLFL02) BLFL00,a.* from ") +
            view + QStringLiteral(" a where    ") + c.sql + QStringLiteral(" ORDER BY ZDRQ00 DESC, MZID00, ZDXXID");
    s.values = c.values;
    return s;
}

DbResult ReadInfectiousList(DbSession& db, const InfectiousFilter& f)
{
    // A visit without a card lists by its diagnoses' disease class, which the planner cannot
    // narrow before it has joined them. Priced as reads from a disk, looking up a month's
    // visits' diagnoses by key seemed dearer than hashing every diagnosis the hospital has
    // (0.9 s instead of 0.3 s; a department's year 0.8 s instead of 0.3 s). The tables are
    // those the workstations work in, and cached: a look-up is priced as such, for this
    // read only. The report connection reads without transactions, so the price is set
    // for the session and taken back after the read, whatever its end. (The summary
    // groups the same rows and gains nothing by it.)
    DbResult rows;
    // The lambda fills rows by reference, so the result is still at hand after the settings have
    // been taken back.
    ReadWithPlanSettings(db, {{QStringLiteral("random_page_cost"), QStringLiteral("1.1")}},
                         [&] { rows = db.exec(InfectiousListStatement(f)); });
    return rows;
}

// Joins one row per disease with a total row. Groups carry 0 and the total 1 in the order column,
// so the total sorts last whatever the disease names are. With no matching visits the total row
// still comes, with a count of 0 and null sums.
SqlStatement InfectiousSummaryStatement(const InfectiousFilter& f)
{
    const SqlStatement c = InfectiousListConditions(f);
    const QString view = InfectiousListView(f, true);
    const QString order = f.hospital ? QStringLiteral("HJXH00") : QStringLiteral("XH0000");
    const QString counts = QStringLiteral(
        "sum(CASE WHEN SFDJ00='未登记' THEN 1 ELSE 0 END) as WDJRC0,sum(CASE WHEN SFDJ00='已登记' THEN 1 ELSE 0 END) "
        "as "
        "YDJRC0,sum(CASE WHEN SFQR00='N' THEN 1 ELSE 0 END) as WQRRC0,sum(CASE WHEN SFQR00='Y' THEN 1 ELSE 0 END) as "
        "YQRRC0,count(*) CRBRC0,");
    SqlStatement s;
    s.sql = QStringLiteral("select CRBLB0,JBMC00,") + counts + QStringLiteral("0 as ") + order +
            QStringLiteral(" from ") + view + QStringLiteral(" where  ") + c.sql +
            QStringLiteral("\n group by CRBLB0,JBMC00 \nunion all\n") +
            QStringLiteral("select ' ' as CRBLB0,'合计' as JBMC00,") + counts + QStringLiteral("1 as ") + order +
            QStringLiteral(" from ") + view + QStringLiteral(" where  ") + c.sql + QStringLiteral(" \n order by ") +
            order + QStringLiteral(",JBMC00 ");
    // The conditions stand in both halves of the union, so their values are bound twice: a
    // department, a first and a last day make six values.
    s.values = c.values + c.values;
    return s;
}

DbResult ReadInfectiousAttachedCard(DbSession& db, const QString& cardId)
{
    return db.exec({QStringLiteral("select * from VW_YS_CBRFK0 where DJID00=?::numeric"), {cardId}});
}

// All corrections are kept or none: an error in a later one skips the commit and undoes the
// earlier ones.
void ApplyDiagnosisCorrections(DbSession& db, const std::vector<DiagnosisCorrection>& corrections)
{
    UnitOfWork work(db);
    for (const DiagnosisCorrection& c : corrections) {
        // The registration row of the visit, found by the number the list read.
        db.exec({QStringLiteral("UPDATE SF_BRXXB0 SET XZZDID=?, XZZDMC=? WHERE GHH000=?"),
                 {c.diseaseCode, c.diseaseName, c.registrationNo}});
    }
    work.commit();
}
