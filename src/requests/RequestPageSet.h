#pragma once

class IEncounterPageHost;

// The request pages into an encounter window being composed: the other items, the exam
// and lab pages and their catalogue pages. They share the window's special-disease
// choice, ask its order gate for their own kind, refresh its balance after an execution
// and press its save button for the lines they write in place.
void AddRequestPages(IEncounterPageHost& host);
// Registers those pages as the encounter window's page set "requests" (place 30).
void RegisterRequestPageSet();
