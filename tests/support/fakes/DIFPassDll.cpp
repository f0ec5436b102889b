// Fake of the PASS drug-review library "DIFPassDll.dll": all thirteen entries exist.
// PassInit answers MZYS_FAKE_REPLY (1 when unset). PassGetState answers the fixture's
// "PassGetState <code>", else MZYS_FAKE_REPLY (1 when unset); PassGetWarn the fixture's
// "PassGetWarn <line>" (0 when it has none). PassDoCommand may block (MZYS_FAKE_BLOCK).
#include "FakeLibrary.h"
#include "outside/DrugReviewAbi.h"

extern "C" {

// Every entry logs its arguments first, so the log shows the order of the calls even when one of
// them throws or blocks. The setters and PassQuit then return a constant 0 and keep nothing: what
// they are given does not affect later answers. PassInit, PassGetState and PassGetWarn take their
// results from the environment or the fixture file, read again on each call, so a test can change
// them while the library stays loaded.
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

int PassGetState(const char* query)
{
    FakeLine("PassGetState").s(query);
    bool found = false;
    // A null query is looked up as the empty text, so its key ends in the space. With the fixture
    // line "PassGetState 5=2", the query "5" gives 2.
    const std::string v = fakeFixture(std::string("PassGetState ") + (query ? query : ""), found);
    // A fixture line wins over MZYS_FAKE_REPLY even when its value is empty, which atoi turns into
    // 0.
    return found ? std::atoi(v.c_str()) : fakeReplyInt(1);
}
MZYS_FAKE_CHECK(PassGetState, PassGetState_Fn);

int PassDoCommand(int command)
{
    FakeLine("PassDoCommand").i(command);
    fakeMaybeThrow("PassDoCommand");
    // The call is in the log before the wait begins, so a test can see there that the command has
    // arrived and then create the release file. An entry that is also named by MZYS_FAKE_THROW
    // throws without waiting.
    fakeMaybeBlock("PassDoCommand");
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

int PassSetRecipeInfo(const char* line, const char* drug, const char* name, const char* dose, const char* unit,
                      const char* frequency, const char* start, const char* end, const char* usage,
                      const char* group, const char* flag, const char* doctor)
{
    FakeLine("PassSetRecipeInfo").s(line).s(drug).s(name).s(dose).s(unit).s(frequency).s(start).s(end).s(usage)
        .s(group).s(flag).s(doctor);
    return 0;
}
MZYS_FAKE_CHECK(PassSetRecipeInfo, PassSetRecipeInfo_Fn);

int PassSetQueryDrug(const char* drug, const char* name, const char* unit, const char* usage)
{
    FakeLine("PassSetQueryDrug").s(drug).s(name).s(unit).s(usage);
    return 0;
}
MZYS_FAKE_CHECK(PassSetQueryDrug, PassSetQueryDrug_Fn);

int PassGetWarn(const char* line)
{
    FakeLine("PassGetWarn").s(line);
    fakeMaybeThrow("PassGetWarn");
    bool found = false;
    const std::string v = fakeFixture(std::string("PassGetWarn ") + (line ? line : ""), found);
    // MZYS_FAKE_REPLY is not consulted here, so a reply set for PassInit does not turn into a
    // warning on every line.
    return found ? std::atoi(v.c_str()) : 0;
}
MZYS_FAKE_CHECK(PassGetWarn, PassGetWarn_Fn);

int PassSetFloatWinPos(int left, int top, int right, int bottom)
{
    FakeLine("PassSetFloatWinPos").i(left).i(top).i(right).i(bottom);
    return 0;
}
MZYS_FAKE_CHECK(PassSetFloatWinPos, PassSetFloatWinPos_Fn);

// Entries taken at the start but never called.
int PassSetAllergenInfo(void)
{
    FakeLine("PassSetAllergenInfo");
    return 0;
}
int PassSetMedCond(void)
{
    FakeLine("PassSetMedCond");
    return 0;
}
int PassSetWarnDrug(void)
{
    FakeLine("PassSetWarnDrug");
    return 0;
}

}  // extern "C"
