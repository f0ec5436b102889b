/*
 * Decides whether the special-disease window opens at a catalogue save or an exam add; the &&
 * chains test the parameters and the patient first, so AskVisitSpecialDisease runs only when those
 * hold.
 */
#include "requests/DiseaseKindCombo.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"

bool AskSpecialDiseaseOnCatalogueSave(ISpecialDiseaseChoice* choice, VisitContext& visit, qint64 deptNo)
{
    // With Yes, YS_LXLRJCJYSFBDCTCTSBZTS must also be set; with No it is ignored.
    const bool mode = WsParams.YS_TSBZXZCFXM == YesNoM::No ||
                      (WsParams.YS_TSBZXZCFXM == YesNoM::Yes && WsParams.YS_LXLRJCJYSFBDCTCTSBZTS);
    return mode && SpecialDiseaseAskable(visit, SpecialDiseaseAsks{SpecialDiseaseAsk::Y, SpecialDiseaseAsk::D}) &&
           AskVisitSpecialDisease(choice, visit, deptNo);
}

bool AskSpecialDiseaseOnExamAdd(ISpecialDiseaseChoice* choice, VisitContext& visit, qint64 deptNo)
{
    return !WsParams.YS_LXLRJCJYSFBDCTCTSBZTS &&
           SpecialDiseaseAskable(visit, SpecialDiseaseAsks{SpecialDiseaseAsk::D, SpecialDiseaseAsk::E}) &&
           AskVisitSpecialDisease(choice, visit, deptNo);
}
