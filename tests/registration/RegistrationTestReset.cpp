// The globals of registration/ that the one test environment puts back after every test
// of this executable, beside those of the folders below.
#include "registration/DeskMessages.h"
#include "registration/RegistrationSave.h"
#include "support/TestEnvironment.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    TestEnvironment::AddReset([] {
        ResetDeskRegistration();
        ResetDeskMessages();
    });
    return true;
}();

}  // namespace
