#pragma once

// The login journal XT_XTRZ00 (one row per login or user switch, closed by the log-off
// time) and the end of a session. Journal rows go through the data module's journal
// connection, so they never commit or roll back work open on the working connection;
// the machine and room states released at the end go the same way.

// Writes the login row of the employee now logged in (CurEmpNo, CurDeptNo,
// LocalHostName) and fills DBSessionID, LoginLogNo and the department-hospital globals
// (DeptHospitalID, DeptHospitalName, DeptHospitalShortName, DeptHospitalGroup,
// DBHospitalID). False when the login row could not be written: the detail box has
// shown why and the application is asked to end (EndApplication).
bool WriteLoginLog();

// Writes the log-off time into the current login row (LoginLogNo). Silent on failure.
void WriteLogoutLog();

// Ends the session when the main window closes or the database is switched: the log-off
// time, the machine entry set free and, only with Login.INI OTHER CKTCXG "Y", the bound
// consulting room stopped. Each is a write of its own on the journal connection, so work
// open on the working connection neither refuses nor undoes it. The log-off time is
// silent on failure; a machine or room that could not be released is said in the detail
// box (EndSessionReleaseFailedText), and the end goes on.
void EndSession();

inline constexpr const char* EndSessionReleaseFailedText = "退出时本机或诊室的占用状态没有释放，请与系统管理员联系！";
