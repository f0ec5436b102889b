// Fake of ICK_DLL.dll (card readers and electronic wallet).
#include "FakeLibrary.h"

extern "C" {

int ICK_DKH(const char* mode, int port, const char* readerModel, const char* cardType, char* cardNo, char* innerNo,
            int capacity)
{
    FakeLine("ICK_DKH").s(mode).i(port).s(readerModel).s(cardType).i(long(std::strlen(cardNo))).s(cardNo).s(innerNo).i(capacity);
    fakeMaybeThrow("ICK_DKH");
    fakeOut(cardNo, capacity, "A1234567890");
    fakeOut(innerNo, capacity, "B0987654321");
    return fakeReplyInt(0);
}

int CK_DKH(const char* mode, const char* cardType, const char* swiped, char* decoded, int capacity)
{
    FakeLine("CK_DKH").s(mode).s(cardType).s(swiped).i(capacity);
    fakeMaybeThrow("CK_DKH");
    char out[512];
    std::snprintf(out, sizeof out, "D:%s", swiped);
    fakeOut(decoded, capacity, out);
    return fakeReplyInt(0);
}

void ICK_ErrorString(char* message, int code, const char* readerModel, const char* cardType, int capacity)
{
    FakeLine("ICK_ErrorString").i(code).s(readerModel).s(cardType).i(capacity);
    fakeMaybeThrow("ICK_ErrorString");
    char out[256];
    std::snprintf(out, sizeof out, "读卡错误%d", code);
    fakeOut(message, capacity, out);
}

int ICK_DLL_BBH(void)
{
    FakeLine("ICK_DLL_BBH");
    fakeMaybeThrow("ICK_DLL_BBH");
    return fakeReplyInt(7);
}

int SBK_YKT_ICGETINFO(const char* hospitalId, int mode, char* cardInfo, int* balance, int capacity)
{
    FakeLine("SBK_YKT_ICGETINFO").s(hospitalId).i(mode).i(*balance).i(capacity);
    fakeMaybeThrow("SBK_YKT_ICGETINFO");
    char out[256];
    std::snprintf(out, sizeof out, "卡信息-%s", hospitalId);
    fakeOut(cardInfo, capacity, out);
    *balance = 12345;
    return fakeReplyInt(0);
}

int SBK_YKT_ICPURCHASE(const char* hospitalId, int amountFen, const char* timeStamp, char* transaction,
                       char* counter, int* balanceAfter, char* unused, char* account, char* idNo, char* cardNo,
                       char* verification, int capacity)
{
    FakeLine("SBK_YKT_ICPURCHASE").s(hospitalId).i(amountFen).s(timeStamp).i(capacity);
    fakeMaybeThrow("SBK_YKT_ICPURCHASE");
    fakeOut(transaction, capacity, "TX-1");
    fakeOut(counter, capacity, "17");
    *balanceAfter = 12345 - amountFen;
    fakeOut(unused, capacity, "U");
    fakeOut(account, capacity, "WALLET-9");
    fakeOut(idNo, capacity, "350102199001011234");
    fakeOut(cardNo, capacity, "CARD-5");
    fakeOut(verification, capacity, "VERIFY-0123456789012345678901234567890123456789");
    return fakeReplyInt(0);
}

}  // extern "C"

MZYS_FAKE_CHECK(ICK_DKH, ICK_DKH_Fn);
MZYS_FAKE_CHECK(CK_DKH, CK_DKH_Fn);
MZYS_FAKE_CHECK(ICK_ErrorString, ICK_ErrorString_Fn);
MZYS_FAKE_CHECK(ICK_DLL_BBH, ICK_DLL_BBH_Fn);
MZYS_FAKE_CHECK(SBK_YKT_ICGETINFO, SBK_YKT_ICGETINFO_Fn);
MZYS_FAKE_CHECK(SBK_YKT_ICPURCHASE, SBK_YKT_ICPURCHASE_Fn);
