#pragma once

// Registers the resets of the app folder's state (core/StateResets.h): the login's, the
// password's, the login window's and the start's.
void RegisterAppStateResets();
