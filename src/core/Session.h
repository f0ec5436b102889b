#pragma once
#include <QString>

// The session globals: written at start-up and login, read by every window.
// Numbers that the database keeps as numbers are held as numbers; codes as texts.

// Program identity and fixed start values.
extern QString SystemCode;          // this program's code in the shared system tables: "8"
extern QString ReceiptPrinterPort;  // slip printer port ("LPT1" maps to a configured device or file)
extern QString TemplateDir;         // work folder of request-form templates ("C:\Templet\" → "Templet/")
extern QString EWalletDir;          // folder of the electronic-wallet journal files

// The logged-in employee and department.
extern int CurEmpNo;  // 0 is the all-rights user, which no login leaves behind
extern QString CurEmpName;
extern QString CurCardNo;
extern int CurDeptNo;
extern QString CurDeptName;
extern QString HospitalID;
extern QString HospitalName;
extern QString HospitalShortName;
extern QString LoginMode;  // "0" password, "1" staff card with password, "2" staff card alone
extern QString LoginUserCode;
extern QString LoginPassword;
extern QString LocalHostName;
extern bool IsLoggedIn;
extern QString DBSessionID;
extern qint64 LoginLogNo;
extern QString DeptHospitalID;
extern QString DeptHospitalName;
extern QString DeptHospitalShortName;
extern QString DeptHospitalGroup;
extern QString DBHospitalID;
extern QString TestBuildFlag;

// Workstation binding.
extern QString LocalIP;
extern QString MachineNo;
extern QString CurRoomNo;
extern QString CurRoomName;
extern QString CurRoomState;  // "0" working, "1" paused, "2" stopped, "3" none

extern bool LisConnected;
extern QString StartPrinterName;

// Built-in versions checked at login and shown in the About window.
inline constexpr const char* ProgramVersion = "05.00.141016.000";
inline constexpr const char* DatabaseVersion = "05.00.141016";

// Puts every session global back to its start value (tests, user switch).
void ResetSessionGlobals();
