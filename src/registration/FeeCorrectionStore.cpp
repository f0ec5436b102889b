/*
 * Finds charges that can be corrected and carries out a correction through functions of the
 * database. ReadCorrectionLists reuses the conditions of CorrectionRegistrations as a sub-select
 * to collect three lists, whose index matches the page that CorrectionDetails and CorrectCharge
 * expect. Rows travel as maps from upper-case column names to text, so a row read here can be
 * handed back as it is. Writing happens in CorrectCharge, which commits when no user message comes
 * back.
 */
#include "registration/FeeCorrectionStore.h"
#include "registration/ColumnText.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

namespace {

std::vector<CorrectionRow> feeCorrectionRows(DbSession& db, const QString& sql, const QVariantList& values)
{
    std::vector<CorrectionRow> rows;
    auto q = db.exec({sql, values});
    while (q.next()) {
        CorrectionRow r;
        for (int i = 0; i < q.columnCount(); ++i)
            r.insert(q.columnName(i).toUpper(), registration::text(q.value(i)));
        rows.push_back(r);
    }
    return rows;
}

// The search's conditions on VW_SF_BRGH00 and their values, after the days.
QString feeCorrectionFilter(const CorrectionSearch& s, QVariantList& values)
{
    // A condition and its value are added in the same step, so placeholders and values keep one
    // order. Blank fields add nothing and leave the search wider.
    QString filter;
    if (!s.card.isEmpty()) {
        filter = QStringLiteral(" and BRID00 in (select brid00 from ic_yhxx00 where ickh00=? and ZT0000='1') ");
        values << s.card;
    }
    if (!s.regNo.trimmed().isEmpty()) {
        // Comparing as bpchar ignores trailing blanks, so a number stored padded in a character
        // column still matches the trimmed input.
        filter += QStringLiteral(" and GHH000=trim(?)::bpchar ");
        values << s.regNo.trimmed();
    }
    if (!s.recordNo.trimmed().isEmpty()) {
        filter += QStringLiteral(" and trim(BRBLH0)=? ");
        values << s.recordNo.trimmed();
    }
    if (!s.name.trimmed().isEmpty()) {
        filter += QStringLiteral(" and xm0000=? ");
        values << s.name;
    }
    return filter;
}

}  // namespace

std::vector<CorrectionRow> CorrectionRegistrations(DbSession& db, const CorrectionSearch& search)
{
    QVariantList values{search.from, search.to};
    const QString filter = feeCorrectionFilter(search, values);
    return feeCorrectionRows(db,
                             QStringLiteral("select * from VW_SF_BRGH00 A where SFYY00='N' and THRQ00 is null "
                                            "and GHRQ00>=? and GHRQ00<=? ") +
                                 filter + QStringLiteral(" order by GHH000"),
                             values);
}

CorrectionLists ReadCorrectionLists(DbSession& db, const CorrectionSearch& search, const QString& patientId,
                                    const QString& ybghh)
{
    CorrectionLists out;
    // The registrations of the search, as one bound sub-select.
    QVariantList regValues{search.from, search.to};
    // The fragment brings its own placeholders, so a query that embeds regs must bind regValues at
    // that place. It yields trimmed numbers, hence the trim on the outer column.
    const QString regs = QStringLiteral(" (select trim(GHH000) from VW_SF_BRGH00 A where SFYY00='N' and THRQ00 is null "
                                        "and GHRQ00>=? and GHRQ00<=? ") +
                         feeCorrectionFilter(search, regValues) + QStringLiteral(") ");
    // The patient is looked up just for a ybghh other than empty or "0"; without a BM_BRXXB0 row
    // the lists stay empty.
    if (!ybghh.isEmpty() && ybghh != QLatin1String("0") &&
        db.exec({QStringLiteral("select 1 from BM_BRXXB0 where BRID00=?"), {NumberOrNull(patientId)}}).isEmpty()) {
        out.incomplete = true;
        return out;
    }
    out.lists[0] = feeCorrectionRows(
        db,
        QStringLiteral("select * from YF_MZCF00 D where trim(D.GHH000) in ") + regs +
            QStringLiteral(" and D.CFZT00 in ('0','5') and D.BCCFH0 in (select A.CFLSH0 from YF_MZCF00 A,SF_BRFY00 B "
                           "where A.DJH000=B.DJH000 and B.JZDH00=0 and A.GHH000=D.GHH000) order by D.CFLSH0"),
        regValues);
    out.lists[1] = feeCorrectionRows(
        db,
        QStringLiteral("select * from VW_SF_YJYW00 D where coalesce(D.SFDJH0,0)=0 and trim(D.GHH000) in ") + regs +
            QStringLiteral(" and D.CXDJH0 in (select A.YJDJH0 from YJ_YW0000 A,SF_BRFY00 B where A.SFDJH0=B.DJH000 "
                           "and A.ZYHGHH=D.GHH000 and B.JZDH00=0) order by D.YJDJH0"),
        regValues);
    // The patient id stands before the sub-select in the statement, so it must come first: id,
    // from, to, then the values of the filter.
    QVariantList feeValues{NumberOrNull(patientId)};
    feeValues << regValues;
    out.lists[2] = feeCorrectionRows(
        db,
        QStringLiteral("select A.* from SF_FYMX00 A,SF_BRFY00 B where A.DJH000=B.DJH000 and B.JZDH00=0 "
                       "and B.JFLBID=1 and A.CXBZ00='Z' and A.SFYDJ0='1' and B.BRID00=? and trim(B.MZH000) in ") +
            regs + QStringLiteral(" order by A.DJH000,A.XH0000"),
        feeValues);
    return out;
}

std::vector<CorrectionRow> CorrectionDetails(DbSession& db, int page, const CorrectionRow& row)
{
    // The key is padded to 16 characters: a number of ten gets six blanks, a longer one is not
    // cut.
    if (page == 0)
        return feeCorrectionRows(db, QStringLiteral("select * from YF_MZCFMX where CFLSH0=? order by CFID00"),
                                 {row.value("CFLSH0").leftJustified(16, u' ')});
    return feeCorrectionRows(db, QStringLiteral("select * from VW_SF_YJYWMX where YJDJH0=?"), {row.value("YJDJH0")});
}

// The ordering decides which number is returned for a patient with several cards. ZT0000 plays no
// part, unlike in the card search.
QString FirstCardNumber(DbSession& db, const QString& patientId)
{
    return registration::text(db.scalar(
        {QStringLiteral("select ICKH00 from ic_yhxx00 where BRID00=? order by ICKH00"), {NumberOrNull(patientId)}}));
}

CorrectionOutcome CorrectCharge(DbSession& db, int page, const CorrectionRow& row, const QString& name,
                                const QString& sex, const CorrectionBy& by)
{
    CorrectionOutcome outcome;
    try {
        UnitOfWork work(db);
        DbResult out;
        // These five values end the argument list on each page: one key before them makes six,
        // four values on the last page make nine.
        const QVariantList common{by.doctor, by.doctorName, by.dept, by.approver, by.reason};
        if (page == 0) {
            out = db.exec({QStringLiteral("select * from SP_SF_BRTF00_CFD000(?,?,?,?,?,?)"),
                           QVariantList{row.value("BCCFH0")} + common});
        } else if (page == 1) {
            out = db.exec({QStringLiteral("select * from SP_SF_YJGZ00_YJD000(?,?,?,?,?,?)"),
                           QVariantList{row.value("CXDJH0")} + common});
        } else {
            out =
                db.exec({QStringLiteral("select * from SP_SF_BRTF00_REG000(?,?,?,?,?,?,?,?,?)"),
                         QVariantList{NumberOrNull(row.value("MXID00")), NumberOrNull(row.value("DJH000")), name, sex} +
                             common});
        }
        if (out.next()) {
            outcome.userMessage = registration::text(out.value(0));
            outcome.systemMessage = registration::text(out.value(1));
        }
        // A refusal writes nothing; only a correction is kept.
        if (outcome.userMessage.isEmpty())
            work.commit();
    } catch (const DbError&) {
        // Unwinding has already destroyed work at this point. The rethrow lets the caller tell a
        // database failure from a refusal, which comes back as userMessage.
        RollbackQuietly(db);
        throw;
    }
    return outcome;
}
