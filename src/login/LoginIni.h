#pragma once
#include "login/ProgramSettings.h"
#include "login/SessionContext.h"

#include <QString>
#include <QStringList>

// The client settings of "Login.INI" beside the program, read once at start by
// ReadLoginIni into Program(); the keys that shape the login (automatic login,
// department and hospital choice, default room) go to Login() (core/SessionContext.h). The file is shared with the
// hospital's sister programs: keys this program does not know are left alone. A missing file or key gives the default;
// a key that is present but empty gives the empty text.

// What ReadLoginIni reads goes to Program() (login/ProgramSettings.h): its Login.INI
// part (LoginIniSettings) and OTHER CSBB to TestBuildFlag; the keys that shape the
// login (LoginType, LOGIN AUTOLOGIN, AUTOUSER, AUTOPASS, OTHER XZDLBM, DeptOnly, YYID00,
// MRCKBH, CKTCXG) to Login().

// Puts the Login.INI part of Program() back to its start values, as before ReadLoginIni (tests).
void ResetLoginIniGlobals();

// Path of "Login.INI" in the program folder. A file that differs only in the case of its
// name (copied from a Windows workstation) is found too.
QString LoginIniPath();
// One key of Login.INI, for the routines that read their key themselves when they run.
QString ReadLoginIniString(const QString& section, const QString& key, const QString& def = {});

// Reads Login.INI into Program() and Login(); decides whether
// the command line hands over a login; handles the test-build marker "csbb.ini" of the
// current folder.
// The first form takes the program's own command line.
void ReadLoginIni();
void ReadLoginIni(const QStringList& arguments);

// The command line of an outside record system: its first argument (arguments[1]) is
// one text of fields joined by "<>", "bmbh00=" department, "xkh000=" badge number,
// optionally "yhkl00=" password, then fields that this workstation accepts but does
// not use. True when the two required fields are there; their values are then in
// LoginDeptOnly, AutoLoginUser and (when given) AutoLoginPassword. A malformed line
// shows why and is false.
bool ParseCommandLine(const QStringList& arguments);

// Whether Login.INI keeps an automatic-login password (LOGIN AUTOPASS, not empty) while
// users other than the file's owner may read the file.
bool LoginIniExposesAutoPassword();
// The warning the start shows then.
inline constexpr const char* ExposedAutoPasswordText =
    "Login.INI 中保存了自动登录密码(AUTOPASS)，本机的其他用户也能读取该文件！\r\n"
    "请系统管理员将该文件改为只有本人可读。";

// The two lines of "csbb.ini", written when the test-build flag counts.
inline constexpr const char* TestBuildMarkerLine1 = "测试版本，不可给用户正式使用！";
inline constexpr const char* TestBuildMarkerLine2 = "否则，出现任何后果，Drelton科技概不负责！";
