#pragma once

// The program-wide state of the folders above common/ (the program's own globals and
// installed hooks) back to its start value, for tests. Each such folder has one function,
// Register<Folder>StateResets, that registers the resets of its state; the program calls
// them at its start (main.cpp) and the test environment before the first test
// (tests/support), which then runs them all between tests. The program itself never runs
// them: its state lives as long as it does.

// Adds a reset; one already registered is not added again, so a folder registered twice
// is reset once.
void RegisterStateReset(void (*reset)());
// Runs every registered reset, in the order registered.
void ResetRegisteredState();
