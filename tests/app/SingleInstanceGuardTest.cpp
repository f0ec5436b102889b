#include "app/SingleInstanceGuard.h"
#include "support/GuardNames.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// How long a guard or its holder process may take to answer.
constexpr int kGuardWaitMs = 10000;

using SingleInstanceGuard = TestEnvironment;

TEST_F(SingleInstanceGuard, ASecondGuardOfTheSameNameIsRefusedAndRaisesTheFirst)
{
    const QString name = uniqueGuardName();
    ProgramCopyGuard first(name);
    ASSERT_TRUE(first.acquire());
    QSignalSpy raised(&first, &ProgramCopyGuard::raiseRequested);

    ProgramCopyGuard second(name);
    EXPECT_FALSE(second.acquire());
    EXPECT_FALSE(second.isHeld());
    EXPECT_TRUE(second.notifyRunningCopy());
    ASSERT_TRUE(raised.wait(kGuardWaitMs));
    EXPECT_EQ(raised.count(), 1);

    ProgramCopyGuard other(uniqueGuardName());
    EXPECT_TRUE(other.acquire()) << "another name is another guard";
    EXPECT_NE(other.key(), first.key());

    first.release();
    EXPECT_TRUE(second.acquire()) << "a released guard can be taken";
}

TEST_F(SingleInstanceGuard, NobodyToNotifyWhenNoCopyRuns)
{
    ProgramCopyGuard lone(uniqueGuardName());
    EXPECT_FALSE(lone.notifyRunningCopy());
}

// Sets environment variables for one scope and puts the earlier values back.
class EnvScope {
public:
    ~EnvScope()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first);
            else
                qputenv(it->first, it->second);
        }
    }
    void set(const char* name, const QString& value)
    {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }

private:
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

// The guard belongs to one login session: its files lie in the session's runtime folder
// and its name holds the display, so another session of the same user runs its own copy.
TEST_F(SingleInstanceGuard, OneCopyPerLoginSessionAndDisplay)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
    EnvScope env;
    env.set("XDG_RUNTIME_DIR", runtime.path());
    env.set("WAYLAND_DISPLAY", QString());
    env.set("DISPLAY", QStringLiteral(":1"));
    const QString name = uniqueGuardName();

    ProgramCopyGuard first(name);
    ASSERT_TRUE(first.acquire());
    EXPECT_EQ(QFileInfo(first.lockFilePath()).absolutePath(), QDir(runtime.path()).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(first.lockFilePath()));
    EXPECT_TRUE(QFileInfo::exists(first.socketPath())) << "the socket lies beside the lock";
    ProgramCopyGuard sameSession(name);
    EXPECT_FALSE(sameSession.acquire());

    // The same user on another display: a session of its own.
    env.set("DISPLAY", QStringLiteral(":2"));
    ProgramCopyGuard otherDisplay(name);
    EXPECT_NE(otherDisplay.key(), first.key());
    EXPECT_TRUE(otherDisplay.acquire());
    otherDisplay.release();

    // The same display in another login session, whose runtime folder is another one.
    env.set("DISPLAY", QStringLiteral(":1"));
    QTemporaryDir otherRuntime;
    ASSERT_TRUE(QFile::setPermissions(otherRuntime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner));
    env.set("XDG_RUNTIME_DIR", otherRuntime.path());
    ProgramCopyGuard otherSession(name);
    EXPECT_TRUE(otherSession.acquire());
    otherSession.release();

    // No runtime folder, or one that others may read: the temporary folder.
    for (const QString& folder : {QString(), runtime.filePath(QStringLiteral("missing")), QStringLiteral("/tmp")}) {
        env.set("XDG_RUNTIME_DIR", folder);
        EXPECT_EQ(ProgramCopyGuard::folder(), QDir::tempPath()) << folder.toStdString();
    }
}

// Run only as a child process of the test below: takes the guard, says so, and waits
// until it is killed, as a copy that crashes would. It stands outside the test
// environment on purpose: a process that is killed must not have made a database.
TEST(SingleInstanceGuardHelper, DISABLED_HoldUntilKilled)
{
    const QString name = qEnvironmentVariable("MZYS_GUARD_HELPER_NAME");
    ASSERT_FALSE(name.isEmpty());
    ProgramCopyGuard guard(name);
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

    ProgramCopyGuard probe(name);
    EXPECT_FALSE(probe.acquire()) << "a live copy in another process holds the guard";

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(kGuardWaitMs));
    ASSERT_TRUE(QFileInfo::exists(probe.lockFilePath())) << "the crash leaves its lock file behind";
    ASSERT_TRUE(QFileInfo::exists(probe.socketPath())) << "and its socket";

    ProgramCopyGuard next(name);
    ASSERT_TRUE(next.acquire()) << "the dead copy's lock is stale";
    QSignalSpy raised(&next, &ProgramCopyGuard::raiseRequested);
    ProgramCopyGuard later(name);
    EXPECT_FALSE(later.acquire());
    EXPECT_TRUE(later.notifyRunningCopy()) << "the old socket was replaced by the new copy's";
    EXPECT_TRUE(raised.wait(kGuardWaitMs));
}

}  // namespace
