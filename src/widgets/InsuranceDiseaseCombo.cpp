/*
 * Stores each code as its combo entry's data, so reading and selecting go by code while the user
 * sees names.
 */
#include "widgets/InsuranceDiseaseCombo.h"
#include "common/EncounterState.h"

#include <QComboBox>
#include <QLabel>

void ApplySpecialDiseaseControls(const SpecialDiseaseControls& c, QComboBox* combo, QLabel* label)
{
    const bool shown = c.visibility == SpecialDiseaseControls::Shown;
    combo->setVisible(shown);
    if (label)
        label->setVisible(shown);
    if (c.entries == SpecialDiseaseControls::Clear) {
        combo->clear();
    } else if (c.entries == SpecialDiseaseControls::Refill) {
        combo->clear();
        // Names beyond the end of codes get an empty code.
        for (int i = 0; i < c.names.size(); ++i)
            combo->addItem(c.names[i], c.codes.value(i));
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    }
}

QString SpecialDiseaseCode(const QComboBox* combo)
{
    // isHidden, unlike isVisible, stays false when only a parent is hidden, so an unshown page
    // still yields its code.
    if (!combo || combo->isHidden() || combo->currentIndex() < 0)
        return {};
    return combo->currentData().toString().trimmed();
}

void SelectSpecialDisease(QComboBox* combo, const QString& code)
{
    // A blank code skips the search and, like an unlisted one, gives -1.
    const int at = code.trimmed().isEmpty() ? -1 : combo->findData(code.trimmed());
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}
