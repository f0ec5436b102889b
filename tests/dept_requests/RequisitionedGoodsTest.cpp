// "领用物品查询": which requisition lines of the department the date range and the three
// boxes let through (an empty box: every non-empty value), and the window as the ward's
// nurse uses it.
#include "RequestFixture.h"
#include "support/FindWidget.h"
#include "common/SharedRoutines.h"
#include "db/SqlRoutines.h"
#include "core_ui/WindowRegistry.h"
#include "dept_requests/DeptRequestsWindows.h"
#include "dept_requests/RequisitionedGoods.h"
#include "dept_requests/TfrmGY_LYWPCX.h"
#include "support/QtPrinters.h"
#include "widgets/DataGrids.h"
#include "widgets/InputControls.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace reqtest;

namespace {

// Supply rooms 611 测供应室 and 612 二供应室. Requisitions of 内科 (101): L1 today, applied, from
// 611: 换药包 (包) and 一次性注射器 (一次性, 10 issued); L2 yesterday, issued by 612: 消毒纱布 (5);
// L3 today, write-off requested, from 611: 消毒纱布; L4 today with no issuing department;
// L5 today of 外科.
class RequisitionedGoods : public RequestDb {
protected:
    static void SetUpTestSuite()
    {
        // The base setup comes first because it opens the connection admin() returns and commits
        // the wards that the requisitions refer to.
        RequestDb::SetUpTestSuite();
        DbSession& a = admin();
        // ON CONFLICT DO NOTHING lets the suite start even when an interrupted run left these rows
        // behind.
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00, FLAG00) VALUES (611, '测供应室', '8', '1'), "
               "(612, '二供应室', '8', '1') ON CONFLICT DO NOTHING");
        // WPXZ00 holds the nature the filter tests rely on: '0' for R001, '1' for R002 and '2' for
        // both gauzes. R004 is the one item supplied by 612.
        a.exec("INSERT INTO GY_WPBM00 (WPBH00, WPMC00, PYSM00, WBSM00, WPXZ00, WPGG00, WPDW00, WPDJ00, GYKSBH, DQKCL0) "
               "VALUES ('R001', '换药包', 'hyb', 'rab', '0', '中号', '包', 12.5, 611, 40), "
               "('R002', '一次性注射器', 'ycxzsq', 'ghqi', '1', '5ml', '支', 0.8, 611, 500), "
               "('R003', '消毒纱布', 'xdsb', 'itxd', '2', '10片', '包', 3, 611, 80), "
               "('R004', '二室纱布', 'essb', 'fpid', '2', '10片', '包', 3, 612, 80) ON CONFLICT DO NOTHING");
    }
    // The supply rooms and goods go with the suite: other suites list every supply room.
    static void TearDownTestSuite()
    {
        // Goods go before the rooms they name in GYKSBH, and both before the base teardown, while
        // admin() can still be used.
        admin().exec("DELETE FROM GY_WPBM00 WHERE WPBH00 IN ('R001', 'R002', 'R003', 'R004')");
        admin().exec("DELETE FROM BM_BMBM00 WHERE BMBH00 IN (611, 612)");
        RequestDb::TearDownTestSuite();
    }
    void SetUp() override
    {
        RequestDb::SetUp();
        // The base setup does not clear these two tables, so it is done here, lines before their
        // headers.
        admin().exec("DELETE FROM GY_WPLYMX");
        admin().exec("DELETE FROM GY_KSWPLY");
        // The five dates fill the placeholders in order, which makes L2 the one dated yesterday.
        // L4 has NULL as its issuing department, which differs from an empty value in the filter.
        admin().exec({"INSERT INTO GY_KSWPLY (QLDH00, QLKSBH, QLRBH0, QLRQ00, QLCZY0, ZT0000, FFKSBH) VALUES "
                     "('L1', 101, 1001, ?, 1001, '1', 611), ('L2', 101, 1001, ?, 1001, '3', 612), "
                     "('L3', 101, 1001, ?, 1001, '4', 611), ('L4', 101, 1001, ?, 1001, '1', NULL), "
                     "('L5', 102, 1001, ?, 1001, '1', 611)",
                     {today(), day(-1), today(), today(), today()}});
        admin().exec("INSERT INTO GY_WPLYMX (ID0000, QLDH00, WPBH00, QLSL00, SFSL00) VALUES "
                     "(1, 'L1', 'R001', 2, NULL), (2, 'L1', 'R002', 10, 10), (3, 'L2', 'R004', 5, 5), "
                     "(4, 'L3', 'R003', 1, NULL), (5, 'L4', 'R001', 1, NULL), (6, 'L5', 'R001', 1, NULL)");
    }
    void TearDown() override
    {
        admin().exec("DELETE FROM GY_WPLYMX");
        admin().exec("DELETE FROM GY_KSWPLY");
        RequestDb::TearDown();
    }
    // Runs the statement on the application's connection and gives each row as "number/goods". The
    // lists are compared in order, so the tests also fix the sequence of the rows.
    QStringList lines(const LywpcxFilter& f)
    {
        const SqlStatement st = LywpcxStatement(f);
        DbResult r = db.exec(st);
        QStringList out;
        while (r.next())
            out << r.text("QLDH00").trimmed() + QLatin1Char('/') + r.text("WPMC00").trimmed();
        return out;
    }
    static QDate date(const QString& day) { return QDate::fromString(day, QStringLiteral("yyyyMMdd")); }
};

TEST_F(RequisitionedGoods, ChooseStrGivesTheFirstWhenTheFlagHolds)
{
    // "%%" used as a LIKE pattern matches any text but not NULL, which is how an empty box can
    // mean every non-empty value. When the flag is false the second text is returned even if it is
    // empty.
    EXPECT_EQ(ChooseStr(true, "%%", "3"), "%%");
    EXPECT_EQ(ChooseStr(false, "%%", "3"), "3");
    EXPECT_EQ(ChooseStr(false, "%%", ""), "");
}

TEST_F(RequisitionedGoods, LinesByDateDepartmentNatureAndState)
{
    const QDate t = date(today()), y = date(day(-1));
    struct Case {
        const char* name;
        LywpcxFilter f;
        QStringList expected;
    };
    // Takes box positions, not stored codes, and fixes the ward. Position 0 is the empty entry;
    // nature positions lie one above the stored code, so 2 selects '1', while state position 3
    // selects '3'.
    const auto boxes = [&](QDate from, QDate to, int deptIndex, const char* dept, int nature, int state) {
        return LywpcxBoxFilter(from, to, Ward, deptIndex, QString::fromLatin1(dept), nature, state);
    };
    // L5 never appears because it belongs to ward 102, and L4 is missing for its NULL department.
    // When the range covers both days, L2 comes first although its number is higher than L1's. L3,
    // in state '4', is listed whenever the state box is empty and the other boxes admit it.
    const Case cases[] = {
        {"every box empty: the department's lines of the range, not those without an issuing department",
         boxes(t, t, 0, "", 0, 0), {u("L1/换药包"), u("L1/一次性注射器"), u("L3/消毒纱布")}},
        {"dates in reverse order give the same rows", boxes(t, y, 0, "", 0, 0),
         {u("L2/二室纱布"), u("L1/换药包"), u("L1/一次性注射器"), u("L3/消毒纱布")}},
        {"a state with every department", boxes(y, t, 0, "", 0, 3), {u("L2/二室纱布")}},
        {"a department in every state, the write-off request too", boxes(y, t, 1, "611", 0, 0),
         {u("L1/换药包"), u("L1/一次性注射器"), u("L3/消毒纱布")}},
        {"一次性 is nature 1", boxes(y, t, 0, "", 2, 0), {u("L1/一次性注射器")}},
        {"消毒 is nature 2", boxes(y, t, 0, "", 3, 0), {u("L2/二室纱布"), u("L3/消毒纱布")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines(c.f), c.expected) << c.name;
}

TEST_F(RequisitionedGoods, TheWindowAsTheNurseUsesIt)
{
    // This fixture derives from RequestDb, which neither registers windows nor provides an MDI
    // area, so the test does both itself.
    ClearWindowRegistry();
    RegisterDeptRequestsWindows();
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    auto* w = qobject_cast<TfrmGY_LYWPCX*>(OpenMdiWindow(&area, QStringLiteral("frmGY_LYWPCX")));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), u("领用物品查询"));
    EXPECT_EQ(Find<QDateEdit>(w, "DTPFrom")->date(), date(today()));
    EXPECT_EQ(Find<TExpandComboBox>(w, "EcmbLyks")->currentText(), QString());
    // findText gives -1 for a missing text, and position 0 is the empty entry, so a listed room is
    // found at 1 or later.
    EXPECT_GE(Find<TExpandComboBox>(w, "EcmbLyks")->findText(u("二供应室")), 1);
    EXPECT_EQ(Find<TExpandComboBox>(w, "Ecmbzt")->itemText(3), u("已发放"));
    EXPECT_FALSE(Find<QPushButton>(w, "TBtnHelp")->isVisible());

    // Queried with the boxes untouched: today's range gives the two lines of L1 and the one of L3.
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    // The pointer is kept and read again after later queries, so the window has to refill this
    // model rather than replace it.
    const QAbstractItemModel* m = Find<TDBGridEh>(w, "DBGridEh1")->model();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), u("请领单号"));
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DBGridEh1")->FooterText(0)), "合计：");
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DBGridEh1")->FooterText(1)), "3");
    // The column is looked up by its heading; a hidden column still counts in the model.
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m->headerData(c, Qt::Horizontal).toString() == u("领用时间")) {
            EXPECT_TRUE(Find<TDBGridEh>(w, "DBGridEh1")->isColumnHidden(c));
        }
    }

    // Issued lines, dates picked the wrong way round.
    Find<QDateEdit>(w, "DTPEnd")->setDate(date(day(-1)));
    // Entry 3 is 已发放. The range now runs from today back to yesterday, and L2 is the one issued
    // requisition in it.
    Find<TExpandComboBox>(w, "Ecmbzt")->setCurrentIndex(3);
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 2).data().toString().trimmed(), u("二室纱布"));
    EXPECT_EQ(m->index(0, 6).data().toDouble(), 5.0);
    EXPECT_EQ(w->PrintDateLine(), u("日期:") + date(today()).toString("yyyy.MM.dd") + "--" +
                                      date(day(-1)).toString("yyyy.MM.dd"))
        << "the print keeps the dates as picked";

    // A department text emptied by hand is the empty entry again; a name typed is that entry.
    Find<TExpandComboBox>(w, "Ecmbzt")->setCurrentIndex(0);
    // Writing into the line edit chooses no entry by itself, so the query must match the text to
    // the list. Only L2 was issued by 612.
    Find<TExpandComboBox>(w, "EcmbLyks")->lineEdit()->setText(u("二供应室"));
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(m->rowCount(), 1);
    Find<TExpandComboBox>(w, "EcmbLyks")->lineEdit()->clear();
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(Find<TExpandComboBox>(w, "EcmbLyks")->currentIndex(), 0);
    // Yesterday is still in the range: two lines of L1 and one each of L2 and L3.
    EXPECT_EQ(m->rowCount(), 4);
    // Querying must not leave a transaction open on the shared connection.
    EXPECT_FALSE(db.inTransaction());
    ClearWindowRegistry();
}

}  // namespace
