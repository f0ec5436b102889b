#pragma once
#include <QString>

#include <functional>

class DbResult;
class DbSession;
class IMessageBoxes;
class EncounterWindowState;
class VisitContext;

// The small checks the encounter window asks before it goes on: the age limits of the
// paediatric clinic, the doctor's schedule for card reading and for working now, the
// waiting-queue right, the database's consent to another prescription or request, the
// insurance limit of one prescription, and the hand-over of the patient to the PASS
// review library. They read the login, the visit and the workstation parameters as the
// window does; every value reaches SQL bound.
class DeskChecks {
public:
    DeskChecks(DbSession& db, VisitContext& visit, IMessageBoxes& boxes);

    // Whether the patient of CurBrxx may be seen in the login department (CurDeptName;
    // "儿科" in its name makes it a paediatric clinic) by WsParams.YS_EKYSZNDLER: "Y" the
    // fixed limits 14/15, "N" no check, "A,B" the limits A and B. A refusal shows its
    // warning. Only a chosen patient (an id above 0) is checked.
    bool CheckPaediatricAge();

    // Whether the doctor may read cards now: at once when WsParams.YS_PBYSDKGH is not 'N'
    // or the state's CardReadAllowed is set; when the doctor has no schedule row now, too;
    // otherwise only when the row's waiting room maps to a consulting room listed in
    // WsParams.YS_CYPBDKZJDKYSIDC. Sets CardReadAllowed by that answer; a refusal hides
    // the read-card button (HideReadCardButton), whichever path asked.
    bool CheckScheduleForCardRead();
    // Hides the window's "读  卡" (TBtnReadICK); unset where there is no window.
    std::function<void()> HideReadCardButton;
    // The doctor (CurEmpNo) has a schedule row valid now.
    bool HasCurrentSession();
    // The user belongs to a group that holds the waiting-queue module YS_P_BRHZCL.
    bool HasQueueRight();
    // The same read, handed to the session (inside a pipeline: queued) …
    DbResult AskQueueRight();
    // … and its answer.
    static bool QueueRightOf(DbResult& read);
    // SP_YS_KJCFSTSXZ for the visit: a return of "N" shows its message as a warning and
    // ends the calling command (SilentAbort). Database errors reach the caller.
    void CheckPrescriptionAllowed();
    // False when the amount of the prescription page of Kind ("0" western, "2" herbal,
    // "3" narcotic) reaches WsParams.YS_YBBRDZCFXE; true for other kinds.
    static bool IsWithinInsurancePrescriptionLimit(const QString& kind, const QString& pageAmount);
    // Hands the open visit to the PASS library when WsParams.YS_SFSYPASSXT is 'Y' and the
    // library is ready; errors are ignored.
    static void PassSendPatientInfo(const VisitContext& visit);

    // The statement of the doctor's schedule row valid now (one bound value: the doctor).
    static QString CurrentScheduleStatement();

private:
    DbSession& m_db;
    VisitContext& m_visit;
    EncounterWindowState& m_state;
    IMessageBoxes& m_boxes;
};
