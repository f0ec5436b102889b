/*
 * Builds the table, the SQL condition and the bound values for five item pickers from one set of
 * inputs. BuildItemPickerFilters first splits on whether the patient is in an insurance scheme,
 * which decides the view and the conditions, and pickerBuilder appends those conditions piece by
 * piece. Later steps add the lab-only and hospital conditions and set the colour column.
 * Placeholders are matched by position, so text and values have to grow together and in the same
 * order throughout.
 */
#include "common/ItemPickerFilters.h"
#include "common/PatientCover.h"

#include <QRegularExpression>

namespace {

// At most 18 digits, with an optional minus so that "-1" passes. Texts that fail are kept out of
// the numeric comparisons, where they could not be converted.
bool pickerIsWholeNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,18}$"));
    return number.match(text).hasMatch();
}

// Each method appends a condition and its values in one go. The inputs are held by reference, so a
// builder must not outlive them.
struct pickerBuilder {
    const ItemPickerInputs& in;
    QStringList ids;

    // The insurance-coverage condition: the item is covered for the patient's class, or
    // needs no coverage.
    void insurance(ItemPickerFilter& f) const
    {
        // Has no leading "and", so a caller puts one before it when the filter already has text.
        // The outer brackets keep the "or" from swallowing conditions joined on later.
        f.filter += QStringLiteral("((YBZXLB=? and YBBRLB=? and FBBH00=?) or (SFSFXM='N'))");
        f.values << in.ybzxlb << in.YBBRLB << in.FBBH00;
    }
    void excluded(ItemPickerFilter& f) const
    {
        // The whole list is bound as a single array value, so the number of placeholders does not
        // depend on how many ids there are.
        f.filter += QStringLiteral(" and ZLXMID <> ALL(CAST(? AS numeric[]))");
        f.values << QVariant(ids);
    }
    void kinds(ItemPickerFilter& f) const
    {
        // Like insurance, this starts without "and", so it can open a filter; excluded,
        // labSpecialty and disease bring their own and need text before them.
        f.filter += QStringLiteral("LBBH00 <> ALL(CAST(? AS text[]))");
        f.values << QVariant(in.excludedItemKinds);
    }
    void labSpecialty(ItemPickerFilter& f) const
    {
        // An empty or non-numeric specialty adds nothing, leaving the list open to all
        // specialties.
        if (pickerIsWholeNumber(in.labSpecialty.trimmed())) {
            f.filter += QStringLiteral(" and ZYZBID=?");
            f.values << in.labSpecialty.trimmed();
        }
    }
    // The special disease chosen on the page narrows the items to those of the disease.
    void disease(ItemPickerFilter& f, const QString& code) const
    {
        if (!in.diseaseNarrowsItems || code.trimmed().isEmpty())
            return;
        // The first exists does not mention the item: a disease marked '0' or '1' lets every item
        // through. One marked '2' or '3' passes just the items linked to it in BM_XMBZ00. The link
        // uses A.ZLXMID, so the picker's table must carry the alias A.
        f.filter += QStringLiteral(
            " and (exists (select 1 from BM_TSBZB0 C WHERE C.YBZXLB=? AND C.BH0000=? AND C.MLXZBZ IN ('0','1'))"
            " or exists (select 1 from BM_XMBZ00 b, BM_TSBZB0 c where A.ZLXMID=B.XMBH00 AND B.TYPE00='1'"
            " AND B.BH0000=C.BH0000 AND B.YBZXLB=C.YBZXLB AND B.YBZXLB=? AND B.BH0000=?"
            " AND C.MLXZBZ IN ('2','3'))) ");
        f.values << in.ybzxlb << code.trimmed() << in.ybzxlb << code.trimmed();
    }
};

}  // namespace

QString ItemPickerName(ItemPicker picker)
{
    switch (picker) {
    case ItemPicker::IptEdtZLXMMC:
        return QStringLiteral("IptEdtZLXMMC");
    case ItemPicker::IptEdtJcxm:
        return QStringLiteral("IptEdtJcxm");
    case ItemPicker::IptEdtJyxm:
        return QStringLiteral("IptEdtJyxm");
    case ItemPicker::IptEdtJcZxxm_LN:
        return QStringLiteral("IptEdtJcZxxm_LN");
    case ItemPicker::IptEdtJyZxxm_LN:
        return QStringLiteral("IptEdtJyZxxm_LN");
    }
    return {};
}

// Order and duplicates are kept: "12, x,12,-1" gives "12", "12", "-1".
QStringList WholeNumberIds(const QString& list)
{
    QStringList ids;
    for (const QString& part : list.split(u',')) {
        const QString id = part.trimmed();
        if (pickerIsWholeNumber(id))
            ids << id;
    }
    return ids;
}

ItemPickerFilters BuildItemPickerFilters(const ItemPickerInputs& in)
{
    pickerBuilder b{in, WholeNumberIds(in.excludedItemIds)};
    ItemPickerFilters out;
    ItemPickerFilter& other = out[int(ItemPicker::IptEdtZLXMMC)];
    ItemPickerFilter& exam = out[int(ItemPicker::IptEdtJcxm)];
    ItemPickerFilter& lab = out[int(ItemPicker::IptEdtJyxm)];
    ItemPickerFilter& examLN = out[int(ItemPicker::IptEdtJcZxxm_LN)];
    ItemPickerFilter& labLN = out[int(ItemPicker::IptEdtJyZxxm_LN)];

    // A patient row without an insurance category reads as one of no category; the
    // filters are always rebuilt, never left from the patient before.
    const PatientCover cover(in.FBBH00, in.ybzxlb, in.YBBRLB);
    // Outside a scheme neither the coverage condition nor a chosen special disease applies.
    if (!cover.InScheme()) {
        other.table = QStringLiteral("VW_YS_FBFYYZ");
        b.kinds(other);
        b.excluded(other);
        exam.table = QStringLiteral("VW_YS_FBFYYZ");
        exam.filter = QStringLiteral("LBBH00='3'");
        b.excluded(exam);
        lab.table = QStringLiteral("VW_YS_FBFYYZ");
        lab.filter = QStringLiteral("LBBH00='4' ");
        b.labSpecialty(lab);
        examLN.table = QStringLiteral("VW_YS_FBFYYZ");
        examLN.filter = QStringLiteral(" LBBH00='3' and JCLBID>0");
        labLN.table = QStringLiteral("VW_YS_FBFYYZ a ");
    } else {
        examLN.table = QStringLiteral("VW_YS_YBFYYZ a ");
        // Ends in "and" because the coverage condition follows directly; without that call the SQL
        // would be incomplete.
        examLN.filter = QStringLiteral(" LBBH00='3' and JCLBID>0  and ");
        b.insurance(examLN);
        other.table = QStringLiteral("VW_YS_YBFYYZ A");
        b.insurance(other);
        other.filter += QStringLiteral(" and ");
        b.kinds(other);
        b.excluded(other);
        b.disease(other, in.diseaseOther);
        lab.table = QStringLiteral("VW_YS_YBFYYZ A");
        b.insurance(lab);
        lab.filter += QStringLiteral(" and LBBH00 ='4'");
        b.labSpecialty(lab);
        b.disease(lab, in.diseaseLab);
        // With a disease narrowing the list, this filter ends with nine values: three for
        // coverage, one for the excluded ids, four for the disease and, from the loop below, one
        // for the hospital. Without a disease there are five.
        exam.table = QStringLiteral("VW_YS_YBFYYZ A");
        b.insurance(exam);
        exam.filter += QStringLiteral(" and LBBH00 ='3'");
        b.excluded(exam);
        b.disease(exam, in.diseaseExam);
        labLN.table = QStringLiteral("VW_YS_YBFYYZ A");
        b.insurance(labLN);
        labLN.filter += u' ';
        b.disease(labLN, in.diseaseLabLN);
    }

    // The combined lab entry lists lab items only.
    if (in.labEntryLN && in.labPanel == LabPanel::Separate && !labLN.filter.contains(QStringLiteral("LBBH00='4'"))) {
        // Refers to the view as "a", which is why both labLN tables above are given that alias.
        const QString labOnly = QStringLiteral("exists(select 1 from BM_ZLZD00 where ZLXMID=a.ZLXMID and LBBH00='4')");
        labLN.filter = labLN.filter.trimmed().isEmpty() ? QStringLiteral("  ") + labOnly
                                                        : labLN.filter + QStringLiteral(" and ") + labOnly;
    }

    // Items of every hospital (FYID00 "0") and of the login department's hospital, both
    // compared as keys blank-padded to six characters.
    const QString hospital = QStringLiteral("(FYID00=CAST('0' AS char(6)) or FYID00=CAST(? AS char(6)))");
    // Runs after the other conditions, so the hospital's placeholder and value both come last. An
    // empty filter, such as labLN's outside a scheme without the lab-only condition, becomes the
    // hospital condition alone, with no stray "and".
    for (ItemPickerFilter* f : {&exam, &other, &labLN}) {
        f->filter = f->filter.trimmed().isEmpty() ? hospital : f->filter + QStringLiteral(" and ") + hospital;
        f->values << in.deptHospitalId;
    }

    // One site shows the colour column only for its insured patients of fee class 11.
    if (in.deptHospitalId.trimmed() == QStringLiteral("617046")) {
        // Keep remains for a patient of fee class 11 who is not in a scheme, as neither branch
        // below takes that case.
        ItemColourField colour = ItemColourField::Keep;
        if (cover.FeeClass() != QStringLiteral("11"))
            colour = ItemColourField::Drop;
        else if (cover.InScheme())
            colour = ItemColourField::COLOUR9;
        other.colour = colour;
        lab.colour = colour;
    }
    return out;
}
