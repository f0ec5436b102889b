/*
 * Supplies ticks from a QTimer or by hand, and lets an installed factory decide which source
 * NewTickSource makes. The factory is one setting shared by the whole program; changing it affects
 * later calls, not sources already made.
 */
#include "core/TickSource.h"

namespace {
TickSourceFactory& factory()
{
    static TickSourceFactory f;
    return f;
}
}  // namespace

TimerTickSource::TimerTickSource(QObject* parent) : TickSource(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &TickSource::tick);
}

void TimerTickSource::start(int intervalMs)
{
    m_timer.start(intervalMs);
}
void TimerTickSource::stop()
{
    m_timer.stop();
}
bool TimerTickSource::isActive() const
{
    return m_timer.isActive();
}
int TimerTickSource::interval() const
{
    return m_timer.interval();
}

void ManualTickSource::start(int intervalMs)
{
    m_interval = intervalMs;
    m_active = true;
}

void ManualTickSource::stop()
{
    m_active = false;
}

bool ManualTickSource::fire()
{
    if (!m_active)
        return false;
    emit tick();
    return true;
}

TickSource* NewTickSource(QObject* parent)
{
    // A factory that answers null falls through to the QTimer source.
    if (factory())
        if (TickSource* s = factory()(parent))
            return s;
    return new TimerTickSource(parent);
}

TickSourceFactory SetTickSourceFactory(TickSourceFactory f)
{
    // Moved out before the new one goes in, so the caller can put it back later.
    TickSourceFactory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}
