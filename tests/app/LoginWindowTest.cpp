/*
 * Drives the login window with key presses and hand-fired timers, then checks its widgets, the
 * dialog result and the global session. Keys go to whichever widget has the focus, so the order in
 * which the focus moves is tested along the way. The last test needs no window: it puts its own
 * functions in place of the login window and the message loop and checks how RunApplication goes
 * from one to the other.
 */
#include "app/LoginFixture.h"
#include "login/ProgramSettings.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "app/TfrmLogin.h"
#include "login/SessionLinks.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>
#include <QtTest>

namespace {

// The helpers work on frm, so open must come before any of them. A second open replaces the
// window, and pointers obtained from child before it are then no longer valid.
class LoginWindowTest : public LoginDb {
protected:
    // Looks a widget up by its Qt object name and its type. If either does not match, the failure
    // names the widget and the caller gets null.
    template <class T>
    T* child(const char* name)
    {
        T* w = frm->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void open()
    {
        // The new window is built before the old one is destroyed, because the assignment runs
        // after make_unique.
        frm = std::make_unique<TfrmLogin>();
        frm->show();
        QCoreApplication::processEvents();
    }
    // Types into whatever field has the focus, as a doctor does.
    void type(const QString& text)
    {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_NE(frm->focusWidget(), nullptr);
        QTest::keyClicks(frm->focusWidget(), text);
    }
    void enter()
    {
        ASSERT_NE(frm->focusWidget(), nullptr);
        QTest::keyClick(frm->focusWidget(), Qt::Key_Return);
        // Lets the events that the key has queued run before the test looks at the window.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TfrmLogin> frm;
};

TEST_F(LoginWindowTest, ADoctorLogsInWithTheKeyboardAlone)
{
    open();
    EXPECT_EQ(frm->windowTitle(), QString("系统友好登陆"));
    EXPECT_TRUE(frm->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(child<QLabel>("Label5")->text(), QString("门诊医生工作站分系统"));
    EXPECT_EQ(child<QLabel>("Label6")->text(), QString("门诊医生工作站分系统"));
    EXPECT_EQ(child<QPushButton>("btnOK")->text(), QString("确定(&Y)"));
    EXPECT_EQ(child<QPushButton>("btnExit")->text(), QString("退出(&X)"));
    auto* user = child<QLineEdit>("edtUser");
    auto* password = child<QLineEdit>("edtPasswd");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    user->setFocus();
    type("1001");
    enter();
    EXPECT_EQ(frm->focusWidget(), password) << "Enter moves on to the password";
    type("1234");
    enter();  // the check; one department: the window presses Enter for the doctor
    // One more round of events, for the Enter that the window itself sends after the check.
    QCoreApplication::processEvents();

    EXPECT_EQ(frm->result(), QDialog::Accepted);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_TRUE(Login().IsLoggedIn);
    EXPECT_EQ(Login().CurEmpNo, 1001);
    EXPECT_EQ(Login().CurDeptName, QString("内科"));
    EXPECT_EQ(child<QComboBox>("cmbDept")->currentText(), QString("内科"));
}

TEST_F(LoginWindowTest, WrongPasswordIsShownAndSeveralDepartmentsAreChosenByKey)
{
    open();
    auto* user = child<QLineEdit>("edtUser");
    user->setFocus();
    type("1002 -");  // only digits and Latin letters reach the badge field
    EXPECT_EQ(user->text(), QString("1002"));
    enter();
    type("bad pw");
    EXPECT_EQ(child<QLineEdit>("edtPasswd")->text(), QString("badpw")) << "no blank in a password";
    enter();
    EXPECT_EQ(child<QLabel>("Label8")->text(), QString("密码错误！"));
    EXPECT_EQ(frm->focusWidget(), user);
    // The refused badge is selected, so typing would replace it. The test leaves it as it is, and
    // the next Enter goes back to the password.
    EXPECT_EQ(user->selectedText(), QString("1002"));
    EXPECT_TRUE(frm->isVisible());

    enter();
    // The field still holds "badpw", and without clearing it the new keys would be added to that
    // text.
    child<QLineEdit>("edtPasswd")->clear();
    type("1234");
    enter();
    auto* dept = child<QComboBox>("cmbDept");
    EXPECT_EQ(frm->focusWidget(), dept);
    EXPECT_EQ(child<QLabel>("Label8")->text(), QString());
    ASSERT_EQ(dept->count(), 3);
    EXPECT_TRUE(frm->isVisible()) << "several departments: the doctor chooses";
    // The list opens on its first entry 外科, so one step down reaches 儿科, which is department 103.
    QTest::keyClick(dept, Qt::Key_Down);
    EXPECT_EQ(dept->currentText(), QString("儿科"));
    enter();
    EXPECT_EQ(frm->result(), QDialog::Accepted);
    EXPECT_EQ(Login().CurDeptNo, 103);
}

TEST_F(LoginWindowTest, StaffCardPollFillsTheBadgeReadOnly)
{
    setLoginMode("1");
    writeLoginIni({{"MAIN/LoginType", "1"}});
    // The mode must be in the session before the window is built, because the window starts its
    // card timer according to it.
    ASSERT_EQ(Login().LoginMode, QString("1"));
    open();
    ASSERT_TRUE(frm->TimerCheckIC->isActive());
    EXPECT_EQ(frm->TimerCheckIC->interval(), 300);
    auto* user = child<QLineEdit>("edtUser");
    auto* ok = child<QPushButton>("btnOK");

    // fire() gives one tick at once, so the test need not wait for the interval. The cast holds
    // only as long as the timer really is a ManualTickSource.
    static_cast<ManualTickSource*>(frm->TimerCheckIC)->fire();
    EXPECT_EQ(frm->TimerCheckIC->interval(), 2000) << "no card yet";
    EXPECT_FALSE(ok->isEnabled());

    cards.cards = {1001};
    static_cast<ManualTickSource*>(frm->TimerCheckIC)->fire();
    EXPECT_EQ(user->text(), QString("1001"));
    EXPECT_TRUE(user->isReadOnly());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(frm->TimerCheckIC->isActive());
    EXPECT_EQ(frm->focusWidget(), child<QLineEdit>("edtPasswd"));

    type("1234");
    enter();
    QCoreApplication::processEvents();
    EXPECT_EQ(frm->result(), QDialog::Accepted);
    EXPECT_EQ(Login().CurEmpNo, 1001);
}

TEST_F(LoginWindowTest, TitleColourEscapeExitAndAutomaticLogin)
{
    open();
    auto* title = child<QLabel>("Label6");
    ASSERT_TRUE(frm->Timer1->isActive());
    EXPECT_EQ(frm->Timer1->interval(), 500);
    QStringList seen;
    // Four ticks are needed to see the cycle of three colours close: blue, teal, red and blue
    // again.
    for (int i = 0; i < 4; ++i) {
        static_cast<ManualTickSource*>(frm->Timer1)->fire();
        seen << title->styleSheet();
    }
    EXPECT_EQ(seen, (QStringList{"color: blue", "color: teal", "color: red", "color: blue"}));

    // The answer has to be set beforehand, because the question is asked and answered while the
    // key press is still being handled.
    boxes.answer(IMessageBoxes::No);
    QTest::keyClick(child<QLineEdit>("edtUser"), Qt::Key_Escape);
    auto q = boxes.expectOne(IMessageBoxes::Question, "真得要退出该系统吗?");
    EXPECT_EQ(q.caption, QString("退出系统"));
    EXPECT_TRUE(frm->isVisible());
    boxes.answer(IMessageBoxes::Yes);
    QTest::keyClick(child<QLineEdit>("edtUser"), Qt::Key_Escape);
    boxes.expectOne(IMessageBoxes::Question, "真得要退出该系统吗?");
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->result(), QDialog::Rejected);
    EXPECT_TRUE(EndApplicationRequested());
    EXPECT_FALSE(Login().IsLoggedIn);

    // The confirmed exit left a global request to end the program, which must be gone before the
    // second window opens.
    ResetEndApplication();
    writeLoginIni({{"LOGIN/AUTOLOGIN", "Y"}, {"LOGIN/AUTOUSER", "1002"}, {"LOGIN/AUTOPASS", "1234"}});
    open();
    // Stops as soon as the window closes and after three rounds at most. A login that gets stuck
    // therefore fails below with the text of Label8 instead of hanging the test.
    for (int i = 0; i < 3 && frm->isVisible(); ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(frm->result(), QDialog::Accepted) << child<QLabel>("Label8")->text().toStdString();
    EXPECT_EQ(Login().CurEmpNo, 1002);
    EXPECT_EQ(Login().CurDeptName, QString("外科")) << "the first department of the list";
}

TEST_F(LoginWindowTest, TheStartRoutineEndsUnlessTheLoginSucceeds)
{
    // A new UUID keeps the guard of this run apart from a running program or another test run on
    // the same machine.
    SetInstanceGuardName(QStringLiteral("mzys-login-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    int shown = 0;
    // Returns without logging in, which RunApplication must treat like a refused login.
    SetLoginWindowRunner([&] {
        ++shown;
        EXPECT_FALSE(Login().IsLoggedIn) << "cleared before the window shows";
    });
    // Clears values from an earlier login, so that the employee number read after the run can only
    // come from this run.
    Program().SessionVars = Tallvar{};
    RunApplication();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Program().SessionVars.EmpNo, -1) << "no session handed on after a refused login";

    // Logs in through LoginLogic directly, so RunApplication finds a logged-in session and goes on
    // to the main window.
    SetLoginWindowRunner([&] {
        ++shown;
        LoginLogic login;
        login.Show();
        login.CheckPassword("1001", "1234");
        login.Ok("1001", "1234", "内科");
    });
    int loops = 0;
    SetMessageLoopRunner([&] {
        ++loops;
        ASSERT_NE(frmMain, nullptr) << "the main window exists when the loop runs";
        EXPECT_TRUE(frmMain->isVisible());
        delete frmMain.data();
    });
    RunApplication();
    // The function just used refers to the local variable loops and must not stay installed after
    // the test; the login runner is taken out below for the same reason.
    SetMessageLoopRunner({});
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(Login().IsLoggedIn);
    EXPECT_EQ(Program().SessionVars.EmpNo, 1001) << "the session is handed on to outside modules";
    EXPECT_EQ(Program().SessionVars.DeptName, QString("内科"));
    SetLoginWindowRunner({});
    SetInstanceGuardName({});
}

}  // namespace
