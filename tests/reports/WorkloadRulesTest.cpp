// The counting and summing of the doctor's workload statistics against the fixture's
// registrations and charge lines: cancelled registrations and refunds come off, the
// scope is the doctor's own, the report flags move as the visit list and its print say.
#include "ReportWindowSuite.h"
#include "WorkloadFixture.h"
#include "db/UnitOfWork.h"
#include "reports/WorkloadRules.h"
#include "reports/WorkloadScopes.h"

#include <gtest/gtest.h>

using namespace wltest;

namespace {

class WorkloadRules : public WorkloadDb {
protected:
    // The rows of a statement, each row its columns' texts joined by "|".
    QStringList rows(const SqlStatement& st) { return reporttest::JoinedRows(db, st); }
};

TEST_F(WorkloadRules, RegistrationsCountTheOnesThatStandSplitBySign)
{
    EXPECT_EQ(rows(GzlRegistrationStatement(scope(), false, false, false)), QStringList{"|||3"})
        << "G1, G3 and G5 stand; G2 counts +1 and -1; G4 is another doctor's, G6 before the range";
    QStringList detailed = rows(GzlRegistrationStatement(scope(), true, true, true));
    detailed.sort();
    EXPECT_EQ(detailed, (QStringList{u("20260310|内科|普通|-1"), u("20260310|内科|普通|2"), u("20260311|内科|专家|1"),
                                     u("20260312|内科|义诊|1")}));
}

TEST_F(WorkloadRules, ChargeItemsSubtractRefundsAndFollowTheDoctorsPart)
{
    struct Case {
        const char* name;
        GzlItemKind kind;
        bool byExecuting;
        bool drugFees;
        QStringList expected;  // name|amount|department, sorted
    };
    const Case cases[] = {
        {"ordered, by charge item",
         GzlItemKind::ChargeItem,
         false,
         true,
         {u("CT|100|内科"), u("血常规|0|内科"), u("西药费|30|内科")}},
        {"ordered, drug lines left out",
         GzlItemKind::ChargeItem,
         false,
         false,
         {u("CT|100|内科"), u("血常规|0|内科")}},
        {"executed", GzlItemKind::ChargeItem, true, true, {u("血常规|20|内科")}},
        {"ordered, by invoice category",
         GzlItemKind::InvoiceItem,
         false,
         true,
         {u("化验费|0|内科"), u("检查费|100|内科"), u("西药费|30|内科")}},
    };
    for (const Case& c : cases) {
        DbResult r = db.exec({GzlItemStatement(scope(), c.kind, c.byExecuting, false, true, c.drugFees).sql,
                              GzlItemStatement(scope(), c.kind, c.byExecuting, false, true, c.drugFees).values});
        QStringList got;
        while (r.next())
            got << r.text("xmmc00") + "|" + QString::number(r.money("hjje00").units() / 10000) + "|" + r.text("bmmc00");
        got.sort();
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(WorkloadRules, TheLiveSummaryFiguresTheDoctorsFeesAndRegistrations)
{
    const QStringList selfMade = ReadSelfMadeDrugs(db);
    EXPECT_EQ(selfMade, (QStringList{"90001", "90002"}));
    const GzlFeeSummary sum = GzlSummary(db, scope(), false, true, QDate(2026, 3, 12), selfMade);
    EXPECT_FALSE(sum.preAggregated) << "a range reaching today is summed live";
    EXPECT_EQ(GzlSummaryPanels(sum),
              (QStringList{u("药品费用"), "30", u("医疗费用"), "100", u("药品比例"), "23.07%", u("药品平均费用"), "15",
                           u("平均费用"), "65", u("自制药品比例:40%"), u("挂号数:2")}))
        << "CT 100 + 血常规 20 - its refund 20; two registrations stand (G2 cancelled, G5's category has no fee "
           "row); the self-made drug 12 of 30";

    admin().exec("INSERT INTO SF_GHF000 (GFLB00, XMMC00) VALUES (-5, '义诊费')");
    const GzlFeeSummary withFee = GzlSummary(db, scope(), false, false, QDate(2026, 3, 12), {});
    admin().exec("DELETE FROM SF_GHF000");
    EXPECT_EQ(withFee.registrations, 3) << "a negative category with a fee row counts";
    EXPECT_EQ(StatAmountText(withFee.drugFees), "0") << "drug fees left out";
    EXPECT_EQ(GzlSummaryPanels(withFee).mid(4, 2), (QStringList{u("药品比例"), "0%"}));
    EXPECT_EQ(GzlSummaryPanels(withFee).value(10), u("挂号数:3")) << "no self-made list: the count moves left";
}

TEST_F(WorkloadRules, APastRangeOrderedIsReadFromTheDayFigures)
{
    const GzlFeeSummary ordered = GzlSummary(db, scope(), false, true, QDate(2026, 3, 13), {});
    EXPECT_TRUE(ordered.preAggregated);
    EXPECT_EQ(StatAmountText(ordered.medicalFees), "200");
    EXPECT_EQ(StatAmountText(ordered.drugFees), "100");
    EXPECT_EQ(ordered.registrations, 5);
    const GzlFeeSummary executed = GzlSummary(db, scope(), true, true, QDate(2026, 3, 13), {});
    EXPECT_FALSE(executed.preAggregated) << "the executing doctor's figures are always summed";
    EXPECT_EQ(StatAmountText(executed.medicalFees), "20");
    const GzlFeeSummary empty = GzlSummary(db, scope(1, 2), true, true, QDate(2026, 3, 13), {});
    EXPECT_EQ(GzlSummaryPanels(empty).mid(4, 8),
              (QStringList{u("药品比例"), "", u("药品平均费用"), "", u("平均费用"), "", "", ""}));
}

TEST_F(WorkloadRules, AmountsAreCutToTheFenInTheirShortestForm)
{
    EXPECT_EQ(StatAmountText(Money::parseOr0("12.345")), "12.34");
    EXPECT_EQ(StatAmountText(Money::parseOr0("12.5")), "12.5");
    EXPECT_EQ(StatAmountText(Money::parseOr0("12")), "12");
    EXPECT_EQ(StatAmountText(Money::parseOr0("-0.056")), "-0.05");
    EXPECT_EQ(StatPercentText(Money::parseOr0("1"), Money::parseOr0("3")), "33.33");
    EXPECT_EQ(StatPerCountText(Money::parseOr0("100"), 0), "");
}

TEST_F(WorkloadRules, TheSelfMadeListIsReadAsNumbersOnly)
{
    admin().exec("UPDATE BM_TYZD00 SET BZ0000 = '90001) or (1=1' WHERE ZDMC00 = '自制药品的范围'");
    const QStringList ids = ReadSelfMadeDrugs(db);
    admin().exec("UPDATE BM_TYZD00 SET BZ0000 = '''90001'',''90002''' WHERE ZDMC00 = '自制药品的范围'");
    EXPECT_EQ(ids, (QStringList{"90001", "1", "1"}));
    const GzlFeeSummary sum = GzlSummary(db, scope(), false, true, QDate(2026, 3, 12), ids);
    EXPECT_EQ(StatAmountText(*sum.selfMadeDrugs), "12") << "the remark never becomes part of the statement";
}

TEST_F(WorkloadRules, TheVisitListRefreshesReportFlagsAndThePrintSettlesTheRest)
{
    GzlRefreshReportFlags(db, scope());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(s(flag(1)), "1") << "reportable main diagnosis";
    EXPECT_EQ(s(flag(3)), "2") << "not reportable";
    EXPECT_EQ(s(flag(2)), "2") << "cancelled visits are left alone";

    EXPECT_EQ(rows(GzlVisitStatement(scope(), {})).size(), 2) << "G1, G3; G5's category has no fee row";
    GzlVisitFilter cancelled;
    cancelled.withCancelled = true;
    EXPECT_EQ(rows(GzlVisitStatement(scope(), cancelled)).size(), 3);
    GzlVisitFilter onset;
    onset.diagnosis = u("上感");
    onset.onsetFrom = QDate(2026, 3, 10);
    onset.onsetTo = QDate(2026, 3, 10);
    EXPECT_EQ(rows(GzlVisitStatement(scope(), onset)).size(), 1) << "an onset on the bound is listed";
    onset.onsetFrom = QDate(2026, 3, 11);
    EXPECT_EQ(rows(GzlVisitStatement(scope(), onset)).size(), 0);

    GzlResetReportFlags(db, scope(), {});
    EXPECT_EQ(s(flag(1)), "1");
    EXPECT_EQ(s(flag(3)), "0") << "printed and still unsettled";
    EXPECT_EQ(s(flag(2)), "2");
}

TEST_F(WorkloadRules, AVisitListsOnlyTheLinesThisDoctorOrdered)
{
    DbResult r = db.exec({GzlVisitLinesStatement(scope(), 1).sql, GzlVisitLinesStatement(scope(), 1).values});
    QStringList got;
    while (r.next())
        got << r.text("xmmc00") + "|" + r.text("zxksmc") + "|" + r.text("zxysxm");
    EXPECT_EQ(got, (QStringList{u("血常规|外科|李芳"), u("西药费|儿科|"), u("血常规|外科|李芳")}))
        << "a line nobody executed yet is listed too";
    EXPECT_EQ(rows(GzlVisitLinesStatement(scope(), 4)).size(), 0) << "李芳 ordered G4's line";
}

TEST_F(WorkloadRules, TheAverageCostRunLeavesNoRowsBehind)
{
    QStringList got;
    {
        UnitOfWork work(db);
        const qint64 id = GzlAverageCostRun(db, scope(), false, false, 1001, 101);
        ASSERT_GT(id, 0);
        got = rows(GzlAverageCostStatement(id));
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(s(got.join("\n")), s(u("自费||2|130.00|65.0000|30.00|15.0000|23.1%||||100%|30%|-35%\n"
                                     "合计||2|130.00|65.0000|30.00|15.0000|23.1%||||100%|30%|-35%")))
        << "G1 and G3 stand (G5's category has no fee row, as the status bar counts); 130 of lines ordered, 30 of "
           "them drugs; the three days before: G6 and CT 100";
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM BM_YYSFTJ").toInt(), 0);
}

// The average cost per visit counts the registrations the status bar counts, and keys a
// fee by the same class as its patient's registrations: a charge document of another class
// than the patient's (a class changed since, or one the cashier chose) does not split the
// fees from the visits.
TEST_F(WorkloadRules, TheAverageCostAgreesWithTheStatusBarAndKeepsFeesWithTheirVisits)
{
    struct Case {
        const char* name;
        const char* change;  // a row changed for the case, undone after it
        const char* undo;
        QStringList expected;  // 付款方式|挂号数|总费用|次均费用
    } cases[] = {
        {"every class the same", nullptr, nullptr, {u("自费|2|130.00|65.0000"), u("合计|2|130.00|65.0000")}},
        {"the CT's document in another class",
         "UPDATE SF_BRFY00 SET BRFB00 = 3 WHERE DJH000 = 12",
         "UPDATE SF_BRFY00 SET BRFB00 = 1 WHERE DJH000 = 12",
         {u("自费|2|130.00|65.0000"), u("合计|2|130.00|65.0000")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.change)
            admin().exec(QString::fromUtf8(c.change));
        const GzlFeeSummary sum = GzlSummary(db, scope(), false, true, QDate(2026, 3, 12), {});
        QStringList got;
        {
            UnitOfWork work(db);
            const qint64 id = GzlAverageCostRun(db, scope(), false, false, 1001, 101);
            DbResult r = db.exec({"SELECT SJYSXM, SFXM01, SFXM02, SFXM04 FROM BM_YYSFTJ WHERE ID0000 = ? ORDER BY "
                                  "SJYSXM = '合计', SJYSXM",
                                  {id}});
            while (r.next())
                got << r.text(0) + "|" + r.text(1) + "|" + r.text(2) + "|" + r.text(3);
        }
        if (c.undo)
            admin().exec(QString::fromUtf8(c.undo));
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(got.last().section(u'|', 1, 1).toInt(), sum.registrations) << "the two counts of one window agree";
    }
}

// The hospital's average cost by department and doctor, named by insurance category: an
// insured patient's visit and fees go under his category, a patient missing from the
// dictionary's registration under the class written on it and his fees under his
// document's class, each group once whichever period or line it came from, in the order
// the window reads them.
TEST_F(WorkloadRules, TheHospitalsAverageCostNamesEachGroupByTheClassThatDecidesIt)
{
    DbSession& a = admin();
    // 孙三 (3) is insured (医保, 职工医保); patient 4 is in no dictionary row. Both were
    // seen by 外科/李芳 on 03-12: G81 and D81 a CT of 100, G82 written "公费" and D82 of
    // the self-paying class, 50.
    const auto removeRows = [&a] {
        a.exec("DELETE FROM SF_FYMX00 WHERE DJH000 IN (81, 82)");
        a.exec("DELETE FROM SF_BRFY00 WHERE DJH000 IN (81, 82)");
        a.exec("DELETE FROM SF_BRXXB0 WHERE GHID00 IN (81, 82)");
        a.exec("DELETE FROM BM_BRXXB0 WHERE BRID00 = 3");
    };
    removeRows();
    a.exec("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00, YBLB00) VALUES (3, '孙三', '3', '1')");
    a.exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00, JZKS00, JZYS00, "
           "XM0000, FBMC00) VALUES (81, '81', 3, '2', '20260312', '08:00:00', 1, 102, 102, 1002, '孙三', '医保'), "
           "(82, '82', 4, '2', '20260312', '08:30:00', 1, 102, 102, 1002, '钱四', '公费')");
    a.exec("INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, MZID00, MZH000, HJJE00, CZRQ00) VALUES "
           "(81, 3, 3, 81, '81', 100, '20260312'), (82, 4, 1, 82, '82', 50, '20260312')");
    a.exec("INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, KDKS00, KDYS00, "
           "ZXKS00, ZXYS00, CZRQ00, CZSJ00) VALUES "
           "(81, 1, 2002, 'CT', '次', 100, 1, 100, 102, 1002, 102, 1002, '20260312', '08:20:00'), "
           "(82, 1, 2001, '血常规', '次', 50, 1, 50, 102, 1002, 102, 1002, '20260312', '08:40:00')");
    const auto run = [this](const GzlScope& s) {
        QStringList got;
        UnitOfWork work(db);
        const qint64 id = GzlAverageCostRun(db, s, true, true, -1, 0, 2);
        // name|department|doctor|registrations|fees|drug fees|fees a visit|fees against the range before
        DbResult r = db.exec({"SELECT SJYSXM, BMMC00, SFXM99, SFXM01, SFXM02, SFXM03, SFXM04, SFXM28 FROM BM_YYSFTJ "
                              "WHERE ID0000 = ? ORDER BY XH0000",
                              {id}});
        while (r.next()) {
            QStringList cols;
            for (int c = 0; c < 8; ++c)
                cols << r.text(c);
            got << cols.join(QLatin1Char('|'));
        }
        return got;
    };
    const QStringList got = run(scope());
    // The hospital's run of more than a week reads its lines another way; 03-10..18 has the
    // same visits and lines (none after 03-12), only the range before differs.
    const auto withoutTheRangeBefore = [](QStringList rows) {
        for (QString& row : rows)
            row = row.section(u'|', 0, 6);
        return rows;
    };
    const QStringList wider = run(scope(10, 18));
    removeRows();
    EXPECT_EQ(withoutTheRangeBefore(wider), withoutTheRangeBefore(got)) << s(wider.join("\n"));
    // 03-10..12 against 03-07..09 (G6 and D5, 张明's, 100) and 2025 (nothing). 张明's
    // lines: 20 + 30 (drug) + 100 - 20; 李芳's self-paying ones 20 (D4) and 50 (D82).
    EXPECT_EQ(got, (QStringList{u("公费|外科|1002|1|0|0|0.0000|"), u("职工医保|外科|1002|1|100.00|0|100.0000|"),
                                u("自费|内科|0|1|0|0|0.0000|"), u("自费|内科|1001|2|130.00|30.00|65.0000|0.3000"),
                                u("自费|外科|1002|1|70.00|0|70.0000|"), u("合计|||6|300.00|30.00|50.0000|2.0000")}))
        << s(got.join("\n"));
}

// The hospital's average cost by doctor takes every charge line by its own date and
// ordering doctor, whatever the date of its document: a document of two doctors' lines, a
// refund written on a later day to an older document. A registration with a category of
// a negative number counts once the category has a fee row. A run of more than half a
// year compares with the same range a year before and with the range just before, which
// then overlap: a visit in both counts in each.
TEST_F(WorkloadRules, TheAverageCostTakesEachLineByItsDateAndDoctorAndEachPeriodWhole)
{
    DbSession& a = admin();
    const auto removeRows = [&a] {
        a.exec("DELETE FROM SF_FYMX00 WHERE DJH000 IN (91, 92) OR (DJH000 = 15 AND XH0000 = 2)");
        a.exec("DELETE FROM SF_BRFY00 WHERE DJH000 IN (91, 92)");
        a.exec("DELETE FROM SF_BRXXB0 WHERE GHID00 = 92");
        a.exec("DELETE FROM SF_GHF000 WHERE GFLB00 = -5");
    };
    removeRows();
    // G5's category -5 gets its fee row. D91 (赵二, 03-12): a drug of 40 ordered by 张明 and
    // a 血常规 of 20 by 李芳. D15 (03-09, outside the range) gets on 03-12 the refund of its
    // CT, -100. G92 and D92 (王一, 张明's, 2025-03-01): a CT of 50.
    a.exec("INSERT INTO SF_GHF000 (GFLB00, XMMC00) VALUES (-5, '义诊费')");
    a.exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00, JZKS00, JZYS00, "
           "XM0000) VALUES (92, '92', 1, '2', '20250301', '08:00:00', 1, 101, 101, 1001, '王一')");
    a.exec("INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, MZID00, MZH000, HJJE00, CZRQ00) VALUES "
           "(91, 2, 1, 3, '3', 60, '20260312'), (92, 1, 1, 92, '92', 50, '20250301')");
    a.exec("INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, KDKS00, KDYS00, "
           "ZXKS00, ZXYS00, CZRQ00, CZSJ00) VALUES "
           "(91, 1, 9999999998, '西药费', '元', 40, 1, 40, 101, 1001, 103, NULL, '20260312', '10:00:00'), "
           "(91, 2, 2001, '血常规', '次', 20, 1, 20, 102, 1002, 101, 1001, '20260312', '10:00:00'), "
           "(15, 2, 2002, 'CT', '次', 100, -1, -100, 101, 1001, 102, 1002, '20260312', '10:30:00'), "
           "(92, 1, 2002, 'CT', '次', 50, 1, 50, 101, 1001, 102, 1002, '20250301', '08:20:00')");
    // name|doctor|registrations|fees|drug fees|fees a visit|registrations and fees against
    // the year before|the same against the range before
    const auto run = [this](const GzlScope& s) {
        QStringList got;
        UnitOfWork work(db);
        const qint64 id = GzlAverageCostRun(db, s, false, false, -1, 0, 2);
        DbResult r = db.exec({"SELECT SJYSXM, SFXM99, SFXM01, SFXM02, SFXM03, SFXM04, SFXM17, SFXM18, SFXM27, SFXM28 "
                              "FROM BM_YYSFTJ WHERE ID0000 = ? ORDER BY XH0000",
                              {id}});
        while (r.next()) {
            QStringList cols;
            for (int c = 0; c < 10; ++c)
                cols << r.text(c);
            got << cols.join(QLatin1Char('|'));
        }
        return got;
    };
    const QStringList days = run(scope());
    GzlScope half = scope();
    half.from =
        QDate(2025, 8, 25);  // 200 days to 03-12: the year before from 2024-08-25, the range before from 2025-02-06
    const QStringList longer = run(half);
    removeRows();
    // 03-10..12: 张明's G1, G3 and G5; his lines 20 + 30 (drug) + 100 - 20 (D1..D3) + 40
    // (drug) - 100; 李芳's G4, 20 (D4) and 20. Before, 03-07..09: G6 and D5's 100.
    EXPECT_EQ(days,
              (QStringList{u("自费|0|1|0|0|0.0000||||"), u("自费|1001|3|70.00|70.00|23.3333|||2.0000|-0.3000"),
                           u("自费|1002|1|40.00|0|40.0000||||"), u("合计||5|110.00|70.00|22.0000|||4.0000|0.1000")}))
        << s(days.join("\n"));
    // 2025-08-25..2026-03-12 adds G6 and D5 to 张明's; G92 and D92 (50) fall in both earlier
    // ranges.
    EXPECT_EQ(longer, (QStringList{u("自费|0|1|0|0|0.0000||||"),
                                   u("自费|1001|4|170.00|70.00|42.5000|3.0000|2.4000|3.0000|2.4000"),
                                   u("自费|1002|1|40.00|0|40.0000||||"),
                                   u("合计||6|210.00|70.00|35.0000|5.0000|3.2000|5.0000|3.2000")}))
        << s(longer.join("\n"));
}

TEST_F(WorkloadRules, ABranchHospitalNarrowsToItsDepartments)
{
    GzlScope s = scope();
    s.hospitalFilter = true;
    s.hospitalId = QStringLiteral("H2");
    EXPECT_EQ(rows(GzlRegistrationStatement(s, false, false, false)), QStringList{"|||"})
        << "no registration of 张明 in a department of H2";
    s.hospitalId = QStringLiteral("H1");
    EXPECT_EQ(rows(GzlRegistrationStatement(s, false, false, false)), QStringList{"|||3"});
    s.hospitalId = QStringLiteral("0");
    EXPECT_EQ(rows(GzlRegistrationStatement(s, false, false, false)), QStringList{"|||3"}) << "全部";
}

// The hospital's visit list reads the register's columns from their tables: a visit's
// last record row (its onset date and report flag) and its first main western diagnosis,
// whichever order they were written in, other diagnoses left out; the age from the
// patient's birth date when the registration has none; every visit of the range that
// stands, in the order of the registration numbers.
TEST_F(WorkloadRules, TheHospitalsVisitListShowsTheLastRecordRowAndTheFirstMainDiagnosis)
{
    DbSession& a = admin();
    const auto removeRows = [&a] {
        a.exec("DELETE FROM YS_BRZDXX WHERE GHID00 = 88");
        a.exec("DELETE FROM YS_BRBQB0 WHERE GHID00 = 88");
        a.exec("DELETE FROM SF_BRXXB0 WHERE GHID00 = 88");
        a.exec("DELETE FROM BM_BRXXB0 WHERE BRID00 = 8");
    };
    removeRows();
    // 孙八 (8), born 1990-01-01, seen on 03-12 as G88: two record rows (the later, id 12,
    // written first) and two main diagnoses (上感 id 21 before 肺炎 id 22) beside another
    // diagnosis of a lower id.
    a.exec("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00, BRCSRQ) VALUES (8, '孙八', '1', '19900101')");
    a.exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00, JZKS00, JZYS00, "
           "XM0000) VALUES (88, '88', 8, '2', '20260312', '12:00:00', 2, 102, 102, 1002, '孙八')");
    a.exec("INSERT INTO YS_BRBQB0 (BRBQID, GHID00, GHH000, YQBGBZ, FBRQ00) VALUES (12, 88, '88', '1', '20260305'), "
           "(11, 88, '88', '0', '20260301')");
    a.exec("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, ZDRQ00) VALUES "
           "(22, 88, '88', '3', 'J18', '肺炎', '20260313'), (20, 88, '88', '4', 'I10', '高血压', '20260311'), "
           "(21, 88, '88', '3', 'J06', '上感', '20260312')");
    const int year = db.scalar("SELECT to_char(current_date, 'YYYY')::int").toInt();
    QStringList got;
    {
        DbResult r = db.exec(QygzlVisitStatement(scope(12, 12), {}));
        while (r.next())
            got << QStringList{r.text("ghh000").trimmed(), r.text("xm0000"), r.text("csrq00"), r.text("brnl00"),
                               r.text("lbmc00"),           r.text("bmmc00"), r.text("fbrq00"), r.text("yqbgbz"),
                               r.text("jbmc00"),           r.text("zdrq00")}
                       .join(QLatin1Char('|'));
    }
    GzlVisitFilter diagnosis;
    diagnosis.diagnosis = u("上感");
    diagnosis.onsetFrom = QDate(2026, 3, 5);
    const int byDiagnosis = rows(QygzlVisitStatement(scope(12, 12), diagnosis)).size();
    diagnosis.diagnosis = u("肺炎");
    const int bySecondDiagnosis = rows(QygzlVisitStatement(scope(12, 12), diagnosis)).size();
    removeRows();
    EXPECT_EQ(got, (QStringList{u("5|王一|||义诊|内科||0||"), u("7|赵二|||普通|内科||0||"),
                                u("88|孙八|19900101|%1岁|专家|外科|20260305|1|上感|20260312").arg(year - 1990)}))
        << "G5 and G7 have no record row and no diagnosis; G6 is before the range";
    EXPECT_EQ(byDiagnosis, 1) << "the first main diagnosis, its onset on the bound";
    EXPECT_EQ(bySecondDiagnosis, 0) << "a later main diagnosis is not the visit's";
}

// Every column a workload grid lists is a field its statement gives, once: a column whose
// select field is missing would silently not be shown. One row a scope and grid, the
// statement as the window runs it with every box ticked, on the fixture's visit G1 and its
// document D1; the visits also give the fields the window and the register print read by
// name.
TEST_F(WorkloadRules, EveryListedColumnIsAFieldOfItsGridsStatement)
{
    WorkloadChoices all;
    all.daily = all.second = all.category = all.showDept = all.drugFees = all.orderingDoctor = true;
    const QStringList visitKeys{"ghid00", "jzysxm", "brzy00"};
    struct Case {
        WorkloadScope scope;
        WorkloadGrid grid;
        QStringList byName;  // read by name besides the listed columns
    };
    const QList<Case> cases{
        {WorkloadScope::Doctor, WorkloadGrid::Registrations, {}},
        {WorkloadScope::Doctor, WorkloadGrid::Charges, {}},
        {WorkloadScope::Doctor, WorkloadGrid::Visits, visitKeys},
        {WorkloadScope::Doctor, WorkloadGrid::Lines, {}},
        {WorkloadScope::Department, WorkloadGrid::Registrations, {}},
        {WorkloadScope::Department, WorkloadGrid::Charges, {}},
        {WorkloadScope::Department, WorkloadGrid::Visits, visitKeys},
        {WorkloadScope::Department, WorkloadGrid::Documents, {"djh000"}},
        {WorkloadScope::Department, WorkloadGrid::Lines, {}},
        {WorkloadScope::Hospital, WorkloadGrid::Registrations, {}},
        {WorkloadScope::Hospital, WorkloadGrid::Charges, {}},
        {WorkloadScope::Hospital, WorkloadGrid::Visits, visitKeys},
        {WorkloadScope::Hospital, WorkloadGrid::Documents, {"djh000"}},
        {WorkloadScope::Hospital, WorkloadGrid::Lines, {}},
    };
    for (const Case& c : cases) {
        const WorkloadScopeRow& rules = WorkloadScopeRules(c.scope);
        for (const GzlItemKind kind :
             {GzlItemKind::ChargeItem, GzlItemKind::InvoiceItem, GzlItemKind::TreatmentItem}) {
            if (kind != GzlItemKind::ChargeItem && c.grid != WorkloadGrid::Charges)
                continue;
            all.kind = kind;
            const SqlStatement st = [&] {
                switch (c.grid) {
                case WorkloadGrid::Registrations:
                    return rules.registrations(scope(), all);
                case WorkloadGrid::Charges:
                    return rules.charges(scope(), all);
                case WorkloadGrid::Visits:
                    return rules.visits(scope(), {});
                case WorkloadGrid::Documents:
                    return rules.rangeDocuments ? rules.rangeDocuments(scope()) : rules.visitDocuments(scope(), 1);
                case WorkloadGrid::Lines:
                case WorkloadGrid::AverageCost:
                    break;
                }
                return rules.visitLines ? rules.visitLines(scope(), 1) : rules.documentLines(scope(), 11);
            }();
            QStringList fields;
            {
                DbResult r = db.exec(st);
                ASSERT_GT(r.size(), 0) << "scope " << int(c.scope) << ", grid " << int(c.grid);
                for (int i = 0; i < r.columnCount(); ++i)
                    fields << r.columnName(i).toLower();
            }
            QStringList wanted = c.byName;
            for (const StatGridColumn& col : WorkloadColumns(c.scope, c.grid))
                wanted << col.field.toLower();
            for (const QString& f : wanted)
                EXPECT_EQ(fields.count(f), 1)
                    << "scope " << int(c.scope) << ", grid " << int(c.grid) << ", kind " << int(kind) << ": " << s(f);
        }
    }
}

// The age text counts whole years, then months, then days as the calendar does: a day
// short of a year is 11 months, yesterday 1 day however long the month before was; a date
// to come, a day that does not exist or no date at all gives nothing.
TEST_F(WorkloadRules, TheAgeTextCountsYearsThenMonthsThenDays)
{
    const QDate today = db.scalar("SELECT current_date").toDate();
    const auto age = [this](const QVariant& birth) {
        return db.scalar({"SELECT SF_YS_BRNL00(?)", {birth}}).toString();
    };
    const auto day = [](const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); };
    EXPECT_EQ(age(day(today.addYears(-30))), u("30岁"));
    EXPECT_EQ(age(QStringLiteral("19000101")), QString::number(today.year() - 1900) + u("岁"));
    EXPECT_EQ(age(day(today.addYears(-1).addDays(1))), u("11月"));
    EXPECT_EQ(age(day(today.addDays(-1))), u("1天"));
    EXPECT_EQ(age(day(today)), u("0天"));
    EXPECT_EQ(age(QStringLiteral(" ") + day(today.addYears(-2)) + QStringLiteral(" ")), u("2岁"));
    EXPECT_EQ(age(day(today.addDays(1))), QString());
    EXPECT_EQ(age(QStringLiteral("20230229")), QString()) << "2023 has no 29 February";
    const bool beforeLeapDay = today.month() * 100 + today.day() < 229;
    EXPECT_EQ(age(QStringLiteral("20240229")),
              QString::number(today.year() - 2024 - (beforeLeapDay ? 1 : 0)) + u("岁"));
    EXPECT_EQ(age(QStringLiteral("20231301")), QString());
    EXPECT_EQ(age(QStringLiteral("00000101")), QString());
    EXPECT_EQ(age(QStringLiteral("2023-01-01")), QString());
    for (const char* bad : {"2023010", "202301011", "2023010a", "+2023010", "２０２３０１０１"})
        EXPECT_EQ(age(QString::fromUtf8(bad)), QString()) << bad;
    EXPECT_EQ(age(QVariant()), QString());
}

// The time a visit was seen reads "YYYY.MM.DD" and the time after a space; a seen date that
// is not eight digits gives nothing.
TEST_F(WorkloadRules, TheSeenTimeIsTheDateWithDotsAndTheTime)
{
    const QVariant none;
    const struct {
        QVariant day, time;
        const char* shown;
    } cases[] = {{"20260305", "08:30:00", "2026.03.05 08:30:00"},
                 {"20260305", none, "2026.03.05"},
                 {"20260305", "  ", "2026.03.05"},
                 {"2026030", "08:30:00", nullptr},
                 {"2026030a", "08:30:00", nullptr},
                 {"202603051", none, nullptr},
                 {QString::fromUtf8("２０２６０３０５"), none, nullptr},
                 {none, "08:30:00", nullptr}};
    for (const auto& c : cases) {
        const QVariant shown = db.scalar({"SELECT SF_YS_JZSJ00(?, ?)", {c.day, c.time}});
        if (c.shown)
            EXPECT_EQ(shown.toString(), QString::fromUtf8(c.shown)) << c.day.toString().toStdString();
        else
            EXPECT_TRUE(shown.isNull()) << c.day.toString().toStdString();
    }
}

}  // namespace
