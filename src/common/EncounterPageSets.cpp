#include "common/EncounterPageSets.h"

#include <algorithm>
#include <vector>

namespace {

struct TPageSetEntry {
    QString name;
    int place = 0;
    EncounterPageSet set;
};

std::vector<TPageSetEntry>& PageSetRegistry()
{
    static std::vector<TPageSetEntry> entries;
    return entries;
}

}  // namespace

void RegisterEncounterPageSet(const QString& name, int place, EncounterPageSet set)
{
    auto& entries = PageSetRegistry();
    std::erase_if(entries, [&](const TPageSetEntry& e) { return e.name == name; });
    // After every set of a lower or equal place: sets of one place keep their order.
    const auto at = std::upper_bound(entries.begin(), entries.end(), place,
                                     [](int p, const TPageSetEntry& e) { return p < e.place; });
    entries.insert(at, TPageSetEntry{name, place, std::move(set)});
}

void UnregisterEncounterPageSet(const QString& name)
{
    std::erase_if(PageSetRegistry(), [&](const TPageSetEntry& e) { return e.name == name; });
}

void AddEncounterPageSets(IEncounterPageHost& host)
{
    // A copy: a set may register another while it runs.
    const std::vector<TPageSetEntry> entries = PageSetRegistry();
    for (const TPageSetEntry& e : entries)
        e.set(host);
}
