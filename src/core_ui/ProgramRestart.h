#pragma once
#include <QString>

// Starting the program again after this copy has ended (the database switch). A copy
// started while this one still runs would meet the single-instance guard and be refused,
// so the start is only noted here; the program entry starts it once the start routine has
// returned and the guard is released.

// Notes the restart. The program file must be there: when it is not, the warning
// "缺少<file>文件,请拷贝该文件到应用程序目录下！" is shown and nothing is noted (false).
bool ScheduleProgramRestart();
bool ProgramRestartScheduled();
// Starts the noted program (detached, in the program folder) and forgets the note; false
// (after the same warning) when it cannot start, or when nothing was noted.
bool StartScheduledProgram();
// Forgets a note (tests).
void CancelProgramRestart();

// The program file started again: the running executable unless a test sets another.
QString RestartProgramFile();
void SetRestartProgramFile(const QString& path);
