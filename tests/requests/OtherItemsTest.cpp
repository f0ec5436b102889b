// The other-items page's rules without the screen: loading the visit's open and closed
// requests, new lines and the item chosen for them with their executing department, the
// once-a-day item, the line checks, the page's share of the visit's save with its
// restriction answers, and the deletions.
#include "RequestFixture.h"
#include "common/WsParams.h"
#include "db/Parameter.h"
#include "db/UnitOfWork.h"
#include "requests/OtherItems.h"
#include "db/DbSession.h"
#include "support/ConcurrentChange.h"
#include "support/ScriptedMessageBoxes.h"

#include <optional>

namespace otheritemstest {

using namespace reqtest;

// Shared ground for the tests: one OtherItems grid, one visit and the scripted boxes of the base
// fixture. A test usually loads or adds lines, runs save() or a deletion, then compares what
// another connection can see through column().
class OtherItemsTest : public RequestDb {
protected:
    void SetUp() override
    {
        // The base set-up comes first because visit() and the members used afterwards rely on the
        // database it prepares.
        RequestDb::SetUp();
        v = visit();
    }
    ItemPick pick(int item)
    {
        // The column order must match the field order of ItemPick, since the row is copied by
        // position below. An item the view does not list gives an empty pick, not an error.
        auto q = db.exec({"select ZLXMID, ZLXMJC, DW0000, SFJE00, LBBH00, JCLBID from VW_BQ_FBFYYZ where ZLXMID = ?",
                         {item}});
        ItemPick p;
        if (q.next())
            p = {q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5)};
        return p;
    }
    // A new line with the item, as the doctor enters it.
    int line(int item, const QString& quantity = {})
    {
        // The quantity is set after the item, because choosing an item puts 1 in SL0000 and would
        // overwrite it. The expectation is not fatal, so the row is returned even when the item
        // was refused.
        const int row = items.NewLine({}, {});
        EXPECT_EQ(items.ChooseItem(row, pick(item), v, {}, {}).result, OtherItems::ChooseResult::Chosen);
        if (!quantity.isEmpty())
            items.open().setValue(row, "SL0000", quantity);
        return row;
    }
    // The visit's save as the encounter runs it for this page.
    bool save()
    {
        // Follows the order the page's part needs: check, write inside the unit, then AfterCommit.
        // A failed check returns before any unit is opened.
        OtherItemsSave part(items, procs);
        if (!part.CheckBeforeSave(v, "门诊病人就诊"))
            return false;
        // Declared outside the write so that it outlives each pass. A Yes given after one pass is
        // known to the next, which therefore gets past that question instead of asking it again.
        SaveAnswers answers;
        try {
            // The lambda can run several times for one save: a question rolls the unit back and a
            // Yes starts the write over. With Yes to the line and Yes to the visit it takes three
            // passes, so everything inside must be fit to repeat.
            const bool written = WriteAskingOutside(db, answers, [&](UnitOfWork&) {
                // As the visit's save sends them: in one flight.
                std::optional<DbSession::Pipeline> together;
                // Lives inside the lambda, so each pass gets its own pipeline and it is closed
                // before the lambda returns to the code that commits.
                if (pipelined)
                    together.emplace(db);
                part.Write(v, "门诊病人就诊", answers);
                // The fixture shows nothing of what the visit's check collects here, so this list
                // adds no box to those a test counts.
                QStringList notices;
                CheckVisitRequestRestriction(db, procs.SP_YS_YJTSXZ, v.GHID00, "门诊病人就诊", notices, answers);
                // Reads what is committed while the unit is still open. The count must equal the
                // one from before the save, both on a first pass and on one repeated after a
                // question.
                EXPECT_EQ(committed("select count(*) from YJ_YW0000"), before) << "nothing is seen before the commit";
            });
            // Reached when a question was answered No: the unit is already rolled back, and the
            // results of an earlier save stay in lastSave and pricing.
            if (!written)
                return false;
        } catch (const SaveStopped& e) {
            // The box is shown here, outside the unit, because the exception has by then left
            // WriteAskingOutside. No row stays locked while the message is being read.
            e.stop().show();
            return false;
        }
        // Runs after a successful commit only, so a rolled back save does not get this far. The
        // numbers and the pricing list are taken from the part after it.
        part.AfterCommit();
        lastSave = part.Written();
        pricing = part.PricingList();
        return true;
    }
    QString column(const QString& sql, const QVariantList& values = {}) { return committed(sql, values); }

    // Works on the process's own settings object, so a test can change a WsParams flag later and
    // the next call on the grid follows it.
    OtherItems items{db, WsParams};
    RequestProcs procs;
    RequestVisit v;
    // The number of rows in YJ_YW0000 before the save, as the text a count query returns. A test
    // that saves on top of committed rows must set it first, for example to "2" after two lines
    // were saved.
    QString before = "0";
    QStringList lastSave, pricing;
    // Set to true to send the writes of save() through one pipeline; otherwise each statement is
    // run in the ordinary way.
    bool pipelined = false;
};

TEST_F(OtherItemsTest, LoadingListsOpenAndClosedRequestsButNeitherReversedNorLab)
{
    // The arguments are number, item and state, then quantity, visit and doctor where they differ
    // from the defaults. Each request below stands for one reason to be listed or left out, so
    // only 2001, 2002 and 2003 should show up.
    request("0000002001", 96001, "0");
    request("0000002002", 96002, "5");
    request("0000002003", 96004, "2");
    request("0000002004", 96005, "0");  // lab: the lab page's
    request("0000002005", 96001, "0", 0);  // quantity 0
    request("0000002006", 96004, "2");
    // A reversal is a request of its own with quantity -1 whose CXDJH0 names the reversed one.
    // Both 2006 and 2007 must disappear, although 2006 alone looks just like the charged 2003.
    admin().exec("insert into YJ_YW0000 (YJDJH0, ZYGHID, MZZYBZ, ZLXMID, SL0000, XMZT00, CXDJH0) "
                 "values ('0000002007', 96200, '0', 96004, -1, '0', '0000002006')");
    request("0000002008", 96001, "0", 1, EarlierVisit);
    // Two things are set on one request: a form number, which turns the SQZT00 text from 未申请 into
    // 已申请:5, and an empty precaution text, which makes the load fall back to the item's.
    admin().exec("update YJ_YW0000 set SQID00 = 5, JCQZY0 = NULL where YJDJH0 = '0000002001'");
    admin().exec("update BM_ZLZD00 set JCQZYSX = '空腹' where ZLXMID = 96001");
    items.Load(v);
    CachedRowsModel& open = items.open();
    // Fatal on purpose, because the lines below read rows 0 and 1.
    ASSERT_EQ(open.rowCount(), 2);
    EXPECT_EQ(items.text(0, "YJDJH0") + ',' + items.text(1, "YJDJH0"), "0000002001,0000002002");
    EXPECT_EQ(items.text(0, "SQZT00"), "已申请:5");
    EXPECT_EQ(items.text(1, "SQZT00"), "未申请");
    EXPECT_EQ(items.text(0, "JCQZYSX"), "空腹") << "the item's precautions when the request has none";
    EXPECT_EQ(items.text(0, "BMMC"), "治疗室");
    // The row keeps the stored state 5; only the column's display text turns it into words. Code
    // that compares states must use the stored value.
    EXPECT_EQ(open.displayText(open.columnOf("XMZT00"), items.text(1, "XMZT00")), "疑退");
    EXPECT_EQ(items.closed().rowCount(), 1) << "the charged request; its reversed sibling and the reversal are hidden";
    EXPECT_EQ(items.closedText(0, "YJDJH0"), "0000002003");
    EXPECT_EQ(items.closed().displayText(items.closed().columnOf("XMZT00"), "2"), "已收费");
    // The item's row was changed above, so it is put back for tests that use the same item.
    admin().exec("update BM_ZLZD00 set JCQZYSX = NULL where ZLXMID = 96001");
}

TEST_F(OtherItemsTest, AChosenItemFillsTheLine)
{
    items.SetEditing(true, Doctor);
    // Two western diagnoses that differ in ZZDBZ0, 4 for 感冒 and 3 for 高血压. The line must take the
    // second, although it was entered later.
    admin().exec("insert into YS_BRZDXX (ZDXXID, GHID00, ZDMC00, ICD900, SFXYZD, ZZDBZ0) values "
                 "(961, 96200, '感冒', 'J00', '1', '4'), (962, 96200, '高血压', 'I10', '1', '3')");
    // Must be on before ChooseItem runs, since the diagnosis is filled in while the item is being
    // chosen.
    WsParams.YS_XMZDSFMRBLZD = true;
    const int row = items.NewLine("TS01", "高血压病");
    // A line has its ten-character number as soon as it is created, before anything is saved.
    EXPECT_EQ(items.Number(row).size(), 10);
    EXPECT_EQ(items.text(row, "JZBZ00") + items.text(row, "DCBZ00") + items.text(row, "XMZT00"), "N00");
    items.ChooseItem(row, pick(96004), v, "TS01", "高血压病");
    auto t = [&](const char* f) { return items.text(row, f); };
    // The fields are joined so that one comparison covers them all and a failure prints the whole
    // line. XGBZ00 is 2 on a new line; a loaded line has 0, and 1 after an edit.
    EXPECT_EQ(t("ZLXMJC") + '|' + t("DW0000") + '|' + t("SL0000") + '|' + t("XGBZ00") + '|' + t("LBBH00") + '|' +
                  t("JCLBID") + '|' + t("SQDID0"),
              "胸部正位片|次|1|2|3|1|71");
    EXPECT_EQ(t("KDYS00") + '|' + t("KDYSXM") + '|' + t("KDKSBH") + '|' + t("ZYGHID") + '|' + t("BRXM00"),
              "6001|张医生|6101|96200|陈明");
    EXPECT_EQ(t("ZDMC00") + '|' + t("ZDID00"), "高血压|I10") << "the western main diagnosis";
    EXPECT_EQ(t("YJKSBH") + '|' + t("BMMC"), "6201|放射科") << "the executing department of the item";
    EXPECT_EQ(t("BH0000") + '|' + t("MC0000"), "TS01|高血压病");
    // Quantity 1 at a price of 60. The cost notice tests compare this same amount with their
    // limits.
    EXPECT_EQ(t("ZJE000").toDouble(), 60.0);
    // The line belongs to doctor 6001, who entered it, so the answer depends on which doctor is
    // passed in.
    EXPECT_TRUE(items.LineEditable(row, Doctor));
    EXPECT_FALSE(items.LineEditable(row, OtherDoctor)) << "another doctor's line is read-only";
    admin().exec("delete from YS_BRZDXX where GHID00 = 96200");
}

TEST_F(OtherItemsTest, TheExecutingDepartmentOfAnItem)
{
    // Two receiving departments for one item. Their link numbers run against the department
    // numbers, 91 for 6203 and 92 for 6201, so the expected 6203,6201 shows that the candidates
    // are not sorted by department.
    admin().exec("insert into XT_XMFWFX (KSXMID, SQXMKS, ZLXMID, JSKS00) values (91, 6101, 96002, 6203), "
                 "(92, 6101, 96002, 6201)");
    admin().exec("insert into BM_KSXM00 (KSXMID, BMBH00, ZLXMID) values (90, 6201, 96001)");
    struct Case {
        const char* name;
        int item;
        QString id, name2, candidates;
    };
    // One item for each rule, so each row tests a single source of the department. In every case
    // the chosen id is the first of the candidates.
    const Case cases[] = {
        {"the ordering department executes it", 96003, "6101", "内科", "6101"},
        {"its fixed department", 96005, "6203", "检验科", "6203"},
        {"the receiving departments of the requesting department", 96002, "6203", "检验科", "6203,6201"},
        {"its executing departments, in their order", 96001, "6202", "治疗室", "6202,6201"},
        {"none: the login department", 96061, "6101", "内科", "6101"},
    };
    items.SetEditing(true, Doctor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExecDepartment d = items.GetItemExecutionDepartment(QString::number(c.item), v);
        EXPECT_EQ(d.id, c.id);
        EXPECT_EQ(d.name, c.name2);
        EXPECT_EQ(d.candidateIds.join(u','), c.candidates);
        // The line the item is chosen on, whose read of the item brings what decides it.
        ItemPick p = pick(c.item);
        // Set by hand because pick() is empty for an item the view does not list, and ChooseItem
        // needs the number to look the item up.
        p.ZLXMID = QString::number(c.item);
        const int row = items.NewLine({}, {});
        // The same answer must come out on both paths, from the direct question above and from
        // choosing the item on a line. A change to one rule has to keep the two in step.
        items.ChooseItem(row, p, v, {}, {});
        EXPECT_EQ(items.text(row, "YJKSBH") + u'|' + items.text(row, "BMMC"), c.id + u'|' + c.name2);
    }
    const LookupSource receiving = items.DepartmentLookup("96002", v);
    EXPECT_EQ(receiving.table, "VW_YS_YJJSKS");
    // The bound values are the requesting department and then the item, in the order the lookup's
    // filter takes them.
    EXPECT_EQ(receiving.values, (QVariantList{"6101", "96002"}));
    // With no rule for the item the lookup falls back to the general department table, narrowed to
    // one department by its first condition.
    const LookupSource none = items.DepartmentLookup("96061", v);
    EXPECT_EQ(none.table, "BM_BMBM00");
    EXPECT_TRUE(none.filter.startsWith("BMBH00=?"));
    admin().exec("delete from XT_XMFWFX");
    admin().exec("delete from BM_KSXM00 where KSXMID = 90");
}

TEST_F(OtherItemsTest, TheOnceADayItemIsRefusedASecondTimeThatDay)
{
    WsParams.YS_MJLYZCYGBRSQYCFY = true;
    // Placed in another visit of the same patient, which shows that the rule looks at the
    // patient's day and not just at the open visit.
    request("0000002101", 96003, "2", 1, EarlierVisit);  // today, in another visit
    admin().exec("update YJ_YW0000 set ZLXMJC = '门诊急留观诊察' where YJDJH0 = '0000002101'");
    items.SetEditing(true, Doctor);
    int row = items.NewLine({}, {});
    // A refusal does not remove the line. It stays in the grid without an item, and the next
    // choice below is made on the same row.
    EXPECT_EQ(items.ChooseItem(row, pick(96003), v, {}, {}).result, OtherItems::ChooseResult::OnceADayRefused);
    EXPECT_EQ(items.text(row, "ZLXMJC"), QString()) << "the line is left as it was";
    admin().exec("update YJ_YW0000 set XMZT00 = '6' where YJDJH0 = '0000002101'");
    EXPECT_EQ(items.ChooseItem(row, pick(96003), v, {}, {}).result, OtherItems::ChooseResult::Chosen)
        << "a void one does not count";
    // The first line now holds the item but is not stored yet, so a check that looked only in the
    // database would miss it.
    const int second = items.NewLine({}, {});
    EXPECT_EQ(items.ChooseItem(second, pick(96003), v, {}, {}).result, OtherItems::ChooseResult::OnceADayRefused)
        << "a line of the same grid not saved yet counts";
    // The check must leave out the line being chosen on; otherwise picking the same item again
    // would be refused because of the line itself.
    EXPECT_EQ(items.ChooseItem(row, pick(96003), v, {}, {}).result, OtherItems::ChooseResult::Chosen)
        << "choosing it again on its own line";
    // The key is judged by the item on the line: 2 is blocked on the once-a-day line and 1 is let
    // through. The second line was refused its item, so it takes either.
    EXPECT_FALSE(items.QuantityKeyAllowed(row, u'2'));
    EXPECT_TRUE(items.QuantityKeyAllowed(row, u'1'));
    EXPECT_TRUE(items.QuantityKeyAllowed(second, u'2')) << "other items take any quantity";
    // The same choice on the same line was refused a few steps above. Only the flag has changed
    // since, so the flag alone decides.
    WsParams.YS_MJLYZCYGBRSQYCFY = false;
    EXPECT_EQ(items.ChooseItem(second, pick(96003), v, {}, {}).result, OtherItems::ChooseResult::Chosen);
}

TEST_F(OtherItemsTest, TheCostNoticeOfClass11)
{
    items.SetEditing(true, Doctor);
    v.FBBH00 = "11";
    struct Case {
        const char* limit;
        int item;
        QString notice;
    };
    // The notice needs a limit above 0 and a price strictly over it. For the item at 60, limit 50
    // gives the notice, while limit 60 and limit 0 give none. The item at 5 stays below 50.
    const Case cases[] = {
        {"0", 96004, ""},
        {"50", 96004, "该项检查费用超过50元，需审批"},
        {"60", 96004, ""},
        {"50", 96001, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // Removed first so that each pass leaves exactly one row for this name, whatever the pass
        // before had inserted.
        admin().exec("delete from XT_XTCS00 where NAME00 = 'YS_JCDXZ0'");
        admin().exec({"insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values ('YS_JCDXZ0', ?, '999')", {c.limit}});
        // The rules read the loaded settings and not the table, so the parameters are built and
        // loaded again after each change of the row.
        SysParameter = std::make_unique<Tparameter>(db, "8");
        LoadCachedSettings(SysParameter.get());
        const int row = items.NewLine({}, {});
        EXPECT_EQ(items.ChooseItem(row, pick(c.item), v, {}, {}).notice, c.notice);
    }
    // The limit of 50 from the last case is still loaded and the item costs 60, so the missing
    // notice can come only from the patient class.
    v.FBBH00 = "1";
    const int row = items.NewLine({}, {});
    EXPECT_EQ(items.ChooseItem(row, pick(96004), v, {}, {}).notice, QString()) << "another patient class";
    admin().exec("delete from XT_XTCS00 where NAME00 = 'YS_JCDXZ0'");
}

// The grid's rules read the requests settings they are handed, not the process's: the
// once-a-day refusal and the cost notice of class 11 follow the handed settings where the
// two differ.
TEST_F(OtherItemsTest, TheRulesFollowTheSettingsTheyAreHanded)
{
    request("0000002151", 96003, "2", 1, EarlierVisit);
    admin().exec("update YJ_YW0000 set ZLXMJC = '门诊急留观诊察' where YJDJH0 = '0000002151'");
    v.FBBH00 = "11";
    const struct {
        bool onceADay;  // YS_MJLYZCYGBRSQYCFY of the handed settings; the process's is the other
        double limit;   // YS_JCDXZ0 of the handed settings; the process's is 0 (no notice)
        OtherItems::ChooseResult result;
        QString notice;
    } cases[] = {
        {true, 0, OtherItems::ChooseResult::OnceADayRefused, {}},
        {false, 0, OtherItems::ChooseResult::Chosen, {}},
        {false, 50, OtherItems::ChooseResult::Chosen, "该项检查费用超过50元，需审批"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        // A copy whose three fields are then changed. It is declared before the grid that uses it,
        // and so outlives that grid.
        RequestsParams handed = WsParams;
        handed.YS_MJLYZCYGBRSQYCFY = c.onceADay;
        handed.ExamApprovalLimit = c.limit;
        // The limit is held twice: the number decides whether the notice appears and the text is
        // what it prints. 50 becomes "50", which gives 超过50元.
        handed.ExamApprovalLimitText = QString::number(c.limit);
        // The process's settings are given the opposite flag and no limit. A rule that read them
        // by mistake would fail in every case here.
        WsParams.YS_MJLYZCYGBRSQYCFY = !c.onceADay;
        WsParams.ExamApprovalLimit = 0;
        WsParams.ExamApprovalLimitText.clear();
        OtherItems own(db, handed);
        own.SetEditing(true, Doctor);
        const int once = own.NewLine({}, {});
        EXPECT_EQ(own.ChooseItem(once, pick(96003), v, {}, {}).result, c.result);
        const int costly = own.NewLine({}, {});
        EXPECT_EQ(own.ChooseItem(costly, pick(96004), v, {}, {}).notice, c.notice);
    }
    // The last case leaves the process's flag on, as the opposite of its own false, so it is
    // turned off again.
    WsParams.YS_MJLYZCYGBRSQYCFY = false;
}

TEST_F(OtherItemsTest, LineChecksDropAnEmptyLastLineAndNameTheFirstBlankField)
{
    items.SetEditing(true, Doctor);
    const int row = line(96001);
    items.NewLine({}, {});  // untouched
    // An empty message means that the lines passed. The call also changes the grid: the untouched
    // second line is dropped, which takes the count from 2 to 1.
    EXPECT_EQ(items.CheckRequestGridLines(v).message, QString());
    EXPECT_EQ(items.open().rowCount(), 1);
    EXPECT_EQ(items.text(row, "ZYHGHH"), "96200");
    items.open().setValue(row, "BMMC", QString());
    const RequestLineProblem p = items.CheckRequestGridLines(v);
    EXPECT_EQ(p.message, "医技科室不能为空!");
    // The problem names the column as well as the message, so the caller can tell which field is
    // blank.
    EXPECT_EQ(p.field, "BMMC");
    // The department is filled in again first, because the check reports one problem at a time and
    // would stop at it before reaching the quantity.
    items.open().setValue(row, "BMMC", "治疗室");
    items.open().setValue(row, "SL0000", QString());
    EXPECT_EQ(items.CheckRequestGridLines(v).message, "数量不能为空!");
}

TEST_F(OtherItemsTest, TheSaveWritesTheLinesInOneCommit)
{
    items.SetEditing(true, Doctor);
    line(96006, "2");
    line(96001);
    ASSERT_TRUE(save());
    EXPECT_FALSE(db.inTransaction());
    // Sorting by number gives the order of entry here, since the line added first has the lower
    // number.
    EXPECT_EQ(column("select string_agg(ZLXMJC || ':' || SL0000 || ':' || XMZT00 || ':' || KDYS00 || ':' || "
                     "YJKSBH, ',' order by YJDJH0) from YJ_YW0000"),
              "清创缝合:2.00:0:6001:6202,静脉注射:1.00:0:6001:6202");
    EXPECT_EQ(column("select count(*) from YJ_YW0000 where KDRQ00 = to_char(localtimestamp, 'YYYYMMDD') "
                     "and KDSJ00 ~ '^[0-9]{2}:[0-9]{2}:[0-9]{2}$' and ZYHGHH = '96200'"),
              "2")
        << "the server's date and time";
    EXPECT_EQ(column("select string_agg(XMMC00, ',') from YJ_YWMX00"), "清创") << "the fixed detail item only";
    EXPECT_EQ(column("select string_agg(ZJE000::text, ',' order by YJDJH0) from YJ_YW0000"), "60.00,5.00")
        << "priced at the save";
    EXPECT_EQ(lastSave.size(), 2);
    // A saved row must count as unchanged, or the next save would write it again.
    EXPECT_EQ(items.open().state(0), CachedRowsModel::Unchanged) << "the rows are stored as read";

    // A changed quantity prices the line again; an unchanged one keeps its state.
    items.Load(v);
    // Gives the second line a state that a fresh pricing would reset. If it still reads 1 after
    // the save, the unchanged line was left alone.
    admin().exec("update YJ_YW0000 set XMZT00 = '1' where ZLXMID = 96001");
    items.Load(v);
    // Goes through setData, as an edit in the grid does, and that marks the line as changed. Tests
    // that use setValue on a loaded line have to set XGBZ00 themselves.
    items.open().setData(items.open().index(0, items.open().columnOf("SL0000")), "3");
    EXPECT_EQ(items.text(0, "XGBZ00"), "1");
    before = "2";
    // The first line goes from 2 to 3 pieces at 30 each, so 60.00 becomes 90.00. The other line
    // keeps 5.00 and its state 1.
    ASSERT_TRUE(save());
    EXPECT_EQ(column("select string_agg(SL0000 || ':' || ZJE000 || ':' || XMZT00, ',' order by YJDJH0) from YJ_YW0000"),
              "3.00:90.00:0,1.00:5.00:1");
}

TEST_F(OtherItemsTest, ChargedLinesRefuseTheWholeSave)
{
    items.SetEditing(true, Doctor);
    line(96001);
    ASSERT_TRUE(save());
    items.Load(v);
    line(96002);
    // Charged after the load, so the page still believes the line is open and only the save's own
    // look at the database can find out.
    admin().exec("update YJ_YW0000 set XMZT00 = '2'");
    before = "1";
    EXPECT_FALSE(save());
    boxes.expectOne(IMessageBoxes::Warning, "部分项目已收费无法保存!");
    // The count stays at 1: the new line was fine by itself but is not stored either.
    EXPECT_EQ(column("select count(*) from YJ_YW0000"), "1");

    // Charged by the desk between the page's read and its write: the desk's charge is
    // still open when the save writes, and commits while the save waits for the row. The
    // save decides under the row's lock: refused, and the request stays charged once.
    admin().exec("update YJ_YW0000 set XMZT00 = '0', ZJE000 = 5");
    items.Load(v);
    items.open().setValue(0, "SL0000", "3");
    items.open().setValue(0, "XGBZ00", "1");
    const QString number = items.text(0, "YJDJH0");
    OtherItemsSave part(items, procs);
    // Passes because the desk has not charged yet. The refusal has to come later, from the write.
    ASSERT_TRUE(part.CheckBeforeSave(v, "门诊病人就诊"));
    TConcurrentChange desk(QStringLiteral("charging_desk"));
    desk.Begin([&](DbSession& s) {
        // The desk's charge, its unit left open: it holds the row until it commits.
        s.execWrite({"select PSFSFCG from SP_YJ_YWSF00(?::numeric, 6202, 6002)", {number}});
    });
    QString stopped;
    // True when the save really had to wait for the desk's lock. Without that wait the test would
    // not cover the race at all.
    EXPECT_TRUE(desk.Run([&] {
        try {
            SaveAnswers answers;
            // The unit is opened here directly to catch the text of the stop. When Write throws,
            // the commit is skipped and leaving the block ends the transaction.
            UnitOfWork work(db);
            part.Write(v, "门诊病人就诊", answers);
            work.commit();
        } catch (const SaveStopped& e) {
            stopped = e.stop().text;
        }
    })) << "the save waited for the desk's row";
    EXPECT_EQ(stopped, "部分项目已收费无法保存!");
    EXPECT_FALSE(db.inTransaction());
    auto seen = desk.other().exec({"select XMZT00, SL0000::int, (select count(*) from SF_BRFY00) from YJ_YW0000 "
                                  "where YJDJH0 = ?",
                                  {number}});
    ASSERT_TRUE(seen.next());
    // State 2, quantity 1 and one charge row. The quantity shows that the doctor's change to 3 was
    // not written.
    EXPECT_EQ(seen.text(0) + "/" + seen.text(1) + "/" + seen.text(2), "2/1/1")
        << "charged once, as the desk left it";
}

// The restriction's answers: a question (answer 4) is asked only after the save's unit was
// rolled back, so no row is locked or half written while the doctor reads it; Yes writes
// again. It is asked about the line, then again about the whole visit, with the same
// words: a No at the visit's asking stops the save as a No at the line's does.
TEST_F(OtherItemsTest, RestrictionQuestionsAreAskedWithNothingHeld)
{
    items.SetEditing(true, Doctor);
    struct Case {
        const char* name;
        // The restriction's kind as stored in XZLX00: 4 asks a question, 2 refuses the save and 1
        // gives a notice.
        int kind;
        std::vector<IMessageBoxes::Answer> answers;  // to the questions, in their order
        bool saved;
        QString shown;  // the box after the save
    };
    const Case cases[] = {
        {"a question answered No leaves no row", 4, {IMessageBoxes::No}, false, {}},
        {"Yes for the line, No for the visit leaves no row", 4, {IMessageBoxes::Yes, IMessageBoxes::No}, false, {}},
        {"Yes for the line and for the visit saves", 4, {IMessageBoxes::Yes, IMessageBoxes::Yes}, true, {}},
        {"a refusal shows 错误： after the rollback", 2, {}, false, "错误：注射须经审批"},
        {"a notice comes after the commit", 1, {}, true, "注射须经审批"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts without requests, so the count that save() compares with "0" holds for
        // all the cases.
        admin().exec("delete from YJ_YWMX00");
        admin().exec("delete from YJ_YWJJ00");
        admin().exec("delete from YJ_YW0000");
        admin().exec("delete from XT_YJTSXZ");
        admin().exec({"insert into XT_YJTSXZ (ZLXMID, XZLX00, ZDSL00, TSXX00) values (96001, ?, NULL, '注射须经审批')",
                     {c.kind}});
        items.Load(v);
        line(96001);
        bool heldWhileAsked = false;
        // Called for every box. The result is kept with "or", so one box shown inside a
        // transaction is remembered even if later ones are not.
        boxes.onShow([&] { heldWhileAsked = heldWhileAsked || db.inTransaction(); });
        for (IMessageBoxes::Answer a : c.answers)
            boxes.answer(a);
        EXPECT_EQ(save(), c.saved);
        // The handler refers to a local variable of this pass, so it is removed before that
        // variable goes away.
        boxes.onShow({});
        const auto shown = boxes.take();
        QStringList texts;
        for (const auto& s : shown)
            texts << s.text;
        if (c.kind == 4) {
            ASSERT_EQ(texts.size(), qsizetype(c.answers.size())) << "asked for the line, then for the visit";
            // Takes the expected questions off the list. What remains must equal the box expected
            // after the save, which is nothing for the questions.
            for (qsizetype i = 0; i < qsizetype(c.answers.size()); ++i)
                EXPECT_EQ(texts.takeFirst(), "注射须经审批");
            EXPECT_FALSE(heldWhileAsked) << "the unit was rolled back before each question";
        }
        EXPECT_EQ(texts.join(u'|'), c.shown);
        EXPECT_EQ(column("select count(*) from YJ_YW0000"), c.saved ? "1" : "0");
        // The two counts are joined as text, not added: "01" means no detail item and one price
        // line for the saved request.
        EXPECT_EQ(column("select count(*) from YJ_YWMX00") + column("select count(*) from YJ_YWJJ00"),
                  c.saved ? "01" : "00");
    }
}

TEST_F(OtherItemsTest, QuotedLinesBecomeNewRequestsOfThisVisit)
{
    items.SetEditing(true, Doctor);
    const int row = line(96001);
    // Marks the line as quoted and gives it another doctor. The save must replace both the number
    // and the doctor, so that the request belongs to this visit's doctor 6001.
    items.open().setValue(row, "YJMXZT", "1");
    items.open().setValue(row, "KDYS00", "6002");
    const QString old = items.Number(row);
    ASSERT_TRUE(save());
    EXPECT_NE(lastSave.value(0), old) << "a new number";
    EXPECT_EQ(column("select KDYS00 || ':' || XMZT00 from YJ_YW0000"), "6001:0");
}

TEST_F(OtherItemsTest, PricingByHandIsCollectedForTheMultiWindow)
{
    WsParams.YS_JCSSZLDBCHSFZDTCGJCK = "Y";
    items.SetEditing(true, Doctor);
    const int row = line(96002);
    items.open().setValue(row, "ZJE000", "0");
    line(96001);
    ASSERT_TRUE(save());
    EXPECT_EQ(pricing, QStringList{lastSave.value(0)}) << "换药 has a hand-priced link; 静脉注射 has none";
}

TEST_F(OtherItemsTest, DeletingLinesOfThePage)
{
    request("0000002201", 96001, "0");
    request("0000002202", 96002, "0");
    request("0000002203", 96001, "0", 1, Visit, OtherDoctor);
    request("0000002204", 96001, "2");
    // The first two requests form one group, so deleting one has an effect on the price of the
    // other.
    admin().exec("update YJ_YW0000 set YJFZH0 = 2201 where YJDJH0 in ('0000002201', '0000002202')");
    admin().exec("insert into YS_XMSQD0 (SQID00, GHID00, SQDID0) values (801, 96200, 71)");
    admin().exec("update YJ_YW0000 set SQID00 = 801 where YJDJH0 = '0000002201'");
    admin().exec("insert into YJ_YWMX00 (YJDJH0, ZLXMID) values ('0000002201', 96061)");
    items.Load(v);
    ASSERT_EQ(items.open().rowCount(), 3);

    // Refused before any question is asked: the single box is the warning, and no answer has been
    // prepared for this call.
    EXPECT_FALSE(DeleteOtherItemRequests(items, procs, v, {2}));
    boxes.expectOne(IMessageBoxes::Warning, "该项目非本医师的申请项目，无权进行删除操作！");
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(DeleteOtherItemRequests(items, procs, v, {0}));
    boxes.expectOne(IMessageBoxes::Question, "真的要删除吗?");
    EXPECT_EQ(column("select count(*) from YJ_YW0000"), "4");

    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(DeleteOtherItemRequests(items, procs, v, {0}));
    boxes.take();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(column("select string_agg(YJDJH0, ',' order by YJDJH0) from YJ_YW0000"),
              "0000002202,0000002203,0000002204");
    EXPECT_EQ(column("select count(*) from YJ_YWMX00") + column("select count(*) from YS_XMSQD0"), "00")
        << "its detail items and its form, which no other request used";
    EXPECT_EQ(column("select ZJE000 from YJ_YW0000 where YJDJH0 = '0000002202'"), "8.00")
        << "the group's other line priced again";

    // Several: another doctor's is passed over, one charged meanwhile refused by the change
    // check.
    items.Load(v);
    // The grid was loaded just before, so row 0 is now 2202 and still looks open. Its charge is
    // found only when the deletion checks the stored state.
    admin().exec("update YJ_YW0000 set XMZT00 = '2' where YJDJH0 = '0000002202'");
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_FALSE(DeleteOtherItemRequests(items, procs, v, {0, 1}));
    const auto shown = boxes.take();
    // One question for both lines, then one box for each refused line with its item's name.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, "\"换药\"已经收费，不能删除！");
    EXPECT_EQ(shown[2].text, "\"静脉注射\"非本医师的申请项目，无权进行删除操作！");
}

// The desk charges a request while the doctor deletes it: the page's check read it open,
// the charge commits while the deletion waits for the row; decided under the lock, the
// deletion is refused with the change check's text and the request stays charged once.
TEST_F(OtherItemsTest, ARequestChargedWhileItIsDeletedStays)
{
    request("0000002261", 96001, "0");
    admin().exec("update YJ_YW0000 set ZJE000 = 5 where YJDJH0 = '0000002261'");
    // Gives the request a price line of 5, so that the desk has something to charge and the test
    // can see that the line survives.
    admin().exec("insert into YJ_YWJJ00 (YJDJH0, SFXMID, JJJE00) values ('0000002261', 97001, 5)");
    items.Load(v);
    TConcurrentChange desk(QStringLiteral("charging_desk_delete"));
    desk.Begin([](DbSession& s) {
        s.execWrite("select PSFSFCG from SP_YJ_YWSF00(2261, 6202, 6002)");
    });
    boxes.answer(IMessageBoxes::Yes);
    // Starts as true, so the test fails if the deletion does not run or does not report its
    // refusal.
    bool deleted = true;
    EXPECT_TRUE(desk.Run([&] { deleted = DeleteOtherItemRequests(items, procs, v, {0}); }));
    EXPECT_FALSE(deleted);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "真的要删除吗?");
    EXPECT_EQ(shown[1].text, "\"静脉注射\"已经收费，不能删除！");
    EXPECT_EQ(shown[1].kind, int(IMessageBoxes::Error));
    EXPECT_FALSE(db.inTransaction());
    auto seen = desk.other().exec("select XMZT00, (select count(*) from YJ_YWJJ00 where YJDJH0 = '0000002261'), "
                                  "(select count(*) from SF_BRFY00) from YJ_YW0000 where YJDJH0 = '0000002261'");
    ASSERT_TRUE(seen.next());
    // State 2, the price line still there and one charge row, so neither side undid or repeated
    // the other's work.
    EXPECT_EQ(seen.text(0) + "/" + seen.text(1) + "/" + seen.text(2), "2/1/1");
}

TEST_F(OtherItemsTest, AFailureInTheMiddleOfADeletionLeavesEveryRowInPlace)
{
    request("0000002251", 96001, "0");
    request("0000002252", 96002, "0");
    admin().exec("update YJ_YW0000 set YJFZH0 = 2251 where YJDJH0 in ('0000002251', '0000002252')");
    admin().exec("insert into YS_XMSQD0 (SQID00, GHID00, SQDID0) values (851, 96200, 71)");
    admin().exec("update YJ_YW0000 set SQID00 = 851 where YJDJH0 = '0000002251'");
    admin().exec("insert into YJ_YWMX00 (YJDJH0, ZLXMID) values ('0000002251', 96061)");
    items.Load(v);
    ASSERT_EQ(items.open().rowCount(), 2);
    // The request form refuses to go: the request's items and the request itself went
    // before it.
    admin().exec("CREATE FUNCTION test_refuse_form_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "RAISE EXCEPTION '申请单被锁定'; END $$");
    admin().exec("CREATE TRIGGER test_refuse_form_delete BEFORE DELETE ON YS_XMSQD0 FOR EACH ROW "
                 "EXECUTE FUNCTION test_refuse_form_delete()");
    boxes.answer(IMessageBoxes::Yes);
    // Looks the row up by number instead of relying on the order of the grid, because only 2251
    // has the form whose deletion fails.
    const bool deleted = DeleteOtherItemRequests(items, procs, v, {items.Number(0) == "0000002251" ? 0 : 1});
    // Removed before the expectations, since a fatal one would leave the test early and the
    // trigger would stay on the table.
    admin().exec("DROP TRIGGER test_refuse_form_delete ON YS_XMSQD0");
    admin().exec("DROP FUNCTION test_refuse_form_delete()");

    EXPECT_FALSE(deleted);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].defaultAnswer, IMessageBoxes::No) << "Enter never deletes";
    EXPECT_EQ(shown[1].text, "业务主表删除出错!");
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(column("select string_agg(YJDJH0, ',' order by YJDJH0) from YJ_YW0000"), "0000002251,0000002252");
    // "11" is one detail item and one form, joined as text. The detail item had been deleted
    // before the failure, so its presence proves the rollback.
    EXPECT_EQ(column("select count(*) from YJ_YWMX00 where YJDJH0 = '0000002251'") +
                  column("select count(*) from YS_XMSQD0 where SQID00 = 851"),
              "11");
}

TEST_F(OtherItemsTest, OpenRequestsLeftAfterTheSaveGoWhenTheSaveCharges)
{
    request("0000002301", 96001, "0");
    request("0000002302", 96001, "0", 1, Visit, OtherDoctor);
    items.Load(v);
    // Called once without the two settings and once with them, on the same rows, so only the
    // settings can explain the difference.
    DeleteSelectedRequests(items, procs, v);
    EXPECT_EQ(column("select count(*) from YJ_YW0000"), "2") << "only with charging at the save";
    WsParams.YS_FYZLDSFZJJZ = YesNoM::Yes;
    WsParams.YS_BCHZJJZ = YesNoM::Yes;
    DeleteSelectedRequests(items, procs, v);
    // The request of the other doctor stays both in the table and in the grid; only the visit
    // doctor's own leftover is removed.
    EXPECT_EQ(column("select string_agg(YJDJH0, ',') from YJ_YW0000"), "0000002302");
    EXPECT_EQ(items.open().rowCount(), 1);
}

// The visit's save sends its statements in one flight, where a failed statement would end
// the whole save. The two calls whose failure the save tolerates run apart, under a
// savepoint of their own: the pricing of a new or changed line (shown afterwards under
// "计价错误") and the special disease of an unchanged line (ignored). Each made to fail by a
// trigger: the visit is saved all the same, with what the failed call did undone alone.
TEST_F(OtherItemsTest, AToleratedFailureInsideThePipelinedSaveLeavesTheVisitSaved)
{
    pipelined = true;
    WsParams.YS_BCHZJJZ = YesNoM::Yes;
    // Raises whatever text the trigger passes as its first argument, so one function serves both
    // cases.
    admin().exec("CREATE OR REPLACE FUNCTION test_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ "
                 "BEGIN RAISE EXCEPTION '%', TG_ARGV[0]; END $$");
    struct Case {
        const char* name;
        const char* trigger;   // made before the save, dropped after it
        bool earlierLine;      // a line saved before, left unchanged by this save
        const char* shown;     // the box after the save, empty for none
        const char* priced;    // whether the new line has price lines after the save
    };
    // The second trigger is kept narrow: it fires on a BH0000 update of a 96002 row when the
    // running statement names SP_YS_UPDTSBZ. Other writes of the same save, including those for
    // the new 96001 line, go through.
    const Case cases[] = {
        {"pricing", "CREATE TRIGGER test_refuse BEFORE INSERT ON YJ_YWJJ00 FOR EACH ROW EXECUTE FUNCTION "
                    "test_refuse('计价服务停止')",
         false, "计价服务停止", "f"},
        {"special disease of an unchanged line",
         "CREATE TRIGGER test_refuse BEFORE UPDATE OF BH0000 ON YJ_YW0000 FOR EACH ROW WHEN (OLD.ZLXMID = 96002 "
         "AND current_query() ILIKE '%SP_YS_UPDTSBZ%') EXECUTE FUNCTION test_refuse('特殊病种不能修改')",
         true, "", "t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        admin().exec("DELETE FROM YJ_YWJJ00");
        admin().exec("DELETE FROM YJ_YWMX00");
        admin().exec("DELETE FROM YJ_YW0000");
        items.Load(v);
        before = "0";
        items.SetEditing(true, Doctor);
        if (c.earlierLine) {
            // Saved before the trigger exists, so this first save succeeds. The line is then
            // loaded again to become an unchanged one.
            line(96002);
            ASSERT_TRUE(save());
            before = "1";
            items.Load(v);
            items.SetEditing(true, Doctor);
            // The case is about unchanged lines, so it would prove nothing if this one were marked
            // as new or edited.
            ASSERT_EQ(items.text(0, "XGBZ00"), "0");
        }
        line(96001);
        admin().exec(QString::fromUtf8(c.trigger));
        const bool saved = save();
        // Each case made a trigger on only one of the two tables, hence the IF EXISTS. Both go
        // before the expectations and before the next pass deletes and inserts rows.
        admin().exec("DROP TRIGGER IF EXISTS test_refuse ON YJ_YWJJ00");
        admin().exec("DROP TRIGGER IF EXISTS test_refuse ON YJ_YW0000");
        std::vector<ScriptedMessageBoxes::Shown> shown = boxes.take();
        EXPECT_TRUE(saved);
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(column("select count(*) from YJ_YW0000 where ZLXMID = 96001"), "1") << "the new line is stored";
        // PostgreSQL returns the comparison as "t" or "f". When pricing fails the request is
        // stored without price lines, which shows that only the failed call was undone.
        EXPECT_EQ(column("select count(*) > 0 from YJ_YWJJ00 where YJDJH0 = (select YJDJH0 from YJ_YW0000 "
                         "where ZLXMID = 96001)"),
                  QString::fromUtf8(c.priced));
        if (*c.shown) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].kind, -1);
            EXPECT_EQ(shown[0].caption.toStdString(), "计价错误");
            EXPECT_EQ(shown[0].text.toStdString(), c.shown);
        } else {
            EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
        }
    }
    // Dropped last, because PostgreSQL does not drop a function while a trigger still depends on
    // it.
    admin().exec("DROP FUNCTION test_refuse()");
}

}  // namespace otheritemstest
