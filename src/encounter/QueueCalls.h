#pragma once
#include <QString>
#include <functional>

class DbSession;
struct QueueEntryBefore;
class IEncounterFrame;
class QWidget;
class EncounterWindowState;
class VisitContext;

// The encounter window's "候  诊(&G)" (TfrmYS_CFLR.TBtnHzClick): the waiting queue of the
// doctor, or of the department when it works with consulting rooms, opens modally; the
// patient the doctor accepts there is opened in the window the way a typed registration
// number is. The accept, which the queue window leaves uncommitted, is committed
// at once, so that the entry's row is not held locked across the questions and boxes of
// the load. A patient the window then does not open goes back to the queue as he was.
class QueueCalls {
public:
    QueueCalls(DbSession& db, VisitContext& visit, IEncounterFrame& frame, QWidget* owner);

    // The registration-number path of the window: the number goes into EditGHH and is
    // loaded as Enter there loads it (the visit is open when the visit's CurGhxx holds it
    // afterwards).
    std::function<void(const QString& ghh)> loadRegistration;
    // The queue's own open of the accepted number (pre-registration, other registrations):
    // 0 opened, 1 refused, 2 refused so that the queue opens again. Used instead of
    // loadRegistration when set.
    std::function<int(const QString& ghh)> openQueueRegistration;
    // EditGHH shows a number.
    std::function<void(const QString& ghh)> showRegistrationNumber;
    // The window's save of the page being edited; true when it saved. Without one the
    // edit stays and the doctor saves it first.
    std::function<bool()> saveEdit;

    // autoCallNextPatient: the end of an encounter calls the next patient (the queue
    // window takes its first waiting patient by itself when the doctor's automatic call is on).
    void TBtnHzClick(bool autoCallNextPatient = false);

    // Whether the department works with a department queue (a consulting room with
    // PBLX00 "1" and FLAG00 "4"). Database errors reach the caller.
    static bool UsesDepartmentQueue(DbSession& db, int department);
    // Opens the queue window of the department modally; the registration number of the
    // patient accepted there, empty when none was. autoCallNextPatient: the end of an
    // encounter opens it for the next patient (the window's automatic call).
    // before: the accepted entry as it was before the accept.
    static QString ChooseFromQueue(DbSession& db, int department, QWidget* owner, bool& departmentQueue,
                                   bool autoCallNextPatient = false, QueueEntryBefore* before = nullptr);

private:
    void giveBack(const QueueEntryBefore& before);

    DbSession& m_db;
    VisitContext& m_visit;
    EncounterWindowState& m_state;
    IEncounterFrame& m_frame;
    QWidget* m_owner;
};
