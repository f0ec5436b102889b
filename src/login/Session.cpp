#include "login/Session.h"

TProgramSettings& Program()
{
    static TProgramSettings settings;
    return settings;
}

void ResetSessionGlobals()
{
    static_cast<TStartupSettings&>(Program()) = TStartupSettings{};
    Login() = SessionContext{};
}
