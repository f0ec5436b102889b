/*
 * Applies a hospital's extra checks and questions to a prescription being saved. Write works
 * inside the save's unit from the prescription number found in the run's shared values, and
 * AfterCommit shows what had to wait for the commit. The number and the notices are the state the
 * two share, so Write has to run before AfterCommit.
 */
#include "encounter/PrescriptionFollowUps.h"
#include "common/PageTag.h"
#include "common/DbErrorText.h"
#include "common/EncounterPage.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "prescription/PrescriptionRecords.h"

bool PrescriptionFollowUpsPart::TakesPart(const SaveRun& run) const
{
    // The active page's edit flag may be missing, so the pointer is tested before it is read; a
    // missing flag counts as not edited.
    const PageTag tag = run.activeTag();
    const int* flag = m_visit.EditFlagOfTag(tag);
    return (tag == PageTag::Western || tag == PageTag::Herbal || tag == PageTag::Narcotic) && flag && *flag != 0;
}

void PrescriptionFollowUpsPart::Write(UnitOfWork&, SaveRun& run)
{
    DbSession& db = run.db();
    const SaveVisitValues& visit = run.visit();
    // Cleared before anything can return or throw, so notices of an earlier run are not shown
    // again after this one.
    m_notices.clear();
    m_number = run.shared().value(QStringLiteral("CFLSH0")).toString().trimmed();
    if (m_number.isEmpty())
        return;
    try {
        if (WsParams.XT_CFYS == Yn::Yes) {
            DbResult r = db.exec({QStringLiteral("select V_RETURN, V_ERROR0 from SP_XT_TSXZ00(0, ?, 0, ?)"),
                                  {visit.GHID00.toDb(), m_number}});
            // No row gives verdict 0, which matches none of the branches, so the save goes on.
            const int verdict = r.next() ? r.value(0).toInt() : 0;
            const QString text = r.isValid() ? r.text(1) : QString();
            if (verdict == 1 || verdict == 3)
                m_notices << text;
            else if (verdict == 2)
                throw SaveStopped(SaveStop::error(QStringLiteral("错误：") + text));
            else if (verdict == 4)
                run.answers().Confirm(text, QStringLiteral("提示"), true);
        }
        if (WsParams.YS_SYHZSLYPSFTSZYSY) {
            const bool derived =
                db.scalar({QStringLiteral("select count(*) from YJ_YW0000 where trim(YZCFID)=? and ZYHGHH=?"),
                           {m_number, PadKey(visit.GHH000, 12)}})
                    .toLongLong() > 0;
            // Choose is reached only when derived requests exist. On No the counts are zeroed
            // first, because DeriveRequests has to work from the changed lines.
            if (derived && !run.answers().Choose(QStringLiteral("该处方有输液或注射类处方,是否在医院输液或注射?"),
                                                 QStringLiteral("询问"))) {
                const QVariantList no{PadKey(m_number, PrescriptionNoWidth)};
                db.exec({QStringLiteral("update YS_CFMX00 set ZXCS00=0 where CFLSH0=? and ZXCS00>0"), no});
                db.exec({QStringLiteral("update YF_MZCFMX set ZXCS00=0 where CFLSH0=? and ZXCS00>0"), no});
                DeriveRequests(db, m_number, visit.GHH000, visit.GHLBMC, visit.empName,
                               run.activeTag() == PageTag::Herbal);
            }
        }
    } catch (const DbError& e) {
        // Only database errors are turned into a stop here; a SaveStopped thrown above passes
        // through unchanged.
        throw SaveStopped(SaveStop::database(visit.windowCaption, e));
    }
}

void PrescriptionFollowUpsPart::AfterCommit(SaveRun& run)
{
    for (const QString& text : m_notices)
        ShowWarning(text);
    m_notices.clear();
    if (m_number.isEmpty())
        return;
    DbSession& db = run.db();
    // The hint function takes the trimmed number, while the lookup in YS_CFXXB0 compares with the
    // padded one.
    const QString padded = PadKey(m_number, PrescriptionNoWidth);
    const QString hint =
        db.scalar({QStringLiteral("select SF_YS_GETTSBZTSXX_ZZCF(?, (select TSBZBH from YS_CFXXB0 where CFLSH0=?))"),
                   {m_number, padded}})
            .toString()
            .trimmed();
    if (!hint.isEmpty())
        ShowInfo(hint);
}
