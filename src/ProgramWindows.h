#pragma once

// Every window the program lets its main window open by name, registered folder by folder:
// what the program registers at start, and what the tests of the program as a whole walk.
void RegisterProgramWindows();

// The resets of every folder's state (core/StateResets.h), registered folder by folder at
// the program's start as the tests' environment registers them.
void RegisterProgramStateResets();
