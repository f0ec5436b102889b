#pragma once
#include "login/SessionLinks.h"

#include <QString>

// The program's settings: what start-up and the login find once and every window then
// reads, whoever is logged in. One object, made when the program starts (ReadLoginIni,
// the start-up paths, the connect step, the login) and handed on as Program(); the
// logged-in user, department and room are the login's (Login(), login/SessionContext.h).
// A test starts from the defaults with Program() = {} or with the reset of one part.

// The database server name: the one default of MAIN SERVERNAME, for every reader of the key
// (start-up, the connect step, the database switch). It names a PostgreSQL connection service.
inline constexpr const char* DefaultServerName = "ebrim-hrp";
// The schema owner of the shared database (MAIN USERNAME).
inline constexpr const char* DefaultSchemaOwner = "qv_Hospital";

// ICK: the card readers. COM, ICKJ and BRKL are held with ";" appended, one entry per
// reader; COMIN is the run-time port state that the card reading changes and never writes back.
struct IckCardSettings {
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

// YBJK and TLJK: the two insurance interface programs and their exchange folders.
struct InsuranceProgramSettings {
    QString DIR;
    QString EXE;
    QString COMIN;  // defaults to the ICK COMIN of the same file
};

// The client settings of "Login.INI" beside the program, read once at start by
// ReadLoginIni (login/LoginIni.h). Keys that shape the login go to Login().
struct LoginIniSettings {
    // MAIN
    QString DBServerName = QString::fromLatin1(DefaultServerName);  // SERVERNAME
    QString DBUserName = QString::fromLatin1(DefaultSchemaOwner);   // USERNAME
    QString ProdDBServerName = QStringLiteral("N");   // ZSKSERVERNAME, "N" when there is no production server
    QString QueryDBServerName = QStringLiteral("N");  // CXKSERVERNAME, "N" when there is no query replica
    // LOCKWAIT: seconds a statement waits for a row another workstation holds before it gives
    // up with a message (default 5; 0 waits without limit).
    int DbLockWaitSeconds = 5;

    IckCardSettings IckSettings;
    InsuranceProgramSettings YbjkSettings;
    InsuranceProgramSettings TljkSettings;

    // VoiceShow: anything but "N" switches the caller display on.
    QString VoiceShowEnabled = QStringLiteral("N");

    // OTHER
    QString AllowSeveralCopies = QStringLiteral("N");       // SFDXTYX, "Y": a second copy may run
    QString CommandLineLoginEnabled = QStringLiteral("0");  // JHERMJK, "1": a command-line login is accepted
    QString CardNoFileFolder;                               // YNDKWJML: folder that receives "dk.txt" for a card
    QString PrescriptionPrintHSZT = QStringLiteral("N");  // HSZT: handed to the report engine by the prescription print
};

// The program's identity, its folders and what the start and the login find out about
// the database and the workstation.
struct StartupSettings {
    QString SystemCode = QStringLiteral("8");               // this program's code in the shared system tables
    QString ReceiptPrinterPort = QStringLiteral("LPT1");    // slip printer port ("LPT1" maps to a device or file)
    QString TemplateDir = QStringLiteral("C:\\Templet\\");  // work folder of request-form templates
    QString EWalletDir;                                     // folder of the electronic-wallet journal files
    // The hospital of the database (SF_SF_GETYYID00), read at the login journal.
    QString DBHospitalID;
    // OTHER CSBB of Login.INI, or what the version check makes of it ("Z").
    QString TestBuildFlag = QStringLiteral("N");
    // The laboratory link answered at the main window's start.
    bool LisConnected = false;
    // The workstation's default printer when the main window first showed.
    QString StartPrinterName;
};

// What the connect step and the login window read from the database about this program
// and its server.
struct ProgramLoginFacts {
    QString RequiredProgramVersion;  // XT_YYXT00.XTBB00 of this program
    QString ProgramDeptKinds;        // XT_YYXT00.BMXZ00: the department kinds that may log in
    QString DBHostName;              // the server texts the About window shows
    QString DBInstanceName;
    bool ReportADOOpen = false;      // the last result of ConnectReportADO (login/ReportConnection.h)
    bool PasswordConfirmed = false;  // the password window's confirmation of this session
    // The login as it is handed to outside modules (CopySessionToPublicVars).
    Tallvar SessionVars;
};

struct ProgramSettings : LoginIniSettings, StartupSettings, ProgramLoginFacts {};

// The program's settings. Start-up fills them; Program() = {} starts again (tests).
ProgramSettings& Program();
