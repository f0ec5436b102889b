/*
 * Charges a western prescription during the visit's save: TakesPart tests the page, the setting,
 * the cover and the prescription number, Write has DeskMoney charge it, and a refusal is thrown as
 * the stop that StopOf builds.
 */
#include "encounter/ChargeOnSavePart.h"
#include "common/PageTag.h"

#include "common/EncounterPage.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"

bool ChargeOnSavePart::TakesPart(const SaveRun& run) const
{
    return run.activeTag() == PageTag::Western && m_visit.EditFlagWestern != 0 && WsParams.YS_BCHZJJZ == YesNoM::Yes &&
           !run.visit().Cover().IsInsured() && !m_visit.CurOperYwdh.WesternCFLSH0.trimmed().isEmpty();
}

void ChargeOnSavePart::Write(UnitOfWork&, SaveRun&)
{
    ChargeRefusal refusal;
    if (!m_money.ChargePrescriptionOnSave(QStringLiteral("0"), m_visit.CurOperYwdh.WesternCFLSH0.trimmed(), refusal))
        throw SaveStopped(StopOf(refusal));
}

SaveStop ChargeOnSavePart::StopOf(const ChargeRefusal& refusal)
{
    if (refusal.text.isEmpty())
        return {};  // said already (the non-modal notice)
    if (!refusal.detail)
        return SaveStop::warning(refusal.text);
    // The details repeat the short text before refusal.details, so the opened box reads completely
    // on its own.
    SaveStop stop;
    stop.kind = SaveStop::Detail;
    stop.caption = refusal.caption;
    stop.text = refusal.text;
    stop.detail = refusal.text + QStringLiteral("\r\n") + refusal.details;
    return stop;
}
