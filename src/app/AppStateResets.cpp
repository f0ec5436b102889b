/*
 * Hands four reset functions to the shared registry; they are passed as functions, and none is run
 * here.
 */
#include "app/AppStateResets.h"
#include "app/Login.h"
#include "app/Passwords.h"
#include "app/Startup.h"
#include "app/TfrmLogin.h"
#include "core/StateResets.h"

void RegisterAppStateResets()
{
    RegisterStateReset(ResetLoginState);
    RegisterStateReset(ResetPasswordState);
    RegisterStateReset(ResetLoginWindowState);
    RegisterStateReset(ResetStartupState);
}
