/*
 * Checks the login journal against a real PostgreSQL database: the row written at login, the
 * log-off stamped into it, and the release of machine and room when a session ends. The fixture
 * inserts its own hospital, departments, room and machine, then fills the shared Login() record
 * that the journal functions read and update. Two connections matter: dm.DBHis is the program's
 * working connection, which may hold open work, while db is a separate observer that sees only
 * what has been committed. Most tests call WriteLoginLog first, because it sets
 * Login().LoginLogNo, the key by which the row is later found.
 */
#include "core/ApplicationEnd.h"
#include "login/ProgramSettings.h"
#include "db/DataModule.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "login/SessionJournal.h"
#include "login/WorkstationBinding.h"
#include "db/UnitOfWork.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Rows of these tests: employee 9801, department 9801 of hospital "T98", room 980101,
// machine 9801. Other tests' rows are never touched.
class SessionJournal : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        // Rows left by a run that stopped before TearDown go first, so that the inserts below and
        // the row counts in the tests start from a known state.
        clear();
        db.exec("insert into XT_YYXX00(YYID00,YYQC00,YYJC00,YYFZ00,FLAG00) values('T98','测试第一医院','测一院','G98','0')");
        db.exec("insert into BM_BMBM00(BMBH00,BMMC00,BMXZ00,YYID00) values(9801,'测试内科','1','T98')");
        // Department 9802 names hospital T99, for which this fixture inserts no hospital row. It
        // serves the test where the hospital is known by id only.
        db.exec("insert into BM_BMBM00(BMBH00,BMMC00,BMXZ00,YYID00) values(9802,'无院科室','1','T99')");
        db.exec("insert into BM_CKBM00(CKBH00,CKMC00,BMBH00,ZT0000,FLAG00) values(980101,'测试诊室',9801,'0','4')");
        db.exec("insert into XT_SQIPDZ(JQBH00,IP0000,ZT0000) values(9801,'10.98.0.1','1')");
        useOwnDataModule(&dm);
        dm.OpenWorking(testdb::ownerParams());
        Login().CurEmpNo = 9801;
        Login().CurEmpName = QStringLiteral("测试医生");
        Login().CurDeptNo = 9801;
        Login().LocalHostName = QStringLiteral("ws-9801");
        Login().LocalIP = QStringLiteral("10.98.0.1");
        Login().RoomStopOnLeave = false;
    }
    // The working connection is closed before clear() deletes. A test that ended early may still
    // hold uncommitted changes there, and their row locks would make the deletes on db wait.
    void TearDown() override
    {
        TestEnvironment::TearDown();
        dm.CloseAll();
        clear();
    }
    void clear()
    {
        db.exec("delete from XT_XTRZ00 where YGBH00=9801");
        // A pattern rather than an equality, because connectionRow() stores the address with
        // blanks around it.
        db.exec("delete from XT_XTLJ00 where IP0000 like '%10.98.%'");
        db.exec("delete from XT_XTCZRZ where CZRYBM=9801");
        db.exec("delete from BM_CKBM00 where CKBH00=980101");
        // Machine 0 is deleted only together with the test's own address, so that a machine 0
        // entry with another address stays.
        db.exec("delete from XT_SQIPDZ where JQBH00=9801 or (JQBH00=0 and IP0000='10.98.0.0')");
        db.exec("delete from BM_BMBM00 where BMBH00 in (9801,9802)");
        db.exec("delete from XT_YYXX00 where YYID00='T98'");
    }
    // The connection row that the connect step writes for the working connection.
    void connectionRow(const QString& program, qint64 serialShift = 0)
    {
        // The ids are asked of dm.DBHis itself, since they must describe the working connection
        // and not the observer. A serialShift other than 0 gives a row with the same SID but
        // another SERIAL, that is, a row which must not be taken for the present session.
        auto q = dm.DBHis.exec("select SID,SERIAL from SF_XT_SESSION()");
        ASSERT_TRUE(q.next());
        // The address is stored with a blank on each side, while expectedTag() has none, so the
        // journal is expected to trim it.
        db.exec({"insert into XT_XTLJ00(IP0000,XTDM00,PROGRAM,SID000,SERIAL,LJRQ00,LJSJ00,BZ0000) "
                "values(' 10.98.0.1 ','8',?,?,?,to_char(localtimestamp,'YYYYMMDD'),'08:00:00','qv@0:0')",
                {program, q.value(0).toLongLong(), q.value(1).toLongLong() + serialShift}});
    }
    QString expectedTag(const QString& program)
    {
        auto q = dm.DBHis.exec("select SID,SERIAL from SF_XT_SESSION()");
        EXPECT_TRUE(q.next());
        return QStringLiteral("10.98.0.1#%1:%2@%3").arg(q.value(0).toLongLong()).arg(q.value(1).toLongLong()).arg(program);
    }
    // Reads one login row through db, so a row that is found has been committed. The keys are put
    // in upper case because PostgreSQL folds unquoted column names to lower case. If there is no
    // row the map is empty, and looking up a missing key gives a null value too; check isEmpty()
    // where the row's existence matters.
    QVariantMap loginRow(qint64 no)
    {
        auto q = db.exec({"select YGBH00,DLJSJ0,XTDM00,JCID00,BZ0000,DLKS00,TCRQ00,TCSJ00 from XT_XTRZ00 where LSH000=?",
                              {no}});
        QVariantMap r;
        if (q.next())
            for (int i = 0; i < q.columnCount(); ++i)
                r[q.columnName(i).toUpper()] = q.value(i);
        return r;
    }
    int loginRows() { return db.scalar("select count(*) from XT_XTRZ00 where YGBH00=9801").toInt(); }

    // The fixture never calls commit on db, yet its rows are read over other connections: with
    // true as second argument each statement takes effect at once.
    TestSession db{"journal_rows", true};
    TfrmDB dm;
};

// The journal row has to be committed independently of the working connection. The test therefore
// opens work there first, logs in, and looks at the row through db both before and after the
// rollback.
TEST_F(SessionJournal, TheLoginRowIsWrittenBesideOpenWorkAndSurvivesItsRollback)
{
    const QString program = QStringLiteral("mzys-test+门诊医生工作站分系统");
    connectionRow(program, -3600);  // a dead session that had the same process id
    connectionRow(program);
    // Left uncommitted on purpose: this opens the transaction beside which the journal must write.
    dm.DBHis.exec("update BM_CKBM00 set CKMC00='未提交' where CKBH00=980101");
    ASSERT_TRUE(dm.DBHis.inTransaction());

    ResetEndApplication();
    ASSERT_TRUE(WriteLoginLog());
    EXPECT_FALSE(EndApplicationRequested());
    EXPECT_TRUE(dm.DBHis.inTransaction()) << "the journal neither commits nor rolls back the open work";
    EXPECT_GT(Login().LoginLogNo, 0);
    const QVariantMap row = loginRow(Login().LoginLogNo);
    ASSERT_FALSE(row.isEmpty()) << "visible to others while the working connection's work is open";
    dm.DBHis.rollback();
    // The whole row is compared with the copy read before the rollback, so both a vanished and a
    // changed row would show.
    EXPECT_EQ(loginRow(Login().LoginLogNo), row);
    EXPECT_EQ(db.scalar("select CKMC00 from BM_CKBM00 where CKBH00=980101").toString(), "测试诊室");

    // The process id of the working connection is expected in Login().DBSessionID and in JCID00,
    // even though the row is committed apart from that connection's transaction.
    const QString pid = dm.DBHis.scalar("select pg_backend_pid()").toString();
    EXPECT_EQ(Login().DBSessionID, pid);
    EXPECT_EQ(row["YGBH00"].toInt(), 9801);
    EXPECT_EQ(row["DLJSJ0"].toString(), "ws-9801");
    EXPECT_EQ(row["XTDM00"].toString(), "8");
    EXPECT_EQ(row["JCID00"].toString(), pid);
    EXPECT_EQ(row["BZ0000"].toString(), expectedTag(program));
    EXPECT_EQ(row["DLKS00"].toInt(), 9801);
    EXPECT_TRUE(row["TCRQ00"].isNull());

    EXPECT_EQ(Login().DeptHospitalID, "T98");
    EXPECT_EQ(Login().DeptHospitalName, "测试第一医院");
    EXPECT_EQ(Login().DeptHospitalShortName, "测一院");
    EXPECT_EQ(Login().DeptHospitalGroup, "G98");
    // Compared with the function's own answer and not with "T98", since the table may hold other
    // hospitals that decide the result.
    EXPECT_EQ(Program().DBHospitalID, db.scalar("select SF_SF_GETYYID00()").toString());
}

TEST_F(SessionJournal, TheConnectionTagIsCutTo100CharactersAndEmptyWithoutARow)
{
    // No connection row has been inserted yet, so the tag is expected to be null while the login
    // still succeeds.
    ASSERT_TRUE(WriteLoginLog());
    EXPECT_TRUE(loginRow(Login().LoginLogNo)["BZ0000"].isNull()) << "no connection row of this session";

    const QString longProgram = QString(150, u'程');
    connectionRow(longProgram);
    ASSERT_TRUE(WriteLoginLog());
    // The limit counts characters, not bytes; each of these takes three bytes in UTF-8. The cut
    // falls at the end, so address and ids stay whole: with SID 412 and SERIAL 77 the part up to
    // "@" has 17 characters and 83 of the program name remain.
    EXPECT_EQ(loginRow(Login().LoginLogNo)["BZ0000"].toString(), expectedTag(longProgram).left(100));
}

TEST_F(SessionJournal, TwoLoginsMakeTwoRowsAndAUserSwitchClosesTheFirst)
{
    ASSERT_TRUE(WriteLoginLog());
    // Kept now, because the second WriteLoginLog replaces LoginLogNo.
    const qint64 first = Login().LoginLogNo;
    WriteLogoutLog();
    ASSERT_TRUE(WriteLoginLog());
    const qint64 second = Login().LoginLogNo;
    EXPECT_NE(first, second);
    EXPECT_EQ(loginRows(), 2);
    const QString today = db.scalar("select to_char(localtimestamp,'YYYYMMDD')").toString();
    EXPECT_EQ(loginRow(first)["TCRQ00"].toString(), today);
    EXPECT_EQ(loginRow(first)["TCSJ00"].toString().size(), 8);
    EXPECT_TRUE(loginRow(second)["TCRQ00"].isNull());
}

TEST_F(SessionJournal, ALoginRowThatCannotBeWrittenEndsTheLogin)
{
    Login().LocalHostName = QString(100, u'x');  // longer than the column
    // A marker value: if it is still there afterwards, the hospital lookup was not reached.
    Login().DeptHospitalID = QStringLiteral("before");
    ResetEndApplication();
    EXPECT_FALSE(WriteLoginLog());
    EXPECT_TRUE(EndApplicationRequested());
    // Cleared before the ASSERT below, which could leave the test early and carry the end request
    // into later tests.
    ResetEndApplication();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, -1) << "the detail box";
    EXPECT_EQ(shown[0].caption, ApplicationTitle());
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("系统登陆失败！"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("输入的内容超过了数据库允许的长度。"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].details.contains(QStringLiteral("value too long"))) << "the server's words behind 详细情况";
    EXPECT_EQ(loginRows(), 0);
    EXPECT_EQ(Login().DeptHospitalID, "before") << "nothing after the failed row runs";
}

TEST_F(SessionJournal, ADepartmentWithoutAKnownHospitalLeavesTheHospitalNamesEmpty)
{
    // Two ways to miss the names: 9802 has a department row whose hospital T99 has no row, so the
    // id is still filled in; 9899 has no department row, so the id is empty as well.
    struct Case {
        int dept;
        const char* hospital;
    } cases[] = {{9802, "T99"}, {9899, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dept);
        Login().CurDeptNo = c.dept;
        // An old name is planted in each round, to show that a failed lookup clears it instead of
        // keeping the previous department's hospital.
        Login().DeptHospitalName = QStringLiteral("old");
        ASSERT_TRUE(WriteLoginLog());
        EXPECT_EQ(Login().DeptHospitalID, QString::fromLatin1(c.hospital));
        EXPECT_EQ(Login().DeptHospitalName, "");
        EXPECT_EQ(Login().DeptHospitalShortName, "");
        EXPECT_EQ(Login().DeptHospitalGroup, "");
    }
}

TEST_F(SessionJournal, TheSiteCodeIsTheHospitalThisInstallationRunsFor)
{
    // This session has no second argument, so its changes stay in one transaction. That allows the
    // whole hospital table to be emptied: the function is asked on the same session, sees the
    // changes, and the rollback at the end restores the rows.
    TestSession tx{"journal_site"};
    tx.exec("delete from XT_YYXX00");
    EXPECT_TRUE(tx.scalar("select SF_SF_GETYYID00()").isNull());
    // FLAG00 '1' is preferred to '0' and '2', so A1 is chosen. Once A1 is set to '0' it ties with
    // B2, and the lower id decides.
    tx.exec("insert into XT_YYXX00(YYID00,YYQC00,FLAG00) values('B2','branch','0'),('Z9','closed','2'),('A1','main','1')");
    EXPECT_EQ(tx.scalar("select SF_SF_GETYYID00()").toString(), "A1");
    tx.exec("update XT_YYXX00 set FLAG00='0' where YYID00='A1'");
    EXPECT_EQ(tx.scalar("select SF_SF_GETYYID00()").toString(), "A1") << "among equals the lowest id";
    tx.rollback();
}

TEST_F(SessionJournal, EndSessionWritesTheLogOffFreesTheMachineAndStopsTheRoomOnlyWithCKTCXG)
{
    // A room is stopped only if the setting is exactly "Y" and a room is chosen. Then the room row
    // and CurRoomState both become "2" and one log entry is written. Otherwise the room row keeps
    // "0", nothing is logged, and CurRoomState ends as "3".
    struct Case {
        const char* stopOnLeave;
        const char* room;
        const char* roomAfter;
        const char* stateAfter;
        bool logged;
    } cases[] = {
        {"Y", "980101", "2", "2", true},
        {"N", "980101", "0", "3", false},
        {"0", "980101", "0", "3", false},
        {"y", "980101", "0", "3", false},
        {"Y", "", "0", "3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stopOnLeave) + " / room '" + c.room + "'");
        // The previous round may have stopped the room, freed the machine and written a log entry,
        // so each round restores all three.
        db.exec("update BM_CKBM00 set ZT0000='0' where CKBH00=980101");
        db.exec("update XT_SQIPDZ set ZT0000='1' where JQBH00=9801");
        db.exec("delete from XT_XTCZRZ where CZRYBM=9801");
        ASSERT_TRUE(WriteLoginLog());
        Login().RoomStopOnLeave = QLatin1String(c.stopOnLeave) == QLatin1String("Y");
        Login().MachineNo = QStringLiteral("9801");
        Login().CurRoomNo = QString::fromLatin1(c.room);
        Login().CurRoomState = Login().CurRoomNo.isEmpty() ? QStringLiteral("3") : QStringLiteral("0");

        EndSession();

        EXPECT_FALSE(loginRow(Login().LoginLogNo)["TCRQ00"].isNull()) << "log-off time";
        EXPECT_EQ(db.scalar("select ZT0000 from XT_SQIPDZ where JQBH00=9801").toString(), "0") << "machine freed";
        EXPECT_EQ(db.scalar("select ZT0000 from BM_CKBM00 where CKBH00=980101").toString(), c.roomAfter);
        EXPECT_EQ(Login().CurRoomState, QString::fromLatin1(c.stateAfter));
        EXPECT_EQ(db.scalar("select count(*) from XT_XTCZRZ where CZRYBM=9801").toInt(), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_EQ(db.scalar("select CZNR00 from XT_XTCZRZ where CZRYBM=9801").toString(),
                      QStringLiteral("XTDM:8 操作员:测试医生 操作员机器ip:10.98.0.1 操作内容：窗口980101状态0->2"));
        }
        EXPECT_FALSE(dm.DBHis.inTransaction());
    }
}

TEST_F(SessionJournal, EndSessionWithoutAMachineEntryOrAConnectionStillCompletes)
{
    // The entry starts as occupied ('1'), so freeing it by mistake would show as '0'.
    db.exec("insert into XT_SQIPDZ(JQBH00,IP0000,ZT0000) values(0,'10.98.0.0','1')");
    Login().MachineNo = QStringLiteral("0");
    EndSession();
    EXPECT_EQ(db.scalar("select ZT0000 from XT_SQIPDZ where JQBH00=0").toString(), "1")
        << "Login().MachineNo \"0\" is no machine entry: machine 0 is someone else's";

    Login().RoomStopOnLeave = true;
    Login().CurRoomNo = QStringLiteral("980101");
    Login().CurRoomState = QStringLiteral("0");
    Login().MachineNo = QStringLiteral("9801");
    // From here neither release can reach the database. EndSession must still return without
    // throwing and report the failure; CurRoomState moves to "2" although the stored room stays at
    // "0" and the machine at "1".
    dm.CloseAll();
    EXPECT_NO_THROW(EndSession());
    boxes.expectDetail(QString::fromUtf8(EndSessionReleaseFailedText));
    EXPECT_EQ(Login().CurRoomState, "2");
    EXPECT_EQ(db.scalar("select ZT0000 from BM_CKBM00 where CKBH00=980101").toString(), "0");
    EXPECT_EQ(db.scalar("select ZT0000 from XT_SQIPDZ where JQBH00=9801").toString(), "1");
}

// The machine and the room are released by writes of their own: work left open on the
// working connection neither refuses them nor takes them back with its rollback. One that
// fails is said in the detail box, and the end goes on.
TEST_F(SessionJournal, EndSessionReleasesBesideOpenWorkAndSaysWhatItCouldNotRelease)
{
    db.exec("update BM_CKBM00 set ZT0000='0' where CKBH00=980101");
    ASSERT_TRUE(WriteLoginLog());
    Login().RoomStopOnLeave = true;
    Login().MachineNo = QStringLiteral("9801");
    Login().CurRoomNo = QStringLiteral("980101");
    Login().CurRoomState = QStringLiteral("0");
    {
        UnitOfWork work(dm.DBHis);
        // Sets a column to its own value, so no data changes; its use is to have a statement
        // pending in the unit of work while EndSession runs.
        dm.DBHis.exec("update BM_YGBM00 set ZWXM00=ZWXM00 where YGBH00=-1");
        EndSession();
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(db.scalar("select ZT0000 from XT_SQIPDZ where JQBH00=9801").toString(), "0") << "machine freed";
        EXPECT_EQ(db.scalar("select ZT0000 from BM_CKBM00 where CKBH00=980101").toString(), "2") << "room stopped";
    }  // the open work rolls back
    EXPECT_EQ(db.scalar("select ZT0000 from XT_SQIPDZ where JQBH00=9801").toString(), "0") << "not undone";
    EXPECT_EQ(db.scalar("select ZT0000 from BM_CKBM00 where CKBH00=980101").toString(), "2");
    EXPECT_EQ(db.scalar("select count(*) from XT_XTCZRZ where CZRYBM=9801").toInt(), 1);

    // A release the database refuses.
    db.exec("update XT_SQIPDZ set ZT0000='1' where JQBH00=9801");
    // Machine, room and log go back to their starting state, so the results below come from the
    // second EndSession alone.
    db.exec("update BM_CKBM00 set ZT0000='0' where CKBH00=980101");
    db.exec("delete from XT_XTCZRZ where CZRYBM=9801");
    db.exec("create function test_refuse_release() returns trigger language plpgsql as "
            "$$ begin raise exception '本机不能释放'; end $$");
    // The condition limits the refusal to updates of machine 9801. The room lives in another table
    // and can still be stopped, which shows that one failed release does not hold up the other.
    db.exec("create trigger test_refuse_release before update on XT_SQIPDZ for each row "
            "when (old.JQBH00 = 9801) execute function test_refuse_release()");
    // The first EndSession left this at "2"; the room has to count as open again for it to be
    // stopped a second time.
    Login().CurRoomState = QStringLiteral("0");
    EndSession();
    // The trigger goes before its function, which PostgreSQL will not drop while a trigger depends
    // on it. Both go before the checks, so that later updates of the machine table are not
    // refused.
    db.exec("drop trigger test_refuse_release on XT_SQIPDZ");
    db.exec("drop function test_refuse_release()");
    const auto shown = boxes.expectDetail(QString::fromUtf8(EndSessionReleaseFailedText));
    EXPECT_TRUE(shown.details.contains(QStringLiteral("本机不能释放"))) << shown.details.toStdString();
    EXPECT_EQ(db.scalar("select ZT0000 from XT_SQIPDZ where JQBH00=9801").toString(), "1");
    EXPECT_EQ(db.scalar("select ZT0000 from BM_CKBM00 where CKBH00=980101").toString(), "2") << "the room all the same";
    EXPECT_FALSE(loginRow(Login().LoginLogNo)["TCRQ00"].isNull());
}

}  // namespace
