/*
 * Prepares everything a login reads, so that tests can run it for real against the test database.
 * SetUp writes the connection service file, Login.INI and the bootstrap account into the program
 * folder, then fills the hospital tables, fixes the workstation's address and plugs in the fake
 * card reader. The login under test works through dm, while tests change and check rows through
 * the separate session admin. The pieces refer to each other by value (service name, system code
 * 8, address, employee numbers), so a change to one usually needs a change to its partner.
 */
#pragma once
// The login against this executable's database: a temporary program folder with the
// connection service, Login.INI and FirstLogin.INI of the run's bootstrap role, and a
// small hospital like the demo's: 1001 (one department), 1002 (several), 1003 (older
// password form), 1004 (no rights to the program).
#include "app/Login.h"
#include "login/ProgramSettings.h"
#include "core/ApplicationEnd.h"
#include "login/Credentials.h"
#include "db/DataModule.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "login/WorkstationBinding.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <deque>
#include <gtest/gtest.h>

// Staff cards as the reader would give them: each read takes the next holder, none left
// is "no valid card".
class FakeStaffCardReader : public StaffCardReader {
public:
    // Only counts the calls, so a test can tell whether the reader was set up.
    void BuildSettings() override { ++builds; }
    // Takes the front card off the queue and returns true; with an empty queue it returns false
    // and leaves empNo as the caller had it.
    bool ReadStaffCard(int& empNo) override
    {
        // Counted before the check for a card, so failed reads are included.
        ++reads;
        if (cards.empty())
            return false;
        empNo = cards.front();
        cards.pop_front();
        return true;
    }
    // The next card is at the front; a test adds employee numbers at the back in the order they
    // are to be read.
    std::deque<int> cards;
    int builds = 0;
    int reads = 0;
};

// The one test environment with a data module of the test's own, which the login opens.
class LoginDb : public TestEnvironment {
protected:
    void SetUp() override
    {
        // The base comes first: the program folder that the files below go into belongs to it.
        TestEnvironment::SetUp();
        // From here the login opens this fixture's own module, which a test can also close between
        // two attempts.
        useOwnDataModule(&dm);
        // The same code as in the seeded rows for XTDM00; with another one the login would not
        // match them.
        Program().SystemCode = QStringLiteral("8");
        const QString owner = qEnvironmentVariable("MZYS_TEST_OWNER_USER");
        const QString bootUser = qEnvironmentVariable("MZYS_TEST_BOOT_USER");
        // Without the bootstrap role no login can connect, so the test stops here with a hint and
        // not with a connection error later.
        ASSERT_FALSE(bootUser.isEmpty()) << "run the tests through ./scripts/test";

        QFile svc(ProgramFile(QStringLiteral("pg_service.conf")));
        ASSERT_TRUE(svc.open(QIODevice::WriteOnly));
        // The section name is what Login.INI gives as SERVERNAME; libpq looks up host, port and
        // database under it.
        svc.write(QStringLiteral("[mzys-login-test]\nhost=%1\nport=%2\ndbname=%3\n")
                      .arg(qEnvironmentVariable("MZYS_TEST_PGHOST"), qEnvironmentVariable("MZYS_TEST_PGPORT"), testdb::name())
                      .toUtf8());
        // Closed before anyone connects, so the content is on disk when libpq reads it.
        svc.close();
        // Set for the whole process, so a copy of the program started by a test inherits it as
        // well.
        qputenv("PGSERVICEFILE", QFile::encodeName(svc.fileName()));
        writeLoginIni({});
        ASSERT_TRUE(WriteBootstrapAccount(ProgramFile(QString::fromLatin1(FirstLoginIniName)), bootUser,
                                          qEnvironmentVariable("MZYS_TEST_BOOT_PASSWORD")));

        seed(owner);
        // The same address as the XT_SQIPDZ row in seed, which makes this workstation machine
        // number 1.
        SetLocalIPSource([] { return QStringLiteral("10.1.2.3"); });
        // The reader is a member of this fixture; the reset in AppTestReset.cpp takes the pointer
        // back after the test.
        SetStaffCardReader(&cards);
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        dm.CloseAll();
    }

    // Login.INI naming the test service, with extra "SECTION/KEY" = value lines; read into
    // the globals as the start does.
    void writeLoginIni(const std::vector<std::pair<QString, QString>>& extra)
    {
        // Starts from an empty file each time, so extra lines of an earlier call do not carry
        // over. The extra lines are written last and can replace SERVERNAME or USERNAME.
        IniFile ini;
        ini.writeString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QStringLiteral("mzys-login-test"));
        ini.writeString(QStringLiteral("MAIN"), QStringLiteral("USERNAME"), qEnvironmentVariable("MZYS_TEST_OWNER_USER"));
        // Splits at the first slash: "OTHER/JHERMJK" becomes section OTHER and key JHERMJK.
        for (const auto& [path, value] : extra)
            ini.writeString(path.section(u'/', 0, 0), path.section(u'/', 1), value);
        ASSERT_TRUE(ini.save(ProgramFile(QStringLiteral("Login.INI"))));
        // Only the program name is passed, so this read leaves CommandLineLaunch false; a test
        // that sets the hand-over globals must do so after this call.
        ReadLoginIni(QStringList{QStringLiteral("mzys")});
    }

    void setLoginMode(const QString& mode) { admin.exec({"UPDATE XT_YYXT00 SET DLFS00 = ? WHERE XTDM00 = '8'", {mode}}); }

    // Deletes before it inserts, so every test starts from the same rows. Several tables are
    // emptied completely, among them XT_XTRZ00, whose rows the tests count to see how many logins
    // were recorded; others lose only the numbers used here.
    void seed(const QString& owner)
    {
        for (const char* sql :
             {"DELETE FROM XT_DBMS00", "DELETE FROM XT_YYXT00 WHERE XTDM00 = '8'", "DELETE FROM XT_YYXX00",
              "DELETE FROM BM_BMBM00 WHERE BMBH00 BETWEEN 101 AND 104", "DELETE FROM BM_CKBM00 WHERE BMBH00 BETWEEN 101 AND 104",
              "DELETE FROM BM_YGBM00 WHERE YGBH00 BETWEEN 1001 AND 1004", "DELETE FROM IC_YHXX00 WHERE YGBH00 BETWEEN 1001 AND 1004",
              "DELETE FROM XT_YHBM00 WHERE XTDM00 = '8'", "DELETE FROM XT_YHZB00 WHERE YGBH00 BETWEEN 1001 AND 1004",
              "DELETE FROM XT_ZBQX00 WHERE XTDM00 = '8'", "DELETE FROM XT_XTCS00", "DELETE FROM XT_SQIPDZ",
              "DELETE FROM XT_XTRZ00", "DELETE FROM SF_YSGHHB WHERE GHYSBH BETWEEN 1001 AND 1004"})
            admin.exec(sql);
        // The owner's password is stored in encoded form beside its user name, and the version is
        // the one the tests treat as current.
        admin.exec({"INSERT INTO XT_DBMS00 (SJKYH0, SYZT00, SJKKL0, DBBB00) VALUES (?, '1', ?, '05.00.141016')",
                   {owner, EncodeCredential("DB", qEnvironmentVariable("MZYS_TEST_OWNER_PASSWORD"))}});
        admin.exec("INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0, XTBB00, BMXZ00) VALUES ('8', '0', '1', '05.00.141016.000', '1')");
        admin.exec("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES ('100001', 'Tarnholm省人民医院', '省人民医院', '1'),"
                   " ('100002', '分院', '分院', '0')");
        // Department 103 belongs to the second hospital and 104 has another BMXZ00 than the rest,
        // so lists filtered by either have something to leave out.
        admin.exec("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, YYID00) VALUES"
                   " (101, '0101', '内科', '1', '1', '100001'), (102, '0102', '外科', '1', '1', '100001'),"
                   " (103, '0103', '儿科', '1', '1', '100002'), (104, '0104', '西药房', '2', '1', '100001')");
        // One employee row; an empty QVariant means the column gets no value, so each employee has
        // a password in just one of the two columns.
        struct Emp {
            int no;
            QVariant yhkl;
            QVariant dlmm;
            const char* name;
        };
        // The hash takes the employee number as well as the password, so a hash made for one
        // number must not be reused for another.
        const Emp staff[] = {{1001, GetPasswordHash(1001, "1234"), QVariant(), "张明"},
                             {1002, GetPasswordHash(1002, "1234"), QVariant(), "李芳"},
                             {1003, QVariant(), EncodeOldCredential("1234"), "王强"},
                             {1004, GetPasswordHash(1004, "1234"), QVariant(), "赵六"}};
        for (const Emp& e : staff) {
            admin.exec({"INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YHKL00, DLMM00) VALUES (?, ?, ?, '1', 101, ?, ?)",
                       {e.no, QString::number(e.no), QString::fromUtf8(e.name), e.yhkl, e.dlmm}});
            // Card numbers are YG plus the employee number, for example YG1001, and every card has
            // the password 1234.
            admin.exec({"INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, YGBH00, ZT0000, ICKMM0) VALUES (?, ?, ?, '1', ?)",
                       {QString("YG%1").arg(e.no), QString("YG%1").arg(e.no), e.no, EncodeOldCredential("1234")}});
        }
        // 1002's list order is its own (PLXH00), not the departments' display order.
        admin.exec("INSERT INTO XT_YHBM00 (XTDM00, YGBH00, BMBH00, PLXH00) VALUES ('8', 1001, 101, 1),"
                   " ('8', 1002, 101, 3), ('8', 1002, 102, 1), ('8', 1002, 103, 2), ('8', 1002, 104, 4),"
                   " ('8', 1003, 101, 1), ('8', 1004, 101, 1)");
        // Rights run from employee to group MZYS to module 8 in the next insert. 1004 has a
        // department and a valid password but no group, so it gets past those checks and fails on
        // the rights alone.
        admin.exec("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (1001, 'MZYS'), (1002, 'MZYS'), (1003, 'MZYS')");
        admin.exec("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'MZYS', '8')");
        admin.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_SQIPDZ', 'N', '999'), ('YF_CKJRZTXG', 'Y', '999'),"
                   " ('XT_MZYSPBDL', 'N', '999'), ('YS_PBSJZDLPBKS', 'N', '8')");
        admin.exec("INSERT INTO XT_SQIPDZ (JQBH00, IP0000, ZT0000) VALUES (1, '10.1.2.3', '0')");
        admin.exec("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, BMBH00, ZT0000, FLAG00, JQBH00) VALUES"
                   " (10101, '内科一诊室', 101, '2', '4', 1), (10201, '外科一诊室', 102, '2', '4', NULL)");
    }

    // A session apart from dm, so rows can be read and changed whatever state the login's own
    // connections are in.
    TestSession admin{QStringLiteral("login_admin"), true};
    FakeStaffCardReader cards;
    TfrmDB dm;
};
