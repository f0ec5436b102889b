#pragma once
#include "common/WsParamValues.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>

// The tables and filters of the five treatment-item pickers of the encounter's request
// pages, from the patient's insurance class. The encounter works them out when it loads
// a patient; a request page works them out again when its own selections change (the
// lab specialty, a special disease), with the same routine. Every value of the patient,
// the parameters or a page reaches the filter as a bound value ("?" in order), never as
// text of the statement.

// The pickers, by their component names.
enum class ItemPicker {
    IptEdtZLXMMC,     // other-items page
    IptEdtJcxm,       // exam page
    IptEdtJyxm,       // lab page
    IptEdtJcZxxm_LN,  // newer exam page
    IptEdtJyZxxm_LN,  // newer lab page
};
inline constexpr int ItemPickerCount = 5;
QString ItemPickerName(ItemPicker picker);

// What a picker does with the colour column COLOUR9 of the item views.
enum class ItemColourField {
    Keep,     // as the page designed it
    Drop,     // no colour column
    COLOUR9,  // COLOUR9 is the colour column
};

struct ItemPickerFilter {
    QString table;
    QString filter;       // "?" placeholders …
    QVariantList values;  // … bound in order
    ItemColourField colour = ItemColourField::Keep;
    bool operator==(const ItemPickerFilter&) const = default;
};

struct ItemPickerInputs {
    // The patient (CurBrxx).
    QString ybzxlb;  // insurance centre category; "0" or empty: none
    QString YBBRLB;
    QString FBBH00;
    // A comma list of item ids left out ("-1": none); entries that are not whole
    // numbers are ignored.
    QString excludedItemIds = QStringLiteral("-1");
    // The lab specialty chosen on the lab page (ECmbJyzyzb at index 1 or more); empty
    // while none is chosen.
    QString labSpecialty;
    // The special disease chosen in the combo of a page (its trimmed code), empty when
    // the combo is hidden or has none selected: other items EcmbQtTsbz, lab
    // ExpandComboBox1, exam EcombJCTSBZ, newer lab EcbJytsbzLN.
    QString diseaseOther, diseaseLab, diseaseExam, diseaseLabLN;
    // The parameters and the session.
    // The item classes the exam and lab lists leave out (WsParams.YS_JCYPCZLXMLB).
    QStringList excludedItemKinds{QStringLiteral("4")};
    bool diseaseNarrowsItems = false;        // WsParams.YS_TSBZXZCFXM 'Y'
    bool labEntryLN = false;                 // WsParams.YS_JYXMLRFS
    LabPanel labPanel = LabPanel::Separate;  // WsParams.YS_JYXMLRFS_HB
    QString deptHospitalId;                  // DeptHospitalID
};

using ItemPickerFilters = std::array<ItemPickerFilter, ItemPickerCount>;

ItemPickerFilters BuildItemPickerFilters(const ItemPickerInputs& in);
inline const ItemPickerFilter& FilterOf(const ItemPickerFilters& f, ItemPicker p)
{
    return f[static_cast<int>(p)];
}
// Not of a temporary: the reference would outlive it.
const ItemPickerFilter& FilterOf(ItemPickerFilters&& f, ItemPicker p) = delete;

// The ids of a comma list that are whole numbers (in order).
QStringList WholeNumberIds(const QString& list);
