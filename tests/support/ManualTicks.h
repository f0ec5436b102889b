#pragma once
#include "core/TickSource.h"
#include <QPointer>
#include <vector>

// While alive, every new tick source of the program is a ManualTickSource that the test
// drives: fire() ticks every running source once, as one second (or interval) passing.
class ManualTicks {
public:
    ManualTicks();
    ~ManualTicks();
    ManualTicks(const ManualTicks&) = delete;
    ManualTicks& operator=(const ManualTicks&) = delete;

    // Ticks every source that is running; returns how many ticked.
    int fire();
    // The sources made so far that still exist.
    std::vector<ManualTickSource*> sources() const;

private:
    std::vector<QPointer<ManualTickSource>> m_sources;
    TickSourceFactory m_previous;
};
