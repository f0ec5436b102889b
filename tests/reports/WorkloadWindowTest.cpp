// "医师工作量统计" as the doctor drives it: the dates typed in, the tab chosen, "统计(S)"
// clicked, the grids and the status bar read, the exam fees drilled into, the visits
// printed through the grid printer.
#include "StatWindowSuite.h"
#include "common/WsParams.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "print/TfrmPrintGrid.h"
#include "reports/ReportsWindows.h"
#include "reports/WorkloadRules.h"
#include "reports/WorkloadWindow.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "widgets/DataGrids.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace wltest;

namespace {

// Drives a doctor's workload window through its real widgets: dates are put into the pickers, a
// tab is clicked, the run button is pressed, and the grids, footers and status texts are read back
// as text. The fixture opens a fresh window before a test, and the test then sets its options
// before calling run(), since the grids are read from the result of that run. Grid contents come
// from shown(), whose first entry is the title line and whose later entries are rows joined by
// '|'. Dialogs are answered by handlers registered before the click that opens them.
class WorkloadWindow : public StatWindowSuite {
protected:
    void SetUp() override
    {
        StatWindowSuite::SetUp();
        w = open<WorkloadStatWindow>("frmYS_GZL");
        // A fatal failure in SetUp keeps the test body from running, so the tests and helpers can
        // use w without a null check.
        ASSERT_NE(w, nullptr);
    }

    // Types a date into a picker as the user does.
    void typeDate(QDateEdit* picker, const QDate& d)
    {
        picker->setFocus();
        picker->setSelectedSection(QDateTimeEdit::YearSection);
        // setDate replaces the whole date whichever section is selected; focus and section only
        // put the picker in the state a user would leave it in.
        picker->setDate(d);
    }
    void showTab(const char* title)
    {
        QTabBar* bar = Find<QTabWidget>(w, "RzPageControl1")->tabBar();
        // The title must match the tab text exactly. If none matches, nothing is clicked and the
        // test carries on with the tab already showing, so a mistyped title only appears as a
        // later failure.
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == u(title))
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QCoreApplication::processEvents();
    }
    void run()
    {
        QTest::mouseClick(Find<QPushButton>(w, "TBtnCX"), Qt::LeftButton);
        // Lets events still queued by the click be handled before the caller reads the grids.
        QCoreApplication::processEvents();
    }
    // The lines shown() answers, one text.
    static QString text(const QStringList& lines) { return lines.join(u'\n'); }
    WorkloadStatWindow* w = nullptr;
};

TEST_F(WorkloadWindow, RegistrationsOfAReversedRangeAreCountedAndPrinted)
{
    EXPECT_EQ(Find<QTabWidget>(w, "RzPageControl1")->currentWidget(), Find<QWidget>(w, "tsSFXM")) << "the window opens on 收费项目";
    EXPECT_FALSE(Find<QPushButton>(w, "TBtnPrint")->isEnabled());
    showTab("挂号");
    EXPECT_FALSE(Find<QCheckBox>(w, "CBYPF")->isVisible()) << "是否统计药品费 belongs to 收费项目";
    // The range is given backwards, from the 12th to the 10th, and the run itself must swap the
    // pickers.
    typeDate(Find<QDateEdit>(w, "DateTimePicker1"), QDate(2026, 3, 12));
    typeDate(Find<QDateEdit>(w, "DateTimePicker2"), QDate(2026, 3, 10));
    run();
    EXPECT_EQ(Find<QDateEdit>(w, "DateTimePicker1")->date(), QDate(2026, 3, 10)) << "the dates were exchanged";
    EXPECT_EQ(Find<QDateEdit>(w, "DateTimePicker2")->date(), QDate(2026, 3, 12));
    QStringList rows = shown(Find<TDBGridEh>(w, "DbGridEhCltj"));
    // The title line has to come off before sorting, or it would be sorted in among the rows.
    const QString titles = rows.takeFirst();
    rows.sort();
    EXPECT_EQ(s(titles), s(u("挂号日期|挂号科室|挂号类别|挂号次数")));
    // The sort is by text, so "-1" comes before "2" because '-' precedes the digits.
    EXPECT_EQ(s(text(rows)), s(u("20260310|内科|普通|-1\n20260310|内科|普通|2\n20260311|内科|专家|1\n"
                                 "20260312|内科|义诊|1")));
    // logicalIndex(3) turns the fourth position on screen into its model column, so the check
    // follows the column even if it has been moved. The footer adds -1 + 2 + 1 + 1 = 3.
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DbGridEhCltj")->FooterText(Find<TDBGridEh>(w, "DbGridEhCltj")->horizontalHeader()->logicalIndex(3))), "3")
        << "the cancelled registration counts out";
    EXPECT_TRUE(Find<QPushButton>(w, "TBtnPrint")->isEnabled());

    // A click flips a box, so these three clicks clear boxes that start ticked; each one cleared
    // takes its grouping column out of the next run.
    QTest::mouseClick(Find<QCheckBox>(w, "ChkBoxMrmx"), Qt::LeftButton);
    QTest::mouseClick(Find<QCheckBox>(w, "ChkBoxGhks"), Qt::LeftButton);
    QTest::mouseClick(Find<QCheckBox>(w, "ChkBoxGhlb"), Qt::LeftButton);
    run();
    EXPECT_EQ(s(text(shown(Find<TDBGridEh>(w, "DbGridEhCltj")))), s(u("挂号次数\n3"))) << "no box ticked: one total";

    ScriptedDialogs dialogs;
    QString title, subtitle;
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        auto* frm = qobject_cast<TfrmPrintGrid*>(d);
        // EXPECT is needed here because gtest's fatal ASSERT macros return void and would not
        // compile in a lambda returning int; the null check below therefore stays necessary.
        EXPECT_NE(frm, nullptr);
        title = frm ? frm->windowTitle() : QString();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(Find<QPushButton>(w, "BtnTsDy"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(title), s(u("门诊医师\"张明\"挂号统计")));
}

TEST_F(WorkloadWindow, ChargeItemsAndTheFeeSummaryFollowTheDoctorsPart)
{
    EXPECT_TRUE(Find<QWidget>(w, "StatusBar1")->isHidden()) << "no empty panels before a run";
    typeDate(Find<QDateEdit>(w, "DateTimePicker1"), QDate(2026, 3, 10));
    typeDate(Find<QDateEdit>(w, "DateTimePicker2"), QDate(2026, 3, 12));
    // Clicking a box that is already ticked would clear it, so the click depends on its current
    // state.
    if (!Find<QCheckBox>(w, "ChkBoxXmmx")->isChecked())
        QTest::mouseClick(Find<QCheckBox>(w, "ChkBoxXmmx"), Qt::LeftButton);
    run();
    QStringList rows = shown(Find<TDBGridEh>(w, "DBGridEhFycltj"));
    const QString titles = rows.takeFirst();
    rows.sort();
    EXPECT_EQ(s(titles), s(u("开单科室|项目名称|单价|数量|单位|金额")));
    // Each amount is price times quantity. The refunded item keeps its row with quantity 0 and
    // amount 0 instead of disappearing.
    EXPECT_EQ(s(text(rows)), s(u("内科|CT|100|1|次|100\n内科|血常规|20|0|次|0\n内科|西药费|30|1|元|30")))
        << "the refund of 血常规 comes off; 李芳's line is not counted";
    // The ratio is 100 / (100 + 200) = 33.33%, and the averages divide by the 5 registrations: 100
    // / 5 = 20 and 300 / 5 = 60. These totals differ from the grid's 130 because they come from
    // another source.
    EXPECT_EQ(s(w->StatusTexts().join(u'/')),
              s(u("药品费用/100/医疗费用/200/药品比例/33.33%/药品平均费用/20/平均费用/60/自制药品比例:12%/挂号数:5")))
        << "a past range ordered comes from the day figures";
    EXPECT_FALSE(Find<QWidget>(w, "StatusBar1")->isHidden());
    // isHidden reports a widget's own hidden state, whatever its parents do, so it can be compared
    // with each panel's text directly.
    for (const QLabel* panel : Find<QWidget>(w, "StatusBar1")->findChildren<QLabel*>())
        EXPECT_EQ(panel->isHidden(), panel->text().isEmpty()) << "only the panels with a text show";
    EXPECT_FALSE(Find<QPushButton>(w, "TBtnPrint")->isEnabled()) << "收费项目 prints nothing";

    QTest::mouseClick(Find<QRadioButton>(w, "RBtnZxtj"), Qt::LeftButton);
    EXPECT_EQ(s(Find<QCheckBox>(w, "ChkBoxZxks")->text()), s(u("执行科室")));
    EXPECT_FALSE(w->ResultOpen(QStringLiteral("DBGridEhFycltj"))) << "changing the doctor's part closes the result";
    run();
    rows = shown(Find<TDBGridEh>(w, "DBGridEhFycltj"));
    EXPECT_EQ(s(text(rows)), s(u("执行科室|项目名称|单价|数量|单位|金额\n内科|血常规|20|1|次|20")));
    // The first four texts are two label and value pairs; the 20 equals the single grid row above.
    EXPECT_EQ(s(w->StatusTexts().mid(0, 4).join(u'/')), s(u("药品费用/0/医疗费用/20")))
        << "the executing doctor's figures are summed live";
}

TEST_F(WorkloadWindow, TheExamFeeRowOfTheInvoiceCategoriesOpensItsLines)
{
    typeDate(Find<QDateEdit>(w, "DateTimePicker1"), QDate(2026, 3, 10));
    typeDate(Find<QDateEdit>(w, "DateTimePicker2"), QDate(2026, 3, 12));
    if (!Find<QCheckBox>(w, "ChkBoxXmmx")->isChecked())
        QTest::mouseClick(Find<QCheckBox>(w, "ChkBoxXmmx"), Qt::LeftButton);
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnfpxm"), Qt::LeftButton);
    run();
    QStringList rows = shown(Find<TDBGridEh>(w, "DBGridEhFycltj"));
    EXPECT_EQ(s(rows.first()), s(u("开单科室|项目名称|金额"))) << "no price, quantity or unit by invoice category";
    int exam = -1;
    // Row 0 of the list is the title line, so list entry r is model row r - 1.
    for (int r = 1; r < rows.size(); ++r)
        if (rows[r].contains(u("检查费")))
            exam = r - 1;
    // Stops here when no row matches, since -1 would give an invalid index and a click at a
    // meaningless position.
    ASSERT_GE(exam, 0);
    ScriptedDialogs dialogs;
    QStringList lines;
    dialogs.expect(QStringLiteral("FrmYS_JCXMMX"), [&](QWidget* d) {
        auto* f = qobject_cast<TFrmYS_JCXMMX*>(d);
        EXPECT_NE(f, nullptr);
        if (f)
            lines = shown(Find<TDBGridEh>(f, "DBGridEh1"));
        return int(QDialog::Accepted);
    });
    const QModelIndex cell = Find<TDBGridEh>(w, "DBGridEhFycltj")->model()->index(exam, Find<TDBGridEh>(w, "DBGridEhFycltj")->horizontalHeader()->logicalIndex(1));
    // The single click makes the cell current before the double click asks for its detail lines.
    QTest::mouseClick(Find<TDBGridEh>(w, "DBGridEhFycltj")->viewport(), Qt::LeftButton, {}, Find<TDBGridEh>(w, "DBGridEhFycltj")->visualRect(cell).center());
    QTest::mouseDClick(Find<TDBGridEh>(w, "DBGridEhFycltj")->viewport(), Qt::LeftButton, {},
                       Find<TDBGridEh>(w, "DBGridEhFycltj")->visualRect(cell).center());
    QCoreApplication::processEvents();
    // The empty specification leaves two adjacent separators after CT.
    EXPECT_EQ(s(text(lines)), s(u("发票日期|项目名称|规格|数量|单位|单价|金额|开单科室\n"
                                  "20260311|CT||1|次|100|100|内科")));
}

TEST_F(WorkloadWindow, TheVisitsShowTheirReportFlagAndTheLinesTheDoctorOrdered)
{
    showTab("接诊明细");
    typeDate(Find<QDateEdit>(w, "DateTimePicker1"), QDate(2026, 3, 10));
    typeDate(Find<QDateEdit>(w, "DateTimePicker2"), QDate(2026, 3, 12));
    run();
    EXPECT_EQ(s(flag(1)), "1") << "霍乱 is reportable";
    QStringList visits = shown(Find<TDBGridEh>(w, "DbgEHGHTJ"));
    // Three entries are the titles and two visits. They are not sorted, so visits[1] is the first
    // row on screen.
    ASSERT_EQ(visits.size(), 3) << s(text(visits));
    EXPECT_TRUE(visits[1].startsWith(u("08:00:00|普通|1|王一"))) << s(visits[1]);
    EXPECT_TRUE(visits[1].contains(u("|霍乱|报告|"))) << s(visits[1]);
    EXPECT_TRUE(visits[2].contains(u("|上感|2|"))) << "an unsettled flag shows as the view gives it";
    const QModelIndex first = Find<TDBGridEh>(w, "DbgEHGHTJ")->model()->index(0, 9);
    EXPECT_EQ(Find<TDBGridEh>(w, "DbgEHGHTJ")->model()->data(first, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // No visit has been clicked yet, so these are the lines the run shows by itself: the titles
    // and three lines.
    QStringList lines = shown(Find<TDBGridEh>(w, "DbgEHFYMX"));
    EXPECT_EQ(lines.size(), 4) << s(text(lines));
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DbgEHFYMX")->FooterText(Find<TDBGridEh>(w, "DbgEHFYMX")->horizontalHeader()->logicalIndex(5))), "30");

    // Model row 1 is the second visit; clicking it must replace the lines below with its own
    // single one.
    const QModelIndex second = Find<TDBGridEh>(w, "DbgEHGHTJ")->model()->index(1, Find<TDBGridEh>(w, "DbgEHGHTJ")->horizontalHeader()->logicalIndex(0));
    QTest::mouseClick(Find<TDBGridEh>(w, "DbgEHGHTJ")->viewport(), Qt::LeftButton, {}, Find<TDBGridEh>(w, "DbgEHGHTJ")->visualRect(second).center());
    QCoreApplication::processEvents();
    lines = shown(Find<TDBGridEh>(w, "DbgEHFYMX"));
    ASSERT_EQ(lines.size(), 2) << s(text(lines));
    EXPECT_TRUE(lines[1].startsWith(u("CT|"))) << s(lines[1]);

    WsParams.YS_MZYSRZGS = 1;
    ScriptedDialogs dialogs;
    QString title;
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        title = d->windowTitle();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(Find<QPushButton>(w, "BtnTsDy"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(title), s(u("测试医院门诊日志")));
    // Checked only after printing, because the run alone still showed this visit's flag as 2; the
    // flag already settled at 1 must stay unchanged.
    EXPECT_EQ(s(flag(3)), "0") << "printing settles the unsettled flags";
    EXPECT_EQ(s(flag(1)), "1");
}

TEST_F(WorkloadWindow, TheAverageCostRunShowsItsRowsAndLeavesNoneBehind)
{
    showTab("次均费用");
    typeDate(Find<QDateEdit>(w, "DateTimePicker1"), QDate(2026, 3, 10));
    typeDate(Find<QDateEdit>(w, "DateTimePicker2"), QDate(2026, 3, 12));
    QTest::mouseClick(Find<QCheckBox>(w, "CheckBoxKD"), Qt::LeftButton);
    run();
    QStringList rows = shown(Find<TDBGridEh>(w, "DBGridEhCJFY"));
    ASSERT_EQ(rows.size(), 3) << s(text(rows));
    EXPECT_TRUE(rows[0].startsWith(u("付款方式|科室|挂号数|总费用"))) << s(rows[0]);
    // Two registrations cost 130, giving 65 each; the 30 for drugs is 15 each and 30 / 130 =
    // 23.1%.
    EXPECT_TRUE(rows[1].startsWith(u("自费|内科|2|130|65|30|15|23.1%||||100%|30%|-35%"))) << s(rows[1]);
    EXPECT_TRUE(rows[2].startsWith(u("合计||2|130|65"))) << s(rows[2]);
    EXPECT_FALSE(db.inTransaction());
    // The table must be empty once the run is over, while the grid still shows its rows.
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM BM_YYSFTJ").toInt(), 0);
    EXPECT_FALSE(Find<QPushButton>(w, "TBtnPrint")->isEnabled());
}

}  // namespace
