/*
 * Registers the patient of the open visit again through the registration desk and turns the window
 * over to the new registration. What is needed from the old one, its queue entry and the last
 * visit's id, is read before the desk runs, because afterwards the shared VisitContext describes
 * the new one. One unit of work then finishes the old queue entry and marks the new one as being
 * seen, and the status panels, buttons and page follow. The last diagnoses are copied in a unit of
 * their own, so a failure there leaves the registration standing.
 */
#include "encounter/SupplementaryRegistration.h"
#include "common/DbErrorText.h"
#include "common/EncounterPage.h"
#include "common/EncounterState.h"
#include "common/SharedRoutines.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "encounter/DeskRegistration.h"
#include "registration/QueueOperations.h"

namespace {
const QString supplementCaption = QStringLiteral("门诊病人就诊");
}

SupplementaryRegistration::SupplementaryRegistration(DbSession& db, VisitContext& visit, IEncounterFrame& frame,
                                                     DeskRegistration& desk)
    : m_db(db), m_visit(visit), m_frame(frame), m_desk(desk)
{
}

void SupplementaryRegistration::btnLISJYJGCKClick()
{
    if (m_visit.CurGhxx.GHH000.trimmed().isEmpty())
        return;
    if (m_visit.CurGhxx.GHLB00.trimmed() == QStringLiteral("-99999")) {
        ShowWarning(QStringLiteral("当前挂号还不是正式挂号，不能补挂号！"));
        return;
    }
    EncounterWindowState& st = m_visit.State;
    // FCalledGhh goes before the number of the open visit. It is copied now because the desk
    // replaces the one and the code after it clears the other.
    const QString old = !st.FCalledGhh.trimmed().isEmpty() ? st.FCalledGhh.trimmed() : m_visit.CurGhxx.GHH000.trimmed();
    if (m_frame.IsAnyPageEditing()) {
        if (ShowYesNo(QStringLiteral("上一个病人的诊疗结果没有保存，是否要保存？"), QStringLiteral("保存确认"))) {
            // A save that refused keeps the doctor's edit: nothing is registered over it.
            if (!saveEdit || !saveEdit()) {
                m_frame.ActivateEditedPage();
                return;
            }
        } else {
            m_frame.CancelEdit();
        }
    }
    const qint64 doctor = Login().CurEmpNo;
    const qint64 dept = Login().CurDeptNo;
    QString lastGhid;
    // Read before the desk adds a row, since max(GHID00) could otherwise be the new registration
    // itself. Without an earlier visit the maximum is null, the text stays empty and nothing is
    // copied later.
    if (WsParams.YS_SFXSSCZD)
        lastGhid = m_db.scalar({QStringLiteral("select max(GHID00) from SF_BRXXB0 where BRID00=? and JZYS00=? "
                                               "and GHLB00<>-99999"),
                                {m_visit.CurBrxx.BRID00.toDb(), doctor}})
                       .toString()
                       .trimmed();
    // The old registration's queue entry with this doctor, not yet finished.
    const QString doctorId = st.FDoctorId.isEmpty() ? QString::number(doctor) : st.FDoctorId;
    const QString deptId = st.FDeptId.isEmpty() ? QString::number(dept) : st.FDeptId;
    // More than one unfinished entry can match; the order puts the lowest ID0000 first, and a
    // single value is taken.
    const QVariant oldEntry = m_db.scalar({QStringLiteral("select ID0000 from SF_HZBR00 where JZKS00=? and GHYS00=? "
                                                          "and GHH000=? and HZZT00<>'3' order by ID0000"),
                                           {NumberOrNull(deptId), NumberOrNull(doctorId), PadKey(old, 12)}});

    // Emptied before the desk runs, so that it does not meet an id or number reserved for an
    // earlier registration.
    st.FPendingGhid = DbId::none();
    st.FPendingGhh.clear();
    if (clearRegistrationHeader)
        clearRegistrationHeader();
    if (!Login().ViewOnlyDoctor && resetPages)
        resetPages();
    if (!m_desk.RegisterAtDesk()) {
        // Ends what the desk may have left open on the shared session. The old queue entry is
        // still untouched at this point, as it is finished only further down.
        RollbackQuietly(m_db);
        if (clearRegistrationHeader)
            clearRegistrationHeader();
        return;
    }
    if (showNumbers)
        showNumbers(m_visit.CurGhxx.GHH000, m_visit.CurBrxx.BRBLH0);
    st.FCalledGhid = DbId::none();
    st.FCalledGhh.clear();

    // The old entry finished and the new one being seen: both or neither.
    QString failedStep;
    try {
        UnitOfWork work(m_db);
        // Names the step in progress, so that the handler can choose its message. A failing commit
        // counts as "seen".
        failedStep = QStringLiteral("queue");
        if (oldEntry.isValid() && !oldEntry.isNull())
            RunQueueStep(m_db, frmDB->Sp_Ys_czjzcl, QueueStepFor(DbId::fromDb(oldEntry), QueueStep::Finish, false));
        failedStep = QStringLiteral("seen");
        // Only the states 0, 2 and 4 move to 1; an entry in another state keeps its state and
        // time. Updating no row is not an error.
        m_db.exec(
            {QStringLiteral("update SF_HZBR00 set HZZT00='1',YZRQ00=to_char(localtimestamp,'YYYYMMDD'),"
                            "YZSJ00=to_char(localtimestamp,'HH24:MI:SS') where GHH000=? and HZZT00 in ('0','2','4')"),
             {PadKey(m_visit.CurGhxx.GHH000.trimmed(), 12)}});
        work.commit();
    } catch (const DbError& e) {
        if (failedStep == QStringLiteral("queue"))
            ShowDBError(supplementCaption, e);
        else
            ShowDetailMessage(QStringLiteral("保存数据出错!"), QStringLiteral("处方保存出错!"), e.text(), false);
        return;
    }
    m_frame.SetStatusPanel(0, m_visit.CurGhxx.JZYSXM);
    m_frame.SetStatusPanel(10, m_visit.CurGhxx.GHLBMC);
    m_frame.SetStatusPanel(12, m_visit.CurGhxx.FeeTotal.toDb().toString());
    // Only "0" counts as a first visit; every other value, an empty one included, shows as a
    // return visit.
    m_frame.SetStatusPanel(9, m_visit.CurGhxx.SFCZ00.trimmed() != QStringLiteral("0") ? QStringLiteral("复诊")
                                                                                      : QStringLiteral("初诊"));
    // "M" in the stored parameter reads as not "Y" (as the queue's copy of the diagnoses).
    if (WsParams.YS_SFBXYZDCNBCGH != Yn::Yes && !lastGhid.isEmpty() && WsParams.YS_SFXSSCZD)
        copyLastDiagnoses(lastGhid);
    if (showRecordSheet)
        showRecordSheet();
    m_frame.SetButtonState(0);
    m_frame.ShowActivePage();
}

void SupplementaryRegistration::copyLastDiagnoses(const QString& lastGhid)
{
    try {
        const QVariant ghid = m_visit.CurGhxx.GHID00.toDb();
        // Counted under the registration's lock in the unit that copies: a second desk
        // copying at the same moment waits, then finds the diagnoses and copies nothing.
        UnitOfWork work(m_db);
        m_db.exec({QStringLiteral("select 1 from SF_BRXXB0 where GHID00=? for update"), {ghid}});
        // Leaves without a commit, as nothing has been written.
        if (m_db.scalar({QStringLiteral("select count(*) from YS_BRZDXX where GHID00=?"), {ghid}}).toInt() > 0)
            return;
        // In the order of the placeholders: the new id and number to be written, then the id of
        // the registration that is copied from.
        QVariantList values{ghid, m_visit.CurGhxx.GHH000.trimmed(), NumberOrNull(lastGhid)};
        QString sql = QStringLiteral(
            "insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMSMC, JZYS00, JZYSXM, JZKS00, SFXYZD, "
            "ZDMC00, SFYZ00, ZDRQ00, ZDSJ00, YQBGBZ) select nextval('SQ_YS_BRZDXX_ZDXXID'), ?, ?, ZZDBZ0, ICD900, "
            "ZDMSMC, JZYS00, JZYSXM, JZKS00, SFXYZD, ZDMC00, SFYZ00, to_char(localtimestamp,'YYYYMMDD'), "
            "to_char(localtimestamp,'HH24:MI:SS'), YQBGBZ from YS_BRZDXX a where GHID00=?");
        // With a date set, the old registration must be dated on or after it; an older one copies
        // no rows and gives no message. The date is appended last because its placeholder comes
        // last in the statement.
        if (!WsParams.YS_XSSCGHZDRQ.trimmed().isEmpty()) {
            sql += QStringLiteral(" and exists (select 1 from SF_BRXXB0 where GHID00=a.GHID00 and GHRQ00>=?)");
            values << WsParams.YS_XSSCGHZDRQ.trimmed();
        }
        m_db.exec({sql, values});
        work.commit();
    } catch (const DbError&) {
        // Only a warning: the caller goes on to the record sheet and the buttons with the new
        // registration in place.
        ShowWarning(QStringLiteral("载入上次诊断失败!"));
    }
}
