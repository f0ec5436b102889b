/*
 * Builds and runs the steps of one doctor's income statistics by charge category. A run draws an
 * id, inserts its raw sums into BM_YYSFTJ under it and passes it to IncomePivot, whose result
 * carries the id that the result rows are read by; that order has to be kept. IncomeRun decides
 * throughout whether rows stand for visits or for a doctor's departments, and which doctor, day
 * and time columns count. IncomeDetailStatement lists the charge lines behind one cell of the
 * result, under a run condition its caller passes in.
 */
#include "reports/IncomeStats.h"

#include "db/DbSession.h"

#include <QRegularExpression>

namespace {

QString incomeDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// The BMBH00 of the total row. IncomeResultStatement writes the same number out inside its SQL, so
// the two must change together.
constexpr qint64 IncomeTotalKey = 9999999999LL;

// Lists A.SFXM01 to A.SFXM80, padded to two digits (7 gives SFXM07). The limit of 80 also stands
// in IncomeCategoryColumn and IncomeCategoryCaptions and must agree with them.
QString categoryFields()
{
    QStringList f;
    for (int n = 1; n <= 80; ++n)
        f << QStringLiteral("A.SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    return f.join(QLatin1Char(','));
}

// A bound on a day column and a time column taken together ("YYYYMMDD" and "HH:NN:SS", the
// bound "YYYYMMDDHH:NN:SS"). Compared joined, the planner guessed the range's rows at a
// two-hundredth of the days' and read one doctor's month through every registration of the
// month (1.4 s instead of 0.1-0.2 s). Between the two days the time only has to be there; it
// narrows the first and the last day. The same rows as the joined text for any day of eight
// characters; a bound that is not the from- and to-day with a time is compared joined.
SqlStatement dayTimeRange(const QString& day, const QString& time, const QString& fromDay, const QString& toDay,
                          const QString& from, const QString& to)
{
    SqlStatement st;
    // A bound such as "2024010508:30:00" has 16 characters: the first 8 must equal the range's
    // day, and mid(8) gives the time "08:30:00". An invalid date gives an empty day and so takes
    // the joined form.
    const bool split = fromDay.size() == 8 && toDay.size() == 8 && from.size() == 16 && to.size() == 16 &&
                       from.startsWith(fromDay) && to.startsWith(toDay);
    // From 20240105 08:30:00 to 20240107 12:00:00, a row of the 6th at 23:00:00 passes because its
    // day is neither end, while one of the 5th at 08:00:00 fails the first time test. The null
    // test is needed because a joined text with a null time is null and drops the row; without it,
    // rows of the days between would be added. The six values follow the order of the question
    // marks.
    if (split)
        st.add(QStringLiteral("%1>=? and %1<=? and %2 is not null and (%1<>? or %2>=?) and (%1<>? or %2<=?)")
                   .arg(day, time),
               {fromDay, toDay, fromDay, from.mid(8), toDay, to.mid(8)});
    else
        st.add(QStringLiteral("%1>=? and %1<=? and %1||%2>=? and %1||%2<=?").arg(day, time),
               {fromDay, toDay, from, to});
    return st;
}

}  // namespace

bool IncomePerVisit(const QString& setting)
{
    // Only a setting that begins with N, in either case and after leading blanks, turns counting
    // by visit off; a blank one leaves it on.
    return !setting.trimmed().toUpper().startsWith(QLatin1Char('N'));
}

QPair<QString, QString> IncomePickerRange(const QDate& from, const QTime& fromTime, const QDate& to,
                                          const QTime& toTime)
{
    // Day and time are joined without a separator, which gives the 16 characters dayTimeRange
    // needs to split a bound again.
    return {incomeDay(from) + fromTime.toString(QStringLiteral("HH:mm:ss")),
            incomeDay(to) + toTime.toString(QStringLiteral("HH:mm:ss"))};
}

SqlStatement IncomeTimeCondition(const IncomeRun& run)
{
    SqlStatement st;
    // A false start lets each range follow with "or". With no usable range the whole condition
    // stays false, so the run finds nothing rather than every doctor's lines.
    st.add(QStringLiteral(" and ( (1 <> 1) "));
    const QString doctor = run.executing ? QStringLiteral("A.ZXYS00") : QStringLiteral("A.KDYS00");
    const QString day = run.perVisit    ? QStringLiteral("I.GHRQ00")
                        : run.executing ? QStringLiteral("A.ZXRQ00")
                                        : QStringLiteral("A.CZRQ00");
    const QString time = run.perVisit    ? QStringLiteral("I.GHSJ00")
                         : run.executing ? QStringLiteral("A.ZXSJ00")
                                         : QStringLiteral("A.CZSJ00");
    // The run's own days bound each range as well: a range that begins or ends on another day is
    // compared joined, but still only within fromDate to toDate.
    for (const auto& r : run.ranges) {
        if (r.first.trimmed().isEmpty() || r.second.trimmed().isEmpty())
            continue;
        const SqlStatement range = dayTimeRange(day, time, incomeDay(run.fromDate), incomeDay(run.toDate),
                                                r.first.trimmed(), r.second.trimmed());
        st.add(QStringLiteral(" or ( "));
        st.add(range.sql, range.values);
        st.add(QStringLiteral(" and %1=?").arg(doctor), {run.doctor});
        // Per visit, ownDeptOnly has no effect. Otherwise it tests KDKS00, even when the doctor is
        // matched by ZXYS00.
        if (!run.perVisit && run.ownDeptOnly)
            st.add(QStringLiteral(" and A.KDKS00=?"), {run.dept});
        st.add(QStringLiteral(")"));
    }
    st.add(QStringLiteral(" ) "));
    return st;
}

SqlStatement IncomeHospitalCondition(const IncomeRun& run)
{
    // Callers append this text directly after their other conditions, so it has to be empty or
    // bring its own leading " and ".
    return HospitalCondition(run.hospitalFilter, run.hospitalId,
                             run.executing ? QStringLiteral("A.ZXKS00") : QStringLiteral("A.KDKS00"));
}

SqlStatement IncomeRawRowsStatement(const IncomeRun& run, qint64 runId)
{
    SqlStatement st;
    const QString doctor = run.executing ? QStringLiteral("A.ZXYS00") : QStringLiteral("A.KDYS00");
    if (run.perVisit) {
        // Only the first range counts per visit. Without one, value(0) gives two empty texts, and
        // the joined comparison against an empty upper bound matches no row.
        const auto range = run.ranges.value(0);
        // One row per registration and charge item: BMBH00 holds the registration id instead of a
        // doctor, SFXM03 the amount, SFXM04 the number of lines and SFXM05 the registration day as
        // a number. The day is not grouped by, hence the max().
        st.add(QStringLiteral("insert into BM_YYSFTJ (ID0000,BMBH00,SFXM02,SFXM03,SFXM04,SFXM05) "
                              "select ?, B.MZID00, A.XMBH00, sum(A.HJJE00), count(B.MZID00), max(C.GHRQ00)::numeric "
                              "from SF_FYMX00 A join SF_BRFY00 B on A.DJH000=B.DJH000 "
                              "join SF_BRXXB0 C on B.MZID00=C.GHID00 where "),
               {runId});
        // Built here and not by IncomeTimeCondition because the registrations are named C in this
        // statement.
        const SqlStatement days =
            dayTimeRange(QStringLiteral("C.GHRQ00"), QStringLiteral("C.GHSJ00"), incomeDay(run.fromDate),
                         incomeDay(run.toDate), range.first, range.second);
        st.add(days.sql, days.values);
        st.add(QStringLiteral(" and ") + doctor + QStringLiteral("=?"), {run.doctor});
        const SqlStatement h = IncomeHospitalCondition(run);
        st.add(h.sql, h.values);
        st.add(QStringLiteral(" group by B.MZID00, A.XMBH00"));
        return st;
    }
    // Here BMBH00 holds the doctor and SFXM99 the department, so a doctor with lines in two
    // departments gets separate rows for each. "where true" lets the conditions below follow, each
    // with its leading " and ".
    st.add(QStringLiteral("insert into BM_YYSFTJ (ID0000,BMBH00,SFXM02,SFXM03,SFXM04,SFXM99) select ?, ") + doctor +
               QStringLiteral(", A.XMBH00, sum(A.HJJE00), count(*), A.KDKS00 "
                              "from SF_FYMX00 A join SF_BRFY00 B on A.DJH000=B.DJH000 where true"),
           {runId});
    const SqlStatement t = IncomeTimeCondition(run);
    st.add(t.sql, t.values);
    const SqlStatement h = IncomeHospitalCondition(run);
    st.add(h.sql, h.values);
    st.add(QStringLiteral(" group by A.KDKS00, ") + doctor + QStringLiteral(", A.XMBH00"));
    return st;
}

// The last argument of set_config, true, ties both settings to the current transaction. Call this
// inside the transaction that inserts the raw rows, and before that insert; on its own the
// settings would end with this very statement.
void IncomePlanForValues(DbSession& db)
{
    // The raw rows go by a name of their own once the window has run a few times; planned
    // for no range in particular, a year of them took 8 s instead of 0.6 s. Their look-ups by
    // key read a warm cache: priced as reads from a disk, a month of one doctor's lines was
    // hashed against every charge slip (0.8 s instead of 0.18 s). Only until the run's unit
    // ends: the working session's other statements keep their plans.
    db.execWrite(QStringLiteral("select set_config('plan_cache_mode', 'force_custom_plan', true), "
                                "set_config('random_page_cost', '1.1', true)"));
}

qint64 IncomeNewRunId(DbSession& db)
{
    DbResult r = db.execWrite(QStringLiteral("select nextval('SQ_BM_YYSFTJ_ID0000')"));
    return r.next() ? r.value(0).toLongLong() : 0;
}

// Expects the raw rows to be stored under runId already. If the procedure returns no row, the
// result keeps its default values.
IncomeResult IncomePivot(DbSession& db, qint64 runId, IncomeKind kind)
{
    DbResult r = db.execWrite({QStringLiteral("select AD_ID0000, AS_YHMSG0, AS_SYSMSG from "
                                              "SP_YS_MZYS00_TJ0000(AD_INID00 => ?, AS_TJLB00 => ?)"),
                               {runId, kind == IncomeKind::Invoice ? QStringLiteral("0") : QStringLiteral("1")}});
    IncomeResult out;
    if (r.next()) {
        out.id = r.value(0).toLongLong();
        out.userMessage = r.text(1);
        out.systemMessage = r.text(2);
    }
    return out;
}

SqlStatement IncomeResultStatement(bool perVisit, qint64 resultId)
{
    SqlStatement st;
    // The total row's key matches no registration and no doctor, so the left joins keep it and the
    // case supplies its name. Per visit SFXM98 is cast to text because the total's branch is a
    // text, and the descending comparison puts the total first; by doctor the total simply sorts
    // by its SFXM99.
    if (perVisit)
        st.add(QStringLiteral("select A.BMBH00, case when A.BMBH00=9999999999 then ' 总 计' else B.XM0000 end ZWXM00, "
                              "B.GHH000, case when A.BMBH00=9999999999 then '挂号数:'||A.SFXM98 "
                              "else A.SFXM98::text end SFXM98, A.SFXM97, A.XMHJ00, A.SFXM100, A.YPHJ00, A.SFXM96, ") +
                   categoryFields() +
                   QStringLiteral(" from BM_YYSFTJ A left join SF_BRXXB0 B on A.BMBH00=B.GHID00 where A.ID0000=? "
                                  "order by (A.BMBH00=9999999999) desc, ZWXM00, A.BMBH00"),
               {resultId});
    else
        st.add(
            QStringLiteral("select B.YGBH00, A.BMBH00, case when A.BMBH00=9999999999 then ' 总 计' else B.ZWXM00 end "
                           "ZWXM00, A.XMHJ00, C.BMMC00, A.YPHJ00, A.SFXM99, ") +
                categoryFields() +
                QStringLiteral(" from BM_YYSFTJ A left join BM_YGBM00 B on A.BMBH00=B.YGBH00 "
                               "left join BM_BMBM00 C on A.SFXM99=C.BMBH00 where A.ID0000=? "
                               "order by A.SFXM99, B.ZWXM00, A.BMBH00"),
            {resultId});
    return st;
}

// Returns 0 for a field that is no category: SFXM97 has the right form but exceeds 80, and SFXM100
// has a digit too many. "sfxm07" gives 7.
int IncomeCategoryColumn(const QString& field)
{
    static const QRegularExpression re(QStringLiteral("^SFXM(\\d\\d)$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(field);
    if (!m.hasMatch())
        return 0;
    const int n = m.captured(1).toInt();
    return n >= 1 && n <= 80 ? n : 0;
}

QMap<int, QString> IncomeCategoryCaptions(DbSession& db, IncomeKind kind, qint64 resultId)
{
    QMap<int, QString> out;
    if (kind == IncomeKind::Invoice) {
        // The column number is the category's two-digit code, compared as the text it is.
        DbResult r = db.exec(QStringLiteral("select BH0000, XMMC00 from BM_FPXM00 order by FPXMID"));
        // When two categories share a code, the one with the lower FPXMID keeps the column.
        while (r.next())
            for (int n = 1; n <= 80; ++n)
                if (r.text(0) == QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) && !out.contains(n))
                    out[n] = r.text(1);
        return out;
    }
    // Here the column numbers are stored per result, so captions read for one result id must not
    // be reused for another.
    DbResult r = db.exec({QStringLiteral("select B.GHKSBH, A.HSXMMC from VW_BM_EJHSXM A, BM_GHKSTJ_KSDY00 B "
                                         "where B.ID0000=? and A.EJHSBH=trim(B.GHKSMC)"),
                          {resultId}});
    while (r.next()) {
        bool ok = false;
        const int n = r.text(0).trimmed().toInt(&ok);
        // Numbers that are unreadable or outside 1 to 80 have no column to caption and are passed
        // over.
        if (ok && n >= 1 && n <= 80 && !out.contains(n))
            out[n] = r.text(1);
    }
    return out;
}

SqlStatement IncomeDetailStatement(const IncomeCell& cell, const SqlStatement& runCondition)
{
    SqlStatement st;
    st.add(QStringLiteral("select G.XMMC00 FPXM00, C.BMMC00 KDKSMC, B.ZWXM00 KSYSXM, E.BMMC00 ZXKSMC, "
                          "D.ZWXM00 ZXYSXM, A.* from SF_FYMX00 A join SF_BRFY00 H on A.DJH000=H.DJH000 "
                          "join SF_BRXXB0 I on H.MZID00=I.GHID00 join BM_YYSFXM F on A.XMBH00=F.SFXMID "));
    // Lines whose departments or doctors are missing from the dictionaries still count.
    if (cell.kind == IncomeKind::Invoice)
        st.add(QStringLiteral("join BM_FPXM00 G on F.MZFPID=G.FPXMID "));
    else
        st.add(QStringLiteral("join BM_PARAMS G on F.HSXMID=G.ID0000 "));
    st.add(QStringLiteral("left join BM_BMBM00 C on A.KDKS00=C.BMBH00 left join BM_YGBM00 B on A.KDYS00=B.YGBH00 "
                          "left join BM_BMBM00 E on A.ZXKS00=E.BMBH00 left join BM_YGBM00 D on A.ZXYS00=D.YGBH00 "));
    // Invoice categories are found by column number (7 looks for "07"), the others by name, so for
    // those the cell's caption must be the category's name.
    if (cell.kind == IncomeKind::Invoice)
        st.add(QStringLiteral("where G.BH0000=?"), {QStringLiteral("%1").arg(cell.column, 2, 10, QLatin1Char('0'))});
    else
        st.add(QStringLiteral("where G.XMMC00=?"), {cell.caption.trimmed()});
    st.add(runCondition.sql, runCondition.values);
    // A total cell gets no row condition and lists the category's lines for the whole run.
    const bool total = cell.key.isNull() || cell.key.toLongLong() == IncomeTotalKey;
    if (!total) {
        // The doctor is already fixed by the run condition, so a row is narrowed by its visit or
        // its department alone. A null department needs "is null", since "=?" with a null is never
        // true.
        if (cell.perVisit)
            st.add(QStringLiteral(" and I.GHID00=?"), {cell.key.toLongLong()});
        else if (cell.dept.isNull())
            st.add(QStringLiteral(" and A.KDKS00 is null"));
        else
            st.add(QStringLiteral(" and A.KDKS00=?"), {cell.dept.toLongLong()});
    }
    st.add(QStringLiteral(" order by A.DJH000, A.XH0000"));
    return st;
}
