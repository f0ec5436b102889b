/*
 * Gives each test a known start state and checks what it leaves behind. The constructor resets the
 * program's globals, sets the folder and hooks Qt's messages; SetUp() opens the shared module's
 * connections if needed. TearDown() and the destructor both lead to finish(), which checks for
 * open work and then resets everything again. The data module outlives the single test, so its
 * connections are reused until something closes them.
 */
#include "support/TestEnvironment.h"
#include "login/ProgramSettings.h"
#include "support/TestDatabase.h"

#include "common/ReportCardOpening.h"
#include "common/StartupRoutines.h"
#include "common/UnpaidPrescriptions.h"
#include "common/WsParams.h"
#include "core/ApplicationEnd.h"
#include "core/DateFormats.h"
#include "login/DbConnect.h"
#include "login/LoginIni.h"
#include "db/OpenWorkWatch.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/ReportConnection.h"
#include "login/Session.h"
#include "login/SessionLinks.h"
#include "db/SqlRoutines.h"
#include "core/StateResets.h"
#include "app/AppStateResets.h"
#include "knowledge/KnowledgeBase.h"
#include "outside/InsuranceCardExchange.h"
#include "login/WorkstationBinding.h"
#include "core_ui/BaseWindows.h"
#include "core_ui/WindowRegistry.h"
#include "core_ui/WindowServices.h"
#include "outside/CardReading.h"
#include "outside/LisInterface.h"
#include "outside/MagneticCard.h"
#include "outside/OutsideLibraries.h"

#include <QByteArray>
#include <vector>

namespace {

TfrmDB* g_module = nullptr;

std::vector<std::function<void()>>& extraResets()
{
    // Built on first use, so a static object in another source file can call AddReset() whatever
    // the order of static initialization.
    static std::vector<std::function<void()>> r;
    return r;
}

// The service file the run started with: a test that points PGSERVICEFILE elsewhere
// gets it back.
const QByteArray g_serviceFile = qgetenv("PGSERVICEFILE");

QtMessageHandler g_previousHandler = nullptr;

void failOnCritical(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        ADD_FAILURE() << "qCritical: " << message.toStdString();
    // The message still goes to the handler installed before, so failing the test does not hide
    // the normal output.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

void restoreEnvironmentVariables()
{
    for (const char* name : {"MZYS_FAKE_LOG", "MZYS_FAKE_REPLY", "MZYS_FAKE_THROW"})
        qunsetenv(name);
    // Null means the variable was not set at the start, so it is removed rather than set to an
    // empty text.
    if (g_serviceFile.isNull())
        qunsetenv("PGSERVICEFILE");
    else
        qputenv("PGSERVICEFILE", g_serviceFile);
}

}  // namespace

void TestEnvironment::ResetProgramState()
{
    // core
    ResetSessionGlobals();
    ResetLoginIniGlobals();
    ResetVersionGlobals();
    ResetWorkstationBindingGlobals();
    Program().ReportADOOpen = false;
    ResetPublicVars();
    SysParameter.reset();
    LoadCachedSettings(nullptr);
    SetServerClockOffsetMs(0);
    ResetEndApplication();
    SetEndApplicationHandler({});
    ResetOpenWorkWatch();
    // core_ui
    ClearWindowRegistry();
    SetLookupEditsConfigurator({});
    // outside
    ResetCardGlobals();
    SetCardClock({});
    SetOutsideWindowHandle(0);
    DisconnectLis();
    // common
    ResetWsParams();
    SetReportCardShower({});
    ResetStartupRoutines();
    ResetUnpaidPrescriptionPrinter();
    // the folders above: print, knowledge, templates, registration, app …
    ResetRegisteredState();

    // Run in order of registration, after the program's own resets, so an extra reset may build on
    // the start values.
    for (const auto& reset : extraResets())
        reset();
    restoreEnvironmentVariables();
}

void TestEnvironment::RegisterStateResets()
{
    RegisterOutsideStateResets();
    RegisterAppStateResets();
}

void TestEnvironment::AddReset(std::function<void()> reset)
{
    extraResets().push_back(std::move(reset));
}

TfrmDB& TestEnvironment::SharedModule()
{
    if (!g_module)
        g_module = new TfrmDB;
    return *g_module;
}

void TestEnvironment::FreeSharedModule()
{
    delete g_module;
    // Cleared so that a later SharedModule() builds a new module instead of returning a dangling
    // reference.
    g_module = nullptr;
}

// The members boxes, ticks and dialogs are declared before module, so they are constructed before
// this body runs. his refers into module and must stay declared after it.
TestEnvironment::TestEnvironment() : module(SharedModule()), his(module.DBHis)
{
    ResetProgramState();
    SetProgramFolder(dir.path());
    frmDB = &module;
    g_previousHandler = qInstallMessageHandler(failOnCritical);
    WatchOpenWorkAtIdle();
}

TestEnvironment::~TestEnvironment()
{
    // Covers a test whose TearDown() did not reach finish(); after a normal one, m_finished makes
    // this call return at once. It runs while the scripted boxes and dialogs still exist.
    finish();
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
}

void TestEnvironment::SetUp()
{
    // A test may run SetUp and TearDown again for each case of a table.
    m_finished = false;
    SetProgramFolder(dir.path());
    ASSERT_TRUE(dir.isValid());
    // Connections are missing on first use, after useOwnDataModule(), or when CheckNoOpenWork()
    // had to close the working one.
    if (!module.DBHis.isOpen() || !module.Journal.isOpen())
        module.OpenWorking(testdb::ownerParams());
    frmDB = &module;
}

void TestEnvironment::TearDown()
{
    finish();
}

void TestEnvironment::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // Must come before the reset and before frmDB is cleared, because the check reads the
    // connections through frmDB.
    CheckNoOpenWork();
    ResetProgramState();
    frmDB = nullptr;
    SetProgramFolder({});
}

void TestEnvironment::CheckNoOpenWork()
{
    // Looks at the shared module as well when the test switched frmDB to its own; when both are
    // the same, it is checked once. Either may be null, for example after
    // useOwnDataModule(nullptr).
    std::vector<TfrmDB*> modules{frmDB};
    if (g_module != frmDB)
        modules.push_back(g_module);
    for (TfrmDB* m : modules) {
        if (!m)
            continue;
        DbSession& s = m->DBHis;
        if (s.openUnits() > 0) {
            // The unit's own scope rolls it back when it ends; nothing else may.
            ADD_FAILURE() << "the test left " << s.openUnits() << " unit(s) of work open on "
                          << s.connectionName().toStdString();
        } else if (s.inTransaction()) {
            ADD_FAILURE() << "the test left the working connection " << s.connectionName().toStdString()
                          << " inside a transaction";
            try {
                s.rollback();
            } catch (const DbError& e) {
                ADD_FAILURE() << "its rollback failed too: " << e.text().toStdString();
                // A connection that cannot roll back is closed; for the shared module, the next
                // SetUp() then finds DBHis closed and opens it again.
                s.close();
            }
        }
    }
}

void TestEnvironment::useOwnDataModule(TfrmDB* own)
{
    // The shared module object stays alive, so module and his remain valid references, though
    // their connections are closed until the next SetUp().
    module.CloseAll();
    frmDB = own;
}

QString TestEnvironment::programFile(const QString& name) const
{
    return dir.filePath(name);
}
