// Fake of QueryResult.dll (laboratory result query).
#include "FakeLibrary.h"

// Logs the window id, the connection, the eleven strings and the flag in parameter order, and only
// then may throw. Without a throw the caller gets what fakeReplyInt makes of the 1 it is handed.
extern "C" int QueryJgFromLis(MzysWindowId application, const MzysConnection* connection, const char* s1,
                              const char* s2, const char* s3, const char* s4, const char* s5, const char* s6,
                              const char* s7, const char* s8, const char* s9, const char* s10, const char* s11,
                              int flag)
{
    FakeLine("QueryJgFromLis").i(application).conn(connection).s(s1).s(s2).s(s3).s(s4).s(s5).s(s6).s(s7).s(s8).s(s9).s(s10).s(s11).i(flag);
    fakeMaybeThrow("QueryJgFromLis");
    return fakeReplyInt(1);
}

MZYS_FAKE_CHECK(QueryJgFromLis, QueryJgFromLis_Fn);
