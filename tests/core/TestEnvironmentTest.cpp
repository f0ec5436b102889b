// The one test environment checks what a test leaves behind: work open on the working
// connection fails the test, and so does a handler that returns to the event loop with
// its work open (the report of core/OpenWorkWatch.h).
#include "db/OpenWorkWatch.h"
#include "db/UnitOfWork.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include "core_ui/ModalDialogs.h"
#include "login/MessageBoxes.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Lets the event loop go idle once, as it does when a handler has returned and the
// program waits for the user.
void returnToTheEventLoop()
{
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
}

class TestEnvironmentTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        rows.exec("CREATE TABLE IF NOT EXISTS t_env_rows (id int PRIMARY KEY)");
        rows.exec("TRUNCATE t_env_rows");
    }
    int committedRows() { return rows.scalar("SELECT count(*) FROM t_env_rows").toInt(); }
    TestSession rows{"env_rows", true};
};

TEST_F(TestEnvironmentTest, ATransactionLeftOpenFailsTheTestAndIsRolledBack)
{
    his.exec("INSERT INTO t_env_rows VALUES (1)");
    ASSERT_TRUE(his.inTransaction());
    EXPECT_NONFATAL_FAILURE(CheckNoOpenWork(), "the test left the working connection His_DB inside a transaction");
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(committedRows(), 0);
    CheckNoOpenWork();  // nothing left: no failure
}

TEST_F(TestEnvironmentTest, AUnitOfWorkLeftOpenFailsTheTest)
{
    {
        UnitOfWork uow(his);
        his.exec("INSERT INTO t_env_rows VALUES (2)");
        EXPECT_NONFATAL_FAILURE(CheckNoOpenWork(), "the test left 1 unit(s) of work open on His_DB");
        EXPECT_TRUE(uow.isOpen()) << "only the unit's own scope ends it";
    }
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(committedRows(), 0);
}

TEST_F(TestEnvironmentTest, ReturningToTheLoopWithWorkOpenIsReportedOncePerUserAction)
{
    returnToTheEventLoop();  // nothing open: nothing reported

    his.exec("INSERT INTO t_env_rows VALUES (3)");
    EXPECT_NONFATAL_FAILURE(returnToTheEventLoop(), "open work left behind: the working connection His_DB");
    returnToTheEventLoop();  // the program only waits on: not reported again
    QLineEdit edit;
    QTest::keyClick(&edit, Qt::Key_A);  // the user acts and the work is still open
    EXPECT_NONFATAL_FAILURE(returnToTheEventLoop(), "is inside a transaction");
    his.rollback();
    returnToTheEventLoop();

    // A question asked in the middle of a save waits with the work open: allowed.
    his.exec("INSERT INTO t_env_rows VALUES (4)");
    {
        const HandlerWait asking;
        returnToTheEventLoop();
    }
    EXPECT_NONFATAL_FAILURE(returnToTheEventLoop(), "is inside a transaction");
    his.rollback();
    returnToTheEventLoop();

    {
        UnitOfWork uow(his);
        EXPECT_NONFATAL_FAILURE(returnToTheEventLoop(), "holds an open unit of work");
    }
    EXPECT_EQ(committedRows(), 0);
}

TEST_F(TestEnvironmentTest, ABoxOrDialogShownWithWorkOpenIsReported)
{
    // Each wait the user may meet, asked once with a unit open, once inside a bare
    // transaction, and once with the work ended: only the last passes unreported.
    const struct {
        const char* name;
        std::function<void()> show;
    } waits[] = {
        {"warning", [this] { ShowWarning(QStringLiteral("仍有记录")); boxes.take(); }},
        {"question", [this] { boxes.answer(IMessageBoxes::Yes); ShowYesNo(QStringLiteral("是否继续?")); boxes.take(); }},
        {"detail box", [this] { ShowDetailMessage({}, QStringLiteral("保存失败")); boxes.take(); }},
        {"modal dialog", [this] {
             dialogs.expect(QStringLiteral("dlgAsked"), int(QDialog::Accepted));
             QDialog d;
             d.setObjectName(QStringLiteral("dlgAsked"));
             RunModal(&d);
         }},
    };
    for (const auto& w : waits) {
        SCOPED_TRACE(w.name);
        {
            UnitOfWork uow(his);
            his.exec("INSERT INTO t_env_rows VALUES (5)");
            EXPECT_NONFATAL_FAILURE(w.show(), "a box waits for the user while the working connection His_DB holds an open unit of work");
        }
        his.exec("INSERT INTO t_env_rows VALUES (6)");
        EXPECT_NONFATAL_FAILURE(w.show(), "is inside a transaction");
        his.rollback();
        w.show();  // nothing open: nothing reported
    }
    // A connection a window watches of its own counts as well.
    TestSession own("own_work");
    {
        const WatchedSession watched(own);
        own.exec("INSERT INTO t_env_rows VALUES (7)");
        EXPECT_NONFATAL_FAILURE(waits[0].show(), "own_work is inside a transaction");
        own.rollback();
    }
    own.exec("INSERT INTO t_env_rows VALUES (8)");
    waits[0].show();  // no longer watched: a test's other workstation, not the program
    own.rollback();
    EXPECT_EQ(committedRows(), 0);
}

// A test of this executable run on its own in a child process: its exit code and output.
struct ChildRun {
    int exitCode = -1;
    QString output;
};
ChildRun runChildTest(const QString& name)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=TestEnvironmentHelper.") + name,
             QStringLiteral("--gtest_also_run_disabled_tests")});
    ChildRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

TEST_F(TestEnvironmentTest, ATestThatLeavesWorkOpenFails)
{
    const struct {
        const char* test;
        const char* failure;
    } cases[] = {
        {"DISABLED_LeavesATransactionOpen", "the test left the working connection His_DB inside a transaction"},
        {"DISABLED_ReturnsToTheLoopWithWorkOpen", "open work left behind: the working connection His_DB"},
        {"DISABLED_AsksWithWorkOpen", "a box waits for the user while the working connection His_DB"},
        {"DISABLED_EndsItsWork", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.test);
        const ChildRun r = runChildTest(QString::fromLatin1(c.test));
        EXPECT_TRUE(r.output.contains(QStringLiteral("1 test from TestEnvironmentHelper")))
            << "the one test ran: " << r.output.toStdString();
        if (c.failure) {
            EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
            EXPECT_TRUE(r.output.contains(QString::fromLatin1(c.failure))) << r.output.toStdString();
            EXPECT_TRUE(r.output.contains(QStringLiteral("[  FAILED  ] TestEnvironmentHelper."))) << r.output.toStdString();
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        }
    }
}

// The helpers of the test above: run only in the child process.
using TestEnvironmentHelper = TestEnvironment;

TEST_F(TestEnvironmentHelper, DISABLED_LeavesATransactionOpen)
{
    his.exec("CREATE TEMP TABLE t_env_child (id int)");
    his.exec("INSERT INTO t_env_child VALUES (1)");
}

TEST_F(TestEnvironmentHelper, DISABLED_ReturnsToTheLoopWithWorkOpen)
{
    his.exec("CREATE TEMP TABLE t_env_child (id int)");
    returnToTheEventLoop();
    his.rollback();
}

TEST_F(TestEnvironmentHelper, DISABLED_AsksWithWorkOpen)
{
    UnitOfWork uow(his);
    his.exec("CREATE TEMP TABLE t_env_child (id int)");
    ShowWarning(QStringLiteral("仍有记录"));
    boxes.take();
}

TEST_F(TestEnvironmentHelper, DISABLED_EndsItsWork)
{
    {
        UnitOfWork uow(his);
        his.exec("CREATE TEMP TABLE t_env_child (id int)");
        uow.commit();
    }
    returnToTheEventLoop();
}

}  // namespace
