/*
 * Handles a doctor's consulting room and today's schedule limits. Room changes go to the database
 * first and reach the login session and the status panel only after the commit, so a failed write
 * leaves both as they were. Schedule rows are loaded, one is preselected by time, and the edited
 * values are saved only if the row still holds what was loaded.
 */
#include "registration/ConsultingRooms.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/RoomPanel.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/MainFrame.h"

#include <QRegularExpression>

std::vector<RoomChoice> LoadRoomChoices(DbSession& db, int department, const QString& machineNo)
{
    std::vector<RoomChoice> rooms;
    // Rooms bound to this workstation sort first; within each group the state runs downwards, so a
    // room in state "0" (working) comes after those in "1" or "2".
    auto q = db.exec({QStringLiteral("select CKBH00,CKMC00 from BM_CKBM00 where BMBH00=? and FLAG00='4' "
                                     "order by CASE WHEN JQBH00=? THEN 0 ELSE 1 END,ZT0000 desc,CKBH00"),
                      {department, NumberOrNull(machineNo.trimmed())}});
    while (q.next())
        rooms.push_back({q.text(0).trimmed(), q.text(1).trimmed()});
    return rooms;
}

RoomSwitch SwitchRoom(DbSession& db, const RoomChoice* chosen, const QString& caption)
{
    // Without a choice only the session and the panel change; no room row is written. State "3"
    // lies outside the 0 to 2 that SetHeldRoomState accepts.
    if (!chosen) {
        Login().CurRoomNo.clear();
        Login().CurRoomName.clear();
        Login().CurRoomState = QStringLiteral("3");
        SetMainStatusPanel(MainPanel::Room, QString());
        return RoomSwitch::Released;
    }
    const QString heldNo = Login().CurRoomNo.trimmed();
    const QString no = chosen->CKBH00.trimmed();
    try {
        // Shared by the early check and the check under the lock, so the doctor sees the same
        // question either way.
        const auto askTakeOver = [&] {
            return ShowYesNo(QStringLiteral("请确认\"") + chosen->CKMC00 + QStringLiteral("\"已退出工作！"),
                             chosen->CKMC00 + QStringLiteral("可能还在工作中！"));
        };
        // Choosing the room already held needs no question, because its working state is this
        // session's own.
        bool confirmed = no == heldNo;
        if (!confirmed) {
            auto working = db.exec(
                {QStringLiteral("select CKBH00 from BM_CKBM00 where CKBH00=? and ZT0000='0'"), {NumberOrNull(no)}});
            if (working.next()) {
                if (!askTakeOver())
                    return RoomSwitch::Kept;
                confirmed = true;
            }
        }
        // Runs at most twice. If room 12 was free at the first read but is "0" under the lock, the
        // first pass rolls back and asks; after a yes, confirmed skips the check and the second
        // pass writes and commits.
        for (;;) {
            // Both rooms change together: the one taken is never left working while the
            // one given up still shows this doctor at work, nor the other way round.
            UnitOfWork uow(db);
            if (!confirmed) {
                // The room was free when it was read; another workstation may have taken
                // it since. Read under its lock: taken now, the work is rolled back and the
                // doctor asked first, as for a room found working.
                auto now = db.exec(
                    {QStringLiteral("select ZT0000 from BM_CKBM00 where CKBH00=? for update"), {NumberOrNull(no)}});
                if (now.next() && now.text(0).trimmed() == QLatin1String("0")) {
                    // Rolled back before the question, so the row lock is not held while the
                    // dialog waits for an answer.
                    uow.rollback();
                    if (!askTakeOver())
                        return RoomSwitch::Kept;
                    confirmed = true;
                    continue;
                }
            }
            db.exec({QStringLiteral("update BM_CKBM00 set ZT0000='0' where CKBH00=?"), {NumberOrNull(no)}});
            // Without the comparison, choosing the held room again would overwrite its fresh "0"
            // with "2".
            if (!heldNo.isEmpty() && heldNo != no)
                db.exec({QStringLiteral("update BM_CKBM00 set ZT0000='2' where CKBH00=?"), {NumberOrNull(heldNo)}});
            uow.commit();
            break;
        }
    } catch (const DbError& e) {
        // The unit of work has already ended when this runs, so no transaction stays open behind
        // the message.
        ShowDBError(caption, e);
        return RoomSwitch::Failed;
    }
    Login().CurRoomNo = no;
    Login().CurRoomName = chosen->CKMC00;
    Login().CurRoomState = QStringLiteral("0");
    SetMainStatusPanel(MainPanel::Room, RoomPanelText());
    return RoomSwitch::Switched;
}

RoomStateChange SetHeldRoomState(DbSession& db, int stateIndex, const QString& caption)
{
    // The index itself is stored as the state, 0 to 2 becoming "0" to "2"; anything else returns
    // before the database or the session is touched.
    if (stateIndex < 0 || stateIndex > 2)
        return RoomStateChange::NoState;
    if (Login().CurRoomNo.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("本机没有选择诊室，请先进行诊室切换！"));
        return RoomStateChange::NoRoom;
    }
    const QString state = QString::number(stateIndex);
    try {
        UnitOfWork uow(db);
        db.exec({QStringLiteral("update BM_CKBM00 set ZT0000=? where CKBH00=?"),
                 {state, NumberOrNull(Login().CurRoomNo.trimmed())}});
        uow.commit();
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return RoomStateChange::Failed;
    }
    Login().CurRoomState = state;
    SetMainStatusPanel(MainPanel::Room, RoomPanelText());
    return RoomStateChange::Changed;
}

namespace {

// Already ends inside the where clause, so callers append conditions starting with " and". "Today"
// is taken from the database's clock, not the workstation's.
const char* const kLimitRowSelect =
    "select GHHBID,GHKSBH,A.BMMC00,GHYSBH,GHLBMC,GHMZSJ,GHQSSJ,GHJSSJ,GHQSSJ||'-'||GHJSSJ YZDYSJ,"
    "GHXHS0,YYXHS0,GHYGHS,GHYYHS,SFZJGH,tzbz00 FROM SF_YSGHHB S,BM_BMBM00 A "
    "WHERE S.GHKSBH = A.BMBH00 and to_char(localtimestamp,'yyyymmdd')::bpchar=GHMZSJ ";

// A NULL limit becomes 0 and a flag is true only for "1". SaveScheduleLimit's where clause uses
// the same defaults, so a row with NULLs still matches what was loaded.
ScheduleLimitRow limitRowOf(const DbResult& q)
{
    ScheduleLimitRow r;
    r.GHHBID = q.text(QStringLiteral("GHHBID")).trimmed();
    r.GHKSBH = q.text(QStringLiteral("GHKSBH")).trimmed();
    r.BMMC00 = q.text(QStringLiteral("BMMC00")).trimmed();
    r.GHYSBH = q.text(QStringLiteral("GHYSBH")).trimmed();
    r.GHLBMC = q.text(QStringLiteral("GHLBMC")).trimmed();
    r.GHMZSJ = q.text(QStringLiteral("GHMZSJ")).trimmed();
    r.GHQSSJ = q.text(QStringLiteral("GHQSSJ")).trimmed();
    r.GHJSSJ = q.text(QStringLiteral("GHJSSJ")).trimmed();
    r.GHXHS0 = q.value(QStringLiteral("GHXHS0")).toInt();
    r.SFZJGH = q.text(QStringLiteral("SFZJGH")).trimmed() == QLatin1String("1");
    r.TZBZ00 = q.text(QStringLiteral("tzbz00")).trimmed() == QLatin1String("1");
    return r;
}

}  // namespace

std::vector<ScheduleLimitRow> LoadTodaysScheduleRows(DbSession& db, int department, int doctor)
{
    std::vector<ScheduleLimitRow> rows;
    auto q = db.exec(
        {QString::fromLatin1(kLimitRowSelect) + QStringLiteral(" and GHKSBH=? and GHYSBH=? order by GHQSSJ,GHHBID"),
         {department, doctor}});
    while (q.next())
        rows.push_back(limitRowOf(q));
    return rows;
}

std::optional<ScheduleLimitRow> LoadTodaysScheduleRow(DbSession& db, const QString& ghhbid)
{
    auto q = db.exec(
        {QString::fromLatin1(kLimitRowSelect) + QStringLiteral(" and GHHBID=?"), {NumberOrNull(ghhbid.trimmed())}});
    if (!q.next())
        return std::nullopt;
    return limitRowOf(q);
}

// Compares as text, which works for zero-padded times; both ends count and the first match wins.
// With 08:00:00-12:00:00 and 14:00:00-17:00:00, 09:30:00 gives 0 and 13:00:00 falls back to the
// last row, 1. An empty list gives -1.
int PreselectedScheduleRow(const std::vector<ScheduleLimitRow>& rows, const QString& time)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].GHQSSJ <= time && time <= rows[i].GHJSSJ)
            return static_cast<int>(i);
    return static_cast<int>(rows.size()) - 1;
}

LimitSave SaveScheduleLimit(DbSession& db, const ScheduleLimitRow* row, const ScheduleLimitEdit& edit,
                            const QString& caption)
{
    const QString limitText = edit.limit.trimmed();
    if (limitText.isEmpty()) {
        ShowWarning(QStringLiteral("没有设定限号数，不能保存"));
        return LimitSave::Refused;
    }
    bool ok = false;
    const int limit = limitText.toInt(&ok);
    if (!ok || limit < 0) {
        ShowWarning(QStringLiteral("没有设定限号数，不能保存"));
        return LimitSave::Refused;
    }
    // The limit may stay or rise: with 30 loaded, 30 passes and 29 is refused.
    if (row && limit < row->GHXHS0) {
        ShowWarning(QStringLiteral("限号数不能小于原限号数，不能保存"));
        return LimitSave::Refused;
    }
    const QString endTime = edit.endTime.trimmed();
    // The fixed two-digit form is what makes the text comparison below valid; "9:00:00" would
    // otherwise sort after "17:00:00".
    static const QRegularExpression timeForm(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$"));
    if (row && (!timeForm.match(endTime).hasMatch() || endTime < row->GHJSSJ)) {
        ShowWarning(QStringLiteral("只能往后延长就诊时间，不能保存"));
        return LimitSave::Refused;
    }
    if (!row) {
        ShowWarning(QStringLiteral("今日没有为医生排班，不能修改排班信息"));
        return LimitSave::Refused;
    }
    bool changedMeanwhile = false;
    try {
        UnitOfWork uow(db);
        // The where clause repeats the values loaded earlier, so a row changed elsewhere since
        // then matches nothing and is not overwritten.
        const DbResult updated =
            db.exec({QStringLiteral("update SF_YSGHHB set SFZJGH=?,tzbz00=?,GHXHS0=?,GHJSSJ=? where GHHBID=? "
                                    "and coalesce(GHXHS0,0)=? and trim(coalesce(GHJSSJ,''))=? "
                                    "and (coalesce(SFZJGH,'0')='1')=? and (coalesce(tzbz00,'0')='1')=?"),
                     {edit.extraAllowed ? QStringLiteral("1") : QStringLiteral("0"),
                      edit.stopped ? QStringLiteral("1") : QStringLiteral("0"), limit, endTime,
                      NumberOrNull(row->GHHBID), row->GHXHS0, row->GHJSSJ, row->SFZJGH, row->TZBZ00}});
        // Anything but one updated row skips the commit, and the unit rolls back as it ends. The
        // flag carries the result out, so the warning appears after the transaction is over.
        changedMeanwhile = updated.numRowsAffected() != 1;
        if (!changedMeanwhile)
            uow.commit();
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return LimitSave::Failed;
    }
    if (changedMeanwhile) {
        ShowWarning(QStringLiteral("该应诊单元已被其他工作站修改，请核对后重新保存！"));
        return LimitSave::Changed;
    }
    // The caller's row still holds the old values; it must be reloaded before another save, or the
    // comparison in the update will fail against the values just written.
    ShowInfo(QStringLiteral("限号数/就诊结束时间修改成功！"));
    return LimitSave::Saved;
}
