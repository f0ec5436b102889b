// The drug alias query: one row per alias of a drug in use; a stopped drug is left out
// unless its stop date lies before its start date.
#include "print/TfrmPrintGrid.h"
#include "support/TestText.h"
#include "support/FindWidget.h"
#include "DictionaryFixture.h"
#include "dictionaries/TfrmYs_YPBMCX.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "db/SqlRoutines.h"
#include "login/SessionContext.h"
#include "print/GridReport.h"

#include <QLabel>
#include <QListWidget>

namespace {

// The query window is run over three drugs of its own, numbered 8701 to 8703, which are put in
// before each test and taken out after it. The first test reads the window's alias rows and checks
// which drugs get through and that refreshing keeps the current row. The second works the tool
// buttons on one open window, where each step starts from the grid the step before left behind.
// Dialogs are answered by scripts, which have to be queued before the click that opens the dialog.
class DrugAliasQueryTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        // The base fixture does not empty these two tables, so rows left by a run that broke off
        // are cleared before the inserts.
        removeOwnRows();
        // 8701 has no dates and is in use. 8702 started in 2019 and stopped in 2020, so it is out.
        // 8703 has a stop date in 2019 and a start date in 2020, so it is still listed.
        db.exec(QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, TZRQ00, QYRQ00) values "
                               "(8701, 'B8701', '对乙酰氨基酚片', null, null), "
                               "(8702, 'B8702', '安乃近片', '20200101', '20190101'), "
                               "(8703, 'B8703', '复方氨酚烷胺片', '20190101', '20200101')"));
        // 8701 has two aliases and must give two rows; the alias of 8702 must not show.
        db.exec(QStringLiteral("insert into BM_YPBM00 (YPNM00, BMMC00, PYSM00) values "
                               "(8701, '扑热息痛', 'prxt'), (8701, '泰诺林', 'tnl'), (8702, '安乃近', 'anj'), "
                               "(8703, '感康', 'gk')"));
        db.commit();
    }
    void TearDown() override
    {
        // The own rows go while the fixture's session is still set up.
        removeOwnRows();
        DictionaryFixture::TearDown();
    }
    void removeOwnRows()
    {
        db.exec(QStringLiteral("delete from BM_YPBM00 where YPNM00 between 8701 and 8703"));
        db.exec(QStringLiteral("delete from BM_YD0000 where YPNM00 between 8701 and 8703"));
        db.commit();
    }
};

TEST_F(DrugAliasQueryTest, EveryAliasOfADrugInUseIsListed)
{
    auto* w = open<TfrmYs_YPBMCX>();
    auto* grid = Find<TDBGridEh>(w, "DBGridEh1");
    EXPECT_EQ(s(w->windowTitle()), "药品别名查询");
    // Other drugs may be in the table, so only codes beginning with B87 are compared. Their order
    // counts too, as the lists are compared item by item.
    QStringList listed;
    for (int r = 0; r < w->Aliases()->rowCount(); ++r)
        if (w->Aliases()->text(r, QStringLiteral("YPBM00")).startsWith(QLatin1String("B87")))
            listed << w->Aliases()->text(r, QStringLiteral("YPMC00")) + u':' + w->Aliases()->text(r, QStringLiteral("BMMC00"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("对乙酰氨基酚片:扑热息痛"), QStringLiteral("对乙酰氨基酚片:泰诺林"),
                                   QStringLiteral("复方氨酚烷胺片:感康")}))
        << "安乃近片 is stopped; 复方氨酚烷胺片 stopped before it started";

    // Refresh comes back to the row it stood on.
    grid->setCurrentIndex(grid->model()->index(1, 5));
    // The cell's text is compared, not the row number, so what counts is that the same entry is
    // current after the reload.
    const QString before = grid->currentIndex().data().toString();
    click(Find<QToolButton>(w, "BtnRefresh"));
    EXPECT_EQ(grid->currentIndex().data().toString(), before);
    EXPECT_FALSE(db.inTransaction());
}

// The alias query's tools: 过滤 with its condition in the status bar, the footers "合  计"
// and the number of rows shown, the navigator, 选项, 打印 under the alias list's title, and
// 刷新 showing every row again.
TEST_F(DrugAliasQueryTest, TheToolsFilterCountPrintAndMoveOverTheAliases)
{
    auto* w = open<TfrmYs_YPBMCX>();
    auto* grid = Find<TDBGridEh>(w, "DBGridEh1");
    const struct {
        const char* name;
        const char* caption;
    } tools[] = {{"TBtnLocate", "过滤(&F)"}, {"BtnRefresh", "刷新(&R)"}, {"BtnSelect", "选项(&O)"},
                 {"BtnPrint", "打印(&P)"}, {"BtnExit", "退出(&X)"}, {"BtnHelp", "帮助(&H)"}};
    for (const auto& t : tools) {
        auto* b = Find<QToolButton>(w, t.name);
        EXPECT_TRUE(b->isVisible()) << t.name;
        EXPECT_EQ(s(b->text()), t.caption);
    }
    // The unfiltered count is kept as the measure for the footer, the navigator and the final
    // refresh.
    const int all = grid->model()->rowCount();
    // With at least three rows, the row before the last is never the first, so the navigator steps
    // below cannot be confused.
    ASSERT_GE(all, 3);
    EXPECT_EQ(s(grid->FooterText(0)), "合  计");
    EXPECT_EQ(grid->FooterText(1), QString::number(all));

    click(Find<QToolButton>(w, "DBNavLast"));
    EXPECT_EQ(grid->currentIndex().row(), all - 1);
    click(Find<QToolButton>(w, "DBNavPrior"));
    EXPECT_EQ(grid->currentIndex().row(), all - 2);
    click(Find<QToolButton>(w, "DBNavFirst"));
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // 过滤 on the alias: one row, counted in the footer, the condition in the status bar.
    grid->setCurrentIndex(grid->model()->index(0, 5));
    dialogs.expect(QStringLiteral("FrmLookFor_GridEh"), [](QWidget* d) {
        auto* f = qobject_cast<TFrmLookFor_GridEh*>(d);
        // 0 is the value of QDialog::Rejected, so a dialog of another type is not accepted.
        if (!f)
            return 0;
        f->FormShow();
        Find<QLineEdit>(f, "EdtString")->setText(QStringLiteral("泰诺林"));
        f->BtnOKClick();
        return int(QDialog::Accepted);
    });
    click(Find<QToolButton>(w, "TBtnLocate"));
    // 泰诺林 is one of the two aliases of 8701, so the filter works on alias rows and not on whole
    // drugs.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(s(grid->FooterText(1)), "1");
    EXPECT_TRUE(Find<QLabel>(w, "StatusBar1")->text().startsWith(QStringLiteral("查询条件为:")));
    EXPECT_TRUE(Find<QLabel>(w, "StatusBar1")->text().contains(QStringLiteral("泰诺林")));

    // The data is copied out while the dialog is open and checked after it has closed. Rejected
    // ends the dialog without accepting it.
    TGridData printed;
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        printed = qobject_cast<TfrmPrintGrid*>(d)->Data();
        return int(QDialog::Rejected);
    });
    click(Find<QToolButton>(w, "BtnPrint"));
    EXPECT_EQ(s(printed.Title), s(Login().HospitalName + QStringLiteral("药品别名信息")));
    // The date is the server's, so a different clock on the client does not matter.
    EXPECT_EQ(s(printed.Footer), s(QStringLiteral("操作员:") + Login().CurEmpName + QStringLiteral("        打印日期：") +
                                    ServerNow().date().toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_EQ(s(printed.PageHead), "第: &[Page] 页");
    EXPECT_EQ(printed.Grid.data(), static_cast<QWidget*>(grid));

    // The grid still shows one row here, so getting the full count back proves that the refresh
    // drops the filter along with its status text.
    click(Find<QToolButton>(w, "BtnRefresh"));
    EXPECT_EQ(grid->model()->rowCount(), all);
    EXPECT_TRUE(Find<QLabel>(w, "StatusBar1")->text().isEmpty());

    dialogs.expect(QStringLiteral("DBgridEhAgentDialog"), [w](QWidget*) {
        auto* agent = w->findChild<TDBgridEhAgent*>();
        QListWidget* chosen = agent->chosenList();
        // Each item is set to selected or not, so that MoveLeft takes only 药品规格 out of the chosen
        // list. Its column, number 4, is then hidden.
        for (int i = 0; i < chosen->count(); ++i)
            chosen->item(i)->setSelected(chosen->item(i)->text() == QStringLiteral("药品规格"));
        agent->MoveLeft();
        return int(QDialog::Accepted);
    });
    click(Find<QToolButton>(w, "BtnSelect"));
    EXPECT_TRUE(grid->isColumnHidden(4));
    // No script is left over, so the filter, print and column dialogs were all opened.
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
