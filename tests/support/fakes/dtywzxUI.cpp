// Fake of dtywzxUI.dll (the DT drug-use review client). dtywzxUI answers the fixture's
// "dtywzxUI <command>", else MZYS_FAKE_REPLY (0 when unset); dtywzxUIReply replies the
// fixture's "dtywzxUIReply <command>" (empty when it has none). Both may block
// (MZYS_FAKE_BLOCK).
#include "FakeLibrary.h"
#include "outside/DrugReviewAbi.h"

#include <string>

extern "C" int dtywzxUI(int command, int second, const char* text)
{
    FakeLine("dtywzxUI").i(command).i(second).s(text);
    fakeMaybeThrow("dtywzxUI");
    fakeMaybeBlock("dtywzxUI");
    bool found = false;
    const std::string v = fakeFixture("dtywzxUI " + std::to_string(command), found);
    return found ? std::atoi(v.c_str()) : fakeReplyInt(0);
}
MZYS_FAKE_CHECK(dtywzxUI, dtywzxUI_Fn);

extern "C" int dtywzxUIReply(int command, int second, const char* text, char* reply, int capacity)
{
    FakeLine("dtywzxUIReply").i(command).i(second).s(text);
    fakeMaybeThrow("dtywzxUIReply");
    fakeMaybeBlock("dtywzxUIReply");
    bool found = false;
    const std::string v = fakeFixture("dtywzxUIReply " + std::to_string(command), found);
    fakeOut(reply, capacity, v.c_str());
    return 0;
}
MZYS_FAKE_CHECK(dtywzxUIReply, dtywzxUIReply_Fn);
