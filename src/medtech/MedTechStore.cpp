/*
 * Lookups behind the executing departments' windows, each a single select on the caller's session
 * with its values bound as parameters. Nothing here writes, commits or keeps state between calls,
 * so the functions can be called in whatever order a window needs. Some hand back the raw result
 * for the caller to step through, others copy the rows into lists or reduce them to a yes or no.
 */
#include "medtech/MedTechStore.h"

std::vector<std::pair<QString, QString>> ReadWards(DbSession& db)
{
    std::vector<std::pair<QString, QString>> wards;
    DbResult q =
        db.exec(QStringLiteral("select bmbh00,bmmc00 from bm_bmbm00  where bmxz00='9' and flag00='1' order by bmbh00"));
    // Each pair holds the name first and the trimmed number second, though the statement selects
    // and sorts by number.
    while (q.next())
        wards.emplace_back(q.text("BMMC00"), q.text("BMBH00").trimmed());
    return wards;
}

bool RelatedItemsKept(DbSession& db)
{
    // Counts the whole table: a single row is enough for true.
    return db.scalar(QStringLiteral("select count(*) from XT_ZLDCZL")).toInt() > 0;
}

DbResult ReadWriteOffDetails(DbSession& db, const QString& number)
{
    return db.exec(
        {QStringLiteral(
             "Select yjdjh0,zlxmid,xmmc00,jgdw00,ckz000,bz0000,id0000,sl0000\nfrom yj_ywmx00\nwhere yjdjh0=?"),
         {number}});
}

DbResult ReadExecutedRequests(DbSession& db, const QStringList& numbers)
{
    // The list is bound as one array, so a number given twice still yields its row once and an
    // empty list yields none. The order keeps rows with equal zyhghh and mzzybz together.
    return db.exec({QStringLiteral("select * from yj_yw0000 where yjdjh0 = any(?) order by zyhghh,mzzybz"), {numbers}});
}

bool EnteredByOtherDepartment(DbSession& db, const QString& number)
{
    // Only "N" counts, blanks around it ignored; an empty mark gives false.
    return db.scalar({QStringLiteral("select yjlrbz from yj_yw0000 where yjdjh0=?"), {number}}).toString().trimmed() ==
           QLatin1String("N");
}

bool GroupHasUnpricedBeyond(DbSession& db, qint64 group)
{
    // States 0, 1 and 3 in a group count one row, hence true; a null state is not counted.
    return db.scalar(
                 {QStringLiteral("Select count(*) from yj_yw0000 where yjfzh0=? and xmzt00 not in('0','1')"), {group}})
               .toInt() > 0;
}

EditableRequest ReadEditableRequest(DbSession& db, const QString& number)
{
    EditableRequest r;
    r.Row =
        db.exec({QStringLiteral("Select brid00,zyghid,yjdjh0,yjfzh0,zyhghh,brxm00,yexm00,zlxmjc,xb0000,csrq00,kdysxm,"
                                "kdksmc,zlxmid,zdid00,jzbz00,bwmc00,bz0000,zdmc00,mzzybz,kdksbh,kdys00,sl0000,kdbq00\n"
                                "from vw_yj_yw0000_wzx\nwhere xmzt00 in ('0','5','1') and yjdjh0=?"),
                 {number}});
    // This already steps onto the row, so the caller reads Row directly; another next() would move
    // past it. Found is false once the state is no longer 0, 1 or 5.
    r.Found = r.Row.next();
    return r;
}

QString ReadItemCode(DbSession& db, const QString& itemId)
{
    return db.scalar({QStringLiteral("select zlxmbh from bm_zlzd00 where zlxmid=?"), {itemId}}).toString().trimmed();
}

QStringList ReadBabiesOfStay(DbSession& db, const QString& stay)
{
    QStringList babies;
    DbResult b = db.exec({QStringLiteral("select yexm00 from bq_jsxx00 where zyid00=?"), {stay}});
    while (b.next())
        babies << b.text("yexm00").trimmed();
    return babies;
}

std::vector<std::pair<QString, QString>> ReadWardsOfStay(DbSession& db, const QString& stay)
{
    std::vector<std::pair<QString, QString>> wards;
    // Several rows of a stay in one ward collapse into one entry, and the join drops a ward number
    // that bm_bmbm00 lacks.
    DbResult w = db.exec({QStringLiteral("select distinct bqh000,bmmc00 from bq_brldxx q,bm_bmbm00 m "
                                         "where zyid00=? and q.bqh000=m.bmbh00 order by bqh000"),
                          {stay}});
    while (w.next())
        wards.emplace_back(w.text("bmmc00"), w.text("bqh000").trimmed());
    return wards;
}

std::vector<EditDetailItem> ReadDetailItems(DbSession& db, const QString& itemId)
{
    std::vector<EditDetailItem> items;
    // The aliases give the view's columns the names read below.
    DbResult d = db.exec({QStringLiteral("select zlxmjc,zxmid0 zlxmid,zxmbh0 zlxmbh,gdxmbz from VW_YS_YWMXXM "
                                         "where SJXMID=? order by zxmbh0"),
                          {itemId}});
    while (d.next())
        items.push_back({d.text("zlxmjc").trimmed(), d.text("zlxmid").trimmed(), d.text("zlxmbh").trimmed(),
                         d.text("gdxmbz").trimmed() == QLatin1String("Y")});
    return items;
}

std::vector<std::pair<QString, double>> ReadRequestDetails(DbSession& db, const QString& number)
{
    std::vector<std::pair<QString, double>> details;
    DbResult present = db.exec({QStringLiteral("select zlxmid, sl0000 from yj_ywmx00 where yjdjh0=?"), {number}});
    // Lines are not merged per item, and an empty quantity becomes 0, whereas
    // RequestEditValues::Detail takes empty as 1.
    while (present.next())
        details.emplace_back(present.text("zlxmid").trimmed(), present.text("sl0000").toDouble());
    return details;
}
