#pragma once
#include <QString>

// The columns of the western and narcotic sheets' line grid, shared by the files of
// WesternPrescriptionPage.
namespace WesternSheet {

constexpr int ColGroup = 0, ColDrug = 1, ColDose = 3, ColUsage = 5, ColFrequency = 6, ColDays = 7, ColTotal = 9,
              ColUnit = 10, ColSkinTest = 12, ColNote = 13, ColPrice = 14, ColReason = 18;

// The caption of the database boxes of the line checks: the encounter window's.
inline QString EncounterCaptionForChecks()
{
    return QStringLiteral("门诊病人就诊");
}

// A key that opens a picker: a blank or an ASCII letter or digit.
inline bool WpPickerChar(const QString& t)
{
    if (t.size() != 1)
        return false;
    const QChar c = t[0];
    return c == u' ' || (c.unicode() < 128 && c.isLetterOrNumber());
}

}  // namespace WesternSheet
