/*
 * Decides whether a visit may be asked for a special disease and stores the answer;
 * AskVisitSpecialDisease does not test SpecialDiseaseAskable itself.
 */
#include "common/DiseaseKindChoice.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"

bool SpecialDiseaseAskable(const VisitContext& visit, const SpecialDiseaseAsks& switches)
{
    return visit.Cover().InScheme() && WsParams.MZYS_YBTSBZ && switches.contains(WsParams.YS_SFTCXZTSBZCT) &&
           visit.State.FSpecialDiseaseCatalogue;
}

bool AskVisitSpecialDisease(ISpecialDiseaseChoice* choice, VisitContext& visit, qint64 deptNo)
{
    if (!choice)
        return false;
    const std::optional<QString> code =
        choice->Choose({visit.CurBrxx.ybzxlb.trimmed(), deptNo, visit.CurBrxx.BRID00.toString()});
    // An empty code is an accepted answer and replaces the earlier one.
    if (!code)
        return false;
    visit.State.VisitSpecialDiseaseCode = *code;
    return true;
}
