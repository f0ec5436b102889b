#pragma once
#include "common/VisitSaveParts.h"
#include "encounter/DeskMoney.h"

class VisitContext;

// The charge of a western prescription at its save (YS_BCHZJJZ "Y", patients outside the
// insurance class): after the prescription and its pharmacy copy are written, inside the
// save's unit, the prescription is charged on its own document from the deposit. A
// refusal (the deposit short, the charging routines refusing) stops the save: the whole
// unit rolls back first, then the refusal is told, so no box waits while the save holds
// rows.
class TChargeOnSavePart : public IVisitSavePart {
public:
    TChargeOnSavePart(DeskMoney& money, VisitContext& visit) : m_money(money), m_visit(visit) {}

    SaveStep Step() const override { return SaveStep::PrescriptionFollowUps; }
    bool TakesPart(const TSaveRun& run) const override;
    bool CheckBeforeSave(TSaveRun&) override { return true; }
    void Write(UnitOfWork& work, TSaveRun& run) override;
    void AfterCommit(TSaveRun&) override {}

    // The stop of a refusal, shown by the save after its rollback.
    static TSaveStop StopOf(const TChargeRefusal& refusal);

private:
    DeskMoney& m_money;
    VisitContext& m_visit;
};
