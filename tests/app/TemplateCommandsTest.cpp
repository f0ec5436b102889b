// The system menu's template commands open the three order-template windows by name, one
// of each.
#include "MainWindowFixture.h"
#include "templates/TfrmYs_Yzmbwh.h"

namespace {

// Each test gets the same set of module rows, one for each command, and opens part of them: three
// order-template commands in the first test, the other eleven in the second. A command added here
// needs its entry in one of the two lists as well.
class TemplateCommandsTest : public MainWindowFixture {
protected:
    TemplateCommandsTest() : MainWindowFixture(QStringLiteral("tplcommands_rows")) {}
    void SetUp() override
    {
        // Clearing before the inserts removes rows left by a run that ended before its TearDown.
        clear();
        // All codes start with 8T9, the prefix by which clear() finds them again. The captions
        // need not match the text the tests expect: S_Mbsz is 医师处方模板 here and 个人医嘱模板维护 there.
        addModules({{"8T901", "S_Mbsz", "医师处方模板", "1", nullptr},
                    {"8T902", "YS_S_KSCFMBWH", "科室处方模板", "1", nullptr},
                    {"8T903", "YS_S_QYCFMBWH", "全院处方模板", "1", nullptr},
                    {"8T904", "YS_S_GRBLMBWH", "个人整体病历模板维护", "1", nullptr},
                    {"8T905", "YS_S_KSBLMBWH", "科室整体病历模板维护", "1", nullptr},
                    {"8T906", "YS_S_QYBLMBWH", "全院整体病历模板维护", "1", nullptr},
                    {"8T907", "YS_S_GRBLDXMBWH", "个人病历单项模板维护", "1", nullptr},
                    {"8T908", "YS_S_KSBLDXMBWH", "科室病历单项模板维护", "1", nullptr},
                    {"8T909", "YS_S_QYBLDXMBWH", "全院病历单项模板维护", "1", nullptr},
                    {"8T910", "YS_S_GRBLDYWH", "个人病历短语维护", "1", nullptr},
                    {"8T911", "YS_S_KSBLDYWH", "科室病历短语维护", "1", nullptr},
                    {"8T912", "YS_S_QYBLDYWH", "全院病历短语维护", "1", nullptr},
                    {"8T913", "YS_S_KSTJXMWH", "科室体检项目维护", "1", nullptr},
                    {"8T914", "YS_S_QYTJXMWH", "全院体检项目维护", "1", nullptr}});
        logIn(0, QStringLiteral("管理员"));
    }
    void TearDown() override
    {
        logOut();
        clear();
    }
    void clear()
    {
        // Work still open on this connection is dropped first, so the commit at the end holds the
        // deletions and nothing else.
        db.rollback();
        db.exec("delete from XT_XTMK00 where MKDM00 like '8T9%'");
        // The windows create their roots and commit them.
        db.exec("delete from XT_YZMBLB");
        // Table names cannot be bound as parameters, so they are joined into the statement. These
        // tables are emptied completely, not just of the rows of this test.
        for (const char* t : {"YS_BQMB00", "YS_BQDXMB", "YS_BLDY00", "XT_TJXM00", "YS_MBXJBH"})
            db.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        db.commit();
    }
};

TEST_F(TemplateCommandsTest, EachTemplateCommandOpensItsWindow)
{
    // The commands find their windows by name, so the window types are registered before any
    // command runs. Both tests do it, so either can run alone.
    RegisterTemplateWindows();
    main = CreateMainWindow(*frmDB);
    ASSERT_TRUE(main);
    expectEachCommandOpensOneWindow({{"S_Mbsz", "个人医嘱模板维护", "TfrmYs_Gryzmbwh"},
                                     {"YS_S_KSCFMBWH", "科室医嘱模板维护", "TfrmYs_Ksyzmbwh"},
                                     {"YS_S_QYCFMBWH", "全院医嘱模板维护", "TfrmYs_Qyyzmbwh"}});
}

TEST_F(TemplateCommandsTest, EachRecordTemplateCommandOpensItsWindow)
{
    RegisterTemplateWindows();
    main = CreateMainWindow(*frmDB);
    ASSERT_TRUE(main);
    // Each entry gives the command, the expected text and the window class. Records, single items
    // and phrases come in personal, department and hospital versions; examination items have no
    // personal one.
    expectEachCommandOpensOneWindow({{"YS_S_GRBLMBWH", "个人病历模板维护", "TfrmYs_GrBlmbwh"},
                                     {"YS_S_KSBLMBWH", "科室病历模板维护", "TfrmYs_KsBlmbwh"},
                                     {"YS_S_QYBLMBWH", "全院病历模板维护", "TfrmYs_QyBlmbwh"},
                                     {"YS_S_GRBLDXMBWH", "个人病历单项模板维护", "TfrmYs_GrBldxmbwh"},
                                     {"YS_S_KSBLDXMBWH", "科室病历单项模板维护", "TfrmYs_KsBldxmbwh"},
                                     {"YS_S_QYBLDXMBWH", "全院病历单项模板维护", "TfrmYs_QyBldxmbwh"},
                                     {"YS_S_GRBLDYWH", "个人病历短语维护", "TfrmYs_GrBldywh"},
                                     {"YS_S_KSBLDYWH", "科室病历短语维护", "TfrmYs_KsBldywh"},
                                     {"YS_S_QYBLDYWH", "全院病历短语维护", "TfrmYs_QyBldywh"},
                                     {"YS_S_KSTJXMWH", "科室体检项目维护", "TfrmYs_KsTjxmwh"},
                                     {"YS_S_QYTJXMWH", "全院体检项目维护", "TfrmYs_QyTjxmwh"}});
}

}  // namespace
