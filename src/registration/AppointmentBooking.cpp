/*
 * Carries a doctor's appointment booking from the database to the grid and back.
 * LoadBookablePeriods reads the sorted periods, BuildSlotGrid lays them out as one column per day,
 * and ChooseSlot turns a cell into the SlotChoice that BookAppointment hands to the stored
 * procedure. CheckBookingInput and CheckNoShows are separate steps that BookAppointment does not
 * call, so a caller has to run them beforehand. No state is kept here between calls; a grid shows
 * the places as they were when its periods were loaded.
 */
#include "registration/AppointmentBooking.h"
#include "common/WsParams.h"
#include "registration/ColumnText.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

namespace {
using P = TStoredProc;

using registration::text;

// Turns "20240306" into "2024-03-06" by position, without checking the input. BookAppointment
// takes the dashes out again.
QString dashedDate(const QString& ymd)
{
    return ymd.left(4) + u'-' + ymd.mid(4, 2) + u'-' + ymd.mid(6, 2);
}
}  // namespace

std::optional<BookingPatient> LoadBookingPatient(DbSession& db, DbId patient)
{
    if (patient.isNone())
        return std::nullopt;
    auto q = db.exec({QStringLiteral("select a.BRXM00,a.BRDH00,a.BRZJBH,a.ICKH00 from VW_BM_BRXXB0 a where a.BRID00=?"),
                      {patient.toDb()}});
    if (!q.next())
        return std::nullopt;
    // Filled by position, so the order of the select list must match the order of the fields in
    // BookingPatient.
    return BookingPatient{text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3))};
}

std::vector<BookablePeriod> LoadBookablePeriods(DbSession& db, int doctor)
{
    // BuildSlotGrid recognises a new day by comparing a row with the one before, so the sort must
    // keep ghmzsj first. The values below are read by column number; a change to the select list
    // has to be carried through to them.
    auto q = db.exec(
        {QStringLiteral(
             "select ghmzsj,ghhbid,(select bmmc00 from bm_bmbm00 where bmbh00=a.ghksbh) yyksmc,ghksbh,hzsj00,ghxhs0,"
             "SYSL00,ZSL000,xq0000,hzdxh0,hzdnum,(select ckmc00 from bm_ckbm00 where ckbh00=a.ghhzck) hzckmc,sfjzjh "
             "from vw_ys_yymxxx a where ghysbh=? order by ghmzsj,ghqssj,hzsj00"),
         {doctor}});
    std::vector<BookablePeriod> rows;
    while (q.next()) {
        BookablePeriod p;
        p.ghmzsj = text(q.value(0));
        p.ghhbid = text(q.value(1));
        p.yyksmc = text(q.value(2));
        p.ghksbh = text(q.value(3));
        p.hzsj00 = text(q.value(4));
        p.ghxhs0 = text(q.value(5));
        p.SYSL00 = text(q.value(6));
        p.ZSL000 = text(q.value(7));
        p.xq0000 = text(q.value(8));
        // Read as numbers because last() compares the two: 4 and 4 is the last period of its
        // schedule, 3 and 4 is not.
        p.hzdxh0 = q.value(9).toInt();
        p.hzdnum = q.value(10).toInt();
        p.hzckmc = text(q.value(11));
        p.sfjzjh = text(q.value(12));
        rows.push_back(p);
    }
    return rows;
}

// Collects the cells by column and then turns them into rows. A day with two schedules of two
// periods and one period needs 5 cells (header, two periods, gap, one period); beside a day with a
// single period the grid is 5 by 2, and the shorter column ends in three empty cells. Without
// periods the grid has neither rows nor headings.
SlotGrid BuildSlotGrid(const std::vector<BookablePeriod>& periods)
{
    SlotGrid g;
    std::vector<std::vector<SlotCell>> columns;
    std::vector<qlonglong> limits;
    QString day, schedule;
    for (const BookablePeriod& p : periods) {
        if (p.ghmzsj != day) {
            day = p.ghmzsj;
            schedule = p.ghhbid;
            g.headings.push_back(p.xq0000);
            // Each period row repeats the limit of its schedule, so it is counted when a schedule
            // begins and not per period. The periods of a schedule must therefore follow one
            // another, or its limit would be added again.
            limits.push_back(p.ghxhs0.toLongLong());
            SlotCell header;
            header.kind = SlotCell::DayHeader;
            header.date = dashedDate(day);
            columns.push_back({header});
        } else if (p.ghhbid != schedule) {
            // A further schedule of the day: its limit joins the day's, and an empty row
            // parts its periods from the schedule before.
            schedule = p.ghhbid;
            limits.back() += p.ghxhs0.toLongLong();
            columns.back().push_back(SlotCell{});
        }
        SlotCell c;
        c.kind = SlotCell::Period;
        c.date = dashedDate(day);
        // Eleven characters are the length of "HH:MM-HH:MM"; anything behind them still shows in
        // the cell's text.
        c.period = p.hzsj00.left(11);
        c.places = p.SYSL00;
        c.text = p.hzsj00 + u',' + p.SYSL00;
        c.ghhbid = p.ghhbid;
        c.dept = p.yyksmc;
        c.room = p.hzckmc;
        c.last = p.last();
        c.full = p.SYSL00 == QLatin1String("0");
        // The bar is marked on the last period alone, as that is the one ChooseSlot opens to extra
        // bookings.
        c.barred = c.last && p.sfjzjh == QLatin1String("1");
        columns.back().push_back(c);
    }
    size_t height = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        // The header text has to wait until all schedules of the day are added up: limits of 30
        // and 20 give "2024-03-06限50".
        columns[i].front().text = columns[i].front().date + QStringLiteral("限") + QString::number(limits[i]);
        height = std::max(height, columns[i].size());
    }
    g.rows.assign(height, std::vector<SlotCell>(columns.size()));
    for (size_t c = 0; c < columns.size(); ++c)
        for (size_t r = 0; r < columns[c].size(); ++r)
            g.rows[r][c] = columns[c][r];
    return g;
}

// The result has three forms: chosen, refused with a text, or neither for a header, a gap or a
// position outside the grid. The cell's barred mark plays no part here; a caller that honours it
// must read it from the cell.
SlotChoice ChooseSlot(const SlotGrid& grid, int row, int col)
{
    SlotChoice choice;
    if (row < 0 || col < 0 || row >= grid.rowCount() || col >= grid.columnCount())
        return choice;
    const SlotCell& c = grid.at(row, col);
    if (c.kind != SlotCell::Period)
        return choice;
    // Tested before the places, so a last period with "0" places can be chosen. extra is set for
    // it even when places are left.
    if (c.last) {
        choice.extra = true;  // the last period takes extra bookings: no places check
    } else if (c.places == QLatin1String("0")) {
        choice.refusal = QStringLiteral("时段") + c.period + QStringLiteral("没有剩余号了，请您重新选择!");
        return choice;
    }
    choice.chosen = true;
    choice.date = c.date;
    choice.period = c.period;
    choice.dept = c.dept;
    choice.room = c.room;
    choice.ghhbid = c.ghhbid;
    choice.heading = grid.headings[static_cast<size_t>(col)];
    return choice;
}

// Reports the first fault found, and input of blanks alone counts as empty.
BookingInputFault CheckBookingInput(const QString& idNumber, const QString& phone, const QString& period)
{
    if (WsParams.BookingIdNumberRequired && idNumber.trimmed().isEmpty())
        return BookingInputFault::IdNumber;
    if (phone.trimmed().isEmpty())
        return BookingInputFault::Phone;
    if (period.trimmed().isEmpty())
        return BookingInputFault::Period;
    return BookingInputFault::None;
}

QString BookingInputFaultText(BookingInputFault fault)
{
    switch (fault) {
    case BookingInputFault::IdNumber:
        return QStringLiteral("证件编号不能为空，请输入!");
    case BookingInputFault::Phone:
        return QStringLiteral("电话不能为空，请输入!");
    case BookingInputFault::Period:
        return QStringLiteral("请选择预约时段!");
    case BookingInputFault::None:
        break;
    }
    return {};
}

bool CheckNoShows(DbSession& db, DbId patient)
{
    const QString& limit = WsParams.NoShowLimit;
    // Neither a switched-off check nor a missing patient needs the query; both let the booking go
    // on.
    if (limit == QLatin1String("0") || patient.isNone())
        return true;
    bool ok = false;
    const int n = limit.toInt(&ok);
    // A setting that is no number sets no limit.
    if (!ok)
        return true;
    // Both sides of the date comparison are YYYYMMDD text, which sorts like the dates themselves;
    // today's appointments are not counted.
    const int missed =
        db.scalar({QStringLiteral("select count(*) SL from SF_YYBRB0 where BRID00=? "
                                  "and YYRQ00<to_char(localtimestamp,'YYYYMMDD')::bpchar and YYZT00 in ('0','1')"),
                   {patient.toDb()}})
            .toInt();
    // With a limit of 3, two missed appointments pass and the third brings the question.
    if (missed < n)
        return true;
    return ShowYesNo(QStringLiteral("该病人爽约次数超过") + limit + QStringLiteral("次，是否继续预约？"),
                     QStringLiteral("询问"));
}

// Declares inputs and no outputs, so a refusal reaches BookAppointment as an exception.
// BookAppointment sets every parameter by these names on each call, so one component can be used
// again without values left from the booking before.
TStoredProc NewSP_YY_INSERT_SF_YYBRB0()
{
    return TStoredProc(QStringLiteral("SP_YY_INSERT_SF_YYBRB0"), "SP_YY_INSERT_SF_YYBRB0", false,
                       {{"PYYID00", P::In, P::Number}, {"PGHHBID", P::In, P::Number}, {"PYYH000", P::In, P::Number},
                        {"PBRID00", P::In, P::Number}, {"PBRXM00", P::In, P::Text},   {"PBRDH00", P::In, P::Text},
                        {"PKMH000", P::In, P::Text},   {"PICKH00", P::In, P::Text},   {"PYYLB00", P::In, P::Text},
                        {"PYYRQ00", P::In, P::Text},   {"PYYJSSJ", P::In, P::Text},   {"PYYZT00", P::In, P::Text},
                        {"PYYYGBH", P::In, P::Number}, {"PBZ0000", P::In, P::Text},   {"PCZYBM0", P::In, P::Number},
                        {"PCZBZ00", P::In, P::Text},   {"PSFZH00", P::In, P::Text},   {"PCOMMIT", P::In, P::Text},
                        {"PYSPBID", P::In, P::Number}, {"PYYSD00", P::In, P::Text},   {"PSFZJ00", P::In, P::Text}});
}

QString BookingFailureReason(const QString& errorText)
{
    const int ora = errorText.indexOf(QStringLiteral("ORA"));
    if (ora >= 0) {
        QString reason = errorText.mid(ora + 10, 150);
        const int next = reason.indexOf(QStringLiteral("ORA"));
        return next >= 0 ? reason.left(next) : reason;
    }
    return DBErrorMessage(errorText).left(150);
}

bool BookAppointment(DbSession& db, TStoredProc& sp, const BookingRequest& r)
{
    try {
        // Inside the try, so a failure to get the id ends in the same rollback and message as a
        // failed booking.
        const qint64 id = GetSeqNextVal(db, QStringLiteral("SQ_SF_YYBRB0_YYID00"));
        sp.setParam(QStringLiteral("PYYID00"), id);
        sp.setParam(QStringLiteral("PGHHBID"), r.slot.ghhbid);
        sp.setParam(QStringLiteral("PYYH000"), 0);
        sp.setParam(QStringLiteral("PBRID00"), r.patient.toDb());
        sp.setParam(QStringLiteral("PBRXM00"), r.name);
        sp.setParam(QStringLiteral("PBRDH00"), r.phone.trimmed());
        sp.setParam(QStringLiteral("PKMH000"), r.cardNo);
        sp.setParam(QStringLiteral("PICKH00"), r.cardNo);
        sp.setParam(QStringLiteral("PYYLB00"), QStringLiteral("1"));
        // Works on a copy, because remove changes the string in place: "2024-03-06" is sent as
        // "20240306".
        sp.setParam(QStringLiteral("PYYRQ00"), QString(r.slot.date).remove(u'-'));
        // The start of the period with seconds added: "08:00-08:30" gives "08:00:00".
        sp.setParam(QStringLiteral("PYYJSSJ"), r.slot.period.left(5) + QStringLiteral(":00"));
        sp.setParam(QStringLiteral("PYYZT00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("PYYYGBH"), r.doctor);
        sp.setParam(QStringLiteral("PBZ0000"), QString());
        sp.setParam(QStringLiteral("PCZYBM0"), r.department);
        sp.setParam(QStringLiteral("PCZBZ00"), QStringLiteral("1"));
        sp.setParam(QStringLiteral("PSFZH00"), r.idNumber);
        sp.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("Y"));
        sp.setParam(QStringLiteral("PYSPBID"), 0);
        sp.setParam(QStringLiteral("PYYSD00"), r.slot.period.left(11));
        sp.setParam(QStringLiteral("PSFZJ00"), r.slot.extra ? QStringLiteral("Y") : QStringLiteral("N"));
        sp.ExecProc(db);
        return true;
    } catch (const DbError& e) {
        // Rolled back before the box appears, so the failed work is not held open while the user
        // reads it.
        RollbackQuietly(db);
        ShowDetailMessage(QStringLiteral("错误"), QStringLiteral("登记失败！") + BookingFailureReason(e.text()),
                          e.text(), false);
        return false;
    }
}

QString ScheduleSpanText(DbSession& db, const QString& ghhbid)
{
    return text(db.scalar(
        {QStringLiteral("select substr(ghmzsj,1,4)||'-'||substr(ghmzsj,5,2)||'-'||substr(ghmzsj,7,2)||'('||"
                        "substr(ghqssj,1,5)||'-'||substr(ghjssj,1,5)||')' tsnr00 from sf_ysghhb where ghhbid=?"),
         {NumberOrNull(ghhbid)}}));
}

// A DbError is not caught here as it is in BookAppointment: it skips the commit and reaches the
// caller. Grids already built keep their old barred marks until the periods are loaded again.
void BarExtraBookings(DbSession& db, const QString& ghhbid)
{
    UnitOfWork uow(db);
    db.exec({QStringLiteral("update sf_ysghhb set SFJZJH='1' WHERE GHHBID=?"), {NumberOrNull(ghhbid)}});
    uow.commit();
}
