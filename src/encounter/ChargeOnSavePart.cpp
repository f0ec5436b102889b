#include "encounter/ChargeOnSavePart.h"
#include "common/PageTag.h"

#include "common/EncounterPage.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"

bool TChargeOnSavePart::TakesPart(const TSaveRun& run) const
{
    return run.activeTag() == PageTag::Western && m_visit.EditFlagWestern != 0 && WsParams.YS_BCHZJJZ == YesNoM::Yes &&
           !run.visit().Cover().IsInsured() && !m_visit.CurOperYwdh.WesternCFLSH0.trimmed().isEmpty();
}

void TChargeOnSavePart::Write(UnitOfWork&, TSaveRun&)
{
    TChargeRefusal refusal;
    if (!m_money.ChargePrescriptionOnSave(QStringLiteral("0"), m_visit.CurOperYwdh.WesternCFLSH0.trimmed(), refusal))
        throw TSaveStopped(StopOf(refusal));
}

TSaveStop TChargeOnSavePart::StopOf(const TChargeRefusal& refusal)
{
    if (refusal.text.isEmpty())
        return {};  // said already (the non-modal notice)
    if (!refusal.detail)
        return TSaveStop::warning(refusal.text);
    TSaveStop stop;
    stop.kind = TSaveStop::Detail;
    stop.caption = refusal.caption;
    stop.text = refusal.text;
    stop.detail = refusal.text + QStringLiteral("\r\n") + refusal.details;
    return stop;
}
