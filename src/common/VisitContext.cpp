/*
 * Works out from the visit's edit flags which page is being edited, and derives the report-card
 * controls from the database. EditFlagOfTag is the mapping from tag to flag that
 * IsEditOnActivePage reads; EditedPageTag goes the other way through its own ordered list. A new
 * editable page therefore has to be entered in both, and in IsAnyPageEditing and
 * ClearPageEditFlags as well. ReportCardControlStates also writes the card id it finds into the
 * visit.
 */
#include "common/VisitContext.h"
#include "common/PageTag.h"
#include "db/DbSession.h"

bool VisitContext::IsVisitOpen() const
{
    return !CurGhxx.GHH000.isEmpty();
}

bool VisitContext::IsAnyPageEditing() const
{
    return EditFlagRecord != 0 || EditFlagWestern != 0 || EditFlagHerbal != 0 || EditFlagNarcotic != 0 ||
           EditFlagOther != 0 || EditFlagExam != 0 || EditFlagLab != 0;
}

int* VisitContext::EditFlagOfTag(PageTag tag)
{
    // The mapping lives in the const overload alone; casting the const away is valid because this
    // object is not const here.
    return const_cast<int*>(static_cast<const VisitContext*>(this)->EditFlagOfTag(tag));
}

const int* VisitContext::EditFlagOfTag(PageTag tag) const
{
    switch (tag) {
    case PageTag::Record:
        return &EditFlagRecord;
    case PageTag::Western:
        return &EditFlagWestern;
    case PageTag::Herbal:
        return &EditFlagHerbal;
    case PageTag::Narcotic:
        return &EditFlagNarcotic;
    case PageTag::Exam:
        return &EditFlagExam;
    case PageTag::Lab:
        return &EditFlagLab;
    case PageTag::Other:
        return &EditFlagOther;
    default:
        return nullptr;
    }
}

bool VisitContext::IsEditOnActivePage(PageTag activeTag) const
{
    if (!IsAnyPageEditing())
        return true;
    // The newer exam page is entered under the exam flag, but its tag is not the exam
    // page's: the test answers false there as on the summary and the newer lab page.
    const int* flag = EditFlagOfTag(activeTag);
    return flag && *flag != 0;
}

PageTag VisitContext::EditedPageTag(PageTag activeTag) const
{
    // The order is the precedence: with the herbal flag 1 and the lab flag 2, the herbal page is
    // returned.
    const struct {
        int flag;
        PageTag tag;
    } order[] = {{EditFlagRecord, PageTag::Record}, {EditFlagWestern, PageTag::Western},
                 {EditFlagHerbal, PageTag::Herbal}, {EditFlagNarcotic, PageTag::Narcotic},
                 {EditFlagExam, PageTag::Exam},     {EditFlagLab, PageTag::Lab}};
    for (const auto& o : order)
        if (o.flag != 0)
            return o.tag;
    if (activeTag == PageTag::Summary || activeTag == PageTag::LabLN || activeTag == PageTag::ExamLN)
        return activeTag;
    return PageTag::Other;
}

void VisitContext::ClearPageEditFlags()
{
    EditFlagRecord = 0;
    EditFlagWestern = 0;
    EditFlagHerbal = 0;
    EditFlagNarcotic = 0;
    EditFlagOther = 0;
    EditFlagExam = 0;
    EditFlagLab = 0;
}

void VisitContext::ClearEditFlagsAtCreation()
{
    ClearPageEditFlags();
    EditFlagLabLN = 0;
}

ReportCardControls ReportCardControlStates(DbSession& db, VisitContext& visit, bool readOnly)
{
    ReportCardControls c;
    if (readOnly)
        return c;
    // Cleared before the query, so neither a visit without a card nor a failing query leaves the
    // previous card's id behind. The read-only return above keeps the id as it was.
    visit.ReportCard.CardId = DbId::none();
    if (!visit.CurGhxx.GHID00.isNone()) {
        auto q = db.exec({QStringLiteral("select DJID00 from YS_CRBDJ0 where MZID00=? order by DJID00"),
                          {visit.CurGhxx.GHID00.toDb()}});
        // Only the first row is read: with several cards for one visit, the order by makes it the
        // one with the lowest DJID00.
        if (q.next())
            visit.ReportCard.CardId = DbId::fromDb(q.value(0));
    }
    const bool hasCard = !visit.ReportCard.CardId.isNone();
    if (hasCard) {
        c.updateFirst = true;
    } else if (visit.IsVisitOpen()) {
        c.checkFirst = c.addFirst = true;
    } else {
        c.checkFirst = c.addFirst = c.updateFirst = true;
    }
    c.checkFollowUp = c.addFollowUp = !hasCard;
    c.updateFollowUp = hasCard;
    return c;
}
