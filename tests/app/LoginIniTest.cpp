/*
 * Checks how ReadLoginIni turns Login.INI, the command line and the test-build marker into the
 * login and program globals. Each test writes a settings file, or leaves it out, calls
 * ReadLoginIni and compares the globals with a table. Two folders matter: Login.INI is read from
 * the program folder, while the marker csbb.ini counts only in the current folder, so the fixture
 * keeps them apart. The globals are shared by the whole process, which is why several tests read
 * repeatedly and expect each read to start afresh from the file.
 */
#include "login/LoginIni.h"
#include "login/ProgramSettings.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Runs each test with a temporary current folder that differs from the program folder, so a file
// looked up in the wrong one is noticed.
class LoginIniTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        ASSERT_TRUE(cwd.isValid());
        // The program is started from another folder than its own.
        startFolder = QDir::currentPath();
        // The old folder is remembered just before, because the current folder belongs to the
        // whole process and TearDown must put it back.
        ASSERT_TRUE(QDir::setCurrent(cwd.path()));
        // The command line is accepted only for certain system codes, and 8 is one of them; a test
        // that needs another sets it before reading.
        Program().SystemCode = QStringLiteral("8");
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        // Leaves the temporary folder before the member cwd is destroyed and removes it.
        QDir::setCurrent(startFolder);
    }
    // Replaces the whole content of a file in the program folder. The file is closed on return, so
    // a read right afterwards sees everything.
    void writeFile(const QString& name, const QByteArray& content)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void writeIni(const QByteArray& content) { writeFile(QStringLiteral("Login.INI"), content); }
    // Builds the argument list with the program name first. A null string means no argument at
    // all, while an empty but non-null one would be passed on as an argument.
    static QStringList commandLine(const QString& first = {})
    {
        QStringList args{QStringLiteral("mzys")};
        if (!first.isNull())
            args << first;
        return args;
    }

    QTemporaryDir cwd;  // the current folder; dir is the program folder
    QString startFolder;
};

// One row of a comparison: a label for the failure message, the global's address and the text
// expected there.
struct Expected {
    const char* what;
    const QString* actual;
    const char* value;
};

// No Login.INI is written here, so every value in the table has to come from the code's defaults.
TEST_F(LoginIniTest, WithoutTheFileEveryKeyHasItsDefault)
{
    // Leftovers of an earlier read must not survive: every global is written.
    Login().AutoLogin = true;
    Program().IckSettings.CWXSSJ = QStringLiteral("9");
    Program().TestBuildFlag = QStringLiteral("Y");
    Login().CommandLineLaunch = true;

    ReadLoginIni(commandLine());

    // COM, ICKJ and BRKL end in a semicolon even by default, while YGKL and YBKL do not; the next
    // test shows the same ending added to values from the file.
    const Expected table[] = {
        {"MAIN SERVERNAME", &Program().DBServerName, "ebrim-hrp"},
        {"MAIN USERNAME", &Program().DBUserName, "qv_Hospital"},
        {"MAIN ZSKSERVERNAME", &Program().ProdDBServerName, "N"},
        {"MAIN CXKSERVERNAME", &Program().QueryDBServerName, "N"},
        {"MAIN LoginType", &Login().LoginMode, "0"},
        {"LOGIN AUTOUSER", &Login().AutoLoginUser, ""},
        {"LOGIN AUTOPASS", &Login().AutoLoginPassword, ""},
        {"ICK COM", &Program().IckSettings.COM, "1;"},
        {"ICK ICKJ", &Program().IckSettings.ICKJ, "MW-RD-QV;"},
        {"ICK BRKL", &Program().IckSettings.BRKL, "SLE4442;"},
        {"ICK YGKL", &Program().IckSettings.YGKL, "SLE4442"},
        {"ICK YGKL2", &Program().IckSettings.YGKL2, ""},
        {"ICK YBKL", &Program().IckSettings.YBKL, "SLE4442"},
        {"ICK COMIN", &Program().IckSettings.COMIN, "0"},
        {"ICK AUTOC", &Program().IckSettings.AUTOC, "0"},
        {"ICK AUTOO", &Program().IckSettings.AUTOO, "0"},
        {"ICK CWXSFS", &Program().IckSettings.CWXSFS, "0"},
        {"ICK CWXSSJ", &Program().IckSettings.CWXSSJ, "2"},
        {"YBJK DIR", &Program().YbjkSettings.DIR, ""},
        {"YBJK EXE", &Program().YbjkSettings.EXE, "YYSFJK.EXE"},
        {"YBJK COMIN", &Program().YbjkSettings.COMIN, "0"},
        {"TLJK DIR", &Program().TljkSettings.DIR, ""},
        {"TLJK EXE", &Program().TljkSettings.EXE, "MTYYJK.EXE"},
        {"TLJK COMIN", &Program().TljkSettings.COMIN, "0"},
        {"VoiceShow VoiceShow", &Program().VoiceShowEnabled, "N"},
        {"OTHER SFDXTYX", &Program().AllowSeveralCopies, "N"},
        {"OTHER XZDLBM", &Login().LoginDeptFixed, ""},
        {"OTHER DeptOnly", &Login().LoginDeptOnly, "0"},
        {"OTHER YYID00", &Login().LoginHospitalFilter, ""},
        {"OTHER MRCKBH", &Login().DefaultRoomNo, "0"},
        {"OTHER CSBB", &Program().TestBuildFlag, "N"},
        {"OTHER JHERMJK", &Program().CommandLineLoginEnabled, "0"},
        {"OTHER YNDKWJML", &Program().CardNoFileFolder, ""},
        {"OTHER HSZT", &Program().PrescriptionPrintHSZT, "N"},
    };
    for (const Expected& e : table)
        EXPECT_EQ(e.actual->toStdString(), std::string(e.value)) << e.what;
    // These globals are bool and do not fit the table of strings.
    EXPECT_FALSE(Login().AutoLogin) << "LOGIN AUTOLOGIN";
    EXPECT_FALSE(Login().RoomStopOnLeave) << "OTHER CKTCXG";
    EXPECT_FALSE(Login().CommandLineLaunch);
    EXPECT_FALSE(QFileInfo::exists(cwd.filePath("csbb.ini"))) << "a default start leaves no test-build marker";
    // Both folders are checked, since a marker written beside the program would be just as wrong
    // as one in the current folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("csbb.ini")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Login.INI"))) << "reading never creates the settings file";
}

TEST_F(LoginIniTest, SectionsAndKeysMatchInAnyCaseAndTheRulesApply)
{
    // Names are written in mixed case, values carry blanks and a tab, and [ybjk] has no comin
    // while [TLJK] has its own: the first then takes the 1 from [ick], the second keeps its 0.
    writeIni("[main]\r\nservername=hrp-test\r\nUserName=qv_other\r\nloginTYPE=1\r\n"
             "[Login]\r\nautologin=  Y  \r\nAutoUser= 0012 \r\nautopass=\tpw \r\n"
             "[ick]\r\ncom=1;2\r\nIckj=A;B\r\nbrkl=SLE4442,ALL;YB-ALL\r\ncomin=1\r\ncwxssj=5\r\n"
             "[ybjk]\r\ndir=/opt/yb\r\n"
             "[TLJK]\r\ncomin=0\r\n"
             "[voiceshow]\r\nvoiceshow=Y\r\n"
             "[other]\r\nsfdxtyx=Y\r\nxzdlbm=101\r\ndeptonly=101\r\nyyid00=3\r\nmrckbh=7\r\ncktcxg=Y\r\nhszt=Y\r\n"
             "yndkwjml=/tmp/dk\r\n");
    ReadLoginIni(commandLine());

    // Lists get their closing semicolon, so com=1;2 is held as 1;2; and the commas inside brkl
    // stay as they are.
    const Expected table[] = {
        {"SERVERNAME", &Program().DBServerName, "hrp-test"},
        {"USERNAME", &Program().DBUserName, "qv_other"},
        {"LoginType", &Login().LoginMode, "1"},
        {"AUTOUSER trimmed", &Login().AutoLoginUser, "0012"},
        {"AUTOPASS trimmed", &Login().AutoLoginPassword, "pw"},
        {"COM with ';'", &Program().IckSettings.COM, "1;2;"},
        {"ICKJ with ';'", &Program().IckSettings.ICKJ, "A;B;"},
        {"BRKL with ';'", &Program().IckSettings.BRKL, "SLE4442,ALL;YB-ALL;"},
        {"CWXSSJ 5 kept", &Program().IckSettings.CWXSSJ, "5"},
        {"YBJK DIR", &Program().YbjkSettings.DIR, "/opt/yb"},
        {"YBJK COMIN from ICK COMIN", &Program().YbjkSettings.COMIN, "1"},
        {"TLJK COMIN of its own", &Program().TljkSettings.COMIN, "0"},
        {"VoiceShow", &Program().VoiceShowEnabled, "Y"},
        {"SFDXTYX", &Program().AllowSeveralCopies, "Y"},
        {"XZDLBM", &Login().LoginDeptFixed, "101"},
        {"DeptOnly", &Login().LoginDeptOnly, "101"},
        {"YYID00", &Login().LoginHospitalFilter, "3"},
        {"MRCKBH", &Login().DefaultRoomNo, "7"},
        {"HSZT", &Program().PrescriptionPrintHSZT, "Y"},
        {"YNDKWJML", &Program().CardNoFileFolder, "/tmp/dk"},
    };
    for (const Expected& e : table)
        EXPECT_EQ(e.actual->toStdString(), std::string(e.value)) << e.what;
    // The file has two blanks on either side of the Y, so this is true only if the value is
    // trimmed before it is compared.
    EXPECT_TRUE(Login().AutoLogin) << "AUTOLOGIN trimmed";
    EXPECT_TRUE(Login().RoomStopOnLeave) << "CKTCXG";
}

TEST_F(LoginIniTest, TimedCardPromptIsNeverShorterThanTwoSeconds)
{
    // Values below 2, an empty value and text that is no number all end as 2; 2 itself stays, and
    // 3 and 10 pass unchanged.
    const struct {
        const char* stored;
        const char* held;
    } cases[] = {{"0", "2"}, {"1", "2"}, {"-3", "2"}, {"", "2"}, {"x", "2"}, {"2", "2"}, {"3", "3"}, {"10", "10"}};
    for (const auto& c : cases) {
        // Each round replaces the file, so only the value of this case is in it.
        writeIni(QByteArray("[ICK]\nCWXSSJ=") + c.stored + "\n");
        ReadLoginIni(commandLine());
        EXPECT_EQ(Program().IckSettings.CWXSSJ.toStdString(), std::string(c.held)) << "CWXSSJ=" << c.stored;
    }
}

TEST_F(LoginIniTest, AFileNamedInAnotherCaseIsRead)
{
    // Only the lower-case name exists, so on a file system that tells case apart the file is found
    // only by a search that ignores it.
    writeFile(QStringLiteral("login.ini"), "[MAIN]\nSERVERNAME=from-windows\n");
    ReadLoginIni(commandLine());
    EXPECT_EQ(Program().DBServerName.toStdString(), "from-windows");
    // The single-key reader has to find the same file and to ignore case in section and key as
    // well.
    EXPECT_EQ(ReadLoginIniString("main", "servername").toStdString(), "from-windows");
}

// The file's automatic-login keys, and what the command line may replace.
constexpr char kAutoLoginFile[] = "[LOGIN]\nAUTOLOGIN=N\nAUTOUSER=fileuser\nAUTOPASS=filepass\n"
                                  "[OTHER]\nJHERMJK=1\nDeptOnly=55\n";

// A good line replaces the file's user and department, and the password if it gives one. A line
// without bmbh00 first or xkh000 second shows one box and changes nothing, even where some of its
// fields were readable.
TEST_F(LoginIniTest, CommandLineHandOver)
{
    // user, password and dept are the values expected after the read: fileuser, filepass and 55
    // mean that the file's value stood.
    const struct {
        const char* name;
        const char* argument;  // nullptr: no argument at all
        const char* box;       // the plain box a malformed line shows, or nullptr
        bool accepted;
        const char* user;
        const char* password;
        const char* dept;
    } cases[] = {
        {"no argument", nullptr, nullptr, false, "fileuser", "filepass", "55"},
        {"all three fields", "bmbh00=12<>xkh000=0001<>yhkl00=secret", nullptr, true, "0001", "secret", "12"},
        {"without the password", "bmbh00=12<>xkh000=0001", nullptr, true, "0001", "filepass", "12"},
        {"every optional field",
         "bmbh00=12<>xkh000=0001<>yhkl00=pw<>zyh000=9<>BYCS05=a<>BYCS06=b<>BYCS07=c<>BYCS08=d<>BYCS09=e<>extra", nullptr,
         true, "0001", "pw", "12"},
        {"fields in another order", "xkh000=0001<>bmbh00=12", "bmbh00 参数没有传送,接口启用失败", false, "fileuser",
         "filepass", "55"},
        {"department only: nothing of it survives", "bmbh00=12<>yhkl00=pw", "xkh000 参数没有传送,接口启用失败", false,
         "fileuser", "filepass", "55"},
        {"some other argument", "--verbose", "bmbh00 参数没有传送,接口启用失败", false, "fileuser", "filepass", "55"},
    };
    // Written once for all cases; since each read begins with the file's values, what an accepted
    // case set does not show up in the next.
    writeIni(kAutoLoginFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so a box from one case is not counted in another.
        ScriptedMessageBoxes boxes;
        // The case without an argument must pass the program name alone, not an empty second
        // entry.
        ReadLoginIni(c.argument ? commandLine(QString::fromUtf8(c.argument)) : commandLine());
        if (c.box) {
            const auto shown = boxes.expectOne(IMessageBoxes::Plain, QString::fromUtf8(c.box));
            EXPECT_EQ(shown.caption.toStdString(), ApplicationTitle().toStdString());
        }
        EXPECT_EQ(Login().CommandLineLaunch, c.accepted);
        // The file says AUTOLOGIN=N, so true here can only come from the accepted command line.
        EXPECT_EQ(Login().AutoLogin, c.accepted);
        EXPECT_EQ(Login().AutoLoginUser.toStdString(), c.user);
        EXPECT_EQ(Login().AutoLoginPassword.toStdString(), c.password);
        EXPECT_EQ(Login().LoginDeptOnly.toStdString(), c.dept);
    }
}

// The same well-formed line is offered every time; it counts only when JHERMJK is exactly 1 and
// the system code is 8 or Z.
TEST_F(LoginIniTest, CommandLineIsIgnoredUnlessSwitchedOnForThisProgram)
{
    const QString good = QStringLiteral("bmbh00=12<>xkh000=0001<>yhkl00=secret");
    const struct {
        const char* name;
        const char* jhermjk;
        const char* systemCode;
        bool accepted;
    } cases[] = {
        {"switch off", "0", "8", false},
        {"switch other than 1", "Y", "8", false},
        {"switch on", "1", "8", true},
        {"switch on, program Z", "1", "Z", true},
        {"switch on, another program", "1", "3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(QByteArray("[LOGIN]\nAUTOUSER=fileuser\n[OTHER]\nJHERMJK=") + c.jhermjk + "\n");
        // Set before the read, which decides by this code whether to look at the argument.
        Program().SystemCode = QString::fromLatin1(c.systemCode);
        ReadLoginIni(commandLine(good));
        EXPECT_EQ(Login().CommandLineLaunch, c.accepted);
        // A refused line leaves the file's user in place, and that shows the argument was ignored
        // as a whole.
        EXPECT_EQ(Login().AutoLoginUser.toStdString(), c.accepted ? "0001" : "fileuser");
    }
}

// Goes through the marker's life in one test, because each step depends on the files the previous
// one left: first start, marker present, marker in capitals, marker in the wrong folder, and the
// flag switched off.
TEST_F(LoginIniTest, TestBuildMarker)
{
    const QString marker = cwd.filePath(QStringLiteral("csbb.ini"));
    // Compared byte for byte, including the CRLF line ends and the UTF-8 encoding.
    const QByteArray expectedMarker = QByteArray("测试版本，不可给用户正式使用！\r\n否则，出现任何后果，Drelton科技概不负责！\r\n");

    // CSBB "Y" at the first start: the flag counts and the marker is left behind.
    writeIni("[OTHER]\nCSBB=Y\n");
    ReadLoginIni(commandLine());
    EXPECT_EQ(Program().TestBuildFlag.toStdString(), "Y");
    {
        QFile f(marker);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), expectedMarker.toStdString());
    }

    // With the marker there the flag is off whatever CSBB says, and the marker is not
    // written again.
    {
        // Given a text of its own, so that a marker written again would be recognised by its
        // content.
        QFile f(marker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left by an earlier start\n");
    }
    // One hour back, so that even a rewrite with the same content would show in the file time.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile f(marker);
        // The time can be set only on an open file, and it is set after the content because
        // writing would move it to now.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ReadLoginIni(commandLine());
    EXPECT_EQ(Program().TestBuildFlag.toStdString(), "N");
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "left by an earlier start\n");
    // Compared in whole seconds, as a file system may not keep the finer part.
    EXPECT_EQ(QFileInfo(marker).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    // A marker in another case counts the same; CSBB "N" never writes one.
    QFile::remove(marker);
    {
        // Login.INI still says CSBB=Y, so an N from this read can only be due to the marker in
        // capitals.
        QFile upper(cwd.filePath(QStringLiteral("CSBB.INI")));
        ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
        upper.write("x\n");
    }
    ReadLoginIni(commandLine());
    EXPECT_EQ(Program().TestBuildFlag.toStdString(), "N");
    // The lower-case name must stay absent: the existing marker was recognised and no second one
    // was written beside it.
    EXPECT_FALSE(QFileInfo::exists(marker));
    QFile::remove(cwd.filePath(QStringLiteral("CSBB.INI")));

    // A marker beside the program is not the one of the current folder: the flag counts
    // and the current folder gets its marker.
    writeFile(QStringLiteral("csbb.ini"), "x\n");
    // The current folder has no marker now, so this read behaves like a first start although one
    // lies in the program folder.
    ReadLoginIni(commandLine());
    EXPECT_EQ(Program().TestBuildFlag.toStdString(), "Y");
    EXPECT_TRUE(QFileInfo::exists(marker));
    // Both markers go before the last step, so that its N comes from CSBB=N and not from a marker
    // still lying there.
    QFile::remove(marker);
    QFile::remove(dir.filePath(QStringLiteral("csbb.ini")));
    writeIni("[OTHER]\nCSBB=N\n");
    ReadLoginIni(commandLine());
    EXPECT_EQ(Program().TestBuildFlag.toStdString(), "N");
    EXPECT_FALSE(QFileInfo::exists(marker));
}

}  // namespace
