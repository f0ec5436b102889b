#pragma once
#include "common/PageTag.h"
#include "common/VisitSaveParts.h"
#include "prescription/DrugReviewRequests.h"

#include <QString>
#include <functional>

class DbSession;
class IEncounterFrame;
class PrescriptionLinesModel;
struct PrescriptionDraft;

// The drug reviews as the encounter window runs them: PASS over the lines of the active
// page, DT with its review request, TYT over every prescription of the visit; and the
// review at save that asks each service switched on, in this order, and stops or asks on
// its worst finding. Each service call of a review waits at most ReviewAnswerSeconds
// (outside/ReviewCalls.h); a service that does not answer in time is said so, and the
// save goes on only when the doctor answers Yes.

// The page a review looks at.
struct ReviewPage {
    PageTag tag = PageTag::Record;            // western, herbal, narcotic
    PrescriptionLinesModel* lines = nullptr;  // the page's grid
    QString number;                           // its prescription number
};

// ---- PASS ---------------------------------------------------------------------------------

struct PassOutcome {
    int result = 0;        // 3 when a line got light 4 (black)
    bool answered = true;  // false: PASS did not answer in time
};
// TfrmYS_CFLR.PassCheckLines(Command): the page's drug lines to PASS, the command, and
// after commands 1, 2, 3, 33 and 34 each line's light (level + 1) into TSYS00. Nothing
// while the switch is "N", PASS is not kept or not ready, or for another page; a failure of
// the library ends it silently with the lights read so far.
PassOutcome PassCheckLines(DbSession& db, const ReviewVisit& v, const ReviewPage& page, int command);

// ---- DT -----------------------------------------------------------------------------------

// A drug chosen for a line: its hint with command 12 (nothing for switch "N" or without a
// drug code).
void DtDrugChosen(const QString& name, const QString& code);
// "重点提示": the hint of the current line, command 12 with switch "Y", else 4108.
void DtKeyHint(const QString& name, const QString& code);
// "审查": the review request with command 4; the reply is not used.
void DtReviewFromMenu(DbSession& db, const ReviewVisit& v, const ReviewPage& page);

// ---- TYT ----------------------------------------------------------------------------------

struct TytOutcome {
    QString result = QStringLiteral("-1");  // the header value of the page (-1 nothing reviewed)
    bool answered = true;                   // false: the service did not answer in time
};
// TfrmYS_CFLR.TytCheckPrescriptions(Mode): mode "0" reviews the drug lines of every
// prescription of the visit (those of the active page while it is edited), writes the
// lights of the visit's other prescriptions into the database (committed here), those of
// the edited page into its grid, or, when nothing is edited, refreshes the window through
// Refresh; mode "1" only writes the request file. Failures give "-1" and are swallowed.
TytOutcome TytCheckPrescriptions(DbSession& db, const ReviewVisit& v, const QString& mode, const ReviewPage& active,
                                 const std::function<void()>& refresh);
// ParseTytResult's writes of an answer, the edited page's lights and its header value.
QString ApplyTytAnswer(DbSession& db, const ReviewVisit& v, const QString& answer, const ReviewPage& active,
                       bool editing, const std::function<void()>& refresh);
// The TYT line detail of a row of the western or narcotic grid (double click): the lights
// made current, then the service's alerts of the line. Nothing for the herbal page, with
// TYT off, without a drug or with a light below 0.
void TytLineDetail(DbSession& db, const ReviewVisit& v, const ReviewPage& page, int row,
                   const std::function<void()>& refresh);
// "汇总审查": the review, then the service's alert detail.
void TytSummaryReview(DbSession& db, const ReviewVisit& v, const ReviewPage& active,
                      const std::function<void()>& refresh);

// ---- the review at save --------------------------------------------------------------------

// TfrmYS_CFLR.ReviewPrescriptionsBeforeSave for the page: PASS (command 33; a black light
// asks), DT ("Y" command 13, "M" command 4 then 13 and 4109), TYT (a red line asks; No opens
// the alert detail). False when the doctor declined; nothing has been written then. Header
// gets the value for the prescription header (TYT on: the TYT review's; otherwise as it
// was); the save part leaves it in the visit's TytCheckResult with the TYT switch on.
bool ReviewPrescriptionsBeforeSave(DbSession& db, const ReviewVisit& v, const ReviewPage& page, int& header);

// The review's part in the visit's save: after every check of the pages
// (SaveStep::DrugReview), on the prescription page the save was pressed on, the review
// above; the header light goes into the page's draft. After the commit, with TYT on, the
// request file of the saved prescriptions is written again (errors ignored).
class DrugReviewSavePart : public IVisitSavePart {
public:
    DrugReviewSavePart(PrescriptionDraft& draft, IEncounterFrame& frame) : m_draft(draft), m_frame(frame) {}

    SaveStep Step() const override;
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun& run) override;
    void Write(UnitOfWork&, SaveRun&) override {}
    void AfterCommit(SaveRun& run) override;

private:
    PrescriptionDraft& m_draft;
    IEncounterFrame& m_frame;
};
