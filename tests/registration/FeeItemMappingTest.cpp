// "挂号费诊疗项目形式维护": the treatment items that stand for a registration category's fee,
// kept row by row: add, choose from the lookups, save, duplicates, delete, leave.
#include "QueueFixture.h"
#include "core_ui/WindowRegistry.h"
#include "registration/FeeItemMappingWindow.h"
#include "registration/RegistrationWindows.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// Fixture for the mapping window: SetUp empties the mapping table and puts in two treatment items
// of its own. Tests hand lookup rows straight to the window with TakeCategory() and TakeItem(),
// which fill the current grid row, press the real buttons, and compare the table through stored().
// The window's mode decides what is possible: adding or editing first, then saving, which returns
// it to browsing.
class FeeItemMappingTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        RegisterRegistrationWindows();
        admin().exec("DELETE FROM BM_GHFXM0");
        // Only the two ids used here are removed; other treatment items in the table are left
        // alone.
        admin().exec("DELETE FROM BM_ZLZD00 WHERE ZLXMID IN (770001, 770002)");
        admin().exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH) VALUES (770001, '普通诊查费', 'ZC01'), "
                     "(770002, '专家诊查费', 'ZC02')");
    }
    void TearDown() override
    {
        // Destroys the window along with its area before its tables are emptied and the base
        // fixture is taken down.
        area.reset();
        admin().exec("DELETE FROM BM_GHFXM0");
        admin().exec("DELETE FROM BM_ZLZD00 WHERE ZLXMID IN (770001, 770002)");
        QueueDb::TearDown();
    }
    // Replaces any earlier area, opens the window by its registered name and lets pending events
    // run, so the tests meet a window that is already shown.
    TfrmYS_GHSFXM* open()
    {
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 600);
        area->show();
        auto* w = qobject_cast<TfrmYS_GHSFXM*>(OpenMdiWindow(area.get(), QStringLiteral("frmYS_GHSFXM")));
        QCoreApplication::processEvents();
        return w;
    }
    // The lookups' rows as they hand them (their field order).
    static QStringList category(int id, const char* name) { return {QString::fromUtf8(name), QString::number(id), "", ""}; }
    // The id comes last here, at index 4, while a category row has it at index 1. The two kinds of
    // row cannot be swapped.
    static QStringList item(int id, const char* name)
    {
        return {QString::fromUtf8(name), QStringLiteral("ZC"), "", "", QString::number(id)};
    }
    // Each row reads category:item:name:in-use flag, sorted by category and item, so the order of
    // saving does not matter. Joining with || gives NULL if any part is NULL, and string_agg skips
    // such a row, so an incomplete row would be missing from the result.
    QString stored()
    {
        const QVariant v = admin().scalar("SELECT string_agg(LBBH00 || ':' || ZLXMID || ':' || ZLXMJC || ':' || SYBZ00, "
                                          "',' ORDER BY LBBH00, ZLXMID) FROM BM_GHFXM0");
        return v.isNull() ? QString() : v.toString();
    }
    std::unique_ptr<QMdiArea> area;
};

// Follows rows through adding, stopping and using again in one window; each part builds on the
// rows saved by the one before.
TEST_F(FeeItemMappingTest, RowsAreAddedFromTheLookupsAndSavedOnce)
{
    TfrmYS_GHSFXM* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString("挂号费诊疗项目形式维护"));
    EXPECT_EQ(w->Panels[0]->text(), QString("记录数:0"));
    EXPECT_EQ(w->Panels[1]->text(), QString("浏览"));
    EXPECT_FALSE(Find<QPushButton>(w, "btnSave")->isEnabled());

    QTest::mouseClick(Find<QPushButton>(w, "btnAdd"), Qt::LeftButton);
    EXPECT_EQ(w->Panels[1]->text(), QString("增加"));
    EXPECT_EQ(w->Panels[2]->text(), QString("CTRL+DEL键，删除当前记录！"));
    // A letter typed in the category column opens its lookup with that letter.
    QTest::keyClick(Find<QTableWidget>(w, "DBGridEh1"), Qt::Key_P);
    EXPECT_TRUE(Find<TInputEditBDE>(w, "EditGHLB")->isVisible());
    EXPECT_EQ(Find<TInputEditBDE>(w, "EditGHLB")->text(), QString("p"));
    w->TakeCategory(category(1, "普通门诊"));
    // Without an item the row cannot be saved.
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("ZLXMJC不能为空!"));
    EXPECT_EQ(Find<QTableWidget>(w, "DBGridEh1")->currentColumn(), 1);
    w->TakeItem(item(770001, "普通诊查费"));
    QTest::keyClick(Find<QTableWidget>(w, "DBGridEh1"), Qt::Key_Down);  // Down on the last row appends one
    ASSERT_EQ(Find<QTableWidget>(w, "DBGridEh1")->rowCount(), 2);
    w->TakeCategory(category(2, "专家门诊"));
    w->TakeItem(item(770002, "专家诊查费"));
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    // The flag was not touched in either row and is stored as 1, in use.
    EXPECT_EQ(stored(), QString("1:770001:普通诊查费:1,2:770002:专家诊查费:1"));
    EXPECT_EQ(w->CurrentMode(), int(TfrmYS_GHSFXM::Browse));
    EXPECT_EQ(w->Panels[0]->text(), QString("记录数:2"));

    // A stopped row is kept and shown; choosing its category again puts it back in use.
    QTest::mouseClick(Find<QPushButton>(w, "btnEdit"), Qt::LeftButton);
    Find<QTableWidget>(w, "DBGridEh1")->setCurrentCell(0, 2);
    // Index 1 is 停用, stored as 0, so the combo's index is not the stored value.
    qobject_cast<QComboBox*>(Find<QTableWidget>(w, "DBGridEh1")->cellWidget(0, 2))->setCurrentIndex(1);
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(stored(), QString("1:770001:普通诊查费:0,2:770002:专家诊查费:1"));
    EXPECT_EQ(qobject_cast<QComboBox*>(Find<QTableWidget>(w, "DBGridEh1")->cellWidget(0, 2))->currentText(), QString("停用"));
    QTest::mouseClick(Find<QPushButton>(w, "btnEdit"), Qt::LeftButton);
    // Only the category is chosen again, with the same value; the flag goes from 0 back to 1
    // without the combo being touched.
    Find<QTableWidget>(w, "DBGridEh1")->setCurrentCell(0, 0);
    w->TakeCategory(category(1, "普通门诊"));
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(stored(), QString("1:770001:普通诊查费:1,2:770002:专家诊查费:1"));
}

// One mapping is already stored. The window adds a new one and then a copy of the stored one, so
// the valid row stands before the duplicate and shows whether a partial save happens.
TEST_F(FeeItemMappingTest, ADuplicateIsDroppedAndTheRestSavedOnTheNextSave)
{
    admin().exec("INSERT INTO BM_GHFXM0 (GHXMID, LBBH00, LBMC00, ZLXMID, ZLXMJC, SYBZ00) VALUES "
                 "(nextval('SQ_BM_GHFXM0_GHXMID'), 1, '普通门诊', 770001, '普通诊查费', '1')");
    TfrmYS_GHSFXM* w = open();
    QTest::mouseClick(Find<QPushButton>(w, "btnAdd"), Qt::LeftButton);
    w->TakeCategory(category(2, "专家门诊"));
    w->TakeItem(item(770002, "专家诊查费"));
    QTest::keyClick(Find<QTableWidget>(w, "DBGridEh1"), Qt::Key_Down);
    w->TakeCategory(category(1, "普通门诊"));
    w->TakeItem(item(770001, "普通诊查费"));
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("含有重复记录,自动删除后保存!"));
    EXPECT_EQ(stored(), QString("1:770001:普通诊查费:1")) << "the save that met the duplicate wrote nothing";
    // Three rows became two: the stored one and the new valid one, which is still unsaved.
    EXPECT_EQ(Find<QTableWidget>(w, "DBGridEh1")->rowCount(), 2);
    // Still adding, so the save button can be pressed again for the remaining row.
    EXPECT_EQ(w->CurrentMode(), int(TfrmYS_GHSFXM::Adding));
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(stored(), QString("1:770001:普通诊查费:1,2:770002:专家诊查费:1"));
}

// Deleting takes effect in the table at once after Yes, with no save. Leaving with an unsaved row
// asks first, and No there means staying in the window.
TEST_F(FeeItemMappingTest, DeleteAsksAndLeavingWithPendingRowsAsks)
{
    admin().exec("INSERT INTO BM_GHFXM0 (GHXMID, LBBH00, LBMC00, ZLXMID, ZLXMJC, SYBZ00) VALUES "
                 "(nextval('SQ_BM_GHFXM0_GHXMID'), 1, '普通门诊', 770001, '普通诊查费', '1')");
    TfrmYS_GHSFXM* w = open();
    Find<QTableWidget>(w, "DBGridEh1")->setCurrentCell(0, 0);
    boxes.answer(IMessageBoxes::No);
    QTest::mouseClick(Find<QPushButton>(w, "btnDelete"), Qt::LeftButton);
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Question, QStringLiteral("真的要删除吗?")).caption, QString("询问"));
    EXPECT_EQ(stored(), QString("1:770001:普通诊查费:1"));
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QPushButton>(w, "btnDelete"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("真的要删除吗?"));
    EXPECT_EQ(stored(), QString());
    EXPECT_EQ(w->Panels[0]->text(), QString("记录数:0"));

    QTest::mouseClick(Find<QPushButton>(w, "btnAdd"), Qt::LeftButton);
    boxes.answer(IMessageBoxes::No);
    // close() returns false when the window refuses to close, so w can still be used below.
    EXPECT_FALSE(w->close());
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("还未保存,您真的要退出吗？"));
    QTest::mouseClick(Find<QPushButton>(w, "btnCancel"), Qt::LeftButton);
    EXPECT_EQ(Find<QTableWidget>(w, "DBGridEh1")->rowCount(), 0) << "cancel drops the pending row";
}

}  // namespace
