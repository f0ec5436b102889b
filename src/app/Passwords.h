#pragma once
#include <QDate>
#include <QString>

class DbSession;

// The rules of the windows that guard an open session: the password change, the
// password age with its expiry dialog, and the lock. Passwords are checked and stored
// only in their stored form (GetPasswordHash of the trimmed text); every value is bound.

// Which password the change window changes.
enum class PasswordKind {
    Login,   // BM_YGBM00.YHKL00
    Second,  // BM_YGBM00.YHKL01
    Card,    // IC_YHXX00.ICKMM0 of every card of the employee
};
// "第二个密码" checked: the second password; otherwise the login password, or the card
// password when the login mode is still "IC" (from Login.INI LoginType).
PasswordKind ChangeTarget(bool secondPasswordChecked, const QString& loginMode);

// Whether the old password is the employee's stored one of that kind (a card password:
// of one of the employee's cards in use).
bool OldPasswordMatches(DbSession& db, int empNo, PasswordKind kind, const QString& oldPassword);

// The change window's OK: the old password, the repeat and the character rule of the
// login field are checked, then the new stored form is written and committed
// ("密码修改成功！"); LoginPassword follows a changed login password. False after the
// box that says why; a failed write is shown in the detail box and rolled back.
bool ChangePassword(DbSession& db, PasswordKind kind, const QString& oldPassword, const QString& newPassword,
                    const QString& again);

// The refusal of a new password that the login field could not type.
inline constexpr const char* UntypablePasswordText =
    "新密码含有登录时无法输入的字符（空格、引号、反斜杠或汉字），修改失败！";

// Whether the employee's password is still young enough: DLXTMMXQ days (0 or missing:
// no expiry) against the day MMQRRQ it was last confirmed; no day counts as too old.
bool PasswordStillValid(DbSession& db, int empNo, const QDate& today);

// After the login, on the working session: true when the password is still valid, else
// the expiry dialog runs and the answer is whether a new password was set
// (PasswordConfirmed). Database errors reach the caller.
bool CheckPasswordAge(DbSession& db);
// The outcome of the expiry dialog is Program().PasswordConfirmed (login/ProgramSettings.h).
// The expiry dialog (mode 1 is its only page).
void ShowConfirmPassword(DbSession& db, int mode);
// The expiry dialog's OK: repeat and character rule, an empty password only after
// "真的要把密码改为空吗", then the new stored form and today's confirmation day.
// True when stored (PasswordConfirmed is then set).
bool StoreRenewedPassword(DbSession& db, const QString& newPassword, const QString& again);

// The menu's password change (on the working session) and lock (its check on the
// journal session while that one is open).
void ShowChangePassword(DbSession& db);
void ShowLockSystem(DbSession& db, DbSession& journal);

// The lock window's check: the password of the logged-in employee, checked by the
// employee check itself (in card mode "2" as mode "1" checks a typed password: the
// lock never opens without one).
bool UnlockPasswordMatches(DbSession& db, const QString& password);

// No password confirmed yet, as at the start (tests).
void ResetPasswordState();
