/*
 * Builds the SQL for a doctor's reward and workload figures as statements that pair text with
 * bound values; nothing is run here. Text and values are appended together through
 * SqlStatement::add, so the values must follow the order of the question marks, also across
 * several add calls. Months travel as yyyyMM text from RewardMonth. The helpers splice only fixed
 * column expressions into the text, while employee, dates and amount are bound.
 */
#include "reports/RewardQueries.h"

namespace {

// A ratio as a per-cent text with one decimal and no trailing point; empty for none.
QString rewardPercent(const QString& x)
{
    // The FM pattern leaves a bare point on whole numbers, which the added blank makes
    // recognisable: 0.25 gives '25.', then '25. ', and removing '. ' leaves '25%'. With 0.256 the
    // text is '25.6 ', nothing is replaced and rtrim drops the blank, giving '25.6%'. The inner
    // brackets let x be a whole expression; a null x stays null through every step, so no lone '%'
    // appears.
    return QStringLiteral("rtrim(replace(to_char((%1)*100,'FM9999990.9')||' ','. ',''))||'%'").arg(x);
}

}  // namespace

QString RewardMonth(const QDate& d)
{
    // Year first and zero-padded, so text comparison with between follows the calendar, across
    // years too: "202312" < "202401".
    return d.toString(QStringLiteral("yyyyMM"));
}

SqlStatement RewardStatement(const QDate& month, qint64 emp)
{
    SqlStatement st;
    st.add(QStringLiteral("select * from VW_BM_GZJLMX where TJRQ00=? and BMBH00=? order by JLMC00"),
           {RewardMonth(month), emp});
    return st;
}

SqlStatement RewardAverageCostStatement(const QDate& from, const QDate& to, qint64 emp)
{
    const QString range = QStringLiteral(" from BM_YSCJFY where TJRQ00 between ? and ? and SFXM99::text=?");
    const QVariantList v{RewardMonth(from), RewardMonth(to), QString::number(emp)};
    // Without a base figure the case has no else and yields null, which avoids a division by zero
    // and leaves the percentage empty. With g=120 and g1=100, (g-g1)/g1 is 0.20, shown as 20%.
    const auto ratio = [](const QString& a, const QString& b) {
        return QStringLiteral("case when coalesce(%2,0)<>0 then round((%1)/(%2),2) end").arg(a, b);
    };
    const QString avg = QStringLiteral("case when g<>0 then f/g else 0 end");
    // Compares two averages, not two totals: f=6000 over g=100 is 60, f1=4000 over g1=80 is 50, so
    // the change is (60-50)/50 = 0.20.
    const auto avgChange = [&](const char* gp, const char* fp) {
        const QString before =
            QStringLiteral("case when coalesce(%1,0)<>0 then %2/%1 end").arg(QLatin1String(gp), QLatin1String(fp));
        return QStringLiteral("case when coalesce(%2,0)<>0 then round((%1-(%2))/(%2),2) end").arg(avg, before);
    };
    SqlStatement st;
    st.add(QStringLiteral("select * from (select TJRQ00 \"统计日期\", SJYSXM \"付款方式\", BMMC00 \"科室\", "
                          "SFXM01 \"挂号数\", SFXM02 \"总费用\", SFXM04 \"次均费用\", SFXM03 \"药费\", "
                          "SFXM06 \"次均药费\", ") +
               rewardPercent(QStringLiteral("SFXM05")) + QStringLiteral(" \"药比\", ") +
               rewardPercent(QStringLiteral("SFXM17")) + QStringLiteral(" \"挂号同比\", ") +
               rewardPercent(QStringLiteral("SFXM18")) + QStringLiteral(" \"费用同比\", ") +
               rewardPercent(QStringLiteral("SFXM19")) + QStringLiteral(" \"次均费用同比\", ") +
               rewardPercent(QStringLiteral("SFXM27")) + QStringLiteral(" \"挂号环比\", ") +
               rewardPercent(QStringLiteral("SFXM28")) + QStringLiteral(" \"费用环比\", ") +
               rewardPercent(QStringLiteral("SFXM29")) + QStringLiteral(" \"次均费用环比\"") + range,
           v);
    // The total's rates are worked out from the summed figures, as averaging monthly rates would
    // ignore their different sizes. Its columns must match the first select by position. The null
    // month sorts last in PostgreSQL, which puts this row at the bottom, and the group by means
    // that a range without rows gives no total row at all. The range text occurs twice, hence v is
    // bound twice.
    st.add(QStringLiteral(" union all select NULL, '合计', NULL, g, f, ") +
               QStringLiteral(
                   "case when g<>0 then round(f/g,2) else 0 end, d, case when g<>0 then round(d/g,2) else 0 end, ") +
               rewardPercent(QStringLiteral("case when f<>0 then round(d/f,2) else 0 end")) + QStringLiteral(", ") +
               rewardPercent(ratio(QStringLiteral("g-g1"), QStringLiteral("g1"))) + QStringLiteral(", ") +
               rewardPercent(ratio(QStringLiteral("f-f1"), QStringLiteral("f1"))) + QStringLiteral(", ") +
               rewardPercent(avgChange("g1", "f1")) + QStringLiteral(", ") +
               rewardPercent(ratio(QStringLiteral("g-g2"), QStringLiteral("g2"))) + QStringLiteral(", ") +
               rewardPercent(ratio(QStringLiteral("f-f2"), QStringLiteral("f2"))) + QStringLiteral(", ") +
               rewardPercent(avgChange("g2", "f2")) +
               QStringLiteral(" from (select coalesce(sum(SFXM01),0) g, coalesce(sum(SFXM02),0) f, "
                              "coalesce(sum(SFXM03),0) d, sum(SFXM11) g1, sum(SFXM12) f1, sum(SFXM13) d1, "
                              "sum(SFXM21) g2, sum(SFXM22) f2, sum(SFXM23) d2") +
               range + QStringLiteral(" group by SFXM99) s) x order by \"统计日期\""),
           v);
    return st;
}

SqlStatement RewardOutpatientStatement(const QDate& from, const QDate& to, qint64 emp, qint64 amount)
{
    SqlStatement st;
    // The subquery's amount and employee come first in the text, so they are bound before the
    // months. Its bounds are text, not dates: month 202402 gives '20240201' to '20240231', which
    // covers the month although the last day does not exist. The employee is bound as a number
    // there but as text for YS0000.
    st.add(QStringLiteral("select TJRQ00, coalesce(GZLJL0,'0%') GZLJL0, coalesce(GZLJL1,'0%') GZLJL1, "
                          "coalesce(GZLJL2,'0%') GZLJL2, (select count(1) from YF_MZCF00 where SRRQ00 between "
                          "(a.TJRQ00||'01')::bpchar "
                          "and (a.TJRQ00||'31')::bpchar and CFZJE0>=? and YSGZH0=?) GZLJL3 from YS_MZYSGZLJL_TMP a "
                          "where TJRQ00 between ? and ? "
                          "and YS0000=? and BZ0000='1' order by TJRQ00"),
           {amount, emp, RewardMonth(from), RewardMonth(to), QString::number(emp)});
    return st;
}

SqlStatement RewardInpatientStatement(const QDate& from, const QDate& to, qint64 emp)
{
    SqlStatement st;
    // The first two indicators are stored as text and cast to numbers so that the grid can sum
    // them; null becomes '0' before the cast.
    st.add(QStringLiteral("select TJRQ00, coalesce(GZLJL0,'0')::numeric GZLJL0, coalesce(GZLJL1,'0')::numeric GZLJL1, "
                          "coalesce(GZLJL2,'0%') GZLJL2 from YS_MZYSGZLJL_TMP where TJRQ00 between ? and ? "
                          "and YS0000=? and BZ0000='2' order by TJRQ00"),
           {RewardMonth(from), RewardMonth(to), QString::number(emp)});
    return st;
}

SqlStatement DischargedDrugShareStatement(const QDate& from, const QDate& to, qint64 emp)
{
    // A stay without charge lines counts with a total of 0 rather than dropping out of the
    // sums as an empty value.
    SqlStatement st;
    // Works from the inside out: one row per stay discharged in the range, both days included,
    // then the sums of the stays whose doctor is emp, then the share. Costs of 50 in a total of
    // 200 give 0.2500. The limit 1 keeps the doctor lookup to a single value, as a scalar subquery
    // fails on several rows. Without a matching stay there is no row.
    st.add(
        QStringLiteral("select ZZYS00, HJJE00, YPJE00, case when HJJE00=0 then 1 else "
                       "round(coalesce(YPJE00,0)/HJJE00,4) end YPBL00 "
                       "from (select ZZYS00, sum(HJJE00) HJJE00, sum(YPJE00) YPJE00 from ("
                       "select a.ZYH000, a.XM0000, a.ZYID00, (select ZZYS00 from BQ_BRLDXX b where b.ZYID00=a.ZYID00 "
                       "and b.JSZT00='出院' limit 1) ZZYS00, "
                       "coalesce((select sum(c.HJJE00) from ZY_FYMX00 c, ZY_BRFY00 d where d.ZYID00=a.ZYID00 "
                       "and c.DJH000=d.DJH000),0) HJJE00, "
                       "coalesce((select sum(c.HJJE00) from ZY_FYMX00 c, ZY_BRFY00 d where d.ZYID00=a.ZYID00 "
                       "and c.DJH000=d.DJH000 and c.XMBH00 in (9999999997,9999999998,9999999999)),0) YPJE00 "
                       "from ZY_BRXXB0 a where a.CYRQ00>=? and a.CYRQ00<=?) t where ZZYS00=? group by ZZYS00) s"),
        {from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd")), emp});
    return st;
}
