#include "registration/TransferRules.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

#include <optional>

namespace {

std::vector<std::pair<QString, QVariant>> transferList(DbSession& db, const QString& sql)
{
    std::vector<std::pair<QString, QVariant>> out;
    DbResult rows = db.exec(sql);
    while (rows.next())
        out.emplace_back(rows.text(0).trimmed(), rows.value(1));
    return out;
}

// The next free number of the schedule, read while its numbers are held: another
// workstation taking one meanwhile waits, and no number is given twice. Runs inside the
// caller's unit of work, which keeps the lock until the number is written; empty when the
// schedule's numbers are all taken.
std::optional<qint64> lockedFreeSlot(DbSession& db, const QVariant& schedule)
{
    db.exec({QStringLiteral("select 1 from YS_HBHZXH where GHHBID=? for update"), {schedule}});
    const qint64 taken = db.scalar({QStringLiteral("select COALESCE(max(HZXH00),0) from YS_HBHZXH where GHHBID=? "
                                                   "and BRID00 is not null and YYBZ00='1'"),
                                    {schedule}})
                             .toLongLong();
    const qint64 last = db.scalar({QStringLiteral("select COALESCE(max(HZXH00),0) from YS_HBHZXH where GHHBID=? "
                                                  "and YYBZ00='1'"),
                                   {schedule}})
                            .toLongLong();
    if (taken != 0 && last != 0 && taken >= last)
        return std::nullopt;
    const qint64 slot = db.scalar({QStringLiteral("select COALESCE(min(HZXH00),0) from YS_HBHZXH where GHHBID=? "
                                                  "and YYBZ00='1' and HZXH00 between ? and ?"),
                                   {schedule, taken + 1, last}})
                            .toLongLong();
    return slot == 0 ? 1 : slot;
}

}  // namespace

bool IsEmergencyCategory(const QString& category)
{
    return category.trimmed() == QStringLiteral("急诊");
}

TransferOutcome TransferRegistration(DbSession& db, const RegistrationParams& params,
                                     const TransferredRegistration& reg, const TransferTarget& target,
                                     bool departmentLocked)
{
    TransferOutcome out;
    const SessionContext& login = Login();
    out.ownedByDesk = db.scalar({QStringLiteral("select count(*) from YS_BRBQB0 where GHH000=? and JZYSXM<>?"),
                                 {PadKey(reg.GHH000.trimmed(), 12), login.CurEmpName}})
                          .toInt() == 0;

    const qint64 dept = target.dept != 0 ? target.dept : login.CurDeptNo;
    const QString deptName = target.dept != 0 ? target.deptName : login.CurDeptName;
    const qint64 doctor = target.doctor != 0 ? target.doctor : login.CurEmpNo;
    const QString doctorName = target.doctor != 0 ? target.doctorName : login.CurEmpName;
    const bool emergency = IsEmergencyCategory(reg.GHLBMC);
    const bool ownDoctor = doctor == login.CurEmpNo;
    const bool ownDept = dept == login.CurDeptNo;

    if (params.YS_JZZGHSFZYXZYS && emergency) {
        const bool holds =
            db.scalar({QStringLiteral("select count(*) from BM_BMBM00 where FLAG00='1' and BMXZ00='1' "
                                      "and BMBH00 in (select BMBH00 from VW_XT_YHBMQX where XTDM00='8' and YGBH00=?) "
                                      "and BMBH00=?"),
                       {doctor, dept}})
                .toInt() > 0;
        if (!holds) {
            out.refusal = QStringLiteral("该医生没有该部门权限!");
            out.focusDoctor = departmentLocked;
            return out;
        }
        if (ownDoctor && !ownDept) {
            out.refusal = QStringLiteral("医生登陆科室与转挂号科室不一致,请重新登陆后再转挂号!");
            return out;
        }
    }
    out.keepsDoctor = ownDoctor && (ownDept || emergency);

    // Where registrations follow the schedule, the target doctor must have a schedule row
    // of today covering the present time, not stopped, with quota left unless it allows
    // registrations beyond it.
    QVariant schedule;
    if (params.YS_HSZYGH) {
        schedule = db.scalar({QStringLiteral("select GHHBID from SF_YSGHHB where GHYSBH=? "
                                             "and GHMZSJ=to_char(localtimestamp,'YYYYMMDD')::bpchar "
                                             "and GHQSSJ<=to_char(localtimestamp,'HH24:MI:SS')::bpchar "
                                             "and GHJSSJ>=to_char(localtimestamp,'HH24:MI:SS')::bpchar and TZBZ00='0' "
                                             "and (((GHXHS0-YYXHS0)>(GHYGHS-GHYYHS) and SFZJGH='0') or SFZJGH='1') "
                                             "order by GHHBID limit 1"),
                              {doctor}});
        if (!schedule.isValid() || schedule.isNull()) {
            out.keepsDoctor = false;
            out.refusal = QStringLiteral("该医生这个时间不就诊!");
            out.focusDoctor = true;
            return out;
        }
    }
    const bool scheduled = schedule.isValid() && !schedule.isNull();
    const bool noSlotInQueue = params.YS_BQYHSYGHZGHSFJRDL;
    const bool numbered = scheduled && (params.YS_HSGHXZHZXH || noSlotInQueue);

    UnitOfWork work(db);
    qint64 slot = 0;
    if (numbered) {
        const std::optional<qint64> free = lockedFreeSlot(db, schedule);
        if (!free) {
            out.keepsDoctor = false;
            out.refusal = QStringLiteral("该医生排班序号已满！!");
            return out;  // the unit rolls back as it leaves, before the refusal is shown
        }
        slot = *free;
    }
    // A department without a chosen doctor puts the registration into the department's
    // pool (doctor 0); the queue entry still names a doctor.
    const bool pool = target.dept != 0 && target.doctor == 0;
    db.exec({QStringLiteral("update SF_BRXXB0 set SFZGH0='1', JZKS00=?, GHKS00=?, JZYS00=?, JZYSXM=? where GHID00=?"),
             {dept, dept, pool ? qint64(0) : doctor, pool ? QString() : doctorName, NumberOrNull(reg.GHID00)}});
    // The queue entry takes the number given; without one it keeps its own.
    if (noSlotInQueue || !numbered)
        db.exec({QStringLiteral("update SF_HZBR00 set HZZT00='0', JZKS00=?, JZKSMC=?, GHYS00=?, GHYSXM=? "
                                "where GHH000=(select GHH000 from SF_BRXXB0 where GHID00=?) and HZZT00<>'3'"),
                 {dept, deptName, doctor, doctorName, NumberOrNull(reg.GHID00)}});
    else
        db.exec({QStringLiteral("update SF_HZBR00 set HZZT00='0', JZKS00=?, JZKSMC=?, GHYS00=?, GHYSXM=?, HZXH00=? "
                                "where GHH000=(select GHH000 from SF_BRXXB0 where GHID00=?) and HZZT00<>'3'"),
                 {dept, deptName, doctor, doctorName, slot, NumberOrNull(reg.GHID00)}});
    if (scheduled && params.YS_HSGHXZHZXH)
        db.exec({QStringLiteral("update YS_HBHZXH set BRID00=?, BRXM00=? where GHHBID=? and HZXH00=?"),
                 {NumberOrNull(reg.BRID00), reg.BRXM00, schedule, slot}});
    work.commit();
    out.done = true;
    return out;
}

void EnsurePreRegistrationCategory(DbSession& db, const RegistrationParams& params)
{
    if (!params.YS_HSZYGH || db.exec(QStringLiteral("select 1 from BM_GHLBB0 where LBBH00=-99999")).next())
        return;
    try {
        UnitOfWork work(db);
        // Two workstations opening at once on a database without it: the later waits for the
        // first one's row and leaves it, never failing on the category's key.
        db.exec(QStringLiteral("insert into BM_GHLBB0 (LBBH00,LBMC00,SFYX00,PY0000,WB0000,GHQXBZ,GHDJ00) "
                               "values (-99999,'预挂号','Y','ygh','crk','0',-1) on conflict (LBBH00) do nothing"));
        work.commit();
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("插入预挂号失败,门诊护士不能挂号: ") + DBErrorMessage(e.text()));
    }
}

std::vector<std::pair<QString, QVariant>> TransferDepartments(DbSession& db)
{
    return transferList(db, QStringLiteral("select BMMC00, BMBH00 from VW_YS_MZLCKS order by BH0000, BMBH00"));
}

std::vector<std::pair<QString, QVariant>> TransferDoctors(DbSession& db)
{
    return transferList(db, QStringLiteral("select ZWXM00, YGBH00 from VW_YS_MZCFYS order by XKH000, YGBH00"));
}
