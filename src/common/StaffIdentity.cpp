/*
 * Confirms an identity either by card number and password or by the logged-in employee's second
 * password. Both routes write name and empNo only on success, so after a refusal the caller still
 * has its old values.
 */
#include "common/StaffIdentity.h"
#include "login/Credentials.h"
#include "login/DbConnect.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"

bool CheckStaffPassword(DbSession& db, DbSession& checkDb, const QString& systemCode, const QString& cardNo,
                        const QString& password, QString& name, int& empNo)
{
    const QString typed = cardNo.trimmed();
    // Only the comparison is upper-cased; the employee check below gets the card number as typed,
    // trimmed.
    auto q =
        db.exec({QStringLiteral("Select YGBH00,DLMM00,ZWXM00 from BM_YGBM00 where UPPER(XKH000)=? and CZBZ00<>'2'"),
                 {typed.toUpper()}});
    if (!q.next()) {
        ShowWarning(QStringLiteral("对不起，您的权限不够!"));
        return false;
    }
    const int rowEmp = q.value(0).toInt();
    const QString rowName = q.value(2).toString().trimmed();
    if (AuthenticateUser(checkDb, systemCode, typed, password.trimmed(), {}) != rowEmp) {
        ShowWarning(QStringLiteral("密码不对!"));
        return false;
    }
    empNo = rowEmp;
    name = rowName;
    return true;
}

bool CheckOwnSecondPassword(DbSession& db, const QString& password, QString& name, int& empNo)
{
    // The hash takes the employee number as well as the trimmed password. The database does the
    // comparing, so a NULL YHKL01 matches nothing.
    const QString stored = GetPasswordHash(Login().CurEmpNo, password.trimmed());
    if (!db.exec({QStringLiteral(" Select 1  from BM_YGBM00 where YGBH00=? and YHKL01=?"), {Login().CurEmpNo, stored}})
             .next()) {
        ShowError(QStringLiteral("密码输入有误！"));
        return false;
    }
    empNo = Login().CurEmpNo;
    name = Login().CurEmpName;
    return true;
}
