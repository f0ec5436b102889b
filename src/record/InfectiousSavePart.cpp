/*
 * Opens the report card window for a visit and stops a save while an infectious diagnosis has no
 * card. The save check tests the diagnoses, opens the window once if a card is lacking, then tests
 * again and refuses if nothing has changed. The window returns no result, so its outcome is
 * learned by reading the database afterwards.
 */
#include "record/InfectiousSavePart.h"

#include "common/ReportCardOpening.h"
#include "common/WsParams.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "record/DiagnosisLists.h"
#include "record/InfectiousPrompts.h"
#include "widgets/CachedRowsModel.h"

namespace {

QList<DiagnosisLine> cardLinesOf(const CachedRowsModel& list)
{
    // Takes the rows from the grid's model, so the check sees the diagnoses about to be saved.
    QList<DiagnosisLine> out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << DiagnosisLine{list.text(r, QStringLiteral("ICD900")), list.text(r, QStringLiteral("ZDMC00"))};
    return out;
}

}  // namespace

QString InfectiousCard::VisitCardId(DbSession& db, DbId visit)
{
    if (visit.isNone())
        return {};
    // With several cards for a visit, the ordering makes the lowest DJID00 the one used each time.
    DbResult q = db.exec(
        {QStringLiteral("select DJID00 from YS_CRBDJ0 where MZID00=? order by DJID00 limit 1"), {visit.toDb()}});
    return q.next() ? q.text(0).trimmed() : QString();
}

void InfectiousCard::show(DbId visit, const QString& cardId)
{
    // The browse flag goes to the window as the visit holds it: the buttons neither set
    // nor clear it.
    ReportCardOpening opening;
    // Works on a copy, so the visit and card set below do not alter the kept values. Both a
    // missing getter and a null result leave the defaults.
    if (ReportCardOpening* kept = m_visitCard ? m_visitCard() : nullptr)
        opening = *kept;
    opening.CardVisitId = visit;
    opening.CardId = cardId.isEmpty() ? DbId::none() : DbId::fromDb(cardId);
    if (m_shower)
        m_shower(opening);
}

void InfectiousCard::AddCard(DbSession& db, DbId visit, const QString& registrationNo, bool firstVisit)
{
    // The card query stands last, so it runs only when the registration and visit are present.
    if (registrationNo.trimmed().isEmpty() || visit.isNone() || !VisitCardId(db, visit).isEmpty())
        return;
    show(visit, QString());
    ReportCardOpening* kept = m_visitCard ? m_visitCard() : nullptr;
    if (!firstVisit || !kept)
        return;
    // An empty result means no card was stored while the window was open; the kept values then
    // stay as they were.
    const QString card = VisitCardId(db, visit);
    if (card.isEmpty())
        return;
    kept->CardId = DbId::fromDb(card);
    // Written through the pointer, so the next show() copies it and opens for browsing.
    kept->CardBrowseOnly = true;
}

void InfectiousCard::ModifyCard(DbSession& db, DbId visit, const QString& registrationNo)
{
    if (registrationNo.trimmed().isEmpty() || visit.isNone())
        return;
    const QString card = VisitCardId(db, visit);
    if (card.isEmpty())
        return;
    show(visit, card);
}

bool InfectiousSavePart::TakesPart(const SaveRun&) const
{
    // A missing flag function counts as zero, leaving the decision to unsaved edits in the lists.
    return (m_recordFlag && m_recordFlag() != 0) || (m_lists.Editing() && m_lists.HasPendingChanges());
}

bool InfectiousSavePart::reported(DbSession& db, const SaveVisitValues& visit) const
{
    // A hidden TCM list is left out, so its rows cannot hold up the save.
    return CheckInfectiousReported(db, visit.BRID00.value(), visit.GHID00.value(), cardLinesOf(m_lists.Western()),
                                   m_lists.TcmShown() ? cardLinesOf(m_lists.Tcm()) : QList<DiagnosisLine>{});
}

bool InfectiousSavePart::CheckBeforeSave(SaveRun& run)
{
    const SaveVisitValues& visit = run.visit();
    if (!WsParams.YS_CRBDJSFQZSR || visit.BRID00.isNone())
        return true;
    DbSession& db = run.db();
    if (reported(db, visit))
        return true;
    // The card window once: 修改 when the visit has a card, else 增加.
    if (!InfectiousCard::VisitCardId(db, visit.GHID00).isEmpty())
        m_card.ModifyCard(db, visit.GHID00, visit.GHH000);
    else
        m_card.AddCard(db, visit.GHID00, visit.GHH000, true);
    // If the card call did nothing, as with a blank registration number, this second test still
    // decides.
    if (reported(db, visit))
        return true;
    MessageBoxes().msgBox(QString::fromUtf8(kInfectiousNotReported), IMessageBoxes::Information,
                          QStringLiteral("提示"));
    return false;
}
