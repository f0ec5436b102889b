#pragma once

class QMdiArea;
class QWidget;

// Registers the windows of this folder that the main window opens by name:
// "TFrmZSKYCXKQH" (database switch) and "TfrmSetSkin" (skin chooser). The same windows
// are shown by ShowDatabaseSwitch (core_ui/DatabaseSwitch.h) and ShowSkinChooser
// (core_ui/TfrmSetSkin.h).
void RegisterCoreUiWindows();

// The menu item "集成报表": the report centre "FrmBB_FORM", one window, brought to the
// front when it is open; while its class is not registered the unknown-name message.
QWidget* ShowIntegratedReports(QMdiArea* area);
