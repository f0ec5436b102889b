/*
 * Decides what the herbal and narcotic prescription pages do with their header values, working on
 * texts and database rows instead of widgets. The pages hand in what their controls hold and get
 * back a small result to apply: a value to keep, a message, a control to focus or a usage to set.
 * Only the usage and pharmacy lookups touch the database, and each of them reads a single row. The
 * save refusals are tested in a fixed order, so the doctor sees the first rule that is broken.
 */
#include "prescription/HerbalNarcoticRules.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "common/WsParams.h"

namespace {

QString HnText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Expects the name in column 0 and the id in column 1, and reads only the first row. No row gives
// an empty usage whose found() is false, so callers can keep the usage they have.
HerbalUsage HnFirstUsage(DbSession& db, const QString& sql, const QVariantList& values = {})
{
    auto q = db.exec({sql, values});
    if (!q.next())
        return {};
    return {HnText(q.value(0)), HnText(q.value(1))};
}

}  // namespace

HerbalPharmacyDoses HerbalPharmacyEffect(const QString& name, const QString& code, int listCount,
                                         const QString& readOnlyCodes, const QString& dbHospitalId)
{
    HerbalPharmacyDoses e;
    e.granule = name.contains(QStringLiteral("颗粒"));
    // The read-only test comes first: a granule pharmacy that is also listed here is locked but
    // stays enabled, so its decocted doses are not forced to 0.
    if (readOnlyCodes.split(u',', Qt::SkipEmptyParts).contains(code.trimmed())) {
        e.decoctedReadOnly = true;
    } else if (listCount > 1 && e.granule) {
        e.decoctedEnabled = false;
    } else if (listCount <= 1 && e.granule) {
        // A single granule pharmacy still takes no decoction.
        e.decoctedEnabled = false;
    }
    // The hospital id is compared as text. An id starting with a digit sorts before "A", so such a
    // hospital gets the default usage only at a granule pharmacy.
    e.defaultUsage = e.granule || (dbHospitalId >= QStringLiteral("A") && name.contains(QStringLiteral("中药")));
    return e;
}

HerbalUsage DefaultHerbalUsage(DbSession& db, const QString& pharmacyText, const QString& dbHospitalId)
{
    if (dbHospitalId < QStringLiteral("A") || !pharmacyText.contains(QStringLiteral("中药")) ||
        pharmacyText.contains(QStringLiteral("颗粒")))
        return HnFirstUsage(db, QStringLiteral("select ZJYFMC, YFID00 from VW_BM_YPZJYF where ZJYFMC like '%冲服%' "
                                               "order by YFID00 limit 1"));
    return HnFirstUsage(db, QStringLiteral("select ZJYFMC, YFID00 from VW_BM_YPZJYF where YFID00 = ?"),
                        {QStringLiteral("55")});
}

HerbalUsage HerbalUsageForDecoction(DbSession& db, int decoctedDoses, const QString& oralSwitch)
{
    if (decoctedDoses <= 0)
        return HnFirstUsage(db, QStringLiteral("select ZJYFMC, YFID00 from VW_BM_YPZJYF where ZJYFMC like '煎%' "
                                               "order by YFID00 limit 1"));
    if (oralSwitch != QStringLiteral("YY"))
        return HnFirstUsage(db, QStringLiteral("select YPYFMC, YFID00 from BM_YPYF00 where trim(YPYFMC) = '口服' "
                                               "order by YFID00 limit 1"));
    return HnFirstUsage(db, QStringLiteral("select ZJYFMC, YFID00 from VW_BM_YPZJYF where ZJYFMC like '口服%' "
                                           "order by YFID00 limit 1"));
}

bool HerbalUsageSwitchApplies(int decoctedDoses, const QString& currentUsage)
{
    return decoctedDoses != 0 || currentUsage.trimmed() == QStringLiteral("口服");
}

DecoctedExit DecoctedDosesExit(const QString& text, const QString& doses, bool urgent, const QString& oralSwitch,
                               int minimum)
{
    DecoctedExit out;
    out.value = text.trimmed();
    // An empty edit stops here with switchUsage still false, so the page shows the message, takes
    // the focus back and leaves the usage alone.
    if (out.value.isEmpty()) {
        out.message = QStringLiteral("很抱歉！代煎帖数为大等于零，并且不能为空。");
        out.focusBack = true;
        return out;
    }
    bool ok = false;
    int value = out.value.toInt(&ok);
    if (!ok)
        value = 0;
    if (value == 0 && urgent)
        out.uncheckUrgent = true;
    // With 7 doses in all, 8 decocted doses are refused and 7 pass. Text that is no whole number
    // was read as 0 above and so does not exceed the total.
    if (value > doses.trimmed().toInt()) {
        out.message = QStringLiteral("很抱歉！代煎帖数不能大于总帖数。");
        out.focusBack = true;
        return out;
    }
    if (oralSwitch.startsWith(u'Y')) {
        if (value <= 0)
            out.value = QStringLiteral("0");
        out.switchUsage = true;
        out.usageDoses = value > 0 ? value : 0;
    }
    // Falling below the minimum does not hold the focus: with a minimum of 5, a typed 3 gives the
    // message and becomes "0", while 0 and 5 pass without one.
    if (minimum > 0 && value > 0 && value < minimum) {
        out.message = QStringLiteral("代煎小于%1贴，药房不予代煎。").arg(minimum);
        out.value = QStringLiteral("0");
    }
    return out;
}

HerbalRefusal HerbalHeaderRefusal(const HerbalHeaderFacts& f)
{
    // Text that is no number counts as 0, which is why each field is tested for being empty before
    // its number is compared.
    auto n = [](const QString& t) { return t.trimmed().toInt(); };
    if (f.pharmacy.trimmed().isEmpty())
        return {QStringLiteral("CmbCYLYF"), QStringLiteral("领药房不能为空！")};
    if (f.doses.trimmed().isEmpty())
        return {QStringLiteral("EditZYTS"), QStringLiteral("中药贴数不能为空！")};
    if (f.dosesPerDay.trimmed().isEmpty())
        return {QStringLiteral("EditMRJS"), QStringLiteral("每日剂数不能为空！")};
    if (n(f.doses) < n(f.dosesPerDay))
        return {QStringLiteral("EditMRJS"), QStringLiteral("每日剂数超过总剂数！")};
    if (f.decocted.trimmed().isEmpty())
        return {QStringLiteral("EditDJTS"), QStringLiteral("代煎贴数不能为空且大等于零！")};
    if (n(f.doses) < n(f.decocted))
        return {QStringLiteral("EditDJTS"), QStringLiteral("代煎贴数不能超过总剂数,请修改！")};
    const QString times = f.timesPerDay.trimmed();
    if (f.decocted.trimmed() > QStringLiteral("0") && !times.isEmpty() && times != QStringLiteral("2") &&
        times != QStringLiteral("3"))
        return {QStringLiteral("ECbMRFYCS"), QStringLiteral("请选择每日服用次数")};
    if (f.usage.trimmed().isEmpty())
        return {QStringLiteral("IptEdtCYYF"), QStringLiteral("中药处方的用法不能为空！")};
    // What the doctor sees is what is kept: a typed text that is no note of the list would
    // be stored as no instruction at all.
    if (!f.wholeDoseTyped.trimmed().isEmpty())
        return {QStringLiteral("InputEditBDE_ZYZJZF"), QStringLiteral("整剂嘱咐\"") + f.wholeDoseTyped.trimmed() +
                                                           QStringLiteral("\"不在嘱咐列表中，请从列表中选择！")};
    if (f.wholeDoseRequired && f.wholeDose.trimmed().isEmpty())
        return {QStringLiteral("InputEditBDE_ZYZJZF"), QStringLiteral("整剂医嘱不能为空！")};
    // There is no header control to send the doctor to, so the field stays empty and only the
    // message is shown.
    if (f.lines <= 0)
        return {QString(), QStringLiteral("没有具体的药品不能保存！")};
    return {};
}

QString HerbalDuplicateRefusal(const std::vector<QVariantMap>& lines, int row, const QString& ypnm00,
                               const QString& name)
{
    const QString drug = ypnm00.trimmed();
    // A line without a drug id is no duplicate; without this test two blank lines would match each
    // other.
    if (drug.isEmpty())
        return {};
    for (int i = 0; i < int(lines.size()); ++i)
        if (i != row && HnText(lines[size_t(i)].value(QStringLiteral("YPNM00"))) == drug)
            return QStringLiteral("该处方已含有药品:'") + name.trimmed() + QStringLiteral("'!");
    return {};
}

QString CleanDecoctionAmount(const QString& text)
{
    QString t = text.trimmed();
    bool ok = false;
    t.toLongLong(&ok);
    if (!ok)
        return {};
    // Cutting keeps the end of the text: "1234567" becomes "34567".
    if (t.size() > 5)
        t = t.right(5);
    // Tested after the cut, so "100000", cut to "00000", is emptied as well.
    if (t.toLongLong() == 0)
        return {};
    return t;
}

QString ConcentratedFlag(const QString& amount)
{
    const QString t = amount.trimmed();
    bool ok = false;
    const int v = t.toInt(&ok);
    // An amount of 200 still gives "Y" and 201 gives "N"; text that is no whole number is treated
    // like an empty amount.
    return t.isEmpty() || !ok || v > 200 ? QStringLiteral("N") : QStringLiteral("Y");
}

SqlIdentifier PharmacyListView(PharmacyList list)
{
    switch (list) {
    case PharmacyList::Patent:
        return SqlIdentifier("VW_XT_ZCYFWFX");
    case PharmacyList::Herbal:
        return SqlIdentifier("VW_XT_CYFWFX");
    case PharmacyList::Narcotic:
        return SqlIdentifier("VW_XT_DMYFWFX");
    case PharmacyList::Western:
        break;
    }
    // The western list leaves the switch to return here, so every path has a view.
    return SqlIdentifier("VW_XT_XYFWFX");
}

QString PharmacyListCondition(PharmacyList list)
{
    // The order by clause has to stay at the end: the narcotic sheet appends a further sort column
    // to it, and FirstPharmacyName appends its limit.
    QString c = QStringLiteral("SLBMBH=? and strpos(coalesce(?,''),YFBMBH::text)=0 order by mrbz00 desc");
    if (list == PharmacyList::Narcotic && WsParams.YS_CFFWFXSFPX)
        c += QStringLiteral(",PX0000");
    return c;
}

QString FirstPharmacyName(DbSession& db, PharmacyList list, qint64 department, const QString& excluded)
{
    // A view name cannot be a bound parameter, so it comes from the fixed names of
    // PharmacyListView. The two bound values must keep the order of the question marks in the
    // condition.
    auto q = db.exec({QStringLiteral("select BMMC00 from ") + PharmacyListView(list).text() +
                          QStringLiteral(" where ") + PharmacyListCondition(list) + QStringLiteral(" limit 1"),
                      {department, excluded}});
    return q.next() ? q.text(0).trimmed() : QString();
}
