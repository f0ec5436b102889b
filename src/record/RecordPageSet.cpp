/*
 * Creates the record page for windows offering IRecordSheetHost, connects it before adding it, and
 * registers that step as a page set.
 */
#include "record/RecordPageSet.h"
#include "common/EncounterPageSets.h"
#include "record/RecordPage.h"

void AddRecordSheet(IEncounterPageHost& host)
{
    auto* window = dynamic_cast<IRecordSheetHost*>(&host);
    if (!window)
        return;
    auto* page = new RecordPage(window->RecordDiagnosisLists());
    window->ConnectRecordPage(*page);
    host.AddPage(page, page);
}

void RegisterRecordPageSet()
{
    RegisterEncounterPageSet(QStringLiteral("record"), 10, AddRecordSheet);
}
