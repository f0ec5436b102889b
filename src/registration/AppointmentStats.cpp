/*
 * Reads the appointment statistics and a doctor's patient list from the database and returns them
 * as rows of text keyed by column name. The summary and the detail share one path: statConditions
 * turns the filter into a where clause plus its bound values, the caller wraps its own select
 * around the clause, and statRows runs the statement. Both also embed kCategoryRows, so the filter
 * and the joins agree on what counts as a category. Nothing is caught here, so a failing statement
 * surfaces in the caller.
 */
#include "registration/AppointmentStats.h"
#include "registration/ColumnText.h"

#include "db/DbSession.h"

#include <QTime>

namespace {
using registration::text;

std::vector<AppointmentStatRow> statRows(DbSession& db, const QString& sql, const QVariantList& values)
{
    std::vector<AppointmentStatRow> rows;
    auto q = db.exec({sql, values});
    while (q.next()) {
        AppointmentStatRow r;
        // PostgreSQL folds unquoted names to lower case, so the keys are raised to upper case
        // here; lookups such as value("GHKSMC") depend on it.
        for (int i = 0; i < q.columnCount(); ++i)
            r.insert(q.columnName(i).toUpper(), text(q.value(i)));
        rows.push_back(r);
    }
    return rows;
}

// The categories in force: BZ0000 a number (rows without it are no categories).
const char kCategoryRows[] = "(select MC0000,NBBH00,XSXH00,BZ0000 from BM_TYZD00 where ZDMC00='医生预约' "
                             "and YXBZ00='1' and BZ0000 ~ '^ *-?[0-9]+(\\.[0-9]+)? *$')";

// Appends to values in the order of the question marks it writes. The callers put no placeholder
// of their own ahead of the clause, otherwise the values would shift against their marks.
QString statConditions(const AppointmentStatFilter& f, QVariantList& values)
{
    QString where = QStringLiteral(" where a.GHCS00=1 and a.CZRQ00>=? and a.CZRQ00<=? ");
    values << f.from << f.to;
    if (f.dept > 0) {
        where += QStringLiteral(" and a.GHKS00=? ");
        values << f.dept;
    }
    if (f.doctor > 0) {
        where += QStringLiteral(" and a.GHY000=? ");
        values << f.doctor;
    }
    // The category parts are alternatives, so they are joined by "or" inside one pair of brackets;
    // without the brackets the "or" would let rows past the date and doctor conditions. With
    // noCategory and the name A the clause ends in "and ( YYLBID is null or YYLBID in (ids named
    // A) )".
    if (f.noCategory || !f.categories.isEmpty()) {
        QStringList parts;
        if (f.noCategory)
            parts << QStringLiteral(" a.YYLBID is null ");
        if (!f.categories.isEmpty()) {
            parts << QStringLiteral(" a.YYLBID::text in (select trim(NBBH00) from ") +
                         QString::fromUtf8(kCategoryRows) + QStringLiteral(" t where MC0000=any(?::text[])) ");
            // The whole name list is bound as one array, so one placeholder serves any number of
            // names.
            values << QVariant(f.categories);
        }
        where += QStringLiteral(" and ( ") + parts.join(QStringLiteral("or")) + QStringLiteral(" ) ");
    }
    return where;
}
}  // namespace

QStringList AppointmentCategoryNames(DbSession& db)
{
    QStringList names;
    auto q = db.exec(QStringLiteral("select MC0000 from BM_TYZD00 where ZDMC00='医生预约' order by XSXH00,MC0000"));
    while (q.next())
        names << text(q.value(0));
    return names;
}

// The rollup yields the category rows and three levels of totals. A doctor with 2 of category A
// and 3 of B, alone in the department, gives 2, 3, then 5 as 医生小计, 科室小计 and 总合计. Rolled-up columns
// are null and PostgreSQL sorts nulls last, which puts totals below their parts;
// grouping(b.MC0000) keeps 未选择, also null there, above the doctor's subtotal.
std::vector<AppointmentStatRow> AppointmentSummary(DbSession& db, const AppointmentStatFilter& f)
{
    QVariantList values;
    const QString where = statConditions(f, values);
    return statRows(
        db,
        QStringLiteral("select case when grouping(a.GHKSMC)=1 then '总合计' else a.GHKSMC end GHKSMC,"
                       "case when grouping(a.GHKSMC)=1 then '  ' when grouping(a.GHYXM0)=1 then '科室小计' "
                       "else a.GHYXM0 end GHYXM0,"
                       "coalesce(case when grouping(a.GHYXM0)=1 then '  ' when grouping(b.MC0000)=1 then '医生小计' "
                       "else b.MC0000 end,'未选择') YYLBMC,"
                       "count(a.GHID00) SL0000 from VW_SF_GHLSXX a left join ") +
            QString::fromUtf8(kCategoryRows) +
            QStringLiteral(" b on b.NBBH00 ~ '^ *[0-9]+ *$' and a.YYLBID=trim(b.NBBH00)::numeric") + where +
            QStringLiteral(" group by rollup(a.GHKSMC,a.GHYXM0,b.MC0000) "
                           "order by a.GHKSMC,a.GHYXM0,grouping(b.MC0000),b.MC0000"),
        values);
}

// Unlike the summary's left join, the join to the categories is an inner one, so registrations
// without a known category drop out even when noCategory is set, as do categories with a negative
// BZ0000. BM_BMBM00 is left-joined because it only supplies the sort key.
std::vector<AppointmentStatRow> AppointmentDetail(DbSession& db, const AppointmentStatFilter& f)
{
    QVariantList values;
    const QString where = statConditions(f, values);
    return statRows(
        db,
        QStringLiteral("select a.BRBLH0,a.XM0000,a.GHYXM0,a.YYKBRQ,a.BRLXDH,a.BRJTDZ,a.GHKSMC,b.MC0000 YYLBMC "
                       "from VW_SF_GHLSXX a join ") +
            QString::fromUtf8(kCategoryRows) +
            QStringLiteral(" b on b.NBBH00 ~ '^ *[0-9]+ *$' and a.YYLBID=trim(b.NBBH00)::numeric "
                           "left join BM_BMBM00 c on a.GHKS00=c.BMBH00") +
            where +
            QStringLiteral(" and a.YYLBID is not null and trim(b.BZ0000)::numeric>=0 "
                           "order by c.PXXH00,a.GHYXM0,b.XSXH00,a.YYKBRQ"),
        values);
}

std::pair<QDate, QDate> PreviousMonth(const QDate& today)
{
    // Stepping back from the 1st avoids any clamping of short months: 2024-03-31 becomes
    // 2024-03-01, then 2024-02-01, and adding 29 - 1 days gives 2024-02-29. January goes to
    // December of the year before.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    return {first, first.addDays(first.daysInMonth() - 1)};
}

std::vector<AppointmentStatRow> AppointmentPatients(DbSession& db, int doctor, const QDate& d1, const QTime& t1,
                                                    const QDate& d2, const QTime& t2)
{
    // Only the dates are swapped: 3 May 08:00 to 1 May 17:00 is read as 1 May 08:00 to 3 May
    // 17:00. The stamps compared are fixed-width text such as "2024050108:00:00", so text order is
    // time order. On a single day with t1 after t2 the range is empty and no row comes back.
    const QDate from = std::min(d1, d2);
    const QDate to = std::max(d1, d2);
    const QString ymdFrom = from.toString(QStringLiteral("yyyyMMdd"));
    const QString ymdTo = to.toString(QStringLiteral("yyyyMMdd"));
    return statRows(db,
                    QStringLiteral("SELECT A.GHSJD0,B.BRXM00,B.BRDH00,B.BRJTDZ,A.JZRQ00 FROM SF_BRXXB0 A,BM_BRXXB0 B "
                                   "WHERE A.BRID00=B.BRID00 AND A.JZRQ00 BETWEEN ? AND ? AND A.JZYS00=? "
                                   "AND A.JZRQ00||SUBSTR(A.GHSJD0,1,8) BETWEEN ? AND ? and A.THBZ00<>'0' "
                                   "AND coalesce(A.GHSJD0,'')<>'' ORDER BY A.JZRQ00||SUBSTR(A.GHSJD0,1,8)"),
                    {ymdFrom, ymdTo, doctor, ymdFrom + t1.toString(QStringLiteral("HH:mm:ss")),
                     ymdTo + t2.toString(QStringLiteral("HH:mm:ss"))});
}
