/*
 * Keeps the doctor's patient queue and carries out the work on it: calling, accepting, passing,
 * finishing, rearranging and registering walk-ins. The lists are held as vectors with row numbers
 * for the selection, and a change to them ends in notify, which lets the window redraw. The
 * waiting list is read whole once and then brought up to date from the changes since a stored
 * mark, until a refresh drops that mark. A queue action typically checks the selected entry, runs
 * a database step, then loads the list again and sets the selection anew. Personal and department
 * queues share the code but differ in how entries are found and called.
 */
#include "registration/QueueDesk.h"
#include "login/ProgramSettings.h"

#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/SharedRoutines.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "core/Money.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/OutsideLinks.h"
#include "outside/CardReading.h"
#include "registration/DeskMessages.h"
#include "registration/QueueOperations.h"

#include <algorithm>
#include <unordered_set>

namespace {

// When set, this takes the place of ReadICCard for every card read in the desk.
QueueCardReader g_queueCardReader;

bool readQueueCard(QString& cardNo, QString& patientId, QString& faceNo)
{
    if (g_queueCardReader)
        return g_queueCardReader(cardNo, patientId, faceNo);
    // ReadICCard also hands back an employee number, which has no use here and is dropped.
    int employee = 0;
    return ReadICCard(QStringLiteral("1"), cardNo, employee, patientId, faceNo);
}

// Row numbers use -1 for "no row", so the size is cast to int; an unsigned comparison would turn
// -1 into a huge number.
bool inQueueRange(int row, size_t size)
{
    return row >= 0 && row < static_cast<int>(size);
}

QString queueText(const DbResult& q, const char* name)
{
    return q.text(QString::fromLatin1(name)).trimmed();
}

}  // namespace

// Hands back the reader that was set before, so a caller can put it back afterwards.
QueueCardReader SetQueueCardReader(QueueCardReader reader)
{
    QueueCardReader before = std::move(g_queueCardReader);
    g_queueCardReader = std::move(reader);
    return before;
}

// The card number is wrapped in single quotes and percent-encoded, so card 123 is appended as
// %27123%27. Both parts are already encoded when joined, which is why the result is parsed with
// fromEncoded.
QUrl LabReportUrl(const QString& address, const QString& cardNo)
{
    const QByteArray base = QUrl(address.trimmed()).toEncoded();
    const QByteArray card = QUrl::toPercentEncoding(u'\'' + cardNo.trimmed() + u'\'');
    return QUrl::fromEncoded(base + card, QUrl::StrictMode);
}

QueueDesk::QueueDesk(const RegistrationSessions& sessions, QueueWindowKind kind, QString caption,
                     bool autoCallNextPatient)
    : m_db(sessions.db), m_queueStep(sessions.queueStep), m_registration(sessions.registration), m_kind(kind),
      m_autoCallNextPatient(autoCallNextPatient), m_caption(std::move(caption))
{
}

bool QueueDesk::AppointmentMode() const
{
    return IsPersonal() && WsParams.YS_HZJMTSCL;
}

// Asked again on each load and merge, because the order of the list depends on it;
// applyWaitingChanges sorts anew when the answer has changed.
bool QueueDesk::groupsDescending() const
{
    return Login().ViewOnlyDoctor;
}

void QueueDesk::notify()
{
    if (changed)
        changed();
}

// The pointer leads into `waiting` and ends with the next load of that list. Callers that need the
// entry after a step or reload copy it first.
const QueueEntry* QueueDesk::SelectedEntry() const
{
    return inQueueRange(selected, waiting.size()) ? &waiting[static_cast<size_t>(selected)] : nullptr;
}

// Null until the seen list has been loaded once, even if a row number is set. The pointer is as
// short-lived as that of SelectedEntry.
const QueueEntry* QueueDesk::SeenEntry() const
{
    return seenOpen && inQueueRange(seenRow, seen.size()) ? &seen[static_cast<size_t>(seenRow)] : nullptr;
}

// ---- lists --------------------------------------------------------------------------------

void QueueDesk::LoadWaitingList()
{
    const int dept = Login().CurDeptNo;
    const int doctor = Login().CurEmpNo;
    try {
        // Read again as what changed since the last read, when there is one of this list
        // and day whose work can no longer be undone.
        // (`waiting` of another length than the entries read means it was changed outside
        // the desk: read whole.)
        if (m_waitingMark.valid() && m_waitingMark.ownXid == 0 && m_markDept == dept && m_markDoctor == doctor &&
            waiting.size() == m_waitingRead.size()) {
            // If the day has moved on since the mark was taken, the changes do not describe this
            // list any more, and control falls through to the whole read.
            QueueChanges changes = LoadWaitingChanges(m_db, m_kind, dept, doctor, m_waitingMark);
            if (changes.mark.day == m_waitingMark.day) {
                applyWaitingChanges(changes);
                return;
            }
        }
        QueueReadMark mark;
        std::vector<QueueEntry> list = LoadWaitingEntries(m_db, m_kind, dept, doctor, groupsDescending(), &mark);
        // m_waitingRead maps each entry's ID0000 to the BBH000 it was read with. It has to match
        // `waiting` entry for entry, since the next changes are judged against it.
        m_waitingRead.clear();
        m_waitingRead.reserve(list.size());
        for (const QueueEntry& e : list)
            m_waitingRead.emplace(e.ID0000.value(), e.BBH000);
        // The order of a whole read is not taken for granted; the first merge checks it and sorts
        // if needed.
        m_waitingInOrder = false;
        m_waitingMark = std::move(mark);
        m_markDept = dept;
        m_markDoctor = doctor;
        // In a whole read every row counts both as read and as joined. After a merge the two
        // counters show how much less was needed.
        waitingRowsRead = list.size();
        waitingRowsJoined = list.size();
        showWaiting(std::move(list));
    } catch (...) {
        // Half taken in, the list's state is not known: the next read is a whole one.
        forgetWaitingList();
        throw;
    }
}

// Works in three stages: sort the changed ids into dropped, new and already shown; build
// `incoming` from the entries read; then remove and merge in place. `waiting` is not touched
// before the last stage, because the second still copies fields out of it.
void QueueDesk::applyWaitingChanges(QueueChanges& changes)
{
    // Entries not shown yet are taken whole; for those shown whose queue row changed, the
    // queue row is taken and the patient's and registration's fields shown are kept (they
    // are read anew by the whole read of the refresh and the timer, as for an entry whose
    // queue row did not change), unless the row now names another registration or patient.
    std::vector<qint64> fresh, shown;
    // The entries to take out of the list: those that left it, and those taken again.
    std::unordered_set<qint64> out, reread, asked;
    for (const QueueChange& c : changes.rows) {
        const qint64 id = c.ID0000.value();
        const auto known = m_waitingRead.find(id);
        // An id may come up in several change rows. Once it is in `out` it counts as not listed:
        // after NotListed and then Listed, it is read as a fresh entry instead of being lost.
        const bool listed = known != m_waitingRead.end() && !out.count(id);
        if (c.state == QueueChange::NotListed) {
            if (listed)
                out.insert(id);
            continue;
        }
        // An entry shown that left the day is taken again: gone, it drops out; back, it
        // stays as it is now. One not shown that left the day is nothing to the list.
        if (c.state == QueueChange::Left && !listed)
            continue;
        if (listed) {
            // The same BBH000 as at the last read means the entry shown is already up to date.
            if (c.state == QueueChange::Listed && known->second == c.BBH000)
                continue;
            out.insert(id);
            reread.insert(id);
        }
        // asked.insert lets each id through once, so a second change row for it cannot put the
        // entry into the list twice.
        if (asked.insert(id).second)
            (reread.count(id) ? shown : fresh).push_back(id);
    }
    // The entries as the changes' read found them; one asked for and not found has left
    // the list and drops out.
    std::unordered_map<qint64, QueueEntry*> found;
    // The pointers lead into changes.entries, whose elements are moved out below; that vector must
    // not grow or shrink until then.
    for (QueueEntry& e : changes.entries)
        found[e.ID0000.value()] = &e;
    std::vector<QueueEntry> incoming;
    incoming.reserve(asked.size());
    // Fresh entries count as joined from the start; shown ones are added below only when their
    // patient fields cannot be kept.
    waitingRowsJoined = fresh.size();
    for (const qint64 id : fresh) {
        const auto e = found.find(id);
        if (e != found.end())
            incoming.push_back(std::move(*e->second));
    }
    if (!shown.empty()) {
        // Positions in `waiting` of the entries being taken again. They hold only because nothing
        // has been removed from the list yet.
        std::unordered_map<qint64, size_t> before;
        for (size_t i = 0; i < waiting.size(); ++i)
            if (reread.count(waiting[i].ID0000.value()))
                before.emplace(waiting[i].ID0000.value(), i);
        for (const qint64 id : shown) {
            const auto e = found.find(id);
            if (e == found.end())
                continue;
            QueueEntry& now = *e->second;
            const auto at = before.find(id);
            // Another registration or patient behind the same queue row makes the old name, sex,
            // age and times wrong, so the entry is used as it was just read.
            if (at == before.end() || now.GHH000 != waiting[at->second].GHH000 ||
                now.BRID00 != waiting[at->second].BRID00) {
                ++waitingRowsJoined;
            } else {
                const QueueEntry& was = waiting[at->second];
                now.XM0000 = was.XM0000;
                now.XB0000 = was.XB0000;
                now.NL0000 = was.NL0000;
                now.GHSJ00 = was.GHSJ00;
                now.DJSJ00 = was.DJSJ00;
                now.SFCZ00 = was.SFCZ00;
            }
            incoming.push_back(std::move(now));
        }
    }
    // Incoming ids join `out` so that an older copy is removed before the new one is merged in;
    // otherwise the entry would stand twice.
    for (const QueueEntry& e : incoming)
        out.insert(e.ID0000.value());

    // The list in place: out with what left or changed, in with what came or changed,
    // each at its place in the list's order.
    const bool descending = groupsDescending();
    const auto less = [this, descending](const QueueEntry& a, const QueueEntry& b) {
        return WaitingEntryBefore(a, b, m_kind, descending);
    };
    // The merge below relies on a sorted list. The check runs after a whole read or a change of
    // direction only, and is_sorted spares the sort when the order is already right.
    if (!m_waitingInOrder || m_waitingDescending != descending) {
        if (!std::is_sorted(waiting.begin(), waiting.end(), less))
            std::sort(waiting.begin(), waiting.end(), less);
        m_waitingInOrder = true;
        m_waitingDescending = descending;
    }
    if (!out.empty()) {
        // Closes the gaps in one pass. With ids 10, 20, 30 and 20 in `out`, 10 stays at 0, 30
        // moves to 1, and everything from position 2 is erased.
        size_t w = 0;
        for (size_t r = 0; r < waiting.size(); ++r) {
            if (out.count(waiting[r].ID0000.value()))
                continue;
            if (w != r)
                waiting[w] = std::move(waiting[r]);
            ++w;
        }
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(w), waiting.end());
        for (const qint64 id : out)
            m_waitingRead.erase(id);
    }
    // Must follow the erase above, which also removed the incoming ids from the map.
    for (const QueueEntry& e : incoming)
        m_waitingRead[e.ID0000.value()] = e.BBH000;
    // Merged in from the back: only the entries behind the first one that comes in move,
    // and no buffer of the list's length is taken.
    std::sort(incoming.begin(), incoming.end(), less);
    if (!incoming.empty()) {
        // Fills the list from its end, always placing the later of the two last entries. Kept 1,
        // 4, 7 and incoming 5: 7 goes to position 3, 5 to position 2, then nothing is left to come
        // in and 1, 4 stay put. Where neither sorts before the other, the incoming entry lands
        // behind the kept one.
        size_t kept = waiting.size();
        size_t in = incoming.size();
        waiting.resize(kept + in);
        for (size_t to = waiting.size(); in > 0;) {
            if (kept > 0 && less(incoming[in - 1], waiting[kept - 1]))
                waiting[--to] = std::move(waiting[--kept]);
            else
                waiting[--to] = std::move(incoming[--in]);
        }
    }
    // The mark moves on only when the list holds all the changes. An exception earlier ends in
    // forgetWaitingList, so no change is skipped.
    m_waitingMark = changes.mark;
    waitingRowsRead = asked.size();
    // Row numbers may have shifted, so the selection is dropped; callers that want to keep a row
    // set it again after the load.
    selected = -1;
    ++version;
    notify();
}

void QueueDesk::showWaiting(std::vector<QueueEntry> list)
{
    waiting = std::move(list);
    selected = -1;
    ++version;
    notify();
}

// Makes the next LoadWaitingList a whole read. The list shown stays in place until that read
// succeeds.
void QueueDesk::forgetWaitingList()
{
    m_waitingRead.clear();
    m_waitingInOrder = false;
    m_waitingMark = {};
}

// The old list is replaced only once the read has succeeded; a database error goes to the caller
// with the former list and row still standing.
void QueueDesk::LoadSeenList()
{
    seen = LoadSeenEntries(m_db, m_kind, Login().CurDeptNo, Login().CurEmpNo, seenState, groupsDescending());
    seenOpen = true;
    seenRow = seen.empty() ? -1 : 0;
    ++version;
    notify();
}

void QueueDesk::LoadSpecialCategories()
{
    // The chosen category is remembered by its HZLB00, as its row can change. If category 3 stood
    // in row 1 and comes back in row 2, row 2 is chosen; if it is gone, the first row is.
    const int before =
        inQueueRange(categoryRow, categories.size()) ? categories[static_cast<size_t>(categoryRow)].HZLB00 : -1;
    categories = LoadSpecialCategoryRows(m_db, m_kind, Login().CurDeptNo, Login().CurEmpNo);
    categoryRow = categories.empty() ? -1 : 0;
    for (size_t i = 0; i < categories.size(); ++i)
        if (categories[i].HZLB00 == before)
            categoryRow = static_cast<int>(i);
    LoadSpecialList();
}

void QueueDesk::LoadSpecialList()
{
    // With no category chosen the list is emptied, so entries of a former category do not linger.
    if (inQueueRange(categoryRow, categories.size()))
        special = LoadSpecialEntries(m_db, m_kind, Login().CurDeptNo, Login().CurEmpNo,
                                     categories[static_cast<size_t>(categoryRow)].HZLB00, groupsDescending());
    else
        special.clear();
    specialRow = special.empty() ? -1 : 0;
    ++version;
    notify();
}

void QueueDesk::LoadAppointments()
{
    if (!IsPersonal())
        return;
    // This is a text comparison: an id beginning with a capital letter passes, one beginning with
    // a digit does not. In that case dueAppointments keeps the value it had.
    if (Program().DBHospitalID >= QLatin1String("A"))
        dueAppointments = CountDueAppointments(m_db, Login().CurDeptNo, Login().CurEmpNo);
    appointments = LoadAppointmentLines(m_db, Login().CurDeptNo, Login().CurEmpNo);
    ++version;
    notify();
}

// The first database error ends the sequence. Lists loaded before it are new, the ones after it
// remain as they were, and one message is shown.
void QueueDesk::Refresh()
{
    forgetWaitingList();
    try {
        LoadWaitingList();
        LoadSpecialCategories();
        LoadSeenList();
        LoadAppointments();
    } catch (const DbError& e) {
        ShowDBError(m_caption, e);
    }
}

void QueueDesk::RefreshByTimer()
{
    forgetWaitingList();
    try {
        if (IsPersonal()) {
            // LoadWaitingList resets the selection to -1, so the row number is saved first and set
            // again if the new list still has that row.
            const int keep = selected;
            LoadWaitingList();
            if (inQueueRange(keep, waiting.size()))
                SetSelected(keep);
            LoadSpecialCategories();
            // The seen list is not read until it has been opened once, which spares the timer a
            // query.
            if (seenOpen)
                LoadSeenList();
            LoadAppointments();
        } else {
            const int keep = selected;
            LoadWaitingList();
            if (inQueueRange(keep, waiting.size()))
                SetSelected(keep);
        }
    } catch (const DbError&) {
        // The list stays as it was; the next tick reads it again.
    }
}

// ---- selection ----------------------------------------------------------------------------

void QueueDesk::SetSelected(int row)
{
    // A row outside the list clears the selection; callers use this by passing the -1 of a failed
    // search.
    selected = inQueueRange(row, waiting.size()) ? row : -1;
    notify();
}

void QueueDesk::SetSeenRow(int row)
{
    // Unlike the waiting list, a row out of range leaves the present one standing; only an empty
    // list gives -1.
    seenRow = inQueueRange(row, seen.size()) ? row : (seen.empty() ? -1 : seenRow);
    notify();
}

void QueueDesk::SetCategoryRow(int row)
{
    // Choosing the category already shown costs no query.
    if (!inQueueRange(row, categories.size()) || row == categoryRow)
        return;
    categoryRow = row;
    try {
        LoadSpecialList();
    } catch (const DbError& e) {
        ShowDBError(m_caption, e);
    }
}

void QueueDesk::ShowPage(Page p)
{
    // The page changes before its list is loaded and stays changed if the load fails.
    // SelectedEntry and SeenEntry are chosen by this value throughout the desk.
    page = p;
    try {
        if (p == WaitingPage)
            LoadWaitingList();
        else
            LoadSeenList();
    } catch (const DbError& e) {
        ShowDBError(m_caption, e);
    }
    notify();
}

void QueueDesk::SetSeenState(const QString& state)
{
    seenState = state;
    try {
        LoadSeenList();
    } catch (const DbError& e) {
        ShowDBError(m_caption, e);
    }
}

int QueueDesk::indexOfGhh(const std::vector<QueueEntry>& list, const QString& ghh) const
{
    // An empty key is turned away first, since it would match an entry without a registration
    // number.
    const QString key = ghh.trimmed();
    if (key.isEmpty())
        return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].GHH000 == key)
            return static_cast<int>(i);
    return -1;
}

int QueueDesk::indexOfNumber(const std::vector<QueueEntry>& list, const QString& number, bool prefix) const
{
    const QString key = number.trimmed();
    if (key.isEmpty())
        return -1;
    // The first match in list order wins. With `prefix`, key "1" finds "12" if that stands before
    // "1"; without it only "1" itself matches.
    for (size_t i = 0; i < list.size(); ++i)
        if (prefix ? list[i].HZXHMC.startsWith(key) : list[i].HZXHMC == key)
            return static_cast<int>(i);
    return -1;
}

// On the waiting page a lookup that finds nothing falls back to the first entry in state 4, 0 or
// 1, and to no selection if there is none. On the seen page a failed lookup leaves the row where
// it is.
void QueueDesk::SelectByLookup(const QString& picked)
{
    if (page == WaitingPage) {
        int row = -1;
        if (!picked.trimmed().isEmpty())
            row = IsPersonal() ? indexOfGhh(waiting, picked) : indexOfNumber(waiting, picked, true);
        if (row < 0)
            for (size_t i = 0; i < waiting.size() && row < 0; ++i) {
                const QString& s = waiting[i].HZZT00;
                if (s == QLatin1String("4") || s == QLatin1String("0") || s == QLatin1String("1"))
                    row = static_cast<int>(i);
            }
        SetSelected(row);
    } else if (!picked.trimmed().isEmpty() && seenOpen && !seen.empty()) {
        const int row = IsPersonal() ? indexOfGhh(seen, picked) : indexOfNumber(seen, picked, false);
        if (row >= 0)
            SetSeenRow(row);
    }
}

// ---- queue steps --------------------------------------------------------------------------

bool QueueDesk::runStep(DbId entry, int step, bool commit, qint64 room)
{
    // With `commit` false the step's work stays open for the caller. If a later step fails, the
    // rollback below takes the earlier open ones with it, as with the continue and accept in
    // BtnYzClick.
    try {
        RunQueueStep(m_db, m_queueStep, QueueStepFor(entry, static_cast<QueueStep>(step), commit, room));
        return true;
    } catch (const DbError& e) {
        // Rolled back before the message appears, so no open work waits for the user to close a
        // window.
        RollbackQuietly(m_db);
        ShowDBError(m_caption, e);
        reloadAfterRefusal();
        return false;
    }
}

// A refused step may mean that the list shown is out of date, so it is read again. Errors here
// stay quiet, because the user has just seen the message about the step.
void QueueDesk::reloadAfterRefusal()
{
    try {
        const int keep = selected;
        LoadWaitingList();
        // The row is held to the new length: row 4 in a list that now has 3 entries becomes row 2.
        if (keep >= 0 && !waiting.empty())
            SetSelected(std::min(keep, static_cast<int>(waiting.size()) - 1));
        if (seenOpen) {
            const int row = seenRow;
            LoadSeenList();
            if (inQueueRange(row, seen.size()))
                SetSeenRow(row);
        }
    } catch (const DbError&) {
        RollbackQuietly(m_db);
    }
}

// Empty text, text that is no number, 0 and negative numbers are all refused. The warning is shown
// here, so callers simply stop when `ok` is false.
qint64 QueueDesk::callRoom(bool& ok) const
{
    bool isNumber = false;
    const qint64 room = Login().CurRoomNo.trimmed().toLongLong(&isNumber);
    ok = isNumber && room > 0;
    if (!ok)
        ShowWarning(QStringLiteral("本机没有选择诊室，请先进行诊室切换！"));
    return ok ? room : 0;
}

// True means stop: the user has been told and the list has been read again, so pointers to entries
// are no longer good. False is also returned when nothing is selected; the callers check for that
// themselves. When `before` is passed, it may come back filled with the entry as it stood.
bool QueueDesk::heldByOtherDoctor(bool seenPage, std::optional<QueueEntryBefore>* before)
{
    if (IsPersonal())
        return false;
    const QueueEntry* e = seenPage ? SeenEntry() : SelectedEntry();
    if (!e)
        return false;
    // The list may be a minute old: another workstation of the department may have taken
    // the entry meanwhile, so its holder is read afresh. The entry for giving it back reads
    // the same row: outside open work both reads go to the server together.
    if (before && m_db.inTransaction())
        before = nullptr;
    // The holder shown in the list is the fallback when the fresh read fails, finds no row or
    // gives null.
    int holder = e->JZYS00;
    try {
        const SqlStatement holderRead{QStringLiteral("select JZYS00 from SF_HZBR00 where ID0000=?"),
                                      {e->ID0000.toDb()}};
        QVariant now;
        if (before) {
            // Declared outside the block because the rows are taken only after the Pipeline object
            // has gone out of scope.
            DbResult held, asItStands;
            {
                DbSession::Pipeline together(m_db);
                held = m_db.exec(holderRead);
                asItStands = AskQueueEntryBefore(m_db, e->ID0000);
            }
            now = held.next() ? held.value(0) : QVariant();
            *before = QueueEntryBeforeOf(asItStands, e->ID0000);
        } else {
            now = m_db.scalar(holderRead);
        }
        if (now.isValid() && !now.isNull())
            holder = now.toInt();
    } catch (const DbError&) {
        // The step itself refuses an entry another doctor holds. The entry for giving it
        // back is read again on its own.
        if (before)
            before->reset();
    }
    // 0 stands for no holder. With holder 0 or the doctor's own number the step may go on.
    if (holder == 0 || holder == Login().CurEmpNo)
        return false;
    ShowWarning(QStringLiteral("该病人已经在其他医生处就诊,请选择其他病人！"));
    // The list is read again so that it shows who holds the entry now.
    try {
        if (seenPage)
            LoadSeenList();
        else
            LoadWaitingList();
    } catch (const DbError& err) {
        ShowDBError(m_caption, err);
    }
    return true;
}

// `row` is a wish, not a promise: it is held to the last entry, and 0 selects the first. After a
// failed load nothing is selected here.
void QueueDesk::reloadWaitingKeeping(int row)
{
    try {
        LoadWaitingList();
    } catch (const DbError& e) {
        ShowDBError(m_caption, e);
        return;
    }
    if (!waiting.empty())
        SetSelected(std::min(row, static_cast<int>(waiting.size()) - 1));
}

void QueueDesk::BtnJzClick()
{
    if (!IsPersonal()) {
        // The procedure chooses the room's next patient; the id only names a row of the list.
        bool ok = false;
        const qint64 room = callRoom(ok);
        if (!ok)
            return;
        // Any listed id will do, and an empty list sends 0, so the department can still call when
        // its own view shows nobody.
        const DbId id = waiting.empty() ? DbId(0) : waiting.back().ID0000;
        if (!runStep(id, static_cast<int>(QueueStep::Call), true, room))
            return;
        reloadWaitingKeeping(0);
        return;
    }
    const QueueEntry* e = SelectedEntry();
    if (!e) {
        ShowWarning(QStringLiteral("请选择候诊队列里的病人后再叫诊"));
        return;
    }
    // Saved now because the reload clears the selection; the same position is selected again at
    // the end.
    const int row = selected;
    // An entry in state 4 does not get the Call step a second time; a recall is requested instead,
    // unless BJBZ00 shows that one is already pending.
    if (e->HZZT00 == QLatin1String("4")) {
        if (e->BJBZ00 == QLatin1String("1")) {
            ShowInfo(QStringLiteral("已经处于补叫状态!"));
            return;
        }
        // This call does not go through runStep, so it has to do its own rollback and message.
        try {
            RequestRecall(m_db, e->ID0000);
        } catch (const DbError& err) {
            RollbackQuietly(m_db);
            ShowDBError(m_caption, err);
            return;
        }
    } else if (!runStep(e->ID0000, static_cast<int>(QueueStep::Call), true)) {
        return;
    }
    reloadWaitingKeeping(row);
}

// Has to run before the first step of the accept, since the steps change the row it records. An
// earlier read is used only if it belongs to the same entry; otherwise the row is read now, and a
// failure stops the accept.
bool QueueDesk::rememberBeforeAccept(DbId entry, std::optional<QueueEntryBefore> read)
{
    if (read && read->entry == entry) {
        AcceptedBefore = *read;
        return true;
    }
    try {
        AcceptedBefore = ReadQueueEntryBefore(m_db, entry);
        return true;
    } catch (const DbError& e) {
        RollbackQuietly(m_db);
        ShowDBError(m_caption, e);
        return false;
    }
}

// chosenGhh and ChosenScheduleId tell the opener which visit to go on with. The schedule is passed
// on only when YS_HSGHXZHZXH is set, otherwise it keeps its former value.
void QueueDesk::accepted(const QueueEntry& e)
{
    if (WsParams.YS_HSGHXZHZXH)
        ChosenScheduleId = e.YSPBID;
    chosenGhh = e.GHH000;
}

// The order is fixed: check the holder, match the card if required, record the entry as it stands,
// then run the steps. They run without commit, so after Result::Accepted the work is still open
// and the caller decides whether it is kept.
QueueDesk::Result QueueDesk::BtnYzClick()
{
    const bool seenPage = page == SeenPage;
    // The entry as it stands comes with its holder, unless a card is read in between.
    std::optional<QueueEntryBefore> before;
    if (!IsPersonal()) {
        // With the card check on, reading the card takes time, and an entry read before it could
        // be outdated. So nothing is passed, and rememberBeforeAccept reads the row after the
        // card.
        if (heldByOtherDoctor(seenPage, WsParams.MZYS_CKPCPD_3 ? nullptr : &before))
            return Result::None;
    }
    const QueueEntry* e = seenPage ? SeenEntry() : SelectedEntry();
    if (!e) {
        ShowWarning(QStringLiteral("请选择候诊队列里的病人后再应诊"));
        return Result::None;
    }
    // A copy, because a failing step reloads the list and would leave `e` pointing at nothing.
    const QueueEntry entry = *e;
    if (!IsPersonal() && WsParams.MZYS_CKPCPD_3) {
        QString cardNo, patient, face;
        if (!readQueueCard(cardNo, patient, face)) {
            ShowWarning(QStringLiteral("请放入病人:\"") + entry.XM0000 + QStringLiteral("\"的卡"));
            return Result::None;
        }
        try {
            // The card gives only a patient id. The name stored for it is compared with the name
            // in the queue entry, so a patient without a row is refused just like a different
            // name.
            auto q = m_db.exec(
                {QStringLiteral("select brxm00 from bm_brxxb0 where brid00=?"), {NumberOrNull(patient.trimmed())}});
            if (!q.next() || q.text(0).trimmed() != entry.XM0000) {
                ShowWarning(QStringLiteral("请检查放入的卡是否是病人:\"") + entry.XM0000 + QStringLiteral("\"的卡！"));
                return Result::None;
            }
        } catch (const DbError& err) {
            ShowDBError(m_caption, err);
            return Result::None;
        }
    }
    if (!rememberBeforeAccept(entry.ID0000, before))
        return Result::None;
    // A finished patient accepted again from the seen list (where the workstation lets the
    // doctor do so, or the appointment desk's card finds him there) first waits again:
    // the continue and the accept are one piece of work, kept or undone with the visit.
    if (seenPage && entry.HZZT00 == QLatin1String("3") &&
        !runStep(entry.ID0000, static_cast<int>(QueueStep::Continue), false))
        return Result::None;
    if (!runStep(entry.ID0000, static_cast<int>(QueueStep::Accept), false))
        return Result::None;
    accepted(entry);
    return Result::Accepted;
}

// Passing over an entry is committed at once. The department version needs a valid room and leaves
// the next call to the user; the personal one goes on to CallNextWaiting.
void QueueDesk::BtnCzClick()
{
    if (!IsPersonal()) {
        if (heldByOtherDoctor(false))
            return;
        const QueueEntry* e = SelectedEntry();
        if (!e)
            return;
        bool ok = false;
        const qint64 room = callRoom(ok);
        if (!ok)
            return;
        if (runStep(e->ID0000, static_cast<int>(QueueStep::Pass), true, room))
            reloadWaitingKeeping(0);
        return;
    }
    const QueueEntry* e = SelectedEntry();
    if (waiting.empty() || !e)
        return;
    if (!runStep(e->ID0000, static_cast<int>(QueueStep::Pass), true))
        return;
    reloadWaitingKeeping(0);
    CallNextWaiting();
}

// Finishes the selected waiting entry and commits. heldByOtherDoctor comes first because it may
// reload the list; the entry is fetched only afterwards.
void QueueDesk::BtnZJClick()
{
    if (heldByOtherDoctor(false))
        return;
    const QueueEntry* e = SelectedEntry();
    if (!e) {
        ShowWarning(QStringLiteral("请选择候诊队列里的病人后再诊结"));
        return;
    }
    if (!runStep(e->ID0000, static_cast<int>(QueueStep::Finish), true))
        return;
    reloadWaitingKeeping(0);
    if (IsPersonal())
        CallNextWaiting();
}

QueueDesk::Result QueueDesk::BtnXzClick()
{
    const bool seenPage = page == SeenPage;
    if (heldByOtherDoctor(seenPage))
        return Result::None;
    const QueueEntry* e = nullptr;
    if (seenPage) {
        e = SeenEntry();
        if (!e) {
            ShowWarning(QStringLiteral("请选择已诊队列里的病人后再进行续诊"));
            return Result::None;
        }
    } else {
        e = SelectedEntry();
        if (!e) {
            ShowWarning(QStringLiteral("请选择候诊队列里的病人后再进行续诊"));
            return Result::None;
        }
    }
    // Copied since both the step and the page change below can reload the lists, and the entry's
    // numbers are still needed to find it again.
    const QueueEntry entry = *e;
    // An entry put aside is taken back (accepted); a finished one waits again.
    const bool takeBack = IsPersonal() && seenState == QLatin1String("6");
    // Accepting replaces the state on record, so it is saved first, as in BtnYzClick. Here,
    // however, the step commits straight away.
    if (takeBack && seenPage && !rememberBeforeAccept(entry.ID0000))
        return Result::None;
    if (!runStep(entry.ID0000, static_cast<int>(takeBack ? QueueStep::Accept : QueueStep::Continue), true))
        return Result::None;
    if (seenPage && takeBack) {
        accepted(entry);
        return Result::Accepted;
    }
    if (!seenPage) {
        // The row is read before the reload clears it; without a selection the first entry is
        // taken.
        reloadWaitingKeeping(selected < 0 ? 0 : selected);
        return Result::None;
    }
    // With the setting off, the desk moves to the waiting page and selects the entry that was just
    // put back. With it on, the doctor stays on the seen page and only that list is refreshed.
    if (!WsParams.YS_HZJMSFXSDK) {
        ShowPage(WaitingPage);
        if (!entry.HZXHMC.isEmpty()) {
            // A personal queue looks for the registration number, a department queue for the exact
            // queue number. If the entry is not there, -1 clears the selection.
            const int row =
                IsPersonal() ? indexOfGhh(waiting, entry.GHH000) : indexOfNumber(waiting, entry.HZXHMC, false);
            SetSelected(row);
        }
        return Result::None;
    }
    try {
        LoadSeenList();
    } catch (const DbError& err) {
        ShowDBError(m_caption, err);
    }
    return Result::None;
}

// Only a personal queue has this step. The entry may come from either page, but it is the waiting
// list that is reloaded, with its first row selected.
void QueueDesk::BtnDDClick()
{
    if (!IsPersonal())
        return;
    const QueueEntry* e = page == SeenPage ? SeenEntry() : SelectedEntry();
    if (!e) {
        ShowWarning(QStringLiteral("请选择候诊队列里的病人后再等待"));
        return;
    }
    if (!runStep(e->ID0000, static_cast<int>(QueueStep::Wait), true))
        return;
    reloadWaitingKeeping(0);
}

// The delay runs through its own stored procedure instead of runStep, hence the rollback and
// message here. On success the next patient is called if automatic calling is on.
void QueueDesk::BtnYHClick()
{
    if (!IsPersonal())
        return;
    const QueueEntry* e = SelectedEntry();
    if (!e)
        return;
    try {
        TStoredProc sp = NewSP_YS_YYBRYH();
        DelayQueueEntry(m_db, sp, e->ID0000);
    } catch (const DbError& err) {
        RollbackQuietly(m_db);
        ShowDBError(m_caption, err);
        return;
    }
    reloadWaitingKeeping(0);
    CallNextWaiting();
}

void QueueDesk::CallNextWaiting()
{
    if (!IsPersonal() || !WsParams.YS_zdjz00 || waiting.empty())
        return;
    // Walks down the list, selecting as it goes, because BtnJzClick acts on the selection. With
    // states 1, 0, 4 it passes row 0, then calls row 1. An entry in state 4 met first ends the
    // walk: it is selected and nobody else is called.
    for (size_t i = 0; i < waiting.size(); ++i) {
        SetSelected(static_cast<int>(i));
        const QString& state = waiting[i].HZZT00;
        if (state == QLatin1String("4"))
            return;
        if (state == QLatin1String("0")) {
            // BtnJzClick reloads the list, which invalidates `state` and the loop's row numbers,
            // so the walk must end right here.
            BtnJzClick();
            return;
        }
    }
}

// Needs both the workstation setting and the flag given to the constructor. A department queue
// calls directly, as CallNextWaiting does nothing there.
void QueueDesk::AutoCallAtShow()
{
    if (!WsParams.YS_zdjz00 || !m_autoCallNextPatient || waiting.empty())
        return;
    if (IsPersonal())
        CallNextWaiting();
    else
        BtnJzClick();
}

// ---- arranging ----------------------------------------------------------------------------

void QueueDesk::MoveEntry(int from, int onto)
{
    if (!inQueueRange(from, waiting.size()) || !inQueueRange(onto, waiting.size()) || from == onto)
        return;
    // The move and the reload share one handler: an error in either rolls back and leaves without
    // setting the selection.
    try {
        TStoredProc sp = NewSp_Ys_hzdlwh();
        MoveQueueEntry(m_db, sp, waiting[static_cast<size_t>(from)].ID0000, waiting[static_cast<size_t>(onto)].ID0000,
                       Login().CurEmpNo);
        LoadWaitingList();
    } catch (const DbError& e) {
        RollbackQuietly(m_db);
        ShowDBError(m_caption, e);
        return;
    }
    SetSelected(onto);
}

void QueueDesk::PlaceSpecial(int row, int onto)
{
    if (!inQueueRange(row, special.size()))
        return;
    // Special entries can be placed only in their own order, so row 1 has to wait until row 0 has
    // gone to the waiting list.
    if (row != 0) {
        ShowWarning(QStringLiteral("必须先安排该特殊候诊病人队列的第一位"));
        return;
    }
    // Dropping outside the waiting rows is allowed: the move is then asked for without a target
    // entry.
    const DbId target = inQueueRange(onto, waiting.size()) ? waiting[static_cast<size_t>(onto)].ID0000 : DbId::none();
    try {
        TStoredProc sp = NewSp_Ys_hzdlwh();
        MoveQueueEntry(m_db, sp, special.front().ID0000, target, Login().CurEmpNo);
        // Both lists are read again, so that the waiting list and the remaining special entries
        // match after the move.
        LoadWaitingList();
        LoadSpecialCategories();
    } catch (const DbError& e) {
        RollbackQuietly(m_db);
        ShowDBError(m_caption, e);
    }
}

// ---- cards ----------------------------------------------------------------------------------

QueueDesk::Result QueueDesk::FindPatientByCard()
{
    // Looks on the page shown first and then on the other, switching over if the patient is there.
    // An unreadable card ends the search without a message here.
    QString cardNo, patient, face;
    if (!readQueueCard(cardNo, patient, face))
        return Result::None;
    QueueFind found;
    try {
        found = FindQueueRegistration(m_db, patient, Login().CurDeptNo, Login().CurEmpNo);
        // If the seen list was never opened it would be empty and the patient could not be found
        // there, so it is loaded first.
        if (!found.GHH000.isEmpty() && !seenOpen)
            LoadSeenList();
    } catch (const DbError& e) {
        ShowDBError(m_caption, e);
        return Result::None;
    }
    // The department window finds entries by their queue numbers: in the waiting list the
    // first that begins with it, in the seen list the one that is it.
    auto findIn = [&](const std::vector<QueueEntry>& list, bool waitingList) {
        if (found.GHH000.isEmpty())
            return -1;
        if (IsPersonal())
            return indexOfGhh(list, found.GHH000);
        return indexOfNumber(list, found.HZXHMC, waitingList);
    };
    if (page == WaitingPage) {
        if (const int row = findIn(waiting, true); row >= 0) {
            SetSelected(row);
            return Result::None;
        }
        if (const int row = findIn(seen, false); row >= 0) {
            // The page and row are set before BtnYzClick, which reads both to decide which entry
            // to accept.
            page = SeenPage;
            seenRow = row;
            notify();
            // In appointment mode finding the patient among the seen ones accepts him right away,
            // so this search can return Result::Accepted.
            if (AppointmentMode())
                return BtnYzClick();
            return Result::None;
        }
    } else {
        if (const int row = findIn(seen, false); row >= 0) {
            SetSeenRow(row);
            return Result::None;
        }
        if (const int row = findIn(waiting, true); row >= 0) {
            // Set before SetSelected, whose notification should already see the new page.
            page = WaitingPage;
            SetSelected(row);
            return Result::None;
        }
    }
    // Reached also when the card's patient has no registration for this doctor's queue, since
    // findIn then gives -1 for both lists.
    ShowWarning(QStringLiteral("没有找到该病人！"));
    return Result::None;
}

// ---- walk-in registration -------------------------------------------------------------------

void QueueDesk::ClearQueueBrxx()
{
    ClearBrxx(Desk.QueueBrxx);
    // The balance is set to an amount here, not left absent, so it counts as nothing available.
    Desk.QueueBrxx.ZYE000 = Money();
}

void QueueDesk::FillQueueBrxx(const DbResult& p)
{
    // Replaces the whole record, including the BRID00 that came from the card; the query below
    // uses the id from the row.
    Desk.QueueBrxx = t_Brxx::fromRow(p);
    auto card = m_db.exec({QStringLiteral("select kmh000,ickh00 from ic_yhxx00 where zt0000='1' and brid00=? "
                                          "order by ickh00"),
                           {Desk.QueueBrxx.BRID00.toDb()}});
    // Of several valid cards the one with the lowest ickh00 is taken. Without any, the card fields
    // stay as the patient row gave them.
    if (card.next()) {
        Desk.QueueBrxx.KMH000 = card.text(0).trimmed();
        Desk.QueueBrxx.ICKH00 = card.text(1).trimmed();
    }
}

bool QueueDesk::PrepareWalkInRegistration()
{
    // The session check comes before the window opens, so a doctor who does not want to exceed the
    // limit is not asked to fill it in.
    if (IsSessionFull(m_db, Login().CurDeptNo, Login().CurEmpNo) &&
        !ShowYesNo(QStringLiteral("挂号已满，是否继续挂号"), m_caption))
        return false;
    // Three cases count as cancelled: no window is attached, the window reports false, or no
    // registration type was chosen in it.
    if (!openRegistrationWindow || !openRegistrationWindow() || Desk.DeskGhxx.GHLB00.trimmed().isEmpty())
        return false;
    // A patient without a balance has none to pay from.
    const Money balance = Desk.QueueBrxx.ZYE000.value_or(Money());
    const Money due = Desk.DeskGhxx.FeeToCollect;
    // A balance of 10 against a fee of 12 leaves -2 and is refused; 12 against 12 leaves 0 and
    // passes. The chosen registration is cleared on refusal so that it is not carried into a later
    // attempt.
    if ((balance - due).isNegative()) {
        ClearDeskGhxx(Desk.DeskGhxx);
        ShowWarning(QStringLiteral("该病人预交金不足，无法挂号！"));
        return false;
    }
    return true;
}

// Goes from card to patient, to the question about registering, to the registration window and the
// booking. False means nothing was registered; faceNo may be filled even then, as it comes from
// the card.
bool QueueDesk::BtnAddClick(QString& faceNo)
{
    ClearQueueBrxx();
    QString cardNo, patient;
    if (!readQueueCard(cardNo, patient, faceNo))
        return false;
    Desk.QueueBrxx.BRID00 = DbId::fromText(patient);
    try {
        auto p =
            m_db.exec({QStringLiteral("select * from vw_ys_brxxb0 where BRID00=?"), {NumberOrNull(patient.trimmed())}});
        if (!p.next()) {
            ShowWarning(QStringLiteral("此卡记录不存在,检查是否把卡插反或非本院卡！"));
            return false;
        }
        // Patients with ZYZT00 "1" are turned away before any question is asked, and the desk's
        // patient record is emptied again.
        if (queueText(p, "ZYZT00") == QLatin1String("1")) {
            ClearQueueBrxx();
            ShowWarning(QStringLiteral("该病人为住院病人，不能在门诊就诊！"));
            return false;
        }
        FillQueueBrxx(p);
        // The setting narrows the search to this department and to registrations held by this
        // doctor or by nobody. The values have to be appended in the order of the question marks:
        // patient, department, doctor.
        QString sql = QStringLiteral("select * from VW_YS_YXGH00_YS where (BRID00=?)");
        QVariantList values{Desk.QueueBrxx.BRID00.toDb()};
        if (WsParams.YS_BRXXB0_QYJZHZ) {
            sql += QStringLiteral(" and GHKS00=? and ((JZYS00=?) or (JZYS00=0))");
            values << Login().CurDeptNo << Login().CurEmpNo;
        }
        auto valid = m_db.exec({sql + QStringLiteral(" order by GHH000 desc"), values});
        // Newest registration number first, so the department named in the question is that of the
        // latest registration.
        if (!valid.next()) {
            if (!ShowYesNo(QStringLiteral("是否要为病人挂号候诊？"), QStringLiteral("询问")))
                return false;
        } else if (!AskYesNo(QStringLiteral("该病人已在'") + queueText(valid, "GHKSMC") +
                                 QStringLiteral("'挂过号,是否再挂号候诊?"),
                             QStringLiteral("询问"))) {
            return false;
        }
        if (!PrepareWalkInRegistration()) {
            ShowInfo(QStringLiteral("挂号候诊失败！"));
            return false;
        }
    } catch (const DbError& e) {
        ShowDBError(m_caption, e);
        return false;
    }
    // Only a booking that went through gets past this point; the list is reloaded after it because
    // the new entry exists only then.
    if (!RegisterWalkInPatient(m_db, m_registration, m_kind, Desk))
        return false;
    // The new entry shows at once, selected.
    try {
        LoadWaitingList();
        LoadSpecialCategories();
    } catch (const DbError& e) {
        // The patient is registered by now, so a failed reload is reported but the result is still
        // true.
        ShowDBError(m_caption, e);
        return true;
    }
    // If the new registration is not in this doctor's list, the search gives -1 and nothing is
    // selected.
    SetSelected(indexOfGhh(waiting, Desk.DeskGhxx.GHH000));
    return true;
}

// ---- messages and the popup -----------------------------------------------------------------

QString QueueDesk::MessagePatient() const
{
    // The name comes from the page in view; with no row selected there it is empty.
    if (page == WaitingPage) {
        const QueueEntry* e = SelectedEntry();
        return e ? e->XM0000 : QString();
    }
    const QueueEntry* e = SeenEntry();
    return e ? e->XM0000 : QString();
}

QString QueueDesk::PopupPatientId() const
{
    // Empty without a selected row, which OpenExamReport takes as nothing to do.
    const QueueEntry* e = page == SeenPage ? SeenEntry() : SelectedEntry();
    return e ? e->BRID00 : QString();
}

QString QueueDesk::PopupRegistration() const
{
    const QueueEntry* e = page == SeenPage ? SeenEntry() : SelectedEntry();
    return e ? e->GHH000 : QString();
}

// Kind "1" opens the laboratory's web address, any other kind starts the image viewer. The setting
// is checked first, so a workstation without it makes no database query.
void QueueDesk::OpenExamReport(const QString& kind)
{
    QString viewer;
    if (kind == QLatin1String("1")) {
        if (WsParams.YS_LISBGWZ.trimmed().isEmpty())
            return;
    } else {
        // PACSEXELJ goes first when it is set; PacsViewerCommand is used only without it.
        viewer = WsParams.PACSEXELJ ? WsParams.PACSEXELJ.text() : WsParams.PacsViewerCommand;
        if (viewer.trimmed().isEmpty())
            return;
    }
    const QString patient = PopupPatientId();
    if (patient.isEmpty())
        return;
    QString cardNo;
    try {
        cardNo = ValidCardNumber(m_db, patient);
    } catch (const DbError& e) {
        ShowDBError(m_caption, e);
        return;
    }
    // A patient without a valid card ends here without a message, as neither target can be opened
    // without the number.
    if (cardNo.isEmpty())
        return;
    if (kind == QLatin1String("1"))
        OpenWebAddress(LabReportUrl(WsParams.YS_LISBGWZ, cardNo));
    else
        StartOutsideProgram(viewer.trimmed(), {cardNo});
}

// Looks up the patient id by the selected registration, not by the id in the queue entry. An empty
// selection returns quietly; the warning appears only when the registration has no row, and a
// database error shows its own message.
QString QueueDesk::AppointmentPatientId()
{
    const QString ghh = PopupRegistration();
    if (ghh.isEmpty())
        return {};
    try {
        auto q = m_db.exec({QStringLiteral("select BRID00 from SF_BRXXB0 where GHH000=?"), {PadKey(ghh, 12)}});
        if (q.next())
            return q.text(0).trimmed();
    } catch (const DbError& e) {
        ShowDBError(m_caption, e);
        return {};
    }
    ShowWarning(QStringLiteral("没有选中患者！"));
    return {};
}
