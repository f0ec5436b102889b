#include "prescription/TemplateUse.h"
#include "common/PageTag.h"
#include "prescription/DrugLists.h"

#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "core/Money.h"
#include "db/Parameter.h"
#include "db/SqlRoutines.h"

#include <cmath>

namespace {

QString tuText(const QVariantMap& row, const char* field)
{
    return row.value(QString::fromLatin1(field)).toString().trimmed();
}

double tuNumber(const QVariantMap& row, const char* field)
{
    bool ok = false;
    const double v = tuText(row, field).toDouble(&ok);
    return ok ? v : 0;
}

// The rows of a result by upper-case field name; values as the server wrote them.
std::vector<QVariantMap> tuRows(DbResult r)
{
    std::vector<QVariantMap> rows;
    while (r.next()) {
        QVariantMap m;
        for (int c = 0; c < r.columnCount(); ++c) {
            const QString name = r.columnName(c).toUpper();
            // The first of two columns of one name is the one read by name.
            if (!m.contains(name))
                m.insert(name, r.isNull(c) ? QVariant() : QVariant(r.text(c)));
        }
        rows.push_back(m);
    }
    return rows;
}

// A number without trailing zeros, as the lines keep typed numbers.
QString tuNumberText(const QString& exact)
{
    QString t = exact.trimmed();
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

}  // namespace

QString TemplateUseKind(PageTag tag, int westernKindItem)
{
    switch (tag) {
    case PageTag::Western:
        if (WsParams.WesternRxDrugClasses.contains(QStringLiteral("1")))
            return QStringLiteral("6");
        return westernKindItem >= 1 ? QStringLiteral("1") : QStringLiteral("0");
    case PageTag::Herbal:
        return QStringLiteral("2");
    case PageTag::Narcotic:
        return QStringLiteral("7");
    case PageTag::Lab:
    case PageTag::LabLN:
        return QStringLiteral("4");
    case PageTag::Exam:
    case PageTag::Other:
    case PageTag::ExamLN:
        return QStringLiteral("5");
    default:
        return {};
    }
}

bool CheckTemplateDrugsMatchDictionary(const std::vector<QVariantMap>& lines)
{
    QStringList names;
    for (const QVariantMap& l : lines) {
        if (tuText(l, "YPMCX0") == tuText(l, "YPMCY0") && tuText(l, "MBQZFS") == tuText(l, "QZFS00"))
            continue;
        const QString name = tuText(l, "YPMCX0");
        if (!names.contains(name))
            names << name;
    }
    if (names.isEmpty())
        return true;
    ShowWarning(names.join(u',') + QStringLiteral(" 项目与对应字典信息(名称、取整方式)不符,请修改对应模板后再次引用!"));
    return false;
}

bool TemplateCardCheck(const std::function<bool(QString& patientId)>& reader, const QString& openPatientId)
{
    QString patient;
    if (!reader || !reader(patient)) {
        ShowWarning(QStringLiteral("请先读卡,才能查询!"));
        return false;
    }
    if (patient.trimmed() != openPatientId.trimmed()) {
        ShowWarning(QStringLiteral("此卡非当前病人的卡,请重新读卡!"));
        return false;
    }
    return true;
}

namespace {

// The template lines with the dictionary beside them, of the kind's classes only.
std::vector<QVariantMap> readTemplateLines(DbSession& db, const QStringList& lineIds, const TemplateUseContext& c)
{
    QString classFilter;
    QVariantList values{lineIds};
    if (c.kind == QLatin1String("7")) {
        classFilter = QStringLiteral(" AND (b.MZDJ00<>'0' OR b.DPDJ00<>'0' OR b.SJDJ00<>'0')");
    } else {
        classFilter = QStringLiteral(" and a.lbbh00 = ANY(?)");
        values << (c.kind == QLatin1String("1")   ? WsParams.PatentRxDrugClasses
                   : c.kind == QLatin1String("2") ? QStringList{QStringLiteral("2")}
                                                  : WsParams.WesternRxDrugClasses);
    }
    // The template keeps the dose in the drug's dose unit; a drug prescribed in an
    // outpatient unit of its own (MZKFDW) gets it in that unit by its factor F2J000. A drug
    // without one keeps the dose as it stands (so does a factor of 0 or none).
    return tuRows(db.read(
        {QStringLiteral("select a.MXID00,a.MBID00,a.YPNM00,CASE WHEN COALESCE(trim(b.MZKFDW),'')<>'' THEN "
                        "Round(a.JL0000/COALESCE(NULLIF(b.F2J000,0),1),4) ELSE a.JL0000 END JL0000,"
                        "a.YPZSL0,COALESCE(NULLIF(trim(b.MZKFDW),''),b.jldw00) JLDW00,a.ZSL000,a.ZLDW00,a.LSDJ00,"
                        "a.ZHL000,a.MBYPMC YPMC00,a.YPGG00,a.LBBH00,a.Z2J000,a.M2J000,a.K2J000,a.ZYFYDW,a.MZFYDW,"
                        "a.KCDW00,a.YYSJ00,a.YYSJDW,a.PCID00,a.ZQCS00,a.PCMC00,a.ZQCD00,a.YFID00,a.YFMC00,a.XMYFID,"
                        "a.YYZF00,a.XMYFMC,a.ZNXH00,a.TS0000,a.ZB0000,a.ZBBH00,b.LSJ000 DLSJ00,"
                        "a.YPZSL0/NULLIF(b.M2J000,0) MZDWSL,a.YPTYM0,b.YPMCLB,b.F2J000,b.CFJB00,b.DPDJ00,b.MZDJ00,"
                        "b.SJDJ00,b.KSSJB0,b.GZDJ00,a.MBYPMC YPMCX0,b.YPMC00 YPMCY0,a.MBQZFS,b.QZFS00"
                        " from VW_XT_YPMBMX a,BM_YD0000 b where a.ypnm00=b.ypnm00 and a.MXID00 = ANY(?::numeric[])") +
             classFilter + QStringLiteral(" order by a.zbbh00,a.znxh00,a.mxid00"),
         values}));
}

// The drugs' notes shown, and what the patient was given of them lately (western and
// narcotic pages), one text.
QString showNotesAndRecentUse(DbSession& db, const std::vector<QVariantMap>& lines, const TemplateUseContext& c,
                              bool askRecent)
{
    QString recent;
    for (const QVariantMap& l : lines) {
        DbResult note = db.read({QStringLiteral("SELECT NDJCTS,ZDXL00 FROM BM_YD0000 WHERE YPNM00=?"),
                                 {NumberOrNull(tuText(l, "YPNM00"))}});
        if (note.next() && !note.text(0).trimmed().isEmpty())
            ShowInfo(tuText(l, "YPMC00") + u':' + note.text(0));
        if (askRecent) {
            DbResult use = db.read({QStringLiteral("select SF_YS_GETBRLSYPYYL(?,?) VTS000"),
                                    {NumberOrNull(tuText(l, "YPNM00")), NumberOrNull(c.BRID00)}});
            const QString v = use.next() ? use.text(0).trimmed() : QString();
            if (!v.isEmpty())
                recent += v + u'\r';
        }
    }
    return recent;
}

// The insurance class and the patient's share of a drug: "7" and "1" for a patient
// without insurance or a drug the insurance does not list.
std::pair<QString, QString> insuranceClassOf(DbSession& db, const QString& drug, const TemplateUseContext& c)
{
    QString klass = QStringLiteral("7");
    QString ratio = QStringLiteral("1");
    if (c.cover.InScheme()) {
        DbResult ins =
            c.tag == PageTag::Narcotic
                ? db.read({QStringLiteral("select YBLB00,ZFBL00 from BM_YBSFDY where SFYP00='Y' and "
                                          "SFXMID=? and YBZXLB=? and YBBRLB=? and FBBH00=?"),
                           {NumberOrNull(drug), c.cover.Scheme(), c.cover.PatientClass(), c.cover.FeeClass()}})
                : db.read({QStringLiteral("select YBLB00,ZFBL00 from ") + DrugListFor(c.tag, c.cover).view +
                               QStringLiteral(" where ypnm00=? and "
                                              "YFBMBH=? and YBZXLB=? and YBBRLB=? and FBBH00=?"),
                           {NumberOrNull(drug), NumberOrNull(c.pharmacyCode), c.cover.Scheme(), c.cover.PatientClass(),
                            c.cover.FeeClass()}});
        if (ins.next()) {
            klass = ins.text(0).trimmed();
            ratio = tuNumberText(ins.text(1));
        }
    }
    return {klass, ratio};
}

// One template line written into the page's new row with the stock price of its
// pharmacy, and its totals.
void fillTemplateLine(ITemplateLineTarget& target, int row, const QVariantMap& l, const QString& drug,
                      const QString& stockPrice, const TemplateUseContext& c, bool grouped)
{
    const bool western = c.tag == PageTag::Western;
    const bool herbal = c.tag == PageTag::Herbal;
    const bool narcotic = c.tag == PageTag::Narcotic;
    const QString tplName = tuText(l, "YPMC00");
    const QString generic = tuText(l, "YPTYM0");
    const bool knownBySecond = tuText(l, "YPMCLB") == QLatin1String("1");
    QString name = tplName;
    if (WsParams.YS_XSYPBM == YesNoM::M)
        name = !knownBySecond && !generic.isEmpty() ? generic : tplName;
    else if (WsParams.YS_XSYPBM == YesNoM::No)
        name = !knownBySecond || generic.isEmpty() ? tplName : generic;
    auto set = [&target, row](const char* field, const QVariant& v) {
        target.SetValue(row, QString::fromLatin1(field), v);
    };
    set("CFLSH0", c.number);
    set("YPNM00", drug);
    set("YPMC00", name);
    set("YPGG00", tuText(l, "YPGG00"));
    set("CFDW00", tuText(l, "MZFYDW"));
    // The price of one prescription unit, to the fourth place as the lines keep it.
    const double perStock = tuNumber(l, "K2J000");
    if (perStock != 0) {
        const double price = stockPrice.trimmed().toDouble() / perStock * tuNumber(l, "M2J000");
        set("LSDJ00", tuNumberText(QString::number(price, 'f', 4)));
    }
    set("YFID00", tuText(l, "YFID00"));
    set("YFMC", tuText(l, "YFMC00"));
    set("PCID00", tuText(l, "PCID00"));
    set("PCMC", tuText(l, "PCMC00"));
    set("YYZF00", tuText(l, "YYZF00"));
    set("CSL000", tuNumberText(tuText(l, "JL0000")));
    if (western || narcotic)
        set("F2J000", tuNumberText(tuText(l, "F2J000")));
    set("JLDW00", tuText(l, "JLDW00"));
    set("YYSJ00", tuNumberText(tuText(l, "YYSJ00")));
    set("YYSJDW", tuText(l, "YYSJDW"));
    set("SFZBY0", QStringLiteral("N"));
    set("ZQCS00", tuNumberText(tuText(l, "ZQCS00")));
    set("XMYFMC", tuText(l, "XMYFMC"));
    set("CFMXZT", QStringLiteral("2"));
    set("THBZ00", QStringLiteral("0"));
    set("ZHL000", tuNumberText(tuText(l, "M2J000")));
    if (western) {
        const int times = int(tuNumber(l, "ZQCS00"));
        const int days = int(tuNumber(l, "YYSJ00"));
        if (times > 0 && days > 0)
            set("ZXCS00", QString::number(times * days));
    }
    // 7.3 The line's total.
    target.CalcDrugLineTotal(row, QStringLiteral("0"));
    if (herbal) {
        // 7.4 The herbal usage and the total for the doses.
        set("ZJYFID", tuText(l, "YFID00"));
        if (target.Text(row, QStringLiteral("YPZSL0")).trimmed().isEmpty()) {
            const double doses = target.HerbalDoses().trimmed().toDouble();
            set("YPZSL0", QString::number(std::ceil(doses * tuNumber(l, "JL0000") - 1e-9)));
        }
        target.CalcDrugLineTotal(row, QStringLiteral("2"));
    } else {
        // 7.5 The template's group, and a total taken from it.
        const int group = std::abs(int(tuNumber(l, "ZBBH00")));
        if (group > 0 && grouped)
            set("ZB0000", QString::number(group));
        const bool ruleApplies = WsParams.YS_SFXZFNHYBBRZDTS == QLatin1String("0") || !c.cover.InsuredDayLimited();
        const QString total = target.Text(row, QStringLiteral("YPZSL0")).trimmed();
        if (ruleApplies && WsParams.YS_CFXZZDTS == QLatin1String("0") &&
            (total.isEmpty() || Money::parseOr0(total).isZero()))
            set("YPZSL0", QString::number(std::ceil(tuNumber(l, "MZDWSL") - 1e-9)));
    }
}

// What the pharmacy does not keep, in the words the hospital chose.
void reportMissing(const QStringList& missing, const TemplateUseContext& c)
{
    const QString list = missing.join(u',');
    if (WsParams.YS_WKCTSFS != QLatin1String("1"))
        ShowInfo(QStringLiteral("药房") + c.pharmacyName + QStringLiteral("没有药品") + list);
    else
        ShowInfo(c.pharmacyName + QStringLiteral("药品") + list +
                 QStringLiteral(" 编码已停用,请选择更换另一药品编码信息"));
}

}  // namespace

TemplateUseOutcome ApplyTemplateDrugLines(DbSession& db, const QStringList& lineIds, const TemplateUseContext& c,
                                          ITemplateLineTarget& target)
{
    TemplateUseOutcome out;
    if (lineIds.isEmpty())
        return out;
    const bool herbal = c.tag == PageTag::Herbal;

    // 1. The template lines with the dictionary beside them.
    const std::vector<QVariantMap> lines = readTemplateLines(db, lineIds, c);
    // 2. The doctor's drug permissions over all lines.
    if (c.permissionRefusal) {
        const QString refusal = c.permissionRefusal(lines);
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            out.refused = true;
            return out;
        }
    }
    // 3. The dictionary's names and rounding.
    if (WsParams.TemplateDrugsMustMatch && !CheckTemplateDrugsMatchDictionary(lines)) {
        out.refused = true;
        return out;
    }
    // 4. Grouped when any line belongs to a group.
    bool grouped = false;
    for (const QVariantMap& l : lines)
        grouped = grouped || (!tuText(l, "ZB0000").isEmpty() && tuText(l, "ZB0000") != QLatin1String("0"));

    // 5. The drugs' notes, and what the patient was given of them lately.
    const QString recent = showNotesAndRecentUse(db, lines, c, c.tag == PageTag::Western || c.tag == PageTag::Narcotic);
    // 6. Recent use stops the application where the hospital wants it so.
    if (!recent.isEmpty() && WsParams.YS_YYSYTSTS.contains(u'Y')) {
        ShowWarning(recent);
        out.refused = true;
        return out;
    }

    // 7. The lines, the first of adjacent equal drugs only.
    const QString stockView = DrugListFor(c.tag, c.cover).view;
    if (!lines.empty() && herbal)
        target.SetHerbalDoses(tuText(lines.front(), "TS0000"));
    QString previousDrug;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QVariantMap& l = lines[i];
        const QString drug = tuText(l, "YPNM00");
        if (i > 0 && drug == previousDrug)
            continue;
        previousDrug = drug;
        // 7.1 Stock and price in the page's pharmacy; the view is one of the program's.
        DbResult stock = db.read(
            {QStringLiteral("select LSJ000 from ") + stockView + QStringLiteral(" where YFBMBH=? and YPNM00=? limit 1"),
             {NumberOrNull(c.pharmacyCode), NumberOrNull(drug)}});
        if (!stock.next()) {
            out.missing << u'"' + tuText(l, "YPMC00") + u'(' + drug + QStringLiteral(")\"");
            continue;
        }
        // 7.2 The line, its totals and its insurance class.
        const int row = target.AppendLine();
        fillTemplateLine(target, row, l, drug, stock.text(0), c, grouped);
        const auto [klass, ratio] = insuranceClassOf(db, drug, c);
        target.SetValue(row, QStringLiteral("YBLB00"), klass);
        target.SetValue(row, QStringLiteral("ZFBL00"), ratio);
        ++out.applied;
    }
    // 8. The page's grid.
    target.FocusGrid();
    // 9. What the pharmacy does not keep.
    if (!out.missing.isEmpty())
        reportMissing(out.missing, c);
    // 10. The recent use, said at the end.
    if (!recent.isEmpty())
        ShowMsgBox(recent, IMessageBoxes::Plain);
    return out;
}
