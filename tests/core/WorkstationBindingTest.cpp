/*
 * Checks how a login is bound to a machine and a consulting room, how room changes reach the
 * operation log, and how requests are handed to the caller display through files. The room tests
 * insert rows through their own session db, set the Login() globals, call BindWorkstation and then
 * compare both the globals and the tables. The code under test works through dm, whose connections
 * are separate from db, so what db reads back has been committed. Message boxes are scripted: an
 * answer is queued before the call and the box shown is checked after it.
 */
#include "db/DataModule.h"
#include "login/ProgramSettings.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "login/WorkstationBinding.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString kThisIP = QStringLiteral("10.97.0.1");     // registered as machine 9701
const QString kStrangeIP = QStringLiteral("10.97.0.99");  // no machine entry

// The rows of these tests: departments 9701-9704, rooms 9701xx-9704xx, machines 97xx,
// operation-log rows of employee 9701. Other tests' rows are never touched.
class WorkstationBinding : public TestEnvironment {
protected:
    // The order matters: old rows go first, so that what an aborted run left behind cannot collide
    // with the inserts, and dm is open before a test calls the code that uses it.
    void SetUp() override
    {
        TestEnvironment::SetUp();
        clear();
        useOwnDataModule(&dm);
        dm.OpenWorking(testdb::ownerParams());
        Login().CurEmpNo = 9701;
        Login().CurEmpName = QStringLiteral("测试医生");
        Login().CurDeptNo = 9701;
        Login().DefaultRoomNo = QStringLiteral("0");
        Login().RoomStopOnLeave = false;
        // With "Y" held here and no YF_CKJRZTXG row, a bound room is switched to working. Tests
        // that need the room states unchanged insert that parameter as "N".
        Login().RoomStateOnEntry = QStringLiteral("Y");
        useIP(kThisIP);
        db.exec({"insert into XT_SQIPDZ(JQBH00,IP0000,ZT0000) values(9701,?,'0'),(9702,'10.97.0.2','0')", {kThisIP}});
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        // The connections are closed before the rows are deleted, so that no transaction left open
        // on them can hold a lock the deletes would wait for.
        dm.CloseAll();
        clear();
    }
    void clear()
    {
        db.exec("delete from BM_CKBM00 where BMBH00 between 9701 and 9704");
        db.exec("delete from XT_SQIPDZ where JQBH00 between 9700 and 9799");
        // These parameter rows carry no test number, so they are removed by name.
        db.exec("delete from XT_XTCS00 where NAME00 in ('YF_CKJRZTXG','XT_SQIPDZ')");
        db.exec("delete from XT_XTCZRZ where CZRYBM = 9701");
    }
    // The lambda keeps its own copy of ip, so the caller's string need not outlive the call.
    static void useIP(const QString& ip)
    {
        SetLocalIPSource([ip] { return ip; });
    }
    // A room without a machine gets a null of type int in JQBH00, not 0. The default flag "4"
    // makes the room one that can be offered; an empty flag makes it another kind.
    void room(int no, const QString& name, int dept, const QString& state, const QVariant& machine = {},
              const QString& flag = QStringLiteral("4"))
    {
        db.exec({"insert into BM_CKBM00(CKBH00,CKMC00,BMBH00,ZT0000,FLAG00,JQBH00) values(?,?,?,?,?,?)",
                {no, name, dept, state, flag, machine.isValid() ? machine : QVariant(QMetaType(QMetaType::Int))}});
    }
    // Inserts without looking for an earlier row, so a loop that sets the same parameter again
    // must delete the old row first.
    void parameter(const QString& name, const QString& value)
    {
        db.exec({"insert into XT_XTCS00(NAME00,VALUE0,SYXT00) values(?,?,'999')", {name, value}});
    }
    // A new login of employee 9701 in department 9701 on the machine at ip, with the
    // machine restriction XT_SQIPDZ set to restriction (nullptr: no parameter row).
    void freshLogin(const char* restriction, const QString& ip)
    {
        db.exec("delete from XT_XTCS00 where NAME00='XT_SQIPDZ'");
        if (restriction)
            parameter("XT_SQIPDZ", restriction);
        useIP(ip);
        // The reset wipes the values of the login before, so the employee and department have to
        // be set after it. Without it, a room bound in one case would count as the previous room
        // in the next.
        ResetSessionGlobals();
        Login().CurEmpNo = 9701;
        Login().CurDeptNo = 9701;
    }
    QString roomState(int no) { return db.scalar({"select ZT0000 from BM_CKBM00 where CKBH00=?", {no}}).toString(); }
    QString machineState(int no) { return db.scalar({"select ZT0000 from XT_SQIPDZ where JQBH00=?", {no}}).toString(); }
    // The fixed order by CZID00 lets the tests compare the whole list.
    QStringList logTexts()
    {
        QStringList r;
        auto q = db.exec("select CZNR00 from XT_XTCZRZ where CZRYBM=9701 order by CZID00");
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    // Department 9701 with four consulting rooms: 970102 belongs to this machine, 970105
    // is of another kind (no FLAG00) and never offered.
    void departmentWithRooms()
    {
        // 970101 and 970104 share the highest state, 2, so between them only the room number
        // decides. 970201 lies in another department: it can be the room left behind, but not the
        // one offered to department 9701.
        room(970101, "内科一诊室", 9701, "2");
        room(970102, "内科二诊室", 9701, "1", 9701);
        room(970103, "内科三诊室", 9701, "0");
        room(970104, "内科四诊室", 9701, "2");
        room(970105, "内科治疗室", 9701, "2", {}, QString());
        room(970201, "外科一诊室", 9702, "0");
    }

    // Declared before dm, so it is constructed first and destroyed last.
    TestSession db{"binding_rows", true};
    TfrmDB dm;
};

// Hides a table for the length of a scope, so that a statement on it fails.
class HiddenTable {
public:
    // The rename must be committed on this session before the connections of dm can see it. The
    // session is held by reference and must outlive this object.
    HiddenTable(DbSession& db, const QString& table) : m_db(db), m_table(table)
    {
        m_db.exec("ALTER TABLE " + m_table + " RENAME TO " + m_table + "_hidden");
    }
    // Runs also when the scope is left early, so the table is back for the cases and the cleanup
    // that follow.
    ~HiddenTable() { m_db.exec("ALTER TABLE " + m_table + "_hidden RENAME TO " + m_table); }

private:
    DbSession& m_db;
    QString m_table;
};

// Each case removes one reason for a choice and shows the next one taking over. With default "abc"
// and no previous room, for example, the known machine gets its own room 970102; from the unknown
// machine, 970101 wins over 970104 because both have state 2 and its number is lower.
TEST_F(WorkstationBinding, ChoosesTheRoomByDefaultThenPreviousThenMachineThenStateThenNumber)
{
    departmentWithRooms();
    parameter("YF_CKJRZTXG", "N");  // no state change, so each case starts from the same rows
    struct Case {
        const char* what;
        QString ip;
        const char* defaultRoom;
        const char* previousRoom;
        const char* expectedRoom;
        const char* expectedName;
        const char* expectedState;
    } cases[] = {
        {"MRCKBH wins over the machine's room", kThisIP, "970104", "", "970104", "内科四诊室", "2"},
        {"the room held before wins over the machine's", kThisIP, "0", "970103", "970103", "内科三诊室", "0"},
        {"the machine's room", kThisIP, "0", "", "970102", "内科二诊室", "1"},
        {"unknown machine: highest state, lowest number", kStrangeIP, "0", "", "970101", "内科一诊室", "2"},
        {"MRCKBH that is not a number is no default", kThisIP, "abc", "", "970102", "内科二诊室", "1"},
        {"MRCKBH of a room of another kind", kThisIP, "970105", "", "970102", "内科二诊室", "1"},
        {"MRCKBH of another department's room", kThisIP, "970201", "", "970102", "内科二诊室", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useIP(c.ip);
        Login().DefaultRoomNo = QString::fromUtf8(c.defaultRoom);
        // The previous room is set as number, name and state together, as an earlier binding would
        // have left them. An empty number goes with state "3", the state of a session without a
        // room.
        Login().CurRoomNo = QString::fromUtf8(c.previousRoom);
        Login().CurRoomName = Login().CurRoomNo.isEmpty() ? QString() : QStringLiteral("内科三诊室");
        Login().CurRoomState = Login().CurRoomNo.isEmpty() ? QStringLiteral("3") : QStringLiteral("0");
        EXPECT_TRUE(BindWorkstation());
        EXPECT_EQ(Login().LocalIP, c.ip);
        // A machine without an entry gets the number "0", not an empty text.
        EXPECT_EQ(Login().MachineNo, c.ip == kThisIP ? "9701" : "0");
        EXPECT_EQ(Login().CurRoomNo, QString::fromUtf8(c.expectedRoom));
        EXPECT_EQ(Login().CurRoomName, QString::fromUtf8(c.expectedName));
        EXPECT_EQ(Login().CurRoomState, QString::fromUtf8(c.expectedState));
    }
    EXPECT_EQ(machineState(9701), "1") << "the known machine is marked in use";
    EXPECT_EQ(machineState(9702), "0");
    EXPECT_TRUE(logTexts().isEmpty());
    // Binding must leave no transaction open on the working connection, or later work would join
    // it.
    EXPECT_FALSE(dm.DBHis.inTransaction());
}

// Having no room to offer is not a refusal: the call returns true, the room stays empty with state
// "3", and the machine is still recognised.
TEST_F(WorkstationBinding, ADepartmentWithoutRoomsBindsNone)
{
    Login().CurDeptNo = 9704;
    EXPECT_TRUE(BindWorkstation());
    EXPECT_EQ(Login().CurRoomNo, "");
    EXPECT_EQ(Login().CurRoomName, "");
    EXPECT_EQ(Login().CurRoomState, "3");
    EXPECT_EQ(Login().MachineNo, "9701");
}

// The parameter is compared without its surrounding blanks, so " Y " restricts like "Y". A missing
// row means no restriction.
TEST_F(WorkstationBinding, RegisteredMachinesOnlyWhenTheParameterSaysSo)
{
    departmentWithRooms();
    parameter("YF_CKJRZTXG", "N");
    struct Case {
        const char* what;
        const char* restriction;  // nullptr: no parameter row
        QString ip;
        bool allowed;
    } cases[] = {
        {"restricted, unknown machine", "Y", kStrangeIP, false},
        {"restricted, registered machine", "Y", kThisIP, true},
        {"not restricted, unknown machine", "N", kStrangeIP, true},
        {"no parameter row, unknown machine", nullptr, kStrangeIP, true},
        {"restricted with blanks, unknown machine", " Y ", kStrangeIP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshLogin(c.restriction, c.ip);
        EXPECT_EQ(BindWorkstation(), c.allowed);
        if (c.allowed) {
            // The registered machine gets the room assigned to it, while an unknown one falls back
            // to the highest state and lowest number.
            EXPECT_EQ(Login().CurRoomNo, c.ip == kThisIP ? "970102" : "970101");
        } else {
            // A refusal must also leave the session without a room, since the caller may still
            // look at these values.
            boxes.expectOne(IMessageBoxes::Error, QStringLiteral("本机10.97.0.99无权在该部门操作该系统！"));
            EXPECT_EQ(Login().CurRoomNo, "");
            EXPECT_EQ(Login().CurRoomState, "3");
        }
    }
}

// If the parameters cannot be read, the restriction counts as on: an unknown machine is refused, a
// registered one still passes. If only the machine table cannot be read, the parameter decides,
// and with "N" the login goes on without a room.
TEST_F(WorkstationBinding, AMachineCheckThatCannotRunRefusesWhenMachinesAreRestricted)
{
    departmentWithRooms();
    struct Case {
        const char* what;
        const char* hiddenTable;
        const char* restriction;
        QString ip;
        bool allowed;
        bool roomBound;
    } cases[] = {
        {"machine table unreadable, restriction on", "XT_SQIPDZ", "Y", kThisIP, false, false},
        {"machine table unreadable, restriction off: nothing bound", "XT_SQIPDZ", "N", kThisIP, true, false},
        {"parameters unreadable, unknown machine", "XT_XTCS00", nullptr, kStrangeIP, false, false},
        {"parameters unreadable, registered machine", "XT_XTCS00", nullptr, kThisIP, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshLogin(c.restriction, c.ip);
        bool result;
        {
            // The inner scope brings the table back before the checks and before the next
            // freshLogin, which deletes from the parameter table.
            HiddenTable hidden(db, QString::fromLatin1(c.hiddenTable));
            result = BindWorkstation();
        }
        EXPECT_EQ(result, c.allowed);
        if (!c.allowed)
            boxes.expectOne(IMessageBoxes::Error, QStringLiteral("无法检查本机是否有权操作该系统，请与系统管理员联系！"));
        EXPECT_EQ(Login().CurRoomNo, c.roomBound ? "970102" : "");
        // The bound room 970102 starts with state 1 and ends with 0: without readable parameters
        // the change on entry still takes place.
        EXPECT_EQ(Login().CurRoomState, c.roomBound ? "0" : "3");
        // A statement that failed must not leave its transaction open on the working connection.
        EXPECT_FALSE(dm.DBHis.inTransaction());
    }
}

// "Y", "M" and a missing row put the room to work, from state 2 to 0; "N" and an empty value leave
// it at 2 and write no log row.
TEST_F(WorkstationBinding, TheBoundRoomStartsWorkingByParameterAndTheChangeIsLogged)
{
    Login().CurDeptNo = 9703;
    struct Case {
        const char* parameter;  // nullptr: no row, the value held so far ("Y") stays
        bool startsWorking;
    } cases[] = {{"Y", true}, {"M", true}, {nullptr, true}, {"N", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter ? c.parameter : "(no row)");
        // Each case starts with no parameter, room or log row of the case before, so the single
        // expected log text can be compared exactly.
        db.exec("delete from XT_XTCS00 where NAME00='YF_CKJRZTXG'");
        db.exec("delete from BM_CKBM00 where BMBH00=9703");
        db.exec("delete from XT_XTCZRZ where CZRYBM=9701");
        if (c.parameter)
            parameter("YF_CKJRZTXG", c.parameter);
        room(970301, "儿科一诊室", 9703, "2");
        // Binding may replace this value with the parameter it reads, so it is set again for each
        // case. The case without a row depends on it: it must find "Y", not the "M" of the case
        // before.
        Login().RoomStateOnEntry = QStringLiteral("Y");
        // With a room number left over, the new binding would prefer that room and take it as
        // already held.
        Login().CurRoomNo.clear();
        Login().CurRoomState = QStringLiteral("3");
        ASSERT_TRUE(BindWorkstation());
        EXPECT_EQ(Login().CurRoomNo, "970301");
        EXPECT_EQ(Login().CurRoomState, c.startsWorking ? "0" : "2");
        EXPECT_EQ(roomState(970301), c.startsWorking ? "0" : "2");
        if (c.startsWorking) {
            EXPECT_EQ(logTexts(), QStringList{QStringLiteral(
                                      "XTDM:8 操作员:测试医生 操作员机器ip:10.97.0.1 操作内容：窗口970301状态2->0")});
            // Besides the text, the row names the changed table and carries the room number in
            // DATAID, so a change can be found without parsing the text.
            DbResult q = db.exec("select CZTable,CZLX00,DATAID from XT_XTCZRZ where CZRYBM=9701");
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), "BM_CKBM00");
            EXPECT_EQ(q.value(1).toInt(), 1);
            EXPECT_EQ(q.value(2).toLongLong(), 970301);
        } else {
            EXPECT_TRUE(logTexts().isEmpty());
        }
    }
}

// The old room lies in department 9702 and the login is now in 9701, so binding would leave it.
// Its state "0" means it is still working, which brings up the question; "No" makes the call
// return false before anything is changed.
TEST_F(WorkstationBinding, AnOldRoomStillWorkingIsKeptWhenTheUserAnswersNo)
{
    departmentWithRooms();
    parameter("YF_CKJRZTXG", "N");
    // Stopping on leave is switched on, so that only the answer "No" can be what keeps the old
    // room running.
    Login().RoomStopOnLeave = true;
    Login().CurRoomNo = QStringLiteral("970201");
    // The trailing blank shows two rules at once: the caption uses the trimmed name, while the
    // name held in the session stays exactly as it was.
    Login().CurRoomName = QStringLiteral("外科一诊室 ");
    Login().CurRoomState = QStringLiteral("0");
    // The answer must be queued before the call, because the question is asked inside it.
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(BindWorkstation());
    const auto shown = boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请确认该窗口已退出工作！"));
    EXPECT_EQ(shown.caption, QStringLiteral("外科一诊室可能还在工作中！"));
    EXPECT_EQ(Login().CurRoomNo, "970201");
    EXPECT_EQ(Login().CurRoomName, "外科一诊室 ");
    EXPECT_EQ(Login().CurRoomState, "0");
    EXPECT_EQ(roomState(970201), "0") << "the old room is not stopped";
    EXPECT_TRUE(logTexts().isEmpty());
}

// The question comes in every case and is answered "Yes", so the new room is bound each time. Only
// the setting decides whether the old room goes from state 0 to 2 and a log row is written.
TEST_F(WorkstationBinding, AnOldRoomLeftBehindIsStoppedOnlyWithCKTCXG)
{
    struct Case {
        const char* stopOnLeave;
        bool stopped;
    } cases[] = {{"Y", true}, {"N", false}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopOnLeave);
        db.exec("delete from BM_CKBM00 where BMBH00 between 9701 and 9704");
        db.exec("delete from XT_XTCZRZ where CZRYBM=9701");
        departmentWithRooms();
        db.exec("delete from XT_XTCS00 where NAME00='YF_CKJRZTXG'");
        // "N" keeps the entry into the new room from writing a log row, so the only row that can
        // appear is the one for the old room.
        parameter("YF_CKJRZTXG", "N");
        // Only "Y" sets the flag; "N" and "0" both clear it.
        Login().RoomStopOnLeave = QLatin1String(c.stopOnLeave) == QLatin1String("Y");
        Login().CurRoomNo = QStringLiteral("970201");
        Login().CurRoomName = QStringLiteral("外科一诊室");
        Login().CurRoomState = QStringLiteral("0");
        boxes.answer(IMessageBoxes::Yes);
        EXPECT_TRUE(BindWorkstation());
        boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请确认该窗口已退出工作！"));
        EXPECT_EQ(Login().CurRoomNo, "970102");
        EXPECT_EQ(roomState(970201), c.stopped ? "2" : "0");
        if (c.stopped)
            EXPECT_EQ(logTexts(), QStringList{QStringLiteral(
                                      "XTDM:8 操作员:测试医生 操作员机器ip:10.97.0.1 操作内容：窗口970201状态0->2")});
        else
            EXPECT_TRUE(logTexts().isEmpty());
    }
}

// A log row must survive whatever happens to the work open on the working connection. The test
// leaves an update uncommitted, writes a log row, and then rolls the update back.
TEST_F(WorkstationBinding, TheOperationLogGoesThroughTheJournalConnection)
{
    room(970101, "内科一诊室", 9701, "2");
    // Set by hand, as no binding runs here to fill it, and the log text contains it.
    Login().LocalIP = kThisIP;
    // Work left open on the working connection.
    dm.DBHis.exec("update BM_CKBM00 set CKMC00='改名未提交' where CKBH00=970101");
    // Without an open transaction the checks below would prove nothing, so the test stops here if
    // there is none.
    ASSERT_TRUE(dm.DBHis.inTransaction());
    WriteOperationLog("970101", "1", "0");
    EXPECT_TRUE(dm.DBHis.inTransaction()) << "the log neither commits nor rolls back the open work";
    EXPECT_EQ(logTexts().size(), 1) << "the log row is visible before the working connection ends its work";
    // The rollback takes back the changed room name but not the log row.
    dm.DBHis.rollback();
    EXPECT_EQ(logTexts(), QStringList{QStringLiteral(
                              "XTDM:8 操作员:测试医生 操作员机器ip:10.97.0.1 操作内容：窗口970101状态1->0")});
    EXPECT_EQ(db.scalar("select CKMC00 from BM_CKBM00 where CKBH00=970101").toString(), "内科一诊室");
}

// A log that cannot be written must not stop the user's work. Both ways to fail are tried: a
// closed journal connection, and no data module at all. Clearing frmDB does not disturb the
// cleanup, since TearDown closes dm directly.
TEST_F(WorkstationBinding, AFailingOperationLogIsSwallowed)
{
    dm.Journal.close();
    EXPECT_NO_THROW(WriteOperationLog("970101", "2", "0"));
    frmDB = nullptr;
    EXPECT_NO_THROW(WriteOperationLog("970101", "2", "0"));
    EXPECT_TRUE(logTexts().isEmpty());
}

using LocalIPTest = TestEnvironment;

TEST_F(LocalIPTest, IsADottedIPv4AddressOrEmpty)
{
    // An empty source puts the real lookup back, so the result depends on the machine running the
    // test. No address at all is accepted too.
    SetLocalIPSource({});
    const QString ip = GetLocalIP();
    if (!ip.isEmpty()) {
        const QStringList parts = ip.split(u'.');
        // Stops the test before the parts are checked if the text does not have four of them.
        ASSERT_EQ(parts.size(), 4) << ip.toStdString();
        for (const QString& p : parts) {
            bool ok = false;
            const int v = p.toInt(&ok);
            EXPECT_TRUE(ok && v >= 0 && v <= 255) << ip.toStdString();
        }
    }
    // An installed source is used as it is, which is what lets the room tests play different
    // machines.
    SetLocalIPSource([] { return QStringLiteral("192.0.2.7"); });
    EXPECT_EQ(GetLocalIP(), "192.0.2.7");
}

// The file exchange with the caller-display program, in a program folder of its own.
class CallerDisplay : public TestEnvironment {
protected:
    // The blanks around the values are deliberate: the files must hold "省医院" and "0123" without
    // them.
    void SetUp() override
    {
        TestEnvironment::SetUp();
        Program().VoiceShowEnabled = QStringLiteral("Y");
        Login().HospitalShortName = QStringLiteral(" 省医院 ");
        Login().LoginUserCode = QStringLiteral(" 0123 ");
    }
    QString file(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
    bool exists(const char* name) const { return QFile::exists(file(name)); }
    // A missing file reads as empty, just like an empty one, so tests that care about the
    // difference use exists().
    QByteArray read(const char* name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const char* name, const QByteArray& text) const
    {
        QFile f(file(name));
        // In a helper, ASSERT leaves only the helper; the test itself goes on with the failure
        // recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

// The return value is 0 when no request was written and 1 when one was.
TEST_F(CallerDisplay, SwitchedOffWritesNothing)
{
    Program().VoiceShowEnabled = QStringLiteral("N");
    EXPECT_EQ(SendVoiceShowRequest("0", ""), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The settings file is written anew, not edited: the port 3 is carried over, hospital and user are
// replaced, and the unrelated line Other=x disappears.
TEST_F(CallerDisplay, ANewUserRewritesTheSettingsKeepingThePort)
{
    write("VoiceShow.ini", "[MAIN]\r\ncomport=3\r\nHOSPITAL=旧医院\r\nUserNo=9999\r\nOther=x\r\n");
    EXPECT_EQ(SendVoiceShowRequest("0", ""), 1);
    EXPECT_EQ(QString::fromUtf8(read("VoiceShow.ini")),
              QStringLiteral("[MAIN]\r\ncomport=3\r\nHOSPITAL=省医院\r\nUserNo=0123\r\n"));
    EXPECT_EQ(QString::fromUtf8(read("VoiceShowRequest.ini")), QStringLiteral("[Request]\r\nAct=0\r\nOutString=\r\n"));
}

// Action "0" writes the port, hospital and user, "Z" leaves out the user line, and "1" does not
// touch the settings. The port depends on the old file: no file gives an empty port, a file
// without a comport line gives 1.
TEST_F(CallerDisplay, SettingsPortAndUserLineByAction)
{
    struct Case {
        const char* act;
        const char* oldSettings;  // nullptr: no file
        const char* expectedSettings;  // nullptr: no file afterwards
    } cases[] = {
        {"0", nullptr, "[MAIN]\r\ncomport=\r\nHOSPITAL=省医院\r\nUserNo=0123\r\n"},
        {"0", "[MAIN]\r\nHOSPITAL=x\r\n", "[MAIN]\r\ncomport=1\r\nHOSPITAL=省医院\r\nUserNo=0123\r\n"},
        {"Z", "[MAIN]\r\ncomport=2\r\n", "[MAIN]\r\ncomport=2\r\nHOSPITAL=省医院\r\n"},
        {"1", nullptr, nullptr},
        {"1", "[MAIN]\r\ncomport=4\r\n", "[MAIN]\r\ncomport=4\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act);
        QFile::remove(file("VoiceShow.ini"));
        // A request left from the case before would count as pending, and the next call would be
        // dropped with 0.
        QFile::remove(file("VoiceShowRequest.ini"));
        if (c.oldSettings)
            write("VoiceShow.ini", c.oldSettings);
        EXPECT_EQ(SendVoiceShowRequest(QString::fromLatin1(c.act), QStringLiteral(" 请3号到内科一诊室 ")), 1);
        if (c.expectedSettings)
            EXPECT_EQ(QString::fromUtf8(read("VoiceShow.ini")), QString::fromUtf8(c.expectedSettings));
        else
            EXPECT_FALSE(exists("VoiceShow.ini"));
        EXPECT_EQ(QString::fromUtf8(read("VoiceShowRequest.ini")),
                  QStringLiteral("[Request]\r\nAct=") + QString::fromLatin1(c.act) +
                      QStringLiteral("\r\nOutString=请3号到内科一诊室\r\n"));
    }
}

// The request and reply files form a handshake: while a request lies there without a reply, a new
// one is dropped, not queued. "second" is therefore never written, even after the reply arrives.
TEST_F(CallerDisplay, APendingRequestDropsTheNewOneUntilTheDisplayAnswers)
{
    ASSERT_EQ(SendVoiceShowRequest("1", "first"), 1);
    const QByteArray settingsBefore = read("VoiceShow.ini");

    // Action "0" is chosen because it would rewrite the settings if it went through, so unchanged
    // settings show that the pending request is checked first.
    EXPECT_EQ(SendVoiceShowRequest("0", "second"), 0) << "the display has not taken the first request";
    EXPECT_EQ(read("VoiceShowRequest.ini"), QByteArray("[Request]\r\nAct=1\r\nOutString=first\r\n"));
    EXPECT_EQ(read("VoiceShow.ini"), settingsBefore) << "a dropped request changes no settings";

    // Plays the display's part: the reply marks the first request as taken, and the next call
    // clears both files before writing its own request.
    write("VoiceShowReply.ini", "[Reply]\r\nOK=1\r\n");
    EXPECT_EQ(SendVoiceShowRequest("1", "third"), 1);
    EXPECT_FALSE(exists("VoiceShowReply.ini")) << "the answered pair is removed";
    EXPECT_EQ(read("VoiceShowRequest.ini"), QByteArray("[Request]\r\nAct=1\r\nOutString=third\r\n"));
}

}  // namespace
