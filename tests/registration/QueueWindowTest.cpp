// The waiting-queue windows "候诊病人处理" driven as the doctor drives them: the personal
// queue TfrmYs_Brhzcl and the department queue TfrmYs_Brhzcl_NEW offscreen on this
// executable's database, with the card reader, the registration window and the outside
// links answered by the test.
#include "QueueFixture.h"
#include "login/ProgramSettings.h"
#include "registration/QueueOperations.h"
#include "common/EncounterState.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/WindowRegistry.h"
#include "registration/RegistrationSave.h"
#include "registration/RegistrationSessions.h"
#include "registration/TfrmYs_Brhzcl.h"
#include "registration/TfrmYs_Hzbrgh.h"
#include "support/FindWidget.h"
#include "record/DiagnosisGrids.h"
#include "record/DiagnosisLists.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/WindowMnemonics.h"
#include <QComboBox>
#include <QTest>
#include "support/ManualTicks.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/RoundTripTrace.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QUrlQuery>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace queuetest;

// Opens a real queue window on the test database and replaces what lies outside it: card reader,
// timer ticks, modal dialogs, web links and outside programs. Login(), Program(), WsParams and the
// handlers are shared by the whole executable, so SetUp gives them known values and TearDown
// clears or restores what a test may have changed. Parameters a window needs at opening have to be
// set before open().
class QueueWindowTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        ResetWsParams();
        Login().ViewOnlyDoctor = false;
        Program().DBHospitalID = QStringLiteral("A");
        // The department window calls through this room and refuses to call when the number is
        // empty, as one test checks by clearing it.
        Login().CurRoomNo = QString::number(Room1);
        Login().CurRoomName = QStringLiteral("内科一诊室");
        Login().CurRoomState = QStringLiteral("0");
        // Installed before any window opens, so that the tests advance the blinking with fire()
        // and need not wait for real time.
        ticks = std::make_unique<ManualTicks>();
        // cardPatient is read at the moment of the click, so a test can change the card while the
        // window is open. For patient 5 the reader gives card number C5, patient 5 and face number
        // F5; with nothing set it reports that no card was read.
        previousReader = SetQueueCardReader([this](QString& cardNo, QString& patient, QString& face) {
            if (cardPatient.isEmpty())
                return false;
            cardNo = QStringLiteral("C") + cardPatient;
            patient = cardPatient;
            face = QStringLiteral("F") + cardPatient;
            return true;
        });
    }
    void TearDown() override
    {
        // The window goes first, while the ticks, the card reader, the handlers and the database
        // it works with are still there.
        window.reset();
        ticks.reset();
        // The installed reader captures this fixture, so it must not outlive the test.
        SetQueueCardReader(previousReader);
        SetModalHandler({});
        SetWebAddressOpener({});
        SetOutsideProgramStarter({});
        UnregisterWindowClass(QStringLiteral("TfrmYs_Hzbrgh"));
        ResetWsParams();
        Login().CurRoomNo.clear();
        Program().DBHospitalID.clear();
        QueueDb::TearDown();
    }

    // Assigning the new window destroys the one opened before, so references from an earlier
    // open() are dead afterwards. autoCallNextPatient is handed to the constructor and has no
    // effect on a window already open.
    TfrmYs_Brhzcl& open(QueueWindowKind kind = QueueWindowKind::Personal)
    {
        if (kind == QueueWindowKind::Personal)
            window = std::make_unique<TfrmYs_Brhzcl>(SessionsOf(module), nullptr, autoCallNextPatient);
        else
            window = std::make_unique<TfrmYs_Brhzcl_NEW>(SessionsOf(module), nullptr, autoCallNextPatient);
        window->show();
        // Keyboard focus needs an active window, which nobody activates by hand offscreen; the
        // focus checks and key presses rely on this.
        QApplication::setActiveWindow(window.get());
        return *window;
    }
    // Belongs to the current window: call it only after open(), and take it again after another
    // open().
    QueueDesk& desk() { return window->Desk(); }
    // The next window is opened by the end of an encounter for the next patient.
    bool autoCallNextPatient = false;
    // The registration numbers of the waiting list in its order.
    QStringList waitingNumbers()
    {
        // Taken from the desk's list, not from the view, so tests that care about the screen check
        // the view's model separately.
        QStringList n;
        for (const QueueEntry& e : desk().waiting)
            n << e.GHH000;
        return n;
    }
    // A queue row of one list dropped on a row of the waiting list (-1: below the rows).
    void drop(QTableView* from, int row, int onto)
    {
        QTableView* to = Find<QueueListView>(window.get(), "LstvwHzdl");
        // mimeData() returns a new object that belongs to the caller. The events below only borrow
        // it, so it has to live until both are handled.
        std::unique_ptr<QMimeData> mime(from->model()->mimeData({from->model()->index(row, 0)}));
        ASSERT_TRUE(mime);
        // A row is hit at the centre of its second column. For -1 the point is 2 pixels above the
        // bottom of the viewport, which is below the rows only while they do not fill the list.
        const QPoint at = onto >= 0 ? to->visualRect(to->model()->index(onto, 1)).center()
                                    : QPoint(5, to->viewport()->height() - 2);
        // Enter and drop are sent straight to the viewport, so the view's own handlers run without
        // QDrag::exec, which would block in its own loop until a mouse release.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(to->viewport(), &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(to->viewport(), &dropped);
    }

    ScriptedMessageBoxes boxes;
    std::unique_ptr<ManualTicks> ticks;
    std::unique_ptr<TfrmYs_Brhzcl> window;
    // Empty means that no card lies in the reader.
    QString cardPatient;
    QueueCardReader previousReader;
};

// The boxes one click showed, in order, as kind and text.
std::vector<std::pair<int, std::string>> shownBoxes(ScriptedMessageBoxes& boxes)
{
    // As pairs of kind and std::string, one comparison covers number, order, kind and text of the
    // boxes, and Google Test can print the difference.
    std::vector<std::pair<int, std::string>> r;
    for (const auto& b : boxes.take())
        r.emplace_back(b.kind, b.text.toStdString());
    return r;
}

TEST_F(QueueWindowTest, EnterAcceptsTheFirstPatientAndLeavesTheAcceptToTheEncounter)
{
    WsParams.YS_HSGHXZHZXH = true;
    addEntry(11, "0", DrZhang, "0", 2, 0, FirstPatient);
    addEntry(12, "4", DrZhang, "0", 1, 1, FirstPatient + 1);
    // Gives only this entry a schedule, so that the schedule id seen after the accept can have
    // come from no other row.
    admin().exec("UPDATE SF_HZBR00 SET YSPBID = 30 WHERE ID0000 = 12");
    TfrmYs_Brhzcl& w = open();

    EXPECT_EQ(w.windowTitle(), QString("候诊病人处理"));
    EXPECT_EQ(waitingNumbers(), QStringList({"12", "11"})) << "the called patient first";
    EXPECT_TRUE(desk().ChosenScheduleId.isEmpty()) << "nothing chosen before an accept";
    EXPECT_EQ(Find<QLabel>(&w, "PanelWaitingCount")->text(), QString("2"));
    ASSERT_EQ(Find<QueueListView>(&w, "LstvwHzdl")->currentIndex().row(), 0) << "the first patient called, waiting or taken";
    EXPECT_TRUE(Find<QueueListView>(&w, "LstvwHzdl")->hasFocus());

    // Enter on the list must act as an accept of the chosen row, without the button being pressed.
    QTest::keyClick(Find<QueueListView>(&w, "LstvwHzdl"), Qt::Key_Return);

    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenGhh(), QString("12"));
    EXPECT_EQ(desk().ChosenScheduleId, QString("30"));
    EXPECT_TRUE(module.DBHis.inTransaction()) << "the accept waits for the encounter's commit";
    EXPECT_EQ(entry(12, "HZZT00"), "4") << "other workstations do not see it yet";
    module.DBHis.rollback();
    EXPECT_EQ(entry(12, "HZZT00"), "4") << "a rollback returns the patient to the queue";
}

// A refused accept reads the list again at once: the patient another workstation took or
// finished meanwhile is no longer offered, without 刷新.
TEST_F(QueueWindowTest, AcceptWithoutAnEntryAsksForOneAndARefusedStepReadsTheListAgain)
{
    TfrmYs_Brhzcl& w = open();
    // No entry has been added yet, so the button finds nobody chosen and must ask for a patient
    // without closing the window.
    QTest::mouseClick(Find<QPushButton>(&w, "BtnYz"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请选择候诊队列里的病人后再应诊"));
    EXPECT_NE(w.result(), QDialog::Accepted);

    struct Case {
        const char* meanwhile;  // what another workstation did to the entry
        const char* refusal;
    } cases[] = {
        {"UPDATE SF_HZBR00 SET HZZT00 = '3' WHERE ID0000 = 13", "该病人已处于诊结状态，不能应诊！"},
        {"UPDATE SF_HZBR00 SET HZZT00 = '1', JZYS00 = 2002 WHERE ID0000 = 13", "该病人已经在其他医生处就诊,请选择其他病人！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // Both cases use the same window. The first ends with only 14 listed, so the rows are
        // built again and the refresh below brings the list back to 13, 14.
        admin().exec("DELETE FROM SF_HZBR00 WHERE ID0000 IN (13, 14)");
        addEntry(13, "0", DrZhang, "0", 1);
        addEntry(14, "0", DrZhang, "0", 2, 0, FirstPatient + 1);
        QTest::mouseClick(Find<QPushButton>(&w, "BtnRefresh"), Qt::LeftButton);
        ASSERT_EQ(waitingNumbers(), QStringList({"13", "14"}));
        desk().SetSelected(0);
        // The change comes after the refresh and the selection: the window still shows 13 as
        // waiting, so it is the step on the database that has to notice and refuse.
        admin().exec(c.meanwhile);
        QTest::mouseClick(Find<QPushButton>(&w, "BtnYz"), Qt::LeftButton);
        const auto shown = boxes.expectDetail(QString::fromUtf8(c.refusal));
        EXPECT_EQ(shown.caption, QString("候诊病人处理"));
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_FALSE(module.DBHis.inTransaction()) << "rolled back";
        EXPECT_EQ(waitingNumbers(), QStringList({"14"})) << "the list is read again at once";
        EXPECT_EQ(Find<QueueListView>(&w, "LstvwHzdl")->model()->rowCount(), 1) << "and shows it";
    }
}

struct AutoCallCase {
    const char* name;
    std::vector<const char*> states;  // in the order of the list
    bool atVisitEnd;                  // the end of an encounter opened the queue
    int called;                       // index newly called, -1 none
};

// A call at opening needs three things together: the window was opened by the end of a visit,
// nobody is in state 4 and somebody is waiting. With states 1, 0, 2 the call goes to index 1, past
// the taken patient and ahead of the passed one.
const AutoCallCase kAutoCalls[] = {
    {"skips the taken patient and calls the first waiting", {"1", "0", "0"}, true, 1},
    {"a patient already called: nobody else", {"4", "0"}, true, -1},
    {"passed patients wait behind the others", {"1", "0", "2"}, true, 1},
    {"opened by the button: no automatic call", {"0", "0"}, false, -1},
    {"nobody waiting", {}, true, -1},
};

class AutoCallTest : public QueueWindowTest, public ::testing::WithParamInterface<AutoCallCase> {};

TEST_P(AutoCallTest, AtShowTheFirstWaitingPatientIsCalledUnlessOneIsCalled)
{
    const AutoCallCase& c = GetParam();
    // Both switches are set before open(), because the automatic call happens while the window is
    // being opened.
    WsParams.YS_zdjz00 = true;
    autoCallNextPatient = c.atVisitEnd;
    // Entry i gets id 31 + i, place i + 1 and a patient of its own. Waiting ones start with 0
    // calls and the others with 1, so a count of "1" on the entry newly called shows exactly one
    // call.
    for (size_t i = 0; i < c.states.size(); ++i)
        addEntry(31 + static_cast<qint64>(i), QString::fromLatin1(c.states[i]), DrZhang, "0", static_cast<int>(i) + 1,
                 QString::fromLatin1(c.states[i]) == QLatin1String("0") ? 0 : 1, FirstPatient + static_cast<qint64>(i));
    open();
    for (size_t i = 0; i < c.states.size(); ++i) {
        const qint64 id = 31 + static_cast<qint64>(i);
        const bool called = static_cast<int>(i) == c.called;
        if (called) {
            EXPECT_EQ(entry(id, "HZZT00"), "4") << "entry " << i;
            EXPECT_EQ(entry(id, "JHCS00"), "1");
        } else {
            // The other entries must keep their state, which also catches a second patient called
            // by the same opening.
            EXPECT_EQ(entry(id, "HZZT00"), QString::fromLatin1(c.states[i])) << "entry " << i;
        }
    }
    // Nobody commits for the automatic call, so it must have ended its own transaction.
    EXPECT_FALSE(module.DBHis.inTransaction());
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoCallTest, ::testing::ValuesIn(kAutoCalls),
                         [](const ::testing::TestParamInfo<AutoCallCase>& i) { return "case" + std::to_string(i.index); });

TEST_F(QueueWindowTest, ThreeCallsAreACallARecallAndThenTheNotice)
{
    addEntry(41, "0", DrZhang, "0", 1);
    addEntry(42, "0", DrZhang, "0", 2, 0, FirstPatient + 1);
    TfrmYs_Brhzcl& w = open();
    // The first waiting patient is chosen at opening; the clicks below rely on it, as the test
    // selects nobody itself.
    ASSERT_EQ(desk().SelectedEntry()->GHH000, QString("41"));

    QTest::mouseClick(Find<QPushButton>(&w, "BtnJz"), Qt::LeftButton);
    EXPECT_EQ(entry(41, "HZZT00"), "4");
    EXPECT_EQ(entry(41, "JHCS00"), "1");
    ASSERT_NE(desk().SelectedEntry(), nullptr);
    EXPECT_EQ(desk().SelectedEntry()->GHH000, QString("41")) << "the list is read again, the same place chosen";

    // The patient is in state 4 now, so the same button sets the recall flag and the call count
    // stays at 1. With the flag already set, the third click shows only the notice.
    QTest::mouseClick(Find<QPushButton>(&w, "BtnJz"), Qt::LeftButton);
    EXPECT_EQ(entry(41, "BJBZ00"), "1") << "a recall";
    EXPECT_EQ(entry(41, "JHCS00"), "1");

    QTest::mouseClick(Find<QPushButton>(&w, "BtnJz"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("已经处于补叫状态!"));
    // Repeated clicks must stay with the chosen patient and not go on to the next one.
    EXPECT_EQ(entry(42, "HZZT00"), "0");
    EXPECT_FALSE(module.DBHis.inTransaction());
}

TEST_F(QueueWindowTest, PassFinishAndContinueMoveTheEntryAndCallTheNext)
{
    // The window is opened here without the visit-end flag, so the parameter shows its effect only
    // after a step: passing 51 leads to the call of 52.
    WsParams.YS_zdjz00 = true;
    WsParams.YS_HZJMSFXSDK = false;
    addEntry(51, "4", DrZhang, "0", 1, 1);
    addEntry(52, "0", DrZhang, "0", 2, 0, FirstPatient + 1);
    TfrmYs_Brhzcl& w = open();
    desk().SetSelected(0);

    QTest::mouseClick(Find<QPushButton>(&w, "BtnCz"), Qt::LeftButton);
    EXPECT_EQ(entry(51, "HZZT00"), "2");
    EXPECT_EQ(entry(52, "HZZT00"), "4") << "the automatic call took the next one";

    // The list was read again after the pass: 52 is called now and stands first, ahead of the
    // passed 51, so row 0 is no longer the patient chosen before.
    desk().SetSelected(0);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnZJ"), Qt::LeftButton);
    EXPECT_EQ(entry(52, "HZZT00"), "3");

    Find<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1);
    EXPECT_TRUE(Find<QRadioButton>(&w, "RadioFinished")->isChecked());
    // Only 52 is finished; the passed 51 does not count among the finished patients.
    ASSERT_EQ(desk().seen.size(), 1u);
    EXPECT_FALSE(Find<QPushButton>(&w, "BtnJz")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&w, "BtnZJ")->isEnabled());
    // For a finished patient this button continues the visit: state 3 goes back to 0, and the
    // window returns to the waiting page with him chosen. He is not called, although the automatic
    // call is switched on.
    QTest::mouseClick(Find<QPushButton>(&w, "BtnXz"), Qt::LeftButton);
    EXPECT_EQ(entry(52, "HZZT00"), "0") << "waits again";
    EXPECT_EQ(Find<QTabWidget>(&w, "PageControl1")->currentIndex(), 0) << "back to the waiting page";
    ASSERT_NE(desk().SelectedEntry(), nullptr);
    EXPECT_EQ(desk().SelectedEntry()->GHH000, QString("52"));
}

TEST_F(QueueWindowTest, APatientPutAsideIsTakenBackFromTheSeenPage)
{
    addEntry(55, "1", DrZhang, "0", 1, 1);
    TfrmYs_Brhzcl& w = open();
    desk().SetSelected(0);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnDD"), Qt::LeftButton);
    EXPECT_EQ(entry(55, "HZZT00"), "6");

    Find<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1);
    // Clicked 6 pixels from the left edge at half height, where the round indicator is. A radio
    // button reacts only on its indicator and text, and the middle of a wide one can lie beyond
    // both.
    QTest::mouseClick(Find<QRadioButton>(&w, "RadioAside"), Qt::LeftButton, {}, QPoint(6, Find<QRadioButton>(&w, "RadioAside")->height() / 2));
    ASSERT_EQ(desk().seen.size(), 1u);
    // For a patient put aside the same button accepts, where for a finished one it continues. The
    // window closes with him chosen.
    QTest::mouseClick(Find<QPushButton>(&w, "BtnXz"), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenGhh(), QString("55"));
    // entry() looks from outside the accepting session, so "1" here means a committed accept,
    // unlike the one from the waiting page.
    EXPECT_EQ(entry(55, "HZZT00"), "1") << "taken back and committed";
}

// Where the workstation lets the doctor accept from the seen page (YS_YZBRZJJZ "Y"), a
// finished patient is accepted again, the accept left to the encounter as from the
// waiting page; without that parameter the seen page offers no accept.
TEST_F(QueueWindowTest, AFinishedPatientIsAcceptedFromTheSeenPageWhereTheWorkstationAllowsIt)
{
    addEntry(56, "3", DrZhang, "0", 1, 1);
    TfrmYs_Brhzcl& w = open();
    Find<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1);
    ASSERT_EQ(desk().seen.size(), 1u);
    EXPECT_FALSE(Find<QPushButton>(&w, "BtnYz")->isEnabled());
    // Enter must respect the same rule as the disabled button: no accept, and no message either.
    QTest::keyClick(Find<QueueListView>(&w, "DBGridEh1"), Qt::Key_Return);
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.pending(), 0u);
    w.reject();

    WsParams.YS_YZBRZJJZ = true;
    // The first window is destroyed here and w must not be used any more. The new one is opened
    // with the parameter already set.
    TfrmYs_Brhzcl& again = open();
    Find<QTabWidget>(&again, "PageControl1")->setCurrentIndex(1);
    ASSERT_TRUE(Find<QPushButton>(&again, "BtnYz")->isEnabled());
    QTest::keyClick(Find<QueueListView>(&again, "DBGridEh1"), Qt::Key_Return);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(again.ChosenGhh(), QString("56"));
    // Read in the accepting session, which sees the open change as "1:" and the doctor's number;
    // the check after it looks from outside and still finds "3".
    EXPECT_EQ(module.DBHis.scalar("SELECT HZZT00 || ':' || JZYS00 FROM SF_HZBR00 WHERE ID0000 = 56").toString(),
              QString("1:%1").arg(DrZhang));
    EXPECT_EQ(entry(56, "HZZT00"), "3") << "the accept waits for the encounter's commit";
    module.DBHis.rollback();
    EXPECT_EQ(entry(56, "HZZT00"), "3");
}

// The appointment desk's card (YS_HZJMTSCL "Y") that finds its patient among the finished
// ones accepts him at once.
TEST_F(QueueWindowTest, InAppointmentModeTheCardAcceptsAFinishedPatientAtOnce)
{
    WsParams.YS_HZJMTSCL = true;
    addEntry(57, "3", DrZhang, "0", 1, 1, FirstPatient + 1);
    TfrmYs_Brhzcl& w = open();
    // Shown by hand, so the test does not depend on the window having found a card reader.
    Find<QPushButton>(&w, "BtnDkFind")->show();
    cardPatient = QString::number(FirstPatient + 1);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnDkFind"), Qt::LeftButton);
    EXPECT_EQ(boxes.pending(), 0u);
    // Without YS_HZJMTSCL the same card only switches to the seen page and selects the patient, as
    // the card search test below shows.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenGhh(), QString("57"));
    EXPECT_EQ(module.DBHis.scalar("SELECT HZZT00 FROM SF_HZBR00 WHERE ID0000 = 57").toString(), QString("1"));
    module.DBHis.rollback();
}

TEST_F(QueueWindowTest, AWalkInPatientWithACardIsRegisteredIntoTheQueue)
{
    // The schedule covers the whole day, so the registration works at whatever hour the test runs.
    addSchedule(30, DrZhang, 0, "00:00:00", "23:59:59", 30);
    // A bare dialog is enough here: the modal handler below fills in the draft that the doctor
    // would have completed in the real window.
    RegisterWindowClass(QStringLiteral("TfrmYs_Hzbrgh"), [](QWidget* parent) {
        auto* d = new QDialog(parent);
        d->setObjectName(QStringLiteral("frmYs_Hzbrgh"));
        return d;
    });
    QString opened;
    SetModalHandler([&](QWidget* w) {
        opened = ModalDialogName(w);
        DeskRegistrationDraft& walkIn = desk().Desk;
        walkIn.DeskGhxx.GHLB00 = QStringLiteral("1");
        walkIn.DeskGhxx.SFCZ00 = QStringLiteral("0");
        walkIn.DeskGhxx.FeeTotal = Money::fromUnits(55000);
        // Nothing is left to collect, so the patient's balance cannot stop the registration; the
        // refusal test sets an amount here and gets the shortage warning.
        walkIn.DeskGhxx.FeeToCollect = Money();
        walkIn.DeskGhxx.HZLBMC = QStringLiteral("普通");
        walkIn.DeskGhlbName = QStringLiteral("普通门诊");
        return int(QDialog::Accepted);
    });
    TfrmYs_Brhzcl& w = open();
    cardPatient = QString::number(FirstPatient + 4);

    // Queued before the click, because the question comes up and must be answered while the click
    // is still being handled.
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnAdd"), Qt::LeftButton);

    const std::vector<std::pair<int, std::string>> registered{{IMessageBoxes::Question, "是否要为病人挂号候诊？"},
                                                              {IMessageBoxes::Information, "挂号候诊成功！"}};
    EXPECT_EQ(shownBoxes(boxes), registered);
    EXPECT_EQ(opened, QString("frmYs_Hzbrgh"));
    EXPECT_EQ(Find<QLineEdit>(&w, "EdtKh")->text(), QStringLiteral("F") + cardPatient);
    // The registration number is made during the save, so the test takes it from the draft and
    // then looks for it in the list.
    const QString ghh = desk().Desk.DeskGhxx.GHH000;
    ASSERT_FALSE(ghh.isEmpty());
    EXPECT_TRUE(waitingNumbers().contains(ghh)) << "the entry is listed";
    ASSERT_NE(desk().SelectedEntry(), nullptr);
    EXPECT_EQ(desk().SelectedEntry()->GHH000, ghh);
    EXPECT_EQ(desk().SelectedEntry()->XM0000, QString("病人5"));
    EXPECT_FALSE(module.DBHis.inTransaction());
}

// The walk-in registration window of the queue: the doctor types the complaint and a
// western diagnosis and confirms; the queue registers the patient and the complaint and
// the diagnosis end under the registration's visit.
TEST_F(QueueWindowTest, TheWalkInWindowWritesTheComplaintAndDiagnosesForTheNewVisit)
{
    addSchedule(30, DrZhang, 0, "00:00:00", "23:59:59", 30);
    // A category whose fee is nothing, so the patient's empty account does not matter.
    admin().exec("DELETE FROM SF_GHLBFY WHERE LBBH00 = 1");
    admin().exec("INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000) VALUES (1, 9001, '挂号费', 0, 1)");
    WsParams.YS_SRZDYZD = QStringLiteral("Y");  // a letter in the name column stays free text
    // Here the real registration window is built, so its own saving of complaint and diagnosis is
    // exercised, not a draft filled by the test.
    RegisterWindowClass(QStringLiteral("TfrmYs_Hzbrgh"),
                        [](QWidget* parent) { return new TfrmYs_Hzbrgh(WorkingSession(), parent); });
    QString feeLine, category;
    // Runs in place of the modal loop, so the handler itself must show the window, process events,
    // type, confirm and return the result.
    SetModalHandler([&](QWidget* dialog) {
        auto* gh = qobject_cast<TfrmYs_Hzbrgh*>(dialog);
        // EXPECT with a return, not ASSERT: the ASSERT macros return without a value, which does
        // not compile in a lambda that returns int.
        EXPECT_NE(gh, nullptr);
        if (!gh)
            return int(QDialog::Rejected);
        gh->show();
        QApplication::setActiveWindow(gh);
        QCoreApplication::processEvents();
        // Copied while the dialog is open; the checks come after the click, when the dialog need
        // not exist any more.
        feeLine = Find<QLabel>(gh, "Label3")->text();
        category = Find<QComboBox>(gh, "CmbGHLB")->currentText();
        QTest::keyClicks(Find<QLineEdit>(gh, "REdtZs"), QStringLiteral("walkin cough"));
        CachedRowsModel& west = gh->Diagnoses().Western();
        DictGrid* grid = Find<DiagnosisGrids>(gh, "Grids")->WesternGrid();
        grid->setFocus();
        grid->GoTo(0, west.columnOf(QStringLiteral("ZDMC00")));
        QCoreApplication::processEvents();
        // The first letter opens the cell's editor and goes into it. The focus then lies on that
        // line edit, which takes the remaining "hwalk", so the stored name is "ghwalk".
        QTest::keyClick(grid, 'g');
        QCoreApplication::processEvents();
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_NE(cell, nullptr);
        if (cell) {
            QTest::keyClicks(cell, QStringLiteral("hwalk"));
            // Return ends the editing, so that the name is in the rows before the confirm button
            // saves them.
            QTest::keyClick(cell, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        QTest::mouseClick(Find<QPushButton>(gh, "BtnConfirm"), Qt::LeftButton);
        return gh->result();
    });
    TfrmYs_Brhzcl& w = open();
    cardPatient = QString::number(FirstPatient + 4);
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnAdd"), Qt::LeftButton);

    const std::vector<std::pair<int, std::string>> registered{{IMessageBoxes::Question, "是否要为病人挂号候诊？"},
                                                              {IMessageBoxes::Information, "挂号候诊成功！"}};
    EXPECT_EQ(shownBoxes(boxes), registered);
    EXPECT_TRUE(feeLine.startsWith(QStringLiteral("挂号费用:"))) << feeLine.toStdString();
    EXPECT_FALSE(category.isEmpty());
    // The visit id comes from the saved registration, read through another session, and is then
    // compared with the one kept in the draft.
    const qint64 ghid = admin().scalar("SELECT GHID00 FROM SF_BRXXB0 WHERE BRID00 = " + QString::number(FirstPatient + 4))
                            .toLongLong();
    ASSERT_GT(ghid, 0);
    EXPECT_EQ(desk().Desk.DeskGhxx.GHID00.toDb().toLongLong(), ghid);
    // string_agg joins all diagnoses of the visit, so a second or doubled row would show up as a
    // comma list and fail the comparison.
    EXPECT_EQ(admin().scalar("SELECT string_agg(ZDMC00, ',') FROM YS_BRZDXX WHERE GHID00 = " + QString::number(ghid)).toString(),
              QStringLiteral("ghwalk"));
    EXPECT_EQ(admin().scalar("SELECT ZS0000 FROM YS_BRBQB0 WHERE GHID00 = " + QString::number(ghid)).toString(),
              QStringLiteral("walkin cough"));
    EXPECT_TRUE(desk().Desk.DeskReservedGhid.isNone()) << "consumed by the re-pointing";
    EXPECT_FALSE(module.DBHis.inTransaction());
    // The test removes what it added itself, finding the diagnosis and the complaint by the texts
    // it typed.
    admin().exec("DELETE FROM SF_GHLBFY WHERE LBBH00 = 1");
    admin().exec("DELETE FROM YS_BRZDXX WHERE ZDMC00 = 'ghwalk'");
    admin().exec("DELETE FROM YS_BRBQB0 WHERE ZS0000 = 'walkin cough'");
}

TEST_F(QueueWindowTest, AWalkInIsRefusedForAnUnknownCardAnInpatientAndAShortBalance)
{
    TfrmYs_Brhzcl& w = open();
    // A number that no patient has. The refusal comes before the question whether to register, so
    // no answer is queued for it.
    cardPatient = QStringLiteral("999999");
    QTest::mouseClick(Find<QPushButton>(&w, "BtnAdd"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("此卡记录不存在,检查是否把卡插反或非本院卡！"));

    admin().exec("UPDATE BM_BRXXB0 SET ZYZT00 = '1' WHERE BRID00 = 400006");
    cardPatient = QStringLiteral("400006");
    QTest::mouseClick(Find<QPushButton>(&w, "BtnAdd"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该病人为住院病人，不能在门诊就诊！"));
    // Put back at once, so that the inpatient check cannot be what stops the next attempt.
    admin().exec("UPDATE BM_BRXXB0 SET ZYZT00 = '0' WHERE BRID00 = 400006");

    RegisterWindowClass(QStringLiteral("TfrmYs_Hzbrgh"), [](QWidget* parent) { return new QDialog(parent); });
    SetModalHandler([this](QWidget*) {
        desk().Desk.DeskGhxx.GHLB00 = QStringLiteral("1");
        desk().Desk.DeskGhxx.FeeToCollect = Money::fromUnits(55000);  // nothing in the patient's account
        return int(QDialog::Accepted);
    });
    boxes.answer(IMessageBoxes::Yes);
    // This attempt passes the card checks and the dialog and fails only at the fee, so three boxes
    // follow each other: the question, the reason and the failure.
    QTest::mouseClick(Find<QPushButton>(&w, "BtnAdd"), Qt::LeftButton);
    const std::vector<std::pair<int, std::string>> refused{{IMessageBoxes::Question, "是否要为病人挂号候诊？"},
                                                           {IMessageBoxes::Warning, "该病人预交金不足，无法挂号！"},
                                                           {IMessageBoxes::Information, "挂号候诊失败！"}};
    EXPECT_EQ(shownBoxes(boxes), refused);
    // The whole table is counted: none of the three attempts may leave a registration behind.
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM SF_BRXXB0").toInt(), 0);
}

TEST_F(QueueWindowTest, ArrangingByDragAndDrop)
{
    addEntry(61, "0", DrZhang, "0", 1);
    addEntry(62, "0", DrZhang, "0", 2, 0, FirstPatient + 1);
    addEntry(63, "0", DrZhang, "0", 3, 0, FirstPatient + 2);
    // Place 0 and kind 2 keep the entries out of the waiting list; they appear in the special list
    // and are counted under their category.
    addEntry(64, "0", DrZhang, "0", 0, 0, FirstPatient + 3, 2);  // elderly, not placed yet
    addEntry(65, "0", DrZhang, "0", 0, 0, FirstPatient + 4, 2);
    TfrmYs_Brhzcl& w = open();
    ASSERT_EQ(waitingNumbers(), QStringList({"61", "62", "63"}));
    ASSERT_EQ(desk().categories.size(), 1u);
    EXPECT_EQ(desk().categories[0].HZLBMC, QString("老年"));
    EXPECT_EQ(desk().categories[0].TOTAL, 2);
    ASSERT_EQ(desk().special.size(), 2u);

    // Row 2 is 63, dropped on row 0, which is 61. It moves up and so lands before its target.
    drop(Find<QueueListView>(&w, "LstvwHzdl"), 2, 0);
    EXPECT_EQ(waitingNumbers().first(), QString("63")) << "moved to the place it was dropped on";

    // Row 1 is 65, while 64 is still ahead of it in the special list. The drop must be refused and
    // the main queue keep its three entries.
    drop(Find<QueueListView>(&w, "LstVwTsbr"), 1, 0);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("必须先安排该特殊候诊病人队列的第一位"));
    EXPECT_EQ(waitingNumbers().size(), 3);

    const QRect first = Find<QueueListView>(&w, "LstVwTsbr")->visualRect(Find<QueueListView>(&w, "LstVwTsbr")->model()->index(0, 1));
    // The single click chooses the row, and the double click then places it without a target. 64
    // leaves the special list, so only 65 remains there.
    QTest::mouseClick(Find<QueueListView>(&w, "LstVwTsbr")->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(Find<QueueListView>(&w, "LstVwTsbr")->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(waitingNumbers().contains(QStringLiteral("64"))) << "placed into the main queue";
    EXPECT_EQ(desk().special.size(), 1u);
    EXPECT_FALSE(module.DBHis.inTransaction());
}

TEST_F(QueueWindowTest, TheIndicatorBlinksWhileDeskMessagesWaitUnread)
{
    // Dated today and with SFLL00 '0', which the test later sets to '1' to mark the message as
    // read.
    admin().exec({"INSERT INTO YS_XXJL00 (ID0000, HSBMBH, HSFZT0, YSYGBH, YSJZCK, YSBMBH, FSRQ00, FSSJ00, XXNR00, "
                 "BZ0000, SFLL00) VALUES (1, 202, 20201, 2001, 20101, 201, ?, '08:00:00', '请叫号', '1', '0')",
                 {today()}});
    TfrmYs_Brhzcl& w = open();
    EXPECT_FALSE(w.TrayIconActive());
    // The indicator is still off right after opening; it takes a tick to show the waiting message.
    ticks->fire();
    EXPECT_TRUE(w.TrayIconActive());
    EXPECT_FALSE(Find<QToolButton>(&w, "TrayIcon")->isHidden());
    ticks->fire();
    EXPECT_FALSE(w.TrayIconActive()) << "off on the next tick: it blinks";
    ticks->fire();
    EXPECT_TRUE(w.TrayIconActive());

    admin().exec("UPDATE YS_XXJL00 SET SFLL00 = '1'");
    // Two ticks, because one alone could be just the dark half of the blinking: an unread message
    // would light the indicator again on the second.
    ticks->fire();
    ticks->fire();
    EXPECT_FALSE(w.TrayIconActive());
}

TEST_F(QueueWindowTest, ACardFindsItsPatientInEitherListOrSaysSo)
{
    addEntry(71, "0", DrZhang, "0", 1, 0, FirstPatient);
    addEntry(72, "3", DrZhang, "0", 2, 1, FirstPatient + 1);
    addEntry(73, "0", DrZhang, "0", 3, 0, FirstPatient + 2);
    TfrmYs_Brhzcl& w = open();
    Find<QPushButton>(&w, "BtnDkFind")->show();

    cardPatient = QString::number(FirstPatient + 2);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnDkFind"), Qt::LeftButton);
    ASSERT_NE(desk().SelectedEntry(), nullptr);
    EXPECT_EQ(desk().SelectedEntry()->GHH000, QString("73"));

    // This patient is finished, so the search has to go on from the waiting list to the seen one.
    // It turns the page and selects him but accepts nobody.
    cardPatient = QString::number(FirstPatient + 1);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnDkFind"), Qt::LeftButton);
    EXPECT_EQ(Find<QTabWidget>(&w, "PageControl1")->currentIndex(), 1) << "found among the seen";
    ASSERT_NE(desk().SeenEntry(), nullptr);
    EXPECT_EQ(desk().SeenEntry()->GHH000, QString("72"));
    EXPECT_NE(w.result(), QDialog::Accepted);

    // This patient has no entry in either list.
    cardPatient = QString::number(FirstPatient + 9);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnDkFind"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("没有找到该病人！"));
}

// Each Alt+letter of a queue window does one thing: with two buttons on one letter Alt
// only moves the focus between them. Alt+R refreshes (the lists read again), Alt+D reads
// the card to find its patient, Alt+X closes the window and opens nothing else. A button's
// accelerator clicks it as a click is shown, a moment after the key.
TEST_F(QueueWindowTest, EachAcceleratorOfTheQueueWindowsDoesOneThing)
{
    WsParams.YS_HZJMSFXSDK = true;
    // The key goes to the widget that has the focus, as a real key press would, and to the window
    // itself only when nothing has it.
    const auto alt = [](QWidget* w, Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k, Qt::AltModifier);
    };
    for (QueueWindowKind kind : {QueueWindowKind::Personal, QueueWindowKind::Department}) {
        SCOPED_TRACE(kind == QueueWindowKind::Personal ? "personal" : "department");
        // The second round starts from an empty queue; otherwise the entries of the first window
        // would upset the counts.
        admin().exec("DELETE FROM SF_HZBR00");
        addEntry(81, "0", DrZhang, "0", 1, 0, FirstPatient);
        TfrmYs_Brhzcl& w = open(kind);
        // Both card buttons in view, as at a desk with a card reader.
        Find<QPushButton>(&w, "BtnDkFind")->show();
        Find<QPushButton>(&w, "TBtnReadICK")->show();
        ASSERT_TRUE(Find<QGroupBox>(&w, "PanelAdd")->isVisible());

        // Maps each letter to the captions that use it. Every list must hold exactly one caption,
        // and the failure message names those that share a letter.
        const QMap<QChar, QStringList> captions = WindowMnemonicCaptions(&w);
        for (auto it = captions.cbegin(); it != captions.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << "Alt+" << QString(it.key()).toStdString() << " is "
                                            << it.value().join(u'/').toStdString();

        // Another workstation registers a patient; Alt+R reads the list again.
        addEntry(82, "0", DrZhang, "0", 2, 0, FirstPatient + 1);
        // Proves that the list does not follow the table by itself, so the growth to two entries
        // below comes from Alt+R.
        EXPECT_EQ(waitingNumbers(), QStringList({"81"}));
        alt(&w, Qt::Key_R);
        EXPECT_TRUE(QTest::qWaitFor([&] { return waitingNumbers().size() == 2; }, 2000)) << "Alt+R is 刷新";

        cardPatient = QString::number(FirstPatient + 1);
        alt(&w, Qt::Key_D);
        // The selection can be empty while the lists change, so the pointer is tested before it is
        // read.
        EXPECT_TRUE(QTest::qWaitFor([&] { return desk().SelectedEntry() && desk().SelectedEntry()->GHH000 == "82"; }, 2000))
            << "Alt+D reads the card and finds its patient";

        alt(&w, Qt::Key_X);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 2000)) << "Alt+X is 退出";
        EXPECT_NE(w.result(), QDialog::Accepted);
        // Looks for any other visible dialog, which would mean that the letter had also set off
        // something besides closing.
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top != &w && top->isVisible() && qobject_cast<QDialog*>(top)) << top->windowTitle().toStdString();
        // Destroyed before the next round, so that focus and shortcuts cannot still go to the
        // closed window.
        window.reset();
    }
}

TEST_F(QueueWindowTest, ReportsOpenWithTheCardNumberEncodedAndAsOneArgument)
{
    // The card number holds &, =, # and a space on purpose: put into an address as it is, it would
    // add a parameter, start a fragment or break the link.
    admin().exec("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) VALUES "
                 "('12&a=b#c d', '9100001400003', '400003', 400003, '1')");
    addEntry(81, "3", DrZhang, "0", 1, 1, FirstPatient + 2);
    WsParams.YS_LISBGWZ = QStringLiteral("http://lis.example/report.aspx?kh=");
    WsParams.PACSEXELJ = QStringLiteral("/opt/pacs/viewer");
    QList<QUrl> urls;
    QList<QPair<QString, QStringList>> programs;
    // The opener only records the address and reports success, so no browser starts. It refers to
    // local lists, and TearDown removes it after the test.
    SetWebAddressOpener([&](const QUrl& u) {
        urls << u;
        return true;
    });
    SetOutsideProgramStarter([&](const QString& p, const QStringList& a) {
        programs << qMakePair(p, a);
        return true;
    });
    TfrmYs_Brhzcl& w = open();
    Find<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1);
    ASSERT_NE(desk().SeenEntry(), nullptr);

    Find<QAction>(&w, "MyLisBg")->trigger();
    ASSERT_EQ(urls.size(), 1);
    // The number goes into the address between single quotes: ' becomes %27, & %26, = %3D, # %23
    // and the space %20.
    EXPECT_EQ(urls[0].toString(QUrl::FullyEncoded), QString("http://lis.example/report.aspx?kh=%2712%26a%3Db%23c%20d%27"));
    EXPECT_EQ(QUrlQuery(urls[0]).queryItems(QUrl::FullyDecoded).size(), 1) << "the number adds no parameter";

    Find<QAction>(&w, "MyPacsBg")->trigger();
    ASSERT_EQ(programs.size(), 1);
    EXPECT_EQ(programs[0].first, QString("/opt/pacs/viewer"));
    // A program argument needs no encoding: the number arrives as it is, and its space does not
    // split it in two.
    EXPECT_EQ(programs[0].second, QStringList({"12&a=b#c d"}));

    Find<QTabWidget>(&w, "PageControl1")->setCurrentIndex(0);  // nobody waits: no patient, nothing opens
    ASSERT_EQ(desk().SelectedEntry(), nullptr);
    Find<QAction>(&w, "MyLisBg")->trigger();
    // Still one address: the menu item must do nothing when the page has no chosen patient.
    EXPECT_EQ(urls.size(), 1);
}

// ---- the department window ----------------------------------------------------------------------

TEST_F(QueueWindowTest, TheDepartmentWindowCallsThroughTheRoomAndRefusesAnotherDoctorsPatient)
{
    // Both entries belong to the department and have no holder yet, so any of its doctors may call
    // or accept them.
    addEntry(91, "0", 0, "1", 1);
    addEntry(92, "0", 0, "1", 2, 0, FirstPatient + 1);
    TfrmYs_Brhzcl& w = open(QueueWindowKind::Department);
    EXPECT_EQ(w.objectName(), QString("frmYs_Brhzcl_NEW"));
    EXPECT_TRUE(Find<QGroupBox>(&w, "RadioGroup1")->isHidden());
    EXPECT_TRUE(Find<QPushButton>(&w, "BtnDD")->isHidden());
    EXPECT_TRUE(Find<QPushButton>(&w, "BtnYH")->isHidden());
    ASSERT_EQ(waitingNumbers(), QStringList({"91", "92"}));
    EXPECT_EQ(Find<QueueListView>(&w, "LstvwHzdl")->model()->data(Find<QueueListView>(&w, "LstvwHzdl")->model()->index(0, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(0, 255, 0))
        << "department entries on lime";
    {
        QAbstractItemModel* m = Find<QueueListView>(&w, "LstvwHzdl")->model();
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        const QStringList wanted{QStringLiteral("候 诊 时 间"), QStringLiteral("分组"), QStringLiteral("排班类型"),
                                 QStringLiteral("挂号时间")};
        // Looked up by title, so columns may be added ahead of it; only the order of these four
        // titles is fixed.
        const qsizetype at = titles.indexOf(wanted.first());
        ASSERT_GE(at, 0) << titles.join(u'|').toStdString();
        EXPECT_EQ(titles.mid(at, wanted.size()), wanted) << "the group and the schedule kind follow the waiting time";
    }

    QTest::mouseClick(Find<QPushButton>(&w, "BtnJz"), Qt::LeftButton);
    EXPECT_EQ(entry(91, "HZZT00"), "4");
    // Room1 comes from the login, which shows that the window passed its own room to the call.
    EXPECT_EQ(admin().scalar("SELECT GHHZCK FROM SF_HZBR00 WHERE ID0000 = 91").toLongLong(), Room1);

    // Another doctor takes the second patient from his workstation meanwhile.
    QueueStepCall colleague = QueueStepFor(DbId(92), QueueStep::Accept, true);
    colleague.doctor = DrLi;
    // Runs on the other session and commits, so this window still lists 92 as free while the table
    // already gives it to DrLi.
    RunQueueStep(admin(), module.Sp_Ys_czjzcl, colleague);
    // Row 1 is 92 in the list read before DrLi accepted the patient.
    desk().SetSelected(1);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnYz"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该病人已经在其他医生处就诊,请选择其他病人！"));
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(waitingNumbers(), QStringList({"91"})) << "the list was read again";

    // Without a room the department window has no queue to call from, so it must ask for one and
    // not fall back on the chosen row.
    Login().CurRoomNo.clear();
    QTest::mouseClick(Find<QPushButton>(&w, "BtnJz"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("本机没有选择诊室，请先进行诊室切换！"));
}

// The department window's accept reads the entry's holder afresh and, in the same round
// trip, the entry as it stands for giving it back: what another workstation changed on the
// row after the list was read (the desk's recall flag) is in it, and giving the patient
// back restores exactly that.
TEST_F(QueueWindowTest, TheDepartmentAcceptReadsTheHolderAndTheEntryForGivingItBackTogether)
{
    addEntry(91, "0", 0, "1", 1);
    TfrmYs_Brhzcl& w = open(QueueWindowKind::Department);
    // The call makes DrZhang the holder, so the accept that follows passes the check for another
    // doctor's patient.
    QTest::mouseClick(Find<QPushButton>(&w, "BtnJz"), Qt::LeftButton);
    ASSERT_EQ(entry(91, "HZZT00"), "4");
    ASSERT_EQ(entry(91, "JZYS00").toInt(), DrZhang);
    ASSERT_EQ(waitingNumbers(), QStringList({"91"}));

    // The list on the screen is as it was read; another workstation marks the entry meanwhile.
    admin().exec("UPDATE SF_HZBR00 SET BJBZ00 = '1' WHERE ID0000 = 91");
    DbSession& db = module.DBHis;
    // Records the statements sent on this session until stop(), so that only those of the accept
    // are looked at.
    RoundTripTrace sent(db);
    desk().SetSelected(0);
    QTest::mouseClick(Find<QPushButton>(&w, "BtnYz"), Qt::LeftButton);
    sent.stop();
    ASSERT_EQ(w.result(), QDialog::Accepted);

    // tripOf gives the number of the round trip that carried a statement, below 0 if it was not
    // sent. Equal numbers mean the same trip, and a greater one means later.
    const qint64 holder = sent.tripOf("select JZYS00 from SF_HZBR00 where ID0000");
    ASSERT_GE(holder, 0) << "the holder is read afresh";
    EXPECT_EQ(sent.tripOf("select HZZT00, JZYS00, YZRQ00, YZSJ00, BJBZ00 from SF_HZBR00"), holder)
        << "the entry for giving it back goes in the same round trip";
    EXPECT_GT(sent.tripOf("SP_YS_CZJZCL"), holder) << "the accept after both";

    const QueueEntryBefore& before = desk().AcceptedBefore;
    ASSERT_TRUE(before.valid);
    EXPECT_EQ(before.entry, DbId(91));
    EXPECT_EQ(before.HZZT00.toString().trimmed(), "4");
    EXPECT_EQ(before.JZYS00.toInt(), DrZhang);
    EXPECT_EQ(before.BJBZ00.toString().trimmed(), "1") << "as the row stands, not as the list shows it";

    // Plays the part of the encounter, which commits the accept. Giving the patient back is then a
    // change of its own and not a rollback.
    db.commit();
    EXPECT_EQ(entry(91, "HZZT00"), "1");
    // Writes back the values remembered before the accept: state "4" and the recall flag "1" that
    // was set after the list had been read. The holder stays DrZhang, as he already held the entry
    // through the call.
    GiveBackQueueEntry(db, before, DrZhang);
    EXPECT_EQ(entry(91, "HZZT00"), "4") << "the patient is called again, as before the accept";
    EXPECT_EQ(entry(91, "BJBZ00"), "1");
    EXPECT_EQ(entry(91, "JZYS00").toInt(), DrZhang);
}

}  // namespace
