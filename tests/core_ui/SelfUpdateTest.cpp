// The self-update check against a temporary program folder and a temporary "share"
// folder, with a fake updater script that records its arguments.
#include "core_ui/SelfUpdate.h"
#include "core/ApplicationEnd.h"
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

std::string s(const QString& q)
{
    return q.toStdString();
}

// Collects the text of Qt log messages for as long as it lives. Qt takes a plain function pointer
// as its handler, so the lines have to be static. Each new capture empties them, which means that
// a second one made while the first is alive would wipe what the first had gathered.
class LogCapture {
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts the earlier handler back, so that later tests log as before.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString all() const { return s_lines.join(u'\n'); }

private:
    // Messages are only stored and not passed on to the previous handler, so they do not appear in
    // the test output while a capture is alive.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& msg) { s_lines << msg; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Fixed dates given to files by hand, so that no comparison depends on when the test runs or on
// how finely the file system counts time.
const QDateTime kOld(QDate(2024, 1, 2), QTime(3, 4, 5));
const QDateTime kNew(QDate(2024, 6, 7), QTime(8, 9, 10));

// Sets up two temporary folders, one as the program folder and one as the share. A test writes
// AutoUpdate.ini, the file list and the dated files first, then runs the check and looks at the
// message boxes, the end request and what the fake updater wrote.
class SelfUpdateTest : public TestEnvironment {
protected:
    // The base class is set up first. The program path is made up, and only its base name matters:
    // "/opt/his/mzys" is why the tests expect "mzys" as ExeName. The end request is global state,
    // so a request left by an earlier test must be cleared here.
    void SetUp() override
    {
        TestEnvironment::SetUp();
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(shareDir.isValid());
        SetProgramFolder(program.path());
        SetUpdateProgramFile(QStringLiteral("/opt/his/mzys"));
        ResetEndApplication();
        share = shareDir.path();
        argsFile = program.filePath(QStringLiteral("updater-args.txt"));
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        SetUpdateProgramFile({});
    }

    // Writes a file with a chosen modification date and creates its folders when needed.
    // ASSERT_TRUE leaves only this helper, so after a failure the test is marked as failed but its
    // next lines still run.
    static void write(const QString& path, const QByteArray& content, const QDateTime& when)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << s(path);
        f.write(content);
        f.flush();  // a write still buffered would move the date again when the file closes
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    // A new QFileInfo for each call, since an existing one may return a date it has cached.
    static QDateTime dateOf(const QString& path)
    {
        return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    }
    // Writes the settings with one server, "main", which is also the default. The server value is
    // the share path, optionally followed by "@user/password", and only mode "1" turns the check
    // on.
    void autoUpdateIni(const QByteArray& serverList, const QByteArray& mode = "1")
    {
        write(program.filePath(QStringLiteral("AutoUpdate.ini")),
              "[Option]\r\nAutoUpdateMode=" + mode + "\r\nDefaultServer=main\r\n[ServerList]\r\nmain=" + serverList +
                  "\r\n",
              kOld);
    }
    // Writes to whatever folder share names at that moment, so a test that points share elsewhere
    // must do so before calling this.
    void fileList(const QByteArray& content, const QDateTime& when = kNew)
    {
        write(share + QStringLiteral("/UpdateFileList.ini"), content, when);
    }
    // A program file on both sides, with these dates (invalid: missing on that side).
    void both(const QString& rel, const QDateTime& remote, const QDateTime& local)
    {
        if (remote.isValid())
            write(share + u'/' + rel, "new", remote);
        if (local.isValid())
            write(program.filePath(rel), "old", local);
    }
    // Installs a shell script as the updater. It prints its arguments one per line into a ".tmp"
    // file and then renames that to argsFile, so whoever sees argsFile appear can read the whole
    // list and not half of it.
    void installUpdater()
    {
        const QString path = program.filePath(QStringLiteral("QVAutoUpdate"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(argsFile) + ".tmp\"\nmv \"" +
                QFile::encodeName(argsFile) + ".tmp\" \"" + QFile::encodeName(argsFile) + "\"\n");
        // Closing writes out the buffered script before it may be started.
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The updater is a separate process that may still be running when the check returns, so this
    // waits up to ten seconds for its file. If none comes, a marker is returned, and the caller's
    // comparison fails with a readable text. Skipping empty parts drops the piece after the last
    // newline, but would also hide an empty argument.
    QStringList updaterArguments()
    {
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(argsFile); }, 10000))
            return {QStringLiteral("<updater never ran>")};
        QFile f(argsFile);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QString exeName() const
    {
        return IniFile(program.filePath(QStringLiteral("AutoUpdate.ini")))
            .readString(QStringLiteral("Option"), QStringLiteral("ExeName"), QStringLiteral("<none>"));
    }

    QTemporaryDir program;
    QTemporaryDir shareDir;
    QString share;
    QString argsFile;
    ScriptedMessageBoxes boxes;
};

// Code 8 leads to the sections MZYS and Reports, and code 9 to Other; each section lists files by
// name. PublicFile is shared, but counts only for a code that is itself listed. The entry "empty="
// names no file and must do no harm.
const QByteArray kList =
    "[ExeIDList]\r\n8=MZYS,Reports\r\n9=Other\r\n"
    "[MZYS]\r\nexe=mzys\r\nlib=lib\\libICK_DLL.so\r\nempty=\r\n"
    "[Reports]\r\nr1=Templet/cf.lay\r\n"
    "[Other]\r\no=other.bin\r\n"
    "[PublicFile]\r\np=Login.INI\r\n";

TEST_F(SelfUpdateTest, ChangedDatesStartTheUpdaterWithTheCodeAndEndTheProgram)
{
    installUpdater();
    autoUpdateIni(share.toUtf8());
    fileList(kList);
    // Of the files for code 8 only the library differs in date, so one difference is enough to
    // start the update.
    both(QStringLiteral("mzys"), kOld, kOld);
    both(QStringLiteral("lib/libICK_DLL.so"), kNew, kOld);  // the entry was written with a backslash
    both(QStringLiteral("Templet/cf.lay"), kOld, kOld);

    EXPECT_TRUE(CheckForUpdate(QStringLiteral("8"), 1));

    // Code "8" and mode 1 reach the script as the two arguments "8" and "a".
    EXPECT_EQ(updaterArguments(), (QStringList{QStringLiteral("8"), QStringLiteral("a")}));
    EXPECT_EQ(s(exeName()), "mzys");
    EXPECT_TRUE(EndApplicationRequested());
    EXPECT_EQ(boxes.pending(), 0u);
    const QString local = program.filePath(QStringLiteral("UpdateFileList.ini"));
    EXPECT_TRUE(QFileInfo::exists(local)) << "the file list is copied";
    EXPECT_EQ(dateOf(local), kNew) << "with the share's date";
    EXPECT_EQ(dateOf(program.filePath(QStringLiteral("lib/libICK_DLL.so"))), kOld) << "program files are never copied";
}

TEST_F(SelfUpdateTest, EqualDatesGoOnWithoutRewritingTheFileList)
{
    installUpdater();
    autoUpdateIni(share.toUtf8());
    fileList(kList);
    // The local list already has the share's content and date, so there is no reason to copy it
    // again.
    write(program.filePath(QStringLiteral("UpdateFileList.ini")), kList, kNew);
    const QString local = program.filePath(QStringLiteral("UpdateFileList.ini"));
    both(QStringLiteral("mzys"), kOld, kOld);
    both(QStringLiteral("lib/libICK_DLL.so"), kNew, kNew);
    both(QStringLiteral("Templet/cf.lay"), kOld, kOld);
    both(QStringLiteral("Login.INI"), kOld, kOld);
    both(QStringLiteral("only-here.txt"), QDateTime(), kOld);  // not listed
    // Listed, missing on the share: ignored.
    QFile::remove(share + QStringLiteral("/Templet/cf.lay"));
    // The metadata change time moves on a write and also when a modification date is set. It
    // therefore shows a rewritten list even if the copy were given the date kNew again, which the
    // date check alone would miss.
    const auto inode = QFileInfo(local).fileTime(QFileDevice::FileMetadataChangeTime);

    EXPECT_FALSE(CheckForUpdate(QStringLiteral("8"), 1));

    EXPECT_FALSE(EndApplicationRequested());
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(QFileInfo::exists(argsFile));
    EXPECT_EQ(QFileInfo(local).fileTime(QFileDevice::FileMetadataChangeTime), inode) << "the local list is left alone";
    EXPECT_EQ(dateOf(local), kNew);
}

TEST_F(SelfUpdateTest, WhatMakesAnUpdate)
{
    // Each case places one file with a date per side; an invalid date leaves the file out on that
    // side. Dates are compared for difference, not for age: "mzys" with kOld on the share and kNew
    // locally is still an update.
    struct Case {
        const char* name;
        QByteArray list;
        QString rel;
        QDateTime remote, local;
        bool update;
    } cases[] = {
        {"a file missing locally", kList, QStringLiteral("Templet/cf.lay"), kOld, QDateTime(), true},
        {"an older file on the share also differs", kList, QStringLiteral("mzys"), kOld, kNew, true},
        {"a changed public file", kList, QStringLiteral("Login.INI"), kNew, kOld, true},
        {"another program's file", kList, QStringLiteral("other.bin"), kNew, kOld, false},
        {"this program not listed, public file changed", "[ExeIDList]\r\n9=Other\r\n[PublicFile]\r\np=Login.INI\r\n",
         QStringLiteral("Login.INI"), kNew, kOld, false},
        {"a name climbing out of the folders", "[ExeIDList]\r\n8=A\r\n[A]\r\nx=..\\escape.bin\r\n",
         QStringLiteral("../escape.bin"), kNew, kOld, false},
        {"an absolute name", "[ExeIDList]\r\n8=A\r\n[A]\r\nx=/etc/hostname\r\n", QString(), QDateTime(), QDateTime(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders one level down, so that a name climbing out stays in the test's folders.
        QTemporaryDir p, sh;
        // The fixture's own program folder is not used here, so the helpers both() and
        // installUpdater(), which write there, cannot be used in this loop.
        const QString programPath = p.path() + QStringLiteral("/program");
        share = sh.path() + QStringLiteral("/share");
        QDir().mkpath(programPath);
        QDir().mkpath(share);
        SetProgramFolder(programPath);
        // No DefaultServer is given and the lines end in a bare newline; the cases that expect an
        // update show that the only listed server is used all the same.
        write(programPath + QStringLiteral("/AutoUpdate.ini"),
              "[Option]\nAutoUpdateMode=1\n[ServerList]\nserver=" + share.toUtf8() + "\n", kOld);
        {
            // The updater has to exist, because without it the check returns false even when a
            // date differs. This one does nothing, since only the result and the end request are
            // looked at.
            const QString up = programPath + QStringLiteral("/QVAutoUpdate");
            QFile f(up);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 0\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        fileList(c.list);
        if (!c.rel.isEmpty()) {
            if (c.remote.isValid())
                write(share + u'/' + c.rel, "new", c.remote);
            if (c.local.isValid())
                write(programPath + u'/' + c.rel, "old", c.local);
        }
        // The first three cases request the end of the program, and that request would otherwise
        // still stand in the cases that expect none.
        ResetEndApplication();
        EXPECT_EQ(CheckForUpdate(QStringLiteral("8"), 1), c.update);
        EXPECT_EQ(EndApplicationRequested(), c.update);
        EXPECT_EQ(boxes.pending(), 0u);
    }
}

TEST_F(SelfUpdateTest, NoCheckWithoutTheMode)
{
    // An empty value and the word "true" count as off, just like "0". The share does not exist,
    // and trying to reach it would raise an error box, so no pending box shows that the check
    // stopped at the mode.
    for (const QByteArray& mode : {QByteArray("0"), QByteArray(""), QByteArray("true")}) {
        autoUpdateIni("/nonexistent/share@user/secret", mode);
        EXPECT_FALSE(CheckForUpdate(QStringLiteral("8"), 1)) << mode.constData();
        EXPECT_EQ(boxes.pending(), 0u) << "no share is even looked at";
    }
    // With no settings file at all the check is off as well, without a message.
    QFile::remove(program.filePath(QStringLiteral("AutoUpdate.ini")));
    EXPECT_FALSE(CheckForUpdate(QStringLiteral("8"), 1));
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(SelfUpdateTest, AMissingFileListIsReported)
{
    // The share folder exists but holds no UpdateFileList.ini, so the failure comes after the
    // share was reached.
    autoUpdateIni(share.toUtf8());
    EXPECT_FALSE(CheckForUpdate(QStringLiteral("8"), 1));
    const auto shown = boxes.expectOne(IMessageBoxes::Error, QStringLiteral("服务器连接失败，无法完成") + share +
                                                                 QStringLiteral("/UpdateFileList.ini的更新！！\r无法从服务器:") +
                                                                 share + QStringLiteral("/;取得升级信息!!!"));
    EXPECT_EQ(s(shown.caption), "错误提示");
    EXPECT_FALSE(EndApplicationRequested());
}

TEST_F(SelfUpdateTest, AnUnreachableShareNeverShowsOrLogsItsPassword)
{
    // The capture has to be in place before the check runs, or its log lines would be missed.
    LogCapture log;
    autoUpdateIni("/nonexistent/share@hisuser/Pw-0815");
    EXPECT_FALSE(CheckForUpdate(QStringLiteral("8"), 1));
    // Only the part before the "@" may appear in the message.
    const auto shown = boxes.expectOne(
        IMessageBoxes::Error, QStringLiteral("/nonexistent/share无法连接;无效的连接字符串；或者用户名/口令不正确！！！!!!"));
    EXPECT_EQ(s(shown.caption), "错误提示");
    EXPECT_FALSE(log.all().contains(QStringLiteral("Pw-0815")));
}

TEST_F(SelfUpdateTest, ShareCredentialsAreSplitFromThePath)
{
    // The value is cut at the "@", and the rest at its first slash: "his/pw/with/slashes" gives
    // the user "his" and the password "pw/with/slashes". A missing slash or nothing after it gives
    // an empty password.
    struct Case {
        QString configured, path, user, password;
    } cases[] = {
        {share + QStringLiteral("@his/pw/with/slashes"), share, QStringLiteral("his"), QStringLiteral("pw/with/slashes")},
        {share + QStringLiteral("@his/"), share, QStringLiteral("his"), QString()},
        {share + QStringLiteral("@his"), share, QStringLiteral("his"), QString()},
        {share, share, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(s(c.configured));
        // A configured user replaces what the caller held; without one nothing is split.
        const QString before = c.configured.contains(u'@') ? QStringLiteral("before") : QString();
        // All three are passed in and changed in place: path goes in as the configured value and
        // comes out without the credentials.
        QString path = c.configured, user = before, password = before;
        EXPECT_TRUE(ConnectUpdateShare(path, user, password));
        EXPECT_EQ(s(path), s(c.path));
        EXPECT_EQ(s(user), s(c.user));
        EXPECT_EQ(s(password), s(c.password));
    }
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(SelfUpdateTest, AMissingUpdaterIsReported)
{
    autoUpdateIni(share.toUtf8());
    fileList(kList);
    // A changed date takes the check as far as starting the updater, which this test has not
    // installed.
    both(QStringLiteral("mzys"), kNew, kOld);
    EXPECT_FALSE(CheckForUpdate(QStringLiteral("8"), 1));
    const auto shown = boxes.expectOne(IMessageBoxes::Error, QStringLiteral("更新文件：") + program.path() +
                                                                 QStringLiteral("/QVAutoUpdate不存在！！！"));
    EXPECT_EQ(s(shown.caption), "错误更新");
    EXPECT_FALSE(EndApplicationRequested());
    // A start that fails for want of an updater leaves no ExeName behind in the settings.
    EXPECT_EQ(s(exeName()), "<none>");
}

// The updater reads the program to start again when it starts: the name is there before it.
TEST_F(SelfUpdateTest, TheProgramNameIsWrittenBeforeTheUpdaterRuns)
{
    const QString path = program.filePath(QStringLiteral("QVAutoUpdate"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script copies the ExeName line it finds at the moment it runs. It opens AutoUpdate.ini
    // by a relative name, so it also depends on being started in the program folder. The four
    // backslashes become two for the shell and one for tr, which then strips the carriage return.
    f.write("#!/bin/sh\ngrep -h ExeName AutoUpdate.ini | tr -d \\\\r > \"" + QFile::encodeName(argsFile) + ".tmp\"\nmv \"" +
            QFile::encodeName(argsFile) + ".tmp\" \"" + QFile::encodeName(argsFile) + "\"\n");
    f.close();
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // No settings file was written beforehand, so this call has to create it as well.
    EXPECT_TRUE(StartUpdater(QStringLiteral("8"), 1, program.path() + u'/'));
    EXPECT_EQ(updaterArguments(),
              QStringList{QStringLiteral("ExeName=") + QFileInfo(UpdateProgramFile()).completeBaseName()});
}

// Without the name the updater could not start the program again: no update, and the
// program goes on.
TEST_F(SelfUpdateTest, AnUnwritableSettingsFileStartsNoUpdate)
{
    // With a working updater in place, the settings file is the only thing that can stop the
    // start.
    installUpdater();
    // A link into a folder that does not exist: not even root can write there.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent-mzys-folder/AutoUpdate.ini"),
                            program.filePath(QStringLiteral("AutoUpdate.ini"))));
    EXPECT_FALSE(StartUpdater(QStringLiteral("8"), 1, program.path() + u'/'));
    const auto shown = boxes.expectOne(IMessageBoxes::Error, QStringLiteral("无法写入更新设置文件：") + program.path() +
                                                                 QStringLiteral("/AutoUpdate.ini，程序不能更新！"));
    EXPECT_EQ(s(shown.caption), "错误更新");
    EXPECT_FALSE(EndApplicationRequested());
    // A wrongly started updater would need a moment to write its file, and looking at once could
    // miss it.
    QTest::qWait(300);
    EXPECT_FALSE(QFileInfo::exists(argsFile)) << "the updater never started";
}

TEST_F(SelfUpdateTest, UpdaterArgumentsByCodeAndMode)
{
    installUpdater();
    // An empty code with mode 0 gives the single argument "ALL", in place of the code and the "a"
    // seen with mode 1.
    EXPECT_TRUE(StartUpdater(QString(), 0, program.path() + u'/'));
    EXPECT_EQ(updaterArguments(), QStringList{QStringLiteral("ALL")});
}

TEST_F(SelfUpdateTest, FileListNames)
{
    // An empty result means that the entry is not used. Backslashes become slashes, outer blanks
    // go and double slashes collapse. In "a/../../x" the first ".." only cancels "a" and the
    // second climbs out, so it is refused, as are names that start at a root, a host or a drive.
    const std::pair<const char*, const char*> cases[] = {
        {"mzys", "mzys"},
        {"lib\\libICK_DLL.so", "lib/libICK_DLL.so"},
        {" Templet//cf.lay ", "Templet/cf.lay"},
        {"..\\x", ""},
        {"a/../../x", ""},
        {"/etc/passwd", ""},
        {"\\\\host\\share\\x", ""},
        {"C:\\x", ""},
        {"", ""},
    };
    for (const auto& [entry, expected] : cases)
        EXPECT_EQ(s(UpdateListRelativePath(QString::fromUtf8(entry))), expected) << entry;
}

}  // namespace
