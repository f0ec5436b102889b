/*
 * Creates the western/patent, herbal and narcotic sheets, hands them to the window being composed,
 * and registers that routine as a named page set.
 */
#include "prescription/PrescriptionPageSet.h"
#include "common/EncounterPageSets.h"
#include "common/EncounterState.h"
#include "prescription/HerbalPage.h"
#include "prescription/WesternPage.h"

void AddPrescriptionPages(IEncounterPageHost& host)
{
    // Each sheet is its own page and goes with the window.
    auto* western = new WesternPrescriptionPage();
    // Both callbacks hold the host by reference, so it must still exist whenever the western sheet
    // calls them.
    western->OrderGate = [&host](const QString& origin) { host.CheckNewOrderAllowed(origin); };
    western->SaveCommand = [&host] { host.RunSaveCommand(); };
    host.AddPage(western, western);
    auto* herbal = new HerbalPrescriptionPage();
    host.AddPage(herbal, herbal);
    // The western class serves here too; the tag makes it the narcotic sheet.
    auto* narcotic = new WesternPrescriptionPage(nullptr, PageTag::Narcotic);
    host.AddPage(narcotic, narcotic);
}

void RegisterPrescriptionPageSet()
{
    RegisterEncounterPageSet(QStringLiteral("prescription"), 20, AddPrescriptionPages);
}
