#pragma once
#include "common/WsParamValues.h"

#include <QString>

// What a key typed into a diagnosis grid does (TfrmYS_CFLR.DbgridEhZdKeyDown after its
// Insert, Tab and Enter steps): by the grid, the field of the current column and the
// entry settings, it opens one of the lookup edits over the cell, opens the ICD picker,
// puts the row into edit, leaves the key to the grid (free text in the cell) or does
// nothing. The window carries the decision out.
enum class DiagnosisKeyAction {
    NotConsidered,    // not a key of this step (modifiers, other keys, read-only grid)
    Nothing,          // swallowed
    LeaveToGrid,      // the grid takes the key (free text)
    WesternNameEdit,  // ShowWesternDiagnosisEdit, empty start text
    IcdPicker,        // OpenIcdPicker with startText
    TcmNameEdit,      // ShowTcmDiagnosisEdit, empty start text
    PositionEdit,     // InpEdtTYZD for positions (hint FWMC00), startText
    PartEdit,         // InpEdtTYZD for body parts (hint BWMC00), startText
    RemarkEdit,       // ShowDiagnosisRemarkEdit, empty start text
    RowIntoEdit,      // the row is put into edit
};

struct DiagnosisKey {
    int key = 0;             // Qt key code
    QString text;            // the key's character
    bool modifiers = false;  // Shift, Alt or Ctrl held
};

struct DiagnosisEntrySettings {
    QString inputMode = QStringLiteral("0");  // "YS_MZYSZDSRFS": "0" lookup edit, "1" ICD picker
    QString entryMode = QStringLiteral("Y");  // WsParams.YS_SRZDYZD: "Y", "N", "K", "M"
    bool module8Z01 = false;                  // HasModule8Z01: the user types free names
    bool imeActive = false;                   // an input method editor is active on the keyboard
    YesNoM remarkSetting = YesNoM::Yes;       // WsParams.YS_ZDBZSRSFXSBW
};

struct DiagnosisKeyDecision {
    DiagnosisKeyAction action = DiagnosisKeyAction::NotConsidered;
    QString startText;
};

// western: the western grid (else TCM); field: the current column's field; tcmNameColumn:
// on a TCM grid, the current column is its second (ZDMC00); readOnly: the grid is.
DiagnosisKeyDecision DecideDiagnosisKey(bool western, const QString& field, bool tcmNameColumn, bool readOnly,
                                        const DiagnosisKey& key, const DiagnosisEntrySettings& s);
