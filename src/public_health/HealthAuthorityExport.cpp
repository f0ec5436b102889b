/*
 * Runs one query over a range of days and rewrites an existing dBASE file with its rows. The
 * target is checked before the query, and the file is touched only once rows have been found, so
 * the early results leave it as it was.
 */
#include "public_health/HealthAuthorityExport.h"

#include "db/DbSession.h"
#include "public_health/DbfFile.h"

#include <QFileInfo>

// The order must match the select list below, because cells are read by position and not by name.
const QStringList& HealthAuthorityFields()
{
    static const QStringList fields{QStringLiteral("Kh"),     QStringLiteral("Worknum"), QStringLiteral("name"),
                                    QStringLiteral("Depart"), QStringLiteral("Occup"),   QStringLiteral("Spcode"),
                                    QStringLiteral("spname"), QStringLiteral("Gs"),      QStringLiteral("Zlrc"),
                                    QStringLiteral("Jkjc"),   QStringLiteral("Ssls"),    QStringLiteral("Jtbc"),
                                    QStringLiteral("Qtrc"),   QStringLiteral("Rq"),      QStringLiteral("Workrq")};
    return fields;
}

ExportResult ExportHealthAuthorityFile(DbSession& db, const QDate& from, const QDate& to, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return ExportResult::MissingFile;
    // The left join keeps a visit whose Spcode is not in the dictionary; its spname is then null.
    DbResult q = db.exec(
        {QStringLiteral("select a.Kh,a.Worknum,a.name,a.Depart,a.Occup,a.Spcode,b.zkmc00 spname,a.Gs,a.Zlrc,a.Jkjc,"
                        "a.Ssls,a.Jtbc,a.Qtrc,a.Rq,a.Workrq from VW_YS_WSTJK0 a left join bm_zkbm00 b on "
                        "a.Spcode=b.zkbm00 where a.jzrq00 between ? and ?"),
         {from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd"))}});
    if (q.size() == 0)
        return ExportResult::NoRows;
    DbfTable table;
    table.fields = HealthAuthorityFields();
    while (q.next()) {
        QStringList row;
        // Column c of the query becomes field c of the file.
        for (int c = 0; c < table.fields.size(); ++c)
            row << q.text(c);
        table.rows << row;
    }
    return WriteDbfFile(path, table) ? ExportResult::Done : ExportResult::Failed;
}
