/*
 * Carries the other-items page and the request restriction check through the steps of the visit's
 * save. Each hook of the other-items part merges the run's visit over the page's visit with
 * RequestVisitOf at the moment it is called, so values changed on the run by an earlier step reach
 * the next one. The restriction part gathers notices in Write and shows them in AfterCommit.
 */
#include "requests/RequestSaveParts.h"
#include "common/EncounterState.h"
#include "common/VisitRecords.h"
#include "login/MessageBoxes.h"
#include "requests/OtherItems.h"
#include "requests/OtherItemsPage.h"
#include "widgets/CachedRowsModel.h"

RequestVisit RequestVisitOf(const SaveVisitValues& save, RequestVisit base)
{
    base.GHID00 = save.GHID00;
    base.GHH000 = save.GHH000;
    base.GHLBMC = save.GHLBMC;
    base.JZYS00 = save.JZYS00;
    base.BRID00 = save.BRID00;
    base.BRXM00 = save.BRXM00;
    base.BRXB00 = save.BRXB00;
    base.BRCSRQ = save.BRCSRQ;
    base.FBBH00 = save.FBBH00;
    base.ybzxlb = save.ybzxlb;
    // The ids and the doctor's name replace the page's only when the save has them: " 12 " sets
    // doctorId to 12, while a blank text keeps the id already in base.
    if (!save.doctorId.trimmed().isEmpty())
        base.doctorId = save.doctorId.trimmed().toInt();
    if (!save.deptId.trimmed().isEmpty())
        base.deptId = save.deptId.trimmed().toInt();
    base.homeDeptId = save.homeDeptId;
    if (!save.empName.isEmpty())
        base.doctorName = save.empName;
    return base;
}

bool OtherItemsSavePart::TakesPart(const SaveRun&) const
{
    return m_page.EditFlag() != 0;
}

void OtherItemsSavePart::AskBeforeChecks(SaveRun&)
{
    m_page.SaveShare().AskChargedBeforeCheck();
}

bool OtherItemsSavePart::CheckBeforeSave(SaveRun& run)
{
    return m_page.SaveCheck(RequestVisitOf(run.visit(), m_page.CurrentVisit()), run.visit().windowCaption);
}

void OtherItemsSavePart::VisitRegistered(SaveRun& run, const SaveVisitValues& before)
{
    CachedRowsModel& rows = m_page.Items().open();
    const QString oldNumber = before.GHH000.trimmed();
    for (int r = 0; r < rows.rowCount(); ++r) {
        rows.setValue(r, QStringLiteral("ZYGHID"), run.visit().GHID00.toDb());
        const QString number = rows.text(r, QStringLiteral("ZYHGHH")).trimmed();
        // With the old number A1 and the new one B2, lines holding A1 or nothing get B2, and a
        // line holding C3 keeps it. ZYGHID above changes on all lines regardless.
        if (number.isEmpty() || number == oldNumber)
            rows.setValue(r, QStringLiteral("ZYHGHH"), run.visit().GHH000.trimmed());
    }
}

void OtherItemsSavePart::Write(UnitOfWork&, SaveRun& run)
{
    m_page.SaveShare().Write(RequestVisitOf(run.visit(), m_page.CurrentVisit()), run.visit().windowCaption,
                             run.answers());
}

void OtherItemsSavePart::AfterCommit(SaveRun& run)
{
    m_page.SaveAfterCommit(RequestVisitOf(run.visit(), m_page.CurrentVisit()));
}

void OtherItemsSavePart::AfterVisitShown(SaveRun& run)
{
    m_page.SaveFollowUps(RequestVisitOf(run.visit(), m_page.CurrentVisit()));
}

bool RequestRestrictionSavePart::TakesPart(const SaveRun& run) const
{
    return m_visit.EditFlagOther != 0 || m_visit.EditFlagLab != 0 || m_visit.EditFlagExam != 0 ||
           run.activeTag() == PageTag::LabLN || run.activeTag() == PageTag::ExamLN;
}

void RequestRestrictionSavePart::Write(UnitOfWork&, SaveRun& run)
{
    // Drops notices left by an earlier save that wrote but never reached AfterCommit.
    m_notices.clear();
    CheckVisitRequestRestriction(run.db(), m_procs.SP_YS_YJTSXZ, run.visit().GHID00, run.visit().windowCaption,
                                 m_notices, run.answers());
}

void RequestRestrictionSavePart::AfterCommit(SaveRun&)
{
    for (const QString& text : m_notices)
        ShowWarning(text);
    m_notices.clear();
}
