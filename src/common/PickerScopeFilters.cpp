/*
 * Builds table, condition text and bound values for the diagnosis, lab and exam pickers. The lab
 * and exam functions start from a base condition and pass the same filter through helpers for
 * common items, colour, insurance, special disease and branch. Each helper appends text and values
 * in step, because the question marks are matched by position; a condition moved without its
 * values would bind the wrong ones.
 */
#include "common/PickerScopeFilters.h"

namespace {

// The item is in a catalogue of the special disease that allows every item of the
// scheme (marks "0", "1"), or it is linked to the disease and the disease's catalogue
// lists its items (marks "2", "3").
void scopeDiseaseClause(ItemPickerFilter& f, const QString& ybzxlb, const QString& code)
{
    // The linked items as an uncorrelated set: the lookup may wrap the view as it likes.
    f.filter += QStringLiteral(
        " and (exists (select 1 from BM_TSBZB0 C WHERE C.YBZXLB=? AND C.BH0000=? AND C.MLXZBZ IN ('0','1'))"
        " or ZLXMID in (select B.XMBH00 from BM_XMBZ00 b, BM_TSBZB0 c where B.TYPE00='1'"
        " AND B.BH0000=C.BH0000 AND B.YBZXLB=C.YBZXLB AND B.YBZXLB=? AND B.BH0000=? AND C.MLXZBZ IN ('2','3')))");
    // The text asks for centre class and disease code twice, once per subquery, so the pair is
    // bound twice in the same order.
    f.values << ybzxlb << code << ybzxlb << code;
}

void scopeCommonItems(ItemPickerFilter& f, const ScopedPickerInputs& in)
{
    // The added text opens with "and", so a condition must already stand in the filter; both
    // pickers set theirs first. Any scope other than "2" or "1" adds nothing.
    if (in.scope == u'2') {
        f.filter += QStringLiteral(" and zlxmid in (select zlxmid from vw_xt_yscyzl_all where bh0000=?)");
        f.values << in.empNo;
    } else if (in.scope == u'1') {
        f.filter += QStringLiteral(" and zlxmid in (select zlxmid from vw_xt_kscyzl_all where bh0000=?)");
        f.values << in.deptNo;
    }
}

QString scopeInsuranceCondition(QVariantList& values, const ScopedPickerInputs& in)
{
    // The values are appended here, before the caller has added the returned text, so that text
    // must go directly at the end of the filter that owns this list. The outer brackets keep the
    // "or" from loosening the conditions before it.
    values << in.ybzxlb << in.YBBRLB << in.FBBH00;
    return QStringLiteral("((YBZXLB=? and YBBRLB=? and FBBH00=?) or (SFSFXM='N'))");
}

// Items of every branch ("0") and of the login department's branch, both compared as
// six-character keys.
void scopeBranch(ItemPickerFilter& f, const QString& hospital)
{
    // The cast pads shorter keys with blanks to six characters, so "0" is compared in the same
    // form as a branch number. The brackets hold the "or" together once the clause is joined to
    // others.
    const QString clause = QStringLiteral("(FYID00=CAST('0' AS char(6)) or FYID00=CAST(? AS char(6)))");
    f.filter = f.filter.trimmed().isEmpty() ? clause : f.filter + QStringLiteral(" and ") + clause;
    f.values << hospital;
}

bool scopeInsured(const QString& ybzxlb)
{
    // InScheme looks at the centre class alone, so the other codes can stay empty; the constructor
    // trims the text.
    return PatientCover({}, ybzxlb, {}).InScheme();
}

// The colour column at the installation that colours insured items: none unless the fee
// class is "11"; COLOUR9 for an insured patient of that class.
void scopeColour(ItemPickerFilter& f, const ScopedPickerInputs& in)
{
    if (!in.colourSite)
        return;
    // Fee class "11" without a scheme matches neither branch and keeps the colour the filter
    // already had.
    if (in.FBBH00.trimmed() != QStringLiteral("11"))
        f.colour = ItemColourField::Drop;
    else if (scopeInsured(in.ybzxlb))
        f.colour = ItemColourField::COLOUR9;
}

}  // namespace

PickerColumns PickerInsuranceColumns(const PatientCover& cover, const QString& ruralSetting)
{
    PickerColumns c;
    // Only "N" turns the rural columns off; an empty setting counts as on.
    const bool rural = ruralSetting.trimmed() != QStringLiteral("N");
    if (!cover.IsInsured()) {
        c.rural = rural;
        c.insurance = true;
    } else if (cover.IsRural()) {
        c.rural = rural;
        c.insurance = false;
    } else {
        c.rural = false;
        c.insurance = true;
    }
    return c;
}

void ApplyPickerColumns(QStringList& fieldList, const PickerColumns& columns)
{
    // Entry i names the field and entry i + 3 holds its visibility. The bound leaves an incomplete
    // last group alone: of 10 entries, the groups at 0 and 4 are handled and the last two entries
    // are not read.
    for (qsizetype i = 0; i + 3 < fieldList.size(); i += 4) {
        const QString field = fieldList.at(i).trimmed().toUpper();
        if (field == QStringLiteral("YBLBMC") || field == QStringLiteral("ZFBL00"))
            fieldList[i + 3] = columns.insurance ? QStringLiteral("是") : QStringLiteral("否");
        else if (field == QStringLiteral("NBLBMC") || field == QStringLiteral("NBZFBL"))
            fieldList[i + 3] = columns.rural ? QStringLiteral("是") : QStringLiteral("否");
    }
}

DiagnosisPickerSource DiagnosisPickerFilter(QChar scope, qint64 doctorId, qint64 deptId)
{
    DiagnosisPickerSource f;
    // The scope changes only the view; the condition and its two values, doctor before department,
    // are the same for all three.
    f.table = scope == u'2'   ? QStringLiteral("vw_ys_ysjbzd")
              : scope == u'1' ? QStringLiteral("vw_ys_ksjbzd")
                              : QStringLiteral("vw_ys_jbzdzd");
    f.filter = QStringLiteral("(cjr000=? or cjks00=? or yxfw00='2')");
    f.values << doctorId << deptId;
    return f;
}

LabPickerFilters LabItemPickerFilters(const ScopedPickerInputs& in)
{
    LabPickerFilters out;
    ItemPickerFilter& lab = out.jyxm;
    ItemPickerFilter& ln = out.jyZxxmLN;
    // The newer picker starts from the filter it already holds. That filter is replaced below only
    // for a shown picker and a centre class that is neither empty nor "0"; otherwise the later
    // clauses are added to it.
    ln = in.labLN;
    lab.table = QStringLiteral("VW_YS_FBFYYZ");
    lab.filter = QStringLiteral("LBBH00='4'");
    if (!in.labSpecialty.trimmed().isEmpty()) {
        lab.filter += QStringLiteral(" and ZYZBID=?");
        lab.values << in.labSpecialty.trimmed();
    }
    scopeCommonItems(lab, in);
    scopeColour(lab, in);
    const QString category = in.ybzxlb.trimmed();
    // Both "0" and an empty class stay on VW_YS_FBFYYZ without an insurance condition; any other
    // class moves to VW_YS_YBFYYZ.
    if (category == QStringLiteral("0")) {
        lab.table = QStringLiteral("VW_YS_FBFYYZ");
    } else if (!category.isEmpty()) {
        lab.table = QStringLiteral("VW_YS_YBFYYZ");
        lab.filter += QStringLiteral(" and ") + scopeInsuranceCondition(lab.values, in);
        if (in.labLNVisible) {
            ln.table = QStringLiteral("VW_YS_YBFYYZ");
            // The old condition is dropped, so its values must go as well, or they would take the
            // places of the three insurance values.
            ln.values.clear();
            ln.filter = scopeInsuranceCondition(ln.values, in) + u' ';
        }
    }
    if (scopeInsured(category) && in.diseaseNarrowsItems) {
        if (!in.labDisease.trimmed().isEmpty())
            scopeDiseaseClause(lab, category, in.labDisease.trimmed());
        if (!in.labLNDisease.trimmed().isEmpty())
            scopeDiseaseClause(ln, category, in.labLNDisease.trimmed());
    }
    // The combined lab entry lists lab items only.
    if (in.labEntryLN && in.labPanel == LabPanel::Separate && !ln.filter.contains(QStringLiteral("LBBH00=4")) &&
        !ln.filter.contains(QStringLiteral("LBBH00='4'"))) {
        // Both spellings of the class test, with and without quotes, are looked for first, so a
        // filter already limited to lab items does not get a second limit.
        const QString labOnly = QStringLiteral("ZLXMID in (select ZLXMID from BM_ZLZD00 where LBBH00='4')");
        ln.filter = ln.filter.trimmed().isEmpty() ? labOnly : ln.filter + QStringLiteral(" and ") + labOnly;
    }
    scopeBranch(lab, in.deptHospitalId);
    scopeBranch(ln, in.deptHospitalId);
    return out;
}

ItemPickerFilter ExamItemPickerFilter(const ScopedPickerInputs& in)
{
    ItemPickerFilter f;
    f.table = QStringLiteral("VW_YS_FBFYYZ");
    const QStringList excluded = WholeNumberIds(in.excludedItemIds);
    // Called in each branch after that branch has set its condition and values, so the excluded
    // ids are bound behind them. In PostgreSQL "<> ALL" holds for an empty array, which then
    // leaves nothing out.
    auto notExcluded = [&] {
        f.filter += QStringLiteral(" and ZLXMID <> ALL(CAST(? AS numeric[]))");
        f.values << QVariant(excluded);
    };
    const QString first = in.categoryFirst.trimmed();
    const QString second = in.categorySecond.trimmed();
    // A chosen category goes before the radio buttons. It needs a first-level code: first "12"
    // with an empty second filters on YJBH00 alone, while an empty first falls through to the
    // branches below.
    if (in.otherPageActive && in.categoryChosen && !first.isEmpty()) {
        if (!second.isEmpty()) {
            f.filter = QStringLiteral("ZLXMID in (select ZLXMID from VW_YS_ZLXMSTRUCTURE where YJBH00=? and EJBH00=?)");
            f.values << first << second;
        } else {
            f.filter = QStringLiteral("ZLXMID in (select ZLXMID from VW_YS_ZLXMSTRUCTURE where YJBH00=?)");
            f.values << first;
        }
        notExcluded();
    } else if (in.examRadiosVisible && in.examOnly) {
        f.filter = QStringLiteral("LBBH00='3'");
        notExcluded();
    } else {
        f.filter = QStringLiteral("LBBH00 <> ALL(CAST(? AS text[]))");
        f.values << QVariant(in.excludedItemKinds);
        // With the default excluded class "4", this choice leaves every class but "4" and "3".
        if (in.examRadiosVisible && in.treatmentsOnly)
            f.filter += QStringLiteral(" AND LBBH00<>'3'");
        notExcluded();
    }
    scopeCommonItems(f, in);
    scopeColour(f, in);
    const QString category = in.ybzxlb.trimmed();
    if (category == QStringLiteral("0")) {
        f.table = QStringLiteral("VW_YS_FBFYYZ");
    } else if (!category.isEmpty()) {
        f.table = QStringLiteral("VW_YS_YBFYYZ");
        f.filter += QStringLiteral(" and ") + scopeInsuranceCondition(f.values, in);
    }
    if (scopeInsured(category) && in.diseaseNarrowsItems) {
        // Only the disease of the page in front counts; when its code is empty, the other page's
        // choice is not used instead.
        const QString code = (in.otherPageActive ? in.otherDisease : in.examDisease).trimmed();
        if (!code.isEmpty())
            scopeDiseaseClause(f, category, code);
    }
    scopeBranch(f, in.deptHospitalId);
    return f;
}
