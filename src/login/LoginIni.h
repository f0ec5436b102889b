#pragma once
#include "login/SessionContext.h"

#include <QString>
#include <QStringList>

// The client settings of "Login.INI" beside the program, read once at start by
// ReadLoginIni into the globals below; the keys that shape the login (automatic login,
// department and hospital choice, default room) go to Login() (core/SessionContext.h). The file is shared with the
// hospital's sister programs: keys this program does not know are left alone. A missing file or key gives the default;
// a key that is present but empty gives the empty text.

// The database server name: the one default of MAIN SERVERNAME, for every reader of the key
// (start-up, the connect step, the database switch). It names a PostgreSQL connection service.
inline constexpr const char* DefaultServerName = "ebrim-hrp";
// The schema owner of the shared database (MAIN USERNAME).
inline constexpr const char* DefaultSchemaOwner = "qv_Hospital";

// MAIN
extern QString DBServerName;       // SERVERNAME
extern QString DBUserName;         // USERNAME
extern QString ProdDBServerName;   // ZSKSERVERNAME, "N" when there is no production server
extern QString QueryDBServerName;  // CXKSERVERNAME, "N" when there is no query replica
// LOCKWAIT: seconds a statement waits for a row another workstation holds before it gives
// up with a message (default 5; 0 waits without limit).
extern int DbLockWaitSeconds;
// LoginType goes to Login().LoginMode.
// LOGIN AUTOLOGIN, AUTOUSER, AUTOPASS go to Login().AutoLogin, AutoLoginUser, AutoLoginPassword.

// ICK: the card readers. COM, ICKJ and BRKL are held with ";" appended, one entry per
// reader; COMIN is the run-time port state that the card reading changes and never writes back.
struct TIckSettings {
    QString COM;
    QString ICKJ;
    QString BRKL;
    QString YGKL;
    QString YGKL2;
    QString YBKL;
    QString COMIN;
    QString AUTOC;
    QString AUTOO;
    QString CWXSFS;  // how card messages are shown
    QString CWXSSJ;  // seconds of the timed card prompt, never below 2
};
extern TIckSettings IckSettings;

// YBJK and TLJK: the two insurance interface programs and their exchange folders.
struct TInsuranceProgramSettings {
    QString DIR;
    QString EXE;
    QString COMIN;  // defaults to the ICK COMIN of the same file
};
extern TInsuranceProgramSettings YbjkSettings;
extern TInsuranceProgramSettings TljkSettings;

// VoiceShow
extern QString VoiceShowEnabled;  // anything but "N" switches the caller display on

// OTHER
extern QString AllowSeveralCopies;  // SFDXTYX, "Y": a second copy may run
// XZDLBM, DeptOnly, YYID00, MRCKBH and CKTCXG go to Login().LoginDeptFixed, LoginDeptOnly,
// LoginHospitalFilter, DefaultRoomNo and RoomStopOnLeave.
extern QString CommandLineLoginEnabled;  // JHERMJK, "1": a login handed over on the command line is accepted
extern QString CardNoFileFolder;         // YNDKWJML: folder that receives "dk.txt" when a card is read
extern QString PrescriptionPrintHSZT;    // HSZT: handed to the report engine by the prescription print
// CSBB goes to TestBuildFlag (core/Session.h), see ReadLoginIni.

// Puts every global above back to its start value, as before ReadLoginIni (tests).
void ResetLoginIniGlobals();

// Path of "Login.INI" in the program folder. A file that differs only in the case of its
// name (copied from a Windows workstation) is found too.
QString LoginIniPath();
// One key of Login.INI, for the routines that read their key themselves when they run.
QString ReadLoginIniString(const QString& section, const QString& key, const QString& def = {});

// Reads Login.INI into the globals above and Login() (and TestBuildFlag); decides whether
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
