// The main window's commands of the request forms open the kinds window and the three
// template trees once the templates folder has registered them, as the program does.
#include "MainWindowFixture.h"
#include "app/MainWindow.h"
#include "login/Session.h"
#include "core_ui/MainFrame.h"
#include "support/TestText.h"
#include "templates/TfrmYs_Yzmbwh.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Works on real rows: four menu modules and one request form kind. clear() runs before the inserts
// as well as after the test, so rows left by an aborted run cannot collide with them.
class RequestFormWindowsTest : public MainWindowFixture {
protected:
    RequestFormWindowsTest() : MainWindowFixture(QStringLiteral("request_form_rows")) {}
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        clear();
        addModules({{"8Z71", "YS_S_XMSQDWH", "医生项目申请单维护", "1", nullptr},
                    {"8Z72", "YS_S_GRSQDMBWH", "个人申请单模板维护", "1", nullptr},
                    {"8Z73", "YS_S_KSSQDMBWH", "科室申请单模板维护", "1", nullptr},
                    {"8Z74", "YS_S_QYSQDMBWH", "全院申请单模板维护", "1", nullptr}});
        db.exec("insert into YS_SQDGS0 (SQDID0, SQDH00, SQDMC0, SYBZ00) values (31, 1, '超声检查申请单', 'Y')");
        logIn(0, QStringLiteral("管理员"));
        RegisterTemplateWindows();
    }
    void TearDown() override
    {
        logOut();
        clear();
        MainWindowFixture::TearDown();
    }
    void clear()
    {
        // Modules and the kind are removed by their own keys, but the next two tables are emptied
        // completely, so the template count at the end starts from zero.
        db.exec("delete from XT_XTMK00 where MKDM00 between '8Z71' and '8Z74'");
        db.exec("delete from YS_SQDMB0");
        db.exec("delete from YS_MBXJBH");
        db.exec("delete from YS_SQDGS0 where SQDID0=31");
    }
    // Gives null when no subwindow is active, which the test asserts against before it reads the
    // window.
    QWidget* active() const
    {
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
};

TEST_F(RequestFormWindowsTest, TheCommandsOpenTheirWindowsOnce)
{
    main = CreateMainWindow(*frmDB);
    ASSERT_TRUE(main);
    const struct {
        const char* command;
        const char* window;
        const char* className;
        const char* caption;
    } cases[] = {
        {"YS_S_XMSQDWH", "frmYS_SQDWH0", "TfrmYS_SQDWH0", "申请单维护"},
        {"YS_S_GRSQDMBWH", "frmYs_Grsqdmbwh", "TfrmYs_Grsqdmbwh", "个人申请单模板维护"},
        {"YS_S_KSSQDMBWH", "frmYs_Kssqdmbwh", "TfrmYs_Kssqdmbwh", "科室申请单模板维护"},
        {"YS_S_QYSQDMBWH", "frmYs_Qysqdmbwh", "TfrmYs_Qysqdmbwh", "全院申请单模板维护"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        QAction* command = main->action(QString::fromLatin1(c.command));
        ASSERT_NE(command, nullptr);
        command->trigger();
        // Lets queued events run, so that the activation has settled before the active window is
        // read.
        QCoreApplication::processEvents();
        QWidget* w = active();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(s(w->objectName()), c.window);
        EXPECT_STREQ(w->metaObject()->className(), c.className);
        EXPECT_EQ(s(w->windowTitle()), c.caption);
        // The same pointer must come back: a second window of the same class and caption would
        // fail here.
        command->trigger();
        EXPECT_EQ(active(), w) << "one window per name";
    }
    // Four commands triggered twice each make eight triggers, yet only four subwindows.
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 4);
    // The codes end in 031, for kind 31 inserted in SetUp, and differ in the first digit: 0, 1 and
    // 2, one for each of the three template trees.
    EXPECT_EQ(db.scalar("select count(*) from YS_SQDMB0 where MBBH00 in ('0031','1031','2031')").toInt(), 3)
        << "each tree opened with the kind's branch";
}

}  // namespace
