#pragma once
#include <QString>

class DbSession;

// The staff identity check: a second person signs for something (a staff card number and
// the password), or the logged-in employee confirms a step with the second password.
// The dialog that asks is widgets/TfrmYS_UserCheck.h; these are its checks. Card
// numbers and passwords only ever reach the database as bound values.

// The staff member of the card number (matched in upper case, not cancelled) checked
// with the password by the login's employee check (checkDb: the session it runs on).
// "对不起，您的权限不够!" when no such staff member exists, "密码不对!" when the check
// answers another employee or a refusal; true with the name and number otherwise.
bool CheckStaffPassword(DbSession& db, DbSession& checkDb, const QString& systemCode, const QString& cardNo,
                        const QString& password, QString& name, int& empNo);

// The logged-in employee's second password (YHKL01): true with CurEmpName and CurEmpNo,
// otherwise "密码输入有误！".
bool CheckOwnSecondPassword(DbSession& db, const QString& password, QString& name, int& empNo);
