/*
 * Lists the ICD code table, finds the block a code belongs to, and writes the changes held in a
 * CachedRowsModel back to the table. The listings share one select, so they return the same
 * columns in the same order whatever the condition. Saving turns each pending change into one
 * statement and stops at the first that does not hit exactly one row.
 */
#include "dictionaries/IcdCodeTable.h"

#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "widgets/CachedRowsModel.h"

namespace {

// The order must match the placeholders of both the update and the insert in ApplyIcdCodeChanges,
// since values are bound by position.
const char* const kIcdWritten[] = {"ICD900", "FZM000", "JBMC00", "M16800", "PYSM00", "WBSM00",
                                   "SFCRB0", "SFMXB0", "YQBGBZ", "SFYX00", "SYBZ00", "PXH000"};

// A missing or null field becomes a string without text.
QVariant icdValue(const QVariantMap& values, const char* field)
{
    const QVariant v = values.value(QString::fromLatin1(field));
    if (v.isNull())
        return QString();
    // The codes are kept without the padding of their fixed width.
    return v.toString().trimmed();
}

}  // namespace

QString IcdCodeListSql(const QString& condition)
{
    return QStringLiteral("select icd900,fzm000,jbmc00,m16800,pysm00,wbsm00,yqbgbz,"
                          "sfcrb0,"
                          "sfmxb0,sfyx00,xtbz00,PXH000,SYBZ00 from XT_ICD900 ") +
           condition + QStringLiteral(" ORDER BY PXH000,ICD900");
}

DbResult IcdCodeRows(DbSession& db)
{
    return db.exec(IcdCodeListSql());
}

// For "A00-A09" the two substr calls give A00 and A09, so the dash must be the fourth character.
DbResult IcdCodeRowsOfBlock(DbSession& db, const QString& range)
{
    return db.exec(
        {IcdCodeListSql(QStringLiteral("where icd900>=substr(?,1,3) and icd900<=substr(?,5,3)")), {range, range}});
}

DbResult IcdCodeRowsOfCode(DbSession& db, const QString& code)
{
    return db.exec({IcdCodeListSql(QStringLiteral("where ICD900 = ?")), {code}});
}

DbResult IcdBlockRows(DbSession& db)
{
    return db.exec(QStringLiteral("select ICD000,trim(jblbsm) jblbsm from vw_bm_icd100_tree ORDER BY ICD000"));
}

// Compares three characters only: A05.1 is looked up as A05 and falls within A00-A09.
QString IcdBlockOf(DbSession& db, const QString& code)
{
    return db
        .scalar({QStringLiteral("select ICD000 from vw_bm_icd100_tree where substr(icd000,1,3)<=substr(?,1,3) "
                                "and substr(icd000,5,3)>=substr(?,1,3) order by ICD000 limit 1"),
                 {code, code}})
        .toString()
        .trimmed();
}

// Opens no unit of work itself, so undoing the changes applied before a failure rests with the
// caller.
void ApplyIcdCodeChanges(DbSession& db, const CachedRowsModel& model)
{
    static const QString update = QStringLiteral(
        "update xt_icd900 set ICD900=?,FZM000=?,JBMC00=?,M16800=?,PYSM00=?,WBSM00=?,SFCRB0=?,SFMXB0=?,YQBGBZ=?,"
        "SFYX00=?,SYBZ00=?,PXH000=? where ICD900=?");
    static const QString insert = QStringLiteral(
        "insert into xt_icd900 (ICD900,FZM000,JBMC00,M16800,PYSM00,WBSM00,SFCRB0,SFMXB0,YQBGBZ,SFYX00,SYBZ00,PXH000,"
        "XTBZ00) values (?,?,?,?,?,?,?,?,?,?,?,?,'0')");
    static const QString remove = QStringLiteral("delete from xt_icd900 where  ICD900 = ? and XTBZ00='0'");
    for (const CachedRowsModel::Change& c : model.pendingChanges()) {
        QVariantList values;
        const QString* sql = nullptr;
        if (c.kind == CachedRowsModel::Change::Delete) {
            values << icdValue(c.original, "ICD900");
            sql = &remove;
        } else {
            for (const char* f : kIcdWritten)
                values << icdValue(c.values, f);
            if (c.kind == CachedRowsModel::Change::Modify) {
                // The code is itself editable. When A01 becomes A02, the row must still be found
                // under A01.
                values << icdValue(c.original, "ICD900");
                sql = &update;
            } else {
                sql = &insert;
            }
        }
        const DbResult r = db.exec({*sql, values});
        // No row is hit when the code has gone from the table meanwhile, or when a deletion meets
        // a row whose XTBZ00 is not "0".
        if (r.numRowsAffected() != 1)
            throw DbError(QStringLiteral("Update failed"), {}, *sql);
    }
}
