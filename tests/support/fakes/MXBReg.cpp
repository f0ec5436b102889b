// Fake of MXBReg.dll (chronic-disease registration).
#include "FakeLibrary.h"

// The log entry comes before the possible throw. On a normal return the number comes from
// fakeReplyInt, which is handed 1.
extern "C" int MXB_Reg(MzysWindowId application, const MzysConnection* connection, const char* text,
                       const char* empty)
{
    FakeLine("MXB_Reg").i(application).conn(connection).s(text).s(empty);
    fakeMaybeThrow("MXB_Reg");
    return fakeReplyInt(1);
}

MZYS_FAKE_CHECK(MXB_Reg, MXB_Reg_Fn);
