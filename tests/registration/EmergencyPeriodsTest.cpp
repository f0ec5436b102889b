// "急诊挂号时间维护": the emergency registration periods kept in YS_JZSJB0, added, checked,
// saved, deleted and left with unsaved changes, driven as the user does.
#include "QueueFixture.h"
#include "core_ui/WindowRegistry.h"
#include "registration/EmergencyPeriodsWindow.h"
#include "registration/RegistrationWindows.h"
#include "support/FindWidget.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// Fixture for the window tests: SetUp clears the table, openWindow() hosts the window in an MDI
// area, type() fills grid cells and rows() reads the stored result back through the admin
// connection. Message boxes are scripted through boxes: an answer is queued before the action that
// raises the question, and the boxes shown are checked afterwards.
class EmergencyPeriodsTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        // Both tests address grid row 0 and compare the whole table as one string, so a leftover
        // period would break them.
        admin().exec("DELETE FROM YS_JZSJB0");
        RegisterRegistrationWindows();
    }
    // Opens the window by its registered name, so SetUp must have registered the windows first.
    // The cast gives null if nothing, or another type, was opened.
    TfrmYS_JZGHSJ* openWindow()
    {
        area = std::make_unique<QMdiArea>();
        area->resize(1200, 700);
        area->show();
        auto* w = qobject_cast<TfrmYS_JZGHSJ*>(OpenMdiWindow(area.get(), QStringLiteral("frmYS_JZGHSJ")));
        QCoreApplication::processEvents();
        return w;
    }
    // Sets the cell's text directly instead of sending keys. The cell must already have an item;
    // columns 2 and 3 are set through their combo boxes instead.
    static void type(TfrmYS_JZGHSJ* w, int row, int col, const QString& text)
    {
        Find<QTableWidget>(w, "DBGridEh1")->item(row, col)->setText(text);
    }
    // One string for the whole table: fields joined by '|', rows by ';' in ID0000 order. concat_ws
    // leaves out a NULL field together with its separator, so a row with one NULL shows seven
    // fields instead of eight. An empty table gives NULL, which toString() turns into an empty
    // string.
    QString rows()
    {
        return admin()
            .scalar("SELECT string_agg(concat_ws('|', RQKS00, RQJZ00, XQKS00, XQJZ00, SJKS00, SJJZ00, SFQTJZ, SFYX00), "
                    "';' ORDER BY ID0000) FROM YS_JZSJB0")
            .toString();
    }

    std::unique_ptr<QMdiArea> area;
};

TEST_F(EmergencyPeriodsTest, ANewPeriodIsCheckedThenSavedWithTheFlagsDefaults)
{
    TfrmYS_JZGHSJ* w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString("急诊挂号时间维护"));
    EXPECT_FALSE(Find<QPushButton>(w, "btnSave")->isEnabled());
    QTest::mouseClick(Find<QPushButton>(w, "btnAdd"), Qt::LeftButton);
    EXPECT_EQ(w->Mode(), QString("Add"));
    EXPECT_FALSE(Find<QPushButton>(w, "btnAdd")->isEnabled());

    // Refusals in order, each focusing its column; nothing is written.
    const struct {
        int column;
        const char* text;
        const char* refusal;
    } faults[] = {
        {0, "2024.13.01", "输入开始日期有误"},
        {1, "2024.02.30", "输入截至日期有误"},
        {4, "25:00:00", "输入开始时间有误"},
        {5, "18:61:00", "输入截至时间有误"},
    };
    // One fault at a time: the cell is blanked again at the end of each round, so the next save
    // can only complain about its own column. It also shows that a blank cell in an earlier column
    // is not reported ahead of the fault.
    for (const auto& f : faults) {
        type(w, 0, f.column, QString::fromLatin1(f.text));
        QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Error, QString::fromUtf8(f.refusal));
        EXPECT_EQ(Find<QTableWidget>(w, "DBGridEh1")->currentColumn(), f.column);
        type(w, 0, f.column, QString());
    }
    EXPECT_EQ(rows(), QString());

    type(w, 0, 0, "2024.01.01");
    type(w, 0, 1, "2024.12.31");
    // These two columns hold combo boxes; indexes 6 and 7 are stored as the values 6 and 7.
    static_cast<QComboBox*>(Find<QTableWidget>(w, "DBGridEh1")->cellWidget(0, 2))->setCurrentIndex(6);
    static_cast<QComboBox*>(Find<QTableWidget>(w, "DBGridEh1")->cellWidget(0, 3))->setCurrentIndex(7);
    type(w, 0, 4, "18:00:00");
    type(w, 0, 5, "23:59:59");
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(w->Mode(), QString("BROWSE"));
    // The dots of the typed dates are dropped on storing: 2024.01.01 becomes 20240101, and the
    // grid shows the dotted form again.
    EXPECT_EQ(rows().toStdString(), "20240101|20241231|6|7|18:00:00|23:59:59|N|Y") << "flags left alone take N and Y";
    EXPECT_EQ(Find<QTableWidget>(w, "DBGridEh1")->item(0, 0)->text(), QString("2024.01.01"));

    // Edited: the whole day ticked, the validity unticked.
    QTest::mouseClick(Find<QPushButton>(w, "btnEdit"), Qt::LeftButton);
    Find<QTableWidget>(w, "DBGridEh1")->item(0, 6)->setCheckState(Qt::Checked);
    Find<QTableWidget>(w, "DBGridEh1")->item(0, 7)->setCheckState(Qt::Unchecked);
    type(w, 0, 4, "");
    QTest::mouseClick(Find<QPushButton>(w, "btnSave"), Qt::LeftButton);
    // Seven fields remain because the start time is now NULL and concat_ws skips it; 23:59:59 is
    // the end time.
    EXPECT_EQ(rows().toStdString(), "20240101|20241231|6|7|23:59:59|Y|N") << "an emptied time is stored empty";

    // Deleted at once in browse mode after the question.
    boxes.answer(IMessageBoxes::Yes);
    Find<QTableWidget>(w, "DBGridEh1")->setCurrentCell(0, 0);
    QTest::mouseClick(Find<QPushButton>(w, "btnDelete"), Qt::LeftButton);
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Question, QStringLiteral("真得要删除记录吗?")).caption, "确认");
    EXPECT_EQ(rows(), QString());
    // With the grid empty the error comes without a question, so no answer is queued.
    QTest::mouseClick(Find<QPushButton>(w, "btnDelete"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("无记录可删除！"));
}

// Yes to the question starts a save, and that save is refused, so two boxes appear in one close:
// first the question, then the refusal. The close is ignored and the row stays pending, which is
// why the second close asks again.
TEST_F(EmergencyPeriodsTest, ClosingWithAnInvalidUnsavedRowKeepsTheWindow)
{
    TfrmYS_JZGHSJ* w = openWindow();
    QTest::mouseClick(Find<QPushButton>(w, "btnAdd"), Qt::LeftButton);
    type(w, 0, 4, "25:00:00");
    boxes.answer(IMessageBoxes::Yes);
    area->closeAllSubWindows();
    QCoreApplication::processEvents();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QString("记录未保存，要保存吗?"));
    EXPECT_EQ(shown[1].text, QString("输入开始时间有误"));
    EXPECT_EQ(area->subWindowList().size(), 1) << "the failed save keeps the window";

    // No drops the changes and closes.
    boxes.answer(IMessageBoxes::No);
    area->closeAllSubWindows();
    QCoreApplication::processEvents();
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("记录未保存，要保存吗?"));
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(rows(), QString());
}

}  // namespace
