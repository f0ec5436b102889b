/*
 * Runs the login logic without a window: a test calls Show, CheckPassword and Ok on a LoginLogic
 * in that order and reads the outcome from its public fields. What a login leaves behind is read
 * from the global session in Login(), from the connections in dm and, through admin, from the
 * database rows. The session and the connections outlive a LoginLogic object, which is why several
 * tests close or reset them between two logins. One test skips LoginLogic and calls LoadLoginDepts
 * directly to try its filters one by one and together.
 */
#include "app/LoginFixture.h"
#include "login/DbConnect.h"

#include <set>
#include <sys/socket.h>
#include <unistd.h>
#include "login/SessionJournal.h"


namespace {

using LoginTest = LoginDb;

// Keeps the order of the input, so a comparison with the result checks the sorting of the
// departments as well as their presence.
QStringList names(const std::vector<LoginDept>& depts)
{
    QStringList r;
    for (const LoginDept& d : depts)
        r << d.BMMC00;
    return r;
}

TEST_F(LoginTest, TheDemoAccountLogsInAndLeavesTheSessionBehind)
{
    LoginLogic login;
    EXPECT_FALSE(login.Show()) << "no automatic login";
    EXPECT_TRUE(login.QueryWarning.isEmpty());
    EXPECT_EQ(login.PollInterval, 0) << "mode 0 reads no card";

    // The blanks around the number check that a badge typed with surrounding spaces is still
    // found.
    login.CheckPassword(" 1001 ", "1234");
    EXPECT_EQ(login.Status, QString());
    ASSERT_TRUE(login.FPasswordChecked);
    EXPECT_EQ(login.DeptNames, QStringList{"内科"});
    EXPECT_TRUE(login.SendEnter) << "one department: no choice to make";
    EXPECT_EQ(cards.builds, 1) << "the card settings are built once connected";

    // Ok takes the department by its name. value() yields an empty string for an index outside the
    // list, where operator[] would be undefined.
    ASSERT_TRUE(login.Ok("1001", "1234", login.DeptNames.value(login.DeptIndex)));
    EXPECT_TRUE(login.CloseWindow);
    EXPECT_TRUE(Login().IsLoggedIn);
    EXPECT_FALSE(EndApplicationRequested());
    EXPECT_EQ(Login().CurEmpNo, 1001);
    EXPECT_EQ(Login().CurEmpName, QString("张明"));
    EXPECT_EQ(Login().CurCardNo, QString("1001"));
    EXPECT_EQ(Login().CurDeptNo, 101);
    EXPECT_EQ(Login().CurDeptName, QString("内科"));
    EXPECT_EQ(Login().HospitalID, QString("100001"));
    EXPECT_EQ(Login().HospitalName, QString("Tarnholm省人民医院"));
    EXPECT_EQ(Login().HospitalShortName, QString("省人民医院"));
    EXPECT_EQ(Login().LoginUserCode, QString("1001"));
    EXPECT_EQ(Login().LoginPassword, QString("1234"));
    EXPECT_EQ(Login().LoginMode, QString("0"));
    EXPECT_FALSE(Login().LocalHostName.isEmpty());

    EXPECT_TRUE(dm.DBHis.isOpen());
    EXPECT_FALSE(dm.Database1.isOpen()) << "the bootstrap connection is closed";
    EXPECT_FALSE(dm.DBHis.inTransaction()) << "nothing left open by the login";
    ASSERT_NE(SysParameter, nullptr);
    // The second argument differs from the expected "Y", so a call that merely handed it back
    // would fail here.
    EXPECT_EQ(SysParameter->GetCS("YF_CKJRZTXG", "?"), QString("Y"));

    EXPECT_EQ(Login().MachineNo, QString("1"));
    EXPECT_EQ(Login().CurRoomNo, QString("10101"));
    EXPECT_EQ(admin.scalar("SELECT ZT0000 FROM BM_CKBM00 WHERE CKBH00 = 10101").toString(), QString("0"))
        << "the bound room is working";

    // The number is the key of the query that follows, so the test stops if the login set none.
    ASSERT_GT(Login().LoginLogNo, 0);
    // The row must name the employee, the chosen department and program "8", the same program
    // number that the department test passes to LoadLoginDepts.
    DbResult j = admin.exec({"SELECT YGBH00, DLKS00, XTDM00 FROM XT_XTRZ00 WHERE LSH000 = ?", {Login().LoginLogNo}});
    ASSERT_TRUE(j.next()) << "the login journal row";
    EXPECT_EQ(j.value(0).toInt(), 1001);
    EXPECT_EQ(j.value(1).toInt(), 101);
    EXPECT_EQ(j.value(2).toString(), QString("8"));
    EXPECT_EQ(Login().DeptHospitalID, QString("100001"));
}

// The first connection, opened while the login window waits for the user, serves the
// connect step at Enter (its connection row names that session); one the server ended
// meanwhile is replaced without a word, and the login goes through.
TEST_F(LoginTest, TheFirstConnectionOpenedAheadServesTheLoginOrIsReplacedWhenLost)
{
    // The sockets this process holds open, by descriptor.
    auto sockets = [] {
        std::set<int> fds;
        // Linux only: each entry of /proc/self/fd is a link, and for a socket its target starts
        // with "socket:". For a number that is not open readlink returns -1, so it is skipped.
        for (int fd = 0; fd < 1024; ++fd) {
            char target[64] = {};
            const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
            // readlink adds no terminating zero, so the returned length n marks the end of the
            // target.
            const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
            if (n > 0 && QByteArray(target, int(n)).startsWith("socket:"))
                fds.insert(fd);
        }
        return fds;
    };
    for (bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "gone meanwhile, as after the server's restart" : "still open");
        dm.CloseAll();
        // Taken after the old connections are closed and before the new one opens, so whatever is
        // added later belongs to the connection opened ahead. Sockets already open, such as one
        // used by admin, stay untouched.
        const std::set<int> before = sockets();
        PrepareBootstrapConnection(dm);
        ASSERT_TRUE(dm.Database1.isOpen());
        // The process number is kept now, because Database1 may be closed or replaced during the
        // login and could no longer give it.
        const int ahead = dm.Database1.backendPid();
        if (lost) {
            // shutdown breaks the connection but leaves the descriptor with its owner. close would
            // free the number, and the client library could later close an unrelated file that had
            // reused it.
            for (int fd : sockets())
                if (!before.count(fd))
                    ::shutdown(fd, SHUT_RDWR);
        }
        LoginLogic login;
        login.Show();
        login.CheckPassword("1001", "1234");
        EXPECT_EQ(login.Status, QString());
        EXPECT_TRUE(login.FPasswordChecked);
        EXPECT_EQ(boxes.pending(), 0u);
        // The connect step writes the number of its database session to SID000. One row with the
        // number of the early connection means that it served the login, none means that another
        // session did.
        const int rowsOfAhead = admin.scalar({"SELECT count(*) FROM XT_XTLJ00 WHERE SID000 = ?", {ahead}}).toInt();
        EXPECT_EQ(rowsOfAhead, lost ? 0 : 1) << (lost ? "a new connection took over" : "the connection opened ahead served");
    }
}

// Each case is one refused login with a new LoginLogic. The end of the loop puts the card row, the
// connections and the session's mode back, so that no case depends on the one before it.
TEST_F(LoginTest, RefusedChecksSayWhyAndSetTheFields)
{
    struct Case {
        const char* mode;  // XT_YYXT00.DLFS00
        const char* user;
        const char* password;
        const char* status;
        const char* loginMode;
        bool userReadOnly;
        LoginLogic::Focus focus;
        int poll;
    };
    // The reserved name is refused in capitals and in small letters alike, and it is the one
    // refusal that asks for no focus. The unknown mode 7 is refused while the session's mode stays
    // "0". Modes 1 and 2 lock the badge field and go on polling for a card at 300.
    const Case cases[] = {
        {"0", "1001", "wrong", "密码错误！", "0", false, LoginLogic::FocusUser, 0},
        {"0", "1001", "", "密码错误！", "0", false, LoginLogic::FocusUser, 0},
        {"0", "9999", "1234", "用户名或密码错误！", "0", false, LoginLogic::FocusUser, 0},
        {"0", "QVSYS", "1234", "该系统不能以\"超级用户\"的身份登录！", "0", false, LoginLogic::FocusNone, 0},
        {"0", "qvsys", "1234", "该系统不能以\"超级用户\"的身份登录！", "0", false, LoginLogic::FocusNone, 0},
        {"7", "1001", "1234", "用户名错误！", "0", false, LoginLogic::FocusUser, 0},
        {"1", "1001", "1234", "不是合法的员工卡！", "1", true, LoginLogic::FocusPassword, 300},
        {"2", "1001", "wrong", "不是合法的员工卡！", "2", true, LoginLogic::FocusPassword, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + " user " + c.user + " password " + c.password);
        setLoginMode(c.mode);
        // Badge and password are both right in this case, so only the state of the card is left to
        // cause the refusal.
        if (std::string(c.mode) == "1")
            admin.exec("UPDATE IC_YHXX00 SET ZT0000 = '3' WHERE YGBH00 = 1001");  // no valid card
        LoginLogic login;
        login.Show();
        login.CheckPassword(c.user, c.password);
        EXPECT_EQ(login.Status.toStdString(), std::string(c.status));
        EXPECT_FALSE(login.FPasswordChecked);
        EXPECT_EQ(Login().LoginMode, QString(c.loginMode));
        EXPECT_EQ(login.UserReadOnly, c.userReadOnly);
        EXPECT_EQ(login.FocusTo, c.focus);
        EXPECT_EQ(login.PollInterval, c.poll);
        EXPECT_TRUE(login.DeptNames.isEmpty());
        // The department is a real one of this employee, so Ok must refuse because the check has
        // not passed.
        EXPECT_FALSE(login.Ok(c.user, c.password, "内科"));
        EXPECT_FALSE(Login().IsLoggedIn);
        EXPECT_FALSE(EndApplicationRequested());
        // Runs after each case, changed or not, so that the mode 2 case following mode 1 finds the
        // card in state 1 again.
        admin.exec("UPDATE IC_YHXX00 SET ZT0000 = '1' WHERE YGBH00 = 1001");
        dm.CloseAll();
        // The mode sits in the global session, so a 1 or 2 from this case would otherwise be there
        // when the next LoginLogic starts.
        Login().LoginMode = QStringLiteral("0");
    }
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM XT_XTRZ00").toInt(), 0) << "no journal row for a refusal";
}

// All attempts go to one LoginLogic because the count lives in its FAttempts. The empty password
// leaves it at 0, the five wrong ones bring it to 5, and the next call ends the program before it
// looks at the password.
TEST_F(LoginTest, TheSixthFailedAttemptEndsTheProgramUnchecked)
{
    LoginLogic login;
    login.Show();
    login.CheckPassword("1001", "");  // an empty password does not count
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        login.CheckPassword("1001", QString("wrong%1").arg(i));
        EXPECT_EQ(login.Status, QString("密码错误！"));
        EXPECT_FALSE(login.CloseWindow);
    }
    EXPECT_EQ(login.FAttempts, 5);
    // Counted just before the sixth call, so an equal count afterwards shows that this call added
    // no connection row.
    const qint64 connectionsBefore = admin.scalar("SELECT count(*) FROM XT_XTLJ00").toLongLong();
    login.CheckPassword("1001", "1234");  // even the right password: the sixth is not checked
    boxes.expectOne(IMessageBoxes::Error, "五次登录不成功,退出系统!");
    EXPECT_TRUE(EndApplicationRequested());
    EXPECT_TRUE(login.CloseWindow);
    EXPECT_FALSE(login.FPasswordChecked);
    EXPECT_FALSE(Login().IsLoggedIn);
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM XT_XTLJ00").toLongLong(), connectionsBefore) << "no connect step ran";
}

// The filters work together: a department must pass all that are set. For user 1002 with kind "1"
// the list is 外科, 儿科, 内科; fixed "102" leaves 外科 and only "101" leaves 内科, so both at once leave
// nothing.
TEST_F(LoginTest, DepartmentListFollowsRightsKindsAndLoginIniFilters)
{
    TestSession his(QStringLiteral("login_depts"));
    struct Case {
        const char* user;
        // Holds the wanted kinds side by side: "12" gives the departments of "1" and adds 西药房.
        const char* kinds;
        const char* fixed;
        // "0" switches this filter off, as an empty string does for the fixed department and the
        // hospital.
        const char* only;
        const char* hospital;
        QStringList expected;
    };
    // The hospital filter also applies to the fallback without kinds: 1002 then gets 内科 alone, and
    // hospital 100002 removes that too. Blanks around a fixed number, as in " 102 ", are ignored.
    const Case cases[] = {
        {"1001", "1", "", "0", "", {"内科"}},
        {"1002", "1", "", "0", "", {"外科", "儿科", "内科"}},
        {"1002", "12", "", "0", "", {"外科", "儿科", "内科", "西药房"}},
        {"1002", "", "", "0", "", {"内科"}},  // no kinds: the employee's own department
        {"1002", "1", "103", "0", "", {"儿科"}},
        {"1002", "1", " 102 ", "0", "", {"外科"}},
        {"1002", "1", "104", "0", "", {}},
        {"1002", "1", "", "101", "", {"内科"}},
        {"1002", "1", "102", "101", "", {}},
        {"1002", "1", "", "0", "100002", {"儿科"}},
        {"1002", "", "", "0", "100002", {}},
        {"1002", "1", "1 or 1=1", "0", "", {}},  // not a department number: nothing
        {"1002", "1", "", "102;drop", "", {}},
        {"1004", "1", "", "0", "", {"内科"}},
        {"9999", "1", "", "0", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " kinds " + c.kinds + " fixed " + c.fixed + " only " + c.only + " hospital " +
                     c.hospital);
        EXPECT_EQ(names(LoadLoginDepts(his, c.user, "8", c.kinds, c.fixed, c.only, c.hospital)), c.expected);
    }
    // The same user and filters give three departments for program "8", so the empty list comes
    // from the program number alone.
    EXPECT_EQ(names(LoadLoginDepts(his, "1002", "9", "1", "", "0", "")), QStringList{}) << "rights of another program";
}

TEST_F(LoginTest, SeveralDepartmentsAreChosenAndLoginIniNarrowsThem)
{
    {
        LoginLogic login;
        login.Show();
        login.CheckPassword("1002", "1234");
        ASSERT_TRUE(login.FPasswordChecked);
        EXPECT_EQ(login.DeptNames, (QStringList{"外科", "儿科", "内科"}));
        // The first entry is preselected even when there is a choice; SendEnter is what tells the
        // two situations apart.
        EXPECT_EQ(login.DeptIndex, 0);
        EXPECT_FALSE(login.SendEnter) << "a choice to make";
        // 西药房 exists but is not in this list. Refusing it does not undo the password check, so the
        // same object still accepts 外科 below.
        EXPECT_FALSE(login.Ok("1002", "1234", "西药房"));
        EXPECT_EQ(login.Status, QString("请选择正确的部门！"));
        EXPECT_FALSE(login.Ok("1002", "1234", ""));
        EXPECT_EQ(login.FocusTo, LoginLogic::FocusUser);
        ASSERT_TRUE(login.Ok("1002", "1234", "外科"));
        EXPECT_EQ(Login().CurDeptNo, 102);
        EXPECT_EQ(Login().CurDeptName, QString("外科"));
        EXPECT_EQ(Login().CurEmpName, QString("李芳"));
        EXPECT_EQ(Login().CurRoomNo, QString("10201"));
    }
    // The first login left its connections and its logged-in mark in global state, which the
    // second LoginLogic would otherwise start with.
    dm.CloseAll();
    Login().IsLoggedIn = false;
    // Of the three departments above only number 103 remains, so the login needs no choice and
    // SendEnter becomes true.
    writeLoginIni({{"OTHER/DeptOnly", "103"}});
    LoginLogic login;
    login.Show();
    login.CheckPassword("1002", "1234");
    EXPECT_EQ(login.DeptNames, QStringList{"儿科"});
    EXPECT_TRUE(login.SendEnter);
    boxes.take();
}

TEST_F(LoginTest, RightsOlderPasswordsAndChangedPasswords)
{
    {
        SCOPED_TRACE("no rights to the program");
        LoginLogic login;
        login.Show();
        // The check passes because 1004 has the right password and a department of their own. The
        // missing right to the program is found only in Ok.
        login.CheckPassword("1004", "1234");
        ASSERT_TRUE(login.FPasswordChecked);
        EXPECT_FALSE(login.Ok("1004", "1234", "内科"));
        EXPECT_EQ(login.Status, QString("该员工无权操作该系统！"));
        EXPECT_FALSE(Login().IsLoggedIn);
    }
    {
        SCOPED_TRACE("a password changed after the check");
        LoginLogic login;
        login.Show();
        login.CheckPassword("1001", "1234");
        ASSERT_TRUE(login.FPasswordChecked);
        // Ok tests the password it is given again and does not rely on the earlier check, so text
        // edited in between is refused.
        EXPECT_FALSE(login.Ok("1001", "12345", "内科"));
        EXPECT_EQ(login.Status, QString("密码错误！"));
        EXPECT_FALSE(Login().IsLoggedIn);
    }
    {
        SCOPED_TRACE("the older stored form is moved on at the first login");
        LoginLogic login;
        login.Show();
        // The message comes during the check, before Ok. The same password must still be accepted
        // by Ok once the stored form has changed.
        login.CheckPassword("1003", "1234");
        const auto box = boxes.expectOne(IMessageBoxes::Information, "用户1003 已经启用新密码算法，密码不变。");
        EXPECT_EQ(box.caption, QString("算法升级"));
        ASSERT_TRUE(login.Ok("1003", "1234", "内科"));
        EXPECT_EQ(Login().CurEmpName, QString("王强"));
    }
}

TEST_F(LoginTest, StaffCardFillsTheBadgeAndLogsInByTheLoginMode)
{
    {
        SCOPED_TRACE("mode 2: the card alone");
        setLoginMode("2");
        Login().LoginMode = QStringLiteral("2");
        // Holds the badge numbers that the reader finds; an empty list means that no card is
        // there.
        cards.cards = {1002};
        LoginLogic login;
        login.Show();
        login.PollCard();
        EXPECT_EQ(Login().LoginMode, QString("2"));
        EXPECT_TRUE(login.UserTextChanged);
        EXPECT_EQ(login.UserText, QString("1002"));
        EXPECT_TRUE(login.UserReadOnly);
        EXPECT_TRUE(login.UserFromCard);
        EXPECT_TRUE(login.OkEnabled);
        // An interval of 0 stops the polling once a card has been read.
        EXPECT_EQ(login.PollInterval, 0);
        // In mode 2 the card stands in for the password, so an empty one passes both the check and
        // Ok.
        login.CheckPassword(login.UserText, "");
        ASSERT_TRUE(login.FPasswordChecked) << login.Status.toStdString();
        ASSERT_TRUE(login.Ok(login.UserText, "", "外科"));
        EXPECT_EQ(Login().CurEmpNo, 1002);
    }
    dm.CloseAll();
    // The next block needs a session that is logged out and carries no employee or mode from the
    // card login above.
    ResetSessionGlobals();
    {
        SCOPED_TRACE("mode 1: the card and the password");
        setLoginMode("1");
        Login().LoginMode = QStringLiteral("1");
        LoginLogic login;
        login.Show();
        EXPECT_EQ(login.PollInterval, 300);
        EXPECT_EQ(login.FocusTo, LoginLogic::FocusPassword);
        login.PollCard();
        EXPECT_EQ(login.PollInterval, 2000) << "no card: read again later";
        EXPECT_FALSE(login.OkEnabled);
        cards.cards = {1001};
        login.PollCard();
        EXPECT_EQ(login.UserText, QString("1001"));
        EXPECT_TRUE(login.UserReadOnly);
        // A wrong password starts the polling again at the slower interval but keeps the badge
        // from the card, so the right password then passes without another read.
        login.CheckPassword("1001", "bad");
        EXPECT_EQ(login.Status, QString("密码错误！"));
        EXPECT_EQ(login.PollInterval, 2000);
        EXPECT_TRUE(login.UserReadOnly);
        login.CheckPassword("1001", "1234");
        ASSERT_TRUE(login.FPasswordChecked);
        ASSERT_TRUE(login.Ok("1001", "1234", "内科"));
        EXPECT_EQ(Login().CurCardNo, QString("1001"));
    }
    dm.CloseAll();
    ResetSessionGlobals();
    {
        SCOPED_TRACE("mode 0: the poll gives way to typing");
        setLoginMode("0");
        // The session starts with mode 1 while the database says 0. PollCard takes the mode from
        // the database first, so it unlocks the badge field and stops polling instead of reading a
        // card.
        Login().LoginMode = QStringLiteral("1");
        LoginLogic login;
        login.Show();
        // Taken after Show, so that only a read made by PollCard itself would change the count.
        const int reads = cards.reads;
        login.PollCard();
        EXPECT_EQ(Login().LoginMode, QString("0"));
        EXPECT_FALSE(login.UserReadOnly);
        EXPECT_EQ(login.FocusTo, LoginLogic::FocusUser);
        EXPECT_EQ(login.PollInterval, 0);
        EXPECT_EQ(cards.reads, reads) << "no card is read";
    }
}

TEST_F(LoginTest, QueryDatabaseWarningAndDoctorsShifts)
{
    struct Case {
        const char* server;
        const char* query;
        bool warns;
    };
    // The warning needs two equal server names, and "N" does not count as a name: the pair N / N
    // is equal and still gives no warning.
    const Case cases[] = {{"mzys-login-test", "mzys-login-test", true},
                          {"mzys-login-test", "N", false},
                          {"mzys-login-test", "", false},
                          {"mzys-login-test", "replica", false},
                          {"N", "N", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " / " + c.query);
        writeLoginIni({{"MAIN/SERVERNAME", c.server}, {"MAIN/CXKSERVERNAME", c.query}});
        LoginLogic login;
        // The warning is already set by Show, before any password check.
        login.Show();
        EXPECT_EQ(login.QueryWarning, c.warns ? QString("请注意：您当前登录的是查询库!") : QString());
    }
    writeLoginIni({});

    // Login by shift: no shift now, no department.
    admin.exec("UPDATE XT_XTCS00 SET VALUE0 = 'Y' WHERE NAME00 = 'XT_MZYSPBDL'");
    // This one object serves all three rounds below. Show is called again for each, and the
    // connections are closed after a change in the database so that the next check connects anew.
    LoginLogic login;
    login.Show();
    login.CheckPassword("1002", "1234");
    EXPECT_EQ(login.Status, QString("当前时间没有您的班,无法登陆!"));
    EXPECT_TRUE(login.DeptNames.isEmpty());
    EXPECT_FALSE(login.Ok("1002", "1234", ""));
    EXPECT_EQ(login.FocusTo, LoginLogic::FocusUser);

    // A shift now in 儿科 chooses it; with YS_PBSJZDLPBKS "Y" it is the only department.
    admin.exec("INSERT INTO SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHMZSJ, GHQSSJ, GHJSSJ, TZBZ00) VALUES "
               "(990001, 103, 1002, to_char(localtimestamp, 'YYYYMMDD'), '00:00:00', '23:59:59', '0')");
    // The shift just added runs from 00:00:00 to 23:59:59 on the database's own date, so the hour
    // of the test run does not matter.
    dm.CloseAll();
    login.Show();
    login.CheckPassword("1002", "1234");
    EXPECT_EQ(login.Status, QString());
    // The shift alone removes nothing from the list; it only moves the preselection from the first
    // entry to 儿科.
    EXPECT_EQ(login.DeptNames.size(), 3);
    EXPECT_EQ(login.DeptNames.value(login.DeptIndex), QString("儿科"));
    admin.exec("UPDATE XT_XTCS00 SET VALUE0 = 'Y' WHERE NAME00 = 'YS_PBSJZDLPBKS'");
    dm.CloseAll();
    login.Show();
    login.CheckPassword("1002", "1234");
    EXPECT_EQ(login.DeptNames, QStringList{"儿科"});
    EXPECT_TRUE(login.SendEnter);
}

}  // namespace
