#include "app/Startup.h"
#include "login/ProgramSettings.h"
#include "login/DbConnect.h"
#include "app/SingleInstanceGuard.h"
#include "app/CommandLineLogin.h"
#include "app/MainWindow.h"
#include "app/Passwords.h"
#include "app/SystemMessages.h"
#include "app/TfrmLogin.h"
#include "core/ApplicationEnd.h"
#include "login/SessionLinks.h"
#include "core_ui/SelfUpdate.h"
#include "core_ui/UserSkin.h"
#include "outside/OutsideLibraries.h"
#include "db/DataModule.h"
#include "core/DateFormats.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "core/ScratchFiles.h"
#include "login/Session.h"
#include "login/SessionJournal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

QString g_guardName;

}  // namespace

namespace {
std::function<void()> g_messageLoop;
}  // namespace

void ResetStartupState()
{
    g_guardName.clear();
    g_messageLoop = {};
}

void RunMainWindowLoop()
{
    // A main window that closed while it showed (its department refused) has ended the
    // application already: a loop started now would wait for ever on a hidden window.
    if (EndApplicationRequested() || !frmMain || !frmMain->isVisible()) {
        qInfo("%s", MainWindowEndedNotice);
        return;
    }
    qInfo("%s", MainWindowNotice);
    RunMessageLoop();
}

void RunMessageLoop()
{
    if (g_messageLoop)
        g_messageLoop();
    else
        QApplication::exec();
}

std::function<void()> SetMessageLoopRunner(std::function<void()> runner)
{
    std::swap(g_messageLoop, runner);
    return runner;
}

QString InstanceGuardName()
{
    return g_guardName.isEmpty() ? ApplicationTitle() : g_guardName;
}

void SetInstanceGuardName(const QString& name)
{
    g_guardName = name;
}

void InitWorkstation()
{
    // The title is ApplicationTitle() (captions of the boxes, name of the guard). It is
    // not made Qt's application display name: Qt would append it to every dialog's caption.
    Program().SystemCode = QStringLiteral("8");
    Program().ReceiptPrinterPort = QStringLiteral("LPT1");
    Program().TemplateDir = QDir(ProgramFolder()).filePath(QStringLiteral("Templet")) + u'/';
    DeleteScratchFiles(ProgramFolder());
}

void UseProgramFolderServiceFile()
{
    UsePgServiceFileBesideProgram();
}

void RunApplication()
{
    // The outside scratch-file clean-up, when its library is beside the program. What it
    // raises ends the program: the step stands outside the guarded block.
    EraseTempFiles(ProgramFolder(), QStringLiteral("*.DB;*.MB"));
    // The updater was started: it replaces the files and starts the program again.
    if (CheckForUpdate(Program().SystemCode, 1))
        return;

    std::unique_ptr<ProgramCopyGuard> guard;
    try {
        ReadLoginIni(ProgramArguments());
        UseProgramFolderServiceFile();
        // Creating the data module opens no connection: the login connects. A refused
        // second copy below therefore ends without touching the database.
        if (!frmDB)
            frmDB = new TfrmDB();
        // The start owns the data module: what runs after the login is handed its sessions.
        TfrmDB& module = *frmDB;

        guard = std::make_unique<ProgramCopyGuard>(InstanceGuardName());
        if (!guard->acquire()) {
            if (Program().AllowSeveralCopies != QLatin1String("Y")) {
                MessageBoxes().msgBox(QString::fromUtf8(AlreadyRunningText), IMessageBoxes::Information,
                                      QString::fromUtf8(AlreadyRunningCaption));
                guard->notifyRunningCopy();
                return;
            }
        } else {
            QObject::connect(guard.get(), &ProgramCopyGuard::raiseRequested, &ProgramCopyGuard::raiseActiveWindow);
        }

        // A password for the automatic login is a secret: say so when others can read it.
        if (LoginIniExposesAutoPassword())
            ShowWarning(QString::fromUtf8(ExposedAutoPasswordText));

        if (Login().CommandLineLaunch && Login().AutoLogin) {
            if (CommandLineLogin())
                RunMainWindowLoop();
            return;
        }
        qInfo("%s", LoginStepNotice);

        Login().IsLoggedIn = false;
        ShowLoginWindow();
        if (!Login().IsLoggedIn || EndApplicationRequested())
            return;
        ApplyUserSkin(module.DBHis);
        if (!Login().AutoLogin) {
            if (!CheckPasswordAge(module.DBHis)) {
                // The session ends as at a close: its journal row and binding are freed.
                EndSession();
                delete frmDB;
                frmDB = nullptr;
                return;
            }
            CheckSystemMessages(module.DBHis, Program().SystemCode);
            StartMessageTimer(module.Journal);
        }
        CopySessionToPublicVars();
        CreateMainWindow(module);
        RunMainWindowLoop();
    } catch (const SilentAbort&) {
        return;
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), QStringLiteral("初始化失败！") + e.text());
    } catch (const std::exception& e) {
        ShowDetailMessage(QStringLiteral("错误"), QStringLiteral("初始化失败！") + QString::fromUtf8(e.what()));
    }
}
