// The program entry.
//
// Environment variables for tests that start the program as a process:
//   MZYS_BOXES_TO_STDERR=1    no box is shown; each writes one line "caption|text" to
//                             standard error (the message boxes explain it);
//   MZYS_INSTANCE_NAME=<name> the single-instance guard takes this name instead of the
//                             application title, so a test run never meets a
//                             workstation running on the same machine.
#include "ProgramWindows.h"
#include "app/CommandLineLogin.h"
#include "app/Startup.h"
#include "core_ui/DatabaseWaits.h"
#include "core_ui/ProgramFonts.h"
#include "core_ui/ProgramRestart.h"
#include "webview/WebKnowledgeView.h"
#include "widgets/DataGrids.h"
#include "widgets/GuardedApplication.h"
#include "core/ApplicationEnd.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "db/OpenWorkWatch.h"
#include "core_ui/QtMessageBoxes.h"
#include "core_ui/QtTranslations.h"

#include <QApplication>

int main(int argc, char** argv)
{
    PrepareWebEngine();
    // A database error or exception in a handler ends only that action (with its box and
    // its open work rolled back), never the program.
    // The start makes the data module after the application object: the guard asks for
    // its working session at each event.
    GuardedApplication app(argc, argv, [] { return frmDB ? &frmDB->DBHis : nullptr; });
    InstallQtChineseTranslations();
    // Every screen in the program's CJK font, the Windows font names read as it.
    InstallProgramFonts();
    InstallGridWheelRows();
    // The command line of an outside record system may carry a password: the start reads
    // it from this copy, and the process list shows it no more.
    SetProgramArguments(QCoreApplication::arguments());
    HideCommandLinePassword(argc, argv);
    InstallWebKnowledgeView();
    InstallWebPageView();

    // The windows each folder lets the main window open by name.
    RegisterProgramWindows();
    RegisterProgramStateResets();

    QtMessageBoxes boxes;
    SetMessageBoxes(&boxes);
    // A handler that returns to the loop with its work still open is reported in the log.
    WatchOpenWorkAtIdle();
    // A statement that keeps the user waiting shows the busy cursor and what it waits for.
    ShowDatabaseWaits();
    if (qEnvironmentVariableIsSet("MZYS_INSTANCE_NAME"))
        SetInstanceGuardName(qEnvironmentVariable("MZYS_INSTANCE_NAME"));

    // A check that refuses to go on ends the program: every event loop returns (a modal
    // login window's too) and the start routine goes no further.
    SetEndApplicationHandler([] { QCoreApplication::exit(EndApplicationExitStatus()); });

    int rc = 0;
    InitWorkstation();
    try {
        RunApplication();
    } catch (const std::exception& e) {
        // Only the step before the guarded block gets here: the scratch-file library.
        ShowError(QString::fromUtf8(e.what()));
        rc = 1;
    }
    delete frmDB;
    // The database switch starts the program again only now: this copy's single-instance
    // guard is released.
    StartScheduledProgram();
    SetMessageBoxes(nullptr);
    // A start that a check refused ends with a failure status.
    return rc != 0 ? rc : EndApplicationExitStatus();
}
