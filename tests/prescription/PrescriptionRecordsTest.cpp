// The prescription records and the loading, display, navigation and deletion of the
// prescription pages against the database, without the screen.
#include "PrescriptionFixture.h"
#include "common/PageTag.h"
#include "login/MessageBoxes.h"
#include "prescription/PrescriptionPageRules.h"
#include "prescription/PrescriptionRecords.h"
#include "support/TestDatabase.h"

#include <QDate>

namespace {

using C = EncounterCommand;

// The rules that need no rows still run in the one test environment.
class PrescriptionRecordRules : public TestEnvironment {};

class PrescriptionRecordsTest : public PrescriptionFixture {
protected:
    // Returns the query's first value as text, whatever it is, so the tests also use it for
    // string_agg lists and joined columns and compare row counts with strings such as "1".
    QString count(const QString& sql, const QVariantList& values = {})
    {
        return db.scalar({sql, values}).toString();
    }
};

TEST_F(PrescriptionRecordRules, StateNamesAndWhatTheyAllow)
{
    // A change is refused for the states 1, 2 and 5. The last two rows pin the edges: a code
    // outside the list is named 未知 and still allows a change, while an empty state has an empty
    // name and allows it too.
    const struct {
        const char* state;
        const char* name;
        bool change;
    } cases[] = {{"0", "未收费", true}, {"1", "已收费", false}, {"2", "已发药", false}, {"3", "已作废", true},
                 {"4", "未审核", true}, {"5", "已退药", false}, {"6", "已退费", true}, {"9", "未知", true},
                 {"", "", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(s(GetPrescriptionStateName(QString::fromLatin1(c.state))), c.name) << c.state;
        EXPECT_EQ(PharmacyStateAllowsChange(QString::fromLatin1(c.state)), c.change) << c.state;
    }
}

TEST_F(PrescriptionRecordRules, TotalRoundsEachLineToTheCentHalvesToEven)
{
    // A line is quantity, price and the flag for drugs the patient brought. 0.125 goes down to the
    // even 0.12 and 0.375 up to the even 0.38, which add up to 0.50. In the last case 2 x 12.5
    // gives 25.00 and 1.5 x 3.3333 = 4.99995 gives 5.00, together 30.00.
    const struct {
        std::vector<AmountLine> lines;
        const char* total;
    } cases[] = {
        {{{"1", "0.125", "N"}}, "0.12"},
        {{{"1", "0.375", "N"}}, "0.38"},
        {{{"1", "0.125", "N"}, {"1", "0.375", "N"}}, "0.50"},
        {{{"3", "12.5", "Y"}}, "0.00"},     // brought by the patient
        {{{"3", "0", "N"}}, "0.00"},        // no price
        {{{"0", "12.5", "N"}}, "0.00"},     // no quantity
        {{{"2", "12.5", "N"}, {"1.5", "3.3333", "N"}}, "30.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(PrescriptionAmount(c.lines).toString(2)), c.total);
}

TEST_F(PrescriptionRecordsTest, AVisitWithoutPrescriptionsShowsAnEmptyPage)
{
    PrescriptionPageRules rules(PageTag::Western, frame);
    rules.ShowHandler();
    const PrescriptionShown& shown = rules.Shown();
    // The visit records "no prescription" as "0", whereas the page's own number is empty. Code
    // that tests for an empty page has to know which of the two it is reading.
    EXPECT_EQ(s(frame.visit.CurOperYwdh.WesternCFLSH0), "0");
    EXPECT_EQ(s(shown.CFLSH0), "");
    EXPECT_EQ(s(shown.amount), "0.00");
    EXPECT_EQ(s(shown.doctor), "张明");
    EXPECT_TRUE(shown.entryTime.startsWith(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + u' '));
    EXPECT_TRUE(shown.lines.empty());
    EXPECT_TRUE(frame.on(C::TBtnAdd));
    for (C c : {C::TBtnEdit, C::TBtnSave, C::TBtnCancel, C::TBtnPrev, C::TBtnLast, C::TBtnSaveAs})
        EXPECT_FALSE(frame.on(c)) << s(EncounterCommandName(c));
    EXPECT_TRUE(frame.on(C::TBtnRefresh));
    EXPECT_EQ(s(frame.captions[C::TBtnPrev]), "上一方(&F)");
    EXPECT_EQ(s(frame.captions[C::TBtnLast]), "下一方(&N)");
    EXPECT_EQ(s(frame.captions[C::TBtnEdit]), "修  改(&E)");
}

TEST_F(PrescriptionRecordsTest, ShowsTheVisitsLatestWesternPrescriptionWithItsLinesAndState)
{
    // The fourth argument is the kind, YPDLBH. The western page takes the kinds 0 and 1, so 2003
    // with kind 2 is passed over despite its higher number and 2002 is the latest.
    header("2001", "880002", "400001", "0");
    header("2002", "880002", "400001", "1");
    header("2003", "880002", "400001", "2");
    // Arguments are line id, prescription, drug, quantity, price and group. The ids go in as 3, 1,
    // 2 with the groups 2, 2, 1, so neither insertion order nor id order alone would give the
    // expected sequence.
    line(3, "2002", 7001, "2", "12.5", "2");
    line(1, "2002", 7001, "1", "3.25", "2");
    line(2, "2002", 7002, "4", "0.5", "1");
    // Set beforehand so that the check at the end proves ShowHandler clears it; a flag that
    // started as false would prove nothing.
    frame.state.FLabSpecialDiseaseAsked = true;
    PrescriptionPageRules rules(PageTag::Western, frame);
    rules.ShowHandler();
    const PrescriptionShown& shown = rules.Shown();
    EXPECT_EQ(s(frame.visit.CurOperYwdh.WesternCFLSH0), "2002");
    EXPECT_EQ(s(shown.CFLSH0), "2002");
    EXPECT_EQ(s(shown.YPDLBH), "1") << "a patent prescription";
    EXPECT_EQ(s(frame.visit.CurOperYwdh.WesternYPDLBH), "1");
    // The lines come to 25.00 + 3.25 + 2.00 = 30.25, so the amount shown is not their sum.
    // Recomputing it from the lines on display would break this.
    EXPECT_EQ(s(shown.amount), "25.00");
    EXPECT_EQ(s(shown.entryTime), "20240105 09:30:00");
    EXPECT_EQ(s(shown.doctor), "李芳") << "the doctor of the pharmacy copy";
    EXPECT_EQ(s(shown.state), "未收费");
    EXPECT_EQ(s(shown.pharmacyName), "西药房");
    ASSERT_EQ(shown.lines.size(), 3u);
    // Writes a line as id:name:state, so one comparison covers the order, the drug name and the
    // line state together.
    QStringList order;
    for (const QVariantMap& l : shown.lines)
        order << l.value("CFID00").toString() + u':' + l.value("YPMC00").toString().trimmed() + u':' +
                     l.value("CFMXZT").toString();
    EXPECT_EQ(order.join(u' '), QStringLiteral("2:当归:0 1:阿莫西林胶囊:0 3:阿莫西林胶囊:0")) << "by group, then id";
    // The previous button is on because 2001 lies before 2002 in the same visit. The next button
    // is off below because 2003, being of another kind, does not count as a successor.
    for (C c : {C::TBtnAdd, C::TBtnEdit, C::TBtnDel, C::TBtnSaveAs, C::TBtnRefresh, C::TBtnPrev})
        EXPECT_TRUE(frame.on(c)) << s(EncounterCommandName(c));
    for (C c : {C::TBtnSave, C::TBtnCancel, C::TBtnRefrnd, C::TBtnLast, C::TBtnCXCF})
        EXPECT_FALSE(frame.on(c)) << s(EncounterCommandName(c));
    // The whole list is compared, so a second report of the button state during one ShowHandler
    // fails the test even if it carries the same value.
    EXPECT_EQ(frame.buttonStates, QList<int>{0});
    EXPECT_EQ(s(frame.mainStatus),
              "注释:红色字体—该药品已被冲销；蓝色字体—该药品医保用药；灰色背景—该药品为退回药品");
    EXPECT_TRUE(frame.readOnlyCalls.contains(QStringLiteral("1:1")));
    EXPECT_FALSE(frame.state.FLabSpecialDiseaseAsked);
}

TEST_F(PrescriptionRecordsTest, BrowsingStepsThroughThePatientsPrescriptionsOfTheKindByNumber)
{
    // Compared as text, "999" would sort after "2001" and "2004" and be taken for the newest. As a
    // number it comes first, which the second step back below relies on.
    header("999", "880001", "400001", "0");     // an earlier visit, a shorter number
    header("2001", "880002", "400001", "0");
    header("2002", "880002", "400001", "2");    // herbal: not on the western page
    header("2004", "880002", "400001", "1");
    header("2005", "880003", "400002", "0");    // another patient
    PrescriptionPageRules rules(PageTag::Western, frame);
    rules.ShowHandler();
    ASSERT_EQ(s(frame.visit.CurOperYwdh.WesternCFLSH0), "2004");
    EXPECT_TRUE(frame.on(C::TBtnPrev));
    EXPECT_FALSE(frame.on(C::TBtnLast));

    // A step that finds nothing returns false and leaves the current number as it was, so the page
    // stays on 2004.
    EXPECT_FALSE(rules.Browse(true)) << "nothing after the last";
    EXPECT_EQ(s(frame.visit.CurOperYwdh.WesternCFLSH0), "2004");
    // Going back from 2004 skips 2002, which is of the herbal kind, and lands on 2001.
    ASSERT_TRUE(rules.Browse(false));
    EXPECT_EQ(s(rules.Shown().CFLSH0), "2001");
    EXPECT_TRUE(frame.on(C::TBtnLast));
    // The button is off at 2001 although the next Browse(false) succeeds: Browse walks through the
    // patient's prescriptions across visits, while the buttons are set here from the open visit
    // alone.
    EXPECT_FALSE(frame.on(C::TBtnPrev)) << "the buttons count the visit's prescriptions only";
    ASSERT_TRUE(rules.Browse(false));
    EXPECT_EQ(s(rules.Shown().CFLSH0), "999") << "numbers compare as numbers";
    ASSERT_TRUE(rules.Browse(true));
    EXPECT_EQ(s(frame.visit.CurOperYwdh.WesternCFLSH0), "2001");

    // While the patient is the scope, the other visit counts.
    rules.UpdatePrevNextButtons(QStringLiteral("2001"), PrevNextScope::Patient);
    // Seen from 2001 across the patient's visits, 999 lies before and 2004 after, so both
    // directions are open.
    EXPECT_TRUE(frame.on(C::TBtnPrev));
    EXPECT_TRUE(frame.on(C::TBtnLast));
    // The number "0" stands for no prescription and turns both buttons off, even though the
    // patient has prescriptions that could be reached.
    rules.UpdatePrevNextButtons(QStringLiteral("0"), PrevNextScope::Patient);
    EXPECT_FALSE(frame.on(C::TBtnPrev));
    EXPECT_FALSE(frame.on(C::TBtnLast));
}

TEST_F(PrescriptionRecordsTest, ANumberThatIsGoneFallsBackToTheLatestAndAnEditedPageIsNotReloaded)
{
    header("2001", "880002", "400001", "0");
    PrescriptionPageRules rules(PageTag::Western, frame);
    // No row has this number. Loading does not fail on it but shows the visit's latest, 2001, and
    // still returns true.
    frame.visit.CurOperYwdh.WesternCFLSH0 = QStringLiteral("4242");
    ASSERT_TRUE(rules.LoadPrescription(frame.visit.CurOperYwdh.WesternCFLSH0));
    EXPECT_EQ(s(rules.Shown().CFLSH0), "2001");

    // A page in edit mode refuses to load, since a reload would replace what is being entered. The
    // flag is put back to 0 before the next check so that the cleared GHH000 is the sole reason
    // for that refusal.
    frame.visit.EditFlagWestern = 1;
    EXPECT_FALSE(rules.LoadPrescription(QString()));
    frame.visit.EditFlagWestern = 0;
    frame.visit.CurGhxx.GHH000.clear();
    EXPECT_FALSE(rules.LoadPrescription(QStringLiteral("2001"))) << "no visit open";
}

TEST_F(PrescriptionRecordsTest, TheCancelOutButtonFollowsTheChargedStateUnlessVoided)
{
    // The button needs pharmacy state 1 and a doctor's copy that is not in state 2. The second row
    // differs from the first in the doctor's copy alone, and the text shown stays 已收费, so the text
    // follows the pharmacy's state.
    const struct {
        const char* pharmacyState;
        const char* doctorCopy;
        bool cancelOut;
        const char* shown;
    } cases[] = {{"1", "1", true, "已收费"}, {"1", "2", false, "已收费"}, {"0", "1", false, "未收费"},
                 {"2", "1", false, "已发药"}};
    for (const auto& c : cases) {
        // The rounds reuse the number 2001, so both copies are removed first; a row left from the
        // round before could otherwise supply the state.
        db.exec("delete from YS_CFXXB0");
        db.exec("delete from YF_MZCF00");
        header("2001", "880002", "400001", "0", "0", QString::fromLatin1(c.pharmacyState), 401, 1001,
               QString::fromLatin1(c.doctorCopy));
        PrescriptionPageRules rules(PageTag::Western, frame);
        ASSERT_TRUE(rules.LoadPrescription(QStringLiteral("2001")));
        EXPECT_EQ(frame.on(C::TBtnCXCF), c.cancelOut) << c.pharmacyState << c.doctorCopy;
        EXPECT_EQ(s(rules.Shown().state), c.shown);
    }
}

TEST_F(PrescriptionRecordsTest, ASupplementingPharmacyRowGivesTheStateShown)
{
    // The prescription's own pharmacy row says 0. The row 2009 added next points back to 2001
    // through BCCFH0 and says 1, and its state and doctor are the ones the page has to show.
    header("2001", "880002", "400001", "0", "0", QStringLiteral("0"));
    db.exec("insert into YF_MZCF00 (CFLSH0, GHID00, GHH000, YSXM00, CFZT00, BCCFH0) values "
            "('2009', 880002, '880002', '王强', '1', '2001')");
    PrescriptionPageRules rules(PageTag::Western, frame);
    ASSERT_TRUE(rules.LoadPrescription(QStringLiteral("2001")));
    EXPECT_EQ(s(rules.Shown().state), "已收费");
    EXPECT_EQ(s(rules.Shown().doctor), "王强");
}

TEST_F(PrescriptionRecordsTest, TheHerbalPageShowsItsDecoctionFieldsAndTheFirstLinesUsage)
{
    // These three dictionary rows supply the names behind the ids 91, BID and 77, which the
    // prescription and its line refer to below. The page is expected to show the names, not the
    // ids.
    db.exec("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00, YPYFBZ) values ('91', '水煎服', 'SJF', 'IUE', '2')");
    db.exec("insert into BM_PC0000 (PCID00, PCMC00) values ('BID', '每日两次')");
    db.exec("insert into BM_YPYFSM (YFSMID, YFSMMC) values ('77', '饭后服')");
    header("3001", "880002", "400001", "2", "0", QStringLiteral("4"), 402);
    // ZJZFID belongs to the prescription and becomes the whole-dose instruction. The usage,
    // frequency and free instruction are set on the line instead, since the page takes those from
    // its first line.
    db.exec("update YS_CFXXB0 set ZJZFID = '77', ZYNJJL = 150, DECJQL = 120 where CFLSH0 = '3001'");
    line(1, "3001", 7002, "70", "0.5");
    // Without a where clause this reaches every line in the table, which is the single one
    // inserted above.
    db.exec("update YS_CFMX00 set ZJYFID = '91', PCID00 = 'BID', YYZF00 = '早晚各一次'");
    PrescriptionPageRules rules(PageTag::Herbal, frame);
    rules.ShowHandler();
    const PrescriptionShown& h = rules.Shown();
    EXPECT_EQ(s(frame.visit.CurOperYwdh.HerbalCFLSH0), "3001");
    EXPECT_EQ(s(h.ZYTS00), "7");
    EXPECT_EQ(s(h.ZYDJS0), "1");
    EXPECT_TRUE(h.urgent);
    EXPECT_EQ(s(h.ZYNJJL), "150");
    EXPECT_EQ(h.timesPerDayItem, 2);
    EXPECT_EQ(s(h.ZYMRJS), "2");
    EXPECT_EQ(s(h.DYCJSL), "300");
    EXPECT_EQ(s(h.DECJQL), "120");
    EXPECT_EQ(s(h.wholeDoseInstruction), "饭后服");
    EXPECT_EQ(s(h.usageName), "水煎服");
    EXPECT_EQ(s(h.frequencyName), "每日两次");
    EXPECT_EQ(s(h.instruction), "早晚各一次");
    EXPECT_EQ(s(h.state), "未审核");
    EXPECT_EQ(h.lines.front().value("ROWNUM").toInt(), 1);
    EXPECT_FALSE(frame.readOnlyCalls.contains(QStringLiteral("2:1"))) << "the herbal loader keeps the read-only state";
}

TEST_F(PrescriptionRecordsTest, AnEmptyHerbalPageTakesTheDefaults)
{
    // A default of 120 comes out as 99 on the page, so the parameter is limited before it is
    // shown.
    WsParams.YS_ZYMRTS = 120;
    WsParams.YS_ZYMRFYCSMRFS = true;
    PrescriptionPageRules rules(PageTag::Herbal, frame);
    rules.ShowHandler();
    EXPECT_EQ(s(rules.Shown().ZYTS00), "99");
    EXPECT_EQ(s(rules.Shown().ZYDJS0), "0");
    EXPECT_EQ(s(rules.Shown().ZYMRJS), "1");
    EXPECT_EQ(rules.Shown().timesPerDayItem, 1);
}

TEST_F(PrescriptionRecordsTest, ANarcoticPrescriptionThroughAHerbalPharmacyHidesTheDurationAndIsNotCounted)
{
    // With this parameter on, 4002, which goes through the herbal pharmacy, hides its duration and
    // drops out of the count behind the previous and next buttons.
    WsParams.YS_ZYDMSRSFPBCXSL = true;
    // The fifth argument, CFXZ00, is 1 and puts both prescriptions on the narcotic page whatever
    // their kind: 4001 has kind 0 and pharmacy 401, 4002 has kind 2 and pharmacy 402.
    header("4001", "880002", "400001", "0", QStringLiteral("1"), QStringLiteral("1"), 401, 1001);
    header("4002", "880002", "400001", "2", QStringLiteral("1"), QStringLiteral("0"), 402);
    PrescriptionPageRules rules(PageTag::Narcotic, frame);
    rules.ShowHandler();
    const PrescriptionShown& n = rules.Shown();
    // Leaving 4002 out of the button count does not keep it off the page: it is still loaded as
    // the visit's latest.
    EXPECT_EQ(s(n.CFLSH0), "4002");
    EXPECT_EQ(s(n.YPDLBH), "2");
    EXPECT_TRUE(n.durationHidden);
    EXPECT_EQ(s(n.diagnosisName), "癌性疼痛");
    EXPECT_EQ(s(n.address), "鼓楼区");
    EXPECT_EQ(s(n.ZYTS00), "7");
    EXPECT_TRUE(frame.on(C::TBtnPrev)) << "4001 goes through a western pharmacy and counts";
    rules.UpdatePrevNextButtons(QStringLiteral("4001"), PrevNextScope::Visit);
    EXPECT_FALSE(frame.on(C::TBtnLast)) << "4002 through the herbal pharmacy is not counted";
    EXPECT_TRUE(frame.on(C::TBtnSaveAs)) << "the narcotic page offers saving as a template";
    ASSERT_TRUE(rules.Browse(false));
    EXPECT_EQ(s(rules.Shown().CFLSH0), "4001");
    // The hidden state is worked out again for the prescription loaded, so it must not linger from
    // 4002 after stepping back to 4001.
    EXPECT_FALSE(rules.Shown().durationHidden);
}

TEST_F(PrescriptionRecordsTest, TheOldStateLineAndTheDaysCount)
{
    header("2001", "880002", "400001", "0", "0", QStringLiteral("6"));
    // Today is taken from the database's clock. The row gets that date so that it is counted,
    // while 2002 keeps the fixture's date of 2024 and is not, which makes the patient's count 1.
    db.exec("update YS_CFXXB0 set SRRQ00 = to_char(localtimestamp, 'yyyymmdd')");
    // A null pharmacy state makes a prescription without a pharmacy copy. Its state line is then
    // empty instead of a default name.
    header("2002", "880001", "400001", "0", "0", QString());
    PrescriptionPageRules rules(PageTag::Western, frame);
    EXPECT_EQ(s(rules.PrescriptionStateLine(QStringLiteral("2001"), QStringLiteral("0"))), "已退费");
    EXPECT_EQ(s(rules.PrescriptionStateLine(QStringLiteral("2001"), QStringLiteral("1"))), "");
    EXPECT_EQ(s(rules.PrescriptionStateLine(QStringLiteral("2002"), QStringLiteral("0"))), "");
    EXPECT_EQ(CountTodayPrescriptions(db, DbId(400001)), 1);
    EXPECT_EQ(CountTodayPrescriptions(db, DbId(400002)), 0);
    EXPECT_EQ(s(GetDepartmentName(db, 402)), "中药房");
    EXPECT_EQ(s(GetDepartmentName(db, 499)), "");
}

TEST_F(PrescriptionRecordsTest, DeletionRefusesAnotherDoctorsAChargedOrAMissingCopyWithItsTexts)
{
    // The refusals fall into two groups. Another doctor's prescription and one without a pharmacy
    // copy give the same text about the doctor's right; the states 1, 2 and 5 give the charged or
    // dispensed text, whose ending differs between the western page and the other two.
    const struct {
        PageTag tag;
        const char* ypdlbh;
        const char* cfxz;
        const char* pharmacyState;  // nullptr: no pharmacy copy
        int doctor;
        const char* text;
    } cases[] = {
        {PageTag::Western, "0", "0", "0", 1002, "为该病人接诊或会诊时,无权删除非本医师处方!"},
        {PageTag::Western, "0", "0", nullptr, 1001, "为该病人接诊或会诊时,无权删除非本医师处方!"},
        {PageTag::Western, "1", "0", "1", 1001, "对不起！该处方已发药或已收费，你无法进行删除操作！"},
        {PageTag::Western, "0", "0", "5", 1001, "对不起！该处方已发药或已收费，你无法进行删除操作！"},
        {PageTag::Herbal, "2", "0", "2", 1001, "对不起！该处方已发药或已收费，你无权删除！"},
        {PageTag::Narcotic, "0", "1", "1", 1001, "对不起！该处方已发药或已收费，你无权删除！"},
    };
    for (const auto& c : cases) {
        db.exec("delete from YS_CFMX00");
        db.exec("delete from YS_CFXXB0");
        db.exec("delete from YF_MZCF00");
        // The null pointer has to become a null QString, the fixture's sign for "no pharmacy
        // copy"; it could not be passed to fromLatin1 as a state.
        header("5001", "880002", "400001", QString::fromLatin1(c.ypdlbh), QString::fromLatin1(c.cfxz),
               c.pharmacyState ? QString::fromLatin1(c.pharmacyState) : QString(), 401, c.doctor);
        line(1, "5001", 7001, "1", "2");
        PrescriptionPageRules rules(c.tag, frame);
        rules.ShowHandler();
        // Stops here if the page did not load the prescription, because a refusal on an empty page
        // would say nothing about the rule being tested.
        ASSERT_EQ(rules.Shown().lines.size(), 1u) << c.text;
        EXPECT_FALSE(rules.DeleteCurrent());
        // Expecting exactly one box also shows that the warning comes instead of the confirmation
        // question, not after it.
        boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(c.text));
        EXPECT_EQ(count("select count(*) from YS_CFXXB0"), "1");
    }
}

TEST_F(PrescriptionRecordsTest, DeletionAsksAndRemovesBothCopiesAndThePendingDerivedRequests)
{
    header("5001", "880002", "400001", "0");
    line(1, "5001", 7001, "1", "2");
    // Goes in after 5001 but has the lower number, so 5001 is shown first and 5000 remains as the
    // one to fall back to after the deletion.
    header("5000", "880002", "400001", "0");
    db.exec("insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00) values (1, '5001', 7001)");
    // Y1 is pending and belongs to 5001, so it goes. Y2 belongs to 5001 too but has state 2, and
    // Y3 is pending but belongs to 5000; these two check both halves of the condition.
    db.exec("insert into YJ_YW0000 (YJDJH0, ZYHGHH, YZCFID, XMZT00, MZZYBZ) values "
            "('Y1', '880002', '5001', '0', '0'), ('Y2', '880002', '5001', '2', '0'), ('Y3', '880002', '5000', '0', '0')");
    db.exec("insert into YJ_YWMX00 (YJDJH0, ZLXMID) values ('Y1', 1), ('Y2', 1)");
    PrescriptionPageRules rules(PageTag::Western, frame);
    rules.ShowHandler();
    ASSERT_EQ(s(rules.Shown().CFLSH0), "5001");

    // The answer is queued before the call, because DeleteCurrent asks and reads the reply within
    // the same call.
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(rules.DeleteCurrent());
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("删除当前西药处方，真的吗?"));
    EXPECT_EQ(count("select count(*) from YS_CFXXB0 where CFLSH0 = '5001'"), "1");

    frame.visit.EditFlagWestern = 1;
    EXPECT_FALSE(rules.DeleteCurrent()) << "not while the page is edited";
    // The edit flag is checked before the question, so no box appears and no queued answer is
    // needed.
    EXPECT_EQ(boxes.pending(), 0u);
    frame.visit.EditFlagWestern = 0;

    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(rules.DeleteCurrent());
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("删除当前西药处方，真的吗?"));
    EXPECT_FALSE(db.inTransaction()) << "committed";
    for (const char* t : {"YS_CFXXB0", "YS_CFMX00", "YF_MZCF00", "YF_MZCFMX"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where CFLSH0 = '5001'").arg(QString::fromLatin1(t))),
                  "0")
            << t;
    // Y2 keeps its detail row as well, so the details have to be removed by the same condition as
    // their requests.
    EXPECT_EQ(count("select string_agg(YJDJH0, ',' order by YJDJH0) from YJ_YW0000"), "Y2,Y3")
        << "a charged request stays";
    EXPECT_EQ(count("select string_agg(YJDJH0, ',') from YJ_YWMX00"), "Y2");
    EXPECT_EQ(s(rules.Shown().CFLSH0), "5000") << "the page shows the visit's latest again";
}

TEST_F(PrescriptionRecordsTest, AFailureInTheMiddleOfTheDeletionLeavesEveryRowInPlace)
{
    header("5001", "880002", "400001", "0");
    line(1, "5001", 7001, "1", "2");
    db.exec("insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00) values (1, '5001', 7001)");
    db.exec("insert into YJ_YW0000 (YJDJH0, ZYHGHH, YZCFID, XMZT00, MZZYBZ) values ('Y1', '880002', '5001', '0', '0')");
    db.exec("insert into YJ_YWMX00 (YJDJH0, ZLXMID) values ('Y1', 1)");
    PrescriptionPageRules rules(PageTag::Western, frame);
    rules.ShowHandler();
    ASSERT_EQ(s(rules.Shown().CFLSH0), "5001");
    // The header's row refuses to go: the lines and both pharmacy rows went before it. The
    // rows are committed first, so that the trigger can be made beside them.
    db.commit();
    // A second connection creates the trigger. In PostgreSQL CREATE TRIGGER takes a table lock
    // that conflicts with uncommitted inserts, so without the commit above this session would wait
    // for the test's own transaction.
    TestSession admin(QStringLiteral("rx_delete_admin"), true);
    // The exception aborts the delete and with it the transaction, so whatever DeleteCurrent
    // removed earlier can come back only through a rollback.
    admin.exec("CREATE FUNCTION test_refuse_rx_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "RAISE EXCEPTION '处方被锁定'; END $$");
    admin.exec("CREATE TRIGGER test_refuse_rx_delete BEFORE DELETE ON YS_CFXXB0 FOR EACH ROW "
                 "EXECUTE FUNCTION test_refuse_rx_delete()");
    boxes.answer(IMessageBoxes::Yes);
    // The result is kept and checked after the trigger is dropped. An ASSERT leaves the test
    // function at once, and a trigger left behind would block deletions in later tests.
    const bool deleted = rules.DeleteCurrent();
    // Dropping a trigger needs an exclusive lock on the table, so this would wait if DeleteCurrent
    // had left its transaction open. The trigger goes before the function because it depends on
    // it.
    admin.exec("DROP TRIGGER test_refuse_rx_delete ON YS_CFXXB0");
    admin.exec("DROP FUNCTION test_refuse_rx_delete()");

    EXPECT_FALSE(deleted);
    // Both boxes are taken together to check their order: the question comes first, then the error
    // message.
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[0].text), "删除当前西药处方，真的吗?");
    EXPECT_EQ(shown[0].defaultAnswer, IMessageBoxes::No) << "Enter never deletes";
    EXPECT_EQ(s(shown[1].text), "西药处方删除出错！");
    EXPECT_FALSE(db.inTransaction()) << "rolled back";
    for (const char* t : {"YS_CFXXB0", "YS_CFMX00", "YF_MZCF00", "YF_MZCFMX"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where CFLSH0 = '5001'").arg(QString::fromLatin1(t))),
                  "1")
            << t;
    EXPECT_EQ(count("select count(*) from YJ_YW0000 where YJDJH0 = 'Y1'"), "1");
    EXPECT_EQ(count("select count(*) from YJ_YWMX00 where YJDJH0 = 'Y1'"), "1");
    EXPECT_EQ(s(rules.Shown().CFLSH0), "5001") << "the page still shows it";
    // The commit above made the rows permanent, so a rollback no longer removes them and they are
    // deleted by hand, the fixture's own rows included. In the two tables below only the fixture's
    // ids go.
    for (const char* t : {"YS_CFMX00", "YS_CFXXB0", "YF_MZCFMX", "YF_MZCF00", "YJ_YWMX00", "YJ_YW0000", "BM_DMZD00"})
        db.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
    db.exec("delete from BM_BMBM00 where BMBH00 in (401, 402)");
    db.exec("delete from BM_YD0000 where YPNM00 in (7001, 7002)");
    db.commit();
}

TEST_F(PrescriptionRecordsTest, AHerbalDeletionTakesTheConsentWithIt)
{
    header("6001", "880002", "400001", "2", "0", QStringLiteral("3"), 402);
    line(1, "6001", 7002, "7", "0.5");
    db.exec("insert into YS_ZQTYS0 (TYSID0, CFLSH0) values (1, '6001')");
    PrescriptionPageRules rules(PageTag::Herbal, frame);
    rules.ShowHandler();
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(rules.DeleteCurrent()) << "a voided pharmacy copy may be deleted";
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("删除当前中药处方,真的吗?"));
    EXPECT_EQ(count("select count(*) from YS_ZQTYS0"), "0");
    // 6001 was the visit's sole prescription, so nothing is left to fall back to and the number
    // returns to "0".
    EXPECT_EQ(s(frame.visit.CurOperYwdh.HerbalCFLSH0), "0") << "emptied, then the empty page";
}

TEST_F(PrescriptionRecordsTest, TheRebuiltPharmacyCopyFollowsTheDoctorsCopy)
{
    header("7001", "880002", "400001", "0", "0", QStringLiteral("3"));
    // Gives the old copy a value that the rebuild cannot take from the doctor's copy, so finding
    // 6999 afterwards proves it was carried over from the replaced row.
    db.exec("update YF_MZCF00 set BCCFH0 = '6999' where CFLSH0 = '7001'");
    line(1, "7001", 7001, "2", "12.5");
    line(2, "7001", 7002, "30", "0.5");
    // A null here must arrive as null in the pharmacy's line, not as zero; the expected text shows
    // it as "-".
    db.exec("update YS_CFMX00 set CSL000 = null where CFID00 = 1");
    // Drug 9999 has no dictionary entry, so its unit conversion is unknown and the line is
    // expected to be missing from the pharmacy's copy.
    db.exec("insert into YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00) values (3, '7001', 9999, '停用药')");
    // The first flag is set for a copy that already exists and cleared for the new 7002 below; the
    // second is set there and leads to state 4. The last two values end up in CSRQ00 and YSXM00.
    RebuildPharmacyCopy(db, {QStringLiteral("7001"), true, false, QStringLiteral("19800101"), QStringLiteral("张明")});
    auto h = db.exec("select CFZT00, BCCFH0, YSXM00, CSRQ00, SFKSLY, PSZT00, CFSRBZ, BZ0000 from YF_MZCF00");
    // Exactly one row shows that the old copy was replaced, not joined by a second one.
    ASSERT_EQ(h.size(), 1);
    ASSERT_TRUE(h.next());
    EXPECT_EQ(s(h.text(0)), "0") << "a voided copy comes back not charged";
    EXPECT_EQ(s(h.text(1).trimmed()), "6999") << "the supplemented number is kept";
    EXPECT_EQ(s(h.text(2)), "张明");
    EXPECT_EQ(s(h.text(3)), "19800101");
    EXPECT_EQ(s(h.text(4) + h.text(5) + h.text(6)), "N00");
    EXPECT_TRUE(h.isNull(7));
    auto l = db.exec("select CFID00, LSDJ00, YPZSL0, CSL000, CXBZ00, SFXS00, THBZ00 from YF_MZCFMX order by CFID00");
    QStringList rows;
    while (l.next())
        rows << QStringList{l.text(0), Money::fromDb(l.value(1)).toString(2), l.text(2), l.isNull(3) ? "-" : l.text(3),
                            l.text(4) + l.text(5) + l.text(6)}
                    .join(u'|');
    EXPECT_EQ(rows.join(u' '), QStringLiteral("1|12.50|2.000|-|ZY0 2|5.00|3.000|0.0500|ZY0"))
        << "in the pharmacy's unit; a drug gone from the dictionary is left out";

    // A new herbal prescription under review.
    header("7002", "880002", "400001", "2", "0", QString(), 402);
    RebuildPharmacyCopy(db, {QStringLiteral("7002"), false, true, QString(), QStringLiteral("张明")});
    // In SQL, joining text with a null gives null, so the missing BCCFH0 is turned into "-" first.
    // The result "4-" means state 4 and no supplemented number.
    EXPECT_EQ(count("select CFZT00 || coalesce(BCCFH0, '-') from YF_MZCF00 where CFLSH0 = '7002'"), "4-");
}

}  // namespace

namespace {

// Adds the patient and department data that a header is filled from, and reads a stored header
// back as one string so that many columns can be checked at once.
class PrescriptionHeaderTest : public PrescriptionFixture {
protected:
    void SetUp() override
    {
        PrescriptionFixture::SetUp();
        frame.visit.CurBrxx.BRXM00 = QStringLiteral("陈明");
        frame.visit.CurBrxx.BRXB00 = QStringLiteral("男");
        frame.visit.CurBrxx.FBBH00 = QStringLiteral("3");
        frame.visit.CurBrxx.BRZJBH = QStringLiteral("350102198001010011");
        frame.visit.State.EmpHomeDeptNo = QStringLiteral("102");
    }
    // Joins the columns with "|". concat_ws leaves nulls out without a gap, so a column that may
    // be null needs a coalesce to "-", or the values after it would move up by one.
    QString row(const QString& columns, const char* no)
    {
        return db.scalar({QStringLiteral("select concat_ws('|', ") + columns +
                             QStringLiteral(") from YS_CFXXB0 where CFLSH0 = ?"),
                         {QString::fromLatin1(no)}})
            .toString();
    }
};

TEST_F(PrescriptionHeaderTest, ANewWesternHeaderIsInsertedAndAModifiedOneKeepsItsVisitAndState)
{
    PrescriptionHeader h;
    h.CFLSH0 = QStringLiteral("8001");
    h.YFBMBH = QStringLiteral("401");
    h.YPDLBH = QStringLiteral("1");
    h.CFZJE0 = Money::fromFen(2550);
    h.TSBZBH = QStringLiteral("M01");
    // The number after the page is the edit flag: 2 inserts a new header and 1 modifies the one
    // already stored.
    WritePrescriptionHeader(db, frame.visit, PageTag::Western, 2, h, QStringLiteral("1001"), QStringLiteral("101"));
    EXPECT_EQ(s(row("trim(CFLSH0), GHID00, trim(GHH000), BRID00, trim(BRXM00), BRLB00, YSGZH0, SSKS00, GHKS00, YPDLBH, "
                    "CFXZ00, ZYTS00, ZYDJS0, BZID00, CFZT00, DJH000, FJFDJH, CZY000, CFZJE0, TSBZBH, TSYS00, BRZJBH, "
                    "coalesce(CFMBMC, '-'), coalesce(BRDZ00, '-')",
                    "8001")),
              "8001|880002|880002|400001|陈明|3|1001|102|101|1|0|1|0|0|1|0|0|1001|25.50|M01|-1|350102198001010011|-|-");
    EXPECT_EQ(db.scalar("select SRRQ00 = to_char(localtimestamp, 'yyyymmdd') from YS_CFXXB0").toBool(), true);

    // Puts values in the row that differ from what an insert writes. State 2 and DJH000 7 must
    // survive the modify, while the old date must be replaced by today's.
    db.exec("update YS_CFXXB0 set CFZT00 = '2', SRRQ00 = '20240101', DJH000 = 7 where CFLSH0 = '8001'");
    // The visit in memory now disagrees with the stored row. A modify that wrote the visit again
    // would turn 880002 into 1.
    frame.visit.CurGhxx.GHID00 = DbId(1);
    h.CFZJE0 = Money::fromFen(1000);
    h.YPDLBH = QStringLiteral("0");
    h.TSYS00 = 2;
    WritePrescriptionHeader(db, frame.visit, PageTag::Western, 1, h, QStringLiteral("1002"), QStringLiteral("101"));
    // Doctor, amount and TSYS00 take the new values; visit, kind, state and DJH000 keep the old
    // ones, even though the header passed asks for kind 0. The final "t" is PostgreSQL's text for
    // true and stands for today's date.
    EXPECT_EQ(s(row("GHID00, YPDLBH, CFZT00, DJH000, YSGZH0, CFZJE0, TSYS00, SRRQ00 = to_char(localtimestamp, "
                    "'yyyymmdd')",
                    "8001")),
              "880002|1|2|7|1002|10.00|2|t") << "the kind is kept, the entry time is the save's";
}

TEST_F(PrescriptionHeaderTest, HerbalAndNarcoticHeaders)
{
    // YPDLBH is left unset on purpose: the herbal page stores kind 2 by itself.
    PrescriptionHeader h;
    h.CFLSH0 = QStringLiteral("8002");
    h.YFBMBH = QStringLiteral("402");
    h.ZYTS00 = QStringLiteral("7");
    h.ZYDJS0 = QStringLiteral("3");
    // An index into a list that starts at one, not the count itself: item 2 is stored as 3 in
    // ZYMRCS.
    h.timesPerDayItem = 2;
    h.ZYSFJJ = true;
    h.ZYNJJL = QStringLiteral("250");
    h.ZYMRJS = QStringLiteral("1");
    h.DYCJSL = QStringLiteral("400");
    WritePrescriptionHeader(db, frame.visit, PageTag::Herbal, 2, h, QStringLiteral("1001"), QStringLiteral("101"));
    EXPECT_EQ(s(row("YPDLBH, CFXZ00, ZYTS00, ZYDJS0, ZYMRCS, ZYSFJJ, ZYSFNJ, ZYNJJL, DYCJSL, DYCJQL, DECJSL, DECJQL, "
                    "coalesce(BRZJBH, '-')",
                    "8002")),
              "2|0|7|3|3|Y|N|250|400|0|0|0|-")
        << "over 200 ml is no decoction amount";
    // The same prescription with 150 instead of 250 crosses the 200 ml limit downwards, and ZYSFNJ
    // changes from N to Y.
    h.ZYNJJL = QStringLiteral("150");
    WritePrescriptionHeader(db, frame.visit, PageTag::Herbal, 1, h, QStringLiteral("1001"), QStringLiteral("101"));
    EXPECT_EQ(s(row("ZYSFNJ", "8002")), "Y");

    PrescriptionHeader n;
    n.CFLSH0 = QStringLiteral("8003");
    n.YFBMBH = QStringLiteral("401");
    n.YPDLBH = QStringLiteral("0");
    n.BZID00 = QStringLiteral("11");
    n.BRDZ00 = QStringLiteral("鼓楼区");
    WritePrescriptionHeader(db, frame.visit, PageTag::Narcotic, 2, n, QStringLiteral("1001"), QStringLiteral("101"));
    // An empty diagnosis id means none was picked, so the modify must leave the stored 11 alone.
    // The new ZYTS00 of 2 shows that the same call did write the other fields.
    n.BZID00.clear();
    n.ZYTS00 = QStringLiteral("2");
    WritePrescriptionHeader(db, frame.visit, PageTag::Narcotic, 1, n, QStringLiteral("1001"), QStringLiteral("101"));
    EXPECT_EQ(s(row("YPDLBH, CFXZ00, ZYTS00, BZID00, BRDZ00", "8003")), "0|1|2|11|鼓楼区")
        << "a modify without a picked diagnosis keeps it";
}

}  // namespace
