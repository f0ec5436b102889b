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
// Everything here has internal linkage, so that a fake exports only its entries and can be
// unloaded.
#include "outside/OutsideLibraryAbi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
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
    char m_buf[8192] = {};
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

}  // namespace
