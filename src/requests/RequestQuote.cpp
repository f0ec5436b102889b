/*
 * Lets a request page being edited repeat orders from another visit of the same patient.
 * StepQuoteVisit moves a quote cursor kept in the encounter window's state, using
 * NeighbourRequestVisit to find the nearest visit with usable requests. For the other-items page,
 * QuoteOtherItems reads the requests of a given visit and appends them as lines marked as quoted.
 * That mark lets RemoveQuotedRequestLines take them out again when another visit is quoted, while
 * lines typed by hand stay.
 */
#include "requests/RequestQuote.h"
#include "common/EncounterPage.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "requests/OtherItems.h"
#include "requests/RequestRecords.h"

namespace {

// The item classes of the exam lists, or the lab class, as a condition on c.LBBH00.
QString quoteKindCondition(QuoteKind kind, const QStringList& excludedKinds, QVariantList& values)
{
    // Adds no placeholder and binds nothing, so the values list still matches the SQL.
    if (kind == QuoteKind::Lab)
        return QStringLiteral("c.LBBH00='4'");
    values << QVariant(excludedKinds);
    // A null class counts as empty text, since a null comparison would drop the row. An empty
    // exclusion list lets every class through.
    return QStringLiteral("COALESCE(c.LBBH00,'') <> ALL(CAST(? AS text[]))");
}

}  // namespace

DbId NeighbourRequestVisit(DbSession& db, DbId patient, DbId from, bool next, QuoteKind kind,
                           const QStringList& excludedKinds, DbId skip)
{
    QVariantList values{patient.toDb()};
    QString sql = QStringLiteral("select %1(b.GHID00) from SF_BRXXB0 b where b.BRID00=? and exists (select 1 from "
                                 "YJ_YW0000 a, BM_ZLZD00 c where a.ZYGHID=b.GHID00 and a.MZZYBZ='0' and "
                                 "a.ZLXMID=c.ZLXMID and ")
                      .arg(next ? QStringLiteral("min") : QStringLiteral("max"));
    sql += quoteKindCondition(kind, excludedKinds, values);
    // The comparison is strict, so the starting visit is never found again. With visits 10, 20 and
    // 30 and the cursor at 20, next takes min of those above (30) and previous takes max of those
    // below (10).
    sql += QStringLiteral(" and a.XMZT00<>'6' and a.SL0000>0) and b.GHID00") + (next ? u'>' : u'<') + u'?';
    values << from.toDb();
    if (!skip.isNone()) {
        sql += QStringLiteral(" and b.GHID00<>?");
        values << skip.toDb();
    }
    // min or max over no rows still gives one row holding null, which becomes the none answer.
    return DbId::fromDb(db.scalar({sql, values}));
}

DbId StepQuoteVisit(IEncounterFrame& frame, bool next, QuoteKind kind, const QStringList& excludedKinds,
                    bool skipRecordVisit)
{
    VisitContext& v = frame.Visit();
    EncounterWindowState& st = frame.State();
    if (v.CurOperYwdh.RecordId.isNone())
        v.CurOperYwdh.RecordId = v.CurGhxx.GHID00;
    if (st.FQuoteVisitId.isNone())
        st.FQuoteVisitId = v.CurGhxx.GHID00;
    const DbId found = NeighbourRequestVisit(frame.Session(), v.CurBrxx.BRID00, st.FQuoteVisitId, next, kind,
                                             excludedKinds, skipRecordVisit ? v.CurOperYwdh.RecordId : DbId::none());
    using C = EncounterCommand;
    frame.SetCommandEnabled(next ? C::TBtnPrev : C::TBtnLast, true);
    // On a miss the cursor keeps its place, so the opposite button steps on from the last visit
    // found.
    if (found.isNone())
        frame.SetCommandEnabled(next ? C::TBtnLast : C::TBtnPrev, false);
    else
        st.FQuoteVisitId = found;
    return found;
}

QString RegistrationNumberOf(DbSession& db, DbId visit)
{
    return db.scalar({QStringLiteral("select GHH000 from SF_BRXXB0 where GHID00=?"), {visit.toDb()}})
        .toString()
        .trimmed();
}

void RemoveQuotedRequestLines(OtherItems& items)
{
    CachedRowsModel& lines = items.open();
    // Runs from the bottom so that a deletion cannot shift rows still to be checked.
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        if (items.text(r, "ZLXMID").isEmpty() || items.text(r, "YJMXZT") == QLatin1String("1"))
            lines.deleteRow(r);
}

int QuoteOtherItems(OtherItems& items, DbId visit, const RequestVisit& open, const QStringList& excludedKinds,
                    QString& firstNumber, QString& firstDoctor)
{
    DbSession& db = items.db();
    QVariantList values;
    // The request's own note wins over the catalogue's unless blank. DJ0000 is the unit price: 100
    // for a quantity of 3 gives 33.3333. The SL0000>0 filter keeps the division from meeting zero.
    QString sql = QStringLiteral(
        "select a.*, b.BMMC00 BMMC, COALESCE(NULLIF(trim(a.JCQZY0),''), c.JCQZYSX) JCQZYSX, "
        "round(COALESCE(a.ZJE000,0)/a.SL0000, 4) DJ0000 from YJ_YW0000 a "
        "join BM_BMBM00 b on a.YJKSBH=b.BMBH00 join BM_ZLZD00 c on a.ZLXMID=c.ZLXMID where a.MZZYBZ='0' and ");
    sql += quoteKindCondition(QuoteKind::Exam, excludedKinds, values);
    sql += QStringLiteral(" and a.ZYGHID=? and a.SL0000>0 and a.XMZT00<>'6' and not exists (select 1 from YJ_YW0000 d "
                          "where d.CXDJH0=a.YJDJH0 and d.ZYGHID=?) order by a.YJDJH0");
    values << visit.toDb() << visit.toDb();
    DbResult source = db.exec({sql, values});
    // Leaves before anything is removed, so a visit with nothing to quote keeps the page's present
    // lines.
    if (!source.next())
        return 0;

    RemoveQuotedRequestLines(items);
    CachedRowsModel& lines = items.open();
    firstNumber = source.text(QStringLiteral("YJDJH0")).trimmed();
    firstDoctor = source.text(QStringLiteral("KDYSXM")).trimmed();
    static const char* const copied[] = {"YJDJH0", "ZLXMJC", "ZLXMID", "DW0000",  "ZJE000", "BRID00", "ZYGHID",
                                         "MZZYBZ", "BRXM00", "XB0000", "CSRQ00",  "KDYS00", "KDYSXM", "KDKSBH",
                                         "YSSZKS", "LRXM00", "SL0000", "XMZT00",  "ZSDYMC", "TSBSMC", "BH0000",
                                         "MC0000", "ZDMC00", "ZDID00", "JCQZYSX", "DCBZ00", "DJ0000"};
    int count = 0;
    do {
        const int row = lines.appendRow();
        for (const char* f : copied) {
            const QString field = QString::fromLatin1(f);
            const int at = source.indexOf(field);
            if (at >= 0)
                lines.setValue(row, field, source.value(at));
        }
        lines.setValue(row, QStringLiteral("XGBZ00"), QStringLiteral("0"));
        // The mark RemoveQuotedRequestLines looks for at the next quote.
        lines.setValue(row, QStringLiteral("YJMXZT"), QStringLiteral("1"));
        const ExecDepartment dept =
            items.GetItemExecutionDepartment(source.text(QStringLiteral("ZLXMID")).trimmed(), open);
        lines.setValue(row, QStringLiteral("YJKSBH"), dept.id);
        lines.setValue(row, QStringLiteral("BMMC"), dept.name);
        ++count;
    } while (source.next());
    return count;
}
