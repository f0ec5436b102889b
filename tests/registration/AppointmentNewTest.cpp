// "预约修改" beyond the change the query opens: a card read there books a new appointment
// after the identity, account and balance checks, and "修改(&U)" finds the patient's
// appointments still only booked (the picker "预约信息" when there are several).
#include "QueueFixture.h"
#include "common/WsParams.h"
#include "registration/AppointmentBooking.h"
#include "registration/AppointmentDesk.h"
#include "registration/AppointmentEditDialog.h"
#include "registration/AppointmentPicker.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// Booked as a price of 5 in SetUp, so a usable balance of 20 passes the account check and 4.99 or
// 4 does not. The value also has to fit an int, because SetUp narrows it for WsParams.
constexpr qint64 AppointmentFeeItem = 880001;
constexpr qint64 BookingCardPatient = 400001;  // card 1100001400001, face number 400001

class AppointmentNewTest : public QueueDb {
protected:
    // Runs before each test. The deletes come before the inserts so that slots, accounts or a fee
    // row left by an earlier run neither collide with the new rows nor change a check's outcome.
    void SetUp() override
    {
        QueueDb::SetUp();
        admin().exec("DELETE FROM YS_HBHZXH");
        // Covers the whole block of test patients, not just the one with a card, so a test has an
        // account only if it calls account() itself.
        admin().exec("DELETE FROM SF_BRZHXX WHERE BRID00 BETWEEN 400001 AND 400040");
        admin().exec({"DELETE FROM BM_YYSFXM WHERE SFXMID = ?", {AppointmentFeeItem}});
        admin().exec({"INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (?, '预约费', 5)", {AppointmentFeeItem}});
        // One test overwrites this patient's registered phone with 13812345678. Putting it back
        // here keeps the phone comparison in the other tests independent of the order they run in.
        admin().exec({"UPDATE BM_BRXXB0 SET BRDH00 = '13900000001' WHERE BRID00 = ?", {BookingCardPatient}});
        WsParams.YY_YYTQTS = 7;
        WsParams.YY_YYSFXMID = int(AppointmentFeeItem);
    }
    // Writes the same amount to both balance columns. Amounts are passed as text, so a value such
    // as 4.99 reaches the database without binary rounding, which matters right below the fee of
    // 5. A frozen value of "1" makes the account unusable whatever its balance.
    void account(qint64 patient, const char* usable, const char* frozen = "0")
    {
        admin().exec({"INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, SFDJ00) VALUES (?, 1, ?, ?, ?)",
                     {patient, QString::fromLatin1(usable), QString::fromLatin1(usable), QString::fromLatin1(frozen)}});
    }
    // Creates the schedule and one row for each of its n numbered slots, ten minutes apart from
    // 08:00: slot 1 gets 08:00, slot 3 gets 08:20 and slot 4 gets 08:30. No patient is set on the
    // rows, so every slot starts free.
    void addSlotSchedule(qint64 id, int daysFromToday, int n)
    {
        addSchedule(id, DrZhang, daysFromToday, "08:00:00", "11:30:00", n, n);
        admin().exec({"INSERT INTO YS_HBHZXH (GHHBID, HZXH00, YYBZ00, HZQSSJ) SELECT ?, g, '1', "
                     "to_char(time '08:00' + (g - 1) * interval '10 minutes', 'HH24:MI') FROM generate_series(1, ?) g",
                     {id, n}});
    }
    // Books a slot through the desk's own save routine rather than by plain inserts, and returns
    // the new appointment's id for later comparison. daysFromToday must match the offset the
    // schedule was added with, since the date is not read from the schedule.
    qint64 book(qint64 schedule, int no, qint64 patient, int daysFromToday)
    {
        DeskAppointment d;
        // The id is drawn from the sequence first because the caller needs it after the save, to
        // tell one appointment from another.
        d.YYID00 = QString::number(admin().scalar("SELECT nextval('SQ_SF_YYBRB0_YYID00')").toLongLong());
        d.BRID00 = QString::number(patient);
        d.BRXM00 = QStringLiteral("病人") + QString::number(patient - 400000);
        // Padded to four digits: patient 400002 gives 1390000 + 0002 = 13900000002, which is the
        // phone a test must type to find this booking by name and phone.
        d.BRDH00 = QStringLiteral("1390000") + QString::number(patient - 400000).rightJustified(4, u'0');
        d.KMH000 = QString::number(patient);
        d.GHHBID = QString::number(schedule);
        d.YYRQ00 = ymd(daysFromToday, admin());
        d.YYH000 = QString::number(no);
        d.YYJSSJ = QStringLiteral("08:00:00");
        d.YYLB00 = QStringLiteral("1");
        d.YYZT00 = QStringLiteral("0");
        d.CZBZ00 = QStringLiteral("1");
        TStoredProc sp = NewSP_SF_YYBRB0_INSERT();
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. A
        // failed save is therefore reported, but the test still goes on with the id.
        EXPECT_TRUE(SaveSlotAppointment(db, sp, d, DrZhang, Clinic));
        return d.YYID00.toLongLong();
    }
    // Returns one value as trimmed text, so padded character columns compare equal to plain
    // literals. A NULL comes back as an empty string; queries that must tell NULL apart use
    // coalesce.
    QString column(const char* sql, const QVariantList& values = {})
    {
        const QVariant v = admin().scalar({QString::fromUtf8(sql), values});
        return v.isNull() ? QString() : v.toString().trimmed();
    }
    // The edit window as a desk opens it for a new appointment, the card reader handing
    // the patient's card.
    std::unique_ptr<TFrmYYXG> window(bool cardReads = true)
    {
        auto w = std::make_unique<TFrmYYXG>(db);
        // The flag is captured by value because the window keeps the callback after this function
        // has returned.
        w->SetCardReader([cardReads](QString& cardNo, QString& patientId, QString& faceNo) {
            cardNo = QStringLiteral("1100001400001");
            patientId = QStringLiteral("400001");
            faceNo = QStringLiteral("400001");
            return cardReads;
        });
        // Mode 1 is a new appointment; the tests below see it become 2 once an existing one is
        // loaded for change.
        w->Mode = 1;
        w->CancleSpBtnClick();
        w->show();
        return w;
    }
    // The doctor lookup's row of the schedule, taken as the lookup hands it.
    void chooseDoctor(TFrmYYXG* w, qint64 schedule)
    {
        // The column order matters: the row is handed on by position, with element 0 going to
        // YYYSEdit, element 1 to YYKSEdit and the schedule id last.
        auto q = admin().exec({"SELECT ZWXM00, BMMC00, XKH000, PYSM00, WBSM00, PBRQ00, PBKSSJ, PBJSSJ, GHLBMC, YGBH00, "
                              "GHLBBH, GHKSBH, GHHBID FROM VW_YY_YSXX00 WHERE GHHBID = ?",
                              {schedule}});
        // A failed ASSERT leaves only this helper. The calling test continues with no doctor
        // chosen, so later failures there may follow from this one.
        ASSERT_TRUE(q.next());
        QStringList row;
        // 13 is the number of columns selected above and must change together with that list.
        for (int i = 0; i < 13; ++i)
            row << q.value(i).toString().trimmed();
        Find<TInputEditBDE>(w, "YYKSEdit")->setText(row[1]);
        Find<TInputEditBDE>(w, "YYYSEdit")->setText(row[0]);
        w->DoctorChosen(row);
    }
};

// Follows the accepted path from card to saved row: the balance of 20 covers the fee of 5, the
// card fills in the patient, then date, time, doctor and slot are chosen before saving.
TEST_F(AppointmentNewTest, ACardWithoutPendingAppointmentBooksANewOneAfterItsChecks)
{
    account(BookingCardPatient, "20.00");
    addSlotSchedule(1, 2, 4);
    auto w = window();
    QTest::mouseClick(Find<QPushButton>(w.get(), "RICKSpBtn"), Qt::LeftButton);
    EXPECT_EQ(w->Mode, 1);
    EXPECT_EQ(Find<QLineEdit>(w.get(), "XMedit")->text(), QString("病人1"));
    EXPECT_EQ(Find<QLineEdit>(w.get(), "KHEdit")->text(), QString("400001"));
    EXPECT_EQ(Find<QLineEdit>(w.get(), "XBEdit")->text(), QString("男"));
    // The amount is shown without trailing zeros: 20.00 in the account reads as 20.
    EXPECT_EQ(Find<QLineEdit>(w.get(), "JEEdit")->text(), QString("20"));
    EXPECT_TRUE(Find<QCheckBox>(w.get(), "ChckBSFCKBR")->isChecked());
    EXPECT_EQ(w->PatientId, BookingCardPatient);
    EXPECT_EQ(w->EditCardNo, QString("1100001400001"));
    EXPECT_TRUE(Find<QPushButton>(w.get(), "SaveSpBtn")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(w.get(), "BGSpbtn")->isEnabled());

    // Two days ahead, the same offset the schedule was created with.
    Find<QDateEdit>(w.get(), "YYDateEdit")->setDate(QDate::fromString(ymd(2, admin()), "yyyyMMdd"));
    Find<QTimeEdit>(w.get(), "JSSJDTP")->setTime(QTime(9, 0));
    chooseDoctor(w.get(), 1);
    // Stops the test unless all four free slots are listed, since the index chosen next depends on
    // that.
    ASSERT_EQ(Find<QComboBox>(w.get(), "YYHCbox")->count(), 4);
    // Index 2 is the third entry, slot 3, which is the number the saved row is checked for.
    Find<QComboBox>(w.get(), "YYHCbox")->setCurrentIndex(2);
    QTest::mouseClick(Find<QPushButton>(w.get(), "SaveSpBtn"), Qt::LeftButton);
    EXPECT_EQ(boxes.pending(), 0u) << "a new appointment is saved without a question";
    // Joining with || gives NULL if any part is NULL, so one comparison also proves that every
    // column was filled. The last part is 09:00:00 as typed in the window, not the 08:20 at which
    // slot 3 starts.
    EXPECT_EQ(column("SELECT BRID00 || ' ' || ICKH00 || ' ' || YYH000 || ' ' || YYLB00 || ' ' || YYZT00 || ' ' || "
                     "YYJSSJ FROM SF_YYBRB0 WHERE GHHBID = 1"),
              QString("400001 1100001400001 3 1 0 09:00:00"));
    // The slot row must carry the patient too, otherwise the appointment would exist while its
    // slot still looked free.
    EXPECT_EQ(column("SELECT BRID00 FROM YS_HBHZXH WHERE GHHBID = 1 AND HZXH00 = 3"), QString("400001"));
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
}

TEST_F(AppointmentNewTest, APatientWithoutACardIsBookedByNameAndTheAppointmentChangedLater)
{
    addSlotSchedule(1, 2, 4);
    auto w = window();
    Find<QLineEdit>(w.get(), "XMedit")->setText(QStringLiteral("王五"));
    Find<QLineEdit>(w.get(), "DHEdit")->setText(QStringLiteral("13700000005"));
    w->DJSpbtnClick();
    EXPECT_EQ(w->Mode, 1);
    EXPECT_EQ(w->PatientId, 0) << "no card: no patient id";
    EXPECT_EQ(w->EditCardNo, QString("0"));
    Find<QDateEdit>(w.get(), "YYDateEdit")->setDate(QDate::fromString(ymd(2, admin()), "yyyyMMdd"));
    Find<QTimeEdit>(w.get(), "JSSJDTP")->setTime(QTime(8, 30));
    chooseDoctor(w.get(), 1);
    // Chosen by its text, not by position, so the test does not depend on which slots happen to be
    // listed.
    Find<QComboBox>(w.get(), "YYHCbox")->setCurrentIndex(Find<QComboBox>(w.get(), "YYHCbox")->findText("2"));
    QTest::mouseClick(Find<QPushButton>(w.get(), "SaveSpBtn"), Qt::LeftButton);
    EXPECT_EQ(boxes.pending(), 0u) << "booked, no failure box";
    // Without coalesce the missing patient id would turn the whole joined string into NULL. The
    // dash shows that the appointment stores NULL for a patient without a card.
    EXPECT_EQ(column("SELECT coalesce(BRID00::text, '-') || ' ' || BRXM00 || ' ' || YYH000 FROM SF_YYBRB0"),
              QString("- 王五 2"));
    // Unlike the appointment, the slot row stores 0 for a patient without an id. It cannot stay
    // NULL, because the query at the end of this test counts a slot as taken when BRID00 is not
    // NULL.
    EXPECT_EQ(column("SELECT BRID00 || ' ' || BRXM00 FROM YS_HBHZXH WHERE GHHBID = 1 AND HZXH00 = 2"),
              QString("0 王五"));

    // Later the phone booking is found by name and phone and moved to another slot.
    auto later = window();
    Find<QLineEdit>(later.get(), "XMedit")->setText(QStringLiteral("王五"));
    Find<QLineEdit>(later.get(), "DHEdit")->setText(QStringLiteral("13700000005"));
    QTest::mouseClick(Find<QPushButton>(later.get(), "BGSpbtn"), Qt::LeftButton);
    EXPECT_EQ(later->Mode, 2);
    // The appointment's own slot is selected although it is already taken, by this very booking.
    EXPECT_EQ(Find<QComboBox>(later.get(), "YYHCbox")->currentText(), QString("2"));
    Find<QComboBox>(later.get(), "YYHCbox")->setCurrentIndex(Find<QComboBox>(later.get(), "YYHCbox")->findText("4"));
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QPushButton>(later.get(), "SaveSpBtn"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("确认更改预约？"));
    EXPECT_EQ(boxes.pending(), 0u) << "changed, no failure box";
    EXPECT_EQ(column("SELECT YYH000 FROM SF_YYBRB0 WHERE BRXM00 = '王五'"), QString("4"));
    // The result is exactly 4 only if the move both took slot 4 and released slot 2; a slot left
    // behind would give a list of two.
    EXPECT_EQ(column("SELECT string_agg(HZXH00::text, ',') FROM YS_HBHZXH WHERE GHHBID = 1 AND BRID00 IS NOT NULL"),
              QString("4"));
}

TEST_F(AppointmentNewTest, IdentityAndAccountChecksRefuseAndClearTheWindow)
{
    // Three separate reasons to refuse: no account row at all, where the amounts are not used; a
    // frozen account with enough money; and an open account one cent short of the fee of 5.
    struct Case {
        const char* usable;
        const char* frozen;
        bool hasAccount;
        const char* refusal;
    } cases[] = {
        {"0", "0", false, "病人账户无效,不能继续预约!"},
        {"20", "1", true, "病人账户无效,不能继续预约!"},
        {"4.99", "0", true, "病人账户可用金额不足,不能继续预约!"},
    };
    for (const Case& c : cases) {
        // Removes the previous case's account, so each case sees only its own row or none.
        admin().exec({"DELETE FROM SF_BRZHXX WHERE BRID00 = ?", {BookingCardPatient}});
        if (c.hasAccount)
            account(BookingCardPatient, c.usable, c.frozen);
        auto w = window();
        QTest::mouseClick(Find<QPushButton>(w.get(), "RICKSpBtn"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(c.refusal));
        EXPECT_EQ(w->PatientId, 0) << c.refusal;
        EXPECT_EQ(w->EditCardNo, QString("0"));
        EXPECT_TRUE(Find<QLineEdit>(w.get(), "XMedit")->text().isEmpty());
        EXPECT_FALSE(Find<QPushButton>(w.get(), "SaveSpBtn")->isEnabled()) << "the refusal does what 取消 does";
    }
    // A phone other than the registered one: the question, and No leaves the phone empty.
    admin().exec({"DELETE FROM SF_BRZHXX WHERE BRID00 = ?", {BookingCardPatient}});
    // Below the fee again, so the card read is refused and the fields have to be typed in by hand
    // before the phone check can be reached.
    account(BookingCardPatient, "4");
    auto w = window();
    QTest::mouseClick(Find<QPushButton>(w.get(), "RICKSpBtn"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("病人账户可用金额不足,不能继续预约!"));
    Find<QLineEdit>(w.get(), "XMedit")->setText(QStringLiteral("病人1"));
    Find<QLineEdit>(w.get(), "DHEdit")->setText(QStringLiteral("13812345678"));
    Find<QLineEdit>(w.get(), "KHEdit")->setText(QStringLiteral("400001"));
    Find<QCheckBox>(w.get(), "ChckBSFCKBR")->setChecked(true);
    // Yes is the answer tried here, so the typed phone replaces the registered one.
    boxes.answer(IMessageBoxes::Yes);
    w->DJSpbtnClick();
    const auto shown = boxes.take();
    // Both boxes are taken together to check their order, question first and refusal second.
    // ASSERT protects the indexing that follows.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QString("输入的电话与院内登记电话不一致，是否修改?"));
    EXPECT_EQ(shown[0].caption, QString("修改电话确认"));
    // The corrected phone is written, yet the balance is still checked.
    EXPECT_EQ(shown[1].text, QString("病人账户可用金额不足,不能继续预约!"));
    EXPECT_EQ(column("SELECT BRDH00 FROM BM_BRXXB0 WHERE BRID00 = ?", {BookingCardPatient}), QString("13812345678"));
}

TEST_F(AppointmentNewTest, APendingAppointmentIsOfferedForChangeAndTheCardStartsNoSecond)
{
    account(BookingCardPatient, "20");
    addSlotSchedule(1, 1, 4);
    addSlotSchedule(2, 3, 4);
    // Two appointments on different days, slot 2 tomorrow and slot 4 in three days, so that the
    // picker has to open and the choice can be told apart by slot number.
    const qint64 first = book(1, 2, BookingCardPatient, 1);
    const qint64 second = book(2, 4, BookingCardPatient, 3);
    admin().exec({"UPDATE BM_BRXXB0 SET BRDH00 = '13900000001' WHERE BRID00 = ?", {BookingCardPatient}});

    auto w = window();
    boxes.answer(IMessageBoxes::Yes);
    // Registered before the click, because the picker opens and closes while the click is still
    // being handled. The handler picks the second row, the later appointment, and returns the
    // dialog's result.
    dialogs.expect("FrmYYXX", [&](QWidget* d) {
        auto* p = static_cast<TFrmYYXX*>(d);
        EXPECT_EQ(p->windowTitle(), QString("预约信息"));
        EXPECT_EQ(Find<QTableWidget>(p, "DBGridEh1")->rowCount(), 2);
        EXPECT_EQ(Find<QTableWidget>(p, "DBGridEh1")->item(1, 5)->text(), QString("4"));
        EXPECT_EQ(Find<QTableWidget>(p, "DBGridEh1")->item(1, 7)->text(), QString("张医生"));
        Find<QTableWidget>(p, "DBGridEh1")->setCurrentCell(1, 0);
        QTest::mouseClick(p->btnOK, Qt::LeftButton);
        return p->result();
    });
    QTest::mouseClick(Find<QPushButton>(w.get(), "RICKSpBtn"), Qt::LeftButton);
    // One question lists both appointments, the earlier date first, each with department, doctor
    // and slot number.
    const auto asked = boxes.expectOne(IMessageBoxes::Question,
                                       QStringLiteral("该病人在院内存在有效预约：\n") + ymd(1, admin()) +
                                           QStringLiteral("内科张医生2号\n") + ymd(3, admin()) +
                                           QStringLiteral("内科张医生4号\n是否修改预约？"));
    EXPECT_EQ(asked.caption, QString("询问"));
    EXPECT_EQ(w->Mode, 2);
    EXPECT_EQ(w->AppointmentId, second);
    EXPECT_EQ(Find<QComboBox>(w.get(), "YYHCbox")->currentText(), QString("4"));
    EXPECT_EQ(Find<QLineEdit>(w.get(), "GHLBEDIT")->text(), QString("普通门诊"));

    // Saved: the appointment moves to slot 1 of its schedule, nothing new is booked.
    Find<QComboBox>(w.get(), "YYHCbox")->setCurrentIndex(Find<QComboBox>(w.get(), "YYHCbox")->findText("1"));
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QPushButton>(w.get(), "SaveSpBtn"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("确认更改预约？"));
    // Still the two rows made by book(): the save changed one of them. The next two checks show
    // that only the picked one moved, from slot 4 to 1, while the other kept slot 2.
    EXPECT_EQ(column("SELECT count(*) FROM SF_YYBRB0"), QString("2"));
    EXPECT_EQ(column("SELECT YYH000 FROM SF_YYBRB0 WHERE YYID00 = ?", {second}), QString("1"));
    EXPECT_EQ(column("SELECT YYH000 FROM SF_YYBRB0 WHERE YYID00 = ?", {first}), QString("2"));
}

TEST_F(AppointmentNewTest, ChangeFindsOnlyAppointmentsFromTomorrowOn)
{
    addSlotSchedule(1, 0, 4);
    addSlotSchedule(2, 2, 4);
    // Booked for today, which the search must pass over even though name and phone match.
    book(1, 1, 400002, 0);
    auto w = window();
    Find<QLineEdit>(w.get(), "XMedit")->setText(QStringLiteral("病人2"));
    Find<QLineEdit>(w.get(), "DHEdit")->setText(QStringLiteral("13900000002"));
    QTest::mouseClick(Find<QPushButton>(w.get(), "BGSpbtn"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该病人暂未预约！"));
    EXPECT_TRUE(Find<QLineEdit>(w.get(), "XMedit")->text().isEmpty());

    const qint64 later = book(2, 3, 400002, 2);
    // Typed again because the unsuccessful search emptied the fields.
    Find<QLineEdit>(w.get(), "XMedit")->setText(QStringLiteral("病人2"));
    Find<QLineEdit>(w.get(), "DHEdit")->setText(QStringLiteral("13900000002"));
    QTest::mouseClick(Find<QPushButton>(w.get(), "BGSpbtn"), Qt::LeftButton);
    EXPECT_EQ(w->AppointmentId, later) << "one match is loaded without the picker";
    EXPECT_EQ(w->PatientId, 400002);
    EXPECT_EQ(Find<QPlainTextEdit>(w.get(), "bsSknMYYHY")->toPlainText(), QString("3"));
    // While an appointment is loaded for change, this button stays disabled.
    EXPECT_FALSE(Find<QPushButton>(w.get(), "ExitSpBtn")->isEnabled());
}

}  // namespace
