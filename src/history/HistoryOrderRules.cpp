/*
 * Holds the rules and database work behind the order lists: it builds the list queries, decides
 * from a row's codes which popup entries are offered, and carries out reversal, withdrawal,
 * voiding and special-disease changes. The popup decisions touch no database; they depend on their
 * arguments alone. Each write runs in its own UnitOfWork that is committed as the last step, so a
 * function that returns early leaves without committing.
 */
#include "history/HistoryOrderRules.h"

#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

namespace {

// A prescription's number as its char(16) key holds it.
QString prescriptionKey(const QString& number)
{
    return PadKey(number, 16);
}

// The comparison is exact and does not trim, so states have to arrive without padding.
bool stateIn(const QString& state, std::initializer_list<const char*> states)
{
    for (const char* s : states)
        if (state == QLatin1String(s))
            return true;
    return false;
}

// A request of the given state may be reversed here while its days limit allows: a limit of
// "0" is none, and the export window has no limit.
bool reversalInTime(const HistoryOrderRow& row, bool exporting, const QString& daysLimit)
{
    // With a limit of "3", an order with KDJGTS 2 passes (3 > 2) and one with 3 does not. An empty
    // or non-numeric limit fails the conversion and allows reversal for the export window only.
    const QString limit = daysLimit.trimmed();
    bool ok = false;
    const int days = limit.toInt(&ok);
    return exporting || limit == QStringLiteral("0") || (ok && days > row.KDJGTS.toInt());
}

// Void is offered in state "0" only, the state in which VoidHistoryOrder accepts an order still in
// force. In state "1" reversal takes its place, if RefundHere allows it. A reversed prescription
// keeps just the special-disease entry.
void prescriptionItems(OrderPopupShown& items, const HistoryOrderRow& row, bool patient, bool exporting,
                       bool refundHere)
{
    items.SpecialDisease = true;
    // Saving as a template: an order written, charged or dispensed, not reversed.
    items.SaveAsTemplate = !patient && !exporting && !row.Reversed && stateIn(row.ZT0000, {"0", "1", "2"});
    if (row.ZT0000 == QStringLiteral("0") && !row.Reversed) {
        items.Void = true;
        items.Reversal = exporting;
    } else if (row.ZT0000 == QStringLiteral("1") && !row.Reversed) {
        items.Reversal = refundHere;
    }
}

void requestItems(OrderPopupShown& items, const HistoryOrderRow& row, bool patient, bool exporting, bool listFocused,
                  const OrderPopupSettings& settings)
{
    items.SpecialDisease = patient;
    // Unlike a prescription, a request in state "1" can still be voided; VoidHistoryOrder accepts
    // the same two states, so the two places must change together.
    const bool early = stateIn(row.ZT0000, {"0", "1"});
    if (early && !row.Reversed) {
        items.Void = true;
        items.Reversal = exporting;
    } else if (early && row.Reversed) {
        items.ReversalWithdrawal = true;
    } else if (row.ZT0000 == QStringLiteral("2") && !row.Reversed) {
        // The export window escapes the days limit inside reversalInTime, but RefundHere still
        // applies to it.
        items.Reversal = reversalInTime(row, exporting, settings.ReversalDaysLimit) && settings.RefundHere;
    }
    if (listFocused && stateIn(row.ZT0000, {"2", "3", "4"})) {
        items.ImageTextReport = true;
        items.TextReport = true;
        items.ImageBrowse = true;
    }
    const bool lab = row.CFLB00 == QStringLiteral("4");
    // The patient window gets its result entries whether or not the list has the focus; the other
    // windows offer the lab report only with it.
    if (patient) {
        items.ExamResult = !lab && row.ZT0000 == QStringLiteral("4");
        items.LabResults = lab && settings.LabResultsOffered;
    } else if (listFocused && lab) {
        items.LabReport = true;
    }
}

}  // namespace

// The placeholders are positional, so values are added in the order the conditions are written:
// the visit number first, when present, then the patient. A blank patient id is bound as null, and
// since "= null" is true for no row in SQL, the list comes back empty.
SqlStatement PatientOrdersStatement(const QString& ghh000, const QString& brid00, bool allVisits)
{
    SqlStatement st;
    st.sql = QStringLiteral("select a.*,'N' yybz00 from vw_ys_bscfzl a where ");
    if (!allVisits) {
        st.sql += QStringLiteral("a.ghh000=? and ");
        st.values << ghh000;
    }
    st.sql += QStringLiteral("a.brid00=? order by a.kdrq00,a.cfbz00,a.cflb00,a.cflsh0");
    st.values << (brid00.trimmed().isEmpty() ? QVariant() : QVariant(brid00.trimmed()));
    return st;
}

SqlStatement VisitOrdersListStatement(const QString& ghid)
{
    return {QStringLiteral("select * from vw_ys_cfzl00 where ghid00=? order by cfbz00,cflb00,cflsh0"),
            {ghid.trimmed().isEmpty() ? QVariant() : QVariant(ghid.trimmed())}};
}

SqlStatement OrderLinesStatement(bool prescription, const QString& number)
{
    return {prescription ? QStringLiteral("select * from VW_YS_BSCFMX where cflsh0=?")
                         : QStringLiteral("select * from VW_YS_BSZLMX where cflsh0=?"),
            {number}};
}

OrderPopupShown OrderPopupItems(HistoryMember member, const HistoryOrderRow& row, int empNo, bool listFocused,
                                const OrderPopupSettings& settings)
{
    OrderPopupShown items;
    const bool patient = member == HistoryMember::Patient;
    const bool exporting = member == HistoryMember::Export;
    // Outside the patient window a doctor gets entries only on orders of their own. The employee
    // number is compared as plain decimal text, so 12 matches "12" but not "012".
    if (!patient && row.KDYS00 != QString::number(empNo))
        return items;
    items.Refresh = patient;
    if (row.CFBZ00 == QStringLiteral("1"))
        prescriptionItems(items, row, patient, exporting, settings.RefundHere);
    else if (row.CFBZ00 == QStringLiteral("2"))
        requestItems(items, row, patient, exporting, listFocused, settings);
    return items;
}

VisitPopupShown VisitPopupItems(HistoryMember member, const QString& jzys00, const QString& thbz00, int empNo)
{
    VisitPopupShown items;
    // Both conditions must hold: the visit is this doctor's and its status reads 已诊. The values
    // are trimmed first, so padding does not prevent a match.
    items.CancelRequest = jzys00.trimmed() == QString::number(empNo) && thbz00.trimmed() == QStringLiteral("已诊");
    items.Refresh = member == HistoryMember::Patient;
    return items;
}

void RequestPrescriptionReversal(DbSession& db, const QString& number, int empNo)
{
    UnitOfWork work(db);
    // The line ids are joined with a star after each one: ids 101 and 102 become "101*102*", and a
    // prescription without lines gives an empty string. They are read in the same unit of work as
    // the call that uses them.
    QString lines;
    DbResult q = db.exec(
        {QStringLiteral("select CFID00 from YS_CFMX00 where CFLSH0=? order by CFID00"), {prescriptionKey(number)}});
    while (q.next())
        lines += q.text(0).trimmed() + QLatin1Char('*');
    db.exec({QStringLiteral("select * from SP_YS_CFTY(?, ?, ?, 0)"), {prescriptionKey(number), lines, empNo}});
    work.commit();
}

void RequestOrderReversal(DbSession& db, const QString& number, int empNo, int deptNo)
{
    UnitOfWork work(db);
    db.exec({QStringLiteral("select SP_YS_YJYWCX(?, ?, ?)"), {NumberOrNull(number), empNo, deptNo}});
    work.commit();
}

void WithdrawOrderReversal(DbSession& db, const QString& number, int empNo, int deptNo)
{
    UnitOfWork work(db);
    db.exec({QStringLiteral("select SP_YJ_CXCX00(?, ?, ?, 'N')"), {NumberOrNull(number), empNo, deptNo}});
    work.commit();
}

bool HasSpecialDiseases(DbSession& db, const QString& patientId)
{
    const QString id = patientId.trimmed();
    return db.scalar({QStringLiteral("select FBBH00 from BM_BRXXB0 where BRID00=?"),
                      {id.isEmpty() ? QVariant() : QVariant(id)}})
               .toString()
               .trimmed() == QStringLiteral("3");
}

// A request's code is found through its disease name in BM_TSBZB0, not through the BH0000 stored
// on the request. SetOrderSpecialDisease must therefore be given a name spelled as in that table
// for the code to be read back.
QString OrderSpecialDisease(DbSession& db, bool request, const QString& number)
{
    const QVariant code =
        request ? db.scalar({QStringLiteral("select a.BH0000 from BM_TSBZB0 a, YJ_YW0000 b where b.MC0000=a.MC0000 "
                                            "and b.YJDJH0=?"),
                             {NumberOrNull(number)}})
                : db.scalar({QStringLiteral("select TSBZBH from YS_CFXXB0 where CFLSH0=?"), {prescriptionKey(number)}});
    return code.toString().trimmed();
}

void SetOrderSpecialDisease(DbSession& db, bool request, const QString& number, const QString& code,
                            const QString& name)
{
    UnitOfWork work(db);
    if (request) {
        db.exec({QStringLiteral("update YJ_YW0000 set BH0000=?, MC0000=? where YJDJH0=?"),
                 {code, name, NumberOrNull(number)}});
    } else {
        // The code is kept in two tables for a prescription, and both updates share one commit so
        // they cannot end up different. The name is stored for requests only.
        db.exec({QStringLiteral("update YS_CFXXB0 set TSBZBH=? where CFLSH0=?"), {code, prescriptionKey(number)}});
        db.exec({QStringLiteral("update YF_MZCF00 set TSBZBH=? where CFLSH0=?"), {code, prescriptionKey(number)}});
    }
    work.commit();
}

OrderTemplateSave OrderTemplateSaveOf(const QString& category, const QString& quantity)
{
    OrderTemplateSave save;
    if (category == QStringLiteral("0") || category == QStringLiteral("1")) {
        save.Kind = OrderTemplateKind::Western;
    } else if (category == QStringLiteral("2")) {
        save.Kind = OrderTemplateKind::Herbal;
        // The doses are the text before 剂: "7剂" gives "7". Without that character the count falls
        // back to "3".
        const int at = quantity.indexOf(QStringLiteral("剂"));
        save.Doses = at < 0 ? QStringLiteral("3") : quantity.left(at).trimmed();
    }
    return save;
}

// An empty result means voided or nothing to do, such as an unknown number; any other text is the
// refusal to show the user.
QString VoidHistoryOrder(DbSession& db, bool prescription, const QString& number, const QString& name)
{
    UnitOfWork work(db);
    if (prescription) {
        const QString no = prescriptionKey(number.trimmed());
        // "for update" locks the row, so another session cannot change its state between this
        // check and the updates below.
        DbResult q = db.exec({QStringLiteral("select CFZT00 from YF_MZCF00 where CFLSH0=? for update"), {no}});
        if (!q.next())
            return {};
        const QString state = q.text(0).trimmed();
        if (state != QStringLiteral("0") && state != QStringLiteral("3"))
            return QStringLiteral("对不起！该处方已发药或已收费，你无法进行删除操作！");
        // The two tables use different codes for a voided prescription, '3' here and '2' in
        // YS_CFXXB0. State "3" also passes the check above, so voiding a second time just writes
        // the same values again.
        db.exec({QStringLiteral("update YF_MZCF00 set CFZT00='3' where CFLSH0=?"), {no}});
        db.exec({QStringLiteral("update YS_CFXXB0 set CFZT00='2' where CFLSH0=?"), {no}});
    } else {
        DbResult q =
            db.exec({QStringLiteral("select XMZT00 from YJ_YW0000 where YJDJH0=? for update"), {number.trimmed()}});
        if (!q.next())
            return {};
        const QString state = q.text(0).trimmed();
        // "6" is the state written below, so an already voided request counts as done and is not
        // refused as charged.
        if (state == QStringLiteral("6"))
            return {};
        if (state != QStringLiteral("0") && state != QStringLiteral("1"))
            return QStringLiteral("诊疗单\"") + name.trimmed() + QStringLiteral("\"已经收过费，不能删除！");
        db.exec({QStringLiteral("update YJ_YW0000 set XMZT00='6' where YJDJH0=?"), {number.trimmed()}});
    }
    work.commit();
    return {};
}
