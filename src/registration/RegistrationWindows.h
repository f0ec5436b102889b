#pragma once

// Registers the windows of the registration folder in the window registry under the
// class names the main window's commands and the encounter window use: the consulting
// room dialogs TFrmCKSZ, TFrmCKZTSZ and TfrmYs_Xgdrxhs, the waiting-queue windows
// TfrmYs_Brhzcl and TfrmYs_Brhzcl_NEW, the message window TfrmYs_Xxclq and the
// encounter's age window TfrmYs_BRNLXG.
void RegisterRegistrationWindows();
