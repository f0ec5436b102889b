#pragma once
#include "db/DbId.h"
#include "db/StoredProc.h"

#include <QString>
#include <QVariant>

class DbResult;
class DbSession;
class UnitOfWork;

// The waiting queue as the workstation moves it: the steps of SP_YS_CZJZCL, the recall
// flag, and the order and delay procedures of the
// queue windows. Refusals arrive as DbError whose text is the sentence to show; the
// caller runs "Rollback" and shows it with ShowDBError under its window's caption.

// The steps of SP_YS_CZJZCL (its POPFLAG).
enum class QueueStep { Accept = 1, Pass = 2, Finish = 3, Call = 4, Continue = 5, Wait = 6 };

// One call of SP_YS_CZJZCL, every parameter of it.
struct QueueStepCall {
    DbId entry;  // PID0000: the entry (SF_HZBR00.ID0000)
    QueueStep step = QueueStep::Call;
    bool commit = true;   // PCOMMIT "Y"; "N" leaves the step to the caller's commit
    int doctor = 0;       // PJZYS00 and PCZY000: the doctor who acts
    int department = 0;   // PJZKS00: the login department
    qint64 callRoom = 0;  // PGHHZCK: the room that calls (the department queue); 0 none
};
// The call for the logged-in doctor and department (CurEmpNo, CurDeptNo).
QueueStepCall QueueStepFor(DbId entry, QueueStep step, bool commit, qint64 callRoom = 0);

// Runs the step through sp, the data module's shared component Sp_Ys_czjzcl (or one
// declared like it), on db. Every parameter is bound for this call, so a call room or an
// entry of an earlier caller never reaches this one. Commits when call.commit is set.
void RunQueueStep(DbSession& db, TStoredProc& sp, const QueueStepCall& call);
// The step as the last statement of the caller's unit, which commits with it: the call and
// the commit in one round trip (db/StoredProcCommit.h). call.commit is bound as given.
void RunQueueStep(DbSession& db, TStoredProc& sp, const QueueStepCall& call, UnitOfWork& commitWith);

// The recall of an entry already called: BJBZ00 "1" where the entry was called at least
// once (JHCS00 > 0), committed at once. False when nothing changed (never called).
bool RequestRecall(DbSession& db, DbId entry);

// An entry as it was before a window's accept: what puts it back when the patient is not
// opened after all. valid is false when the entry was not found.
struct QueueEntryBefore {
    bool valid = false;
    DbId entry;
    QVariant HZZT00, JZYS00, YZRQ00, YZSJ00, BJBZ00;
};
// Reads the entry as it stands (before a step of this session changes it).
QueueEntryBefore ReadQueueEntryBefore(DbSession& db, DbId entry);
// The same read, sent (inside a pipeline: queued) …
DbResult AskQueueEntryBefore(DbSession& db, DbId entry);
// … and its answer.
QueueEntryBefore QueueEntryBeforeOf(DbResult& read, DbId entry);
// Puts an entry this doctor took back as it was before, committed at once; nothing when
// it is no longer taken by the doctor. Database errors reach the caller.
void GiveBackQueueEntry(DbSession& db, const QueueEntryBefore& before, int doctor);

// The components each queue window declares for itself.
TStoredProc NewSp_Ys_hzdlwh();  // SP_YS_HZDLWH: PSOID00, PDEID00, PCZY000, PZXJG00, PZXBZ00, PCOMMIT
TStoredProc NewSP_YS_YYBRYH();  // SP_YS_YYBRYH: ad_ID0000

// Moves the entry moved to the place of target in the main queue (none: a special entry
// placed without a target) through SP_YS_HZDLWH with PCOMMIT "Y".
void MoveQueueEntry(DbSession& db, TStoredProc& sp, DbId moved, DbId target, int operatorNo);
// Delays the entry in its doctor's queue through SP_YS_YYBRYH and commits.
void DelayQueueEntry(DbSession& db, TStoredProc& sp, DbId entry);
