#pragma once

// Registers the maintenance windows of the record templates, phrases, physical-exam items
// and the special-character palette under the names the main window's commands open.
void RegisterRecordTemplateWindows();
