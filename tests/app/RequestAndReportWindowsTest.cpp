// The main window's commands open the windows of the report centre and of the drug
// requests once their folders have registered them, as the program registers them at start.
#include "MainWindowFixture.h"
#include "app/MainWindow.h"
#include "core_ui/BaseWindows.h"
#include "core_ui/MainFrame.h"
#include "dept_requests/DeptRequestsWindows.h"
#include "reports/ReportsWindows.h"
#include "support/TestText.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace {

// Triggers main window commands and checks which MDI child becomes active. SetUp stores the
// modules and one report, logs in and registers the window folders; the test then creates the main
// window and runs each command twice. The second run has to bring back the same widget, so windows
// are compared by pointer as well as by name and caption. The rows are removed after the test
// while the base fixture is still up.
class RequestAndReportWindowsTest : public MainWindowFixture {
protected:
    RequestAndReportWindowsTest() : MainWindowFixture(QStringLiteral("request_report_rows")) {}
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        clear();
        addModules({{"8Q01", "P_JYSQ", "借药申请", "1", nullptr}, {"8Q02", "P_LYSQ", "领药申请", "1", nullptr}});
        db.exec("insert into BB_MBLX00(MBLX00,MBBH00,MBMC00) values('RQ',1,'统计报表')");
        db.exec("insert into BB_FR3BB0(BBID00,BBNAME,MBLX00,ZT0000) values('Q7','门诊量','RQ','0')");
        // The part after the @ is the BBID00 of the report above, which ties the module to it.
        db.exec("insert into XT_XTMK00(MKDM00,MKNBMC,MKWBMC,XTDM00,BZ0000) values('0@Q7','RPT','门诊量','0','1')");
        logIn(0, QStringLiteral("管理员"));
        // Registration has to come before a command is triggered, since the commands open only
        // windows that are registered.
        RegisterReportsWindows();
        RegisterDeptRequestsWindows();
    }
    void TearDown() override
    {
        logOut();
        clear();
        MainWindowFixture::TearDown();
    }
    void clear()
    {
        db.exec("delete from XT_XTMK00 where MKDM00 in ('8Q01','8Q02','0@Q7')");
        db.exec("delete from BB_FR3BB0 where BBID00='Q7'");
        db.exec("delete from BB_MBLX00 where MBLX00='RQ'");
    }
    QWidget* active() const
    {
        // With no active child this returns null, so callers assert before using the widget.
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    QAction* integratedReports() const
    {
        for (QAction* top : main->menuBar()->actions())
            if (top->menu() && top->text() == QStringLiteral("报表"))
                for (QAction* a : top->menu()->actions())
                    if (a->text() == QStringLiteral("集成报表"))
                        return a;
        return nullptr;
    }
};

TEST_F(RequestAndReportWindowsTest, TheCommandsOpenTheirWindowsOnce)
{
    main = CreateMainWindow(*frmDB);
    ASSERT_TRUE(main);
    const struct {
        const char* command;
        const char* window;
        const char* className;
        const char* caption;
        const char* status;  // the main window's fifth status panel once the list is active
    } cases[] = {
        {"P_JYSQ", "frmBQ_JYSQWH", "TfrmBQ_JYSQWH", "借药申请维护", "借药申请维护"},
        {"P_LYSQ", "frmBQ_LYSQWH", "TfrmBQ_LYSQWH", "领药申请维护", "旧提示"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        QAction* command = main->action(QString::fromLatin1(c.command));
        ASSERT_NE(command, nullptr);
        // An old hint is planted before each command to show who writes the panel: the first list
        // replaces it with its caption, the second leaves it standing.
        SetMainStatusPanel(MainPanel::Hint, QStringLiteral("旧提示"));
        command->trigger();
        // Lets queued events run, so that the panel and the active window are read after the
        // opening has settled.
        QCoreApplication::processEvents();
        EXPECT_EQ(s(MainStatusPanel(MainPanel::Hint)), c.status);
        QWidget* w = active();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(s(w->objectName()), c.window);
        EXPECT_STREQ(w->metaObject()->className(), c.className);
        EXPECT_EQ(s(w->windowTitle()), c.caption);
        command->trigger();
        EXPECT_EQ(active(), w) << "one window per name";
    }
    QAction* reports = integratedReports();
    ASSERT_NE(reports, nullptr);
    reports->trigger();
    QWidget* centre = active();
    ASSERT_NE(centre, nullptr);
    EXPECT_STREQ(centre->metaObject()->className(), "TFrmBB_FORM");
    EXPECT_EQ(s(centre->windowTitle()), "集成报表");
    reports->trigger();
    EXPECT_EQ(active(), centre);
    // Six triggers leave three children: the two request lists and the report centre.
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 3);
}

}  // namespace
