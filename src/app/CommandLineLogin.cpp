/*
 * Logs an employee in from values already placed in the session, reusing the login window's rules
 * without showing it, and then creates the main window. Run checks the configuration and the
 * handed-over values before it touches the database, then authenticates, settles the department,
 * and writes log, workstation binding and parameters in that order. A failing step returns false
 * and the main window is not created. Beside this the file keeps the argument list the start was
 * given and blanks the password in the process's memory.
 */
#include "app/CommandLineLogin.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "app/Login.h"
#include "app/MainWindow.h"
#include "core/ApplicationEnd.h"
#include "db/DataModule.h"
#include "login/DbConnect.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "login/SessionJournal.h"
#include "login/SessionLinks.h"
#include "login/WorkstationBinding.h"
#include "core_ui/UserSkin.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QRegularExpression>

#include <cstring>

namespace {

// While g_argumentsSet is false this list is ignored and ProgramArguments answers with Qt's own.
QStringList g_arguments;
bool g_argumentsSet = false;

// The login window's rules, used without the window.
class CommandLineLogic : public LoginLogic {
public:
    bool Run();

private:
    bool refuse(const QString& text, bool asError);
};

// Shows one box and asks for the end of the application. The result is false in both cases, so
// that Run can leave with "return refuse(...)".
bool CommandLineLogic::refuse(const QString& text, bool asError)
{
    if (asError)
        ShowError(text);
    else
        ShowInfo(text);
    // The outside program that started us learns of the refusal from the exit status.
    EndApplication(RefusedExitStatus);
    return false;
}

// Works through the login in a fixed order and returns at the first failure. The session fields
// are filled on the way, so after a false result some of them already hold values; IsLoggedIn is
// the one that tells whether the login was completed.
bool CommandLineLogic::Run()
{
    const QString server =
        ReadLoginIniString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QStringLiteral("N"));
    const QString query =
        ReadLoginIniString(QStringLiteral("MAIN"), QStringLiteral("CXKSERVERNAME"), QStringLiteral("N"));
    // Only a configured replica can be the server named: two missing keys are no replica.
    const bool replica = !query.trimmed().isEmpty() && query.trimmed() != QLatin1String("N");
    if (replica && server == query)
        return refuse(QString::fromUtf8(QueryDbWarning), false);

    // Stays false until the last step has succeeded, so no early return leaves a half-made login
    // marked as complete.
    Login().IsLoggedIn = false;
    const QString user = Login().AutoLoginUser.trimmed();
    Login().LoginUserCode = user.toUpper();
    // Both sides are upper-cased, so the all-rights code is refused however its letters are
    // written.
    if (Login().LoginUserCode == QString::fromLatin1(AllRightsUserCode).toUpper())
        return refuse(QStringLiteral("该系统不能以\"超级用户\"的身份登录！"), true);
    // What an outside program hands over is checked as the login window's fields check
    // what is typed: a badge of letters and digits, a department number.
    static const QRegularExpression badge(QStringLiteral("^[0-9A-Za-z]+$"));
    // The pattern needs at least one character, so an empty badge is refused here, before a
    // connection is tried.
    if (!badge.match(user).hasMatch() || !IsDeptNumber(Login().LoginDeptOnly))
        return refuse(QStringLiteral("传入参数有误！"), true);

    Login().LocalHostName = QHostInfo::localHostName();
    try {
        // One number carries two meanings: from 1 up it is the employee, below 1 it is a failure
        // code that the switch below turns into a text.
        Login().CurEmpNo = LoginToDatabase(*frmDB, Program().SystemCode, QString::fromUtf8(LoginTitle), user,
                                           Login().AutoLoginPassword);
        // The login itself may already have asked for the end of the application; a second box
        // would then be one too many.
        if (EndApplicationRequested())
            return false;
        if (Login().CurEmpNo < 1) {
            QString text;
            switch (Login().CurEmpNo) {
            case AuthUnknownUserMode0:
                text = QStringLiteral("用户名错误！");
                break;
            case AuthUnknownUserMode1:
            case AuthUnknownUserMode2:
                text = QStringLiteral("不是合法的员工卡！");
                break;
            case AuthWrongPasswordMode0:
            case AuthWrongPasswordMode1:
                text = QStringLiteral("密码错误！");
                break;
            default:
                text = QStringLiteral("用户名或密码错误！");
                break;
            }
            return refuse(text, false);
        }
        if (!InitAfterConnect())
            return false;

        // The handed-over department must be one the employee may log in to.
        // Department numbers are numbers: "0101" names department 101.
        const QString dept = QString::number(Login().LoginDeptOnly.trimmed().toLongLong());
        QString deptName;
        // Both numbers are compared as integers, so leading zeros or padding in the stored number
        // do not matter: "0101" and "101" both give 101.
        for (const LoginDept& d : LoadLoginDepts(frmDB->DBHis, Login().LoginUserCode, Program().SystemCode, FDeptKinds,
                                                 Login().LoginDeptFixed, dept, QString()))
            if (d.BMBH00.trimmed().toLongLong() == dept.toLongLong())
                deptName = d.BMMC00;
        // Empty when no department matched, and also when the matching one has no name.
        if (deptName.isEmpty())
            return refuse(QStringLiteral("传入参数有误！"), true);
        if (!CheckLoginRights(user))
            return refuse(QStringLiteral("该员工无权操作该系统！"), true);

        // The employee has no choice to make, so both lists get exactly one entry, name and number
        // at the same index.
        DeptNames = QStringList{deptName};
        FDeptCodes = QStringList{dept};
        SetSessionFromLogin(deptName);
        if (!WriteLoginLog())
            return false;
        if (!BindWorkstation()) {
            EndApplication(RefusedExitStatus);
            return false;
        }
        // A count always yields one row, so the text "0" means that no hospital has this ID. The
        // ID is bound as a single value, not as a list.
        if (EvalFirstValue(QStringLiteral("SELECT COUNT(1) FROM XT_YYXX00 WHERE YYID00 IN (?) "),
                           {Login().DeptHospitalID}) == QLatin1String("0")) {
            MessageBoxes().msgBox(QStringLiteral("您所登录科室的医院ID：(") + Login().DeptHospitalID +
                                      QStringLiteral(")不在系统中") + QStringLiteral("\r\n") +
                                      QStringLiteral("请联系管理员检查科室是否维护错误！"),
                                  IMessageBoxes::Error, QStringLiteral("警告"));
            EndApplication(RefusedExitStatus);
            return false;
        }
        // Made after the checks have passed, because the cached settings are read through it
        // straight away.
        SysParameter = std::make_unique<Tparameter>(Program().SystemCode);
        LoadCachedSettings(SysParameter.get());
    } catch (const DbError& e) {
        // Catches a database error from any step since the connection; the login is given up with
        // IsLoggedIn still false.
        ShowDetailMessage(QStringLiteral("错误"), e.text());
        EndApplication(RefusedExitStatus);
        return false;
    }
    Login().IsLoggedIn = true;
    return true;
}

}  // namespace

bool CommandLineLogin()
{
    CommandLineLogic logic;
    if (!logic.Run())
        return false;
    // The login owns the data module; the main window is handed its sessions.
    TfrmDB& module = *frmDB;
    ApplyUserSkin(module.DBHis);
    CopySessionToPublicVars();
    return CreateMainWindow(module) != nullptr;
}

QStringList ProgramArguments()
{
    return g_argumentsSet ? g_arguments : QCoreApplication::arguments();
}

// An empty list takes the override back, and ProgramArguments answers with Qt's arguments again.
void SetProgramArguments(const QStringList& arguments)
{
    g_arguments = arguments;
    g_argumentsSet = !arguments.isEmpty();
}

// Looks at the first argument alone and changes it in place: "yhkl00=abc<>x" becomes
// "yhkl00=***<>x". The password must have been read before this call, since afterwards the memory
// holds asterisks. An empty value still returns true, with nothing overwritten.
bool HideCommandLinePassword(int argc, char** argv)
{
    if (argc < 2 || !argv || !argv[1])
        return false;
    char* at = std::strstr(argv[1], "yhkl00=");
    if (!at)
        return false;
    at += std::strlen("yhkl00=");
    // Up to the next field ("<>") or the end; the length stays, only the characters go.
    char* end = std::strstr(at, "<>");
    if (!end)
        end = at + std::strlen(at);
    std::memset(at, '*', static_cast<size_t>(end - at));
    return true;
}
