// The lookups and lists of the encounter window against this executable's database.
#include "EncounterFixture.h"
#include "encounter/EncounterLookups.h"

#include <QListWidget>
#include <QStandardPaths>

namespace {

// Exercises the lookups behind the encounter window, some as plain calculations and the others as
// queries. The query tests insert their rows on the working connection, call the lookup on that
// same connection, and discard the rows at the end. The patient is taken from the visit, so a test
// changes the visit between calls, and some results are also left in the visit's state, where the
// test reads them back. The static helpers run on the bare test environment, without a doctor's
// session or a visit.
class EncounterLookupsTest : public EncounterFixture {
protected:
    // Bound while the fixture is constructed, before SetUp runs. That works because the base class
    // already holds the visit and SetUp clears its records in place, so both references stay good.
    EncounterWindowState& state = visit().State;
    EncounterLookups lookups{db, visit()};
};

using EncounterCheckLists = TestEnvironment;

TEST_F(EncounterCheckLists, IndexesJoinedByCommaAndReadBack)
{
    EXPECT_EQ(s(EncounterLookups::GetCheckListText({true, false, true})), "0,2");
    EXPECT_EQ(s(EncounterLookups::GetCheckListText({false, false})), "");
    // Indexes count from zero and blanks around them are ignored: 1 and 3 of five tick the second
    // and the fourth item.
    EXPECT_EQ(EncounterLookups::CheckListFromText(5, QStringLiteral(" 1 , 3 ")), (QList<bool>{false, true, false, true, false}));
    // Of three items the valid indexes are 0 to 2, so 7 and -1 fall outside, x is no number, and 2
    // alone ticks the last one.
    EXPECT_EQ(EncounterLookups::CheckListFromText(3, QStringLiteral("2,7,x,-1")), (QList<bool>{false, false, true}))
        << "entries that name no item check nothing";

    QListWidget box;
    for (const char* item : {"饮片", "成药", "院内制剂", "其他", "未按方案执行"}) {
        auto* i = new QListWidgetItem(QString::fromUtf8(item), &box);
        // All five start ticked, so the call below has to clear 0, 2 and 4 as well as leave 1 and
        // 3 set.
        i->setCheckState(Qt::Checked);
    }
    EncounterLookups::SetCheckListFromText(&box, QStringLiteral(" 1 , 3 "));
    EXPECT_EQ(s(EncounterLookups::GetCheckListText(&box)), "1,3") << "every other item unchecked";
    EncounterLookups::SetCheckListFromText(&box, QString());
    EXPECT_EQ(s(EncounterLookups::GetCheckListText(&box)), "");
}

using EncounterLineQuantity = TestEnvironment;

TEST_F(EncounterLineQuantity, ZeroOrEmptyBecomesOneAndTheTotalFollows)
{
    using L = EncounterLookups::LineQuantity;
    const L line{QStringLiteral("2"), QStringLiteral("30.00")};
    // The total is rescaled by new over former quantity: 0 is taken as 1, and 30.00 / 2 * 1 gives
    // 15.0000.
    const L zero = EncounterLookups::QueryYWSL0000SetText(line, QStringLiteral("0"));
    EXPECT_EQ(s(zero.quantity), "1");
    EXPECT_EQ(s(zero.total), "15.0000") << "the total scaled to the quantity 1";
    const L three = EncounterLookups::QueryYWSL0000SetText(line, QStringLiteral("3"));
    EXPECT_EQ(s(three.quantity), "3");
    EXPECT_EQ(s(three.total), "45.0000");
    // With no former quantity there is nothing to divide by, so the total's text comes back
    // untouched, without the four decimals a rescaled total gets.
    const L empty = EncounterLookups::QueryYWSL0000SetText(L{QString(), QStringLiteral("8.00")}, QString());
    EXPECT_EQ(s(empty.quantity), "1");
    EXPECT_EQ(s(empty.total), "8.00") << "no former quantity: the total stays";
    const L thirds = EncounterLookups::QueryYWSL0000SetText(L{QStringLiteral("3"), QStringLiteral("10")}, QStringLiteral("1"));
    EXPECT_EQ(s(thirds.total), "3.3333") << "exact to the ten-thousandth, rounded half away from zero";
    // The former quantity is already 1, so the amount is unchanged, yet it still passes through
    // the calculation and comes back with four decimals.
    const L same = EncounterLookups::QueryYWSL0000SetText(L{QStringLiteral("1"), QStringLiteral("12.50")}, QStringLiteral("0"));
    EXPECT_EQ(s(same.quantity), "1");
    EXPECT_EQ(s(same.total), "12.5000") << "setting 0 stores 1 and keeps the total";
}

TEST_F(EncounterLookupsTest, FrequencyNameOfValidRowsOnly)
{
    db.exec(QStringLiteral("insert into BM_PC0000 (PCID00, PCMC00, YXBZ00) values ('T1','每日一次','Y'), ('T2','停用','N')"));
    EXPECT_EQ(s(lookups.GetFrequencyName(QStringLiteral("T1"))), "每日一次");
    EXPECT_EQ(s(lookups.GetFrequencyName(QStringLiteral("T2"))), "");
    EXPECT_EQ(s(lookups.GetFrequencyName(QString())), "");
    // Spliced into the statement, this text would close the quote and add a condition that is true
    // for every row, so a name would come back.
    EXPECT_EQ(s(lookups.GetFrequencyName(QStringLiteral("' or ''='"))), "") << "the id is bound";
    discardTestRows();
}

TEST_F(EncounterLookupsTest, EarlierSpecialDiseasesLatestVisitFirstWithoutRepeatingTheFirst)
{
    // Patient 300001 has disease A at visits 10 and 12 and B at visit 11; the row of patient
    // 300002 must not show up in any result below.
    db.exec(QStringLiteral("insert into YS_YBTSBZ (GHID00, BRID00, BH0000, MC0000) values"
                           " (10, 300001, 'A', '高血压'), (11, 300001, 'B', '糖尿病'), (12, 300001, 'A', '高血压'),"
                           " (20, 300002, 'C', '冠心病')"));
    auto all = lookups.LoadEarlierSpecialDiseases(DbId(300001), DbId::none());
    // Three rows but two diseases: A of visit 12 leads, and its repeat from visit 10 is dropped.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(s(all[0].name), "高血压") << "the latest visit's disease first";
    EXPECT_EQ(s(all[0].code), "A");
    EXPECT_EQ(s(all[1].name), "糖尿病");

    // The latest visit is the patient's latest of all: before visit 12 no row carries its
    // mark, and the diseases come in code order.
    auto before12 = lookups.LoadEarlierSpecialDiseases(DbId(300001), DbId(12));
    ASSERT_EQ(before12.size(), 2);
    EXPECT_EQ(s(before12[0].name), "高血压");
    EXPECT_EQ(s(before12[1].name), "糖尿病");

    // The given visit itself is excluded, and 10 is this patient's first, so nothing is earlier.
    EXPECT_TRUE(lookups.LoadEarlierSpecialDiseases(DbId(300001), DbId(10)).isEmpty());
    EXPECT_EQ(lookups.LoadEarlierSpecialDiseases(DbId(300001), DbId::fromText(QStringLiteral("-1"))).size(), 2)
        << "-1 names no visit";
    EXPECT_EQ(lookups.LoadEarlierSpecialDiseases(DbId(300001), DbId(0)).size(), 2) << "nor does 0";
    discardTestRows();
}

TEST_F(EncounterLookupsTest, AppointmentKindsFillBothFlagArrays)
{
    auto none = lookups.LoadAppointmentKinds();
    EXPECT_FALSE(none.any());
    // Without kinds the array holds a single -1 rather than being empty.
    EXPECT_EQ(state.FFirstVisitAppointmentFlags, std::vector<int>{-1});
    EXPECT_FALSE(EncounterLookups::AppointmentDateVisible(-1, false, state.FFirstVisitAppointmentFlags))
        << "with no kinds the date edits stay hidden";

    db.exec(QStringLiteral("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, NBBH00, BZ0000, XSXH00, YXBZ00) values"
                           " ('医生预约','1','一周后','02','7',2,'1'), ('医生预约','2','指定日期','01','0',1,'1'),"
                           " ('医生预约','3','停用','03','0',3,'0'), ('医生预约','4','无天数','04',null,4,'1')"));
    // Order follows XSXH00, not insertion, so 01 precedes 02; the row with YXBZ00 0 is left out,
    // and so is the one whose BZ0000 is null.
    auto kinds = lookups.LoadAppointmentKinds();
    EXPECT_EQ(kinds.names, (QStringList{QStringLiteral("指定日期"), QStringLiteral("一周后")}));
    EXPECT_EQ(kinds.codes, (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    // The flags run one entry longer than the names here, so the two sizes must not be taken as
    // equal; indexes 0 and 1 do line up with the names.
    EXPECT_EQ(state.FFirstVisitAppointmentFlags, (std::vector<int>{0, 7, 0}));
    EXPECT_EQ(state.FFollowUpAppointmentFlags, (std::vector<int>{0, 7, 0}));
    // The date shows for a kind whose flag is 0 and hides for the one with 7; a false second
    // argument hides it whatever the flag.
    EXPECT_TRUE(EncounterLookups::AppointmentDateVisible(0, true, state.FFirstVisitAppointmentFlags));
    EXPECT_FALSE(EncounterLookups::AppointmentDateVisible(1, true, state.FFirstVisitAppointmentFlags));
    EXPECT_FALSE(EncounterLookups::AppointmentDateVisible(0, false, state.FFirstVisitAppointmentFlags));
    discardTestRows();
}

TEST_F(EncounterLookupsTest, DoseQuantityFromTheFunctionOrTheGivenDose)
{
    db.exec(QStringLiteral("insert into BM_YD0000 (YPNM00, YPMC00, JL0000) values (99001, '测试片', 0.2500)"));
    visit().CurBrxx.BRID00 = DbId(300001);
    EXPECT_EQ(s(lookups.GetDoseQuantity(QStringLiteral("99001"), QStringLiteral("2"))), "2");
    // With no dose given, the drug's 0.2500 is used, its trailing zeros dropped.
    EXPECT_EQ(s(lookups.GetDoseQuantity(QStringLiteral("99001"), QString())), "0.25");
    EXPECT_EQ(s(lookups.GetDoseQuantity(QStringLiteral("abc"), QStringLiteral("3"))), "3")
        << "an error gives the dose back";
    discardTestRows();
}

TEST_F(EncounterLookupsTest, InsuranceUsageAppendedAfterABlank)
{
    // Both payments are dated today by the database, so they fall within the month, the year and
    // the last two days whenever the test runs. YBLB00 separates them: 12.5 counts for the
    // employee text, 3 for the resident text.
    db.exec(QStringLiteral("insert into SF_YBJSB0 (JSID00, BRID00, BRSFZH, JSRQ00, YBLB00, YBZFJE) values"
                           " (1, 300001, '350102197503120018', to_char(localtimestamp,'YYYYMMDD'), '1', 12.5),"
                           " (2, 300001, '350102197503120018', to_char(localtimestamp,'YYYYMMDD'), '2', 3)"));
    db.exec(QStringLiteral("insert into BM_BRXXB0 (BRID00, BRXM00, BRZJBH) values (300001, '陈晓明', '350102197503120018')"));
    visit().CurBrxx.BRID00 = DbId(300001);
    const QString caption = QStringLiteral("陈晓明 男");
    EXPECT_EQ(s(lookups.AppendEmployeeInsuranceText(caption)), "陈晓明 男 医保本月已支付12.50元,本年已支付12.50元");
    // The state keeps the bare text, without the caption or the joining blank.
    EXPECT_EQ(s(state.FEmployeeInsuranceText), "医保本月已支付12.50元,本年已支付12.50元");
    EXPECT_EQ(s(lookups.AppendResidentInsuranceText(caption)),
              "陈晓明 男 居民医保近两天已支付3.00元,本月已支付3.00元,本年已支付3.00元");

    visit().CurBrxx.BRID00 = DbId(300002);
    EXPECT_EQ(s(lookups.AppendEmployeeInsuranceText(caption)), s(caption)) << "nothing paid: nothing appended";
    discardTestRows();
}

TEST_F(EncounterLookupsTest, LabDepartmentByName)
{
    EXPECT_EQ(lookups.GetLabDepartmentId(), -1);
    db.exec(QStringLiteral("insert into BM_BMBM00 (BMBH00, BMMC00) values (301, '检验科')"));
    // The earlier -1 is not remembered: the same object finds the department once its row exists.
    EXPECT_EQ(lookups.GetLabDepartmentId(), 301);
    discardTestRows();
}

using EncounterBrowser = TestEnvironment;

TEST_F(EncounterBrowser, APathToStartTheBrowserWith)
{
    const QByteArray before = qgetenv("BROWSER");
    struct Case { const char* environment; QString path; };
    // The expected path is looked up on the running machine, so the last case holds whether or not
    // the opener is installed.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const Case cases[] = {
        {"/opt/firefox/firefox", QStringLiteral("/opt/firefox/firefox")},
        {"  /usr/bin/chromium:/usr/bin/firefox", QStringLiteral("/usr/bin/chromium")},  // the first of a list
        {"", opener.isEmpty() ? QStringLiteral("/usr/bin/xdg-open") : opener},       // the desktop's opener
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        qputenv("BROWSER", c.environment);
        EXPECT_EQ(EncounterLookups::GetBrowserPath(), c.path);
    }
    // The environment belongs to the whole process, so later tests would see the change. A null
    // value means the variable was not set at all, which differs from set but empty, and it is
    // then removed again.
    if (before.isNull())
        qunsetenv("BROWSER");
    else
        qputenv("BROWSER", before);
    EXPECT_FALSE(EncounterLookups::IsImeOpen()) << "nothing composes on the offscreen platform";
}

// Each byte as three decimal digits, then every pair of digits swapped.
TEST_F(EncounterBrowser, DigitsOfAnAddressPiece)
{
    // The characters are bytes 48 and 49, written 048049; swapping within 04, 80, 49 gives 400894.
    EXPECT_EQ(EncounterLookups::EncodeDigits(QStringLiteral("01")), QStringLiteral("400894"));
    // Byte 107 has an odd number of digits: 10 becomes 01 and the last 7 stays in place.
    EXPECT_EQ(EncounterLookups::EncodeDigits(QStringLiteral("k")), QStringLiteral("017"));
    EXPECT_EQ(EncounterLookups::EncodeDigits(QString()), QString());
}

}  // namespace
