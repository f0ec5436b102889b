/*
 * Keeps reset functions in one list, filled by RegisterStateReset and run by ResetRegisteredState.
 */
#include "core/StateResets.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<void (*)()>& registeredResets()
{
    // Built at first use, so it exists however early a registration comes.
    static std::vector<void (*)()> resets;
    return resets;
}

}  // namespace

void RegisterStateReset(void (*reset)())
{
    auto& resets = registeredResets();
    if (std::find(resets.begin(), resets.end(), reset) == resets.end())
        resets.push_back(reset);
}

void ResetRegisteredState()
{
    for (const auto reset : registeredResets())
        reset();
}
