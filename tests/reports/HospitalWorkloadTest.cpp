// "全院工作量统计": the whole hospital's registrations, charges with the fee summary narrowed
// by fee class, visits with their documents and the report-flag switch, and the average cost
// by doctor, counted over the fixture and driven as a user.
#include "StatWindowSuite.h"
#include "common/WsParams.h"
#include "db/UnitOfWork.h"
#include "core_ui/WindowRegistry.h"
#include "reports/ReportsWindows.h"
#include "reports/WorkloadRules.h"
#include "reports/WorkloadWindow.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "widgets/DataGrids.h"
#include "widgets/InputControls.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace wltest;

namespace {

class HospitalWorkload : public WorkloadDb {
protected:
    // Rows are sorted as text unless the caller turns it off, so the expected lists follow text
    // order and not the statement's own: "-1.0000" comes before "1.0000".
    QStringList rows(const SqlStatement& st, bool sorted = true) { return reporttest::JoinedRows(db, st, sorted); }
};

TEST_F(HospitalWorkload, EveryDepartmentsRegistrationsAndChargesCount)
{
    EXPECT_EQ(rows(QygzlRegistrationStatement(scope(), false, false, false)), QStringList{"|||5"})
        << "G1, G3, G4, G5, G7; G2 cancelled";
    EXPECT_EQ(s(rows(QygzlRegistrationStatement(scope(), false, true, false)).join("\n")),
              s(u("|内科||4\n|外科||1")));
    // The three flags after the kind ask for the executing doctor's view, the day and the
    // department column. The zero row for 血常规 in 102 is a charge and its refund on two days, 1 and
    // -1, summed into one row because no day is asked for. A row whose sum is 0 stays in the
    // result.
    EXPECT_EQ(s(rows(QygzlItemStatement(scope(), GzlItemKind::ChargeItem, false, false, true, {})).join("\n")),
              s(u("CT||次|100.0000|1.0000|100.00||102|外科\n血常规||次|20.0000|0.0000|0.00||102|外科\n"
                  "血常规||次|20.0000|1.0000|20.00||101|内科\n西药费||元|30.0000|1.0000|30.00||103|儿科")))
        << "by executing department, the refund off";
    EXPECT_EQ(rows(QygzlItemStatement(scope(), GzlItemKind::InvoiceItem, true, false, false, {})).size(), 4)
        << "by executing doctor the invoice rows split by ordering department, also without the column";
}

// The charge items by day and executing department, as the window first shows them, and
// without either: a line is summed into its item, price, day and department, the
// department's name beside its code; without a day or a department the item's lines of
// the range make one row.
TEST_F(HospitalWorkload, ChargeItemsByDayAndDepartmentAndWithoutEither)
{
    EXPECT_EQ(s(rows(QygzlItemStatement(scope(), GzlItemKind::ChargeItem, false, true, true, {})).join("\n")),
              s(u("CT||次|100.0000|1.0000|100.00|20260311|102|外科\n"
                  "血常规||次|20.0000|-1.0000|-20.00|20260311|102|外科\n"
                  "血常规||次|20.0000|1.0000|20.00|20260310|102|外科\n"
                  "血常规||次|20.0000|1.0000|20.00|20260311|101|内科\n"
                  "西药费||元|30.0000|1.0000|30.00|20260310|103|儿科")));
    // The same five lines as above keep their days and amounts, and only the department changes:
    // CT moves from 外科, where it was done, to 内科, where it was ordered, and the charged 血常规 of the
    // 11th goes the other way.
    EXPECT_EQ(s(rows(QygzlItemStatement(scope(), GzlItemKind::ChargeItem, true, true, true, {})).join("\n")),
              s(u("CT||次|100.0000|1.0000|100.00|20260311|101|内科\n"
                  "血常规||次|20.0000|-1.0000|-20.00|20260311|101|内科\n"
                  "血常规||次|20.0000|1.0000|20.00|20260310|101|内科\n"
                  "血常规||次|20.0000|1.0000|20.00|20260311|102|外科\n"
                  "西药费||元|30.0000|1.0000|30.00|20260310|101|内科")))
        << "by executing doctor the ordering department is shown";
    // The three 血常规 lines fall together here: 1 - 1 + 1 = 1, and 20.00 in all.
    EXPECT_EQ(s(rows(QygzlItemStatement(scope(), GzlItemKind::ChargeItem, false, false, false, {})).join("\n")),
              s(u("CT||次|100.0000|1.0000|100.00||\n血常规||次|20.0000|1.0000|20.00||\n"
                  "西药费||元|30.0000|1.0000|30.00||")));
    EXPECT_EQ(rows(QygzlItemStatement(scope(), GzlItemKind::TreatmentItem, false, true, false, {})),
              rows(QygzlItemStatement(scope(), GzlItemKind::ChargeItem, false, true, false, {})))
        << "no charge item here belongs to a treatment item";
}

TEST_F(HospitalWorkload, TheSummarySplitsDrugsAtItsOwnCodeAndFollowsTheFeeClass)
{
    // mid(0, 11) takes the five captions with their values and the registrations. Drugs are 30 and
    // the rest 100 + 20 = 120, so the drug share is 30 / 150 = 20%, the drugs per registration are
    // 30 / 5 = 6, and the whole cost per registration is 150 / 5 = 30.
    EXPECT_EQ(s(GzlSummaryPanels(QygzlSummary(db, scope(), {})).mid(0, 11).join("/")),
              s(u("药品费用/30/医疗费用/120/药品比例/20%/药品平均费用/6/平均费用/30/挂号数:5")));
    // The last argument is the fee class and the category within it. An empty category takes the
    // whole class, and an empty pair, as above, does not narrow at all.
    EXPECT_EQ(rows(QygzlItemStatement(scope(), GzlItemKind::ChargeItem, false, false, true, {u("医保"), {}})).size(), 0);
    const GzlFeeSummary insured = QygzlSummary(db, scope(), {u("医保"), u("职工医保")});
    // The fee class narrows the registrations as well as the charges; otherwise the averages would
    // divide by visits whose charges are left out.
    EXPECT_EQ(insured.registrations, 0);
    EXPECT_TRUE(insured.medicalFees.isZero());
    const GzlFeeSummary selfPaying = QygzlSummary(db, scope(), {u("自费"), {}});
    EXPECT_EQ(selfPaying.registrations, 5);
    EXPECT_EQ(StatAmountText(selfPaying.medicalFees), "120");
}

TEST_F(HospitalWorkload, AVisitsDocumentsAndTheFlagSwitch)
{
    QygzlRefreshReportFlags(db, scope());
    // The refresh has set visit 1 to 1, which the switches below start from. Each switch returns
    // the flag it has written, so 1 gives 0 and the next one gives 1 again.
    EXPECT_EQ(s(flag(1)), "1");
    EXPECT_EQ(rows(QygzlVisitStatement(scope(), {})).size(), 5);
    EXPECT_EQ(rows(QygzlDocumentStatement(scope(), 1)).size(), 2) << "D1 and its refund D3";
    EXPECT_EQ(rows(QygzlDocumentLinesStatement(scope(), 11)).size(), 2);
    EXPECT_EQ(s(QygzlToggleReportFlag(db, 1)), "0");
    EXPECT_EQ(s(QygzlToggleReportFlag(db, 1)), "1");
    EXPECT_EQ(s(QygzlToggleReportFlag(db, 3)), "1") << "an unsettled flag becomes 报告";
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(s(flag(3)), "1");
    EXPECT_TRUE(QygzlToggleReportFlag(db, 4).isEmpty()) << "a visit without a record row has no flag";
}

// Printing the register settles the printed visits that have their main diagnosis; a
// visit of the range printed before its doctor wrote one stays unsettled, so that the
// reportable diagnosis written afterwards is flagged by the next run; a visit outside the
// printed range is never touched.
TEST_F(HospitalWorkload, ThePrintSettlesOnlyThePrintedVisitsWithADiagnosis)
{
    DbSession& a = admin();
    // Visits 4 and 6 get records with the unsettled flag 2. Visit 4 is in the range but has no
    // main diagnosis, and visit 6 lies outside the range, so each covers one reason for staying at
    // 2.
    a.exec("INSERT INTO YS_BRBQB0 (BRBQID, GHID00, GHH000, YQBGBZ) VALUES (91, 4, '4', '2'), (96, 6, '6', '2')");
    auto undo = qScopeGuard([&a] {
        a.exec("DELETE FROM YS_BRBQB0 WHERE BRBQID IN (91, 96)");
        a.exec("DELETE FROM YS_BRZDXX WHERE ZDXXID = 94");
    });
    QygzlResetReportFlags(db, scope(), {});
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(s(flag(1)), "0") << "G1, its diagnosis printed";
    EXPECT_EQ(s(flag(3)), "0") << "G3";
    EXPECT_EQ(s(flag(4)), "2") << "G4 printed without a diagnosis";
    EXPECT_EQ(s(flag(6)), "2") << "G6 outside the printed range";
    a.exec("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00) VALUES (94, 4, '4', '3', 'A01', '霍乱')");
    QygzlRefreshReportFlags(db, scope());
    EXPECT_EQ(s(flag(4)), "1") << "the diagnosis written after the print is still reported";
}

TEST_F(HospitalWorkload, TheAverageCostByDoctor)
{
    QStringList got;
    {
        // The run leaves its rows in a work table and hands back the number under which the
        // statement finds them. Both share one unit of work, and the rows are copied into got
        // before it ends. Sorting is off because the total row is told by its place at the end.
        UnitOfWork work(db);
        got = rows(GzlAverageCostStatement(GzlAverageCostRun(db, scope(), false, false, -1, 0, 2), true), false);
    }
    ASSERT_EQ(got.size(), 4) << s(got.join("\n"));
    // 张明 has 130 over 2 visits, 65.0000 each, and his drugs are 30 / 130 = 23.1%. The total row
    // divides 130 + 20 = 150 by 4 registrations, which gives 37.5000.
    EXPECT_TRUE(got.contains(u("自费|张明||2|130.00|65.0000|30.00|15.0000|23.1%||||100%|30%|-35%"))) << s(got.join("\n"));
    EXPECT_TRUE(got.contains(u("自费|李芳||1|20.00|20.0000|0|0.0000|0%||||||"))) << s(got.join("\n"));
    EXPECT_TRUE(got.last().startsWith(u("合计|||4|150.00|37.5000|30.00|"))) << s(got.last());
}

class HospitalWorkloadWindow : public StatWindowSuite {
protected:
    void SetUp() override
    {
        StatWindowSuite::SetUp();
        w = open<WorkloadStatWindow>("frmYs_QYGzl");
        ASSERT_NE(w, nullptr);
        Find<QDateEdit>(w, "DateTimePicker1")->setDate(QDate(2026, 3, 10));
        Find<QDateEdit>(w, "DateTimePicker2")->setDate(QDate(2026, 3, 12));
    }
    void run()
    {
        QTest::mouseClick(Find<QPushButton>(w, "TBtnCX"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    WorkloadStatWindow* w = nullptr;
};

TEST_F(HospitalWorkloadWindow, AFeeClassNarrowsTheChargesAndTheSummary)
{
    EXPECT_EQ(Find<QStackedWidget>(w, "Notebook1")->currentWidget(), Find<QWidget>(w, "SFXM"));
    EXPECT_TRUE(Find<QWidget>(w, "PnlFB")->isVisible());
    EXPECT_FALSE(Find<QPushButton>(w, "TbtnXX")->isVisible());
    run();
    // shown puts the column titles in the first line, so 6 means five rows, the same five as by
    // day and executing department in the statement's test, and 1 further down means none.
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DBGridEhFycltj")).size(), 6) << "daily: 外科's 血常规 on two days";
    EXPECT_EQ(s(w->StatusTexts().join("/")), s(u("药品费用/30/医疗费用/120/药品比例/20%/药品平均费用/6/平均费用/30/挂号数:5")));

    // The choice is made by its place among Values. Picking the class refills the second list at
    // once, with an empty entry so that the whole class can stay chosen.
    Find<TExpandComboBox>(w, "edBRFBMC1")->setCurrentIndex(int(Find<TExpandComboBox>(w, "edBRFBMC1")->Values.indexOf(u("医保"))));
    ASSERT_EQ(Find<TExpandComboBox>(w, "edBRFBMC")->count(), 2) << "an empty entry and 职工医保";
    run();
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DBGridEhFycltj")).size(), 1) << "nobody insured";
    EXPECT_EQ(s(w->StatusTexts().value(1)), "0");
}

TEST_F(HospitalWorkloadWindow, ADoubleClickSwitchesAVisitsReportFlag)
{
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnMxcx"), Qt::LeftButton);
    EXPECT_TRUE(Find<QPushButton>(w, "TbtnXX")->isVisible());
    run();
    EXPECT_TRUE(Find<QPushButton>(w, "TBtnPrint")->isEnabled());
    QStringList visits = shown(Find<TDBGridEh>(w, "DbgEHGHTJ"));
    ASSERT_EQ(visits.size(), 6) << s(visits.join("\n"));
    // The visits of a few days are read by key, and the report connection plans as before after.
    EXPECT_EQ(s(StatReadSession().scalar("select current_setting('enable_hashjoin')").toString()), "on");
    EXPECT_FALSE(StatReadSession().inTransaction());
    EXPECT_TRUE(visits[1].contains(u("|霍乱|报告|"))) << s(visits[1]);
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DbgEHBRFY")).size(), 3) << "G1's documents D1 and D3";
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DbgEHFYMX")).size(), 3) << "D1's lines";

    // Column 10 is meant as it stands on screen; the model needs the logical index, which differs
    // once columns have been moved.
    const int flagCol = Find<TDBGridEh>(w, "DbgEHGHTJ")->horizontalHeader()->logicalIndex(10);
    const QRect cell = Find<TDBGridEh>(w, "DbgEHGHTJ")->visualRect(Find<TDBGridEh>(w, "DbgEHGHTJ")->model()->index(0, flagCol));
    // Mouse events of an item view go to its viewport, and visualRect gives the cell in those
    // coordinates. The plain click comes first, as it does with a real double click.
    QTest::mouseClick(Find<TDBGridEh>(w, "DbgEHGHTJ")->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(Find<TDBGridEh>(w, "DbgEHGHTJ")->viewport(), Qt::LeftButton, {}, cell.center());
    // Both places are checked after each switch: the record in the database and the cell in the
    // grid, which has to change without a new run. The second switch leaves visit 1 at 1 again.
    EXPECT_EQ(s(flag(1)), "0");
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DbgEHGHTJ")->model()->index(0, flagCol).data().toString()), s(u("未报")));
    QTest::mouseClick(Find<TDBGridEh>(w, "DbgEHGHTJ")->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(Find<TDBGridEh>(w, "DbgEHGHTJ")->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(s(flag(1)), "1");
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DbgEHGHTJ")->model()->index(0, flagCol).data().toString()), s(u("报告")));
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(HospitalWorkloadWindow, FilteringBeforeARunWarns)
{
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnGh"), Qt::LeftButton);
    Find<TDBGridEh>(w, "DbGridEhCltj")->setFocus();
    QCoreApplication::processEvents();
    // run() has not been called, so there is no result to search in, and the button must answer
    // with the warning instead.
    QTest::mouseClick(Find<QPushButton>(w, "TbtnCZ"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, u("请先统计后，再\"查找\"按钮!"));
}

}  // namespace

namespace {

// A double click on the flag of a visit with a main diagnosis but no record to keep the
// flag on says so; nothing is written.
TEST_F(HospitalWorkloadWindow, AVisitWithoutItsRecordCannotHaveItsFlagSwitched)
{
    admin().exec("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00) VALUES "
                 "(94, 4, '4', '3', 'A01', '霍乱')");
    // The diagnosis is taken out again at the end of the body, before TearDown, also when an
    // ASSERT leaves early; it would otherwise change what other tests see of visit 4.
    auto undo = qScopeGuard([this] { admin().exec("DELETE FROM YS_BRZDXX WHERE ZDXXID = 94"); });
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnMxcx"), Qt::LeftButton);
    run();
    int row = -1;
    // The visit is found by its number and not by its place in the list. The number is trimmed
    // because a fixed-width column may pad it, and row stays -1 if the visit is missing, which the
    // ASSERT catches.
    for (int r = 0; r < Find<TDBGridEh>(w, "DbgEHGHTJ")->model()->rowCount(); ++r)
        if (StatRowValue(Find<TDBGridEh>(w, "DbgEHGHTJ"), r, QStringLiteral("ghh000")).toString().trimmed() == QStringLiteral("4"))
            row = r;
    ASSERT_GE(row, 0);
    const int flagCol = Find<TDBGridEh>(w, "DbgEHGHTJ")->horizontalHeader()->logicalIndex(10);
    const QRect cell = Find<TDBGridEh>(w, "DbgEHGHTJ")->visualRect(Find<TDBGridEh>(w, "DbgEHGHTJ")->model()->index(row, flagCol));
    QTest::mouseClick(Find<TDBGridEh>(w, "DbgEHGHTJ")->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(Find<TDBGridEh>(w, "DbgEHGHTJ")->viewport(), Qt::LeftButton, {}, cell.center());
    boxes.expectOne(IMessageBoxes::Warning, u("该病人还没有门诊病历,不能修改疫情报告标志!"));
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM YS_BRBQB0 WHERE GHID00 = 4").toInt(), 0);
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
