/*
 * Changes waiting-queue entries in SF_HZBR00, either by direct updates or through stored
 * procedures whose components the caller passes in. A queue step is first gathered into a
 * QueueStepCall, then bound and run, alone or together with the caller's commit. To undo an
 * accept, the entry has to be read before the step runs, because the later restore writes back
 * exactly those values.
 */
#include "registration/QueueOperations.h"

#include "db/DbSession.h"
#include "db/StoredProcCommit.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"

namespace {
using P = TStoredProc;

QString yn(bool b)
{
    return b ? QStringLiteral("Y") : QStringLiteral("N");
}
}  // namespace

QueueStepCall QueueStepFor(DbId entry, QueueStep step, bool commit, qint64 callRoom)
{
    QueueStepCall c;
    c.entry = entry;
    c.step = step;
    c.commit = commit;
    c.doctor = Login().CurEmpNo;
    c.department = Login().CurDeptNo;
    c.callRoom = callRoom;
    return c;
}

namespace {
// Both RunQueueStep overloads bind through here, so a parameter added to the procedure needs
// setting only once. The component is reused between calls and each value is set again, even a 0
// room.
void SetQueueStep(TStoredProc& sp, const QueueStepCall& call)
{
    sp.setParam(QStringLiteral("PID0000"), call.entry.isNone() ? QVariant(0) : QVariant(call.entry.value()));
    sp.setParam(QStringLiteral("PJZYS00"), call.doctor);
    sp.setParam(QStringLiteral("PJZKS00"), call.department);
    // The enum's numbers are the procedure's own codes, so Finish is bound as 3; renumbering
    // QueueStep would change which step runs.
    sp.setParam(QStringLiteral("POPFLAG"), static_cast<int>(call.step));
    sp.setParam(QStringLiteral("PCZY000"), call.doctor);
    sp.setParam(QStringLiteral("PCOMMIT"), yn(call.commit));
    sp.setParam(QStringLiteral("PGHHZCK"), call.callRoom);
}
}  // namespace

void RunQueueStep(DbSession& db, TStoredProc& sp, const QueueStepCall& call)
{
    SetQueueStep(sp, call);
    sp.ExecProc(db);
}

void RunQueueStep(DbSession& db, TStoredProc& sp, const QueueStepCall& call, UnitOfWork& commitWith)
{
    SetQueueStep(sp, call);
    ExecProcAndCommit(sp, db, commitWith);
}

bool RequestRecall(DbSession& db, DbId entry)
{
    UnitOfWork uow(db);
    // The condition on JHCS00 makes the check and the change one statement. BJBZ00 is not tested,
    // so an entry already flagged matches again and still gives true.
    const auto q =
        db.exec({QStringLiteral("update SF_HZBR00 set BJBZ00='1' where ID0000=? and JHCS00>0"), {entry.toDb()}});
    const bool changed = q.numRowsAffected() > 0;
    uow.commit();
    return changed;
}

QueueEntryBefore ReadQueueEntryBefore(DbSession& db, DbId entry)
{
    DbResult q = AskQueueEntryBefore(db, entry);
    return QueueEntryBeforeOf(q, entry);
}

DbResult AskQueueEntryBefore(DbSession& db, DbId entry)
{
    return db.exec({QStringLiteral("select HZZT00, JZYS00, YZRQ00, YZSJ00, BJBZ00 from SF_HZBR00 where ID0000=?"),
                    {entry.toDb()}});
}

QueueEntryBefore QueueEntryBeforeOf(DbResult& q, DbId entry)
{
    QueueEntryBefore b;
    b.entry = entry;
    // No row leaves valid false, which later turns GiveBackQueueEntry into a no-op.
    if (!q.next())
        return b;
    b.valid = true;
    b.HZZT00 = q.value(0);
    b.JZYS00 = q.value(1);
    b.YZRQ00 = q.value(2);
    b.YZSJ00 = q.value(3);
    b.BJBZ00 = q.value(4);
    return b;
}

void GiveBackQueueEntry(DbSession& db, const QueueEntryBefore& before, int doctor)
{
    if (!before.valid)
        return;
    UnitOfWork uow(db);
    // The where clause repeats the taken state and the doctor, so an entry that has since moved on
    // matches no row and keeps its newer values. The caller is not told which happened.
    db.exec({QStringLiteral("update SF_HZBR00 set HZZT00=?, JZYS00=?, YZRQ00=?, YZSJ00=?, BJBZ00=?"
                            " where ID0000=? and HZZT00='1' and JZYS00=?"),
             {before.HZZT00, before.JZYS00, before.YZRQ00, before.YZSJ00, before.BJBZ00, before.entry.toDb(), doctor}});
    uow.commit();
}

TStoredProc NewSp_Ys_hzdlwh()
{
    return TStoredProc(QStringLiteral("Sp_Ys_hzdlwh"), "SP_YS_HZDLWH", false,
                       {{"PSOID00", P::In, P::Number},
                        {"PDEID00", P::In, P::Number},
                        {"PCZY000", P::In, P::Number},
                        {"PZXJG00", P::Out, P::Text},
                        {"PZXBZ00", P::Out, P::Number},
                        {"PCOMMIT", P::In, P::Text}});
}

TStoredProc NewSP_YS_YYBRYH()
{
    return TStoredProc(QStringLiteral("SP_YS_YYBRYH"), "SP_YS_YYBRYH", false, {{"ad_ID0000", P::In, P::Number}});
}

void MoveQueueEntry(DbSession& db, TStoredProc& sp, DbId moved, DbId target, int operatorNo)
{
    sp.setParam(QStringLiteral("PSOID00"), moved.toDb());
    // Without a target the procedure gets 0, not null.
    sp.setParam(QStringLiteral("PDEID00"), target.isNone() ? QVariant(0) : QVariant(target.value()));
    sp.setParam(QStringLiteral("PCZY000"), operatorNo);
    // The procedure commits by itself, so no UnitOfWork is opened here, unlike in DelayQueueEntry.
    sp.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("Y"));
    sp.ExecProc(db);
}

void DelayQueueEntry(DbSession& db, TStoredProc& sp, DbId entry)
{
    // The procedure has no PCOMMIT: the delay is committed here, as the window never
    // leaves it open.
    UnitOfWork uow(db);
    sp.setParam(QStringLiteral("ad_ID0000"), entry.toDb());
    sp.ExecProc(db);
    uow.commit();
}
