#pragma once

// Registers the windows of this folder that the main window opens by name:
// "TfrmICK_DKJXX" (the card-reader settings, command S_ICK_Select).
void RegisterWidgetsWindows();
