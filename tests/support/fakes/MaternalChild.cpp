// Fake of MaternalChild.dll (maternal and child health).
#include "FakeLibrary.h"

// Logs the seven arguments in parameter order, then may throw. A normal return is the fixed number
// 1, because this entry does not consult fakeReplyInt.
extern "C" int CallMaternalIntF(double patientId, int64_t zero1, int64_t zero2, double empNo,
                                const MzysConnection* connection, MzysWindowId application, const char* systemCode)
{
    FakeLine("CallMaternalIntF").d(patientId).i(zero1).i(zero2).d(empNo).conn(connection).i(application)
        .s(systemCode);
    fakeMaybeThrow("CallMaternalIntF");
    return 1;
}
MZYS_FAKE_CHECK(CallMaternalIntF, CallMaternalIntF_Fn);
