// The built program started as a process, from a program folder of its own.
#include "app/SingleInstanceGuard.h"
#include "app/Startup.h"
#include "core/ApplicationEnd.h"
#include "login/DbConnect.h"
#include "login/LoginIni.h"
#include "support/BuildFolders.h"
#include "support/GuardNames.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// How long the started program may take to end or to raise the running copy.
constexpr int kProgramWaitMs = 20000;

struct ProgramRun {
    int exitCode = -1;
    QStringList boxes;  // "caption|text"
    QString log;
};

const QByteArray kAutoLogin = "[LOGIN]\r\nAUTOLOGIN=Y\r\nAUTOUSER=1001\r\nAUTOPASS=1234\r\n";

// The box of a login that cannot reach the database, as the program writes it.
QString noBootstrapBox()
{
    return QStringLiteral("门诊医生工作站分系统|") + QString::fromUtf8(NoBootstrapAccountText);
}

class ProgramProcessTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        program = dir.filePath(QStringLiteral("mzys"));
        // A copy, not a link: the program folder is the folder the executable is in.
        ASSERT_TRUE(QFile::copy(BuiltProgram(), program));
        // A server name that no service file knows: a copy that tried to connect would fail
        // and show the start-up error box.
        // The automatic login runs the login window's check at once: with no bootstrap
        // account beside the program the connect step refuses and the program ends.
        writeFile(QStringLiteral("Login.INI"), QByteArray("[MAIN]\r\nSERVERNAME=mzys-no-such-service\r\n") + kAutoLogin);
    }
    // Login.INI holds the automatic login's password: readable by its owner only, as a
    // workstation keeps it (the start warns otherwise).
    void writeFile(const QString& name, const QByteArray& content)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        if (name == QStringLiteral("Login.INI")) {
            ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
    }
    ProgramRun start()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        env.insert(QStringLiteral("MZYS_BOXES_TO_STDERR"), QStringLiteral("1"));
        env.insert(QStringLiteral("MZYS_INSTANCE_NAME"), guardName);
        env.insert(QStringLiteral("PGSERVICEFILE"), dir.filePath(QStringLiteral("no-such-pg_service.conf")));
        env.remove(QStringLiteral("PGSERVICE"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QDir::tempPath());
        p.start(program, {});
        ProgramRun r;
        EXPECT_TRUE(p.waitForFinished(kProgramWaitMs)) << "the program did not end";
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.log = QString::fromUtf8(p.readAllStandardError());
        for (const QString& line : r.log.split(u'\n'))
            if (line.contains(u'|'))
                r.boxes << line;
        return r;
    }

    QString program;
    const QString guardName = uniqueGuardName();
};

TEST_F(ProgramProcessTest, AloneItClearsScratchFilesAndStopsAtTheLogin)
{
    writeFile(QStringLiteral("left.DB"), "x");
    const ProgramRun r = start();
    EXPECT_EQ(r.exitCode, RefusedExitStatus) << "a refused connect is a failure for whoever started it";
    EXPECT_EQ(r.boxes, QStringList{noBootstrapBox()}) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QString::fromUtf8(LoginStepNotice))) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains(QString::fromUtf8(MainWindowNotice))) << "a refused login ends the start";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("left.DB"))));
    EXPECT_TRUE(QFileInfo::exists(program));
}

TEST_F(ProgramProcessTest, WhileACopyRunsASecondEndsAtOnceAndRaisesIt)
{
    // This test is the running copy: it holds the guard under the program's guard name.
    ProgramCopyGuard running(guardName);
    ASSERT_TRUE(running.acquire());
    QSignalSpy raised(&running, &ProgramCopyGuard::raiseRequested);

    QElapsedTimer clock;
    clock.start();
    const ProgramRun r = start();
    const qint64 ms = clock.elapsed();

    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(r.boxes, QStringList{QStringLiteral("注意|应用程序正在运行!")}) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains(QString::fromUtf8(LoginStepNotice))) << "no login after the refusal";
    EXPECT_LT(ms, 10000) << "the refused copy must end at once";
    EXPECT_TRUE(raised.count() == 1 || raised.wait(kProgramWaitMs)) << "the running copy is asked to come forward";
}

TEST_F(ProgramProcessTest, LoginIniMayAllowASecondCopy)
{
    writeFile(QStringLiteral("Login.INI"),
              QByteArray("[MAIN]\r\nSERVERNAME=mzys-no-such-service\r\n[OTHER]\r\nSFDXTYX=Y\r\n") + kAutoLogin);
    ProgramCopyGuard running(guardName);
    ASSERT_TRUE(running.acquire());

    const ProgramRun r = start();
    EXPECT_EQ(r.exitCode, RefusedExitStatus) << r.log.toStdString();
    EXPECT_EQ(r.boxes, QStringList{noBootstrapBox()}) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QString::fromUtf8(LoginStepNotice))) << r.log.toStdString();
}

TEST_F(ProgramProcessTest, AnAutomaticLoginPasswordOthersCanReadIsWarnedAbout)
{
    QFile ini(dir.filePath(QStringLiteral("Login.INI")));
    ASSERT_TRUE(ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ReadOther));
    const ProgramRun r = start();
    QString warning = QString::fromUtf8(ExposedAutoPasswordText);
    warning.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    EXPECT_EQ(r.boxes, (QStringList{QStringLiteral("门诊医生工作站分系统|") + warning, noBootstrapBox()}))
        << r.log.toStdString();
    EXPECT_EQ(r.exitCode, RefusedExitStatus);
}

TEST_F(ProgramProcessTest, AScratchFileLibraryThatCannotLoadEndsTheProgram)
{
    writeFile(QStringLiteral("libEraseTempFile.so"), "not a library");
    const ProgramRun r = start();
    EXPECT_EQ(r.exitCode, 1) << r.log.toStdString();
    ASSERT_EQ(r.boxes.size(), 1) << r.log.toStdString();
    EXPECT_TRUE(r.boxes.front().startsWith(QStringLiteral("门诊医生工作站分系统|"))) << r.boxes.front().toStdString();
    EXPECT_TRUE(r.boxes.front().contains(QStringLiteral("EraseTempFile"))) << r.boxes.front().toStdString();
    EXPECT_FALSE(r.log.contains(QString::fromUtf8(LoginStepNotice))) << "nothing after the clean-up runs";
}

}  // namespace
