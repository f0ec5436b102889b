#pragma once
// Shared helpers of the fake outside libraries (one shared object per file of this folder,
// built to build/fakes/fake_<name>.so; a test copies it into its program folder under the
// real library name).
//
// What a fake does is steered and recorded through the environment of the test process:
// - MZYS_FAKE_LOG: every call appends one line "<entry>|<argument>|…|#<n>" to this file,
//   where n counts the calls since this copy of the library was loaded: a library that is
//   unloaded after each call always logs #1.
// - MZYS_FAKE_REPLY: the result (a number) or the reply text of the entries that take one.
// - MZYS_FAKE_THROW: an entry whose name equals it (or every entry for "*") throws a C++
//   exception after logging.
// - MZYS_FAKE_FIXTURE: a file of answers, one "key=value" per line; a fake that answers
//   from it looks its key up (fakeFixture) before MZYS_FAKE_REPLY.
// - MZYS_FAKE_BLOCK: an entry whose name equals it does not return until the file
//   MZYS_FAKE_LOG + ".release" exists (at most a minute): a service that does not answer.
// Everything here has internal linkage, so that a fake exports only its entries and can be
// unloaded.
#include "outside/OutsideLibraryAbi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>

// Checks at compile time that a fake's entry has the type the workstation calls it by.
#define MZYS_FAKE_CHECK(ENTRY, TYPE) \
    static_assert(std::is_same_v<decltype(&ENTRY), TYPE>, #ENTRY " does not match " #TYPE)

namespace {

int g_callsSinceLoad = 0;

class FakeLine {
public:
    explicit FakeLine(const char* entry)
    {
        ++g_callsSinceLoad;
        add("%s", entry);
    }
    FakeLine& s(const char* text) { return add("|%s", text ? text : "<null>"); }
    FakeLine& i(long long v) { return add("|%lld", v); }
    FakeLine& d(double v) { return add("|%.15g", v); }
    FakeLine& conn(const MzysConnection* c)
    {
        if (!c)
            return add("|<no connection>");
        return add("|%s/%s/%s", c->service, c->database, c->user);
    }
    ~FakeLine()
    {
        add("|#%d", g_callsSinceLoad);
        const char* path = std::getenv("MZYS_FAKE_LOG");
        if (!path || !*path)
            return;
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", m_buf);
            std::fclose(f);
        }
    }

private:
    template <class... A>
    FakeLine& add(const char* fmt, A... args)
    {
        if (m_len < sizeof m_buf) {
            const int n = std::snprintf(m_buf + m_len, sizeof m_buf - m_len, fmt, args...);
            if (n > 0)
                m_len += size_t(n);
        }
        return *this;
    }
    char m_buf[65536] = {};
    size_t m_len = 0;
};

[[maybe_unused]] const char* fakeReplyText(const char* fallback)
{
    const char* r = std::getenv("MZYS_FAKE_REPLY");
    return r ? r : fallback;
}

[[maybe_unused]] int fakeReplyInt(int fallback)
{
    const char* r = std::getenv("MZYS_FAKE_REPLY");
    return r && *r ? std::atoi(r) : fallback;
}

[[maybe_unused]] void fakeMaybeThrow(const char* entry)
{
    const char* t = std::getenv("MZYS_FAKE_THROW");
    if (t && (std::strcmp(t, "*") == 0 || std::strcmp(t, entry) == 0)) {
        char msg[256];
        std::snprintf(msg, sizeof msg, "fake %s failed", entry);
        throw std::runtime_error(msg);
    }
}

// Copies a text into an output buffer of the given capacity (zero included).
[[maybe_unused]] void fakeOut(char* buf, int capacity, const char* text)
{
    if (!buf || capacity <= 0)
        return;
    std::snprintf(buf, size_t(capacity), "%s", text);
}

// The value of key in the fixture file (MZYS_FAKE_FIXTURE); found false when it has none.
[[maybe_unused]] std::string fakeFixture(const std::string& key, bool& found)
{
    found = false;
    const char* path = std::getenv("MZYS_FAKE_FIXTURE");
    if (!path || !*path)
        return {};
    FILE* f = std::fopen(path, "r");
    if (!f)
        return {};
    std::string value;
    char line[65536];
    while (std::fgets(line, sizeof line, f)) {
        std::string l(line);
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
            l.pop_back();
        if (l.size() > key.size() && l.compare(0, key.size(), key) == 0 && l[key.size()] == '=') {
            value = l.substr(key.size() + 1);
            found = true;
            break;
        }
    }
    std::fclose(f);
    return value;
}

// Waits while the entry is the one MZYS_FAKE_BLOCK names and its release file is missing.
[[maybe_unused]] void fakeMaybeBlock(const char* entry)
{
    const char* b = std::getenv("MZYS_FAKE_BLOCK");
    const char* log = std::getenv("MZYS_FAKE_LOG");
    if (!b || std::strcmp(b, entry) != 0 || !log)
        return;
    const std::string release = std::string(log) + ".release";
    for (int i = 0; i < 6000; ++i) {
        if (FILE* f = std::fopen(release.c_str(), "r")) {
            std::fclose(f);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace
