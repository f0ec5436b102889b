// Fake of LIS_PS.dll (laboratory system: report search). The connection answers
// MZYS_FAKE_REPLY (1 when unset).
#include "FakeLibrary.h"

extern "C" {

int clsPsearch_DataBase(void)
{
    FakeLine("clsPsearch_DataBase");
    fakeMaybeThrow("clsPsearch_DataBase");
    return fakeReplyInt(1);
}

}  // extern "C"

MZYS_FAKE_CHECK(clsPsearch_DataBase, clsPsearch_DataBase_Fn);
