// The window's keys for the page in front, pressed as the doctor does: F1 takes the
// western diagnoses while a record is modified, F4 and F5 the other requests' two grids,
// Alt+R reads the card while its button is enabled; a registration number typed and not
// confirmed is dropped when the focus leaves the edit.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "encounter/EncounterWindows.h"
#include "record/RecordPageSet.h"
#include "requests/RequestPageSet.h"
#include "record/DiagnosisGrids.h"
#include "record/RecordPage.h"
#include "support/FindWidget.h"
#include "requests/OtherItemsPage.h"
#include "widgets/DataGrids.h"
#include "widgets/DictGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

class EncounterKeysTest : public EncounterWindowFixture {
protected:
    void open()
    {
        openWindow({}, false);
        AddRecordSheet(*window);
        AddRequestPages(*window);
        window->show();
        window->activateWindow();
        QCoreApplication::processEvents();
        record = dynamic_cast<RecordPage*>(PartsOf(window).Pages().Page(PageTag::Record));
        other = dynamic_cast<OtherItemsPage*>(PartsOf(window).Pages().Page(PageTag::Other));
        ASSERT_NE(record, nullptr);
        ASSERT_NE(other, nullptr);
    }
    void showSheet(QWidget* sheet)
    {
        QTabBar* bar = Find<QTabWidget>(window, "PgConCF")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Find<QTabWidget>(window, "PgConCF")->indexOf(sheet)).center());
        QCoreApplication::processEvents();
    }
    // A key pressed where the focus is (the window sees it first).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QTest::keyClick(at, key, modifiers);
        QCoreApplication::processEvents();
    }
    QString focused() const
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }

    RecordPage* record = nullptr;
    OtherItemsPage* other = nullptr;
};

TEST_F(EncounterKeysTest, F4AndF5TakeTheOtherRequestsGridsWhileThatPageIsInFrontOrEdited)
{
    open();
    showSheet(record);
    Find<QLineEdit>(window, "EditGHH")->setFocus();
    press(Qt::Key_F4);
    EXPECT_EQ(s(focused()), "EditGHH") << "the record page in front, nothing edited";

    showSheet(other);
    press(Qt::Key_F4);
    EXPECT_EQ(s(focused()), "DBgEHYW");
    press(Qt::Key_F5);
    EXPECT_EQ(s(focused()), "DbgEHYZXXM");

    // The other requests edited while the record page is in front.
    showSheet(record);
    Find<QLineEdit>(window, "EditGHH")->setFocus();
    visit().EditFlagOther = 2;
    press(Qt::Key_F4);
    EXPECT_EQ(s(focused()), "DBgEHYW");
    visit().EditFlagOther = 0;
}

TEST_F(EncounterKeysTest, F1TakesTheWesternDiagnosesOnlyWhileARecordIsModified)
{
    open();
    showSheet(record);
    struct Case {
        int flag;
        const char* focus;
    };
    for (const Case& c : {Case{0, "EditGHH"}, Case{2, "EditGHH"}, Case{1, "DbgridEhXyzd"}}) {
        Find<QLineEdit>(window, "EditGHH")->setFocus();
        visit().EditFlagRecord = c.flag;
        press(Qt::Key_F1);
        EXPECT_EQ(s(focused()), c.focus) << c.flag;
    }
    // Without the first-visit sheet: the follow-up sheet's grid.
    Find<QTabWidget>(record, "PgConBl")->setTabVisible(Find<QTabWidget>(record, "PgConBl")->indexOf(Find<QWidget>(record, "TsCz")), false);
    Find<QLineEdit>(window, "EditGHH")->setFocus();
    press(Qt::Key_F1);
    EXPECT_EQ(s(focused()), "DBGridEhFzxyzd");
    visit().EditFlagRecord = 0;
}

TEST_F(EncounterKeysTest, AltRReadsTheCardOnlyWhileItsButtonIsEnabled)
{
    open();
    EXPECT_TRUE(Find<QPushButton>(window, "BtnYGCF")->shortcut().isEmpty()) << "Alt+R is only the optometry button's hint";
    // A page in edit: reading a card is refused, which shows the read was asked for.
    visit().EditFlagOther = 2;
    window->Button(EncounterCommand::TBtnReadICK)->setEnabled(false);
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(boxes.pending(), 0u);
    window->Button(EncounterCommand::TBtnReadICK)->setEnabled(true);
    press(Qt::Key_R, Qt::AltModifier);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("上一个病人的诊疗没有结束，不能换病人！"));
    visit().EditFlagOther = 0;
}

TEST_F(EncounterKeysTest, ANumberTypedAndNotConfirmedIsDroppedWhenTheFocusLeaves)
{
    open();
    visit().CurGhxx.GHH000 = QStringLiteral("740001");
    visit().CurBrxx.BRBLH0 = QStringLiteral("R7400001");
    Find<QLineEdit>(window, "EditGHH")->setText(QStringLiteral("740001"));
    Find<QLineEdit>(window, "EditGHH")->setEnabled(true);
    Find<QLineEdit>(window, "EditGHH")->setFocus();
    Find<QLineEdit>(window, "EditGHH")->selectAll();
    QTest::keyClicks(Find<QLineEdit>(window, "EditGHH"), QStringLiteral("999"));
    EXPECT_EQ(s(Find<QLineEdit>(window, "EditGHH")->text()), "999");
    press(Qt::Key_Tab);
    EXPECT_NE(s(focused()), "EditGHH");
    EXPECT_EQ(s(Find<QLineEdit>(window, "EditGHH")->text()), "740001");

    Find<QLineEdit>(window, "EditBLH")->setEnabled(true);
    Find<QLineEdit>(window, "EditBLH")->setVisible(true);
    Find<QLineEdit>(window, "EditBLH")->setFocus();
    QTest::keyClicks(Find<QLineEdit>(window, "EditBLH"), QStringLiteral("42"));
    Find<QLineEdit>(window, "EditGHH")->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(s(Find<QLineEdit>(window, "EditBLH")->text()), "R7400001");
}

// The boxes before the two numbers exclude each other: ticking one unticks the other, and
// each number's edit shows only while its box is ticked.
TEST_F(EncounterKeysTest, TheRegistrationAndRecordNumberBoxesExcludeEachOther)
{
    open();
    ASSERT_TRUE(Find<QCheckBox>(window, "ChkGhh")->isChecked());
    ASSERT_FALSE(Find<QCheckBox>(window, "ChkBLH")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(window, "EditGHH")->isVisible());
    EXPECT_TRUE(Find<QLineEdit>(window, "EditBLH")->isVisible()) << "both as laid out until a box is clicked";

    QTest::mouseClick(Find<QCheckBox>(window, "ChkBLH"), Qt::LeftButton);
    EXPECT_TRUE(Find<QCheckBox>(window, "ChkBLH")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(window, "ChkGhh")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(window, "EditBLH")->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(window, "EditGHH")->isVisible());

    QTest::mouseClick(Find<QCheckBox>(window, "ChkGhh"), Qt::LeftButton);
    EXPECT_TRUE(Find<QCheckBox>(window, "ChkGhh")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(window, "ChkBLH")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(window, "EditGHH")->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(window, "EditBLH")->isVisible());

    // Unticking the ticked box ticks the other.
    QTest::mouseClick(Find<QCheckBox>(window, "ChkGhh"), Qt::LeftButton);
    EXPECT_FALSE(Find<QCheckBox>(window, "ChkGhh")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(window, "ChkBLH")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(window, "EditBLH")->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(window, "EditGHH")->isVisible());
}

}  // namespace
