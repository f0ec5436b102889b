#include "common/EncounterPageSets.h"

#include <algorithm>
#include <vector>

namespace {

struct PageSetEntry {
    QString name;
    int place = 0;
    EncounterPageSet set;
};

std::vector<PageSetEntry>& PageSetRegistry()
{
    static std::vector<PageSetEntry> entries;
    return entries;
}

}  // namespace

void RegisterEncounterPageSet(const QString& name, int place, EncounterPageSet set)
{
    auto& entries = PageSetRegistry();
    std::erase_if(entries, [&](const PageSetEntry& e) { return e.name == name; });
    // After every set of a lower or equal place: sets of one place keep their order.
    const auto at = std::upper_bound(entries.begin(), entries.end(), place,
                                     [](int p, const PageSetEntry& e) { return p < e.place; });
    entries.insert(at, PageSetEntry{name, place, std::move(set)});
}

void UnregisterEncounterPageSet(const QString& name)
{
    std::erase_if(PageSetRegistry(), [&](const PageSetEntry& e) { return e.name == name; });
}

std::vector<EncounterPageSet> EncounterPageSetsInOrder()
{
    std::vector<EncounterPageSet> sets;
    for (const PageSetEntry& e : PageSetRegistry())
        sets.push_back(e.set);
    return sets;
}

void AddEncounterPageSets(IEncounterPageHost& host)
{
    // A copy: a set may register another while it runs.
    const std::vector<PageSetEntry> entries = PageSetRegistry();
    for (const PageSetEntry& e : entries)
        e.set(host);
}
