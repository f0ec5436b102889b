#pragma once
#include <functional>

// "The application ends": a check that refuses to go on (the connect step, the version
// checks …) calls EndApplication() and then returns its failure to its caller. The
// program installs a handler that quits; without one (tests) the request is only kept,
// so that the caller and the tests can see it and nothing leaves the process.
void EndApplication();
bool EndApplicationRequested();
// Forgets an earlier request (tests, a new start of the login).
void ResetEndApplication();
// Installs the handler (an empty one removes it) and returns the one before.
std::function<void()> SetEndApplicationHandler(std::function<void()> handler);
