/*
 * Remembers that the program is to be started again and starts it on request. The note is one
 * flag, set by ScheduleProgramRestart and used up by StartScheduledProgram; the program file is
 * looked up anew in both, so a path set in between counts.
 */
#include "core_ui/ProgramRestart.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace {
QString g_restartProgramFile;
bool g_scheduled = false;

void warnMissing(const QString& program)
{
    ShowWarning(QStringLiteral("缺少") + program + QStringLiteral("文件,请拷贝该文件到应用程序目录下！"));
}
}  // namespace

QString RestartProgramFile()
{
    return g_restartProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : g_restartProgramFile;
}

void SetRestartProgramFile(const QString& path)
{
    g_restartProgramFile = path;
}

bool ScheduleProgramRestart()
{
    const QString program = RestartProgramFile();
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        warnMissing(program);
        // A refused request also drops a note made earlier.
        g_scheduled = false;
        return false;
    }
    g_scheduled = true;
    return true;
}

bool ProgramRestartScheduled()
{
    return g_scheduled;
}

void CancelProgramRestart()
{
    g_scheduled = false;
}

bool StartScheduledProgram()
{
    if (!g_scheduled)
        return false;
    // Cleared before the start is tried, so a failed start is not repeated by a second call.
    g_scheduled = false;
    const QString program = RestartProgramFile();
    if (!QProcess::startDetached(program, {}, ProgramFolder())) {
        warnMissing(program);
        return false;
    }
    return true;
}
