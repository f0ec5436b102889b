/*
 * Checks the login from the first database connection to the version checks, against the real test
 * database. ConnectDatabase opens a bootstrap connection, reads the schema owner's password
 * through it and then opens the working connection; LoginToDatabase adds the employee check of
 * AuthenticateUser to that. The three fixtures enter this path at different points: ConnectTest at
 * its start, AuthenticateTest with a session already open, VersionTest with a data module
 * connected directly. Tests prepare and inspect tables through a separate admin session, so what
 * they read there has been committed by the code under test. Refusals are seen through the
 * recorded message boxes and the request to end the application.
 */
#include "core/ApplicationEnd.h"
#include "login/ProgramSettings.h"
#include "login/Credentials.h"
#include "db/DataModule.h"
#include "login/DbConnect.h"
#include "core/IniFile.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "login/WorkstationBinding.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString env(const char* key)
{
    return qEnvironmentVariable(key);
}

// Staff of these tests: numbers 5001… so that they never meet the demo's or another
// test's rows. Hashes are made here, under the key in force (the built-in one: the
// program folder is a fresh temporary folder).
void seedStaff(DbSession& db)
{
    // Cleared first so that seeding can be repeated: a successful login may write a new hash to
    // YHKL00, and the table-driven test seeds again before each case.
    db.exec("DELETE FROM IC_YHXX00 WHERE YGBH00 BETWEEN 5000 AND 5999");
    db.exec("DELETE FROM BM_YGBM00 WHERE YGBH00 BETWEEN 5000 AND 5999");
    struct Emp {
        int no;
        const char* badge;
        const char* active;
        // yhkl is the current hash and dlmm the older form; a null QVariant stores NULL, meaning
        // that the employee has no password in that form.
        QVariant yhkl;
        QVariant dlmm;
    };
    // Each row stands for one situation: AB01 has both forms, B02 the older one alone, C03 is
    // cancelled, E04 has an empty password, N05 has no card, D06 has no password at all, and F07
    // has a card that is not valid.
    const Emp staff[] = {
        {5001, "AB01", "1", GetPasswordHash(5001, "secret"), EncodeOldCredential("secret")},
        {5002, "B02", "1", QVariant(), EncodeOldCredential("oldpw")},
        {5003, "C03", "2", GetPasswordHash(5003, "secret"), QVariant()},
        {5004, "E04", "1", GetPasswordHash(5004, ""), QVariant()},
        {5005, "N05", "1", GetPasswordHash(5005, "secret"), QVariant()},
        {5006, "D06", "1", QVariant(), QVariant()},
        {5007, "F07", "1", GetPasswordHash(5007, "secret"), QVariant()},
    };
    for (const Emp& e : staff)
        db.exec({"INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YHKL00, DLMM00) VALUES (?, ?, ?, ?, 101, ?, ?)",
                {e.no, e.badge, QString("员工%1").arg(e.no), e.active, e.yhkl, e.dlmm}});
    struct Card {
        const char* no;
        int emp;
        const char* state;
        QString password;
    };
    // State "1" is a valid card, "3" is not. The card passwords differ from the login passwords,
    // so a test can tell which of the two was checked.
    const Card cards[] = {
        {"T-5001", 5001, "1", EncodeOldCredential("cardpw")},
        {"T-5002", 5002, "1", EncodeOldCredential("cardpw2")},
        {"T-5003", 5003, "1", EncodeOldCredential("cardpw")},
        {"T-5004", 5004, "1", EncodeOldCredential("")},
        {"T-5007", 5007, "3", EncodeOldCredential("cardpw")},
    };
    for (const Card& c : cards)
        db.exec({"INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, YGBH00, ZT0000, ICKMM0) VALUES (?, ?, ?, ?, ?)",
                {c.no, c.no, c.emp, c.state, c.password}});
}

void setProgramRow(DbSession& db, const QString& code, const QString& mode, const QVariant& scheme,
                   const QVariant& version = QVariant())
{
    // Deleted and inserted anew, so that one row exists for the code whatever an earlier test
    // left. The fixed '1' in BMXZ00 is what VersionTest later expects in ProgramDeptKinds.
    db.exec({"DELETE FROM XT_YYXT00 WHERE XTDM00 = ?", {code}});
    db.exec({"INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0, XTBB00, BMXZ00) VALUES (?, ?, ?, ?, '1')",
            {code, mode, scheme, version}});
}

// ---------------------------------------------------------------------------------
// The connect step against the real test database: the bootstrap role of the run, a
// service file in a temporary program folder, the schema password encoded in XT_DBMS00.

class ConnectTest : public TestEnvironment {
protected:
    // Builds everything the connect step reads: service file, Login.INI, bootstrap account, schema
    // password row and staff. The refusal test also calls it by hand once per case, so it has to
    // restore whatever a case changed in files and rows.
    void SetUp() override
    {
        TestEnvironment::SetUp();
        owner = env("MZYS_TEST_OWNER_USER");
        bootUser = env("MZYS_TEST_BOOT_USER");
        ASSERT_FALSE(bootUser.isEmpty()) << "run the tests through ./scripts/test";

        QFile svc(ProgramFile("pg_service.conf"));
        ASSERT_TRUE(svc.open(QIODevice::WriteOnly));
        svc.write(QString("[mzys-test]\nhost=%1\nport=%2\ndbname=%3\n")
                      .arg(env("MZYS_TEST_PGHOST"), env("MZYS_TEST_PGPORT"), testdb::name())
                      .toUtf8());
        // Closed before the first connection, so that the content is on disk when libpq reads the
        // file named in PGSERVICEFILE.
        svc.close();
        qputenv("PGSERVICEFILE", QFile::encodeName(svc.fileName()));

        // Written in upper case while XT_DBMS00 gets the name as it is: the connect step has to
        // find the row without regard to case.
        writeLoginIni("mzys-test", owner.toUpper());
        ASSERT_TRUE(WriteBootstrapAccount(ProgramFile(FirstLoginIniName), bootUser, env("MZYS_TEST_BOOT_PASSWORD")));

        // A single row is left, so the password found can come from nowhere else.
        admin.exec("DELETE FROM XT_DBMS00");
        admin.exec({"INSERT INTO XT_DBMS00 (SJKYH0, SYZT00, SJKKL0, DBBB00) VALUES (?, '1', ?, '05.00.141016')",
                   {owner, EncodeCredential("DB", env("MZYS_TEST_OWNER_PASSWORD"))}});
        admin.exec("DELETE FROM XT_XTLJ00");
        seedStaff(admin);
        setProgramRow(admin, "T1", "0", "1");
        // A fixed address, so that the connection rows can be compared exactly on any machine.
        SetLocalIPSource([] { return QStringLiteral("10.1.2.3"); });
        useOwnDataModule(&dm);
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        dm.CloseAll();
    }

    void writeLoginIni(const QString& server, const QString& user)
    {
        IniFile ini;
        ini.writeString("MAIN", "SERVERNAME", server);
        ini.writeString("MAIN", "USERNAME", user);
        ASSERT_TRUE(ini.save(ProgramFile("Login.INI")));
    }

    // One row of XT_XTLJ00, the table in which each connection leaves its trace; sid is the
    // process number of the database backend.
    struct Row {
        QString ip, code, program, tag, date, time;
        qint64 sid;
    };
    std::vector<Row> connectionRows()
    {
        std::vector<Row> rows;
        // ctid is the physical place of a row. The tests take row 0 for the bootstrap connection
        // and row 1 for the working one.
        DbResult q = admin.exec("SELECT IP0000, XTDM00, PROGRAM, BZ0000, LJRQ00, LJSJ00, SID000 FROM XT_XTLJ00 ORDER BY ctid");
        while (q.next())
            rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString(), q.value(5).toString(), q.value(6).toLongLong()});
        return rows;
    }

    QString owner, bootUser;
    // No test here commits on this session, although the connections under test have to see its
    // changes.
    TestSession admin{"connect_admin", true};
    TfrmDB dm;
};

TEST_F(ConnectTest, OpensTheWorkingConnectionAsSchemaOwnerAndJournalsBothConnections)
{
    // The badge is stored as AB01 but typed in small letters: it is found all the same, and the
    // journal tags below keep it as typed.
    ASSERT_TRUE(ConnectDatabase(dm, "8", ApplicationTitle(), "ab01", "secret"));
    EXPECT_FALSE(EndApplicationRequested());
    EXPECT_TRUE(dm.DBHis.isOpen());
    EXPECT_TRUE(dm.Journal.isOpen());
    EXPECT_FALSE(dm.Database1.isOpen()) << "the bootstrap connection is closed after the connect step";
    EXPECT_EQ(dm.DBHis.scalar("SELECT current_user").toString(), owner);
    EXPECT_FALSE(dm.DBHis.inTransaction()) << "the connection row is committed";

    const auto rows = connectionRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].tag, bootUser + "@ab01");
    EXPECT_EQ(rows[1].tag, owner.toUpper() + "@ab01");
    // The number stored is that of the working connection itself, so a row can be matched with a
    // live backend.
    EXPECT_EQ(rows[1].sid, dm.DBHis.scalar("SELECT pg_backend_pid()").toLongLong());
    EXPECT_NE(rows[0].sid, rows[1].sid);
    static const QRegularExpression hex32(QStringLiteral("[0-9A-Fa-f]{32}"));
    for (const Row& r : rows) {
        EXPECT_EQ(r.code, QString("8"));
        EXPECT_EQ(r.program, QString("mzys+") + ApplicationTitle());
        EXPECT_TRUE(QRegularExpression("^\\d{8}$").match(r.date).hasMatch()) << r.date.toStdString();
        EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(r.time).hasMatch()) << r.time.toStdString();
        EXPECT_EQ(r.ip, QString("10.1.2.3"));
        // No password, hashed or not, goes into a journal row.
        EXPECT_FALSE(hex32.match(r.tag).hasMatch()) << r.tag.toStdString();
        EXPECT_FALSE(r.tag.contains("secret"));
    }
}

TEST_F(ConnectTest, ProbeAndUnknownUser)
{
    // User "0" with password "0" is a probe: it belongs to no employee and still connects, with a
    // tag of its own, "@0:0", on the owner's row.
    ASSERT_TRUE(ConnectDatabase(dm, "8", ApplicationTitle(), "0", "0"));
    auto rows = connectionRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].tag, bootUser + "@0");
    EXPECT_EQ(rows[1].tag, owner.toUpper() + "@0:0");
    dm.CloseAll();

    // Emptied so that the count after the loop is that of the two refused badges alone, one
    // bootstrap row for each.
    admin.exec("DELETE FROM XT_XTLJ00");
    // An unknown or cancelled badge: no box, no end; the caller tells the user.
    for (const char* badge : {"nobody", "C03"}) {
        EXPECT_FALSE(ConnectDatabase(dm, "8", ApplicationTitle(), badge, "secret")) << badge;
        EXPECT_FALSE(EndApplicationRequested());
        EXPECT_FALSE(dm.DBHis.isOpen());
        EXPECT_FALSE(dm.Journal.isOpen());
        EXPECT_FALSE(dm.Database1.isOpen());
    }
    EXPECT_EQ(connectionRows().size(), 2u) << "only the bootstrap's rows";
}

TEST_F(ConnectTest, OlderFormOfTheSchemaPasswordIsTheFallback)
{
    // With SJKKL0 NULL the password has to come from SJKMM0, which holds it in the older form.
    admin.exec({"UPDATE XT_DBMS00 SET SJKKL0 = NULL, SJKMM0 = ?", {EncodeOldCredential(env("MZYS_TEST_OWNER_PASSWORD"))}});
    // The password "x" is wrong for AB01 and the call succeeds: the connect step looks at the
    // badge, and the password is left to AuthenticateUser.
    ASSERT_TRUE(ConnectDatabase(dm, "8", ApplicationTitle(), "AB01", "x"));
    EXPECT_EQ(dm.DBHis.scalar("SELECT current_user").toString(), owner);
}

TEST_F(ConnectTest, RefusalsShowTheirBoxAndEndTheApplication)
{
    const QString fl = ProgramFile(FirstLoginIniName);
    // setup breaks one thing after a fresh SetUp. undo is needed just for what SetUp does not
    // restore, such as table rights or a folder in place of a file; changed rows are written anew
    // anyway. With prefix set, text is the beginning of the message, because a cause from outside
    // follows.
    struct Case {
        const char* name;
        std::function<void()> setup;
        QString text;
        bool prefix;
        std::function<void()> undo;
    };
    const Case cases[] = {
        // The first connection's refusal tells why on its second line, never with the password.
        {"wrong bootstrap password", [&] { WriteBootstrapAccount(fl, bootUser, "not the password"); },
         "第一次连接数据库失败！\r\n", true, {}},
        {"database not running",
         [&] {
             // Appended, so that the working service stays in the file and the new one differs
             // from it by its port, where no server answers.
             QFile svc(ProgramFile("pg_service.conf"));
             ASSERT_TRUE(svc.open(QIODevice::Append));
             svc.write(QString("[mzys-stopped]\nhost=%1\nport=1\ndbname=%2\n")
                           .arg(env("MZYS_TEST_PGHOST"), testdb::name())
                           .toUtf8());
             svc.close();
             writeLoginIni("mzys-stopped", owner);
         },
         "第一次连接数据库失败！\r\n", true, {}},
        {"Login.INI that cannot be read",
         [&] {
             QFile::remove(ProgramFile("Login.INI"));
             // A folder of that name exists but cannot be read as a file, which has to be reported
             // differently from a missing one.
             ASSERT_TRUE(QDir(dir.path()).mkdir("Login.INI"));
         },
         "第一次连接数据库失败！\r\n无法读取 " + ProgramFile("Login.INI") + "：", true,
         [&] { QDir(dir.path()).rmdir("Login.INI"); }},
        {"no FirstLogin.INI", [&] { QFile::remove(fl); }, QString::fromUtf8(NoBootstrapAccountText), false, {}},
        {"FirstPass missing",
         [&] {
             QFile::remove(fl);
             IniFile ini;
             // A name without FirstPass counts as no account, with the same text as a missing
             // file.
             ini.writeString("MAIN", "FirstName", EncodeCredential("NAME", bootUser));
             ini.save(fl);
         },
         QString::fromUtf8(NoBootstrapAccountText), false, {}},
        {"unknown service", [&] { writeLoginIni("no-such-service", owner); }, "第一次连接数据库失败！\r\n", true, {}},
        {"USERNAME not a plain name", [&] { writeLoginIni("mzys-test", "qv_hospital;drop"); },
         "Login.INI 中的数据库用户名不合法：qv_hospital;drop", false, {}},
        {"USERNAME of another schema", [&] { writeLoginIni("mzys-test", "nobody_here"); },
         "意外错误，请查询网络是否正常！", false, {}},
        {"no insert right", [&] { admin.exec(QString("REVOKE INSERT ON XT_XTLJ00 FROM \"%1\"").arg(bootUser)); },
         "用户" + bootUser + " 对" + owner.toUpper() + ".XT_XTLJ00 没有Insert权限，请系统管理员赋权！", false,
         [&] { admin.exec(QString("GRANT INSERT ON XT_XTLJ00 TO \"%1\"").arg(bootUser)); }},
        {"schema password row unreadable",
         [&] { admin.exec(QString("REVOKE SELECT (SJKKL0, SJKMM0) ON XT_DBMS00 FROM \"%1\"").arg(bootUser)); },
         "无法打开表XT_DBMS00!", true,
         [&] { admin.exec(QString("GRANT SELECT (SJKKL0, SJKMM0) ON XT_DBMS00 TO \"%1\"").arg(bootUser)); }},
        {"wrong schema password", [&] { admin.exec({"UPDATE XT_DBMS00 SET SJKKL0 = ?", {EncodeCredential("DB", "wrong")}}); },
         "数据库连接失败！", true, {}},
        {"no schema password row", [&] { admin.exec("DELETE FROM XT_DBMS00"); }, "数据库连接失败！", true, {}},
        {"employee table unreadable", [&] { admin.exec(QString("REVOKE SELECT ON BM_YGBM00 FROM \"%1\"").arg(owner)); },
         "无法连接数据库！", false, [&] { admin.exec(QString("GRANT SELECT ON BM_YGBM00 TO \"%1\"").arg(owner)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs once more for each case, on top of the call made by the test framework, so that no
        // case inherits the damage of the one before.
        SetUp();
        c.setup();
        const bool ok = ConnectDatabase(dm, "8", ApplicationTitle(), "AB01", "secret");
        // Done before any check: the ASSERT below leaves the function on failure, and a revoked
        // right would then stay revoked for the tests that follow.
        if (c.undo)
            c.undo();
        EXPECT_FALSE(ok);
        const auto shown = boxes.take();
        // One box exactly: a refusal must not be reported a second time by a later step.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, IMessageBoxes::Error);
        EXPECT_EQ(shown[0].caption, ApplicationTitle());
        if (c.prefix)
            EXPECT_TRUE(shown[0].text.startsWith(c.text)) << shown[0].text.toStdString();
        else
            EXPECT_EQ(shown[0].text.toStdString(), c.text.toStdString());
        // A text that ends in a line break announces a second line, so more than five further
        // characters are required.
        if (c.text.endsWith("\r\n")) {
            EXPECT_GT(shown[0].text.size(), c.text.size() + 5) << "a cause follows";
        }
        for (const QString& secret : {QString("not the password"), env("MZYS_TEST_BOOT_PASSWORD")})
            EXPECT_FALSE(shown[0].text.contains(secret)) << "no password in the box";
        EXPECT_TRUE(EndApplicationRequested());
        EXPECT_EQ(EndApplicationExitStatus(), RefusedExitStatus);
        EXPECT_FALSE(dm.Database1.isOpen());
        EXPECT_FALSE(dm.DBHis.isOpen());
        TearDown();
    }
}

TEST_F(ConnectTest, BootstrapRoleReadsOnlyWhatTheConnectStepReads)
{
    // Same server and database as for the owner; just the account is exchanged, so differences
    // come from the rights of the role.
    DbConnectParams p = testdb::ownerParams();
    p.user = bootUser;
    p.password = env("MZYS_TEST_BOOT_PASSWORD");
    DbSession boot("boot_rights", true);
    boot.open(p);
    const QString s = owner + ".";
    // The names carry the owner's schema, since the role has no tables of its own. The count needs
    // the right to read both columns of the condition.
    EXPECT_EQ(boot.scalar({"SELECT count(*) FROM " + s + "XT_DBMS00 WHERE SYZT00 = '1' AND upper(SJKYH0) = upper(?)", {owner}})
                  .toInt(),
              1);
    // No check is needed: a missing right would throw DbError and fail the test.
    boot.exec("SELECT SJKMM0, SJKKL0 FROM " + s + "XT_DBMS00");
    // The role can insert into XT_XTLJ00 for its journal row but neither read nor delete there,
    // and of XT_DBMS00 it cannot read DBBB00, so its rights are given by column.
    for (const char* denied : {"SELECT * FROM %1BM_YGBM00", "SELECT YHKL00 FROM %1BM_YGBM00", "SELECT * FROM %1IC_YHXX00",
                               "SELECT DBBB00 FROM %1XT_DBMS00", "SELECT * FROM %1XT_XTLJ00", "SELECT * FROM %1XT_YYXT00",
                               "UPDATE %1XT_DBMS00 SET SJKKL0 = NULL", "DELETE FROM %1XT_XTLJ00"}) {
        SCOPED_TRACE(denied);
        try {
            boot.exec(QString::fromLatin1(denied).arg(s));
            ADD_FAILURE() << "the bootstrap role was allowed";
        } catch (const DbError& e) {
            // 42501 is PostgreSQL's code for insufficient privilege. Asking for it exactly keeps a
            // misspelt table, or a statement refused because an earlier one failed in the same
            // transaction, from passing as a denial.
            EXPECT_EQ(e.sqlState(), QString("42501")) << e.text().toStdString();
        }
    }
}

TEST_F(ConnectTest, LoginToDatabaseClosesTheSessionAfterAFailedCheck)
{
    // The badge is known, so the connection succeeds and the password check fails afterwards; both
    // connections must then be closed again.
    EXPECT_EQ(LoginToDatabase(dm, "T1", ApplicationTitle(), "AB01", "wrong"), AuthWrongPasswordMode0);
    EXPECT_FALSE(dm.DBHis.isOpen());
    EXPECT_FALSE(dm.Journal.isOpen());
    // On success the result is the employee number, and the session stays open for the work that
    // follows.
    EXPECT_EQ(LoginToDatabase(dm, "T1", ApplicationTitle(), "AB01", "secret"), 5001);
    EXPECT_TRUE(dm.DBHis.isOpen());
    EXPECT_EQ(LoginToDatabase(dm, "T1", ApplicationTitle(), "0", "0"), AuthUnknownUserMode0);
    EXPECT_TRUE(dm.DBHis.isOpen()) << "the probe keeps the session";
    // A failed connect step gives the same result as a program without a row in XT_YYXT00, so a
    // caller cannot tell the two apart by the number.
    EXPECT_EQ(LoginToDatabase(dm, "T1", ApplicationTitle(), "nobody", "x"), AuthNoProgramRow)
        << "an unknown badge fails the connect step itself";
    EXPECT_FALSE(dm.DBHis.isOpen());
    EXPECT_FALSE(EndApplicationRequested());
}

// ---------------------------------------------------------------------------------
// The employee check, on a working session of the schema owner.

class AuthenticateTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        seedStaff(admin);
    }
    // Read through admin and not through the session under test, so a hash that was written but
    // not committed would not show.
    QString yhkl(int no) { return admin.scalar({"SELECT YHKL00 FROM BM_YGBM00 WHERE YGBH00 = ?", {no}}).toString(); }
    QString scheme() { return admin.scalar("SELECT MMXSF0 FROM XT_YYXT00 WHERE XTDM00 = 'T1'").toString(); }

    TestSession admin{"auth_admin", true};
    TestSession his{"auth_his"};
};

TEST_F(AuthenticateTest, ResultsByLoginModeAndStoredForm)
{
    // expected is the employee number on success, else a negative code: -1 unknown user, -3 no
    // valid card, -4, -5 and -6 wrong password in modes "0", "1" and "2". schemeAfter is the flag
    // MMXSF0 left in the program's row, and migrationBox tells whether the user is told of a new
    // hash.
    struct Case {
        const char* mode;
        const char* scheme;
        const char* user;
        const char* password;
        bool byCard;
        int expected;
        bool migrationBox;
        const char* schemeAfter;
    };
    // Any successful login under scheme "0" switches the program to "1", and a failed one leaves
    // it. AB01 gets no box because a current hash is already there; B02 gets one because it is
    // made at that login. E04 and D06 differ on an empty password: the first has the hash of one,
    // the second has nothing to compare with and is refused.
    const Case cases[] = {
        // Mode "0": badge number and login password.
        {"0", "1", "nobody", "secret", false, -1, false, "1"},
        {"0", "1", "0", "", false, -1, false, "1"},
        {"0", "1", "ab01", "secret", false, 5001, false, "1"},
        {"0", "1", "AB01", "wrong", false, -4, false, "1"},
        {"0", "1", "AB01", "", false, -4, false, "1"},
        {"0", "1", "C03", "secret", false, -1, false, "1"},
        {"0", "1", "E04", "", false, 5004, false, "1"},
        {"0", "1", "E04", "x", false, -4, false, "1"},
        {"0", "1", "D06", "", false, -4, false, "1"},
        {"0", "1", "b02", "oldpw", false, 5002, true, "1"},
        {"0", "1", "B02", "bad", false, -4, false, "1"},
        {"0", "0", "AB01", "secret", false, 5001, false, "1"},
        {"0", "0", "AB01", "wrong", false, -4, false, "0"},
        // "Z" is mode "0"; an unknown mode refuses everyone.
        {"Z", "1", "AB01", "secret", false, 5001, false, "1"},
        {"Z", "1", "AB01", "x", false, -4, false, "1"},
        {"Z", "1", "0", "", false, -1, false, "1"},
        {"7", "1", "AB01", "secret", false, -1, false, "1"},
        {"7", "1", "0", "", false, -1, false, "1"},
        // Mode "1": a valid staff card is needed; current scheme: the login password.
        {"1", "1", "N05", "secret", false, -3, false, "1"},
        {"1", "1", "F07", "secret", false, -3, false, "1"},
        {"1", "1", "0", "", false, -3, false, "1"},
        {"1", "1", "AB01", "secret", true, 5001, false, "1"},
        {"1", "1", "AB01", "cardpw", true, -5, false, "1"},
        // Mode "1" in the older scheme: the card password, then the switch to the current scheme.
        {"1", "0", "AB01", "cardpw", true, 5001, false, "1"},
        {"1", "0", "AB01", "secret", true, -5, false, "0"},
        {"1", "0", "B02", "cardpw2", true, 5002, true, "1"},
        // Mode "2": a card read stands in for the password; a typed badge does not.
        {"2", "1", "ab01", "anything", true, 5001, false, "1"},
        {"2", "1", "AB01", "", true, 5001, false, "1"},
        {"2", "1", "N05", "secret", true, -6, false, "1"},
        {"2", "1", "0", "", true, -6, false, "1"},
        {"2", "1", "AB01", "wrong", false, -6, false, "1"},
        {"2", "1", "AB01", "", false, -6, false, "1"},
        {"2", "1", "AB01", "secret", false, 5001, false, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + " scheme " + c.scheme + " user " + c.user + " password " + c.password);
        // B02 must lack a current hash again, or the migration of an earlier case would hide that
        // of a later one.
        seedStaff(admin);
        setProgramRow(admin, "T1", c.mode, c.scheme);
        EXPECT_EQ(AuthenticateUser(his, "T1", c.user, c.password, {}, c.byCard), c.expected);
        // Holds after a refusal too: the check must not leave a transaction open on the working
        // session.
        EXPECT_FALSE(his.inTransaction());
        if (c.migrationBox) {
            const auto box = boxes.expectOne(IMessageBoxes::Information,
                                             QString("用户%1 已经启用新密码算法，密码不变。").arg(c.user));
            EXPECT_EQ(box.caption, QString("算法升级"));
            // In mode "1" the password checked is that of the card, so after the login of B02 with
            // "cardpw2" the new login hash is made from it.
            EXPECT_EQ(yhkl(c.expected), GetPasswordHash(c.expected, c.password));
        }
        EXPECT_EQ(scheme(), QString(c.schemeAfter));
    }
    // Without a row there is no login mode to apply, so even a correct password does not help.
    EXPECT_EQ(AuthenticateUser(his, "T9", "AB01", "secret", {}), AuthNoProgramRow) << "no row for the program";
}

TEST_F(AuthenticateTest, OlderFormIsMigratedOnce)
{
    setProgramRow(admin, "T1", "0", "0");
    ASSERT_EQ(AuthenticateUser(his, "T1", "B02", "oldpw", {}), 5002);
    boxes.expectOne(IMessageBoxes::Information, "用户B02 已经启用新密码算法，密码不变。");
    EXPECT_EQ(yhkl(5002), GetPasswordHash(5002, "oldpw"));

    // From now on the current form decides, even while the scheme flag is not yet "1".
    admin.exec({"UPDATE BM_YGBM00 SET DLMM00 = ? WHERE YGBH00 = 5002", {EncodeOldCredential("other")}});
    // Set back by hand, because the first login switched the flag to "1". The older form now holds
    // "other", so the two logins below show which column decides.
    admin.exec("UPDATE XT_YYXT00 SET MMXSF0 = '0' WHERE XTDM00 = 'T1'");
    EXPECT_EQ(AuthenticateUser(his, "T1", "B02", "oldpw", {}), 5002);
    // "other" matches the older form exactly and is refused all the same, because a current hash
    // exists.
    EXPECT_EQ(AuthenticateUser(his, "T1", "B02", "other", {}), AuthWrongPasswordMode0);
    EXPECT_EQ(boxes.pending(), 0u) << "no second migration";
}

TEST_F(AuthenticateTest, DatabaseWithoutSchemaFlagKeepsTheOlderFormAndIsNeverMigrated)
{
    // A session whose XT_YYXT00 has no MMXSF0, as on a database from before the flag.
    TestSession old("auth_old");
    // PostgreSQL looks for temporary tables first, so this one hides the real XT_YYXT00, for this
    // session alone. The staff table is still the real one.
    old.exec("CREATE TEMP TABLE XT_YYXT00 (XTDM00 varchar(10), DLFS00 char(1))");
    old.exec("INSERT INTO XT_YYXT00 VALUES ('T1', '0')");
    // Committed so that a rollback inside the login cannot remove the table and bring the real one
    // back into view.
    old.commit();
    // The second round shows that the first left nothing behind: the older form is still accepted
    // and no hash was stored.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(AuthenticateUser(old, "T1", "B02", "oldpw", {}), 5002);
        EXPECT_TRUE(yhkl(5002).isEmpty());
    }
    // AB01 also has a current hash, so this login would succeed through either column.
    EXPECT_EQ(AuthenticateUser(old, "T1", "AB01", "secret", {}), 5001) << "the older form of AB01 is the same password";
    EXPECT_EQ(AuthenticateUser(old, "T1", "0", "", {}), AuthUnknownUserMode0);
}

// ---------------------------------------------------------------------------------
// Version checks and the small routines, on a working connection of the data module.

class VersionTest : public TestEnvironment {
protected:
    // A connection of its own: a test makes a temporary table on it.
    void SetUp() override
    {
        TestEnvironment::SetUp();
        useOwnDataModule(&dm);
        // Opened directly and not through ConnectDatabase, so these tests need neither a service
        // file nor a bootstrap account.
        dm.DBHis.open(testdb::ownerParams());
        admin.exec("DELETE FROM XT_DBMS00");
        admin.exec("INSERT INTO XT_DBMS00 (SJKYH0, SYZT00, DBBB00) VALUES ('qv_Hospital', '1', '05.00.141016')");
        // The version equals the program's own, so the check passes until a test changes a value.
        setProgramRow(admin, Program().SystemCode, "0", "1", "05.00.141016.000");
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        dm.CloseAll();
    }
    // Lists the logs of refused program versions, which are written to the program folder.
    QStringList errorFiles() { return QDir(dir.path()).entryList({"error*.log"}, QDir::Files); }

    TestSession admin{"version_admin", true};
    TfrmDB dm;
};

TEST_F(VersionTest, DatabaseVersion)
{
    const QString tail = "本软件运行要求的数据库版本为：05.00.141016，实际的数据库版本为：%1。";
    struct Case {
        const char* version;
        QString refusal;
    };
    // The first two fields must be exactly 05.00, and the third must be at least 141016. So
    // 05.00.150101 passes and 05.00.141015 is too low, while 05.01.141016 is wrong although it is
    // newer. A fourth field does not matter.
    const Case cases[] = {
        {"05.00.141016", {}},
        {"05.00.150101", {}},
        {"05.00.141016.001", {}},
        {"05.00.141015", "数据库版本低，软件无法运行，请联系管理员！\r\n" + tail},
        {"05.00.100000", "数据库版本低，软件无法运行，请联系管理员！\r\n" + tail},
        {"05.01.141016", "数据库版本错误，软件无法运行，请联系管理员！\r\n" + tail},
        {"04.00.141016", "数据库版本错误，软件无法运行，请联系管理员！\r\n" + tail},
        {"06.00", "数据库版本错误，软件无法运行，请联系管理员！\r\n" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The request to end stays set once made, so without this a refused version would make the
        // next accepted one look refused.
        ResetEndApplication();
        admin.exec({"UPDATE XT_DBMS00 SET DBBB00 = ?", {c.version}});
        EXPECT_EQ(CheckDBVersion(), c.refusal.isEmpty());
        EXPECT_EQ(EndApplicationRequested(), !c.refusal.isEmpty());
        if (!c.refusal.isEmpty()) {
            const auto box = boxes.expectOne(IMessageBoxes::Error, c.refusal.arg(c.version));
            EXPECT_EQ(box.caption, QString("警告"));
        }
    }

    // A database without the version column.
    ResetEndApplication();
    // Comes last in the test: the temporary table hides the real one on this connection from here
    // on. It has no DBBB00, so the query itself fails and a text of its own is shown.
    dm.DBHis.exec("CREATE TEMP TABLE XT_DBMS00 (SJKYH0 varchar(30))");
    dm.DBHis.commit();
    EXPECT_FALSE(CheckDBVersion());
    EXPECT_TRUE(EndApplicationRequested());
    boxes.expectOne(IMessageBoxes::Error, "本软件已升级为对数据库版本的控制\r\n请联系管理员！\r\n");
}

TEST_F(VersionTest, ProgramVersion)
{
    // flag is TestBuildFlag before the check and flagAfter the value it must leave.
    struct Case {
        const char* flag;
        QVariant required;
        bool passes;
        const char* flagAfter;
    };
    // The first three fields decide: 05.00.141016.123-7 passes. An equal version resets "Y" to
    // "N"; a higher one is accepted with "Y", which then stays, and refused with "N". The two
    // texts ending in 版 pass and set "Z". Too few fields, or NULL, are refused.
    const Case cases[] = {
        {"N", "05.00.141016.000", true, "N"},
        {"Y", "05.00.141016", true, "N"},
        {"N", "05.00.141016.123-7", true, "N"},
        {"Y", "05.00.150000.000", true, "Y"},
        {"N", "5.0版", true, "Z"},
        {"N", "7.0版", true, "Z"},
        {"N", "05.00.150000.000", false, "N"},
        {"N", "05.00", false, "N"},
        {"N", QVariant(), false, "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.required.toString().toStdString());
        ResetEndApplication();
        // A refused case has to leave exactly one log, so those of earlier cases are removed
        // first.
        for (const QString& f : errorFiles())
            QFile::remove(dir.filePath(f));
        // Program() outlives a case and the check changes the flag, so it is set anew each time.
        Program().TestBuildFlag = c.flag;
        admin.exec({"UPDATE XT_YYXT00 SET XTBB00 = ? WHERE XTDM00 = ?", {c.required, Program().SystemCode}});
        EXPECT_EQ(CheckSystemVersion(), c.passes);
        EXPECT_EQ(Program().TestBuildFlag, QString(c.flagAfter));
        // Filled in on refusal as well; NULL becomes an empty text.
        EXPECT_EQ(Program().RequiredProgramVersion, c.required.toString());
        EXPECT_EQ(Program().ProgramDeptKinds, QString("1"));
        if (c.passes) {
            EXPECT_TRUE(errorFiles().isEmpty());
            EXPECT_FALSE(EndApplicationRequested());
            continue;
        }
        // Box and log file carry the same text, so the file is compared with it below.
        const QString text = "软件版本错误，软件无法运行，请联系管理员！\n要求的版本为:" + c.required.toString() +
                             "\n本软件版本为:05.00.141016.000\n测试信息：2";
        const auto box = boxes.expectOne(IMessageBoxes::Error, text);
        EXPECT_EQ(box.caption, QString("警告"));
        EXPECT_TRUE(EndApplicationRequested());
        const QStringList files = errorFiles();
        ASSERT_EQ(files.size(), 1);
        // The 14 digits of the name are the pattern that errorFiles relies on together with its
        // ending.
        EXPECT_TRUE(QRegularExpression("^error\\d{14}\\.log$").match(files[0]).hasMatch()) << files[0].toStdString();
        QFile f(dir.filePath(files[0]));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()), text);
    }

    // A refused database version stops before the program version is looked at.
    ResetEndApplication();
    for (const QString& f : errorFiles())
        QFile::remove(dir.filePath(f));
    admin.exec("UPDATE XT_DBMS00 SET DBBB00 = '04.00.141016'");
    EXPECT_FALSE(CheckSystemVersion());
    // One box, that of the database check; a second would mean that the program version was
    // compared as well.
    EXPECT_EQ(boxes.take().size(), 1u);
    EXPECT_TRUE(errorFiles().isEmpty());
}

TEST_F(VersionTest, EvalFirstValueAndGetDelimitedField)
{
    EXPECT_EQ(EvalFirstValue("SELECT DBBB00 FROM XT_DBMS00"), QString("05.00.141016"));
    // No row and a NULL value both give an empty text, so a caller cannot tell them apart; a
    // failed query gives "-1" instead.
    EXPECT_EQ(EvalFirstValue("SELECT DBBB00 FROM XT_DBMS00 WHERE SYZT00 = ?", {"9"}), QString());
    EXPECT_EQ(EvalFirstValue("SELECT SJKKL0 FROM XT_DBMS00"), QString()) << "NULL";
    EXPECT_EQ(EvalFirstValue("SELECT 42"), QString("42"));
    EXPECT_EQ(EvalFirstValue("SELECT no_such_column FROM XT_DBMS00"), QString("-1"));
    // Checked after the failed query on purpose: an open transaction would make PostgreSQL refuse
    // every further statement on this connection.
    EXPECT_FALSE(dm.DBHis.inTransaction());

    struct Case {
        const char* text;
        const char* delimiter;
        int index;
        const char* expected;
    };
    // Fields count from 1. An index past the end gives the last field, so field 4 of 05.00.141016
    // is "141016", and index 0 gives the first. An empty field between two delimiters is kept, one
    // after a final delimiter is not reached by index 3, blanks around the text are dropped, and a
    // delimiter may have several characters.
    const Case cases[] = {
        {"05.00.141016", ".", 1, "05"},   {"05.00.141016", ".", 2, "00"},      {"05.00.141016", ".", 3, "141016"},
        {"05.00.141016", ".", 4, "141016"}, {"05.00.141016.", ".", 3, "141016"}, {"  a.b  ", ".", 2, "b"},
        {"a..b", ".", 2, ""},               {"a<>b<>c", "<>", 2, "b"},          {"", ".", 1, ""},
        {"abc", ".", 1, "abc"},             {"abc", ".", 2, "abc"},            {"a.b", ".", 0, "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDelimitedField(c.text, c.delimiter, c.index), QString(c.expected))
            << c.text << " " << c.delimiter << " " << c.index;
}

}  // namespace
