/*
 * Turns one key press in a diagnosis grid into a decision and touches neither widgets nor stored
 * rows: the result depends on the arguments alone. Keys that do not belong to this step drop out
 * first. Then the western grid is judged by the field of its current column, the TCM grid by its
 * name column or field, and the name columns share one rule for the entry mode. The caller has to
 * carry out the returned action.
 */
#include "record/DiagnosisEntry.h"

#include <Qt>

namespace {

// Digits, letters, the numeric keypad and F1 to F10 (virtual keys 0x60 to 0x79), Space.
bool entryKeyConsidered(const DiagnosisKey& k)
{
    if (k.modifiers)
        return false;
    // Qt reports the digits of the numeric keypad with the same Key_0 to Key_9 codes, so this
    // range covers both rows of digits.
    if ((k.key >= Qt::Key_0 && k.key <= Qt::Key_9) || (k.key >= Qt::Key_A && k.key <= Qt::Key_Z) ||
        k.key == Qt::Key_Space)
        return true;
    return k.key >= Qt::Key_F1 && k.key <= Qt::Key_F10;
}

// The name edit by the entry mode: "forced" opens it on every key, "M" unless an input
// method is active, otherwise Space opens it and other keys stay free text.
DiagnosisKeyDecision entryNameEdit(bool forced, const DiagnosisEntrySettings& s, bool space, DiagnosisKeyAction edit)
{
    if (forced)
        return {edit, {}};
    // Tested before Space, so in mode "M" with an active input method even Space is swallowed.
    if (s.entryMode == QStringLiteral("M"))
        return {s.imeActive ? DiagnosisKeyAction::Nothing : edit, {}};
    if (space)
        return {edit, {}};
    return {DiagnosisKeyAction::LeaveToGrid, {}};
}

}  // namespace

DiagnosisKeyDecision DecideDiagnosisKey(bool western, const QString& field, bool tcmNameColumn, bool readOnly,
                                        const DiagnosisKey& key, const DiagnosisEntrySettings& s)
{
    if (readOnly || !entryKeyConsidered(key))
        return {};
    const bool space = key.key == Qt::Key_Space;
    // Shift was refused above, but Caps Lock can still give a capital: "G" starts the lookup as
    // "g". Space starts it empty.
    const QString lower = space ? QString() : key.text.toLower();
    const QString f = field.trimmed().toUpper();
    if (western) {
        if (f == QStringLiteral("ZDMC00")) {
            if (s.inputMode == QStringLiteral("0")) {
                const bool forced =
                    (s.entryMode == QStringLiteral("N") || s.entryMode == QStringLiteral("K")) && !s.module8Z01;
                return entryNameEdit(forced, s, space, DiagnosisKeyAction::WesternNameEdit);
            }
            if (s.inputMode == QStringLiteral("1")) {
                // In mode "Y" Space opens the picker and a letter is swallowed; with module8Z01
                // both are swallowed.
                const bool opens =
                    (s.entryMode == QStringLiteral("N") || s.entryMode == QStringLiteral("K") || space) &&
                    !s.module8Z01;
                return opens ? DiagnosisKeyDecision{DiagnosisKeyAction::IcdPicker, lower}
                             : DiagnosisKeyDecision{DiagnosisKeyAction::Nothing, {}};
            }
            return {DiagnosisKeyAction::Nothing, {}};
        }
        if (f == QStringLiteral("FWMC00"))
            return {DiagnosisKeyAction::PositionEdit, lower};
        if (f == QStringLiteral("BWMC00"))
            return {DiagnosisKeyAction::PartEdit, lower};
        if (f == QStringLiteral("ZDMSMC")) {
            if (space && s.remarkSetting != YesNoM::No)
                return {DiagnosisKeyAction::RemarkEdit, {}};
            return {DiagnosisKeyAction::RowIntoEdit, {}};
        }
        return {DiagnosisKeyAction::RowIntoEdit, {}};
    }
    if (tcmNameColumn) {
        // "K" forces the dictionary for western names only.
        const bool forced = s.entryMode == QStringLiteral("N") && !s.module8Z01;
        return entryNameEdit(forced, s, space, DiagnosisKeyAction::TcmNameEdit);
    }
    if (f == QStringLiteral("ZDMSMC")) {
        // Without the remark setting each key reaching this point puts the row into edit. With it
        // Space opens the phrases and the rest is swallowed, whereas the western remark still
        // takes typed text.
        if (s.remarkSetting == YesNoM::No)
            return {DiagnosisKeyAction::RowIntoEdit, {}};
        return {space ? DiagnosisKeyAction::RemarkEdit : DiagnosisKeyAction::Nothing, {}};
    }
    return {DiagnosisKeyAction::RowIntoEdit, {}};
}
