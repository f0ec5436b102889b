// Fake of dtywzxUI.dll (drug-use review).
#include "FakeLibrary.h"

extern "C" int dtywzxUI(int command, int second, const char* text)
{
    FakeLine("dtywzxUI").i(command).i(second).s(text);
    fakeMaybeThrow("dtywzxUI");
    return fakeReplyInt(0);
}

MZYS_FAKE_CHECK(dtywzxUI, dtywzxUI_Fn);
