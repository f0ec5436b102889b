/*
 * Installs a tick source factory that remembers each source it makes, so fire() can tick them;
 * destruction restores the previous factory.
 */
#include "support/ManualTicks.h"

ManualTicks::ManualTicks()
{
    m_previous = SetTickSourceFactory([this](QObject* parent) -> TickSource* {
        auto* s = new ManualTickSource(parent);
        m_sources.emplace_back(s);
        return s;
    });
}

ManualTicks::~ManualTicks()
{
    SetTickSourceFactory(std::move(m_previous));
}

int ManualTicks::fire()
{
    // A tick may create or free sources; tick those that were there when it began.
    const auto now = sources();
    // A source freed by an earlier tick of this round turns null here and is skipped, not called
    // through a dangling pointer.
    std::vector<QPointer<ManualTickSource>> guarded(now.begin(), now.end());
    int n = 0;
    for (const auto& s : guarded)
        if (s && s->fire())
            ++n;
    return n;
}

std::vector<ManualTickSource*> ManualTicks::sources() const
{
    std::vector<ManualTickSource*> r;
    for (const auto& s : m_sources)
        if (s)
            r.push_back(s.data());
    return r;
}
