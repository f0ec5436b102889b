// Fake of the laboratory add-in "LIS_LABADD_In.dll": its object logs getloadlabbrow with
// the text; MZYS_FAKE_THROW names an entry ("CreateLisLabAddIn", "getloadlabbrow") that
// throws; MZYS_FAKE_REPLY "null" makes CreateLisLabAddIn give no object.
#include "FakeLibrary.h"
#include "outside/LisLabAddIn.h"

namespace {

class FakeLabAddIn : public ILisLabAddIn {
public:
    ~FakeLabAddIn() override { FakeLine("~clsinidb"); }
    void getloadlabbrow(const char* argument) override
    {
        FakeLine("getloadlabbrow").s(argument);
        fakeMaybeThrow("getloadlabbrow");
    }
};

}  // namespace

extern "C" ILisLabAddIn* CreateLisLabAddIn(void)
{
    FakeLine("CreateLisLabAddIn");
    fakeMaybeThrow("CreateLisLabAddIn");
    if (std::strcmp(fakeReplyText(""), "null") == 0)
        return nullptr;
    return new FakeLabAddIn;
}
MZYS_FAKE_CHECK(CreateLisLabAddIn, CreateLisLabAddIn_Fn);
