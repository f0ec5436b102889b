#pragma once
#include <QString>

// The session as it is handed to outside modules ("publicdll.dll" and its kin): plain
// values in a fixed order, so an outside module never reads our globals.
struct Tallvar {
    QString EmpName;
    QString CardNo;
    int EmpNo = -1;
    QString HospitalName;
    QString DeptName;
    int DeptNo = -1;
};

// Copies the logged-in session into Program().SessionVars (login/ProgramSettings.h); run after the login and after a
// user switch.
void CopySessionToPublicVars();
// Program().SessionVars empty again, as before the first login (tests).
void ResetPublicVars();
