// The main window's run-time "报表" menu opens the preview of the print template its item
// names.
#include "MainWindowFixture.h"
#include "common/WsParams.h"
#include "core_ui/ModalDialogs.h"
#include "print/TFrm_Tpl_Preview.h"

#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// Follows a print template from its database rows to the preview window. SetUp stores a module, a
// template type, a template and one label, then logs in an employee of the group that may use
// them; the main window is created only after that and offers the template in its menu. Triggering
// the item opens a modal window, and the handler records its name, title and first text in the
// members that the test compares.
class ReportMenuTest : public MainWindowFixture {
protected:
    ReportMenuTest() : MainWindowFixture(QStringLiteral("reportmenu_rows")) {}
    void SetUp() override
    {
        // Rows left by an interrupted run would otherwise clash with the inserts or double the
        // menu item.
        clear();
        // The number after the $ links the module to template 931 and comes back as the menu
        // item's data.
        addModules({{"8$931", "REPORT", "演示报表", "1", "T_RPT"}});
        db.exec("insert into XT_YHZB00(YGBH00,ZBDM00) values(9931,'T_RPT')");
        db.exec("insert into T_TEMPTYPE(F_TYPEID,F_SYSID,F_TYPENAME) values('93','8','测试报表')");
        db.exec("insert into T_CTLTEMP(F_SYSID,F_TEMPID,F_TEMPTYPE,F_NAMECN,F_WIDTH,F_HEIGHT) "
                "values('8','931','93','演示报表',100,50)");
        db.exec("insert into T_CTLLABEL(F_SYSID,F_TEMPID,F_SEQUENCE,F_CAPTION,F_LEFT,F_TOP,F_WIDTH,F_HEIGHT) "
                "values('8','931',1,'报表内容',10,10,400,50)");
        logIn(9931, QStringLiteral("钱医生"));
        SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
        LoadCachedSettings(SysParameter.get());
        previous = SetModalHandler([this](QWidget* w) {
            shown << ModalDialogName(w);
            if (auto* p = qobject_cast<TFrm_Tpl_Preview*>(w)) {
                title = p->windowTitle();
                const PageDocument& doc = p->Document();
                // front() on an empty page is undefined; skipping it leaves firstText empty, and
                // the comparison in the test fails instead.
                if (doc.pageCount() > 0 && !doc.page(0).empty())
                    firstText = doc.page(0).front().text;
            }
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        // The handler captures this, so it must not stay installed beyond the fixture's life.
        SetModalHandler(previous);
        logOut();
        clear();
    }
    void clear()
    {
        db.exec("delete from XT_XTMK00 where MKDM00 = '8$931'");
        db.exec("delete from XT_ZBQX00 where ZBDM00 = 'T_RPT'");
        db.exec("delete from XT_YHZB00 where YGBH00 = 9931");
        db.exec("delete from T_TEMPTYPE where F_TYPEID = '93'");
        db.exec("delete from T_CTLTEMP where F_TEMPID = '931'");
        db.exec("delete from T_CTLLABEL where F_TEMPID = '931'");
    }
    QAction* reportItem(const QString& group, const QString& caption) const
    {
        // Goes down three levels: a top menu containing "报表", then the group named after the
        // template type, then the item. Returns null if a level is missing.
        for (QAction* top : main->menuBar()->actions()) {
            if (!top->menu() || !top->text().contains(QStringLiteral("报表")))
                continue;
            for (QAction* g : top->menu()->actions())
                if (g->menu() && g->text() == group)
                    for (QAction* item : g->menu()->actions())
                        if (item->text() == caption)
                            return item;
        }
        return nullptr;
    }

    ModalHandler previous;
    QStringList shown;
    QString title;
    QString firstText;
};

TEST_F(ReportMenuTest, ATemplateItemOpensItsPreview)
{
    main = CreateMainWindow(*frmDB);
    ASSERT_TRUE(main);
    QAction* item = reportItem(QStringLiteral("测试报表"), QStringLiteral("演示报表"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->data().toInt(), 931);
    item->trigger();
    EXPECT_EQ(shown, QStringList{QStringLiteral("TFrm_Tpl_Preview")});
    EXPECT_EQ(title, QStringLiteral("打印预览"));
    EXPECT_EQ(firstText, QStringLiteral("报表内容"));
}

}  // namespace
