#pragma once
#include "db/DataModule.h"
#include "support/ManualTicks.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// The one environment every test runs in. While a test runs:
// - the program folder is a fresh temporary folder (dir);
// - message boxes are scripted (boxes), timers are driven by the test (ticks), modal
//   dialogs are answered from a script (dialogs);
// - frmDB is the executable's data module, connected to this executable's database once
//   and kept open from test to test (module, his = its working connection DBHis);
// - every global the program keeps (the login, Login.INI settings, workstation
//   parameters, card reading, window registry, and the state each folder above common/
//   registers with core/StateResets.h) starts at its start value, and is put back there
//   at the end; a visit is never global: a test makes its own VisitContext or uses the
//   window's;
// - a qCritical fails the test, among them the report of work left open when the event
//   loop goes idle (core/OpenWorkWatch.h).
// At the end a test fails when it leaves the working connection inside a transaction or
// with an open unit of work: the work is then rolled back so that the next test starts
// clean, but never silently. A fixture that overrides TearDown calls
// TestEnvironment::TearDown() first, so the check sees the state the test left. A test
// may run TearDown and SetUp again between the cases of a table.
class TestEnvironment : public ::testing::Test {
public:
    // Registers the resets of the state of every folder above common/ (core/StateResets.h),
    // as the program does at its start; the main of the tests runs it before the first test.
    static void RegisterStateResets();
    // Puts every global of the program's folders back to its start value.
    static void ResetProgramState();
    // A reset a test executable needs beyond the program's own state: run by
    // ResetProgramState after the others. Register it from a static object of the executable.
    static void AddReset(std::function<void()> reset);

    // The executable's data module (open while a test runs); closed and freed at exit.
    static TfrmDB& SharedModule();
    static void FreeSharedModule();

protected:
    TestEnvironment();
    ~TestEnvironment() override;
    void SetUp() override;
    void TearDown() override;

    // Fails the test when the working connection of frmDB, or of the shared module, is
    // inside a transaction or holds an open unit of work, and rolls the transaction back.
    void CheckNoOpenWork();

    // A path inside the program folder.
    QString programFile(const QString& name) const;

    // For a fixture whose test needs a data module of its own (one the login opens, one
    // with other connection settings, none at all as before the start): frmDB is Own and
    // the shared module's connections are closed for the test, so that the test's module
    // is the only one connected, as in the program. The check at the end looks at Own's
    // working connection.
    void useOwnDataModule(TfrmDB* own);

    QTemporaryDir dir;
    ScriptedMessageBoxes boxes;
    ManualTicks ticks;
    ScriptedDialogs dialogs;
    TfrmDB& module;
    DbSession& his;

private:
    void finish();
    bool m_finished = false;
};
