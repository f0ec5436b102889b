// Fake of HeathPrompt.dll (health-examination prompt): replies MZYS_FAKE_REPLY, "1" by default.
#include "FakeLibrary.h"

// Logs the inputs and the capacity, then copies the reply cut to capacity - 1 bytes plus the zero;
// a throw leaves the caller's buffer untouched.
extern "C" void CheckExistsExamHealth(const char* a, const char* b, const char* promptParams, char* reply,
                                      int capacity)
{
    FakeLine("CheckExistsExamHealth").s(a).s(b).s(promptParams).i(capacity);
    fakeMaybeThrow("CheckExistsExamHealth");
    fakeOut(reply, capacity, fakeReplyText("1"));
}

MZYS_FAKE_CHECK(CheckExistsExamHealth, CheckExistsExamHealth_Fn);
