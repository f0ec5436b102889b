/*
 * Once a save on the herbal page has committed, offers the doctor a service item for the visit and
 * writes the chosen one. TakesPart limits this to the herbal tag, and AfterCommit asks, shows the
 * dialog and writes, in that order.
 */
#include "encounter/SyndromeServicePart.h"

#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "core/DbError.h"
#include "core/SessionContext.h"
#include "core_ui/ModalDialogs.h"
#include "record/TcmSyndromeDialogs.h"
#include "record/TcmSyndromes.h"
#include "requests/ExamRequests.h"
#include "requests/RequestRecords.h"
#include "requests/RequestSaveParts.h"

bool TSyndromeServicePart::TakesPart(const TSaveRun& run) const
{
    return run.activeTag() == PageTag::Herbal;
}

void TSyndromeServicePart::AfterCommit(TSaveRun& run)
{
    DbSession& db = run.db();
    try {
        if (!SyndromeServiceOffered(db, run.visit().GHID00, m_visit.CurGhxx.GHLB00))
            return;
        TFrmYS_ZYBZLZ choice(db, owner);
        // Cancelling and accepting a blank item end alike, with nothing written.
        if (RunModal(&choice) != QDialog::Accepted || choice.ChosenSyndromeItem().trimmed().isEmpty())
            return;
        WriteSyndromeService(db, RequestVisitOf(run.visit(), RequestVisitOf(m_visit)), choice.ChosenSyndromeItem().trimmed(),
                             Login().LoginUserCode);
    } catch (const DbError& e) {
        ShowDBError(run.visit().windowCaption, e);
    }
}
