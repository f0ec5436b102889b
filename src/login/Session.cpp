/*
 * Creates the settings on first use; the reset spares the Login.INI values and ProgramLoginFacts.
 */
#include "login/Session.h"

ProgramSettings& Program()
{
    static ProgramSettings settings;
    return settings;
}

void ResetSessionGlobals()
{
    static_cast<StartupSettings&>(Program()) = StartupSettings{};
    Login() = SessionContext{};
}
