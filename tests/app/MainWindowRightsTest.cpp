// The menus the rights pass builds from the module tables: the print-template menu, the
// integrated-reports item, the public modules and their rights, and a second pass (a user
// switch) that gives the new employee's rights without doubling any item.
#include "app/MainWindow.h"
#include "MainWindowFixture.h"
#include "support/TestText.h"

#include <QMenuBar>

namespace {

// Writes module, template, report and rights rows to the database, builds the real main window and
// reads its menus back. SetUp puts employee 9911 in group R_DOC and 9912 in R_STAT, with grants
// that differ, so a changed CurEmpNo has to change what the menus show. SetUp does not create the
// window: each test does so once the rows and the session are in place. The lookups walk the
// QAction lists, hidden entries included, so a test can tell a refused item from one that was
// never added.
class MainWindowRightsTest : public MainWindowFixture {
protected:
    MainWindowRightsTest() : MainWindowFixture(QStringLiteral("mainwindow_rights_rows")) {}
    void SetUp() override
    {
        // Rows are written in autocommit and outlive a run that stopped before TearDown; clearing
        // first keeps such leftovers from doubling the ones inserted below.
        clear();
        // Commands: 检索病历 for the doctors' group, 医师工作量 for the statisticians.
        addModules({{"8R01", "T_Jsbl", "检索病历", "1", "R_DOC"}, {"8R02", "T_Ysgzl", "医师工作量", "1", "R_STAT"}});
        db.exec("insert into XT_YHZB00(YGBH00,ZBDM00) values(9911,'R_DOC'),(9912,'R_STAT')");
        // Print templates of two types; the doctors may print the prescription only.
        db.exec("insert into T_TEMPTYPE(F_TYPEID,F_SYSID,F_TYPENAME) values('R1','8','处方打印'),('R2','8','病历打印')");
        db.exec("insert into T_CTLTEMP(F_SYSID,F_TEMPID,F_TEMPTYPE,F_TEMPNAME) values('8','101','R1','门诊处方'),"
                "('8','102','R1','儿科处方'),('8','201','R2','门诊病历')");
        // A template's right hangs on a module code made of system, "$" and template number:
        // template 101 of system 8 is "8$101". Template 102 goes to R_STAT, so under type R1 each
        // employee holds exactly one of the two items.
        addModules({{"8$101", "REPORT", "门诊处方", "1", "R_DOC"},
                    {"8$102", "REPORT", "儿科处方", "1", "R_STAT"},
                    {"8$201", "REPORT", "门诊病历", "1", "R_DOC"}});
        // One integrated report, for the statisticians.
        db.exec("insert into BB_MBLX00(MBLX00,MBBH00,MBMC00) values('RM',1,'统计报表')");
        db.exec("insert into BB_FR3BB0(BBID00,BBNAME,MBLX00,ZT0000) values('R7','门诊量','RM','0')");
        // Inserted by hand because addModules fixes the system at '8', while this module belongs
        // to system '0'. Its code ends in the report's BBID00: "0@" and R7.
        db.exec("insert into XT_XTMK00(MKDM00,MKNBMC,MKWBMC,XTDM00,BZ0000) values('0@R7','RPT','门诊量','0','1')");
        db.exec("insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) values('0','R_STAT','0@R7')");
        // Two public modules: the address book for the doctors, the other for nobody.
        db.exec("insert into XT_XTMK00(MKDM00,MKNBMC,MKWBMC,XTDM00,BZ0000) values('+R1','GG_R1','通讯录','+','1'),"
                "('+R2','GG_R2','考勤','+','1')");
        db.exec("insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) values('+','R_DOC','+R1')");
        logIn(9911, QStringLiteral("钟医生"));
    }
    void TearDown() override
    {
        // The window goes first, so that it never runs on with its module rows deleted.
        logOut();
        clear();
    }
    // Runs before and after each test, so it must cover every key SetUp inserts; a new row there
    // needs its key here. Grants are deleted by group, which covers systems 8, 0 and + in one
    // statement.
    void clear()
    {
        db.exec("delete from XT_XTMK00 where MKDM00 in ('8R01','8R02','8$101','8$102','8$201','0@R7','+R1','+R2')");
        db.exec("delete from XT_ZBQX00 where ZBDM00 in ('R_DOC','R_STAT')");
        db.exec("delete from XT_YHZB00 where YGBH00 in (9911,9912)");
        db.exec("delete from T_TEMPTYPE where F_TYPEID in ('R1','R2')");
        db.exec("delete from T_CTLTEMP where F_TEMPTYPE in ('R1','R2')");
        db.exec("delete from BB_FR3BB0 where BBID00='R7'");
        db.exec("delete from BB_MBLX00 where MBLX00='RM'");
    }
    // Matches the exact text, mnemonic included, and only entries that open a menu. Null means the
    // menu does not exist; a hidden one is still found.
    QMenu* topMenu(const QString& title) const
    {
        for (QAction* a : main->menuBar()->actions())
            if (a->menu() && a->text() == title)
                return a->menu();
        return nullptr;
    }
    // Counts all matches, since topMenu stops at the first and would not notice a doubled menu.
    int topMenusTitled(const QString& title) const
    {
        int n = 0;
        for (QAction* a : main->menuBar()->actions())
            if (a->menu() && a->text() == title)
                ++n;
        return n;
    }
    QMenu* subMenu(QMenu* menu, const QString& title) const
    {
        for (QAction* a : menu->actions())
            if (a->menu() && a->text() == title)
                return a->menu();
        return nullptr;
    }
    // The menu must not be null. A refused item is still returned, so callers check isVisible;
    // null means it was never added.
    QAction* item(QMenu* menu, const QString& caption) const
    {
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    int items(QMenu* menu, const QString& caption) const
    {
        int n = 0;
        for (QAction* a : menu->actions())
            n += a->text() == caption;
        return n;
    }
};

TEST_F(MainWindowRightsTest, PrintTemplatesAreGroupedByTypeInAReportMenu)
{
    main = CreateMainWindow(*frmDB);
    QMenu* reports = topMenu(QStringLiteral("报表"));
    ASSERT_NE(reports, nullptr);
    // Inserted before the last two top-level menus (help and the hidden file menu); the
    // public menu comes later, also before them.
    QStringList titles;
    for (QAction* a : main->menuBar()->actions())
        titles << a->text();
    // Compares only the last four titles, so the designed menus before them can change in number
    // without touching this test.
    EXPECT_EQ(titles.mid(titles.size() - 4), (QStringList{"报表", "公共模块", "帮助 (&H)", "&文件"}));
    QMenu* prescriptions = subMenu(reports, QStringLiteral("处方打印"));
    QMenu* records = subMenu(reports, QStringLiteral("病历打印"));
    ASSERT_TRUE(prescriptions && records);
    QAction* own = item(prescriptions, QStringLiteral("门诊处方"));
    QAction* other = item(prescriptions, QStringLiteral("儿科处方"));
    ASSERT_TRUE(own && other);
    // The action carries its template's number, F_TEMPID 101, as data.
    EXPECT_EQ(own->data().toInt(), 101);
    EXPECT_TRUE(own->isEnabled() && own->isVisible());
    EXPECT_FALSE(other->isEnabled());
    EXPECT_FALSE(other->isVisible());
    EXPECT_TRUE(item(records, QStringLiteral("门诊病历"))->isVisible());
}

TEST_F(MainWindowRightsTest, IntegratedReportsAndPublicModulesFollowTheirRights)
{
    main = CreateMainWindow(*frmDB);
    // The doctor holds no integrated report: no item.
    EXPECT_EQ(items(topMenu(QStringLiteral("报表")), QStringLiteral("集成报表")), 0);
    QMenu* pub = topMenu(QStringLiteral("公共模块"));
    ASSERT_NE(pub, nullptr);
    // The menu bar shows a menu through its menuAction; isVisible on the QMenu itself would only
    // tell whether it is popped up.
    EXPECT_TRUE(pub->menuAction()->isVisible());
    QAction* book = item(pub, QStringLiteral("通讯录"));
    QAction* attendance = item(pub, QStringLiteral("考勤"));
    ASSERT_TRUE(book && attendance);
    // The object name comes from MKNBMC, the caption from MKWBMC.
    EXPECT_EQ(s(book->objectName()), "GG_R1");
    EXPECT_TRUE(book->isEnabled() && book->isVisible());
    EXPECT_FALSE(attendance->isEnabled());
    EXPECT_FALSE(attendance->isVisible());

    // The statistician: the integrated report, no public module.
    delete main.data();
    // Set before the window is built, so its first rights pass already runs for 9912. Pointers
    // taken from the deleted window, such as pub and book, must not be used from here on.
    Login().CurEmpNo = 9912;
    main = CreateMainWindow(*frmDB);
    QAction* integrated = item(topMenu(QStringLiteral("报表")), QStringLiteral("集成报表"));
    ASSERT_NE(integrated, nullptr);
    EXPECT_TRUE(integrated->isVisible());
    // With both public modules refused, the menu still exists but its entry in the bar is hidden.
    EXPECT_FALSE(topMenu(QStringLiteral("公共模块"))->menuAction()->isVisible());
    integrated->trigger();
    // logIn emptied the window registry, so the command ends in this error box; its text proves
    // the item asked for FrmBB_FORM.
    boxes.expectOne(IMessageBoxes::Error, UnregisteredWindowText(QStringLiteral("FrmBB_FORM")));
}

// After a user switch the pass runs again on the same menus: the new employee's commands
// and items, refused ones hidden, granted ones shown again, nothing doubled.
TEST_F(MainWindowRightsTest, ASecondPassGivesTheNewEmployeesRightsWithoutDoublingItems)
{
    main = CreateMainWindow(*frmDB);
    EXPECT_TRUE(main->action("T_Jsbl")->isVisible());
    EXPECT_FALSE(main->action("T_Ysgzl")->isVisible());
    Login().CurEmpNo = 9912;
    // The window is kept, unlike in the test above, so this pass meets the menus and items of the
    // first.
    main->ApplyUserRights();
    EXPECT_FALSE(main->action("T_Jsbl")->isEnabled());
    EXPECT_FALSE(main->action("T_Jsbl")->isVisible());
    EXPECT_TRUE(main->action("T_Ysgzl")->isEnabled()) << "hidden in the first pass, granted now";
    EXPECT_TRUE(main->action("T_Ysgzl")->isVisible());
    QMenu* reports = topMenu(QStringLiteral("报表"));
    EXPECT_TRUE(item(subMenu(reports, QStringLiteral("处方打印")), QStringLiteral("儿科处方"))->isVisible());
    EXPECT_FALSE(item(subMenu(reports, QStringLiteral("处方打印")), QStringLiteral("门诊处方"))->isVisible());
    // The first pass, for the doctor, added no such item; this one has to add it.
    EXPECT_EQ(items(reports, QStringLiteral("集成报表")), 1);
    EXPECT_FALSE(item(topMenu(QStringLiteral("公共模块")), QStringLiteral("通讯录"))->isVisible());

    Login().CurEmpNo = 9911;
    main->ApplyUserRights();
    EXPECT_TRUE(main->action("T_Jsbl")->isVisible());
    EXPECT_FALSE(main->action("T_Ysgzl")->isVisible());
    EXPECT_EQ(topMenusTitled(QStringLiteral("报表")), 1);
    EXPECT_EQ(topMenusTitled(QStringLiteral("公共模块")), 1);
    // The pointer taken after the second pass is used again after the third, so a pass must keep
    // the report menu object and not replace it.
    EXPECT_EQ(items(reports, QStringLiteral("集成报表")), 1);
    // Once added, the item is hidden for an employee without the right, not removed; a window
    // first built for the doctor has none at all.
    EXPECT_FALSE(item(reports, QStringLiteral("集成报表"))->isVisible()) << "the doctor holds no integrated report";
    EXPECT_EQ(items(subMenu(reports, QStringLiteral("处方打印")), QStringLiteral("门诊处方")), 1);
    EXPECT_EQ(items(topMenu(QStringLiteral("公共模块")), QStringLiteral("通讯录")), 1);
    EXPECT_TRUE(item(topMenu(QStringLiteral("公共模块")), QStringLiteral("通讯录"))->isVisible());
    // Showing granted entries again must not bring up the file menu, which stays hidden through
    // every pass.
    EXPECT_FALSE(main->menu("NFile")->menuAction()->isVisible());
    int helpItems = 0;
    for (QAction* a : main->menu("Helps")->actions())
        helpItems += a->text() == QStringLiteral("消息查询");
    // Three passes have run by now, and the help menu still holds a single item with this caption.
    EXPECT_EQ(helpItems, 1);
}

}  // namespace
