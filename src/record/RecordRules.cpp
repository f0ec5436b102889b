/*
 * Answers the record page's questions to the database with select statements alone, each public
 * function sending one statement through the session it is handed and returning plain values.
 * Nothing is kept between calls, so they can be called in any order. The two diagnosis queries
 * select the same five columns and share RrDiagnoses to turn rows into structs, while the
 * neighbour queries leave the search to a min or max on the server.
 */
#include "record/RecordRules.h"

#include "db/DbResult.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"

namespace {

QString RrText(const DbResult& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    // Trimming lets a flag padded with blanks, such as "Y  ", still equal "Y" where
    // ReadRecordRegistration compares it.
    return v.isNull() ? QString() : v.toString().trimmed();
}

QList<PrefillDiagnosis> RrDiagnoses(DbResult q)
{
    QList<PrefillDiagnosis> rows;
    // The initializer follows the field order of PrefillDiagnosis, so the two must change
    // together. ZDMC00 is the one column taken untrimmed.
    while (q.next())
        rows.append({RrText(q, "ZZDBZ0"), q.value(QStringLiteral("ZDMC00")).toString(), RrText(q, "SFYZ00"),
                     RrText(q, "FWMC00"), RrText(q, "BWMC00")});
    return rows;
}

}  // namespace

RecordRegistration ReadRecordRegistration(DbSession& db, DbId ghid)
{
    DbResult q =
        db.exec({QStringLiteral("select COALESCE(SFLG00,'N') SFLG00,YYLBID,CASE WHEN COALESCE(trim(YYKBRQ),'')=''"
                                " THEN to_char(localtimestamp,'YYYYMMDD') ELSE YYKBRQ END YYKBRQ from SF_BRXXB0"
                                " where GHID00=?"),
                 {ghid.toDb()}});
    RecordRegistration r;
    // Without a row the defaults go back, so a caller must look at found before it reads observed
    // as a real "no".
    if (!q.next())
        return r;
    r.found = true;
    r.observed = RrText(q, "SFLG00") == QStringLiteral("Y");
    r.YYLBID = RrText(q, "YYLBID");
    r.YYKBRQ = RrText(q, "YYKBRQ");
    return r;
}

QList<PrefillDiagnosis> LatestEntryDiagnoses(DbSession& db, bool western, DbId patient, const QString& doctorId)
{
    const QString kind = western ? QStringLiteral("1") : QStringLiteral("0");
    // An empty or non-numeric doctor id becomes 0 here, and the query then looks for doctor 0.
    const QVariant doctor = doctorId.trimmed().toLongLong();
    // Date and time are joined into one text and compared as text, which follows the clock only
    // while both have a fixed width. A row with either part null drops out. The subselect repeats
    // the patient, doctor and category conditions, so each is bound twice, and the western and the
    // other category can have different latest entries.
    return RrDiagnoses(db.exec(
        {QStringLiteral("select a.ZZDBZ0,a.ZDMC00,a.SFYZ00,a.FWMC00,a.BWMC00 from YS_BRZDXX a join SF_BRXXB0 b"
                        " on a.GHH000=b.GHH000 where b.BRID00=? and b.JZYS00=? and a.SFXYZD=?"
                        " and a.ZDRQ00||a.ZDSJ00=(select max(c.ZDRQ00||c.ZDSJ00) from YS_BRZDXX c join SF_BRXXB0 d"
                        " on c.GHH000=d.GHH000 where d.BRID00=? and d.JZYS00=? and c.SFXYZD=?)"
                        " order by a.ZZDBZ0,a.ZDXXID"),
         {patient.toDb(), doctor, kind, patient.toDb(), doctor, kind}}));
}

QList<PrefillDiagnosis> RegistrationDiagnoses(DbSession& db, bool western, const QString& ghh, const QString& doctorId)
{
    // No entry time is considered here, unlike in LatestEntryDiagnoses: all of the doctor's rows
    // of the category under this registration come back.
    return RrDiagnoses(db.exec({QStringLiteral("select a.ZZDBZ0,a.ZDMC00,a.SFYZ00,a.FWMC00,a.BWMC00 from YS_BRZDXX a"
                                               " join SF_BRXXB0 b on a.GHH000=b.GHH000 where b.GHH000=? and b.JZYS00=?"
                                               " and a.SFXYZD=? order by a.ZZDBZ0,a.ZDXXID"),
                                {PadKey(ghh.trimmed(), 12), doctorId.trimmed().toLongLong(),
                                 western ? QStringLiteral("1") : QStringLiteral("0")}}));
}

DbId NeighbourRecordVisit(DbSession& db, DbId patient, DbId from, bool next)
{
    // Visits rank by GHID00, not by a date. With recorded visits 10, 14 and 20 and from 14, next
    // takes min(20) and previous takes max(10). With no match the aggregate still returns one row,
    // holding null.
    const QString sql =
        next ? QStringLiteral("select min(b.GHID00) from SF_BRXXB0 b where b.BRID00=? and b.GHID00>? and exists"
                              " (select 1 from YS_BRBQB0 r where r.GHID00=b.GHID00)")
             : QStringLiteral("select max(b.GHID00) from SF_BRXXB0 b where b.BRID00=? and b.GHID00<? and exists"
                              " (select 1 from YS_BRBQB0 r where r.GHID00=b.GHID00)");
    return DbId::fromDb(db.scalar({sql, {patient.toDb(), from.toDb()}}));
}

DbId NeighbourRecordVisitOfKind(DbSession& db, DbId patient, DbId from, bool next, const QString& kind, DbId open)
{
    // Only the fixed words min or max and the signs > or < are put into the text; all values stay
    // bound. Leaving out the open visit makes the search go one further: with visits 10, 14 and
    // 20, from 10 and open 14, next answers 20.
    const QString sql =
        QStringLiteral("select %1(b.GHID00) from SF_BRXXB0 b where b.BRID00=? and b.GHID00%2? and b.GHID00<>? and"
                       " exists (select 1 from YS_BRBQB0 r where r.GHID00=b.GHID00 and r.SFCZ00=?)")
            .arg(next ? QStringLiteral("min") : QStringLiteral("max"),
                 next ? QStringLiteral(">") : QStringLiteral("<"));
    return DbId::fromDb(db.scalar({sql, {patient.toDb(), from.toDb(), open.toDb(), kind}}));
}

DictionaryList ReadTonguePulseList(DbSession& db, const QString& kind)
{
    DbResult q =
        db.exec({QStringLiteral("select VALUE0,DM0000 from XT_ZD0000 where ZDBM00=? order by DM0000"), {kind}});
    DictionaryList list;
    // Both lists grow together, so names[i] belongs to codes[i].
    while (q.next()) {
        list.names << q.value(0).toString().trimmed();
        list.codes << q.value(1).toString().trimmed();
    }
    return list;
}
