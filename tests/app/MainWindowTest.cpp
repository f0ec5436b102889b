// The main window after a login: the rights pass over the module tables, the menus it
// hides, window opening by name, the critical-value poll and the base window classes,
// offscreen against this executable's database.
#include "app/MainWindow.h"
#include "app/Rights.h"
#include "widgets/InputEditBDE.h"
#include "widgets/LookupEditSettings.h"
#include "outside/OutsideLibrary.h"
#include "common/WsParams.h"
#include "core_ui/BaseWindows.h"
#include "core_ui/MainFrame.h"
#include "db/DataModule.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "core_ui/WindowRegistry.h"
#include "support/BuildFolders.h"
#include "support/ManualTicks.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"
#include "MainWindowFixture.h"

#include <QAction>
#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include <set>

namespace {

// Stands in for the encounter window, which the main window opens at show for a doctor
// who may use it; it puts the focus in its first field when it shows, as the encounter
// window does.
class TestEncounter : public TfrmOperateModel {
public:
    explicit TestEncounter(QWidget* parent) : TfrmOperateModel(parent)
    {
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("EdtFirst"));
    }
    QLineEdit* field;

protected:
    void showEvent(QShowEvent* e) override
    {
        TfrmOperateModel::showEvent(e);
        field->setFocus();
    }
};

class TestQuery : public TfrmQueryModel {
public:
    explicit TestQuery(QWidget* parent) : TfrmQueryModel(parent)
    {
        setObjectName(QStringLiteral("frmYS_JSBL"));
        edit = new TInputEditBDE(this);
        edit->setObjectName(QStringLiteral("EdtLookup"));
    }
    TInputEditBDE* edit;
};

// Employees 9901 (a doctor of group T_DOC) and 0; modules 8T01 … of program "8".
class MainWindowTest : public MainWindowFixture {
protected:
    MainWindowTest() : MainWindowFixture(QStringLiteral("mainwindow_rows")) {}
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        clear();
        addModules({
            {"8T01", "P_YSKCF", "病人就诊", "1", "T_DOC"},
            {"8T02", "T_Jsbl", "检索病历", "1", "T_DOC"},
            {"8T03", "W_CloseAllWins", "关闭所有子窗口", "1", "T_DOC"},
            {"8T04", "T_Ksgzl", "科室工作量", "0", "T_DOC"},  // switched off
            {"8T05", "T_Ysgzl", "医师工作量", "1", nullptr},
        });
        db.exec("insert into XT_XTMK00(MKDM00,MKNBMC,MKWBMC,XTDM00,BZ0000) values('+T01','GG_T1','通讯录','+','1')");
        db.exec("insert into XT_YHZB00(YGBH00,ZBDM00) values(9901,'T_DOC')");

        logIn(9901, QStringLiteral("赵医生"));
        Login().CurRoomName = QStringLiteral("一诊室");
        Login().CurRoomState = QStringLiteral("0");
        SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
        LoadCachedSettings(SysParameter.get());

        RegisterWindowClass(QStringLiteral("TfrmYS_CFLR"), [this](QWidget* parent) {
            // Whether the window was made for the main window's first frame.
            encounterMadeForFirstFrame.push_back(MainFrame() && MainFrame()->FirstFrameComing());
            auto* w = new TestEncounter(parent);
            w->setObjectName(QStringLiteral("frmYS_CFLR"));
            return w;
        });
        RegisterWindowClass(QStringLiteral("TfrmYS_JSBL"), [](QWidget* parent) { return new TestQuery(parent); });
    }
    std::vector<bool> encounterMadeForFirstFrame;
    void TearDown() override
    {
        logOut();
        MainWindowFixture::TearDown();
        clear();
    }
    void clear()
    {
        db.exec("delete from XT_XTMK00 where MKDM00 like '_T%'");
        db.exec("delete from XT_ZBQX00 where ZBDM00='T_DOC'");
        db.exec("delete from XT_YHZB00 where YGBH00=9901");
        db.exec("delete from XT_XTCS00");
    }
    TfrmMain* show()
    {
        main = CreateMainWindow(*frmDB);
        return main;
    }
    std::set<std::string> enabledActions() const
    {
        std::set<std::string> names;
        for (QAction* a : main->ActionListMenu())
            if (a->isEnabled())
                names.insert(s(a->objectName()));
        return names;
    }
    QStringList visibleTopMenus() const
    {
        QStringList names;
        for (QAction* a : main->menuBar()->actions())
            if (a->isVisible())
                names << a->menu()->objectName() + u'=' + a->text();
        return names;
    }
    int subWindows() const { return main->mdiArea()->subWindowList().size(); }
};

TEST_F(MainWindowTest, ShowsMaximisedWithTheEmployeesCommandsOnly)
{
    struct Case {
        int emp;
        std::set<std::string> enabled;  // empty: every command
        QStringList tops;
    };
    const Case cases[] = {
        // T_Ksgzl is granted but switched off, T_Ysgzl switched on but not granted.
        {9901, {"P_YSKCF", "T_Jsbl", "W_CloseAllWins"},
         {QStringLiteral("P1=业务管理(&P)"), QStringLiteral("N15=查询(&Q)"), QStringLiteral("Cxtj=统计(&T)"),
          QStringLiteral("System=系统维护(&M)"), QStringLiteral("Windows=窗口(&W)"), QStringLiteral("Helps=帮助 (&H)")}},
        // Employee 0 may use every module of the program, switched off or not, but
        // only the commands that have a module row.
        {0, {"P_YSKCF", "T_Jsbl", "W_CloseAllWins", "T_Ksgzl", "T_Ysgzl"},
         {QStringLiteral("P1=业务管理(&P)"), QStringLiteral("N15=查询(&Q)"), QStringLiteral("Cxtj=统计(&T)"),
          QStringLiteral("System=系统维护(&M)"), QStringLiteral("Windows=窗口(&W)"), QStringLiteral("公共模块")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emp);
        Login().CurEmpNo = c.emp;
        show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        EXPECT_TRUE(main->isMaximized());
        // The platform adds the maximised child's caption after the frame's own.
        EXPECT_TRUE(main->windowTitle().startsWith(QStringLiteral("门诊医生工作站"))) << s(main->windowTitle());
        EXPECT_EQ(enabledActions(), c.enabled);

        // The encounter window opens at show for a doctor who may use it.
        ASSERT_EQ(subWindows(), 1);
        EXPECT_EQ(s(main->mdiArea()->subWindowList().first()->widget()->objectName()), "frmYS_CFLR");

        // Menu items and toolbar buttons of refused commands are hidden with them.
        EXPECT_TRUE(main->action("P_YSKCF")->isVisible());
        EXPECT_EQ(main->action("T_Ysgzl")->isVisible(), c.emp == 0);
        EXPECT_EQ(main->action("T_Ksgzl")->isVisible(), c.emp == 0);
        EXPECT_FALSE(main->action("YS_S_XZMFH0")->isVisible());
        EXPECT_FALSE(main->menu("NFile")->menuAction()->isVisible());

        QStringList tops = visibleTopMenus();
        // The public module is granted to nobody but employee 0; the help menu always stays.
        for (QString& t : tops)
            if (t.endsWith(QStringLiteral("=公共模块")))
                t = QStringLiteral("公共模块");
        tops.removeAll(QStringLiteral("Helps=帮助 (&H)"));
        QStringList expected = c.tops;
        expected.removeAll(QStringLiteral("Helps=帮助 (&H)"));
        EXPECT_EQ(tops, expected) << s(tops.join(','));
        // The help menu has the message list and the skin chooser.
        QStringList helpItems;
        for (QAction* a : main->menu("Helps")->actions())
            if (a->isVisible() && !a->isSeparator())
                helpItems << a->text();
        EXPECT_EQ(helpItems, (QStringList{QStringLiteral("帮助   (&H)"), QStringLiteral("关于   (&A)..."),
                                           QStringLiteral("消息查询"), QStringLiteral("系统换肤")}));

        // Status bar: employee, department, room and its state, hospital.
        const QStatusBar* bar = main->findChild<QStatusBar*>("SBar");
        ASSERT_NE(bar, nullptr);
        auto panel = [&](int i) { return s(bar->findChild<QLabel*>(QStringLiteral("SBar_Panel%1").arg(i))->text()); };
        EXPECT_EQ(panel(0), "赵医生");
        EXPECT_EQ(panel(1), "内科");
        EXPECT_EQ(panel(2), "一诊室(工作中)");
        EXPECT_EQ(panel(3), "测试医院");

        // The windows below ask it as the main frame: the same panels, its commands.
        EXPECT_EQ(MainFrame(), static_cast<IMainFrame*>(main.data()));
        EXPECT_EQ(s(MainStatusPanel(MainPanel::Room)), "一诊室(工作中)");
        SetMainStatusPanel(MainPanel::Room, QStringLiteral("二诊室(暂停工作)"));
        EXPECT_EQ(panel(2), "二诊室(暂停工作)");
        EXPECT_EQ(panel(4), "");
        for (const char* name : {"P_YSKCF", "T_Ksgzl", "T_Ysgzl"})
            EXPECT_EQ(MainCommandEnabled(QString::fromLatin1(name)), c.enabled.count(name) > 0) << name;
        EXPECT_FALSE(MainCommandEnabled(QStringLiteral("NoSuchCommand")));

        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(MainFrame(), nullptr) << "the frame goes with its window";
        EXPECT_FALSE(MainCommandEnabled(QStringLiteral("P_YSKCF")));
    }
}

// What the platform puts on the screen first, as the main window's frame is mapped and
// painted: the main window with the encounter window in it, built and laid out at the
// size the window keeps, and the focus in the encounter window once the main window is
// active; not an empty frame that the encounter window fills a moment later.
TEST_F(MainWindowTest, TheFirstFrameHoldsTheEncounterWindowWithTheFocus)
{
    struct FirstFrame : QObject {
        bool seen = false, encounterInIt = false;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            TfrmMain* main = frmMain;
            if (!seen && main && (e->type() == QEvent::Expose || e->type() == QEvent::Paint) &&
                (o == static_cast<QObject*>(main->windowHandle()) || o == main)) {
                seen = true;
                const QList<QMdiSubWindow*> subs = main->mdiArea()->subWindowList();
                encounterInIt = subs.size() == 1 && subs.first()->isVisible() &&
                                subs.first()->widget()->objectName() == QLatin1String("frmYS_CFLR");
            }
            return false;
        }
    } frame;
    qApp->installEventFilter(&frame);
    show();
    // Open as the show ends, before any event of the platform is handled.
    ASSERT_EQ(subWindows(), 1);
    EXPECT_EQ(s(main->mdiArea()->activeSubWindow()->widget()->objectName()), "frmYS_CFLR");
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    qApp->removeEventFilter(&frame);
    EXPECT_TRUE(frame.seen);
    EXPECT_TRUE(frame.encounterInIt);
    EXPECT_TRUE(main->isMaximized());
    auto* encounter = static_cast<TestEncounter*>(main->mdiArea()->activeSubWindow()->widget());
    EXPECT_EQ(QApplication::focusWidget(), encounter->field);
    EXPECT_EQ(QApplication::activeWindow(), main.data());

    // Only the start's open is made for the first frame (the window may make what it does
    // not show in it afterwards); the command opens it again as any other window.
    EXPECT_EQ(encounterMadeForFirstFrame, std::vector<bool>{true});
    EXPECT_FALSE(main->FirstFrameComing());
    delete main->mdiArea()->activeSubWindow();
    ASSERT_EQ(subWindows(), 0);
    main->OpenWindow(QStringLiteral("frmYS_CFLR"));
    EXPECT_EQ(encounterMadeForFirstFrame, (std::vector<bool>{true, false}));
}

TEST_F(MainWindowTest, EmptyTopLevelMenusAndLoneSeparatorsAreHidden)
{
    db.exec("delete from XT_ZBQX00 where ZBDM00='T_DOC' and MKDM00 in ('8T02','8T03')");
    show();
    // Only the encounter command is left: the statistics and window menus go.
    const QStringList tops = visibleTopMenus();
    EXPECT_FALSE(tops.join(',').contains(QStringLiteral("Cxtj"))) << s(tops.join(','));
    EXPECT_FALSE(tops.join(',').contains(QStringLiteral("Windows"))) << s(tops.join(','));
    EXPECT_TRUE(tops.join(',').contains(QStringLiteral("P1"))) << s(tops.join(','));
    // The dictionary submenu holds nothing the employee may use.
    EXPECT_FALSE(main->menu("Z1")->menuAction()->isVisible());
    // No visible separator stands first, last or after another in the system menu.
    const QList<QAction*> items = main->menu("System")->actions();
    bool lastWasSeparator = true;
    QAction* lastVisible = nullptr;
    for (QAction* a : items) {
        if (!a->isVisible())
            continue;
        EXPECT_FALSE(a->isSeparator() && lastWasSeparator);
        lastWasSeparator = a->isSeparator();
        lastVisible = a;
    }
    ASSERT_NE(lastVisible, nullptr);
    EXPECT_FALSE(lastVisible->isSeparator());
    EXPECT_EQ(s(lastVisible->text()), "退出(&X)");
}

TEST_F(MainWindowTest, OpeningByNameAgainBringsTheOpenWindowForward)
{
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    ASSERT_EQ(subWindows(), 1);  // the encounter window
    QAction* search = main->action("T_Jsbl");
    clickMenuItem("Cxtj", search);
    ASSERT_EQ(subWindows(), 2);
    QWidget* first = main->mdiArea()->activeSubWindow()->widget();
    EXPECT_EQ(s(first->objectName()), "frmYS_JSBL");
    EXPECT_EQ(s(first->windowTitle()), "子窗体模板--查询统计类");

    // Back to the encounter window, then the same command again.
    main->OpenWindow(QStringLiteral("FRMYS_CFLR"));
    EXPECT_EQ(s(main->mdiArea()->activeSubWindow()->widget()->objectName()), "frmYS_CFLR");
    clickMenuItem("Cxtj", search);
    EXPECT_EQ(subWindows(), 2);
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), first);
    EXPECT_TRUE(main->IsMDIChildOpen(QStringLiteral("FrmYs_Jsbl")));
}

TEST_F(MainWindowTest, AnUnknownNameAnswersWithItsMessageAndOpensNothing)
{
    show();
    const int before = subWindows();
    // Commands whose windows are not built yet answer the same way.
    for (const char* name : {"frmYS_Nowhere", "frmYs_YDCX"}) {
        EXPECT_EQ(main->OpenWindow(QString::fromUtf8(name)), nullptr);
        boxes.expectOne(IMessageBoxes::Error, QString::fromUtf8(name) + QStringLiteral("没有注册,请在TfrmMain.FormShow中注册! "));
    }
    EXPECT_EQ(subWindows(), before);
}

TEST_F(MainWindowTest, AFailingCriticalValueLibraryIsReportedOnceAndItsPollDisarmed)
{
    db.exec("insert into XT_XTCS00(NAME00,VALUE0,SYXT00) values('YS_ZFWJZQR','Y','8')");
    SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");  // the login's cache, after the row
    LoadCachedSettings(SysParameter.get());
    const QString library = OutsideLibraryPath(QStringLiteral("CrisisValueCheck.dll"));
    ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_CrisisValueCheck.so"), library));
    show();
    TickSource* poll = main->LISTimer1();
    ASSERT_TRUE(poll->isActive());
    EXPECT_EQ(poll->interval(), 2000);
    EXPECT_EQ(ticks.fire() >= 1, true);
    EXPECT_EQ(boxes.pending(), 0u);  // the library answers: nothing to say

    // The library disappears while the program runs.
    ASSERT_TRUE(QFile::remove(library));
    ticks.fire();
    ticks.fire();
    ticks.fire();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("CrisisValueCheck.dll"))) << s(shown[0].text);
    EXPECT_FALSE(poll->isActive());
}

TEST_F(MainWindowTest, ChildWindowsFreeThemselvesOnCloseAndApplyLookupSettingsOnActivation)
{
    show();
    QPointer<QWidget> query = main->OpenWindow(QStringLiteral("frmYS_JSBL"));
    ASSERT_TRUE(query);
    auto* edit = static_cast<TestQuery*>(query.data())->edit;
    // Typed text without a chosen row goes when the window becomes active again, and
    // every lookup edit searches as the employee set it.
    WsParams.FZSRF0 = QStringLiteral("五笔码");
    QTest::keyClicks(edit, QStringLiteral("abc"));
    main->OpenWindow(QStringLiteral("frmYS_CFLR"));
    main->OpenWindow(QStringLiteral("frmYS_JSBL"));
    EXPECT_EQ(s(edit->text()), "");
    EXPECT_EQ(edit->InputFieldIndex, svWBM);

    // The query window empties the hint panel when it shows.
    SetMainStatusPanel(MainPanel::Hint, QStringLiteral("旧提示"));
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(query.isNull());
    EXPECT_EQ(subWindows(), 1);
    QPointer<QWidget> again = main->OpenWindow(QStringLiteral("frmYS_JSBL"));
    ASSERT_TRUE(again);
    EXPECT_EQ(subWindows(), 2);
    EXPECT_EQ(s(MainStatusPanel(MainPanel::Hint)), "");
}

using RightsRules = TestEnvironment;

TEST_F(RightsRules, IdleMinutesComeFromTheThirdField)
{
    const struct {
        const char* value;
        const char* minutes;
        bool on;
    } cases[] = {
        {"15", "15", true}, {"1,2,30,4", "30", true}, {"", "-1", false}, {"1,2,,4", "-1", false},
        {"a,b,0", "0", false}, {"5,6", "6", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s(IdleMinutesField(QString::fromUtf8(c.value))), c.minutes) << c.value;
        EXPECT_EQ(IdleLogoutOn(IdleMinutesField(QString::fromUtf8(c.value))), c.on) << c.value;
    }
    EXPECT_EQ(s(ActionModuleName("YS_Q(1)")), "YS_Q");
    EXPECT_EQ(s(ActionModuleName("P_A&B")), "P_A");
    EXPECT_EQ(ModuleCodeTag("8$12"), 12);
    EXPECT_EQ(ModuleCodeTag("8$x"), 0);
}

}  // namespace
