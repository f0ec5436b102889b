/*
 * Lists a patient's refund requests for one department and stamps the chosen ones with the
 * confirming doctor and the day. ListRequests and RequestLines only read, turning rows into
 * trimmed text for display. Confirm does its work in one transaction: it locks the requests,
 * compares refunds with charges, then updates. The same view, VW_YS_YW0000_TFQR, decides what is
 * listed, checked and stamped, so the three stay in step.
 */
#include "registration/RefundConfirmation.h"

#include "common/SharedRoutines.h"
#include "db/DbSession.h"
#include "db/UnitOfWork.h"

namespace RefundConfirmation {

// The placeholders are the patient first, then the department; ListRequests binds them in that
// order.
QString ListSql()
{
    return QStringLiteral(
        "Select brid00,yjdjh0,yjfzh0,zyhghh,brxm00,yexm00,zlxmjc,xb0000,xmzt00,csrq00,lrxm00,kdsj00,zje000,"
        "mzzybz,kdysxm,kdksmc,kdrq00,jzbz00,bwmc00,bz0000,zdmc00,sl0000,zxsl00,cxdjh0,zxr000,QRYSBH,QRYSXM,QRRQ00"
        " from VW_YS_YW0000_TFQR b where brid00=? and KDKSBH=? order by yjdjh0");
}

std::vector<QHash<QString, QString>> ListRequests(DbSession& db, qint64 patient, int department)
{
    auto rows = db.exec({ListSql(), {patient, department}});
    std::vector<QHash<QString, QString>> out;
    while (rows.next()) {
        QHash<QString, QString> row;
        for (int c = 0; c < rows.columnCount(); ++c)
            row.insert(rows.columnName(c).toLower(), rows.value(c).toString().trimmed());
        out.push_back(row);
    }
    return out;
}

std::vector<QStringList> RequestLines(DbSession& db, const QString& requestNo)
{
    auto lines = db.exec({QStringLiteral("Select yjdjh0,zlxmid,xmmc00,jgdw00,ckz000,bz0000,id0000,sl0000"
                                         " from yj_ywmx00 where yjdjh0=? order by id0000"),
                          {requestNo}});
    std::vector<QStringList> out;
    while (lines.next()) {
        QStringList line;
        // This order fixes the position of each text in the line that callers receive. Values are
        // fetched by name, so the order of the select does not matter.
        for (const char* f : {"xmmc00", "jgdw00", "sl0000", "ckz000", "bz0000"})
            line << lines.value(QString::fromLatin1(f)).toString().trimmed();
        out.push_back(line);
    }
    return out;
}

int Confirm(DbSession& db, const QStringList& numbers, DbId patient, int department, int doctor, QString& error)
{
    error.clear();
    if (numbers.isEmpty())
        return 0;
    const QString chosen = SqlArrayValue(numbers);
    // Opened before the locking select, because row locks last only as long as their transaction.
    // Locking in YJDJH0 order makes two overlapping confirmations wait for one another instead of
    // deadlocking.
    UnitOfWork work(db);
    // The chosen rows and the charged requests they refund are held while the amounts are
    // added up: a refund written meanwhile by another desk cannot slip past the check.
    db.exec({QStringLiteral("select 1 from YJ_YW0000 where YJDJH0 = ANY(CAST(? AS text[]))"
                            " or YJDJH0 in (select CXDJH0 from YJ_YW0000 where YJDJH0 = ANY(CAST(? AS text[])))"
                            " order by YJDJH0 for update"),
             {chosen, chosen}});
    // The sum takes in all refunds naming the same charged request, not just the chosen ones,
    // except those in state '6'. With 100 charged and refunds of -60 and -50, it gives 110 > 100,
    // so a chosen one of the two is refused even though each alone would fit.
    auto over =
        db.exec({QStringLiteral("select string_agg(v.YJDJH0, ',' order by v.YJDJH0) from VW_YS_YW0000_TFQR v"
                                " where v.YJDJH0 = ANY(CAST(? AS text[])) and v.BRID00=? and v.KDKSBH=?"
                                "   and (v.TFJE00 > v.YSJE00"
                                "        or (v.CXDJH0 is not null and (select -sum(c.ZJE000) from YJ_YW0000 c"
                                "             where c.CXDJH0=v.CXDJH0 and c.SL0000<0 and c.XMZT00<>'6') > v.YSJE00))"),
                 {chosen, patient.toDb(), department}});
    // string_agg without matching rows still gives one row, holding null; empty text therefore
    // means that no request is over.
    const QString refused = over.next() ? over.text(0).trimmed() : QString();
    if (!refused.isEmpty()) {
        error = QStringLiteral("退费金额超过收费金额,不能确认:") + refused;
        return 0;  // the unit rolls back
    }
    // The view is asked again, so a number it does not list for this patient and department is
    // passed over without an error. The count returned can thus be smaller than the count of
    // numbers.
    auto done = db.exec({QStringLiteral("update YJ_YW0000 set QRYSBH=?, QRRQ00=to_char(localtimestamp,'YYYYMMDD')"
                                        " where YJDJH0 in (select v.YJDJH0 from VW_YS_YW0000_TFQR v"
                                        "   where v.YJDJH0 = ANY(CAST(? AS text[])) and v.BRID00=? and v.KDKSBH=?)"),
                         {doctor, chosen, patient.toDb(), department}});
    const int stamped = done.numRowsAffected();
    work.commit();
    return stamped;
}

}  // namespace RefundConfirmation
