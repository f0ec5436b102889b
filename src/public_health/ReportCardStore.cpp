/*
 * Read-side queries for infectious-disease report cards: finding a visit's patient and stored
 * cards, choosing a diagnosis that still needs a card, and answering the questions behind the
 * duplicate, once-per-patient and confirmation rules. Each database function works on the session
 * it is given and keeps nothing between calls. The shared state is the global settings and the
 * list names below, which select rows of the dictionary table BM_TYZD00. The Open functions hand
 * back the result itself for the caller to step through, while the others reduce it to a single
 * value.
 */
#include "public_health/ReportCardStore.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"

namespace {

// Both texts are lookup keys compared with BM_TYZD00.ZDMC00, so they must match the stored data
// exactly. In the once list BZ0000 is compared with a disease name and BH0000 with a tick-box
// number. In the keyword list MC0000 is the text to search for and BH0000 the ICD code it leads
// to.
const QString kOnceList = QStringLiteral("传染病登记不重复的ICD");
const QString kKeywordList = QStringLiteral("门诊自定义诊断传染病字眼");

// Every card row of the view comes in one order: the visit's cards oldest first, then a
// visit's diagnoses in the order they were written.
const char* const kCardRowOrder = " order by DJID00, ZDXXID";

}  // namespace

// Gives nullopt both when the visit has no row and when its row carries no patient id.
std::optional<qint64> VisitPatientId(DbSession& db, const QString& visitId)
{
    DbResult q =
        db.exec({QStringLiteral("select brid00 from sf_brxxb0 where ghid00=? limit 1"), {NumberOrNull(visitId)}});
    if (!q.next() || q.isNull(0))
        return std::nullopt;
    return q.value(0).toLongLong();
}

// Tries three queries from narrow to wide and returns the first that has rows: the given card
// number, then cards whose SFCRB0 is not '0', then every card of the visit. A card number that
// matches nothing therefore still yields the visit's other cards, so the caller cannot assume that
// the row it gets is the number it asked for.
DbResult OpenVisitCardRows(DbSession& db, const QString& visitId, const QString& loadedCardNo)
{
    const QString base = QStringLiteral("select * from VW_YS_MZCRDJ_ALL where MZID00=?");
    const QVariant visit = NumberOrNull(visitId);
    if (!loadedCardNo.isEmpty()) {
        DbResult q = db.exec({base + QStringLiteral(" and trim(KPBH00)=?") + QLatin1String(kCardRowOrder),
                              {visit, loadedCardNo.trimmed()}});
        if (q.size() > 0)
            return q;
    }
    // A null SFCRB0 does not satisfy <>'0' in SQL, so such rows turn up only through the last,
    // unfiltered query.
    DbResult q = db.exec({base + QStringLiteral(" and SFCRB0<>'0'") + QLatin1String(kCardRowOrder), {visit}});
    if (q.size() > 0)
        return q;
    return db.exec({base + QLatin1String(kCardRowOrder), {visit}});
}

// Unlike OpenVisitCardRows there is no fallback: the id must belong to this visit, otherwise the
// result is empty.
DbResult OpenVisitCardById(DbSession& db, const QString& visitId, const QString& cardId)
{
    return db.exec(
        {QStringLiteral("select * from VW_YS_MZCRDJ_ALL where MZID00=? and DJID00=?") + QLatin1String(kCardRowOrder),
         {NumberOrNull(visitId), NumberOrNull(cardId)}});
}

DbResult OpenPatientMaster(DbSession& db, qint64 patientId)
{
    return db.exec({QStringLiteral("select * from BM_BRXXB0 where BRID00=?"), {patientId}});
}

// The link returned is the card's own id, present only when YS_CRBFK0 has a row for it with CRBBS0
// '1'; an empty string means there is none.
QString HepatitisAttachedCardLink(DbSession& db, const QString& cardId)
{
    DbResult q = db.exec(
        {QStringLiteral("select DJID00 from YS_CRBFK0 where DJID00=? and CRBBS0='1' limit 1"), {NumberOrNull(cardId)}});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

bool CardWindowIs365Days()
{
    return WsParams.InfectiousWindowYearBack;
}

// Builds one union of up to three selects and returns the first disease name found, or an empty
// string when nothing is left to report. No order is set across the union, so callers must not
// rely on which of several open diagnoses comes back.
QString ReportableDiagnosisName(DbSession& db, bool newLayout, const QString& visitId, qint64 patientId)
{
    // This mode wins over both date windows: only a card of this same visit counts, and the
    // once-per-patient parts are left out.
    const bool visitCardsOnly = !newLayout && WsParams.YS_CRBZDSFBTBGK;
    QString period;
    // On 10 March 2023 the rolling window starts at 20220310 and the calendar-year window at
    // 20230101. The dates compare correctly as text because they are written YYYYMMDD.
    if (visitCardsOnly)
        period = QStringLiteral(" and c.MZID00=:VISIT");
    else if (CardWindowIs365Days())
        period = QStringLiteral(" and c.CZRQ00>=to_char(localtimestamp - interval '365 days','YYYYMMDD')::bpchar");
    else
        period = QStringLiteral(" and c.CZRQ00>=(to_char(localtimestamp,'YYYY')||'0101')::bpchar");
    // A disease counts as carded when the patient has a card of the same name.
    const auto carded = [](const QString& name, const QString& when) {
        return QStringLiteral(" exists (select 1 from YS_CRBDJ0 c where c.BRID00=:PATIENT and trim(c.JBMC00)=trim(") +
               name + u')' + when + u')';
    };
    const QString once = QStringLiteral(
        " exists (select 1 from BM_TYZD00 t where t.ZDMC00=:ONCELIST and trim(t.BZ0000)=trim(a.JBMC00))");
    // The newer layout also demands that the diagnosis text equal the dictionary name; a coded
    // diagnosis with altered text is then left to the keyword search of part C.
    const QString join = newLayout ? QStringLiteral(" join XT_ICD900 a on b.ICD900=a.ICD900 and b.ZDMC00=a.JBMC00")
                                   : QStringLiteral(" join XT_ICD900 a on b.ICD900=a.ICD900");
    // The text ends in "and", so a condition has to follow wherever it is used.
    const QString coded = QStringLiteral("select a.JBMC00 from YS_BRZDXX b") + join +
                          QStringLiteral(" where b.GHID00=:VISIT and COALESCE(a.SFCRB0,'0')<>'0' and");
    // Part A: coded diagnoses not carded in the period (and, where the once-per-patient
    // rule applies, not reported once per patient).
    QString sql = coded + QStringLiteral(" not") + carded(QStringLiteral("a.JBMC00"), period);
    if (!visitCardsOnly) {
        sql += QStringLiteral(" and not") + once;
        // Part B: diseases reported once per patient, never carded.
        sql += QStringLiteral(" union all ") + coded + once + QStringLiteral(" and not") +
               carded(QStringLiteral("a.JBMC00"), QString());
    }
    // Part C: diagnoses without a code (or whose text is not the code's name) that hold a
    // keyword of a notifiable disease.
    sql += QStringLiteral(" union all select a.JBMC00 from YS_BRZDXX b"
                          " left join XT_ICD900 d on d.ICD900=b.ICD900"
                          " join BM_TYZD00 k on k.ZDMC00=:KEYWORDS and k.YXBZ00='1' and k.BH0000 is not null"
                          " and trim(k.MC0000)<>'' and position(trim(k.MC0000) in b.ZDMC00)>0"
                          " join XT_ICD900 a on a.ICD900=trim(k.BH0000)"
                          " where b.GHID00=:VISIT and (b.ICD900 is null or d.JBMC00 is distinct from b.ZDMC00)"
                          " and COALESCE(a.SFCRB0,'0')<>'0' and not") +
           carded(QStringLiteral("a.JBMC00"), period) + QStringLiteral(" limit 1");
    // Named parameters are needed because the same visit and patient values recur in several parts
    // of the union.
    DbResult q = db.exec(SqlStatement::byName(sql, {{QStringLiteral("VISIT"), NumberOrNull(visitId)},
                                                    {QStringLiteral("PATIENT"), patientId},
                                                    {QStringLiteral("ONCELIST"), kOnceList},
                                                    {QStringLiteral("KEYWORDS"), kKeywordList}}));
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// "Latest" means the highest card id, not the latest date: with card 10 dated 20230105 and card 12
// dated 20220301, the answer is 20220301. The date limit applies after that choice, so if the
// highest card is dated in the future the result is nullopt, not an older card.
std::optional<QString> LatestConfirmedCardDate(DbSession& db, qint64 patientId, const QString& disease)
{
    DbResult q = db.exec(
        {QStringLiteral("select zdrq00 from YS_CRBDJ0 where BRID00=? and sfqr00='Y'"
                        " and ZDRQ00<=to_char(localtimestamp,'YYYYMMDD')::bpchar and JBMC00=?"
                        " and djid00=(select max(djid00) from ys_crbdj0 where BRID00=? and sfqr00='Y' and JBMC00=?)"),
         {patientId, disease, patientId, disease}});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString().trimmed();
}

bool IsOncePerPatientDisease(DbSession& db, const QString& disease)
{
    return db.exec({QStringLiteral("select 1 from BM_TYZD00 where ZDMC00=? and trim(BZ0000)=trim(?) limit 1"),
                    {kOnceList, disease}})
               .size() > 0;
}

bool AnyOncePerPatientDisease(DbSession& db)
{
    return db.exec({QStringLiteral("select 1 from BM_TYZD00 where ZDMC00=? limit 1"), {kOnceList}}).size() > 0;
}

// Counts the patient's cards with the box's flag set, but only while the once list has an entry
// whose BH0000 is that box number. Box 25 reads column CRB025 and needs an entry "25"; without it
// the count is 0 whatever the cards hold.
int CardsWithOncePerPatientBox(DbSession& db, qint64 patientId, int box)
{
    // The flag's column comes from this fixed set, never from input.
    QString flag;
    switch (box) {
    case 4:
        flag = QStringLiteral("CRB004");
        break;
    case 7:
        flag = QStringLiteral("CRB007");
        break;
    case 25:
        flag = QStringLiteral("CRB025");
        break;
    case 64:
        flag = QStringLiteral("CRB064");
        break;
    // Returning here keeps an empty column name out of the SQL text below.
    default:
        return 0;
    }
    // A stored flag counts as set as the card window reads it: anything but "0" or empty.
    const QString sql =
        QStringLiteral("select count(*) COU from YS_CRBDJ0 where BRID00=? and %1 is not null and trim(%1)<>'0'"
                       " and exists (select 1 from BM_TYZD00 where ZDMC00=? and trim(BH0000)=?)")
            .arg(flag);
    return db.scalar({sql, {patientId, kOnceList, QString::number(box)}}).toInt();
}

// The right needs module 8BN of the current system to be enabled (BZ0000 not '0') and granted to
// at least one group the employee belongs to.
bool HoldsCardConfirmRight(DbSession& db, int empNo)
{
    DbResult q = db.exec({QStringLiteral(" select MKDM00,MKNBMC from XT_XTMK00 where XTDM00=? and MKDM00='8BN' and "
                                         " (BZ0000<>'0' and MKDM00 in (select MKDM00 from XT_ZBQX00 "
                                         " where XTDM00=? and ZBDM00 in ( select ZBDM00 from "
                                         " VW_XT_YHZB00 where YGBH00=?)))"),
                          {Program().SystemCode, Program().SystemCode, empNo}});
    return q.size() > 0;
}

// The text goes after a "where". Level 1 takes no parameter, while the others have one
// placeholder, for FJDID0, that the caller must bind. Any level other than 1 to 3 is treated as 4.
QString PlaceListCondition(int level)
{
    // Entries of one ordering value keep the dictionary's order.
    switch (level) {
    case 1:
        return QStringLiteral("ZDLB00='1' order by SFMRZ0, XXZDID");
    case 2:
        return QStringLiteral("ZDLB00='2' and FJDID0=? order by SFMRZ0, XXZDID");
    case 3:
        return QStringLiteral("ZDLB00='3' and FJDID0=? order by SFMRZ0, XXZDID");
    default:
        return QStringLiteral("ZDLB00='4' and FJDID0=? order by SFMRZ0, XXZDID");
    }
}
