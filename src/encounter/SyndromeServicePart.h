#pragma once
#include "common/VisitSave.h"

class QWidget;
class VisitContext;

// The TCM pattern-differentiation service after a herbal prescription's save: once the save
// has committed, and while the visit has no such service yet (SyndromeServiceOffered), the
// doctor chooses it in "选择中医辨证论治"; the chosen item is requested and executed by the
// login department in a unit of its own (WriteSyndromeService). A failure rolls back only
// that item and is shown under the encounter's caption.
class TSyndromeServicePart : public IVisitSavePart {
public:
    explicit TSyndromeServicePart(VisitContext& visit) : m_visit(visit) {}
    // The window the choice shows over (none: a window of its own).
    QWidget* owner = nullptr;

    int SaveStep() const override { return SaveStep::PrescriptionFollowUps; }
    bool TakesPart(const TSaveRun& run) const override;
    bool CheckBeforeSave(TSaveRun&) override { return true; }
    void Write(UnitOfWork&, TSaveRun&) override {}
    void AfterCommit(TSaveRun& run) override;

private:
    VisitContext& m_visit;
};
