/*
 * Decides when a user is reminded of an infectious diagnosis and whether a visit's infectious
 * diagnoses all have report cards. The reminder tests one chosen row; the save test gathers codes
 * from the western list, then the TCM list, and counts those without a card. Both take the same
 * time window and the same list of codes exempt from it. Everything here only reads the database,
 * and the WsParams settings select the rule.
 */
#include "record/InfectiousPrompts.h"

#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "db/Parameter.h"

namespace {

// Cards and reported diagnoses count from this date on ("YYYYMMDD"): 365 days back with
// "YS_CRBZDTXBGKJGYZNWDW" "Y", else the first of January.
QString infectiousWindowStart()
{
    // Returns an SQL expression, not a date, so it is joined into the statement and evaluated by
    // the database's clock. Its YYYYMMDD form lets plain text comparison follow date order. Run in
    // June, the first form reaches back to the previous June, the second to January.
    return WsParams.InfectiousWindowYearBack
               ? QStringLiteral("to_char(localtimestamp - interval '365 days','YYYYMMDD')")
               : QStringLiteral("to_char(localtimestamp,'YYYY')||'0101'");
}

}  // namespace

bool InfectiousReminderNeeded(DbSession& db, qint64 patientId, const QString& name, const QString& code,
                              const QString& infectiousClass)
{
    if (infectiousClass.trimmed() != QStringLiteral("1"))
        return false;
    // Tested after the class, so even this setting brings no reminder for classes other than "1";
    // tested before the queries, which it makes needless.
    if (WsParams.InfectiousPromptEveryTime)
        return true;
    const QString trimmedName = name.trimmed();
    // A non-empty answer means the code is listed as not to be repeated. The window texts then
    // stay empty and a card of any age counts.
    const bool once = !GetNoRepeatInfectiousICDs(db, {code.trimmed()}).isEmpty();
    QString windowA, windowB;
    if (!once) {
        const QString start = infectiousWindowStart();
        windowA = QStringLiteral(" and CZRQ00>=") + start;
        windowB = QStringLiteral(" and yqbgbz='1' and zdrq00>=") + start;
    }
    DbResult card = db.exec({QStringLiteral("select 1 NUM from YS_CRBDJ0 where brid00=? and trim(jbmc00)=?") + windowA +
                                 QStringLiteral(" limit 1"),
                             {patientId, trimmedName}});
    // A card settles the matter, so the diagnoses are queried only when there is none.
    if (card.next())
        return false;
    DbResult reported = db.exec({QStringLiteral("select 1 NUM from ys_brzdxx where ghid00 in (select ghid00 from "
                                                "sf_brxxb0 where brid00=?) and trim(zdmc00)=?") +
                                     windowB + QStringLiteral(" limit 1"),
                                 {patientId, trimmedName}});
    return !reported.next();
}

QStringList CollectInfectiousDiagnosisCodes(DbSession& db, const QList<DiagnosisLine>& rows, QStringList codes)
{
    if (rows.isEmpty())
        return codes;
    QStringList typed;
    for (const DiagnosisLine& r : rows)
        if (!r.ICD900.trimmed().isEmpty())
            typed << r.ICD900.trimmed();
    if (!typed.isEmpty()) {
        DbResult known = db.exec(
            {QStringLiteral("select ICD900 from XT_ICD900 where ICD900 = any(CAST(? AS text[]))"), {QVariant(typed)}});
        QStringList found;
        while (known.next())
            found << known.value(0).toString();
        // Walking the typed codes rather than the query's rows keeps the order of the grid and
        // drops duplicates.
        for (const QString& c : typed)
            if (found.contains(c) && !codes.contains(c))
                codes << c;
    }
    for (const DiagnosisLine& r : rows) {
        const QString name = r.ZDMC00.trimmed();
        // A row whose code the dictionary lacks goes on to the keyword test, like a row without a
        // code.
        if (name.isEmpty() || (!r.ICD900.trimmed().isEmpty() && codes.contains(r.ICD900.trimmed())))
            continue;
        DbResult k = db.exec({QStringLiteral("select BH0000 from BM_TYZD00 where ZDMC00='门诊自定义诊断传染病字眼' and "
                                             "BH0000 is not null and strpos(?, MC0000)>0 and YXBZ00='1' limit 1"),
                              {name}});
        if (k.next()) {
            const QString code = k.value(0).toString().trimmed();
            // The keyword's code is not checked against the dictionary. CheckInfectiousReported
            // counts dictionary rows, so a code absent there adds nothing to its count.
            if (!code.isEmpty() && !codes.contains(code))
                codes << code;
        }
    }
    return codes;
}

bool CheckInfectiousReported(DbSession& db, qint64 patientId, qint64 visitId, const QList<DiagnosisLine>& western,
                             const QList<DiagnosisLine>& tcm)
{
    // The western result is passed in as the starting list, so a code in both lists is held once.
    const QStringList codes =
        CollectInfectiousDiagnosisCodes(db, tcm, CollectInfectiousDiagnosisCodes(db, western, {}));
    if (codes.isEmpty())
        return true;
    QVariantList values{QVariant(codes), patientId};
    QString tail;
    // A single listed code lifts the limits for all codes of the visit, not just for itself.
    if (!GetNoRepeatInfectiousICDs(db, codes).isEmpty()) {
        // A card at any time counts, for every code of the visit.
    } else if (!WsParams.YS_CRBZDSFBTBGK) {
        tail = QStringLiteral(" and c.CZRQ00>=") + infectiousWindowStart();
    } else {
        tail = QStringLiteral(" and c.MZID00=?");
        // Belongs to the placeholder in the tail, which stands last in the statement, so it must
        // follow the codes and the patient.
        values << visitId;
    }
    // Counts diseases without a card, matching cards by the dictionary name and not by code. A
    // null SFCRB0 fails the comparison, so such a disease is not counted.
    const QVariant missing =
        db.scalar({QStringLiteral("select count(*) from XT_ICD900 a where a.ICD900 = any(CAST(? AS "
                                  "text[])) and a.SFCRB0<>'0' and not exists (select 1 from "
                                  "YS_CRBDJ0 c where c.BRID00=? and c.JBMC00=a.JBMC00") +
                       tail + u')',
                   values});
    return missing.toLongLong() == 0;
}
