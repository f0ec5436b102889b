#pragma once
#include <QStringList>

// The login handed over by an outside record system on the command line (ParseCommandLine
// of core/LoginIni.h has put its department, badge and password into LoginDeptOnly,
// AutoLoginUser and AutoLoginPassword): the employee is logged in without a window and
// the main window comes up at once. Every refusal shows one box and ends the application.
// The all-rights user code is refused as the login window refuses it; the department
// must be a department number and the badge letters and digits, both bound as values.
// True when the main window was created.
bool CommandLineLogin();

// The arguments of the program as the start read them. The entry hands them over and
// then blanks the password in the process's own command line, where every local user
// could read it; tests hand over a command line of their own.
QStringList ProgramArguments();
void SetProgramArguments(const QStringList& arguments);
// Overwrites the value of the "yhkl00=" field in the process's argument memory, so the
// process list no longer shows it. Returns whether there was one.
bool HideCommandLinePassword(int argc, char** argv);
