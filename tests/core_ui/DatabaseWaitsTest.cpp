// The program's answer to a long wait for the server: the busy cursor and the hint of the
// main window while a statement waits (a row another workstation holds, a long query),
// both gone when the answer comes; and the progress window of a long run of steps, whose
// 取消 ends the run before the next step.
#include "db/DbSession.h"
#include "core_ui/DatabaseWaits.h"
#include "core_ui/LongRun.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"
#include "support/TestMainFrame.h"

#include <QGuiApplication>
#include <QProgressDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A main frame that also notes the cursor at each write to the hint panel.
class CursorFrame : public TestMainFrame {
public:
    void SetStatusPanelText(MainPanel panel, const QString& text) override
    {
        TestMainFrame::SetStatusPanelText(panel, text);
        if (panel == MainPanel::Hint)
            cursors << (QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : -1);
    }
    QList<int> cursors;
};

class DatabaseWaitsTest : public TestEnvironment {
protected:
    void TearDown() override
    {
        DbSession::setWaitWatcher({});
        TestEnvironment::TearDown();
    }
};

TEST_F(DatabaseWaitsTest, ALongWaitShowsTheBusyCursorAndWhatItWaitsForUntilTheAnswer)
{
    CursorFrame frame;
    frame.SetStatusPanelText(MainPanel::Hint, QStringLiteral("Ctrl+Delete删除"));
    frame.writes.clear();
    frame.cursors.clear();
    ShowDatabaseWaits();

    TestSession admin(QStringLiteral("waits_admin"), true);
    admin.exec("CREATE TABLE IF NOT EXISTS t_waits (id int PRIMARY KEY, txt varchar(20))");
    admin.exec("INSERT INTO t_waits VALUES (1, 'a') ON CONFLICT DO NOTHING");
    TestSession holder(QStringLiteral("waits_holder"));
    holder.exec("UPDATE t_waits SET txt = 'held' WHERE id = 1");
    DbConnectParams p = testdb::ownerParams();
    p.lockWaitMs = 1000;
    DbSession waiter(QStringLiteral("waits_waiter"));
    waiter.open(p);
    EXPECT_THROW(waiter.exec("UPDATE t_waits SET txt = 'mine' WHERE id = 1"), DbError);
    holder.rollback();

    EXPECT_EQ(frame.writesTo(MainPanel::Hint), QStringList({DatabaseWaitText(), QStringLiteral("Ctrl+Delete删除")}))
        << "what it waits for, then the hint as it was";
    EXPECT_EQ(frame.cursors, QList<int>({int(Qt::WaitCursor), -1})) << "the busy cursor while it waits, then none";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    frame.writes.clear();
    waiter.exec("SELECT 1");
    EXPECT_TRUE(frame.writes.isEmpty()) << "a quick statement shows nothing";
    admin.exec("DROP TABLE t_waits");
}

// The run stops before the step after 取消; the steps done stay done.
TEST_F(DatabaseWaitsTest, ALongRunStopsBeforeTheStepAfterCancel)
{
    QWidget parent;
    LongRun run(&parent, QStringLiteral("导出病历"), 5);
    ASSERT_NE(run.Dialog(), nullptr);
    EXPECT_EQ(run.Dialog()->labelText(), QStringLiteral("导出病历"));
    int steps = 0;
    while (run.Next()) {
        ++steps;
        if (steps == 2)
            QTimer::singleShot(0, run.Dialog(), &QProgressDialog::cancel);  // the user presses 取消
    }
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(run.Cancelled());
    EXPECT_EQ(run.Done(), 2);
    EXPECT_FALSE(run.Next()) << "stopped stays stopped";
}

}  // namespace
