// Fake of the TYT review component "Midlayer.dll". Its review reads the request file (the
// log line names it and its first bytes) and writes, to the answer file it is given, the
// fixture's "checkDrugSecurityWS" (else MZYS_FAKE_REPLY; nothing when both are unset); it
// may block (MZYS_FAKE_BLOCK). The window entries only log their call.
#include "FakeLibrary.h"
#include "outside/DrugReviewAbi.h"

#include <string>

extern "C" int checkDrugSecurityWS(const char* requestFile, const char* mode, const char* answerFile)
{
    std::string request;
    if (FILE* f = std::fopen(requestFile, "rb")) {
        char buf[4096];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            request.append(buf, n);
        std::fclose(f);
    }
    FakeLine("checkDrugSecurityWS").s(mode).i(static_cast<long long>(request.size()));
    fakeMaybeThrow("checkDrugSecurityWS");
    fakeMaybeBlock("checkDrugSecurityWS");
    bool found = false;
    std::string answer = fakeFixture("checkDrugSecurityWS", found);
    if (!found) {
        const char* r = std::getenv("MZYS_FAKE_REPLY");
        if (!r)
            return 0;
        answer = r;
    }
    if (FILE* f = std::fopen(answerFile, "wb")) {
        std::fwrite(answer.data(), 1, answer.size(), f);
        std::fclose(f);
    }
    return 0;
}
MZYS_FAKE_CHECK(checkDrugSecurityWS, checkDrugSecurityWS_Fn);

extern "C" int getDrugAlert(const char* lineKey)
{
    FakeLine("getDrugAlert").s(lineKey);
    return 0;
}
MZYS_FAKE_CHECK(getDrugAlert, getDrugAlert_Fn);

extern "C" int getDrugAlertDetail(void)
{
    FakeLine("getDrugAlertDetail");
    return 0;
}
MZYS_FAKE_CHECK(getDrugAlertDetail, getDrugAlertDetail_Fn);

extern "C" int getPrescription(const char* diseaseCode)
{
    FakeLine("getPrescription").s(diseaseCode);
    return 0;
}
MZYS_FAKE_CHECK(getPrescription, getPrescription_Fn);

extern "C" int getDrugExplain(const char* drugCode)
{
    FakeLine("getDrugExplain").s(drugCode);
    return 0;
}
MZYS_FAKE_CHECK(getDrugExplain, getDrugExplain_Fn);

extern "C" int sysConfig(void)
{
    FakeLine("sysConfig");
    return 0;
}
MZYS_FAKE_CHECK(sysConfig, sysConfig_Fn);

extern "C" int accessIFMI(const char* topic)
{
    FakeLine("accessIFMI").s(topic);
    return 0;
}
MZYS_FAKE_CHECK(accessIFMI, accessIFMI_Fn);

extern "C" int getPdssPrescription(void)
{
    FakeLine("getPdssPrescription");
    return 0;
}
MZYS_FAKE_CHECK(getPdssPrescription, getPdssPrescription_Fn);
