// "科室工作量统计": the login department's registrations, income, visits with the charge
// documents of its lines and average cost, counted over the fixture and driven as a user.
#include "StatWindowSuite.h"
#include "common/WsParams.h"
#include "db/UnitOfWork.h"
#include "core_ui/WindowRegistry.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TPrintPreview.h"
#include "reports/ReportsWindows.h"
#include "reports/WorkloadRules.h"
#include "reports/WorkloadWindow.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DataGrids.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace wltest;

namespace {

// Runs the department statements straight against the fixture's database, without a window, so a
// wrong figure here points at the SQL and not at a grid.
class DeptWorkload : public WorkloadDb {
protected:
    // Sorting is the default because most of these statements are compared as sets; pass false
    // where the statement's own row order is part of the expectation.
    QStringList rows(const SqlStatement& st, bool sorted = true) { return reporttest::JoinedRows(db, st, sorted); }
};

TEST_F(DeptWorkload, RegistrationsOfTheDepartmentCountThePoolToo)
{
    EXPECT_EQ(rows(KsgzlRegistrationStatement(scope(), false, false, false)), QStringList{"|||4"})
        << "G1, G3, G5 and G7 to the pool; G2 cancelled, G4 外科's";
    // The three switches split the same four registrations by day, doctor and category. The row
    // with an empty doctor is the pool's, so it has to stay a group of its own.
    EXPECT_EQ(s(rows(KsgzlRegistrationStatement(scope(), true, true, true)).join("\n")),
              s(u("20260310|张明|普通|1\n20260311|张明|专家|1\n20260312||普通|1\n20260312|张明|义诊|1")));
}

TEST_F(DeptWorkload, IncomeIsTheDepartmentsOrderedOrExecutedLines)
{
    // An item whose charge and refund cancel out stays as a row of quantity 0 and amount 0.00. The
    // amounts add up to 100 + 0 + 30 = 130, the income the average cost test expects as well.
    EXPECT_EQ(s(rows(KsgzlIncomeStatement(scope(), GzlItemKind::ChargeItem, false, false, true, true)).join("\n")),
              s(u("CT||次|100.0000|1.0000|100.00||外科|张明\n血常规||次|20.0000|0.0000|0.00||外科|张明\n"
                  "西药费||元|30.0000|1.0000|30.00||儿科|张明")))
        << "the refund comes off; the executing department and the ordering doctor are shown";
    EXPECT_EQ(s(rows(KsgzlIncomeStatement(scope(), GzlItemKind::ChargeItem, true, false, true, true)).join("\n")),
              s(u("血常规||次|20.0000|1.0000|20.00||外科|李芳")))
        << "executed by 内科: 外科's order by 李芳";
    // Invoice items regroup the same 130.00 under other names; unit, price, quantity, department
    // and doctor stay blank because one invoice item can cover several charge items.
    EXPECT_EQ(s(rows(KsgzlIncomeStatement(scope(), GzlItemKind::InvoiceItem, false, false, false, false)).join("\n")),
              s(u("化验费|||||0.00|||\n检查费|||||100.00|||\n西药费|||||30.00|||")));
}

TEST_F(DeptWorkload, VisitsAndDocumentsOfTheDepartment)
{
    EXPECT_EQ(rows(KsgzlVisitStatement(scope(), {})).size(), 4) << "no category condition here";
    const QStringList docs = rows(KsgzlDocumentStatement(scope()), false);
    EXPECT_EQ(docs.size(), 3) << "D1, D2 and the refund D3; D4's line was 外科's order";
    // The lines are limited to the department just as the documents are: document 14 yields none
    // although it has a line.
    EXPECT_EQ(rows(KsgzlDocumentLinesStatement(scope(), 11)).size(), 2);
    EXPECT_EQ(rows(KsgzlDocumentLinesStatement(scope(), 14)).size(), 0);

    // The reset has to finish its own transaction, as the check after it finds none open on the
    // connection.
    KsgzlResetReportFlags(db, scope(), {});
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(s(flag(1)), "0");
    EXPECT_EQ(s(flag(3)), "0");
    EXPECT_EQ(s(flag(2)), "2") << "the cancelled visit is not printed";
}

TEST_F(DeptWorkload, TheAverageCostIsSplitByDoctor)
{
    QStringList got;
    {
        // The run's rows are found by the id it returns, so they are read inside the same unit of
        // work; only the joined texts outlive the block.
        UnitOfWork work(db);
        const qint64 id = GzlAverageCostRun(db, scope(), false, false, -1, 101, 1);
        // Left unsorted, since the checks below go by position: the pool first, then the doctor,
        // the total last.
        got = rows(GzlAverageCostStatement(id, true), false);
    }
    EXPECT_FALSE(db.inTransaction());
    ASSERT_EQ(got.size(), 3) << s(got.join("\n"));
    EXPECT_TRUE(got[0].startsWith(u("自费|||1|0|0.0000|0|"))) << s(got[0]) << ": the pool's registration";
    // Two registrations count for the doctor although three are listed for him above: 130.00 / 2 =
    // 65.0000, of which 30.00 is the 西药费 line.
    EXPECT_TRUE(got[1].startsWith(u("自费|张明||2|130.00|65.0000|30.00|"))) << s(got[1])
        << ": G5's category has no fee row and counts as little here as in the doctor's status bar";
    // The pool's registration brings no income but still divides the total: 130.00 / (1 + 2) =
    // 43.3333.
    EXPECT_TRUE(got[2].startsWith(u("合计|||3|130.00|43.3333|"))) << s(got[2]);
}

class DeptWorkloadWindow : public StatWindowSuite {
protected:
    void SetUp() override
    {
        StatWindowSuite::SetUp();
        w = open<WorkloadStatWindow>("frmYS_KSGZL");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null window.
        ASSERT_NE(w, nullptr);
        // The start is set after the end on purpose: every query in these tests depends on the
        // window exchanging the two dates first.
        Find<QDateEdit>(w, "DateTimePicker1")->setDate(QDate(2026, 3, 12));
        Find<QDateEdit>(w, "DateTimePicker2")->setDate(QDate(2026, 3, 10));
    }
    void run()
    {
        QTest::mouseClick(Find<QPushButton>(w, "TBtnCX"), Qt::LeftButton);
        // Delivers the events still posted after the click, so that the grids are read in their
        // final state.
        QCoreApplication::processEvents();
    }
    WorkloadStatWindow* w = nullptr;
};

TEST_F(DeptWorkloadWindow, TheRadioButtonsChooseThePageAndItsPrintButtons)
{
    EXPECT_EQ(Find<QStackedWidget>(w, "Notebook1")->currentWidget(), Find<QWidget>(w, "SRTJ")) << "the window opens on 收入统计";
    EXPECT_FALSE(Find<QPushButton>(w, "TbtnPrint")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(w, "BtnTsDy")->isEnabled());
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnGh"), Qt::LeftButton);
    EXPECT_EQ(Find<QStackedWidget>(w, "Notebook1")->currentWidget(), Find<QWidget>(w, "GH"));
    EXPECT_TRUE(Find<QPushButton>(w, "TbtnPrint")->isEnabled());
    run();
    EXPECT_EQ(Find<QDateEdit>(w, "DateTimePicker1")->date(), QDate(2026, 3, 10)) << "reversed dates are exchanged";
    QStringList rows = shown(Find<TDBGridEh>(w, "DbGridEhCltj"));
    EXPECT_EQ(s(rows.takeFirst()), s(u("挂号日期|接诊医师|挂号类别|挂号次数")));
    EXPECT_EQ(rows.size(), 4);
    // The footer is asked for by model column, while 3 is the position on screen; the header
    // translates, so moved or hidden columns do not matter.
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DbGridEhCltj")->FooterText(Find<TDBGridEh>(w, "DbGridEhCltj")->horizontalHeader()->logicalIndex(3))), "4");

    ScriptedDialogs dialogs;
    QString title;
    // Registered before the click, because the dialog is answered while the click is still being
    // handled.
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        title = d->windowTitle();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(Find<QPushButton>(w, "BtnTsDy"), Qt::LeftButton);
    EXPECT_EQ(s(title), s(u("\"内科 \"门诊医生挂号工作量统计")));
}

TEST_F(DeptWorkloadWindow, ClickingTheChosenStatisticAgainKeepsIt)
{
    // The charge-kind and ordering choices of the income page are ticked too; a second
    // click on the chosen statistic must neither clear it nor run another one.
    auto* registrations = Find<QRadioButton>(w, "RBtnGh");
    auto* income = Find<QRadioButton>(w, "RBtnSrtj");
    // Each button comes twice in a row: the first click chooses it, the second repeats the choice.
    // The last is income, which the run below relies on.
    for (QRadioButton* chosen : {registrations, registrations, income, income}) {
        QTest::mouseClick(chosen, Qt::LeftButton);
        EXPECT_TRUE(chosen->isChecked()) << s(chosen->text());
        EXPECT_TRUE(Find<QRadioButton>(w, "RBtnSfxm")->isChecked());
        EXPECT_TRUE(Find<QRadioButton>(w, "RBtnKdtj")->isChecked());
    }
    run();
    EXPECT_TRUE(w->ResultOpen("DBGridEhFycltj")) << "the income statistic ran";
    EXPECT_FALSE(w->ResultOpen("DBGridEhCJFY")) << "the average cost did not";
}

TEST_F(DeptWorkloadWindow, IncomeByExecutingDepartmentShowsTheOrderingSide)
{
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnZxtj"), Qt::LeftButton);
    EXPECT_EQ(s(Find<QCheckBox>(w, "ChkBoxKdks")->text()), s(u("开单科室")));
    QTest::mouseClick(Find<QCheckBox>(w, "ChkBoxMrmxFy"), Qt::LeftButton);
    run();
    // The same line as in the statement test for executed income, now seen through the grid's
    // columns.
    EXPECT_EQ(s(shown(Find<TDBGridEh>(w, "DBGridEhFycltj")).join("\n")),
              s(u("开单科室|开单医师|项目名称|单价|数量|单位|金额\n外科|李芳|血常规|20|1|次|20")));
}

TEST_F(DeptWorkloadWindow, TheDocumentsOfTheDepartmentLeadToTheirLinesAndTheRegisterPrints)
{
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnMxcx"), Qt::LeftButton);
    run();
    // The shown rows include the header line, so 5 means four visits, and likewise 4 means three
    // documents and 3 means two lines.
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DbgEHGHTJ")).size(), 5);
    QStringList docs = shown(Find<TDBGridEh>(w, "DbgEHBRFY"));
    ASSERT_EQ(docs.size(), 4) << s(docs.join("\n"));
    EXPECT_EQ(shown(Find<TDBGridEh>(w, "DbgEHFYMX")).size(), 3) << "D1's two lines";
    const QModelIndex second = Find<TDBGridEh>(w, "DbgEHBRFY")->model()->index(1, Find<TDBGridEh>(w, "DbgEHBRFY")->horizontalHeader()->logicalIndex(0));
    // Item views take mouse events on their viewport, and visualRect is in the viewport's
    // coordinates.
    QTest::mouseClick(Find<TDBGridEh>(w, "DbgEHBRFY")->viewport(), Qt::LeftButton, {}, Find<TDBGridEh>(w, "DbgEHBRFY")->visualRect(second).center());
    QCoreApplication::processEvents();
    QStringList lines = shown(Find<TDBGridEh>(w, "DbgEHFYMX"));
    // Header and one line: the lines grid must follow the chosen document and drop the first one's
    // two lines.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(u("CT|"))) << s(lines[1]);
    EXPECT_EQ(w->GridMarker(), "2");

    WsParams.YS_MZYSRZGS = 2;
    ScriptedDialogs dialogs;
    QStringList texts;
    dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [&](QWidget* d) {
        auto* p = qobject_cast<TFrm_Tpl_Preview*>(d);
        // EXPECT does not stop the handler, so the pointer is tested again before use. The texts
        // are copied here, while the preview exists.
        EXPECT_NE(p, nullptr);
        if (p)
            for (const PageItem& item : p->Document().page(0))
                if (item.kind == PageItem::Text)
                    texts << item.text;
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(Find<QPushButton>(w, "TbtnPrint"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(texts.contains(u("测试医院门诊日志"))) << s(texts.join("/"));
    EXPECT_TRUE(texts.contains(u("联系电话"))) << s(texts.join("/"));
    EXPECT_TRUE(texts.contains(u("王一"))) << s(texts.join("/"));
    EXPECT_EQ(s(flag(3)), "0") << "printing settles the department's unsettled flags";
}

}  // namespace
