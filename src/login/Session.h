#pragma once
#include "login/SessionContext.h"

#include <QString>

// The program-wide session values: written at start-up, read by every window. The login
// itself (employee, department, room …) is Login() of core/SessionContext.h.

// Program identity and fixed start values.
extern QString SystemCode;          // this program's code in the shared system tables: "8"
extern QString ReceiptPrinterPort;  // slip printer port ("LPT1" maps to a configured device or file)
extern QString TemplateDir;         // work folder of request-form templates ("C:\Templet\" → "Templet/")
extern QString EWalletDir;          // folder of the electronic-wallet journal files

// The hospital of the database (SF_SF_GETYYID00), read at the login journal.
extern QString DBHospitalID;
extern QString TestBuildFlag;

extern bool LisConnected;
extern QString StartPrinterName;

// Built-in versions checked at login and shown in the About window.
inline constexpr const char* ProgramVersion = "05.00.141016.000";
inline constexpr const char* DatabaseVersion = "05.00.141016";

// Puts every session global above and the login back to their start values (tests).
void ResetSessionGlobals();
