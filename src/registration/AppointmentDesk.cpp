/*
 * Reads and writes what the appointment desk and its slot dialog need from the database, without
 * widgets apart from the message a failed booking shows. The values travel in a DeskAppointment:
 * ReadAppointmentPatient or ReadChosenPatient fills in the patient, the callers add the schedule
 * and the slot, and SaveSlotAppointment hands it all to the stored procedure built by
 * NewSP_SF_YYBRB0_INSERT. LoadDeskSchedules lists the schedules, while LoadSlotTiming, LoadSlots
 * and LowestFreeSlot deal with the numbers inside one of them. The functions keep no state between
 * calls, but several change their result with WsParams. Each write runs in its own UnitOfWork.
 */
#include "registration/AppointmentDesk.h"
#include "registration/ColumnText.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

#include <QDate>
#include <QUrl>

namespace {
using P = TStoredProc;
using registration::text;

// Read afresh on every call. LoadDeskSchedules, LowestFreeSlot and LoadSlots all ask here, so the
// desk's list and the dialog's numbers follow one setting.
bool phoneOnly()
{
    return WsParams.YS_ZJYYZNDHYY;
}

// The slot lies among the schedule's phone numbers (DHYYMX, comma separated).
const char* const PhoneSlotCondition = " and exists(select 1 from SF_YSGHHB where GHHBID=a.GHHBID "
                                       "and strpos(','||DHYYMX||',', ','||HZXH00||',')>0) ";

// Percent-encoding gives plain ASCII, so fromLatin1 loses nothing. A "&" inside a name becomes
// "%26" and cannot begin a new query parameter.
QString encoded(const QString& v)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(v));
}
}  // namespace

// Goes through pointers to the nine patient fields, so schedule, slot and flags stay. A patient
// field added to DeskAppointment has to be added here too, or the previous patient's value would
// remain.
void ClearAppointmentPatient(DeskAppointment& a)
{
    for (QString* f :
         {&a.BRID00, &a.BRXM00, &a.BRDH00, &a.KMH000, &a.ICKH00, &a.SFZH00, &a.BRXB00, &a.BRNL00, &a.FBMC00})
        f->clear();
}

void ClearAppointmentInfo(DeskAppointment& a)
{
    // The flags are copied out first because the assignment below resets the whole struct. A field
    // added later is emptied without any change here.
    const QString cz = a.SFCZ00, sh = a.SFSH00, sq = a.SFSQZZ;
    a = DeskAppointment{};
    a.SFCZ00 = cz;
    a.SFSH00 = sh;
    a.SFSQZZ = sq;
}

DeskDateRange AppointmentDateRange(DbSession& db)
{
    // Today is taken from the database clock, so the date set on the workstation has no influence
    // on the range.
    const QDate today = QDate::fromString(text(db.scalar(QStringLiteral("select to_char(localtimestamp,'YYYYMMDD')"))),
                                          QStringLiteral("yyyyMMdd"));
    // Any value other than No lets the range start today. With YY_YYTQTS at 7 it then covers eight
    // days; with No it runs from tomorrow and covers seven.
    const QDate from = WsParams.YY_SFYXDTYY != Yn::No ? today : today.addDays(1);
    return {from.toString(QStringLiteral("yyyyMMdd")),
            today.addDays(WsParams.YY_YYTQTS).toString(QStringLiteral("yyyyMMdd"))};
}

// Each optional condition adds its text and its value together, because the question marks are
// filled by position.
std::vector<DeskSchedule> LoadDeskSchedules(DbSession& db, const QString& from, const QString& to, int doctor,
                                            int department, qint64 category)
{
    QString sql = QStringLiteral(
        "select GHHBID,GHMZSJ,XQ0000,GHQSSJ,GHJSSJ,GHKSBH,GHKSMC,CKXXDZ,GHYSBH,YSXM00,GHLBBH,GHLBMC,GHXHS0,KYZXXH,"
        "YYHY00,HZQSXH,WLYYS0,WLYYMX,DHYYMX,DHYY02,TZBZ00 from VW_YY_PBYSXX "
        "where GHMZSJ between ? and ? and GHYSBH=? and GHKSBH=?");
    QVariantList values{from, to, doctor, department};
    if (category > 0) {
        sql += QStringLiteral(" and GHLBBH=?");
        values << category;
    }
    if (phoneOnly())
        sql += QStringLiteral("  and  strpos(DHYYMX,',' )>0 ");
    sql += QStringLiteral(" order by GHMZSJ,GHKSBH,GHYSBH,GHQSSJ,GHHBID");
    auto q = db.exec({sql, values});
    std::vector<DeskSchedule> rows;
    while (q.next()) {
        DeskSchedule s;
        // The pointers stand in the order of the select list and are filled by index. A column
        // added or moved in the statement must be added or moved here at the same place.
        QString* fields[] = {&s.GHHBID, &s.GHMZSJ, &s.XQ0000, &s.GHQSSJ, &s.GHJSSJ, &s.GHKSBH, &s.GHKSMC,
                             &s.CKXXDZ, &s.GHYSBH, &s.YSXM00, &s.GHLBBH, &s.GHLBMC, &s.GHXHS0, &s.KYZXXH,
                             &s.YYHY00, &s.HZQSXH, &s.WLYYS0, &s.WLYYMX, &s.DHYYMX, &s.DHYY02, &s.TZBZ00};
        for (int i = 0; i < int(std::size(fields)); ++i)
            *fields[i] = text(q.value(i));
        rows.push_back(std::move(s));
    }
    return rows;
}

bool ReadAppointmentPatient(DbSession& db, const QString& patientId, const QString& cardNo, const QString& faceNo,
                            DeskAppointment& a, QString* ssid)
{
    auto q = db.exec({QStringLiteral("select BRXB00,BRCSRQ,BRJTDZ,BRNL00,BRXM00,BRDH00,BRID00,KYJE00,BRZJBH,FBMC00,"
                                     "YBKH00 from vw_ys_brxxb0 where BRID00=?"),
                      {NumberOrNull(patientId)}});
    if (!q.next()) {
        // Without a row the schedule and slot fields are emptied along with the patient, and *ssid
        // keeps its earlier value.
        ClearAppointmentInfo(a);
        return false;
    }
    a.BRID00 = text(q.value(QStringLiteral("BRID00")));
    a.ICKH00 = cardNo;
    a.KMH000 = faceNo;
    a.BRXM00 = text(q.value(QStringLiteral("BRXM00")));
    a.SFZH00 = text(q.value(QStringLiteral("BRZJBH")));
    a.BRXB00 = text(q.value(QStringLiteral("BRXB00")));
    a.BRNL00 = text(q.value(QStringLiteral("BRNL00")));
    a.BRDH00 = text(q.value(QStringLiteral("BRDH00")));
    a.FBMC00 = text(q.value(QStringLiteral("FBMC00")));
    if (ssid) {
        QString n = text(q.value(QStringLiteral("YBKH00"))).left(10);
        // A YBKH00 of "0" counts as missing, like an empty one. With card number "123456789012"
        // the result is then "1234567890".
        if (n.isEmpty() || n == QLatin1String("0"))
            n = cardNo.left(10);
        *ssid = n;
    }
    return true;
}

// One row is enough, since only existence matters. The join leaves out appointments whose GHLB00
// has no entry in BM_GHLBB0. YYRQ00 is compared as year-first text, where text order equals day
// order.
bool HasPendingAppointment(DbSession& db, const QString& name)
{
    return db
        .exec({QStringLiteral("select 1 from sf_yybrb0 a join BM_GHLBB0 b on a.GHLB00=b.LBBH00 "
                              "where a.YYRQ00>=to_char(localtimestamp,'YYYYMMDD')::bpchar and a.BRXM00=? "
                              "and a.YYZT00 in ('1','0') limit 1"),
               {name}})
        .next();
}

QString WebBookingAddress(const QString& base, const QString& hospitalId, const DeskSchedule& row,
                          const DeskAppointment& a, const QString& ssid)
{
    // GHMZSJ holds eight digits, year first; the cuts at 4 and 6 put hyphens between year, month
    // and day.
    const QString day = row.GHMZSJ.left(4) + u'-' + row.GHMZSJ.mid(4, 2) + u'-' + row.GHMZSJ.mid(6, 2);
    // Sex is sent as 1 for 男 and as 0 for everything else, an empty value included.
    return base + QStringLiteral("&hospCode=") + encoded(hospitalId) + QStringLiteral("&doctorId=") +
           encoded(row.GHYSBH) + QStringLiteral("&name=") + encoded(a.BRXM00.trimmed()) + QStringLiteral("&ssid=") +
           encoded(ssid) + QStringLiteral("&icard=") + encoded(a.SFZH00) + QStringLiteral("&tel=") +
           encoded(a.BRDH00.trimmed()) + QStringLiteral("&sex=") +
           (a.BRXB00 == QStringLiteral("男") ? QStringLiteral("1") : QStringLiteral("0")) +
           QStringLiteral("&nowDate=") + encoded(day);
}

// A null average becomes 0 through COALESCE, and SlotTime then gives every number the start time.
SlotTiming LoadSlotTiming(DbSession& db, const QString& ghhbid)
{
    SlotTiming t;
    auto q = db.exec({QStringLiteral("select COALESCE(PJZZSJ,0) PJZZSJ,HZQSXH,GHQSSJ from SF_YSGHHB where GHHBID=?"),
                      {NumberOrNull(ghhbid)}});
    if (q.next()) {
        t.minutesPerPatient = q.value(0).toInt();
        t.firstNumber = q.value(1).toInt();
        t.start = text(q.value(2));
    }
    return t;
}

QTime SlotTime(const SlotTiming& t, int number)
{
    // Only the full form with seconds is parsed; any other text makes the count start at midnight.
    QTime start = QTime::fromString(t.start, QStringLiteral("HH:mm:ss"));
    if (!start.isValid())
        start = QTime(0, 0);
    // With start 08:00:00, first number 1 and 5 minutes each, number 4 gives (4 - 1) x 5 x 60 =
    // 900 seconds, so 08:15. QTime wraps round at midnight.
    return start.addSecs((number - t.firstNumber) * t.minutesPerPatient * 60);
}

int LowestFreeSlot(DbSession& db, const QString& ghhbid)
{
    // MIN over no matching rows yields null, which toInt turns into 0, the answer for a schedule
    // with nothing free.
    QString sql =
        QStringLiteral("select MIN(HZXH00) MINXH0 from YS_HBHZXH a where GHHBID=? and BRID00 is null and YYBZ00<>'6' ");
    // The added condition names the outer table as a, so the statement must keep that alias. It
    // puts commas round both list and number: with DHYYMX "11,12", number 1 is searched as ",1,"
    // and is not found.
    if (phoneOnly())
        sql += QString::fromLatin1(PhoneSlotCondition);
    return db.scalar({sql, {NumberOrNull(ghhbid)}}).toInt();
}

std::vector<SlotRow> LoadSlots(DbSession& db, const QString& ghhbid)
{
    QString sql = QStringLiteral(
        "SELECT BRID00,BRXM00,HZXH00,YYBZ00,HZQSSJ||':00' HZQSSJ FROM YS_HBHZXH a WHERE GHHBID=? and YYBZ00<>'6' ");
    QVariantList values{NumberOrNull(ghhbid)};
    if (phoneOnly())
        sql += QString::fromLatin1(PhoneSlotCondition);
    // A slot stays when its YYBZ00 occurs in the setting: "13" keeps kinds "1" and "3". The
    // setting is bound after the schedule id, in the order of the question marks.
    if (WsParams.YS_GHYYYHYFW != QLatin1String("N")) {
        sql += QStringLiteral(" and strpos(?,YYBZ00)>0 ");
        values << WsParams.YS_GHYYYHYFW;
    }
    sql += QStringLiteral(" order by HZXH00");
    auto q = db.exec({sql, values});
    std::vector<SlotRow> rows;
    // The braces follow SlotRow's member order, not the select list: HZXH00 is column 2 but the
    // last member.
    while (q.next())
        rows.push_back({text(q.value(0)), text(q.value(1)), text(q.value(3)), text(q.value(4)), q.value(2).toInt()});
    return rows;
}

QString VisitHistoryText(DbSession& db, const QString& patientId)
{
    int missed = 0, kept = 0;
    // This is a text comparison. An empty id and "0" both fail it, so no query runs and the
    // sentence reports zeros.
    if (patientId > QLatin1String("0")) {
        auto q = db.exec(
            {QStringLiteral("select YYZT00,count(*) SL from SF_YYBRB0 where BRID00=? "
                            "and YYRQ00<to_char(localtimestamp,'YYYYMMDD')::bpchar and YYZT00<>'2' group by YYZT00"),
             {NumberOrNull(patientId)}});
        while (q.next()) {
            // Grouping gives one row per state. State "0" with 2 and state "1" with 5 read as 7
            // appointments, 2 missed and 5 kept.
            if (text(q.value(0)) == QLatin1String("0"))
                missed += q.value(1).toInt();
            else
                kept += q.value(1).toInt();
        }
    }
    return QStringLiteral(" 该病人今天之前总共预约") + QString::number(missed + kept) + QStringLiteral("次,") +
           QStringLiteral("其中爽约") + QString::number(missed) + QStringLiteral("次,准时就诊") +
           QString::number(kept) + QStringLiteral("次");
}

QString ScheduleTimeRefusal(const QString& start, const QString& end, const QString& time)
{
    // Text order matches time order only while all three values are zero-padded in the same form.
    // For 08:00 to 12:00, 12:00 passes and 12:30 is refused. When the end is not later than the
    // start, every time passes.
    if (end > start && (time < start || time > end))
        return QStringLiteral("该医生的就诊时间段为：") + start + u'-' + end + QStringLiteral(",请重新输入时间！");
    return {};
}

// Committed apart from the booking, so the new number stays even if SaveSlotAppointment fails
// afterwards.
void WriteBackPatientIdNumber(DbSession& db, const QString& patientId, const QString& idNumber)
{
    UnitOfWork uow(db);
    db.exec({QStringLiteral("Update BM_BRXXB0 set BRZJBH=? where BRID00=?"), {idNumber, NumberOrNull(patientId)}});
    uow.commit();
}

void WriteBackPatientPhone(DbSession& db, const QString& patientId, const QString& phone)
{
    UnitOfWork uow(db);
    db.exec({QStringLiteral("Update BM_BRXXB0 set BRDH00=? where BRID00=?"), {phone, NumberOrNull(patientId)}});
    uow.commit();
}

// SaveSlotAppointment sets these parameters by name, so a name changed here must be changed there
// as well.
TStoredProc NewSP_SF_YYBRB0_INSERT()
{
    return TStoredProc(QStringLiteral("SP_SF_YYBRB0_INSERT"), "SP_YY_INSERT_SF_YYBRB0", false,
                       {{"PYYID00", P::In, P::Number}, {"PGHHBID", P::In, P::Number}, {"PYYH000", P::In, P::Number},
                        {"PBRID00", P::In, P::Number}, {"PBRXM00", P::In, P::Text},   {"PBRDH00", P::In, P::Text},
                        {"PKMH000", P::In, P::Text},   {"PICKH00", P::In, P::Text},   {"PYYLB00", P::In, P::Text},
                        {"PYYRQ00", P::In, P::Text},   {"PYYJSSJ", P::In, P::Text},   {"PYYZT00", P::In, P::Text},
                        {"PYYYGBH", P::In, P::Number}, {"PBZ0000", P::In, P::Text},   {"PCZYBM0", P::In, P::Number},
                        {"PCZBZ00", P::In, P::Text},   {"PSFZH00", P::In, P::Text},   {"PSFCZ00", P::In, P::Text},
                        {"PSFSH00", P::In, P::Text},   {"PSFSQZZ", P::In, P::Text}});
}

// Sets every declared parameter on each call, so a reused sp carries nothing over from the booking
// before.
bool SaveSlotAppointment(DbSession& db, TStoredProc& sp, const DeskAppointment& a, int employee, int department)
{
    try {
        UnitOfWork uow(db);
        sp.setParam(QStringLiteral("PYYID00"), NumberOrNull(a.YYID00));
        sp.setParam(QStringLiteral("PGHHBID"), NumberOrNull(a.GHHBID));
        sp.setParam(QStringLiteral("PYYH000"), NumberOrNull(a.YYH000));
        sp.setParam(QStringLiteral("PBRID00"), NumberOrNull(a.BRID00));
        sp.setParam(QStringLiteral("PBRXM00"), a.BRXM00);
        sp.setParam(QStringLiteral("PBRDH00"), a.BRDH00);
        sp.setParam(QStringLiteral("PKMH000"), a.KMH000);
        sp.setParam(QStringLiteral("PICKH00"), a.ICKH00);
        sp.setParam(QStringLiteral("PYYLB00"), a.YYLB00);
        sp.setParam(QStringLiteral("PYYRQ00"), a.YYRQ00);
        sp.setParam(QStringLiteral("PYYJSSJ"), a.YYJSSJ);
        sp.setParam(QStringLiteral("PYYZT00"), a.YYZT00);
        sp.setParam(QStringLiteral("PYYYGBH"), employee);
        sp.setParam(QStringLiteral("PBZ0000"), a.BZ0000);
        // PCZYBM0 takes the department and PYYYGBH the employee. Both are plain integers, so the
        // compiler would not notice a swap.
        sp.setParam(QStringLiteral("PCZYBM0"), department);
        sp.setParam(QStringLiteral("PCZBZ00"), a.CZBZ00);
        sp.setParam(QStringLiteral("PSFZH00"), a.SFZH00);
        sp.setParam(QStringLiteral("PSFCZ00"), a.SFCZ00);
        sp.setParam(QStringLiteral("PSFSH00"), a.SFSH00);
        sp.setParam(QStringLiteral("PSFSQZZ"), a.SFSQZZ);
        sp.ExecProc(db);
        uow.commit();
        return true;
    } catch (const DbError& e) {
        // Rolled back before the message appears, so the failed work is not held open while the
        // user reads.
        RollbackQuietly(db);
        ShowDetailMessage(QStringLiteral("错误"), QStringLiteral("登记失败.*"), DBErrorMessage(e.text()), false);
        return false;
    }
}

bool AppointmentReceiptWanted(const QString& yyid)
{
    return !WsParams.BookingReceiptSkipped && WsParams.YS_YYHZDDYID != QLatin1String("N") && !yyid.isEmpty();
}

// A count of 0 or null gives a blank mark, a higher one "(补打)". The statement therefore has to run
// before CountAppointmentReceipt, or a first print would carry the mark.
QString AppointmentReceiptSql()
{
    return QStringLiteral("select a.*,CASE WHEN COALESCE(a.HZDYCS,0)=0 THEN ' ' ELSE '(补打)' END BDBZ00 "
                          "from VW_MZHS_YYHZDDY a where YYID00=?");
}

void CountAppointmentReceipt(DbSession& db, const QString& yyid)
{
    UnitOfWork uow(db);
    db.exec({QStringLiteral("Update SF_YYBRB0 set HZDYCS=COALESCE(HZDYCS,0)+1 where YYID00=?"), {NumberOrNull(yyid)}});
    uow.commit();
}

std::optional<DoctorIntroduction> ReadDoctorIntroduction(DbSession& db, qint64 doctor)
{
    auto q = db.exec({QStringLiteral("select YSXM00,XB0000,YSNL00,ZYTC00 from vw_yy_ysjj where YGBH00=?"), {doctor}});
    if (!q.next())
        return std::nullopt;
    // Read by position from 1, because YSXM00 is column 0.
    return DoctorIntroduction{q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString()};
}

// Tests only that the number exists in the schedule with a kind other than "6". A taken slot
// passes too, and neither the phone limit nor YS_GHYYYHYFW is applied.
bool IsOfferedSlot(DbSession& db, const QString& ghhbid, int number)
{
    return db
        .exec({QStringLiteral("SELECT 1 FROM YS_HBHZXH WHERE GHHBID=? and YYBZ00<>'6' and HZXH00=?"),
               {NumberOrNull(ghhbid), number}})
        .next();
}

// Takes the card and face numbers from the view, whereas ReadAppointmentPatient gets them from its
// caller.
bool ReadChosenPatient(DbSession& db, const QString& patientId, DeskAppointment& a)
{
    auto q = db.exec({QStringLiteral("select BRXB00,BRCSRQ,BRJTDZ,BRNL00,BRXM00,BRDH00,BRID00,KYJE00,BRZJBH,FBMC00,"
                                     "YBKH00,ICKH00,KMH000 from vw_ys_brxxb0 where brid00=?"),
                      {NumberOrNull(patientId)}});
    if (!q.next())
        return false;
    using registration::text;
    a.BRID00 = text(q.value(QStringLiteral("BRID00")));
    a.ICKH00 = text(q.value(QStringLiteral("ICKH00")));
    a.KMH000 = text(q.value(QStringLiteral("KMH000")));
    a.BRXM00 = text(q.value(QStringLiteral("BRXM00")));
    a.SFZH00 = text(q.value(QStringLiteral("BRZJBH")));
    a.BRXB00 = text(q.value(QStringLiteral("BRXB00")));
    a.BRNL00 = text(q.value(QStringLiteral("BRNL00")));
    a.BRDH00 = text(q.value(QStringLiteral("BRDH00")));
    a.FBMC00 = text(q.value(QStringLiteral("FBMC00")));
    return true;
}
