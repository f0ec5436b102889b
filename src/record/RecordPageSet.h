#pragma once

class IEncounterPageHost;
class DiagnosisLists;
class RecordPage;

// What the record sheet needs of the encounter window beyond IEncounterPageHost: the
// window's diagnosis lists (its document commands use them too) and its part of the
// record page (the patient panel it holds, the windows it opens for the page). A window
// without this role gets no record sheet.
class IRecordSheetHost {
public:
    virtual ~IRecordSheetHost() = default;
    virtual DiagnosisLists& RecordDiagnosisLists() = 0;
    // Hands the new page the window's part before the page is added.
    virtual void ConnectRecordPage(RecordPage& page) = 0;
};

// The record sheet with the visit's diagnosis grids (tag 0) into an encounter window
// being composed, when the window offers IRecordSheetHost.
void AddRecordSheet(IEncounterPageHost& host);
// Registers the record sheet as the encounter window's page set "record" (place 10).
void RegisterRecordPageSet();
