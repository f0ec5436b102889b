/*
 * Exercises what is set up around a logged-in user: the copy of session values into Program(), the
 * user's skin, the menu journal and the report connection. Each group has a fixture that prepares
 * files or table rows, and where commits matter a second database session looks at the result from
 * outside. The code under test takes much of its input from shared state such as Login(),
 * Program(), the program folder and frmDB, so a test sets these before the call. The style sheet
 * and the message handler belong to the whole process and are put back afterwards.
 */
#include "db/DataModule.h"
#include "login/ProgramSettings.h"
#include "db/OpenWorkWatch.h"
#include "login/Credentials.h"
#include "login/LoginIni.h"
#include "login/MenuLog.h"
#include "core/ProgramFolder.h"
#include "login/ReportConnection.h"
#include "login/Session.h"
#include "login/SessionLinks.h"
#include "db/SqlRoutines.h"
#include "core_ui/UserSkin.h"
#include "login/WorkstationBinding.h"
#include "support/BuildFolders.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"
#include "support/TestLogin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Creates the folders on the way and replaces an existing file. The ASSERT leaves only this
// helper, not the calling test, so a test goes on after a failed open with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

using SessionVarsTest = TestEnvironment;

TEST_F(SessionVarsTest, CopiesTheLoggedInSessionInOrder)
{
    LogInDoctor(1201, "张医生", 31, "内科");
    Login().CurCardNo = "0012";
    Login().HospitalName = "第一人民医院";
    CopySessionToPublicVars();
    EXPECT_EQ(Program().SessionVars.EmpName, "张医生");
    EXPECT_EQ(Program().SessionVars.CardNo, "0012");
    EXPECT_EQ(Program().SessionVars.EmpNo, 1201);
    EXPECT_EQ(Program().SessionVars.HospitalName, "第一人民医院");
    EXPECT_EQ(Program().SessionVars.DeptName, "内科");
    EXPECT_EQ(Program().SessionVars.DeptNo, 31);

    // After a user switch the copy follows the new user.
    Login().CurEmpName = "李医生";
    Login().CurEmpNo = 1202;
    // The copy is made only by this call: changing Login() alone does not reach SessionVars, so a
    // user switch has to copy again.
    CopySessionToPublicVars();
    EXPECT_EQ(Program().SessionVars.EmpName, "李医生");
    EXPECT_EQ(Program().SessionVars.EmpNo, 1202);
}

// Gives each test a program folder of its own with one valid skin, plus style sheets just outside
// the skins folder. If a stored name could lead out of that folder, one of these real files would
// be applied and the comparison with blueSheet would fail.
class UserSkinTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        prog = dir.filePath("prog");
        SetProgramFolder(prog);
        writeFile(prog + "/skins/Blue.qss", blueSheet);
        // Reachable only by leaving the skins folder.
        writeFile(prog + "/Evil.qss", "QWidget { color: red; }");
        writeFile(dir.filePath("Outside.qss"), "QWidget { color: green; }");
        db.exec("DELETE FROM XT_YHCS00");
        // This session does not commit by itself. Without the commit the delete would stay open,
        // and the later check that no transaction is left would fail for the wrong reason.
        db.commit();
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        // The style sheet belongs to the application object, which all tests of the process share.
        qApp->setStyleSheet({});
    }
    // Stores the skin under the name 'SYSTEMSKIN' and commits, so that ApplyUserSkin starts
    // without open work.
    void storeSkin(int emp, const QString& value)
    {
        db.exec({"INSERT INTO XT_YHCS00(YGBH00,NAME00,VALUE0,BZ0000) VALUES (?,'SYSTEMSKIN',?,'系统皮肤')", {emp, value}});
        db.commit();
    }

    QString prog;
    const QByteArray blueSheet = "QMainWindow { background-color: #eef4fb; }";
    TestSession db{"skin_db"};
};

TEST_F(UserSkinTest, AppliesTheStoredSkinOnlyWhenItNamesAFileOfTheSkinsFolder)
{
    // Each case has its own employee number, so the rows of earlier cases can stay in the table
    // without affecting later ones.
    struct Case {
        int emp;
        const char* stored;  // nullptr: no row
        bool applied;
    };
    const Case cases[] = {
        {2001, nullptr, false},           // no row: plain look
        {2002, "Blue", true},             // a style sheet of the skins folder
        {2003, "Blue.skn", true},         // the name the old skin files had
        {2004, " Blue.qss ", true},       // blanks around the stored name
        {2005, "无", false},              // the chooser's "no skin"
        {2006, "", false},                // empty value stored as NULL
        {2007, "Missing", false},         // no such file
        {2008, "../Evil", false},         // must not leave the skins folder
        {2009, "..\\Evil", false},
        {2010, "../../Outside", false},
        {2011, "sub/Blue", false},
        {2012, "/etc/passwd", false},
        {2013, "..", false},
    };
    for (const Case& c : cases) {
        if (c.stored)
            storeSkin(c.emp, QString::fromUtf8(c.stored));
        // Whatever an earlier user had must not stay on.
        qApp->setStyleSheet("QWidget { color: blue; }");
        Login().CurEmpNo = c.emp;
        const bool applied = ApplyUserSkin(db);
        EXPECT_EQ(applied, c.applied) << c.emp;
        // A refused or missing skin must leave the sheet empty, not merely return false: the blue
        // text set above stands for the look of the previous user.
        EXPECT_EQ(qApp->styleSheet(), c.applied ? QString::fromUtf8(blueSheet) : QString()) << c.emp;
        EXPECT_FALSE(db.inTransaction()) << "reading the skin must leave no work open";
    }
}

TEST_F(UserSkinTest, ReadsTheSkinOfTheLoggedInEmployeeOnly)
{
    // Three situations: 3001 has a skin row, 3002 has a row with the same value under another
    // setting name, and 3003 has none. The last two must both give "无", so employee and setting
    // name both count in the lookup.
    storeSkin(3001, "Blue");
    db.exec("INSERT INTO XT_YHCS00(YGBH00,NAME00,VALUE0) VALUES (3002,'OTHER','Blue')");
    db.commit();
    EXPECT_EQ(ReadUserSkinName(db, 3001), "Blue");
    EXPECT_EQ(ReadUserSkinName(db, 3002), "无");
    EXPECT_EQ(ReadUserSkinName(db, 3003), "无");
}

using ShippedSkinTest = TestEnvironment;

TEST_F(ShippedSkinTest, TheDemoSkinLiesBesideTheProgramAndParses)
{
    // The build copies resources/skins next to the program (the build folder).
    SetProgramFolder(BuildFolder());
    const QString file = SkinStyleSheetFile("Blue");
    // The file path is already known, so the folder is set back before the first ASSERT can end
    // the test.
    SetProgramFolder(dir.path());
    ASSERT_FALSE(file.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(f.readAll());

    // The handler is a plain function pointer, so the lambda cannot capture anything and needs a
    // list with static lifetime. Being static, it also keeps its content when the test is
    // repeated, hence the clear().
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        warnings << m;
    });
    QWidget w;
    w.setStyleSheet(sheet);
    // Qt polishes a widget only when needed, normally when it is shown. This forces it for a
    // widget that is never shown, while the handler is still collecting messages.
    w.ensurePolished();
    // Restored before the checks, so that messages from then on take their usual way again.
    qInstallMessageHandler(previous);
    for (const QString& m : warnings)
        EXPECT_FALSE(m.contains("parse", Qt::CaseInsensitive)) << m.toStdString();
}

// Fixes employee, computer name and address, so the journal row can be compared with known values
// whatever machine runs the test. The check session stands apart from the working connection and
// therefore sees only committed rows.
class MenuLogTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        Login().CurEmpNo = 1301;
        Login().LocalHostName = "WS-ZK-07";
        SetLocalIPSource([] { return QStringLiteral("10.1.2.7"); });
        check.exec("DELETE FROM XT_CDJCRZ");
        check.exec("DELETE FROM XT_YHCS00");
    }
    TestSession check{"menulog_check", true};
};

TEST_F(MenuLogTest, OpenAndCloseRowsSurviveTheRollbackOfTheWindowsWork)
{
    // The caller draws the entry number and passes it to both calls; it is what ties the closing
    // to the opening.
    const qint64 logNo = GetSeqNextVal(module.DBHis, "SQ_XT_CDJCRZ_LSH000");
    const QString pid = module.DBHis.scalar("SELECT pg_backend_pid()").toString();

    // The window has half-done work on the working connection.
    module.DBHis.exec("INSERT INTO XT_YHCS00(YGBH00,NAME00,VALUE0) VALUES (1301,'HALF','done')");
    // "0" writes the opening row. It has to be committed apart from the insert above, which the
    // rollback then removes.
    WriteMenuLog("0", "全院病历查询", logNo);
    module.DBHis.rollback();

    EXPECT_EQ(check.scalar("SELECT count(*) FROM XT_YHCS00").toInt(), 0) << "the journal must not commit the window's work";
    auto q = check.exec({"SELECT YGBH00,DLJSJ0,XTDM00,JCID00,IP0000,CDMC00,DLRQ00,DLSJ00,TCRQ00,TCSJ00,"
                             " to_char(localtimestamp,'YYYYMMDD') FROM XT_CDJCRZ WHERE LSH000=?",
                             {logNo}});
    ASSERT_TRUE(q.next()) << "the opening row must survive the rollback";
    EXPECT_EQ(q.value(0).toInt(), 1301);
    EXPECT_EQ(q.value(1).toString(), "WS-ZK-07");
    EXPECT_EQ(q.value(2).toString(), "8");
    EXPECT_EQ(q.value(3).toString(), pid) << "the working session's id";
    EXPECT_EQ(Login().DBSessionID, pid);
    EXPECT_EQ(q.value(4).toString(), "10.1.2.7");
    EXPECT_EQ(q.value(5).toString(), "全院病历查询");
    // The date is compared with the server's date read in the same query, so a different clock or
    // time zone on the test machine does not matter.
    EXPECT_EQ(q.value(6).toString(), q.value(10).toString());
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(q.value(7).toString()).hasMatch());
    EXPECT_TRUE(q.value(8).isNull());
    EXPECT_TRUE(q.value(9).isNull());

    module.DBHis.exec("INSERT INTO XT_YHCS00(YGBH00,NAME00,VALUE0) VALUES (1301,'HALF','again')");
    // "1" closes the entry: it fills in the leaving date and time of the existing row, which is
    // why the count below is still 1.
    WriteMenuLog("1", "全院病历查询", logNo);
    module.DBHis.rollback();
    q = check.exec({"SELECT TCRQ00,TCSJ00,to_char(localtimestamp,'YYYYMMDD') FROM XT_CDJCRZ WHERE LSH000=?", {logNo}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), q.value(2).toString());
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(q.value(1).toString()).hasMatch());
    EXPECT_EQ(check.scalar("SELECT count(*) FROM XT_CDJCRZ").toInt(), 1);
    EXPECT_EQ(check.scalar("SELECT count(*) FROM XT_YHCS00").toInt(), 0);
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(MenuLogTest, AFailedJournalRowShowsTheMessageAndLeavesTheWindowsWorkAlone)
{
    // The test's own rows (or the work it leaves open before the event) wait uncommitted
    // on the working connection: only a unit of work open at a box counts here.
    IgnoreBareTransactionAtBoxes();
    const qint64 logNo = GetSeqNextVal(module.DBHis, "SQ_XT_CDJCRZ_LSH000");
    WriteMenuLog("0", "本科室病历查询", logNo);
    EXPECT_EQ(boxes.pending(), 0u);

    module.DBHis.exec("INSERT INTO XT_YHCS00(YGBH00,NAME00,VALUE0) VALUES (1301,'KEEP','1')");
    // The number is already taken by the first call, which makes this insert fail.
    WriteMenuLog("0", "本科室病历查询", logNo);  // the same entry number again
    boxes.expectOne(IMessageBoxes::Error, "写日志出错！");
    EXPECT_TRUE(module.DBHis.inTransaction()) << "the window's open work is not the journal's to end";
    // The commit also shows that the failed insert did not run in this transaction. PostgreSQL
    // would have marked it as aborted, and the KEEP row would be missing.
    module.DBHis.commit();
    EXPECT_EQ(check.scalar("SELECT count(*) FROM XT_YHCS00 WHERE NAME00='KEEP'").toInt(), 1);

    // Without a data module there is no connection to write through; the same message is expected
    // rather than a crash.
    frmDB = nullptr;
    WriteMenuLog("1", "本科室病历查询", logNo);
    boxes.expectOne(IMessageBoxes::Error, "写日志出错！");
}

class ReportConnectionTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        // The server name is a connection service, as on a workstation.
        const QString services = dir.filePath("pg_service.conf");
        // libpq looks up a service name in the file named by PGSERVICEFILE. The section holds
        // host, port and database only; user and password have to come from the account row and
        // the caller.
        QFile f(services);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("[report_test]\nhost=%1\nport=%2\ndbname=%3\n")
                    .arg(qEnvironmentVariable("MZYS_TEST_PGHOST"), qEnvironmentVariable("MZYS_TEST_PGPORT"), testdb::name())
                    .toUtf8());
        f.close();
        qputenv("PGSERVICEFILE", QFile::encodeName(services));
        owner = qEnvironmentVariable("MZYS_TEST_OWNER_USER");
        password = qEnvironmentVariable("MZYS_TEST_OWNER_PASSWORD");
        check.exec("DELETE FROM XT_DBMS00");
    }
    // Empties the table first, so the case at hand is the only account that can be found.
    void storeAccount(const QString& user, const QString& inUse, const QString& stored)
    {
        check.exec("DELETE FROM XT_DBMS00");
        check.exec({"INSERT INTO XT_DBMS00(SJKYH0,SYZT00,SJKKL0) VALUES (?,?,?)", {user, inUse, stored}});
    }

    QString owner, password;
    TestSession check{"report_check", true};
};

TEST_F(ReportConnectionTest, OpensAsTheSchemaOwnerWithThePasswordOfItsAccountRow)
{
    // The schema user is matched without regard to case, on the stored and on the asked side. The
    // connection stays closed if the password is wrong, the row is not in use, or the value cannot
    // be decoded. The last case asks for a name with quotes in it, which must count as a plain
    // value and match no account.
    const struct {
        const char* what;
        QString user;     // the stored schema user
        QString inUse;
        QString stored;   // SJKKL0
        QString asked;    // the user name the caller passes
        bool opens;
    } cases[] = {
        {"the owner's row", owner.toUpper(), "1", EncodeCredential("", password), owner, true},
        {"user name in another case", owner, "1", EncodeCredential("", password), owner.toUpper(), true},
        {"a wrong password", owner, "1", EncodeCredential("", "wrong"), owner, false},
        {"the row is not in use", owner, "0", EncodeCredential("", password), owner, false},
        {"a value that does not decode", owner, "1", "not an encoded credential", owner, false},
        {"no plain schema name", owner, "1", EncodeCredential("", password), owner + "' or '1'='1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storeAccount(c.user, c.inUse, c.stored);
        // Created anew in each round, so an open connection from one case cannot make the next one
        // look successful.
        DbSession report(QStringLiteral("report_centre"));
        EXPECT_EQ(OpenReportADOConnection(report, check, "report_test", c.asked), c.opens);
        EXPECT_EQ(report.isOpen(), c.opens);
        if (c.opens) {
            // The name is expected in lower case even where the caller asked in upper case,
            // because role names are case-sensitive when connecting.
            EXPECT_EQ(report.scalar("SELECT current_user").toString(), owner.toLower());
            EXPECT_EQ(report.scalar("SELECT current_database()").toString(), testdb::name());
        }
    }
    DbConnectParams p;
    storeAccount(owner, "1", EncodeCredential("", password));
    ASSERT_TRUE(ReportConnectionParams(check, "report_test", owner.toUpper(), p));
    EXPECT_EQ(p.service, "report_test");
    EXPECT_EQ(p.user, owner.toLower());
    EXPECT_EQ(p.password, password);
}

TEST_F(ReportConnectionTest, ConnectReportADOKeepsTheResultInItsFlag)
{
    storeAccount(owner, "1", EncodeCredential("", password));
    // ConnectReportADO is given only the session; server and user name come from Program().
    Program().DBServerName = "report_test";
    Program().DBUserName = owner;
    DbSession report(QStringLiteral("report_centre_flag"));

    frmDB = nullptr;
    EXPECT_FALSE(ConnectReportADO(report)) << "no data module, no connection";
    EXPECT_FALSE(Program().ReportADOOpen);

    frmDB = &module;
    EXPECT_TRUE(ConnectReportADO(report));
    EXPECT_TRUE(Program().ReportADOOpen);

    Program().DBServerName = "no_such_service";
    // A fresh session, so the failure is not confused with the connection already opened above.
    // The flag has to fall back from true to false, as it tells the result of the latest attempt.
    DbSession other(QStringLiteral("report_centre_other"));
    EXPECT_FALSE(ConnectReportADO(other));
    EXPECT_FALSE(Program().ReportADOOpen);
}

}  // namespace
