#include "db/Parameter.h"
#include "core/TextRoutines.h"
#include "db/DataModule.h"

std::unique_ptr<Tparameter> SysParameter;

Tparameter::Tparameter(const QString& SystemCode) : Tparameter(frmDB->DBHis, SystemCode) {}

Tparameter::Tparameter(DbSession& db, const QString& SystemCode) : m_db(&db)
{
    LoadParameter(SystemCode);
}

void Tparameter::LoadParameter(const QString& SystemCode)
{
    // When one name has several rows of this program, the first cached row wins, so the
    // order is fixed here rather than left to the server: rows that name this program
    // come before the rows of every program ("999"), because a setting made for this
    // program is meant to override the general one; then by program list, name and
    // value in byte order, so that the same table gives the same winner on every
    // workstation and server ("8" before "8,9", an empty value after a filled one).
    DbResult q = m_db->exec(
        {QStringLiteral(
             "SELECT a.NAME00, a.VALUE0 FROM XT_XTCS00 a "
             "WHERE a.SYXT00 = '999' OR position(',' || CAST(? AS text) || ',' in ',' || a.SYXT00 || ',') > 0 "
             "ORDER BY CASE WHEN a.SYXT00 = '999' THEN 1 ELSE 0 END, "
             "a.SYXT00 COLLATE \"C\", a.NAME00 COLLATE \"C\", a.VALUE0 COLLATE \"C\""),
         {SystemCode}});
    std::vector<TCS> items;
    while (q.next())
        items.push_back({TrimBlanks(q.value(0).toString()), TrimBlanks(q.value(1).toString())});
    m_items = std::move(items);
}

QString Tparameter::GetCS(const QString& Name, const QString& Default) const
{
    const QString wanted = UpperLatin(TrimBlanks(Name));
    for (const TCS& cs : m_items) {
        if (UpperLatin(cs.NAME00) != wanted)
            continue;
        return cs.VALUE0.isEmpty() ? Default : cs.VALUE0;
    }
    return Default;
}
