#include "registration/QueueLists.h"

#include "db/DbSession.h"
#include "db/SqlIdentifier.h"
#include "db/SqlRoutines.h"

#include <QStringList>
#include <algorithm>

namespace {

QString queueField(const DbResult& q, const char* name)
{
    return q.text(QString::fromLatin1(name)).trimmed();
}

QueueEntry queueEntryOf(const DbResult& q)
{
    QueueEntry e;
    e.ID0000 = DbId::fromDb(q.value(QStringLiteral("ID0000")));
    e.GHH000 = queueField(q, "GHH000");
    e.BRID00 = queueField(q, "BRID00");
    e.HZXHMC = queueField(q, "HZXHMC");
    e.XM0000 = queueField(q, "XM0000");
    e.XB0000 = queueField(q, "XB0000");
    e.NL0000 = queueField(q, "NL0000");
    e.JHJZSJ = queueField(q, "JHJZSJ");
    e.HZSJ00 = queueField(q, "HZSJ00");
    e.GHSJ00 = queueField(q, "GHSJ00");
    e.DJSJ00 = queueField(q, "DJSJ00");
    e.SFCZ00 = queueField(q, "SFCZ00");
    e.HZZT00 = queueField(q, "HZZT00");
    e.BJBZ00 = queueField(q, "BJBZ00");
    e.YSPBID = queueField(q, "YSPBID");
    e.PBLX00 = queueField(q, "PBLX00");
    e.PBFZMC = queueField(q, "PBFZMC");
    e.JZYS00 = q.value(QStringLiteral("JZYS00")).toInt();
    const int version = q.indexOf(QStringLiteral("BBH000"));
    if (version >= 0)
        e.BBH000 = q.value(version).toLongLong();
    return e;
}

std::vector<QueueEntry> queueEntries(DbSession& db, const QString& sql, const QVariantList& values)
{
    std::vector<QueueEntry> rows;
    auto q = db.exec({sql, values});
    rows.reserve(static_cast<size_t>(q.size()));
    while (q.next())
        rows.push_back(queueEntryOf(q));
    return rows;
}

// The department queue's order; the viewing-only doctors see the schedule groups from
// the last.
QString queueDepartmentOrder(bool groupsDescending, const SqlIdentifier& last)
{
    return QStringLiteral(" order by KSPBFZ") + (groupsDescending ? QStringLiteral(" DESC") : QString()) +
           QStringLiteral(",jzys00 desc,PBLX00,") + last + QStringLiteral(",ID0000");
}

}  // namespace

namespace {

// The waiting list's condition (after "where", bound: department, doctor) and its order.
QString waitingCondition(QueueWindowKind kind)
{
    return kind == QueueWindowKind::Personal ? QStringLiteral("jzks00=? and jzys00=? and PBLX00='0' and dlxh00>=0")
                                             : QStringLiteral("jzks00=? and jzys00=? and dlxh00>0");
}

QString waitingOrder(QueueWindowKind kind, bool groupsDescending)
{
    return kind == QueueWindowKind::Personal
               ? QStringLiteral(" order by CASE WHEN HZZT00='4' THEN -1 ELSE 0 END,YYSJC0,dlxh00,ID0000")
               : queueDepartmentOrder(groupsDescending, "dlxh00");
}

}  // namespace

std::vector<QueueEntry> LoadWaitingEntries(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                           bool groupsDescending)
{
    return queueEntries(db,
                        QStringLiteral("select * from vw_ys_hzbr00 where ") + waitingCondition(kind) +
                            waitingOrder(kind, groupsDescending),
                        {department, doctor});
}

std::vector<QueueKey> LoadWaitingKeys(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                      bool groupsDescending)
{
    std::vector<QueueKey> keys;
    auto q = db.exec({QStringLiteral("select ID0000, BBH000 from vw_ys_hzbr00 where ") + waitingCondition(kind) +
                         waitingOrder(kind, groupsDescending),
                     {department, doctor}});
    keys.reserve(static_cast<size_t>(std::max(q.size(), 0)));
    while (q.next())
        keys.push_back({DbId::fromDb(q.value(0)), q.value(1).toLongLong()});
    return keys;
}

std::vector<QueueEntry> LoadWaitingEntriesOf(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                             const std::vector<DbId>& ids)
{
    QStringList numbers;
    numbers.reserve(static_cast<qsizetype>(ids.size()));
    for (const DbId& id : ids)
        numbers << id.toString();
    return queueEntries(db,
                        QStringLiteral("select * from vw_ys_hzbr00 where ") + waitingCondition(kind) +
                            QStringLiteral(" and ID0000 = any(?::numeric[])"),
                        {department, doctor, QVariant(numbers)});
}

std::vector<QueueEntry> LoadSeenEntries(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                        const QString& state, bool groupsDescending)
{
    if (kind == QueueWindowKind::Personal)
        return queueEntries(db,
                       QStringLiteral("select * from vw_ys_yzbr00 where jzks00=? and jzys00=? and PBLX00='0' "
                                      "and HZZT00=? order by dlxh00,ID0000"),
                       {department, doctor, state});
    return queueEntries(db,
                   QStringLiteral("select * from vw_ys_yzbr00 where jzks00=? and jzys00=?") +
                       queueDepartmentOrder(groupsDescending, "dlxh00"),
                   {department, doctor});
}

std::vector<SpecialCategory> LoadSpecialCategoryRows(DbSession& db, QueueWindowKind kind, int department, int doctor)
{
    std::vector<SpecialCategory> rows;
    auto q = db.exec({QStringLiteral("select total,a.hzlb00,hzlbmc from bm_hzlb00 a,"
                                    "(select count(*) total,hzlb00 from VW_YS_HZBR00 "
                                    "where hzlb00>1 and jzys00=? and jzks00=? and PBLX00=? group by hzlb00) b "
                                    "where a.hzlb00=b.hzlb00 order by a.hzlb00"),
                     {doctor, department,
                      kind == QueueWindowKind::Personal ? QStringLiteral("0") : QStringLiteral("1")}});
    while (q.next())
        rows.push_back({q.value(1).toInt(), q.text(2).trimmed(), q.value(0).toInt()});
    return rows;
}

std::vector<QueueEntry> LoadSpecialEntries(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                           int category, bool groupsDescending)
{
    if (kind == QueueWindowKind::Personal)
        return queueEntries(db,
                       QStringLiteral("select * from vw_ys_hzbr00 where hzlb00=? and jzys00=? and jzks00=? "
                                      "and COALESCE(dlxh00,0)=0 and PBLX00='0' order by hzxh00,ID0000"),
                       {category, doctor, department});
    return queueEntries(db,
                   QStringLiteral("select * from vw_ys_hzbr00 where hzlb00=? and jzys00=? and jzks00=? "
                                  "and COALESCE(dlxh00,0)=0") +
                       queueDepartmentOrder(groupsDescending, "hzxh00"),
                   {category, doctor, department});
}

std::vector<AppointmentLine> LoadAppointmentLines(DbSession& db, int department, int doctor)
{
    std::vector<AppointmentLine> rows;
    auto q = db.exec({QStringLiteral("select a.YYH000,a.YYJSSJ,a.YYZT00,a.BRXM00,a.BRXB00 from vw_yy_bryyxxcx a "
                                    "where a.YYRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar and a.YYKSBH=? "
                                    "and a.YYYSBH=? and a.YYZT00<>'2' order by a.GHHBID,a.YYH000"),
                     {department, doctor}});
    while (q.next())
        rows.push_back({q.text(0).trimmed(), q.text(1).trimmed(), q.text(2).trimmed(), q.text(3).trimmed(),
                        q.text(4).trimmed()});
    return rows;
}

int CountDueAppointments(DbSession& db, int department, int doctor)
{
    return db
        .scalar({QStringLiteral("select count(1) num from vw_yy_bryyxxcx a "
                               "where a.YYRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar and a.YYZT00 in ('0','1') "
                               "and a.YYKSBH=? and a.YYYSBH=? "
                               "and to_char(localtimestamp-interval '1 hour','HH24:MI:SS')::bpchar<a.YYJSSJ "
                               "and to_char(localtimestamp+interval '1 hour','HH24:MI:SS')::bpchar>=a.YYJSSJ"),
                {department, doctor}})
        .toInt();
}

QueueFind FindQueueRegistration(DbSession& db, const QString& patientId, int department, int doctor)
{
    const QVariant patient = NumberOrNull(patientId.trimmed());
    auto q = db.exec({QStringLiteral("select HZXHMC,GHH000,0 k from vw_ys_hzbr00 where BRID00=? and jzks00=? and jzys00=? "
                                    "union all "
                                    "select HZXHMC,GHH000,1 k from vw_ys_yzbr00 where BRID00=? and jzks00=? and jzys00=? "
                                    "order by k"),
                     {patient, department, doctor, patient, department, doctor}});
    if (!q.next())
        return {};
    return {q.text(1).trimmed(), q.text(0).trimmed()};
}

bool IsSessionFull(DbSession& db, int department, int doctor)
{
    auto q = db.exec({QStringLiteral("select GHLBBH,GHLBMC,GHXHS0,GHYGHS from SF_YSGHHB where GHKSBH=? and GHYSBH=? "
                                    "and GHMZSJ=to_char(localtimestamp,'YYYYMMDD')::bpchar "
                                    "and GHQSSJ<=to_char(localtimestamp,'HH24:MI:SS')::bpchar "
                                    "and GHJSSJ>=to_char(localtimestamp,'HH24:MI:SS')::bpchar order by GHQSSJ,GHHBID"),
                     {department, doctor}});
    if (!q.next())
        return false;
    const int limit = q.value(2).toInt();
    return limit > 0 && q.value(3).toInt() >= limit;
}

int CountDepartmentQueueRooms(DbSession& db, int department)
{
    return db
        .scalar({QStringLiteral("select count(*) vcount from bm_ckbm00 where bmbh00=? and PBLX00='1' and flag00='4'"),
                {department}})
        .toInt();
}

QString ValidCardNumber(DbSession& db, const QString& patientId)
{
    auto q = db.exec({QStringLiteral("select ickh00 from ic_yhxx00 where zt0000='1' and brid00=? order by ickh00"),
                     {NumberOrNull(patientId.trimmed())}});
    return q.next() ? q.text(0).trimmed() : QString();
}
