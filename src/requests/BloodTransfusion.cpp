/*
 * Reads, saves, deletes and sends rows of XK_SXSQ00 through one DbSession, with a library function
 * that can veto a change. Reads go through the view VW_XK_SXSQ00 with one shared column list,
 * unpacked by position. Save, Delete and Send follow one pattern: open a UnitOfWork, write the
 * rows, ask the library if the settings call for it, then commit, or roll back and show the
 * refusal. SQZT00 steers the flow: Save inserts it as "0", Delete and Send insist on "0", and Send
 * sets it to "1".
 */
#include "requests/BloodTransfusion.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "outside/BloodBankLink.h"

#include <QDateTime>

namespace {

// A blank box becomes a typed null rather than an empty string, so the statement binds NULL; " A1
// " is bound as "A1".
QVariant transfusionText(const QString& v)
{
    return v.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.trimmed());
}

// Text that does not parse as a number, the empty text included, becomes a typed null instead of
// 0, which keeps a missing amount distinct from zero: "400" gives 400.0, "" and "4x" give NULL.
QVariant transfusionNumber(const QString& v)
{
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant(QMetaType(QMetaType::Double));
}

// The order is a contract with transfusionRow, which reads these 34 columns by position. A column
// added, removed or moved here needs the same change there, or the fields after it take their
// neighbours' values.
constexpr const char* kTransfusionColumns =
    "SQDH00, ZYID00, BRID00, SQZT00, BRXM00, XB0000, NL0000, CSRQ00, MRN000, ZYH000, KSMC00, BQMC00, CH0000, SXZSD0, "
    "SFJWSX, LCZDMC, CHYS00, SCS000, SXMD00, SXCF00, SXSL00, SXDW00, SXSZ00, SQYSBH, SQYSXM, SHYSXM, CXRXM0, "
    "YJSXRQ, YJSRSJ, SQRQ00, SQSJ00, CYRQ00, LRRQ00, readbz";

// Reads the current row and does not advance the result, so the caller must have had a successful
// next() first.
TransfusionRequest transfusionRow(const DbResult& q)
{
    TransfusionRequest r;
    int c = 0;
    // Each call reads the next column and steps c, so the assignments below must stay in the order
    // of kTransfusionColumns.
    const auto t = [&] { return q.text(c++).trimmed(); };
    r.SQDH00 = t();
    r.ZYID00 = DbId::fromText(t());
    r.BRID00 = DbId::fromText(t());
    r.SQZT00 = t();
    r.BRXM00 = t();
    r.XB0000 = t();
    r.NL0000 = t();
    r.CSRQ00 = t();
    r.MRN000 = t();
    r.ZYH000 = t();
    r.KSMC00 = t();
    r.BQMC00 = t();
    r.CH0000 = t();
    r.SXZSD0 = t();
    r.SFJWSX = t();
    r.LCZDMC = t();
    r.CHYS00 = t();
    r.SCS000 = t();
    r.SXMD00 = t();
    r.SXCF00 = t();
    r.SXSL00 = t();
    r.SXDW00 = t();
    r.SXSZ00 = t();
    // Taken without trimming, but it must still step c to keep the later columns aligned.
    // BridgeArgs hands the value on just as it was read.
    r.SQYSBH = q.text(c++);
    r.SQYSXM = t();
    r.SHYSXM = t();
    r.CXRXM0 = t();
    r.YJSXRQ = t();
    r.YJSRSJ = t();
    r.SQRQ00 = t();
    r.SQSJ00 = t();
    r.CYRQ00 = t();
    r.LRRQ00 = t();
    // Blank or non-numeric text gives 0, the value that lets Results turn to the laboratory.
    r.readbz = t().toInt();
    return r;
}

}  // namespace

TransfusionSettings TransfusionSettings::Read()
{
    TransfusionSettings s;
    s.link = WsParams.TransfusionLink;
    s.linkMode = WsParams.TransfusionLinkMode;
    s.reportRegistration = WsParams.TransfusionReportRegistration;
    s.bloodBankDept = WsParams.BloodBankDepartment;
    s.autoRead = WsParams.TransfusionAutoRead;
    return s;
}

// toLongLong gives 0 for text that is not a number, so "0", "" and "abc" are all refused. The
// registration is tested first, so its message wins when both are unset. Results and Save convert
// the same two texts again and count on this check.
QString TransfusionSettings::Refusal() const
{
    if (reportRegistration.trimmed().toLongLong() == 0)
        return QStringLiteral("输血申请对应的检验项目报告单位定义!");
    if (bloodBankDept.trimmed().toLongLong() == 0)
        return QStringLiteral("取不到血库部门参数，请管理员设置参数！");
    return {};
}

// Holds a reference to db, which must outlive this object.
TransfusionRequests::TransfusionRequests(DbSession& db, TransfusionSettings settings, Bridge bridge)
    : m_db(db), m_settings(std::move(settings)), m_bridge(std::move(bridge))
{
    // Calling an empty std::function throws, so a caller that passes no bridge gets the real
    // library function. Passing one replaces the library for this object.
    if (!m_bridge)
        m_bridge = CallZfxkSjcz;
}

// A visit with no row gives a patient with empty fields, not an error. The fields are read by
// index, so the select list and the indexes 0 to 11 must change together.
TransfusionPatient TransfusionRequests::Patient(DbId visit)
{
    TransfusionPatient p;
    auto q = m_db.exec({QStringLiteral("select XM0000, XB0000, NL0000, MRN000, KSMC00, ZYH000, SXZSD0, LCZDMC, CHYS00, "
                                       "SCS000, CSRQ00, BRID00 from VW_MZ_XKBRXX where ZYID00=?"),
                        {visit.toDb()}});
    if (q.next()) {
        p.XM0000 = q.text(0).trimmed();
        p.XB0000 = q.text(1).trimmed();
        p.NL0000 = q.text(2).trimmed();
        p.MRN000 = q.text(3).trimmed();
        p.KSMC00 = q.text(4).trimmed();
        p.ZYH000 = q.text(5).trimmed();
        p.SXZSD0 = q.text(6).trimmed();
        p.LCZDMC = q.text(7).trimmed();
        p.CHYS00 = q.text(8).trimmed();
        p.SCS000 = q.text(9).trimmed();
        p.CSRQ00 = q.text(10).trimmed();
        p.BRID00 = DbId::fromDb(q.value(11));
    }
    return p;
}

// Both ends of the range are included. Text in the form yyyymmdd sorts in date order, so
// "20240201" to "20240229" covers that whole month.
std::vector<TransfusionRequest> TransfusionRequests::List(const QString& from, const QString& to, DbId patient)
{
    std::vector<TransfusionRequest> out;
    auto q = m_db.exec({QStringLiteral("select %1 from VW_XK_SXSQ00 where SQRQ00>=? AND SQRQ00<=? and BRID00=? "
                                       "order by SQDH00")
                            .arg(QLatin1String(kTransfusionColumns)),
                        {from, to, patient.toDb()}});
    while (q.next())
        out.push_back(transfusionRow(q));
    return out;
}

// An unknown number gives a default request whose SQDH00 is "-1"; Delete and Send test for that
// value.
TransfusionRequest TransfusionRequests::Read(const QString& number)
{
    auto q =
        m_db.exec({QStringLiteral("select %1 from VW_XK_SXSQ00 where SQDH00=?").arg(QLatin1String(kTransfusionColumns)),
                   {number.trimmed()}});
    return q.next() ? transfusionRow(q) : TransfusionRequest{};
}

std::vector<TransfusionResult> TransfusionRequests::Results(const TransfusionRequest& request)
{
    if (request.readbz == 0 && m_settings.autoRead.trimmed() == QLatin1String("Y"))
        return LabResults(request.ZYID00);
    std::vector<TransfusionResult> out;
    // The visit and the request number are matched in the ON clause, so an item of the
    // registration without a stored result still gives a line, with an empty JYJG00. In the WHERE
    // clause they would drop such items.
    auto q = m_db.exec(
        {QStringLiteral("SELECT B.JYXMMC, B.JYXMBH, A.JYJG00, B.BGXMID, B.JYXMID FROM XK_JYBGXM B "
                        "LEFT JOIN XK_SQDJG0 A ON A.JYXMID=B.JYXMID AND A.ZYID00=? AND A.SQDH00=? "
                        "WHERE B.BGDJID=? ORDER BY B.JYXMBH"),
         {request.ZYID00.toDb(), request.SQDH00.trimmed(), m_settings.reportRegistration.trimmed().toLongLong()}});
    // Each line is filled by position, so the select list must keep the field order of
    // TransfusionResult; LabResults relies on the same order.
    while (q.next())
        out.push_back(
            {q.text(0).trimmed(), q.text(1).trimmed(), q.text(2).trimmed(), q.text(3).trimmed(), q.text(4).trimmed()});
    return out;
}

// Asks SF_XK_GETJYJG for each item of the registration and keeps the first 100 characters of its
// answer. Nothing is written here: the lines reach XK_SQDJG0 when they are passed to Save.
std::vector<TransfusionResult> TransfusionRequests::LabResults(DbId visit)
{
    std::vector<TransfusionResult> out;
    auto q = m_db.exec({QStringLiteral("SELECT B.JYXMMC, B.JYXMBH, substr(SF_XK_GETJYJG(?, B.JKBH00), 1, 100) JYJG00, "
                                       "B.BGXMID, B.JYXMID FROM XK_JYBGXM B WHERE B.BGDJID=? ORDER BY B.JYXMBH"),
                        {visit.toDb(), m_settings.reportRegistration.trimmed().toLongLong()}});
    while (q.next())
        out.push_back(
            {q.text(0).trimmed(), q.text(1).trimmed(), q.text(2).trimmed(), q.text(3).trimmed(), q.text(4).trimmed()});
    return out;
}

// Walks the table from the top and returns the first blank field, so the order of the entries
// decides which message the user sees. With both SXMD00 and SXSL00 blank, the answer is the one
// for SXMD00. Spaces alone count as blank.
TransfusionRequests::Missing TransfusionRequests::SaveCheck(const TransfusionRequest& r)
{
    const std::pair<const QString*, Missing> checks[] = {
        {&r.SXZSD0, {QStringLiteral("请输入受血者属地!"), QStringLiteral("ComBoxSXZSD")}},
        {&r.LCZDMC, {QStringLiteral("请输入诊断信息!"), QStringLiteral("DBEditZDXX")}},
        {&r.SFJWSX, {QStringLiteral("请输入继往输血史!"), QStringLiteral("ComBoxSXJWS")}},
        {&r.SXMD00, {QStringLiteral("请输入输血目的!"), QStringLiteral("ComBoxSXMD")}},
        {&r.SXSL00, {QStringLiteral("请输入预定输血量!"), QStringLiteral("DBEditSXYDL")}},
        {&r.SXDW00, {QStringLiteral("输血量的单位!"), QStringLiteral("ComboBoxSXDW")}},
        {&r.SQYSXM, {QStringLiteral("请输入申请医生!"), QStringLiteral("DBEditSQYS")}},
        {&r.SHYSXM, {QStringLiteral("请输入申核医生!"), QStringLiteral("DBEditSHYS")}},
        {&r.SXSZ00, {QStringLiteral("请输入输血性质!"), QStringLiteral("ComboBoxSXXZ")}},
    };
    for (const auto& [value, missing] : checks)
        if (value->trimmed().isEmpty())
            return missing;
    return {};
}

// The list is positional: the empty strings hold places 12 to 14 and the operation comes last, so
// no entry may be dropped even when it has no value.
QStringList TransfusionRequests::BridgeArgs(const TransfusionRequest& r, const QString& operation, int loginDept,
                                            bool atSave, const QString& now)
{
    // A new request has no stored times yet, so its request time and its day come from now:
    // "20240305 14:07:09" is sent whole and also cut to "20240305". A modification, a delete and a
    // send use the request's own dates, and Delete and Send can therefore pass an empty now.
    const bool fresh = atSave && operation == QLatin1String("0");
    QStringList a;
    a << QStringLiteral("2") << r.SQDH00.trimmed() << r.BRXM00.trimmed() << r.XB0000.trimmed() << r.CSRQ00.trimmed()
      << r.ZYH000.trimmed() << QString::number(loginDept) << r.CH0000.trimmed() << r.LCZDMC.trimmed() << r.SQYSBH
      << (fresh ? now : r.SQRQ00.trimmed() + QLatin1Char(' ') + r.SQSJ00.trimmed()) << QString() << QString()
      << QString() << r.SXCF00.trimmed() << r.SXSL00 << r.SXDW00.trimmed() << (atSave ? r.CXRXM0.trimmed() : QString())
      << (fresh ? now.left(8) : r.CYRQ00.trimmed()) << r.YJSXRQ.trimmed() << r.YJSRSJ.trimmed() << r.SXMD00.trimmed()
      << operation;
    return a;
}

// Turns the library's answer into a refusal text, where empty means accepted. Just the exact text
// "TRUE" accepts; an empty answer gets a general failure message, so that it is not mistaken for
// success, and other text is shown as it came.
QString TransfusionRequests::callBridge(const QStringList& args)
{
    const QString answer = m_bridge(args);
    if (answer == QLatin1String("TRUE"))
        return {};
    return answer.isEmpty() ? QStringLiteral("调用TO_ZFXK.dll的ZFXKSJCZ函数操作输血申请单失败！") : answer;
}

QString TransfusionRequests::Save(const TransfusionRequest& in, bool adding,
                                  const std::vector<TransfusionResult>* results, int loginDept, const QString& empName,
                                  const QString& caption)
{
    // Works on a copy, since adding fills in the number, the dates and CH0000, which the later
    // steps then use.
    TransfusionRequest r = in;
    try {
        UnitOfWork work(m_db);
        // One reading of the server's clock serves the whole save, so the request, its result
        // lines and the library carry the same date and time.
        const QDateTime now = ServerNow();
        const QString day = now.toString(QStringLiteral("yyyyMMdd"));
        const QString time = now.toString(QStringLiteral("HH:mm:ss"));
        // The order follows the column list of the insert below, with BRID00 last. On a conflict
        // ZDXX00, FDXX00 and RHXX00 are not in the update list, so an existing patient keeps those
        // values.
        const QVariantList patient{transfusionText(r.MRN000), transfusionText(r.ZYH000), transfusionText(r.BRXM00),
                                   transfusionText(r.XB0000), transfusionText(r.CSRQ00), transfusionText(r.SXZSD0),
                                   transfusionText(r.CHYS00), transfusionText(r.SCS000), r.BRID00.toDb()};
        // One statement on the patient's key: a second request for the patient saved at the
        // same moment updates the row the first one inserted, never fails on the key.
        m_db.exec({QStringLiteral("insert into XK_BRXX00 (MRN000, ZYH000, XM0000, XB0000, CSRQ00, SXZSD0, CHYS00, "
                                  "SCS000, BRID00, ZDXX00, FDXX00, RHXX00) values (?,?,?,?,?,?,?,?,?,NULL,NULL,NULL) "
                                  "on conflict (BRID00) do update set MRN000=excluded.MRN000, ZYH000=excluded.ZYH000, "
                                  "XM0000=excluded.XM0000, XB0000=excluded.XB0000, CSRQ00=excluded.CSRQ00, "
                                  "SXZSD0=excluded.SXZSD0, CHYS00=excluded.CHYS00, SCS000=excluded.SCS000"),
                   patient});
        // A blank history is stored as "0", not as NULL, in both the insert and the update.
        const QString history = r.SFJWSX.trimmed().isEmpty() ? QStringLiteral("0") : r.SFJWSX.trimmed();
        if (adding) {
            // The sequence value is padded to six digits, so 42 becomes "000042". PostgreSQL does
            // not take nextval back on rollback, so a refused save leaves a gap in the numbers.
            r.SQDH00 =
                m_db.scalar(QStringLiteral("select lpad(nextval('SQ_XK_SXSQ00_SQDH00')::text, 6, '0')")).toString();
            r.SQRQ00 = r.CYRQ00 = r.LRRQ00 = day;
            r.SQSJ00 = time;
            m_db.exec(
                {QStringLiteral(
                     "insert into XK_SXSQ00 (XKBMBH, SQDH00, ZYID00, BRID00, KSMC00, BQMC00, SXMD00, CH0000, YZMXID, "
                     "LRRXM0, LRRQ00, LRSJ00, SQZT00, SFJWSX, LCZDMC, SXSZ00, SXCF00, SXSL00, SXDW00, CXRXM0, CYRQ00, "
                     "SQYSBH, SHYSXM, SQRQ00, SQSJ00, YJSXRQ, YJSRSJ) values (?,?,?,?,?,NULL,?,'0',0,?,?,?,'0',?,?,?,?,"
                     "?,?,?,?,?,?,?,?,?,?)"),
                 {m_settings.bloodBankDept.trimmed().toLongLong(),
                  r.SQDH00,
                  r.ZYID00.toDb(),
                  r.BRID00.toDb(),
                  transfusionText(r.KSMC00),
                  transfusionText(r.SXMD00),
                  transfusionText(empName),
                  day,
                  time,
                  history,
                  transfusionText(r.LCZDMC),
                  transfusionText(r.SXSZ00),
                  transfusionText(r.SXCF00),
                  transfusionNumber(r.SXSL00),
                  transfusionText(r.SXDW00),
                  transfusionText(r.CXRXM0),
                  day,
                  transfusionNumber(r.SQYSBH),
                  transfusionText(r.SHYSXM),
                  day,
                  time,
                  transfusionText(r.YJSXRQ),
                  transfusionText(r.YJSRSJ)}});
            // The insert writes a literal '0' for this column; the copy must match it before
            // BridgeArgs passes it to the library.
            r.CH0000 = QStringLiteral("0");
        } else {
            // The state and the request's dates are not in this update, so they stay as first
            // stored.
            m_db.exec(
                {QStringLiteral("Update XK_SXSQ00 set KSMC00=?, BQMC00=?, YJSXRQ=?, YJSRSJ=?, SXSZ00=?, SXCF00=?, "
                                "SXSL00=?, SXDW00=?, LCZDMC=?, SQYSBH=?, SHYSXM=?, CXRXM0=?, SXMD00=?, SFJWSX=? "
                                "WHERE SQDH00=?"),
                 {transfusionText(r.KSMC00), transfusionText(r.BQMC00), transfusionText(r.YJSXRQ),
                  transfusionText(r.YJSRSJ), transfusionText(r.SXSZ00), transfusionText(r.SXCF00),
                  transfusionNumber(r.SXSL00), transfusionText(r.SXDW00), transfusionText(r.LCZDMC),
                  transfusionNumber(r.SQYSBH), transfusionText(r.SHYSXM), transfusionText(r.CXRXM0),
                  transfusionText(r.SXMD00), history, r.SQDH00.trimmed()}});
        }
        // A null pointer leaves the stored lines alone, while an empty vector deletes them all.
        // Deleting first lets the new lines replace the old ones without comparing them.
        if (results) {
            m_db.exec({QStringLiteral("delete from XK_SQDJG0 where ZYID00=? and SQDH00=?"),
                       {r.ZYID00.toDb(), r.SQDH00.trimmed()}});
            // The item's name and number are not stored with the result; Results fetches them
            // again through JYXMID.
            for (const TransfusionResult& line : *results)
                m_db.exec(
                    {QStringLiteral("insert into XK_SQDJG0 (ZYID00, SQDH00, BGXMID, JYJG00, CZRQ00, CZSJ00, JYXMID) "
                                    "values (?,?,?,?,?,?,?)"),
                     {r.ZYID00.toDb(), r.SQDH00.trimmed(), transfusionNumber(line.BGXMID), transfusionText(line.JYJG00),
                      day, time, transfusionNumber(line.JYXMID)}});
        }
        // The blood bank is told last, once every row of the step is written: a refusal, or
        // a failure before it, leaves neither side changed.
        if (m_settings.atSave()) {
            const QString refusal = callBridge(BridgeArgs(r, adding ? QStringLiteral("0") : QStringLiteral("1"),
                                                          loginDept, true, day + QLatin1Char(' ') + time));
            if (!refusal.isEmpty()) {
                // Undone before the message opens, so no transaction waits on the user.
                work.rollback();
                ShowDetailMessage(caption, refusal);
                return {};
            }
        }
        work.commit();
        return r.SQDH00;
    } catch (const DbError& e) {
        if (adding)
            ShowDetailMessage(caption, e.text());
        else
            ShowDetailMessage(caption, QStringLiteral("项目修改出错!"), e.text());
        return {};
    }
}

// The state is tested twice: once before the question, to spare the user a pointless one, and
// again on the locked row, since it may have changed while the question was open.
bool TransfusionRequests::Delete(const QString& number, int loginDept, const QString& caption)
{
    const TransfusionRequest r = Read(number);
    if (r.SQDH00 == QLatin1String("-1"))
        return false;
    if (r.SQZT00 != QLatin1String("0")) {
        ShowWarning(QStringLiteral("此申请单已经发送到输血科了,不能删除!"));
        return false;
    }
    if (!ShowYesNo(QStringLiteral("确定删除?"), QStringLiteral("提示")))
        return false;
    try {
        UnitOfWork work(m_db);
        // The blood bank may have taken the request up while the question was open.
        const QString state =
            m_db.scalar({QStringLiteral("select SQZT00 from XK_SXSQ00 where SQDH00=? for update"), {r.SQDH00}})
                .toString();
        if (state.trimmed() != QLatin1String("0")) {
            work.rollback();
            ShowWarning(QStringLiteral("此申请单已经发送到输血科了,不能删除!"));
            return false;
        }
        m_db.exec({QStringLiteral("delete from XK_SXSQ00 where SQDH00=?"), {r.SQDH00}});
        if (m_settings.atSave()) {
            // The row is already deleted inside the transaction, so the library is told from r,
            // read at the start.
            const QString refusal = callBridge(BridgeArgs(r, QStringLiteral("2"), loginDept, false, {}));
            if (!refusal.isEmpty()) {
                work.rollback();
                ShowDetailMessage(caption, refusal);
                return false;
            }
        }
        work.commit();
        return true;
    } catch (const DbError& e) {
        ShowDetailMessage(caption, e.text());
        return false;
    }
}

// An unknown request or one no longer in state "0" gives false without a message; a refusal or a
// database error is shown.
bool TransfusionRequests::Send(const QString& number, int loginDept, const QString& caption)
{
    const TransfusionRequest r = Read(number);
    if (r.SQDH00 == QLatin1String("-1") || r.SQZT00 != QLatin1String("0"))
        return false;
    try {
        UnitOfWork work(m_db);
        // Read again under a row lock, so that of two sends at the same moment the second waits,
        // finds "1" and stops.
        const QString state =
            m_db.scalar({QStringLiteral("select SQZT00 from XK_SXSQ00 where SQDH00=? for update"), {r.SQDH00}})
                .toString();
        if (state.trimmed() != QLatin1String("0")) {
            work.rollback();
            return false;
        }
        m_db.exec({QStringLiteral("update XK_SXSQ00 set SQZT00='1' where SQDH00=?"), {r.SQDH00}});
        if (m_settings.atSend()) {
            // Operation "0" as for a new request, but with atSave false, so the library gets the
            // stored request time and a blank CXRXM0.
            const QString refusal = callBridge(BridgeArgs(r, QStringLiteral("0"), loginDept, false, {}));
            if (!refusal.isEmpty()) {
                work.rollback();
                ShowDetailMessage(caption, refusal);
                return false;
            }
        }
        work.commit();
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
        return false;
    }
    // Reached after the commit, so success is not announced for a send that was rolled back.
    ShowInfo(QStringLiteral("发送成功！,请让患者 签订<输血治疗同意书>!"));
    return true;
}
