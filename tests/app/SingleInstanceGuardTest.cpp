#include "app/SingleInstanceGuard.h"
#include "support/GuardNames.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

// How long a guard or its holder process may take to answer.
constexpr int kGuardWaitMs = 10000;

using SingleInstanceGuard = TestEnvironment;

TEST_F(SingleInstanceGuard, ASecondGuardOfTheSameNameIsRefusedAndRaisesTheFirst)
{
    const QString name = uniqueGuardName();
    TSingleInstanceGuard first(name);
    ASSERT_TRUE(first.acquire());
    QSignalSpy raised(&first, &TSingleInstanceGuard::raiseRequested);

    TSingleInstanceGuard second(name);
    EXPECT_FALSE(second.acquire());
    EXPECT_FALSE(second.isHeld());
    EXPECT_TRUE(second.notifyRunningCopy());
    ASSERT_TRUE(raised.wait(kGuardWaitMs));
    EXPECT_EQ(raised.count(), 1);

    TSingleInstanceGuard other(uniqueGuardName());
    EXPECT_TRUE(other.acquire()) << "another name is another guard";
    EXPECT_NE(other.key(), first.key());

    first.release();
    EXPECT_TRUE(second.acquire()) << "a released guard can be taken";
}

TEST_F(SingleInstanceGuard, NobodyToNotifyWhenNoCopyRuns)
{
    TSingleInstanceGuard lone(uniqueGuardName());
    EXPECT_FALSE(lone.notifyRunningCopy());
}

// Run only as a child process of the test below: takes the guard, says so, and waits
// until it is killed, as a copy that crashes would. It stands outside the test
// environment on purpose: a process that is killed must not have made a database.
TEST(SingleInstanceGuardHelper, DISABLED_HoldUntilKilled)
{
    const QString name = qEnvironmentVariable("MZYS_GUARD_HELPER_NAME");
    ASSERT_FALSE(name.isEmpty());
    TSingleInstanceGuard guard(name);
    ASSERT_TRUE(guard.acquire());
    std::cout << "held" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

TEST_F(SingleInstanceGuard, ACrashedCopyDoesNotBlockTheNextStart)
{
    const QString name = uniqueGuardName();
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MZYS_GUARD_HELPER_NAME"), name);
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=SingleInstanceGuardHelper.DISABLED_HoldUntilKilled")});
    ASSERT_TRUE(holder.waitForStarted(kGuardWaitMs));
    QByteArray out;
    while (!out.contains("held\n") && holder.waitForReadyRead(kGuardWaitMs))
        out += holder.readAllStandardOutput();
    ASSERT_TRUE(out.contains("held\n")) << out.toStdString();

    TSingleInstanceGuard probe(name);
    EXPECT_FALSE(probe.acquire()) << "a live copy in another process holds the guard";

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(kGuardWaitMs));
    ASSERT_TRUE(QFileInfo::exists(QDir(QDir::tempPath()).filePath(probe.key() + QStringLiteral(".lock"))))
        << "the crash leaves its lock file behind";
    ASSERT_TRUE(QFileInfo::exists(QDir(QDir::tempPath()).filePath(probe.key()))) << "and its socket";

    TSingleInstanceGuard next(name);
    ASSERT_TRUE(next.acquire()) << "the dead copy's lock is stale";
    QSignalSpy raised(&next, &TSingleInstanceGuard::raiseRequested);
    TSingleInstanceGuard later(name);
    EXPECT_FALSE(later.acquire());
    EXPECT_TRUE(later.notifyRunningCopy()) << "the old socket was replaced by the new copy's";
    EXPECT_TRUE(raised.wait(kGuardWaitMs));
}

}  // namespace
