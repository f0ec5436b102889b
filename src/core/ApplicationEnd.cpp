#include "core/ApplicationEnd.h"

namespace {
bool g_requested = false;
std::function<void()> g_handler;
}  // namespace

void EndApplication()
{
    g_requested = true;
    if (g_handler)
        g_handler();
}

bool EndApplicationRequested()
{
    return g_requested;
}

void ResetEndApplication()
{
    g_requested = false;
}

std::function<void()> SetEndApplicationHandler(std::function<void()> handler)
{
    std::swap(g_handler, handler);
    return handler;
}
