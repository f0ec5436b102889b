/*
 * Builds and runs the SQL that lists, reads and deletes the documents of one family, with the
 * table, view and field names taken from the family's traits. These names are joined into the
 * statement text, while departments, numbers and days are bound to the ? marks by position. The
 * readers are single queries that hand their DbResult to the caller; only the deletion opens a
 * unit of work, in which it locks the header before removing anything.
 */
#include "dept_requests/DrugRequestList.h"

#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

#include <QStringList>

namespace {

// Gives a day as eight digits, 5 March 2024 as 20240305, so that text order is date order.
QString listDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

}  // namespace

DbResult LoadRequestList(DbSession& db, const DrugRequestFamilyTraits& family, int deptNo,
                         const RequestListFilter& filter)
{
    QStringList lines{QStringLiteral("select * from ") + family.ListView,
                      QStringLiteral("where ") + family.DeptField + QStringLiteral(" = ?")};
    QVariantList values{deptNo};
    // Each range adds its two conditions and its two values together, since the marks are filled
    // by position: with both boxes ticked the order is department, application from and to,
    // confirmation from and to.
    if (filter.ByApplication) {
        lines << QStringLiteral("and ") + family.DateField + QStringLiteral(" >= ?")
              << QStringLiteral("and ") + family.DateField + QStringLiteral(" <= ?");
        values << listDay(filter.ApplicationFrom) << listDay(filter.ApplicationTo);
    }
    if (filter.ByConfirmation) {
        lines << QStringLiteral("and QRRQ00 >= ?") << QStringLiteral("and QRRQ00 <= ?");
        values << listDay(filter.ConfirmationFrom) << listDay(filter.ConfirmationTo);
    }
    return db.exec({lines.join(u'\n'), values});
}

DbResult LoadRequestLines(DbSession& db, const DrugRequestFamilyTraits& family, const QString& number)
{
    return db.exec({QStringLiteral("select * from ") + family.LineTable + QStringLiteral(" where ") +
                        family.NumberField + QStringLiteral(" = ? order by ") + family.LineIdField,
                    {number}});
}

RequestDeletion DeleteRequest(DbSession& db, const DrugRequestFamilyTraits& family, const QString& number)
{
    UnitOfWork work(db);
    DbResult state =
        db.exec({QStringLiteral("select ") + family.StateField + QStringLiteral(" from ") + family.HeaderTable +
                     QStringLiteral(" where ") + family.NumberField + QStringLiteral(" = ? for update"),
                 {number}});
    if (!state.next())
        return RequestDeletion::Missing;
    // The lock taken above keeps the state from changing until the work ends. Trimming lets a
    // padded "0 " count as unconfirmed, while an empty or null state counts as confirmed. Both
    // early returns leave before any delete has run.
    if (state.value(0).toString().trimmed() != QLatin1String("0"))
        return RequestDeletion::Confirmed;
    db.exec({QStringLiteral("delete from ") + family.LineTable + QStringLiteral(" where ") + family.NumberField +
                 QStringLiteral(" = ?"),
             {number}});
    db.exec({QStringLiteral("delete from ") + family.HeaderTable + QStringLiteral(" where ") + family.NumberField +
                 QStringLiteral(" = ? and ") + family.StateField + QStringLiteral(" = '0'"),
             {number}});
    work.commit();
    return RequestDeletion::Deleted;
}

DbResult LoadRequestHeader(DbSession& db, const DrugRequestFamilyTraits& family, const QString& number)
{
    return db.exec({QStringLiteral("select * from ") + family.HeaderTable + QStringLiteral("\nwhere ") +
                        family.NumberField + QStringLiteral(" = ?"),
                    {number}});
}

DbResult LoadRequestSources(DbSession& db, const DrugRequestFamilyTraits& family)
{
    return db.exec(family.isBorrowing()
                       ? QStringLiteral("select BMBH00,BMMC00,BMXZ00 from BM_BMBM00 where (BMXZ00 = '2' or BMXZ00 "
                                        "= '3') and FLAG00 = '1' order by BMBH00")
                       : QStringLiteral("select BMBH00,BMMC00,BMXZ00 from BM_BMBM00 where BMXZ00 = '6' and Flag00 "
                                        "= '1' order by BMBH00"));
}

DbResult LoadDictionaryDrugUnits(DbSession& db, const QString& drug)
{
    return db.exec({QStringLiteral("select ZYFYDW,Z2J000,KCDW00,K2J000,MZFYDW,M2J000,LSJ000,GJJ000 from BM_YD0000\n"
                                   "where YPNM00 = ?"),
                    {NumberOrNull(drug)}});
}
