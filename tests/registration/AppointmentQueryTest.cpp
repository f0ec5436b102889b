// The appointment query "门诊预约病人信息查询": the list by registration or appointment date
// with its filters, cancelling an appointment the employee booked at the desk, and
// changing one still only booked in "预约修改", driven as the desk does.
#include "QueueFixture.h"
#include "common/WsParams.h"
#include "core_ui/WindowRegistry.h"
#include "registration/AppointmentDesk.h"
#include "registration/AppointmentEditDialog.h"
#include "registration/AppointmentQueryWindow.h"
#include "widgets/GridFilter.h"
#include "widgets/InputEditBDE.h"
#include "registration/RegistrationWindows.h"
#include "registration/TFrmYs_Hzbrgh_gd.h"
#include "support/FindWidget.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QAbstractProxyModel>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// Drives the appointment query window as the desk does and checks the grid, the message boxes and
// the rows left in the database. A test first seeds a schedule with addSlotSchedule, then books
// slots of it with book, changes single columns by SQL to reach the state it needs, and opens the
// window with openQuery. Rows changed by SQL while the window is open are followed by a click on
// TbtnRefresh before they are used. Answers to questions and handlers for modal dialogs are queued
// in boxes and dialogs before the click that raises them; what was shown is checked afterwards.
class AppointmentQueryTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        // The tests compare exact lists and counts of taken slots, so slot rows from elsewhere
        // must not remain beside those addSlotSchedule inserts.
        admin().exec("DELETE FROM YS_HBHZXH");
        // openQuery opens the window by its registered name, so the registration has to come
        // first.
        RegisterRegistrationWindows();
        WsParams.YY_YYTQTS = 7;
    }
    // A schedule of the day offset with n free slots from 08:00, ten minutes apart.
    void addSlotSchedule(qint64 id, int daysFromToday, int n, int doctor = DrZhang)
    {
        // These hours are the ones the change dialog quotes when it refuses a time of 12:00.
        addSchedule(id, doctor, daysFromToday, "08:00:00", "11:30:00", n, n);
        // The 10 and the 1 agree with the slot rows inserted next: starts ten minutes apart,
        // numbers from 1.
        admin().exec({"UPDATE SF_YSGHHB SET PJZZSJ = 10, HZQSXH = 1 WHERE GHHBID = ?", {id}});
        // Slot g starts at 08:00 plus (g - 1) times ten minutes, so with n = 5 slot 1 starts at
        // 08:00 and slot 5 at 08:40. BRID00 is not set, and a slot without BRID00 is what the
        // tests count as free.
        admin().exec({"INSERT INTO YS_HBHZXH (GHHBID, HZXH00, YYBZ00, HZQSSJ) SELECT ?, g, '1', "
                     "to_char(time '08:00' + (g - 1) * interval '10 minutes', 'HH24:MI') FROM generate_series(1, ?) g",
                     {id, n}});
    }
    // Books slot no of the schedule for the patient through the desk's procedure, as
    // doctor 张 at the desk; returns the appointment id.
    qint64 book(qint64 schedule, int no, qint64 patient, int daysFromToday)
    {
        DeskAppointment d;
        // The id is drawn from the sequence before saving, so it can be returned without looking
        // the row up again.
        d.YYID00 = QString::number(admin().scalar("SELECT nextval('SQ_SF_YYBRB0_YYID00')").toLongLong());
        d.BRID00 = QString::number(patient);
        // Patient 400001 becomes 病人1 with the phone 13900000001: the number less 400000, padded to
        // four digits for the phone.
        d.BRXM00 = QStringLiteral("病人") + QString::number(patient - 400000);
        d.BRDH00 = QStringLiteral("1390000") + QString::number(patient - 400000).rightJustified(4, u'0');
        d.KMH000 = QString::number(patient);
        d.GHHBID = QString::number(schedule);
        // The date is not derived from the schedule: the caller has to pass the same day offset it
        // gave addSlotSchedule.
        d.YYRQ00 = ymd(daysFromToday, admin());
        d.YYH000 = QString::number(no);
        // The time is 08:00:00 whatever the slot number, so tell bookings apart by YYH000 and not
        // by YYJSSJ.
        d.YYJSSJ = QStringLiteral("08:00:00");
        // Category '1' with state '0' is a desk booking still open. The tests overwrite these by
        // SQL: category '0' is refused by cancelling and '2' by changing, while state '1' is
        // already with the doctor, '2' cancelled and '3' seen.
        d.YYLB00 = QStringLiteral("1");
        d.YYZT00 = QStringLiteral("0");
        d.CZBZ00 = QStringLiteral("1");
        TStoredProc sp = NewSP_SF_YYBRB0_INSERT();
        // EXPECT and not ASSERT, because gtest allows ASSERT only in functions returning void.
        // After a failed save the id is still returned, so look at this failure before those that
        // follow it.
        EXPECT_TRUE(SaveSlotAppointment(db, sp, d, DrZhang, Clinic));
        return d.YYID00.toLongLong();
    }
    // Reads one value as text without surrounding blanks. NULL comes back as an empty string, and
    // since || with a NULL operand yields NULL, one unset column in a joined SELECT empties the
    // whole result and fails the comparison.
    QString column(const char* sql, const QVariantList& values = {})
    {
        const QVariant v = admin().scalar({QString::fromUtf8(sql), values});
        return v.isNull() ? QString() : v.toString().trimmed();
    }
    // The window lives inside area, so the pointer is valid until area is replaced or the fixture
    // is destroyed. It is null if the name opens nothing or a window of another class. Pending
    // events are processed so that the window has settled before the first check.
    TFrmYY_YYXXCX* openQuery()
    {
        area = std::make_unique<QMdiArea>();
        area->resize(1400, 800);
        area->show();
        auto* w = qobject_cast<TFrmYY_YYXXCX*>(OpenMdiWindow(area.get(), QStringLiteral("frmYY_YYXXCX")));
        QCoreApplication::processEvents();
        return w;
    }
    // Takes the names from the window's own rows and not from the grid, so a lookup that narrows
    // the grid is seen through shownRows and not here.
    static QStringList names(const TFrmYY_YYXXCX* w)
    {
        QStringList n;
        for (const auto& r : w->Rows())
            n << r.value("BRXM00");
        return n;
    }
    // Puts the cursor on the row of an appointment, which the window's buttons then act on. The
    // position in Rows() is a row of the source model, so it has to be translated when the grid
    // shows a filtering proxy. Column 0 is the name column, which the lookup test relies on.
    static void selectRow(TFrmYY_YYXXCX* w, qint64 id)
    {
        auto* grid = Find<QTableView>(w, "DBGridEh1");
        for (int r = 0; r < int(w->Rows().size()); ++r)
            if (w->Rows()[size_t(r)].value("YYID00") == QString::number(id)) {
                QModelIndex i = grid->model()->index(r, 0);
                if (auto* proxy = qobject_cast<QAbstractProxyModel*>(grid->model()))
                    i = proxy->mapFromSource(proxy->sourceModel()->index(r, 0));
                // A row filtered out of the grid has no valid proxy index, so select before
                // narrowing the list or refresh first.
                grid->setCurrentIndex(i);
                return;
            }
        // This failure does not stop the test: the next click would act on whatever row was
        // current before.
        ADD_FAILURE() << "appointment " << id << " not listed";
    }
    // The text the grid shows in a cell.
    static QString cell(TFrmYY_YYXXCX* w, int row, int column)
    {
        // Reads the model the view shows, so after a lookup row 0 is the first row still shown,
        // not the first of Rows().
        const QAbstractItemModel* m = Find<QTableView>(w, "DBGridEh1")->model();
        return m->index(row, column).data().toString();
    }
    static int shownRows(TFrmYY_YYXXCX* w) { return Find<QTableView>(w, "DBGridEh1")->model()->rowCount(); }

    // Being a member of the derived class, it is destroyed before the members of QueueDb, and the
    // windows go with it.
    std::unique_ptr<QMdiArea> area;
};

// Three bookings, of which two miss the default filter by one condition each: 病人2 is cancelled and
// 病人3 was registered yesterday. That leaves 病人1.
TEST_F(AppointmentQueryTest, TheDefaultListHoldsTodaysRegistrationsStillBooked)
{
    addSlotSchedule(1, 2, 5);
    book(1, 1, 400001, 2);
    const qint64 cancelled = book(1, 2, 400002, 2);
    admin().exec({"UPDATE SF_YYBRB0 SET YYZT00 = '2' WHERE YYID00 = ?", {cancelled}});
    const qint64 earlier = book(1, 3, 400003, 2);
    // Only the registration date moves; the appointment stays two days ahead, so the search by
    // appointment date below finds it again.
    admin().exec({"UPDATE SF_YYBRB0 SET DJRQ00 = ? WHERE YYID00 = ?", {ymd(-1, admin()), earlier}});

    TFrmYY_YYXXCX* w = openQuery();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString("门诊预约病人信息查询"));
    EXPECT_EQ(names(w), QStringList{"病人1"});
    EXPECT_EQ(cell(w, 0, 12), QString("登记"));
    EXPECT_EQ(cell(w, 0, 13), QString("分诊台预约"));
    EXPECT_EQ(cell(w, 0, 7), QString("张医生"));

    // Every state, by appointment date, the dates entered the wrong way round.
    Find<QComboBox>(w, "ExpComZT")->setCurrentIndex(0);
    // All three appointments lie two days ahead, so by this date the registration of yesterday no
    // longer matters.
    Find<QRadioButton>(w, "rbAppointment")->setChecked(true);
    // From day 3 to day 1: taken literally the range is empty, so the three names show that the
    // window puts the dates in order.
    Find<QDateEdit>(w, "YYDateEditbegin")->setDate(QDate::fromString(ymd(3, admin()), "yyyyMMdd"));
    Find<QDateEdit>(w, "YYDateEditend")->setDate(QDate::fromString(ymd(1, admin()), "yyyyMMdd"));
    QTest::mouseClick(Find<QPushButton>(w, "TbtnRefresh"), Qt::LeftButton);
    EXPECT_EQ(names(w), (QStringList{"病人1", "病人2", "病人3"}));
    // The name is applied on top of the state and date criteria, which stay as they were set
    // above.
    Find<QLineEdit>(w, "XMedit")->setText(QStringLiteral("病人2"));
    QTest::mouseClick(Find<QPushButton>(w, "TbtnRefresh"), Qt::LeftButton);
    EXPECT_EQ(names(w), QStringList{"病人2"});
    EXPECT_EQ(cell(w, 0, 12), QString("取消"));
}

// Four bookings made by DrZhang; three are altered in one column each, so every refusal has a
// single cause, and the fourth stays cancellable.
TEST_F(AppointmentQueryTest, OnlyTheBookerCancelsADeskAppointmentAndItsSlotComesFree)
{
    addSlotSchedule(1, 1, 5);
    const qint64 mine = book(1, 1, 400001, 1);
    const qint64 seen = book(1, 2, 400002, 1);
    const qint64 other = book(1, 3, 400003, 1);
    const qint64 phone = book(1, 4, 400004, 1);
    admin().exec({"UPDATE SF_YYBRB0 SET YYZT00 = '3' WHERE YYID00 = ?", {seen}});
    // YYYGBH holds the employee who booked, and the refusal for this row depends on it.
    admin().exec({"UPDATE SF_YYBRB0 SET YYYGBH = ? WHERE YYID00 = ?", {DrLi, other}});
    admin().exec({"UPDATE SF_YYBRB0 SET YYLB00 = '0' WHERE YYID00 = ?", {phone}});

    TFrmYY_YYXXCX* w = openQuery();
    const struct {
        qint64 id;
        const char* refusal;
    } refused[] = {
        {seen, "该病人已经就诊，不能取消预约!"},
        {other, "该预约不是您预约的，您不能取消预约!"},
        {phone, "此处预约类别的预约不能在此处取消!"},
    };
    // Entry 0 lists every state; the default list would leave out the patient already seen, and
    // selectRow could not find the row.
    Find<QComboBox>(w, "ExpComZT")->setCurrentIndex(0);
    QTest::mouseClick(Find<QPushButton>(w, "TbtnRefresh"), Qt::LeftButton);
    for (const auto& c : refused) {
        selectRow(w, c.id);
        QTest::mouseClick(Find<QPushButton>(w, "TbtnCancel"), Qt::LeftButton);
        // The warning is the one box shown: a refused row does not get as far as the question.
        boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(c.refusal));
    }

    selectRow(w, mine);
    // The answer is queued first because the click does not return until the question has been
    // answered.
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QPushButton>(w, "TbtnCancel"), Qt::LeftButton);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QString("确认取消该预约？"));
    EXPECT_EQ(shown[0].caption, QString("信息提示"));
    EXPECT_EQ(shown[1].text, QString("取消成功！"));
    // State 2, cancelled by employee 2001 (DrZhang, who also booked it), today. The comparison
    // joins the text as the word true.
    EXPECT_EQ(column("SELECT YYZT00 || ' ' || QXRYBH || ' ' || (QXRQ00 = to_char(localtimestamp, 'YYYYMMDD')) "
                     "FROM SF_YYBRB0 WHERE YYID00 = ?",
                     {mine}),
              QString("2 2001 true"));
    // The slot row is kept and loses its patient; it is not deleted.
    EXPECT_EQ(column("SELECT count(*) FROM YS_HBHZXH WHERE GHHBID = 1 AND HZXH00 = 1 AND BRID00 IS NULL"), "1");
    // Four were booked and one cancelled, so the schedule's count is 3.
    EXPECT_EQ(column("SELECT GHYYHS FROM SF_YSGHHB WHERE GHHBID = 1"), "3");

    // Cancelled, it cannot be cancelled again.
    selectRow(w, mine);
    // There is no refresh in between, so the window has to take account of its own cancellation.
    QTest::mouseClick(Find<QPushButton>(w, "TbtnCancel"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该预约已经取消，不能再次取消!"));
}

// 查找 narrows the list by a condition on the column under the cursor, and what the window
// does next it does to the row under the cursor, not to the row of the same place in the
// whole list; a refresh lists every row again.
TEST_F(AppointmentQueryTest, TheLookupNarrowsTheListAndACancelTakesTheRowUnderTheCursor)
{
    addSlotSchedule(1, 1, 5);
    const qint64 first = book(1, 1, 400001, 1);
    book(1, 2, 400002, 1);
    const qint64 third = book(1, 3, 400003, 1);
    TFrmYY_YYXXCX* w = openQuery();
    // Row order matters in this test: 病人3 must be last, so that its place in the narrowed list
    // differs from its place in the whole one.
    QTest::mouseClick(Find<QPushButton>(w, "TbtnRefresh"), Qt::LeftButton);
    ASSERT_EQ(names(w), (QStringList{"病人1", "病人2", "病人3"}));
    ASSERT_EQ(shownRows(w), 3);

    selectRow(w, first);  // the cursor in the name column
    // The handler runs while the click on TbtnLookup is still in progress, so capturing locals by
    // reference is sound here.
    dialogs.expect("FrmLookFor_GridEh", [&](QWidget* d) {
        // If another dialog came up the cast gives null and the handler rejects it; the list then
        // stays whole and the row count below fails.
        auto* f = qobject_cast<TFrmLookFor_GridEh*>(d);
        if (!f)
            return int(QDialog::Rejected);
        // FormShow comes before the text is set, so that the form's own preparation cannot replace
        // what is entered.
        f->FormShow();
        Find<QLineEdit>(f, "EdtString")->setText(QStringLiteral("病人3"));
        f->BtnOKClick();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(Find<QPushButton>(w, "TbtnLookup"), Qt::LeftButton);
    ASSERT_EQ(shownRows(w), 1);
    EXPECT_EQ(cell(w, 0, 0), QString("病人3"));

    // Row 0 of the narrowed grid is 病人3, which is row 2 of Rows(). A window using the grid row
    // without mapping it would cancel 病人1.
    Find<QTableView>(w, "DBGridEh1")->setCurrentIndex(Find<QTableView>(w, "DBGridEh1")->model()->index(0, 0));
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QPushButton>(w, "TbtnCancel"), Qt::LeftButton);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, QString("取消成功！"));
    // Both rows are read: the third must be cancelled and the first untouched, since a success
    // message alone would not show which one was hit.
    EXPECT_EQ(column("SELECT YYZT00 FROM SF_YYBRB0 WHERE YYID00 = ?", {third}), "2");
    EXPECT_EQ(column("SELECT YYZT00 FROM SF_YYBRB0 WHERE YYID00 = ?", {first}), "0");

    // The cancelled row is outside the default state, so every state is chosen; otherwise the
    // refresh would list two rows.
    Find<QComboBox>(w, "ExpComZT")->setCurrentIndex(0);
    QTest::mouseClick(Find<QPushButton>(w, "TbtnRefresh"), Qt::LeftButton);
    EXPECT_EQ(shownRows(w), 3);
}

TEST_F(AppointmentQueryTest, AChangeMovesTheAppointmentToAnotherFreeSlotOfTheDoctor)
{
    addSlotSchedule(1, 1, 5);
    // Slots 2, 3 and 4 are taken and 1 and 5 stay free, with this appointment on 2.
    const qint64 id = book(1, 2, 400001, 1);
    book(1, 3, 400002, 1);
    const qint64 confirmed = book(1, 4, 400003, 1);
    admin().exec({"UPDATE SF_YYBRB0 SET YYZT00 = '1' WHERE YYID00 = ?", {confirmed}});

    TFrmYY_YYXXCX* w = openQuery();
    Find<QComboBox>(w, "ExpComZT")->setCurrentIndex(0);
    QTest::mouseClick(Find<QPushButton>(w, "TbtnRefresh"), Qt::LeftButton);
    selectRow(w, confirmed);
    QTest::mouseClick(Find<QPushButton>(w, "TbtnEdit"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该预约信息已经提交医生处，不能变更!"));

    selectRow(w, id);
    // The whole exchange with the modal dialog happens in this handler, including a refused save
    // and a second one that succeeds.
    dialogs.expect("FrmYYXG", [&](QWidget* d) {
        auto* e = static_cast<TFrmYYXG*>(d);
        EXPECT_EQ(e->windowTitle(), QString("预约修改"));
        EXPECT_EQ(Find<QLineEdit>(e, "XMedit")->text(), QString("病人1"));
        EXPECT_EQ(Find<TInputEditBDE>(e, "YYKSEdit")->text(), QString("内科"));
        EXPECT_EQ(Find<TInputEditBDE>(e, "YYYSEdit")->text(), QString("张医生"));
        EXPECT_EQ(Find<QLineEdit>(e, "GHLBEDIT")->text(), QString("普通门诊"));
        QStringList offered;
        for (int i = 0; i < Find<QComboBox>(e, "YYHCbox")->count(); ++i)
            offered << Find<QComboBox>(e, "YYHCbox")->itemText(i);
        EXPECT_EQ(offered, (QStringList{"2", "1", "5"})) << "its own slot first, then the free ones";
        // The taken numbers include the appointment's own slot 2, although the box above offers it
        // too.
        EXPECT_EQ(Find<QPlainTextEdit>(e, "bsSknMYYHY")->toPlainText(), QString("2、3、4"));
        EXPECT_FALSE(Find<QPushButton>(e, "ExitSpBtn")->isEnabled()) << "a change is left by saving or cancelling";

        // A time outside the schedule is refused and nothing is written.
        Find<QTimeEdit>(e, "JSSJDTP")->setTime(QTime(12, 0));
        // The refusal leaves the dialog open, so the same instance is corrected and saved below.
        QTest::mouseClick(Find<QPushButton>(e, "SaveSpBtn"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该医生的就诊时间段为：08:00:00-11:30:00,请重新输入时间！"));

        // 08:40 is the start of slot 5: 08:00 plus four times ten minutes.
        Find<QTimeEdit>(e, "JSSJDTP")->setTime(QTime(8, 40));
        // Index 2 of the offered "2", "1", "5" is slot 5.
        Find<QComboBox>(e, "YYHCbox")->setCurrentIndex(2);
        Find<QLineEdit>(e, "bzedit")->setText(QStringLiteral("改约"));
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QPushButton>(e, "SaveSpBtn"), Qt::LeftButton);
        // The question is the one box: unlike cancelling, a saved change is not followed by a
        // success message.
        EXPECT_EQ(boxes.expectOne(IMessageBoxes::Question, QStringLiteral("确认更改预约？")).caption, "信息提示");
        // Hands back the result the dialog set for itself when it saved.
        return e->result();
    });
    QTest::mouseClick(Find<QPushButton>(w, "TbtnEdit"), Qt::LeftButton);
    // Without this check a dialog that never opened would go unnoticed, and the expectations in
    // the handler with it.
    EXPECT_EQ(dialogs.pending(), 0u);
    // The state is still 0: a change keeps the appointment open and does not cancel and rebook it.
    EXPECT_EQ(column("SELECT YYH000 || ' ' || YYJSSJ || ' ' || YYZT00 || ' ' || BZ0000 FROM SF_YYBRB0 WHERE YYID00 = ?",
                     {id}),
              QString("5 08:40:00 0 改约"));
    EXPECT_EQ(column("SELECT string_agg(HZXH00::text, ',' ORDER BY HZXH00) FROM YS_HBHZXH "
                     "WHERE GHHBID = 1 AND BRID00 IS NOT NULL"),
              QString("3,4,5"))
        << "the old slot is free again";
    // Three appointments before and three after, so moving one must leave the count alone.
    EXPECT_EQ(column("SELECT GHYYHS FROM SF_YSGHHB WHERE GHHBID = 1"), "3");

    // A web appointment and one of yesterday cannot be changed.
    admin().exec({"UPDATE SF_YYBRB0 SET YYLB00 = '2' WHERE YYID00 = ?", {id}});
    QTest::mouseClick(Find<QPushButton>(w, "TbtnRefresh"), Qt::LeftButton);
    selectRow(w, id);
    QTest::mouseClick(Find<QPushButton>(w, "TbtnEdit"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("网络预约记录，不能修改!"));
    // The category is still '2' here, yet the message is the one about the date, so the date is
    // checked before the category. The row stays listed because the window still searches by
    // registration date.
    admin().exec({"UPDATE SF_YYBRB0 SET YYRQ00 = ? WHERE YYID00 = ?", {ymd(-1, admin()), id}});
    QTest::mouseClick(Find<QPushButton>(w, "TbtnRefresh"), Qt::LeftButton);
    selectRow(w, id);
    QTest::mouseClick(Find<QPushButton>(w, "TbtnEdit"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("不能修改今天以前的预约记录!"));
}

// The doctor books the patient in front of him through his own window; the desk then finds
// the booking in its default list (registered today, still booked) with its doctor and
// category, and changes it to another slot as it changes its own bookings.
TEST_F(AppointmentQueryTest, ADoctorsBookingIsListedAtTheDeskAndChangedThere)
{
    addSlotSchedule(1, 1, 5);
    {
        // The form is confined to this block, so it is gone before the desk's window opens.
        TFrmYs_Hzbrgh_gd frm(his);
        frm.SetPatientId(QString::number(FirstPatient));
        frm.ClearBRXX();
        ASSERT_TRUE(frm.LoadSlotGrid());
        frm.show();
        QTableWidget* g = Find<QTableWidget>(&frm, "tsgrdHzxh");
        // The half hour from 08:00 covers the slots at 08:00, 08:10 and 08:20, hence 3 free; those
        // at 08:30 and 08:40 belong to the next one.
        ASSERT_EQ(g->item(1, 0)->text(), QString("08:00-08:30,3"));
        g->setCurrentCell(1, 0);
        // Item views receive mouse events on their viewport, and the position has to be in
        // viewport coordinates, as visualItemRect gives it.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(1, 0)).center());
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QPushButton>(&frm, "btnConfirm"), Qt::LeftButton);
        ASSERT_EQ(boxes.take().size(), 1u) << "only the question 确定预约";
        ASSERT_EQ(frm.result(), int(QDialog::Accepted));
    }
    // The id is looked up by patient, which is unambiguous because this is the patient's one
    // booking here.
    const qint64 id = admin().scalar({"SELECT YYID00 FROM SF_YYBRB0 WHERE BRID00 = ?", {FirstPatient}}).toLongLong();
    // Choosing the half hour gave slot 1, its first free one. The pattern checks that the time is
    // stored as hh:mm:ss.
    EXPECT_EQ(column("SELECT YYH000 || ' ' || YYYSBH || ' ' || GHLB00 || ' ' || (DJRQ00 = to_char(localtimestamp, "
                     "'YYYYMMDD')) || ' ' || (DJSJ00 ~ '^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$') FROM SF_YYBRB0 WHERE YYID00 = ?",
                     {id}),
              QString("1 2001 1 true true"))
        << "the whole row: its slot, the schedule's doctor and category, registered now";

    TFrmYY_YYXXCX* w = openQuery();
    ASSERT_EQ(names(w), QStringList{"病人1"}) << "the default list: registered today, still booked";
    EXPECT_EQ(w->Rows()[0].value("YYYSXM"), QString("张医生"));
    EXPECT_EQ(w->Rows()[0].value("GHLBMC"), QString("普通门诊"));
    EXPECT_EQ(w->Rows()[0].value("DJRQ00"), ymd(0, admin()));

    selectRow(w, id);
    dialogs.expect("FrmYYXG", [&](QWidget* d) {
        auto* e = static_cast<TFrmYYXG*>(d);
        EXPECT_EQ(Find<TInputEditBDE>(e, "YYYSEdit")->text(), QString("张医生"));
        EXPECT_EQ(Find<QLineEdit>(e, "GHLBEDIT")->text(), QString("普通门诊"));
        auto* numbers = Find<QComboBox>(e, "YYHCbox");
        // findText gives -1 if slot 4 is not offered; the check below reports that without ending
        // the handler.
        const int four = numbers->findText(QStringLiteral("4"));
        EXPECT_EQ(numbers->itemText(0), QString("1")) << "its own slot first";
        EXPECT_GE(four, 0);
        numbers->setCurrentIndex(four);
        // 08:30 is the start of slot 4: 08:00 plus three times ten minutes.
        Find<QTimeEdit>(e, "JSSJDTP")->setTime(QTime(8, 30));
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QPushButton>(e, "SaveSpBtn"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Question, QStringLiteral("确认更改预约？"));
        return e->result();
    });
    QTest::mouseClick(Find<QPushButton>(w, "TbtnEdit"), Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
    // Slot and time have changed, while the doctor 2001 and category 1 from the doctor's booking
    // are kept.
    EXPECT_EQ(column("SELECT YYH000 || ' ' || YYJSSJ || ' ' || YYZT00 || ' ' || YYYSBH || ' ' || GHLB00 "
                     "FROM SF_YYBRB0 WHERE YYID00 = ?",
                     {id}),
              QString("4 08:30:00 0 2001 1"));
    EXPECT_EQ(column("SELECT string_agg(HZXH00::text, ',' ORDER BY HZXH00) FROM YS_HBHZXH "
                     "WHERE GHHBID = 1 AND BRID00 IS NOT NULL"),
              QString("4"))
        << "the doctor's slot is free again";
}

}  // namespace
