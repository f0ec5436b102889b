#pragma once

class IEncounterPageHost;

// The western/patent, herbal and narcotic prescription sheets into an encounter window
// being composed; the western sheet's orders pass the window's order gate and its save
// key runs the window's save.
void AddPrescriptionPages(IEncounterPageHost& host);
// Registers those sheets as the encounter window's page set "prescription" (place 20).
void RegisterPrescriptionPageSet();
