// Fake of LIS_PSIO.dll (laboratory system: request entry). The connection answers
// MZYS_FAKE_REPLY (1 when unset).
#include "FakeLibrary.h"

extern "C" {

int clsInOut_DataBase(void)
{
    FakeLine("clsInOut_DataBase");
    fakeMaybeThrow("clsInOut_DataBase");
    return fakeReplyInt(1);
}

}  // extern "C"

MZYS_FAKE_CHECK(clsInOut_DataBase, clsInOut_DataBase_Fn);
