/*
 * Reads the documents of one visit into a row list, totals them with the registration fee, and
 * deletes a prescription picked from that list. Load fills m_rows, and the row-based methods work
 * on this copy through Text, so row numbers hold only until the next Load or Clear. Deletion takes
 * the number and kind from the copy but reads state and doctor from the pharmacy table, once
 * before the question and again under a lock.
 */
#include "encounter/VisitSummary.h"
#include "common/SharedRoutines.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "prescription/PrescriptionRecords.h"

namespace {

const QString summaryNotOwn = QStringLiteral("为该病人接诊或会诊时,无权删除非本医师处方!");
const QString summaryCharged = QStringLiteral("对不起！该处方已发药或已收费，你无法进行删除操作！");

QString summaryTrimmed(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The doctor number of the pharmacy copy as text ("1001", never "1001.0").
QString summaryDoctor(const QVariant& v)
{
    // A numeric value loses its decimals, so "1001.0" becomes "1001"; text that is not a number is
    // returned trimmed.
    const QString t = summaryTrimmed(v);
    bool ok = false;
    const qlonglong n = t.toDouble(&ok);
    return ok ? QString::number(n) : t;
}

}  // namespace

Money VisitSummary::GetRegistrationFee(DbSession& db, const QString& GHID00)
{
    const QString g = GHID00.trimmed();
    if (g.isEmpty() || g == QStringLiteral("0") || g == QStringLiteral("-1"))
        return Money();
    bool ok = false;
    const qlonglong id = g.toLongLong(&ok);
    if (!ok)
        return Money();
    // A registration number without a row gives a zero fee, the same as a cash registration.
    auto q = db.exec({QStringLiteral("select GHJE00 from SF_BRXXB0 where GHID00=?"), {id}});
    return q.next() ? q.money(0) : Money();
}

QString VisitSummary::AmountText(Money m)
{
    return m.toDb().toString();
}

VisitSummaryTotals VisitSummary::Load(const QString& GHID00)
{
    // Emptying first means an id that is not a number leaves no rows of the previous visit behind;
    // all totals are then zero.
    Clear();
    VisitSummaryTotals totals;
    bool ok = false;
    const qlonglong id = GHID00.trimmed().toLongLong(&ok);
    if (ok)
        m_rows = m_db.exec(
            {QStringLiteral("select * from VW_YS_CFZL00 where GHID00=? order by CFBZ00,CFLB00,CFLSH0"), {id}});
    for (int r = 0; r < m_rows.size(); ++r) {
        const Money amount = Money::fromDb(m_rows.valueAt(r, m_rows.indexOf(QStringLiteral("CFZJE0"))));
        if (IsPrescription(r))
            totals.prescriptions += amount;
        else
            totals.requests += amount;
    }
    totals.fee = GetRegistrationFee(m_db, GHID00);
    // With prescriptions of 45, requests of 30 and a fee of 5 the total is 80.
    totals.total = totals.fee + totals.requests + totals.prescriptions;
    return totals;
}

void VisitSummary::Clear()
{
    m_rows = DbResult();
}

QString VisitSummary::Text(int row, const char* field) const
{
    // An unknown column, a row out of range and a null value all read as empty text, so callers
    // need no check of their own.
    const int column = m_rows.indexOf(QString::fromLatin1(field));
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    return summaryTrimmed(m_rows.valueAt(row, column));
}

bool VisitSummary::IsPrescription(int row) const
{
    return Text(row, "CFBZ00") == QStringLiteral("1");
}

DbResult VisitSummary::Lines(int row) const
{
    const QString number = Text(row, "CFLSH0");
    if (IsPrescription(row))
        return m_db.exec(
            {QStringLiteral("select * from VW_YS_BSCFMX where CFLSH0=? order by ZB0000,CFID00"), {number}});
    return m_db.exec({QStringLiteral("select * from VW_YS_BSZLMX where CFLSH0=? order by XH0000"), {number}});
}

std::optional<std::optional<QString>> VisitSummary::Supplement(const t_Ghxx& ghxx, const t_Brxx& brxx, Money unpaid,
                                                               bool detailMaintenance)
{
    // Without a card or a known usable amount the outer optional is empty, which tells the caller
    // to change nothing.
    if (ghxx.CardKind == '0' || !brxx.KYJE00)
        return std::nullopt;
    // Usable 20 against unpaid 50 gives the difference of 30; equal amounts give no supplement.
    if (*brxx.KYJE00 < unpaid && WsParams.MZYS_CFLR_TSBJJE)
        return std::optional<QString>(detailMaintenance ? QStringLiteral("0") : AmountText(unpaid - *brxx.KYJE00));
    // The outer optional is set and the inner one empty: hide the pair. Returning std::nullopt
    // here would mean "leave it as it is" instead.
    return std::optional<QString>();
}

bool VisitSummary::DeletePrescription(int row, const QString& doctorId, const QString& GHH000)
{
    const QString no = Text(row, "CFLSH0");
    // An empty number also covers a row outside the list, so nothing below runs without a key.
    if (Text(row, "CFBZ00") == QStringLiteral("2") || no.isEmpty())
        return false;
    const QString padded = PadKey(no, PrescriptionNoWidth);
    // Only trimmed, not normalised like the stored number, so it must arrive as plain digits such
    // as "1001" to match.
    const QString doctor = doctorId.trimmed();
    auto q = m_db.exec({QStringLiteral("select CFZT00,YSGZH0 from YF_MZCF00 where CFLSH0=?"), {padded}});
    if (!q.next() || summaryDoctor(q.value(1)) != doctor) {
        ShowWarning(summaryNotOwn);
        return false;
    }
    const QString state = summaryTrimmed(q.value(0));
    if (!PharmacyStateAllowsChange(state)) {
        ShowWarning(summaryCharged);
        return false;
    }
    // A state that still allows changes but is not "0" ends here without a message.
    if (state != QStringLiteral("0"))
        return false;
    if (!Text(row, "CXCFH0").isEmpty()) {
        ShowWarning(QStringLiteral("对不起！该单据的正单已收费，你无法进行删除操作！"));
        return false;
    }
    if (!AskYesNo(QStringLiteral("删除当前处方，真的吗?"), QStringLiteral("询问")))
        return false;

    const QVariantList key{padded};
    const QString ghh = PadKey(GHH000.trimmed(), RegistrationNoWidth);
    try {
        QString refusal;
        UnitOfWork work(m_db);
        // The desk may have charged it while the question was open: read again under a
        // lock, so a charge either waits for this delete or stops it.
        auto locked =
            m_db.exec({QStringLiteral("select CFZT00,YSGZH0 from YF_MZCF00 where CFLSH0=? for update"), {padded}});
        // A row that has vanished meanwhile is refused like another doctor's.
        if (!locked.next() || summaryDoctor(locked.value(1)) != doctor)
            refusal = summaryNotOwn;
        else if (summaryTrimmed(locked.value(0)) != QStringLiteral("0"))
            refusal = summaryCharged;
        if (!refusal.isEmpty()) {
            // No box while the pharmacy copy is locked.
            work.rollback();
            ShowWarning(refusal);
            return false;
        }
        m_db.exec({QStringLiteral("delete from YF_MZCFMX where CFLSH0=?"), key});
        m_db.exec({QStringLiteral("delete from YF_MZCF00 where CFLSH0=?"), key});
        m_db.exec({QStringLiteral("delete from YS_CFMX00 where CFLSH0=?"), key});
        m_db.exec({QStringLiteral("delete from YS_CFXXB0 where CFLSH0=?"), key});
        // Only requests not yet charged or done go with the prescription.
        const QString derived = QStringLiteral("select YJDJH0 from YJ_YW0000 where ZYHGHH=? and trim(YZCFID)=? "
                                               "and XMZT00 in ('0','1','5')");
        // Detail rows go before their heads: the subquery finds them through YJ_YW0000, so with
        // the heads deleted first it would match nothing and the details would stay. The number is
        // bound unpadded because the column is trimmed.
        m_db.exec({QStringLiteral("delete from YJ_YWMX00 where YJDJH0 in (") + derived + u')', {ghh, no}});
        m_db.exec({QStringLiteral("delete from YJ_YW0000 where YJDJH0 in (") + derived + u')', {ghh, no}});
        // Requests that remain but name this prescription in ZLDCCF lose that reference.
        m_db.exec({QStringLiteral("update YJ_YW0000 set ZLDCCF='' where trim(ZLDCCF)=?"), {no}});
        work.commit();
    } catch (const DbError&) {
        // The unit of work has already gone out of scope when this box opens.
        ShowWarning(QStringLiteral("处方删除出错！"));
        return false;
    }
    // m_rows still holds the deleted row; the caller must Load again to get a current list and
    // totals.
    return true;
}
