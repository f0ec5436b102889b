// The system menu's template commands open the three order-template windows by name, one
// of each.
#include "MainWindowFixture.h"
#include "templates/TfrmYs_Yzmbwh.h"

namespace {

class TemplateCommandsTest : public MainWindowFixture {
protected:
    TemplateCommandsTest() : MainWindowFixture(QStringLiteral("tplcommands_rows")) {}
    void SetUp() override
    {
        clear();
        addModules({{"8T901", "S_Mbsz", "医师处方模板", "1", nullptr},
                    {"8T902", "YS_S_KSCFMBWH", "科室处方模板", "1", nullptr},
                    {"8T903", "YS_S_QYCFMBWH", "全院处方模板", "1", nullptr}});
        logIn(0, QStringLiteral("管理员"));
    }
    void TearDown() override
    {
        logOut();
        clear();
    }
    void clear()
    {
        db.exec("rollback");
        db.exec("delete from XT_XTMK00 where MKDM00 like '8T9%'");
        // The windows create their roots and commit them.
        db.exec("delete from XT_YZMBLB");
        db.exec("commit");
    }
};

TEST_F(TemplateCommandsTest, EachTemplateCommandOpensItsWindow)
{
    RegisterTemplateWindows();
    main = CreateMainWindow();
    ASSERT_TRUE(main);
    expectEachCommandOpensOneWindow({{"S_Mbsz", "个人医嘱模板维护", "TfrmYs_Gryzmbwh"},
                                     {"YS_S_KSCFMBWH", "科室医嘱模板维护", "TfrmYs_Ksyzmbwh"},
                                     {"YS_S_QYCFMBWH", "全院医嘱模板维护", "TfrmYs_Qyyzmbwh"}});
}

}  // namespace
