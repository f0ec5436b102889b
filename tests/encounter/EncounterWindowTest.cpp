// The encounter window offscreen: its registration and opening in the main window's
// area, closing, the exit button, cancelling an edit and the patient address panel.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "login/ProgramSettings.h"
#include "EncounterWindowParts.h"
#include "db/OpenWorkWatch.h"
#include "encounter/EncounterWindows.h"
#include "common/EncounterPageSets.h"
#include "support/RecordingEncounterPage.h"
#include "encounter/StatusTimer.h"
#include "support/FakeLibraryFolder.h"
#include "support/TestLogin.h"
#include "support/TestMainFrame.h"
#include "widgets/InputEditBDE.h"
#include "widgets/TFrmShowMsg.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/WindowRegistry.h"
#include "encounter/EncounterLookups.h"
#include "support/FindWidget.h"
#include "db/DataModule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTest>

namespace {

using C = EncounterCommand;

// The suite adds nothing to its fixture; its tests reach the window in two ways. Some register the
// window's class and open it by name in an QMdiArea, to watch registration, page sets and closing
// through the frame. The others call openWindow, which gives recording pages and sets the
// fixture's window pointer, so that visit() is then that window's visit. Message boxes and dialogs
// are scripted: an answer is queued before the action that asks, and the boxes shown are taken
// afterwards. Settings in WsParams or Program() are set before the window is made, except where a
// test needs the change to come later.
class EncounterWindowTest : public EncounterWindowFixture {};

TEST_F(EncounterWindowTest, OpensMaximisedOnceByItsName)
{
    // The registry is shared by the tests of the executable, so it is emptied before and after:
    // the assertion below then proves this test's registration and not one left by an earlier
    // test.
    ClearWindowRegistry();
    RegisterEncounterWindows();
    ASSERT_TRUE(IsWindowClassRegistered(QStringLiteral("TfrmYS_CFLR")));
    QMdiArea area;
    area.resize(1366, 700);
    area.show();
    QWidget* first = OpenMdiWindow(&area, QStringLiteral("frmYS_CFLR"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle().toStdString(), "门诊病人就诊");
    // An MDI area wraps each child in a QMdiSubWindow, which is the child's parent widget.
    // Maximising and closing are therefore done on the wrapper, not on the encounter window.
    auto* sub = qobject_cast<QMdiSubWindow*>(first->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(OpenMdiWindow(&area, QStringLiteral("frmYS_CFLR")), first) << "one instance";
    EXPECT_EQ(area.subWindowList().size(), 1);

    // Closing through its frame runs the close query and frees the window.
    QPointer<QWidget> guard(first);
    sub->close();
    // The deletion that follows a close is a posted event. No event loop runs here, so it must be
    // delivered by hand before the guard can become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    ClearWindowRegistry();
}

// The window is composed of the page sets the folders register, run in the order of their
// places; a set the window's sources do not name (here the test's, in place of the summary)
// puts its page at its sheet's place and reaches the window through the host alone.
TEST_F(EncounterWindowTest, ThePageSetsOfTheFoldersComposeTheWindowInTheirPlaces)
{
    ClearWindowRegistry();
    RegisterEncounterWindows();
    QStringList log;
    // The window gets a plain pointer to this page and does not own it. The page and the log must
    // stay alive until the window is gone, which is why the window is reset explicitly near the
    // end.
    RecordingEncounterPage summary(PageTag::Summary, QStringLiteral("S"), log);
    // Registering under a name already in use puts this set in the place of the summary's own. The
    // lambda holds references to locals of this test, so it must not stay registered after the
    // test ends.
    RegisterEncounterPageSet(QStringLiteral("summary"), 40, [&](IEncounterPageHost& host) {
        log << QStringLiteral("summary set");
        host.AddPage(&summary, new QWidget);
    });
    // Between the record sheet (10) and the prescription sheets (20): what is there already.
    RegisterEncounterPageSet(QStringLiteral("between"), 15, [&](IEncounterPageHost& host) {
        // Sets run in ascending place, so at 15 the set of place 10 has run and that of place 20
        // has not. The two lookups by object name give true and false, which arg() writes as 1 and
        // 0: "record 1, western 0".
        QWidget* window = host.HostWindow();
        log << QStringLiteral("between: record %1, western %2")
                   .arg(window->findChild<QWidget*>(QStringLiteral("tsJBXX")) != nullptr)
                   .arg(window->findChild<QWidget*>(QStringLiteral("tsXYCF")) != nullptr);
    });
    // With no parent the caller owns the window, hence the unique_ptr.
    std::unique_ptr<QWidget> window(CreateRegisteredWindow(QStringLiteral("TfrmYS_CFLR"), nullptr));
    UnregisterEncounterPageSet(QStringLiteral("between"));
    RegisterEncounterWindows();  // the summary's own set again, for the tests after this one
    ASSERT_NE(window, nullptr);

    // The log fixes the order as well as the calls: the set at 15, the set at 40, and only then
    // the page that set handed over, first attached and then given its settings.
    EXPECT_EQ(log.join(QStringLiteral(" | ")).toStdString(),
              "between: record 1, western 0 | summary set | S.Attach | S.ApplySettings");
    // The test handed over a bare QWidget without an object name. Ten proper names here show that
    // its sheet also carries a name it did not bring along.
    auto* sheets = Find<QTabWidget>(window.get(), "PgConCF");
    QStringList names;
    for (int i = 0; i < sheets->count(); ++i)
        names << sheets->widget(i)->objectName();
    EXPECT_EQ(names.join(u' ').toStdString(),
              "tsJBXX tsXYCF tsCYCF tsDMCF tsJYXM tsJYXMLN tsJCXM tsJCXMLN tsQTXM tsJZHZ")
        << "every sheet at its place in the sheet order";
    window.reset();
    ClearWindowRegistry();
}

// Opened by the start inside the main window's first show, the window makes the sheet in
// front (the record sheet) at once and the other sheets once its first frame is painted:
// that frame shows the same tabs, captions and focus as a window made whole; a page made
// afterwards has been told what the show and the activation told the others; and a key
// the doctor presses before that frame finds every page made.
TEST_F(EncounterWindowTest, AtTheStartTheSheetsNotInFrontAreMadeOnceTheFirstFrameIsPainted)
{
    // The main window of this test, which says whether its first frame is still to come. The flag
    // is raised by open() only for the length of the OpenMdiWindow call, so one test can open the
    // window both ways.
    struct StartFrame : TestMainFrame {
        bool FirstFrameComing() const override { return coming; }
        bool coming = false;
    } frame;
    ClearWindowRegistry();
    RegisterEncounterWindows();
    QStringList summaryLog;
    // The set runs again for each window opened, and each run needs a page of its own. The pages
    // are kept here, declared before the area, so that they outlive the windows that point to
    // them.
    std::vector<std::unique_ptr<RecordingEncounterPage>> summaries;
    RegisterEncounterPageSet(QStringLiteral("summary"), 40, [&](IEncounterPageHost& host) {
        summaries.push_back(std::make_unique<RecordingEncounterPage>(PageTag::Summary, QStringLiteral("S"), summaryLog));
        host.AddPage(summaries.back().get(), new QWidget);
    });
    QMdiArea area;
    area.resize(1366, 700);
    area.show();
    // QApplication::focusWidget() is null while no window of the program is active. Without this
    // wait the focus compared by seen() would say nothing about the encounter window.
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));

    // The tabs as the doctor sees them, the one in front, the field with the focus.
    auto seen = [](QWidget* window) {
        // Builds one comparable line: the tab texts joined by "|", a hidden tab marked, then the
        // text of the tab in front and the object name of the focused widget, or "none". Two
        // windows look alike to the doctor when their lines are equal.
        auto* sheets = Find<QTabWidget>(window, "PgConCF");
        QStringList tabs;
        for (int i = 0; i < sheets->count(); ++i)
            tabs << sheets->tabText(i) + (sheets->isTabVisible(i) ? QString() : QStringLiteral(" (hidden)"));
        const QWidget* focus = QApplication::focusWidget();
        return (tabs.join(u'|') + QStringLiteral(" front ") + sheets->tabText(sheets->currentIndex()) +
                QStringLiteral(" focus ") + (focus ? focus->objectName() : QStringLiteral("none")))
            .toStdString();
    };
    auto sheetNames = [](QWidget* window) {
        auto* sheets = Find<QTabWidget>(window, "PgConCF");
        QStringList names;
        for (int i = 0; i < sheets->count(); ++i)
            names << sheets->widget(i)->objectName();
        return names.join(u' ').toStdString();
    };
    // Closes through the frame and tells whether the window was really freed. The guard is set
    // before the close, because afterwards the raw pointer may no longer be used.
    auto closeIt = [](QWidget* window) {
        QPointer<QWidget> guard(window);
        qobject_cast<QMdiSubWindow*>(window->parentWidget())->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    };
    auto open = [&](bool atStart) {
        // Lowering the flag straight after the call lets the next open start from the ordinary
        // case, whatever this one did.
        frame.coming = atStart;
        QWidget* w = OpenMdiWindow(&area, QStringLiteral("frmYS_CFLR"));
        frame.coming = false;
        return w;
    };

    // Made whole, as every other open makes it.
    QWidget* whole = open(false);
    ASSERT_NE(whole, nullptr);
    // Focus arrives through events after the window is shown, so the baseline is taken only once
    // some widget has it and the remaining events have run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 5000));
    QCoreApplication::processEvents();
    const std::string wholeSeen = seen(whole);
    const std::string wholeNames = sheetNames(whole);
    // A copy taken before the window closes: the calls that closing may add to the log would
    // otherwise enter the comparison with the second window.
    const QStringList wholeCalls = summaryLog;
    EXPECT_EQ(wholeNames, "tsJBXX tsXYCF tsCYCF tsDMCF tsJYXM tsJYXMLN tsJCXM tsJCXMLN tsQTXM tsJZHZ");
    ASSERT_TRUE(closeIt(whole));

    // At the start: before its first frame only the record sheet is made, the tabs are all there.
    summaryLog.clear();
    // No events are processed between this open and the checks below it. That keeps the window in
    // the state before its first frame, where the western sheet does not exist and the summary
    // page has been told nothing.
    QWidget* start = open(true);
    ASSERT_NE(start, nullptr);
    EXPECT_NE(start->findChild<QWidget*>(QStringLiteral("tsJBXX")), nullptr);
    EXPECT_EQ(start->findChild<QWidget*>(QStringLiteral("tsXYCF")), nullptr) << "made after the first frame";
    EXPECT_TRUE(summaryLog.isEmpty()) << summaryLog.join(u' ').toStdString();
    auto* startTabs = Find<QTabWidget>(start, "PgConCF");
    bool paintedBeforeMade = false;
    // An event filter sees a paint before the watched widget does. At that moment it looks for the
    // western sheet; if the sheet is missing, a frame was painted ahead of the other sheets.
    // Returning false lets the paint go on, so watching does not change what is shown.
    struct PaintSeen : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                seen();
            return false;
        }
    } paintSeen;
    paintSeen.seen = [&] {
        if (!start->findChild<QWidget*>(QStringLiteral("tsXYCF")))
            paintedBeforeMade = true;
    };
    startTabs->tabBar()->installEventFilter(&paintSeen);
    // qWaitFor runs the event loop until the sheet appears, for at most 5000 ms. The first paint
    // and the making of the sheets both happen inside this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->findChild<QWidget*>(QStringLiteral("tsXYCF")) != nullptr; }, 5000));
    // The filter looks into the start window on each paint and is itself a local object, so it is
    // taken off before that window is closed.
    startTabs->tabBar()->removeEventFilter(&paintSeen);
    EXPECT_TRUE(paintedBeforeMade) << "the first frame is painted before the other sheets are made";
    QCoreApplication::processEvents();
    EXPECT_EQ(sheetNames(start), wholeNames);
    EXPECT_EQ(seen(start), wholeSeen);
    // Equal logs mean the late summary page got the same calls in the same order as the one made
    // with its window, including those of a show and activation that had passed before it existed.
    EXPECT_EQ(summaryLog.join(u' ').toStdString(), wholeCalls.join(u' ').toStdString())
        << "a page made after the first frame is told what the others were";
    ASSERT_TRUE(closeIt(start));

    // A key before the first frame: every page is made before it reaches the window, and
    // the key does what it does (Alt+2 brings the western sheet to the front).
    QWidget* early = open(true);
    ASSERT_NE(early, nullptr);
    // Confirms that the sheet is still missing when the key is sent. Otherwise the check after the
    // key would also pass for a window made whole.
    ASSERT_EQ(early->findChild<QWidget*>(QStringLiteral("tsXYCF")), nullptr);
    // The key goes to the card field, which belongs to the part of the window that exists from the
    // start. The pages have to be made while this key is being handled, since Alt+2 needs the
    // western sheet to switch to.
    QTest::keyClick(Find<QLineEdit>(early, "EdtKh"), Qt::Key_2, Qt::AltModifier);
    EXPECT_NE(early->findChild<QWidget*>(QStringLiteral("tsXYCF")), nullptr);
    EXPECT_EQ(sheetNames(early), wholeNames);
    EXPECT_EQ(s(Find<QTabWidget>(early, "PgConCF")->currentWidget()->objectName()), "tsXYCF");
    ASSERT_TRUE(closeIt(early));

    // A set that fails after the first frame: the error in the window's words, and the
    // window, which would lack pages, closes with its frame.
    RegisterEncounterPageSet(QStringLiteral("failing"), 35,
                             [](IEncounterPageHost&) { throw DbError(QStringLiteral("server closed the connection")); });
    // The open itself succeeds, because the failing set runs only after the first frame; hence the
    // assertion that the pointer is not null. A QPointer is needed since the window later goes
    // away by itself.
    QPointer<QWidget> failing(open(true));
    ASSERT_FALSE(failing.isNull());
    // The box appears from within the event loop, so the test waits for it instead of expecting it
    // right after the open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.pending() > 0; }, 5000));
    const std::vector<ScriptedMessageBoxes::Shown> shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(s(shown.front().caption), "门诊病人就诊");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(failing.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
    UnregisterEncounterPageSet(QStringLiteral("failing"));

    // Puts the summary's own set back in place of the one registered above, whose lambda refers to
    // the log and page list of this test.
    RegisterEncounterWindows();
    ClearWindowRegistry();
}

TEST_F(EncounterWindowTest, AnotherChildWindowComingForwardKeepsThePatient)
{
    ClearWindowRegistry();
    RegisterEncounterWindows();
    QMdiArea area;
    area.resize(1366, 700);
    area.show();
    QWidget* encounter = OpenMdiWindow(&area, QStringLiteral("frmYS_CFLR"));
    ASSERT_NE(encounter, nullptr);
    auto* encounterSub = qobject_cast<QMdiSubWindow*>(encounter->parentWidget());
    ASSERT_NE(encounterSub, nullptr);
    openVisit();
    // Another child (the history window, a dictionary …) comes forward over the maximised
    // encounter and the doctor turns back: the main window hides and shows it on the way.
    encounterSub->hide();
    // Hiding the frame must hide the encounter window with it. Without this check the later
    // assertions could pass although nothing had been hidden and shown.
    EXPECT_FALSE(encounter->isVisible());
    encounterSub->show();
    EXPECT_TRUE(encounter->isVisible());
    EXPECT_EQ(visit().CurBrxx.BRID00, DbId(300001)) << "the patient stays";
    EXPECT_EQ(s(visit().CurGhxx.GHH000), "990001") << "and so does the visit";

    // A visit whose fee is collected closes without the question about the unpaid fee, so no
    // answer has to be queued.
    visit().CurGhxx.FeeCollected = true;
    QPointer<QWidget> guard(encounter);
    encounterSub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    ClearWindowRegistry();
}

TEST_F(EncounterWindowTest, CreationReadsTheDoctorsSettings)
{
    // The window is made but not shown, so what is checked below comes from its creation alone.
    TfrmYS_CFLR& w = openWindow({PageTag::Record}, false);
    EXPECT_EQ(s(w.State().FDoctorId), "1001");
    EXPECT_EQ(s(w.State().FDeptId), "101");
    EXPECT_EQ(s(w.State().FDoctorClassName), "未设置") << "no row of the doctor";
    EXPECT_EQ(s(w.State().FDoctorClassGrade), "A");
    // The optional is still empty at this point. The check must stand before the next one, because
    // asking MayPrescribeNarcotics() is what has the right read.
    EXPECT_FALSE(w.State().FMayPrescribeNarcotics.has_value()) << "read at the first narcotic prescription";
    EXPECT_FALSE(w.State().MayPrescribeNarcotics()) << "no level set: no drug";
    EXPECT_EQ(s(w.State().FExcludedItemIds), "-1");
    EXPECT_TRUE(visit().CurGhxx.GHID00.isNone()) << "the registration header cleared";
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1");
}

// The right to narcotic and psychotropic prescriptions is not read while the window opens
// with the login: it is read once, when first asked, by the doctor's levels against the
// drugs of the list.
TEST_F(EncounterWindowTest, TheNarcoticRightIsReadOnceWhenFirstAsked)
{
    // A temporary table is found before a permanent relation of the same name in PostgreSQL, so
    // for this session it stands in front of VW_YS_DMYPSR and the test decides which drugs the
    // list holds.
    his.exec("CREATE TEMP TABLE VW_YS_DMYPSR (CFJB00 numeric, GZDJ00 varchar, MZDJ00 varchar, DPDJ00 varchar, "
             "KSSDJ0 varchar, SJDJ00 varchar)");
    // A narcotic drug of level 2 and a psychotropic one of the second class.
    his.exec("INSERT INTO VW_YS_DMYPSR VALUES (1, '0', '2', '0', '0', '0'), (1, '0', '0', '0', '0', '2')");
    his.commit();  // the session's own table: each window rolls its work back as it closes
    // The two scales run in opposite directions. For the narcotic drug of level 2 a doctor's level
    // 1 is too low and 2 is enough. For the psychotropic drug of class 2 the doctor's 2 and 1 are
    // enough and 3 is not. A 0 gives no right on either scale, as the row "1"/"0" shows for the
    // psychotropic side.
    const struct {
        const char *narcotic, *psychotropic;
        bool may;
    } cases[] = {{"1", "0", false}, {"2", "0", true}, {"0", "2", true}, {"0", "1", true}, {"0", "3", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.narcotic) + "/" + c.psychotropic);
        TfrmYS_CFLR& w = openWindow({PageTag::Record}, false);
        EXPECT_FALSE(w.State().FMayPrescribeNarcotics.has_value());
        // A reference into the open window's state: it is filled before the first question and is
        // not to be used after closeWindow() in the same pass.
        PrescriberLevels& lv = w.State().FPrescriberLevels;
        lv.CFJB00 = QStringLiteral("3");
        // The levels that the cases do not vary stay fixed, and the drugs hold '0' in these three
        // columns. The outcome of a case thus depends on the narcotic and psychotropic levels
        // alone.
        lv.GZDJ00 = lv.DPDJ00 = lv.KSSJB0 = QStringLiteral("1");
        lv.MZDJ00 = QString::fromLatin1(c.narcotic);
        lv.SJDJ00 = QString::fromLatin1(c.psychotropic);
        // Two questions follow and the counter may rise by one only, so the second answer comes
        // from the value kept in the state.
        const quint64 before = his.roundTrips();
        EXPECT_EQ(w.State().MayPrescribeNarcotics(), c.may);
        EXPECT_EQ(w.State().MayPrescribeNarcotics(), c.may);
        EXPECT_EQ(his.roundTrips() - before, 1u) << "read once";
        // The next case needs a new window, because this one has its right already read and would
        // not look at other levels.
        closeWindow();
    }
    // A temporary table lasts as long as its session, not as long as the test. It is dropped and
    // the drop committed, so that the name means the ordinary relation again.
    his.exec("DROP TABLE VW_YS_DMYPSR");
    his.commit();
}

TEST_F(EncounterWindowTest, ClosingDuringAnEditAsksAndNoKeepsTheWindowAndTheEdit)
{
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    openVisit();
    // Both reasons to ask are present, an open edit and an unpaid fee. Only the question about the
    // edit may come, and its No ends the close; the single queued answer and the empty box list
    // prove it.
    visit().CurGhxx.FeeCollected = false;
    visit().EditFlagWestern = 2;
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(w.close());
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人诊疗未结束,是否要放弃？"));
    EXPECT_EQ(boxes.pending(), 0u) << "the fee question never overrides the No";
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(visit().EditFlagWestern, 2) << "the edit is kept";
}

TEST_F(EncounterWindowTest, UnpaidFeeDecidesAfterTheEditWasAbandoned)
{
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    openVisit();
    visit().CurGhxx.FeeCollected = false;
    visit().EditFlagRecord = 1;
    // Answers are used in the order they are queued: Yes to giving up the edit, then No to leaving
    // with the fee unpaid. The second No alone is enough to refuse the close.
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(w.close());
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[0].text), "病人诊疗未结束,是否要放弃？");
    EXPECT_EQ(s(shown[1].text), "挂号费用未收，真的退出吗？");
    EXPECT_EQ(s(shown[1].caption), "询问");
    EXPECT_TRUE(w.isVisible());

    // Both questions come again, so the Yes given to the first one in the refused close has not
    // ended the edit. The flag falls only when the close goes through.
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(boxes.take().size(), 2u);
    EXPECT_EQ(visit().EditFlagRecord, 0) << "the abandoned edit ends with the window";
}

TEST_F(EncounterWindowTest, ClosingRollsBackTheWindowsWorkAndStopsTheTimer)
{
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    // The insert opens a transaction on the working connection and is not committed, which gives
    // the close something to roll back.
    db.exec(QStringLiteral("insert into BM_ZDMS00 (ZDMSH0, ZDMSMC) values ('W1', '关闭前的工作')"));
    ASSERT_TRUE(db.inTransaction());
    w.ShowPopupMessage(QStringLiteral("提示文字"));
    ASSERT_NE(PartsOf(w).Notices().Current(), nullptr);
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(db.inTransaction());
    // An ended transaction could also have been committed. The missing row tells the two apart.
    EXPECT_FALSE(db.scalar(QStringLiteral("select 1 from BM_ZDMS00 where ZDMSH0='W1'")).isValid());
    // Deletion after a close is a posted event that has not been delivered yet, so the window's
    // controllers can still be read here.
    EXPECT_FALSE(PartsOf(w).Status().Timer1()->isActive());
    EXPECT_EQ(PartsOf(w).Notices().Current(), nullptr) << "the notice closes with the window";
}

TEST_F(EncounterWindowTest, ExitButtonAsksDuringAnEditThenTheCloseQueryAsks)
{
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    EXPECT_EQ(s(w.Button(C::TBtnExit)->text()), "退  出(&X)");
    visit().EditFlagRecord = 2;
    boxes.answer(IMessageBoxes::No);
    w.TBtnExitClick();
    // Exactly one box: a No at the button stops there and the close query with its own question is
    // not reached.
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("正在给病人进行诊疗，是否放弃保存并退出"));
    EXPECT_TRUE(w.isVisible());

    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    // Two Yes answers let the window go during the click, so it is watched through a guard. The
    // last check accepts either end, the window freed or merely hidden.
    QPointer<TfrmYS_CFLR> guard(&w);
    QTest::mouseClick(w.Button(C::TBtnExit), Qt::LeftButton);
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[0].caption), "退出确认");
    EXPECT_EQ(s(shown[1].text), "病人诊疗未结束,是否要放弃？");
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(EncounterWindowTest, HealthInformationExitNeverCloses)
{
    // The link is off while the window is made and shown, and is switched on afterwards. What the
    // exit button does is thus shown to follow the settings at the time of the click.
    WsParams.YS_JKXXDZ_NEW = QStringLiteral("N");
    WsParams.HealthNetOn = false;
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    WsParams.YS_JKXXDZ_NEW = QStringLiteral("http://127.0.0.1:9/;o;u;k");
    WsParams.HealthNetOn = true;
    visit().CurBrxx.FBBH00 = QStringLiteral("3");
    visit().CurBrxx.BRID00 = DbId::none();
    QStringList started;
    // Takes the place of the starter of outside programs, so no browser runs. The program and its
    // arguments go into one list, where a size of 2 later means the program and exactly one
    // argument. The starter used before is returned and kept.
    const OutsideProgramStarter before = SetOutsideProgramStarter([&](const QString& program, const QStringList& args) {
        started << program << args;
        return true;
    });
    w.TBtnExitClick();
    EXPECT_TRUE(w.isVisible()) << "no insured card number: nothing opens, and the window stays";
    EXPECT_TRUE(started.isEmpty());

    // A self-paying patient: the card number without its first four characters is the
    // health record's id; the address carries the site's pieces and the id encoded.
    WsParams.YS_JKXXDZ_NEW_2 = QStringLiteral("o");
    WsParams.YS_JKXXDZ_NEW_3 = QStringLiteral("u");
    WsParams.YS_JKXXDZ_NEW_4 = QStringLiteral("k");
    visit().CurBrxx.FBBH00 = QStringLiteral("1");
    // Dropping the first four characters, "1100", leaves "001400001". That is the id expected
    // below, encoded in the address and as it stands in YS_JKXXDZ_NEW_5.
    visit().CurBrxx.ICKH00 = QStringLiteral("1100001400001");
    visit().CurBrxx.BRZJBH = QStringLiteral("350102198001010011");
    w.TBtnExitClick();
    // Restored before the assertions: a failed ASSERT returns from the test at once, and the
    // replacement refers to the local list.
    SetOutsideProgramStarter(before);
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0], EncounterLookups::GetBrowserPath());
    EXPECT_EQ(s(started[1]), s(QStringLiteral("http://127.0.0.1:9/org=111&user=117&key=017&ssid=") +
                               EncounterLookups::EncodeDigits(QStringLiteral("001400001")) + QStringLiteral("&idno=") +
                               EncounterLookups::EncodeDigits(QStringLiteral("350102198001010011"))));
    EXPECT_EQ(s(WsParams.YS_JKXXDZ_NEW_5), "001400001");
    EXPECT_TRUE(w.isVisible());
}

TEST_F(EncounterWindowTest, AppointmentExitWithoutPatient)
{
    // With this hospital id the exit button books an appointment instead of closing, so the window
    // must still be visible after the click. The id is set before the window is made.
    Program().DBHospitalID = QStringLiteral("B01");
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    w.TBtnExitClick();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("没有指定病人，无法预约登记！"));
    EXPECT_TRUE(w.isVisible());
}

TEST_F(EncounterWindowTest, AppointmentExitWithAPatientOpensTheBookingWindow)
{
    // The test's own rows (or the work it leaves open before the event) wait uncommitted
    // on the working connection: only a unit of work open at a box counts here.
    IgnoreBareTransactionAtBoxes();
    Program().DBHospitalID = QStringLiteral("B01");
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    openVisit();
    // Nothing to book yet: the booking window says so and does not open.
    w.TBtnExitClick();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("没有可预约号源！"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A schedule of the doctor's tomorrow with two places for appointments.
    const QString tomorrow = db.scalar("SELECT to_char(current_date + 1, 'YYYYMMDD')").toString();
    // The row is entered for the logged-in doctor and department and for the day after the
    // server's current date, so the clock of the test machine plays no part. It is not committed;
    // discardTestRows() at the end takes it back.
    db.exec({"INSERT INTO SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHLBBH, GHLBMC, GHMZSJ, GHQSSJ, GHJSSJ, PBLX00, "
            "GHXHS0, YYXHS0) VALUES (979001, ?, ?, 1, '普通门诊', ?, '08:00:00', '09:00:00', '0', 20, 2)",
            {Login().CurDeptNo, Login().CurEmpNo, tomorrow}});
    QString dayCell;
    // The booking window runs inside the click, so what to do with it must be laid down
    // beforehand. The handler reads the first cell and rejects the dialog. If the grid or the cell
    // is missing, the text stays empty and the check after the click fails without a crash.
    dialogs.expect(QStringLiteral("FrmYs_Hzbrgh_gd"), [&dayCell](QWidget* d) {
        auto* grid = ScriptedDialogs::child<QTableWidget>(d, QStringLiteral("tsgrdHzxh"));
        if (grid && grid->item(0, 0))
            dayCell = grid->item(0, 0)->text();
        return int(QDialog::Rejected);
    });
    w.TBtnExitClick();
    EXPECT_EQ(dialogs.pending(), 0u) << "the booking window was run";
    // The database gives the day as YYYYMMDD while the grid shows YYYY-MM-DD, so the pieces of 4,
    // 2 and 2 characters are joined with dashes for the comparison.
    const QString day = tomorrow.left(4) + '-' + tomorrow.mid(4, 2) + '-' + tomorrow.mid(6, 2);
    EXPECT_TRUE(dayCell.startsWith(day)) << "its slot grid holds the doctor's coming day: " << dayCell.toStdString();
    EXPECT_TRUE(w.isVisible());
    discardTestRows();
}

TEST_F(EncounterWindowTest, CancelEditRestoresTheAddressPanelAndClearsTheFlags)
{
    WsParams.YS_YSSFBJDZDXX = YesNoM::Yes;
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    openVisit();
    // These values of the visit are what cancelling must bring back. Each differs from what is
    // typed into the panel below, so a field left alone by the cancel would be noticed.
    visit().CurBrxx.BRJTDZ = QStringLiteral("鼓楼区东街1号");
    visit().CurBrxx.BRSZSF = QStringLiteral("Tarnholm省");
    visit().CurBrxx.BRSZS0 = QStringLiteral("安宁市");
    visit().CurBrxx.BRSZZ0 = QStringLiteral("城关镇");
    visit().CurBrxx.BRSZC0 = QStringLiteral("东街社区");
    visit().CurBrxx.BRSZQY = QStringLiteral("1");
    visit().CurBrxx.SFYDY0 = QStringLiteral("Y");
    visit().CurBrxx.BRDH00 = QStringLiteral("13800000001");
    visit().State.CurPatientOccupation = QStringLiteral("教师");
    PartsOf(w).Rules().NewDocument();
    // The new document has put the record page into edit. The cancel button has something to
    // cancel only from here on.
    ASSERT_EQ(visit().EditFlagRecord, 2);
    EXPECT_FALSE(Find<QLineEdit>(&w, "edBRDZS0")->isReadOnly()) << "the record page's edit opens the address";
    Find<QLineEdit>(&w, "edBRDZS0")->setText(QStringLiteral("改过的市"));
    Find<QLineEdit>(&w, "EditBRDH")->setText(QStringLiteral("0000"));
    Find<QCheckBox>(&w, "ChBAYHYDY")->setChecked(false);
    // Not a value of the visit but a state of the window: cancelling must also open the record
    // number again, which is checked through EditBLH.
    w.SetRecordNumberEnabled(false);

    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(w.Button(C::TBtnCancel), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("确认取消当前操作吗?"));
    EXPECT_FALSE(visit().IsAnyPageEditing());
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EdtBRDZ0")->text()), "鼓楼区东街1号");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "edBRDZSF")->text()), "Tarnholm省");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "edBRDZS0")->text()), "安宁市");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "edBRDZZ0")->text()), "城关镇");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "edBRDZC0")->text()), "东街社区");
    // The region comes from BRSZQY, "1" in the visit, and the tick beside it from SFYDY0, "Y".
    EXPECT_EQ(w.RegionIndex(), 1);
    EXPECT_TRUE(Find<QCheckBox>(&w, "ChBAYHYDY")->isChecked());
    EXPECT_EQ(s(Find<QComboBox>(&w, "edBRZY00")->currentText()), "教师");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditBRDH")->text()), "13800000001");
    EXPECT_TRUE(Find<QLineEdit>(&w, "EditBLH")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(&w, "edBRDZS0")->isReadOnly()) << "the record page is read-only again";
}

TEST_F(EncounterWindowTest, EnterWalksTheAddressFieldsInOrder)
{
    WsParams.YS_YSSFBJDZDXX = YesNoM::Yes;
    WsParams.YS_CFLR_QTXXMRDG = true;
    TfrmYS_CFLR& w = openWindow({PageTag::Record});
    QApplication::setActiveWindow(&w);
    Find<QLineEdit>(&w, "edBRDZSF")->setFocus();
    QStringList path{w.focusWidget()->objectName()};
    // The starting field and five Enters give the six names of the path. Each key goes to whatever
    // has the focus at that moment, so one wrong step shows in all that follow. The last name is
    // the history edit that openWindow puts on the record sheet.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        path << w.focusWidget()->objectName();
    }
    EXPECT_EQ(path.join(u' ').toStdString(), "edBRDZSF edBRDZS0 edBRDZZ0 edBRDZC0 EditBRDH REdtBs");

    Find<QCheckBox>(&w, "CheckBOtherMessage")->setChecked(false);
    // setChecked() emits no clicked signal, so the handler of the click is called directly.
    w.CheckBOtherMessageClick();
    Find<QLineEdit>(&w, "edBRDZS0")->setFocus();
    QTest::keyClick(Find<QLineEdit>(&w, "edBRDZS0"), Qt::Key_Return);
    EXPECT_EQ(s(w.focusWidget()->objectName()), "REdtBs") << "without the other information the history is next";
    EXPECT_EQ(Find<QWidget>(&w, "PanelDZXX")->height(), 30);
    EXPECT_EQ(Find<QWidget>(&w, "Panel8")->height(), 64);

    // An editable combo box takes its keys in its line edit, so that is the widget focused here.
    // Both fields lie outside the walk above and lead straight to the history.
    for (QWidget* from : std::initializer_list<QWidget*>{Find<QComboBox>(&w, "edBRZY00")->lineEdit(), Find<QCheckBox>(&w, "ChBAYHYDY")}) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(s(w.focusWidget()->objectName()), "REdtBs");
    }
}

// Tests of the place picker, a single edit that is laid over whichever address field asked for it.
// The fixture enters a small tree of places and opens a window whose record page is in edit. A
// test then calls pick() to type initials and choose() to take a row of the hint list, or
// candidates() to get the whole list of a level. Picking writes the name into the field and its id
// into the window's state, and those ids decide what the next level offers.
class AddressPicker : public EncounterWindowFixture {
protected:
    // A session of its own for the places, apart from the working connection on which the window
    // reads them. The rows do not vanish with the window's rollback, so TearDown deletes them.
    TestSession rows{QStringLiteral("address_picker_rows"), true};
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        // ZDLB00 is the level, 1 for a province down to 4 for a village, and FJDID0 the parent's
        // id, 0 for none. 7001 leads to 7011, 7111 and 7211. The others are there to be told
        // apart: 7012 lies under the other province, 7013 has no parent and 7014 is not valid. The
        // rows must exist before the window is made, because it starts with the default province
        // filled in.
        rows.exec(QStringLiteral(
            "insert into BM_BRXXZD (XXZDID, MC0000, PY0000, WB0000, ZDLB00, FJDID0, SFYX00, SFMRZ0) values"
            " (7001, '默认省', 'mrs', 'lpm', 1, 0, 'Y', '0'), (7002, '邻省', 'ls', 'wim', 1, 0, 'Y', '1'),"
            " (7011, '安宁市', 'ans', 'pps', 2, 7001, 'Y', '1'), (7012, '北塘市', 'bts', 'ufy', 2, 7002, 'Y', '1'),"
            " (7013, '外地', 'wd', 'qf', 2, 0, 'Y', '1'), (7014, '旧安市', 'jas', 'hps', 2, 7001, 'N', '1'),"
            " (7111, '城关镇', 'cgz', 'fuq', 3, 7011, 'Y', '1'), (7211, '东街社区', 'djsq', 'atpa', 4, 7111, 'Y', '1')"));
        WsParams.YS_YSSFBJDZDXX = YesNoM::Yes;
        WsParams.YS_CFLR_QTXXMRDG = true;
        TfrmYS_CFLR& w = openWindow({PageTag::Record});
        QApplication::setActiveWindow(&w);
        // Space opens the picker only while the record page may be edited, so the page is opened
        // for every test here.
        PartsOf(w).Rules().SetPageReadOnly(false, PageTag::Record);
    }
    void TearDown() override
    {
        // The range covers all ids entered in SetUp; a new row for these tests needs an id within
        // it.
        rows.exec(QStringLiteral("delete from BM_BRXXZD where XXZDID between 7000 and 7999"));
        EncounterWindowFixture::TearDown();
    }
    // Space in the edit of a level opens the picker over it.
    void open(QLineEdit* edit)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Space);
        EXPECT_TRUE(Find<TInputEditBDE>(window, "EditZCMC")->isVisible());
        EXPECT_EQ(Find<TInputEditBDE>(window, "EditZCMC")->geometry(), edit->geometry()) << "the picker lies over its edit";
    }
    // Every place the picker of a level offers, in its order.
    QStringList candidates(QLineEdit* edit)
    {
        open(edit);
        // Runs the picker's own statement with an empty search text, so the result is all that the
        // level and parent allow, not cut down by typing. The name is the first column.
        const LookupRows rowsFound =
            RunLookupStatement(db, BuildHintStatement(Find<TInputEditBDE>(window, "EditZCMC")->request(), QString()));
        QStringList names;
        for (const QVariantList& row : rowsFound.rows)
            names << row.value(0).toString();
        return names;
    }
    // What the hint list shows for the initials typed into the picker.
    QStringList pick(QLineEdit* edit, const QString& typed)
    {
        open(edit);
        // The picker starts with the text of the edit beneath it, which would otherwise be
        // searched along with the initials.
        Find<TInputEditBDE>(window, "EditZCMC")->clear();
        // The first character goes to the picker, which brings up the hint window; the rest go to
        // that window's search field. For "cgz" the picker gets "c" and the hint window "gz". At
        // least one character must be given.
        QTest::keyClick(Find<TInputEditBDE>(window, "EditZCMC"), typed.at(0).toLatin1());
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(window, "EditZCMC")->hintWindow();
        if (typed.size() > 1)
            QTest::keyClicks(hint->SearchEdit(), typed.mid(1));
        QCoreApplication::processEvents();
        QStringList names;
        for (int r = 0; r < hint->rowCount(); ++r)
            names << hint->cellText(r, 0);
        return names;
    }
    void choose(int row)
    {
        // Works on the hint list that pick() left open, so pick() has to come first. The row
        // counts from 0 in the order of the names it returned. Posted events are then delivered,
        // so that the checks see the finished pick.
        Find<TInputEditBDE>(window, "EditZCMC")->hintWindow()->chooseRow(row);
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(AddressPicker, CitiesOfTheDefaultProvinceAndThoseWithoutAParent)
{
    EXPECT_EQ(s(Find<QLineEdit>(window, "edBRDZSF")->text()), "默认省");
    EXPECT_EQ(s(window->State().FProvinceId), "7001");
    const QStringList cities = candidates(Find<QLineEdit>(window, "edBRDZS0"));
    // Of the four cities, 7011 has the default province 7001 as its parent and 7013 has none. 7012
    // falls out for its parent 7002 and 7014 for being invalid.
    EXPECT_EQ(cities.join(u' ').toStdString(), "安宁市 外地") << "valid, under the default province or none";
}

TEST_F(AddressPicker, APickWritesNameAndIdAndMovesOn)
{
    pick(Find<QLineEdit>(window, "edBRDZSF"), QStringLiteral("ls"));
    choose(0);
    EXPECT_EQ(s(Find<QLineEdit>(window, "edBRDZSF")->text()), "邻省");
    EXPECT_EQ(s(window->State().FProvinceId), "7002");
    EXPECT_FALSE(Find<TInputEditBDE>(window, "EditZCMC")->isVisible());
    // Level 0 means that no field is being picked for. It must return to 0 together with the
    // picker being hidden.
    EXPECT_EQ(window->State().FAddressPickLevel, 0);
    EXPECT_EQ(s(window->focusWidget()->objectName()), "edBRDZS0");

    const QStringList cities = candidates(Find<QLineEdit>(window, "edBRDZS0"));
    EXPECT_EQ(cities.join(u' ').toStdString(), "北塘市 外地") << "now under the province picked";
}

TEST_F(AddressPicker, EnterWithNothingChosenKeepsTheTextAndForgetsTheId)
{
    // An id left from an earlier pick. It would no longer fit a name the doctor wrote himself, so
    // Enter without a choice has to set it to "0".
    window->State().FCityId = QStringLiteral("7011");
    Find<QLineEdit>(window, "edBRDZS0")->setText(QStringLiteral("自己写的市"));
    Find<QLineEdit>(window, "edBRDZS0")->setFocus();
    QTest::keyClick(Find<QLineEdit>(window, "edBRDZS0"), Qt::Key_Space);
    ASSERT_TRUE(Find<TInputEditBDE>(window, "EditZCMC")->isVisible());
    EXPECT_EQ(s(Find<TInputEditBDE>(window, "EditZCMC")->text()), "自己写的市") << "the picker starts from the edit's text";
    QTest::keyClick(Find<TInputEditBDE>(window, "EditZCMC"), Qt::Key_Return);
    EXPECT_EQ(s(Find<QLineEdit>(window, "edBRDZS0")->text()), "自己写的市");
    EXPECT_EQ(s(window->State().FCityId), "0");
    EXPECT_FALSE(Find<TInputEditBDE>(window, "EditZCMC")->isVisible());
}

TEST_F(AddressPicker, VillageKeepsNoIdAndTheCountyStaysItsParent)
{
    // No city is picked in this test, so its id is set by hand; the county's list is looked up
    // under it.
    window->State().FCityId = QStringLiteral("7011");
    pick(Find<QLineEdit>(window, "edBRDZZ0"), QStringLiteral("cgz"));
    choose(0);
    EXPECT_EQ(s(window->State().FCountyId), "7111");
    const QStringList villages = pick(Find<QLineEdit>(window, "edBRDZC0"), QStringLiteral("djsq"));
    EXPECT_EQ(villages.join(u' ').toStdString(), "东街社区");
    choose(0);
    EXPECT_EQ(s(Find<QLineEdit>(window, "edBRDZC0")->text()), "东街社区");
    // The village is the last level and has no id in the state. Its pick must leave the county's
    // id alone, or opening the village list again would look under the wrong parent.
    EXPECT_EQ(s(window->State().FCountyId), "7111");
    // A picked village leads straight to the history, whereas Enter in the village field goes to
    // the telephone first.
    EXPECT_EQ(s(window->focusWidget()->objectName()), "REdtBs");
}

TEST_F(AddressPicker, AParentIdThatIsNoNumberNamesNoPlace)
{
    window->State().FProvinceId = QStringLiteral("7001) or (1=1");
    const QStringList cities = candidates(Find<QLineEdit>(window, "edBRDZS0"));
    // The text matches no parent, so only the city without one is left. Were it put into the
    // statement as it stands, the condition would become true for other cities as well.
    EXPECT_EQ(cities.join(u' ').toStdString(), "外地") << "bound as a number, never spliced";
}

TEST_F(AddressPicker, NoPickerOutsideTheRecordsEdit)
{
    PartsOf(window).Rules().SetPageReadOnly(true, PageTag::Record);
    Find<QLineEdit>(window, "edBRDZSF")->setFocus();
    QTest::keyClick(Find<QLineEdit>(window, "edBRDZSF"), Qt::Key_Space);
    EXPECT_FALSE(Find<TInputEditBDE>(window, "EditZCMC")->isVisible());
    EXPECT_EQ(window->State().FAddressPickLevel, 0);
}

class ReviewInterface : public FakeLibraryFolder {
protected:
    void SetUp() override
    {
        FakeLibraryFolder::SetUp();
        LogInDoctor().CurCardNo = QStringLiteral("YG1001");
        install("dtywzxUI", QStringLiteral("dtywzxUI.dll"));
    }
    void TearDown() override
    {
        delete window.data();
        FakeLibraryFolder::TearDown();
    }
    QPointer<TfrmYS_CFLR> window;
};

TEST_F(ReviewInterface, StartedAtShowAndStoppedAtClose)
{
    // The switch is read for the start and for the stop, so it must be set before the window is
    // made and stay unchanged until it is closed.
    WsParams.YS_SFSYDTPASSXT = YesNoM::M;
    window = new TfrmYS_CFLR(frmDB->DBHis, frmDB->Journal, nullptr);
    window->show();
    EXPECT_EQ(calls().join(u' ').toStdString(),
              "dtywzxUI|0|0||#1 dtywzxUI|768|0|YG1001|#1 dtywzxUI|3|0||#1 dtywzxUI|3|0||#1")
        << "start, card, clear, and the cleared patient header";
    // Without the old log the next reading holds only the calls made by closing.
    QFile::remove(logFile);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(calls().join(u' ').toStdString(), "dtywzxUI|1|0||#1");
}

TEST_F(ReviewInterface, TheOtherSwitchUsesCommandsZeroAndThree)
{
    WsParams.YS_SFSYDTPASSXT = YesNoM::Yes;
    window = new TfrmYS_CFLR(frmDB->DBHis, frmDB->Journal, nullptr);
    window->show();
    EXPECT_EQ(calls().join(u' ').toStdString(), "dtywzxUI|0|0||#1");
    QFile::remove(logFile);
    EXPECT_TRUE(window->close());
    // Command 3 ends the session under this switch, while under the other one it clears and
    // command 1 ends. The two sets of numbers must not be mixed.
    EXPECT_EQ(calls().join(u' ').toStdString(), "dtywzxUI|3|0||#1");
}

}  // namespace

namespace {

// The history button opens the patient's history window by its name in the area the
// encounter window is in; that window's class is registered here under its name, as the
// program's start registers the history folder's.
class HistoryButtonTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        ClearWindowRegistry();
        RegisterEncounterWindows();
        // Stands in for the history window and counts how often one is made. The class is
        // registered with the leading T, while the button's window is looked for without it, as
        // with TfrmYS_CFLR and frmYS_CFLR.
        RegisterWindowClass(QStringLiteral("TfrmYs_Bscx_gr"), [this](QWidget* parent) {
            ++made;
            auto* w = new QWidget(parent);
            w->setWindowTitle(QStringLiteral("病人门诊病史"));
            return w;
        });
        area.resize(1366, 700);
        area.show();
        cflr = qobject_cast<TfrmYS_CFLR*>(OpenMdiWindow(&area, QStringLiteral("frmYS_CFLR")));
        ASSERT_NE(cflr, nullptr);
        window = cflr;  // visit() is this window's
    }
    void TearDown() override
    {
        // Closing may be refused by the window's close query, so whatever is left in the area is
        // deleted outright after the posted deletions. The fixture's window pointer is null by
        // then, and the base TearDown does not delete it a second time. The registry is emptied
        // because its factory holds this test object.
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qDeleteAll(area.subWindowList());
        ClearWindowRegistry();
        EncounterWindowFixture::TearDown();
    }
    void clickHistory()
    {
        QAbstractButton* b = cflr->Button(EncounterCommand::TBtnBS);
        // The caption and the enabled state are checked first: a click on a disabled button does
        // nothing, and the test would then fail further on for no visible reason.
        ASSERT_EQ(s(b->text()), "病  史(&B)");
        ASSERT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }

    QMdiArea area;
    // Owned by the area, not by the test.
    TfrmYS_CFLR* cflr = nullptr;
    int made = 0;
};

TEST_F(HistoryButtonTest, WithoutAPatientItSaysSoAndOpensNothing)
{
    // Both the patient's id and the record number are emptied, so that neither can name a patient.
    visit().CurBrxx.BRID00 = DbId::none();
    visit().CurBrxx.BRBLH0.clear();
    clickHistory();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("没有指定病人，无法查询该病人的病史！"));
    EXPECT_EQ(made, 0);
    EXPECT_EQ(FindMdiChild(&area, QStringLiteral("frmYs_Bscx_gr")), nullptr);
}

TEST_F(HistoryButtonTest, ThePatientsHistoryOpensOnceAndComesForward)
{
    visit().CurBrxx.BRID00 = DbId(710001);
    visit().CurBrxx.BRBLH0 = QStringLiteral("0000710001");
    clickHistory();
    QWidget* history = FindMdiChild(&area, QStringLiteral("frmYs_Bscx_gr"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(area.activeSubWindow()->widget(), history);

    // Coming back to the encounter window reads its visit again; the patient is still open.
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(cflr->parentWidget()));
    visit().CurBrxx.BRID00 = DbId(710001);
    visit().CurBrxx.BRBLH0 = QStringLiteral("0000710001");
    clickHistory();
    // The second click brings the existing window forward. The count belongs to the factory, so it
    // would show a second window even if the first had been closed in between.
    EXPECT_EQ(made, 1) << "one history window for the encounter";
    EXPECT_EQ(area.activeSubWindow()->widget(), history);
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace
