#pragma once
#include <QString>
#include <functional>

// The program's start: InitWorkstation sets the workstation's identity and clears
// scratch files; RunApplication runs the start in its fixed order up to the login and,
// once the login and the main window are there, the message loop.

// Title, SystemCode "8", slip port "LPT1", the template folder "Templet/" beside the
// program (where the hospital's templates are installed), and the "*.db" / "*.mb" scratch files of the program
// folder removed. Run by the entry and again when the main window shows.
void InitWorkstation();

// Runs the start; returns when the application ends.
void RunApplication();

// The application's message loop after the main window shows: QApplication::exec()
// unless a test installs a runner (which then closes the main window itself). Returns
// the runner before.
void RunMessageLoop();
// The message loop once the main window is up; none when the main window has already
// closed and the application is ending.
void RunMainWindowLoop();
std::function<void()> SetMessageLoopRunner(std::function<void()> runner);

// Name of the single-instance guard: the application title unless a test sets another
// (a test run must not collide with a workstation running on the same machine).
QString InstanceGuardName();
void SetInstanceGuardName(const QString& name);

// When the program folder holds a "pg_service.conf" and PGSERVICEFILE is not set, the
// connection services (Login.INI SERVERNAME) are looked up in that file.
void UseProgramFolderServiceFile();

// The log lines that say where the start ends while the login is not there yet.
inline constexpr const char* LoginStepNotice = "start-up reached the login step";
inline constexpr const char* MainWindowNotice = "the main window is up";
inline constexpr const char* MainWindowEndedNotice = "the main window closed while it showed: the start ends";

// The box of a second copy.
inline constexpr const char* AlreadyRunningText = "应用程序正在运行!";
inline constexpr const char* AlreadyRunningCaption = "注意";

// The instance guard's name and the main window's message loop back to their start (tests).
void ResetStartupState();
