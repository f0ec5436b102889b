// Fake of publicdll.dll (common modules).
#include "FakeLibrary.h"

// Logs the ten arguments in parameter order, the connection through conn and both window ids as
// integers, then may throw. There is no result, so no reply is looked up.
extern "C" void dll_public(const char* module, const char* empName, const char* cardNo, int empNo,
                           const char* hospitalName, const char* deptName, int deptNo,
                           const MzysConnection* connection, MzysWindowId application, MzysWindowId screen)
{
    FakeLine("dll_public").s(module).s(empName).s(cardNo).i(empNo).s(hospitalName).s(deptName).i(deptNo).conn(connection).i(application).i(screen);
    fakeMaybeThrow("dll_public");
}

MZYS_FAKE_CHECK(dll_public, dll_public_Fn);
