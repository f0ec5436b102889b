#pragma once
#include "common/EncounterState.h"
#include "common/PatientCover.h"
#include "common/ReportCardOpening.h"
#include "common/VisitRecords.h"
#include "core/CardSource.h"

#include <functional>

// The visit an encounter window works on: the registration and the patient, the
// documents its pages show, the pages' edit flags, the window's own state and the
// visit's infectious-disease report card. It holds no widgets. The encounter window owns
// one and hands it to its pages (IEncounterFrame::Visit()) and controllers; nothing else
// keeps a visit, so two windows (or a test and the soak driver) never share one.
class VisitContext {
public:
    // ---- the visit's records ----------------------------------------------------------
    t_Ghxx CurGhxx;          // the registration of the visit; GHH000 empty: no visit is open
    t_Brxx CurBrxx;          // the patient of the visit
    t_OperYwdh CurOperYwdh;  // the documents the pages show
    t_TSBSL CurTSBSL;        // the patient's special physiology in this visit
    t_yyxx CurYyxx;          // the appointment being registered
    // How the visit's patient is covered, from his record as it is now: rules ask this,
    // never the record's fee and centre codes.
    PatientCover Cover() const { return PatientCover::Of(CurBrxx); }
    // How the card that opened the visit was read; None when the visit was opened
    // otherwise (its number, the record number, the queue). A visit opened from a
    // magnetic card has shown the card: its save and its cancellations ask for none.
    CardSource CardRead = CardSource::None;

    // ---- the page edit flags: 0 none, 1 modify, 2 new -----------------------------------
    int EditFlagRecord = 0;
    int EditFlagWestern = 0;
    int EditFlagHerbal = 0;
    int EditFlagPatent = 0;
    int EditFlagNarcotic = 0;
    int EditFlagOther = 0;
    int EditFlagExam = 0;
    int EditFlagLab = 0;
    // Named for the newer lab and exam pages; no routine sets them, so they stay 0 (the
    // encounter window clears the first at creation, its save clears both).
    int EditFlagLabLN = 0;
    int EditFlagExamLN = 0;

    // ---- the encounter window's state: the operation mode and its F* fields ------------
    EncounterWindowState State;

    // ---- the visit's infectious-disease report card: CardId is the card of the visit
    // (none without one), CardBrowseOnly whether the card window shows it browsing. The
    // record page opens the card window with it.
    ReportCardOpening ReportCard;

    // ---- rules every handler keeps -------------------------------------------------------

    // A visit is open: CurGhxx.GHH000 is not empty.
    bool IsVisitOpen() const;
    // Any of the seven page flags EditFlagRecord, …Western, …Herbal, …Narcotic, …Other,
    // …Exam, …Lab is set.
    bool IsAnyPageEditing() const;
    // Save and navigation may act from the active page: true while no page is in edit;
    // otherwise by the active tag, 0 to 6 true when that page's own flag is set (the exam
    // flag for tag 4), 7, 8 and 10 false.
    bool IsEditOnActivePage(PageTag activeTag) const;
    // The flag a tag reads in IsEditOnActivePage (tags 0 to 6); null for the others.
    int* EditFlagOfTag(PageTag tag);
    const int* EditFlagOfTag(PageTag tag) const;
    // The page ActivateEditedPage brings forward: the first set flag of record (0),
    // western (1), herbal (2), narcotic (3), exam (4), lab (5); with none of these the
    // active page when its tag is 7, 8 or 10, else the other-requests page (6).
    PageTag EditedPageTag(PageTag activeTag) const;
    // The seven page flags := 0 (cancel, save).
    void ClearPageEditFlags();
    // The flags the window clears at creation: the seven and EditFlagLabLN; the patent
    // and newer-exam flags keep their values.
    void ClearEditFlagsAtCreation();
};

// A window that shows the patient of the encounter window that opened it (the patient's
// history "frmYs_Bscx_gr"): the opener hands it where to read that patient, so the window
// follows the visit the encounter has open, and has no patient once that window is gone.
class IEncounterPatientWindow {
public:
    virtual ~IEncounterPatientWindow() = default;
    virtual void SetEncounterPatient(std::function<DbId()> patient) = 0;
    // Where to read the encounter window's whole visit (null once that window is gone),
    // for a window that writes into it (the import of past orders).
    virtual void SetEncounterVisit(std::function<const VisitContext*()> visit) { (void)visit; }
};

// A window of the registration work that fills the opener's visit (the registration
// window TfrmYs_gh, the valid-registration picker TfrmYS_YXGH): created by class name,
// then handed the visit before it shows.
class IVisitWindow {
public:
    virtual ~IVisitWindow() = default;
    virtual void SetVisit(VisitContext& visit) = 0;
};

// The enabling of the infectious-disease report controls of the record page
// (SetCRBComponentReadOnly): check box, "增加" and "修改" of the first-visit and the
// follow-up sheet.
struct ReportCardControls {
    bool checkFirst = false, addFirst = false, updateFirst = false;
    bool checkFollowUp = false, addFollowUp = false, updateFollowUp = false;
};
// Read-only: all six off. Otherwise the visit's report card (YS_CRBDJ0 by MZID00 =
// CurGhxx.GHID00) becomes the visit's ReportCard.CardId (its browse flag stays as it was:
// only the first-visit 增加 sets it, a new patient clears it); with a card the check
// boxes and "增加" are off and "修改" on, without one the reverse; with no visit open the
// first-visit trio is all on. Database errors reach the caller.
ReportCardControls ReportCardControlStates(DbSession& db, VisitContext& visit, bool readOnly);
