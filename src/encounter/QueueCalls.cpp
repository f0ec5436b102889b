/*
 * Takes a patient from the waiting queue into the encounter window. The click first settles any
 * unfinished edit, then runs the queue window, commits the accept and hands the number to one of
 * the callbacks that open a registration. The entry as it stood before the accept is kept
 * throughout, so that a patient who is not opened can be given back.
 */
#include "encounter/QueueCalls.h"

#include "common/DbErrorText.h"
#include "common/EncounterPage.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "registration/QueueLists.h"
#include "registration/QueueOperations.h"
#include "registration/TfrmYs_Brhzcl.h"

#include <memory>

QueueCalls::QueueCalls(DbSession& db, VisitContext& visit, IEncounterFrame& frame, QWidget* owner)
    : m_db(db), m_visit(visit), m_state(visit.State), m_frame(frame), m_owner(owner)
{
}

bool QueueCalls::UsesDepartmentQueue(DbSession& db, int department)
{
    return CountDepartmentQueueRooms(db, department) >= 1;
}

QString QueueCalls::ChooseFromQueue(DbSession& db, int department, QWidget* owner, bool& departmentQueue,
                                    bool autoCallNextPatient, QueueEntryBefore* before)
{
    // Reported through the reference so that the caller knows which kind of queue the number came
    // from; one matching room is enough for a department queue.
    departmentQueue = UsesDepartmentQueue(db, department);
    const RegistrationSessions sessions = DataModuleSessions();
    std::unique_ptr<TfrmYs_Brhzcl> queue(departmentQueue ? new TfrmYs_Brhzcl_NEW(sessions, owner, autoCallNextPatient)
                                                         : new TfrmYs_Brhzcl(sessions, owner, autoCallNextPatient));
    if (RunModal(queue.get()) != QDialog::Accepted)
        return {};
    // Copied while the window object still exists; a caller that cannot give the entry back passes
    // null.
    if (before)
        *before = queue->Desk().AcceptedBefore;
    return queue->ChosenGhh().trimmed();
}

void QueueCalls::TBtnHzClick(bool autoCallNextPatient)
{
    m_state.CardReadRegistration = false;
    m_state.FPendingGhid = DbId::none();
    m_state.FPendingGhh.clear();
    m_state.FCalledGhid = DbId::none();
    m_state.FCalledGhh.clear();

    // Yes goes on only after a successful save, No discards the edit. This comes before the queue
    // opens, so no entry is accepted while the doctor still has work to finish.
    if (m_frame.IsAnyPageEditing()) {
        if (ShowYesNo(QStringLiteral("上一个病人的诊疗结果没有保存，是否要保存？"), QStringLiteral("保存确认"))) {
            if (!saveEdit || !saveEdit()) {
                // Nothing of the doctor's work is dropped: the edit stays for him to finish.
                m_frame.ActivateEditedPage();
                return;
            }
        } else {
            m_frame.CancelEdit();
        }
    }
    m_state.FTakenFromQueue = false;
    m_state.QueueRegistrationNo = QStringLiteral("0");

    bool departmentQueue = false;
    QString ghh;
    QueueEntryBefore before;
    try {
        ghh = ChooseFromQueue(m_db, Login().CurDeptNo, m_owner, departmentQueue, autoCallNextPatient, &before);
        if (ghh.isEmpty())
            return;
        // The accept is kept now: the entry's row must not stay locked, nor this unit
        // open, while the load below asks its questions and shows its boxes.
        UnitOfWork accept(m_db);
        accept.commit();
    } catch (const DbError& e) {
        RollbackQuietly(m_db);
        ShowDBError(QStringLiteral("候诊病人处理"), e);
        return;
    }

    if (showRegistrationNumber)
        showRegistrationNumber(ghh);
    // For a department queue the value stays "0", as set above.
    if (!departmentQueue)
        m_state.QueueRegistrationNo = ghh;
    m_state.FTakenFromQueue = true;

    // The check is repeated because a page may be in edit, or saving enabled, after the queue
    // closes. The entry goes back and the number of the visit still open is shown again.
    if (!Login().ViewOnlyDoctor && (m_frame.IsAnyPageEditing() || m_frame.CommandEnabled(EncounterCommand::TBtnSave))) {
        giveBack(before);
        if (showRegistrationNumber)
            showRegistrationNumber(m_visit.CurGhxx.GHH000.trimmed());
        ShowWarning(QStringLiteral("上一个病人的诊疗没有结束，不能换病人！"));
        return;
    }
    if (openQueueRegistration) {
        const int result = openQueueRegistration(ghh);
        if (result == 0)
            return;
        // Given back before the queue opens again, so that the entry is waiting there. The call
        // passes false, so the doctor chooses instead of the automatic call taking the first
        // patient.
        giveBack(before);  // the refused patient waits in the queue again
        if (result == 2)
            TBtnHzClick(false);
        return;
    }
    if (loadRegistration)
        loadRegistration(ghh);
    // loadRegistration returns nothing, so success is read from the current visit: a different
    // number means the patient was not opened.
    if (m_visit.CurGhxx.GHH000.trimmed() != ghh)
        giveBack(before);  // the refused patient waits in the queue again
}

void QueueCalls::giveBack(const QueueEntryBefore& before)
{
    // A failure is shown and not passed on, so the click handler can finish its own steps.
    try {
        GiveBackQueueEntry(m_db, before, Login().CurEmpNo);
    } catch (const DbError& e) {
        RollbackQuietly(m_db);
        ShowDBError(QStringLiteral("候诊病人处理"), e);
    }
}
