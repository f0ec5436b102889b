/*
 * Holds the rules that decide whether prescription lines may pass: duration limits, the number of
 * drug kinds and drug incompatibility, with small helpers for labels and ids. The refusal
 * functions return the text to show, and an empty text means the check passed, so showing it and
 * stopping is left to the caller. The counting and incompatibility checks query the database; the
 * others work from their arguments alone.
 */
#include "prescription/LineChecks.h"
#include "common/WsParams.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "core/Money.h"
#include "db/Parameter.h"
#include "widgets/CachedRowsModel.h"

#include <QSet>

namespace {

// A whole count of a text as the grids' cells hold it (the integer part; 0 when none).
int LcWhole(const QString& text)
{
    // The fraction is cut, not rounded: "12.9" gives 12, and text that is no number gives 0.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? int(v) : 0;
}

}  // namespace

// The comparison is strict, so the limit itself is still allowed: with DurationLimit15, "15" 天
// passes and "16" breaks it, as does "3" 周 against 2.
bool DurationAbove(const QString& duration, const QString& unit, const DurationLimit& limit)
{
    const QString d = duration.trimmed();
    if (d.isEmpty())
        return false;
    const Money value = Money::parseOr0(d);
    const QString u = unit.trimmed();
    // Stays -1 for a unit not listed below, which makes the result false whatever the duration.
    int figure = -1;
    if (u == QStringLiteral("天"))
        figure = limit.days;
    else if (u == QStringLiteral("周"))
        figure = limit.weeks;
    else if (u == QStringLiteral("小时"))
        figure = limit.hours;
    return figure >= 0 && value > Money::fromYuan(figure);
}

QString WesternDurationRefusal(WesternDurationRule rule, const QString& duration, const QString& unit)
{
    if (rule == WesternDurationRule::Days15 && DurationAbove(duration, unit, DurationLimit15))
        return QStringLiteral("普通药品最多只能开15天");
    if (rule == WesternDurationRule::Days30 && DurationAbove(duration, unit, DurationLimit30))
        return QStringLiteral("普通药品最多只能开30天");
    return {};
}

bool NarcoticDurationLimited(const PrescriptionParams& params)
{
    return params.YS_XZCXSJ == WesternDurationRule::Days15 || params.DurationLimitForAll;
}

// Both figures are text parameters; an unreadable one becomes 0, which the rules take as no limit
// or no warning.
KindLimit CurrentKindLimit(const PrescriptionParams& params)
{
    KindLimit k;
    k.limit = LcWhole(params.YS_YZCFXZSL);
    k.everyLineCounts = params.YS_YZCFXZSL_FLAG;
    k.warnAt = LcWhole(params.YS_YZCFTSSL);
    return k;
}

QString KindLimitRefusal(const KindLimit& k)
{
    return QStringLiteral("一张处方只能开") + QString::number(k.limit) +
           (k.everyLineCounts ? QStringLiteral("种药品！") : QStringLiteral("种药品(不包括输液类药品)！"));
}

QString KindCountWarning(const KindLimit& k)
{
    return QStringLiteral("一张处方所开的药品种类已经达到或超过了：") + QString::number(k.warnAt) +
           QStringLiteral("种!");
}

int CountNonInfusionLines(DbSession& db, const CachedRowsModel& lines, bool everyLineCounts)
{
    if (everyLineCounts) {
        int n = 0;
        for (int r = 0; r < lines.rowCount(); ++r)
            if (!lines.text(r, QStringLiteral("YPMC00")).trimmed().isEmpty())
                ++n;
        return n;
    }
    // A list rather than a set, since lines are counted and not distinct usages: with usages A, A
    // and B, where B is an infusion, the result is 2. Lines without a drug name are left out.
    QStringList usages;
    for (int r = 0; r < lines.rowCount(); ++r)
        if (!lines.text(r, QStringLiteral("YPMC00")).trimmed().isEmpty())
            usages << lines.text(r, QStringLiteral("YFID00")).trimmed();
    QSet<QString> infusions;
    // Without a named line there is nothing to look up, and the query is skipped.
    if (!usages.isEmpty()) {
        auto q = db.exec({QStringLiteral("select distinct b.YFID00 from BQ_YFLB00 a,BM_YPYF00 b where a.YFLBID=b.YFLBID"
                                         " and b.YFID00 = ANY(?) and a.YFLBMC like '%输液%'"),
                          {QVariant(usages)}});
        while (q.next())
            infusions.insert(q.value(0).toString().trimmed());
    }
    int n = 0;
    for (const QString& u : usages)
        if (!infusions.contains(u))
            ++n;
    return n;
}

QString DrugIncompatibilityRefusal(DbSession& db, const QStringList& drugIds)
{
    // All ids travel as one comma-separated parameter, and only the first row returned is used.
    auto q = db.exec({QStringLiteral("select PZB0000, PJJYPMC from SP_BM_YPJJPD(?, 0)"), {drugIds.join(u',')}});
    if (!q.next())
        return {};
    const Money group = Money::fromDb(q.value(0));
    // A zero group number means no conflict, just as no row does.
    if (group.isZero())
        return {};
    QString g = group.toString(4);
    // Strips trailing zeros and then the point: "12.5000" becomes "12.5" and "10.0000" becomes
    // "10". The test for a point ends the loop there, so the zero of 10 survives.
    while (g.contains(u'.') && (g.endsWith(u'0') || g.endsWith(u'.')))
        g.chop(1);
    return QStringLiteral("同处方药品违反第") + g + QStringLiteral("组 \"") + q.value(1).toString() +
           QStringLiteral("\" 禁忌规定！");
}

bool IsEightLabelText(const QString& monitoringText)
{
    return monitoringText.trimmed().contains(QStringLiteral("8标备案"));
}

QString ColumnLabel(const CachedRowsModel& lines, const QString& field)
{
    const int c = lines.columnOf(field);
    // A field that is no column of the model is named by its own field name.
    QString t = c >= 0 ? lines.columns().at(c).title : field;
    t.remove(u' ');
    t.remove(u'\n');
    t.remove(u'\r');
    // U+3000 is the full-width space used in Chinese text, which removing the ordinary space does
    // not touch.
    t.remove(QChar(0x3000));
    return t;
}

QString RxDrugId(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Format 'f' with no decimals keeps large ids out of exponent notation. Text that is not a
    // number is returned trimmed, so it can still be compared.
    return ok ? QString::number(v, 'f', 0) : t;
}
