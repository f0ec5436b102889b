// The globals of app/ that the one test environment puts back after every test of this
// executable, beside those of the folders below.
#include "app/Login.h"
#include "app/Passwords.h"
#include "app/Startup.h"
#include "app/TfrmLogin.h"
#include "support/TestEnvironment.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    TestEnvironment::AddReset([] {
        DBHostName.clear();
        PasswordConfirmed = false;
        DBInstanceName.clear();
        SetStaffCardReader(nullptr);
        SetLoginWindowRunner({});
        SetMessageLoopRunner({});
        SetInstanceGuardName({});
    });
    return true;
}();

}  // namespace
