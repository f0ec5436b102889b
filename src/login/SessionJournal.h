#pragma once

// The login journal XT_XTRZ00 (one row per login or user switch, closed by the log-off
// time) and the end of a session. Journal rows go through the data module's journal
// connection, so they never commit or roll back work open on the working connection;
// the machine and room states are business rows, committed on the working connection.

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
// consulting room stopped. Every step is silent on failure so that closing completes.
// Commits the working connection: callers roll back their own work first.
void EndSession();
