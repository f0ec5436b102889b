#include "core/StateResets.h"

#include <vector>

namespace {

std::vector<std::function<void()>>& registeredResets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}

}  // namespace

bool RegisterStateReset(std::function<void()> reset)
{
    registeredResets().push_back(std::move(reset));
    return true;
}

void ResetRegisteredState()
{
    for (const auto& reset : registeredResets())
        reset();
}
