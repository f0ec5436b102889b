// The consulting room of the login and today's session limits: the room choice
// "窗口设置", the room state "窗口状态设置" and "修改当前应诊单元限号数", driven through
// their dialogs, with the rooms and schedule rows of this executable's database.
#include "QueueFixture.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "registration/ConsultingRooms.h"
#include "registration/RegistrationWindows.h"
#include "registration/TFrmCKSZ.h"
#include "registration/TFrmCKZTSZ.h"
#include "registration/TfrmYs_Xgdrxhs.h"
#include "support/FindWidget.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ConcurrentChange.h"
#include "support/TestMainFrame.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// The room of the login lives in the shared Login() record, the room states in BM_CKBM00, and the
// main window's panel shows the held room. A change of room has to keep these three in step, so
// most tests look at each of them. In both places 0 is working, 1 paused and 2 stopped; 3 in the
// login means that no room is held.
class ConsultingRoomsTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        // Both rooms start stopped and bound to no machine, so a test sees a working or a
        // machine's own room where it has made one itself.
        admin().exec("UPDATE BM_CKBM00 SET ZT0000 = '2', JQBH00 = NULL WHERE BMBH00 = 201");
        Login().MachineNo = QStringLiteral("0");
        holdRoom(QString(), QString(), QStringLiteral("3"));
    }
    void TearDown() override
    {
        // The trigger has to go first: while it stands, the reset of the rooms on the next line
        // would be refused too, and the failure would spread to later tests.
        admin().exec("DROP TRIGGER IF EXISTS test_refuse_room ON BM_CKBM00");
        admin().exec("UPDATE BM_CKBM00 SET ZT0000 = '0', JQBH00 = NULL WHERE BMBH00 = 201");
        holdRoom(QString(), QString(), QStringLiteral("3"));
        QueueDb::TearDown();
    }
    // Changes the login alone. A test that needs the held room to be working in the database as
    // well has to update BM_CKBM00 itself.
    static void holdRoom(const QString& no, const QString& name, const QString& state)
    {
        Login().CurRoomNo = no;
        Login().CurRoomName = name;
        Login().CurRoomState = state;
    }
    QString roomState(qint64 room)
    {
        return admin().scalar({"SELECT ZT0000 FROM BM_CKBM00 WHERE CKBH00 = ?", {room}}).toString();
    }
    // Every update of the room fails, as a database error would.
    void refuseUpdatesOf(qint64 room)
    {
        admin().exec("CREATE OR REPLACE FUNCTION test_refuse_room() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$ BEGIN RAISE EXCEPTION '诊室正在维护'; END $$");
        // A CREATE TRIGGER statement takes no bound values, so the room number is put into the
        // text; it is an integer. The WHEN clause limits the refusal to this room, and updates of
        // the other one still succeed.
        admin().exec(QStringLiteral("CREATE TRIGGER test_refuse_room BEFORE UPDATE ON BM_CKBM00 FOR EACH ROW "
                                    "WHEN (OLD.CKBH00 = %1) EXECUTE FUNCTION test_refuse_room()")
                         .arg(room));
    }
    // The room dialog shown, the room of that name chosen and "确定" pressed; the result.
    int chooseRoom(const QString& name)
    {
        // The dialog is shown and not executed, so the test keeps control after the click. A
        // dialog that refuses stays open with its initial result, which is why the tests compare
        // with Accepted. Each call builds a new dialog, which reads the rooms as they are then.
        TFrmCKSZ frm(his);
        frm.show();
        const int i = Find<QComboBox>(&frm, "EpCmbBoxCK")->findText(name);
        // findText gives -1 for a name that is not listed. Going on would then choose no room,
        // which is a valid choice with another outcome, so the name is reported here.
        EXPECT_GE(i, 0) << name.toStdString();
        Find<QComboBox>(&frm, "EpCmbBoxCK")->setCurrentIndex(i);
        QTest::mouseClick(Find<QPushButton>(&frm, "BtnOK"), Qt::LeftButton);
        return frm.result();
    }

    // A radio button is clicked on its circle, as a user does.
    static void clickRadio(QAbstractButton* b)
    {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }

    ScriptedMessageBoxes boxes;
    // The main window's room panel, as the room windows write it.
    TestMainFrame frame;
    // The texts written to the room panel in order: the last one is what it shows now, and an
    // empty list means that it was left alone.
    QStringList panel() const { return frame.writesTo(MainPanel::Room); }
};

TEST_F(ConsultingRoomsTest, TheRoomsOfThisMachineComeFirstThenByStateAndTheHeldOneIsChosen)
{
    // The second room is bound to machine 7 and the login runs on machine 7, so this room has to
    // lead the list although the first one is held. Order and preselection are thus checked
    // independently.
    admin().exec("UPDATE BM_CKBM00 SET JQBH00 = 7 WHERE CKBH00 = 20102");
    Login().MachineNo = QStringLiteral("7");
    holdRoom(QString::number(Room1), QStringLiteral("内科一诊室"), QStringLiteral("2"));
    TFrmCKSZ frm(his);
    frm.show();
    ASSERT_EQ(Find<QComboBox>(&frm, "EpCmbBoxCK")->count(), 2) << "only the consulting rooms (FLAG00 \"4\") of the department";
    EXPECT_EQ(Find<QComboBox>(&frm, "EpCmbBoxCK")->itemText(0), QString("内科二诊室"));
    EXPECT_EQ(Find<QComboBox>(&frm, "EpCmbBoxCK")->itemData(0).toString(), QString::number(Room2));
    EXPECT_EQ(Find<QComboBox>(&frm, "EpCmbBoxCK")->currentText(), QString("内科一诊室")) << "the held room is preselected";
}

// The switch is two updates, the old room from 0 to 2 and the new one from 2 to 0. Login and panel
// have to follow them, and no transaction may stay open.
TEST_F(ConsultingRoomsTest, SwitchingFromRoomAToRoomBStopsAAndShowsBWorking)
{
    admin().exec("UPDATE BM_CKBM00 SET ZT0000 = '0' WHERE CKBH00 = 20101");
    holdRoom(QString::number(Room1), QStringLiteral("内科一诊室"), QStringLiteral("0"));

    EXPECT_EQ(chooseRoom(QStringLiteral("内科二诊室")), QDialog::Accepted);

    EXPECT_EQ(roomState(Room1), "2");
    EXPECT_EQ(roomState(Room2), "0");
    EXPECT_EQ(Login().CurRoomNo, QString::number(Room2));
    EXPECT_EQ(Login().CurRoomName, QString("内科二诊室"));
    EXPECT_EQ(Login().CurRoomState, QString("0"));
    ASSERT_FALSE(panel().isEmpty());
    EXPECT_EQ(panel().last(), QString("内科二诊室(工作中)"));
    EXPECT_FALSE(module.DBHis.inTransaction());
}

TEST_F(ConsultingRoomsTest, ChoosingTheHeldRoomKeepsItWorkingAndAsksNothing)
{
    holdRoom(QString::number(Room1), QStringLiteral("内科一诊室"), QStringLiteral("0"));
    // The room is working already, which for any other room would bring the question. It has to be
    // recognised as the login's own.
    admin().exec("UPDATE BM_CKBM00 SET ZT0000 = '0' WHERE CKBH00 = 20101");
    EXPECT_EQ(chooseRoom(QStringLiteral("内科一诊室")), QDialog::Accepted);
    EXPECT_EQ(roomState(Room1), "0");
    EXPECT_EQ(panel().last(), QString("内科一诊室(工作中)"));
}

// Both rooms are working, so the second one counts as possibly in use elsewhere. After No, login,
// panel and rooms have to be as before; the same choice with Yes then carries out the full switch.
TEST_F(ConsultingRoomsTest, ARoomAnotherMachineKeepsWorkingIsTakenOnlyAfterTheQuestion)
{
    holdRoom(QString::number(Room1), QStringLiteral("内科一诊室"), QStringLiteral("0"));
    admin().exec("UPDATE BM_CKBM00 SET ZT0000 = '0' WHERE CKBH00 IN (20101, 20102)");

    boxes.answer(IMessageBoxes::No);
    EXPECT_NE(chooseRoom(QStringLiteral("内科二诊室")), QDialog::Accepted) << "No keeps the dialog open";
    const auto asked = boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请确认\"内科二诊室\"已退出工作！"));
    EXPECT_EQ(asked.caption, QString("内科二诊室可能还在工作中！"));
    EXPECT_EQ(Login().CurRoomNo, QString::number(Room1));
    EXPECT_EQ(Login().CurRoomState, QString("0"));
    EXPECT_TRUE(panel().isEmpty()) << "the panel keeps the held room";
    EXPECT_EQ(roomState(Room1), "0");

    boxes.answer(IMessageBoxes::Yes);
    EXPECT_EQ(chooseRoom(QStringLiteral("内科二诊室")), QDialog::Accepted);
    boxes.take();
    EXPECT_EQ(roomState(Room1), "2");
    EXPECT_EQ(roomState(Room2), "0");
}

// A room that was free when the dialog read it, but that another workstation takes while
// this one switches, is not taken over silently: the doctor is asked as for a room found
// working, and No leaves both rooms as they are.
TEST_F(ConsultingRoomsTest, ARoomTakenMeanwhileIsAskedForBeforeItIsTakenOver)
{
    holdRoom(QString::number(Room1), QStringLiteral("内科一诊室"), QStringLiteral("0"));
    admin().exec("UPDATE BM_CKBM00 SET ZT0000 = '0' WHERE CKBH00 = 20101");
    ASSERT_NE(roomState(Room2), "0");
    // The other workstation's update is begun but not yet finished when the dialog reads the
    // rooms, so the second room still looks free. The switch then has to wait for the locked row
    // and, once it goes on, look at the state again instead of relying on what the list showed.
    TConcurrentChange other(QStringLiteral("room_other"));
    other.Begin([](DbSession& s) { s.exec({"UPDATE BM_CKBM00 SET ZT0000 = '0' WHERE CKBH00 = ?", {Room2}}); });
    // The answer is queued in advance because the question comes up inside Run.
    boxes.answer(IMessageBoxes::No);
    int result = 0;
    EXPECT_TRUE(other.Run([&] { result = chooseRoom(QStringLiteral("内科二诊室")); })) << "the switch waited for the other";
    EXPECT_NE(result, QDialog::Accepted);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请确认\"内科二诊室\"已退出工作！"));
    EXPECT_EQ(Login().CurRoomNo, QString::number(Room1));
    EXPECT_EQ(roomState(Room1), "0");
    EXPECT_EQ(roomState(Room2), "0") << "the other workstation's room";
    EXPECT_FALSE(module.DBHis.inTransaction());
}

TEST_F(ConsultingRoomsTest, AFailedSwitchIsReportedAndKeepsTheHeldRoomEverywhere)
{
    admin().exec("UPDATE BM_CKBM00 SET ZT0000 = '0' WHERE CKBH00 = 20101");
    holdRoom(QString::number(Room1), QStringLiteral("内科一诊室"), QStringLiteral("0"));
    // The old room is the one that refuses, so setting the new room to 0 is possible by itself.
    // Finding it at 2 afterwards proves that both updates share one transaction.
    refuseUpdatesOf(Room1);  // the old room cannot be stopped: neither change may stay

    EXPECT_NE(chooseRoom(QStringLiteral("内科二诊室")), QDialog::Accepted);

    const auto shown = boxes.expectDetail(QStringLiteral("诊室正在维护"));
    EXPECT_EQ(shown.caption, QString("窗口设置"));
    EXPECT_EQ(Login().CurRoomNo, QString::number(Room1));
    EXPECT_EQ(Login().CurRoomName, QString("内科一诊室"));
    EXPECT_EQ(Login().CurRoomState, QString("0"));
    EXPECT_TRUE(panel().isEmpty());
    EXPECT_EQ(roomState(Room1), "0");
    EXPECT_EQ(roomState(Room2), "2") << "the new room's change went back with the failure";
    EXPECT_FALSE(module.DBHis.inTransaction());
}

TEST_F(ConsultingRoomsTest, NoRoomChosenReleasesTheRoomOfTheLogin)
{
    holdRoom(QString::number(Room1), QStringLiteral("内科一诊室"), QStringLiteral("0"));
    TFrmCKSZ frm(his);
    frm.show();
    // Index -1 is the state of no selection. OK accepts it as giving up the room: the number is
    // emptied, the login's state becomes 3 and the panel is written with an empty text.
    Find<QComboBox>(&frm, "EpCmbBoxCK")->setCurrentIndex(-1);
    QTest::mouseClick(Find<QPushButton>(&frm, "BtnOK"), Qt::LeftButton);
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_TRUE(Login().CurRoomNo.isEmpty());
    EXPECT_EQ(Login().CurRoomState, QString("3"));
    EXPECT_EQ(panel().last(), QString());
}

// The first dialog moves the room from 0 to 1 with success. The second tries 2 against the
// refusing trigger and has to leave 1 in the database and in the login. Each dialog has its own
// block, so the first is gone before the second reads the state.
TEST_F(ConsultingRoomsTest, TheStateDialogSetsTheHeldRoomsStateOrKeepsItOnFailure)
{
    admin().exec("UPDATE BM_CKBM00 SET ZT0000 = '0' WHERE CKBH00 = 20101");
    holdRoom(QString::number(Room1), QStringLiteral("内科一诊室"), QStringLiteral("0"));
    {
        TFrmCKZTSZ frm(his);
        frm.show();
        EXPECT_EQ(frm.SelectedState(), 0) << "the held room's state is chosen";
        clickRadio(Find<QRadioButton>(&frm, "RadioState1"));
        QTest::mouseClick(Find<QPushButton>(&frm, "BtnOK"), Qt::LeftButton);
        EXPECT_EQ(frm.result(), QDialog::Accepted);
    }
    EXPECT_EQ(roomState(Room1), "1");
    EXPECT_EQ(Login().CurRoomState, QString("1"));
    EXPECT_EQ(panel().last(), QString("内科一诊室(暂停工作)"));

    refuseUpdatesOf(Room1);
    // The panel already holds the text of the first change; without clearing, the check for no
    // write below would fail.
    frame.writes.clear();
    {
        TFrmCKZTSZ frm(his);
        frm.show();
        clickRadio(Find<QRadioButton>(&frm, "RadioState2"));
        QTest::mouseClick(Find<QPushButton>(&frm, "BtnOK"), Qt::LeftButton);
        EXPECT_NE(frm.result(), QDialog::Accepted);
    }
    EXPECT_EQ(boxes.expectDetail(QStringLiteral("诊室正在维护")).caption, QString("窗口状态设置"));
    EXPECT_EQ(Login().CurRoomState, QString("1")) << "the login keeps the state the database has";
    EXPECT_TRUE(panel().isEmpty());
    EXPECT_EQ(roomState(Room1), "1");
}

TEST_F(ConsultingRoomsTest, WithoutAHeldRoomTheStateDialogChoosesNothingAndSetsNothing)
{
    TFrmCKZTSZ frm(his);
    frm.show();
    // -1 means that no radio button is chosen, as the login's state 3 matches none of them. OK
    // then closes without a message, whereas a chosen state without a room brings the warning and
    // changes nothing.
    EXPECT_EQ(frm.SelectedState(), -1);
    QTest::mouseClick(Find<QPushButton>(&frm, "BtnOK"), Qt::LeftButton);
    EXPECT_EQ(frm.result(), QDialog::Accepted) << "nothing chosen, nothing to do";

    TFrmCKZTSZ again(his);
    again.show();
    clickRadio(Find<QRadioButton>(&again, "RadioState0"));
    QTest::mouseClick(Find<QPushButton>(&again, "BtnOK"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("本机没有选择诊室，请先进行诊室切换！"));
    EXPECT_EQ(Login().CurRoomState, QString("3"));
    EXPECT_TRUE(panel().isEmpty());
}

TEST_F(ConsultingRoomsTest, TheMainWindowsCommandsFindTheDialogsByName)
{
    // Entries registered earlier in the same process could hide a missing one, so the registry is
    // emptied first. It is emptied again at the end, to leave nothing behind for other tests.
    ClearWindowRegistry();
    RegisterRegistrationWindows();
    for (const char* name : {"FrmCKSZ", "FrmCKZTSZ", "frmYs_Xgdrxhs", "frmYs_Brhzcl", "frmYs_Brhzcl_NEW", "frmYs_Xxclq"}) {
        // Windows are registered under their class name, which is the object name with a T in
        // front. No parent is given, so the unique_ptr is the sole owner.
        std::unique_ptr<QWidget> w(CreateRegisteredWindow(QStringLiteral("T") + QLatin1String(name), nullptr));
        ASSERT_TRUE(w) << name;
        EXPECT_EQ(w->objectName().compare(QLatin1String(name), Qt::CaseInsensitive), 0) << name;
    }
    ClearWindowRegistry();
}

// ---- the session limit -------------------------------------------------------------------------

struct LimitCase {
    const char* name;
    const char* limit;   // typed
    const char* end;     // typed end time
    const char* refusal; // "" when saved
};

// Each case starts from a stored limit of 30 and end 11:30:00. Equal values pass, 35 with 12:00:00
// passes, and each refused case breaks one rule alone: 29 is below 30, the limit is empty, or
// 11:00:00 lies before the stored end.
const LimitCase kLimits[] = {
    {"the same limit is not below", "30", "11:30:00", ""},
    {"a higher limit and a later end", "35", "12:00:00", ""},
    {"one below", "29", "11:30:00", "限号数不能小于原限号数，不能保存"},
    {"no limit", "", "11:30:00", "没有设定限号数，不能保存"},
    {"an earlier end", "30", "11:00:00", "只能往后延长就诊时间，不能保存"},
};

class ScheduleLimitTest : public ConsultingRoomsTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ScheduleLimitTest, TheDialogChecksInOrderAndWritesWhatWasTyped)
{
    const LimitCase& c = GetParam();
    addSchedule(71, DrZhang, 0, "08:00:00", "11:30:00", 30);
    TfrmYs_Xgdrxhs frm(his);
    frm.show();
    ASSERT_NE(frm.ShownRow(), nullptr);
    EXPECT_EQ(Find<QLineEdit>(&frm, "EditYzdyXhs")->text(), QString("30"));
    EXPECT_EQ(Find<QLineEdit>(&frm, "Editghlbmc")->text(), QString("普通门诊"));
    Find<QLineEdit>(&frm, "EditYzdyXhs")->selectAll();
    // The field is emptied explicitly because typing an empty text does nothing: in the case
    // without a limit the old 30 would otherwise remain and be saved.
    QTest::keyClick(Find<QLineEdit>(&frm, "EditYzdyXhs"), Qt::Key_Backspace);
    QTest::keyClicks(Find<QLineEdit>(&frm, "EditYzdyXhs"), QString::fromLatin1(c.limit));
    Find<QTimeEdit>(&frm, "EditYzjssj")->setTime(QTime::fromString(QString::fromLatin1(c.end), QStringLiteral("HH:mm:ss")));
    Find<QCheckBox>(&frm, "CheckBox1")->setChecked(true);
    QTest::mouseClick(Find<QPushButton>(&frm, "BtnOK"), Qt::LeftButton);

    const QVariant limit = admin().scalar("SELECT GHXHS0 FROM SF_YSGHHB WHERE GHHBID = 71");
    const QString end = admin().scalar("SELECT GHJSSJ FROM SF_YSGHHB WHERE GHHBID = 71").toString();
    // Looks at the first character: an empty refusal text means that the save is expected to
    // succeed.
    if (*c.refusal) {
        boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(c.refusal));
        EXPECT_NE(frm.result(), QDialog::Accepted);
        // Both columns are checked after a refusal, since a valid end time must not be written
        // when the limit is refused, or the other way round.
        EXPECT_EQ(limit.toInt(), 30);
        EXPECT_EQ(end, "11:30:00");
    } else {
        boxes.expectOne(IMessageBoxes::Information, QStringLiteral("限号数/就诊结束时间修改成功！"));
        EXPECT_EQ(frm.result(), QDialog::Accepted);
        EXPECT_EQ(limit.toString(), QString::fromLatin1(c.limit));
        EXPECT_EQ(end, QString::fromLatin1(c.end));
        EXPECT_EQ(admin().scalar("SELECT SFZJGH FROM SF_YSGHHB WHERE GHHBID = 71").toString(), "1");
    }
    EXPECT_FALSE(module.DBHis.inTransaction());
}

// A generated test name may not contain blanks, as the names in the table do, so the cases are
// called case0 to case4.
INSTANTIATE_TEST_SUITE_P(Limits, ScheduleLimitTest, ::testing::ValuesIn(kLimits),
                         [](const ::testing::TestParamInfo<LimitCase>& i) { return "case" + std::to_string(i.index); });

// Two desks change one schedule row: the second save finds the row no longer as its dialog
// showed it, writes nothing, says so and shows what is stored now.
TEST_F(ConsultingRoomsTest, ALimitAnotherDeskChangedMeanwhileIsNotOverwritten)
{
    addSchedule(76, DrZhang, 0, "00:00:00", "23:59:59", 30);
    // This dialog has to read the row before the colleague saves: it then holds 30 as the old
    // limit while the table holds 45.
    TfrmYs_Xgdrxhs mine(his);
    mine.show();
    ASSERT_EQ(Find<QLineEdit>(&mine, "EditYzdyXhs")->text(), QString("30"));
    {
        TfrmYs_Xgdrxhs colleagues(his);
        colleagues.show();
        Find<QLineEdit>(&colleagues, "EditYzdyXhs")->selectAll();
        QTest::keyClicks(Find<QLineEdit>(&colleagues, "EditYzdyXhs"), QStringLiteral("45"));
        QTest::mouseClick(Find<QPushButton>(&colleagues, "BtnOK"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Information, QStringLiteral("限号数/就诊结束时间修改成功！"));
    }
    Find<QLineEdit>(&mine, "EditYzdyXhs")->selectAll();
    QTest::keyClicks(Find<QLineEdit>(&mine, "EditYzdyXhs"), QStringLiteral("40"));
    // 40 is above the 30 this dialog knows, so its check of the limit has no objection; the save
    // has to compare the stored row with the one shown. Without that, 40 would replace the
    // colleague's 45.
    QTest::mouseClick(Find<QPushButton>(&mine, "BtnOK"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该应诊单元已被其他工作站修改，请核对后重新保存！"));
    EXPECT_NE(mine.result(), QDialog::Accepted);
    EXPECT_EQ(admin().scalar("SELECT GHXHS0 FROM SF_YSGHHB WHERE GHHBID = 76").toInt(), 45) << "the colleague's change stays";
    EXPECT_EQ(Find<QLineEdit>(&mine, "EditYzdyXhs")->text(), QString("45")) << "the stored limit is shown again";
    EXPECT_FALSE(module.DBHis.inTransaction());
    // Saved again on what is shown now, it goes through.
    Find<QLineEdit>(&mine, "EditYzdyXhs")->selectAll();
    // The dialog now holds the reloaded row, so 50 is measured against 45 and the row counts as
    // unchanged.
    QTest::keyClicks(Find<QLineEdit>(&mine, "EditYzdyXhs"), QStringLiteral("50"));
    QTest::mouseClick(Find<QPushButton>(&mine, "BtnOK"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("限号数/就诊结束时间修改成功！"));
    EXPECT_EQ(admin().scalar("SELECT GHXHS0 FROM SF_YSGHHB WHERE GHHBID = 76").toInt(), 50);
}

TEST_F(ConsultingRoomsTest, ADoctorWithoutAScheduleTodayIsToldSoAndCannotSave)
{
    addSchedule(72, DrZhang, 1, "08:00:00", "11:30:00", 30);  // tomorrow's only
    TfrmYs_Xgdrxhs frm(his);
    frm.show();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("医生今日没有排班，不能设定限号数！"));
    EXPECT_EQ(Find<QComboBox>(&frm, "ECombosjd")->count(), 0);
    // The missing schedule has been announced but the dialog stays usable, so the save needs its
    // own check. A limit is typed to make sure that the refusal is about the schedule and not
    // about an empty field.
    QTest::keyClicks(Find<QLineEdit>(&frm, "EditYzdyXhs"), QStringLiteral("40"));
    QTest::mouseClick(Find<QPushButton>(&frm, "BtnOK"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("今日没有为医生排班，不能修改排班信息"));
}

// The two rows differ in limit, end time and TZBZ00. Going to the afternoon row and back shows
// that each change of the start time fills the fields anew and that CheckBox2 is also cleared, not
// just set.
TEST_F(ConsultingRoomsTest, AnotherScheduleRowOfTheDayShowsItsOwnValues)
{
    addSchedule(73, DrZhang, 0, "08:00:00", "11:30:00", 30);
    addSchedule(74, DrZhang, 0, "14:00:00", "17:30:00", 20);
    admin().exec("UPDATE SF_YSGHHB SET TZBZ00 = '1' WHERE GHHBID = 74");
    TfrmYs_Xgdrxhs frm(his);
    frm.show();
    ASSERT_EQ(Find<QComboBox>(&frm, "ECombosjd")->count(), 2);
    Find<QComboBox>(&frm, "ECombosjd")->setCurrentIndex(Find<QComboBox>(&frm, "ECombosjd")->findText(QStringLiteral("14:00:00")));
    EXPECT_EQ(Find<QLineEdit>(&frm, "EditYzdyXhs")->text(), QString("20"));
    EXPECT_EQ(Find<QTimeEdit>(&frm, "EditYzjssj")->time().toString(QStringLiteral("HH:mm:ss")), QString("17:30:00"));
    EXPECT_TRUE(Find<QCheckBox>(&frm, "CheckBox2")->isChecked());
    Find<QComboBox>(&frm, "ECombosjd")->setCurrentIndex(Find<QComboBox>(&frm, "ECombosjd")->findText(QStringLiteral("08:00:00")));
    EXPECT_EQ(Find<QLineEdit>(&frm, "EditYzdyXhs")->text(), QString("30"));
    EXPECT_FALSE(Find<QCheckBox>(&frm, "CheckBox2")->isChecked());
}

TEST_F(ConsultingRoomsTest, TypedValuesReachTheDatabaseOnlyBound)
{
    addSchedule(75, DrZhang, 0, "08:00:00", "11:30:00", 30);
    // The row is dereferenced without a check because it was added on the line before.
    const ScheduleLimitRow row = *LoadTodaysScheduleRow(module.DBHis, QStringLiteral("75"));
    // A time that is no time is refused before any statement; a limit that is no number too.
    EXPECT_EQ(SaveScheduleLimit(module.DBHis, &row, {QStringLiteral("31"), QStringLiteral("12:00:00',GHXHS0=0--")},
                                QStringLiteral("t")),
              LimitSave::Refused);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("只能往后延长就诊时间，不能保存"));
    EXPECT_EQ(SaveScheduleLimit(module.DBHis, &row, {QStringLiteral("31 or 1=1"), QStringLiteral("12:00:00")},
                                QStringLiteral("t")),
              LimitSave::Refused);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("没有设定限号数，不能保存"));
    // 31 was offered twice, so a 30 here shows that neither call wrote its valid half.
    EXPECT_EQ(admin().scalar("SELECT GHXHS0 FROM SF_YSGHHB WHERE GHHBID = 75").toInt(), 30);
}

}  // namespace
