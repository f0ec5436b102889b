/*
 * Keeps one process-wide end request: the flag and status are set before the optional handler
 * runs, so the handler can already read both.
 */
#include "core/ApplicationEnd.h"

namespace {
bool g_requested = false;
int g_exitStatus = 0;
std::function<void()> g_handler;
}  // namespace

void EndApplication(int exitStatus)
{
    g_requested = true;
    // A 0 after a 1 leaves 1, so a later normal quit cannot hide a refusal.
    if (exitStatus > g_exitStatus)
        g_exitStatus = exitStatus;
    if (g_handler)
        g_handler();
}

bool EndApplicationRequested()
{
    return g_requested;
}

int EndApplicationExitStatus()
{
    return g_exitStatus;
}

void ResetEndApplication()
{
    g_requested = false;
    g_exitStatus = 0;
}

std::function<void()> SetEndApplicationHandler(std::function<void()> handler)
{
    std::swap(g_handler, handler);
    return handler;
}
