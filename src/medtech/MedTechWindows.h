#pragma once

// Registers the executing departments' windows with the window registry under the names
// the main window's commands open them by: "TfrmYJ_XMZX" (the work list and execution)
// "TfrmYJ_XMCX" (the write-off) and "TfrmYJ_xmjj" (the pricing).
void RegisterMedTechWindows();
