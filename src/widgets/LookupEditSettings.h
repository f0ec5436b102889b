#pragma once

class QWidget;
class TInputEditBDE;

// The employee's lookup settings (WsParams.YS_XSYPSC, FZSRF0, IPTDRT, RTNRUM,
// YS_INPUTBMDIRECT) applied to lookup edits; the root window class of the core reaches
// them through the configurator that InstallLookupEditSettings installs.

// Sets one edit. YS_XSYPSC and YS_INPUTBMDIRECT "Y" switch DisplayMemo and EnterBh on;
// another value leaves what the window set. A RTNRUM that is no integer throws std::invalid_argument after the
// memo, field and match settings are made, leaving the rest of this edit alone.
void ApplyInputEditSetting(TInputEditBDE& edit);
// Every lookup edit of the window (not those of other windows inside it), from the last
// placed to the first; an edit that fails is skipped and the walk goes on.
void ApplyInputEditSettingsTo(QWidget* window);
// Installs ApplyInputEditSettingsTo as the root window's activation step.
void InstallLookupEditSettings();
