#include "history/VisitRecordRules.h"

#include "core/DbSession.h"
#include "core/SqlRoutines.h"

namespace {

// A stored value as the record tab shows it: numbers as their value in text form (a
// number without a fraction as a whole number), a null as empty, texts as stored.
QString recordValueText(const DbResult& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    if (v.isNull() || !v.isValid())
        return {};
    return v.toString();
}

QByteArray recordBlob(const DbResult& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    if (v.isNull() || !v.isValid())
        return {};
    return v.toByteArray();
}

}  // namespace

std::optional<TCaseRecord> ReadCaseRecord(DbSession& db, const QVariant& visitId)
{
    DbResult q = db.exec(QStringLiteral("select * from YS_BRBQB0 where GHID00=?"), {visitId});
    if (!q.next())
        return std::nullopt;
    TCaseRecord r;
    r.SFCZ00 = recordValueText(q, "SFCZ00");
    r.JZRQSJ = recordValueText(q, "JZRQSJ").trimmed();
    r.JZYSXM = recordValueText(q, "JZYSXM");
    r.ZS0000 = recordValueText(q, "ZS0000");
    r.BS0000 = recordBlob(q, "BS0000");
    r.TGJC00 = recordBlob(q, "TGJC00");
    r.SYSJC0 = recordBlob(q, "SYSJC0");
    r.ZDCLNR = recordBlob(q, "ZDCLNR");
    r.TW0000 = recordValueText(q, "TW0000");
    r.XTCS00 = recordValueText(q, "XTCS00");
    r.HXCS00 = recordValueText(q, "HXCS00");
    r.SSY000 = recordValueText(q, "SSY000");
    r.SZY000 = recordValueText(q, "SZY000");
    r.SZ0000 = recordValueText(q, "SZ0000");
    r.ST0000 = recordValueText(q, "ST0000");
    r.MX0000 = recordValueText(q, "MX0000");
    return r;
}

THistoryStatement DiagnosisStatement(bool western, const QVariant& visitId)
{
    return {QStringLiteral("select ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMSMC, JZYS00, JZYSXM, JZKS00, ZDMC00, "
                           "SFYZ00, SFXYZD from YS_BRZDXX where SFXYZD = ? and GHID00 = ?"),
            {western ? QStringLiteral("1") : QStringLiteral("0"), visitId}};
}

std::optional<QByteArray> ReadStoredRecordText(DbSession& db, HistoryMember member, const QString& regNo,
                                               const QVariant& visitId)
{
    DbResult q;
    if (member == HistoryMember::Patient) {
        q = db.exec(QStringLiteral("select brid00,czrq00,czsj00,blnr00,czys00,ghh000 from YS_BRBL00 where ghid00=?"),
                    {visitId});
    } else {
        const QString number = member == HistoryMember::Dept ? PadKey(regNo, 12) : regNo;
        q = db.exec(QStringLiteral("select brid00,czrq00,czsj00,blnr00,czys00,ghh000 from YS_BRBL00 where ghh000=?"),
                    {number});
    }
    if (!q.next())
        return std::nullopt;
    const QVariant v = q.value(QStringLiteral("blnr00"));
    return v.isNull() ? QByteArray() : v.toByteArray();
}

std::optional<TRegistrationHeader> ReadRegistrationHeader(DbSession& db, const QVariant& visitId)
{
    DbResult q = db.exec(QStringLiteral("select jzrq00||substr(jzsj00,1,2) jzrqsj,jzysxm from sf_brxxb0 where ghid00=?"),
                         {visitId});
    if (!q.next())
        return std::nullopt;
    return TRegistrationHeader{q.value(0).toString().trimmed(), q.value(1).toString()};
}

QString DiagnosisCategoryText(bool western, const QString& code, bool followUpSpelling)
{
    const QString c = code.trimmed();
    if (western) {
        if (c == QStringLiteral("3"))
            return QStringLiteral("主要");
        if (c == QStringLiteral("4"))
            return QStringLiteral("其它");
        if (c == QStringLiteral("5"))
            return followUpSpelling ? QStringLiteral("从属") : QStringLiteral("丛属");
    } else {
        if (c == QStringLiteral("1"))
            return QStringLiteral("疾病");
        if (c == QStringLiteral("2"))
            return QStringLiteral("症候");
    }
    return code;
}
