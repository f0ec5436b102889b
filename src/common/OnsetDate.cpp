/*
 * Decides whether an onset date can be taken and words the refusal, the first failed check
 * winning.
 */
#include "common/OnsetDate.h"

OnsetRefusal CheckOnsetDate(const OnsetInput& in, const QString& todayYmd)
{
    if (in.required && in.digits.isEmpty())
        return OnsetRefusal::Missing;
    // For eight digits text order is date order: "20241001" > "20240930". An empty text sorts
    // before today, so a missing optional date passes.
    if ((in.required || in.laterRefusedAlways) && in.digits > todayYmd)
        return OnsetRefusal::AfterToday;
    if (in.required && !in.isDate)
        return OnsetRefusal::NotADate;
    return OnsetRefusal::None;
}

QString OnsetRefusalText(OnsetRefusal r)
{
    switch (r) {
    case OnsetRefusal::Missing:
        return QStringLiteral("请选择发病日期!");
    case OnsetRefusal::AfterToday:
        return QStringLiteral("发病日期不能大于今天!");
    case OnsetRefusal::NotADate:
        return QStringLiteral("选择的发病日期非有效日期!");
    case OnsetRefusal::None:
        break;
    }
    return {};
}
