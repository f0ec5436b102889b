#pragma once
#include <QString>

class DbResult;
class DbSession;
class EncounterPages;
class IVisitView;
class EncounterWindowState;
class VisitContext;
struct EncounterPageSettings;
struct t_Brxx;

// Fills and empties the visit open in the encounter window: the patient (CurBrxx) from a
// row of VW_YS_BRXXB0 with the header, the registration (CurGhxx) from a row of
// VW_YS_YXGH00_YS, the clears that drop them again, the item pickers of the request
// pages and the day limits of the prescription pages for the patient's class. Every
// way of opening a patient ends here (the choices of PatientChooser, the queue, the
// desk registration, the transfer); the documents of the visit are then loaded by the
// Show handler of the active page.
//
// A row handed in must carry every column the routine copies: a missing one is a
// DbError, which ends the calling handler. Every value reaches SQL bound.
class VisitLoader {
public:
    VisitLoader(DbSession& db, VisitContext& visit, IVisitView& view, EncounterPages& pages);

    // First the other-items page's category tree back on its first node, whatever comes;
    // then CurBrxx from the current row of a result on the patient view; nothing more for
    // a null result or one off its rows. Then the header, the caption, the patient's valid card,
    // the item pickers, the history button and the prescription day limits.
    void LoadPatientHeader(DbResult* row);
    // CurGhxx from the current row of a result on the valid-registration view; the card
    // kind, the fee, the check lists, the status panels, the physiological states, the
    // history and end buttons, the review library and the excluded items.
    void LoadRegistration(DbResult& row);
    // The copy the record-number path and the registration picker make of a valid
    // registration without LoadRegistration: the fee from GHJE00, HZLBMC empty, SFNLYD
    // false; SFZRZY only with withSFZRZY; the check lists from ZDFF00 and ZLFA00.
    void LoadValidRegistration(DbResult& row, bool withSFZRZY);

    // No patient: CurBrxx.BRID00 "-1", the header edits empty, the report-card state of
    // the previous patient dropped, the wallet state 0, the record page emptied.
    void ClearPatientHeader();
    // No registration: the check lists unchecked, CurGhxx empty, EditGHH empty, panel 9
    // empty, panel 12 "0.00元".
    void ClearRegistrationHeader();

    // The five item pickers and the special-disease controls for the patient of CurBrxx.
    void SetItemPickerFilters();
    // The record editors take the user's input method.
    void SetRecordImeNames();
    // FExcludedItemIds for the registration category of CurGhxx: the items of
    // "YS_TDJCSSBXKBZLZF" for the categories listed in "YS_TDGHLBBSZYBZF", else "-1".
    void SetExcludedItemIds();

    // The total-quantity columns of the western and narcotic grids and the herbal dose
    // maximum for a patient's fee class.
    static void ApplyPrescriptionDayLimits(const t_Brxx& patient, EncounterPageSettings& settings);

private:
    // The pickers' filters alone, from CurBrxx and FExcludedItemIds.
    void BuildFilters();

    DbSession& m_db;
    VisitContext& m_visit;
    EncounterWindowState& m_state;
    IVisitView& m_view;
    EncounterPages& m_pages;
};
