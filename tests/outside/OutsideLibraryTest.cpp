// The outside-library layer: the loader and the wrappers, against the fake
// libraries of tests/support/fakes copied into a temporary program folder.
#include "support/FakeLibraryFolder.h"
#include "login/ProgramSettings.h"
#include "outside/LisInterface.h"
#include "outside/OutsideLibraries.h"
#include "outside/OutsideLibrary.h"
#include "outside/OutsideLibraryAbi.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"
#include "support/TestLogin.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Each test puts a fake shared object, an unloadable file or nothing under a library's name, calls
// a wrapper, and then compares its result, the lines the fake logged (read through calls()) and
// the message boxes. Two environment variables steer the fakes: MZYS_FAKE_REPLY sets what an entry
// answers, and MZYS_FAKE_THROW names the entry that throws, with * for any entry. A setting holds
// until the test changes it and the log grows until it is cleared, so the order of the steps
// within a test matters. LisLinkTest extends the fixture for the two links whose library stays
// loaded between calls.
class OutsideLibraryTest : public FakeLibraryFolder {
protected:
    void SetUp() override
    {
        FakeLibraryFolder::SetUp();
        // The wrappers run here as before the login: no data module, so the connection
        // they hand on is empty; the test of the connection's own values makes one.
        frmDB = nullptr;
        // This number comes back in the log of entries that are given a window, as in
        // MXB_Reg|4242|//|000000012345.
        SetOutsideWindowHandle(4242);
    }

    // A file under the library's name that is not a loadable library.
    void installBroken(const QString& windowsName)
    {
        // The path lies in the program folder and WriteOnly truncates, so a fake installed there
        // earlier under the same name is replaced. The file then exists but fails to load, which
        // some wrappers treat differently from a missing file.
        QFile f(OutsideLibraryPath(windowsName));
        // A failed ASSERT returns from this helper only; the test that called it runs on with the
        // failure recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a shared object\n");
    }
    // Restarts the log so that calls().value(0) is the next call. The #n at the end of a logged
    // line is not affected, because the loaded fake counts it itself.
    void clearCalls() { QFile::remove(logFile); }
    // Whether the file is mapped into this process (a loaded library).
    static bool mapped(const QString& canonicalPath)
    {
        // The kernel lists mapped files here under their resolved paths, so the argument has to be
        // the canonical path: one that runs through a symbolic link would not be found. A table
        // that cannot be opened counts as not mapped.
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        return QString::fromLocal8Bit(maps.readAll()).contains(canonicalPath);
    }

    // The fakes log a connection as its fields joined by slashes, here his_service/his_db/doctor1.
    // An empty connection therefore shows up as // in the expected lines.
    const OutsideConnection conn{QStringLiteral("his_service"), QStringLiteral("his_db"), QStringLiteral("doctor1")};
};

// The name is the Windows name with its extension, as it appears in the box. For dtywzxUI.dll the
// text is 无法载入文件dtywzxUI.dll and the details must end with 缺少文件dtywzxUI.dll and the advice;
// anything may stand in front of that in the details.
void expectMissingBox(ScriptedMessageBoxes& boxes, const QString& name)
{
    const auto shown = boxes.expectDetail(QStringLiteral("无法载入文件") + name);
    EXPECT_EQ(s(shown.caption), "错误");
    EXPECT_TRUE(shown.details.endsWith(QStringLiteral("缺少文件") + name + QStringLiteral(",请与系统管理员联系.")))
        << s(shown.details);
}

// ---- the loader ------------------------------------------------------------------------

TEST_F(OutsideLibraryTest, WindowsNamesMapToSharedObjectsInTheProgramFolder)
{
    // The rule has three parts: lib goes in front, a .dll ending is dropped whatever its case, and
    // .so is added. The rest keeps its case, which matters on a case-sensitive file system; a name
    // without the ending, such as publicdll, is treated alike.
    EXPECT_EQ(s(OutsideLibraryFileName("ICK_DLL.dll")), "libICK_DLL.so");
    EXPECT_EQ(s(OutsideLibraryFileName("dtywzxUI.DLL")), "libdtywzxUI.so");
    EXPECT_EQ(s(OutsideLibraryFileName("LisRslt0.dll")), "libLisRslt0.so");
    EXPECT_EQ(s(OutsideLibraryFileName("publicdll")), "libpublicdll.so");
    EXPECT_EQ(s(OutsideLibraryPath("MXBReg.dll")), s(dir.filePath("libMXBReg.so")));
    // Existence is a matter of the file alone: the same question turns true once install has put
    // the file there, with no load in between.
    EXPECT_FALSE(OutsideLibraryExists("MXBReg.dll"));
    install("MXBReg", "MXBReg.dll");
    EXPECT_TRUE(OutsideLibraryExists("MXBReg.dll"));
}

TEST_F(OutsideLibraryTest, ACallReachesTheLibraryWithItsArgumentsAndReturnsItsResult)
{
    install("dtywzxUI", "dtywzxUI.dll");
    qputenv("MZYS_FAKE_REPLY", "5");
    EXPECT_EQ(DrugReviewDtywzx(768, 0, QStringLiteral("卡号123")), 5);
    // A logged line is the library or entry name, the arguments as the fake received them, and the
    // count of calls since its load. The Chinese text arriving whole shows that the text
    // conversion on the way into the library loses nothing.
    EXPECT_EQ(calls(), QStringList{QStringLiteral("dtywzxUI|768|0|卡号123|#1")});
}

TEST_F(OutsideLibraryTest, TheLibraryIsUnloadedAfterEveryCall)
{
    const QString path = install("dtywzxUI", "dtywzxUI.dll");
    // Shows that install only places the file; nothing maps it before a wrapper runs.
    EXPECT_FALSE(mapped(path));
    EXPECT_EQ(DrugReviewDtywzx(0, 0, {}), 0);
    EXPECT_FALSE(mapped(path)) << "still loaded after the call";
    EXPECT_EQ(DrugReviewDtywzx(3, 0, {}), 0);
    EXPECT_FALSE(mapped(path));
    // The fake counts calls since it was loaded: each call met a freshly loaded library.
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("dtywzxUI|0|0||#1"), QStringLiteral("dtywzxUI|3|0||#1")}));
}

TEST_F(OutsideLibraryTest, TheLoaderUnloadsAndWrapsWhatAnEntryThrows)
{
    const QString path = install("MXBReg", "MXBReg.dll");
    // Uses the loader directly, because the wrapper for this library unloads before it returns and
    // so leaves no moment at which the mapping could be seen.
    OutsideLibrary lib(QStringLiteral("MXBReg.dll"));
    ASSERT_TRUE(lib.load());
    EXPECT_TRUE(mapped(path));
    qputenv("MZYS_FAKE_THROW", "MXB_Reg");
    auto fn = lib.requireEntry<MXB_Reg_Fn>("MXB_Reg");
    try {
        // The entry's name is passed beside its pointer so that the error can say which call
        // failed; the text must carry both that name and the reason the fake threw with.
        lib.invoke("MXB_Reg", fn, MzysWindowId(1), nullptr, "x", "");
        ADD_FAILURE() << "no error";
    } catch (const OutsideCallError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("MXB_Reg"))) << s(e.text());
        EXPECT_TRUE(e.text().contains(QStringLiteral("fake MXB_Reg failed"))) << s(e.text());
    }
    // An exception object thrown by library code may need that code again when it is destroyed. So
    // the library may go only after invoke has turned it into OutsideCallError and the catch block
    // has ended.
    lib.unload();
    EXPECT_FALSE(mapped(path));
}

TEST_F(OutsideLibraryTest, AnExceptionInACallLeavesTheLibraryUnloaded)
{
    const QString dtPath = install("dtywzxUI", "dtywzxUI.dll");
    // The * makes the entries of both libraries below throw, so one setting serves the wrapper
    // that handles the error and the one that passes it on.
    qputenv("MZYS_FAKE_THROW", "*");
    // Handled by the wrapper.
    EXPECT_EQ(DrugReviewDtywzx(4, 0, QStringLiteral("<x/>")), -99);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("调用大通用药审查失败!"));
    EXPECT_FALSE(mapped(dtPath));
    // Not handled by the wrapper: it reaches the caller as our own error, after the unload.
    const QString mxbPath = install("MXBReg", "MXBReg.dll");
    EXPECT_THROW(ChronicRegisterLibrary(QStringLiteral("GHH1")), OutsideCallError);
    EXPECT_FALSE(mapped(mxbPath));
    // The fakes write their line before they throw, so both failed calls are counted.
    EXPECT_EQ(calls().size(), 2);
}

// ---- a missing library --------------------------------------------------------------------

struct MissingCase {
    // Names the wrapper in the failure trace, since the cases share the same two expectations.
    const char* what;
    QString library;
    // Returns true if the wrapper gave its own value for nothing done: -99, -1 or false, depending
    // on the wrapper. Wrappers without a result return a plain true here, which leaves the box as
    // the only thing to check.
    std::function<bool()> callGivesNeutralResult;
};

TEST_F(OutsideLibraryTest, AMissingLibraryGivesTheNeutralResultAndOneMissingLibraryBox)
{
    // QueryJyResult returns false without trying its library when this file is absent, and then
    // there would be no box to find. The temporary QFile closes at the end of the statement and
    // leaves an empty file, which is enough.
    QFile(ProgramFile(QStringLiteral("Result.ini"))).open(QIODevice::WriteOnly);
    // The lambdas that use conn reach it through the fixture by [&], so they must run while the
    // test does. The CheckCrisisValues case asks two things at once: the result is false, and the
    // busy flag is down when the wrapper returns.
    const std::vector<MissingCase> cases = {
        {"DrugReviewDtywzx", "dtywzxUI.dll", [] { return DrugReviewDtywzx(0, 0, {}) == -99; }},
        {"QueryLisResultDll", "QueryResult.dll", [&] { return !QueryLisResultDll(1, conn, {}, 0); }},
        {"ChronicRegister", "MXBReg.dll", [] { return !ChronicRegisterLibrary(QStringLiteral("GHH1")); }},
        {"ChronicCheckMXB", "Chronicdisease.dll", [] { return !ChronicCheckMXB(0, 0, 1); }},
        {"ChronicSendMXB", "Chronicdisease.dll", [] { ChronicSendMXB(0, 0, 1); return true; }},
        {"ChronicQueryPatients", "Chronicdisease.dll", [] { ChronicQueryPatients(); return true; }},
        {"CheckHealthExam", "HeathPrompt.dll", [] { return !CheckHealthExam("a", "b", "p"); }},
        {"ConnectCrisisValue", "CrisisValueCheck.dll", [] { return !ConnectCrisisValue(); }},
        {"CheckCrisisValues", "CrisisValueCheck.dll",
         [&] { return !CheckCrisisValues(conn, 1, "n", 1, "8", "0", 1) && !CrisisValueCheckBusy(); }},
        {"QueryJyResult", "ZhifangLisIntf.dll", [] { return !QueryJyResult(); }},
        {"ICK_DKH", "ICK_DLL.dll",
         [] {
             QString a, b;
             return ICK_DKH("1", 1, "m", "t", a, b) == -1;
         }},
        {"CK_DKH", "ICK_DLL.dll",
         [] {
             QString a;
             return CK_DKH("1", "CK", "raw", a) == -1;
         }},
        {"ICK_DLL_BBH", "ICK_DLL.dll", [] { return ICK_DLL_BBH() == -1; }},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.callGivesNeutralResult());
        // Checked inside the loop so that each wrapper answers for its own box. ICK_DLL.dll stands
        // in three cases and must be reported in each of them, not just the first time it is
        // missed.
        expectMissingBox(boxes, c.library);
    }
    EXPECT_TRUE(calls().isEmpty());
}

// Whether a missing library is reported is decided by the wrapper, not by the library: ICK_DKH
// shows a box when ICK_DLL.dll is missing, while the wallet calls and ICK_ErrorString, which use
// the same file, stay silent.
TEST_F(OutsideLibraryTest, MissingLibrariesThatThePartsPassOverQuietly)
{
    QString text, t2, t3, t4, t5, t6, t7;
    int n = 0;
    EXPECT_EQ(SbkYktGetInfo("618305", 2, text, n), -1);
    EXPECT_EQ(SbkYktPurchase("618305", 100, "20240101120000", text, t2, n, t3, t4, t5, t6, t7), -1);
    EXPECT_EQ(s(ICK_ErrorString(24, "11", "22")), "");
    EXPECT_FALSE(JwRegisterGXYDJ(conn, "1", "2", 1, "3", "4"));
    EXPECT_FALSE(CallPublicModule(QStringLiteral("frmX")));
    EXPECT_FALSE(EraseTempFiles(dir.path(), QStringLiteral("*.DB;*.MB")));
    // Boxes that no expectation has claimed are still pending, so a zero here covers the whole
    // list of calls above.
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(OutsideLibraryTest, MissingLibrariesWithAPlainMessage)
{
    JczlyyByDll(QStringLiteral("1001"));
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("无法载入DLL_JCZLYY.dll,请与系统管理员联系"));

    // The library name is built from the kind and the vendor code: kind 2 with lisVendor 0 leads
    // to LisRslt0.dll, kind 1 with pacsVendor 3 to PACSRslt3.dll.
    ExamResultCall call;
    call.kind = QStringLiteral("2");
    call.lisVendor = QStringLiteral("0");
    EXPECT_FALSE(ShowExamResultLibrary(call));
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("无法载入LisRslt0.dll,请与系统管理员联系"));
    // The same call object is used again with lisVendor still 0; for kind 1 that field plays no
    // part and pacsVendor decides.
    call.kind = QStringLiteral("1");
    call.pacsVendor = QStringLiteral("3");
    EXPECT_FALSE(ShowExamResultLibrary(call));
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("无法载入PACSRslt3.dll,请与系统管理员联系"));
}

TEST_F(OutsideLibraryTest, ALibraryPresentButNotLoadableRaisesWhereThePartSaysSo)
{
    installBroken("ICK_DLL.dll");
    QString text;
    int n = 0;
    try {
        // With the file missing this wrapper returns -1 quietly, but with a file that will not
        // load it raises. So it has to tell the two states apart before it gives up.
        SbkYktGetInfo("618305", 2, text, n);
        ADD_FAILURE() << "no error";
    } catch (const OutsideLibraryError& e) {
        EXPECT_EQ(s(e.text()), "不能加载ICK_DLL.dll，请拷贝该文件到应用程序目录下！");
    }
    installBroken("Jwggwsjk5.dll");
    try {
        JwRegisterTNBDJ(conn, "1", "2", 1, "3", "4");
        ADD_FAILURE() << "no error";
    } catch (const OutsideLibraryError& e) {
        EXPECT_EQ(s(e.text()), "不能加载Jwggwsjk5.dll，请拷贝该文件到应用程序目录下！");
    }
    // EraseTempFiles searches the folder it is given. The broken file is found only because dir is
    // both that folder and the program folder installBroken writes to.
    installBroken("EraseTempFile.dll");
    try {
        EraseTempFiles(dir.path(), QStringLiteral("*.DB;*.MB"));
        ADD_FAILURE() << "no error";
    } catch (const OutsideLibraryError& e) {
        EXPECT_EQ(s(e.text()), "不能加载EraseTempFile.dll，请拷贝该文件到应用程序目录下！");
    }
    // Elsewhere a library that does not load counts as missing.
    installBroken("dtywzxUI.dll");
    EXPECT_EQ(DrugReviewDtywzx(0, 0, {}), -99);
    // The box speaks of a missing file although one is there, because this wrapper does not tell
    // the two states apart.
    expectMissingBox(boxes, QStringLiteral("dtywzxUI.dll"));
}

// ---- a missing entry --------------------------------------------------------------------------

TEST_F(OutsideLibraryTest, AMissingEntryRaisesAnErrorNamingIt)
{
    // NoEntries is a fake that loads normally but lacks the entries the wrappers look up.
    // Installed under each library's name in turn, it takes the wrapper past the load and makes it
    // fail at the lookup.
    const QString path = install("NoEntries", "MXBReg.dll");
    try {
        ChronicRegisterLibrary(QStringLiteral("GHH1"));
        ADD_FAILURE() << "no error";
    } catch (const OutsideEntryMissing& e) {
        EXPECT_EQ(s(e.text()), "动态链接库MXBReg.dll中找不到入口函数MXB_Reg");
    }
    // The library had been loaded when the lookup failed, so the error must not skip the unload.
    EXPECT_FALSE(mapped(path));

    install("NoEntries", "ICK_DLL.dll");
    QString a, b, c, d, e, f, g;
    int n = 0;
    EXPECT_THROW(ICK_DKH("1", 1, "m", "t", a, b), OutsideEntryMissing);
    EXPECT_THROW(SbkYktPurchase("1", 1, "2", a, b, n, c, d, e, f, g), OutsideEntryMissing);
    EXPECT_EQ(SbkYktGetInfo("1", 2, a, n), -1) << "the wrapper gives -1 for this missing entry";
    install("NoEntries", "Jwggwsjk5.dll");
    EXPECT_THROW(JwRegisterZXJSJBDJ(conn, "1", "2", 1, "3", "4"), OutsideEntryMissing);
    install("NoEntries", "DLL_JCZLYY.dll");
    EXPECT_THROW(JczlyyByDll("1"), OutsideEntryMissing);
    install("NoEntries", "EraseTempFile.dll");
    EXPECT_THROW(EraseTempFiles(dir.path(), "*.DB"), OutsideEntryMissing);
    install("NoEntries", "QueryResult.dll");
    EXPECT_THROW(QueryLisResultDll(1, conn, {}, 0), OutsideEntryMissing);

    // Where the wrapper handles a failing call, a missing entry is one.
    install("NoEntries", "dtywzxUI.dll");
    EXPECT_EQ(DrugReviewDtywzx(0, 0, {}), -99);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("调用大通用药审查失败!"));
    install("NoEntries", "Chronicdisease.dll");
    EXPECT_FALSE(ChronicCheckMXB(0, 0, 1));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("调用慢性病CheckMXB失败!"));
    install("NoEntries", "HeathPrompt.dll");
    EXPECT_FALSE(CheckHealthExam("a", "b", "p"));
    install("NoEntries", "CrisisValueCheck.dll");
    EXPECT_FALSE(ConnectCrisisValue());
    // True means that the check was attempted, not that it succeeded. In these tests false comes
    // only from a raised busy flag or a missing library, so a caller cannot read a failed call
    // from the result.
    EXPECT_TRUE(CheckCrisisValues(conn, 1, "n", 1, "8", "0", 1));
    install("NoEntries", "publicdll.dll");
    EXPECT_FALSE(CallPublicModule("frmX"));
    // Covers the whole sequence above: no wrapper reached an entry in any of these libraries.
    EXPECT_TRUE(calls().isEmpty());
}

// ---- the critical-value busy flag ----------------------------------------------------------------

TEST_F(OutsideLibraryTest, CheckCrisisValuesPassesItsArguments)
{
    install("CrisisValueCheck", "CrisisValueCheck.dll");
    EXPECT_TRUE(CheckCrisisValues(conn, 77, QStringLiteral("张三"), 12, QStringLiteral("8"), QStringLiteral("0"), 99));
    EXPECT_EQ(calls(), QStringList{QStringLiteral("Get_ZFLISXXX|his_service/his_db/doctor1|77|张三|12|8|0|99|#1")});
    EXPECT_FALSE(CrisisValueCheckBusy());
}

TEST_F(OutsideLibraryTest, TheBusyFlagBlocksATickThatArrivesDuringTheCall)
{
    install("CrisisValueCheck", "CrisisValueCheck.dll");
    // Both flags start at the value the test does not expect. If the timer never fired, innerRan
    // would stay true and busyInside false, and the checks below would fail instead of passing by
    // accident.
    bool innerRan = true;
    bool busyInside = false;
    // The fake processes pending events while it runs, as the real library processes
    // window messages: this timer tick arrives in the middle of the outer call.
    QTimer::singleShot(0, [&] {
        // Read before the inner call, so what it sees is the flag raised by the outer call.
        busyInside = CrisisValueCheckBusy();
        innerRan = CheckCrisisValues(conn, 1, QStringLiteral("inner"), 1, QStringLiteral("8"), QStringLiteral("0"), 1);
    });
    // singleShot has only queued the tick, and the test itself runs no event loop. The tick can
    // fire only when the fake processes events inside this call, while the captured locals are
    // still alive.
    EXPECT_TRUE(CheckCrisisValues(conn, 1, QStringLiteral("outer"), 1, QStringLiteral("8"), QStringLiteral("0"), 1));
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(innerRan) << "the re-entrant tick must not call the library";
    EXPECT_EQ(calls().size(), 1);
    // One logged line is not enough by itself; it must also be the outer call, which shows that
    // the tick was turned away and the running call was left to finish.
    EXPECT_TRUE(calls().value(0).contains(QStringLiteral("|outer|")));
    EXPECT_FALSE(CrisisValueCheckBusy());
}

TEST_F(OutsideLibraryTest, TheBusyFlagBlocksEvenTheMissingLibraryBoxAndIsClearedAfterAnException)
{
    {
        // The scope object holds the flag up until the closing brace. The flag is looked at before
        // the library is, so the missing file is not noticed and no box appears.
        const CrisisValueBusyScope busy;
        EXPECT_FALSE(CheckCrisisValues(conn, 1, "n", 1, "8", "0", 1));  // library missing, no box: not even tried
    }
    install("CrisisValueCheck", "CrisisValueCheck.dll");
    {
        // The same refusal with the library present: now a call would be possible, and the empty
        // log below proves that none was made.
        const CrisisValueBusyScope busy;
        EXPECT_FALSE(CheckCrisisValues(conn, 1, "n", 1, "8", "0", 1));
    }
    EXPECT_TRUE(calls().isEmpty());
    qputenv("MZYS_FAKE_THROW", "Get_ZFLISXXX");
    EXPECT_TRUE(CheckCrisisValues(conn, 1, "n", 1, "8", "0", 1));  // exception swallowed
    EXPECT_FALSE(CrisisValueCheckBusy());
    // The throw setting still stands, so this call fails inside the library as well. It shows that
    // the first exception left the flag down: a flag still raised would give false and no second
    // line in the log.
    EXPECT_TRUE(CheckCrisisValues(conn, 1, "n", 1, "8", "0", 1));
    EXPECT_EQ(calls().size(), 2);
}

TEST_F(OutsideLibraryTest, ConnectCrisisValue)
{
    install("CrisisValueCheck", "CrisisValueCheck.dll");
    EXPECT_TRUE(ConnectCrisisValue());
    EXPECT_EQ(calls(), QStringList{QStringLiteral("Conn_LISADO|//|4242|#1")}) << "no data module: empty connection";
    qputenv("MZYS_FAKE_REPLY", "0");
    EXPECT_FALSE(ConnectCrisisValue());
    // Without the 0 the fake accepts the connection again, as in the first call, so the next false
    // can come only from the exception.
    qunsetenv("MZYS_FAKE_REPLY");
    qputenv("MZYS_FAKE_THROW", "Conn_LISADO");
    EXPECT_FALSE(ConnectCrisisValue());
}

// ---- EraseTempFiles -----------------------------------------------------------------------------------

TEST_F(OutsideLibraryTest, EraseTempFiles)
{
    EXPECT_FALSE(EraseTempFiles(dir.path(), QStringLiteral("*.DB;*.MB")));
    // The file is looked for in the folder given, not in the program folder.
    QTemporaryDir other;
    // Copied by hand because install serves the program folder only. The name must already be in
    // its mapped form, libEraseTempFile.so, for the wrapper to find it.
    QFile::copy(FakesFolder() + QStringLiteral("/fake_EraseTempFile.so"), other.filePath("libEraseTempFile.so"));
    // The fake now exists, but in the other folder, so the call for dir still finds nothing.
    EXPECT_FALSE(EraseTempFiles(dir.path(), QStringLiteral("*.DB;*.MB")));
    EXPECT_TRUE(EraseTempFiles(other.path(), QStringLiteral("*.DB;*.MB")));
    EXPECT_EQ(calls(), QStringList{QStringLiteral("DelDirFromFileType|") + other.path() + QStringLiteral("|*.DB;*.MB|#1")});
    install("EraseTempFile", "EraseTempFile.dll");
    qputenv("MZYS_FAKE_REPLY", "0");
    EXPECT_FALSE(EraseTempFiles(dir.path(), QStringLiteral("*.DB;*.MB")));
    qputenv("MZYS_FAKE_THROW", "DelDirFromFileType");
    // A missing file gives a plain false here, but an error raised by the library goes on to the
    // caller, who has to be ready for both.
    EXPECT_THROW(EraseTempFiles(dir.path(), QStringLiteral("*.DB;*.MB")), OutsideCallError);
}

// ---- the card library -----------------------------------------------------------------------------------

TEST_F(OutsideLibraryTest, CardReaderCalls)
{
    install("ICK_DLL", "ICK_DLL.dll");
    // The outputs start with text in them so that the checks below prove they were overwritten.
    QString cardNo = "old", innerNo = "old";
    qputenv("MZYS_FAKE_REPLY", "0");
    EXPECT_EQ(ICK_DKH("1", 3, "QV-1", "SLE4442", cardNo, innerNo), 0);
    // The result ends after the eleven characters the fake wrote. None of the zeros with which the
    // buffer was filled beforehand may trail behind it.
    EXPECT_EQ(s(cardNo), "A1234567890");
    EXPECT_EQ(s(innerNo), "B0987654321");
    // Both output buffers go to the library filled with 140 characters '0', and the fake logs them
    // as they arrive. This pins the filling, which is the digit and not a null byte, together with
    // the numbers 140 and 141.
    const QString zeros(140, u'0');
    EXPECT_EQ(calls().value(0), QStringLiteral("ICK_DKH|1|3|QV-1|SLE4442|140|") + zeros + u'|' + zeros + QStringLiteral("|141|#1"));
    clearCalls();

    QString decoded;
    EXPECT_EQ(CK_DKH("1", "CK", ";123=45?", decoded), 0);
    // The fake puts D: in front of the raw track text it was given, so the rest shows that the
    // characters ; = and ? pass unchanged in both directions.
    EXPECT_EQ(s(decoded), "D:;123=45?");
    EXPECT_EQ(calls(), QStringList{"CK_DKH|1|CK|;123=45?|256|#1"});
    clearCalls();

    // From here the fake gives its own answers, such as the 7 of ICK_DLL_BBH.
    qunsetenv("MZYS_FAKE_REPLY");
    EXPECT_EQ(s(ICK_ErrorString(24, "11", "22")), "读卡错误24");
    EXPECT_EQ(ICK_DLL_BBH(), 7);
    EXPECT_EQ(calls(), (QStringList{"ICK_ErrorString|24|11|22|1024|#1", "ICK_DLL_BBH|#1"}));
}

TEST_F(OutsideLibraryTest, ElectronicWalletCalls)
{
    install("ICK_DLL", "ICK_DLL.dll");
    QString info;
    int balance = 0;
    EXPECT_EQ(SbkYktGetInfo("618305", 2, info, balance), 0);
    EXPECT_EQ(s(info), "卡信息-618305");
    EXPECT_EQ(balance, 12345);

    QString tx, counter, unused, account, idNo, cardNo, verify;
    int after = 0;
    // The outputs are filled by position and several share a type. The fake therefore gives each a
    // different value, so that two swapped arguments cannot go unnoticed.
    EXPECT_EQ(SbkYktPurchase("618305", 2345, "20240101120000", tx, counter, after, unused, account, idNo, cardNo,
                             verify),
              0);
    EXPECT_EQ(s(tx), "TX-1");
    EXPECT_EQ(s(counter), "17");
    // The amounts fit the call before: a balance of 12345 less the 2345 spent leaves 10000.
    EXPECT_EQ(after, 10000);
    EXPECT_EQ(s(unused), "U");
    EXPECT_EQ(s(account), "WALLET-9");
    EXPECT_EQ(s(idNo), "350102199001011234");
    EXPECT_EQ(s(cardNo), "CARD-5");
    // This is the longest of the returned texts, 47 characters, and it must arrive without being
    // cut.
    EXPECT_EQ(s(verify), "VERIFY-0123456789012345678901234567890123456789");
    EXPECT_EQ(calls(), (QStringList{"SBK_YKT_ICGETINFO|618305|2|0|1024|#1",
                                    "SBK_YKT_ICPURCHASE|618305|2345|20240101120000|1024|#1"}));
    qputenv("MZYS_FAKE_REPLY", "31");
    // A code other than 0 is handed back as it is, so the caller can pass it on to
    // ICK_ErrorString.
    EXPECT_EQ(SbkYktGetInfo("618305", 2, info, balance), 31);
}

// ---- the other wrappers -------------------------------------------------------------------------------

TEST_F(OutsideLibraryTest, QueryLisResultDllPassesItsArgumentsThrough)
{
    install("QueryResult", "QueryResult.dll");
    // The entry takes eleven texts, and this list fills them all; the last one is Chinese to cover
    // the conversion.
    const QStringList texts{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "检验"};
    EXPECT_TRUE(QueryLisResultDll(55, conn, texts, 1));
    EXPECT_EQ(calls(), QStringList{"QueryJgFromLis|55|his_service/his_db/doctor1|1|2|3|4|5|6|7|8|9|10|检验|1|#1"});
    qputenv("MZYS_FAKE_REPLY", "0");
    EXPECT_FALSE(QueryLisResultDll(55, conn, {"12", "34"}, 0));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("查找不到检验记录!"));
    // A short list is padded with empty texts up to eleven: after 12 and 34 come nine empty
    // fields, then the final number 0. The line has index 1 because the log was not cleared after
    // the first call.
    EXPECT_EQ(calls().value(1), QStringLiteral("QueryJgFromLis|55|his_service/his_db/doctor1|12|34||||||||||0|#1"));
}

TEST_F(OutsideLibraryTest, ChronicRegisterCallsTheRegistrationLibrary)
{
    install("MXBReg", "MXBReg.dll");
    EXPECT_TRUE(ChronicRegisterLibrary(QStringLiteral("000000012345")));
    // The number travels as text, so its leading zeros reach the library.
    EXPECT_EQ(calls(), QStringList{"MXB_Reg|4242|//|000000012345||#1"});
    qputenv("MZYS_FAKE_REPLY", "0");
    EXPECT_FALSE(ChronicRegisterLibrary(QStringLiteral("000000012345")));
}

// The laboratory add-in: created, called with the text, deleted, unloaded; every failure
// reaches the caller with its reason.
TEST_F(OutsideLibraryTest, TheLaboratoryAddInIsCreatedCalledAndDeleted)
{
    try {
        CallLisLabAddIn(QStringLiteral("0001234"));
        ADD_FAILURE() << "no error for a missing plugin";
    } catch (const OutsideLibraryError& e) {
        EXPECT_EQ(s(e.text()), "缺少文件LIS_LABADD_In.dll");
    }

    const QString path = install("LIS_LABADD_In", "LIS_LABADD_In.dll");
    CallLisLabAddIn(QStringLiteral("0001234"));
    // The count runs from #1 to #3, so creating, calling and deleting share a single load. The
    // deletion has to come before the unload, because the object's destructor is code of the
    // library.
    EXPECT_EQ(calls(), (QStringList{"CreateLisLabAddIn|#1", "getloadlabbrow|0001234|#2", "~clsinidb|#3"}));
    EXPECT_FALSE(mapped(path)) << "unloaded after the call";

    // Each row gives the entry that throws, the fake's reply and the full error text. The reply
    // null makes the creating entry return no object, which is reported in words of its own
    // because nothing was thrown.
    const struct {
        const char* what;
        const char* thrown;
        const char* reply;
        const char* text;
    } failures[] = {
        {"the add-in fails", "getloadlabbrow", "", "调用动态链接库LIS_LABADD_In.dll的函数getloadlabbrow时出错: fake getloadlabbrow failed"},
        {"the object cannot be made", "CreateLisLabAddIn", "",
         "调用动态链接库LIS_LABADD_In.dll的函数CreateLisLabAddIn时出错: fake CreateLisLabAddIn failed"},
        {"no object", "", "null", "检验插件LIS_LABADD_In.dll没有创建对象clsinidb"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        // Both variables are written in each turn, so that a setting from the row before cannot
        // cause the failure under test.
        qputenv("MZYS_FAKE_THROW", f.thrown);
        qputenv("MZYS_FAKE_REPLY", f.reply);
        try {
            CallLisLabAddIn(QStringLiteral("x"));
            ADD_FAILURE() << "no error";
        } catch (const OutsideLibraryError& e) {
            EXPECT_EQ(s(e.text()), f.text);
        }
        // Holds for the rows without an object too: there is nothing to delete then, but the
        // library was loaded and must still be let go.
        EXPECT_FALSE(mapped(path));
    }

    install("NoEntries", "LIS_LABADD_In.dll");
    // The loop leaves its last settings behind. Both are removed so that the missing entry is the
    // only reason left for an error.
    qunsetenv("MZYS_FAKE_THROW");
    qunsetenv("MZYS_FAKE_REPLY");
    EXPECT_THROW(CallLisLabAddIn(QStringLiteral("x")), OutsideEntryMissing);
}

TEST_F(OutsideLibraryTest, ChronicDiseaseInterface)
{
    install("Chronicdisease", "Chronicdisease.dll");
    EXPECT_TRUE(ChronicCheckMXB(0, 0, 1234567));
    ChronicSendMXB(0, 0, 1234567);
    ChronicQueryPatients();
    // The entry's order differs from the wrapper's: 1234567 is the third argument of
    // ChronicCheckMXB and ChronicSendMXB but the first one logged.
    EXPECT_EQ(calls(), (QStringList{"CheckMXB|1234567|0|0|//|4242|#1", "SendMXB|1234567|0|0|//|4242|#1",
                                    "MBBRXXCX|//|4242|0|0|0|#1"}));
    qputenv("MZYS_FAKE_REPLY", "0");
    EXPECT_FALSE(ChronicCheckMXB(0, 0, 1));
    // The 0 reply is still set, but now the entry throws before it can answer. A refusal and a
    // failure both give false; the failure also shows a box that names the entry.
    qputenv("MZYS_FAKE_THROW", "*");
    EXPECT_FALSE(ChronicCheckMXB(0, 0, 1));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("调用慢性病CheckMXB失败!"));
    ChronicSendMXB(0, 0, 1);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("调用慢性病SendMXB失败!"));
    ChronicQueryPatients();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("调用慢性病MBBRXXCX失败!"));
}

TEST_F(OutsideLibraryTest, CheckHealthExamReadsTheReply)
{
    install("HeathPrompt", "HeathPrompt.dll");
    // The first character of the reply decides: 1 gives true, while 0 and x give false whatever
    // follows them.
    qputenv("MZYS_FAKE_REPLY", "1");
    EXPECT_TRUE(CheckHealthExam("JK0001", "350102199001011234", "参数A1"));
    EXPECT_EQ(calls(), QStringList{"CheckExistsExamHealth|JK0001|350102199001011234|参数A1|1024|#1"});
    qputenv("MZYS_FAKE_REPLY", "0有");
    EXPECT_FALSE(CheckHealthExam("a", "b", ""));
    qputenv("MZYS_FAKE_REPLY", "x");
    EXPECT_FALSE(CheckHealthExam("a", "b", ""));
    qputenv("MZYS_FAKE_REPLY", "");
    EXPECT_FALSE(CheckHealthExam("a", "b", ""));
    // A leading 2 marks a message for the user. The digit is cut off and the rest, 网络不通,请稍后再试, is
    // shown in a plain box, with false as the result.
    qputenv("MZYS_FAKE_REPLY", "2网络不通,请稍后再试");
    EXPECT_FALSE(CheckHealthExam("a", "b", ""));
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("网络不通,请稍后再试"));
    // A reply of 1 would give true, so the false below can come only from the exception, which the
    // wrapper keeps to itself.
    qputenv("MZYS_FAKE_REPLY", "1");
    qputenv("MZYS_FAKE_THROW", "CheckExistsExamHealth");
    EXPECT_FALSE(CheckHealthExam("a", "b", ""));
}

TEST_F(OutsideLibraryTest, JczlyyByDllPassesTheSession)
{
    install("DLL_JCZLYY", "DLL_JCZLYY.dll");
    // The login must come before the call: the wrapper's caller supplies only 20240001, while 1001
    // and 李医生 in the logged line are taken from the session.
    LogInDoctor(1001, QStringLiteral("李医生"));
    JczlyyByDll(QStringLiteral("20240001"));
    EXPECT_EQ(calls(), QStringList{"JCZLYY_BYDLL|4242|//|1001|李医生|0|20240001|#1"});
}

TEST_F(OutsideLibraryTest, TheSevenPublicHealthRegistrations)
{
    install("Jwggwsjk5", "Jwggwsjk5.dll");
    using Fn = bool (*)(const OutsideConnection&, const QString&, const QString&, qint64, const QString&,
                        const QString&);
    // The wrappers share one signature, so a table of function pointers can run them alike. Each
    // is paired with the entry it must reach; a wrapper bound to a neighbour's entry would log the
    // wrong name.
    const std::vector<std::pair<const char*, Fn>> wrappers = {
        {"GXYDJ", JwRegisterGXYDJ}, {"TNBDJ", JwRegisterTNBDJ},   {"NXGDJ", JwRegisterNXGDJ},
        {"GXBDJ", JwRegisterGXBDJ}, {"EXZLDJ", JwRegisterEXZLDJ}, {"MZFBDJ", JwRegisterMZFBDJ},
        {"ZXJSJBDJ", JwRegisterZXJSJBDJ}};
    QStringList expected;
    for (const auto& [entry, fn] : wrappers) {
        EXPECT_TRUE(fn(conn, "88", "000000012345", 4242, "1001", "20"));
        // The 4242 in this line is the argument passed above, not the window handle that happens
        // to have the same value. Every line ends in #1 because each registration loads the
        // library anew.
        expected << QLatin1String(entry) + QStringLiteral("|his_service/his_db/doctor1|88|000000012345|4242|1001|20|#1");
    }
    EXPECT_EQ(calls(), expected);
}

TEST_F(OutsideLibraryTest, LaboratoryResultViewer)
{
    // One fake serves under two names, one for each vendor code used below.
    install("LisRslt", "LisRslt0.dll");
    install("LisRslt", "LisRslt2.dll");
    ExamResultCall call;
    call.kind = QStringLiteral("2");
    // The fields are filled by position and nearly all differ, so the logged line tells which
    // field went where.
    call.row = ExamResultRow{"YJ1", "BR1", "0", "GHH1", "GH1", "YJKS1", "ZXKS1", "JK1", "血常规", "http://row"};
    call.deptInterfaceCode = QStringLiteral("DEPTJK");
    call.lisReportAddress = QStringLiteral("http://lis");
    call.deptNo = QStringLiteral("20");
    call.empNo = QStringLiteral("1001");
    call.cardNo = QStringLiteral("C1");
    call.lisVendor = QStringLiteral("0");
    EXPECT_EQ(s(ExamResultCategory(call.kind)), "4");
    EXPECT_TRUE(ShowExamResultLibrary(call));
    call.lisVendor = QStringLiteral("2");
    EXPECT_TRUE(ShowExamResultLibrary(call));
    EXPECT_EQ(calls(), (QStringList{"QueryLisResult|4242|//|BR1|GHH1|0|http://lis|YJ1|JK1|20|YJKS1|1001|#1",
                                    "QueryLisResult|4242|//|BR1|GHH1|0|http://lis|YJ1|JK1|DEPTJK|ZXKS1|C1|#1"}));
    // A kind that belongs to neither viewer gives false.
    call.kind = QStringLiteral("9");
    EXPECT_FALSE(ShowExamResultLibrary(call));
}

TEST_F(OutsideLibraryTest, ImagingResultViewer)
{
    install("PACSRslt", "PACSRslt1.dll");
    ExamResultCall call;
    // The row starts without an address in its last field, which lets the first call show the
    // fallback to the general report address.
    call.row = ExamResultRow{"YJ1", "BR1", "0", "GHH1", "GH1", "YJKS1", "ZXKS1", "JK1", "CT", {}};
    call.deptInterfaceCode = QStringLiteral("DEPTJK");
    call.pacsVendor = QStringLiteral("1");
    call.pacsReportAddress = QStringLiteral("http://report");
    call.pacsImageAddress = QStringLiteral("http://image");
    call.cardNo = QStringLiteral("C1");
    call.kind = QStringLiteral("0");
    EXPECT_TRUE(ShowExamResultLibrary(call));
    call.row.JCLBWZ = QStringLiteral("http://row");
    EXPECT_TRUE(ShowExamResultLibrary(call));
    call.kind = QStringLiteral("1");
    EXPECT_TRUE(ShowExamResultLibrary(call));
    EXPECT_EQ(calls(), (QStringList{"QueryPacsResult1|4242|//|BR1|GHH1|0|http://report|YJ1|JK1|CT|DEPTJK|ZXKS1|C1|#1",
                                    "QueryPacsResult1|4242|//|BR1|GHH1|0|http://row|YJ1|JK1|CT|DEPTJK|ZXKS1|C1|#1",
                                    "QueryPacsResult1|4242|//|BR1|GHH1|0|http://image|YJ1|JK1|CT|DEPTJK|ZXKS1|C1|#1"}));
}

TEST_F(OutsideLibraryTest, QueryJyResultOnlyWithResultIni)
{
    // The library is in place from the start, so the first false can be due only to the missing
    // Result.ini.
    install("ZhifangLisIntf", "ZhifangLisIntf.dll");
    EXPECT_FALSE(QueryJyResult());
    EXPECT_TRUE(calls().isEmpty());
    QFile(ProgramFile(QStringLiteral("Result.ini"))).open(QIODevice::WriteOnly);
    EXPECT_TRUE(QueryJyResult());
    EXPECT_EQ(calls(), QStringList{"QueryJyResult||||#1"});
}

TEST_F(OutsideLibraryTest, PublicModuleGetsTheSessionFields)
{
    install("publicdll", "publicdll.dll");
    LogInDoctor(1002, QStringLiteral("王医生"), 21);
    Login().CurCardNo = QStringLiteral("K001");
    Login().HospitalName = QStringLiteral("第一医院");
    // Comes after the login and the added fields, so that the copy contains the values which the
    // checks and the call below expect.
    CopySessionToPublicVars();
    EXPECT_EQ(Program().SessionVars.EmpNo, 1002);
    EXPECT_EQ(s(Program().SessionVars.DeptName), "内科");
    EXPECT_TRUE(CallPublicModule(QStringLiteral("frmPublic1")));
    // The session's values follow the module name: doctor, card, employee number, hospital,
    // department name and number. Then come the empty connection and the window handle, which is
    // passed twice.
    EXPECT_EQ(calls(), QStringList{"dll_public|frmPublic1|王医生|K001|1002|第一医院|内科|21|//|4242|4242|#1"});
    qputenv("MZYS_FAKE_THROW", "dll_public");
    EXPECT_FALSE(CallPublicModule(QStringLiteral("frmPublic1")));
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("dll_public   Error!"));
}

// The connection handed on is service, database and user of the session: never its password.
TEST_F(OutsideLibraryTest, TheConnectionIsHandedOnWithoutItsPassword)
{
    TestSession session(QStringLiteral("outside_conn"));
    const DbConnectParams& p = session.params();
    // Every text contains the empty one, so the last check of this test can say something only if
    // there is a password to look for.
    ASSERT_FALSE(p.password.isEmpty());
    const OutsideConnection c = OutsideConnectionOf(session);
    EXPECT_EQ(s(c.service), s(p.service));
    EXPECT_EQ(s(c.database), s(p.database));
    EXPECT_EQ(s(c.user), s(p.user));
    install("QueryResult", "QueryResult.dll");
    EXPECT_TRUE(QueryLisResultDll(1, c, {}, 0));
    const QString line = calls().value(0);
    EXPECT_TRUE(line.contains(p.service + u'/' + p.database + u'/' + p.user)) << s(line);
    // Searches the whole logged line, so the password would be noticed in any argument and not
    // just in the connection.
    EXPECT_FALSE(line.contains(p.password));
}

// ---- the laboratory system's link ---------------------------------------------------------------

class LisLinkTest : public OutsideLibraryTest {
protected:
    // Both links and every kind of failure share this one text, so the box does not tell which
    // link failed; the tests name it through SCOPED_TRACE.
    void expectConnectBox()
    {
        const auto shown =
            boxes.expectOne(IMessageBoxes::Information,
                            QStringLiteral("连接检验系统数据库时(DataBase)发生错误,系统将不能操作检验项目!"));
        EXPECT_EQ(s(shown.caption), "怡捷检验系统提示");
    }
};

struct LisLink {
    const char* what;
    // Loads the library and connects; the result is true only if the library accepted.
    std::function<bool()> connect;
    // Asks for the state that is kept between calls, without connecting.
    std::function<bool()> connected;
    // The Windows name under which the wrapper looks for the file, while the next field is the
    // name of the fake that install copies there.
    const char* library;
    const char* fake;
    // Used in two ways: as the name expected in the log and as the value of MZYS_FAKE_THROW.
    const char* entry;
};

// One row for each link. Each has its own library and its own connected state, so the tests below
// run the same steps over both.
const LisLink kLisLinks[] = {
    {"ConnectLis", ConnectLis, LisInOutConnected, "LIS_PSIO.dll", "LIS_PSIO", "clsInOut_DataBase"},
    {"ConnectLisSearch", ConnectLisSearch, LisReportSearchConnected, "LIS_PS.dll", "LIS_PS", "clsPsearch_DataBase"},
};

// A connected library stays loaded for the laboratory operations that follow, as the
// laboratory objects did; letting go unloads it.
TEST_F(LisLinkTest, AConnectionKeepsItsLibraryLoaded)
{
    for (const LisLink& l : kLisLinks) {
        SCOPED_TRACE(l.what);
        // The log still holds the lines of the link before, and the checks below count from index
        // 0.
        clearCalls();
        const QString path = install(l.fake, QString::fromLatin1(l.library));
        EXPECT_TRUE(l.connect());
        EXPECT_EQ(calls(), QStringList{QString::fromLatin1(l.entry) + QStringLiteral("|#1")});
        EXPECT_TRUE(l.connected());
        // The opposite of the other wrappers, where the library must be gone by now.
        EXPECT_TRUE(mapped(path));
        EXPECT_EQ(boxes.pending(), 0u);
        // Connecting again starts afresh with a new load of the library.
        EXPECT_TRUE(l.connect());
        // A count of #1 again proves that the first copy was really unloaded. Had it stayed in
        // memory, the second load would have met the same counter and logged #2.
        EXPECT_EQ(calls().value(1), QString::fromLatin1(l.entry) + QStringLiteral("|#1"));
        DisconnectLis();
        EXPECT_FALSE(l.connected());
        EXPECT_FALSE(mapped(path));
    }
}

// Every way a connection can fail ends in the same box, false and nothing held.
TEST_F(LisLinkTest, AFailedConnectionShowsItsBoxAndHoldsNothing)
{
    // The rows are shared by both links, so the word own stands for the fake of the link being
    // tested and is replaced by l.fake when it is installed.
    const struct {
        const char* what;
        const char* fake;        // installed under the library's name; null: no file
        const char* reply;       // MZYS_FAKE_REPLY
        bool throws;             // the entry throws
        bool broken;             // a file that is no library
        bool entryCalled;
    } cases[] = {
        {"refused", "own", "0", false, false, true},
        {"throws", "own", nullptr, true, false, true},
        {"missing library", nullptr, nullptr, false, false, false},
        {"not a library", nullptr, nullptr, false, true, false},
        {"missing entry", "NoEntries", nullptr, false, false, false},
    };
    for (const LisLink& l : kLisLinks) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(l.what) + ": " + c.what);
            // A file left by the row before would turn the missing-library case into a successful
            // load. The log and both variables are reset for the same reason, before the row's own
            // settings are made.
            QFile::remove(OutsideLibraryPath(QString::fromLatin1(l.library)));
            clearCalls();
            qunsetenv("MZYS_FAKE_REPLY");
            qunsetenv("MZYS_FAKE_THROW");
            QString path;
            if (c.fake)
                path = install(std::strcmp(c.fake, "own") == 0 ? l.fake : c.fake, QString::fromLatin1(l.library));
            if (c.broken)
                installBroken(QString::fromLatin1(l.library));
            if (c.reply)
                qputenv("MZYS_FAKE_REPLY", c.reply);
            if (c.throws)
                qputenv("MZYS_FAKE_THROW", l.entry);

            EXPECT_FALSE(l.connect());
            expectConnectBox();
            EXPECT_FALSE(l.connected());
            // The log tells how far the attempt got: a refusal or an exception leaves one line,
            // while a failure at the load or the lookup leaves none.
            EXPECT_EQ(calls().size(), c.entryCalled ? 1 : 0);
            // The path is empty when no fake was installed. It must not be searched for then,
            // because an empty text is found in any list of mappings.
            if (!path.isEmpty()) {
                EXPECT_FALSE(mapped(path));
            }
        }
    }
}

// A failed second connection lets go of the first: nothing claims a link that is gone.
TEST_F(LisLinkTest, AFailedReconnectionDropsTheEarlierOne)
{
    const QString path = install("LIS_PSIO", QStringLiteral("LIS_PSIO.dll"));
    ASSERT_TRUE(ConnectLis());
    // The file stays the same and only the answer changes, so the second attempt gets as far as
    // the library before it is refused.
    qputenv("MZYS_FAKE_REPLY", "0");
    EXPECT_FALSE(ConnectLis());
    expectConnectBox();
    EXPECT_FALSE(LisInOutConnected());
    // The refused attempt must release its own load and the one held since the first connection;
    // if either were kept, the file would still be mapped.
    EXPECT_FALSE(mapped(path));
}

}  // namespace
