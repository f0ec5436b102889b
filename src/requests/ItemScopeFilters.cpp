#include "requests/ItemScopeFilters.h"
#include "common/EncounterPage.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "core/Session.h"
#include "core/SessionContext.h"
#include "widgets/InputEditBDE.h"

TScopedPickerInputs ScopedItemInputs(IEncounterFrame& frame, char scope)
{
    const VisitContext& visit = frame.Visit();
    TScopedPickerInputs in;
    in.scope = QLatin1Char(scope);
    in.empNo = Login().CurEmpNo;
    in.deptNo = Login().CurDeptNo;
    in.ybzxlb = visit.CurBrxx.ybzxlb;
    in.YBBRLB = visit.CurBrxx.YBBRLB;
    in.FBBH00 = visit.CurBrxx.FBBH00;
    in.deptHospitalId = Login().DeptHospitalID;
    in.diseaseNarrowsItems = WsParams.YS_TSBZXZCFXM == QChar(u'Y');
    in.excludedItemIds = visit.State.FExcludedItemIds.trimmed().isEmpty() ? QStringLiteral("-1")
                                                                            : visit.State.FExcludedItemIds;
    in.excludedItemKinds = WsParams.YS_JCYPCZLXMLB;
    in.labEntryMode = WsParams.YS_JYXMLRFS;
    in.labEntryModeHB = WsParams.YS_JYXMLRFS_HB;
    return in;
}

void ApplyItemPickerFilter(TInputEditBDE* picker, const TItemPickerFilter& f)
{
    if (!picker)
        return;
    TQueryOption& o = picker->QueryOption();
    o.TableName = f.table;
    o.FilterStr = f.filter;
    o.FilterValues = f.values;
    if (f.colour == ItemColourField::Drop)
        o.ColorFieldName.clear();
    else if (f.colour == ItemColourField::COLOUR9)
        o.ColorFieldName = QStringLiteral("COLOUR9");
}
