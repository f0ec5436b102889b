#pragma once
#include "common/VisitSaveParts.h"

#include <functional>

class QWidget;
class VisitContext;

// The TCM side of a prescription's save, after the commit (no dialog waits while the save
// holds rows): a western or patent prescription whose drugs point to TCM syndromes opens
// "中医证型类诊断选择" (TFrm_ZYZXLZDXZ) for the prescription just stored; a herbal
// prescription opens "选择中医辨证论治" (TFrmYS_ZYBZLZ) when the visit is offered the
// syndrome-differentiation service, and the service chosen is requested and executed at
// once for the login department. Each dialog stores its choice in a unit of its own; a
// database error is shown and never undoes the prescription.
class TcmSyndromeSavePart : public IVisitSavePart {
public:
    explicit TcmSyndromeSavePart(VisitContext& visit) : m_visit(visit) {}

    SaveStep Step() const override { return SaveStep::TcmSyndrome; }
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun&) override { return true; }
    void Write(UnitOfWork&, SaveRun&) override {}
    void AfterCommit(SaveRun& run) override;

    // The western page's kind (0 western, 1 patent; -1 none), and the window the dialogs
    // belong to.
    std::function<int()> westernKindItem;
    QWidget* owner = nullptr;

private:
    void offerSyndromeDiagnoses(SaveRun& run, const QString& prescriptionNo);
    void offerSyndromeService(SaveRun& run);
    VisitContext& m_visit;
};
