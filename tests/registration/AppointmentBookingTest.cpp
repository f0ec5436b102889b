// The doctor's appointment booking: the slot grid of his coming schedules, the choice of
// a period, the checks of the confirm and the booking procedure, with the window driven
// as a doctor does.
#include "QueueFixture.h"
#include "common/WsParams.h"
#include "db/Parameter.h"
#include "core_ui/ModalDialogs.h"
#include "registration/AppointmentBooking.h"
#include "registration/TFrmYs_Hzbrgh_gd.h"
#include "support/FindWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// Each window test seeds schedules counted from tomorrow, opens the booking window for a patient,
// clicks cells and buttons, and then checks the message boxes and the rows written. Answers to
// questions are queued before the click that raises them, because the click returns after the box
// has been handled. Other tests call the grid builder, the input check or the booking procedure
// directly, without the window.
class AppointmentBookingTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        // Tomorrow: a morning schedule of 3 places in two half hours and an afternoon one
        // of 2; the day after: one half hour with 1 place.
        addSchedule(10, DrZhang, 1, "08:00:00", "09:00:00", 20, 3);
        // The limits 20 and 15 and the places 3 and 2 differ on purpose, so that a test can tell
        // which of them a grid cell shows.
        addSchedule(11, DrZhang, 1, "14:00:00", "15:00:00", 15, 2, "0", Room2);
        addSchedule(12, DrZhang, 2, "08:00:00", "08:30:00", 5, 1);
        // Not bookable: Dr Li's, a stopped one, one without appointment places.
        addSchedule(13, DrLi, 1, "08:00:00", "09:00:00", 20, 3);
        // Schedules 14 and 15 have days 3 and 4 to themselves, so letting one of them through
        // would add a column to the grid.
        addSchedule(14, DrZhang, 3, "08:00:00", "09:00:00", 20, 3);
        admin().exec("UPDATE SF_YSGHHB SET TZBZ00 = '1' WHERE GHHBID = 14");
        // The limit is 20 as on schedule 10; the 0 places are what keep this one out.
        addSchedule(15, DrZhang, 4, "08:00:00", "09:00:00", 20, 0);
        tomorrow = ymd(1, admin());
    }
    void TearDown() override
    {
        // The parameter object and the cached settings outlive a test, so both are put back;
        // loading from null returns the cache to its defaults.
        SysParameter.reset();
        LoadCachedSettings(nullptr);
        QueueDb::TearDown();
    }
    // Stores a parameter and makes it take effect. The row comes first, then a fresh Tparameter
    // over the same session, then the cached settings; without the last step code that reads the
    // cache would still see the old value.
    void setParameter(const char* name, const char* value)
    {
        admin().exec({"INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (?, ?, '999')",
                     {QString::fromLatin1(name), QString::fromLatin1(value)}});
        SysParameter = std::make_unique<Tparameter>(admin(), QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
    }
    // Books another patient into a period directly, as another desk would.
    void booked(qint64 schedule, const QString& period, qint64 patient, const QString& day,
                const QString& state = QStringLiteral("0"))
    {
        // The number is the schedule's highest plus one, and COALESCE gives 1 to the first
        // booking. This writes the appointment row alone and leaves the schedule's booking counter
        // GHYYHS as it was.
        admin().exec({"INSERT INTO SF_YYBRB0 (YYID00, GHHBID, YYH000, BRID00, YYRQ00, YYSD00, YYZT00) VALUES "
                     "(nextval('SQ_SF_YYBRB0_YYID00'), ?, (SELECT COALESCE(max(YYH000), 0) + 1 FROM SF_YYBRB0 "
                     "WHERE GHHBID = ?), ?, ?, ?, ?)",
                     {schedule, schedule, patient, day, period, state}});
    }
    // Returns the window shown and with its grid loaded; the caller owns it. The patient is set
    // before ClearBRXX, and the grid is filled before any test clicks in it.
    std::unique_ptr<TFrmYs_Hzbrgh_gd> open(qint64 patient = FirstPatient)
    {
        auto frm = std::make_unique<TFrmYs_Hzbrgh_gd>(his);
        frm->SetPatientId(QString::number(patient));
        frm->ClearBRXX();
        EXPECT_TRUE(frm->LoadSlotGrid());
        frm->show();
        return frm;
    }
    // Row 0 is a day's header and each column is a day. visualItemRect gives viewport coordinates,
    // which is why the mouse event goes to the viewport and not to the table.
    static void click(TFrmYs_Hzbrgh_gd& frm, int row, int col)
    {
        QTableWidget* g = Find<QTableWidget>(&frm, "tsgrdHzxh");
        g->setCurrentCell(row, col);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(row, col)).center());
    }

    QString tomorrow;
};

TEST_F(AppointmentBookingTest, TheGridHasADayPerColumnAndItsSchedulesPeriodsApart)
{
    const SlotGrid g = BuildSlotGrid(LoadBookablePeriods(module.DBHis, DrZhang));
    // Days 1 and 2 remain. Days 3 and 4 hold just the stopped schedule and the one without places.
    ASSERT_EQ(g.columnCount(), 2);
    // The fuller day sets the height: header, two morning periods, an empty row and two afternoon
    // periods make 6.
    ASSERT_EQ(g.rowCount(), 6);
    const QString day1 = tomorrow.left(4) + '-' + tomorrow.mid(4, 2) + '-' + tomorrow.mid(6, 2);
    EXPECT_EQ(g.at(0, 0).text, day1 + QString("限35")) << "both schedules' limits";
    EXPECT_TRUE(g.headings[0].startsWith(QString("星期")));
    // Three places over two half hours do not divide evenly; the earlier period gets 2 and the
    // later one 1.
    EXPECT_EQ(g.at(1, 0).text, QString("08:00-08:30,2"));
    EXPECT_EQ(g.at(2, 0).text, QString("08:30-09:00,1"));
    // The mark belongs to the schedule, not the day: this row ends schedule 10 although schedule
    // 11 follows in the same column.
    EXPECT_TRUE(g.at(2, 0).last);
    EXPECT_FALSE(g.at(1, 0).last);
    EXPECT_EQ(g.at(3, 0).kind, SlotCell::Empty) << "one empty row between the day's schedules";
    EXPECT_EQ(g.at(4, 0).text, QString("14:00-14:30,1"));
    EXPECT_EQ(g.at(4, 0).room, QString("内科二诊室"));
    EXPECT_EQ(g.at(5, 0).text, QString("14:30-15:00,1"));
    EXPECT_TRUE(g.at(0, 1).text.endsWith(QString("限5")));
    EXPECT_EQ(g.at(1, 1).text, QString("08:00-08:30,1"));
    // The second day has one period, so the rest of its column is filled with empty cells.
    EXPECT_EQ(g.at(2, 1).kind, SlotCell::Empty);
}

TEST_F(AppointmentBookingTest, AFullPeriodIsRefusedAndTheFullLastPeriodBooksAnExtraPlace)
{
    // Two bookings fill the first half hour and the third fills the second, which leaves schedule
    // 10 with no place.
    booked(10, "08:00-08:30", 400010, tomorrow);
    booked(10, "08:00-08:30", 400011, tomorrow);
    booked(10, "08:30-09:00", 400012, tomorrow);
    auto frm = open();
    EXPECT_EQ(Find<QLabel>(frm.get(), "XMedit")->text(), QString("病人1"));
    EXPECT_EQ(Find<QLineEdit>(frm.get(), "DHEdit")->text(), QString("13900000001"));
    EXPECT_EQ(Find<QTableWidget>(frm.get(), "tsgrdHzxh")->item(1, 0)->text(), QString("08:00-08:30,0"));

    // This period is full and is not the schedule's last one, so no choice may remain behind the
    // warning.
    click(*frm, 1, 0);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("时段08:00-08:30没有剩余号了，请您重新选择!"));
    EXPECT_TRUE(Find<QLabel>(frm.get(), "LabYYSD")->text().isEmpty());
    EXPECT_TRUE(frm->Choice().ghhbid.isEmpty());

    click(*frm, 0, 0);  // a day header clears the choice
    EXPECT_TRUE(Find<QLabel>(frm.get(), "LabYYRQ")->text().isEmpty());

    // This period has no place left either, but as the last of its schedule it is accepted and
    // flagged as an extra booking.
    click(*frm, 2, 0);  // the last period of the full morning schedule
    EXPECT_TRUE(frm->Choice().extra);
    EXPECT_EQ(Find<QLabel>(frm.get(), "LabYYSD")->text(), QString("08:30-09:00"));
    EXPECT_EQ(Find<QLabel>(frm.get(), "LabYYKS")->text(), QString("内科"));
    EXPECT_EQ(Find<QLabel>(frm.get(), "LabYYZS")->text(), QString("内科一诊室"));
    // Queued before the click, since the confirm button asks its question while the click is being
    // handled.
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QPushButton>(frm.get(), "btnConfirm"), Qt::LeftButton);
    const auto asked = boxes.take();
    // Guards the indexing below when no question was asked.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QString("询问"));
    EXPECT_EQ(asked[0].text, QString("确定预约:") + frm->Choice().heading + Find<QLabel>(frm.get(), "LabYYRQ")->text() +
                                 QString("(08:30-09:00) ？"));
    EXPECT_EQ(frm->result(), int(QDialog::Accepted));

    auto q = admin().exec({"SELECT YYSD00, SFZJ00, YYJSSJ, YYRQ00, YYH000, YYZT00, BRDH00, ICKH00, KMH000, YYKSBH, "
                          "YYYGBH, CZBZ00, YYLB00 FROM SF_YYBRB0 WHERE BRID00 = ?",
                          {FirstPatient}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString("08:30-09:00"));
    EXPECT_EQ(q.value(1).toString(), "Y") << "PSFZJ00 \"Y\": an extra booking";
    // The start of the period with seconds added: 08:30-09:00 gives 08:30:00.
    EXPECT_EQ(q.value(2).toString(), "08:30:00");
    EXPECT_EQ(q.value(3).toString(), tomorrow);
    // booked() gave out the numbers 1 to 3 on this schedule, so the procedure continues with 4.
    EXPECT_EQ(q.value(4).toInt(), 4) << "the schedule's next appointment number";
    EXPECT_EQ(q.value(5).toString(), "0");
    EXPECT_EQ(q.value(6).toString(), QString("13900000001"));
    EXPECT_EQ(q.value(7).toString(), QString("1100001400001"));
    EXPECT_EQ(q.value(8).toString(), QString("1100001400001"));
    EXPECT_EQ(q.value(9).toInt(), Clinic);
    EXPECT_EQ(q.value(10).toInt(), DrZhang);
    EXPECT_EQ(q.value(11).toString(), "1");
    EXPECT_EQ(q.value(12).toString(), "1");
    // The counter is 1 although the schedule has four appointments, because the three direct
    // inserts did not touch it.
    EXPECT_EQ(admin().scalar("SELECT GHYYHS FROM SF_YSGHHB WHERE GHHBID = 10").toInt(), 1);
    EXPECT_FALSE(module.DBHis.inTransaction()) << "committed";
}

// The procedure itself refuses what the window lets through or another desk took first.
TEST_F(AppointmentBookingTest, TheProcedureRefusesWhatCannotBeBooked)
{
    TStoredProc sp = NewSP_YY_INSERT_SF_YYBRB0();
    // Calls the procedure the way the window does, but with a slot put together by hand, so that
    // requests the window would stop still arrive. The slot's date has dashes, hence the
    // conversion from the eight digits.
    auto book = [&](qint64 patient, qint64 schedule, const QString& period, bool extra, const QString& day) {
        BookingRequest r;
        r.patient = DbId(patient);
        r.name = QStringLiteral("病人");
        r.phone = QStringLiteral("1");
        r.slot.ghhbid = QString::number(schedule);
        r.slot.period = period;
        r.slot.date = day.left(4) + '-' + day.mid(4, 2) + '-' + day.mid(6, 2);
        r.slot.extra = extra;
        r.doctor = DrZhang;
        r.department = Clinic;
        return BookAppointment(module.DBHis, sp, r);
    };
    ASSERT_TRUE(book(400020, 10, "08:00-08:30", false, tomorrow));
    // The second request names another period, so the rule against double booking covers the whole
    // schedule.
    EXPECT_FALSE(book(400020, 10, "08:30-09:00", false, tomorrow));
    boxes.expectDetail(QStringLiteral("登记失败！该病人已预约该排班，不能重复预约！"));
    // Takes the second and last place of the first half hour.
    ASSERT_TRUE(book(400021, 10, "08:00-08:30", false, tomorrow));
    EXPECT_FALSE(book(400022, 10, "08:00-08:30", true, tomorrow)) << "full, and not the schedule's last period";
    const auto shown = boxes.expectDetail(QStringLiteral("登记失败！时段08:00-08:30没有剩余号了，请您重新选择!"));
    EXPECT_EQ(shown.caption, QString("错误"));
    ASSERT_TRUE(book(400023, 10, "08:30-09:00", false, tomorrow));
    // Place 1 of 1 in this period has just gone to 400023; without the extra flag being last does
    // not help.
    EXPECT_FALSE(book(400024, 10, "08:30-09:00", false, tomorrow)) << "full last period without PSFZJ00";
    boxes.expectDetail(QStringLiteral("登记失败！时段08:30-09:00没有剩余号了，请您重新选择!"));
    // With extra bookings barred, the same request gets its own message even though the extra flag
    // is set.
    admin().exec("UPDATE SF_YSGHHB SET SFJZJH = '1' WHERE GHHBID = 10");
    EXPECT_FALSE(book(400024, 10, "08:30-09:00", true, tomorrow));
    boxes.expectDetail(QStringLiteral("登记失败！该排班已禁止预约加号！"));
    // The bookings of 400020, 400021 and 400023 remain; the four refused calls left no row.
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM SF_YYBRB0").toInt(), 3);
    EXPECT_FALSE(module.DBHis.inTransaction());
}

TEST_F(AppointmentBookingTest, TheConfirmChecksInOrderAndAsksAboutMissedAppointments)
{
    // The limit equals the number of missed appointments seeded below, so the question already
    // comes when the limit is reached.
    setParameter("YY_SYCSTSCL", "2");
    // Earlier appointments (of Dr Li's): two never attended, one attended.
    booked(13, "08:00-08:30", FirstPatient, ymd(-10, admin()));
    // States 0 and 1 both count as missed once the day is past; state 3 on the next row is the
    // attended one. They sit on Dr Li's schedule so that the grid under test keeps its places.
    booked(13, "08:00-08:30", FirstPatient, ymd(-3, admin()), QStringLiteral("1"));
    booked(13, "08:00-08:30", FirstPatient, ymd(-2, admin()), QStringLiteral("3"));
    auto frm = open();
    // Neither phone nor period is present at the first confirm, and the phone warning coming alone
    // shows which check runs first.
    Find<QLineEdit>(frm.get(), "DHEdit")->clear();
    QTest::mouseClick(Find<QPushButton>(frm.get(), "btnConfirm"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("电话不能为空，请输入!"));
    Find<QLineEdit>(frm.get(), "DHEdit")->setText(QStringLiteral("13912345678"));
    QTest::mouseClick(Find<QPushButton>(frm.get(), "btnConfirm"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请选择预约时段!"));

    // The single half hour of schedule 12, on the day after tomorrow.
    click(*frm, 1, 1);
    boxes.answer(IMessageBoxes::No);
    QTest::mouseClick(Find<QPushButton>(frm.get(), "btnConfirm"), Qt::LeftButton);
    const auto q = boxes.expectOne(IMessageBoxes::Question, QStringLiteral("该病人爽约次数超过2次，是否继续预约？"));
    EXPECT_EQ(q.caption, QString("询问"));
    // Past appointments are left out by the date condition, so 0 means that answering No wrote
    // nothing.
    EXPECT_EQ(admin().scalar({"SELECT count(*) FROM SF_YYBRB0 WHERE YYRQ00 >= ?", {tomorrow}}).toInt(), 0);
    EXPECT_TRUE(frm->isVisible());

    // Two answers are needed: one for the missed appointments and one for the booking
    // confirmation.
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QPushButton>(frm.get(), "btnConfirm"), Qt::LeftButton);
    EXPECT_EQ(boxes.take().size(), 2u);
    // The number typed into the window is what gets stored, not the one it opened with.
    EXPECT_EQ(admin().scalar({"SELECT BRDH00 FROM SF_YYBRB0 WHERE YYRQ00 >= ?", {tomorrow}}).toString(),
              QString("13912345678"));
}

TEST_F(AppointmentBookingTest, AnIdNumberIsRequiredWhenTheParameterSaysSo)
{
    setParameter("YY_ZJBHSFBT", "Y");
    // The arguments are ID number, phone and period; the other two are filled in so that the
    // missing ID number is the one possible fault.
    EXPECT_EQ(CheckBookingInput("", "1", "08:00-08:30"), BookingInputFault::IdNumber);
    EXPECT_EQ(BookingInputFaultText(BookingInputFault::IdNumber), QString("证件编号不能为空，请输入!"));
    EXPECT_EQ(CheckBookingInput("350102", "1", "08:00-08:30"), BookingInputFault::None);
    // Dropping the parameter object is followed by reloading the cache, which is what lifts the
    // requirement again.
    SysParameter.reset();
    LoadCachedSettings(nullptr);
    EXPECT_EQ(CheckBookingInput("", "1", "08:00-08:30"), BookingInputFault::None);
}

TEST_F(AppointmentBookingTest, BarringExtraBookingsMarksTheLastPeriods)
{
    // No period has been chosen yet, so the button has no schedule to act on.
    auto frm = open();
    QTest::mouseClick(Find<QPushButton>(frm.get(), "btnJZYYJH"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请选择要禁止预约加号的记录!"));
    // The first period is clicked, yet the question names 08:00-09:00: the bar applies to the
    // schedule the period belongs to.
    click(*frm, 1, 0);
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QPushButton>(frm.get(), "btnJZYYJH"), Qt::LeftButton);
    const QString day = tomorrow.left(4) + '-' + tomorrow.mid(4, 2) + '-' + tomorrow.mid(6, 2);
    const auto asked = boxes.expectOne(IMessageBoxes::Question,
                                       QString("预约日期") + day + QString("(08:00-09:00)是否禁止最后时段预约加号？"));
    EXPECT_EQ(asked.caption, QString("提示"));
    EXPECT_EQ(admin().scalar("SELECT SFJZJH FROM SF_YSGHHB WHERE GHHBID = 10").toString(), "1");
    EXPECT_EQ(admin().scalar("SELECT SFJZJH FROM SF_YSGHHB WHERE GHHBID = 11").toString(), "0");
    // Row 2 is the last period of schedule 10; row 5, checked next, is the last of schedule 11 and
    // keeps its default background.
    EXPECT_EQ(Find<QTableWidget>(frm.get(), "tsgrdHzxh")->item(2, 0)->background().color(), QColor(191, 205, 219)) << "its last period";
    EXPECT_EQ(Find<QTableWidget>(frm.get(), "tsgrdHzxh")->item(5, 0)->background().style(), Qt::NoBrush) << "not the afternoon's";
    EXPECT_FALSE(module.DBHis.inTransaction());
}

TEST_F(AppointmentBookingTest, ADoctorWithNothingToBookIsToldSoAndNoWindowShows)
{
    // No schedule is seeded for this doctor, so the check happens before a window is run.
    Login().CurEmpNo = DrWang;
    EXPECT_EQ(TFrmYs_Hzbrgh_gd::Open(his, nullptr, QString::number(FirstPatient)), int(QDialog::Rejected));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "no window was run";
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("没有可预约号源！"));
}

using BookingFailureReasonTest = TestEnvironment;

TEST_F(BookingFailureReasonTest, TakesTheRaisedSentence)
{
    // The PostgreSQL form: the sentence lies between the ERROR: prefix with its spaces and the end
    // of that line, and the CONTEXT line is dropped.
    EXPECT_EQ(BookingFailureReason("ERROR:  该排班已禁止预约加号！\nCONTEXT:  PL/pgSQL function"),
              QString("该排班已禁止预约加号！"));
    EXPECT_EQ(BookingFailureReason("ORA-20001: 号已约满\nORA-06512: at line 5"), QString(" 号已约满\n")) << "the older form: after the code's ten characters, up to the next code";
}

}  // namespace
