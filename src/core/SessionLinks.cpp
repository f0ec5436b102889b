/*
 * Copies six session globals into SessionVars as a snapshot: a later change shows there only after
 * another CopySessionToPublicVars.
 */
#include "core/SessionLinks.h"
#include "core/Session.h"

Tallvar SessionVars;

void CopySessionToPublicVars()
{
    SessionVars.EmpName = CurEmpName;
    SessionVars.CardNo = CurCardNo;
    SessionVars.EmpNo = CurEmpNo;
    SessionVars.HospitalName = HospitalName;
    SessionVars.DeptName = CurDeptName;
    SessionVars.DeptNo = CurDeptNo;
}

void ResetPublicVars()
{
    SessionVars = Tallvar{};
}
