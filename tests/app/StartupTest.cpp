/*
 * Runs the program's start routine and its helpers in a temporary program folder, up to the login
 * step but never through it. The fixture begins without a data module, gives the instance guard a
 * name of its own and replaces the login window with a runner that does nothing. Files placed in
 * the folder then decide which way RunApplication goes: on to the login, refused as a second copy,
 * or handed over to the updater. Each test reads the outcome from the captured log, the scripted
 * message boxes and the state of frmDB.
 */
#include "app/SingleInstanceGuard.h"
#include "login/ProgramSettings.h"
#include "app/Startup.h"
#include "app/TfrmLogin.h"
#include "core/ApplicationEnd.h"
#include "db/DataModule.h"
#include "core/DateFormats.h"
#include "login/LoginIni.h"
#include "core/ProgramFolder.h"
#include "core/ScratchFiles.h"
#include "login/Session.h"
#include "support/GuardNames.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Collects what the code under test logs.
class LogCapture {
public:
    LogCapture()
    {
        // Qt's message handler is a plain function without an object, so the lines are static and
        // shared. Clearing them makes each capture start empty; two live at once would mix their
        // lines.
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // Matches a whole logged line, not a part of one.
    bool contains(const char* text) const { return s_lines.contains(QString::fromUtf8(text)); }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& msg) { s_lines << msg; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// The program as it starts: no data module until the start routine makes one.
class StartupTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        useOwnDataModule(nullptr);
        // A unique name keeps a running program, or another test process, from refusing the copy
        // started here.
        SetInstanceGuardName(guardName);
        // The login is the login tests' business: here it is refused at once.
        SetLoginWindowRunner([] {});
    }
    void TearDown() override
    {
        // The pointer is taken before the base class tears down, and the module is deleted only
        // afterwards. The environment's own module is a member and must not be deleted; null is
        // harmless when a test has already cleaned up.
        TfrmDB* made = frmDB;
        TestEnvironment::TearDown();
        if (made != &module)
            delete made;
    }
    // A failed assertion ends only this helper, not the calling test, though the test is still
    // marked as failed.
    void touch(const QString& name)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    QStringList remaining() const
    {
        // Hidden entries and folders are listed too, otherwise a leftover .db file or the folder
        // sub.db would go unnoticed.
        QStringList l = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        return l;
    }
    void writeIni(const QByteArray& content)
    {
        QFile f(dir.filePath(QStringLiteral("Login.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    const QString guardName = uniqueGuardName();
};

TEST_F(StartupTest, ScratchFilesGoAndNothingElse)
{
    // The ending counts in either case, even with nothing before the dot. The kept names come
    // close to it: db has no dot, x.db.bak ends in bak, and keep.dbf and y.mbx are one letter
    // longer.
    const QStringList scratch{"a.db", "B.DB", "c.Db", "d.mb", "E.MB", ".db"};
    const QStringList kept{"keep.dbf", "keep.txt", "db", "mb", "x.db.bak", "Login.INI", "y.mbx"};
    for (const QString& n : scratch + kept)
        touch(n);
    // A folder whose name matches must survive along with its content.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub.db")));
    touch(QStringLiteral("sub.db/inner.db"));

    EXPECT_EQ(DeleteScratchFiles(dir.path()), scratch.size());

    QStringList expected = kept;
    expected << QStringLiteral("sub.db");
    // Both lists are sorted the same way, because the order of a folder listing may differ from
    // that of QStringList::sort.
    expected.sort();
    QStringList left = remaining();
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("sub.db/inner.db")))) << "subfolders are not searched";
    EXPECT_EQ(DeleteScratchFiles(dir.filePath(QStringLiteral("no-such-folder"))), 0);
}

TEST_F(StartupTest, InitWorkstationSetsTheIdentityAndClearsScratchFiles)
{
    // Wrong and empty values first, so the checks below prove that InitWorkstation sets them.
    Program().SystemCode = QStringLiteral("x");
    Program().ReceiptPrinterPort.clear();
    touch(QStringLiteral("report.DB"));
    touch(QStringLiteral("grid.mb"));
    touch(QStringLiteral("keep.txt"));

    InitWorkstation();

    EXPECT_EQ(Program().SystemCode.toStdString(), "8");
    EXPECT_EQ(Program().ReceiptPrinterPort.toStdString(), "LPT1");
    EXPECT_EQ(Program().TemplateDir.toStdString(), (dir.path() + QStringLiteral("/Templet/")).toStdString());
    EXPECT_EQ(remaining(), QStringList{QStringLiteral("keep.txt")});
}

TEST_F(StartupTest, DateAndTimeFormats)
{
    // One-digit month, day, hour, minute and second show that each is padded with a zero.
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(t.toString(ShortDateFormat).toStdString(), "2024.03.05");
    EXPECT_EQ(t.toString(LongDateFormat).toStdString(), "2024.03.05");
    EXPECT_EQ(t.toString(ShortTimeFormat).toStdString(), "07:08:09");
    EXPECT_EQ(QDate::fromString(QStringLiteral("2024.12.31"), ShortDateFormat), QDate(2024, 12, 31));
}

TEST_F(StartupTest, TheFirstCopyReachesTheLoginStepAndReleasesTheGuard)
{
    LogCapture log;
    RunApplication();

    EXPECT_TRUE(log.contains(LoginStepNotice));
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_NE(frmDB, nullptr) << "the data module exists from the start on";
    EXPECT_FALSE(frmDB->DBHis.isOpen());
    ProgramCopyGuard again(guardName);
    EXPECT_TRUE(again.acquire()) << "the guard is released when the start ends";
}

TEST_F(StartupTest, ASecondCopyIsRefusedWithoutTouchingTheDatabase)
{
    // Plays the first copy inside this process, holding the guard that RunApplication will try to
    // take.
    ProgramCopyGuard running(guardName);
    ASSERT_TRUE(running.acquire());
    QSignalSpy raised(&running, &ProgramCopyGuard::raiseRequested);

    LogCapture log;
    RunApplication();

    const auto shown = boxes.expectOne(IMessageBoxes::Information, QStringLiteral("应用程序正在运行!"));
    EXPECT_EQ(shown.caption.toStdString(), "注意");
    EXPECT_FALSE(log.contains(LoginStepNotice));
    // The signal may already have come during RunApplication. Waiting first would then look for a
    // second one and time out, so the count is looked at before.
    ASSERT_TRUE(raised.count() == 1 || raised.wait(5000)) << "the running copy is asked to come forward";
    EXPECT_EQ(raised.count(), 1);
    ASSERT_NE(frmDB, nullptr);
    EXPECT_FALSE(frmDB->DBHis.isOpen());
    EXPECT_FALSE(frmDB->Database1.isOpen());
    EXPECT_FALSE(frmDB->Journal.isOpen());
    // Empty user and service show that no login data was filled in, which a closed connection
    // alone would not prove.
    for (const DbSession* s : {&frmDB->DBHis, &frmDB->Database1, &frmDB->Journal})
        EXPECT_TRUE(s->params().user.isEmpty() && s->params().service.isEmpty())
            << s->connectionName().toStdString() << ": no connection was even tried";
}

// The automatic login's password in a Login.INI that others may read is warned about
// at the start, before the login; a file of its owner only, or one without the password,
// is not.
TEST_F(StartupTest, AnExposedAutomaticLoginPasswordIsWarnedAbout)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const struct {
        const char* what;
        const char* ini;
        QFileDevice::Permissions permissions;
        bool warned;
    } cases[] = {
        {"readable by everyone", "[LOGIN]\nAUTOUSER=1001\nAUTOPASS=1234\n", owner | QFileDevice::ReadOther, true},
        {"readable by the group", "[login]\nautopass=1234\n", owner | QFileDevice::ReadGroup, true},
        {"its owner's only", "[LOGIN]\nAUTOPASS=1234\n", owner, false},
        {"no password in it", "[LOGIN]\nAUTOUSER=1001\nAUTOPASS=\n", owner | QFileDevice::ReadOther, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeIni(c.ini);
        // Set in every round, since rewriting an existing file keeps its old permissions. The
        // owner's write right stays in each case so the next round can write again.
        ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("Login.INI")), c.permissions));
        // Hides the fixture's boxes, so each round counts only its own.
        ScriptedMessageBoxes boxes;
        LogCapture log;
        RunApplication();
        if (c.warned)
            boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(ExposedAutoPasswordText));
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_TRUE(log.contains(LoginStepNotice)) << "the start goes on to the login";
        // Each run leaves a data module behind. Removing it lets the next round start without one,
        // as SetUp does.
        delete frmDB;
        frmDB = nullptr;
    }
}

TEST_F(StartupTest, SeveralCopiesWhenLoginIniAllowsThem)
{
    ProgramCopyGuard running(guardName);
    ASSERT_TRUE(running.acquire());
    QSignalSpy raised(&running, &ProgramCopyGuard::raiseRequested);
    // With this setting the start neither shows the refusal nor signals the copy that holds the
    // guard.
    writeIni("[other]\nSFDXTYX=Y\n");

    LogCapture log;
    RunApplication();

    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(log.contains(LoginStepNotice));
    EXPECT_EQ(raised.count(), 0);
    EXPECT_TRUE(running.isHeld()) << "the second copy leaves the first copy's guard alone";
}

TEST_F(StartupTest, ConnectionServicesComeFromTheProgramFolder)
{
    const QByteArray saved = qgetenv("PGSERVICEFILE");
    // qgetenv gives an empty value both for an unset and for an empty variable; this flag tells
    // them apart when the value is put back.
    const bool wasSet = qEnvironmentVariableIsSet("PGSERVICEFILE");
    const QString file = dir.filePath(QStringLiteral("pg_service.conf"));

    qunsetenv("PGSERVICEFILE");
    UseProgramFolderServiceFile();
    EXPECT_FALSE(qEnvironmentVariableIsSet("PGSERVICEFILE")) << "no file, nothing set";

    touch(QStringLiteral("pg_service.conf"));
    UseProgramFolderServiceFile();
    EXPECT_EQ(qEnvironmentVariable("PGSERVICEFILE").toStdString(), file.toStdString());

    // The file touched above still lies in the program folder, so this checks which of the two
    // takes precedence.
    qputenv("PGSERVICEFILE", "/etc/elsewhere.conf");
    UseProgramFolderServiceFile();
    EXPECT_EQ(qgetenv("PGSERVICEFILE").toStdString(), "/etc/elsewhere.conf") << "a file set by the site wins";

    // The environment belongs to the whole process, so later tests would see the change.
    if (wasSet)
        qputenv("PGSERVICEFILE", saved);
    else
        qunsetenv("PGSERVICEFILE");
}

TEST_F(StartupTest, ChangedFilesOnTheUpdateShareHandOverToTheUpdater)
{
    QTemporaryDir share;
    ASSERT_TRUE(share.isValid());
    // The share's files are five months newer than the local ones, and their content differs as
    // well.
    const QDateTime remote(QDate(2024, 6, 7), QTime(8, 9, 10));
    const QDateTime local(QDate(2024, 1, 2), QTime(3, 4, 5));
    auto put = [](const QString& path, const QByteArray& content, const QDateTime& when) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Flushed first, because buffered data written on closing would move the modification time
        // again.
        f.flush();
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    put(dir.filePath(QStringLiteral("AutoUpdate.ini")),
        "[Option]\nAutoUpdateMode=1\n[ServerList]\nserver=" + share.path().toUtf8() + "\n", local);
    // Two steps lead to the file: system code 8 names the section MZYS, and that section lists
    // mzys.
    put(share.filePath(QStringLiteral("UpdateFileList.ini")), "[ExeIDList]\n8=MZYS\n[MZYS]\nexe=mzys\n", remote);
    put(share.filePath(QStringLiteral("mzys")), "new", remote);
    put(dir.filePath(QStringLiteral("mzys")), "old", local);
    const QString args = dir.filePath(QStringLiteral("updater-args.txt"));
    put(dir.filePath(QStringLiteral("QVAutoUpdate")),
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(args) + ".tmp\" && mv \"" +
            QFile::encodeName(args) + ".tmp\" \"" + QFile::encodeName(args) + "\"\n",
        local);
    QFile(dir.filePath(QStringLiteral("QVAutoUpdate"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Drops an end request left by an earlier test; InitWorkstation then sets the system code 8
    // that the file list is searched for.
    ResetEndApplication();
    InitWorkstation();

    ScriptedMessageBoxes boxes;
    LogCapture log;
    RunApplication();

    EXPECT_TRUE(EndApplicationRequested());
    EXPECT_FALSE(log.contains(LoginStepNotice)) << "the start ends before the settings and the login";
    EXPECT_EQ(frmDB, nullptr) << "no data module: nothing of the session began";
    // The updater is a process of its own and may finish after RunApplication has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(args); }, 10000)) << "the updater was started";
    QFile f(args);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Exactly two arguments arrive, the system code first.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(), "8\na\n");
    QFile ini(dir.filePath(QStringLiteral("AutoUpdate.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The name comes from the running executable, here the test program, not from the mzys entry
    // in the list.
    EXPECT_TRUE(ini.readAll().contains("ExeName=" + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUtf8()));
    // The request is global and would otherwise still stand for the tests that follow.
    ResetEndApplication();
}

}  // namespace
