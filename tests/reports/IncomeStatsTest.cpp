// "门诊医师收入统计": the raw rows of the logged-in doctor's lines, the database's pivot into
// one column per category, the result rows and the lines behind a cell, counted over the
// workload fixture and driven as a user.
#include "StatWindowSuite.h"
#include "common/WsParams.h"
#include "db/UnitOfWork.h"
#include "core_ui/WindowRegistry.h"
#include "reports/IncomeStats.h"
#include "reports/ReportsWindows.h"
#include "reports/TfrmMZSF_YSGZL0_TJ0000.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DataGrids.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace wltest;

namespace {

// Accounting categories of the fixture's charge items: 血常规 检验, 西药费 药品, CT 放射.
void addAccountingCategories(DbSession& a)
{
    // Runs in the set-up of each test, over a database that may still hold the rows, so it has to
    // bear repeating: the inserts pass over codes already there, and the update writes the same
    // numbers again.
    a.exec("INSERT INTO BM_PARAMS (ID0000, XMMC00) VALUES (1, '检验'), (2, '药品'), (3, '放射') ON CONFLICT DO NOTHING");
    a.exec("UPDATE BM_YYSFXM SET HSXMID = CASE SFXMID WHEN 2001 THEN 1 WHEN 9999999997 THEN 2 WHEN 2002 THEN 3 END "
           "WHERE SFXMID IN (2001, 2002, 9999999997)");
}

class IncomeRules : public WorkloadDb {
protected:
    void SetUp() override
    {
        WorkloadDb::SetUp();
        addAccountingCategories(admin());
    }
    static IncomeRun run(bool perVisit, bool executing = false)
    {
        IncomeRun r;
        r.fromDate = QDate(2026, 3, 10);
        r.toDate = QDate(2026, 3, 12);
        r.fromTime = QTime(0, 0, 0);
        r.toTime = QTime(23, 59, 59);
        r.perVisit = perVisit;
        r.executing = executing;
        r.doctor = 1001;
        r.dept = 101;
        // ranges holds the day and time joined, worked out from the fields above at this moment.
        // It does not follow later changes, so a test that moves a date or a time has to set
        // ranges again.
        r.ranges << IncomePickerRange(r.fromDate, r.fromTime, r.toDate, r.toTime);
        return r;
    }
    // The result rows of a run as "key|dept|total|drugs|SFXM01|SFXM02|SFXM03|SFXM96|SFXM97|SFXM98", and the
    // captions of its columns.
    QStringList pivot(const IncomeRun& r, IncomeKind kind, QMap<int, QString>* captions = nullptr)
    {
        QStringList out;
        // The raw rows, the pivot and the reading of its result are one unit of work that is never
        // committed, so a run leaves no rows for the next test to count. The run id keeps its rows
        // apart from those of other runs.
        UnitOfWork work(db);
        const qint64 runId = IncomeNewRunId(db);
        const SqlStatement raw = IncomeRawRowsStatement(r, runId);
        db.exec(raw);
        const IncomeResult res = IncomePivot(db, runId, kind);
        EXPECT_EQ(s(res.userMessage), "") << s(res.systemMessage);
        // The result is read under the id the pivot returns, not under runId. The total row has
        // the key 9999999999 and so sorts behind the visits or doctors.
        DbResult q = db.exec({"select BMBH00, SFXM99, XMHJ00, YPHJ00, SFXM01, SFXM02, SFXM03, SFXM96, SFXM97, SFXM98 "
                             "from BM_YYSFTJ where ID0000 = ? order by BMBH00, SFXM99",
                             {res.id}});
        while (q.next()) {
            QStringList cols;
            for (int c = 0; c < 10; ++c) {
                const QVariant v = q.value(c);
                // A null stays empty and so differs from a 0, such as a charge cancelled by its
                // refund. Fifteen digits write 130.00 as 130 and still give the key 9999999999 in
                // full; with fewer than ten it would come out as an exponent.
                cols << (v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15));
            }
            out << cols.join(u'|');
        }
        if (captions)
            *captions = IncomeCategoryCaptions(db, kind, res.id);
        return out;
    }
};

TEST_F(IncomeRules, TheSettingChoosesPerVisitUnlessItBeginsWithN)
{
    // Only the first letter after leading blanks counts, in either case: "No" and " n " both mean
    // N. An empty setting counts as per visit.
    for (const char* v : {"N", "n", "No", " n "})
        EXPECT_FALSE(IncomePerVisit(QString::fromLatin1(v))) << v;
    for (const char* v : {"Y", "X", ""})
        EXPECT_TRUE(IncomePerVisit(QString::fromLatin1(v))) << v;
}

TEST_F(IncomeRules, PerVisitRowsByInvoiceCategory)
{
    QMap<int, QString> captions;
    // In a visit's row the last three fields are the drug share, the cost and the date: 20 - 20
    // leaves 化验费 at 0 for visit 1, and drugs of 30 in a cost of 30 are 100%. In the total row they
    // are 30 / 130 = 23.08%, 130 / 2 = 65 a visit, and the 2 visits.
    const QStringList rows = pivot(run(true), IncomeKind::Invoice, &captions);
    // G1: 血常规 20 and its refund -20 (化验费 02), 西药费 30 (03); G3: CT 100 (检查费 01); G6 is
    // before the range, G4 李芳's order.
    EXPECT_EQ(s(rows.join("\n")), s(u("1||30|30||0|30|100|30|20260310\n"
                                      "3||100|0|100|||0|100|20260311\n"
                                      "9999999999||130|30|100|0|30|23.08|65|2")));
    EXPECT_EQ(s(captions.value(1)), s(u("检查费")));
    EXPECT_EQ(s(captions.value(3)), s(u("西药费")));
    EXPECT_FALSE(captions.contains(4)) << "a category without a row stays hidden";
}

TEST_F(IncomeRules, TheTimeBoundsAndTheExecutingDoctor)
{
    IncomeRun r = run(true);
    r.fromTime = QTime(8, 0, 0);
    r.ranges = {IncomePickerRange(r.fromDate, r.fromTime, r.toDate, r.toTime)};
    // 3 is two visits and the total row. The from-time itself is included: 08:00:00 keeps visit 1,
    // one second later drops it.
    EXPECT_EQ(pivot(r, IncomeKind::Invoice).size(), 3) << "G1 at 08:00:00 on the from-date counts";
    r.fromTime = QTime(8, 0, 1);
    r.ranges = {IncomePickerRange(r.fromDate, r.fromTime, r.toDate, r.toTime)};
    EXPECT_EQ(pivot(r, IncomeKind::Invoice).size(), 2) << "only G3 is left";
    EXPECT_EQ(s(pivot(run(true, true), IncomeKind::Invoice).join("\n")),
              s(u("4||20|0||20||0|20|20260311\n9999999999||20|0||20||0|20|1")))
        << "张明 executed 李芳's 血常规 on G4";
}

// A run's bounds hold a day and a time: on the first day a visit (or a line) counts from the
// from-time on, on the last day up to the to-time, and one without a time not at all. Each
// range is checked against the bounds as the joined text "YYYYMMDDHH:NN:SS", both ways of
// counting: the visits a per-visit run lists, and the lines a department run sums (each line
// an amount of its own power of two, so the sum tells which were counted).
TEST_F(IncomeRules, TheBoundsAreTheDayAndTheTimeTogether)
{
    UnitOfWork work(db);
    const char* const times[][2] = {{"20260410", nullptr},    {"20260410", " "},         {"20260410", "07:59:59"},
                                    {"20260410", "08:00:00"}, {"20260411", nullptr},    {"20260411", " "},
                                    {"20260411", "00:00:00"}, {"20260411", "23:59:59"}, {"20260412", " "},
                                    {"20260412", "17:00:00"}, {"20260412", "17:00:01"}, {"20260413", "00:00:00"}};
    // A blank time (" ") is stored as a char(8) of spaces: there, but empty.
    int id = 900;
    for (const auto& t : times) {
        // The ids run from 901 to 912 in the order of times: 904 is the 10th at 08:00:00, 910 the
        // 12th at 17:00:00.
        ++id;
        // A missing time becomes an SQL null. Joined to the day it gives null, and no comparison
        // with the bounds is then true, so such a row is left out of each range.
        const QVariant time = t[1] ? QVariant(QString::fromLatin1(t[1])) : QVariant();
        const QString day = QString::fromLatin1(t[0]);
        db.execWrite({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00, JZKS00, "
                      "JZYS00, XM0000) VALUES (?, ?, 1, '2', ?, ?, 1, 101, 101, 1001, '王一')",
                      {id, QString::number(id), day, time}});
        db.execWrite({"INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, MZID00, MZH000, HJJE00, CZRQ00) "
                      "VALUES (?, 1, 1, ?, ?, 0, ?)",
                      {id, id, QString::number(id), day}});
        db.execWrite({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, KDKS00, KDYS00, "
                      "CZRQ00, CZSJ00) VALUES (?, 1, 2001, '血常规', 0, 1, ?, 101, 1001, ?, ?)",
                      {id, 1 << (id - 901), day, time}});
    }
    struct Range {
        QDate from, to;
        QTime fromTime, toTime;
    };
    // After the range over three days come a whole day, the same day less a second at either end,
    // which loses 00:00:00 and 23:59:59, a range whose to-time is earlier in the day than its
    // from-time, and one that ends before it begins and holds nothing.
    const Range ranges[] = {{QDate(2026, 4, 10), QDate(2026, 4, 12), QTime(8, 0, 0), QTime(17, 0, 0)},
                            {QDate(2026, 4, 11), QDate(2026, 4, 11), QTime(0, 0, 0), QTime(23, 59, 59)},
                            {QDate(2026, 4, 11), QDate(2026, 4, 11), QTime(0, 0, 1), QTime(23, 59, 58)},
                            {QDate(2026, 4, 10), QDate(2026, 4, 13), QTime(7, 59, 59), QTime(0, 0, 0)},
                            {QDate(2026, 4, 12), QDate(2026, 4, 10), QTime(0, 0, 0), QTime(23, 59, 59)}};
    const auto ids = [&](const SqlStatement& st) {
        QStringList out;
        DbResult q = db.exec(st);
        while (q.next())
            out << q.text(0);
        return out.join(u',');
    };
    QStringList firstRange;
    for (const Range& g : ranges) {
        IncomeRun r = run(true);
        r.fromDate = g.from;
        r.toDate = g.to;
        r.ranges = {IncomePickerRange(g.from, g.fromTime, g.to, g.toTime)};
        const QVariantList bounds = {g.from.toString("yyyyMMdd"), g.to.toString("yyyyMMdd"), r.ranges[0].first,
                                     r.ranges[0].second};
        const QString at = r.ranges[0].first + " - " + r.ranges[0].second;

        qint64 runId = IncomeNewRunId(db);
        db.execWrite(IncomeRawRowsStatement(r, runId));
        const QString visits = ids({"select BMBH00 from BM_YYSFTJ where ID0000=? order by BMBH00", {runId}});
        // The query the run is compared with joins day and time as text. A blank time leaves just
        // the day, which sorts before the same day with a time: 906 counts when the range began on
        // an earlier day, but not when it starts on the 11th.
        EXPECT_EQ(s(visits), s(ids({"select GHID00 from SF_BRXXB0 where GHID00 > 900 and GHRQ00>=? and GHRQ00<=? "
                                    "and GHRQ00||GHSJ00>=? and GHRQ00||GHSJ00<=? order by GHID00",
                                    bounds})))
            << s(at);
        if (firstRange.isEmpty())
            firstRange << visits;

        r.perVisit = false;
        // A new id, so that the department run's sum does not take in the raw rows of the
        // per-visit run, which are still in the table.
        runId = IncomeNewRunId(db);
        db.execWrite(IncomeRawRowsStatement(r, runId));
        // SFXM03 of a raw row carries the line's amount here. coalesce turns the null sum of an
        // empty range into 0, so that both sides still give a number to compare.
        EXPECT_EQ(s(ids({"select coalesce(sum(SFXM03), 0)::int from BM_YYSFTJ where ID0000=?", {runId}})),
                  s(ids({"select coalesce(sum(HJJE00), 0)::int from SF_FYMX00 where DJH000 > 900 and CZRQ00>=? "
                         "and CZRQ00<=? and CZRQ00||CZSJ00>=? and CZRQ00||CZSJ00<=?",
                         bounds})))
            << s(at);
    }
    EXPECT_EQ(s(firstRange.join("")), "904,906,907,908,909,910") << "08:00:00 on the 10th to 17:00:00 on the 12th";
}

TEST_F(IncomeRules, DepartmentRowsCountTheLinesOwnTime)
{
    IncomeRun r = run(false);
    EXPECT_EQ(s(pivot(r, IncomeKind::Invoice).join("\n")),
              s(u("1001|101|130|30|100|0|30|23.08||\n9999999999||130|30|100|0|30|23.08||1")));
    r.toDate = QDate(2026, 3, 11);
    r.ranges = {IncomePickerRange(r.fromDate, r.fromTime, r.toDate, QTime(10, 59, 59))};
    EXPECT_EQ(s(pivot(r, IncomeKind::Invoice).first()), s(u("1001|101|150|30|100|20|30|20||")))
        << "the refund charged at 11:00:00 is outside";
}

TEST_F(IncomeRules, TheBranchHospitalNarrowsTheOrderingDepartment)
{
    IncomeRun r = run(true);
    r.hospitalFilter = true;
    r.hospitalId = QStringLiteral("H2");
    // No ordering department of these lines belongs to H2. The total row comes out all the same,
    // with zeros, so the result is not empty.
    EXPECT_EQ(s(pivot(r, IncomeKind::Invoice).join("\n")), s(u("9999999999||0|0||||||0")));
    r.hospitalId = QStringLiteral("0");
    EXPECT_EQ(pivot(r, IncomeKind::Invoice).size(), 3) << "全部 adds no condition";
}

TEST_F(IncomeRules, AccountingCategoriesAreNumberedAndMapped)
{
    QMap<int, QString> captions;
    const QStringList rows = pivot(run(true), IncomeKind::Accounting, &captions);
    // The amounts are those of the invoice categories, now under other columns: 检验 0, 药品 30, 放射
    // 100. The total and the drug share come out the same for both kinds.
    EXPECT_EQ(s(rows.last()), s(u("9999999999||130|30|0|30|100|23.08|65|2")));
    EXPECT_EQ(s(QStringList(captions.values()).join("|")), s(u("检验|药品|放射")));
    EXPECT_FALSE(db.inTransaction());
}

// A statement that has run a few times goes by a name; the report connection, and a run's
// unit of work on the working one, still plan each run for its own range.
TEST_F(IncomeRules, TheReportSessionAndARunPlanForTheirValues)
{
    // With auto, PostgreSQL may settle on one generic plan for a prepared statement after a few
    // runs; force_custom_plan makes it plan with the actual bounds, which matters when one range
    // is a day and the next a year.
    EXPECT_EQ(s(frmDB->Report.scalar("select current_setting('plan_cache_mode')").toString()), "force_custom_plan");
    EXPECT_EQ(s(db.scalar("select current_setting('plan_cache_mode')").toString()), "auto") << "the doctors' statements keep their plans";
    EXPECT_EQ(s(frmDB->Report.scalar("select current_setting('work_mem')").toString()), "32MB")
        << "a report's sorts and hashes stay in memory";
    {
        UnitOfWork work(db);
        IncomePlanForValues(db);
        EXPECT_EQ(s(db.scalar("select current_setting('plan_cache_mode')").toString()), "force_custom_plan");
        // A lower random_page_cost makes index reads look cheaper to the planner. Both settings
        // last only as long as the unit of work, so later statements on the same connection are
        // back at auto and 4.
        EXPECT_EQ(s(db.scalar("select current_setting('random_page_cost')").toString()), "1.1");
    }
    EXPECT_EQ(s(db.scalar("select current_setting('plan_cache_mode')").toString()), "auto") << "only until the unit ends";
    EXPECT_EQ(s(db.scalar("select current_setting('random_page_cost')").toString()), "4");
}

TEST_F(IncomeRules, AnUnknownKindIsRefusedByTheProcedure)
{
    UnitOfWork work(db);
    // The procedure answers an unknown kind with a message row and not with an SQL error, so a
    // caller has to look at AS_YHMSG0 to learn of the refusal.
    DbResult r = db.execWrite("select AS_YHMSG0 from SP_YS_MZYS00_TJ0000(AD_INID00 => 1, AS_TJLB00 => '7')");
    ASSERT_TRUE(r.next());
    EXPECT_FALSE(r.text(0).isEmpty());
}

TEST_F(IncomeRules, TheLinesBehindACell)
{
    const IncomeRun r = run(true);
    SqlStatement cond = IncomeTimeCondition(r);
    const auto count = [&](const IncomeCell& c) {
        const SqlStatement st = IncomeDetailStatement(c, cond);
        DbResult q = db.exec(st);
        int n = 0;
        while (q.next())
            ++n;
        return n;
    };
    IncomeCell cell;
    cell.column = 2;
    cell.key = 1;
    EXPECT_EQ(count(cell), 2) << "G1's 血常规 and its refund";
    cell.column = 1;
    // The key of the total row stands for all visits of the run, so the cell is not tied to a
    // single visit. It needs a 64-bit value.
    cell.key = 9999999999LL;
    EXPECT_EQ(count(cell), 1) << "the total row: G3's CT, not G6's";
    cell.kind = IncomeKind::Accounting;
    // For accounting categories the caption decides, blanks around it aside. column is still 1,
    // which would be 检验 with two lines for visit 1; the one line found is its 西药费.
    cell.caption = QStringLiteral(" 药品 ");
    cell.key = 1;
    EXPECT_EQ(count(cell), 1);
    IncomeCell dept;
    dept.perVisit = false;
    dept.column = 1;
    dept.key = 1001;
    dept.dept = 102;
    EXPECT_EQ(count(dept), 0) << "no CT ordered for 外科";
    dept.dept = 101;
    EXPECT_EQ(count(dept), 1);
}

class IncomeWindow : public StatWindowSuite {
protected:
    void SetUp() override
    {
        StatWindowSuite::SetUp();
        addAccountingCategories(admin());
        // The window follows this setting at each run and not just when it opens: the department
        // tests set it to false with the window already there and get department rows.
        WsParams.YS_GZLTJSFXSMX = true;
        WsParams.YS_SFFYCXTJ = false;
        w = open<TfrmMZSF_YSGZL0_TJ0000>("frmMZSF_YSGZL0_TJ0000");
        ASSERT_NE(w, nullptr);
        Find<QDateEdit>(w, "dtpBegin")->setDate(QDate(2026, 3, 10));
        Find<QDateEdit>(w, "dtpEnd")->setDate(QDate(2026, 3, 12));
    }
    void TearDown() override
    {
        WsParams.YS_GZLTJSFXSMX = true;
        StatWindowSuite::TearDown();
    }
    void run()
    {
        QTest::mouseClick(Find<QPushButton>(w, "BtnQuery"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    int columnOf(const QString& title)
    {
        const QAbstractItemModel* m = Find<TDBGridEh>(w, "DBGridEh1")->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (!Find<TDBGridEh>(w, "DBGridEh1")->isColumnHidden(c) && m->headerData(c, Qt::Horizontal).toString() == title)
                return c;
        return -1;
    }
    void doubleClick(int row, int column)
    {
        TDBGridEh* grid = Find<TDBGridEh>(w, "DBGridEh1");
        const QModelIndex at = grid->model()->index(row, column);
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        QCoreApplication::processEvents();
    }

    TfrmMZSF_YSGZL0_TJ0000* w = nullptr;
};

TEST_F(IncomeWindow, OpensEmptyWithTheWholeDay)
{
    EXPECT_EQ(Find<QTimeEdit>(w, "tmBegin")->time(), QTime(0, 0, 0));
    EXPECT_EQ(Find<QTimeEdit>(w, "tmEnd")->time(), QTime(23, 59, 59));
    EXPECT_FALSE(Find<QPushButton>(w, "BtnPrint")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(w, "ckCFYS")->isChecked());
    EXPECT_TRUE(Find<TExpandComboBox>(w, "cbbHospName")->isHidden());
    EXPECT_EQ(s(Find<QLabel>(w, "StatusBar1")->text()), s(u("双点鼠标,显示明细信息")));
}

TEST_F(IncomeWindow, PerVisitRowsWithTheTotalFirstAndTheLinesOfACell)
{
    run();
    const QStringList rows = shown(Find<TDBGridEh>(w, "DBGridEh1"));
    // Four lines: the titles, the total and two visits. The window puts the total first, although
    // the result has it last by key.
    ASSERT_EQ(rows.size(), 4) << s(rows.join("\n"));
    EXPECT_EQ(s(rows[0]),
              s(u("姓名|挂号号|挂号日期|次均费用|药占比例|合计|指定项目合计|药品小计|检查费|化验费|西药费")));
    EXPECT_EQ(s(rows[1]), s(u("总 计||挂号数:2|65|23.08|130|130|30|100|0|30")));
    EXPECT_TRUE(rows[2].startsWith(u("王一|1|20260310|30|100|30|"))) << s(rows[2]);
    EXPECT_TRUE(rows[3].startsWith(u("赵二|3|20260311|100|0|100|"))) << s(rows[3]);
    EXPECT_TRUE(Find<QPushButton>(w, "BtnPrint")->isEnabled());
    EXPECT_FALSE(db.inTransaction()) << "the run's work rows are not left open";

    // Model rows do not count the title line, so row 1 is rows[2], visit 1.
    doubleClick(1, columnOf(u("化验费")));
    ASSERT_FALSE(w->LastDetail.isNull());
    const QStringList lines = shown(Find<TDBGridEh>(w->LastDetail.data(), "DBGridEh1"));
    ASSERT_EQ(lines.size(), 3) << s(lines.join("\n"));
    EXPECT_TRUE(lines[1].startsWith(u("11|血常规|次|1|20|20|20260310|"))) << s(lines[1]);
    EXPECT_TRUE(lines[1].endsWith(u("|内科|张明|外科|李芳"))) << s(lines[1]);
    EXPECT_TRUE(lines[2].startsWith(u("13|血常规|次|-1|20|-20|"))) << s(lines[2]);
}

TEST_F(IncomeWindow, ADoubleClickOutsideTheCategoriesFiltersTheColumn)
{
    run();
    ScriptedDialogs dialogs;
    bool filtered = false;
    // The answer is set up before the double click, because a modal dialog would otherwise hold
    // the test up inside that click. Rejected closes the dialog without a filter.
    dialogs.expect(QStringLiteral("FrmLookFor_GridEh"), [&](QWidget*) {
        filtered = true;
        return int(QDialog::Rejected);
    });
    doubleClick(1, columnOf(u("合计")));
    EXPECT_TRUE(filtered);
    EXPECT_TRUE(w->LastDetail.isNull()) << "no fee detail for 合计";
}

TEST_F(IncomeWindow, ThePageAndTheDoctorKindCloseTheResult)
{
    run();
    Find<QTabBar>(w, "PageControl1")->setCurrentIndex(1);
    // The result's columns are captioned for one page and its figures counted for one kind of
    // doctor. A change of either closes it, so that old figures do not stand under the new choice,
    // and printing waits for another run.
    EXPECT_FALSE(w->qryGetYSGZL.Active());
    EXPECT_FALSE(Find<QPushButton>(w, "BtnPrint")->isEnabled());
    run();
    EXPECT_EQ(s(shown(Find<TDBGridEh>(w, "DBGridEh1")).first()),
              s(u("姓名|挂号号|挂号日期|次均费用|药占比例|合计|指定项目合计|药品小计|检验|药品|放射")));
    QTest::mouseClick(Find<QRadioButton>(w, "ckZXYS"), Qt::LeftButton);
    EXPECT_FALSE(w->qryGetYSGZL.Active());
    run();
    const QStringList rows = shown(Find<TDBGridEh>(w, "DBGridEh1"));
    ASSERT_EQ(rows.size(), 3) << s(rows.join("\n"));
    EXPECT_TRUE(rows[2].startsWith(u("王一|4|20260311|20|0|20|"))) << s(rows[2]);
}

TEST_F(IncomeWindow, DepartmentRowsWhenTheSettingSaysN)
{
    WsParams.YS_GZLTJSFXSMX = false;
    run();
    const QStringList rows = shown(Find<TDBGridEh>(w, "DBGridEh1"));
    ASSERT_EQ(rows.size(), 3) << s(rows.join("\n"));
    EXPECT_EQ(s(rows[0]), s(u("姓名|开单科室|合计|药品小计|检查费|化验费|西药费")));
    EXPECT_EQ(s(rows[1]), s(u("张明|内科|130|30|100|0|30")));
    EXPECT_EQ(s(rows[2]), s(u("总 计||130|30|100|0|30")));
    // In department rows the total comes last, so row 0 is already 张明's 内科.
    doubleClick(0, columnOf(u("检查费")));
    ASSERT_FALSE(w->LastDetail.isNull());
    EXPECT_EQ(shown(Find<TDBGridEh>(w->LastDetail.data(), "DBGridEh1")).size(), 2) << "内科's CT of the range";
}

// Runs of the statistics before this one wrote their work rows and undid them (another
// workstation's whole-hospital average cost leaves 1,600 a run), and another workstation
// is vacuuming the work table at the moment of a run: every run shows the figures of a
// clean table, none waits for the other workstation, and once a run has ended the rows
// undone are gone: a fresh connection's row goes into a page they filled (where they still
// lie, it goes into the table's last page or a new one).
TEST_F(IncomeWindow, RunsAfterRunsUndoneShowTheSameFiguresAndLeaveNoDeadRowsBehind)
{
    run();
    const QStringList clean = shown(Find<TDBGridEh>(w, "DBGridEh1"));
    ASSERT_EQ(clean.size(), 4) << s(clean.join("\n"));
    // Rolled back inserts stay in PostgreSQL's table as dead rows until they are cleaned up. The
    // session is declared before its unit of work, so the unit ends while the connection is still
    // open.
    const auto undoneRun = [] {
        TestSession other(QStringLiteral("income_other_run"));
        UnitOfWork undone(other);
        other.exec("insert into BM_YYSFTJ (ID0000, BMBH00, SFXM02, SFXM03, SFXM05) "
                   "select nextval('SQ_BM_YYSFTJ_ID0000'), g % 7, 2001, 10, 20260311 from generate_series(1, 6000) g");
        undone.rollback();
    };
    undoneRun();
    {
        TestSession vacuuming(QStringLiteral("income_vacuuming"));
        UnitOfWork held(vacuuming);
        // This is the lock a VACUUM takes. It lets others insert and read but shuts out a second
        // VACUUM, so a run that waited for its own cleaning would hang here.
        vacuuming.exec("lock table BM_YYSFTJ in share update exclusive mode");
        run();
        EXPECT_EQ(shown(Find<TDBGridEh>(w, "DBGridEh1")), clean) << "while another workstation vacuums";
        // The lock has to go before the next run, the one that is to clear the rows undone.
        held.rollback();
    }
    undoneRun();
    run();
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DBGridEh1")), clean);
    EXPECT_FALSE(db.inTransaction());

    TestSession fresh(QStringLiteral("income_fresh"));
    UnitOfWork probe(fresh);
    // The table's size in bytes divided by the block size gives its pages, numbered from 0, so the
    // last one is pages - 1.
    const qint64 pages = fresh.scalar("select pg_relation_size('BM_YYSFTJ') / current_setting('block_size')::int")
                             .toLongLong();
    ASSERT_GT(pages, 20) << "the undone rows filled pages";
    // ctid is the place of the new row as (page,row); read as a point, its first coordinate is the
    // page. The row goes through a new connection because one that has inserted before tends to go
    // on with the page it used last.
    const qint64 page = fresh.scalar("insert into BM_YYSFTJ (ID0000) values (nextval('SQ_BM_YYSFTJ_ID0000')) "
                                     "returning (ctid::text::point)[0]::bigint")
                            .toLongLong();
    EXPECT_LT(page, pages - 1) << "a page the undone rows had filled, freed";
    probe.rollback();
}

// The department rows by accounting category (检验 1, 药品 2, 放射 3 by their ids): 张明's
// lines of 2026-03-10..12 in 内科 are 血常规 20 and its refund -20 (检验 0), 西药费 30 (药品)
// and CT 100 (放射): 130, drugs 30.
TEST_F(IncomeWindow, DepartmentRowsByAccountingCategory)
{
    WsParams.YS_GZLTJSFXSMX = false;
    Find<QTabBar>(w, "PageControl1")->setCurrentIndex(1);
    run();
    const QStringList rows = shown(Find<TDBGridEh>(w, "DBGridEh1"));
    ASSERT_EQ(rows.size(), 3) << s(rows.join("\n"));
    EXPECT_EQ(s(rows[0]), s(u("姓名|开单科室|合计|药品小计|检验|药品|放射")));
    EXPECT_EQ(s(rows[1]), s(u("张明|内科|130|30|0|30|100")));
    EXPECT_EQ(s(rows[2]), s(u("总 计||130|30|0|30|100")));
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
