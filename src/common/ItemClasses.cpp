#include "common/ItemClasses.h"

#include "common/WsParams.h"
#include "db/DbResult.h"
#include "db/DbSession.h"

QList<TZLXMInfo> ItemClassNodes(DbSession& db)
{
    QList<TZLXMInfo> nodes;
    if (!WsParams.YS_JCSSZLLRFL || !WsParams.YH_YS_JCZLFL)
        nodes << TZLXMInfo{};
    // A first-level class once, in the order of its first class code, each followed by
    // its second-level classes in the order of theirs: one statement, one round trip
    // (the window that shows the classes opens with the login).
    DbResult q = db.exec(QStringLiteral(
        "select f.YJBH00, f.YJBHMC, s.EJBH00, s.EJBHMC, f.N from "
        "(select YJBH00, min(YJBHMC) YJBHMC, row_number() over (order by min(BZ0000), YJBH00) N "
        "from VW_YS_ZLXMSTRUCTURE where SFXS00='Y' group by YJBH00) f "
        "left join (select YJBH00, EJBH00, min(EJBHMC) EJBHMC, min(BZ0000) BZ0000 from VW_YS_ZLXMSTRUCTURE "
        "where SFXS00='Y' and EJBH00 is not null group by YJBH00, EJBH00) s on s.YJBH00 = f.YJBH00 "
        "order by f.N, s.BZ0000, s.EJBH00"));
    qint64 top = -1;
    TZLXMInfo first;
    while (q.next()) {
        if (q.value(4).toLongLong() != top) {
            top = q.value(4).toLongLong();
            first = TZLXMInfo{q.text(0).trimmed(), q.text(1).trimmed(), {}, {}};
            nodes << first;
        }
        if (!q.value(2).isNull())
            nodes << TZLXMInfo{first.YJBH00, first.YJBHMC, q.text(2).trimmed(), q.text(3).trimmed()};
    }
    return nodes;
}
