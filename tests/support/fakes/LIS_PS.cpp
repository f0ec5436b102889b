// Fake of LIS_PS.dll (laboratory system: report search). The connection answers
// MZYS_FAKE_REPLY (1 when unset); the report status of a group is "Status@<group>" of
// MZYS_FAKE_FIXTURE (1, no report, when it has none).
#include "FakeLibrary.h"

#include <string>

extern "C" {

int clsPsearch_DataBase(void)
{
    FakeLine("clsPsearch_DataBase");
    fakeMaybeThrow("clsPsearch_DataBase");
    return fakeReplyInt(1);
}

int clsPsearch_ReportStatus(const char* kind, const char* group, int zero)
{
    FakeLine("ReportStatus").s(kind).s(group).i(zero);
    bool found = false;
    const std::string v = fakeFixture(std::string("Status@") + (group ? group : ""), found);
    return found ? std::atoi(v.c_str()) : 1;
}

void clsPsearch_ShowReport(const char* clientCode, const char* group)
{
    FakeLine("ShowReport").s(clientCode).s(group);
}

}  // extern "C"

MZYS_FAKE_CHECK(clsPsearch_DataBase, clsPsearch_DataBase_Fn);
MZYS_FAKE_CHECK(clsPsearch_ReportStatus, clsPsearch_ReportStatus_Fn);
MZYS_FAKE_CHECK(clsPsearch_ShowReport, clsPsearch_ShowReport_Fn);
