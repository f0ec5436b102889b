/*
 * Compares a doctor's drug share with a limit, both percent texts, and builds the warning from
 * today's statistics row; an empty text means there is nothing to show.
 */
#include "app/DrugShare.h"

#include "common/SharedRoutines.h"
#include "db/DbSession.h"

namespace {

// The number of a text without its last character; false when that is not a number.
bool PercentValue(const QString& text, double& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QString number = t.left(t.size() - 1);
    if (!IsFloatStr(number))
        return false;
    value = number.trimmed().toDouble();
    return true;
}

}  // namespace

bool DrugShareReached(const QString& share, const QString& limit)
{
    double s = 0;
    double l = 0;
    if (!PercentValue(share, s) || !PercentValue(limit, l))
        return false;
    // Reaching the limit exactly counts: "30%" against "30%" warns, "29.9%" does not.
    return !(s < l);
}

QString DrugShareWarningText(DbSession& db, int empNo, const QString& limit, const QDate& yesterday)
{
    // Today is taken from the database's clock, not the workstation's, and written as eight digits
    // to match the stored day. A missing fee is read as 0.
    DbResult q = db.exec({QStringLiteral("select YZB000,COALESCE(CJFY00,0) CJFY00 from YS_TJYZB0_TEMP00 "
                                         " where TJRQ00 = to_char(localtimestamp,'YYYYMMDD')::bpchar"
                                         " and KDYS00 = :KDYS00"),
                          {empNo}});
    if (!q.next())
        return {};
    const QString share = q.value(0).toString().trimmed();
    if (share.isEmpty() || !DrugShareReached(share, limit))
        return {};
    // A plain number as the doctor reads it: "85.5", "120", "0".
    const QString fee = QString::number(q.value(1).toDouble(), 'g', 15);
    return QStringLiteral("截止至") + DateToChinese(yesterday) + QStringLiteral(",您今年的药占比为:") + share +
           QStringLiteral(";") + QStringLiteral("\r\n") + QStringLiteral("您今年的门诊次均为") + fee +
           QStringLiteral("元");
}
