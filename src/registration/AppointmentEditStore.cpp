/*
 * Runs the queries and the stored procedure behind the appointment edit window; state passes only
 * through arguments and results. Reads of whole rows go through appointmentEditRows, which gives
 * text maps, while the slot, schedule and balance reads take columns by position, so their select
 * lists and indices must change together. Values are bound in the order of the question marks, and
 * an optional condition has to add its value at the matching place. The two writes each open a
 * UnitOfWork and commit it as their last step.
 */
#include "registration/AppointmentEditStore.h"
#include "registration/ColumnText.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"

namespace {

// The appointments as the window and its picker read them: every column with the
// category's, department's, doctor's and booker's names.
const char kEditAppointmentSelect[] =
    "select a.*,b.LBMC00 GHLBMC,d.BMMC00 YYKSMC,y.ZWXM00 YYYSXM,g.ZWXM00 YYYGXM from sf_yybrb0 a "
    "left join BM_GHLBB0 b on a.GHLB00=b.LBBH00 "
    "left join BM_BMBM00 d on d.BMBH00=a.YYKSBH "
    "left join BM_YGBM00 y on y.YGBH00=COALESCE(a.YYYSBH,a.YYYGBH) "
    "left join BM_YGBM00 g on g.YGBH00=a.YYYGBH ";

// Keys come from the result's own column names, so a name that occurs twice in a select keeps only
// its later value. That is why the joined names carry aliases such as GHLBMC beside a.*. A column
// a query does not select reads as an empty string from the map, not as an error.
std::vector<AppointmentEditRow> appointmentEditRows(DbSession& db, const QString& sql, const QVariantList& values)
{
    std::vector<AppointmentEditRow> result;
    auto q = db.exec({sql, values});
    while (q.next()) {
        AppointmentEditRow r;
        for (int i = 0; i < q.columnCount(); ++i)
            r.insert(q.columnName(i).toUpper(), registration::text(q.value(i)));
        result.push_back(r);
    }
    return result;
}

}  // namespace

// The left joins keep the appointment even when its category, department or employee row is
// absent. The doctor's name falls back to the booker's: with YYYSBH null and YYYGBH 12, YYYSXM and
// YYYGXM both name employee 12.
std::optional<AppointmentEditRow> ReadEditAppointment(DbSession& db, qint64 id)
{
    auto rows =
        appointmentEditRows(db, QString::fromUtf8(kEditAppointmentSelect) + QStringLiteral("where a.YYID00=?"), {id});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

// fromDay itself is included. The day is bound first here, whereas BookedAppointmentsOf binds it
// last; each list follows its own where clause.
std::vector<AppointmentEditRow> PendingAppointmentsOf(DbSession& db, const QString& fromDay, const QString& name,
                                                      const QString& phone)
{
    return appointmentEditRows(db,
                               QString::fromUtf8(kEditAppointmentSelect) +
                                   QStringLiteral("where a.YYRQ00>=? and a.BRXM00=? and a.BRDH00=? "
                                                  "and a.YYZT00 in ('1','0') order by a.YYRQ00,a.YYJSSJ"),
                               {fromDay, name, phone});
}

std::vector<AppointmentEditRow> BookedAppointmentsOf(DbSession& db, const QString& fromDay, const QString& name,
                                                     const QString& phone)
{
    return appointmentEditRows(db,
                               QString::fromUtf8(kEditAppointmentSelect) +
                                   QStringLiteral("where a.BRXM00=? and a.BRDH00=? and a.YYZT00='0' and a.YYRQ00>=? "
                                                  "order by a.YYRQ00,a.YYJSSJ"),
                               {name, phone, fromDay});
}

// Runs up to three queries: the kept slot, the free ones, then the taken ones, which need the kept
// result. A department below 1 drops the condition and its bound value together; dropping only one
// would shift the values after it. Time is bound twice because it is compared with both ends of
// the schedule, each inclusive, so hours from 08:00 to 12:00 cover both 08:00 and 12:00.
AppointmentSlots ReadAppointmentSlots(DbSession& db, const AppointmentSlotQuery& s)
{
    AppointmentSlots out;
    const QString deptCondition = s.dept >= 1 ? QStringLiteral(" and b.GHKSBH=? ") : QString();
    if (!s.keptSlot.isEmpty()) {
        QVariantList values{QStringLiteral("6"), s.day, s.time, s.time};
        if (s.dept >= 1)
            values << s.dept;
        // The kept slot is tied to its own schedule and number but not to BRID00 being null, since
        // a slot the appointment already holds may carry a patient.
        values << s.doctor << s.schedule << NumberOrNull(s.keptSlot);
        out.kept = registration::text(
            db.scalar({QStringLiteral("select a.HZXH00 from YS_HBHZXH a,SF_YSGHHB b where a.YYBZ00<>? "
                                      "and a.GHHBID=b.GHHBID and b.GHMZSJ=? and b.GHJSSJ>=? and b.GHQSSJ<=? ") +
                           deptCondition + QStringLiteral(" and b.GHYSBH=? and b.GHHBID=? and a.HZXH00=?"),
                       values}));
    }
    QVariantList values{QStringLiteral("6"), s.day, s.time, s.time};
    if (s.dept >= 1)
        values << s.dept;
    values << s.doctor;
    // This list is not limited to s.schedule: it draws on each schedule of the doctor that covers
    // the day and time. The taken list below is limited to that one schedule.
    auto q = db.exec({QStringLiteral("select a.HZXH00 from YS_HBHZXH a,SF_YSGHHB b where a.YYBZ00<>? "
                                     "and a.GHHBID=b.GHHBID and a.BRID00 is null and b.GHMZSJ=? and b.GHJSSJ>=? "
                                     "and b.GHQSSJ<=? ") +
                          deptCondition + QStringLiteral(" and b.GHYSBH=? order by a.HZXH00"),
                      values});
    while (q.next())
        out.free << registration::text(q.value(0));
    // The kept slot is left out, so it is not reported as taken: with 3, 5 and 7 occupied and 5
    // kept, the result is 3 and 7. Without a kept slot 0 is bound, because comparing with null
    // would match no row and empty the list.
    auto t = db.exec({QStringLiteral("select HZXH00 from YS_HBHZXH where GHHBID=? and BRID00 is not null "
                                     "and HZXH00<>? order by HZXH00"),
                      {s.schedule, out.kept.isEmpty() ? QVariant(0) : NumberOrNull(out.kept)}});
    while (t.next())
        out.taken << registration::text(t.value(0));
    return out;
}

// A sequence value is not handed back on rollback, so an id drawn for a save that is then given up
// leaves a gap.
qint64 NextAppointmentId(DbSession& db)
{
    return db.scalar(QStringLiteral("select nextval('SQ_SF_YYBRB0_YYID00')")).toLongLong();
}

// One matching slot row is enough to fit. A slot counts when its name is null or equals the given
// name; the patient id plays no part.
ScheduleFit CheckAppointmentSchedule(DbSession& db, qint64 schedule, qint64 dept, qint64 doctor, const QString& day,
                                     const QString& time, const QString& name)
{
    ScheduleFit fit;
    fit.fits = db.exec({QStringLiteral("Select a.ghhbid from YS_HBHZXH a,SF_YSGHHB b where a.GHHBID=? "
                                       "and a.GHHBID=b.GHHBID and b.GHKSBH=? and b.GHYSBH=? and b.GHMZSJ=? "
                                       "and b.GHQSSJ<=? and b.GHJSSJ>=? and (a.BRXM00=? OR a.BRXM00 IS NULL) "
                                       "and a.YYBZ00<>?"),
                        {schedule, dept, doctor, day, time, time, name, QStringLiteral("6")}})
                   .next();
    if (fit.fits)
        return fit;
    // Looks the schedule up by id alone, so the caller can tell a schedule with other hours from
    // one that does not exist. After a fit this is skipped, leaving scheduleFound false and the
    // hours empty; test fits first.
    auto s = db.exec({QStringLiteral("select GHMZSJ,GHQSSJ,GHJSSJ from SF_YSGHHB where GHHBID=?"), {schedule}});
    if (s.next()) {
        fit.scheduleFound = true;
        fit.start = registration::text(s.value(1));
        fit.end = registration::text(s.value(2));
    }
    return fit;
}

// The caller's proc is reused, so each parameter below is set again on every call and no value
// stays from an earlier save.
void SaveAppointment(DbSession& db, TStoredProc& proc, const AppointmentSave& s)
{
    try {
        UnitOfWork uow(db);
        const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
        proc.setParam(QStringLiteral("PYYID00"), s.id);
        proc.setParam(QStringLiteral("PBRID00"), s.patient);
        proc.setParam(QStringLiteral("PGHHBID"), s.schedule);
        proc.setParam(QStringLiteral("PYYH000"), NumberOrNull(s.slot));
        proc.setParam(QStringLiteral("PBRXM00"), s.name);
        proc.setParam(QStringLiteral("PBRDH00"), s.phone);
        proc.setParam(QStringLiteral("PKMH000"), s.cardFace);
        proc.setParam(QStringLiteral("PICKH00"), s.cardNo);
        proc.setParam(QStringLiteral("PYYLB00"), s.kind);
        proc.setParam(QStringLiteral("PYYRQ00"), s.day);
        proc.setParam(QStringLiteral("PYYJSSJ"), s.time);
        proc.setParam(QStringLiteral("PYYZT00"), s.state);
        proc.setParam(QStringLiteral("PYYYGBH"), s.booker);
        proc.setParam(QStringLiteral("PBZ0000"), s.remark);
        proc.setParam(QStringLiteral("PCZBZ00"), s.operation);
        proc.setParam(QStringLiteral("PCZYBM0"), s.bookerDept);
        proc.setParam(QStringLiteral("PSFZH00"), s.idNumber);
        proc.setParam(QStringLiteral("PSFCZ00"), flag(s.firstVisit));
        proc.setParam(QStringLiteral("PSFSH00"), flag(s.review));
        proc.setParam(QStringLiteral("PSFSQZZ"), flag(s.referral));
        proc.ExecProc(db);
        uow.commit();
    } catch (const DbError&) {
        // By now unwinding has already destroyed uow. The bare throw passes the same DbError on to
        // the caller.
        RollbackQuietly(db);
        throw;
    }
}

std::optional<AppointmentEditRow> ReadAppointmentCardPatient(DbSession& db, const QString& patientId)
{
    auto rows = appointmentEditRows(
        db,
        QStringLiteral("select BRXB00,BRCSRQ,BRJTDZ,SF_YS_BRNL00(trim(BRCSRQ)) BRNL,BRXM00,BRDH00,BRID00,KYJE00 "
                       "from vw_ys_brxxb0 where BRID00=?"),
        {NumberOrNull(patientId)});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

// The card number is bound twice: "0" makes the first test true and lets every card through, while
// any other number leaves only the equal ICKH00. The account type is tested in the join, not in
// the where clause, so a patient without such an account still appears, with no freeze flag.
std::vector<AppointmentEditRow> FindAppointmentCardHolders(DbSession& db, const QString& face, const QString& name,
                                                           const QString& cardNo)
{
    return appointmentEditRows(
        db,
        QStringLiteral("select c.ICKH00,b.BRXB00,b.BRCSRQ,b.BRJTDZ,SF_YS_BRNL00(trim(b.BRCSRQ)) BRNL,b.BRXM00,"
                       "b.BRDH00,b.BRID00,c.ZT0000,z.SFDJ00 from BM_BRXXB0 b "
                       "join IC_YHXX00 c on c.BRID00=b.BRID00 "
                       "left join SF_BRZHXX z on z.BRID00=b.BRID00 and z.JFLBID=1 "
                       "where (c.KMH000=? or coalesce(trim(c.KMH000),'')='') and c.ZT0000='1' and b.BRXM00=? "
                       "and (?='0' or c.ICKH00=?) order by c.ICKH00"),
        {face, name, cardNo, cardNo});
}

// Gives one row per card, so a patient with two matching cards appears twice. ICKH00 only orders
// the rows and is not returned.
std::vector<AppointmentEditRow> FindAppointmentCardsByFace(DbSession& db, const QString& face, const QString& name)
{
    return appointmentEditRows(
        db,
        QStringLiteral("select b.BRXB00,b.BRCSRQ,b.BRJTDZ,SF_YS_BRNL00(trim(b.BRCSRQ)) BRNL,b.BRXM00,b.BRDH00,"
                       "b.BRID00,c.ZT0000,b.KYJE00 from vw_ys_brxxb0 b join IC_YHXX00 c on c.BRID00=b.BRID00 "
                       "where (c.KMH000=? or coalesce(trim(c.KMH000),'')='') and b.BRXM00=? and c.ZT0000='1' "
                       "order by c.ICKH00"),
        {face, name});
}

// An id that matches no patient changes nothing and still commits, without telling the caller.
void UpdatePatientPhone(DbSession& db, qint64 patient, const QString& phone)
{
    UnitOfWork uow(db);
    db.exec({QStringLiteral("Update BM_BRXXB0 SET BRDH00=? where BRID00=?"), {phone, patient}});
    uow.commit();
}

// Both the patient and the fee item must have a row; if either is missing, the join is empty and
// the answer is false. Null amounts count as 0.
bool AppointmentBalanceCovers(DbSession& db, qint64 patient, qint64 feeItem)
{
    auto q = db.exec({QStringLiteral("select coalesce(a.zfje00,0) sfje00,coalesce(b.kyje00,0) kyje00 "
                                     "from vw_sf_yysfxm a,vw_ys_brxxb0 b where b.brid00=? and a.sfxmid=?"),
                      {patient, feeItem}});
    if (!q.next())
        return false;
    // Column 1 is the balance and column 0 the fee. Equality passes: 20.00 covers a fee of 20.00,
    // 19.50 does not.
    return !(q.money(1) < q.money(0));
}
