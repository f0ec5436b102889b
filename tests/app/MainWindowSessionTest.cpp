// The main window while it runs and when it ends: the clock, the idle log-out counted on
// the driven tick, the user switch with its journal rows and the new employee's rights and
// parameters, the window tab bar and the window menu, the exit question, the leave-clinic
// step and the end of the session.
#include "SessionFixture.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "db/OpenWorkWatch.h"
#include "app/Logout.h"
#include "app/LeaveClinic.h"
#include "support/ConcurrentChange.h"
#include "app/TfrmAbout.h"
#include "app/WindowTabBar.h"
#include "widgets/InputEditBDE.h"
#include "support/TestText.h"

#include <QApplication>
#include <QCloseEvent>
#include <functional>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QScreen>
#include <QApplication>

namespace {

class Child : public TfrmQueryModel {
public:
    Child(QWidget* parent, const QString& name, const QString& caption) : TfrmQueryModel(parent)
    {
        setObjectName(name);
        setWindowTitle(caption);
        edit = new TInputEditBDE(this);
        edit->setObjectName(QStringLiteral("EdtLookup"));
    }
    TInputEditBDE* edit;
};

// What the log-out window showed and how the test answered it.
struct LogoutSeen {
    int shown = 0;
    QString caption;
    QString okCaption;
    bool userReadOnly = false;
    bool deptEnabled = true;
    QString user;
};

class MainWindowSessionTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        logIn1001();
        RegisterWindowClass(QStringLiteral("TfrmA"), [](QWidget* p) { return new Child(p, "frmA", "甲窗口"); });
        RegisterWindowClass(QStringLiteral("TfrmB"), [](QWidget* p) { return new Child(p, "frmB", "乙窗口"); });
    }
    // Answers the log-out window as a user types: the badge (when the field takes it), the
    // password, Enter, then OK.
    void answerLogout(const QString& badge, const QString& password, LogoutSeen& seen)
    {
        SetModalHandler([=, &seen](QWidget* w) {
            auto* d = qobject_cast<TfrmLogout*>(w);
            if (!d)
                return int(QDialog::Rejected);
            ++seen.shown;
            seen.caption = d->windowTitle();
            seen.okCaption = d->btnOK->text();
            seen.userReadOnly = d->edtUser->isReadOnly();
            seen.deptEnabled = d->cmbDept->isEnabled();
            seen.user = d->edtUser->text();
            if (!d->edtUser->isReadOnly()) {
                d->edtUser->clear();
                QTest::keyClicks(d->edtUser, badge);
                QTest::keyClick(d->edtUser, Qt::Key_Return);
            }
            d->edtPasswd->setFocus();
            QTest::keyClicks(d->edtPasswd, password);
            QTest::keyClick(d->edtPasswd, Qt::Key_Return);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
            return d->result();
        });
    }
    int children() const { return int(main->mdiArea()->subWindowList().size()); }
    QString panel(int i) const
    {
        return main->findChild<QStatusBar*>("SBar")->findChild<QLabel*>(QStringLiteral("SBar_Panel%1").arg(i))->text();
    }
};

TEST_F(MainWindowSessionTest, TheClockRunsOnItsTick)
{
    showMain();
    TickSource* clock = main->ClockTimer();
    ASSERT_TRUE(clock->isActive());
    EXPECT_EQ(clock->interval(), 1000);
    main->findChild<QStatusBar*>("SBar")->findChild<QLabel*>("SBar_Panel5")->clear();
    ASSERT_TRUE(fire(clock));
    const QString shown = panel(5);
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}$")).match(shown).hasMatch())
        << s(shown);
    const QDateTime at = QDateTime::fromString(shown, QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    EXPECT_LE(std::abs(at.secsTo(ServerNow())), 2) << "the server's time";
    EXPECT_EQ(s(panel(0)), "张明");
    EXPECT_EQ(s(panel(1)), "内科");
    EXPECT_EQ(s(panel(3)), "省人民医院");
}

TEST_F(MainWindowSessionTest, IdleMinutesOpenTheLogoutWindowOnTheTickAfterTheMinute)
{
    admin.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_XTZDZXSJJG', '1', '999')");
    showMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    LogoutSeen seen;
    answerLogout(QString(), QStringLiteral("1234"), seen);
    TickSource* idle = main->tmrZDZX();
    // Half a minute, then a key: the count starts again.
    for (int i = 0; i < 30; ++i)
        fire(idle);
    QTest::keyClick(main, Qt::Key_Shift);
    EXPECT_EQ(main->FIdleSeconds, 0);
    for (int i = 0; i < 45; ++i)
        fire(idle);
    QTest::mouseMove(main->mdiArea(), QPoint(40, 40));
    QTest::mouseMove(main->mdiArea(), QPoint(60, 50));
    EXPECT_EQ(main->FIdleSeconds, 0) << "a mouse move resets the count too";
    for (int i = 0; i < 61; ++i)
        fire(idle);
    EXPECT_EQ(seen.shown, 0) << "not within the minute";
    fire(idle);
    ASSERT_EQ(seen.shown, 1) << "the 62nd tick";
    EXPECT_EQ(s(seen.caption), "该系统被张明锁定");
    EXPECT_EQ(s(seen.okCaption), "解锁(&Y)");
    EXPECT_TRUE(seen.userReadOnly);
    EXPECT_FALSE(seen.deptEnabled);
    EXPECT_EQ(s(seen.user), "1001");
    EXPECT_TRUE(Login().IsLoggedIn);
    EXPECT_FALSE(idle->isActive()) << "off until the next input";
    // Unlocking is a new login of the same badge: a new journal row.
    const auto rows = journal();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].closed);
    EXPECT_EQ(rows[1].emp, 1001);
    EXPECT_FALSE(rows[1].closed);
    QTest::keyClick(main, Qt::Key_Shift);
    EXPECT_TRUE(idle->isActive());
}

// The switch: the old journal row closed, a new one for the new employee, the new
// employee's rights, parameters and status bar, and the windows that stay open use the
// new settings.
// The switch of user by the keyboard alone: the badge, Enter, the password, Enter, and
// Enter on the department list confirms, as in the login window.
TEST_F(MainWindowSessionTest, EnterOnTheDepartmentListConfirmsTheSwitchOfUser)
{
    showMain();
    int shown = 0;
    SetModalHandler([&shown](QWidget* w) {
        auto* d = qobject_cast<TfrmLogout*>(w);
        if (!d)
            return int(QDialog::Rejected);
        ++shown;
        d->edtUser->clear();
        QTest::keyClicks(d->edtUser, QStringLiteral("1002"));
        QTest::keyClick(d->edtUser, Qt::Key_Return);
        QTest::keyClicks(d->edtPasswd, QStringLiteral("1234"));
        QTest::keyClick(d->edtPasswd, Qt::Key_Return);
        QTest::keyClick(d->cmbDept, Qt::Key_Return);
        return d->result();
    });
    boxes.answer(IMessageBoxes::Yes);
    main->menuItem("MS_ZX")->trigger();
    boxes.take();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(Login().CurEmpNo, 1002) << "Enter on the department list logged 李芳 in";
    EXPECT_TRUE(Login().IsLoggedIn);
}

TEST_F(MainWindowSessionTest, ASwitchOfUserReplacesTheEmployeeEverywhere)
{
    admin.exec("INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0) VALUES (1002, 'FZSRF0', '五笔码')");
    showMain();
    EXPECT_TRUE(main->action("T_Jsbl")->isEnabled());
    EXPECT_FALSE(main->action("T_Ysgzl")->isEnabled());
    EXPECT_EQ(s(WsParams.FZSRF0), "拼音码");
    main->OpenWindow("frmA");
    ASSERT_EQ(children(), 1);

    LogoutSeen seen;
    answerLogout(QStringLiteral("1002"), QStringLiteral("1234"), seen);
    // 内科's room was working; 外科's room is the new binding.
    boxes.answer(IMessageBoxes::Yes);
    main->menuItem("MS_ZX")->trigger();
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请确认该窗口已退出工作！"));
    ASSERT_EQ(seen.shown, 1);
    EXPECT_EQ(s(seen.caption), "注销");
    EXPECT_EQ(s(seen.okCaption), "确定(&Y)");
    EXPECT_FALSE(seen.userReadOnly);
    EXPECT_TRUE(Login().IsLoggedIn);
    EXPECT_EQ(children(), 0) << "every child window closes first";

    EXPECT_EQ(Login().CurEmpNo, 1002);
    EXPECT_EQ(s(Login().CurEmpName), "李芳");
    EXPECT_EQ(s(Login().LoginUserCode), "1002");
    EXPECT_EQ(Login().CurDeptNo, 102) << "李芳's first department";
    EXPECT_EQ(s(panel(0)), "李芳");
    EXPECT_EQ(s(panel(1)), "外科");
    EXPECT_TRUE(main->action("T_Ysgzl")->isEnabled()) << "the second rights pass gives the new employee's modules";
    EXPECT_TRUE(main->action("T_Ysgzl")->isVisible());
    EXPECT_TRUE(main->action("T_Jsbl")->isEnabled());
    EXPECT_EQ(s(WsParams.FZSRF0), "五笔码");
    EXPECT_FALSE(main->menu("NFile")->menuAction()->isVisible());
    EXPECT_EQ(Program().SessionVars.EmpNo, 1002);

    const auto rows = journal();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].emp, 1001);
    EXPECT_TRUE(rows[0].closed);
    EXPECT_EQ(rows[1].emp, 1002);
    EXPECT_EQ(rows[1].dept, 102);
    EXPECT_FALSE(rows[1].closed);

    // A window opened now reads the new employee's lookup settings.
    auto* child = static_cast<Child*>(main->OpenWindow("frmA"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->edit->InputFieldIndex, svWBM);
}

// The same badge unlocking into the same department keeps the windows; their lookup
// settings are applied again from the reloaded parameters when the department changes.
TEST_F(MainWindowSessionTest, AnUnlockIntoAnotherDepartmentKeepsTheWindowsWithTheNewSettings)
{
    admin.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_XTZDZXSJJG', '1', '999')");
    admin.exec("INSERT INTO XT_YHBM00 (XTDM00, YGBH00, BMBH00, PLXH00) VALUES ('8', 1001, 102, 0)");
    admin.exec("INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0) VALUES (1001, 'FZSRF0', '编码')");
    showMain();
    auto* child = static_cast<Child*>(main->OpenWindow("frmA"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->edit->InputFieldIndex, svBM);
    admin.exec("UPDATE XT_YHCS00 SET VALUE0 = '五笔码' WHERE YGBH00 = 1001 AND NAME00 = 'FZSRF0'");
    LogoutSeen seen;
    answerLogout(QString(), QStringLiteral("1234"), seen);
    boxes.answer(IMessageBoxes::Yes);  // 内科's room was working
    for (int i = 0; i < 62; ++i)
        fire(main->tmrZDZX());
    ASSERT_EQ(seen.shown, 1);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请确认该窗口已退出工作！"));
    EXPECT_EQ(Login().CurDeptNo, 102) << "the list's first department now";
    EXPECT_EQ(children(), 1) << "the same doctor keeps the windows";
    EXPECT_EQ(child->edit->InputFieldIndex, svWBM);
    EXPECT_EQ(s(panel(1)), "外科");
}

// Unlocking as another employee asks the first employee's windows before the session
// changes hands: a window that stays open keeps the first employee logged in, and the
// unlock screen stays until someone logs in whom the open windows allow.
TEST_F(MainWindowSessionTest, AnUnlockAsAnotherEmployeeAsksTheWindowsFirst)
{
    class Keeper : public TfrmOperateModel {
    public:
        explicit Keeper(QWidget* parent) : TfrmOperateModel(parent) { setObjectName("frmKeep"); }

    protected:
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    RegisterWindowClass(QStringLiteral("TfrmKeep"), [](QWidget* p) { return new Keeper(p); });
    admin.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_XTZDZXSJJG', '1', '999')");
    showMain();
    ASSERT_NE(main->OpenWindow("frmKeep"), nullptr);
    int shown = 0;
    int empWhileRefused = 0;
    bool stillOpenAfterRefusal = false;
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<TfrmLogout*>(w);
        if (!d)
            return int(QDialog::Rejected);
        ++shown;
        const auto logIn = [d](const QString& badge) {
            d->edtUser->clear();
            QTest::keyClicks(d->edtUser, badge);
            QTest::keyClick(d->edtUser, Qt::Key_Return);
            d->edtPasswd->clear();
            d->edtPasswd->setFocus();
            QTest::keyClicks(d->edtPasswd, QStringLiteral("1234"));
            QTest::keyClick(d->edtPasswd, Qt::Key_Return);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        };
        QTest::mouseClick(d->btnZX, Qt::LeftButton);  // the unlock screen becomes a login
        logIn(QStringLiteral("1002"));
        empWhileRefused = Login().CurEmpNo;
        stillOpenAfterRefusal = d->result() != QDialog::Accepted;
        logIn(QStringLiteral("1001"));  // the first doctor comes back
        return d->result();
    });
    for (int i = 0; i < 62; ++i)
        fire(main->tmrZDZX());
    boxes.take();  // the room questions of a login are not this test's
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(empWhileRefused, 1001) << "a window kept open keeps its employee";
    EXPECT_TRUE(stillOpenAfterRefusal) << "the unlock screen stays";
    EXPECT_EQ(Login().CurEmpNo, 1001);
    EXPECT_TRUE(Login().IsLoggedIn);
    EXPECT_EQ(children(), 1);
    for (const auto& row : journal())
        EXPECT_EQ(row.emp, 1001) << "李芳 was never logged in";
}

TEST_F(MainWindowSessionTest, ASwitchWithUnsavedWorkAsksAndRollsBackOnlyOnYes)
{
    // The test's own rows (or the work it leaves open before the event) wait uncommitted
    // on the working connection: only a unit of work open at a box counts here.
    IgnoreBareTransactionAtBoxes();
    showMain();
    dm.DBHis.exec("UPDATE BM_YGBM00 SET ZWXM00 = '未保存' WHERE YGBH00 = 1004");
    ASSERT_TRUE(dm.DBHis.inTransaction());
    LogoutSeen seen;
    answerLogout(QStringLiteral("1001"), QStringLiteral("1234"), seen);

    boxes.answer(IMessageBoxes::No);
    main->menuItem("MS_ZX")->trigger();
    auto q = boxes.expectOne(IMessageBoxes::Question, TfrmMain::UnsavedWorkQuestion());
    EXPECT_EQ(seen.shown, 0);
    EXPECT_TRUE(dm.DBHis.inTransaction()) << "No keeps the work";

    boxes.answer(IMessageBoxes::Yes);
    main->menuItem("MS_ZX")->trigger();
    boxes.expectOne(IMessageBoxes::Question, TfrmMain::UnsavedWorkQuestion());
    EXPECT_EQ(seen.shown, 1);
    EXPECT_FALSE(dm.DBHis.inTransaction());
    EXPECT_EQ(s(admin.scalar("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = 1004").toString()), "赵六");
}

TEST_F(MainWindowSessionTest, TheLogoutWindowRefusesTheAllRightsCodeAndWrongPasswords)
{
    showMain();
    int shown = 0;
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<TfrmLogout*>(w);
        if (!d)
            return int(QDialog::Rejected);
        ++shown;
        QTest::keyClicks(d->edtUser, QStringLiteral("qvsys"));
        QTest::keyClick(d->edtUser, Qt::Key_Return);
        QTest::keyClicks(d->edtPasswd, QStringLiteral("x"));
        QTest::keyClick(d->edtPasswd, Qt::Key_Return);
        boxes.expectOne(IMessageBoxes::Error, QStringLiteral("该系统不能以\"超级用户\"的身份登录！"));
        d->edtUser->clear();
        QTest::keyClicks(d->edtUser, QStringLiteral("1002"));
        QTest::keyClick(d->edtUser, Qt::Key_Return);
        d->edtPasswd->clear();
        QTest::keyClicks(d->edtPasswd, QStringLiteral("9999"));
        QTest::keyClick(d->edtPasswd, Qt::Key_Return);
        boxes.expectOne(IMessageBoxes::Error, QStringLiteral("密码错误！"));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible()) << "no login, no way out";
        d->close();
        EXPECT_TRUE(d->isVisible());
        // The right password after all.
        boxes.answer(IMessageBoxes::Yes);  // 内科's room was working
        d->edtPasswd->clear();
        QTest::keyClicks(d->edtPasswd, QStringLiteral("1234"));
        QTest::keyClick(d->edtPasswd, Qt::Key_Return);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        return d->result();
    });
    main->menuItem("MS_ZX")->trigger();
    EXPECT_EQ(shown, 1);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请确认该窗口已退出工作！"));
    EXPECT_EQ(Login().CurEmpNo, 1002);
}

// The log-out window ends the program after a sixth wrong password and, with the login's
// XT_MZYSPBDL "Y", when the doctor has no shift now. Either way the program ends through
// the main window: no question (nobody is logged in, and a child window keeping its work
// is not asked), the session ends as at every exit (log-off time, the machine free, the
// room stopped under CKTCXG) and the exit status is a failed start's.
TEST_F(MainWindowSessionTest, TheLogoutWindowsEndsOfTheProgramEndTheSession)
{
    class Keeper : public TfrmOperateModel {
    public:
        explicit Keeper(QWidget* parent) : TfrmOperateModel(parent) { setObjectName("frmKeep"); }

    protected:
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    RegisterWindowClass(QStringLiteral("TfrmKeep"), [](QWidget* p) { return new Keeper(p); });
    admin.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_XTZDZXSJJG', '1', '999')");
    struct Case {
        const char* name;
        bool unlock;   // the unlock screen after idle time, else the user switch
        bool noShift;  // else six wrong passwords
    };
    const Case cases[] = {
        {"six wrong passwords at the unlock screen", true, false},
        {"six wrong passwords at the user switch", false, false},
        {"no shift now at the user switch", false, true},
        {"no shift now at the unlock screen", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete main.data();
        ResetEndApplication();
        admin.exec("UPDATE XT_SQIPDZ SET ZT0000 = '1' WHERE JQBH00 = 1");
        admin.exec("UPDATE BM_CKBM00 SET ZT0000 = '0' WHERE CKBH00 = 10101");
        admin.exec({"UPDATE XT_XTCS00 SET VALUE0 = ? WHERE NAME00 = 'XT_MZYSPBDL'", {c.noShift ? "Y" : "N"}});
        SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
        LoadCachedSettings(SysParameter.get());
        Login().CurRoomNo = QStringLiteral("10101");
        Login().CurRoomState = QStringLiteral("0");
        Login().RoomStopOnLeave = true;
        ASSERT_TRUE(WriteLoginLog());
        const qint64 row = Login().LoginLogNo;
        showMain();
        // Behind the unlock screen a window keeps its work open (the user switch would
        // not have begun with it).
        if (c.unlock) {
            ASSERT_NE(main->OpenWindow("frmKeep"), nullptr);
        }
        boxes.take();

        int shown = 0;
        SetModalHandler([&](QWidget* w) {
            auto* d = qobject_cast<TfrmLogout*>(w);
            if (!d)
                return int(QDialog::Rejected);
            ++shown;
            if (!c.unlock) {
                d->edtUser->clear();
                QTest::keyClicks(d->edtUser, QStringLiteral("1002"));
                QTest::keyClick(d->edtUser, Qt::Key_Return);
            }
            for (int attempt = 0; attempt < 6 && d->isVisible(); ++attempt) {
                d->edtPasswd->setFocus();
                d->edtPasswd->clear();
                QTest::keyClicks(d->edtPasswd, c.noShift ? QStringLiteral("1234") : QStringLiteral("9999"));
                QTest::keyClick(d->edtPasswd, Qt::Key_Return);
            }
            EXPECT_FALSE(d->isVisible()) << "the window closes for the end";
            return d->result();
        });
        if (c.unlock) {
            for (int i = 0; i < 62; ++i)
                fire(main->tmrZDZX());
        } else {
            main->menuItem("MS_ZX")->trigger();
        }
        ASSERT_EQ(shown, 1);
        std::vector<std::string> texts;
        for (const auto& b : boxes.take())
            texts.push_back(s(b.text));
        const std::vector<std::string> expected =
            c.noShift ? std::vector<std::string>{"当前时间没有您的班,无法登陆!"}
                      : std::vector<std::string>{"密码错误！", "密码错误！", "密码错误！", "密码错误！", "密码错误！",
                                                 "五次登录不成功,退出系统!"};
        EXPECT_EQ(texts, expected) << "no exit question, no child window's question";
        EXPECT_FALSE(main->isVisible());
        EXPECT_TRUE(EndApplicationRequested());
        EXPECT_EQ(EndApplicationExitStatus(), RefusedExitStatus);
        EXPECT_EQ(admin.scalar({"SELECT TCRQ00 IS NOT NULL FROM XT_XTRZ00 WHERE LSH000 = ?", {row}}).toBool(), true)
            << "the log-off time";
        EXPECT_EQ(s(admin.scalar("SELECT ZT0000 FROM XT_SQIPDZ WHERE JQBH00 = 1").toString()), "0") << "the machine";
        EXPECT_EQ(s(admin.scalar("SELECT ZT0000 FROM BM_CKBM00 WHERE CKBH00 = 10101").toString()), "2") << "the room";
        EXPECT_FALSE(dm.DBHis.inTransaction());
        SetModalHandler({});
    }
    Login().RoomStopOnLeave = false;
    ResetEndApplication();
}

// The log-out window reads the shift switches from the parameter cache of the login: a
// switch turned on in the table afterwards does not end the program at the next switch.
TEST_F(MainWindowSessionTest, TheLogoutWindowTakesTheShiftSwitchesFromTheLoginsParameterCache)
{
    showMain();
    admin.exec("UPDATE XT_XTCS00 SET VALUE0 = 'Y' WHERE NAME00 IN ('XT_MZYSPBDL', 'YS_PBSJZDLPBKS')");
    LogoutSeen seen;
    answerLogout(QStringLiteral("1002"), QStringLiteral("1234"), seen);
    boxes.answer(IMessageBoxes::Yes);  // 内科's room was working
    main->menuItem("MS_ZX")->trigger();
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请确认该窗口已退出工作！"));
    ASSERT_EQ(seen.shown, 1);
    EXPECT_TRUE(Login().IsLoggedIn);
    EXPECT_EQ(Login().CurEmpNo, 1002);
    EXPECT_FALSE(EndApplicationRequested());
    EXPECT_TRUE(main->isVisible());
}

// A child window that keeps its work open stops the user switch before anything is asked
// or rolled back: the work of the connection stays with it.
TEST_F(MainWindowSessionTest, ASwitchAsksTheChildWindowsBeforeItRollsBack)
{
    class Keeper : public TfrmOperateModel {
    public:
        explicit Keeper(QWidget* parent) : TfrmOperateModel(parent) { setObjectName("frmKeep"); }

    protected:
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    RegisterWindowClass(QStringLiteral("TfrmKeep"), [](QWidget* p) { return new Keeper(p); });
    showMain();
    ASSERT_NE(main->OpenWindow("frmKeep"), nullptr);
    dm.DBHis.exec("UPDATE BM_YGBM00 SET ZWXM00 = '未保存' WHERE YGBH00 = 1004");
    ASSERT_TRUE(dm.DBHis.inTransaction());
    LogoutSeen seen;
    answerLogout(QStringLiteral("1002"), QStringLiteral("1234"), seen);
    main->menuItem("MS_ZX")->trigger();
    EXPECT_EQ(boxes.pending(), 0u) << "nothing asked while a window keeps its work";
    EXPECT_EQ(seen.shown, 0);
    EXPECT_TRUE(dm.DBHis.inTransaction()) << "the window's work is still there";
    EXPECT_EQ(s(dm.DBHis.scalar("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = 1004").toString()), "未保存");
    EXPECT_EQ(Login().CurEmpNo, 1001);
    RollbackQuietly(dm.DBHis);
}

// "关于..." from the help menu goes through the About command: the window is centred on the
// screen and belongs to the main window.
TEST_F(MainWindowSessionTest, TheAboutItemShowsTheAboutWindowCentredOnTheScreen)
{
    showMain();
    int shown = 0;
    SetModalHandler([&](QWidget* w) {
        auto* about = qobject_cast<TfrmAbout*>(w);
        EXPECT_NE(about, nullptr) << w->metaObject()->className();
        if (!about)
            return int(QDialog::Rejected);
        ++shown;
        EXPECT_EQ(s(about->windowTitle()), "关于...");
        EXPECT_EQ(about->parentWidget(), main.data());
        const QPoint centre = about->screen()->availableGeometry().center();
        EXPECT_LE((about->geometry().center() - centre).manhattanLength(), 8)
            << about->geometry().center().x() << "," << about->geometry().center().y();
        return int(QDialog::Accepted);
    });
    main->menuItem("MH_About")->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is gone again";
}

// The menu tree as the main window builds it: each top-level menu's items in order, by the
// command they run (an item with a caption of its own as "command=caption"), "-" for a
// separator and a submenu as "name(command)[ … ]".
TEST_F(MainWindowSessionTest, TheMenuTreeHoldsEveryItemInItsPlace)
{
    showMain();
    std::function<QString(QMenu*)> tree = [&tree](QMenu* m) {
        QStringList items;
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) {
                items << QStringLiteral("-");
            } else if (QMenu* sub = a->menu()) {
                items << sub->objectName() + u'(' + sub->property("boundAction").toString() + QStringLiteral(")[") +
                             tree(sub) + u']';
            } else if (a->property("windowListItem").toBool()) {
                continue;
            } else if (a->property("boundCommand").isValid()) {
                items << a->property("boundCommand").toString() + u'=' + a->text();
            } else if (a->parent() == m) {
                items << a->objectName() + u'=' + a->text();
            } else {
                items << a->objectName();
            }
        }
        return items.join(u' ');
    };
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"P1",
         "YS_S_XZMFH0 YS_S_XZGH00 YS_BRGHCL YS_YYGH00 P_YSKCF YS_P_YJSQDJJ P_YJXMZX P_THSQ YS_S_ghth "
         "YS_GHXG=医生挂号修改 YS_P_GGHYXTS I_XMCX YS_MZFYGZ P_ZYSQ P_JYSQ=借药申请(&J) P_LYSQ P_JGCK=结果查看(&M) YS_P_GDSWSTJK "
         "ys_lisjk YF_YPSL actMZBLDC act_GYWPLY=供应室物品申领 actWPHSSQ YS_TFQR"},
        {"N15",
         "YS_Q_BSCX YS_Q_KSBSCX YS_Q_BRBSCX YS_Q_YDCX YS_Q_YPBMCX YS_Q_YPKCCX YS_Q_ZLZDCX YJ_YJYWCX "
         "YYSFXMCX=收费项目查询 YS_Q_PCCX YS_Q_CFCX YS_Q_YBSFXM YS_Q_ydxycx actBLDCRZ N58()[actWPSLCX=物品申领查询] "
         "YS_Q_KSKZXXMCX YS_Q_YYBRCX YS_CR_CRBBRXXCX YS_CR_QYCRBBRXX YS_CX_DTPYCFCX YS_CX_YSBZMZRZ N81=结果报告查看 "
         "YS_CX_BYSCYBRYPBL YS_YGCFCXYBD YS_QYJBCX YS_KSJBCX YS_YSJBCX YS_YSPBCX YS_ZYBRZDXXXX ActionYS_YYCX "
         "ActionYS_XNXGCX ActionYS_KFJGCX YS_M_MXBBRCX ActionYS_PACSJYCX YS_Q_ZDFLCX ActionYS_ZYBRXX"},
        {"Cxtj",
         "YS_S_YSSRTJ T_Ysgzl T_Ksgzl T_QYgzl YS_Q_ZLGZLTJ T_Jsbl T_QYBLJS T_Brjbxx T_BQCWCX T_Ywzhcx "
         "YS_SFXMTJ=收费项目统计 T_CFPJS YS_YSYYQKB=医生预约情况表 Action_YS_GZLJL=医生工作量查询 T_YSGZLTJ_N"},
        {"System",
         "Z1(S_ZDWH)[S_Z_Pslbsz S_Z_Ypyfsz S_Z_Ypyfsmsz YS_S_YPXHZYWH S_Z_Zdzdsz S_Z_Zdmssz YS_S_BBZDWH YS_S_ZYZDWH "
         "YS_S_PSDCYP YS_S_GHFZLXM YS_S_GHZDDCZLXMWH YS_S_JZGHSJ - YS_S_ZYJBZDWH YS_S_ZYJBBMWH YS_S_ZYZHZDWH "
         "YS_S_ZYZHBMWH YS_S_ZYZFZDWH YS_S_ZYZFBMWH - YS_S_CRBWH YS_S_CRBZDWH YS_S_ICDZDFLWH] - "
         "N28(YS_S_GXHSZ)[S_YScyysz S_YSCYZD YS_S_CYZLXMWH S_Mbsz YS_S_GRBLDYWH YS_S_GRBLDXMBWH YS_S_GRBLMBWH "
         "YS_S_GRSQDMBWH - S_KScyysz S_KSCYZD YS_S_KSCYZLXM YS_S_KSCFMBWH YS_S_KSTJXMWH YS_S_KSBLDYWH YS_S_KSBLDXMBWH "
         "YS_S_KSBLMBWH YS_S_KSSQDMBWH - YS_S_QYCFMBWH YS_S_QYTJXMWH YS_S_QYBLDYWH YS_S_QYBLDXMBWH YS_S_QYBLMBWH "
         "YS_S_QYSQDMBWH] YS_S_XGDRSHS YS_S_TSZFJWH S_XMGZDY YS_S_ZLDCYP YS_S_XMSQDWH - S_SZCS YS_S_PrintSet "
         "YS_S_SZZSZT YS_S_ZSQH N42=显示快捷工具栏 S_ICK_Select=读卡设置(&K) MS_XGKL=修改口令(&P) MS_ZX=注销...... "
         "LockSystem1=锁定系统 act_YSLZCL - MS_Exit=退出(&X)"},
        {"Windows", "W_CloseAllWins"},
        {"Helps", "MH_XTBZ=帮助   (&H) MH_About=关于   (&A)..."},
        {"NFile", "NSave=保存 NClose=关闭"},
    };
    QStringList tops;
    for (QAction* a : main->menuBar()->actions())
        if (a->menu())
            tops << a->menu()->objectName();
    QStringList wantedTops;
    for (const auto& [name, items] : expected)
        wantedTops << QString::fromUtf8(name);
    EXPECT_EQ(tops.mid(0, wantedTops.size()), wantedTops) << s(tops.join(u' '));
    for (const auto& [name, items] : expected) {
        SCOPED_TRACE(name);
        QMenu* m = main->menu(QString::fromUtf8(name));
        ASSERT_NE(m, nullptr);
        // The help menu's run-time items (the rights pass adds them after a separator)
        // follow the designed ones.
        const std::string built = s(tree(m));
        if (std::string(name) == "Helps")
            EXPECT_EQ(built.substr(0, std::string(items).size()), std::string(items)) << built;
        else
            EXPECT_EQ(built, std::string(items));
    }
}

// The log-out window's own rules: a staff card is polled only while the user field is
// empty, and a department of a hospital the system does not know is refused with the
// window's own text while the window stays.
TEST_F(MainWindowSessionTest, TheLogoutWindowPollsCardsOnlyIntoAnEmptyFieldAndRefusesAnUnknownHospital)
{
    admin.exec("UPDATE BM_BMBM00 SET YYID00 = '999999' WHERE BMBH00 = 103");
    showMain();
    int shown = 0;
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<TfrmLogout*>(w);
        if (!d)
            return int(QDialog::Rejected);
        ++shown;
        EXPECT_EQ(s(d->edtUser->text()), "1001") << "the user switch starts with the badge of the login";
        cards.cards = {1002};
        const int readsBefore = cards.reads;
        fire(d->TimerCheckIC);
        EXPECT_EQ(cards.reads, readsBefore) << "no card is read over a badge in the field";
        d->edtUser->clear();
        EXPECT_TRUE(fire(d->TimerCheckIC));
        EXPECT_EQ(cards.reads, readsBefore + 1);
        EXPECT_EQ(s(d->edtUser->text()), "1002") << "the card's badge";
        EXPECT_TRUE(d->edtUser->isReadOnly());
        cards.cards = {1001};
        fire(d->TimerCheckIC);
        EXPECT_EQ(cards.reads, readsBefore + 1) << "the poll stops once the field holds a badge";
        EXPECT_EQ(s(d->edtUser->text()), "1002");

        d->edtPasswd->setFocus();
        QTest::keyClicks(d->edtPasswd, QStringLiteral("1234"));
        QTest::keyClick(d->edtPasswd, Qt::Key_Return);
        const int child = d->cmbDept->findText(QStringLiteral("儿科"));
        EXPECT_GE(child, 0);
        d->cmbDept->setCurrentIndex(child);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        const auto refused = boxes.expectOne(IMessageBoxes::Error,
                                             QStringLiteral("您所登录科室的医院ID：(999999)不在系统中\r\n"
                                                            "请联系管理员，检查科室是否维护错误！"));
        EXPECT_EQ(s(refused.caption), "警告");
        EXPECT_TRUE(d->isVisible()) << "the window stays";
        EXPECT_FALSE(Login().IsLoggedIn);
        d->cmbDept->setCurrentIndex(d->cmbDept->findText(QStringLiteral("外科")));
        boxes.answer(IMessageBoxes::Yes);  // 内科's room was working
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        return d->result();
    });
    main->menuItem("MS_ZX")->trigger();
    ASSERT_EQ(shown, 1);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请确认该窗口已退出工作！"));
    EXPECT_EQ(Login().CurEmpNo, 1002);
    EXPECT_EQ(Login().CurDeptNo, 102);
}

TEST_F(MainWindowSessionTest, TheTabBarFollowsTheChildWindows)
{
    showMain();
    ChildWindowTabs* bar = main->WindowTabBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Timer->interval(), 200);
    main->OpenWindow("frmA");
    main->OpenWindow("frmB");
    fire(bar->Timer);
    ASSERT_EQ(bar->PageControl->count(), 2);
    EXPECT_EQ(s(bar->PageControl->tabText(0)), "甲窗口");
    EXPECT_EQ(s(bar->PageControl->tabText(1)), "乙窗口");
    EXPECT_EQ(s(bar->TabWindowName(bar->PageControl->currentIndex())), "frmB");

    // Choosing a window makes its tab the active one; a click on a tab brings its window.
    main->OpenWindow("frmA");
    EXPECT_EQ(s(bar->TabWindowName(bar->PageControl->currentIndex())), "frmA");
    QTest::mouseClick(bar->PageControl, Qt::LeftButton, {}, bar->PageControl->tabRect(1).center());
    EXPECT_EQ(s(main->mdiArea()->activeSubWindow()->widget()->objectName()), "frmB");

    // "关闭" is offered over a tab only, and closes that tab's window.
    bar->TabBarMouseDown(QPoint(-50, -50));
    EXPECT_FALSE(bar->CloseOffered());
    bar->TabBarMouseDown(bar->PageControl->tabRect(0).center());
    EXPECT_TRUE(bar->CloseOffered());
    EXPECT_EQ(s(bar->PressedTabName), "frmA");
    bar->CloseTabWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(main->IsMDIChildOpen("frmA"));
    fire(bar->Timer);
    ASSERT_EQ(bar->PageControl->count(), 1);
    EXPECT_EQ(s(bar->TabWindowName(0)), "frmB");
}

// A command that opens a new window at each use: every window its own tab, and "关闭"
// closes the window of its tab.
TEST_F(MainWindowSessionTest, EachNewInstanceWindowHasATabOfItsOwn)
{
    RegisterWindowClass(QStringLiteral("TfrmYS_QYBscx"), [](QWidget* p) { return new Child(p, "frmYS_QYBscx", "全院病史查询"); });
    showMain();
    ChildWindowTabs* bar = main->WindowTabBar();
    ASSERT_NE(bar, nullptr);
    QAction* command = main->action(QStringLiteral("YS_Q_BSCX"));
    ASSERT_NE(command, nullptr);
    command->setEnabled(true);
    command->trigger();
    QWidget* first = main->mdiArea()->activeSubWindow()->widget();
    command->trigger();
    QWidget* second = main->mdiArea()->activeSubWindow()->widget();
    ASSERT_NE(first, second);
    EXPECT_NE(s(first->objectName()), s(second->objectName()));
    fire(bar->Timer);
    ASSERT_EQ(bar->PageControl->count(), 2);

    bar->TabBarMouseDown(bar->PageControl->tabRect(1).center());
    ASSERT_TRUE(bar->CloseOffered());
    QPointer<QWidget> firstAlive(first), secondAlive(second);
    bar->CloseTabWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstAlive) << "the first window stays";
    EXPECT_FALSE(secondAlive) << "the tab's own window closed";
    fire(bar->Timer);
    EXPECT_EQ(bar->PageControl->count(), 1);
}

TEST_F(MainWindowSessionTest, LoginIniCanSwitchTheTabBarOff)
{
    writeLoginIni({{"other/SFXSGJL", "n"}});
    showMain();
    EXPECT_EQ(main->WindowTabBar(), nullptr);
}

// The window menu lists the open child windows; choosing one brings it forward.
TEST_F(MainWindowSessionTest, TheWindowMenuListsAndSwitchesChildWindows)
{
    admin.exec("INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES ('8S03', 'W_CloseAllWins', '关闭所有子窗口', '8', '1')");
    admin.exec("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'MZYS', '8S03')");
    showMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    main->OpenWindow("frmA");
    main->OpenWindow("frmB");
    QMenu* windows = main->menu("Windows");
    ASSERT_TRUE(main->menuBar()->actions().contains(windows->menuAction()));
    ASSERT_TRUE(windows->menuAction()->isVisible());
    windows->popup(main->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows));
    QList<QAction*> listed;
    for (QAction* a : windows->actions())
        if (a->objectName() == QStringLiteral("WindowListItem"))
            listed << a;
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(s(listed[0]->text()), "&1 甲窗口");
    EXPECT_EQ(s(listed[1]->text()), "&2 乙窗口");
    EXPECT_TRUE(listed[1]->isChecked()) << "the active window is marked";
    QTest::mouseClick(windows, Qt::LeftButton, {}, windows->actionGeometry(listed[0]).center());
    EXPECT_EQ(s(main->mdiArea()->activeSubWindow()->widget()->objectName()), "frmA");
}

// Exit: the question, then (whatever the answer) the leave-clinic question; Yes ends
// the session: log-off time, machine binding freed, room stopped with CKTCXG "Y".
TEST_F(MainWindowSessionTest, ExitAsksThenOffersTheLeaveClinicStepAndEndsTheSession)
{
    admin.exec("UPDATE BM_CKBM00 SET PBLX00 = '1' WHERE CKBH00 = 10101");
    Login().RoomStopOnLeave = true;
    showMain();
    ASSERT_EQ(s(Login().CurRoomNo), "10101");
    ASSERT_EQ(s(admin.scalar("SELECT ZT0000 FROM XT_SQIPDZ WHERE JQBH00 = 1").toString()), "1");
    // A maximised child window puts its caption into the main window's title; the
    // questions keep the main window's own.
    main->OpenWindow("frmA");
    main->mdiArea()->activeSubWindow()->showMaximized();
    ASSERT_TRUE(main->windowTitle().contains(QStringLiteral("甲窗口"))) << s(main->windowTitle());

    boxes.answer(IMessageBoxes::No);  // stay
    boxes.answer(IMessageBoxes::No);  // not leaving the clinic
    main->menuItem("MS_Exit")->trigger();
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[0].text), "您真的要退出本系统吗？");
    EXPECT_EQ(s(shown[0].caption), "询问");
    EXPECT_EQ(s(shown[1].text), "是否进行离诊处理?");
    EXPECT_EQ(s(shown[1].caption), "门诊医生工作站");
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(EndApplicationRequested());

    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    main->menuItem("MS_Exit")->trigger();
    EXPECT_EQ(boxes.take().size(), 2u);
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(EndApplicationRequested());
    EXPECT_EQ(s(admin.scalar("SELECT VALUE0 FROM XT_YHCS00 WHERE YGBH00 = 1001 AND NAME00 = 'YS_JZZTSZ'").toString()), "0");
    EXPECT_TRUE(journal()[0].closed);
    EXPECT_EQ(s(admin.scalar("SELECT ZT0000 FROM XT_SQIPDZ WHERE JQBH00 = 1").toString()), "0");
    EXPECT_EQ(s(admin.scalar("SELECT ZT0000 FROM BM_CKBM00 WHERE CKBH00 = 10101").toString()), "2");
    Login().RoomStopOnLeave = false;
}

// A child window that keeps itself open (its work not saved) keeps the workstation open.
TEST_F(MainWindowSessionTest, AChildWindowThatStaysOpenKeepsTheWorkstationOpen)
{
    class Keeper : public TfrmOperateModel {
    public:
        explicit Keeper(QWidget* parent) : TfrmOperateModel(parent) { setObjectName("frmKeep"); }
        bool keep = true;

    protected:
        void closeEvent(QCloseEvent* e) override
        {
            if (keep)
                e->ignore();
            else
                TfrmOperateModel::closeEvent(e);
        }
    };
    RegisterWindowClass(QStringLiteral("TfrmKeep"), [](QWidget* p) { return new Keeper(p); });
    // A consulting-room department: the doctor is asked about leaving the clinic too.
    admin.exec("UPDATE BM_CKBM00 SET PBLX00 = '1' WHERE CKBH00 = 10101");
    const auto leftMark = [&] {
        return s(admin.scalar("SELECT COALESCE(max(VALUE0), '-') FROM XT_YHCS00 WHERE YGBH00 = 1001 AND NAME00 = 'YS_JZZTSZ'")
                     .toString());
    };
    showMain();
    auto* keeper = static_cast<Keeper*>(main->OpenWindow("frmKeep"));
    ASSERT_NE(keeper, nullptr);
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);  // leave the clinic
    main->menuItem("MS_Exit")->trigger();
    EXPECT_EQ(boxes.take().size(), 2u);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(EndApplicationRequested());
    EXPECT_FALSE(journal()[0].closed) << "the session goes on";
    EXPECT_EQ(leftMark(), "-") << "the doctor is still at work while the workstation stays open";
    keeper->keep = false;
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    main->menuItem("MS_Exit")->trigger();
    EXPECT_EQ(boxes.take().size(), 2u);
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(EndApplicationRequested());
    EXPECT_EQ(leftMark(), "0");
}

TEST_F(MainWindowSessionTest, TheLeaveClinicCommandAsksOnlyWhereItApplies)
{
    admin.exec("INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES ('8S04', 'act_YSLZCL', '离诊处理', '8', '1')");
    admin.exec("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'MZYS', '8S04')");
    showMain();
    ASSERT_TRUE(main->action("act_YSLZCL")->isEnabled());
    // 内科 has no calling consulting rooms: nothing to ask.
    main->action("act_YSLZCL")->trigger();
    EXPECT_EQ(boxes.pending(), 0u);
    admin.exec("UPDATE BM_CKBM00 SET PBLX00 = '1' WHERE CKBH00 = 10101");
    boxes.answer(IMessageBoxes::Yes);
    main->action("act_YSLZCL")->trigger();
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("是否进行离诊处理?"));
    EXPECT_EQ(s(admin.scalar("SELECT VALUE0 FROM XT_YHCS00 WHERE YGBH00 = 1001 AND NAME00 = 'YS_JZZTSZ'").toString()), "0");
    // Already left: no question any more.
    main->action("act_YSLZCL")->trigger();
    EXPECT_EQ(boxes.pending(), 0u);
    // Back at work the next day, the row is updated, not doubled.
    admin.exec("UPDATE XT_YHCS00 SET VALUE0 = '1' WHERE YGBH00 = 1001 AND NAME00 = 'YS_JZZTSZ'");
    boxes.answer(IMessageBoxes::Yes);
    main->action("act_YSLZCL")->trigger();
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("是否进行离诊处理?"));
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM XT_YHCS00 WHERE YGBH00 = 1001 AND NAME00 = 'YS_JZZTSZ' AND VALUE0 = '0'").toInt(), 1);
}

// Another session of the same doctor marks him as left at the same moment: its row comes
// in while this one writes, and this one still marks him, without an error.
TEST_F(MainWindowSessionTest, TheLeaveMarkOfTwoSessionsAtOnceDoesNotCollide)
{
    TConcurrentChange other(QStringLiteral("leave_other"));
    other.Begin([](DbSession& s) {
        s.exec("INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0, BZ0000) VALUES (1001, 'YS_JZZTSZ', '1', 'x')");
    });
    QString error;
    const bool waited = other.Run([&] {
        try {
            MarkDoctorLeft(dm.Journal, 1001);
        } catch (const DbError& e) {
            error = e.text();
        }
    });
    EXPECT_TRUE(waited);
    EXPECT_TRUE(error.isEmpty()) << s(error);
    EXPECT_EQ(s(admin.scalar("SELECT VALUE0 FROM XT_YHCS00 WHERE YGBH00 = 1001 AND NAME00 = 'YS_JZZTSZ'").toString()), "0");
}

// A department of another hospital: the main window closes without the exit question and
// the application ends, instead of a hidden window holding the single-instance guard.
TEST_F(MainWindowSessionTest, ARefusedDepartmentEndsTheApplication)
{
    writeLoginIni({{"other/YYID00", "100002"}});
    admin.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('YS_YYIDPDDLKS', 'Y', '999')");
    SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
    LoadCachedSettings(SysParameter.get());
    showMain();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("对不起,您不能登陆该科室!"));
    QCoreApplication::sendPostedEvents(main, QEvent::MetaCall);
    EXPECT_EQ(boxes.pending(), 0u) << "no exit question";
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(EndApplicationRequested());
    EXPECT_TRUE(journal()[0].closed) << "the session ended";
    bool ran = false;
    const auto before = SetMessageLoopRunner([&ran] { ran = true; });
    RunMainWindowLoop();
    SetMessageLoopRunner(before);
    EXPECT_FALSE(ran) << "no message loop waits on the hidden window";
}

}  // namespace
