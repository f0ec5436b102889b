// Fake of Chronicdisease.dll (chronic-disease interface).
#include "FakeLibrary.h"

extern "C" {

// Each entry logs its arguments and then throws if MZYS_FAKE_THROW selects it; only CheckMXB goes
// on to give an answer.
int CheckMXB(double x, int a, int b, const MzysConnection* connection, MzysWindowId application)
{
    // The temporary writes its line when it is destroyed at the semicolon, so a call that throws
    // next is already logged.
    FakeLine("CheckMXB").d(x).i(a).i(b).conn(connection).i(application);
    fakeMaybeThrow("CheckMXB");
    return fakeReplyInt(1);
}

void SendMXB(double x, int a, int b, const MzysConnection* connection, MzysWindowId application)
{
    FakeLine("SendMXB").d(x).i(a).i(b).conn(connection).i(application);
    fakeMaybeThrow("SendMXB");
}

void MBBRXXCX(const MzysConnection* connection, MzysWindowId application, int a, int b, int c)
{
    FakeLine("MBBRXXCX").conn(connection).i(application).i(a).i(b).i(c);
    fakeMaybeThrow("MBBRXXCX");
}

}  // extern "C"

MZYS_FAKE_CHECK(CheckMXB, CheckMXB_Fn);
MZYS_FAKE_CHECK(SendMXB, SendMXB_Fn);
MZYS_FAKE_CHECK(MBBRXXCX, MBBRXXCX_Fn);
