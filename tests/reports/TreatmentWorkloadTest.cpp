// "诊疗工作量统计" and "科室收费项目统计": the requests of a date range as lines or sums over
// the chosen columns from the charged or the executed side, and the department's executed
// charge items over outpatient and inpatient lines, over rows of 2026-05-01 of their own,
// driven as a user.
#include "StatWindowSuite.h"
#include "core_ui/WindowRegistry.h"
#include "core_ui/WindowServices.h"
#include "reports/ReportsWindows.h"
#include "reports/TreatmentWorkloadWindows.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace wltest;

namespace {

// Requests of 2026-05-01 (the login 张明 1001 of 内科 101):
//   T1 内科/张明's 血常规 20, executed by 外科 (102) and 张明 himself, charged (501);
//   T2 内科/张明's CT 100, charged (502), not executed;
//   T3 外科/李芳's 血常规 ×2 40, executed by 内科 and 张明, reported (503);
//   T4 内科/张明's 血常规 20 only requested; T5 内科/张明's CT on 05-02.
// Charge lines of 05-01 executed by 内科: outpatient 血常规 1 × 20; inpatient 血常规 2 × 40;
// an inpatient CT executed by 外科.
void removeTreatmentRows(DbSession& a)
{
    // Deletes by the ids the insert below uses; a request or document added there under a new id
    // must be named here too.
    a.exec("DELETE FROM YJ_YW0000 WHERE YJDJH0 IN ('T1', 'T2', 'T3', 'T4', 'T5')");
    a.exec("DELETE FROM SF_FYMX00 WHERE DJH000 = 95");
    a.exec("DELETE FROM ZY_FYMX00 WHERE DJH000 = 1");
}

// Added for each test and removed after it: the other tests of this executable count the
// requests and charge lines of any day.
void addTreatmentRows(DbSession& a)
{
    removeTreatmentRows(a);
    // YJKSBH is the executing department and KDKSBH the ordering one. T4 has charge document 0,
    // which keeps it off the charged side; T2 and T4 have no executing person or date, which keeps
    // them off the executed side. T1 and T3 swap the two departments, so a filter on the wrong one
    // picks the wrong request.
    a.exec("INSERT INTO YJ_YW0000 (YJDJH0, ZYHGHH, MZZYBZ, BRXM00, XB0000, ZLXMID, ZLXMJC, SL0000, ZXSL00, DW0000, "
           "YJKSBH, KDYS00, KDYSXM, KDKSBH, KDRQ00, KDSJ00, XMZT00, SFDJH0, ZJE000, ZXR000, ZXRXM0, ZXRQ00, ZXSJ00) "
           "VALUES "
           "('T1', '1', '0', '王一', '男', 2001, '血常规', 1, 1, '次', 102, 1001, '张明', 101, '20260501', '08:00:00', "
           " '3', 501, 20, 1001, '张明', '20260501', '09:00:00'), "
           "('T2', '3', '0', '赵二', '女', 2002, 'CT', 1, 0, '次', 102, 1001, '张明', 101, '20260501', '08:10:00', "
           " '2', 502, 100, NULL, NULL, NULL, NULL), "
           "('T3', '4', '0', '王一', '男', 2001, '血常规', 2, 2, '次', 101, 1002, '李芳', 102, '20260501', '08:20:00', "
           " '4', 503, 40, 1001, '张明', '20260501', '10:00:00'), "
           "('T4', '1', '0', '王一', '男', 2001, '血常规', 1, 0, '次', 102, 1001, '张明', 101, '20260501', '08:30:00', "
           " '0', 0, 20, NULL, NULL, NULL, NULL), "
           "('T5', '1', '0', '王一', '男', 2002, 'CT', 1, 0, '次', 102, 1001, '张明', 101, '20260502', '08:00:00', "
           " '2', 504, 100, NULL, NULL, NULL, NULL)");
    a.exec("INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, XMSL00, HJJE00, KDKS00, KDYS00, ZXKS00, CZRQ00) "
           "VALUES (95, 1, 2001, '血常规', 1, 20, 102, 1002, 101, '20260501')");
    // HJJE00 is the amount of the whole line, not a unit price: with the outpatient line 血常规 comes
    // to 1 + 2 = 3 pieces and 20 + 40 = 60.
    a.exec("INSERT INTO ZY_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, XMSL00, HJJE00, ZXKS00, CZRQ00) VALUES "
           "(1, 1, 2001, '血常规', 2, 40, 101, '20260501'), (1, 2, 2002, 'CT', 1, 100, 102, '20260501')");
}

class TreatmentWindows : public StatWindowSuite {
protected:
    // The base comes first, as it provides the session and the login of 张明 in 内科 that "own" orders
    // are measured by.
    void SetUp() override
    {
        StatWindowSuite::SetUp();
        addTreatmentRows(admin());
    }
    void TearDown() override
    {
        removeTreatmentRows(admin());
        StatWindowSuite::TearDown();
    }
    // Opens the window on the single day 05-01 without querying, so that a test can set its ticks
    // first. Gives null when the window does not open; each caller asserts that before going on.
    TfrmYj_QueryZlgzl* workload()
    {
        auto* w = open<TfrmYj_QueryZlgzl>("frmYj_QueryZlgzl");
        if (w) {
            Find<QDateEdit>(w, "DTPBegin")->setDate(QDate(2026, 5, 1));
            Find<QDateEdit>(w, "DTPEnd")->setDate(QDate(2026, 5, 1));
        }
        return w;
    }
    // The values of one field over all rows, sorted so the order of the grid does not matter.
    // Duplicates are kept, so a request listed twice would show as "T1,T1,T2".
    static QStringList column(const QTableView* grid, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << StatRowValue(grid, r, field).toString().trimmed();
        out.sort();
        return out;
    }
};

TEST_F(TreatmentWindows, DetailLinesOfTheChargedAndTheExecutedSide)
{
    TfrmYj_QueryZlgzl* w = workload();
    ASSERT_NE(w, nullptr);
    // The two buttons take turns: this one for lines, TBtnTJ for sums. The window starts with the
    // lines of the charged side.
    EXPECT_TRUE(Find<QPushButton>(w, "TBtnQuery")->isVisible());
    EXPECT_FALSE(Find<QPushButton>(w, "TBtnTJ")->isVisible());
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(s(column(Find<TDBGridEh>(w, "DBGridEh1"), "YJDJH0").join(",")), "T1,T2,T3") << "T4 is not charged, T5 another day";
    EXPECT_EQ(s(Find<QLabel>(w, "StatusBar1")->text()), s(u("查询条件:开单日期从2026-05-01至2026-05-01")));
    // Compares the first four headers, enough to fix the order in which the columns begin.
    EXPECT_EQ(s(shown(Find<TDBGridEh>(w, "DBGridEh1")).first().section(u'|', 0, 3)), s(u("医技单号|开单科室|开单医生|开单日期")));
    // On the executed side T2 drops out: it is charged, but nobody has executed it.
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnZX"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(s(column(Find<TDBGridEh>(w, "DBGridEh1"), "YJDJH0").join(",")), "T1,T3");
}

TEST_F(TreatmentWindows, TheTicksCombine)
{
    TfrmYj_QueryZlgzl* w = workload();
    ASSERT_NE(w, nullptr);
    // Ticks narrow each other. 内科 ordered T1 and T2, 张明 executed T1 and T3, and T1 alone is in
    // both.
    QTest::mouseClick(Find<QCheckBox>(w, "ChkBKSKD"), Qt::LeftButton);
    QTest::mouseClick(Find<QCheckBox>(w, "ChkBRZX"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(s(column(Find<TDBGridEh>(w, "DBGridEh1"), "YJDJH0").join(",")), "T1") << "内科's orders that 张明 executed";
    // A second click takes the tick off again; ChkBRZX stays on for the next query.
    QTest::mouseClick(Find<QCheckBox>(w, "ChkBKSKD"), Qt::LeftButton);
    // T1 was executed by 张明 but for 外科, so asking for 内科 as the executing department leaves T3.
    QTest::mouseClick(Find<QCheckBox>(w, "ChkBKSZX"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(s(column(Find<TDBGridEh>(w, "DBGridEh1"), "YJDJH0").join(",")), "T3") << "what 内科 and 张明 executed";
}

TEST_F(TreatmentWindows, ASummaryOverTheChosenColumns)
{
    TfrmYj_QueryZlgzl* w = workload();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnHz"), Qt::LeftButton);
    EXPECT_TRUE(Find<QPushButton>(w, "TBtnTJ")->isVisible());
    EXPECT_FALSE(Find<QPushButton>(w, "TBtnQuery")->isVisible());
    QTest::mouseClick(Find<QPushButton>(w, "TBtnTJ"), Qt::LeftButton);
    // The header and T1, T2, T3: while the columns that tell requests apart are shown, each
    // request remains a group of its own.
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DBGridEh1")).size(), 4) << "every column visible: the lines, no sums";

    ScriptedDialogs dialogs;
    // Has to be registered before the click that opens the dialog, since that click returns after
    // the dialog has closed.
    dialogs.expect(QStringLiteral("DBgridEhAgentDialog"), [&](QWidget*) {
        // Empties the chosen side first, so the grouping depends on the two columns picked here
        // and not on the ones shown by default.
        Find<TDBgridEhAgent>(w, "GridAgent")->MoveAllLeft();
        QListWidget* left = Find<TDBgridEhAgent>(w, "GridAgent")->waitingList();
        for (int i = 0; i < left->count(); ++i)
            left->item(i)->setSelected(left->item(i)->text() == u("开单科室") || left->item(i)->text() == u("总金额"));
        Find<TDBgridEhAgent>(w, "GridAgent")->MoveRight();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(Find<QPushButton>(w, "TBtnSelect"), Qt::LeftButton);
    // Read without another click on TBtnTJ: accepting the column choice sums the grid anew.
    QStringList rows = shown(Find<TDBGridEh>(w, "DBGridEh1"));
    ASSERT_FALSE(rows.isEmpty());
    // The header is taken off before sorting, or it would be sorted in among the rows.
    EXPECT_EQ(s(rows.takeFirst()), s(u("开单科室|总金额")));
    rows.sort();
    // 内科 has T1 and T2, 20 + 100 = 120, and 外科 has T3 with 40. The 20 of T4 is missing because it
    // was not charged.
    EXPECT_EQ(s(rows.join("\n")), s(u("内科|120\n外科|40")));
}

TEST_F(TreatmentWindows, ChargeItemsTheDepartmentExecuted)
{
    auto* w = qobject_cast<TFrmYJ_SfxmTj*>(ShowNewMdiWindow(area, QStringLiteral("TFrmYJ_SfxmTj")));
    ASSERT_NE(w, nullptr);
    // Lets events queued while opening run before the dates are set, so that they cannot interfere
    // with the input.
    QCoreApplication::processEvents();
    Find<QDateEdit>(w, "DTPBegin")->setDate(QDate(2026, 5, 1));
    // An end before the begin, on purpose: the range becomes 04-30 to 05-01 and still covers the
    // rows.
    Find<QDateEdit>(w, "DTPEnd")->setDate(QDate(2026, 4, 30));
    QTest::mouseClick(Find<QPushButton>(w, "TBtnTJ"), Qt::LeftButton);
    EXPECT_EQ(s(shown(Find<TDBGridEh>(w, "DBGridEh1")).join("\n")), s(u("收费项目简称|数量|金额\n血常规|3|60")))
        << "the reversed dates are swapped; 外科's CT is not 内科's";
    // Both boxes start ticked, so this click takes the inpatients out and leaves the outpatient
    // line of 1 and 20.
    QTest::mouseClick(Find<QCheckBox>(w, "ChkZY"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(w, "TBtnTJ"), Qt::LeftButton);
    EXPECT_EQ(s(shown(Find<TDBGridEh>(w, "DBGridEh1")).last()), s(u("血常规|1|20"))) << "outpatients only";
    // Now neither box is ticked, which must count like both and not give an empty grid.
    QTest::mouseClick(Find<QCheckBox>(w, "ChkMZ"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(w, "TBtnTJ"), Qt::LeftButton);
    EXPECT_EQ(s(shown(Find<TDBGridEh>(w, "DBGridEh1")).last()), s(u("血常规|3|60"))) << "neither ticked counts both";
    QTest::keyClicks(Find<QLineEdit>(w, "EdtSFXM"), QStringLiteral("CT"));
    QTest::mouseClick(Find<QPushButton>(w, "TBtnTJ"), Qt::LeftButton);
    // The header alone: the one CT line of that day was executed by 外科, so the name filter leaves
    // 内科 nothing.
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DBGridEh1")).size(), 1) << "a typed name filters";
    // The filter is removed and the query run again so that the grid has rows when it is printed.
    Find<QLineEdit>(w, "EdtSFXM")->clear();
    QTest::mouseClick(Find<QPushButton>(w, "TBtnTJ"), Qt::LeftButton);

    ScriptedDialogs dialogs;
    QString title;
    // Notes the title and rejects the dialog, so nothing is printed.
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        title = d->windowTitle();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(Find<QPushButton>(w, "TBtnPrint"), Qt::LeftButton);
    // The title begins with the name of the logged-in department.
    EXPECT_EQ(s(title), s(u("内科收费项目统计表")));
}

}  // namespace
