// Fake of DLL_JCZLYY.dll (exam appointment).
#include "FakeLibrary.h"

// Logs the call, throws if MZYS_FAKE_THROW selects it, and otherwise answers MZYS_FAKE_REPLY, or 0
// when that is unset or empty.
extern "C" int JCZLYY_BYDLL(MzysWindowId application, const MzysConnection* connection, int empNo,
                            const char* empName, const char* flag, const char* text)
{
    FakeLine("JCZLYY_BYDLL").i(application).conn(connection).i(empNo).s(empName).s(flag).s(text);
    fakeMaybeThrow("JCZLYY_BYDLL");
    return fakeReplyInt(0);
}

MZYS_FAKE_CHECK(JCZLYY_BYDLL, JCZLYY_BYDLL_Fn);
