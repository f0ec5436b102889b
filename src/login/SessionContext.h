#pragma once
#include <QString>
#include <QtGlobal>

// The login: who works at this workstation, in which department and room, and how the
// login came about. One object instead of a global per value, so that a fresh login is
// one assignment and code that needs the login can be handed it. The members keep the
// names the workstation's other programs use for these values.
//
// What belongs to the program whatever the login (the program's code, the folders, the
// database's hospital, Login.INI's server and device settings) stays in core/Session.h
// and core/LoginIni.h.
class SessionContext {
public:
    // ---- the logged-in employee and department ----------------------------------------
    int CurEmpNo = -1;  // 0 is the all-rights user, which no login leaves behind
    QString CurEmpName;
    QString CurCardNo;
    int CurDeptNo = -1;
    QString CurDeptName;
    QString HospitalID;
    QString HospitalName;
    QString HospitalShortName;
    QString DeptHospitalID;
    QString DeptHospitalName;
    QString DeptHospitalShortName;
    QString DeptHospitalGroup;
    // "0" password, "1" staff card with password, "2" staff card alone; Login.INI's
    // LoginType may spell it otherwise, and the password window compares with "IC": kept
    // as the text it was given.
    QString LoginMode = QStringLiteral("0");
    QString LoginUserCode;
    // The password typed at login, kept for the outside programs that are handed the
    // login; never written to a log.
    QString LoginPassword;
    bool IsLoggedIn = false;
    QString DBSessionID;
    qint64 LoginLogNo = 0;
    // The user belongs to the viewing-only group (decided when the encounter window shows;
    // the queue and history windows read it).
    bool ViewOnlyDoctor = false;
    // The user holds module "8Z01" of this program (LoadModule8Z01Right at the encounter's show).
    bool Right8Z01 = false;

    // ---- the workstation of this login ----------------------------------------------
    QString LocalHostName;
    QString LocalIP;
    QString MachineNo;
    QString CurRoomNo;
    QString CurRoomName;
    QString CurRoomState = QStringLiteral("3");  // "0" working, "1" paused, "2" stopped, "3" none
    // The pattern consulting rooms' FLAG00 must match; every kind in this system.
    QString RoomFlagFilter = QStringLiteral("%");
    // System parameter YF_CKJRZTXG as read by the last binding: "Y" or "M" set the bound
    // room working on entry. "Y" until a binding reads the parameter row.
    QString RoomStateOnEntry = QStringLiteral("Y");

    // ---- the values of Login.INI that shape this login (ReadLoginIni fills them) -----
    bool AutoLogin = false;                       // LOGIN AUTOLOGIN "Y": automatic login
    QString AutoLoginUser;                        // LOGIN AUTOUSER
    QString AutoLoginPassword;                    // LOGIN AUTOPASS
    QString LoginDeptFixed;                       // OTHER XZDLBM
    QString LoginDeptOnly = QStringLiteral("0");  // OTHER DeptOnly; the handed-over department of a command-line login
    QString LoginHospitalFilter;                  // OTHER YYID00
    QString DefaultRoomNo = QStringLiteral("0");  // OTHER MRCKBH
    bool RoomStopOnLeave = false;                 // OTHER CKTCXG "Y": the room stops when the user leaves it
    // The command line of an outside record system was accepted (AutoLoginUser,
    // AutoLoginPassword and LoginDeptOnly then hold the handed-over values).
    bool CommandLineLaunch = false;
};

// The program's login. A new login (tests, user switch) starts from Login() = {}.
SessionContext& Login();
