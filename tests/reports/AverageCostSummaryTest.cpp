// The whole hospital's average cost per visit reads a summary of the charge lines and the
// registrations kept by triggers while the cashier writes, corrects and refunds lines, the
// registration desk registers, sees and cancels visits and the patients' classes change,
// on connections of their own, one at a time, two at once, and at the moment another
// holds the same document or patient: afterwards the summary equals a recount from every
// line and registration (SP_YS_CJFY_REBUILD, rolled back), and the hospital's run of every
// option over ranges of the changed days gives the rows of the full pass over the lines
// and registrations that the summary replaced (fixtures/average_cost_full.sql); the
// hospital's fee summary of "收费项目", read from the same summary, gives the sums of the
// statements over every line and registration it replaced.
#include "WorkloadFixture.h"
#include "reports/StatGrid.h"
#include "reports/WorkloadRules.h"
#include "support/BuildFolders.h"
#include "support/ConcurrentChange.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace wltest;

namespace {

// The summary by key: its rows of a key summed, the keys that sum to nothing left out.
const char* const SummaryText =
    "SELECT COALESCE(string_agg(x, E'\\n' ORDER BY x), '') FROM ("
    " SELECT format('F|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s', CZRQ00, KDKS00, KDYS00, BRFB00, FBBH00, YBLB00,"
    "              sum(ZFY000)::numeric(20, 2), sum(YF0000)::numeric(20, 2), sum(MXTS00), sum(YPTS00),"
    "              sum(YP0000)::numeric(20, 2)) AS x"
    "   FROM YS_CJFYRJ GROUP BY CZRQ00, KDKS00, KDYS00, BRFB00, FBBH00, YBLB00"
    "  HAVING sum(MXTS00) <> 0 OR sum(ZFY000) <> 0 OR sum(YF0000) <> 0 OR sum(YPTS00) <> 0 OR sum(YP0000) <> 0"
    " UNION ALL"
    " SELECT format('G|%s|%s|%s|%s|%s|%s|%s|%s', GHRQ00, GHKS00, JZYS00, GHLB00, FBMC00, FBBH00, YBLB00, sum(GHS000))"
    "   FROM YS_CJFYGH GROUP BY GHRQ00, GHKS00, JZYS00, GHLB00, FBMC00, FBBH00, YBLB00 HAVING sum(GHS000) <> 0"
    " UNION ALL"
    " SELECT format('I|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s', CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00,"
    "              XMDJ00, KDKS00, ZXKS00, DJBZ00, FBBH00, YBLB00, sum(XMSL00), sum(SLTS00), sum(HJJE00), sum(JETS00),"
    "              sum(MXTS00))"
    "   FROM YS_XMTJRJ GROUP BY CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, ZXKS00, DJBZ00, FBBH00, YBLB00"
    "  HAVING sum(MXTS00) <> 0 OR sum(SLTS00) <> 0 OR sum(JETS00) <> 0 OR sum(XMSL00) <> 0 OR sum(HJJE00) <> 0) t";

// The desks' rows here: documents 900 … 911 of the patients 900 … 903 (900 and 901
// insured, 902 an A-card patient, 903 self-paying), their refunds 1000 … 1011, and the
// registrations 900 … 923 of the same patients.
void removeRows(DbSession& a)
{
    a.exec("DELETE FROM SF_FYMX00 WHERE DJH000 BETWEEN 900 AND 1099");
    a.exec("DELETE FROM SF_BRFY00 WHERE DJH000 BETWEEN 900 AND 1099");
    a.exec("DELETE FROM SF_BRXXB0 WHERE GHID00 BETWEEN 900 AND 999");
    a.exec("DELETE FROM SF_BRZHXX WHERE BRID00 BETWEEN 900 AND 903");
    a.exec("DELETE FROM BM_BRXXB0 WHERE BRID00 BETWEEN 900 AND 903");
    a.exec("DELETE FROM SF_GHF000 WHERE GFLB00 = -5");
    a.exec("DELETE FROM IC_YBBRLB WHERE FBBH00 = '3' AND YBLB00 = '2'");
}

// The hospital's charge items as they were read before the items' summary: every line of
// the range from the views (the statement the summary replaced), the reference of the
// test.
void lineFeeClass(SqlStatement& st, const FeeClassChoice& fee)
{
    if (!fee.category.trimmed().isEmpty())
        st.add(QStringLiteral(" and exists (select 1 from bm_brxxb0 x,sf_brfy00 y where a.djh000=y.djh000 and "
                              "x.brid00=y.brid00 and (x.fbbh00,x.yblb00) in (select fbbh00,yblb00 from ic_ybbrlb "
                              "where ybmc00=?))"),
               {fee.category.trimmed()});
    else if (!fee.feeClass.trimmed().isEmpty())
        st.add(QStringLiteral(" and exists (select 1 from bm_brxxb0 x,sf_brfy00 y where a.djh000=y.djh000 and "
                              "x.brid00=y.brid00 and x.fbbh00 in (select FBBH00 from bm_brfbb0 where fbMC00=?))"),
               {fee.feeClass.trimmed()});
}

SqlStatement everyLineItemStatement(const GzlScope& s, GzlItemKind kind, bool byExecuting, bool daily, bool showDept,
                                    const FeeClassChoice& fee)
{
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
        // A month or a year of the whole hospital's lines: they are summed first, by item,
        // day and department code, and the departments' names are looked up for the sums
        // (the name is the code's, so the groups are the same), so that the lines are
        // grouped by their own columns, which the table's statistics know to be few.
        st.add(QStringLiteral("select a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00,a.xmsl00,a.hjje00,") +
               (daily ? QStringLiteral("a.CZRQ00,") : QStringLiteral("null CZRQ00,")) +
               (showDept ? QStringLiteral("a.ks0000,b.BMMC00") : QStringLiteral("null BMMC00")) +
               QStringLiteral(" from (select a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00,sum(a.xmsl00)xmsl00,"
                              "sum(a.hjje00) hjje00") +
               (daily ? QStringLiteral(",a.CZRQ00") : QString()) +
               (showDept ? QStringLiteral(",a.") + deptCol + QStringLiteral(" ks0000") : QString()) +
               QStringLiteral(" from ") +
               (kind == GzlItemKind::ChargeItem ? QStringLiteral("VW_YS_FYMX00")
                                                 : QStringLiteral("VW_YS_BRFYXX_ZLXMHZ")) +
               QStringLiteral(" a"));
        st.add(QStringLiteral(" where a.CZRQ00>=? and a.CZRQ00<=?"),
               {s.from.toString(QStringLiteral("yyyyMMdd")), s.to.toString(QStringLiteral("yyyyMMdd"))});
        lineFeeClass(st, fee);
        st.add(h.sql, h.values);
        st.add(QStringLiteral(" group by a.xmmc00,a.xmgg00,a.xmdw00,a.xmdj00"));
        if (daily)
            st.add(QStringLiteral(",a.CZRQ00"));
        if (showDept)
            st.add(QStringLiteral(",a.") + deptCol);
        st.add(showDept ? QStringLiteral(") a left join BM_BMBM00 b on a.ks0000=b.BMBH00") : QStringLiteral(") a"));
        return st;
    }
    st.add(QStringLiteral("select d.xmmc00, null xmgg00, null xmdw00,null xmdj00,null xmsl00,sum(a.hjje00) hjje00,") +
           dateCols + deptCols +
           QStringLiteral(" from SF_FYMX00 a join BM_YYSFXM c on a.XMBH00=c.SFXMID join BM_FPXM00 d on "
                          "c.MZFPID=d.FPXMID left join BM_BMBM00 b on a.") +
           deptCol + QStringLiteral("=b.BMBH00"));
    st.add(QStringLiteral(" where a.CZRQ00>=? and a.CZRQ00<=?"),
           {s.from.toString(QStringLiteral("yyyyMMdd")), s.to.toString(QStringLiteral("yyyyMMdd"))});
    lineFeeClass(st, fee);
    st.add(h.sql, h.values);
    st.add(byExecuting ? QStringLiteral(" group by d.xmmc00, a.kdks00") : QStringLiteral(" group by d.xmmc00"));
    if (daily)
        st.add(QStringLiteral(",a.CZRQ00"));
    if (showDept)
        st.add(QStringLiteral(",b.BMMC00,a.") + deptCol);
    return st;
}

class AverageCostSummary : public WorkloadDb {
protected:
    void SetUp() override
    {
        WorkloadDb::SetUp();
        removeRows(admin());
        admin().exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('7', 'A卡') ON CONFLICT DO NOTHING");
        admin().exec(
            "INSERT INTO IC_YBBRLB (FBBH00, YBLB00, YBMC00) VALUES ('3', '2', '居民医保') ON CONFLICT DO NOTHING");
        // The free clinic's category -5 has a fee row: its registrations count.
        admin().exec("INSERT INTO SF_GHF000 (GFLB00, XMMC00) VALUES (-5, '义诊费')");
        admin().exec("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00, YBLB00) VALUES (900, '钱一', '3', '1'), "
                     "(901, '孙二', '3', '2'), (902, '周三', '7', NULL), (903, '吴四', '1', NULL)");
        admin().exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00) "
                     "SELECT g, 1, 100000, 100000 FROM generate_series(900, 903) g");
        const QString today = admin().scalar("SELECT to_char(localtimestamp, 'YYYYMMDD')").toString();
        days = {admin().scalar("SELECT to_char(localtimestamp - interval '2 days', 'YYYYMMDD')").toString(),
                admin().scalar("SELECT to_char(localtimestamp - interval '1 day', 'YYYYMMDD')").toString(), today};
    }
    void TearDown() override
    {
        removeRows(admin());
        WorkloadDb::TearDown();
    }

    QString summary() { return admin().scalar(SummaryText).toString(); }
    QString recount()
    {
        TestSession s(QStringLiteral("cost_recount"));
        s.execWrite("SELECT SP_YS_CJFY_REBUILD()");
        const QString out = s.scalar(SummaryText).toString();
        s.rollback();
        return out;
    }

    // The hospital's run over every range of the three days, by department or not, by
    // insurance centre or not, split by doctor (as the window runs it) or not: the rows
    // from the summary against the full pass's.
    void expectTheRunsOfTheFullPass()
    {
        TestSession session(QStringLiteral("cost_runs"), true);
        QFile f(SourceFolder() + QStringLiteral("/tests/reports/fixtures/average_cost_full.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        session.exec(QString::fromUtf8(f.readAll()));
        const auto rows = [&session](const QString& call, const QVariantList& args) {
            const QVariant id =
                session.scalar({QStringLiteral("SELECT AD_ID0000 FROM ") + call +
                                    "(AS_KSRQ00 => ?, AS_JSRQ00 => ?, AD_KDKSTJ => ?, AD_KDYS00 => -1, AS_FZXTJ0 => ?, "
                                    "AD_KSBH00 => 0, AD_TJRK00 => ?)",
                                args});
            return session
                .scalar({"SELECT COALESCE(string_agg((to_jsonb(a) - 'id0000' - 'xh0000')::text, E'\\n' "
                         "ORDER BY XH0000), '') FROM BM_YYSFTJ a WHERE ID0000 = ?",
                         {id}})
                .toString();
        };
        int withRows = 0;
        for (int first = 0; first < 3; ++first)
            for (int last = first; last < 3; ++last)
                for (int dept = 0; dept < 2; ++dept)
                    for (const char* centre : {"0", "1"})
                        for (int split : {0, 2}) {
                            const QVariantList args{days[first], days[last], dept, QString::fromLatin1(centre), split};
                            const QString full = rows(QStringLiteral("pg_temp.SP_YS_GRCJFY_FULL"), args);
                            EXPECT_EQ(s(rows(QStringLiteral("SP_YS_GRCJFY"), args)), s(full))
                                << days[first].toStdString() << ".." << days[last].toStdString() << " by department "
                                << dept << " centre " << centre << " split " << split;
                            withRows += full.count(u'\n') > 0 ? 1 : 0;
                        }
        session.rollback();
        EXPECT_GT(withRows, 0) << "the ranges held none of the desks' rows";
        expectTheFeeSummaryOfTheFullPass();
        expectTheItemsOfEveryLine();
    }

    // The hospital's charge items of every kind and choice over the ranges of the three
    // days: the rows from the items' summary against those of every line (as sets: the
    // statistic names no order).
    void expectTheItemsOfEveryLine()
    {
        TestSession session(QStringLiteral("cost_items"), true);
        const auto rows = [&session](const SqlStatement& st) {
            return session
                .scalar({"select coalesce(string_agg(t::text, E'\\n' order by t::text), '') from (" + st.sql + ") t",
                         st.values})
                .toString();
        };
        const QList<FeeClassChoice> choices{{}, {u("医保"), {}}, {u("医保"), u("职工医保")}};
        int withRows = 0;
        for (int first = 0; first < 3; ++first)
            for (int last = first; last < 3; ++last)
                for (GzlItemKind kind :
                     {GzlItemKind::ChargeItem, GzlItemKind::InvoiceItem, GzlItemKind::TreatmentItem})
                    for (int options = 0; options < 8; ++options)
                        for (const FeeClassChoice& fee : choices) {
                            GzlScope scope;
                            scope.from = QDate::fromString(days[first], QStringLiteral("yyyyMMdd"));
                            scope.to = QDate::fromString(days[last], QStringLiteral("yyyyMMdd"));
                            const bool byExecuting = options & 1, daily = options & 2, showDept = options & 4;
                            const QString every =
                                rows(everyLineItemStatement(scope, kind, byExecuting, daily, showDept, fee));
                            EXPECT_EQ(s(rows(QygzlItemStatement(scope, kind, byExecuting, daily, showDept, fee))),
                                      s(every))
                                << days[first].toStdString() << ".." << days[last].toStdString() << " kind "
                                << int(kind) << " options " << options << " " << s(fee.feeClass + fee.category);
                            withRows += every.isEmpty() ? 0 : 1;
                        }
        EXPECT_GT(withRows, 0);
    }

    // The hospital's fee summary ("收费项目") over every range of the three days, of every
    // patient, of a fee class and of an insurance category, as the summary gives it
    // against the sums over every line with its document and every registration.
    void expectTheFeeSummaryOfTheFullPass()
    {
        TestSession session(QStringLiteral("cost_summary"), true);
        const QList<FeeClassChoice> choices{{}, {u("医保"), {}}, {u("医保"), u("职工医保")}, {u("自费"), {}}};
        for (int first = 0; first < 3; ++first)
            for (int last = first; last < 3; ++last)
                for (const FeeClassChoice& fee : choices) {
                    GzlScope scope;
                    scope.from = QDate::fromString(days[first], QStringLiteral("yyyyMMdd"));
                    scope.to = QDate::fromString(days[last], QStringLiteral("yyyyMMdd"));
                    const GzlFeeSummary sum = QygzlSummary(session, scope, fee);
                    const QString patient =
                        !fee.category.isEmpty()
                            ? QStringLiteral(
                                  " and exists (select 1 from bm_brxxb0 c where a.brid00=c.brid00 and "
                                  "(c.fbbh00,c.yblb00) in (select fbbh00,yblb00 from ic_ybbrlb where ybmc00=?))")
                        : !fee.feeClass.isEmpty()
                            ? QStringLiteral(" and exists (select 1 from bm_brxxb0 c where a.brid00=c.brid00 and "
                                             "c.fbbh00 in (select FBBH00 from bm_brfbb0 where fbMC00=?))")
                            : QString();
                    QVariantList values{days[first], days[last]};
                    if (!patient.isEmpty())
                        values << (fee.category.isEmpty() ? fee.feeClass : fee.category);
                    DbResult r = session.exec(
                        {"select sum(case when b.xmbh00>9999999990 then 0 else b.hjje00 end) zlfy00,"
                         " sum(case when b.xmbh00>9999999990 then b.hjje00 else 0 end) ypfy00"
                         " from SF_BRFY00 a,SF_FYMX00 b where a.DJH000=b.DJH000 and b.CZRQ00>=? and b.CZRQ00<=?" +
                             patient,
                         values});
                    ASSERT_TRUE(r.next());
                    const QString what = days[first] + QStringLiteral("..") + days[last] + QLatin1Char(' ') +
                                         fee.feeClass + QLatin1Char(' ') + fee.category;
                    EXPECT_EQ(s(StatAmountText(sum.medicalFees)), s(StatAmountText(Money::fromDb(r.value(0)))))
                        << s(what);
                    EXPECT_EQ(s(StatAmountText(sum.drugFees)), s(StatAmountText(Money::fromDb(r.value(1))))) << s(what);
                    EXPECT_EQ(
                        sum.registrations,
                        session
                            .scalar({"select count(1) from SF_BRXXB0 a where THBZ00<>'0' and GHRQ00 between ? and ?" +
                                         patient,
                                     values})
                            .toLongLong())
                        << s(what);
                }
    }
    QStringList days;
};

// One desk: the writes of the charging and registration programs and of the patients'
// register on a connection of its own, each a transaction the caller commits or rolls back.
class Desk {
public:
    Desk(const QString& name, const QStringList& days) : w(name), days(days) {}

    // A document of the patient and its lines, charged on the day: the document first, or
    // its lines first as a desk that numbers them first writes them.
    void charge(int doc, int patient, const QVariant& category, const QString& day, int lines, bool linesFirst)
    {
        QStringList values;
        QVariantList bound;
        for (int i = 0; i < lines; ++i) {
            const bool second = pick(3) == 0;
            const int item = pick(3);
            values << "(?::numeric, ?::int, ?::numeric, ?::text, ?::numeric, ?::numeric, ?::numeric, ?::bpchar)";
            bound << doc << i + 1
                  << (item == 0   ? 2001
                      : item == 1 ? 2002
                                  : 9999999997LL)
                  << u(item == 0   ? "血常规"
                       : item == 1 ? "CT"
                                   : "西药费")
                  << 10 * (1 + pick(9)) << (second ? 102 : 101) << (second ? 1002 : 1001) << day;
        }
        const SqlStatement addLines{
            "INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00) "
            "SELECT v.d, COALESCE((SELECT max(XH0000) FROM SF_FYMX00 WHERE DJH000 = v.d), 0) + v.x, v.i, v.m, v.j, "
            "v.k, "
            "v.y, v.r FROM (VALUES " +
                values.join(", ") + ") v(d, x, i, m, j, k, y, r)",
            bound};
        const SqlStatement addDocument{
            "INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, JFLBID, HJJE00, CZRQ00, JZDH00, CXDJH0) "
            "VALUES (?, ?, ?, 1, 0, ?, 0, 0) ON CONFLICT (DJH000) DO NOTHING",
            {doc, patient, category, day}};
        if (linesFirst) {
            w.exec(addLines);
            w.exec(addDocument);
        } else {
            w.exec(addDocument);
            w.exec(addLines);
        }
        w.exec({"UPDATE SF_BRFY00 SET HJJE00 = (SELECT COALESCE(sum(HJJE00), 0) FROM SF_FYMX00 WHERE DJH000 = ?) "
                "WHERE DJH000 = ?",
                {doc, doc}});
    }
    // A line approved for correction (SP_SF_BRTF00_REG000: the line marked "C", a negated
    // "F" line of today); a refusal of the routine writes nothing.
    void correct(int doc)
    {
        const QVariant line =
            w.scalar({"SELECT min(MXID00) FROM SF_FYMX00 WHERE DJH000 = ? AND CXBZ00 = 'Z' AND HJJE00 > 0", {doc}});
        if (line.isNull())
            return;
        w.exec({"UPDATE SF_FYMX00 SET SFYDJ0 = '1' WHERE MXID00 = ?", {line}});
        w.execWrite({"SELECT * FROM SP_SF_BRTF00_REG000(?, ?, '钱一', '男', 1001, '收款员', 101, '审核员', '多收')",
                     {line, doc}});
    }
    // The refund of a document: a cancelling document of today with the negated lines.
    void refund(int doc)
    {
        if (w.scalar({"SELECT count(*) FROM SF_BRFY00 WHERE DJH000 IN (?, ?)", {doc, doc + 100}}).toInt() != 1)
            return;
        w.exec({"INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, JFLBID, HJJE00, CZRQ00, JZDH00, CXDJH0) "
                "SELECT DJH000 + 100, BRID00, BRFB00, JFLBID, -HJJE00, ?, 0, DJH000 FROM SF_BRFY00 WHERE DJH000 = ?",
                {days[2], doc}});
        w.exec({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00, CXBZ00) "
                "SELECT DJH000 + 100, XH0000, XMBH00, XMMC00, -HJJE00, KDKS00, KDYS00, ?, 'F' FROM SF_FYMX00 "
                "WHERE DJH000 = ? AND CXBZ00 = 'Z'",
                {days[2], doc}});
    }
    // A registration of the patient on the day: an ordinary category or the free clinic's
    // (-5, counted where it has a fee row), with or without the patient's class name.
    void registerVisit(int ghid, int patient)
    {
        w.exec(
            {"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00, JZKS00, JZYS00, "
             "XM0000, FBMC00) VALUES (?, ?, ?, '1', ?, '08:00:00', ?, ?, ?, 0, '病人', ?) ON CONFLICT DO NOTHING",
             {ghid, QStringLiteral("D%1").arg(ghid), patient, days[pick(3)], pick(4) == 0 ? -5 : 1 + pick(2),
              pick(2) == 0 ? 101 : 102, 101, pick(3) == 0 ? QVariant() : QVariant(QStringLiteral("医保"))}});
    }
    void op(int docs)
    {
        const int doc = 900 + pick(docs);
        const int patient = 900 + doc % 4;
        const int ghid = 900 + pick(24);
        // Documents 900 and 901 name no category: their patients' count.
        const QVariant category = doc % 12 < 2 ? QVariant()
                                               : QVariant(QString::number(doc % 4 < 2    ? 3
                                                                          : doc % 4 == 2 ? 7
                                                                                         : 1));
        switch (pick(14)) {
        case 0:
        case 1:
        case 2:
            charge(doc, patient, category, days[pick(3)], 1 + pick(3), pick(2) == 0);
            break;
        case 3:
            correct(doc);
            break;
        case 4:
            refund(doc);
            break;
        case 5:
            w.exec({"UPDATE SF_FYMX00 SET CZRQ00 = ?, KDYS00 = ? WHERE MXID00 = "
                    "(SELECT min(MXID00) FROM SF_FYMX00 WHERE DJH000 = ?)",
                    {days[pick(3)], pick(2) == 0 ? 1001 : 1002, doc}});
            break;
        case 6:
            w.exec({"UPDATE SF_FYMX00 SET HJJE00 = HJJE00 - 15 WHERE DJH000 = ?", {doc}});
            break;
        case 7:
            w.exec(
                {"DELETE FROM SF_FYMX00 WHERE MXID00 = (SELECT max(MXID00) FROM SF_FYMX00 WHERE DJH000 = ?)", {doc}});
            break;
        case 8:
            if (pick(2) == 0)
                w.exec({"UPDATE SF_BRFY00 SET BRFB00 = ? WHERE DJH000 = ?",
                        {pick(3) == 0 ? QVariant() : QVariant(QString::number(1 + 2 * pick(4))), doc}});
            else
                w.exec({"UPDATE BM_BRXXB0 SET FBBH00 = ? WHERE BRID00 = ?",
                        {QString::number(pick(2) == 0 ? 3 : 1), patient}});
            break;
        case 9:
            // The insurance category of an insured patient (the class the centre's rows
            // are named by).
            w.exec({"UPDATE BM_BRXXB0 SET YBLB00 = ? WHERE BRID00 = ?",
                    {pick(3) == 0 ? QVariant() : QVariant(QString::number(1 + pick(2))), patient}});
            break;
        case 10:
        case 11:
            registerVisit(ghid, patient);
            break;
        case 12:
            // Seen by a doctor, cancelled, or moved to another category or day.
            switch (pick(4)) {
            case 0:
                w.exec({"UPDATE SF_BRXXB0 SET JZYS00 = ?, JZKS00 = 101 WHERE GHID00 = ?",
                        {pick(2) == 0 ? 1001 : 1002, ghid}});
                break;
            case 1:
                w.exec({"UPDATE SF_BRXXB0 SET THBZ00 = '0' WHERE GHID00 = ?", {ghid}});
                break;
            case 2:
                w.exec({"UPDATE SF_BRXXB0 SET GHLB00 = ?, GHRQ00 = ? WHERE GHID00 = ?",
                        {pick(2) == 0 ? -5 : 2, days[pick(3)], ghid}});
                break;
            default:
                w.exec({"DELETE FROM SF_BRXXB0 WHERE GHID00 = ?", {ghid}});
                break;
            }
            break;
        default:
            w.exec({"DELETE FROM SF_FYMX00 WHERE DJH000 = ?", {doc + 100 * pick(2)}});
            w.exec({"DELETE FROM SF_BRFY00 WHERE DJH000 = ?", {doc + 100 * pick(2)}});
            break;
        }
    }
    // Transactions of one to three writes, one in five rolled back; one that gives up on
    // a lock or is chosen as a deadlock's victim is rolled back as the programs roll it
    // back. The number committed.
    int run(int transactions, int docs, unsigned seed)
    {
        random.seed(seed);
        int committed = 0;
        for (int t = 0; t < transactions; ++t) {
            try {
                for (int n = 1 + pick(3); n > 0; --n)
                    op(docs);
                if (pick(5) == 0) {
                    w.rollback();
                } else {
                    w.commit();
                    ++committed;
                }
            } catch (const DbError& e) {
                w.rollback();
                failures << e.text();
            }
        }
        return committed;
    }

    TestSession w;
    QStringList failures;

private:
    int pick(int n) { return int(random() % unsigned(n)); }
    QStringList days;
    std::mt19937 random;
};

TEST_F(AverageCostSummary, OneDeskWritesCorrectsRefundsRegistersAndReclassifies)
{
    Desk desk(QStringLiteral("cost_desk"), days);
    EXPECT_GT(desk.run(100, 12, 5), 50) << s(desk.failures.join("\n"));
    EXPECT_NE(summary(), QString()) << "the desk's rows left nothing in the summary";
    EXPECT_EQ(s(summary()), s(recount()));
    expectTheRunsOfTheFullPass();

    // Merged, the summary still sums to the same and the runs read it the same.
    admin().exec({"SELECT SP_YS_CJFY_HB(?, ?)", {days[0], days[2]}});
    EXPECT_EQ(admin()
                  .scalar({"SELECT (SELECT count(*) FROM YS_CJFYRJ WHERE HBBZ00 = '0' AND CZRQ00 >= ?) + "
                           "(SELECT count(*) FROM YS_CJFYGH WHERE HBBZ00 = '0' AND GHRQ00 >= ?)",
                           {days[0], days[0]}})
                  .toInt(),
              0);
    EXPECT_EQ(s(summary()), s(recount()));
    expectTheRunsOfTheFullPass();
}

TEST_F(AverageCostSummary, TwoDesksAtOnceOnTheSameDocumentsAndPatients)
{
    Desk a(QStringLiteral("cost_desk_a"), days), b(QStringLiteral("cost_desk_b"), days);
    int committedA = 0, committedB = 0;
    std::thread other([&] { committedB = b.run(70, 6, 17); });
    committedA = a.run(70, 6, 19);
    other.join();
    EXPECT_GT(committedA + committedB, 70) << s(a.failures.join("\n")) << s(b.failures.join("\n"));
    EXPECT_EQ(s(summary()), s(recount()));
    expectTheRunsOfTheFullPass();
}

// The moments where one write must wait for another's: the other's is open when this one
// writes the same document or patient, and commits as soon as this one waits.
struct Moment {
    const char* name;
    std::function<void(DbSession&, const QStringList&)> other;
    std::function<void(DbSession&, const QStringList&)> mine;
};

TEST_F(AverageCostSummary, AWriteThatMeetsAnotherOnTheSamePatientWaitsForIt)
{
    admin().exec({"INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, JFLBID, HJJE00, CZRQ00, JZDH00, CXDJH0) VALUES "
                  "(921, 900, 3, 1, 50, ?, 0, 0), (922, 901, NULL, 1, 40, ?, 0, 0)",
                  {days[0], days[1]}});
    admin().exec({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00) VALUES "
                  "(921, 1, 2001, '血常规', 20, 101, 1001, ?), (921, 2, 9999999997, '西药费', 30, 102, 1002, ?), "
                  "(922, 1, 2002, 'CT', 40, 101, 1001, ?)",
                  {days[0], days[0], days[1]}});
    admin().exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00, JZKS00, "
                  "JZYS00, XM0000) VALUES (921, 'D921', 900, '1', ?, '08:00:00', 1, 101, 101, 1001, '钱一')",
                  {days[0]}});
    const std::vector<Moment> moments = {
        {"a document's lines are written while its patient's insurance category changes",
         [](DbSession& o, const QStringList&) { o.exec("UPDATE BM_BRXXB0 SET YBLB00 = '2' WHERE BRID00 = 900"); },
         [](DbSession& m, const QStringList& d) {
             m.exec({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00) VALUES "
                     "(921, 3, 2002, 'CT', 25, 101, 1001, ?)",
                     {d[2]}});
         }},
        {"a patient's class changes while a cashier's lines of his document are open",
         [](DbSession& o, const QStringList& d) {
             o.exec({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00) VALUES "
                     "(922, 2, 9999999997, '西药费', 15, 101, 1001, ?)",
                     {d[2]}});
         },
         [](DbSession& m, const QStringList&) {
             m.exec("UPDATE BM_BRXXB0 SET FBBH00 = '1', YBLB00 = NULL WHERE BRID00 = 901");
         }},
        {"a visit is registered while its patient's class changes",
         [](DbSession& o, const QStringList&) { o.exec("UPDATE BM_BRXXB0 SET FBBH00 = '7' WHERE BRID00 = 902"); },
         [](DbSession& m, const QStringList& d) {
             m.exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00, JZKS00, "
                     "JZYS00, XM0000) VALUES (922, 'D922', 902, '1', ?, '08:00:00', 1, 102, 102, 1002, '周三')",
                     {d[1]}});
         }},
        {"a patient's insurance category changes while his visit is being seen",
         [](DbSession& o, const QStringList&) { o.exec("UPDATE SF_BRXXB0 SET JZYS00 = 1002 WHERE GHID00 = 921"); },
         [](DbSession& m, const QStringList&) { m.exec("UPDATE BM_BRXXB0 SET YBLB00 = '1' WHERE BRID00 = 900"); }},
        {"the document is written while another writes its first lines",
         [](DbSession& o, const QStringList& d) {
             o.exec({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, CZRQ00) VALUES "
                     "(920, 1, 2001, '血常规', 20, 101, 1001, ?)",
                     {d[2]}});
         },
         [](DbSession& m, const QStringList& d) {
             m.exec({"INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, JFLBID, HJJE00, CZRQ00, JZDH00, CXDJH0) VALUES "
                     "(920, 902, 7, 1, 20, ?, 0, 0)",
                     {d[2]}});
         }},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        TConcurrentChange change(QStringLiteral("cost_other"));
        change.Begin([&](DbSession& o) { moment.other(o, days); });
        TestSession mine(QStringLiteral("cost_mine"));
        EXPECT_TRUE(change.Run([&] {
            moment.mine(mine, days);
            mine.commit();
        })) << "the write did not wait for the other's";
        EXPECT_EQ(s(summary()), s(recount()));
    }
    expectTheRunsOfTheFullPass();
}

}  // namespace
