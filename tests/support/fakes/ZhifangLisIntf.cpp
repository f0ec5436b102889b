// Fake of ZhifangLisIntf.dll (laboratory results).
#include "FakeLibrary.h"

// Logs the three strings first, so a call that then throws is still recorded.
extern "C" void QueryJyResult(const char* a, const char* b, const char* c)
{
    FakeLine("QueryJyResult").s(a).s(b).s(c);
    fakeMaybeThrow("QueryJyResult");
}

MZYS_FAKE_CHECK(QueryJyResult, QueryJyResult_Fn);
