// The windows that guard an open session: the password change, the password age with its
// expiry dialog, and the lock, driven as a user types into them.
#include "SessionFixture.h"
#include "common/WsParams.h"
#include "app/PasswordWindows.h"
#include "app/Passwords.h"
#include "login/Credentials.h"
#include "support/TestText.h"
#include "support/FindWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Types as a user would; characters beyond ASCII arrive as an input method commits them.
void type(QLineEdit* edit, const QString& text)
{
    // One character at or above 0x80 sends the whole text through insert(): in "密码12" the digits
    // go that way too, with no key events. Empty text leaves the flag true, and keyClicks then
    // types nothing.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

// Drives the password windows with employee 1001 logged in before each test. The windows work on
// dm.DBHis, while the tests prepare and read rows through admin, so a check looks at what was
// stored and not at what a window reports. The modal handler installed before a window is shown
// plays the user, and boxes holds the messages raised until a test takes them.
class PasswordsTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        logIn1001();
    }
    QString storedLogin(int emp = 1001)
    {
        // The default argument reads the row of the employee whom SetUp logs in, so a test can
        // compare the hash before and after a change.
        return admin.scalar({"SELECT YHKL00 FROM BM_YGBM00 WHERE YGBH00 = ?", {emp}}).toString();
    }
    // Types into the change window and presses OK; returns whether it closed.
    bool change(const QString& oldPw, const QString& newPw, const QString& again, bool second = false)
    {
        bool closed = false;
        // The handler has to be in place before ShowChangePassword, which runs it while the window
        // is up. It writes its finding to closed through the reference.
        SetModalHandler([&](QWidget* w) {
            auto* d = qobject_cast<TfrmChangePasswd*>(w);
            if (!d)
                return int(QDialog::Rejected);
            QTest::keyClicks(Find<QLineEdit>(d, "edtOldPasswd"), oldPw);
            QTest::keyClick(Find<QLineEdit>(d, "edtOldPasswd"), Qt::Key_Return);
            type(Find<QLineEdit>(d, "edtNewPasswd"), newPw);
            type(Find<QLineEdit>(d, "edtAgainPasswd"), again);
            // The radio button turns the change to the second password, so it has to be chosen
            // before OK is pressed.
            if (second)
                Find<QRadioButton>(d, "RBtnPWD2")->setChecked(true);
            QTest::mouseClick(Find<QPushButton>(d, "btnYes"), Qt::LeftButton);
            // A refused change leaves the window open and an accepted one closes it, so visibility
            // right after the click tells the two apart.
            closed = !d->isVisible();
            return d->result();
        });
        ShowChangePassword(dm.DBHis);
        return closed;
    }
};

TEST_F(PasswordsTest, AWrongOldPasswordChangesNothing)
{
    const QString before = storedLogin();
    // The new password is typable and repeated correctly, which leaves the old one as the only
    // ground for refusal.
    EXPECT_FALSE(change("9999", "abcd", "abcd"));
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("旧密码输入有误，修改失败！"));
    EXPECT_EQ(s(storedLogin()), s(before));
}

TEST_F(PasswordsTest, TheNewPasswordIsStoredInItsHashedForm)
{
    // Sets a known session password first, so that finding "Ab#9" there afterwards proves the
    // change wrote it.
    Login().LoginPassword = QStringLiteral("1234");
    EXPECT_TRUE(change("1234", "Ab#9", "Ab#9"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("密码修改成功！"));
    // The hash takes the employee number as well as the password, so the expected value has to be
    // built for 1001.
    EXPECT_EQ(s(storedLogin()), s(GetPasswordHash(1001, "Ab#9")));
    EXPECT_EQ(s(Login().LoginPassword), "Ab#9");
    EXPECT_FALSE(dm.DBHis.inTransaction()) << "committed";
}

TEST_F(PasswordsTest, TheRepeatMustMatchAndThePasswordMustBeTypableAtLogin)
{
    const QString before = storedLogin();
    // The first row differs only in its last letter and fails the comparison. The other rows
    // repeat the password exactly, so only a character can be at fault: a space, a single quote, a
    // double quote, a backslash, or one beyond ASCII.
    const struct {
        const char* newPw;
        const char* again;
        const char* box;
    } cases[] = {
        {"abcd", "abce", "新密码两次输入不一致，修改失败！"},
        {"ab cd", "ab cd", UntypablePasswordText},
        {"ab'cd", "ab'cd", UntypablePasswordText},
        {"ab\"c", "ab\"c", UntypablePasswordText},
        {"a\\bc", "a\\bc", UntypablePasswordText},
        {"密码12", "密码12", UntypablePasswordText},
    };
    // The cases share one stored password: each types the correct "1234" as the old one, which
    // holds only as long as no earlier case got its change through.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newPw);
        EXPECT_FALSE(change("1234", QString::fromUtf8(c.newPw), QString::fromUtf8(c.again)));
        boxes.expectOne(IMessageBoxes::Error, QString::fromUtf8(c.box));
        EXPECT_EQ(s(storedLogin()), s(before));
    }
    // Covers the accepted set: the printable ASCII characters other than space, both quotes and
    // the backslash, with digits and letters represented by the ends of their ranges.
    EXPECT_TRUE(IsTypablePassword(QStringLiteral("!#$%&()*+,-./09:;<=>?@AZ[]^_`az{|}~")));
    // Empty counts as typable, so this check alone does not keep an empty password out; the expiry
    // dialog asks about it separately.
    EXPECT_TRUE(IsTypablePassword(QString()));
}

TEST_F(PasswordsTest, TheSecondPasswordAndTheCardPasswordHaveTheirOwnColumns)
{
    // The second password gets a value unlike the login password "1234", so accepting "2222" as
    // the old one shows that it was compared with YHKL01.
    admin.exec({"UPDATE BM_YGBM00 SET YHKL01 = ? WHERE YGBH00 = 1001", {GetPasswordHash(1001, "2222")}});
    admin.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_SFQYDEGMM', 'Y', '999')");
    // The parameters are rebuilt and cached again after the insert, so that the new row can take
    // effect.
    SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
    LoadCachedSettings(SysParameter.get());
    Login().LoginPassword = QStringLiteral("1234");
    // Taken once and compared after both changes below: neither the second password nor the card
    // password may touch YHKL00.
    const QString login = storedLogin();
    EXPECT_TRUE(change("2222", "3333", "3333", true));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("密码修改成功！"));
    EXPECT_EQ(s(admin.scalar("SELECT YHKL01 FROM BM_YGBM00 WHERE YGBH00 = 1001").toString()),
              s(GetPasswordHash(1001, "3333")));
    EXPECT_EQ(s(storedLogin()), s(login));
    EXPECT_EQ(s(Login().LoginPassword), "1234") << "only the login password follows";

    // Login mode "IC" from Login.INI changes the password of every card of the employee.
    admin.exec({"UPDATE IC_YHXX00 SET ICKMM0 = ? WHERE YGBH00 = 1001", {GetPasswordHash(1001, "4444")}});
    Login().LoginMode = QStringLiteral("IC");
    // The radio button stays untouched here, so the login mode alone directs the change to the
    // cards. "4444" matches neither the login password nor the second one.
    EXPECT_TRUE(change("4444", "5555", "5555"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("密码修改成功！"));
    EXPECT_EQ(s(admin.scalar("SELECT ICKMM0 FROM IC_YHXX00 WHERE YGBH00 = 1001").toString()),
              s(GetPasswordHash(1001, "5555")));
    EXPECT_EQ(s(storedLogin()), s(login));
}

TEST_F(PasswordsTest, ThePasswordAgeFollowsTheConfirmationDay)
{
    const QDate today = ServerNow().date();
    // With a limit of 30, a password confirmed 29 days ago still holds and one confirmed 30 days
    // ago does not, so the age must stay below the limit. A missing row or "0" switches the check
    // off even without a confirmation day, whereas under a real limit a missing day counts as
    // expired.
    const struct {
        const char* days;  // DLXTMMXQ; null: no row
        int confirmedAgo;  // -1: no day
        bool valid;
    } cases[] = {
        {nullptr, -1, true}, {"0", -1, true}, {"30", 29, true}, {"30", 30, false}, {"30", -1, false}, {"30", 0, true},
    };
    for (const auto& c : cases) {
        // A null days must not reach std::string, whose construction from a null pointer is
        // undefined.
        SCOPED_TRACE(std::string(c.days ? c.days : "none") + " / " + std::to_string(c.confirmedAgo));
        // Removes the row of the case before, so that the null case really runs without one and
        // the others have a single limit.
        admin.exec("DELETE FROM XT_XTCS00 WHERE NAME00 = 'DLXTMMXQ'");
        if (c.days)
            admin.exec({"INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('DLXTMMXQ', ?, '999')", {c.days}});
        // -1 becomes a null QVariant and so a NULL column; other values are counted back from the
        // server's day, so 30 on 31 January stores 1 January.
        admin.exec({"UPDATE BM_YGBM00 SET MMQRRQ = ? WHERE YGBH00 = 1001",
                   {c.confirmedAgo < 0 ? QVariant() : today.addDays(-c.confirmedAgo).toString("yyyyMMdd")}});
        EXPECT_EQ(PasswordStillValid(dm.DBHis, 1001, today), c.valid);
    }
}

// With an expired password the start waits for a new one: "退出" is refused until a
// password is set; setting it stores the hash and today's day.
TEST_F(PasswordsTest, AnExpiredPasswordMustBeRenewedBeforeTheStartGoesOn)
{
    admin.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('DLXTMMXQ', '30', '999')");
    // No confirmation day under a limit of 30 counts as expired, so the dialog has to appear.
    admin.exec("UPDATE BM_YGBM00 SET MMQRRQ = NULL WHERE YGBH00 = 1001");
    int shown = 0;
    // Each box is checked inside the handler, straight after the click that raises it, because the
    // dialog goes through three attempts before it closes.
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<TFrmConfirmpasswd*>(w);
        if (!d)
            return int(QDialog::Rejected);
        ++shown;
        EXPECT_EQ(s(d->windowTitle()), "密码确认");
        EXPECT_EQ(s(Find<QLabel>(d, "Label1")->text()), "密码到期，请重新设置密码");
        QTest::mouseClick(Find<QPushButton>(d, "Button2"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("请先修改密码！"));
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(Find<QLineEdit>(d, "edtNewPasswd"), QStringLiteral("a b"));
        QTest::keyClick(Find<QLineEdit>(d, "edtNewPasswd"), Qt::Key_Return);
        QTest::keyClicks(Find<QLineEdit>(d, "edtAgainPasswd"), QStringLiteral("a b"));
        QTest::mouseClick(Find<QPushButton>(d, "Button1"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Error, QString::fromUtf8(UntypablePasswordText));
        EXPECT_TRUE(d->isVisible());
        // Both fields are emptied so that the next typing cannot join on to the refused "a b".
        Find<QLineEdit>(d, "edtNewPasswd")->clear();
        Find<QLineEdit>(d, "edtAgainPasswd")->clear();
        QTest::keyClicks(Find<QLineEdit>(d, "edtNewPasswd"), QStringLiteral("New#1"));
        QTest::keyClicks(Find<QLineEdit>(d, "edtAgainPasswd"), QStringLiteral("New#1"));
        QTest::mouseClick(Find<QPushButton>(d, "Button1"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Information, QStringLiteral("密码修改成功！"));
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    EXPECT_TRUE(CheckPasswordAge(dm.DBHis));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(s(storedLogin()), s(GetPasswordHash(1001, "New#1")));
    EXPECT_EQ(s(admin.scalar("SELECT MMQRRQ FROM BM_YGBM00 WHERE YGBH00 = 1001").toString()),
              s(ServerNow().date().toString("yyyyMMdd")));
    // The renewed password holds now: no dialog.
    EXPECT_TRUE(CheckPasswordAge(dm.DBHis));
    // The handler is still installed and would have raised the count if a second dialog had come
    // up.
    EXPECT_EQ(shown, 1);
}

TEST_F(PasswordsTest, ClosingTheExpiryDialogWithoutANewPasswordStopsTheStart)
{
    admin.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('DLXTMMXQ', '30', '999')");
    // A day decades back is past the 30-day limit whenever the test runs.
    admin.exec("UPDATE BM_YGBM00 SET MMQRRQ = '20000101' WHERE YGBH00 = 1001");
    SetModalHandler([](QWidget* w) {
        w->close();  // the title bar's close button
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(CheckPasswordAge(dm.DBHis));
    // An empty new password is asked about first; No keeps the old one.
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<TFrmConfirmpasswd*>(w);
        // The answer has to be ready before the click, because the question is asked while the
        // click is being handled.
        boxes.answer(IMessageBoxes::No);
        QTest::mouseClick(Find<QPushButton>(d, "Button1"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Question, QStringLiteral("真的要把密码改为空吗"));
        w->close();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(CheckPasswordAge(dm.DBHis));
    EXPECT_EQ(s(storedLogin()), s(GetPasswordHash(1001, "1234")));
}

// Adds a driver for the lock window to the logged-in session of PasswordsTest. The lock ends only
// on an accepted password or card, so lock() has to open it itself after a failed attempt or
// ShowLockSystem would not come back.
class LockTest : public PasswordsTest {
protected:
    // Shows the lock, types each password with Enter; returns whether it unlocked.
    bool lock(const QStringList& typed, int cardTicks = 0)
    {
        bool unlocked = false;
        SetModalHandler([&](QWidget* w) {
            auto* d = qobject_cast<TfrmLock*>(w);
            if (!d)
                return int(QDialog::Rejected);
            EXPECT_EQ(s(d->windowTitle()), "锁定系统");
            EXPECT_EQ(s(Find<QLineEdit>(d, "edtUser")->text()), "张明");
            EXPECT_TRUE(Find<QLineEdit>(d, "edtUser")->isReadOnly());
            for (const QString& p : typed) {
                Find<QLineEdit>(d, "edtPasswd")->clear();
                QTest::keyClicks(Find<QLineEdit>(d, "edtPasswd"), p);
                QTest::keyClick(Find<QLineEdit>(d, "edtPasswd"), Qt::Key_Return);
                if (!d->isVisible())
                    break;
                // Escape and the close button ask the same.
                d->close();
                // close() checks the password still in the field, so it must not open the lock
                // after Enter was refused.
                if (!d->isVisible())
                    break;
            }
            // The card timer is fired by hand, one read per tick, so no test waits for real time;
            // the loop ends once a card has opened the lock.
            for (int i = 0; i < cardTicks && d->isVisible(); ++i)
                fire(Find<TickSource>(d, "TimerCheckIC"));
            // Noted before the clean-up below, whose correct password would otherwise count as an
            // unlock.
            unlocked = !d->isVisible();
            if (!unlocked) {
                // End the test's lock the only way there is.
                Find<QLineEdit>(d, "edtPasswd")->clear();
                QTest::keyClicks(Find<QLineEdit>(d, "edtPasswd"), QStringLiteral("1234"));
                QTest::keyClick(Find<QLineEdit>(d, "edtPasswd"), Qt::Key_Return);
            }
            return int(QDialog::Accepted);
        });
        ShowLockSystem(dm.DBHis, dm.Journal);
        // Drops the error boxes of the refused attempts, so that they do not reach a later check.
        boxes.take();
        return unlocked;
    }
};

TEST_F(LockTest, OnlyTheLoggedInEmployeesPasswordUnlocks)
{
    SetModalHandler({});
    bool first = false;
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<TfrmLock*>(w);
        QTest::keyClicks(Find<QLineEdit>(d, "edtPasswd"), QStringLiteral("0000"));
        QTest::keyClick(Find<QLineEdit>(d, "edtPasswd"), Qt::Key_Return);
        boxes.expectOne(IMessageBoxes::Error, QStringLiteral("密码错误！"));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(Find<QLineEdit>(d, "edtPasswd")->selectedText().size(), 4) << "the password is selected for retyping";
        // "0000" is still in the field, so Escape runs the same check and raises a second error
        // box.
        QTest::keyClick(d, Qt::Key_Escape);
        boxes.expectOne(IMessageBoxes::Error, QStringLiteral("密码错误！"));
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(Find<QLineEdit>(d, "edtPasswd"), Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(d->isVisible());
        Find<QLineEdit>(d, "edtPasswd")->clear();
        QTest::keyClicks(Find<QLineEdit>(d, "edtPasswd"), QStringLiteral("1234"));
        QTest::keyClick(Find<QLineEdit>(d, "edtPasswd"), Qt::Key_Return);
        first = !d->isVisible();
        return int(QDialog::Accepted);
    });
    ShowLockSystem(dm.DBHis, dm.Journal);
    EXPECT_TRUE(first);
    // Both error boxes were taken above, so nothing pending means that neither Ctrl+Shift+Delete
    // nor the correct password raised another.
    EXPECT_EQ(boxes.pending(), 0u);
    // Another employee's password is no key either.
    EXPECT_FALSE(lock({QStringLiteral("12345")}));
}

// Login mode "2" (the staff card alone): a typed password is checked as mode "1" checks
// it, never waved through; the employee's own card read opens the lock, another's not.
TEST_F(LockTest, InCardModeTwoTheLockNeedsThePasswordOrTheOwnCard)
{
    setLoginMode("2");
    Login().LoginMode = QStringLiteral("2");
    // The empty entry presses Enter on an empty field; the result is false only if neither attempt
    // opened the lock.
    EXPECT_FALSE(lock({QStringLiteral("9999"), QString()}));
    EXPECT_TRUE(lock({QStringLiteral("1234")}));
    cards.cards = {1002};
    // Nothing is typed, so the single timer tick and the card it reads decide alone.
    EXPECT_FALSE(lock({}, 1)) << "someone else's card";
    cards.cards = {1001};
    EXPECT_TRUE(lock({}, 1));
}

}  // namespace
