#pragma once
// Logs a doctor in for a test: the employee and department of Login() as the login window
// leaves them for the windows. The rest of the login keeps its start values; a test sets
// what else it needs on the login returned (LogInDoctor().CurCardNo = "1001").
#include "login/SessionContext.h"

#include <QString>

inline SessionContext& LogInDoctor(int empNo = 1001, const QString& empName = QStringLiteral("张明"),
                                   int deptNo = 101, const QString& deptName = QStringLiteral("内科"))
{
    SessionContext& login = Login();
    login.CurEmpNo = empNo;
    login.CurEmpName = empName;
    login.CurDeptNo = deptNo;
    login.CurDeptName = deptName;
    return login;
}
