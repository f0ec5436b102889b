// "工作量奖励查询" and "出院病人药品比例": the logged-in doctor's reward lines, average cost by
// month with its total row, monthly indicators, and his discharged inpatients' drug share,
// over rows of their own (removed after each test), driven as a user.
#include "StatWindowSuite.h"
#include "core_ui/WindowRegistry.h"
#include "reports/ReportsWindows.h"
#include "reports/RewardWindows.h"
#include "support/FindWidget.h"
#include "widgets/DataGrids.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace wltest;

namespace {

// Drives two report windows by their buttons and date boxes and compares the grids' text with rows
// worked out by hand. The fixture puts the same fixed rows in before each test and takes them out
// after it, so every expected number follows from addRewardRows. This routine serves both ends: it
// empties five tables whole, while from the other tables it deletes just the key ranges and the
// parameter used here. A row added to the test data needs a key inside those ranges, or it
// outlives the test.
void removeRewardRows(DbSession& a)
{
    for (const char* t : {"BM_GZJLMX", "BM_YSCJFY", "YS_MZYSGZLJL_TMP", "ZY_BRFY00", "BQ_BRLDXX"})
        a.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    a.exec("DELETE FROM ZY_FYMX00 WHERE DJH000 BETWEEN 801 AND 809");
    a.exec("DELETE FROM ZY_BRXXB0 WHERE ZYID00 BETWEEN 801 AND 809");
    a.exec("DELETE FROM YF_MZCF00 WHERE CFLSH0 LIKE 'JL%'");
    a.exec("DELETE FROM XT_XTCS00 WHERE NAME00 = 'YS_MZGZLCDJE'");
}

// 张明 (1001): rewards of 2026-03 (门诊量 300 → 150, 手术 2 → 80) and 李芳's; average cost of
// 2026-01 (自费: 10 registrations, 1000 fees, 300 drugs; a year before 8 and 640, the
// period before 0 registrations) and 2026-02 (医保: 10, 600, 300; 2 and 200 a year
// before); indicators of 2026-02 and 03; prescriptions of 02: 500, 80, and 李芳's 900;
// stays discharged 2026-03-05 with 张明 responsible: S801 100 of which drugs 40, S802
// without charges; S803 李芳's.
void addRewardRows(DbSession& a)
{
    // Clearing first means that rows left by an interrupted run can neither collide with these nor
    // be counted twice.
    removeRewardRows(a);
    a.exec("INSERT INTO BM_GZJLMX VALUES ('202603', 1001, '门诊量', 300, 150), ('202603', 1001, '手术', 2, 80), "
           "('202603', 1002, '门诊量', 100, 50)");
    // SFXM05 and SFXM17 are shares that the grid shows as percentages: 0.3 as 30%, and 0.25 as
    // 25%, which is 10 registrations against 8. Columns left out of the list stay empty in the
    // grid.
    a.exec("INSERT INTO BM_YSCJFY (TJRQ00, SFXM99, SJYSXM, BMBH00, BMMC00, SFXM01, SFXM02, SFXM03, SFXM04, SFXM05, "
           "SFXM06, SFXM11, SFXM12, SFXM13, SFXM17, SFXM21, SFXM22, SFXM23) VALUES "
           "('202601', 1001, '自费', 101, '内科', 10, 1000, 300, 100, 0.3, 30, 8, 640, 100, 0.25, 0, 0, 0), "
           "('202602', 1001, '医保', 101, '内科', 10, 600, 300, 60, 0.5, 30, 2, 200, 50, 4, NULL, NULL, NULL), "
           "('202602', 1002, '自费', 101, '内科', 99, 9900, 0, 100, 0, 0, 0, 0, 0, NULL, 0, 0, 0)");
    // The third value sorts the rows: '1' feeds the outpatient grid, '2' the inpatient one. The
    // NULL share of 202602 is there to be shown as 0%.
    a.exec("INSERT INTO YS_MZYSGZLJL_TMP VALUES ('202602', '1001', '1', '12%', '30%', NULL), "
           "('202603', '1001', '1', '10%', '20%', '35%'), ('202603', '1001', '2', '7', '5600.5', '40%'), "
           "('202603', '1002', '2', '9', '100', '10%')");
    a.exec("INSERT INTO YF_MZCF00 (CFLSH0, YSGZH0, SRRQ00, CFZJE0) VALUES ('JL1', 1001, '20260210', 500), "
           "('JL2', 1001, '20260211', 80), ('JL3', 1002, '20260212', 900)");
    // The blanks around 300 are deliberate: the window must show the amount without them.
    a.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('YS_MZGZLCDJE', ' 300 ')");
    a.exec("INSERT INTO ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, CYRQ00) VALUES (801, 1, 'Z801', '王一', '20260305'), "
           "(802, 2, 'Z802', '赵二', '20260305'), (803, 1, 'Z803', '王一', '20260305')");
    a.exec("INSERT INTO BQ_BRLDXX (ZYID00, BQH000, JSZT00, ZZYS00) VALUES (801, 1, '出院', 1001), (802, 1, '出院', 1001), "
           "(803, 1, '出院', 1002)");
    a.exec("INSERT INTO ZY_BRFY00 (DJH000, ZYID00) VALUES (801, 801), (803, 803)");
    // Stay 801 gets 60 + 40 = 100, of which just the 40 counts as drugs. Stay 802 has no charge
    // line at all.
    a.exec("INSERT INTO ZY_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, HJJE00) VALUES (801, 1, 2001, '血常规', 60), "
           "(801, 2, 9999999998, '中成药', 40), (803, 1, 2001, '血常规', 20)");
}

class RewardWindows : public StatWindowSuite {
protected:
    void SetUp() override
    {
        StatWindowSuite::SetUp();
        addRewardRows(admin());
    }
    // The rows go before the base class tears down, the reverse of the order in SetUp.
    void TearDown() override
    {
        removeRewardRows(admin());
        StatWindowSuite::TearDown();
    }
    TFrmYS_GZLJLCX* reward()
    {
        return open<TFrmYS_GZLJLCX>("FrmYS_GZLJLCX");
    }
};

TEST_F(RewardWindows, TheRewardsOfAMonthAndWhoTheyAreFor)
{
    TFrmYS_GZLJLCX* w = reward();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Find<QTabWidget>(w, "RzPageControl1")->currentWidget(), Find<QWidget>(w, "tsZY")) << "the window opens on 住院工作量";
    EXPECT_EQ(s(Find<QLineEdit>(w, "EdtCDJE")->text()), "300");
    // The grid's text starts with its header line, so a size of 1 means no data rows.
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DBGridJL")).size(), 1) << "today's month has no rewards";
    EXPECT_EQ(s(Find<QLineEdit>(w, "EdtXM")->text()), "");
    Find<QDateEdit>(w, "dtpJL")->setDate(QDate(2026, 3, 1));
    QTest::mouseClick(Find<QPushButton>(w, "BtnSel"), Qt::LeftButton);
    QStringList rows = shown(Find<TDBGridEh>(w, "DBGridJL"));
    ASSERT_EQ(rows.size(), 3);
    // The header is taken off before sorting, so that it can't be mixed in among the rows.
    EXPECT_EQ(s(rows.takeFirst()), s(u("奖励类别|收费金额/数量|金额")));
    // Sorting leaves the order of the rewards untested; the text compared below is in sorted
    // order.
    rows.sort();
    EXPECT_EQ(s(rows.join("\n")), s(u("手术|2|80\n门诊量|300|150"))) << "李芳's are not his";
    EXPECT_EQ(s(Find<QLineEdit>(w, "EdtXM")->text()), s(u("张明")));
    EXPECT_EQ(s(Find<QLineEdit>(w, "EdtXKH")->text()), "A1001");
    EXPECT_EQ(s(Find<QLineEdit>(w, "EdtKS")->text()), s(u("内科")));
}

TEST_F(RewardWindows, AverageCostByMonthWithItsTotal)
{
    TFrmYS_GZLJLCX* w = reward();
    ASSERT_NE(w, nullptr);
    Find<QDateEdit>(w, "dtpCJFY1")->setDate(QDate(2026, 1, 1));
    Find<QDateEdit>(w, "dtpCJFY2")->setDate(QDate(2026, 2, 1));
    QTest::mouseClick(Find<QPushButton>(w, "btnCJFY"), Qt::LeftButton);
    const QStringList rows = shown(Find<TDBGridEh>(w, "DBGridCJFY"));
    // Header, two months and the total. 李芳's 202602 row would make a fifth line, or raise the
    // total's registrations from 20 to 119.
    ASSERT_EQ(rows.size(), 4) << s(rows.join("\n"));
    EXPECT_EQ(s(rows[0]), s(u("统计日期|医保分中心|挂号数|总费用|次均费用|药费|次均药费|药占比|挂号同比|费用同比|次均费用同比|"
                              "挂号环比|费用环比|次均费用环比")));
    EXPECT_EQ(s(rows[1]), s(u("202601|自费|10|1000|100|300|30|30%|25%|||||")));
    // Sums: 20 registrations, 1600 fees, 600 drugs; a year before 10 and 840, before that 0.
    EXPECT_EQ(s(rows[3]), s(u("|合计|20|1600|80|600|30|38%|100%|90%|-5%|||")))
        << "80 per visit against 84 a year before; no earlier period: empty";
}

TEST_F(RewardWindows, IndicatorsOfTheMonths)
{
    TFrmYS_GZLJLCX* w = reward();
    ASSERT_NE(w, nullptr);
    Find<QDateEdit>(w, "dtpMZ1")->setDate(QDate(2026, 2, 1));
    Find<QDateEdit>(w, "dtpMZ2")->setDate(QDate(2026, 3, 1));
    QTest::mouseClick(Find<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
    // The count of large prescriptions is taken from the prescriptions and the amount in the box,
    // not from the stored indicators; 202603 has no prescriptions and shows 0.
    EXPECT_EQ(s(shown(Find<TDBGridEh>(w, "DBGridMZ")).join("\n")),
              s(u("统计日期|中药饮片使用率|抗菌药物使用率|超大金额处方数|药占比\n202602|12%|30%|1|0%\n202603|10%|20%|0|35%")))
        << "500 is a large prescription at 300, 80 and 李芳's 900 are not his";
    Find<QLineEdit>(w, "EdtCDJE")->clear();
    // Typed key by key because setText would bypass an input validator.
    QTest::keyClicks(Find<QLineEdit>(w, "EdtCDJE"), QStringLiteral("5a.-0"));
    EXPECT_EQ(s(Find<QLineEdit>(w, "EdtCDJE")->text()), "50") << "only digits are taken";
    Find<QLineEdit>(w, "EdtCDJE")->clear();
    QTest::mouseClick(Find<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Warning, u("请输入超大金额")).caption), s(u("提示")));

    // The amount box is still empty here: the inpatient query must run without it.
    Find<QDateEdit>(w, "dtpZY1")->setDate(QDate(2026, 3, 1));
    Find<QDateEdit>(w, "dtpZY2")->setDate(QDate(2026, 3, 1));
    QTest::mouseClick(Find<QPushButton>(w, "BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(s(shown(Find<TDBGridEh>(w, "DBGridZY")).join("\n")), s(u("统计日期|收治病人数|医生的住院收入|药占比\n202603|7|5600.5|40%")));
}

TEST_F(RewardWindows, TheDrugShareOfTheDischargedPatients)
{
    auto* w = qobject_cast<TfrmYS_BYSCYBRYPBL*>(OpenMdiWindow(area, QStringLiteral("frmYS_BYSCYBRYPBL")));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    QTest::mouseClick(Find<QPushButton>(w, "BtBtnCX"), Qt::LeftButton);
    // With no stays in the range there is no row at all, unlike the row of zeros at the end of
    // this test.
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DBGrid1")).size(), 1) << "nobody discharged today";
    Find<QDateEdit>(w, "dtpBegin")->setDate(QDate(2026, 3, 1));
    Find<QDateEdit>(w, "dtpEnd")->setDate(QDate(2026, 3, 31));
    QTest::mouseClick(Find<QPushButton>(w, "BtBtnCX"), Qt::LeftButton);
    EXPECT_EQ(s(shown(Find<TDBGridEh>(w, "DBGrid1")).join("\n")), s(u("药品费用|总费用|药品比例\n40|100|0.4")))
        << "S802 without charges adds nothing; S803 is 李芳's";
    // Both of his stays remain in the range but now have no charge lines, so the sum is 0 and the
    // share can't be got by dividing.
    admin().exec("DELETE FROM ZY_FYMX00 WHERE DJH000 = 801");
    QTest::mouseClick(Find<QPushButton>(w, "BtBtnCX"), Qt::LeftButton);
    EXPECT_EQ(s(shown(Find<TDBGridEh>(w, "DBGrid1")).last()), s(u("0|0|1"))) << "a total of 0 gives the share 1";
}

}  // namespace
