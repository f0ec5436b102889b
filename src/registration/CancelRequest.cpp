/*
 * Builds one select for the cancel list from a filter, and fetches the database's verdict on a
 * single registration. Text and bound values grow side by side, so each added "?" needs its value
 * appended in the same order.
 */
#include "registration/CancelRequest.h"
#include "registration/ColumnText.h"

#include "db/DbSession.h"

std::vector<ListedRegistration> QueryCancelCandidates(DbSession& db, const CancelCandidateFilter& f)
{
    // The text ends in "and", so each case below has to add a condition. The joins are inner: a
    // registration whose department or category has no matching row is not listed.
    QString sql =
        QStringLiteral("select a.*, b.BMMC00 as GHKSMC, c.LBMC00 as GHLBMC_ from SF_BRXXB0 a, BM_BMBM00 b, BM_GHLBB0 c "
                       "where a.GHKS00=b.BMBH00 and a.GHLB00=c.LBBH00 and ");
    QVariantList values;
    switch (f.kind) {
    case CancelQueryKind::Patient: {
        // The number compared as the column's own type, so that its index serves it; a
        // text that is no number finds nobody.
        bool number = false;
        const qlonglong id = f.patient.trimmed().toLongLong(&number);
        sql += QStringLiteral("a.BRID00=?");
        // A null bound here makes the comparison unknown for each row, so the result is empty
        // rather than an error.
        values << (number ? QVariant(id) : QVariant());
        break;
    }
    case CancelQueryKind::RecordNo:
        sql += QStringLiteral("trim(a.BRBLH0)=?");
        values << f.recordNo.trimmed();
        break;
    case CancelQueryKind::RegNo:
        sql += QStringLiteral("a.GHH000=trim(?)::bpchar");
        values << f.regNo.trimmed();
        break;
    case CancelQueryKind::DatesOnly:
        // Keeps the statement valid, since further conditions are appended with a leading "and".
        sql += QStringLiteral("1=1");
        break;
    }
    if (f.useDates) {
        sql += QStringLiteral(" and a.GHRQ00 between ? and ?");
        values << f.from << f.to;
    }
    sql += QStringLiteral(" and a.JZYS00=? and a.THBZ00='2' order by a.GHRQ00, a.GHSJ00, a.GHH000");
    values << f.employee;
    auto q = db.exec({sql, values});
    std::vector<ListedRegistration> rows;
    while (q.next()) {
        ListedRegistration row;
        for (int c = 0; c < q.columnCount(); ++c)
            row.insert(q.columnName(c).toUpper(), registration::text(q.value(c)));
        // The category's name as the category table holds it.
        row.insert(QStringLiteral("GHLBMC"), row.take(QStringLiteral("GHLBMC_")));
        rows.push_back(std::move(row));
    }
    return rows;
}

QString CancelRequestRefusal(DbSession& db, const QVariant& patient, const QString& regNo)
{
    const QString answer = registration::text(
        db.scalar({QStringLiteral("select SF_YS_GHRHSQ(?::numeric, ?)"), {patient, regNo.trimmed()}}));
    // indexOf gives -1 when there is no NUL and the text stays whole; a NUL at position 0 leaves
    // an empty text, which means no refusal.
    const int nul = answer.indexOf(QChar(0));
    return nul >= 0 ? answer.left(nul) : answer;
}
