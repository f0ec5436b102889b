/*
 * Composes the SQL of the workload statistics and runs the few statements that return figures or
 * change report flags. Functions starting with Gzl serve the doctor, Ksgzl the department and
 * Qygzl the whole hospital; most return an SqlStatement for a grid to open, with text and bound
 * values grown side by side. The range, doctor, department and branch hospital come from one
 * GzlScope, and the selected names must match the columns in WorkloadColumns.cpp. Average costs
 * take two steps, a run that yields an id and a statement that reads it. Report flags move from
 * '2' to '1' by a refresh or to '0' by a reset, so a refresh has to come before the reset.
 */
#include "reports/WorkloadRules.h"

#include "db/DbSession.h"
#include "db/UnitOfWork.h"
#include "reports/WorkloadColumns.h"

#include <QRegularExpression>

namespace {

// Dates are bound as eight-digit text: 5 March 2024 becomes "20240305". With a fixed width, text
// order is date order, which the >= and <= conditions rely on. An invalid date gives an empty
// string, so optional dates are tested before they get here.
QString workloadDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// The doctor column a charge statistic is scoped by, and the department shown with it.
QString workloadDoctorColumn(bool byExecuting)
{
    // The bare column name is returned; callers put their own table alias in front, "a." or "b.".
    return byExecuting ? QStringLiteral("ZXYS00") : QStringLiteral("KDYS00");
}
QString workloadDeptColumn(bool byExecuting)
{
    return byExecuting ? QStringLiteral("ZXKS00") : QStringLiteral("KDKS00");
}

}  // namespace

// A grouping that is off is selected as null under its usual name and left out of the group by, so
// the result has the same four columns for any ticks. With none ticked there is no group by, and
// the aggregate returns a single row.
SqlStatement GzlRegistrationStatement(const GzlScope& s, bool daily, bool dept, bool category)
{
    SqlStatement st;
    st.add(QStringLiteral("select ") + (daily ? QStringLiteral("a.CZRQ00") : QStringLiteral("null ")) +
           QStringLiteral(" GHRQ00,") + (dept ? QStringLiteral("a.GHKSMC") : QStringLiteral("null ")) +
           QStringLiteral(" BMMC00,") + (category ? QStringLiteral("a.GHLBMC") : QStringLiteral("null ")) +
           QStringLiteral(" LBMC00,sum(GHCS00) GHCS00 "));
    st.add(QStringLiteral("from VW_SF_GHLSXX a where a.CZRQ00>=? and a.CZRQ00<=? and JZYS00=?"),
           {workloadDay(s.from), workloadDay(s.to), s.doctor});
    // The condition's text is appended directly behind the where clause, so it has to bring its
    // own "and" or be empty. Its values are added in the same call, because the placeholders are
    // filled in the order they appear.
    const SqlStatement h = HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("a.GHKS00"));
    st.add(h.sql, h.values);
    QStringList groups;
    if (daily)
        groups << QStringLiteral("a.CZRQ00");
    if (dept)
        groups << QStringLiteral("a.GHKSMC");
    if (category)
        groups << QStringLiteral("a.GHLBMC");
    // Grouping by the sign keeps positive and negative counts apart: 1, 1 and -1 on one day give a
    // row of 2 and a row of -1, not one row of 1. Without a tick they are summed together.
    if (!groups.isEmpty())
        st.add(QStringLiteral(" group by sign(a.GHCS00),") + groups.join(QLatin1Char(',')));
    return st;
}

// Both the doctor condition and the department shown follow the chosen side: KDYS00 with KDKS00
// for ordering, ZXYS00 with ZXKS00 for executing. The three kinds differ in their source and item
// columns, then share one tail of conditions and groupings, so each select must end where a
// condition can follow.
SqlStatement GzlItemStatement(const GzlScope& s, GzlItemKind kind, bool byExecuting, bool daily, bool showDept,
                              bool drugFees)
{
    const QString deptCol = workloadDeptColumn(byExecuting);
    const QString dateCols = daily ? QStringLiteral("a.CZRQ00,") : QStringLiteral("null CZRQ00,");
    const QString deptCols =
        showDept ? QStringLiteral("a.") + deptCol + QStringLiteral(" ks0000,b.BMMC00") : QStringLiteral("null BMMC00");
    SqlStatement st;
    // A line reaches its invoice category through its charge item, SFXMID and then MZFPID. These
    // are inner joins, so a line without an item or category entry drops out, while an unknown
    // department only leaves the name empty. Strength, unit, price and quantity are null because a
    // category mixes different items.
    if (kind == GzlItemKind::InvoiceItem) {
        st.add(
            QStringLiteral("select d.xmmc00, null xmgg00, null xmdw00,null xmdj00,null xmsl00,sum(a.hjje00) hjje00,") +
            dateCols + deptCols + QStringLiteral(" from SF_FYMX00 a left join BM_BMBM00 b on a.") + deptCol +
            QStringLiteral("=b.BMBH00,BM_YYSFXM c,BM_FPXM00 d where a.XMBH00=c.SFXMID and c.MZFPID=d.FPXMID and "));
    } else {
        const QString view =
            kind == GzlItemKind::ChargeItem ? QStringLiteral("VW_YS_FYMX00") : QStringLiteral("VW_YS_BRFYXX_ZLXMHZ");
        st.add(QStringLiteral("select a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00,sum(a.xmsl00)xmsl00,sum(a.hjje00) hjje00,") +
               dateCols + deptCols + QStringLiteral(" from ") + view +
               QStringLiteral(" a left join BM_BMBM00 b on a.") + deptCol + QStringLiteral("=b.BMBH00 where "));
    }
    st.add(QStringLiteral("a.CZRQ00>=? and a.CZRQ00<=? and a.") + workloadDoctorColumn(byExecuting) +
               QStringLiteral("=?"),
           {workloadDay(s.from), workloadDay(s.to), s.doctor});
    // Without drugFees, item numbers from 9999999990 upward are left out; 9999999989 is the last
    // one still counted.
    if (!drugFees)
        st.add(QStringLiteral(" and a.xmbh00<9999999990"));
    // This tests the ordering department on both sides: with byExecuting it keeps what the doctor
    // executed of his own department's orders.
    if (s.ownDeptOnly)
        st.add(QStringLiteral(" and a.KDKS00=?"), {s.dept});
    const SqlStatement h = HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("a.") + deptCol);
    st.add(h.sql, h.values);
    st.add(kind == GzlItemKind::InvoiceItem ? QStringLiteral(" group by d.xmmc00")
                                            : QStringLiteral(" group by a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00"));
    if (daily)
        st.add(QStringLiteral(",a.CZRQ00"));
    if (showDept)
        st.add(QStringLiteral(",b.BMMC00,a.") + deptCol);
    return st;
}

// Takes the runs of digits out of a free-text setting, whatever separates them: "101,205;33" gives
// "101", "205" and "33". The numbers stay text, as GzlSummary compares them with YPNM00 cast to
// text. Without a setting row the list is empty, and GzlSummary then leaves the self-made share
// out.
QStringList ReadSelfMadeDrugs(DbSession& db)
{
    const QString list =
        db.scalar(QStringLiteral("select BZ0000 from BM_TYZD00 where ZDMC00='自制药品的范围' limit 1")).toString();
    QStringList ids;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (auto it = digits.globalMatch(list); it.hasNext();)
        ids << it.next().captured(0);
    return ids;
}

// Fees come from one of two sources. A range that ended before today, counted by ordering, is read
// from the daily figures in BQ_TJSJ00; the executing side, or a range reaching today, is summed
// from the charge lines. The self-made drug amount is added afterwards in either case.
// preAggregated tells the caller which source was used.
GzlFeeSummary GzlSummary(DbSession& db, const GzlScope& s, bool byExecuting, bool drugFees, const QDate& today,
                         const QStringList& selfMadeDrugs)
{
    GzlFeeSummary sum;
    const QVariantList range{workloadDay(s.from), workloadDay(s.to)};
    // With a range ending on the 10th, the daily figures are used from the 11th on; on the 10th
    // itself the lines are summed, since that day is still running.
    if (!byExecuting && today > s.to) {
        SqlStatement st;
        st.add(QStringLiteral("select sum(ZBSJ03) zlfy00,sum(ZBSJ04) ypfy00,sum(ZBSJ00) ghs000 from BQ_TJSJ00 a "
                              " where a.ZBXZ00='81' and a.TJRQ00>=? and a.TJRQ00<=? and a.ZBBH00=?"),
               {range[0], range[1], s.doctor});
        if (s.ownDeptOnly)
            st.add(QStringLiteral(" and a.BMBH00=?"), {s.dept});
        DbResult r = db.exec(st);
        // An aggregate without group by returns one row even when nothing matched; its sums are
        // then null, not zero.
        if (r.next()) {
            sum.medicalFees = Money::fromDb(r.value(QStringLiteral("zlfy00")));
            sum.drugFees = Money::fromDb(r.value(QStringLiteral("ypfy00")));
            sum.registrations = r.value(QStringLiteral("ghs000")).toLongLong();
        }
        sum.preAggregated = true;
    } else {
        SqlStatement st;
        // One pass splits the amount by item number: a line of 20.00 under 9999999997 goes to
        // ypfy00, one of 15.00 under 1001 to zlfy00. Without drugFees the condition below keeps
        // numbers under 9999999990, so nothing is left for the first of these.
        st.add(QStringLiteral("select sum(case when b.xmbh00>9999999996 then 0 else b.hjje00 end) zlfy00,"
                              " sum(case when b.xmbh00>9999999996 then b.hjje00 else 0 end) ypfy00"
                              " from SF_BRFY00 a,SF_FYMX00 b where a.DJH000=b.DJH000 and b.CZRQ00>=? and b.CZRQ00<=?"),
               range);
        if (!drugFees)
            st.add(QStringLiteral(" and b.xmbh00<9999999990"));
        st.add(QStringLiteral(" and b.") + workloadDoctorColumn(byExecuting) + QStringLiteral("=?"), {s.doctor});
        const SqlStatement h =
            HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("b.") + workloadDeptColumn(byExecuting));
        st.add(h.sql, h.values);
        if (s.ownDeptOnly)
            st.add(QStringLiteral(" and b.KDKS00=?"), {s.dept});
        DbResult r = db.exec(st);
        if (r.next()) {
            sum.medicalFees = Money::fromDb(r.value(QStringLiteral("zlfy00")));
            sum.drugFees = Money::fromDb(r.value(QStringLiteral("ypfy00")));
        }
        // Counts visits seen by the doctor and not marked THBZ00 '0'. A negative registration kind
        // counts only if SF_GHF000 lists it. GzlVisitStatement uses the same test on the kind.
        sum.registrations =
            db.scalar({QStringLiteral("select count(1) from SF_BRXXB0 a where THBZ00<>'0' and GHRQ00 between ? and ? "
                                      "and JZYS00=? and (a.GHLB00>=0 or exists(select 1 from SF_GHF000 "
                                      "where GFLB00=a.GHLB00 and GFLB00<0))"),
                       {range[0], range[1], s.doctor}})
                .toLongLong();
    }
    // An empty list leaves selfMadeDrugs unset, which GzlSummaryPanels reads as "do not show the
    // share". With a list but without drugFees it is set to zero instead, so the share is still
    // shown, as 0.
    if (!selfMadeDrugs.isEmpty()) {
        if (!drugFees) {
            sum.selfMadeDrugs = Money();
        } else {
            SqlStatement st;
            // The amount is quantity times price over the prescription lines, reached from the
            // charge document by DJH000 and then CFLSH0. The coalesce turns "no such
            // prescriptions" into 0 rather than null.
            st.add(QStringLiteral("select coalesce(sum(c.YPZSL0*c.LSDJ00),0) ZZYPFY from SF_BRFY00 a,YF_MZCF00 b,"
                                  "YF_MZCFMX c where a.DJH000=b.DJH000 and b.CFLSH0=c.CFLSH0 and a.CZRQ00>=? and "
                                  "a.CZRQ00<=? and b.YSGZH0=?"),
                   {range[0], range[1], s.doctor});
            const SqlStatement h = HospitalCondition(
                s.hospitalFilter, s.hospitalId, byExecuting ? QStringLiteral("b.ZXKS00") : QStringLiteral("b.GHKS00"));
            st.add(h.sql, h.values);
            if (s.ownDeptOnly)
                st.add(QStringLiteral(" and b.KDKS00=?"), {s.dept});
            // The whole list is bound as one array value, so the text stays the same for any
            // number of drugs. YPNM00 is cast to text to match the strings from ReadSelfMadeDrugs.
            st.add(QStringLiteral(" and c.YPNM00::text = any(?)"), {selfMadeDrugs});
            sum.selfMadeDrugs = Money::fromDb(db.scalar(st));
        }
    }
    return sum;
}

// Fills twelve fixed status panels, captions at even positions up to 8 and their values behind
// them. For drug fees of 30, medical fees of 70 and 4 registrations, the drug share is 30 percent,
// the drug average 7.5 and the overall average 25. A figure that cannot be worked out leaves its
// panel empty and its caption in place.
QStringList GzlSummaryPanels(const GzlFeeSummary& sum)
{
    QStringList p(12);
    p[0] = QStringLiteral("药品费用");
    p[1] = StatAmountText(sum.drugFees);
    p[2] = QStringLiteral("医疗费用");
    p[3] = StatAmountText(sum.medicalFees);
    p[4] = QStringLiteral("药品比例");
    const Money all = sum.drugFees + sum.medicalFees;
    // With neither amount above zero there is no share to show, and panel 5 stays empty.
    if (sum.drugFees > Money() || sum.medicalFees > Money()) {
        const QString share = StatPercentText(sum.drugFees, all);
        p[5] = share.isEmpty() ? QString() : share + QLatin1Char('%');
    }
    p[6] = QStringLiteral("药品平均费用");
    p[8] = QStringLiteral("平均费用");
    QString count;
    // The averages divide by the registrations, so with none of them panels 7 and 9 and the count
    // stay empty.
    if (sum.registrations >= 1) {
        p[7] = StatPerCountText(sum.drugFees, sum.registrations);
        p[9] = StatPerCountText(all, sum.registrations);
        count = QStringLiteral("挂号数:") + QString::number(sum.registrations);
    }
    // The registration count moves by one panel: with a self-made share it stands in 11 behind the
    // share, otherwise in 10 with 11 left empty.
    if (sum.selfMadeDrugs) {
        // With no drug fees there is nothing to share out: the share shows as 0.
        const QString share = StatPercentText(*sum.selfMadeDrugs, sum.drugFees);
        p[10] = QStringLiteral("自制药品比例:") + (share.isEmpty() ? QStringLiteral("0") : share) + QLatin1Char('%');
        p[11] = count;
    } else {
        p[10] = count;
    }
    return p;
}

// Turns a visit's YQBGBZ from '2' to '1' if one of its diagnoses with ZZDBZ0 '3' has an ICD900
// entry that itself carries YQBGBZ '1'. Rows already at '0' or '1' are not touched, so repeating
// the call is harmless. A reset run first would turn '2' into '0', and this update would no longer
// find the visit.
void GzlRefreshReportFlags(DbSession& db, const GzlScope& s)
{
    UnitOfWork work(db);
    db.exec({QStringLiteral("Update YS_BRBQB0 set YQBGBZ='1' where GHID00 in (select a.GHID00 from SF_BRXXB0 a,"
                            "XT_ICD900 g,YS_BRZDXX h where a.GHID00=h.GHID00 and g.ICD900=h.ICD900 and a.THBZ00<>'0' "
                            "and a.JZYS00=? and a.GHRQ00>=? and a.GHRQ00<=? and h.ZZDBZ0='3' and g.YQBGBZ='1') "
                            "and YQBGBZ='2'"),
             {s.doctor, workloadDay(s.from), workloadDay(s.to)}});
    work.commit();
}

namespace {

// The diagnosis and onset conditions shared by the visit list and the flag reset.
void workloadVisitConditions(SqlStatement& st, const GzlVisitFilter& f)
{
    // The onset dates refine a diagnosis and do nothing without one: a range of 1 to 7 March with
    // an empty diagnosis adds no condition. Each end may be open. Once an end is set, visits
    // without an onset date drop out, as null meets neither comparison. The columns carry no
    // alias, so the text fits a view and a subselect alike.
    if (f.diagnosis.isEmpty())
        return;
    st.add(QStringLiteral(" and JBMC00=?"), {f.diagnosis});
    if (f.onsetFrom.isValid())
        st.add(QStringLiteral(" and FBRQ00>=?"), {workloadDay(f.onsetFrom)});
    if (f.onsetTo.isValid())
        st.add(QStringLiteral(" and FBRQ00<=?"), {workloadDay(f.onsetTo)});
}

// A print settles the printed visits that have their main diagnosis: one without it
// stays unsettled, so that a reportable diagnosis written later is still flagged by the
// next refresh.
constexpr const char* kGzlSettledVisits = " and JBMC00 is not null";

}  // namespace

// Lists the visits the doctor saw, selected by JZYS00 and the registration date. The select list
// comes from WorkloadVisitFields, so grid and statement follow the same column list. The
// conditions use the view's own columns and may name fields the grid does not show.
SqlStatement GzlVisitStatement(const GzlScope& s, const GzlVisitFilter& f)
{
    SqlStatement st;
    st.add(QStringLiteral("select ") + WorkloadVisitFields(WorkloadScope::Doctor) +
           QStringLiteral(" from vw_ys_brjbdj a where  1=1 "
                          " and (a.GHLB00>=0 or exists(select 1 from SF_GHF000 where GFLB00=a.GHLB00 and GFLB00<0))"));
    if (!f.withCancelled)
        st.add(QStringLiteral(" and THBZ00<>'0'"));
    // Here the hospital condition comes before the doctor and the dates, so its values do as well.
    // Moving the text without its values would bind them to the wrong placeholders.
    const SqlStatement h = HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("ghks00"));
    st.add(h.sql, h.values);
    st.add(QStringLiteral(" and JZYS00=? and GHRQ00>=? and GHRQ00<=?"),
           {s.doctor, workloadDay(s.from), workloadDay(s.to)});
    workloadVisitConditions(st, f);
    st.add(QStringLiteral(" order by ghsj00,ghh000"));
    return st;
}

// Finds the visit's charge documents by MZID00 and lists the lines this doctor ordered on them;
// another doctor's lines on the same document are left out. The dates of the scope are not
// applied, so opening a visit shows its later charges too.
SqlStatement GzlVisitLinesStatement(const GzlScope& s, const QVariant& ghid)
{
    // Lines whose executing party is not filled in yet are listed too.
    SqlStatement st;
    // The names are left joined twice, once for the ordering and once for the executing side,
    // which is why each needs an alias of its own. An unfilled code leaves the name empty and
    // keeps the line.
    st.add(QStringLiteral("select a.*,b.BMMC00 as KDKSMC,c.ZWXM00 as KDYSXM,d.BMMC00 as ZXKSMC,e.ZWXM00 as ZXYSXM"
                          " from SF_BRFY00 f join SF_FYMX00 a on f.DJH000=a.DJH000"
                          " left join BM_BMBM00 b on a.KDKS00=b.BMBH00 left join BM_YGBM00 c on a.KDYS00=c.YGBH00"
                          " left join BM_BMBM00 d on a.ZXKS00=d.BMBH00 left join BM_YGBM00 e on a.ZXYS00=e.YGBH00"
                          " where a.KDYS00=? and f.MZID00=?"),
           {s.doctor, ghid});
    const SqlStatement h = HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("a.KDKS00"));
    st.add(h.sql, h.values);
    st.add(QStringLiteral(" order by a.CZRQ00,a.CZSJ00,a.DJH000,a.XH0000"));
    return st;
}

// Sets the doctor's visits still at '2' to '0', using the same diagnosis and onset filter as the
// visit list. Visits already at '1' keep their flag.
void GzlResetReportFlags(DbSession& db, const GzlScope& s, const GzlVisitFilter& f)
{
    SqlStatement st;
    st.add(QStringLiteral("Update ys_brbqb0 set yqbgbz='0' where yqbgbz='2' and ghid00 in (select ghid00 from "
                          "vw_ys_brjbdj where THBZ00<>'0' and JZYS00=? and GHRQ00>=? and GHRQ00<=?"),
           {s.doctor, workloadDay(s.from), workloadDay(s.to)});
    // The subselect is still open here: the filter and the main-diagnosis condition must be added
    // before the closing bracket, or they would apply to the updated table instead of the visits.
    workloadVisitConditions(st, f);
    st.add(QString::fromLatin1(kGzlSettledVisits));
    st.add(QStringLiteral(")"));
    UnitOfWork work(db);
    db.exec(st);
    work.commit();
}

// Runs the database function for the range and returns the id it gives, which
// GzlAverageCostStatement then takes as runId. It goes through execWrite although it reads like a
// select. A result without a row gives 0.
qint64 GzlAverageCostRun(DbSession& db, const GzlScope& s, bool showDept, bool byInsuranceCentre, int kdys, int ksbh,
                         std::optional<int> tjrk)
{
    // The order of these values must follow the placeholders below. The two switches are coded
    // differently: showDept is the number 1 or 0, while byInsuranceCentre is the text "0" when on
    // and "1" when off.
    QVariantList v{workloadDay(s.from),
                   workloadDay(s.to),
                   showDept ? 1 : 0,
                   kdys,
                   byInsuranceCentre ? QStringLiteral("0") : QStringLiteral("1"),
                   ksbh};
    QString sql = QStringLiteral("select AD_ID0000 from SP_YS_GRCJFY(AS_KSRQ00 => ?, AS_JSRQ00 => ?, "
                                 "AD_KDKSTJ => ?, AD_KDYS00 => ?, AS_FZXTJ0 => ?, AD_KSBH00 => ?");
    // Name and value are added together or not at all; left out, the parameter takes the default
    // the function declares.
    if (tjrk) {
        sql += QStringLiteral(", AD_TJRK00 => ?");
        v << *tjrk;
    }
    sql += QStringLiteral(")");
    DbResult r = db.execWrite({sql, v});
    return r.next() ? r.value(0).toLongLong() : 0;
}

// Reads one run's rows by ID0000. The quoted aliases are the field names averageCostColumns lists,
// so the two must be changed together. withDoctor adds the name column, its join and an order by
// payment kind, department and number; without it the rows follow XH0000 alone.
SqlStatement GzlAverageCostStatement(qint64 runId, bool withDoctor)
{
    // Turns a fraction into a percentage with at most one decimal. 0.256 becomes "25.6" and then
    // "25.6%". 0.25 becomes "25." because the format keeps the point; with the added blank that is
    // "25. ", and the replace removes point and blank together, giving "25%". A null stays null.
    const auto ratio = [](const char* col, const char* alias) {
        return QStringLiteral("rtrim(replace(to_char(t.%1*100,'FM9999990.9')||' ','. ',''))||'%' \"%2\"")
            .arg(QLatin1String(col), QString::fromUtf8(alias));
    };
    QString sql = QStringLiteral("select t.SJYSXM \"付款方式\",");
    if (withDoctor)
        sql += QStringLiteral("y.ZWXM00 \"医生姓名\",");
    sql += QStringLiteral(
               "t.BMMC00 \"科室\",t.SFXM01 \"挂号数\",t.SFXM02 \"总费用\",t.SFXM04 \"次均费用\",t.SFXM03 \"药费\","
               "t.SFXM06 \"次均药费\",") +
           ratio("SFXM05", "药比") + QLatin1Char(',') + ratio("SFXM17", "挂号同比") + QLatin1Char(',') +
           ratio("SFXM18", "费用同比") + QLatin1Char(',') + ratio("SFXM19", "次均费用同比") + QLatin1Char(',') +
           ratio("SFXM27", "挂号环比") + QLatin1Char(',') + ratio("SFXM28", "费用环比") + QLatin1Char(',') +
           ratio("SFXM29", "次均费用环比") + QStringLiteral(" from BM_YYSFTJ t");
    // The doctor's name by a join on the staff table's key: as a subquery per row the
    // planner scanned the whole staff table for each of a month's 1,600 rows (45 ms of a
    // 50 ms read); joined, it is one key look-up a row.
    if (withDoctor)
        sql += QStringLiteral(" left join BM_YGBM00 y on y.YGBH00=t.SFXM99");
    sql +=
        QStringLiteral(" where t.ID0000=?") + (withDoctor ? QStringLiteral(" order by t.SJYSXM desc,t.BMMC00,t.XH0000")
                                                          : QStringLiteral(" order by t.XH0000"));
    SqlStatement st;
    st.add(sql, {runId});
    return st;
}

// Lists the items of the invoice category 检查费 that the doctor ordered or executed, by day and
// ordering department. The joins are inner, so a line needs an entry for its department, item and
// category to appear. A blank deptCode sets no limit.
SqlStatement GzlExamFeeStatement(const GzlScope& s, bool byExecuting, const QString& deptCode)
{
    SqlStatement st;
    st.add(QStringLiteral("select a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00,sum(a.xmsl00)xmsl00,sum(a.hjje00) hjje00,"
                          "a.CZRQ00,b.BMMC00 from VW_YS_FYMX00 a,BM_BMBM00 b,BM_YYSFXM c,BM_FPXM00 d "
                          "where a.KDKS00=b.BMBH00 and a.XMBH00=c.SFXMID and c.MZFPID=d.FPXMID and "
                          "d.XMMC00||''='检查费' and a.CZRQ00>=? and a.CZRQ00<=? and a.") +
               workloadDoctorColumn(byExecuting) + QStringLiteral("=?"),
           {workloadDay(s.from), workloadDay(s.to), s.doctor});
    // The code is compared with the department of the chosen side, ZXKS00 for executing and KDKS00
    // for ordering, while the name shown is the ordering department's in either case.
    if (!deptCode.trimmed().isEmpty())
        st.add(QStringLiteral(" and a.") + workloadDeptColumn(byExecuting) + QStringLiteral("=?"),
               {deptCode.trimmed()});
    st.add(QStringLiteral(" group by a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00,a.CZRQ00,b.BMMC00"));
    return st;
}

SqlStatement KsgzlRegistrationStatement(const GzlScope& s, bool daily, bool doctor, bool category)
{
    // Registrations to the department's pool have no doctor and count all the same.
    SqlStatement st;
    // Each flag chooses what stands before the name: "a." gives the column a.GHRQ00, "null " gives
    // a null column called GHRQ00. The grid thus finds the same names for any ticks.
    st.add(QStringLiteral("select ") + (daily ? QStringLiteral("a.") : QStringLiteral("null ")) +
               QStringLiteral("GHRQ00,") + (doctor ? QStringLiteral("d.") : QStringLiteral("null ")) +
               QStringLiteral("ZWXM00,") + (category ? QStringLiteral("b.") : QStringLiteral("null ")) +
               QStringLiteral("LBMC00,count(*) GHCS00 from SF_BRXXB0 a left join BM_GHLBB0 b on a.GHLB00=b.LBBH00 "
                              "left join BM_YGBM00 d on a.JZYS00=d.YGBH00 where a.THBZ00<>'0' and a.GHRQ00>=? and "
                              "a.GHRQ00<=? and a.GHKS00=?"),
           {workloadDay(s.from), workloadDay(s.to), s.dept});
    const SqlStatement h = HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("a.GHKS00"));
    st.add(h.sql, h.values);
    // This counts rows, so unlike the doctor's statement it needs no split by sign. Without a tick
    // the result is one row with the total, 0 if nothing was registered.
    QStringList groups;
    if (daily)
        groups << QStringLiteral("a.GHRQ00");
    if (doctor)
        groups << QStringLiteral("d.ZWXM00");
    if (category)
        groups << QStringLiteral("b.LBMC00");
    if (!groups.isEmpty())
        st.add(QStringLiteral(" group by ") + groups.join(QLatin1Char(',')));
    return st;
}

// Ordering and executing swap roles with the side: for byExecuting the scope is ZXKS00 and the
// department shown KDKS00, otherwise the reverse. A department's executed work is so broken down
// by who ordered it. The doctor shown is the ordering one, KDYS00, on both sides.
SqlStatement KsgzlIncomeStatement(const GzlScope& s, GzlItemKind kind, bool byExecuting, bool daily, bool showDept,
                                  bool showDoctor)
{
    // The department shown is the other party's: executing for lines ordered, ordering for
    // lines executed. A line whose doctor or department is not in the dictionaries counts.
    const QString shownDept = byExecuting ? QStringLiteral("a.KDKS00") : QStringLiteral("a.ZXKS00");
    const QString scopeCol = byExecuting ? QStringLiteral("a.ZXKS00") : QStringLiteral("a.KDKS00");
    // The same device as in the registrations: a prefix of "null " leaves the column name in place
    // and empties it. The three flags are repeated in the group by at the end.
    const QString tail = (daily ? QStringLiteral("a.") : QStringLiteral("null ")) + QStringLiteral("CZRQ00,") +
                         (showDept ? QStringLiteral("e.") : QStringLiteral("null ")) + QStringLiteral("BMMC00,") +
                         (showDoctor ? QStringLiteral("b.") : QStringLiteral("null ")) + QStringLiteral("ZWXM00");
    // Used by both forms of the statement. The left joins keep a line whose codes have no entry,
    // so its amount is not lost from the total.
    const QString joins = QStringLiteral(" left join BM_YGBM00 b on a.KDYS00=b.YGBH00 left join BM_BMBM00 e on ") +
                          shownDept + QStringLiteral("=e.BMBH00");
    SqlStatement st;
    // Lines become invoice categories by inner joins on item and category, so a line without these
    // entries has no row to count in. The other kinds take the name from the line itself.
    if (kind == GzlItemKind::InvoiceItem)
        st.add(
            QStringLiteral("select d.xmmc00, null xmgg00, null xmdw00,null xmdj00,null xmsl00,sum(a.hjje00) hjje00,") +
            tail +
            QStringLiteral(" from SF_FYMX00 a join BM_YYSFXM c on a.XMBH00=c.SFXMID join BM_FPXM00 d on "
                           "c.MZFPID=d.FPXMID") +
            joins);
    else
        st.add(QStringLiteral("select a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00,sum(a.xmsl00)xmsl00,sum(a.hjje00) hjje00,") +
               tail + QStringLiteral(" from ") +
               (kind == GzlItemKind::ChargeItem ? QStringLiteral("SF_FYMX00") : QStringLiteral("VW_YS_BRFYXX_ZLXMHZ")) +
               QStringLiteral(" a") + joins);
    st.add(QStringLiteral(" where a.CZRQ00>=? and a.CZRQ00<=? and ") + scopeCol + QStringLiteral("=?"),
           {workloadDay(s.from), workloadDay(s.to), s.dept});
    const SqlStatement h =
        HospitalCondition(s.hospitalFilter, s.hospitalId,
                          kind == GzlItemKind::InvoiceItem ? QStringLiteral("a.KDKS00") : QStringLiteral("a.ZXKS00"));
    st.add(h.sql, h.values);
    st.add(kind == GzlItemKind::InvoiceItem ? QStringLiteral(" group by d.xmmc00")
                                            : QStringLiteral(" group by a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00"));
    if (daily)
        st.add(QStringLiteral(",a.CZRQ00"));
    if (showDoctor)
        st.add(QStringLiteral(",b.ZWXM00"));
    if (showDept)
        st.add(QStringLiteral(",e.BMMC00"));
    return st;
}

// Visits belong to the department that saw the patient (JZKS00), whereas
// KsgzlRegistrationStatement counts by the one registered to (GHKS00). A visit registered to A and
// seen in B is counted in A's registrations and listed among B's visits, so the two numbers can
// differ.
SqlStatement KsgzlVisitStatement(const GzlScope& s, const GzlVisitFilter& f)
{
    SqlStatement st;
    st.add(QStringLiteral("select ") + WorkloadVisitFields(WorkloadScope::Department) +
               QStringLiteral(" from vw_ys_brjbdj where THBZ00<>'0' and JZKS00=? "),
           {s.dept});
    const SqlStatement h = HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("ghks00"));
    st.add(h.sql, h.values);
    st.add(QStringLiteral(" and GHRQ00>=? and GHRQ00<=?"), {workloadDay(s.from), workloadDay(s.to)});
    workloadVisitConditions(st, f);
    st.add(QStringLiteral(" order by ghh000"));
    return st;
}

// Lists the charge documents with at least one line ordered by the department. The exists test
// keeps a document to one row however many such lines it has, where a join would repeat it. The
// date range is applied to the document's own CZRQ00.
SqlStatement KsgzlDocumentStatement(const GzlScope& s)
{
    SqlStatement st;
    st.add(
        QStringLiteral("select a.*,b.FBMC00,C.BMMC00 from SF_BRFY00 a left join BM_BRFBB0 b on "
                       "a.BRFB00::varchar=b.FBBH00 left join BM_BMBM00 c on a.CZYKS0=c.BMBH00 where exists (select 1 "
                       "from SF_FYMX00 where DJH000=a.DJH000 and KDKS00=?)"),
        {s.dept});
    const SqlStatement h = HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("a.CZYKS0"));
    st.add(h.sql, h.values);
    st.add(QStringLiteral(" and a.CZRQ00>=? and a.CZRQ00<=? order by a.CZRQ00,a.CZSJ00,a.DJH000"),
           {workloadDay(s.from), workloadDay(s.to)});
    return st;
}

// Of the chosen document only the lines the department ordered are listed, so their sum can be
// less than the document's total: of 100.00 with 60.00 ordered here, the lines add up to 60.00.
SqlStatement KsgzlDocumentLinesStatement(const GzlScope& s, const QVariant& djh)
{
    SqlStatement st;
    st.add(QStringLiteral("select a.*,b.BMMC00 as KDKSMC,c.ZWXM00 as KDYSXM,d.BMMC00 as ZXKSMC,e.ZWXM00 as ZXYSXM"
                          " from SF_FYMX00 a left join BM_BMBM00 b on a.KDKS00=b.BMBH00 left join BM_YGBM00 c on "
                          "a.KDYS00=c.YGBH00 left join BM_BMBM00 d on a.ZXKS00=d.BMBH00 left join BM_YGBM00 e on "
                          "a.ZXYS00=e.YGBH00 where a.KDKS00=? and a.DJH000=? and a.CZRQ00>=? and a.CZRQ00<=?"
                          " order by a.XH0000"),
           {s.dept, djh, workloadDay(s.from), workloadDay(s.to)});
    return st;
}

// Sets '2' to '0' like GzlResetReportFlags, but for the visits seen in the department. The bracket
// of the subselect is closed after the filter and the main-diagnosis condition.
void KsgzlResetReportFlags(DbSession& db, const GzlScope& s, const GzlVisitFilter& f)
{
    // The department's printed visits: the ones the register lists.
    SqlStatement st;
    st.add(QStringLiteral("Update ys_brbqb0 set yqbgbz='0' where yqbgbz='2' and ghid00 in (select ghid00 from "
                          "vw_ys_brjbdj where THBZ00<>'0' and JZKS00=? and GHRQ00>=? and GHRQ00<=?"),
           {s.dept, workloadDay(s.from), workloadDay(s.to)});
    workloadVisitConditions(st, f);
    st.add(QString::fromLatin1(kGzlSettledVisits));
    st.add(QStringLiteral(")"));
    UnitOfWork work(db);
    db.exec(st);
    work.commit();
}

namespace {

// The fee class or insurance category of the patient of a charge line's document, on a
// row of the items' summary (alias a: a line whose document is not held, or whose patient
// is not in the dictionary, has no class).
void qyItemFeeClass(SqlStatement& st, const FeeClassChoice& fee)
{
    // The category wins over the class if both are filled, and two blank names add nothing. A
    // category is a pair of class and category code, so both must match in the same ic_ybbrlb row;
    // the class alone would let in its other categories.
    if (!fee.category.trimmed().isEmpty())
        st.add(QStringLiteral(" and a.DJBZ00='1' and (a.FBBH00,a.YBLB00) in (select fbbh00,yblb00 from ic_ybbrlb "
                              "where ybmc00=?)"),
               {fee.category.trimmed()});
    else if (!fee.feeClass.trimmed().isEmpty())
        st.add(QStringLiteral(" and a.DJBZ00='1' and a.FBBH00 in (select FBBH00 from bm_brfbb0 where fbMC00=?)"),
               {fee.feeClass.trimmed()});
}

// The same on a row of the average cost's summary, which carries the patient's class
// (alias a, columns FBBH00 and YBLB00; NULL where the patient is not in the dictionary,
// whom no class names).
void qySummaryFeeClass(SqlStatement& st, const FeeClassChoice& fee)
{
    // The rows tested here need the alias a and the columns FBBH00 and YBLB00, which lets
    // QygzlSummary use the condition for fees and registrations alike. The category again goes
    // before the class.
    if (!fee.category.trimmed().isEmpty())
        st.add(QStringLiteral(" and (a.FBBH00,a.YBLB00) in (select fbbh00,yblb00 from ic_ybbrlb where ybmc00=?)"),
               {fee.category.trimmed()});
    else if (!fee.feeClass.trimmed().isEmpty())
        st.add(QStringLiteral(" and a.FBBH00 in (select FBBH00 from bm_brfbb0 where fbMC00=?)"),
               {fee.feeClass.trimmed()});
}

}  // namespace

// The department's registration count without its department condition, with the department
// registered to as a grouping in place of the doctor. Unknown kinds and departments are still
// counted, under an empty name.
SqlStatement QygzlRegistrationStatement(const GzlScope& s, bool daily, bool dept, bool category)
{
    SqlStatement st;
    st.add(QStringLiteral("select ") + (daily ? QStringLiteral("a.") : QStringLiteral("null ")) +
               QStringLiteral("GHRQ00,") + (dept ? QStringLiteral("d.") : QStringLiteral("null ")) +
               QStringLiteral("BMMC00,") + (category ? QStringLiteral("b.") : QStringLiteral("null ")) +
               QStringLiteral("LBMC00,count(*) GHCS00 from SF_BRXXB0 a left join BM_GHLBB0 b on a.GHLB00=b.LBBH00 "
                              "left join BM_BMBM00 d on a.GHKS00=d.BMBH00 where a.THBZ00<>'0' and a.GHRQ00>=? and "
                              "a.GHRQ00<=?"),
           {workloadDay(s.from), workloadDay(s.to)});
    const SqlStatement h = HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("a.GHKS00"));
    st.add(h.sql, h.values);
    QStringList groups;
    if (daily)
        groups << QStringLiteral("a.GHRQ00");
    if (dept)
        groups << QStringLiteral("d.BMMC00");
    if (category)
        groups << QStringLiteral("b.LBMC00");
    if (!groups.isEmpty())
        st.add(QStringLiteral(" group by ") + groups.join(QLatin1Char(',')));
    return st;
}

// Two forms share the source and the filters. Charge and treatment items are summed in an inner
// select and named outside; invoice categories are joined first and summed after, because the
// category is only known through the item. The values must be added in the order of the text in
// both.
SqlStatement QygzlItemStatement(const GzlScope& s, GzlItemKind kind, bool byExecuting, bool daily, bool showDept,
                                const FeeClassChoice& fee)
{
    // The lines are read from the items' summary the triggers keep (YS_XMTJRJ: a row a
    // day, item, ordering and executing department and patient's class, with the lines'
    // quantity and amount and how many lines gave them), in the columns of the view the
    // statistic names: a year of the hospital is some 300,000 rows instead of three
    // million lines. A group lists what its lines sum to: a sum of lines none of which has
    // a quantity (an amount) is empty, and a group whose lines are all gone is not listed.
    const QString lines =
        kind == GzlItemKind::TreatmentItem
            // A line under the treatment item its charge item belongs to (the first by
            // number), without a strength, unit or price of its own (VW_YS_BRFYXX_ZLXMHZ).
            ? QStringLiteral(
                  "(select COALESCE(z.ZLXMMC,t.XMMC00)::varchar XMMC00,case when z.ZLXMMC is null then t.XMGG00 end "
                  "XMGG00,"
                  "case when z.ZLXMMC is null then t.XMDW00 end XMDW00,case when z.ZLXMMC is null then t.XMDJ00 end "
                  "XMDJ00,"
                  "t.XMBH00,t.CZRQ00,t.KDKS00,t.ZXKS00,t.DJBZ00,t.FBBH00,t.YBLB00,t.XMSL00,t.SLTS00,t.HJJE00,t.JETS00,"
                  "t.MXTS00 from YS_XMTJRJ t left join lateral (select m.ZLXMMC from XT_ZLSFGX d join BM_ZLZD00 m on "
                  "m.ZLXMID=d.ZLXMID where d.SFXMID=t.XMBH00 order by d.ZLXMID limit 1) z on true)")
            : QStringLiteral("YS_XMTJRJ");
    // The counters tell "nothing given" from a true zero. Two lines with quantities 5 and -5 have
    // a counter of 2 and show 0; lines without quantities have a counter of 0 and show an empty
    // cell.
    const QString sums = QStringLiteral("case when sum(a.SLTS00)<>0 then sum(a.XMSL00) end xmsl00,case when "
                                        "sum(a.JETS00)<>0 then sum(a.HJJE00) end hjje00");
    // The department shown is the other party's: executing for "按开单医师".
    const QString deptCol = byExecuting ? QStringLiteral("KDKS00") : QStringLiteral("ZXKS00");
    const QString dateCols = daily ? QStringLiteral("a.CZRQ00,") : QStringLiteral("null CZRQ00,");
    const QString deptCols =
        showDept ? QStringLiteral("a.") + deptCol + QStringLiteral(" ks0000,b.BMMC00") : QStringLiteral("null BMMC00");
    SqlStatement st;
    const SqlStatement h =
        HospitalCondition(s.hospitalFilter, s.hospitalId,
                          kind == GzlItemKind::InvoiceItem ? QStringLiteral("a.KDKS00") : QStringLiteral("a.ZXKS00"));
    if (kind != GzlItemKind::InvoiceItem) {
        // Summed first, by item, day and department code, and the departments' names
        // looked up for the sums (the name is the code's, so the groups are the same).
        st.add(QStringLiteral("select a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00,a.xmsl00,a.hjje00,") +
               (daily ? QStringLiteral("a.CZRQ00,") : QStringLiteral("null CZRQ00,")) +
               (showDept ? QStringLiteral("a.ks0000,b.BMMC00") : QStringLiteral("null BMMC00")) +
               QStringLiteral(" from (select a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00,") + sums +
               (daily ? QStringLiteral(",a.CZRQ00") : QString()) +
               (showDept ? QStringLiteral(",a.") + deptCol + QStringLiteral(" ks0000") : QString()) +
               QStringLiteral(" from ") + lines + QStringLiteral(" a"));
        // The conditions stand inside the inner select, where the date, department and class
        // columns still exist; the outer one sees only the sums.
        st.add(QStringLiteral(" where a.CZRQ00>=? and a.CZRQ00<=?"), {workloadDay(s.from), workloadDay(s.to)});
        qyItemFeeClass(st, fee);
        st.add(h.sql, h.values);
        st.add(QStringLiteral(" group by a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00"));
        if (daily)
            st.add(QStringLiteral(",a.CZRQ00"));
        if (showDept)
            st.add(QStringLiteral(",a.") + deptCol);
        // Tests the number of lines, not the amount: rows with 3 and -3 lines cancel out and
        // vanish, while a group whose amounts happen to add up to 0 stays listed.
        st.add(QStringLiteral(" having sum(a.MXTS00)<>0"));
        // Closes the inner select and gives it the alias a, which the outer column list relies on.
        // The department table is joined only when its name is shown.
        st.add(showDept ? QStringLiteral(") a left join BM_BMBM00 b on a.ks0000=b.BMBH00") : QStringLiteral(") a"));
        return st;
    }
    st.add(QStringLiteral("select d.xmmc00, null xmgg00, null xmdw00,null xmdj00,null xmsl00,"
                          "case when sum(a.JETS00)<>0 then sum(a.HJJE00) end hjje00,") +
           dateCols + deptCols +
           QStringLiteral(" from YS_XMTJRJ a join BM_YYSFXM c on a.XMBH00=c.SFXMID join BM_FPXM00 d on "
                          "c.MZFPID=d.FPXMID left join BM_BMBM00 b on a.") +
           deptCol + QStringLiteral("=b.BMBH00"));
    st.add(QStringLiteral(" where a.CZRQ00>=? and a.CZRQ00<=?"), {workloadDay(s.from), workloadDay(s.to)});
    qyItemFeeClass(st, fee);
    st.add(h.sql, h.values);
    st.add(byExecuting ? QStringLiteral(" group by d.xmmc00, a.kdks00") : QStringLiteral(" group by d.xmmc00"));
    if (daily)
        st.add(QStringLiteral(",a.CZRQ00"));
    if (showDept)
        st.add(QStringLiteral(",b.BMMC00,a.") + deptCol);
    st.add(QStringLiteral(" having sum(a.MXTS00)<>0"));
    return st;
}

// Reads fees and registrations from two summaries and leaves selfMadeDrugs untouched, so
// GzlSummaryPanels puts the registration count in panel 10. The class filter goes into both
// statements, which keeps the averages to the same group of patients.
GzlFeeSummary QygzlSummary(DbSession& db, const GzlScope& s, const FeeClassChoice& fee)
{
    GzlFeeSummary sum;
    // The figures of the lines whose document the charges hold, and of the registrations
    // that stand, as the average cost's summary keeps them by day, ordering department and
    // the patient's class (YS_CJFYRJ, YS_CJFYGH: the same sums as the lines and
    // registrations of the range, without reading a year of them). The charge document
    // carries no registering department: the branch hospital is the one of the line's
    // ordering department.
    SqlStatement st;
    // ZFY000 includes YP0000, hence the subtraction: 100.00 in total with 30.00 in YP0000 gives
    // medical fees of 70.00 and drug fees of 30.00.
    st.add(QStringLiteral("select sum(a.ZFY000-a.YP0000) zlfy00,sum(a.YP0000) ypfy00 from YS_CJFYRJ a"
                          " where a.CZRQ00>=? and a.CZRQ00<=?"),
           {workloadDay(s.from), workloadDay(s.to)});
    const SqlStatement h = HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("a.KDKS00"));
    st.add(h.sql, h.values);
    qySummaryFeeClass(st, fee);
    DbResult r = db.exec(st);
    if (r.next()) {
        sum.medicalFees = Money::fromDb(r.value(QStringLiteral("zlfy00")));
        sum.drugFees = Money::fromDb(r.value(QStringLiteral("ypfy00")));
    }
    SqlStatement regs;
    // The summary holds counts per row, so they are added up rather than counted; the coalesce
    // gives 0 for a range without rows.
    regs.add(QStringLiteral("select coalesce(sum(a.GHS000),0) from YS_CJFYGH a where a.GHRQ00 between ? and ?"),
             {workloadDay(s.from), workloadDay(s.to)});
    qySummaryFeeClass(regs, fee);
    sum.registrations = db.scalar(regs).toLongLong();
    return sum;
}

// The doctor's refresh without its doctor condition: visits of the whole range go from '2' to '1'
// by the same diagnosis rule. The scope's dates are the only part of it used.
void QygzlRefreshReportFlags(DbSession& db, const GzlScope& s)
{
    UnitOfWork work(db);
    db.exec({QStringLiteral("Update YS_BRBQB0 set YQBGBZ='1' where GHID00 in (select a.GHID00 from SF_BRXXB0 a,"
                            "XT_ICD900 g,YS_BRZDXX h where a.GHID00=h.GHID00 and g.ICD900=h.ICD900 and a.THBZ00<>'0' "
                            "and a.GHRQ00>=? and a.GHRQ00<=? and h.ZZDBZ0='3' and g.YQBGBZ='1') and YQBGBZ='2'"),
             {workloadDay(s.from), workloadDay(s.to)}});
    work.commit();
}

SqlStatement QygzlVisitStatement(const GzlScope& s, const GzlVisitFilter& f)
{
    // The columns of VW_YS_BRJBDJ this list shows, read from its tables: the view finds a
    // visit's last record row and first main diagnosis by a subquery a visit, which for a
    // year is two million index look-ups one after the other. Written as joins (the row
    // that no later row of the visit follows), the planner looks them up by the index for
    // a day or a month and reads each table once, in parallel, for a year.
    SqlStatement st;
    // The subselect must offer each name used outside it, by WorkloadVisitFields, the filters and
    // the order. "No later row" picks the highest BRBQID and the lowest ZDXXID with ZZDBZ0 '3': of
    // records 11 and 15 the visit gets 15, of main diagnoses 7 and 9 it gets 7. This keeps a visit
    // to one row. Sex and birth date come from the visit first and from the patient's entry if the
    // visit has none.
    st.add(
        QStringLiteral("select ") + WorkloadVisitFields(WorkloadScope::Hospital) +
        QStringLiteral(
            " from ("
            "select r.GHID00,COALESCE(r.BRBLH0,p.BRBLH0) BRBLH0,r.GHH000,r.GHLB00,r.BRID00,r.SFCZ00,r.XM0000,"
            "COALESCE(r.XB0000,p.BRXB00) XB0000,COALESCE(r.CSRQ00,p.BRCSRQ) CSRQ00,p.FBBH00,r.LBBH00,r.GHRQ00,"
            "r.GHSJ00,r.GHY000,r.GHYXM0,r.GHKS00,r.JZRQ00,SF_YS_JZSJ00(r.JZRQ00,r.JZSJ00) JZSJ00,r.JZKS00,r.JZYS00,"
            "r.JZYSXM,r.THBZ00,SF_YS_BRNL00(COALESCE(r.CSRQ00,p.BRCSRQ)) BRNL00,p.BRJTDZ,p.BRDH00,p.BRZY00,"
            "COALESCE(b.YQBGBZ,'0') YQBGBZ,COALESCE(l.LBMC00,r.GHLBMC) LBMC00,COALESCE(fb.FBMC00,r.FBMC00) FBMC00,"
            "gk.BMMC00 GHKSMC,b.FBRQ00,d.ZDMC00 JBMC00,d.ZDRQ00 "
            "from SF_BRXXB0 r left join BM_BRXXB0 p on p.BRID00=r.BRID00 left join BM_GHLBB0 l on l.LBBH00=r.GHLB00 "
            "left join BM_BRFBB0 fb on fb.FBBH00=p.FBBH00 left join BM_BMBM00 gk on gk.BMBH00=r.GHKS00 "
            "left join (select q.GHID00,q.FBRQ00,q.YQBGBZ from YS_BRBQB0 q where not exists (select 1 from YS_BRBQB0 "
            "q2 where q2.GHID00=q.GHID00 and q2.BRBQID>q.BRBQID)) b on b.GHID00=r.GHID00 "
            "left join (select z.GHID00,z.ZDMC00,z.ZDRQ00 from YS_BRZDXX z where z.ZZDBZ0='3' and not exists (select 1 "
            "from YS_BRZDXX z2 where z2.GHID00=z.GHID00 and z2.ZZDBZ0='3' and z2.ZDXXID<z.ZDXXID)) d "
            "on d.GHID00=r.GHID00) a where THBZ00<>'0'"));
    const SqlStatement h = HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("ghks00"));
    st.add(h.sql, h.values);
    st.add(QStringLiteral(" and GHRQ00>=? and GHRQ00<=?"), {workloadDay(s.from), workloadDay(s.to)});
    workloadVisitConditions(st, f);
    st.add(QStringLiteral(" order by ghh000"));
    return st;
}

// Returns planner settings to use with QygzlVisitStatement; they change how the rows are found,
// not which rows. The limit is a difference of 62 days: 1 January to 4 March of a common year
// still gets the settings, 5 March does not. An invalid date gives an empty list, which leaves the
// planner as it is.
TPlanSettings QygzlVisitPlan(const GzlScope& s)
{
    // A month of the hospital is some 80,000 visits of a million. Their last record row and
    // their patients are then best looked up by key, but the planner, pricing the hash of
    // all 600,000 record rows and 300,000 patients by the memory the report connection
    // has, hashes them: 1.2-1.3 s a month, against 0.95-1.05 s by look-ups and 0.72-0.81 s
    // by look-ups in four workers instead of two (the range's index is small, so the
    // planner would start two). A day is as fast either way (70-85 ms). Beyond two months
    // the hashes pay (a year: 7.9-8.4 s as planned, 8.5-8.7 s by look-ups).
    if (!s.from.isValid() || !s.to.isValid() || s.from.daysTo(s.to) > 62)
        return {};
    // The first setting turns the planner away from hash joins, the second prices index look-ups
    // close to sequential reads. The last two belong together: up to four workers are allowed, and
    // the size threshold of 0 lets a small index range use them.
    return {{QStringLiteral("enable_hashjoin"), QStringLiteral("off")},
            {QStringLiteral("random_page_cost"), QStringLiteral("1.1")},
            {QStringLiteral("max_parallel_workers_per_gather"), QStringLiteral("4")},
            {QStringLiteral("min_parallel_index_scan_size"), QStringLiteral("0")}};
}

// The documents of one visit. The range is tested on the lines, not on the document as in
// KsgzlDocumentStatement, so a document appears when at least one of its lines is dated within it.
SqlStatement QygzlDocumentStatement(const GzlScope& s, const QVariant& ghid)
{
    SqlStatement st;
    st.add(QStringLiteral("select a.*,b.FBMC00,C.BMMC00 from SF_BRFY00 a left join BM_BRFBB0 b on "
                          "a.BRFB00::varchar=b.FBBH00 left join BM_BMBM00 c on a.CZYKS0=c.BMBH00 where a.mzid00=?"),
           {ghid});
    const SqlStatement h = HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("a.CZYKS0"));
    st.add(h.sql, h.values);
    st.add(QStringLiteral(" and exists (select 1 from SF_FYMX00 where DJH000=a.DJH000 and CZRQ00>=? and CZRQ00<=?)"
                          " order by a.CZRQ00,a.CZSJ00,a.DJH000"),
           {workloadDay(s.from), workloadDay(s.to)});
    return st;
}

// Repeats the line dates of QygzlDocumentStatement, so a listed document has lines to show and
// those outside the range stay hidden. No department condition is set, so lines from different
// ordering departments appear together.
SqlStatement QygzlDocumentLinesStatement(const GzlScope& s, const QVariant& djh)
{
    SqlStatement st;
    st.add(QStringLiteral("select a.*,b.BMMC00 as KDKSMC,c.ZWXM00 as KDYSXM,d.BMMC00 as ZXKSMC,e.ZWXM00 as ZXYSXM"
                          " from SF_FYMX00 a left join BM_BMBM00 b on a.KDKS00=b.BMBH00 left join BM_YGBM00 c on "
                          "a.KDYS00=c.YGBH00 left join BM_BMBM00 d on a.ZXKS00=d.BMBH00 left join BM_YGBM00 e on "
                          "a.ZXYS00=e.YGBH00 where a.DJH000=? and a.CZRQ00>=? and a.CZRQ00<=? order by a.XH0000"),
           {djh, workloadDay(s.from), workloadDay(s.to)});
    return st;
}

// Switches '1' to '0' and anything else, '2' and null included, to '1'. The new value comes back
// from the same update, so the caller can show it without reading the visit again. An empty string
// means the visit has no record row to change.
QString QygzlToggleReportFlag(DbSession& db, const QVariant& ghid)
{
    UnitOfWork work(db);
    DbResult r = db.exec({QStringLiteral("Update ys_brbqb0 set yqbgbz=case yqbgbz when '1' then '0' else '1' end "
                                         "where ghid00=? returning yqbgbz"),
                          {ghid}});
    work.commit();
    return r.next() ? r.text(0) : QString();
}

void QygzlResetReportFlags(DbSession& db, const GzlScope& s, const GzlVisitFilter& f)
{
    // The printed register lists the hospital's visits: those still unsettled are settled.
    SqlStatement st;
    st.add(QStringLiteral("Update ys_brbqb0 set yqbgbz='0' where yqbgbz='2' and ghid00 in (select ghid00 from "
                          "vw_ys_brjbdj where THBZ00<>'0'"));
    // The branch condition and its values go in between the opening text and the dates, as in
    // QygzlVisitStatement, so that the reset follows the same branch as the list.
    const SqlStatement h = HospitalCondition(s.hospitalFilter, s.hospitalId, QStringLiteral("ghks00"));
    st.add(h.sql, h.values);
    st.add(QStringLiteral(" and GHRQ00>=? and GHRQ00<=?"), {workloadDay(s.from), workloadDay(s.to)});
    workloadVisitConditions(st, f);
    // Visits without a main diagnosis stay at '2', where QygzlRefreshReportFlags can still find
    // them.
    st.add(QString::fromLatin1(kGzlSettledVisits));
    st.add(QStringLiteral(")"));
    UnitOfWork work(db);
    db.exec(st);
    work.commit();
}

// Runs the database function over the range through execWrite; its result is not read.
void QygzlSummaryMerge(DbSession& db, const GzlScope& s)
{
    db.execWrite({QStringLiteral("select SP_YS_CJFY_HB(?, ?)"), {workloadDay(s.from), workloadDay(s.to)}});
}

// The doctor's exam fees for the whole hospital, with the department left joined, so a line whose
// ordering department has no entry is still listed under an empty name. Item and category remain
// inner joins, as the category decides which lines belong here.
SqlStatement QygzlExamFeeStatement(const GzlScope& s, bool byExecuting, const QString& deptCode)
{
    SqlStatement st;
    st.add(QStringLiteral("select a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00,sum(a.xmsl00)xmsl00,sum(a.hjje00) hjje00,"
                          "a.CZRQ00,b.BMMC00 from VW_YS_FYMX00 a left join BM_BMBM00 b on a.KDKS00=b.BMBH00 "
                          "join BM_YYSFXM c on a.XMBH00=c.SFXMID join BM_FPXM00 d on c.MZFPID=d.FPXMID "
                          "where d.XMMC00||''='检查费' and a.CZRQ00>=? and a.CZRQ00<=?"),
           {workloadDay(s.from), workloadDay(s.to)});
    // The code limits the other party's department, ordering for byExecuting and executing
    // otherwise. This is the reverse of GzlExamFeeStatement and matches the department
    // QygzlItemStatement shows.
    if (!deptCode.trimmed().isEmpty())
        st.add(byExecuting ? QStringLiteral(" and a.KDKS00=?") : QStringLiteral(" and a.ZXKS00=?"),
               {deptCode.trimmed()});
    st.add(QStringLiteral(" group by a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00,a.CZRQ00,b.BMMC00"));
    return st;
}

// Names are trimmed of padding and kept in the order the database returns them, without sorting or
// removing repeats.
QStringList ReadFeeClassNames(DbSession& db)
{
    QStringList names;
    DbResult r = db.exec(QStringLiteral("select FBMC00 from bm_brfbb0"));
    while (r.next())
        names << r.text(0).trimmed();
    return names;
}

// The class is looked up by name; if several codes carry it, the categories of all of them are
// returned. An unknown class gives an empty list.
QStringList ReadInsuranceCategoryNames(DbSession& db, const QString& feeClass)
{
    QStringList names;
    DbResult r = db.exec({QStringLiteral("select YBMC00 from ic_ybbrlb where FBBH00 in (select fbbh00 from "
                                         "bm_brfbb0 where FBMC00=?)"),
                          {feeClass}});
    while (r.next())
        names << r.text(0).trimmed();
    return names;
}
