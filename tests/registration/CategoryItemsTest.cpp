// "挂号带出诊疗项目对应" driven as the administrator drives it: lines added through the
// category and item lookups in the grid, the checks of the save, a line stopped leaving the
// list, a repeated line refused, deleting and leaving with unsaved lines.
#include "QueueFixture.h"
#include "core_ui/WindowRegistry.h"
#include "registration/RegistrationWindows.h"
#include "registration/TfrmYS_GHXMDY.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// Each test starts with no category lines stored. The grid is worked by keys and clicks, and
// stored() then shows what reached the table, which can differ from the grid while lines are
// unsaved.
class CategoryItemsTest : public QueueDb {
protected:
    static void SetUpTestSuite()
    {
        QueueDb::SetUpTestSuite();
        // The lookups are searched by typed letters. With these codes p leads to 普通门诊 and z to
        // 专家门诊, which the tests rely on when they take the first row.
        admin().exec("UPDATE BM_GHLBB0 SET PY0000 = CASE LBBH00 WHEN 1 THEN 'ptmz' ELSE 'zjmz' END");
        admin().exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, PYSM00, WBSM00) VALUES "
                     "(9101, '心电图', 'XDT1', 'xdt', 'nje'), (9102, '血常规', 'XCG1', 'bcg', 'tip') "
                     "ON CONFLICT DO NOTHING");
    }
    void SetUp() override
    {
        QueueDb::SetUp();
        admin().exec("DELETE FROM BM_GHXMDY");
        RegisterRegistrationWindows();
        area = std::make_unique<QMdiArea>();
        area->resize(1200, 700);
        area->show();
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave a window with unsaved lines, and closing
        // such a window asks a question. Cancelling first ends the editing before the area is
        // destroyed.
        for (QMdiSubWindow* s : area->subWindowList())
            if (auto* w = qobject_cast<TfrmYS_GHXMDY*>(s->widget()); w && w->EditMode() != 0)
                w->CancelClick();
        area.reset();
        QueueDb::TearDown();
    }
    void addLine(int category, const char* name, qint64 item, const char* itemName, const char* use)
    {
        admin().exec({"INSERT INTO BM_GHXMDY (XMDYID, LBBH00, LBMC00, ZLXMID, ZLXMJC, SYBZ00) "
                     "VALUES (nextval('SQ_BM_GHXMDY_XMDYID'), ?, ?, ?, ?, ?)",
                     {category, QString::fromUtf8(name), item, QString::fromUtf8(itemName), QString::fromLatin1(use)}});
    }
    TfrmYS_GHXMDY* open()
    {
        auto* w = qobject_cast<TfrmYS_GHXMDY*>(OpenMdiWindow(area.get(), QStringLiteral("frmYS_GHXMDY")));
        QCoreApplication::processEvents();
        if (w) {
            // pick() depends on keyboard focus, which a window that is not active does not get.
            // The check is not fatal because ASSERT cannot be used in a function that returns a
            // value.
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        }
        return w;
    }
    // Types the key into the grid's cell and takes the lookup's first row with Enter.
    static void pick(TfrmYS_GHXMDY* w, TInputEditBDE* lookup, int row, int column, char key)
    {
        Find<QTableWidget>(w, "grid")->setFocus();
        Find<QTableWidget>(w, "grid")->setCurrentCell(row, column);
        // The press goes to the grid, but it may open the lookup and move the focus there. The
        // release is therefore sent to whichever widget has the focus by then.
        QTest::keyPress(Find<QTableWidget>(w, "grid"), key);
        QTest::keyRelease(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
        // If the lookup is open but its list is not, the release did not trigger the search, so it
        // is repeated on the lookup itself.
        if (lookup->isVisible() && !lookup->hintWindow()->isVisible()) {
            QTest::keyRelease(lookup, key);
            QCoreApplication::processEvents();
        }
        // A failure here leaves pick() alone; the calling test goes on and fails at its next
        // checks.
        ASSERT_TRUE(lookup->hintWindow()->isVisible());
        QTest::keyClick(lookup->hintWindow()->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Reads the table and not the grid, so stopped lines are included. A line reads like
    // 普通门诊/血常规/1, and the order by XMDYID is the order of insertion.
    QStringList stored()
    {
        QStringList rows;
        auto q = admin().exec("SELECT LBMC00, ZLXMJC, SYBZ00 FROM BM_GHXMDY ORDER BY XMDYID");
        while (q.next())
            rows << q.value(0).toString().trimmed() + "/" + q.value(1).toString().trimmed() + "/" +
                        q.value(2).toString().trimmed();
        return rows;
    }

    std::unique_ptr<QMdiArea> area;
};

TEST_F(CategoryItemsTest, LinesAddedThroughTheLookupsAreSavedAndAStoppedOneLeavesTheList)
{
    addLine(1, "普通门诊", 9102, "血常规", "1");
    addLine(2, "专家门诊", 9102, "血常规", "0");  // stopped: not listed
    TfrmYS_GHXMDY* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString("挂号带出诊疗项目对应"));
    // Two lines are stored but one is stopped, so the count is that of the list.
    EXPECT_EQ(Find<QLabel>(w, "SB1")->text(), QString("记录数:1"));
    EXPECT_EQ(Find<QLabel>(w, "SB2")->text(), QString("浏览"));
    EXPECT_FALSE(Find<QPushButton>(w, "btnSave")->isEnabled());

    QTest::mouseClick(Find<QPushButton>(w, "btnAdd"), Qt::LeftButton);
    EXPECT_EQ(Find<QLabel>(w, "SB2")->text(), QString("增加"));
    EXPECT_EQ(Find<QLabel>(w, "SB3")->text(), QString("CTRL+DEL键，删除当前记录！"));
    EXPECT_FALSE(Find<QPushButton>(w, "btnAdd")->isEnabled());
    ASSERT_EQ(Find<QTableWidget>(w, "grid")->rowCount(), 2);
    pick(w, Find<TInputEditBDE>(w, "edtLB"), 1, 0, 'z');
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->item(1, 0)->text(), QString("专家门诊"));
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->currentColumn(), 1);
    // A category with no item yet: the save names the missing column and writes nothing.
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "诊疗项目不能为空!");
    // The refused save puts the cursor on the empty item cell, row 1 and column 1, where the next
    // pick continues.
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->currentRow(), 1);
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->currentColumn(), 1);
    EXPECT_EQ(stored().size(), 2);

    pick(w, Find<TInputEditBDE>(w, "edtXM"), 1, 1, 'x');
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->item(1, 1)->text(), QString("心电图"));
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->currentColumn(), 2);
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(Find<QLabel>(w, "SB2")->text(), QString("浏览"));
    // The use flag of the new line was not touched, so the 1 is its default. The stopped line is
    // still stored between the other two; the list below counts 2 of these 3.
    EXPECT_EQ(stored(), (QStringList{"普通门诊/血常规/1", "专家门诊/血常规/0", "专家门诊/心电图/1"}));
    EXPECT_EQ(Find<QLabel>(w, "SB1")->text(), QString("记录数:2"));
    EXPECT_FALSE(db.inTransaction());

    // Stopping the first line: it leaves the list at the refresh of the save.
    Find<QTableWidget>(w, "grid")->setCurrentCell(0, 0);
    QTest::mouseClick(Find<QPushButton>(w, "btnModify"), Qt::LeftButton);
    // The use column has a combo box as its cell widget while the line is edited, so it is fetched
    // after the click on btnModify.
    auto* use = qobject_cast<QComboBox*>(Find<QTableWidget>(w, "grid")->cellWidget(0, 2));
    ASSERT_NE(use, nullptr);
    use->setCurrentText("停用");
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(stored().first(), QString("普通门诊/血常规/0"));
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->rowCount(), 1);
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->item(0, 1)->text(), QString("心电图"));
}

// Row 1 repeats the stored pair of category 1 and item 9101, row 2 is new. The first save drops
// row 1 with a warning and writes nothing, so the table keeps its one line and the window stays in
// adding mode. Row 2 moves up to index 1 and is written by the second save.
TEST_F(CategoryItemsTest, ARepeatedLineIsRefusedAndTheOthersWaitForTheNextSave)
{
    addLine(1, "普通门诊", 9101, "心电图", "1");
    TfrmYS_GHXMDY* w = open();
    QTest::mouseClick(Find<QPushButton>(w, "btnAdd"), Qt::LeftButton);
    pick(w, Find<TInputEditBDE>(w, "edtLB"), 1, 0, 'p');
    pick(w, Find<TInputEditBDE>(w, "edtXM"), 1, 1, 'x');  // 普通门诊 brings 心电图 already
    // The item pick left the cursor in column 2. The first Return moves on to the remark, the
    // second past it.
    QTest::keyClick(Find<QTableWidget>(w, "grid"), Qt::Key_Return);
    QTest::keyClick(Find<QTableWidget>(w, "grid"), Qt::Key_Return);  // past the remark: a new line
    ASSERT_EQ(Find<QTableWidget>(w, "grid")->rowCount(), 3);
    pick(w, Find<TInputEditBDE>(w, "edtLB"), 2, 0, 'z');
    pick(w, Find<TInputEditBDE>(w, "edtXM"), 2, 1, 'x');
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "含有重复记录,自动删除后保存!");
    EXPECT_EQ(stored(), QStringList{"普通门诊/心电图/1"});
    EXPECT_EQ(w->EditMode(), 1);
    ASSERT_EQ(Find<QTableWidget>(w, "grid")->rowCount(), 2);
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->item(1, 0)->text(), QString("专家门诊"));
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(stored(), (QStringList{"普通门诊/心电图/1", "专家门诊/心电图/1"}));
}

TEST_F(CategoryItemsTest, DeletingAsksAndLeavingUnsavedLinesAsks)
{
    addLine(1, "普通门诊", 9101, "心电图", "1");
    addLine(2, "专家门诊", 9101, "心电图", "1");
    TfrmYS_GHXMDY* w = open();
    Find<QTableWidget>(w, "grid")->setCurrentCell(0, 0);
    boxes.answer(IMessageBoxes::No);
    QTest::mouseClick(Find<QPushButton>(w, "btnDelete"), Qt::LeftButton);
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Question, "真的要删除吗?").caption, "询问");
    EXPECT_EQ(stored().size(), 2);
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QPushButton>(w, "btnDelete"), Qt::LeftButton);
    // Empties the recorded boxes, so that the expectOne further down sees its own question alone.
    boxes.take();
    EXPECT_EQ(stored(), QStringList{"专家门诊/心电图/1"});
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->rowCount(), 1);

    // Ctrl+Del removes a line from the unsaved ones; leaving asks first.
    QTest::mouseClick(Find<QPushButton>(w, "btnModify"), Qt::LeftButton);
    Find<QTableWidget>(w, "grid")->setFocus();
    Find<QTableWidget>(w, "grid")->setCurrentCell(0, 3);
    QTest::keyClick(Find<QTableWidget>(w, "grid"), Qt::Key_Delete, Qt::ControlModifier);
    // The grid is empty now, but the line is still stored. Cancel brings it back below, which
    // shows that Ctrl+Del changes the unsaved view and not the table.
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->rowCount(), 0);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    boxes.answer(IMessageBoxes::No);
    // The subwindow is closed, not the form inside it, because the question has to hold back the
    // whole MDI window.
    sub->close();
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Question, "还未保存,您真的要退出吗？").caption, "询问");
    EXPECT_TRUE(sub->isVisible());
    QTest::mouseClick(Find<QPushButton>(w, "btnCancel"), Qt::LeftButton);
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->rowCount(), 1);
    EXPECT_EQ(stored(), QStringList{"专家门诊/心电图/1"});
}

}  // namespace
