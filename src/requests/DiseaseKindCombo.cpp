#include "requests/DiseaseKindCombo.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"

bool AskSpecialDiseaseOnExamAdd(ISpecialDiseaseChoice* choice, VisitContext& visit, qint64 deptNo)
{
    return !WsParams.YS_LXLRJCJYSFBDCTCTSBZTS &&
           SpecialDiseaseAskable(visit, SpecialDiseaseAsks{SpecialDiseaseAsk::D, SpecialDiseaseAsk::E}) && AskVisitSpecialDisease(choice, visit, deptNo);
}
