/*
 * Decides whether the drugs on a prescription are open to the doctor, by drug level and by
 * specialist control, and whether any is on the abortion control list. Drug ids go through
 * RxDrugId on both sides, one query covers the whole prescription, and the answers are matched
 * back to the lines by id. Refusals are returned as text, empty when there is none. Levels and the
 * abortion count are split into a function that asks and one that reads the result. Two small
 * helpers prepare and measure identity numbers.
 */
#include "prescription/DrugPermissions.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "prescription/LineChecks.h"
#include "prescription/PrescriptionSave.h"
#include "widgets/CachedRowsModel.h"

#include <QMap>
#include <QSet>

namespace {

QStringList DpDrugIds(const CachedRowsModel& lines)
{
    QStringList ids;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString id = RxDrugId(lines.text(r, QStringLiteral("YPNM00")));
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

}  // namespace

QMap<QString, QVariantMap> ReadDrugLevels(DbSession& db, const QStringList& ids)
{
    DbResult q = AskDrugLevels(db, ids);
    return DrugLevelsOf(q);
}

DbResult AskDrugLevels(DbSession& db, const QStringList& ids)
{
    // With no ids nothing is sent to the database.
    if (ids.isEmpty())
        return DbResult();
    // The ids through a sub-select: one kept plan for any prescription (see readDrugFacts in
    // PrescriptionChecks.cpp).
    return db.exec({QStringLiteral("select YPNM00,YPMC00,CFJB00,DPDJ00,MZDJ00,SJDJ00,KSSJB0,GZDJ00 from BM_YD0000"
                                   " where YPNM00 = ANY((select ?::numeric[])::numeric[])"),
                    {QVariant(ids)}});
}

// Null, blank or non-numeric input all become "0", and decimals are dropped by rounding: "123.00"
// gives "123".
QString DrugLevelId(const QVariant& YPNM00)
{
    const QString text = YPNM00.isNull() || !YPNM00.isValid() ? QString() : YPNM00.toString().trimmed();
    return QString::number(text.toDouble(), 'f', 0);
}

// Reads q to its end, so the result can be used once. Column 0 becomes the key and the others are
// stored under upper-case names, whatever case the database reports; a repeated id replaces the
// earlier entry.
QMap<QString, QVariantMap> DrugLevelsOf(DbResult& q)
{
    QMap<QString, QVariantMap> levels;
    while (q.next()) {
        QVariantMap m;
        for (int c = 1; c < q.columnCount(); ++c)
            m.insert(q.columnName(c).toUpper(), q.value(c));
        levels.insert(RxDrugId(q.value(0).toString()), m);
    }
    return levels;
}

QString DrugPermissionRefusalOf(DbSession& db, const PrescriberLevels& doctor, const CachedRowsModel& lines)
{
    const QStringList ids = DpDrugIds(lines);
    if (ids.isEmpty())
        return {};
    const QMap<QString, QVariantMap> levels = ReadDrugLevels(db, ids);
    std::vector<QVariantMap> rows;
    for (int r = 0; r < lines.rowCount(); ++r) {
        // A drug missing from the dictionary is left out and so is not judged. Line order and
        // repeated drugs are kept.
        const QString id = RxDrugId(lines.text(r, QStringLiteral("YPNM00")));
        if (levels.contains(id))
            rows.push_back({{QStringLiteral("YPNM00"), id}});
    }
    return DrugPermissionRefusal(doctor, rows, levels);
}

// A drug is controlled once it appears in BM_ZKYYKZ, and refused unless the view holds a row for
// this drug and this doctor.
QString SpecialistDrugRefusal(DbSession& db, const CachedRowsModel& lines, const QString& doctorId)
{
    const QStringList ids = DpDrugIds(lines);
    if (ids.isEmpty())
        return {};
    QSet<QString> refused;
    auto q = db.exec({QStringLiteral("select distinct k.YPNM00 from BM_ZKYYKZ k where k.YPNM00 = ANY(?::numeric[])"
                                     " and not exists(select 1 from VW_YS_ZKYYYPJYSXX v where v.YPNM00=k.YPNM00"
                                     " and v.YSGZH0=?::numeric)"),
                      {QVariant(ids), doctorId.trimmed().isEmpty() ? QStringLiteral("-1") : doctorId.trimmed()}});
    // A set is enough here, because the names and their order are taken from the lines below. A
    // drug on two lines is therefore named twice.
    while (q.next())
        refused.insert(RxDrugId(q.value(0).toString()));
    QString list;
    for (int r = 0; r < lines.rowCount(); ++r)
        if (refused.contains(RxDrugId(lines.text(r, QStringLiteral("YPNM00")))))
            list += lines.text(r, QStringLiteral("YPMC00")).trimmed() + u',';
    if (list.isEmpty())
        return {};
    // Each name was added with a comma behind it, so the last one goes: "A,B," becomes "A,B".
    list.chop(1);
    return list + QStringLiteral(" 是专科用药控制品种,属于特定医生使用!");
}

bool HasAbortionControlDrug(DbSession& db, const QStringList& drugIds)
{
    return HasAbortionControlDrug(AbortionControlDrugCount(db, drugIds));
}

// Takes raw ids and drops those that RxDrugId leaves empty, so callers need not prepare the list.
DbResult AbortionControlDrugCount(DbSession& db, const QStringList& drugIds)
{
    QStringList ids;
    for (const QString& id : drugIds)
        if (!RxDrugId(id).isEmpty())
            ids << RxDrugId(id);
    if (ids.isEmpty())
        return DbResult();
    return db.exec({QStringLiteral("select count(*) COU from BM_TYZD00 where ZDMC00='人流控制药品目录' and"
                                   " DJ0000 = ANY(?::numeric[])"),
                    {QVariant(ids)}});
}

bool HasAbortionControlDrug(DbResult count)
{
    return count.next() && count.value(0).toLongLong() > 0;
}

// Removes ordinary and full-width (U+3000) spaces anywhere in the text; tabs and line breaks go
// only at the two ends.
QString IdNumberWithoutBlanks(const QString& text)
{
    QString t = text;
    t.remove(u' ');
    t.remove(QChar(0x3000));
    return t.trimmed();
}

// Accepts the old 15-character and the current 18-character form by length alone. Spaces count, so
// 18 digits with one space measure 19 and fail unless IdNumberWithoutBlanks ran first.
bool IsValidIdNumberLength(const QString& idNumber)
{
    return idNumber.size() == 15 || idNumber.size() == 18;
}
