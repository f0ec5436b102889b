#pragma once
#include "login/ProgramSettings.h"
#include "login/SessionContext.h"

#include <QString>

// The program-wide session values: written at start-up, read by every window. The login
// itself (employee, department, room …) is Login() of core/SessionContext.h.

// The program's identity, folders and start values are Program()'s (login/ProgramSettings.h).

// Built-in versions checked at login and shown in the About window.
inline constexpr const char* ProgramVersion = "05.00.141016.000";
inline constexpr const char* DatabaseVersion = "05.00.141016";

// Puts the start-up part of Program() and the login back to their start values (tests).
void ResetSessionGlobals();
