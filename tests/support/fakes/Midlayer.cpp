// Fake of the second review interface's component "Midlayer.dll": its review call
// answers MZYS_FAKE_REPLY as the reply text (empty when unset) and 0.
#include "FakeLibrary.h"
#include "outside/DrugReviewAbi.h"

extern "C" int checkDrugSecurityWS(const char* mode, const char* request, char* reply, int capacity)
{
    FakeLine("checkDrugSecurityWS").s(mode).s(request);
    fakeMaybeThrow("checkDrugSecurityWS");
    fakeOut(reply, capacity, fakeReplyText(""));
    return 0;
}
MZYS_FAKE_CHECK(checkDrugSecurityWS, checkDrugSecurityWS_Fn);
