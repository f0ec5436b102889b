// The staff identity check: a second person signs with card number and password, or the
// logged-in doctor confirms with the second password; the dialog is answered as a user
// types into it.
#include "LoginFixture.h"
#include "login/Credentials.h"
#include "core_ui/ModalDialogs.h"
#include "widgets/TfrmYS_UserCheck.h"
#include "support/TestText.h"
#include "support/TestLogin.h"
#include "support/TestMainFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The dialog is modal, so a test cannot act on it after the call under test has started. answer()
// therefore installs a handler beforehand; the handler plays the user and copies what the dialog
// showed into the fields below, where the test checks it once the call has returned.
class StaffIdentityTest : public LoginDb {
protected:
    void SetUp() override
    {
        LoginDb::SetUp();
        dm.OpenWorking(testdb::ownerParams());
        LogInDoctor().CurCardNo = QStringLiteral("1001");
        // The card is stored in lower case, so that typing AB12 proves the search ignores case.
        admin.exec("UPDATE BM_YGBM00 SET XKH000 = 'ab12' WHERE YGBH00 = 1002");
        // The hash is made from the employee number and the password together, so this value fits
        // 1001 only.
        admin.exec({"UPDATE BM_YGBM00 SET YHKL01 = ? WHERE YGBH00 = 1001", {GetPasswordHash(1001, "second")}});
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture and must not outlive it.
        SetModalHandler({});
        LoginDb::TearDown();
    }
    // Types card and password into the dialog and confirms (or cancels).
    void answer(const QString& card, const QString& password, bool confirm = true)
    {
        // Card, password and confirm are captured by copy because the handler runs after answer()
        // has returned. It stays installed until the next answer() or TearDown.
        SetModalHandler([=, this](QWidget* w) {
            auto* d = qobject_cast<TfrmYS_UserCheck*>(w);
            // Another kind of modal window is rejected, and the captured fields keep their earlier
            // values.
            if (!d)
                return int(QDialog::Rejected);
            caption = d->windowTitle();
            label = d->LbUser->text();
            shownCard = d->EdtUser->text();
            cardReadOnly = d->EdtUser->isReadOnly();
            parent = d->parentWidget();
            // ConfirmOwnPassword shows the doctor's own card read-only, so nothing is typed there
            // and its tests pass an empty card.
            if (!d->EdtUser->isReadOnly()) {
                QTest::keyClicks(d->EdtUser, card);
                QTest::keyClick(d->EdtUser, Qt::Key_Return);
            }
            QTest::keyClicks(d->EdtPasswd, password);
            if (confirm)
                QTest::keyClick(d->EdtPasswd, Qt::Key_Return);  // Enter confirms
            else
                QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
            // Read while the dialog still exists; the key or click before it has already been
            // handled.
            result = d->UserCheckResult;
            return d->result();
        });
    }

    QString caption, label, shownCard, result;
    bool cardReadOnly = false;
    QWidget* parent = nullptr;
};

TEST_F(StaffIdentityTest, AStaffMemberSignsWithCardAndPassword)
{
    const struct {
        const char* card;
        const char* password;
        bool confirm;
        bool ok;
        const char* box;  // a warning, or none
    } cases[] = {
        {"AB12", "1234", true, true, nullptr},        // the card found whatever its case
        {" ab12 ", "1234", true, true, nullptr},
        {"ab12", "0000", true, false, "密码不对!"},
        {"nobody", "1234", true, false, "对不起，您的权限不够!"},
        {"x' or '1'='1", "1234", true, false, "对不起，您的权限不够!"},  // bound, never SQL
        {"ab12", "1234", false, false, nullptr},      // cancelled: nothing said
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        answer(QString::fromUtf8(c.card), QString::fromUtf8(c.password), c.confirm);
        QString name = QStringLiteral("unchanged");
        // No real employee has this number, so a refusal that wrote to emp would show.
        int emp = -7;
        EXPECT_EQ(CheckStaffIdentity(dm.DBHis, dm.Journal, QStringLiteral("领药确认"), QStringLiteral("领药人"), name, emp), c.ok);
        EXPECT_EQ(s(caption), "领药确认");
        EXPECT_EQ(s(label), "领药人");
        EXPECT_FALSE(cardReadOnly);
        // Y tells that the dialog was confirmed, not that the person was accepted: with password
        // 0000 it is Y and the check still returns false.
        EXPECT_EQ(s(result), c.confirm ? "Y" : "N");
        if (c.ok) {
            EXPECT_EQ(emp, 1002);
            EXPECT_EQ(s(name), "李芳");
        } else {
            EXPECT_EQ(emp, -7);
        }
        if (c.box)
            boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(c.box));
        // After the expected warning is taken nothing may remain, so a case shows one box at most.
        EXPECT_EQ(boxes.pending(), 0u);
    }
    // A cancelled staff member is refused even with the right password.
    admin.exec("UPDATE BM_YGBM00 SET CZBZ00 = '2' WHERE YGBH00 = 1002");
    // The same card and password passed in the first case above; only CZBZ00 has changed. The
    // warning is the one an unknown card gets.
    answer(QStringLiteral("ab12"), QStringLiteral("1234"));
    QString name;
    int emp = 0;
    EXPECT_FALSE(CheckStaffIdentity(dm.DBHis, dm.Journal, QStringLiteral("领药确认"), QStringLiteral("领药人"), name, emp));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("对不起，您的权限不够!"));
}

TEST_F(StaffIdentityTest, TheDoctorConfirmsWithTheSecondPassword)
{
    QString name;
    int emp = 0;
    // The doctor's login password is not enough here: SetUp stored a different second password.
    answer(QString(), QStringLiteral("1234"));
    EXPECT_FALSE(ConfirmOwnPassword(dm.DBHis, QStringLiteral("身份验证"), QStringLiteral("确认人"), name, emp));
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("密码输入有误！"));
    EXPECT_EQ(s(shownCard), "1001");
    EXPECT_TRUE(cardReadOnly);
    answer(QString(), QStringLiteral("second"));
    EXPECT_TRUE(ConfirmOwnPassword(dm.DBHis, QStringLiteral("身份验证"), QStringLiteral("确认人"), name, emp));
    EXPECT_EQ(emp, 1001);
    EXPECT_EQ(s(name), "张明");
    // The right password counts for nothing when the dialog is cancelled, and no box appears.
    answer(QString(), QStringLiteral("second"), false);
    EXPECT_FALSE(ConfirmOwnPassword(dm.DBHis, QStringLiteral("身份验证"), QStringLiteral("确认人"), name, emp));
    EXPECT_EQ(boxes.pending(), 0u);
}

// The dialog belongs to the main window (and is centred on it), for both routines.
TEST_F(StaffIdentityTest, TheDialogBelongsToTheMainWindow)
{
    TestMainFrame frame;
    QString name;
    int emp = 0;
    answer(QStringLiteral("ab12"), QStringLiteral("1234"));
    EXPECT_TRUE(CheckStaffIdentity(dm.DBHis, dm.Journal, QStringLiteral("领药确认"), QStringLiteral("领药人"), name, emp));
    EXPECT_EQ(parent, &frame.window);
    // Cleared so that the second check cannot pass on the pointer left by the first.
    parent = nullptr;
    answer(QString(), QStringLiteral("second"));
    EXPECT_TRUE(ConfirmOwnPassword(dm.DBHis, QStringLiteral("身份验证"), QStringLiteral("确认人"), name, emp));
    EXPECT_EQ(parent, &frame.window);
}

}  // namespace
