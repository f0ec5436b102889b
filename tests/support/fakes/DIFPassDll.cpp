// Fake of the PASS drug-review library "DIFPassDll.dll": all thirteen entries exist;
// PassInit answers MZYS_FAKE_REPLY (1 when unset).
#include "FakeLibrary.h"
#include "outside/DrugReviewAbi.h"

extern "C" {

int PassInit(const char* user, const char* department, int mode)
{
    FakeLine("PassInit").s(user).s(department).i(mode);
    fakeMaybeThrow("PassInit");
    return fakeReplyInt(1);
}
MZYS_FAKE_CHECK(PassInit, PassInit_Fn);

int PassSetControlParam(int a, int b, int c, int d, int e)
{
    FakeLine("PassSetControlParam").i(a).i(b).i(c).i(d).i(e);
    return 0;
}
MZYS_FAKE_CHECK(PassSetControlParam, PassSetControlParam_Fn);

int PassQuit(void)
{
    FakeLine("PassQuit");
    return 0;
}
MZYS_FAKE_CHECK(PassQuit, PassQuit_Fn);

// PassGetState answers MZYS_FAKE_REPLY as well (1 when unset), so one reply of "0" makes
// the library refuse a patient.
int PassGetState(const char* query)
{
    FakeLine("PassGetState").s(query);
    return fakeReplyInt(1);
}
MZYS_FAKE_CHECK(PassGetState, PassGetState_Fn);

int PassDoCommand(int command)
{
    FakeLine("PassDoCommand").i(command);
    fakeMaybeThrow("PassDoCommand");
    return 0;
}
MZYS_FAKE_CHECK(PassDoCommand, PassDoCommand_Fn);

int PassSetPatientInfo(const char* card, const char* registration, const char* name, const char* sex,
                       const char* birth, const char* weight, const char* height, const char* department,
                       const char* doctor, const char* extra)
{
    FakeLine("PassSetPatientInfo").s(card).s(registration).s(name).s(sex).s(birth).s(weight).s(height)
        .s(department).s(doctor).s(extra);
    return 0;
}
MZYS_FAKE_CHECK(PassSetPatientInfo, PassSetPatientInfo_Fn);

// Entries the prescription pages call; here they only have to be found.
#define MZYS_FAKE_PASS_ENTRY(NAME) \
    int NAME(void)                 \
    {                              \
        FakeLine(#NAME);           \
        return 0;                  \
    }
MZYS_FAKE_PASS_ENTRY(PassSetRecipeInfo)
MZYS_FAKE_PASS_ENTRY(PassSetAllergenInfo)
MZYS_FAKE_PASS_ENTRY(PassSetMedCond)
MZYS_FAKE_PASS_ENTRY(PassSetQueryDrug)
MZYS_FAKE_PASS_ENTRY(PassGetWarn)
MZYS_FAKE_PASS_ENTRY(PassSetFloatWinPos)
MZYS_FAKE_PASS_ENTRY(PassSetWarnDrug)

}  // extern "C"
