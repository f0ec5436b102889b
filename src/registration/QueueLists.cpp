#include "registration/QueueLists.h"

#include "db/DbSession.h"
#include "db/SqlIdentifier.h"
#include "db/SqlRoutines.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

namespace {

// The positions of a list's columns in a result, looked up once for all its rows (a
// list of the department has hundreds): -1 for a column the statement does not give.
struct QueueColumns {
    explicit QueueColumns(const DbResult& q)
    {
        for (size_t i = 0; i < std::size(Names); ++i)
            at[i] = q.indexOf(QString::fromLatin1(Names[i]));
    }
    enum Column {
        ID0000,
        GHH000,
        BRID00,
        HZXHMC,
        XM0000,
        XB0000,
        NL0000,
        JHJZSJ,
        HZSJ00,
        GHSJ00,
        DJSJ00,
        SFCZ00,
        HZZT00,
        BJBZ00,
        YSPBID,
        PBLX00,
        PBFZMC,
        JZYS00,
        BBH000,
        KSPBFZ,
        DLXH00,
        Count
    };
    static constexpr const char* Names[Count] = {"ID0000", "GHH000", "BRID00", "HZXHMC", "XM0000", "XB0000", "NL0000",
                                                 "JHJZSJ", "HZSJ00", "GHSJ00", "DJSJ00", "SFCZ00", "HZZT00", "BJBZ00",
                                                 "YSPBID", "PBLX00", "PBFZMC", "JZYS00", "BBH000", "KSPBFZ", "DLXH00"};
    int at[Count] = {};
};

QueueEntry queueEntryOf(const DbResult& q, const QueueColumns& c)
{
    const auto text = [&](QueueColumns::Column k) { return c.at[k] < 0 ? QString() : q.text(c.at[k]).trimmed(); };
    const auto value = [&](QueueColumns::Column k) { return c.at[k] < 0 ? QVariant() : q.value(c.at[k]); };
    QueueEntry e;
    e.ID0000 = DbId::fromDb(value(QueueColumns::ID0000));
    e.GHH000 = text(QueueColumns::GHH000);
    e.BRID00 = text(QueueColumns::BRID00);
    e.HZXHMC = text(QueueColumns::HZXHMC);
    e.XM0000 = text(QueueColumns::XM0000);
    e.XB0000 = text(QueueColumns::XB0000);
    e.NL0000 = text(QueueColumns::NL0000);
    e.JHJZSJ = text(QueueColumns::JHJZSJ);
    e.HZSJ00 = text(QueueColumns::HZSJ00);
    e.GHSJ00 = text(QueueColumns::GHSJ00);
    e.DJSJ00 = text(QueueColumns::DJSJ00);
    e.SFCZ00 = text(QueueColumns::SFCZ00);
    e.HZZT00 = text(QueueColumns::HZZT00);
    e.BJBZ00 = text(QueueColumns::BJBZ00);
    e.YSPBID = text(QueueColumns::YSPBID);
    e.PBLX00 = text(QueueColumns::PBLX00);
    e.PBFZMC = text(QueueColumns::PBFZMC);
    e.JZYS00 = value(QueueColumns::JZYS00).toInt();
    e.BBH000 = value(QueueColumns::BBH000).toLongLong();
    e.KSPBFZ = value(QueueColumns::KSPBFZ).toInt();
    e.DLXH00 = value(QueueColumns::DLXH00).toLongLong();
    return e;
}

std::vector<QueueEntry> queueEntries(DbSession& db, const SqlStatement& statement)
{
    std::vector<QueueEntry> rows;
    auto q = db.exec(statement);
    rows.reserve(static_cast<size_t>(std::max(q.size(), 0)));
    const QueueColumns columns(q);
    while (q.next())
        rows.push_back(queueEntryOf(q, columns));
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

// The waiting list's condition on the queue row h of the department (after "where",
// bound: department) and its order.
QString waitingKind(QueueWindowKind kind, const char* h)
{
    const QString p = QString::fromLatin1(h);
    return kind == QueueWindowKind::Personal ? p + QStringLiteral(".PBLX00='0' and ") + p + QStringLiteral(".dlxh00>=0")
                                             : p + QStringLiteral(".dlxh00>0");
}

QString waitingOrder(QueueWindowKind kind, bool groupsDescending)
{
    return kind == QueueWindowKind::Personal
               ? QStringLiteral(" order by CASE WHEN HZZT00='4' THEN -1 ELSE 0 END,YYSJC0,dlxh00,ID0000")
               : queueDepartmentOrder(groupsDescending, "dlxh00");
}

// The doctor's entries of VW_YS_HZBRKS x (or of the queue rows x), as VW_YS_HZBR00 lists
// them for him: those he holds, and the department's free ones when he may work in the
// department, which is asked once for the statement (bound: doctor, department, doctor).
QString doctorsEntries(const char* x)
{
    return QStringLiteral(
               "((x.JZYS00=? and not (x.PBLX00='1' and x.JZYS00=0)) or (x.PBLX00='1' and x.JZYS00=0 and exists "
               "(select 1 from XT_YHBM00 d where d.XTDM00='8' and d.BMBH00=? and d.YGBH00=?)))")
        .replace(QStringLiteral("x."), QString::fromLatin1(x) + u'.');
}

// The columns the lists keep, JZYS00 as VW_YS_HZBR00 gives it to the doctor (bound first:
// doctor).
const char* const WaitingColumns =
    "x.ID0000,x.GHH000,x.BRID00,x.HZXHMC,x.XM0000,x.XB0000,x.NL0000,x.JHJZSJ,x.HZSJ00,x.GHSJ00,x.DJSJ00,"
    "x.SFCZ00,x.HZZT00,x.BJBZ00,x.YSPBID,x.PBLX00,x.PBFZMC,x.KSPBFZ,x.DLXH00,x.BBH000,"
    "CASE WHEN x.PBLX00='1' AND x.JZYS00=0 THEN ?::numeric ELSE x.JZYS00 END AS JZYS00";

// Where the statement stands: its snapshot's running transactions and xmax, the day, and
// this connection's own transaction when it has written.
const char* const ReadMark =
    "(select pg_snapshot_xmax(t.s)::text::bigint QXMAX,"
    " array_to_string(array(select pg_snapshot_xip(t.s)::text),',') QXIP,"
    " to_char(localtimestamp,'YYYYMMDD') QRQ, pg_current_xact_id_if_assigned()::text::bigint QXID"
    " from (select pg_current_snapshot() s) t) s";

QueueReadMark readMarkOf(const DbResult& q)
{
    QueueReadMark m;
    m.XMAX = q.value(QStringLiteral("QXMAX")).toLongLong();
    const QString xip = q.text(QStringLiteral("QXIP"));
    if (!xip.isEmpty())
        m.XIP = xip.split(u',');
    m.day = q.text(QStringLiteral("QRQ"));
    m.ownXid = q.value(QStringLiteral("QXID")).toLongLong();
    return m;
}

}  // namespace

std::vector<QueueEntry> LoadWaitingEntries(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                           bool groupsDescending, QueueReadMark* mark)
{
    std::vector<QueueEntry> rows;
    // The mark comes in the row of every entry, and alone in one row when none waits.
    auto q = db.exec({QStringLiteral("select ") + QLatin1String(WaitingColumns) + QStringLiteral(",s.* from ") +
                          QLatin1String(ReadMark) + QStringLiteral(" left join VW_YS_HZBRKS x on x.jzks00=? and ") +
                          waitingKind(kind, "x") + QStringLiteral(" and ") + doctorsEntries("x") +
                          waitingOrder(kind, groupsDescending),
                      {doctor, department, doctor, department, doctor}});
    rows.reserve(static_cast<size_t>(std::max(q.size(), 0)));
    const QueueColumns columns(q);
    while (q.next()) {
        if (mark && rows.empty())
            *mark = readMarkOf(q);
        if (!q.value(0).isNull())
            rows.push_back(queueEntryOf(q, columns));
    }
    return rows;
}

QueueChanges LoadWaitingChanges(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                const QueueReadMark& since)
{
    // The rows of the writers the last read could not see, each kind of them asked apart
    // so that both conditions are the marker index's: the transactions from its xmax on,
    // and those running then, one by one, whatever the planner guesses of their number
    // (bound: doctor, department, marker). Of those running then, only the ones that have
    // ended since are asked for: what one still running wrote is not seen by this read
    // either, and the mark this read returns names it again: with many workstations, each
    // one asked for costs a walk down the marker index.
    // The department, the marker and the running ones are handed to the planner as values
    // it does not see (each its own sub-select): its estimate of a plan for these values is
    // then the one for any values, and a connection that runs the read by its name keeps
    // one plan. Shown the values, it reckoned with the number of writers running at that
    // read, and on some connections kept planning the read anew at every run.
    const auto queueRows = [kind](const char* marker) {
        return QStringLiteral("select h.ID0000,h.BBH000,COALESCE(h.HZZT00 in ('0','1','2','4') and ") +
               waitingKind(kind, "h") +
               QStringLiteral(
                   " and (h.JZYS00=? or (h.PBLX00='1' and h.JZYS00=0)),false) LB from SF_HZBR00 h "
                   "where h.JZKS00=(select ?::numeric) and h.HZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar "
                   "and h.BBH000") +
               QLatin1String(marker);
    };
    // The entries that left the department's day (rare: a registration cancelled, an entry
    // moved; a day's few are walked) by the same writers (bound: department, marker, the
    // running ones).
    const QString leftRows =
        QStringLiteral("select d.ID0000,d.BBH000,null::boolean from YS_HZBRSC d "
                       "where d.JZKS00=(select ?::numeric) and d.HZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar "
                       "and (d.BBH000>=(select ?::bigint) or d.BBH000 = any ((select ?::bigint[])::bigint[]))");
    // Each of those rows that may be in the list (Listed, or Left: it may have come back)
    // is read through the view by its key, in the same statement: the list needs one round
    // trip, and the rows are those of the changes' snapshot. The list's conditions on the
    // department and the day are applied to the row found (offset 0): given to the planner
    // with the key, they made it combine the key with the department's index of the day,
    // whose every entry it then read (bound: department, doctor, department, doctor).
    const QString entries = QStringLiteral(" left join lateral (select * from VW_YS_HZBRKS where ID0000=c.ID0000 and "
                                           "c.LB is not false offset 0) x on x.jzks00=? and ") +
                            waitingKind(kind, "x") + QStringLiteral(" and ") + doctorsEntries("x");
    const QVariant xip(since.XIP);
    QueueChanges changes;
    // Every value unseen by the planner: one plan serves every run, made once.
    auto q =
        db.exec(SqlStatement(QStringLiteral("select s.*,c.ID0000 CID,c.BBH000 CBBH,c.LB,") +
                                 QLatin1String(WaitingColumns) + QStringLiteral(" from ") + QLatin1String(ReadMark) +
                                 QStringLiteral(" left join (") + queueRows(">=(select ?::bigint)") +
                                 QStringLiteral(" union all select r.* from (select v from unnest((select "
                                                "?::bigint[])) v where pg_visible_in_snapshot(v::text::xid8, "
                                                "pg_current_snapshot())) x(v) cross join lateral (") +
                                 queueRows("=x.v offset 0") + QStringLiteral(") r union all ") + leftRows +
                                 QStringLiteral(") c on true") + entries,
                             {doctor, doctor, department, since.XMAX, xip, doctor, department, department, since.XMAX,
                              xip, department, doctor, department, doctor})
                    .plannedForAnyValues());
    const int idColumn = q.indexOf(QStringLiteral("CID"));
    const int markerColumn = q.indexOf(QStringLiteral("CBBH"));
    const int listedColumn = q.indexOf(QStringLiteral("LB"));
    const QueueColumns columns(q);
    const int entryColumn = columns.at[QueueColumns::ID0000];
    changes.rows.reserve(static_cast<size_t>(std::max(q.size(), 0)));
    while (q.next()) {
        if (changes.rows.empty() && !changes.mark.valid())
            changes.mark = readMarkOf(q);
        if (q.isNull(idColumn))
            continue;
        const QVariant listed = q.value(listedColumn);
        changes.rows.push_back({DbId::fromDb(q.value(idColumn)), q.value(markerColumn).toLongLong(),
                                listed.isNull()   ? QueueChange::Left
                                : listed.toBool() ? QueueChange::Listed
                                                  : QueueChange::NotListed});
        if (!q.isNull(entryColumn))
            changes.entries.push_back(queueEntryOf(q, columns));
    }
    return changes;
}

bool WaitingEntryBefore(const QueueEntry& a, const QueueEntry& b, QueueWindowKind kind, bool groupsDescending)
{
    // waitingOrder's keys, each compared as the server compares it, read in place.
    if (kind == QueueWindowKind::Personal) {
        // Called first, passed last, then by place.
        const auto rank = [](const QueueEntry& e) {
            return e.HZZT00 == QLatin1String("4") ? -1 : e.HZZT00 == QLatin1String("2") ? 1 : 0;
        };
        const int ra = rank(a), rb = rank(b);
        if (ra != rb)
            return ra < rb;
        if (a.DLXH00 != b.DLXH00)
            return a.DLXH00 < b.DLXH00;
        return a.ID0000.value() < b.ID0000.value();
    }
    if (a.KSPBFZ != b.KSPBFZ)
        return groupsDescending ? a.KSPBFZ > b.KSPBFZ : a.KSPBFZ < b.KSPBFZ;
    if (a.JZYS00 != b.JZYS00)
        return a.JZYS00 > b.JZYS00;
    if (a.PBLX00 != b.PBLX00)
        return a.PBLX00 < b.PBLX00;
    if (a.DLXH00 != b.DLXH00)
        return a.DLXH00 < b.DLXH00;
    return a.ID0000.value() < b.ID0000.value();
}

std::vector<QueueEntry> LoadSeenEntries(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                        const QString& state, bool groupsDescending)
{
    if (kind == QueueWindowKind::Personal)
        return queueEntries(db, {QStringLiteral("select * from vw_ys_yzbr00 where jzks00=? and jzys00=? and PBLX00='0' "
                                                "and HZZT00=? order by dlxh00,ID0000"),
                                 {department, doctor, state}});
    return queueEntries(db, {QStringLiteral("select * from vw_ys_yzbr00 where jzks00=? and jzys00=?") +
                                 queueDepartmentOrder(groupsDescending, "dlxh00"),
                             {department, doctor}});
}

std::vector<SpecialCategory> LoadSpecialCategoryRows(DbSession& db, QueueWindowKind kind, int department, int doctor)
{
    std::vector<SpecialCategory> rows;
    auto q =
        db.exec({QStringLiteral("select total,a.hzlb00,hzlbmc from bm_hzlb00 a,"
                                "(select count(*) total,hzlb00 from VW_YS_HZBR00 "
                                "where hzlb00>1 and jzys00=? and jzks00=? and PBLX00=? group by hzlb00) b "
                                "where a.hzlb00=b.hzlb00 order by a.hzlb00"),
                 {doctor, department, kind == QueueWindowKind::Personal ? QStringLiteral("0") : QStringLiteral("1")}});
    while (q.next())
        rows.push_back({q.value(1).toInt(), q.text(2).trimmed(), q.value(0).toInt()});
    return rows;
}

std::vector<QueueEntry> LoadSpecialEntries(DbSession& db, QueueWindowKind kind, int department, int doctor,
                                           int category, bool groupsDescending)
{
    if (kind == QueueWindowKind::Personal)
        return queueEntries(db, {QStringLiteral("select * from vw_ys_hzbr00 where hzlb00=? and jzys00=? and jzks00=? "
                                                "and COALESCE(dlxh00,0)=0 and PBLX00='0' order by hzxh00,ID0000"),
                                 {category, doctor, department}});
    return queueEntries(db, {QStringLiteral("select * from vw_ys_hzbr00 where hzlb00=? and jzys00=? and jzks00=? "
                                            "and COALESCE(dlxh00,0)=0") +
                                 queueDepartmentOrder(groupsDescending, "hzxh00"),
                             {category, doctor, department}});
}

std::vector<AppointmentLine> LoadAppointmentLines(DbSession& db, int department, int doctor)
{
    std::vector<AppointmentLine> rows;
    auto q = db.exec({QStringLiteral("select a.YYH000,a.YYJSSJ,a.YYZT00,a.BRXM00,a.BRXB00 from vw_yy_bryyxxcx a "
                                     "where a.YYRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar and a.YYKSBH=? "
                                     "and a.YYYSBH=? and a.YYZT00<>'2' order by a.GHHBID,a.YYH000"),
                      {department, doctor}});
    while (q.next())
        rows.push_back(
            {q.text(0).trimmed(), q.text(1).trimmed(), q.text(2).trimmed(), q.text(3).trimmed(), q.text(4).trimmed()});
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
    auto q =
        db.exec({QStringLiteral("select HZXHMC,GHH000,0 k from vw_ys_hzbr00 where BRID00=? and jzks00=? and jzys00=? "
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
