#pragma once
#include <QString>
#include <optional>
#include <vector>

class DbSession;

// The consulting room this login holds and today's registration limits of the doctor's
// schedule rows: the rules of the dialogs "窗口设置", "窗口状态设置" and
// "修改当前应诊单元限号数". The room's state lives in BM_CKBM00, which the queue displays
// and the other programs of the hospital read; the held room in CurRoomNo, CurRoomName
// and CurRoomState, shown in the main window's panel "诊室". A change reaches the globals
// and the panel only once it is committed: a failed update is reported and leaves the
// held room, its state and the panel as they were.

// A room the doctor may choose (FLAG00 "4" of the login department).
struct RoomChoice {
    QString CKBH00;  // room number
    QString CKMC00;  // room name
};
// The rooms of the department: this machine's rooms first, then by state from stopped to
// working, then by number.
std::vector<RoomChoice> LoadRoomChoices(DbSession& db, int department, const QString& machineNo);

enum class RoomSwitch {
    Switched,  // the chosen room is held and working; the room held before is stopped
    Released,  // no room chosen: none is held now
    Kept,      // the user kept the room held (the chosen one may still be in use)
    Failed,    // the update failed (shown); nothing changed
};
// The confirm of the room choice: chosen is null when no room is selected. A chosen room
// other than the held one that is marked working asks first whether it has really left
// work. The chosen room becomes working and the room held before, when another, stopped,
// both in one unit of work. caption: the dialog's, for the error box.
RoomSwitch SwitchRoom(DbSession& db, const RoomChoice* chosen, const QString& caption);

enum class RoomStateChange {
    Changed,  // the held room has the state
    NoState,  // no state chosen: nothing to do
    NoRoom,   // no room is held (said so): nothing to set
    Failed,   // the update failed (shown); nothing changed
};
// The confirm of the room state: index 0 working, 1 paused, 2 stopped, -1 none chosen.
RoomStateChange SetHeldRoomState(DbSession& db, int stateIndex, const QString& caption);

// One of the doctor's schedule rows of today ("应诊单元") as the limit dialog shows it.
struct ScheduleLimitRow {
    QString GHHBID, GHKSBH, BMMC00, GHYSBH, GHLBMC, GHMZSJ, GHQSSJ, GHJSSJ;
    int GHXHS0 = 0;
    bool SFZJGH = false;  // extra registrations beyond the limit allowed
    bool TZBZ00 = false;  // the doctor has stopped seeing patients in the row
};
// Today's rows of the doctor in the department, by start time.
std::vector<ScheduleLimitRow> LoadTodaysScheduleRows(DbSession& db, int department, int doctor);
// One row of today by its id; none when it is gone.
std::optional<ScheduleLimitRow> LoadTodaysScheduleRow(DbSession& db, const QString& ghhbid);
// Which row the dialog selects at first: the row whose span holds the time ("HH:MM:SS"),
// else the last one; -1 without rows.
int PreselectedScheduleRow(const std::vector<ScheduleLimitRow>& rows, const QString& time);

// What the doctor typed for the row.
struct ScheduleLimitEdit {
    QString limit;    // whole number; blank when none was typed
    QString endTime;  // "HH:MM:SS"
    bool extraAllowed = false;
    bool stopped = false;
};
enum class LimitSave {
    Saved,    // written, committed and confirmed ("限号数/就诊结束时间修改成功！")
    Refused,  // a check refused it (said so)
    Failed,   // the update failed (shown, rolled back)
    Changed,  // another desk changed the row since it was shown (said so, nothing written)
};
// The save of the limit dialog, checked in this order: a limit typed, not below the
// row's, an end time not before the row's, a row at all; then the row is updated with
// every typed value bound, but only while it still holds the values the dialog showed:
// the checks were made against them, and a colleague's change is not overwritten unseen.
LimitSave SaveScheduleLimit(DbSession& db, const ScheduleLimitRow* row, const ScheduleLimitEdit& edit,
                            const QString& caption);
