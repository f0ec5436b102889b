#include "encounter/VisitSave.h"
#include "common/CardioRegistration.h"
#include "common/EncounterState.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/UnitOfWork.h"
#include "common/DbErrorText.h"

#include <algorithm>

namespace {

QString PaddedGhh(const QString& ghh)
{
    return ghh.leftJustified(12, u' ');
}

}  // namespace

VisitSave::StateWrites VisitSave::WriteVisitState(DbSession& db, const SaveVisitValues& v)
{
    StateWrites done;
    const QString doctor = v.doctorId.trimmed();
    // A registration without a doctor gets this one; a date and time already set stay.
    if (v.JZYS00.trimmed().isEmpty() || v.JZYS00.trimmed() == QStringLiteral("0")) {
        const auto stop = [](const DbError& e) {
            throw SaveStopped(SaveStop::detailBox(QStringLiteral("保存数据出错!"), QStringLiteral("处方保存出错!"), e,
                                                  RegistrationHeldText()));
        };
        DbSession::OnFailure onFailure(db, stop);
        try {
            db.exec({QStringLiteral(
                         "update SF_BRXXB0 set JZRQ00=COALESCE(NULLIF(JZRQ00,''),to_char(localtimestamp,'YYYYMMDD')),"
                         "JZSJ00=COALESCE(NULLIF(JZSJ00,''),to_char(localtimestamp,'HH24:MI:SS')),"
                         "JZKS00=?,JZYS00=?,JZYSXM=? where JZYS00=0 and GHH000=?"),
                     {v.deptId.trimmed().toLongLong(), doctor.toLongLong(), v.empName, PaddedGhh(v.GHH000)}});
        } catch (const DbError& e) {
            stop(e);
        }
        done.doctor = true;
    }
    // Saving only the record page leaves the visit unseen unless ys_THBZPD begins with "N".
    const bool recordOnly = v.activeTag == PageTag::Record && WsParams.ys_THBZPD;
    if (!v.visitClosed && !recordOnly) {
        const QString ghh = v.GHH000;
        const auto stop = [ghh](const DbError& e) {
            throw SaveStopped(
                SaveStop::detailBox(QStringLiteral("提示信息"),
                                    QStringLiteral("修改挂号号\"") + ghh + QStringLiteral("\"的THBZ='2'时出错!"), e,
                                    RegistrationHeldText()));
        };
        DbSession::OnFailure onFailure(db, stop);
        try {
            db.exec({QStringLiteral(
                         "update SF_BRXXB0 set THBZ00='2',JZYS00=CASE WHEN COALESCE(JZYS00,0)=0 THEN ? ELSE JZYS00 END,"
                         "JZRQ00=COALESCE(NULLIF(JZRQ00,''),to_char(localtimestamp,'YYYYMMDD')),"
                         "JZSJ00=COALESCE(NULLIF(JZSJ00,''),to_char(localtimestamp,'HH24:MI:SS'))"
                         " where GHH000=? and THBZ00='1'"),
                     {doctor.toLongLong(), PaddedGhh(v.GHH000)}});
        } catch (const DbError& e) {
            stop(e);
        }
        done.state = true;
    }
    return done;
}

bool VisitSave::writeParts(const std::vector<IVisitSavePart*>& parts, SaveRun& run, const SaveVisitValues& visit,
                           StateWrites& state)
{
    try {
        return WriteAskingOutside(m_db, run.answers(), [&](UnitOfWork& work) {
            // The parts' statements go to the server together; what is still queued when
            // they are done goes with the commit, in the same round trip.
            DbSession::Pipeline together(m_db);
            for (IVisitSavePart* p : parts)
                p->Write(work, run);
            state = WriteVisitState(m_db, visit);
        });
    } catch (const SaveStopped& stopped) {
        stopped.stop().show();
    } catch (const DbError& e) {
        ShowDBError(visit.windowCaption, e);
    }
    return false;
}

bool VisitSave::TBtnSaveClick()
{
    struct FinalStep {
        IVisitSaveHost& host;
        ~FinalStep() { host.FinalStep(); }
    } finalStep{m_host};

    SaveVisitValues visit = m_host.SaveVisit();
    if (visit.GHH000.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("没有挂号信息，不能保存！"));
        return false;
    }
    if (!m_host.CardPresentForSave())
        return false;
    // The last save's commit lost its answer with the connection: learn first whether it
    // was stored, so that the doctor's lines are never written twice.
    if (m_db.commitInDoubt()) {
        switch (m_db.settleCommitInDoubt()) {
        case DbSession::CommitOutcome::Committed:
            ShowInfo(QStringLiteral(
                "上次保存时与数据库服务器的连接中断，但那次保存已经完成，不再重复保存。请重新打开本次就诊核对。"));
            return false;
        case DbSession::CommitOutcome::Unknown:
            ShowWarning(QStringLiteral("数据库服务器暂时无法连接，还不能确认上次保存是否已经完成，请稍后再保存。"));
            return false;
        case DbSession::CommitOutcome::NotCommitted:
        case DbSession::CommitOutcome::None:
            break;
        }
    }
    // A viewing-only user's save registers a pending desk registration and does nothing else.
    if (Login().ViewOnlyDoctor) {
        m_host.SaveDeskRegistration();
        return false;
    }
    if (!m_host.IsEditOnActivePage()) {
        MessageBoxes().msgBox(QStringLiteral("请先保存刚才的操作"), IMessageBoxes::Plain, QStringLiteral("提示"));
        m_host.ActivateEditedPage();
        return false;
    }
    m_host.ActivateEditedPage();

    std::vector<IVisitSavePart*> parts;
    SaveRun run(m_db, visit);
    for (IVisitSavePart* p : m_host.SaveParts())
        if (p && p->TakesPart(run))
            parts.push_back(p);
    std::stable_sort(parts.begin(), parts.end(),
                     [](const IVisitSavePart* a, const IVisitSavePart* b) { return a->Step() < b->Step(); });

    try {
        try {
            // The parts' reads for their checks travel with the first read of the checks.
            DbSession::Pipeline together(m_db);
            for (IVisitSavePart* p : parts)
                p->AskBeforeChecks(run);
        } catch (const DbError&) {
            // A check whose read was not asked reads on its own.
        }
        for (IVisitSavePart* p : parts)
            if (!p->CheckBeforeSave(run))
                return false;
        if (!m_host.SaveDeskRegistration())
            return false;
        // A provisional desk registration was just written under the visit id the
        // registration routine gave it: what this save writes belongs to that visit.
        const SaveVisitValues before = visit;
        visit = m_host.SaveVisit();
        if (visit.GHID00 != before.GHID00 || visit.GHH000 != before.GHH000)
            for (IVisitSavePart* p : parts)
                p->VisitRegistered(run, before);
        m_host.CarryOverLastDiagnoses();

        StateWrites state;
        if (!writeParts(parts, run, visit, state))
            return false;
        run.setCommitted();
        if (m_db.takeCommitSurvivedLoss())
            ShowInfo(QStringLiteral("保存时与数据库服务器的连接中断，程序已重新连接并查明：这次保存已经完成。"));
        m_host.VisitStateSaved(visit, state.doctor, state.state);
    } catch (const SilentAbort&) {
        return false;
    }
    for (IVisitSavePart* p : parts) {
        try {
            p->AfterCommit(run);
        } catch (const DbError& e) {
            ShowDBError(visit.windowCaption, e);
        } catch (const SilentAbort&) {
        }
    }
    OfferCardioRegistration(m_cardio, m_db, visit.GHID00, m_owner);
    m_host.AfterSave(visit.activeTag);
    for (IVisitSavePart* p : parts) {
        try {
            p->AfterVisitShown(run);
        } catch (const DbError& e) {
            ShowDBError(visit.windowCaption, e);
        } catch (const SilentAbort&) {
        }
    }
    m_host.SaveFollowUps(visit.activeTag);
    return true;
}
