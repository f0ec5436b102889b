// Fake of LIS_PSIO.dll (laboratory system: request entry and result search). The
// connection answers MZYS_FAKE_REPLY (1 when unset). The request-entry object keeps its
// records in memory while the library stays loaded: AddLab creates the record of the
// fields Recipeid and Id, FindRecord finds it, TryToInPut and DelRTest change its tests.
// MZYS_FAKE_FIXTURE can make an operation fail: "<entry>=0" (every call) or
// "<entry>@<test>=0" (TryToInPut, DelRTest of that test); "Setbilled=<text>" is the charge
// mark's reply ("收费成功！" otherwise); "Tests" logs the current record's tests after Save;
// "Record@<Recipeid>=0" refuses the record of one group (FindRecord and AddLab fail for
// it): a laboratory that refuses one request and takes the others. Every call is a line
// of the log, so the log counts what the laboratory was told (a Save line per message
// that ended with the laboratory's save).
// MZYS_FAKE_LAB_STORE: a folder where the records live instead of memory, one file a
// record ("<Recipeid>_<Id>", a test a line): a laboratory that keeps its records from one
// loaded copy, and one process, to the next, so that a request told again after a
// workstation died at the laboratory's answer finds its record and adds nothing twice.
#include "FakeLibrary.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

std::map<std::string, std::string> g_fields;
std::map<std::pair<std::string, std::string>, std::set<std::string>> g_records;
std::pair<std::string, std::string> g_current;
bool g_hasCurrent = false;

int fakeAnswer(const std::string& entry, int fallback)
{
    bool found = false;
    const std::string v = fakeFixture(entry, found);
    return found ? std::atoi(v.c_str()) : fallback;
}

std::pair<std::string, std::string> fieldsKey()
{
    return {g_fields["Recipeid"], g_fields["Id"]};
}

// The file of a record in the store, empty without a store.
std::string storeFile(const std::pair<std::string, std::string>& key)
{
    const char* dir = std::getenv("MZYS_FAKE_LAB_STORE");
    if (!dir || !*dir)
        return {};
    return std::string(dir) + "/" + key.first + "_" + key.second;
}

// The store's record into memory (false when the store has none); memory's back to it.
bool loadRecord(const std::pair<std::string, std::string>& key)
{
    const std::string path = storeFile(key);
    if (path.empty())
        return g_records.count(key) > 0;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        g_records.erase(key);
        return false;
    }
    std::set<std::string> tests;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        std::string t(line);
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
            t.pop_back();
        if (!t.empty())
            tests.insert(t);
    }
    std::fclose(f);
    g_records[key] = tests;
    return true;
}

void storeRecord(const std::pair<std::string, std::string>& key)
{
    const std::string path = storeFile(key);
    if (path.empty())
        return;
    if (!g_records.count(key)) {
        std::remove(path.c_str());
        return;
    }
    const std::string tmp = path + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
        for (const std::string& t : g_records[key])
            std::fprintf(f, "%s\n", t.c_str());
        std::fclose(f);
        std::rename(tmp.c_str(), path.c_str());
    }
}

}  // namespace

extern "C" {

int clsInOut_DataBase(void)
{
    FakeLine("clsInOut_DataBase");
    fakeMaybeThrow("clsInOut_DataBase");
    return fakeReplyInt(1);
}

int clsInOut_InitDLL(void)
{
    FakeLine("InitDLL");
    fakeMaybeThrow("InitDLL");
    return fakeAnswer("InitDLL", 1);
}

int clsInOut_FindRecord(void)
{
    const auto key = fieldsKey();
    FakeLine("FindRecord").s(key.first.c_str()).s(key.second.c_str());
    const int found = loadRecord(key) ? 1 : 0;
    const int r = fakeAnswer("Record@" + key.first, fakeAnswer("FindRecord", found));
    if (r) {
        g_current = key;
        g_hasCurrent = g_records.count(key) > 0;
    }
    return r;
}

int clsInOut_AddLab(void)
{
    const auto key = fieldsKey();
    FakeLine("AddLab").s(key.first.c_str()).s(key.second.c_str());
    const int r = fakeAnswer("Record@" + key.first, fakeAnswer("AddLab", 1));
    if (r) {
        g_records[key];
        g_current = key;
        g_hasCurrent = true;
        storeRecord(key);
    }
    return r;
}

int clsInOut_editTest(void)
{
    FakeLine("editTest");
    return fakeAnswer("editTest", 1);
}

int clsInOut_DelRecord(void)
{
    FakeLine("DelRecord").s(g_current.first.c_str()).s(g_current.second.c_str());
    const int r = fakeAnswer("DelRecord", 1);
    if (r && g_hasCurrent) {
        g_records.erase(g_current);
        storeRecord(g_current);
        g_hasCurrent = false;
    }
    return r;
}

int clsInOut_DelRTest(const char* test)
{
    FakeLine("DelRTest").s(test);
    const int r = fakeAnswer(std::string("DelRTest@") + test, fakeAnswer("DelRTest", 1));
    if (r && g_hasCurrent) {
        g_records[g_current].erase(test);
        storeRecord(g_current);
    }
    return r;
}

int clsInOut_TryToInPut(const char* test, const char* item)
{
    FakeLine("TryToInPut").s(test).s(item);
    const int r = fakeAnswer(std::string("TryToInPut@") + test, fakeAnswer("TryToInPut", 1));
    if (r && g_hasCurrent) {
        g_records[g_current].insert(test);
        storeRecord(g_current);
    }
    return r;
}

int clsInOut_Save(void)
{
    {
        FakeLine line("Save");
        if (g_hasCurrent) {
            std::string tests;
            for (const std::string& t : g_records[g_current])
                tests += (tests.empty() ? "" : ",") + t;
            line.s((g_current.first + "/" + g_current.second).c_str()).s(tests.c_str());
        }
    }
    return fakeAnswer("Save", 1);
}

void clsInOut_SetField(const char* field, const char* kind, const char* value)
{
    FakeLine("SetField").s(field).s(kind).s(value);
    g_fields[field ? field : ""] = value ? value : "";
}

void clsPsearch_Setbilled(const char* cardNo, const char* group, const char* test, char* reply, int capacity)
{
    FakeLine("Setbilled").s(cardNo).s(group).s(test);
    bool found = false;
    const std::string r = fakeFixture("Setbilled", found);
    fakeOut(reply, capacity, found ? r.c_str() : "收费成功！");
}

void clsPsearch_ShowSearch(const char* dateFrom, const char* dateTo, const char* user, const char* key,
                           const char* kind, int option, int languageId, int flag1, int flag2)
{
    FakeLine("ShowSearch").s(dateFrom).s(dateTo).s(user).s(key).s(kind).i(option).i(languageId).i(flag1).i(flag2);
}

}  // extern "C"

MZYS_FAKE_CHECK(clsInOut_DataBase, clsInOut_DataBase_Fn);
MZYS_FAKE_CHECK(clsInOut_InitDLL, clsInOut_InitDLL_Fn);
MZYS_FAKE_CHECK(clsInOut_FindRecord, clsInOut_FindRecord_Fn);
MZYS_FAKE_CHECK(clsInOut_AddLab, clsInOut_AddLab_Fn);
MZYS_FAKE_CHECK(clsInOut_editTest, clsInOut_editTest_Fn);
MZYS_FAKE_CHECK(clsInOut_DelRecord, clsInOut_DelRecord_Fn);
MZYS_FAKE_CHECK(clsInOut_DelRTest, clsInOut_DelRTest_Fn);
MZYS_FAKE_CHECK(clsInOut_TryToInPut, clsInOut_TryToInPut_Fn);
MZYS_FAKE_CHECK(clsInOut_Save, clsInOut_Save_Fn);
MZYS_FAKE_CHECK(clsInOut_SetField, clsInOut_SetField_Fn);
MZYS_FAKE_CHECK(clsPsearch_Setbilled, clsPsearch_Setbilled_Fn);
MZYS_FAKE_CHECK(clsPsearch_ShowSearch, clsPsearch_ShowSearch_Fn);
