#pragma once
#include "registration/QueueLists.h"
#include "registration/QueueOperations.h"
#include "registration/RegistrationSave.h"
#include "registration/RegistrationSessions.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class DbSession;
class DbResult;

// The rules of the waiting-queue windows "候诊病人处理" (TfrmYs_Brhzcl, the doctor's own
// queue, and TfrmYs_Brhzcl_NEW, the queue of a department that works with consulting
// rooms), without their widgets: the lists of the logged-in doctor and department, what
// is selected, and every operation of the window's buttons, drops, card reads and the
// walk-in registration. The window shows what the desk holds and calls it; the desk tells
// it through changed() after every change of a list, a selection or the page.
//
// Queue steps that fail are rolled back and shown under the window's caption and leave
// the lists as they were. The accept is left uncommitted: the encounter window commits it
// with the visit it opens, or rolls it back when it refuses the patient.

// How the windows read a patient's card: true with the card number, the patient and the
// card's face number. The program reads it with ReadICCard("1", …); tests install their
// own reader. Returns the reader installed before.
using QueueCardReader = std::function<bool(QString& cardNo, QString& patientId, QString& faceNo)>;
QueueCardReader SetQueueCardReader(QueueCardReader reader);

class QueueDesk {
public:
    enum Page { WaitingPage = 0, SeenPage = 1 };
    enum class Result { None, Accepted };

    // autoCallNextPatient: the end of an encounter opens the queue for the next patient
    // (QueueOpenedAtVisitEnd); the window then calls the first waiting patient by itself
    // when the doctor's automatic call (WsParams.YS_zdjz00) is on.
    QueueDesk(const RegistrationSessions& sessions, QueueWindowKind kind, QString caption,
              bool autoCallNextPatient = false);

    QueueWindowKind Kind() const { return m_kind; }
    bool IsPersonal() const { return m_kind == QueueWindowKind::Personal; }
    // The personal window in appointment mode (WsParams.YS_HZJMTSCL "Y").
    bool AppointmentMode() const;

    // ---- what the window shows -------------------------------------------------------
    Page page = WaitingPage;
    QString seenState = QStringLiteral("3");  // the radio group: "3" 诊结, "6" 等待 (personal)
    std::vector<QueueEntry> waiting;
    int selected = -1;  // the selected waiting entry; -1 none
    std::vector<QueueEntry> seen;
    int seenRow = -1;  // the seen list's current row
    bool seenOpen = false;
    std::vector<SpecialCategory> categories;
    int categoryRow = -1;
    std::vector<QueueEntry> special;
    int specialRow = -1;
    std::vector<AppointmentLine> appointments;
    int dueAppointments = 0;
    // The registration number the window hands back after an accept.
    QString chosenGhh;
    // The accepted entry as it was before the accept: the encounter puts a patient it does
    // not open back with it.
    QueueEntryBefore AcceptedBefore;
    // The schedule row of the entry accepted (with YS_HSGHXZHZXH 'Y'); emptied at show.
    QString ChosenScheduleId;
    // The walk-in registration the window prepares (BtnAddClick).
    DeskRegistrationDraft Desk;
    // Counts the reloads of any list, so the window knows when to redraw them.
    int version = 0;

    // Called after every change the window must show.
    std::function<void()> changed;
    // Opens the walk-in registration window (TfrmYs_Hzbrgh) modally; true when it closed
    // with OK (Desk.DeskGhxx prepared). Set by the window.
    std::function<bool()> openRegistrationWindow;
    // Opens the message window modally. Set by the window.
    std::function<void()> openMessageWindow;

    const QueueEntry* SelectedEntry() const;
    const QueueEntry* SeenEntry() const;

    // ---- lists (database errors reach the caller) -------------------------------------
    // The waiting list as the database has it now. Read again, it is read in one
    // statement: the department's queue rows written since the last read (SF_HZBR00's
    // change marker, through its index), and with them the entries among them that may be
    // in the list, by their key. Those not shown yet are taken whole; of those shown only
    // the queue row (state, place, holder, marker, schedule group) is taken, the patient's
    // and registration's fields shown being kept unless the row now names another
    // registration or patient; the work grows with what changed, not with the length of
    // the queue. The list keeps its order. The first read, the refresh button and the
    // timer read every entry anew, which also brings what changed only in the patient's or
    // registration's rows; so does a read after one made inside this workstation's own
    // uncommitted work.
    void LoadWaitingList();
    // Entries that came or changed by the last LoadWaitingList (the others were kept as
    // read before), and those among them taken whole, with their patient and registration.
    size_t waitingRowsRead = 0;
    size_t waitingRowsJoined = 0;
    void LoadSeenList();
    void LoadSpecialCategories();
    void LoadSpecialList();
    void LoadAppointments();
    // "刷新(&R)": every list; the waiting, special and seen lists of the department window.
    void Refresh();
    // The 60-second timer: the personal window every list, the department window the
    // waiting list; errors are ignored (the next tick tries again).
    void RefreshByTimer();

    // ---- selection ----------------------------------------------------------------------
    void SetSelected(int row);
    void SetSeenRow(int row);
    void SetCategoryRow(int row);
    // The page shown: the waiting page reloads the waiting list, the seen page the seen
    // list. Errors are shown.
    void ShowPage(Page p);
    // The radio group of the seen page ("3" or "6"); reloads the seen list.
    void SetSeenState(const QString& state);
    // Select by lookup: picked is the registration number (personal) or the queue number
    // (department) of the row picked in the lookup edit, empty when none was picked. The
    // waiting page selects that entry, else the first one called, waiting or taken; the
    // seen page moves to that row.
    void SelectByLookup(const QString& picked);

    // ---- the buttons -----------------------------------------------------------------------
    void BtnJzClick();    // 叫诊: call, or recall an entry already called
    Result BtnYzClick();  // 应诊: accept (left uncommitted)
    void BtnCzClick();    // 过诊: pass
    void BtnZJClick();    // 诊结: finish
    Result BtnXzClick();  // 续诊: continue (or take back an entry put aside)
    void BtnDDClick();    // 等待: put aside (personal)
    void BtnYHClick();    // 延后: delay (personal)
    // The personal window's automatic call: the first waiting entry from the top is called
    // unless one is already called. Only when the user's automatic call is on.
    void CallNextWaiting();
    // At show, when the queue was opened by the end of an encounter: the automatic call
    // (the department window presses its call button).
    void AutoCallAtShow();
    // Opened by the end of an encounter for the next patient.
    bool AutoCallNextPatient() const { return m_autoCallNextPatient; }

    // ---- arranging ------------------------------------------------------------------------
    // The waiting entry at from goes to the place of the entry at onto.
    void MoveEntry(int from, int onto);
    // The special entry at row is placed onto the waiting entry at onto, or into the queue
    // (onto -1). Only the first special entry may be placed.
    void PlaceSpecial(int row, int onto);

    // ---- cards, walk-in registration, messages, reports --------------------------------
    // "读卡(&R)" under the list: the patient of a card in either list. Accepted only in
    // appointment mode, when the patient is found among the seen.
    Result FindPatientByCard();
    // "添加(&I)": registers the patient of a card into the doctor's queue. faceNo gets
    // the card's face number for the card edit. True when the patient was registered.
    bool BtnAddClick(QString& faceNo);
    // The name the message window's ready-made text uses: the selected entry's (waiting
    // page) or the seen row's.
    QString MessagePatient() const;
    // The patient whose reports or booking the popup opens: the seen row's (seen page) or
    // the selected entry's; empty without one.
    QString PopupPatientId() const;
    QString PopupRegistration() const;
    // "检验报告" (kind "1") and "检查报告" (kind "2") of the popup patient.
    void OpenExamReport(const QString& kind);
    // The patient of the registration for the booking window; empty (said so) when none.
    QString AppointmentPatientId();

private:
    bool runStep(DbId entry, int step, bool commit, qint64 callRoom = 0);
    void notify();
    // Department window: an entry another doctor holds is refused and the list reloaded.
    // With before, the entry as it stands for giving it back is read in the same round trip
    // as its holder (outside open work; left empty when it was not read).
    bool heldByOtherDoctor(bool seenPage, std::optional<QueueEntryBefore>* before = nullptr);
    // The call room of the department window; 0 (said so) when this login holds none.
    qint64 callRoom(bool& ok) const;
    void reloadWaitingKeeping(int row);
    void applyWaitingChanges(QueueChanges& changes);
    void showWaiting(std::vector<QueueEntry> list);
    // The next LoadWaitingList reads every entry anew.
    void forgetWaitingList();
    // After a refused step: the lists are read again at once (the refusal mostly means
    // another workstation took, called or finished the patient meanwhile); a failure to
    // read leaves them as they were, the refusal has been told.
    void reloadAfterRefusal();
    int indexOfGhh(const std::vector<QueueEntry>& list, const QString& ghh) const;
    int indexOfNumber(const std::vector<QueueEntry>& list, const QString& number, bool prefix) const;
    bool groupsDescending() const;
    void accepted(const QueueEntry& e);
    // Reads the entry before an accept into AcceptedBefore (or takes it as read with the
    // holder); false after showing a failure.
    bool rememberBeforeAccept(DbId entry, std::optional<QueueEntryBefore> read = std::nullopt);
    // Walk-in registration steps.
    void ClearQueueBrxx();
    void FillQueueBrxx(const DbResult& patient);
    bool PrepareWalkInRegistration();

    DbSession& m_db;
    TStoredProc& m_queueStep;     // Sp_Ys_czjzcl
    TStoredProc& m_registration;  // SP_SF_BRGHXX
    QueueWindowKind m_kind;
    // The entries of the waiting list as last read (the list itself is `waiting`), by entry
    // id, each with its row's change marker as shown, and where that read stood (for the
    // list of m_markDept and m_markDoctor). A read of the changes updates `waiting` in
    // place: it takes out the entries that left or changed and puts in those that came or
    // changed, each at its place, so it costs what changed, not the list's length.
    std::unordered_map<qint64, qint64> m_waitingRead;
    QueueReadMark m_waitingMark;
    // `waiting` is in WaitingEntryBefore's order, for the schedule groups descending or not
    // (after a whole read it is in the order the server gave, sorted once at the next read
    // of the changes).
    bool m_waitingInOrder = false;
    bool m_waitingDescending = false;
    int m_markDept = 0;
    int m_markDoctor = 0;
    bool m_autoCallNextPatient = false;
    QString m_caption;
};

// The address of the lab report of a card: the configured address followed by the card
// number in single quotes, percent-encoded, so that nothing in the number changes the
// address or adds parameters to it.
QUrl LabReportUrl(const QString& address, const QString& cardNo);
