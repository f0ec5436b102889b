// Fake of LisRslt<n>.dll (laboratory result viewer).
#include "FakeLibrary.h"

// Puts the window id, the connection and the nine strings on one log line in parameter order
// before fakeMaybeThrow runs, so a call that throws has been logged already.
extern "C" void QueryLisResult(MzysWindowId application, const MzysConnection* connection, const char* s1,
                               const char* s2, const char* s3, const char* s4, const char* s5, const char* s6,
                               const char* s7, const char* s8, const char* s9)
{
    FakeLine("QueryLisResult").i(application).conn(connection).s(s1).s(s2).s(s3).s(s4).s(s5).s(s6).s(s7).s(s8).s(s9);
    fakeMaybeThrow("QueryLisResult");
}

MZYS_FAKE_CHECK(QueryLisResult, QueryLisResult_Fn);
