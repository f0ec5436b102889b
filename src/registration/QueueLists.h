#pragma once
#include "db/DbId.h"
#include "registration/RegistrationSave.h"

#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

// The lists of the waiting-queue windows, read from the queue views VW_YS_HZBR00 (still
// waiting) and VW_YS_YZBR00 (seen) for one doctor and department, in the orders the
// personal and the department queue keep; every value is bound.

// One entry as the windows keep it: what every operation reads from the selected item.
struct QueueEntry {
    DbId ID0000;     // the entry (SF_HZBR00.ID0000)
    QString GHH000;  // registration number, trimmed
    QString BRID00;  // patient
    QString HZXHMC;  // queue number as the patient knows it
    QString XM0000, XB0000, NL0000;
    QString JHJZSJ;     // "候诊时间" of the personal window
    QString HZSJ00;     // "候诊时间" of the department window
    QString GHSJ00;     // registration time
    QString DJSJ00;     // registration time of the special list
    QString SFCZ00;     // first visit
    QString HZZT00;     // queue state
    QString BJBZ00;     // recall pending "1"
    QString YSPBID;     // schedule row
    QString PBLX00;     // "0" personal, "1" department entry
    QString PBFZMC;     // schedule group
    int JZYS00 = 0;     // doctor holding it; 0 nobody
    qint64 BBH000 = 0;  // the change marker of the entry's row as read (waiting list only)
    int KSPBFZ = 0;     // schedule group (the department list's order)
    qint64 DLXH00 = 0;  // place in the department's main queue
};

// Where a read of the waiting list stood: the transactions whose writes it could not see
// (those running at its snapshot, XIP, and every one from XMAX on), the server's day, and
// the id of this connection's own transaction when the read ran inside work that had
// written (0 otherwise): what that work wrote may still be undone, back to markers the
// next read would not ask for.
struct QueueReadMark {
    qint64 XMAX = 0;
    QStringList XIP;
    QString day;
    qint64 ownXid = 0;
    bool valid() const { return XMAX > 0; }
};

// An entry of the department's day written since a mark. Listed: it may be in the doctor's
// list (QueueChanges::entries says whether and how); NotListed: it cannot be (it left the
// list or went to another doctor); Left: it was deleted or moved out of the department's
// day (it may have come back since, with a marker the mark saw).
struct QueueChange {
    enum State { Listed, NotListed, Left };
    DbId ID0000;
    qint64 BBH000 = 0;
    State state = NotListed;
};

struct QueueChanges {
    QueueReadMark mark;  // where this read stood
    std::vector<QueueChange> rows;
    // Read with them, as LoadWaitingEntries reads them: the entries among rows that are
    // Listed or Left and still in the doctor's list, in no particular order (an entry that
    // came in more than one row, more than once).
    std::vector<QueueEntry> entries;
};

// A waiting category above 1 with the number of its entries.
struct SpecialCategory {
    int HZLB00 = 0;
    QString HZLBMC;
    int TOTAL = 0;
};

// One of today's appointments of the doctor (the appointment grid).
struct AppointmentLine {
    QString YYH000, YYJSSJ, YYZT00, BRXM00, BRXB00;
};

// The waiting list. Personal: the doctor's own entries placed in the main queue, called
// ones first, then passed ones behind the others, then by place. Department: every entry
// of the department the doctor may take, by schedule group (descending when descending),
// doctor, schedule type and place.
// The list is VW_YS_HZBR00's for the doctor; it is read from VW_YS_HZBRKS with the check
// whether the doctor may take the department's free entries made once, not per entry.
// mark, when given, gets where the read stood.
std::vector<QueueEntry> LoadWaitingEntries(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                           bool groupsDescending, QueueReadMark* mark = nullptr);
// The department's entries of the day whose writes the read at since could not see
// (SF_HZBR00's change marker, and the entries that left the day, YS_HZBRSC), each with
// whether it may be in the doctor's list, and those of them in the list read whole: the
// read that tells a list already read which of its entries came, went or changed, and
// how they stand now, whatever the length of the queue, in one statement.
QueueChanges LoadWaitingChanges(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                const QueueReadMark& since);
// Whether a comes before b in the waiting list's order, the order LoadWaitingEntries reads
// them in; the entry's id decides last, so no two entries are equal.
bool WaitingEntryBefore(const QueueEntry& a, const QueueEntry& b, QueueWindowKind kind, bool groupsDescending);
// The seen list: personal of the state "3" (finished) or "6" (put aside); department all.
std::vector<QueueEntry> LoadSeenEntries(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                        const QString& state, bool groupsDescending);
std::vector<SpecialCategory> LoadSpecialCategoryRows(DbSession& db, QueueWindowKind kind, int department, int doctor);
// The special entries of a category not yet placed in the main queue.
std::vector<QueueEntry> LoadSpecialEntries(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                           int category, bool groupsDescending);

// Today's appointments of the doctor that are not cancelled.
std::vector<AppointmentLine> LoadAppointmentLines(DbSession& db, int department, int doctor);
// Today's booked appointments not yet arrived whose time lies within an hour of now.
int CountDueAppointments(DbSession& db, int department, int doctor);

// The patient's entry in either list of the doctor (the waiting one first): its
// registration number and queue number, both empty when the patient is in neither.
struct QueueFind {
    QString GHH000;
    QString HZXHMC;
};
QueueFind FindQueueRegistration(DbSession& db, const QString& patientId, int department, int doctor);
// Whether the doctor's schedule row of the present moment is full (a limit above 0
// reached).
bool IsSessionFull(DbSession& db, int department, int doctor);
// The consulting rooms of the department that serve a department queue (PBLX00 "1",
// FLAG00 "4"): with none the department works with personal queues.
int CountDepartmentQueueRooms(DbSession& db, int department);
// The card number of the patient's valid card; empty without one.
QString ValidCardNumber(DbSession& db, const QString& patientId);
