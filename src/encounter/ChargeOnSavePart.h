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
class ChargeOnSavePart : public IVisitSavePart {
public:
    ChargeOnSavePart(DeskMoney& money, VisitContext& visit) : m_money(money), m_visit(visit) {}

    SaveStep Step() const override { return SaveStep::PrescriptionFollowUps; }
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun&) override { return true; }
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun&) override {}

    // The stop of a refusal, shown by the save after its rollback.
    static SaveStop StopOf(const ChargeRefusal& refusal);

private:
    DeskMoney& m_money;
    VisitContext& m_visit;
};
