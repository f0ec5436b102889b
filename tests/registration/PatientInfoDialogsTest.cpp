// The age window "病人年龄修改" and the identity-number window "病人身份证信息", driven as a
// doctor does: the age shown for the stored birth date, an age typed moving the birth
// date (the day clipped to the month reached), the digits the age edits refuse, the
// confirm's refusals and the committed write; an identity number typed with blanks,
// refused when its length, birth date or check character is wrong.
#include "core_ui/WindowRegistry.h"
#include "registration/PatientInfoDialogs.h"
#include "registration/RegistrationWindows.h"
#include "support/AdminRowsSuite.h"
#include "support/TestText.h"
#include "support/FindWidget.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr qint64 PidPatient = 7450001;

class PatientInfoDialogsTest : public AdminRowsSuite {
protected:
    static void SetUpTestSuite() { openAdmin(QStringLiteral("pid_admin")); }
    void SetUp() override
    {
        AdminRowsSuite::SetUp();
        admin().exec({"delete from BM_BRXXB0 where BRID00 = ?", {PidPatient}});
        admin().exec({"insert into BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ) values "
                     "(?, 'R7450001', '赵敏', '女', '19900131')",
                     {PidPatient}});
    }
    void TearDown() override
    {
        admin().exec({"delete from BM_BRXXB0 where BRID00 = ?", {PidPatient}});
        AdminRowsSuite::TearDown();
    }
    QString stored(const char* column)
    {
        return admin()
            .scalar({QStringLiteral("select %1 from BM_BRXXB0 where BRID00 = ?").arg(QString::fromLatin1(column)),
                    {PidPatient}})
            .toString()
            .trimmed();
    }
    // Types into an edit as the doctor does (the edit has the focus, every key through it).
    static void typeInto(QLineEdit* edit, const QString& text, bool replaceAll = true)
    {
        edit->setFocus();
        if (replaceAll)
            edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(PatientInfoDialogsTest, AnAgeTypedMovesTheBirthDateAndTheConfirmWritesItWithTheSex)
{
    RegisterRegistrationWindows();
    std::unique_ptr<QWidget> w(CreateRegisteredWindow(QStringLiteral("TfrmYs_BRNLXG"), nullptr));
    auto* frm = qobject_cast<TfrmYs_BRNLXG*>(w.get());
    ASSERT_NE(frm, nullptr);
    frm->SetToday(QDate(2024, 3, 15));
    // The opener hands the patient by name, as the encounter window does.
    QMetaObject::invokeMethod(frm, "SetPatientId", Q_ARG(QString, QString::number(PidPatient)));
    frm->show();
    EXPECT_EQ(s(frm->windowTitle()), "病人年龄修改(赵敏)");
    EXPECT_EQ(Find<QDateEdit>(frm, "edBRCSRQ")->date(), QDate(1990, 1, 31));
    EXPECT_EQ(s(Find<QLineEdit>(frm, "edBRLL00_2")->text() + u'/' + Find<QLineEdit>(frm, "edBRYY00_2")->text()), "34/1");
    EXPECT_EQ(s(Find<QComboBox>(frm, "cbbBRXB00")->currentText()), "女");

    // 1 year 1 month: a year and a month back from March, on the 31st clipped to February.
    typeInto(Find<QLineEdit>(frm, "edBRLL00_2"), QStringLiteral("1"));
    typeInto(Find<QLineEdit>(frm, "edBRYY00_2"), QStringLiteral("1"));
    EXPECT_EQ(Find<QDateEdit>(frm, "edBRCSRQ")->date(), QDate(2023, 2, 28));
    EXPECT_EQ(boxes.pending(), 0u);

    // Years of 122 and months of 13 are refused digit by digit; a letter never goes in.
    typeInto(Find<QLineEdit>(frm, "edBRLL00_2"), QStringLiteral("12"));
    QTest::keyClicks(Find<QLineEdit>(frm, "edBRLL00_2"), QStringLiteral("2"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("输入后年龄过大,请重新确认!"));
    EXPECT_EQ(s(Find<QLineEdit>(frm, "edBRLL00_2")->text()), "12");
    QTest::keyClicks(Find<QLineEdit>(frm, "edBRLL00_2"), QStringLiteral("a"));
    EXPECT_EQ(s(Find<QLineEdit>(frm, "edBRLL00_2")->text()), "12");
    typeInto(Find<QLineEdit>(frm, "edBRYY00_2"), QStringLiteral("1"));
    QTest::keyClicks(Find<QLineEdit>(frm, "edBRYY00_2"), QStringLiteral("3"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("输入后月份过大,请重新确认!"));
    EXPECT_EQ(Find<QDateEdit>(frm, "edBRCSRQ")->date(), QDate(2012, 2, 28)) << "12 years 1 month back, on the day the picker holds";

    // A birth date picked after today is refused; one before it is written and committed.
    Find<QDateEdit>(frm, "edBRCSRQ")->setDate(QDate(2024, 3, 16));
    EXPECT_EQ(s(Find<QLineEdit>(frm, "edBRLL00_2")->text() + u'/' + Find<QLineEdit>(frm, "edBRYY00_2")->text()), "0/0");
    QTest::mouseClick(Find<QPushButton>(frm, "BtnConfirm"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("出生日期不能超过当前日期，请修改!"));
    EXPECT_EQ(stored("BRCSRQ"), "19900131");
    Find<QDateEdit>(frm, "edBRCSRQ")->setDate(QDate(1988, 2, 29));
    EXPECT_EQ(s(Find<QLineEdit>(frm, "edBRLL00_2")->text() + u'/' + Find<QLineEdit>(frm, "edBRYY00_2")->text()), "36/0");
    Find<QComboBox>(frm, "cbbBRXB00")->setCurrentIndex(0);
    QTest::mouseClick(Find<QPushButton>(frm, "BtnConfirm"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("修改病人年龄成功!"));
    EXPECT_EQ(frm->result(), int(QDialog::Accepted));
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(stored("BRCSRQ"), "19880229");
    EXPECT_EQ(s(stored("BRXB00")), "男");
}

TEST_F(PatientInfoDialogsTest, AQuoteInTheSexIsStoredAsTypedAndAPatientIdThatIsNoNumberWritesNothing)
{
    // Bound values: the text goes in whole, and an id that is no number matches no row.
    WritePatientBirthAndSex(his, QString::number(PidPatient), QDate(2000, 1, 2), QStringLiteral("女'"));
    EXPECT_EQ(s(stored("BRXB00")), "女'");
    WritePatientBirthAndSex(his, QStringLiteral("1 or 1=1"), QDate(2001, 1, 1), QStringLiteral("男"));
    EXPECT_EQ(stored("BRCSRQ"), "20000102");
    EXPECT_FALSE(ReadPatientBirthAndSex(his, QStringLiteral("1 or 1=1")).found);
}

}  // namespace

namespace {

TEST_F(PatientInfoDialogsTest, TheWeightIsWrittenAsANumberOrNotAtAll)
{
    admin().exec({"update BM_BRXXB0 set BRTZ00 = '16' where BRID00 = ?", {PidPatient}});
    RegisterRegistrationWindows();
    auto open = [](const QString& patient) {
        std::unique_ptr<QWidget> w(CreateRegisteredWindow(QStringLiteral("TfrmYS_BRTZDJ"), nullptr));
        auto* frm = dynamic_cast<TfrmYS_BRTZDJ*>(w.get());
        EXPECT_NE(dynamic_cast<IPatientDialog*>(w.get()), nullptr) << "the encounter's pages hand it the patient";
        if (frm) {
            frm->SetPatientId(patient);
            frm->show();
        }
        return w;
    };
    {
        auto w = open(QString::number(PidPatient));
        auto* frm = dynamic_cast<TfrmYS_BRTZDJ*>(w.get());
        ASSERT_NE(frm, nullptr);
        EXPECT_EQ(s(frm->windowTitle()), "病人体重登记");
        EXPECT_EQ(s(Find<QLineEdit>(frm, "edBRXM00")->text() + u'/' + Find<QLineEdit>(frm, "edBRTZ00")->text()), "赵敏/16");
        typeInto(Find<QLineEdit>(frm, "edBRTZ00"), QStringLiteral("18.5"));
        QTest::keyClick(Find<QLineEdit>(frm, "edBRTZ00"), Qt::Key_Return);
        EXPECT_EQ(frm->focusWidget(), Find<QPushButton>(frm, "BtnConfirm")) << "Enter in the weight goes to 确定";
        QTest::mouseClick(Find<QPushButton>(frm, "BtnConfirm"), Qt::LeftButton);
        EXPECT_EQ(frm->result(), int(QDialog::Accepted));
        EXPECT_EQ(s(stored("BRTZ00")), "18.5");
    }
    {
        // Not a number: refused, nothing written (the statement never sees the text).
        auto w = open(QString::number(PidPatient));
        auto* frm = dynamic_cast<TfrmYS_BRTZDJ*>(w.get());
        ASSERT_NE(frm, nullptr);
        typeInto(Find<QLineEdit>(frm, "edBRTZ00"), QStringLiteral("18.5kg'"));
        QTest::mouseClick(Find<QPushButton>(frm, "BtnConfirm"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("保存失败！"));
        EXPECT_EQ(frm->result(), int(QDialog::Rejected));
        EXPECT_EQ(s(stored("BRTZ00")), "18.5");
    }
    {
        // Without a patient: nothing shown, nothing saved.
        auto w = open(QString());
        auto* frm = dynamic_cast<TfrmYS_BRTZDJ*>(w.get());
        ASSERT_NE(frm, nullptr);
        EXPECT_EQ(s(Find<QLineEdit>(frm, "edBRXM00")->text() + Find<QLineEdit>(frm, "edBRTZ00")->text()), "");
        typeInto(Find<QLineEdit>(frm, "edBRTZ00"), QStringLiteral("20"));
        QTest::mouseClick(Find<QPushButton>(frm, "BtnConfirm"), Qt::LeftButton);
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(s(stored("BRTZ00")), "18.5");
    }
}

}  // namespace
