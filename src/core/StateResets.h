#pragma once
#include <functional>

// The program-wide state of the folders above common/ (the program's own globals and
// installed hooks) back to its start value, for tests: each folder registers the reset of
// its state from the source that defines it, so every program that links that state also
// resets it, and tests/support's TestEnvironment runs them all in one place. The program
// itself never needs them: its state lives as long as it does.

// Adds a reset; true, so that a source can register from the initializer of a constant.
bool RegisterStateReset(std::function<void()> reset);
// Runs every registered reset, in the order registered.
void ResetRegisteredState();
