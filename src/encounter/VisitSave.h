#pragma once
#include "common/PageTag.h"
#include "common/VisitSaveParts.h"

#include <vector>

class DbSession;
class ICardioRegistration;
class QWidget;

// What the save needs of the encounter frame besides the pages' parts. The window
// implements it; tests and the soak program implement it without a screen.
class IVisitSaveHost {
public:
    virtual ~IVisitSaveHost() = default;
    // The visit and login as the save writes them, taken once when the save starts.
    virtual SaveVisitValues SaveVisit() = 0;
    // The patient's card at the reader where the save asks for it (a chip-card registration
    // under MZYS_CKPCPD_1); false after "无卡不能保存！". True when no card is asked for.
    virtual bool CardPresentForSave() { return true; }
    // TfrmYS_CFLR.IsEditOnActivePage and ActivateEditedPage.
    virtual bool IsEditOnActivePage() = 0;
    virtual void ActivateEditedPage() = 0;
    // The parts of every page, in page order (those that do nothing in this save say so
    // through TakesPart).
    virtual std::vector<IVisitSavePart*> SaveParts() = 0;
    // A desk registration whose fee is not collected yet is written and committed first
    // (SaveDeskRegistration); false refuses the save. True when there is none.
    virtual bool SaveDeskRegistration() = 0;
    // Diagnoses shown from an earlier visit are moved onto this one (commits on its own).
    virtual void CarryOverLastDiagnoses() = 0;
    // After the commit: the visit records take the doctor and the seen state.
    virtual void VisitStateSaved(const SaveVisitValues& visit, bool doctorSet, bool stateSet) = 0;
    // After the commit and the parts' AfterCommit: flags cleared, pages read-only, button
    // state and the patient's balance text (by the tag the save was pressed on).
    virtual void AfterSave(PageTag tag) = 0;
    // Last, after the parts' AfterVisitShown: the appointment questions and the chronic
    // disease registration (by the tag the save was pressed on).
    virtual void SaveFollowUps(PageTag tag) { (void)tag; }
    // Always, also after a stop: the record page back to its entry sheet, state texts cleared.
    virtual void FinalStep() = 0;
};

// TfrmYS_CFLR.TBtnSaveClick: the one save of the visit. Entry checks, the parts' checks,
// one unit of work over every part's writes in the fixed order with the visit's doctor
// and seen state, one commit, then the parts' after-commit work, the cardiovascular
// registration, the window's flags, page and money (AfterSave), the parts' follow-ups that
// open windows or ask (request forms, the own department's execution) and the window's
// own follow-ups (SaveFollowUps), in that order. Any refusal or failure
// leaves nothing of the save in the database (except the steps that commit on their own
// before the unit: the desk registration and the carried-over diagnoses) and the pages in
// edit with what the doctor typed.
class VisitSave {
public:
    // cardio: the cardiovascular registration offered after the commit (none: not offered),
    // shown over owner.
    VisitSave(DbSession& db, IVisitSaveHost& host, ICardioRegistration* cardio = nullptr, QWidget* owner = nullptr)
        : m_db(db), m_host(host), m_cardio(cardio), m_owner(owner)
    {
    }

    // True when the visit was saved and committed.
    bool TBtnSaveClick();

    // The statements of the visit state, run inside the unit:
    // the registration's doctor, department and first-seen time when it has no doctor yet,
    // then THBZ00 "2" unless the visit is closed (or only the record page was saved while
    // ys_THBZPD does not begin with "N"). Returns which of the two ran.
    struct StateWrites {
        bool doctor = false;
        bool state = false;
    };
    static StateWrites WriteVisitState(DbSession& db, const SaveVisitValues& visit);

private:
    // Every part's Write and the visit state in one unit, committed; a part's question is
    // asked after the unit rolled back and, on Yes, every part writes again. False when
    // the save stopped (shown after the rollback) or the doctor said No.
    bool writeParts(const std::vector<IVisitSavePart*>& parts, SaveRun& run, const SaveVisitValues& visit,
                    StateWrites& state);

    DbSession& m_db;
    IVisitSaveHost& m_host;
    ICardioRegistration* m_cardio;
    QWidget* m_owner;
};
