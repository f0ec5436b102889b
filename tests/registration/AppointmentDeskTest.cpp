// The appointment desk "预约挂号管理" and its numbered-slot booking dialog "挂号": the
// doctor's schedules of the coming days, the card's patient, the slot offered and its
// time, the checks of the confirm and the booking written through the procedure, driven
// as the doctor does; and two desks booking the last free slot of a schedule at once.
#include "QueueFixture.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/Parameter.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/WindowRegistry.h"
#include "registration/AppointmentDesk.h"
#include "registration/AppointmentDeskWindow.h"
#include "registration/AppointmentSlotDialog.h"
#include "registration/RegistrationWindows.h"
#include "support/FindWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QUrl>
#include <gtest/gtest.h>
#include <functional>
#include <thread>

namespace {

using namespace queuetest;
// Kept apart from FirstPatient for the booking test that changes the stored phone.
constexpr qint64 Patient5 = 400005;

// The tests seed schedules with numbered slots, open the desk inside an MDI area, choose a
// schedule and press the booking button, which reads the card through an injected reader and opens
// the slot dialog. Handlers for that dialog and answers to questions must be queued before the
// button is pressed. Later tests leave the windows aside and run the booking procedures from two
// sessions, to check that the desk and the doctor's period booking share one set of numbers in
// YS_HBHZXH and SF_YYBRB0.
class AppointmentDeskTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        // The tests reuse schedule id 2, so slots left from an earlier test would be taken for
        // their own.
        for (const char* t : {"YS_HBHZXH", "YY_YSJJ00"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Must not be 0, or the desk warns and closes itself as soon as it opens.
        WsParams.YY_YYSFXMID = 1;
        WsParams.YY_SFYXDTYY = Yn::No;
        // Seven days ahead: a schedule on day 7 is listed and one on day 8 is not.
        WsParams.YY_YYTQTS = 7;
        WsParams.YS_YYHZDDYID = QStringLiteral("N");
        // The desk is opened by its registered name in openDesk, so the registration has to come
        // first.
        RegisterRegistrationWindows();
        tomorrow = ymd(1, admin());
    }
    void TearDown() override
    {
        // Parameters and cached settings are shared by the whole process; setParameter's changes
        // would otherwise reach the next test.
        SysParameter.reset();
        LoadCachedSettings(nullptr);
        QueueDb::TearDown();
    }
    // The row is written before the parameter object is rebuilt, and the cached settings are
    // loaded last, from that new object.
    void setParameter(const char* name, const char* value)
    {
        admin().exec({"INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (?, ?, '999')",
                     {QString::fromLatin1(name), QString::fromLatin1(value)}});
        SysParameter = std::make_unique<Tparameter>(admin(), QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
    }
    // A schedule of the day offset with n numbered slots from 08:00, ten minutes apart;
    // kinds gives the kind of each slot ("1" when shorter).
    void addSlotSchedule(qint64 id, int daysFromToday, int n, const QString& kinds = {}, int doctor = DrZhang,
                         const QString& from = QStringLiteral("08:00:00"), const QString& to = QStringLiteral("11:30:00"))
    {
        // Limit and appointment places are both n, the number of slots created below.
        addSchedule(id, doctor, daysFromToday, from, to, n, n);
        // Ten minutes per patient and first number 1 must agree with the slot times inserted
        // below, since the dialog works out a slot's time from these two columns and the
        // schedule's start.
        admin().exec({"UPDATE SF_YSGHHB SET PJZZSJ = 10, HZQSXH = 1 WHERE GHHBID = ?", {id}});
        // Slot numbers count from 1 and the kinds string from 0, so with "312162" slot 3 gets kind
        // 2. Slot i starts at 08:00 plus (i - 1) times ten minutes, whatever from says.
        for (int i = 1; i <= n; ++i)
            admin().exec({"INSERT INTO YS_HBHZXH (GHHBID, HZXH00, YYBZ00, HZQSSJ) VALUES (?, ?, ?, "
                         "to_char(time '08:00' + (? - 1) * interval '10 minutes', 'HH24:MI'))",
                         {id, i, i <= kinds.size() ? QString(kinds.at(i - 1)) : QStringLiteral("1"), i}});
    }
    // Marks a slot as taken by giving it a patient. No appointment row is written and the
    // schedule's counter stays put, so tests that count either see just the bookings they make.
    void takeSlot(qint64 schedule, int no, qint64 patient)
    {
        admin().exec({"UPDATE YS_HBHZXH SET BRID00 = ?, BRXM00 = '他人' WHERE GHHBID = ? AND HZXH00 = ?",
                     {patient, schedule, no}});
    }
    // Writes an appointment without touching a slot. Schedule 0 stands for no particular schedule,
    // enough for the checks that look at the patient's dates and states.
    void appointment(qint64 patient, int daysFromToday, const QString& state, qint64 schedule = 0)
    {
        admin().exec({"INSERT INTO SF_YYBRB0 (YYID00, GHHBID, BRID00, BRXM00, YYRQ00, YYZT00, GHLB00) VALUES "
                     "(nextval('SQ_SF_YYBRB0_YYID00'), ?, ?, (SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = ?), ?, ?, 1)",
                     {schedule, patient, patient, ymd(daysFromToday, admin()), state}});
    }
    // Opens the desk in a fresh MDI area. The area is kept in the fixture and holds the window, so
    // the returned pointer is good until the desk closes or the area is replaced. The result is
    // null when no such window could be opened, which callers check or rely on the schedules to
    // show.
    TFrmYYGH* openDesk(qint64 patient = FirstPatient)
    {
        area = std::make_unique<QMdiArea>();
        area->resize(1200, 800);
        area->show();
        auto* w = qobject_cast<TFrmYYGH*>(OpenMdiWindow(area.get(), QStringLiteral("FrmYYGH")));
        if (w)
            w->SetCardReader([patient](QString& cardNo, QString& patientId, QString& faceNo) {
                cardNo = QStringLiteral("1100001") + QString::number(patient);
                patientId = QString::number(patient);
                faceNo = QString::number(patient);
                return true;
            });
        // Lets events posted while the window was opening run before a test looks at it.
        QCoreApplication::processEvents();
        return w;
    }
    // The row index equals the schedule's position in Schedules(); -1 when it is not listed.
    static int rowOf(TFrmYYGH* w, qint64 schedule)
    {
        for (int r = 0; r < int(w->Schedules().size()); ++r)
            if (w->Schedules()[size_t(r)].GHHBID == QString::number(schedule))
                return r;
        return -1;
    }
    static void choose(TFrmYYGH* w, qint64 schedule)
    {
        const int r = rowOf(w, schedule);
        // A fatal assertion here leaves this helper but not the calling test, which goes on
        // without a schedule chosen.
        ASSERT_GE(r, 0);
        // The current cell is set and then clicked, so the desk gets both the row change and a
        // real mouse click.
        Find<QTableWidget>(w, "DBGrid1")->setCurrentCell(r, 0);
        QTest::mouseClick(Find<QTableWidget>(w, "DBGrid1")->viewport(), Qt::LeftButton, {},
                          Find<QTableWidget>(w, "DBGrid1")->visualItemRect(Find<QTableWidget>(w, "DBGrid1")->item(r, 0)).center());
    }
    // Reads one value as trimmed text. A null becomes an empty string, so a comparison cannot tell
    // the two apart; numbers are compared in their text form.
    QString column(const char* sql, const QVariantList& values = {})
    {
        const QVariant v = admin().scalar({QString::fromUtf8(sql), values});
        return v.isNull() ? QString() : v.toString().trimmed();
    }

    std::unique_ptr<QMdiArea> area;
    QString tomorrow;
};

TEST_F(AppointmentDeskTest, TheDeskListsTheDoctorsOwnSchedulesOfTheComingDays)
{
    addSlotSchedule(1, 0, 3);  // today: not listed unless today's booking is allowed
    addSlotSchedule(2, 1, 3);
    // The last day within the seven.
    addSlotSchedule(3, 7, 3);
    addSlotSchedule(4, 8, 3);          // beyond the range
    addSlotSchedule(5, 2, 3, {}, DrLi);  // another doctor's
    addSlotSchedule(6, 3, 3);
    admin().exec("UPDATE SF_YSGHHB SET TZBZ00 = '1' WHERE GHHBID = 6");
    // Two slots taken out of three, for the column of taken numbers.
    takeSlot(2, 2, 400020);
    takeSlot(2, 3, 400021);

    TFrmYYGH* w = openDesk();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString("预约挂号管理"));
    EXPECT_EQ(Find<QLineEdit>(w, "edtYYYS")->text(), QString("张医生"));
    std::vector<QString> ids;
    for (const DeskSchedule& s : w->Schedules())
        ids.push_back(s.GHHBID);
    // Ordered by day and not by id: schedule 6 is three days ahead and schedule 3 seven. The
    // stopped schedule 6 stays in the list and is marked by colour.
    EXPECT_EQ(ids, (std::vector<QString>{"2", "6", "3"}));
    EXPECT_EQ(Find<QLabel>(w, "lblCount")->text(), QString("3"));
    EXPECT_EQ(Find<QTableWidget>(w, "DBGrid1")->item(0, 10)->text(), QString("2,3")) << "the numbers taken";
    EXPECT_EQ(Find<QTableWidget>(w, "DBGrid1")->item(1, 0)->foreground().color(), QColor(Qt::red)) << "a stopped schedule";
    EXPECT_EQ(Find<QTableWidget>(w, "DBGrid1")->item(0, 0)->foreground().color(), QColor(Qt::black));

    choose(w, 2);
    EXPECT_EQ(Find<QTableWidget>(w, "DBGrid1")->toolTip(), QString("已约号:2,3"));

    // Booking the stopped schedule is refused before the card is read.
    choose(w, 6);
    // No dialog handler is queued here, because the refusal has to come before a booking dialog.
    QTest::mouseClick(Find<QPushButton>(w, "DJSpbtn"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该医生已经停诊，请选择其它医生！"));

    // Today's schedules join when the desk may book today.
    WsParams.YY_SFYXDTYY = Yn::Yes;
    // Runs the show step again so that the list is built with the changed setting.
    w->FormShow();
    EXPECT_EQ(w->Schedules().front().GHHBID, QString("1"));
}

TEST_F(AppointmentDeskTest, WithoutTheAppointmentItemTheDeskWarnsAndCloses)
{
    // The value 0 means the item is not set up.
    WsParams.YY_YYSFXMID = 0;
    TFrmYYGH* w = openDesk();
    ASSERT_NE(w, nullptr);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请先通知管理员设置参数YY_YYSFXMID，再继续预约！"));
    // The desk closes through the event loop, so the area is checked after the pending events; the
    // window pointer is not used from here on.
    QCoreApplication::processEvents();
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(AppointmentDeskTest, ACardBookingTakesTheLowestFreeSlotAtItsTime)
{
    addSlotSchedule(2, 1, 5);
    // Makes slot 2 the lowest free one, so the offer differs from the first row.
    takeSlot(2, 1, 400020);
    // Past appointments: two missed, one seen; a cancelled one and a coming one do not count.
    appointment(Patient5, -3, "0");
    // Together with the row above, two past appointments still in state 0, which count as missed.
    appointment(Patient5, -2, "0");
    // State 3 counts as seen and state 2, on the next row, as cancelled, which the total leaves
    // out.
    appointment(Patient5, -1, "3");
    appointment(Patient5, -1, "2");

    // The test changes the patient's phone for good: a patient no other test books.
    TFrmYYGH* w = openDesk(Patient5);
    choose(w, 2);
    boxes.answer(IMessageBoxes::Yes);  // write the changed phone back
    // Runs while the button click below is still in progress; what it returns is the dialog's
    // result for the desk.
    dialogs.expect("frmYs_yybrgh", [&](QWidget* d) {
        auto* dlg = static_cast<TfrmYs_yybrgh*>(d);
        EXPECT_EQ(dlg->windowTitle(), QString("挂号"));
        // The total of 3 is two missed plus one seen. The age is read from the view, since a fixed
        // number would go wrong with time.
        EXPECT_EQ(Find<QPlainTextEdit>(dlg, "mmo1")->toPlainText(),
                  QString("病人5 男 ") + column("SELECT BRNL00 FROM VW_YS_BRXXB0 WHERE BRID00 = 400005") +
                      QString("  该病人今天之前总共预约3次,其中爽约2次,准时就诊1次"));
        // The grid's current row is what counts, because slot 1 is still listed above it as taken.
        EXPECT_EQ(Find<QTableWidget>(dlg, "DBGridEh1")->item(Find<QTableWidget>(dlg, "DBGridEh1")->currentRow(), 0)->text(), QString("2"));
        // Slot 2 starts one step of ten minutes after 08:00.
        EXPECT_EQ(Find<QTimeEdit>(dlg, "JSSJDTP")->time().toString("HH:mm:ss"), QString("08:10:00"));
        EXPECT_EQ(Find<QLineEdit>(dlg, "SFZHEdit")->text(), QString("350102198001010005"));
        // The doctor clicks slot 4 and changes the phone.
        Find<QTableWidget>(dlg, "DBGridEh1")->setCurrentCell(3, 0);
        QTest::mouseClick(Find<QTableWidget>(dlg, "DBGridEh1")->viewport(), Qt::LeftButton, {},
                          Find<QTableWidget>(dlg, "DBGridEh1")->visualItemRect(Find<QTableWidget>(dlg, "DBGridEh1")->item(3, 0)).center());
        // 08:00 plus three times ten minutes.
        EXPECT_EQ(Find<QTimeEdit>(dlg, "JSSJDTP")->time().toString("HH:mm:ss"), QString("08:30:00"));
        Find<QLineEdit>(dlg, "DHEdit")->setText(QStringLiteral("13800138000"));
        // The space key ticks the box as a user would; SFCZ00 is checked for it below.
        QTest::keyClick(Find<QCheckBox>(dlg, "ChBSFCZ"), Qt::Key_Space);
        Find<QLineEdit>(dlg, "bzedit")->setText(QStringLiteral("空腹"));
        QTest::mouseClick(Find<QPushButton>(dlg, "BtnConfirm"), Qt::LeftButton);
        return dlg->result();
    });
    QTest::mouseClick(Find<QPushButton>(w, "DJSpbtn"), Qt::LeftButton);
    // The question comes because the phone in the dialog no longer matches the stored one; the
    // queued Yes lets the patient's record be changed as well.
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("电话号码与原登记号码不一致，是否修改？"));
    // Nothing pending means the handler ran, and with it the checks inside the dialog.
    EXPECT_EQ(dialogs.pending(), 0u);

    EXPECT_TRUE(Find<QFrame>(w, "Panel5")->isVisible());
    EXPECT_EQ(Find<QLabel>(w, "LblMessage")->text(), QString("登记成功"));
    EXPECT_EQ(column("SELECT BRDH00 FROM BM_BRXXB0 WHERE BRID00 = 400005"), QString("13800138000"));
    // The checks below address the columns by position, so a change to this list has to be carried
    // through to their indexes.
    auto q = admin().exec({"SELECT YYH000, YYJSSJ, YYRQ00, YYZT00, YYLB00, CZBZ00, SFCZ00, SFSH00, BZ0000, BRDH00, "
                          "YYKSBH, YYYSBH, YYYGBH, GHLB00, ICKH00, KMH000, HZDYCS FROM SF_YYBRB0 "
                          "WHERE GHHBID = 2 AND BRID00 = ?",
                          {Patient5}});
    // Ends the test when no booking was written, before values are read from a missing row.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 4);
    EXPECT_EQ(q.value(1).toString(), QString("08:30:00"));
    EXPECT_EQ(q.value(2).toString(), tomorrow);
    EXPECT_EQ(q.value(3).toString(), QString("0"));
    EXPECT_EQ(q.value(4).toString(), QString("1"));
    EXPECT_EQ(q.value(5).toString(), QString("1"));
    EXPECT_EQ(q.value(6).toString(), QString("1")) << "复诊 ticked";
    EXPECT_EQ(q.value(7).toString(), QString("0"));
    EXPECT_EQ(q.value(8).toString(), QString("空腹"));
    EXPECT_EQ(q.value(9).toString(), QString("13800138000"));
    EXPECT_EQ(q.value(10).toInt(), Clinic);
    EXPECT_EQ(q.value(11).toInt(), DrZhang);
    EXPECT_EQ(q.value(12).toInt(), DrZhang);
    EXPECT_EQ(q.value(13).toInt(), 1);
    EXPECT_EQ(q.value(14).toString(), QString("1100001400005"));
    EXPECT_EQ(q.value(15).toString(), QString("400005"));
    EXPECT_EQ(q.value(16).toInt(), 0) << "no receipt template set";
    // The booking also puts the patient's name on the slot, which keeps the number from being
    // offered again.
    EXPECT_EQ(column("SELECT BRXM00 FROM YS_HBHZXH WHERE GHHBID = 2 AND HZXH00 = 4"), QString("病人5"));
    // Slot 1 was taken in advance and slot 4 by this booking.
    EXPECT_EQ(Find<QTableWidget>(w, "DBGrid1")->item(rowOf(w, 2), 10)->text(), QString("1,4")) << "the list is read again";
}

TEST_F(AppointmentDeskTest, APatientWithAComingAppointmentIsAskedAndNoEndsTheBooking)
{
    addSlotSchedule(2, 1, 3);
    // An appointment of today in state 1 is enough to count as still coming.
    appointment(FirstPatient, 0, "1");
    TFrmYYGH* w = openDesk();
    choose(w, 2);
    // One answer is queued; the size check below shows that nothing further was asked.
    boxes.answer(IMessageBoxes::No);
    QTest::mouseClick(Find<QPushButton>(w, "DJSpbtn"), Qt::LeftButton);
    const auto asked = boxes.take();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QString("该病人还有有效预约,是否新增预约？"));
    EXPECT_EQ(asked[0].caption, QString("询问"));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "no booking dialog without a patient";
    EXPECT_TRUE(w->Appointment().BRXM00.isEmpty());
}

TEST_F(AppointmentDeskTest, AScheduleWithoutAFreeSlotOpensNoDialog)
{
    // Slot 3 has kind 6. It is free, but that kind is not offered, so with slots 1 and 2 taken the
    // schedule has nothing to give.
    addSlotSchedule(2, 1, 3, QStringLiteral("116"));
    takeSlot(2, 1, 400020);
    takeSlot(2, 2, 400021);
    TFrmYYGH* w = openDesk();
    choose(w, 2);
    QTest::mouseClick(Find<QPushButton>(w, "DJSpbtn"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("所选的医生没有号源,请选择其它医生！"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // The taken slots have no appointment rows, so 0 shows that nothing was booked.
    EXPECT_EQ(column("SELECT count(*) FROM SF_YYBRB0"), QString("0"));
}

TEST_F(AppointmentDeskTest, TheConfirmRefusesATakenSlotAndATimeOutsideTheSchedule)
{
    addSlotSchedule(2, 1, 4);
    // Slot 3 stays visible in the dialog and can be picked; the refusal comes at the confirm.
    takeSlot(2, 3, 400020);
    TFrmYYGH* w = openDesk();
    choose(w, 2);
    dialogs.expect("frmYs_yybrgh", [&](QWidget* d) {
        auto* dlg = static_cast<TfrmYs_yybrgh*>(d);
        Find<QLineEdit>(dlg, "edt1")->setText(QStringLiteral("3"));
        // Enter in the number field moves the grid to that slot: number 3 is row 2, and its time
        // is 08:00 plus twenty minutes.
        QTest::keyClick(Find<QLineEdit>(dlg, "edt1"), Qt::Key_Return);
        EXPECT_EQ(Find<QTableWidget>(dlg, "DBGridEh1")->currentRow(), 2);
        EXPECT_EQ(Find<QTimeEdit>(dlg, "JSSJDTP")->time().toString("HH:mm:ss"), QString("08:20:00"));
        QTest::mouseClick(Find<QPushButton>(dlg, "BtnConfirm"), Qt::LeftButton);
        // Checked inside the handler, so that each warning is taken while the dialog is still open
        // and before the next confirm.
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("没有选择候诊序号或者所选的候诊序号已经被使用！"));

        Find<QLineEdit>(dlg, "edt1")->setText(QStringLiteral("4"));
        QTest::keyClick(Find<QLineEdit>(dlg, "edt1"), Qt::Key_Return);
        // One time after the end and one a second before the start, so both limits of the schedule
        // are tested.
        for (const char* t : {"11:45:00", "07:59:59"}) {
            Find<QTimeEdit>(dlg, "JSSJDTP")->setTime(QTime::fromString(QString::fromLatin1(t), "HH:mm:ss"));
            QTest::mouseClick(Find<QPushButton>(dlg, "BtnConfirm"), Qt::LeftButton);
            boxes.expectOne(IMessageBoxes::Warning,
                            QStringLiteral("该医生的就诊时间段为：08:00:00-11:30:00,请重新输入时间！"));
            EXPECT_EQ(dlg->focusWidget(), Find<QTimeEdit>(dlg, "JSSJDTP"));
        }
        // The time field still holds 07:59:59 from the loop, so the phone warning coming alone
        // shows that the phone is checked before the time.
        Find<QLineEdit>(dlg, "DHEdit")->clear();
        QTest::mouseClick(Find<QPushButton>(dlg, "BtnConfirm"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("电话不能为空，请输入!"));
        EXPECT_EQ(dlg->result(), int(QDialog::Rejected)) << "every refusal keeps the dialog open";
        // The phone the patient is registered with, so no question about a changed number is
        // raised and no answer has to be queued.
        Find<QLineEdit>(dlg, "DHEdit")->setText(QStringLiteral("13900000001"));
        // Exactly the schedule's end, which is still accepted.
        Find<QTimeEdit>(dlg, "JSSJDTP")->setTime(QTime(11, 30));
        QTest::mouseClick(Find<QPushButton>(dlg, "BtnConfirm"), Qt::LeftButton);
        return dlg->result();
    });
    QTest::mouseClick(Find<QPushButton>(w, "DJSpbtn"), Qt::LeftButton);
    // The time typed in is stored with slot 4, in place of the slot's own 08:30:00.
    EXPECT_EQ(column("SELECT YYH000 || ' ' || YYJSSJ FROM SF_YYBRB0 WHERE BRID00 = 400001"), QString("4 11:30:00"));
}

TEST_F(AppointmentDeskTest, TheSlotsOfferedFollowThePhoneAndKindSettings)
{
    // Slots 1..6: kind 3, 1, 2, 1, 6, 2; the phone numbers are 4 and 6.
    addSlotSchedule(2, 1, 6, QStringLiteral("312162"));
    // The telephone numbers are kept as a comma-separated list on the schedule, not on the slots.
    admin().exec("UPDATE SF_YSGHHB SET DHYYMX = '4,6' WHERE GHHBID = 2");
    // With both settings at N, slot 5 of kind 6 drops out. Phone alone leaves 4 and 6. Kinds "12"
    // also remove slot 1 of kind 3 from the list, while the lowest free slot stays 1: the kind
    // setting narrows the list but not that search. Phone together with kind 1 leaves slot 4,
    // since slot 6 has kind 2.
    struct Case {
        const char* phoneOnly;
        const char* kinds;
        int lowest;
        const char* listed;
    } cases[] = {
        {"N", "N", 1, "1,2,3,4,6"},
        {"Y", "N", 4, "4,6"},
        {"N", "12", 1, "2,3,4,6"},
        {"Y", "1", 4, "4"},
    };
    for (const Case& c : cases) {
        // The phone setting is a boolean, so the table's Y or N is compared; the kinds go in as
        // text.
        WsParams.YS_ZJYYZNDHYY = QLatin1String(c.phoneOnly) == QLatin1String("Y");
        WsParams.YS_GHYYYHYFW = QString::fromLatin1(c.kinds);
        QStringList listed;
        for (const SlotRow& s : LoadSlots(db, QStringLiteral("2")))
            listed << QString::number(s.HZXH00);
        // The two calls are checked apart because they do not follow the same settings.
        EXPECT_EQ(LowestFreeSlot(db, QStringLiteral("2")), c.lowest) << c.phoneOnly << c.kinds;
        EXPECT_EQ(listed.join(','), QString::fromLatin1(c.listed)) << c.phoneOnly << c.kinds;
    }
    // A slot's time from the schedule's start, its first number and minutes per patient.
    SlotTiming t{10, 1, QStringLiteral("08:00:00")};
    // Three steps after the first number: 08:00 plus 3 times 10 minutes.
    EXPECT_EQ(SlotTime(t, 4), QTime(8, 30));
    // Start and end are equal here, so even 23:00 brings no refusal; the empty string means
    // accepted.
    EXPECT_EQ(ScheduleTimeRefusal("08:00:00", "08:00:00", "23:00:00"), QString())
        << "an end not after the start limits nothing";
}

TEST_F(AppointmentDeskTest, TwoDesksBookingTheLastFreeSlotAtOnceGetOneBooking)
{
    // With slot 1 taken, slot 2 at 08:10 is the last free one.
    addSlotSchedule(2, 1, 2);
    takeSlot(2, 1, 400020);
    // Each desk needs its own session, because a lock held by one transaction makes another
    // session wait but not itself.
    TestSession a(QStringLiteral("appt_desk_a")), b(QStringLiteral("appt_desk_b"));
    // Bounds the wait, so that a lock which is not released ends in an error and not in a hanging
    // test.
    a.exec("SET lock_timeout = '10s'");
    b.exec("SET lock_timeout = '10s'");
    // Builds the same slot and time for whichever patient is given; just the patient, the name and
    // the appointment id differ. The name follows from the id: 400001 gives 病人1.
    auto booking = [&](qint64 patient, qint64 id) {
        DeskAppointment d;
        d.BRID00 = QString::number(patient);
        d.BRXM00 = QStringLiteral("病人") + QString::number(patient - 400000);
        d.GHHBID = QStringLiteral("2");
        d.YYRQ00 = tomorrow;
        d.YYH000 = QStringLiteral("2");
        d.YYID00 = QString::number(id);
        d.YYJSSJ = QStringLiteral("08:10:00");
        d.YYLB00 = QStringLiteral("1");
        d.YYZT00 = QStringLiteral("0");
        d.CZBZ00 = QStringLiteral("1");
        return d;
    };
    auto call = [](DbSession& s, const DeskAppointment& d) {
        // A procedure object per call, so the two threads share no parameters.
        TStoredProc sp = NewSP_SF_YYBRB0_INSERT();
        for (auto [name, value] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"PYYID00", d.YYID00}, {"PGHHBID", d.GHHBID}, {"PYYH000", d.YYH000}, {"PBRID00", d.BRID00},
                 {"PBRXM00", d.BRXM00}, {"PYYRQ00", d.YYRQ00}, {"PYYJSSJ", d.YYJSSJ}, {"PYYLB00", d.YYLB00},
                 {"PYYZT00", d.YYZT00}, {"PCZBZ00", d.CZBZ00}, {"PYYYGBH", DrZhang}, {"PCZYBM0", Clinic}})
            sp.setParam(QString::fromLatin1(name), value);
        // Runs without committing; the transaction and its locks stay open until the caller
        // decides.
        sp.ExecProc(s);
    };
    // Desk A has taken the slot and not committed yet; desk B books the same slot meanwhile
    // and waits for A's decision.
    call(a, booking(400001, 9001));
    // Written by the second thread and read after the join, so it needs no lock.
    QString refusal;
    std::thread other([&] {
        // The error has to be caught inside the thread, since an exception leaving a std::thread
        // ends the process.
        try {
            call(b, booking(400002, 9002));
            b.commit();
        } catch (const DbError& e) {
            refusal = e.text();
            // Ends the failed transaction and releases what desk B still holds.
            b.rollback();
        }
    });
    // B waits on the slot's lock; A then commits.
    for (int i = 0; i < 200 && column("SELECT count(*) FROM pg_locks WHERE NOT granted") == "0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Committed after B is seen waiting, or after at most 200 rounds of 20 ms, about 4 seconds and
    // well within the 10-second lock timeout. An earlier commit would test a plain second booking
    // and not the wait.
    a.commit();
    other.join();
    // B reads the slot again once A has committed and finds it taken, so it gets the procedure's
    // own sentence and not a lock or uniqueness error.
    EXPECT_TRUE(refusal.contains(QStringLiteral("2号已经被预约，请重新选择！"))) << refusal.toStdString();
    EXPECT_EQ(column("SELECT string_agg(BRID00::text, ',') FROM SF_YYBRB0 WHERE GHHBID = 2"), QString("400001"));
    EXPECT_EQ(column("SELECT BRID00 FROM YS_HBHZXH WHERE GHHBID = 2 AND HZXH00 = 2"), QString("400001"));
    // One booking went through the procedure; the slot taken by takeSlot is not counted.
    EXPECT_EQ(column("SELECT GHYYHS FROM SF_YSGHHB WHERE GHHBID = 2"), QString("1"));

    // The desk that lost the slot is told through the failure box and books nothing.
    DeskAppointment late = booking(400003, 9003);
    TStoredProc sp = NewSP_SF_YYBRB0_INSERT();
    // SaveSlotAppointment catches the database error itself: it reports false and shows a box,
    // where the plain call above threw.
    EXPECT_FALSE(SaveSlotAppointment(db, sp, late, DrZhang, Clinic));
    const auto shown = boxes.expectDetail(QStringLiteral("登记失败."));
    EXPECT_TRUE(shown.details.contains(QStringLiteral("2号已经被预约"))) << shown.details.toStdString();
    EXPECT_EQ(column("SELECT count(*) FROM SF_YYBRB0"), QString("1"));
}

// The desk's slot booking and the doctor's period booking as another workstation runs
// them: the session's own unit of work, left open until the caller commits.
void DeskBooks(DbSession& s, qint64 schedule, int no, qint64 patient, const QString& name, const QString& day,
               const QString& operation = QStringLiteral("1"), qint64 appointment = 0)
{
    // Without an id a new one is drawn; to move or cancel a booking the caller passes the id it
    // was made with.
    const qint64 id = appointment ? appointment : s.scalar("SELECT nextval('SQ_SF_YYBRB0_YYID00')").toLongLong();
    // Operation 1 books, 2 moves and 3 cancels. A cancellation is sent with state 2 and the other
    // two with state 0. The arguments are named, which keeps the list independent of the
    // procedure's parameter order.
    s.execWrite({"SELECT SP_YY_INSERT_SF_YYBRB0(PYYID00 => ?, PGHHBID => ?, PYYH000 => ?, PBRID00 => ?, "
                "PBRXM00 => ?, PBRDH00 => '13700000000', PKMH000 => NULL, PICKH00 => '0', PYYLB00 => '0', "
                "PYYRQ00 => ?, PYYJSSJ => '08:00:00', PYYZT00 => ?, PYYYGBH => 2001, PBZ0000 => NULL, "
                "PCZYBM0 => 201, PCZBZ00 => ?)",
                {id, schedule, no, patient, name, day,
                 operation == QLatin1String("3") ? QStringLiteral("2") : QStringLiteral("0"), operation}});
}
// The counterpart for the period booking. It sends number 0 because the procedure picks the number
// itself, and a time taken from the period's first five characters: 08:00-08:30 gives 08:00:00.
void DoctorBooks(DbSession& s, qint64 schedule, const QString& period, qint64 patient, const QString& day,
                 bool extra = false)
{
    s.execWrite({"SELECT SP_YY_INSERT_SF_YYBRB0(PYYID00 => nextval('SQ_SF_YYBRB0_YYID00'), PGHHBID => ?, "
                "PYYH000 => 0, PBRID00 => ?, PBRXM00 => '病人', PBRDH00 => '1', PKMH000 => NULL, PICKH00 => NULL, "
                "PYYLB00 => '1', PYYRQ00 => ?, PYYJSSJ => ?, PYYZT00 => '0', PYYYGBH => 2001, PBZ0000 => NULL, "
                "PCZYBM0 => 201, PCZBZ00 => '1', PSFZH00 => NULL, PCOMMIT => 'Y', PYSPBID => 0, PYYSD00 => ?, "
                "PSFZJ00 => ?)",
                {schedule, patient, day, period.left(5) + QStringLiteral(":00"), period,
                 extra ? QStringLiteral("Y") : QStringLiteral("N")}});
}
// Returns the database's message, or an empty string when the booking went through. It does not
// end the transaction; after an error PostgreSQL refuses further statements, so the callers roll
// back before they go on.
QString Refusal(const std::function<void()>& booking)
{
    try {
        booking();
    } catch (const DbError& e) {
        return e.text();
    }
    return {};
}

TEST_F(AppointmentDeskTest, TheDoctorsBookingTakesTheDesksNumberedSlotsSoNoNumberIsGivenTwice)
{
    // Slots 1..6 from 08:00, ten minutes apart: 1 to 3 lie in the first half hour.
    addSlotSchedule(2, 1, 6);
    DeskBooks(db, 2, 1, 400001, QStringLiteral("病人1"), tomorrow);
    db.commit();
    // Places left over places in total for the first half hour. Slots 1 to 3 start at 08:00, 08:10
    // and 08:20, so the total is 3.
    auto places = [&] {
        return column("SELECT SYSL00 || '/' || ZSL000 FROM vw_ys_yymxxx WHERE ghhbid = 2 AND hzsj00 = '08:00-08:30'");
    };
    EXPECT_EQ(places(), QString("2/3")) << "the doctor's grid counts the desk's booking";
    // The desk holds number 1, so the doctor's booking gets 2, the next free slot of the period.
    DoctorBooks(db, 2, QStringLiteral("08:00-08:30"), 400002, tomorrow);
    db.commit();
    EXPECT_EQ(column("SELECT YYH000 FROM SF_YYBRB0 WHERE BRID00 = 400002"), QString("2"));
    EXPECT_EQ(column("SELECT BRID00 FROM YS_HBHZXH WHERE GHHBID = 2 AND HZXH00 = 2"), QString("400002"));
    // The desk can no longer give number 2.
    EXPECT_TRUE(Refusal([&] { DeskBooks(db, 2, 2, 400003, QStringLiteral("病人3"), tomorrow); })
                    .contains(QStringLiteral("2号已经被预约，请重新选择！")));
    // Needed before the session can be used for the next booking.
    db.rollback();
    // Takes slot 3, the last of the half hour; number 4 starts at 08:30 and belongs to the next
    // period.
    DoctorBooks(db, 2, QStringLiteral("08:00-08:30"), 400004, tomorrow);
    db.commit();
    EXPECT_EQ(places(), QString("0/3"));
    EXPECT_TRUE(Refusal([&] { DoctorBooks(db, 2, QStringLiteral("08:00-08:30"), 400005, tomorrow); })
                    .contains(QStringLiteral("时段08:00-08:30没有剩余号了，请您重新选择!")));
    db.rollback();
    // An extra booking in the last period takes a number no slot has.
    DoctorBooks(db, 2, QStringLiteral("11:00-11:30"), 400006, tomorrow, true);
    db.commit();
    // The six slots use the numbers 1 to 6, so the extra booking is numbered 7 and marked Y.
    EXPECT_EQ(column("SELECT YYH000 || SFZJ00 FROM SF_YYBRB0 WHERE BRID00 = 400006"), QString("7Y"));
    // The extra booking is absent here: it has a number but holds no slot.
    EXPECT_EQ(column("SELECT string_agg(HZXH00 || ':' || BRID00, ',' ORDER BY HZXH00) FROM YS_HBHZXH "
                     "WHERE GHHBID = 2 AND BRID00 IS NOT NULL"),
              QString("1:400001,2:400002,3:400004"));
    // The scheduling program adds slot 7 afterwards: its number is the extra booking's, so
    // it is no free place, and the doctor's next booking is refused in words or, as an
    // extra booking, numbered after it.
    admin().exec("INSERT INTO YS_HBHZXH (GHHBID, HZXH00, YYBZ00, HZQSSJ) VALUES (2, 7, '1', '11:00')");
    // The total rises to 1 with the new slot, but the live appointment numbered 7 leaves none of
    // it free.
    EXPECT_EQ(column("SELECT SYSL00 || '/' || ZSL000 FROM vw_ys_yymxxx WHERE ghhbid = 2 AND hzsj00 = '11:00-11:30'"),
              QString("0/1"));
    EXPECT_TRUE(Refusal([&] { DoctorBooks(db, 2, QStringLiteral("11:00-11:30"), 400007, tomorrow); })
                    .contains(QStringLiteral("时段11:00-11:30没有剩余号了，请您重新选择!")));
    db.rollback();
    DoctorBooks(db, 2, QStringLiteral("11:00-11:30"), 400007, tomorrow, true);
    db.commit();
    // Number 7 is in use by patient 400006, so the next extra booking gets 8.
    EXPECT_EQ(column("SELECT YYH000 || SFZJ00 FROM SF_YYBRB0 WHERE BRID00 = 400007"), QString("8Y"));
    // Whatever writes appointments, the database keeps one live appointment per number.
    const QString refused = Refusal([&] {
        // Goes past the procedures with a plain insert: number 2 of this schedule already belongs
        // to patient 400002.
        admin().exec("INSERT INTO SF_YYBRB0 (YYID00, GHHBID, YYH000, BRID00, YYZT00) "
                     "VALUES (nextval('SQ_SF_YYBRB0_YYID00'), 2, 2, 400009, '1')");
    });
    // Compared without regard to case, because PostgreSQL folds unquoted names to lower case.
    EXPECT_TRUE(refused.contains(QStringLiteral("SF_YYBRB0_GHHBID_YYH000"), Qt::CaseInsensitive))
        << refused.toStdString();
}

TEST_F(AppointmentDeskTest, ADeskAndTheDoctorBookingTheLastSlotAtOnceGiveItOnce)
{
    // The text expected is the one the second booker gets: the doctor hears about the period, the
    // desk about the number.
    const struct {
        bool deskFirst;
        const char* refusal;
    } cases[] = {
        {true, "时段08:00-08:30没有剩余号了，请您重新选择!"},
        {false, "1号已经被预约，请重新选择！"},
    };
    for (const auto& c : cases) {
        // Adds the case to each failure message, which would otherwise not show which order was
        // being run.
        SCOPED_TRACE(c.refusal);
        // Both cases use schedule 2 and the same patients, so what the first one wrote has to go
        // before the second starts.
        admin().exec("DELETE FROM SF_YYBRB0");
        admin().exec("DELETE FROM YS_HBHZXH");
        admin().exec("DELETE FROM SF_YSGHHB");
        // Only slot 1 of the first half hour is free.
        addSlotSchedule(2, 1, 3);
        // With 2 and 3 gone, the desk's number 1 and the doctor's first half hour both come down
        // to the same slot.
        takeSlot(2, 2, 400030);
        takeSlot(2, 3, 400031);
        // Created anew in each round, so no transaction or lock carries over to the next case.
        TestSession a(QStringLiteral("first_booker")), b(QStringLiteral("second_booker"));
        a.exec("SET lock_timeout = '10s'");
        b.exec("SET lock_timeout = '10s'");
        // The desk names its number and the doctor just the period; they meet on slot 1 by
        // different routes.
        auto desk = [&](DbSession& s) { DeskBooks(s, 2, 1, 400001, QStringLiteral("病人1"), tomorrow); };
        auto doctor = [&](DbSession& s) { DoctorBooks(s, 2, QStringLiteral("08:00-08:30"), 400002, tomorrow); };
        // The first has booked and not committed yet; the second books meanwhile and waits.
        if (c.deskFirst)
            desk(a);
        else
            doctor(a);
        QString refusal;
        std::thread other([&] {
            refusal = Refusal([&] {
                if (c.deskFirst)
                    doctor(b);
                else
                    desk(b);
            });
            // An empty text means the booking went through and is committed. Should both succeed,
            // the second row then shows up in the checks below.
            refusal.isEmpty() ? b.commit() : b.rollback();
        });
        // Waits until some session is queued for a lock, for about 4 seconds at most, so that the
        // commit below falls while the second booker is waiting.
        for (int i = 0; i < 200 && column("SELECT count(*) FROM pg_locks WHERE NOT granted") == "0"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        a.commit();
        // Joined before refusal is read, since the thread writes it.
        other.join();
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        const QString winner = c.deskFirst ? QStringLiteral("400001") : QStringLiteral("400002");
        // A single pair without a comma: one appointment exists, it is the first booker's, and it
        // has number 1.
        EXPECT_EQ(column("SELECT string_agg(BRID00 || ':' || YYH000, ',') FROM SF_YYBRB0"), winner + ":1");
        // The slot names the same patient as the appointment, whichever of the two procedures
        // wrote it.
        EXPECT_EQ(column("SELECT BRID00 FROM YS_HBHZXH WHERE GHHBID = 2 AND HZXH00 = 1"), winner);
        EXPECT_EQ(column("SELECT GHYYHS FROM SF_YSGHHB WHERE GHHBID = 2"), QString("1"));
    }
}

TEST_F(AppointmentDeskTest, AnAppointmentByNameWithoutAPatientIdIsBookedMovedAndCancelled)
{
    addSlotSchedule(2, 1, 4);
    // Drawn in advance because the same appointment is moved and cancelled further down.
    const qint64 id = db.scalar("SELECT nextval('SQ_SF_YYBRB0_YYID00')").toLongLong();
    DeskBooks(db, 2, 2, 0, QStringLiteral("王五"), tomorrow, QStringLiteral("1"), id);
    db.commit();
    // The id 0 is stored as null on the appointment, which is why the query puts a dash in its
    // place.
    EXPECT_EQ(column("SELECT coalesce(BRID00::text, '-') || ' ' || BRXM00 || ' ' || YYH000 FROM SF_YYBRB0 WHERE YYID00 = ?",
                     {id}),
              QString("- 王五 2"));
    // The slot keeps 0 and not null, since a slot counts as taken when its BRID00 is not null.
    EXPECT_EQ(column("SELECT BRID00 || ' ' || BRXM00 FROM YS_HBHZXH WHERE GHHBID = 2 AND HZXH00 = 2"),
              QString("0 王五"))
        << "held by the name";
    // Neither the desk nor the doctor takes the held slot.
    EXPECT_TRUE(Refusal([&] { DeskBooks(db, 2, 2, 400003, QStringLiteral("病人3"), tomorrow); })
                    .contains(QStringLiteral("2号已经被预约")));
    db.rollback();
    // Operation 2 with the same id moves the booking: slot 3 is taken and slot 2 given back in one
    // call.
    DeskBooks(db, 2, 3, 0, QStringLiteral("王五"), tomorrow, QStringLiteral("2"), id);
    db.commit();
    EXPECT_EQ(column("SELECT string_agg(HZXH00 || ':' || BRXM00, ',') FROM YS_HBHZXH WHERE GHHBID = 2 AND "
                     "BRID00 IS NOT NULL"),
              QString("3:王五"));
    // Cancelling keeps the appointment row with state 2 and frees its slot.
    DeskBooks(db, 2, 3, 0, QStringLiteral("王五"), tomorrow, QStringLiteral("3"), id);
    db.commit();
    EXPECT_EQ(column("SELECT YYZT00 FROM SF_YYBRB0 WHERE YYID00 = ?", {id}), QString("2"));
    EXPECT_EQ(column("SELECT count(*) FROM YS_HBHZXH WHERE GHHBID = 2 AND BRID00 IS NOT NULL"), QString("0"));
    // Without a name there is nobody to book.
    EXPECT_TRUE(Refusal([&] { DeskBooks(db, 2, 1, 0, QString(), tomorrow); })
                    .contains(QStringLiteral("没有指定病人，无法预约登记！")));
    db.rollback();
}

TEST_F(AppointmentDeskTest, TheWebBookingPageGetsThePatientAndTheScheduleInItsAddress)
{
    // The address already has a query part, so the patient's values are joined on with & and not
    // with a second question mark.
    setParameter("YS_THYYJKDJDZ", "http://12320.local/book?src=his");
    addSlotSchedule(2, 1, 3);
    addSlotSchedule(3, 2, 3);
    // Set on schedule 2 and not on 3, which decides whether the web button is shown.
    admin().exec("UPDATE SF_YSGHHB SET DHYY02 = 1 WHERE GHHBID = 2");
    Login().DeptHospitalID = QStringLiteral("H01");
    QStringList started;
    // Takes the place of the program starter, so that the address is recorded and no browser
    // opens. The previous starter is returned and kept for putting back.
    const auto before = SetOutsideProgramStarter([&](const QString&, const QStringList& args) {
        started << args;
        return true;
    });
    TFrmYYGH* w = openDesk();
    choose(w, 3);
    EXPECT_FALSE(Find<QPushButton>(w, "WLDJSpbtn")->isVisible()) << "a schedule the web page cannot book";
    choose(w, 2);
    ASSERT_TRUE(Find<QPushButton>(w, "WLDJSpbtn")->isVisible());
    QTest::mouseClick(Find<QPushButton>(w, "WLDJSpbtn"), Qt::LeftButton);
    // Restored before the test ends, because the replacement refers to the local list started.
    SetOutsideProgramStarter(before);
    const QString day = tomorrow.left(4) + '-' + tomorrow.mid(4, 2) + '-' + tomorrow.mid(6, 2);
    // No social-security number: the first ten characters of the card number.
    EXPECT_EQ(started, QStringList{QStringLiteral("http://12320.local/book?src=his&hospCode=H01&doctorId=2001&name=") +
                                   QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("病人1"))) +
                                   QStringLiteral("&ssid=1100001400&icard=350102198001010001&tel=13900000001&sex=1"
                                                  "&nowDate=") +
                                   day});
}

}  // namespace
