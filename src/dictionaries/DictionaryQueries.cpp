/*
 * Runs the fixed selects behind the dictionary windows and hands each result back unchanged. The
 * functions share no state and can be called in any order. Where stopped items may be left out,
 * the filter compares the stop date as YYYYMMDD text with the database's own current day.
 */
#include "dictionaries/DictionaryQueries.h"

#include "db/DbSession.h"

DbResult UsageCategoryRows(DbSession& db)
{
    return db.exec(QStringLiteral("select * from BQ_YFLB00 order by YFLBID"));
}

DbResult SpecimenRows(DbSession& db)
{
    return db.exec(QStringLiteral("select * from bm_bbzd00"));
}

DbResult FrequencyRows(DbSession& db)
{
    return db.exec(QStringLiteral("select * from bm_pc0000 order by zqdw00,zqcd00,zqcs00,pcid00"));
}

DbResult FrequencyTimeRows(DbSession& db, const QString& frequencyId)
{
    return db.exec({QStringLiteral("SELECT * FROM BM_YZPCMX where pcid00=? order by rqxs00, sjxs00"), {frequencyId}});
}

// The inner join leaves out a drug that has no alias. The alias's search codes are renamed BMPYSM
// and BMWBSM because the drug has columns of the same names.
DbResult DrugAliasRows(DbSession& db)
{
    return db.exec(QStringLiteral("SELECT D.YPBM00,D.YPMC00,D.PYSM00,D.WBSM00,D.YPGG00,B.BMMC00,"
                                  "B.PYSM00 as BMPYSM,B.WBSM00 as BMWBSM "
                                  "FROM BM_YPBM00 B,BM_YD0000 D "
                                  "WHERE B.YPNM00=D.YPNM00 and ((d.TZRQ00 is null) or (d.TZRQ00<d.QYRQ00)) "
                                  "ORDER BY D.YPBM00, B.BMMC00"));
}

// An item whose stop date is today is still listed; it drops out tomorrow.
DbResult TreatmentTreeRows(DbSession& db, bool withStopped)
{
    return db.exec(withStopped ? QStringLiteral("Select zlxmbh,zlxmjc from BM_ZLZD00 order by zlxmbh")
                               : QStringLiteral("Select zlxmbh,zlxmjc from BM_ZLZD00 where (TZRQ00 is null or "
                                                "TZRQ00>=to_char(localtimestamp,'YYYYMMDD')::bpchar) order by zlxmbh"));
}

DbResult TreatmentItemRows(DbSession& db, const QString& code, bool withStopped)
{
    // The code is matched as a prefix: "01" becomes '01%'. An empty code is bound as NULL, and
    // coalesce turns it back into '' so that the pattern is '%' and not NULL, which would match
    // nothing.
    QString sql = QStringLiteral(
        "Select a.zlxmid,a.zlxmjc,a.zlxmbh,a.lbbz00,a.gdxmbz,a.fbzxbz,a.dw0000,a.wbsm00,a.pysm00,a.lbbh00,"
        "b.lbmc00,a.jgdw00,a.ckz000,a.xxms00,a.qyrq00,a.tzrq00,a.bz0000,sum(d.SFJE00*c.SFCS00) je"
        " from BM_ZLZD00 a,bm_zlxmlb b,XT_ZLSFGX c,BM_YYSFXM d"
        " where a.lbbh00=b.lbbh00 and a.ZLXMID=c.ZLXMID and d.SFXMID=c.SFXMID and a.zlxmbh like coalesce(?, '') || "
        "'%'");
    if (!withStopped)
        sql += QStringLiteral(" and (a.TZRQ00 is null or a.TZRQ00>=to_char(localtimestamp,'YYYYMMDD')::bpchar)");
    // Every plain column of the select list must be repeated in the group by, because the sum runs
    // over the item's charge links; a column added above has to be added here too.
    sql += QStringLiteral(" and a.Zlxmid>=100 group by a.zlxmid,a.zlxmjc,a.zlxmbh,a.lbbz00,a.gdxmbz,a.fbzxbz,a.dw0000,"
                          "a.wbsm00,a.pysm00,a.lbbh00,b.lbmc00,a.jgdw00,a.ckz000,a.xxms00,a.qyrq00,a.tzrq00,a.bz0000 "
                          "order by zlxmbh");
    return db.exec({sql, {code}});
}

DbResult TreatmentChargeRows(DbSession& db, const QString& itemId)
{
    // TCJE00 falls back to the charge's own SFJE00 when the link holds none.
    return db.exec(
        {QStringLiteral("Select gxid00,a.zlxmid,a.sfxmid,xmmc00,gdbz00,BQSFBZ,a.bz0000,FJFYBZ,sfcs00,mxxmid,"
                        "COALESCE(a.TCJE00,C.SFJE00) TCJE00,c.SFJE00,A.GJBM00,a.TYBZ00,a.SFLB00 "
                        "from XT_ZLSFGX a,VW_BM_YXZLZD B,BM_YYSFXM C where a.zlxmid=b.zlxmid and a.sfxmid=c.sfxmid "
                        "and a.zlxmid=?::numeric order by xmmc00"),
         {itemId.isEmpty() ? QStringLiteral("-1") : itemId}});
}
