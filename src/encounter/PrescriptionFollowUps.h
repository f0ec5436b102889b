#pragma once
#include "common/VisitSaveParts.h"

#include <QStringList>

class VisitContext;

// What follows a prescription in the visit's save, on the prescription page the save was
// pressed on, after the request restriction and before the charge at save:
// - inside the unit: the hospital's special restrictions of the prescription (SP_XT_TSXZ00,
//   while XT_CFYS is "Y"): its notices wait for the commit, its refusal ("错误：" and the
//   text) stops the save, its question is asked with the unit rolled back and No stops the
//   save; the infusion question (YS_SYHZSLYPSFTSZYSY "Y", when the prescription derived
//   infusion or injection requests), asked the same way: No takes the lines' executions at
//   the hospital (ZXCS00) away in both copies and derives the requests again, so none is
//   charged or executed here;
// - after the commit: the restriction's notices and the special-disease hint of the
//   prescription (the TCM dialogs are TcmSyndromeSavePart's).
class PrescriptionFollowUpsPart : public IVisitSavePart {
public:
    explicit PrescriptionFollowUpsPart(VisitContext& visit) : m_visit(visit) {}

    SaveStep Step() const override { return SaveStep::PrescriptionFollowUps; }
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun&) override { return true; }
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun& run) override;

private:
    VisitContext& m_visit;
    QString m_number;
    QStringList m_notices;
};
