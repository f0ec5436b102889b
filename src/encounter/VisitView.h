#pragma once
#include "common/PageTag.h"
#include "common/EncounterPage.h"

#include <QString>

class QWidget;

// The header edits of the encounter window that choosing a patient and loading a visit
// read and fill, by their component names.
enum class VisitField {
    EdtKh,     // "卡号："   card number typed, swiped or read
    EditGHH,   // "挂号号："  registration number
    EditBLH,   // "病历号："  record number
    EditBRFB,  // fee class
    EditBRXX,  // the patient caption
    EdtBRDZ0,  // home address
    edBRDZSF,  // province
    edBRDZS0,  // city
    edBRDZZ0,  // town
    edBRDZC0,  // village
    EditBRDH,  // phone
    edBRZY00,  // occupation (an editable combo)
};

// What PatientChooser and VisitLoader need of the encounter window: its header, the
// status bar, the sheets and the routines of neighbouring work that the choice calls.
// The window implements it; the benchmark runs the same controllers over a view without
// widgets.
class IVisitView {
public:
    virtual ~IVisitView() = default;

    virtual QString FieldText(VisitField field) const = 0;
    virtual void SetFieldText(VisitField field, const QString& text) = 0;
    // The edit takes the focus, its text selected when asked.
    virtual void FocusField(VisitField field, bool selectAll) = 0;
    // RadioGQY ("区域内", "区域外"): the item of the index (an index out of range checks none).
    virtual void SetRegionIndex(int index) = 0;
    // ChBAYHYDY ("运动员").
    virtual void SetAthlete(bool checked) = 0;
    // ChLBZDFF and ChLBZLFA from comma lists of item indexes (empty: all unchecked).
    virtual void SetRegistrationCheckLists(const QString& ZDFF00, const QString& ZLFA00) = 0;

    virtual void SetStatusPanel(int index, const QString& text) = 0;
    virtual void SetCommandEnabled(EncounterCommand c, bool enabled) = 0;
    virtual void SetCommandVisible(EncounterCommand c, bool visible) = 0;
    // The sheet of the tag becomes the active one (nothing when it is absent or hidden).
    virtual void ShowSheet(PageTag tag) = 0;
    virtual bool SheetVisible(PageTag tag) const = 0;
    // The page of the page control PgConCF at an index becomes the active one.
    virtual void ShowPageIndex(int index) = 0;
    // The pages take the window's page settings again (after the load changed them).
    virtual void ApplyPageSettings() = 0;
    virtual EncounterPageSettings& PageSettings() = 0;

    // The owner of the registration windows the choice opens modally (may be null).
    virtual QWidget* DialogOwner() = 0;

    // ---- routines of neighbouring work, each filled by the work that owns it ----------
    // The patient caption EditBRXX with the balances (desk money).
    virtual void ShowPatientCaption() = 0;
    // The caption after a card read, with the unpaid total (desk money).
    virtual void ShowCardReadCaption() = 0;
    // The desk registration of the current patient: true when CurGhxx holds a
    // registration afterwards. Never throws.
    virtual bool RegisterAtDesk() = 0;
    // Writes the registration RegisterAtDesk or the queue prepared (with the state's
    // pending pre-registration deleted in the same unit of work); false when nothing was
    // written. Never throws.
    virtual bool SaveDeskRegistration() = 0;
    // The wallet's balance read from the patient's social-security card into the visit's
    // state (FWalletBalance); ShowError 0 reads silently, a failed read counts as an empty
    // wallet. Views without a card reader read nothing.
    virtual bool ReadWalletCard(int /*ShowError*/) { return false; }
    // The residents' health record of the patient (the record's outside links).
    virtual void OpenResidentHealthRecord() = 0;
    // The modify command of the toolbar, as a click on TBtnEdit.
    virtual void ClickModify() = 0;
    // The history special-disease list under the address, when its panels are shown.
    virtual void RefillEarlierSpecialDiseases() = 0;
    // The record page leaves its browse sheet for its entry sheet (LeaveBrowseSheet).
    virtual void ShowRecordEntrySheet() {}
};
