// Fake of Jwggwsjk5.dll (public-health registrations): the seven entries.
#include "FakeLibrary.h"

// One macro produces a complete exported function that logs its six arguments and may throw,
// followed by the compile-time check of its type. The stringized name serves as both the log entry
// and the name compared with MZYS_FAKE_THROW, so the two cannot drift apart.
#define FAKE_JW_ENTRY(NAME)                                                                                   \
    extern "C" void NAME(const MzysConnection* connection, const char* patientId, const char* registrationNo, \
                         MzysWindowId application, const char* empNo, const char* deptNo)                    \
    {                                                                                                         \
        FakeLine(#NAME).conn(connection).s(patientId).s(registrationNo).i(application).s(empNo).s(deptNo);   \
        fakeMaybeThrow(#NAME);                                                                                \
    }                                                                                                         \
    MZYS_FAKE_CHECK(NAME, JwRegister_Fn);

// The expansion already ends in a semicolon, so these lines have none.
FAKE_JW_ENTRY(GXYDJ)
FAKE_JW_ENTRY(TNBDJ)
FAKE_JW_ENTRY(NXGDJ)
FAKE_JW_ENTRY(GXBDJ)
FAKE_JW_ENTRY(EXZLDJ)
FAKE_JW_ENTRY(MZFBDJ)
FAKE_JW_ENTRY(ZXJSJBDJ)
