#pragma once

#include <memory>

class ICardioRegistration;

// Registers the encounter's windows with the window registry: "TfrmYS_CFLR", which the
// main window opens by the name "frmYS_CFLR" from its command and at start. Every window
// made is handed the cardiovascular registration it offers (none: never offered).
void RegisterEncounterWindows(std::shared_ptr<ICardioRegistration> cardio = {});

// The window's pages come from the page sets registered here too (common/EncounterPageSets.h):
// the record sheet (record/RecordPageSet.h), the prescription sheets
// (prescription/PrescriptionPageSet.h), the request pages (requests/RequestPageSet.h) and
// the window's own summary sheet (encounter/SummaryPage.h).
