#include "common/ItemClasses.h"

#include "common/WsParams.h"
#include "db/DbResult.h"
#include "db/DbSession.h"

QList<TZLXMInfo> ItemClassNodes(DbSession& db)
{
    QList<TZLXMInfo> nodes;
    if (!WsParams.YS_JCSSZLLRFL || !WsParams.YH_YS_JCZLFL)
        nodes << TZLXMInfo{};
    // A first-level class once, in the order of its first class code.
    DbResult first = db.exec(QStringLiteral("select YJBH00,min(YJBHMC) YJBHMC,min(BZ0000) BZ0000 from "
                                            "VW_YS_ZLXMSTRUCTURE where SFXS00='Y' group by YJBH00 order by 3"));
    while (first.next()) {
        const TZLXMInfo top{first.text(0).trimmed(), first.text(1).trimmed(), {}, {}};
        nodes << top;
        DbResult second = db.exec({QStringLiteral("select EJBH00,min(EJBHMC) EJBHMC,min(BZ0000) BZ0000 from "
                                                  "VW_YS_ZLXMSTRUCTURE where SFXS00='Y' and YJBH00=? and EJBH00 is "
                                                  "not null group by EJBH00 order by 3"),
                                   {top.YJBH00}});
        while (second.next())
            nodes << TZLXMInfo{top.YJBH00, top.YJBHMC, second.text(0).trimmed(), second.text(1).trimmed()};
    }
    return nodes;
}
