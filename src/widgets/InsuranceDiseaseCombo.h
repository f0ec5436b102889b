#pragma once
#include <QString>

class QComboBox;
class QLabel;
struct SpecialDiseaseControls;

// The insurance special-disease combos of the encounter's pages (the prescription sheets'
// "特殊病种", the request pages' "医保特殊病种："): shown, hidden, emptied or refilled as the
// load of the patient decided (names shown, codes as the entries' values, the empty first
// entry selected after a refill).
void ApplySpecialDiseaseControls(const SpecialDiseaseControls& controls, QComboBox* combo, QLabel* label);
// The code of the selected entry; empty without a selection or while the combo is hidden.
QString SpecialDiseaseCode(const QComboBox* combo);
// Selects the entry of a code (the empty first entry when the code is not listed).
void SelectSpecialDisease(QComboBox* combo, const QString& code);
