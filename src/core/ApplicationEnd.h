#pragma once
#include <functional>

// "The application ends": a check that refuses to go on (the connect step, the version
// checks …) calls EndApplication() and then returns its failure to its caller. The
// program installs a handler that quits; without one (tests) the request is only kept,
// so that the caller and the tests can see it and nothing leaves the process.

// The exit status of a program that a check refused to let go on (a failed connect, a
// wrong version, a refused login), so that scripts and service managers see the failure.
// A user who chooses to leave ends with 0.
inline constexpr int RefusedExitStatus = 1;

void EndApplication(int exitStatus = 0);
bool EndApplicationRequested();
// The highest exit status asked for since the last reset (0 when none).
int EndApplicationExitStatus();
// Forgets an earlier request (tests, a new start of the login).
void ResetEndApplication();
// Installs the handler (an empty one removes it) and returns the one before.
std::function<void()> SetEndApplicationHandler(std::function<void()> handler);
