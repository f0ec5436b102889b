// Fake of EraseTempFile.dll (scratch-file clean-up); answers MZYS_FAKE_REPLY, 1 by default.
#include "FakeLibrary.h"

extern "C" int DelDirFromFileType(const char* folder, const char* patterns)
{
    FakeLine("DelDirFromFileType").s(folder).s(patterns);
    fakeMaybeThrow("DelDirFromFileType");
    return fakeReplyInt(1);
}

MZYS_FAKE_CHECK(DelDirFromFileType, DelDirFromFileType_Fn);
