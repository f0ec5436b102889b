// The start-up routines and the switches of the two drug-review interfaces, with the
// fake review libraries copied into a temporary program folder.
#include "support/FakeLibraryFolder.h"
#include "login/ProgramSettings.h"
#include "common/StartupRoutines.h"
#include "common/WsParams.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"
#include "support/TestLogin.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using InterfaceSwitch = TestEnvironment;

// The parameter is passed by reference and comes back equal to the answer in each case. "0" turns
// the interface off and "100" turns it on whatever the parameter says; other values, the empty one
// included, leave the decision to the parameter. Blanks around the value are ignored, so " 0 "
// still switches off.
TEST_F(InterfaceSwitch, LoginIniAndParameterCombine)
{
    struct Case {
        const char* sw;
        bool param;
        bool wanted;
        bool after;
    } cases[] = {
        {"0", true, false, false},   {"0", false, false, false},  {"1", true, true, true},  {"1", false, false, false},
        {"100", true, true, true},   {"100", false, true, true},  {"", true, true, true},   {"", false, false, false},
        {" 0 ", true, false, false}, {"2", true, true, true},     {"2", false, false, false},
    };
    for (const auto& c : cases) {
        bool param = c.param;
        EXPECT_EQ(ApplyInterfaceSwitch(u(c.sw), param), c.wanted) << c.sw << " / " << c.param;
        EXPECT_EQ(param, c.after) << c.sw << " / " << c.param;
    }
}

class StartupRoutines : public FakeLibraryFolder {
protected:
    void SetUp() override
    {
        FakeLibraryFolder::SetUp();
        // The doctor and department set here reappear in the fake library's log as 8/张医生 and
        // 101/内科, so changing them breaks the expected PassInit line. The system code "8" is the
        // program whose rights the 8Z01 test looks up.
        LogInDoctor(8, u("张医生"), 101, u("内科"));
        Program().SystemCode = u("8");
    }
    void TearDown() override
    {
        FakeLibraryFolder::TearDown();
        // The tests write their rows through db without committing them. Undoing them here rather
        // than in the test bodies also covers a test that a failed assertion ended early.
        db.rollback();
    }
    void loginIni(const QString& key, const QString& value)
    {
        IniFile ini(dir.filePath(QStringLiteral("Login.INI")));
        ini.writeString(QStringLiteral("other"), key, value);
        // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
        // runs on.
        ASSERT_TRUE(ini.save(dir.filePath(QStringLiteral("Login.INI"))));
    }

    TestSession db{"startuproutines"};
};

TEST_F(StartupRoutines, PassSwitchedOnBy100LoadsTheLibraryAndStartsIt)
{
    install("DIFPassDll", "DIFPassDll.dll");
    loginIni("PASS", "100");
    // The parameter starts off, so that only the 100 in Login.INI can have switched the interface
    // on; the call must then set the parameter to true.
    WsParams.YS_SFSYPASSXT = false;
    EXPECT_TRUE(InitPassInterface());
    EXPECT_TRUE(WsParams.YS_SFSYPASSXT);
    EXPECT_TRUE(PassDllLoaded());
    EXPECT_NE(PassEntry("PassDoCommand"), nullptr) << "the library stays for the prescription pages";
    // The order matters as well as the arguments: PassInit comes first, and PassSetControlParam
    // follows once it has succeeded.
    EXPECT_EQ(calls(), (QStringList{u("PassInit|8/张医生|101/内科|10|#1"), u("PassSetControlParam|1|2|0|2|1|#2")}));
    FreePassDll();
    EXPECT_FALSE(PassDllLoaded());
}

// The return value and the parameter tell different things: the return value says whether the
// interface was wanted, the parameter whether it can be used afterwards. A missing library,
// missing entries and a refusing PassInit therefore all give true with the parameter turned off.
// The first two show a warning, the refusal does not, and it stops after one call instead of two.
TEST_F(StartupRoutines, PassOutcomesByParameterSwitchAndLibrary)
{
    struct Case {
        const char* name;
        const char* sw;  // null: no key in Login.INI (default "1")
        bool param;
        const char* fake;  // null: no library in the program folder
        const char* reply;
        bool result;
        bool after;
        const char* box;  // the warning shown, or null
        int calls;
    } cases[] = {
        {"switched off", "0", true, "DIFPassDll", nullptr, false, false, nullptr, 0},
        {"parameter off", "1", false, "DIFPassDll", nullptr, false, false, nullptr, 0},
        {"default switch", nullptr, true, "DIFPassDll", nullptr, true, true, nullptr, 2},
        {"library missing", "100", false, nullptr, nullptr, true, false, "不能装载动态连接库文件DIFPassDll.dll", 0},
        {"entries missing", "1", true, "NoEntries", nullptr, true, false, "装载动态连接库文件DIFPassDll.dll中的接口失败!", 0},
        {"PassInit refuses", "1", true, "DIFPassDll", "0", true, false, nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The library has to be released before its file is replaced: Windows does not delete a
        // loaded DLL, and the next case would go on with the old one. The log, the INI file and
        // the reply variable are reset for the same reason, so that no case sees what an earlier
        // one left.
        FreePassDll();
        QFile::remove(logFile);
        QFile::remove(OutsideLibraryPath(u("DIFPassDll.dll")));
        QFile::remove(dir.filePath(QStringLiteral("Login.INI")));
        if (c.fake)
            install(c.fake, u("DIFPassDll.dll"));
        if (c.sw)
            loginIni("PASS", u(c.sw));
        if (c.reply)
            qputenv("MZYS_FAKE_REPLY", c.reply);
        else
            qunsetenv("MZYS_FAKE_REPLY");
        WsParams.YS_SFSYPASSXT = c.param;
        EXPECT_EQ(InitPassInterface(), c.result);
        EXPECT_EQ(bool(WsParams.YS_SFSYPASSXT), c.after);
        if (c.box) {
            const auto shown = boxes.expectOne(IMessageBoxes::Warning, u(c.box));
            EXPECT_EQ(s(shown.caption), "系统提示：");
        }
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(calls().size(), qsizetype(c.calls)) << s(calls().join(u'\n'));
    }
}

// Three states of the second interface in a row: switched off, which clears the parameter; wanted
// without its component, which returns true, clears the parameter and shows one box; and wanted
// with the component there, which sets the parameter and creates the interface.
TEST_F(StartupRoutines, SecondReviewInterfaceFollowsItsSwitch)
{
    const QString missing = u("缺少太元通接口的相关文件Midlayer.dll Pdss.dll midlayer文件夹  ！:  ");
    WsParams.XT_SFSYTYTYYSCXT = true;
    loginIni("SFSYTYTJK", "0");
    EXPECT_FALSE(InitTytReviewInterface());
    EXPECT_FALSE(WsParams.XT_SFSYTYTYYSCXT);

    loginIni("SFSYTYTJK", "100");
    EXPECT_TRUE(InitTytReviewInterface()) << "wanted, although the component is missing";
    EXPECT_FALSE(WsParams.XT_SFSYTYTYYSCXT);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    // Only the beginning of the text is compared, because more may follow the fixed wording.
    EXPECT_TRUE(shown[0].text.startsWith(missing)) << s(shown[0].text);

    install("Midlayer", u("Midlayer.dll"));
    WsParams.XT_SFSYTYTYYSCXT = false;
    EXPECT_TRUE(InitTytReviewInterface());
    EXPECT_TRUE(WsParams.XT_SFSYTYTYYSCXT);
    EXPECT_TRUE(TytInterfaceCreated());
}

// The check applies only when the parameter is on and Login.INI names a hospital; a missing or
// empty key lets any department in. Once it applies, the department's YYID00 must equal the
// trimmed key: 901 passes for 100001, while 902 (another hospital), 903 (NULL) and 999 (no such
// row) are refused with the warning.
TEST_F(StartupRoutines, LoginDepartmentMustBelongToTheWorkstationsHospital)
{
    db.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00) VALUES (901, '内科', '100001'), (902, '分院内科', '100002'),"
            " (903, '无院区', NULL)");
    struct Case {
        bool param;
        const char* hospital;  // Login.INI [other] YYID00; null: no key
        int dept;
        bool result;
    } cases[] = {
        {false, "100001", 902, true},  {true, nullptr, 901, true}, {true, nullptr, 902, true},
        {true, "", 902, true},        {true, "100001", 901, true}, {true, " 100001 ", 901, true},
        {true, "100001", 902, false}, {true, "100001", 903, false}, {true, "100001", 999, false},
    };
    for (const auto& c : cases) {
        QFile::remove(dir.filePath(QStringLiteral("Login.INI")));
        if (c.hospital)
            loginIni("YYID00", u(c.hospital));
        WsParams.YS_YYIDPDDLKS = c.param;
        Login().CurDeptNo = c.dept;
        EXPECT_EQ(CheckLoginDeptHospital(db), c.result) << c.param << " / " << (c.hospital ? c.hospital : "-") << " / "
                                                        << c.dept;
        if (!c.result)
            boxes.expectOne(IMessageBoxes::Warning, u("对不起,您不能登陆该科室!"));
        EXPECT_EQ(boxes.pending(), 0u);
    }
}

TEST_F(StartupRoutines, Module8Z01RightComesFromTheUsersGroups)
{
    // The module code is registered for two programs, and each group holds it in only one of them.
    // The right needs the whole chain for program '8': user in the group, group with the module,
    // module with BZ0000 at '1'.
    db.exec("INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, XTDM00, BZ0000) VALUES ('8Z01', 'YS_ZDYZD', '8', '1'),"
            " ('8Z01', 'YS_ZDYZD', '9', '1')");
    db.exec("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'G1', '8Z01'), ('9', 'G2', '8Z01')");
    db.exec("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (8, 'G1'), (9, 'G2')");
    Login().CurEmpNo = 8;
    LoadModule8Z01Right(db);
    EXPECT_TRUE(Login().Right8Z01);
    Login().CurEmpNo = 9;  // holds the module only in another program
    LoadModule8Z01Right(db);
    EXPECT_FALSE(Login().Right8Z01);
    Login().CurEmpNo = 8;
    db.exec("UPDATE XT_XTMK00 SET BZ0000='0' WHERE XTDM00='8'");
    // Set to true beforehand, so that the false below must have been written by the call and is
    // not a value left over from employee 9.
    Login().Right8Z01 = true;
    LoadModule8Z01Right(db);
    EXPECT_FALSE(Login().Right8Z01) << "a module switched off";
}

TEST_F(StartupRoutines, ServerDateSetsTheOffsetNotTheClock)
{
    // Starting three days off shows that the call really replaces the offset; from zero, a call
    // that did nothing would pass too.
    SetServerClockOffsetMs(-3LL * 24 * 3600 * 1000);
    const QDateTime server = SyncLocalDateWithServer(db);
    ASSERT_TRUE(server.isValid());
    // The test database runs on this machine: the offset comes back to about nothing.
    EXPECT_LT(qAbs(ServerClockOffsetMs()), 60LL * 1000);
    EXPECT_LT(qAbs(ServerNow().msecsTo(server)), 60LL * 1000);
}

}  // namespace
