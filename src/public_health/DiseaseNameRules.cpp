/*
 * Checks names for duplicates, fetches initials and codes from the database, and writes a model's
 * pending edits to the table. The apply function only executes the statements; the save function
 * wraps it in a unit of work and commits.
 */
#include "public_health/DiseaseNameRules.h"

#include "db/DbSession.h"
#include "db/UnitOfWork.h"
#include "widgets/CachedRowsModel.h"

QString FirstDuplicateName(const QStringList& names)
{
    // Each name is compared with those after it, so A, B, B, A gives A, whose first occurrence is
    // earliest.
    for (int i = 0; i < names.size(); ++i)
        for (int j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j])
                return names[i];
    return {};
}

NameInitialCodes NameInitials(DbSession& db, const QString& name)
{
    // The name is bound twice, once for each function.
    DbResult q = db.exec(
        {QStringLiteral("select left(SF_YJ_GETPYSM(?),10) PYSM00,left(SF_YJ_GETWBSM(?),10) WBSM00"), {name, name}});
    if (!q.next())
        return {};
    return {q.text(QStringLiteral("PYSM00")), q.text(QStringLiteral("WBSM00"))};
}

qint64 NextDiseaseNameCode(DbSession& db)
{
    // A code taken is used up even if its row is never saved.
    return db.scalar(QStringLiteral("select nextval('SQ_BM_JBMCZD_BH0000') bh")).toLongLong();
}

DbResult ReadDiseaseNames(DbSession& db)
{
    return db.exec(QStringLiteral("select * from bm_jbmczd  order by BH0000"));
}

void ApplyDiseaseNameChanges(DbSession& db, const CachedRowsModel& rows)
{
    for (const CachedRowsModel::Change& c : rows.pendingChanges()) {
        const auto v = [&c](const char* f) { return c.values.value(QString::fromLatin1(f)); };
        // The code as read finds the row even when the code itself was edited: changing 12 to 15
        // sets 15 where the code is 12.
        const QVariant oldCode = c.original.value(QStringLiteral("BH0000"));
        switch (c.kind) {
        case CachedRowsModel::Change::Delete:
            db.exec({QStringLiteral("delete from BM_JBMCZD where BH0000=?::numeric"), {oldCode}});
            break;
        case CachedRowsModel::Change::Modify:
            db.exec({QStringLiteral("update BM_JBMCZD set BH0000=?::numeric,JBMC00=?,PYSM00=?,WBSM00=? where "
                                    "BH0000=?::numeric"),
                     {v("BH0000"), v("JBMC00"), v("PYSM00"), v("WBSM00"), oldCode}});
            break;
        case CachedRowsModel::Change::Insert:
            db.exec({QStringLiteral("insert into BM_JBMCZD (BH0000,JBMC00,WBSM00,PYSM00) values (?::numeric,?,?,?)"),
                     {v("BH0000"), v("JBMC00"), v("WBSM00"), v("PYSM00")}});
            break;
        }
    }
}

void SaveDiseaseNameChanges(DbSession& db, const CachedRowsModel& rows)
{
    // An exception from any statement skips the commit, so no change of the batch is kept.
    UnitOfWork uow(db);
    ApplyDiseaseNameChanges(db, rows);
    uow.commit();
}
