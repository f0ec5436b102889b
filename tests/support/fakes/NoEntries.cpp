// A loadable library without any of the entries the workstation looks for: copied under a
// real library's name, it makes every lookup of an entry fail.
#include "FakeLibrary.h"

extern "C" int mzys_fake_no_entries(void)
{
    FakeLine("mzys_fake_no_entries");
    return 0;
}
