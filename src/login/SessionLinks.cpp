/*
 * Takes a snapshot of the login: later changes to Login() do not reach SessionVars until the copy
 * runs again.
 */
#include "login/SessionLinks.h"
#include "login/ProgramSettings.h"
#include "login/Session.h"

void CopySessionToPublicVars()
{
    Program().SessionVars.EmpName = Login().CurEmpName;
    Program().SessionVars.CardNo = Login().CurCardNo;
    Program().SessionVars.EmpNo = Login().CurEmpNo;
    Program().SessionVars.HospitalName = Login().HospitalName;
    Program().SessionVars.DeptName = Login().CurDeptName;
    Program().SessionVars.DeptNo = Login().CurDeptNo;
}

// ResetSessionGlobals leaves SessionVars as it is, hence this separate reset.
void ResetPublicVars()
{
    Program().SessionVars = Tallvar{};
}
