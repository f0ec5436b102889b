/*
 * Chooses one of six database views from the cover, the page and the scope, and passes the cover's
 * key along for filtering its rows.
 */
#include "prescription/DrugLists.h"
#include "common/EncounterState.h"

DrugList DrugListFor(PageTag tag, const PatientCover& cover, DrugListScope scope)
{
    DrugList list;
    list.insured = cover.TakesInsuredLists();
    list.key = cover.ListKey();
    // Tested first, so the scope is ignored on the narcotic page.
    if (tag == PageTag::Narcotic)
        list.view = list.insured ? QStringLiteral("VW_YS_YBDMYPSR") : QStringLiteral("VW_YS_DMYPSR");
    else if (scope == DrugListScope::Common)
        list.view = list.insured ? QStringLiteral("VW_YS_YBKSYSCYY") : QStringLiteral("VW_YS_KSYSCYY");
    else
        list.view = list.insured ? QStringLiteral("VW_YS_YBFDMYPSR") : QStringLiteral("VW_YS_FDMYPSR");
    return list;
}
