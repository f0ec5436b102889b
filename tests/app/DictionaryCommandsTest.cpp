// The system menu's dictionary commands open the dictionary windows by name, one of each.
#include "MainWindowFixture.h"
#include "dictionaries/SimpleDictionaries.h"
#include "dictionaries/TfrmBQ_Bbzdwh.h"

namespace {

// Gives the dictionary commands their module rows for the length of one test, then checks that the
// menu opens the right window class for each.
class DictionaryCommandsTest : public MainWindowFixture {
protected:
    DictionaryCommandsTest() : MainWindowFixture(QStringLiteral("dictcommands_rows")) {}
    void SetUp() override
    {
        // Rows left by an interrupted run would collide with the ones added next.
        clear();
        // The dictionary commands are modules of the program; employee 0 may use them all.
        addModules({{"8D901", "S_Z_Ypyfsz", "药品用法设置", "1", nullptr},
                    {"8D902", "S_Z_Ypyfsmsz", "用法说明设置", "1", nullptr},
                    {"8D903", "S_Z_Pslbsz", "皮试类别设置", "1", nullptr},
                    {"8D904", "S_Z_Zdmssz", "辅助医嘱设置", "1", nullptr},
                    {"8D905", "S_Z_Zdclwh", "诊断处理模板", "1", nullptr},
                    {"8D906", "YS_S_BBZDWH", "标本字典维护", "1", nullptr}});
        // Logs in after the rows are in place, so that the session finds the modules.
        logIn(0, QStringLiteral("管理员"));
    }
    void TearDown() override
    {
        logOut();
        clear();
    }
    // The codes added in SetUp, 8D901 to 8D906, all begin with 8D9, so this pattern takes exactly
    // that group; a new test module needs a code with the same beginning to be cleaned up.
    void clear() { db.exec("delete from XT_XTMK00 where MKDM00 like '8D9%'"); }
};

TEST_F(DictionaryCommandsTest, EachDictionaryCommandOpensItsWindow)
{
    // The commands find their windows by class name, so the classes are registered before the main
    // window is made.
    RegisterDictionaryWindows();
    main = CreateMainWindow(*frmDB);
    ASSERT_TRUE(main);
    expectEachCommandOpensOneWindow({{"S_Z_Ypyfsz", "药品用法设置", "TfrmYS_YPYF"},
                                     {"S_Z_Ypyfsmsz", "药品用法说明设置", "TfrmYS_YPYFSM"},
                                     {"S_Z_Pslbsz", "皮试类别设置", "TfrmYS_PS"},
                                     {"S_Z_Zdmssz", "辅助医嘱设置", "TfrmYS_ZDMS"},
                                     {"S_Z_Zdclwh", "诊断处理模板", "TfrmYS_ZDCLWH"},
                                     {"YS_S_BBZDWH", "标本字典维护", "TfrmBQ_Bbzdwh"}});
}

}  // namespace
