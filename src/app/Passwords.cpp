/*
 * Runs the windows guarding an open session and holds the checks behind them. Each window is
 * opened modally with the sessions it works on, while the employee comes from Login() and the
 * outcome of a renewal travels back through Program().PasswordConfirmed. A password change
 * compares the old password first, then validates the new one, and writes inside a UnitOfWork that
 * is committed before any success is reported. CheckPasswordAge opens the renewal window only when
 * the stored confirmation day is too far back.
 */
#include "app/Passwords.h"
#include "login/ProgramSettings.h"
#include "app/MainWindow.h"
#include "app/PasswordWindows.h"
#include "login/Credentials.h"
#include "db/DbSession.h"
#include "login/DbConnect.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"

#include <QApplication>
#include <QCursor>

namespace {

// Old and new passwords both pass through here, so the same trimming applies when a password is
// compared and when it is stored.
QString hashOf(int empNo, const QString& password)
{
    return GetPasswordHash(empNo, password.trimmed());
}

// The hourglass while the window is made, then the dialog runs modally and frees itself.
template <class Dialog, class... Sessions> void RunGuardWindow(Sessions&... sessions)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* dialog = new Dialog(sessions..., frmMain);
    // The dialog deletes itself when closed, so it must live on the heap and the pointer must not
    // be used after RunModal.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QApplication::restoreOverrideCursor();
    RunModal(dialog);
}

}  // namespace

PasswordKind ChangeTarget(bool secondPasswordChecked, const QString& loginMode)
{
    // The check box wins over the login mode: with it set, even mode "IC" gives Second.
    if (secondPasswordChecked)
        return PasswordKind::Second;
    return loginMode == QLatin1String("IC") ? PasswordKind::Card : PasswordKind::Login;
}

// The comparison happens in the database: a row comes back only if the employee number and the
// hash both match. A DbError is left to the caller.
bool OldPasswordMatches(DbSession& db, int empNo, PasswordKind kind, const QString& oldPassword)
{
    const QString h = hashOf(empNo, oldPassword);
    switch (kind) {
    case PasswordKind::Login:
        return db.exec({QStringLiteral(" Select 1  from BM_YGBM00 where YGBH00=? and YHKL00=?"), {empNo, h}}).next();
    case PasswordKind::Second:
        return db.exec({QStringLiteral(" Select 1  from BM_YGBM00 where YGBH00=? and YHKL01=?"), {empNo, h}}).next();
    case PasswordKind::Card:
        return db
            .exec({QStringLiteral(" Select 1 from IC_YHXX00 where ZT0000='1' and YGBH00=? and ICKMM0=?"), {empNo, h}})
            .next();
    }
    return false;
}

bool ChangePassword(DbSession& db, PasswordKind kind, const QString& oldPassword, const QString& newPassword,
                    const QString& again)
{
    try {
        // The old password is tested before the new one is looked at, so a wrong old password is
        // the first thing reported. A database failure gets its own box rather than counting as a
        // mismatch.
        if (!OldPasswordMatches(db, Login().CurEmpNo, kind, oldPassword)) {
            ShowError(QStringLiteral("旧密码输入有误，修改失败！"));
            return false;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("提示"), QStringLiteral("修改密码失败！"), e.text());
        return false;
    }
    if (newPassword.trimmed() != again.trimmed()) {
        ShowError(QStringLiteral("新密码两次输入不一致，修改失败！"));
        return false;
    }
    if (!IsTypablePassword(newPassword.trimmed())) {
        ShowError(QString::fromUtf8(UntypablePasswordText));
        return false;
    }
    const QString h = hashOf(Login().CurEmpNo, newPassword);
    try {
        UnitOfWork uow(db);
        switch (kind) {
        case PasswordKind::Login:
            db.exec({QStringLiteral(" Update BM_YGBM00 set YHKL00=? where YGBH00=?"), {h, Login().CurEmpNo}});
            break;
        case PasswordKind::Second:
            db.exec({QStringLiteral(" Update BM_YGBM00 set YHKL01=? where YGBH00=?"), {h, Login().CurEmpNo}});
            break;
        case PasswordKind::Card:
            db.exec({QStringLiteral(" Update IC_YHXX00 set ICKMM0=? where YGBH00=?"), {h, Login().CurEmpNo}});
            break;
        }
        uow.commit();
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("提示"), QStringLiteral("修改密码失败！"), e.text());
        return false;
    }
    ShowInfo(QStringLiteral("密码修改成功！"));
    // Reached only after the commit, so the session's copy never runs ahead of the database. The
    // second and card passwords leave LoginPassword alone.
    if (kind == PasswordKind::Login)
        Login().LoginPassword = newPassword.trimmed();
    return true;
}

bool PasswordStillValid(DbSession& db, int empNo, const QDate& today)
{
    bool ok = false;
    const int days = db.scalar(QStringLiteral("select VALUE0 from XT_XTCS00 WHERE NAME00='DLXTMMXQ'"))
                         .toString()
                         .trimmed()
                         .toInt(&ok);
    // Text that is not a whole number counts like 0 and switches expiry off.
    if (!ok || days == 0)
        return true;
    const QString confirmed =
        db.scalar({QStringLiteral("select COALESCE(MMQRRQ,'') AS MMQRRQ from BM_YGBM00 WHERE YGBH00=?"), {empNo}})
            .toString()
            .trimmed();
    // The format matches the YYYYMMDD text StoreRenewedPassword writes; an empty or malformed day
    // gives an invalid date and so false below.
    const QDate day = QDate::fromString(confirmed, QStringLiteral("yyyyMMdd"));
    // With 30 days and a confirmation on 1 January, 30 January is 29 days later and still valid;
    // 31 January is 30 days later and is not.
    return day.isValid() && days > day.daysTo(today);
}

bool CheckPasswordAge(DbSession& db)
{
    // Cleared first, so closing the dialog without storing a password returns false instead of an
    // earlier answer.
    Program().PasswordConfirmed = false;
    // A failing read reaches the start's own error box, which ends the start.
    if (PasswordStillValid(db, Login().CurEmpNo, ServerNow().date()))
        return true;
    ShowConfirmPassword(db, 1);
    return Program().PasswordConfirmed;
}

void ShowConfirmPassword(DbSession& db, int mode)
{
    Q_UNUSED(mode);  // the expiry page is the only one this program shows
    RunGuardWindow<TFrmConfirmpasswd>(db);
}

bool StoreRenewedPassword(DbSession& db, const QString& newPassword, const QString& again)
{
    if (newPassword.trimmed() != again.trimmed()) {
        ShowError(QStringLiteral("新密码两次输入不一致，修改失败！"));
        return false;
    }
    if (!IsTypablePassword(newPassword.trimmed())) {
        ShowError(QString::fromUtf8(UntypablePasswordText));
        return false;
    }
    if (newPassword.trimmed().isEmpty() && !ShowYesNo(QStringLiteral("真的要把密码改为空吗"), QStringLiteral("ASK")))
        return false;
    try {
        UnitOfWork uow(db);
        // Password and confirmation day change in one statement, so neither can be stored without
        // the other.
        db.exec(
            {QStringLiteral(" Update BM_YGBM00 set MMQRRQ=to_char(localtimestamp,'YYYYMMDD') ,YHKL00=? where YGBH00=?"),
             {hashOf(Login().CurEmpNo, newPassword), Login().CurEmpNo}});
        uow.commit();
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("提示"), QStringLiteral("修改密码失败！"), e.text());
        return false;
    }
    ShowInfo(QStringLiteral("密码修改成功！"));
    Program().PasswordConfirmed = true;
    return true;
}

void ShowChangePassword(DbSession& db)
{
    RunGuardWindow<TfrmChangePasswd>(db);
}

void ShowLockSystem(DbSession& db, DbSession& journal)
{
    RunGuardWindow<TfrmLock>(db, journal);
}

bool UnlockPasswordMatches(DbSession& db, const QString& password)
{
    // Comparing the returned number with CurEmpNo means that only the employee already logged in
    // unlocks the window.
    return AuthenticateUser(db, Program().SystemCode, Login().CurCardNo, password.trimmed(), {}) == Login().CurEmpNo;
}

void ResetPasswordState()
{
    Program().PasswordConfirmed = false;
}
