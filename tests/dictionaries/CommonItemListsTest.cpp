// The common treatment-item lists of a doctor and of a department, driven as a user drives
// them: the class tree, ticks in the grid, Save, Select all and Remove all of a class; the
// rows of xt_cyzlxm they leave, other programs' rows untouched; the colours of the rows.
#include "print/TfrmPrintGrid.h"
#include "support/TestText.h"
#include "support/FindWidget.h"
#include "DictionaryFixture.h"
#include "dictionaries/CommonItemLists.h"
#include "core_ui/BaseWindows.h"
#include "print/GridReport.h"
#include "support/TestMainFrame.h"
#include "widgets/GridFilter.h"

#include <QTableView>
#include <QTreeWidget>

namespace {

// The tests act through the window and then check twice: shown reads back what the window
// displays, listOf what xt_cyzlxm holds. Each test starts from an empty xt_cyzlxm and the same
// seven dictionary rows, so row numbers and counts can be written as constants.
class CommonItemListsTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        db.exec(QStringLiteral("delete from xt_cyzlxm"));
        db.exec(QStringLiteral("delete from BM_ZLZD00 where ZLXMID between 95000 and 95099"));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
        // The codes nest by prefix: Z holds ZA and ZB, and ZA holds ZA01 and ZA02. LBBZ00 '0'
        // marks the three class rows, '1' the four items. The two placeholders bind in text order:
        // today becomes the TZRQ00 of 95012, tomorrow the QYRQ00 of 95021.
        db.exec({QStringLiteral("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, SFYXSQ, QYRQ00, TZRQ00) values "
                               "(95000, '诊疗项目', 'Z', '0', 'Y', null, null), "
                               "(95010, '检验类', 'ZA', '0', 'Y', null, null), "
                               "(95011, '血常规', 'ZA01', '1', 'Y', null, null), "
                               "(95012, '尿常规', 'ZA02', '1', 'Y', null, ?), "
                               "(95020, '治疗类', 'ZB', '0', 'Y', null, null), "
                               "(95021, '换药', 'ZB01', '1', 'Y', ?, null), "
                               "(95022, '雾化', 'ZB02', '1', 'N', null, null)"),
                {today, tomorrow}});
        db.commit();
    }
    void chooseClass(CommonItemWindow* w, const QString& code)
    {
        QTreeWidgetItem* node = w->NodeOf(code);
        // A failed ASSERT_NE returns from this helper only, and needs it to be void; the calling
        // test goes on after it.
        ASSERT_NE(node, nullptr) << code.toStdString();
        auto* tree = Find<QTreeWidget>(w, "TrVwZlxmlb");
        // visualItemRect gives viewport coordinates, so the node has to be scrolled into view
        // before its centre can be clicked.
        tree->scrollToItem(node);
        tree->setFocus();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        QCoreApplication::processEvents();
    }
    // The tick becomes a suffix of the name, so one comparison covers order, names and ticks, and
    // filtering on the mark counts the ticked rows.
    QStringList shown(CommonItemWindow* w)
    {
        QStringList rows;
        for (int r = 0; r < w->RowCount(); ++r)
            rows << w->RowName(r) + (w->RowTicked(r) ? QStringLiteral("✓") : QString());
        return rows;
    }
    // Each row reads ZLXMID:ZHXMBZ:CZY000, as in 95012:1:1. A null CZY000 must become an empty
    // string, or the whole concatenation would be null. The condition is pasted into the SQL as it
    // stands, and the fixed order makes the joined text comparable.
    QString listOf(const char* where)
    {
        DbResult r = db.exec(QStringLiteral("select ZLXMID || ':' || ZHXMBZ || ':' || coalesce(CZY000::text, '') from xt_cyzlxm where ") +
                             QLatin1String(where) + QStringLiteral(" order by ZLXMID, ZHXMBZ"));
        QStringList ids;
        while (r.next())
            ids << r.value(0).toString();
        return ids.join(u',');
    }
};

TEST_F(CommonItemListsTest, TheDoctorKeepsAClassOfHisListByTicksAndOtherProgramsRowsStay)
{
    // Doctor 1001 (YSCYBZ '0') has two rows with ZHXMBZ '0' and one with '1', which stands for
    // another program's row. The last row belongs to department 101 (YSCYBZ '1') and reuses item
    // 95012, so a save that ignored the owner would show.
    given(QStringLiteral("insert into xt_cyzlxm (BH0000, YSCYBZ, ZLXMID, CZY000, ZHXMBZ) values "
                         "(1001, '0', 95011, 1001, '0'), (1001, '0', 95021, 1001, '0'), (1001, '0', 95012, 1, '1'), "
                         "(101, '1', 95012, 1001, '0')"));
    auto* w = open<TfrmYs_Szyscyzlxm>();
    EXPECT_EQ(s(w->windowTitle()), "设置医师常用诊疗项目");
    EXPECT_EQ(w->RowCount(), 0) << "empty until a class is chosen";
    // Save with no class chosen has to end without any message box.
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(Find<QTreeWidget>(w, "TrVwZlxmlb")->topLevelItemCount(), 1);
    EXPECT_EQ(w->NodeOf(QStringLiteral("ZA"))->parent(), w->NodeOf(QStringLiteral("Z")));

    chooseClass(w, QStringLiteral("ZA"));
    EXPECT_EQ(shown(w), (QStringList{QStringLiteral("检验类"), QStringLiteral("血常规✓"), QStringLiteral("尿常规✓")}))
        << "尿常规 is on the list by another program's row";
    EXPECT_TRUE(w->RowLook(0).classGround);
    // The stop date itself already counts as invalid: TZRQ00 equals today here, and the row is
    // red.
    EXPECT_TRUE(w->RowLook(2).red) << "stopped today";
    EXPECT_FALSE(w->RowLook(1).red);

    w->SetRowTicked(1, false);
    // This row was ticked on opening only through the row with ZHXMBZ '1'. Saving it ticked adds a
    // '0' row beside that one, while 95011 loses its row.
    w->SetRowTicked(2, true);
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存成功!"));
    EXPECT_EQ(s(listOf("BH0000=1001 and YSCYBZ='0'")), "95012:0:1001,95012:1:1,95021:0:1001")
        << "the class's part replaced by the ticks; 换药 of another class and the other program's row stay";
    EXPECT_EQ(s(listOf("YSCYBZ='1'")), "95012:0:1001");
    EXPECT_FALSE(db.inTransaction());

    // The top class: every item of the dictionary, class rows included.
    chooseClass(w, QStringLiteral("Z"));
    // Three class rows and four items. The rows come in code order, so Z is row 0 and ZB01 is row
    // 5.
    EXPECT_EQ(w->RowCount(), 7);
    // The answer is queued before the click because the question comes up while the click is being
    // handled.
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnQbzj"));
    auto b = boxes.take();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(s(b[0].text), "是否将显示的所有诊疗项目作为常用项目？");
    // Two of the seven, 95012 and 95021, were on the list before; a count of 7 shows that they
    // were not stored twice.
    EXPECT_EQ(count(QStringLiteral("xt_cyzlxm where BH0000=1001 and YSCYBZ='0' and ZHXMBZ='0'")), 7);
    EXPECT_EQ(shown(w).filter(QStringLiteral("✓")).size(), 7);

    chooseClass(w, QStringLiteral("ZB"));
    EXPECT_TRUE(w->RowLook(1).red) << "valid only from tomorrow";
    EXPECT_TRUE(w->RowLook(2).red) << "may not be requested";
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnQbsc"));
    boxes.take();
    // Remove all takes only the rows of the chosen class: 7 less ZB, ZB01 and ZB02 leaves 4.
    EXPECT_EQ(count(QStringLiteral("xt_cyzlxm where BH0000=1001 and YSCYBZ='0' and ZHXMBZ='0'")), 4);
    EXPECT_EQ(shown(w).filter(QStringLiteral("✓")).size(), 0);
    EXPECT_EQ(count(QStringLiteral("xt_cyzlxm where ZHXMBZ='1'")), 1);
}

// The item window's grid tools and hint: the main window's hint tells what the colours
// mean; 过滤 hides the items that fail a condition, 保存 still replaces the class's part by
// every ticked item, hidden ones included; 刷新 only shows every row again (the grid is not
// read again); 打印 prints the rows shown without titles; the navigator moves over them.
TEST_F(CommonItemListsTest, TheGridToolsFilterPrintAndMoveAndTheHintTellsTheColours)
{
    TestMainFrame frame;
    auto* w = open<TfrmYs_Szyscyzlxm>();
    ActivateChildWindow(nullptr);
    // The window is left and entered again, so the hint checked next is the one that activation
    // sets.
    ActivateChildWindow(w);
    EXPECT_EQ(s(frame.StatusPanelText(MainPanel::Hint)), "红色字体表示无效项目,绛兰色背景表示类别");
    auto* grid = Find<QTableView>(w, "DBGridEhZlxm");
    const struct {
        const char* name;
        const char* caption;
    } tools[] = {{"TBtnFilter", "过滤(&F)"}, {"TBtnSelect", "选项(&O)"}, {"TBtnRefresh", "刷新(&R)"}, {"TBtnPrint", "打印(&P)"}};
    for (const auto& t : tools) {
        auto* b = Find<QToolButton>(w, t.name);
        EXPECT_TRUE(b->isVisible()) << t.name;
        EXPECT_EQ(s(b->text()), t.caption);
    }
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnHelp")->isVisible());
    click(Find<QToolButton>(w, "TBtnPrint"));
    EXPECT_EQ(dialogs.shown().size(), 0) << "nothing to print before a class is chosen";

    chooseClass(w, QStringLiteral("ZA"));
    // ShownRows yields numbers of the full list, which RowName and RowTicked expect. Unlike shown,
    // this lambda therefore leaves out rows hidden by the filter.
    const auto names = [w] {
        QStringList out;
        for (int r : w->ShownRows())
            out << w->RowName(r) + (w->RowTicked(r) ? QStringLiteral("✓") : QString());
        return out;
    };
    ASSERT_EQ(names(), (QStringList{QStringLiteral("检验类"), QStringLiteral("血常规"), QStringLiteral("尿常规")}));
    click(Find<QToolButton>(w, "DBNavLast"));
    EXPECT_EQ(s(grid->currentIndex().siblingAtColumn(1).data().toString()), "尿常规");
    click(Find<QToolButton>(w, "DBNavFirst"));
    EXPECT_EQ(s(grid->currentIndex().siblingAtColumn(1).data().toString()), "检验类");

    w->SetRowTicked(0, true);
    grid->setCurrentIndex(grid->model()->index(1, 1));
    // The handler plays the user and must be registered before the click. It runs FormShow, enters
    // the text, presses OK and returns the dialog's result; the 0 for a wrong dialog type equals
    // QDialog::Rejected.
    dialogs.expect(QStringLiteral("FrmLookFor_GridEh"), [](QWidget* d) {
        auto* f = qobject_cast<TFrmLookFor_GridEh*>(d);
        if (!f)
            return 0;
        f->FormShow();
        Find<QLineEdit>(f, "EdtString")->setText(QStringLiteral("常规"));
        f->BtnOKClick();
        return int(QDialog::Accepted);
    });
    click(Find<QToolButton>(w, "TBtnFilter"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("血常规"), QStringLiteral("尿常规")}));
    // The current row was 血常规 before filtering and is now the grid's first row, so one step leads
    // to 尿常规.
    click(Find<QToolButton>(w, "DBNavNext"));
    EXPECT_EQ(s(grid->currentIndex().siblingAtColumn(1).data().toString()), "尿常规");
    // Row numbers here count the full list, not the filtered grid: 1 is still 血常规, although the
    // grid shows it as row 0.
    w->SetRowTicked(1, true);
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存成功!"));
    EXPECT_EQ(s(listOf("BH0000=1001 and YSCYBZ='0'")), "95010:0:1001,95011:0:1001")
        << "检验类, hidden by the filter, keeps its tick";

    TGridData printed;
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        // The data is copied out while the dialog exists; Rejected then ends it without going on
        // to print.
        printed = qobject_cast<TfrmPrintGrid*>(d)->Data();
        return int(QDialog::Rejected);
    });
    click(Find<QToolButton>(w, "TBtnPrint"));
    EXPECT_EQ(printed.Grid.data(), static_cast<QWidget*>(grid));
    EXPECT_TRUE(printed.Title.isEmpty());
    EXPECT_EQ(grid->model()->rowCount(), 2);

    // 刷新: every row again, the ticks as the user left them (nothing read again).
    given(QStringLiteral("delete from xt_cyzlxm"));
    // The table is empty by now, so a fresh read would show no ticks; the two expected below can
    // only come from the window's own rows.
    click(Find<QToolButton>(w, "TBtnRefresh"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("检验类✓"), QStringLiteral("血常规✓"), QStringLiteral("尿常规")}));
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(CommonItemListsTest, TheDepartmentsListIsItsOwnAndTheGridFindsItsClassInTheTree)
{
    auto* w = open<TfrmYs_Szkscyzlxm>();
    auto* grid = Find<QTableView>(w, "DBGridEhZlxm");
    EXPECT_EQ(s(w->windowTitle()), "设置科室常用诊疗项目");
    EXPECT_EQ(grid->model()->columnCount(), 8) << "no hospital column";
    chooseClass(w, QStringLiteral("Z"));
    // Moving in the grid selects the item's deepest class, without reading the grid again.
    grid->setFocus();
    // Row 5 is 换药 with code ZB01. Both Z and ZB are prefixes of it, and the longer one must be
    // selected in the tree.
    grid->setCurrentIndex(grid->model()->index(5, 1));
    EXPECT_EQ(s(w->RowName(5)), "换药");
    EXPECT_EQ(s(w->CurrentNodeCode()), "ZB");
    // Choosing ZB by a click would leave 3 rows; 7 shows that the grid still holds class Z.
    EXPECT_EQ(w->RowCount(), 7);
    w->SetRowTicked(5, true);
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存成功!"));
    // The condition true reads the whole table, so this also proves that nothing else was written.
    EXPECT_EQ(s(listOf("true")), "95021:0:1001");
    // The two columns run together: BH0000 101, the department, and YSCYBZ '1'.
    EXPECT_EQ(s(cell(QStringLiteral("select BH0000 || YSCYBZ from xt_cyzlxm"))), "1011");
}

}  // namespace
