// "变更挂号的有效天数" as the main window runs it: the patient by card or a registration by
// number, the patient's registrations newest first, and the days the chosen one keeps.
#include "QueueFixture.h"
#include "core_ui/WindowServices.h"
#include "registration/RegistrationWindows.h"
#include "registration/TfrmYJ_Bgghyxts.h"
#include "support/FindWidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// Drives the real dialog through its widgets. addRegistration puts rows straight into SF_BRXXB0,
// run opens the dialog by its registered name and lets the test's steps click and type in it, and
// days reads back what was stored after it closed.
class RegistrationValidDaysTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        RegisterRegistrationWindows();
        // Leaves the account inserted by a test as the only one, so the balance shown can come
        // from nowhere else.
        admin().exec("DELETE FROM SF_BRZHXX");
    }
    // Every row gets today's date and the same time, 08:00:00, so rows added here cannot be told
    // apart by when they were made; their numbers and ids differ.
    void addRegistration(const QString& no, qint64 patient, int days = 1)
    {
        admin().exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, "
                     "GHKS00, JZKS00, JZYS00, JZYSXM, GHY000, XM0000, BRBLH0, GHYXTS) VALUES "
                     "(nextval('SQ_SF_BRXXB0_GHID00'), ?, ?, '0', '1', ?, '08:00:00', 2, '专家门诊', ?, ?, ?, '张医生', ?, "
                     "'x', '0000000001', ?)",
                     {no, patient, today(), Clinic, Clinic, DrZhang, DrZhang, days}});
    }
    // The stored number is trimmed before comparing, so blanks padding the column do not keep a
    // short number from matching.
    int days(const char* no)
    {
        return admin().scalar({"SELECT GHYXTS FROM SF_BRXXB0 WHERE trim(GHH000) = ?", {QString::fromLatin1(no)}}).toInt();
    }
    // Runs the dialog as the main window's command does; steps drive it.
    int run(std::function<void(TfrmYJ_Bgghyxts*)> steps)
    {
        // The handler has to be in place before RunRegisteredModal is called, because that call
        // returns only when the dialog is done. The steps run meanwhile, and the dialog's own
        // result is passed on, so a click on OK arrives at the caller as Accepted.
        dialogs.expect("frmYJ_Bgghyxts", [steps](QWidget* w) {
            auto* d = dynamic_cast<TfrmYJ_Bgghyxts*>(w);
            if (!d) {
                ADD_FAILURE() << "not the valid-days dialog";
                return 0;
            }
            steps(d);
            return d->result();
        });
        return RunRegisteredModal(QStringLiteral("TfrmYJ_Bgghyxts"), nullptr);
    }
};

TEST_F(RegistrationValidDaysTest, TheCardShowsThePatientsRegistrationsNewestFirstAndTheChosenOneChanges)
{
    admin().exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, SFDJ00) VALUES (400001, 1, 88.5, 88.5, '0')");
    // 700003 is inserted before 700002 and so has the lower id, yet it is expected in the top row.
    // With equal dates and times, the number decides: 700003, 700002, 700001.
    addRegistration("700001", 400001);
    addRegistration("700003", 400001, 4);
    addRegistration("700002", 400001);
    // Belongs to another patient and must not appear, which is why the grid is expected to have
    // three rows and not four.
    addRegistration("700009", 400002);

    const int result = run([](TfrmYJ_Bgghyxts* d) {
        EXPECT_EQ(d->windowTitle(), QString("变更挂号的有效天数"));
        // Stands in for the card device: it fills in the number on the card and the patient id,
        // and returns true for a successful read.
        d->SetCardReader([](QString& face, QString& patient) {
            face = "400001";
            patient = "400001";
            return true;
        });
        QTest::mouseClick(Find<QPushButton>(d, "btnReadCard"), Qt::LeftButton);
        EXPECT_EQ(Find<QLineEdit>(d, "edtKH")->text(), QString("400001"));
        EXPECT_EQ(Find<QLineEdit>(d, "edtXM")->text(), QString("病人1"));
        EXPECT_EQ(Find<QLineEdit>(d, "edtZHYE")->text(), QString("88.50"));
        // A failed ASSERT leaves only this lambda, not the test; OK is then not clicked and the
        // checks after run still execute.
        ASSERT_EQ(Find<QTableWidget>(d, "grid")->rowCount(), 3);
        EXPECT_EQ(Find<QTableWidget>(d, "grid")->item(0, 1)->text(), QString("700003"));
        EXPECT_EQ(Find<QTableWidget>(d, "grid")->item(0, 3)->text(), QString("专家门诊"));
        EXPECT_EQ(Find<QLineEdit>(d, "edtGHH")->text(), QString("700003"));
        // The top row is chosen without a click, and its 4 days are loaded into the spin box.
        EXPECT_EQ(Find<QSpinBox>(d, "spnYXTS")->value(), 4);
        // Another row is the one OK changes.
        Find<QTableWidget>(d, "grid")->setCurrentCell(2, 0);
        EXPECT_EQ(Find<QLineEdit>(d, "edtGHH")->text(), QString("700001"));
        Find<QSpinBox>(d, "spnYXTS")->setValue(7);
        QTest::mouseClick(Find<QPushButton>(d, "btnOK"), Qt::LeftButton);
    });
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(days("700001"), 7);
    // The row chosen first keeps its 4 days, so the new value went only to the row selected when
    // OK was clicked.
    EXPECT_EQ(days("700003"), 4);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(RegistrationValidDaysTest, TypingANumberForgetsTheShownRegistrationUntilEnterFindsOne)
{
    addRegistration("700011", 400001, 2);
    addRegistration("700012", 400002, 2);
    run([this](TfrmYJ_Bgghyxts* d) {
        d->SetCardReader([](QString& face, QString& patient) {
            face = "400001";
            patient = "400001";
            return true;
        });
        QTest::mouseClick(Find<QPushButton>(d, "btnReadCard"), Qt::LeftButton);
        ASSERT_EQ(d->ChosenRegNo(), QString("700011"));
        Find<QLineEdit>(d, "edtGHH")->setFocus();
        // End drops any selection and moves the cursor behind the last digit, so the 9 is
        // appended. The field then holds 7000119, a number that no registration has.
        QTest::keyClick(Find<QLineEdit>(d, "edtGHH"), Qt::Key_End);
        QTest::keyClicks(Find<QLineEdit>(d, "edtGHH"), "9");
        EXPECT_TRUE(Find<QLineEdit>(d, "edtXM")->text().isEmpty());
        EXPECT_TRUE(d->ChosenRegNo().isEmpty());
        // The 2 days of the forgotten registration must not linger, so the box goes back to 1.
        EXPECT_EQ(Find<QSpinBox>(d, "spnYXTS")->value(), 1);

        // An unknown number is told; OK then changes nothing.
        QTest::keyClick(Find<QLineEdit>(d, "edtGHH"), Qt::Key_Return);
        boxes.expectOne(IMessageBoxes::Information, "无此门诊挂号号!");
        Find<QLineEdit>(d, "edtGHH")->setText("700012");
        QTest::keyClick(Find<QLineEdit>(d, "edtGHH"), Qt::Key_Return);
        // 700012 belongs to patient 400002 although the card read was that of 400001: a search by
        // number is not limited to the card's patient.
        EXPECT_EQ(Find<QLineEdit>(d, "edtXM")->text(), QString("病人2"));
        EXPECT_EQ(d->ChosenRegNo(), QString("700012"));
        Find<QSpinBox>(d, "spnYXTS")->setValue(30);
        QTest::mouseClick(Find<QPushButton>(d, "btnOK"), Qt::LeftButton);
    });
    // The registration first shown by the card keeps its 2 days; only the one found by number gets
    // the 30.
    EXPECT_EQ(days("700011"), 2);
    EXPECT_EQ(days("700012"), 30);
}

}  // namespace
