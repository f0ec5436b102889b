#include "login/SessionLinks.h"
#include "login/Session.h"

Tallvar SessionVars;

void CopySessionToPublicVars()
{
    SessionVars.EmpName = Login().CurEmpName;
    SessionVars.CardNo = Login().CurCardNo;
    SessionVars.EmpNo = Login().CurEmpNo;
    SessionVars.HospitalName = Login().HospitalName;
    SessionVars.DeptName = Login().CurDeptName;
    SessionVars.DeptNo = Login().CurDeptNo;
}

void ResetPublicVars()
{
    SessionVars = Tallvar{};
}
