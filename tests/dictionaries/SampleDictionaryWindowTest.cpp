// The specimen window: its own two states, blank rows dropped on save, codes typed by the
// user and refused by the database when taken, deletion in browse stored at once.
#include "support/TestText.h"
#include "support/FindWidget.h"
#include "DictionaryFixture.h"
#include "dictionaries/TfrmBQ_Bbzdwh.h"
#include "widgets/CachedRowsModel.h"

#include <QPushButton>

namespace {

// Drives the specimen window over the table BM_BBZD00 through its grid cells and buttons, then
// compares the grid, the recorded message boxes and the stored rows. Rows are put in with given
// before the window opens or before Refresh is clicked, because the grid shows what it last read.
// State reads "Add" after the Add button and "BROWSE" after a save that succeeds, while a refused
// save leaves it at "Add". Answers to questions are queued before the click that raises them, and
// boxes are inspected afterwards.
class SampleDictionaryWindowTest : public DictionaryFixture {};

// Both saves run in one window, so the row numbers of the second half rely on the first save
// leaving exactly two rows in the grid.
TEST_F(SampleDictionaryWindowTest, BlankRowsAreDroppedAndTakenCodesRefused)
{
    given(QStringLiteral("insert into BM_BBZD00 (BBID00, BBMC00) values ('01', '血清')"));
    auto* w = open<TfrmBQ_Bbzdwh>();
    auto* grid = Find<DictGrid>(w, "DBGrid1");
    auto* save = Find<QPushButton>(w, "BtnSave");
    auto* add = Find<QPushButton>(w, "BtnAdd");
    EXPECT_EQ(s(w->windowTitle()), "标本字典维护");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(w, "BtnDelete")->isEnabled());
    click(add);
    EXPECT_EQ(s(w->State()), "Add");
    EXPECT_FALSE(add->isEnabled());
    // Row 0 is the stored specimen 01, so the row that Add opens is row 1.
    typeCell(grid, 1, 0, QStringLiteral("02"));
    typeCell(grid, 1, 1, QStringLiteral("全血"));
    // A row with a code but no name, and one with a blank code.
    key(grid, Qt::Key_Down);
    typeCell(grid, 2, 0, QStringLiteral("03"));
    key(grid, Qt::Key_Down);
    typeCell(grid, 3, 1, QStringLiteral("尿液"));
    click(save);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(w->State()), "BROWSE");
    // The two are the given 01 and the new 02. Neither 03, which has no name, nor the name typed
    // without a code was stored.
    EXPECT_EQ(count(QStringLiteral("BM_BBZD00")), 2);
    EXPECT_EQ(s(cell(QStringLiteral("select BBMC00 from BM_BBZD00 where BBID00='02'"))), "全血");

    // A code typed twice: the database refuses, nothing of the save is stored.
    click(add);
    // Rows 0 and 1 now hold 01 and 02, so entry starts at row 2. That works because the incomplete
    // rows also left the grid.
    typeCell(grid, 2, 0, QStringLiteral("04"));
    typeCell(grid, 2, 1, QStringLiteral("粪便"));
    key(grid, Qt::Key_Down);
    // 04 is valid by itself and comes before the taken 01. The count staying at 2 therefore shows
    // that a good row is not kept when another row of the same save fails.
    typeCell(grid, 3, 0, QStringLiteral("01"));
    typeCell(grid, 3, 1, QStringLiteral("痰液"));
    click(save);
    const auto detail = boxes.expectDetail(QStringLiteral("存盘时出错!"));
    EXPECT_EQ(s(detail.caption), "出错");
    EXPECT_TRUE(detail.details.contains(QStringLiteral("存盘时出错!")));
    EXPECT_EQ(s(w->State()), "Add") << "still editing";
    EXPECT_EQ(count(QStringLiteral("BM_BBZD00")), 2);
    EXPECT_FALSE(db.inTransaction());
    click(Find<QPushButton>(w, "BtnCancel"));
    // Cancel takes out both typed rows, 04 as well as the refused 01.
    EXPECT_EQ(w->Model()->rowCount(), 2);
}

TEST_F(SampleDictionaryWindowTest, EnterInTheLastColumnReturnsToTheFirstOfTheSameRow)
{
    given(QStringLiteral("insert into BM_BBZD00 (BBID00, BBMC00) values ('01', '血清')"));
    auto* w = open<TfrmBQ_Bbzdwh>();
    auto* grid = Find<DictGrid>(w, "DBGrid1");
    click(Find<QPushButton>(w, "BtnEdit"));
    // Column 2 is the last one and holds BZ0000. Finishing the entry there must neither leave row
    // 0 nor open a row below it.
    typeCell(grid, 0, 2, QStringLiteral("空腹"));
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    EXPECT_EQ(w->Model()->rowCount(), 1) << "no row is added";
    click(Find<QPushButton>(w, "BtnSave"));
    EXPECT_EQ(s(cell(QStringLiteral("select BZ0000 from BM_BBZD00 where BBID00='01'"))), "空腹");
}

TEST_F(SampleDictionaryWindowTest, ATypedValueLongerThanItsColumnIsRefusedAndCleared)
{
    given(QStringLiteral("insert into BM_BBZD00 (BBID00, BBMC00) values ('01', '血清')"));
    auto* w = open<TfrmBQ_Bbzdwh>();
    auto* grid = Find<DictGrid>(w, "DBGrid1");
    click(Find<QPushButton>(w, "BtnAdd"));
    // The code holds five characters: a sixth is not cut off unseen.
    typeCell(grid, 1, 0, QStringLiteral("123456"));
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("标本编号输入有误!"));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentIndex().column(), 0) << "the cursor stays on the refused cell";
    EXPECT_EQ(s(w->Model()->text(1, QStringLiteral("BBID00"))), "") << "the typed text is cleared";
    // Typed again within its width, the entry goes on.
    typeCell(grid, 1, 0, QStringLiteral("12345"));
    // Moving on to column 1 shows that five characters are accepted, so the limit lies exactly
    // between five and six.
    EXPECT_EQ(grid->currentIndex().column(), 1);
    typeCell(grid, 1, 1, QStringLiteral("全血"));
    click(Find<QPushButton>(w, "BtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(cell(QStringLiteral("select BBMC00 from BM_BBZD00 where BBID00='12345'"))), "全血");
}

TEST_F(SampleDictionaryWindowTest, DeletionAsksAndInBrowseIsStoredAtOnce)
{
    auto* w = open<TfrmBQ_Bbzdwh>();
    auto* remove = Find<QPushButton>(w, "BtnDelete");
    // The table is still empty here, so Delete reports an error instead of asking its question.
    click(remove);
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("无记录可删除！"));

    given(QStringLiteral("insert into BM_BBZD00 (BBID00, BBMC00) values ('01', '血清'), ('02', '全血')"));
    click(Find<QPushButton>(w, "BtnRefresh"));
    ASSERT_EQ(w->Model()->rowCount(), 2);
    // Row 1 is specimen 02, so 01 must be the one that survives.
    Find<DictGrid>(w, "DBGrid1")->GoTo(1, 0);
    boxes.answer(IMessageBoxes::Yes);
    click(remove);
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Question, QStringLiteral("真得要删除记录吗?")).caption.toStdString(),
              "确认");
    // The count falls from 2 to 1 although Save was not clicked.
    EXPECT_EQ(count(QStringLiteral("BM_BBZD00")), 1);
    EXPECT_EQ(s(cell(QStringLiteral("select BBID00 from BM_BBZD00"))), "01");
    EXPECT_FALSE(db.inTransaction());

    // While editing, the row only leaves the grid until Save.
    click(Find<QPushButton>(w, "BtnEdit"));
    boxes.answer(IMessageBoxes::Yes);
    click(remove);
    boxes.take();
    EXPECT_EQ(count(QStringLiteral("BM_BBZD00")), 1);
    click(Find<QPushButton>(w, "BtnSave"));
    EXPECT_EQ(count(QStringLiteral("BM_BBZD00")), 0);
}

}  // namespace
