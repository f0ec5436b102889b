#include "prescription/PrescriptionQuote.h"
#include "common/PageTag.h"
#include "prescription/DrugLists.h"

#include "common/WsParams.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "core/Money.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"
#include "prescription/PrescriptionRecords.h"
#include "prescription/PrescriptionSave.h"

#include <QMap>
#include <cmath>

namespace {

QString pqText(const QVariantMap& row, const char* field)
{
    return row.value(QString::fromLatin1(field)).toString().trimmed();
}

// The rows of a result by upper-case field name, the first of two columns of one name.
std::vector<QVariantMap> pqRows(DbResult r)
{
    std::vector<QVariantMap> rows;
    while (r.next()) {
        QVariantMap m;
        for (int c = 0; c < r.columnCount(); ++c) {
            const QString name = r.columnName(c).toUpper();
            if (!m.contains(name))
                m.insert(name, r.isNull(c) ? QVariant() : QVariant(r.text(c)));
        }
        rows.push_back(m);
    }
    return rows;
}

QString pqNumberText(const QString& exact)
{
    return WithoutTrailingZeros(exact.trimmed());
}

// The page's kind over YS_CFXXB0 a.
QString pqKindCondition(const PrescriptionQuoteContext& c, QVariantList& values)
{
    switch (c.tag) {
    case PageTag::Western:
        values << c.kind.trimmed();
        return QStringLiteral(" and a.YPDLBH=? and a.CFXZ00='0'");
    case PageTag::Herbal:
        return QStringLiteral(" and a.YPDLBH='2' and a.CFXZ00='0'");
    default:
        return QStringLiteral(" and a.CFXZ00<>'0'");
    }
}

// The doctor's levels over the drug dictionary b (the narcotic page's drugs), bound.
QString pqLevelCondition(const PrescriberLevels& lv, QVariantList& values)
{
    values << NumberOrNull(lv.CFJB00) << lv.GZDJ00.trimmed() << lv.MZDJ00.trimmed() << lv.DPDJ00.trimmed()
           << lv.KSSJB0.trimmed() << lv.SJDJ00.trimmed() << lv.SJDJ00.trimmed();
    return QStringLiteral(" and COALESCE(b.CFJB00,0)<=? and COALESCE(b.GZDJ00,'0')<=? and COALESCE(b.MZDJ00,'0')<=?"
                          " and COALESCE(b.DPDJ00,'0')<=? and COALESCE(b.KSSJB0,'0')<=?"
                          " and ((COALESCE(b.SJDJ00,'0')>=? and ?>'0') or COALESCE(b.SJDJ00,'0')='0')");
}

// Step 6: the source's lines as today's pharmacy sees them, one statement.
struct PreCheck {
    QString name, drug, dose;
    bool kept = false, stopped = false;
    QString note, maximum, recent;
};

std::vector<PreCheck> pqPreCheck(DbSession& db, const PrescriptionQuoteContext& c, const QString& source)
{
    const bool herbal = c.tag == PageTag::Herbal;
    QVariantList values{NumberOrNull(c.BRID00), NumberOrNull(c.pharmacyCode)};
    QString sql = QStringLiteral("select a.YPNM00,a.YPMC00,a.CSL000,k.YPNM00 is not null KEPT,"
                                 "(k.PDXH00='0' or COALESCE(k.ZTBZ00,'0')='1') STOPPED,d.NDJCTS,d.ZDXL00,") +
                  (herbal ? QStringLiteral("NULL") : QStringLiteral("SF_YS_GETBRLSYPYYL(a.YPNM00,?::numeric)")) +
                  QStringLiteral(" VTS000 from YS_CFMX00 a left join YF_YPKCXX k on k.YPNM00=a.YPNM00 and k.YFBMBH=?"
                                 " left join BM_YD0000 d on d.YPNM00=a.YPNM00");
    if (herbal)
        values.removeFirst();
    if (c.tag == PageTag::Narcotic) {
        // Only the lines the doctor may prescribe from the chosen narcotic pharmacy.
        sql += QStringLiteral(" join VW_YS_DMYPSR b on b.YPNM00=a.YPNM00 and b.YFBMBH=?");
        values << NumberOrNull(c.pharmacyCode);
        QVariantList levels;
        sql += pqLevelCondition(c.levels, levels).replace(QStringLiteral("b.KSSJB0"), QStringLiteral("b.KSSDJ0"));
        values += levels;
    }
    sql += QStringLiteral(" where a.CFLSH0=? order by a.ZB0000,a.CFID00");
    values << PadKey(source, PrescriptionNoWidth);
    std::vector<PreCheck> out;
    for (const QVariantMap& r : pqRows(db.read({sql, values}))) {
        PreCheck p;
        p.name = pqText(r, "YPMC00");
        p.drug = pqNumberText(pqText(r, "YPNM00"));
        p.dose = pqText(r, "CSL000");
        p.kept = pqText(r, "KEPT") == QLatin1String("t");
        p.stopped = p.kept && pqText(r, "STOPPED") == QLatin1String("t");
        p.note = pqText(r, "NDJCTS");
        p.maximum = pqText(r, "ZDXL00");
        p.recent = pqText(r, "VTS000");
        out.push_back(p);
    }
    return out;
}

// Step 10: the source lines with today's price in the chosen pharmacy.
std::vector<QVariantMap> pqSourceLines(DbSession& db, const PrescriptionQuoteContext& c, const QString& source)
{
    const QString flag = WsParams.YF_SFABYFFYDWFY.trimmed();
    QVariantList values{flag, flag, flag};
    // The price of one prescription unit from the drug's retail price of its stock unit; the
    // dose brought from the unit the line was written in to the drug's unit of today (a
    // line without its factor keeps its dose).
    QString sql =
        QStringLiteral("select a.CFID00,a.CFLSH0,a.YPNM00,a.YPGG00,"
                       "round(b.LSJ000/NULLIF(b.K2J000,0)*(CASE WHEN ?='Y' THEN c.F2J000 ELSE b.M2J000 END),4) LSDJ00,"
                       "a.YFID00,a.PCID00,");
    if (c.tag == PageTag::Herbal)
        sql += QStringLiteral("a.CSL000,a.JLDW00,");
    else
        sql += QStringLiteral("CASE WHEN a.F2J000 IS NULL OR NULLIF(b.F2J000,0) IS NULL THEN a.CSL000"
                              " ELSE round(a.CSL000*a.F2J000/b.F2J000,4) END CSL000,"
                              "COALESCE(NULLIF(trim(b.MZKFDW),''),b.JLDW00) JLDW00,");
    sql += QStringLiteral(
        "a.YYSJ00,a.YYSJDW,a.ZB0000,a.PSLBID,a.SFZBY0,a.ZJYFID,a.YPZSL0,a.CFDW00,a.ZHL000,a.SFXS00,a.ZFBL00,"
        "a.YBLB00,a.CXBZ00,a.THBZ00,a.YYZF00,a.XMYFMC,a.ZXCS00,a.ZQCS00,a.F2J000 LINEF2J,b.YPMC00,b.LSJ000,"
        "CASE WHEN ?='Y' THEN c.FYDW00 ELSE b.MZFYDW END MZFYDW,b.K2J000,"
        "CASE WHEN ?='Y' THEN c.F2J000 ELSE b.M2J000 END M2J000,b.F2J000,b.CFJB00,b.DPDJ00,b.MZDJ00,b.SJDJ00,"
        "b.KSSJB0,b.GZDJ00,f.YPYFMC YFMC,p.PCMC00 PCMC,p.ZQDW00 LCDW,s.PSMC00 PSMC"
        " from YS_CFMX00 a join BM_YD0000 b on a.YPNM00=b.YPNM00"
        " join YF_YPKCXX c on c.YPNM00=a.YPNM00 and c.YFBMBH=?"
        " left join BM_YPYF00 f on f.YFID00=a.YFID00 left join BM_PC0000 p on p.PCID00=a.PCID00"
        " left join BM_PS0000 s on s.PSID00=a.PSLBID"
        " where a.CFLSH0=?");
    values << NumberOrNull(c.pharmacyCode) << PadKey(source, PrescriptionNoWidth);
    if (c.tag == PageTag::Narcotic)
        sql += pqLevelCondition(c.levels, values);
    // Only what the pharmacy keeps and has not stopped, where the hospital says so.
    if (WsParams.YS_YYSXFSSFXZYPXS)
        sql += QStringLiteral(" and c.PDXH00<>'0' and COALESCE(c.ZTBZ00,'0')='0'");
    sql +=
        c.tag == PageTag::Herbal ? QStringLiteral(" order by a.CFID00") : QStringLiteral(" order by a.ZB0000,a.CFID00");
    return pqRows(db.read({sql, values}));
}

int pqGroup(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::abs(int(v)) : 0;
}

// The text of the missing and stopped drugs (step 13).
QString pqStockText(const PrescriptionQuoteContext& c, const QString& missing, const QString& stopped)
{
    const bool byName = WsParams.YS_WKCTSFS.trimmed() == QLatin1String("1");
    const bool herbal = c.tag == PageTag::Herbal;
    auto listOf = [](QString l) {
        if (l.endsWith(u','))
            l.chop(1);
        return l;
    };
    QString text;
    if (!missing.isEmpty()) {
        if (!byName)
            text += QStringLiteral("药房中没有") + listOf(missing) + QStringLiteral("药品！");
        else
            text += c.pharmacyName + QStringLiteral("药品") + listOf(missing) +
                    (herbal ? QStringLiteral(" 编码已停用，请选择更换另一药品编码信息！")
                            : QStringLiteral("编码已停用，请选择更换另一药品编码信息！"));
    }
    if (!stopped.isEmpty()) {
        const bool shortage = !herbal && WsParams.YS_SFXFTZYPSFXSQH;
        if (!byName)
            text += QStringLiteral("药品") + listOf(stopped) +
                    (shortage ? QStringLiteral("缺货！") : QStringLiteral("被药房停止使用！"));
        else
            text += c.pharmacyName + QStringLiteral("药品") + listOf(stopped) +
                    (herbal     ? QStringLiteral("编码已停用，请选择更换另一药品编码信息！")
                     : shortage ? QStringLiteral("编码已停用，请选择更换另一药品编码信息！！！")
                                : QStringLiteral("编码已停用，请选择更换另一药品编码信息！！"));
    }
    return text;
}

}  // namespace

QuoteSource FindQuoteSource(DbSession& db, const PrescriptionQuoteContext& c)
{
    QuoteSource out;
    const QString cursor = c.cursor.trimmed();
    // A cursor that is no number finds nothing, as a number compared with none.
    if (cursor.isEmpty() || !IsAllDigits(cursor))
        return out;
    QVariantList values{NumberOrNull(c.BRID00)};
    QString sql = QStringLiteral("select a.CFLSH0,a.SRRQ00,a.SRSJ00,b.ZWXM00,a.ZYTS00 from YS_CFXXB0 a"
                                 " left join BM_YGBM00 b on a.YSGZH0=b.YGBH00 where a.BRID00=?");
    // The prescriptions of the open registration are not offered, unless the hospital allows it.
    if (!WsParams.YS_SFKYYBCCF) {
        sql += QStringLiteral(" and a.GHH000<>?");
        values << PadKey(c.GHH000.trimmed(), RegistrationNoWidth);
    }
    if (WsParams.YS_ZYYBRCF.trimmed() == QLatin1String("Y")) {
        sql += QStringLiteral(" and a.YSGZH0=?");
        values << NumberOrNull(c.doctorId);
    }
    sql += pqKindCondition(c, values);
    // The nearest prescription in the direction pressed, numbers compared as numbers.
    sql += QStringLiteral(" and trim(a.CFLSH0)~'^[0-9]+$' and trim(a.CFLSH0)::numeric %1 cast(? as numeric)"
                          " order by trim(a.CFLSH0)::numeric %2 limit 1")
               .arg(c.next ? QStringLiteral(">") : QStringLiteral("<"),
                    c.next ? QStringLiteral("asc") : QStringLiteral("desc"));
    values << cursor;
    DbResult r = db.read({sql, values});
    if (!r.next())
        return out;
    out.found = true;
    out.CFLSH0 = r.text(0).trimmed();
    out.SRRQ00 = r.text(1).trimmed();
    out.SRSJ00 = r.text(2).trimmed();
    out.ZWXM00 = r.text(3).trimmed();
    out.ZYTS00 = pqNumberText(r.text(4));
    return out;
}

namespace {

// Lines left empty from the current line on are dropped; the group number the quoted
// lines' groups count from. The lines a quote replaces do not count for the group base:
// their groups go with them.
int dropEmptyLinesAndFindGroupBase(IQuoteLineTarget& target)
{
    for (int r = target.LineCount() - 1; r >= std::max(0, target.CurrentLine()); --r)
        if (target.Text(r, QStringLiteral("YPMC00")).trimmed().isEmpty())
            target.DeleteLine(r);
    int groupBase = 0;
    for (int r = 0; r < target.LineCount(); ++r)
        if (target.Text(r, QStringLiteral("CFMXZT")).trimmed() != QLatin1String("1"))
            groupBase = std::max(groupBase, pqGroup(target.Text(r, QStringLiteral("ZB0000"))));
    return groupBase;
}

// The source's drugs against today's pharmacy: what is missing or stopped goes into the
// outcome, notes and doses over the maximum are shown; the patient's recent use, one text.
QString checkSourceDrugs(DbSession& db, const PrescriptionQuoteContext& c, const QString& source,
                         PrescriptionQuoteOutcome& out)
{
    QString recent;
    for (const PreCheck& p : pqPreCheck(db, c, source)) {
        const QString entry = u'"' + p.name + u'(' + p.drug + QStringLiteral(")\",");
        if (!p.kept)
            out.missing += entry;
        else if (p.stopped)
            out.stopped += entry;
        if (c.tag == PageTag::Herbal)
            continue;
        if (c.tag == PageTag::Western && !p.note.isEmpty())
            ShowInfo(p.name + u':' + p.note);
        if (!p.maximum.isEmpty() && WsParams.YS_CDJLSFTCZF == YesNoM::M &&
            Money::parseOr0(p.dose) > Money::parseOr0(p.maximum))
            ShowWarning(p.name + QStringLiteral("的每次剂量超过最大限量:") + pqNumberText(p.maximum));
        if (!p.recent.isEmpty())
            recent += p.recent + u'\r';
    }
    return recent;
}

// Refused when the doctor's levels do not cover every drug of the lines.
bool permittedForDoctor(const PrescriptionQuoteContext& c, const std::vector<QVariantMap>& lines)
{
    QMap<QString, QVariantMap> levelsOf;
    for (const QVariantMap& l : lines)
        levelsOf.insert(pqNumberText(pqText(l, "YPNM00")), l);
    std::vector<QVariantMap> byDrug;
    for (const QVariantMap& l : lines) {
        QVariantMap m{{QStringLiteral("YPNM00"), pqNumberText(pqText(l, "YPNM00"))}};
        byDrug.push_back(m);
    }
    const QString refusal = DrugPermissionRefusal(c.levels, byDrug, levelsOf);
    if (refusal.isEmpty())
        return true;
    ShowWarning(refusal);
    return false;
}

// One source line written into the page's new row, with its totals.
void writeQuotedLine(const PrescriptionQuoteContext& c, IQuoteLineTarget& target, int row, const QVariantMap& l,
                     int groupBase, bool dayLimitFree)
{
    const bool herbal = c.tag == PageTag::Herbal;
    const bool narcotic = c.tag == PageTag::Narcotic;
    const QString drug = pqNumberText(pqText(l, "YPNM00"));
    auto set = [&target, row](const char* field, const QVariant& v) {
        target.SetValue(row, QString::fromLatin1(field), v);
    };
    set("CFLSH0", c.number);
    set("YPNM00", drug);
    set("YPMC00", pqText(l, "YPMC00"));
    set("YPGG00", pqText(l, "YPGG00"));
    set("LSDJ00", pqNumberText(pqText(l, "LSDJ00")));
    set("CSL000", pqNumberText(pqText(l, "CSL000")));
    set("JLDW00", pqText(l, "JLDW00"));
    set("YYZF00", pqText(l, "YYZF00"));
    set("ZQCS00", pqNumberText(pqText(l, "ZQCS00")));
    set("CFDW00", pqText(l, "MZFYDW"));
    set("ZHL000", pqNumberText(pqText(l, "M2J000")));
    set("SFZBY0", QStringLiteral("N"));
    set("CFMXZT", QStringLiteral("1"));
    set("THBZ00", QStringLiteral("0"));
    if (herbal) {
        set("XMYFMC", pqText(l, "XMYFMC"));
        set("PCID00", c.herbalFrequencyId);
        set("ZJYFID", c.herbalUsageId);
        target.CalcDrugLineTotal(row, QStringLiteral("2"));
        const QString total = target.Text(row, QStringLiteral("YPZSL0")).trimmed();
        if (total.isEmpty() || Money::parseOr0(total).isZero())
            set("YPZSL0", pqNumberText(pqText(l, "YPZSL0")));
    } else {
        set("YFID00", pqText(l, "YFID00"));
        set("YFMC", pqText(l, "YFMC"));
        set("PCID00", pqText(l, "PCID00"));
        set("PCMC", pqText(l, "PCMC"));
        set("LCDW", pqText(l, "LCDW"));
        set("F2J000", pqNumberText(pqText(l, "F2J000")));
        set("YYSJ00", pqNumberText(pqText(l, "YYSJ00")));
        set("YYSJDW", pqText(l, "YYSJDW"));
        set("PSLBID", pqText(l, "PSLBID"));
        set("PSMC", pqText(l, "PSMC"));
        set("ZXCS00", pqNumberText(pqText(l, "ZXCS00")));
        const int group = pqGroup(pqText(l, "ZB0000"));
        if (groupBase > 0 && group > 0)
            set("ZB0000", QString::number(groupBase + group));
        else
            set("ZB0000", group > 0 ? QVariant(pqNumberText(pqText(l, "ZB0000"))) : QVariant());
        target.CalcDrugLineTotal(row, QStringLiteral("0"));
        const QString total = target.Text(row, QStringLiteral("YPZSL0")).trimmed();
        if (dayLimitFree && (!narcotic || c.totalEditable) && (total.isEmpty() || Money::parseOr0(total).isZero()))
            set("YPZSL0", pqNumberText(pqText(l, "YPZSL0")));
    }
}

// The insurance class and the patient's share of a drug; "7" and "1" for a patient without
// insurance, neither for an insured patient's drug without an insurance row.
std::pair<QVariant, QVariant> quotedInsuranceOf(DbSession& db, const PrescriptionQuoteContext& c, const QString& drug)
{
    QString klass = QStringLiteral("7");
    QString ratio = QStringLiteral("1");
    if (c.cover.InScheme()) {
        DbResult ins = db.read({QStringLiteral("select YBLB00,ZFBL00 from ") + DrugListFor(c.tag, c.cover).view +
                                    QStringLiteral(" where YPNM00=? and YFBMBH=? and YBZXLB=? and YBBRLB=? and FBBH00=?"
                                                   " limit 1"),
                                {NumberOrNull(drug), NumberOrNull(c.pharmacyCode), c.cover.Scheme(),
                                 c.cover.PatientClass(), c.cover.FeeClass()}});
        // An insured patient's drug without an insurance row has neither.
        klass.clear();
        ratio.clear();
        if (ins.next()) {
            klass = ins.text(0).trimmed();
            ratio = pqNumberText(ins.text(1));
        }
    }
    return {klass.isEmpty() ? QVariant() : QVariant(klass), ratio.isEmpty() ? QVariant() : QVariant(ratio)};
}

// A herbal dose above the herb's maximum takes its reason, or loses its dose.
void checkHerbalOverDose(const PrescriptionQuoteContext& c, IQuoteLineTarget& target)
{
    for (int r = 0; r < target.LineCount(); ++r) {
        QString reason;
        const QString drug = target.Text(r, QStringLiteral("YPNM00")).trimmed();
        if (drug.isEmpty() || !c.overDose(drug, target.Text(r, QStringLiteral("CSL000")).trimmed(), reason))
            continue;
        if (reason.isEmpty())
            target.SetValue(r, QStringLiteral("CSL000"), QVariant());
        else if (reason != target.Text(r, QStringLiteral("YYZF00")).trimmed())
            target.SetValue(r, QStringLiteral("YYZF00"), reason);
    }
}

}  // namespace

PrescriptionQuoteOutcome QuotePrescription(DbSession& db, PrescriptionQuoteContext& c, IQuoteLineTarget& target)
{
    PrescriptionQuoteOutcome out;
    const bool herbal = c.tag == PageTag::Herbal;
    const bool narcotic = c.tag == PageTag::Narcotic;

    // 1. Lines left empty from the current line on are dropped.
    const int groupBase = herbal ? 0 : dropEmptyLinesAndFindGroupBase(target);

    // 3. The source; 4. none: nothing changes.
    const QuoteSource source = FindQuoteSource(db, c);
    if (!source.found)
        return out;
    // 5. The cursor moves to it, whatever becomes of the quote.
    out.found = true;
    out.source = source.CFLSH0;
    c.cursor = source.CFLSH0;
    target.ShowQuoteSource(source.SRRQ00.isEmpty() ? QString() : source.SRRQ00 + u' ' + source.SRSJ00, source.ZWXM00);
    if (narcotic)
        target.SetDoseCount(source.ZYTS00);

    // 6. The source's drugs against today's pharmacy.
    const QString recent = checkSourceDrugs(db, c, source.CFLSH0, out);
    // 7. The lines of an earlier quote and empty lines go.
    RemoveLinesOfState(target, QStringLiteral("1"), true);
    // 8. The patient's recent use of a drug stops the quote where the hospital wants it so.
    if (!recent.isEmpty() && WsParams.YS_YYSYTSTS.contains(u'Y')) {
        ShowWarning(recent);
        out.refused = true;
        return out;
    }
    // 9. The quoted prescription's state.
    target.ShowQuotedState(source.CFLSH0);

    // 10. Its lines with today's price; 11. the doctor's levels over them.
    const std::vector<QVariantMap> lines = pqSourceLines(db, c, source.CFLSH0);
    if (!permittedForDoctor(c, lines)) {
        out.refused = true;
        return out;
    }

    // 12. One line per source line.
    const bool dayLimitFree =
        (WsParams.YS_SFXZFNHYBBRZDTS.trimmed() == QLatin1String("0") || !c.cover.InsuredDayLimited()) &&
        WsParams.YS_CFXZZDTS.trimmed() == QLatin1String("0");
    for (const QVariantMap& l : lines) {
        const int row = target.AppendLine();
        writeQuotedLine(c, target, row, l, groupBase, dayLimitFree);
        const auto [klass, ratio] = quotedInsuranceOf(db, c, pqNumberText(pqText(l, "YPNM00")));
        target.SetValue(row, QStringLiteral("YBLB00"), klass);
        target.SetValue(row, QStringLiteral("ZFBL00"), ratio);
        ++out.appended;
    }
    // After the lines: a herbal dose above the herb's maximum takes its reason, or loses its dose.
    if (herbal && c.overDose && WsParams.YS_CDJLSFTCZF != YesNoM::No)
        checkHerbalOverDose(c, target);
    target.FocusGrid();
    // 13. What the pharmacy does not keep or has stopped, then the recent use.
    const QString stock = pqStockText(c, out.missing, out.stopped);
    if (!stock.isEmpty())
        ShowMsgBox(stock, IMessageBoxes::Plain);
    if (!recent.isEmpty() && !herbal)
        ShowMsgBox(recent, IMessageBoxes::Plain);
    return out;
}

int RemoveLinesOfState(IQuoteLineTarget& target, const QString& state, bool withoutDrug)
{
    int removed = 0;
    for (int r = 0; r < target.LineCount();) {
        const bool drugless = withoutDrug && target.Text(r, QStringLiteral("YPNM00")).trimmed().isEmpty();
        if (drugless || target.Text(r, QStringLiteral("CFMXZT")).trimmed() == state) {
            const int before = target.LineCount();
            target.DeleteLine(r);
            // A line that cannot go is passed, so the walk always ends.
            if (target.LineCount() < before) {
                ++removed;
                continue;
            }
        }
        ++r;
    }
    return removed;
}
