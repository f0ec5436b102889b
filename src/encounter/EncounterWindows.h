#pragma once

#include <memory>

class ICardioRegistration;

// Registers the encounter's windows with the window registry: "TfrmYS_CFLR", which the
// main window opens by the name "frmYS_CFLR" from its command and at start. Every window
// made is handed the cardiovascular registration it offers (none: never offered).
void RegisterEncounterWindows(std::shared_ptr<ICardioRegistration> cardio = {});

class TfrmYS_CFLR;
// The western/patent, herbal and narcotic prescription sheets into a new encounter window.
void AddPrescriptionPages(TfrmYS_CFLR& window);
// The record sheet with the visit's diagnosis grids (tag 0) into a new encounter window.
void AddRecordSheet(TfrmYS_CFLR& window);
// The request pages into a new encounter window (the other-items page; the lab and exam
// pages arrive with their own work).
void AddRequestPages(TfrmYS_CFLR& window);
// The summary sheet (tag 7) into a new encounter window.
void AddSummaryPage(TfrmYS_CFLR& window);
