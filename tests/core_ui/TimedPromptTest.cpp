/*
 * Shows timed prompts over a real main window and fires their timers by hand through ticks, so
 * that no test waits for real seconds. A prompt opens with a bare caption, each tick then writes
 * the seconds left into it, and the tick that writes 0 also hides it. The fixture puts the real
 * message boxes in place of the scripted ones for the length of a test. A prompt with a main
 * window stays as its hidden child until that window goes, while one without a window is freed
 * once its countdown ends.
 */
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "core_ui/QtMessageBoxes.h"
#include "core_ui/TimedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestMainFrame.h"

#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTextEdit>
#include <QtTest>
#include <gtest/gtest.h>

namespace {

// The prompts of the program's own boxes (QtMessageBoxes), not the scripted ones.
class TimedPromptTest : public TestEnvironment {
protected:
    // The real boxes go in after the base set-up, so that they are the ones in force during the
    // test. The window gets a fixed place and must be exposed first, because prompts are
    // positioned against it.
    void SetUp() override
    {
        TestEnvironment::SetUp();
        main.setGeometry(100, 80, 800, 600);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        SetMessageBoxes(&qt);
    }
    // qt is a member of this fixture and is destroyed with it, so it must not stay installed after
    // the test.
    void TearDown() override
    {
        TestEnvironment::TearDown();
        SetMessageBoxes(&boxes);
    }
    // Hidden prompts are found too, since they remain children of the window.
    QList<TFrmMsgBox*> prompts() const { return main.findChildren<TFrmMsgBox*>(); }

    QtMessageBoxes qt;
    // The main window the card messages of mode 2 prompt on.
    TestMainFrame frame;
    // Members are initialised in the order they are declared, so this reference has to come after
    // frame.
    QWidget& main = frame.window;
};

TEST_F(TimedPromptTest, CountsDownOneCaptionPerTickAndHidesAtZero)
{
    // Less than one second counts as one. A prompt of n seconds takes n + 1 ticks: 3 gives the
    // captions 3, 2, 1 and 0.
    const struct {
        int seconds;
        std::vector<const char*> captions;  // one per tick; the prompt hides on the last
    } cases[] = {
        {0, {"友情提示 1 秒", "友情提示 0 秒"}},
        {-4, {"友情提示 1 秒", "友情提示 0 秒"}},
        {1, {"友情提示 1 秒", "友情提示 0 秒"}},
        {3, {"友情提示 3 秒", "友情提示 2 秒", "友情提示 1 秒", "友情提示 0 秒"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        ShowTimedPrompt(&main, "读卡成功", "0", c.seconds);
        ASSERT_FALSE(prompts().isEmpty());
        // Prompts of earlier cases are still in the list, so the newest is the last. QPointer
        // turns null if the prompt is deleted, which the check after the countdown relies on.
        QPointer<TFrmMsgBox> p = prompts().last();
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->windowTitle(), "友情提示 ");
        EXPECT_EQ(p->mmo1->toPlainText(), "读卡成功");
        EXPECT_EQ(p->tmr1->interval(), 1000);
        for (const char* caption : c.captions) {
            EXPECT_TRUE(p->isVisible()) << "closed before " << caption;
            EXPECT_EQ(ticks.fire(), 1);
            EXPECT_EQ(p->windowTitle().toStdString(), caption);
        }
        EXPECT_FALSE(p->isVisible());
        EXPECT_FALSE(p->tmr1->isActive());
        EXPECT_EQ(ticks.fire(), 0) << "a closed prompt ticks no more";
        ASSERT_FALSE(p.isNull()) << "hidden, not freed";
        EXPECT_EQ(p->parent(), &main);
    }
    EXPECT_EQ(prompts().size(), 4) << "each prompt is a new one";
}

TEST_F(TimedPromptTest, EmptyTextShowsNothing)
{
    ShowTimedPrompt(&main, "", "1", 5);
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(ShowTimedPromptWindow(&main, "", "1", 5), nullptr);
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(TimedPromptTest, PositionOneIsTheBottomRightCornerOtherwiseCentred)
{
    // Taken in screen coordinates, because the frame geometry of a top-level prompt is given in
    // them too.
    const QRect area(main.mapToGlobal(QPoint(0, 0)), main.size());
    for (const char* position : {"1", "0", "", "2"}) {
        TFrmMsgBox* p = ShowTimedPromptWindow(&main, "请插卡", position, 2);
        ASSERT_NE(p, nullptr);
        const QRect g = p->frameGeometry();
        if (QString(position) == "1") {
            EXPECT_EQ(g.right(), area.right()) << position;
            EXPECT_EQ(g.bottom(), area.bottom()) << position;
        } else {
            // Halving odd sizes in whole pixels can move a centre by one.
            EXPECT_LE(std::abs(g.center().x() - area.center().x()), 1) << position;
            EXPECT_LE(std::abs(g.center().y() - area.center().y()), 1) << position;
        }
    }
}

TEST_F(TimedPromptTest, ClosingByHandStopsTheCountdown)
{
    TFrmMsgBox* p = ShowTimedPromptWindow(&main, "读卡成功", "0", 5);
    // The first tick shows the full 5 and not 4; after closing, the caption must stay at that.
    ticks.fire();
    EXPECT_EQ(p->windowTitle(), "友情提示 5 秒");
    p->close();
    EXPECT_FALSE(p->tmr1->isActive());
    EXPECT_EQ(ticks.fire(), 0);
    EXPECT_EQ(p->windowTitle(), "友情提示 5 秒");
}

TEST_F(TimedPromptTest, PromptsGoWithTheMainWindowOrWithoutOneFreeThemselves)
{
    QPointer<TFrmMsgBox> owned;
    {
        QMainWindow other;
        owned = ShowTimedPromptWindow(&other, "读卡成功", "0", 1);
        // One second needs two ticks, captions 1 and 0, after which the prompt is hidden but still
        // owned by its window.
        ticks.fire();
        ticks.fire();
        EXPECT_FALSE(owned.isNull());
    }
    EXPECT_TRUE(owned.isNull()) << "freed with its main window";

    QPointer<TFrmMsgBox> loose = ShowTimedPromptWindow(nullptr, "读卡成功", "0", 0);
    ASSERT_FALSE(loose.isNull());
    EXPECT_TRUE(loose->isVisible());
    ticks.fire();
    ticks.fire();
    // A deferred delete waits for the event loop, which does not run here, so it is delivered by
    // hand. Zero seconds count as one, so the two ticks above have ended the countdown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(loose.isNull());
}

TEST_F(TimedPromptTest, CardMessageModeTwoPromptsOnTheMainWindow)
{
    {
        // The settings must be on disk before the message is shown; the inner block closes the
        // file. CWXSSJ=3 sets the three seconds counted below.
        QFile ini(dir.filePath("Login.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[ICK]\r\nCWXSFS=2\r\nCWXSSJ=3\r\n");
    }
    ShowCardMessage("卡片已过期", "2");
    ASSERT_EQ(prompts().size(), 1);
    TFrmMsgBox* p = prompts().first();
    EXPECT_EQ(p->mmo1->toPlainText(), "卡片已过期");
    int shownTicks = 0;
    // The limit of ten makes a prompt that does not hide fail the count instead of looping for
    // ever.
    while (p->isVisible() && shownTicks < 10) {
        ticks.fire();
        ++shownTicks;
    }
    EXPECT_EQ(shownTicks, 4) << "three seconds and the closing tick";
}

}  // namespace
