#pragma once
#include "common/VisitContext.h"
#include "common/VisitSaveParts.h"
#include "requests/RequestRecords.h"

#include <QStringList>

class OtherItemsPage;

// The request pages' parts of the visit's one save (common/VisitSaveParts.h).

// The visit of a save as the request rules take it: the save's values over the page's.
RequestVisit RequestVisitOf(const SaveVisitValues& save, RequestVisit base);

// The other-items page (step Other): its checks, its rows inside the unit, its follow-ups.
class OtherItemsSavePart : public IVisitSavePart {
public:
    explicit OtherItemsSavePart(OtherItemsPage& page) : m_page(page) {}
    SaveStep Step() const override { return SaveStep::Other; }
    bool TakesPart(const SaveRun& run) const override;
    // The read of the lines' charged requests, to go with the first read of the checks.
    void AskBeforeChecks(SaveRun& run) override;
    bool CheckBeforeSave(SaveRun& run) override;
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun& run) override;
    // The request forms and the own department's execution of the lines saved.
    void AfterVisitShown(SaveRun& run) override;
    // The lines go to the registration's visit (and its number where they had the old one).
    void VisitRegistered(SaveRun& run, const SaveVisitValues& before) override;

private:
    OtherItemsPage& m_page;
};

// The visit's restriction check once after every request page wrote (step
// RequestRestriction): when a request page was in edit or the save was pressed on the
// newer lab or exam page. Its notices come after the commit. One part serves all request
// pages.
class RequestRestrictionSavePart : public IVisitSavePart {
public:
    explicit RequestRestrictionSavePart(const VisitContext& visit) : m_visit(visit) {}
    SaveStep Step() const override { return SaveStep::RequestRestriction; }
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun&) override { return true; }
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun& run) override;

private:
    const VisitContext& m_visit;
    RequestProcs m_procs;
    QStringList m_notices;
};
