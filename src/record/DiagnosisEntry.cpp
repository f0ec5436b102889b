#include "record/DiagnosisEntry.h"

#include <Qt>

namespace {

// Digits, letters, the numeric keypad and F1 to F10 (virtual keys 0x60 to 0x79), Space.
bool entryKeyConsidered(const TDiagnosisKey& k)
{
    if (k.modifiers)
        return false;
    if ((k.key >= Qt::Key_0 && k.key <= Qt::Key_9) || (k.key >= Qt::Key_A && k.key <= Qt::Key_Z) ||
        k.key == Qt::Key_Space)
        return true;
    return k.key >= Qt::Key_F1 && k.key <= Qt::Key_F10;
}

// The name edit by the entry mode: "forced" opens it on every key, "M" unless an input
// method is active, otherwise Space opens it and other keys stay free text.
TDiagnosisKeyDecision entryNameEdit(bool forced, const TDiagnosisEntrySettings& s, bool space, TDiagnosisKeyAction edit)
{
    if (forced)
        return {edit, {}};
    if (s.entryMode == QStringLiteral("M"))
        return {s.imeActive ? TDiagnosisKeyAction::Nothing : edit, {}};
    if (space)
        return {edit, {}};
    return {TDiagnosisKeyAction::LeaveToGrid, {}};
}

}  // namespace

TDiagnosisKeyDecision DecideDiagnosisKey(bool western, const QString& field, bool tcmNameColumn, bool readOnly,
                                         const TDiagnosisKey& key, const TDiagnosisEntrySettings& s)
{
    if (readOnly || !entryKeyConsidered(key))
        return {};
    const bool space = key.key == Qt::Key_Space;
    const QString lower = space ? QString() : key.text.toLower();
    const QString f = field.trimmed().toUpper();
    if (western) {
        if (f == QStringLiteral("ZDMC00")) {
            if (s.inputMode == QStringLiteral("0")) {
                const bool forced =
                    (s.entryMode == QStringLiteral("N") || s.entryMode == QStringLiteral("K")) && !s.module8Z01;
                return entryNameEdit(forced, s, space, TDiagnosisKeyAction::WesternNameEdit);
            }
            if (s.inputMode == QStringLiteral("1")) {
                const bool opens =
                    (s.entryMode == QStringLiteral("N") || s.entryMode == QStringLiteral("K") || space) &&
                    !s.module8Z01;
                return opens ? TDiagnosisKeyDecision{TDiagnosisKeyAction::IcdPicker, lower}
                             : TDiagnosisKeyDecision{TDiagnosisKeyAction::Nothing, {}};
            }
            return {TDiagnosisKeyAction::Nothing, {}};
        }
        if (f == QStringLiteral("FWMC00"))
            return {TDiagnosisKeyAction::PositionEdit, lower};
        if (f == QStringLiteral("BWMC00"))
            return {TDiagnosisKeyAction::PartEdit, lower};
        if (f == QStringLiteral("ZDMSMC")) {
            if (space && s.remarkSetting != YesNoM::No)
                return {TDiagnosisKeyAction::RemarkEdit, {}};
            return {TDiagnosisKeyAction::RowIntoEdit, {}};
        }
        return {TDiagnosisKeyAction::RowIntoEdit, {}};
    }
    if (tcmNameColumn) {
        // "K" forces the dictionary for western names only.
        const bool forced = s.entryMode == QStringLiteral("N") && !s.module8Z01;
        return entryNameEdit(forced, s, space, TDiagnosisKeyAction::TcmNameEdit);
    }
    if (f == QStringLiteral("ZDMSMC")) {
        if (s.remarkSetting == YesNoM::No)
            return {TDiagnosisKeyAction::RowIntoEdit, {}};
        return {space ? TDiagnosisKeyAction::RemarkEdit : TDiagnosisKeyAction::Nothing, {}};
    }
    return {TDiagnosisKeyAction::RowIntoEdit, {}};
}
