/*
 * Holds the database side of the executing department's work: patient look-ups, the SQL of the
 * work, write-off and pricing lists, and the steps that execute, write off, edit, price, charge
 * and delete a request. The list builders only return text with question marks and fill a value
 * list in the same order; the caller runs the statement. The routines that change data open a
 * UnitOfWork, do their work and commit last, so an error thrown on the way leaves before the
 * commit. Where a request's state decides whether it may change, the rows are locked first and the
 * state is read under that lock. MedTechPriceLines keeps one request's or group's price lines in
 * memory: Load fills them, the editing methods change or mark them, Check completes and tests
 * them, and Save writes them.
 */
#include "medtech/MedTechRules.h"

#include "common/SharedRoutines.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"
#include "requests/RequestRecords.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace {

// Reads the procedure's parameters back, so it has a meaning only after ExecProc. Number and
// category are trimmed because callers compare and bind them as exact text; the balances stay text
// as they came.
MedTechPatient patientFromProc(const TStoredProc& p)
{
    MedTechPatient r;
    r.BRID00 = p.ParamByName(QStringLiteral("PBRID00")).asInteger();
    r.ZYGHID = p.ParamByName(QStringLiteral("PZYGHID")).asInteger();
    r.Number = p.ParamByName(QStringLiteral("PZYHGHH")).asString().trimmed();
    r.Category = p.ParamByName(QStringLiteral("PMZZYBZ")).asString().trimmed();
    r.Name = p.ParamByName(QStringLiteral("PXM0000")).asString();
    r.Sex = p.ParamByName(QStringLiteral("PXB0000")).asString();
    r.Age = p.ParamByName(QStringLiteral("PBRNL00")).asString();
    r.Bed = p.ParamByName(QStringLiteral("PCH0000")).asString();
    r.Dept = p.ParamByName(QStringLiteral("PKSMC00")).asString();
    r.InsuranceClassName = p.ParamByName(QStringLiteral("PYBMC00")).asString();
    r.FeeClassName = p.ParamByName(QStringLiteral("PFBMC00")).asString();
    r.YBLB00 = p.ParamByName(QStringLiteral("PYBLB00")).asString();
    r.YBBRLB = p.ParamByName(QStringLiteral("PYBBRLB")).asString();
    r.FBBH00 = p.ParamByName(QStringLiteral("PFBBH00")).asString();
    r.OutpatientBalance = p.ParamByName(QStringLiteral("PMZYE00")).asString();
    r.InpatientBalance = p.ParamByName(QStringLiteral("PZYYE00")).asString();
    return r;
}

// One procedure serves the look-up by number and the one by id. The id, category and number
// parameters are InOut: they carry the search key in and are read back by patientFromProc, so
// whichever key was given, the result is filled from the same parameters.
MedTechPatient runGetBrxx(DbSession& db, const QVariant& brid, const QString& category, const QString& number)
{
    using P = TStoredProc;
    P p(QStringLiteral("SProcGetBrxx"), "SP_YJ_GETBRXX", false,
        {{"PBRID00", P::InOut, P::Number},
         {"PMZZYBZ", P::InOut, P::Text},
         {"PZYHGHH", P::InOut, P::Text},
         {"PZYGHID", P::Out, P::Number},
         {"PXM0000", P::Out, P::Text},
         {"PXB0000", P::Out, P::Text},
         {"PCH0000", P::Out, P::Text},
         {"PYBLB00", P::Out, P::Text},
         {"PFBBH00", P::Out, P::Text},
         {"PFBMC00", P::Out, P::Text},
         {"PYBBRLB", P::Out, P::Text},
         {"PYBMC00", P::Out, P::Text},
         {"PKSMC00", P::Out, P::Text},
         {"PCSRQ00", P::Out, P::Text},
         {"PMZYE00", P::Out, P::Number},
         {"PZYYE00", P::Out, P::Number},
         {"PBRNL00", P::InOut, P::Text}});
    // The header's patient is only read: the look-up must not leave the session in a
    // transaction while the operator goes on.
    p.setOpensTransaction(false);
    p.setParam(QStringLiteral("PBRID00"), brid);
    p.setParam(QStringLiteral("PMZZYBZ"), category);
    p.setParam(QStringLiteral("PZYHGHH"), number);
    p.ExecProc(db);
    return patientFromProc(p);
}

}  // namespace

// Only category "1" is passed on as it is; every other value, an empty one included, is looked up
// as "0".
MedTechPatient GetMedTechPatientByNumber(DbSession& db, const QString& number, const QString& category)
{
    return runGetBrxx(db, QVariant(), category == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"),
                      number.trimmed());
}

MedTechPatient GetMedTechPatientById(DbSession& db, qint64 brid)
{
    return runGetBrxx(db, brid, QString(), QString());
}

// Compares the dates as text, character by character. That gives date order only when both have
// the same fixed width with the year first: "20240310" and "20240301" are swapped, while mixed
// formats would be ordered by their characters.
void OrderDates(QString& from, QString& to)
{
    if (from > to)
        std::swap(from, to);
}

// Each condition is added together with its values, so the question marks in the text and the
// entries of values stay in step. A new condition must push its values at the same point, or all
// later ones are bound to the wrong place. Whatever values held before the call is dropped.
QString WorkListSql(const WorkListFilter& f, QVariantList& values)
{
    QString from = f.From, to = f.To;
    OrderDates(from, to);
    values.clear();
    QStringList sql;
    sql << QStringLiteral(
        "Select b.xmzt00,b.zlxmid,b.mzzybz,b.yzcfid,b.dcbz00,b.brid00,b.yjdjh0,b.yjfzh0,b.zyhghh,b.brxm00,b.yexm00,"
        "b.zlxmjc,b.xb0000,b.csrq00,b.brnl00,b.lrxm00,b.kdsj00,b.zyghid,c.lbbh00,c.zyzbid,b.kdysxm,b.kdksmc,b.kdrq00,"
        "b.jzbz00,b.bwmc00,b.bz0000,b.zdmc00,b.sl0000,b.ZXSL00,b.ZJE000,b.yjlrbz,b.kdbq00,b.cxdjh0,b.zxrxm0,b.zxrq00,"
        "b.brybmc,b.SM0000,b.ZLDCCF,b.ZXYS00,b.ZXYSXM,b.KDYS00,b.YJKSBH from vw_yj_yw0000 b,bm_zlzd00 c "
        "where c.zlxmid=b.zlxmid");
    sql << (f.Executed ? QStringLiteral(" and xmzt00 in ('3','4') ") : QStringLiteral(" and xmzt00 in ('0','1','2')"));
    // Another category, such as an empty one, adds no condition, and the list then shows both
    // kinds.
    if (f.Category == QLatin1String("0") || f.Category == QLatin1String("1")) {
        sql << QStringLiteral(" and b.mzzybz=?");
        values << f.Category;
    }
    // An id of 0 or less stands for no patient chosen and leaves the list open to all patients.
    if (f.BRID00 > 0) {
        sql << QStringLiteral(" and brid00=?");
        values << f.BRID00;
    }
    if (!f.MergedScope) {
        if (f.NoCardCharging) {
            // Besides the requests this department executes, this lets in those another department
            // executes, but only while they are in state '0' or '1' and were ordered by f.Emp. The
            // department is bound twice, once for each side of the comparison.
            sql << QStringLiteral(" and ((YJKSBH=?) or (YJKSBH<>? and XMZT00 in ('0','1') and KDYS00=?))");
            values << f.Dept << f.Dept << f.Emp;
        } else {
            sql << QStringLiteral(" and YJKSBH=?");
            values << f.Dept;
        }
    } else {
        // The item-scope view maps an ordering department's item to its receiving
        // department; a department list without the login department keeps only what
        // the department executes itself.
        if (f.NoCardCharging) {
            // This text and the one in the other branch both end with three parentheses open. The
            // shared text that follows closes two of them and the single ")" at the end closes the
            // last, so a change to the nesting here must be made in both branches.
            sql << QStringLiteral(
                " and ((YJKSBH=?) or (YJKSBH<>? and XMZT00 in ('0','1') and KDYS00=?) or (((b.Zlxmid,kdksbh) in ");
            values << f.Dept << f.Dept << f.Emp;
        } else {
            sql << QStringLiteral(" and (YJKSBH=? or (((b.Zlxmid,kdksbh) in ");
            values << f.Dept;
        }
        // A department list of ",0," lets every department through. Otherwise the login department
        // is searched for with a comma on each side, so that only a whole number matches: in
        // ",12,30," department 30 is found as ",30,", while department 3 is looked for as ",3,"
        // and is not found. The list must therefore begin and end with a comma.
        sql << QStringLiteral(" (Select Zlxmid,SQXMKS from vw_XT_xmfwfx where bmbh00=?)) and ( (?::text=',0,') or  "
                              "(strpos(?::text,?::text)>0) ) )");
        values << f.Dept << f.DeptList << f.DeptList
               << (QStringLiteral(",") + QString::number(f.Dept) + QStringLiteral(","));
        sql << QStringLiteral(")");
    }
    // Drops a request that another record names in its cxdjh0 under the same zyhghh. The next
    // condition drops the naming records themselves; a null cxdjh0 counts there as '0', which
    // means that the record names no other.
    sql << QStringLiteral(
        " and  (not  exists  ( select 1 from yj_yw0000 a where a.cxdjh0=b.yjdjh0 and a.zyhghh=b.zyhghh)) ");
    sql << QStringLiteral(" and  SL0000>0 and coalesce(cxdjh0,'0')='0' ");
    sql << QStringLiteral(" and kdrq00 between ? and ? ");
    // Both ends of the range are included. The swapped copies are bound and not the filter's own
    // fields, because "between" finds nothing when its first value is the greater one.
    values << from << to;
    if (!f.Ward.isEmpty()) {
        sql << QStringLiteral(" and kdbq00=? ");
        values << f.Ward.toLongLong();
    }
    // The balance condition applies only to the list of requests not yet executed. Both choices
    // ask for an account row with jflbid '2', so a patient without such a row appears under
    // neither of them. A balance of exactly 0 counts with the first choice, and any other text
    // adds no condition.
    if (!f.Executed && f.Arrears == u"欠费")
        sql << QStringLiteral(
            " and exists(select 1 from zy_brzhxx where brid00=b.brid00 and jflbid='2' and zye000<=0) ");
    else if (!f.Executed && f.Arrears == u"未欠费")
        sql << QStringLiteral(
            " and exists(select 1 from zy_brzhxx where brid00=b.brid00 and jflbid='2' and zye000>0) ");
    sql << QStringLiteral(" order by brid00,zyhghh,zyzbid,yzcfid,kdrq00,zlxmid");
    return sql.join(QLatin1Char('\n'));
}

// The one value to bind is the request's number.
QString WorkListDetailSql()
{
    return QStringLiteral("select xmmc00,jgdw00,sl0000,ckz000,zxrxm0,zxrq00,zxsj00,bz0000,zlxmid,id0000 from yj_ywmx00 "
                          "where yjdjh0=? order by id0000");
}

// Five values are bound in this order: the ZYGHID, the category, the item whose related items are
// sought in XT_ZLDCZL, the item to leave out and the request number to leave out. The last
// condition drops records whose CXDJH0 names an existing request of the same patient.
QString RelatedRequestsSql()
{
    return QStringLiteral(
        "select b.YJDJH0, b.ZLXMJC, b.SL0000, b.KDKSMC, b.KDYSXM, b.KDRQ00, b.KDSJ00, b.XMZT00, b.YJFZH0, b.ZJE000, "
        "b.JZBZ00, b.BZ0000, b.ZYHGHH from vw_yj_yw0000 b where b.ZYGHID=? and b.MZZYBZ=? and b.SL0000>0 "
        "and exists (select 1 from XT_ZLDCZL z where z.DCXMID=? and z.ZLXMID=b.ZLXMID) and b.ZLXMID<>? "
        "and b.YJDJH0<>? "
        "and not exists (select 1 from YJ_YW0000 x where x.YJDJH0=b.CXDJH0 and x.BRID00=b.BRID00) order by b.YJDJH0");
}

// Returns the message that refuses the action, or an empty string when it may go on. The tests run
// from the general to the special: state "2" or category "1" passes at once, then everything else
// is refused unless charging without a card is switched on, and only then does the executing
// department count.
QString NoCardRefusal(const MedTechRow& row, bool noCardCharging, int loginDept)
{
    if (row.XMZT00 == QLatin1String("2") || row.MZZYBZ == QLatin1String("1"))
        return {};
    if (!noCardCharging)
        return QStringLiteral("门诊未收费的项目必须读卡之后才能扣费并执行！");
    // The state is compared as text, which works because the states are single digits. With login
    // department 5, a request in state "0" executed by department 7 is refused, while the same
    // request executed by department 5 passes.
    if (row.YJKSBH != loginDept && row.XMZT00 < QLatin1String("2"))
        return QStringLiteral("门诊非登录科室执行的未收费的项目( ") + row.ZLXMJC +
               QStringLiteral(" )必须读卡才能直接执行，\r\n否则请先进行无卡扣费后再来执行！");
    return {};
}

// Formatting with two decimals first guarantees a decimal point, so the pattern, tied to the end
// of the text, can only remove zeros of the fraction. 2.5 becomes "2.50" and then "2.5"; 10
// becomes "10.00" and then "10", keeping its own zero.
QString CountText(double v)
{
    return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Adds the chosen rows up by item name and returns the text of the question to the operator. The
// map sorts its keys, so a separate list keeps the names in the order in which they first appear
// among the rows.
QString MultiExecSummary(const std::vector<MedTechRow>& rows)
{
    struct Sum {
        int count = 0;
        long long total = 0;
    };
    QStringList order;
    std::map<QString, Sum> sums;
    for (const MedTechRow& r : rows) {
        // Must come before sums[...] below, which creates the entry; after that the name would no
        // longer look new and would be missing from the order list.
        if (!sums.count(r.ZLXMJC))
            order << r.ZLXMJC;
        Sum& s = sums[r.ZLXMJC];
        ++s.count;
        // The cast cuts any fraction from each row before it is added, so the total is a sum of
        // whole numbers.
        s.total += static_cast<long long>(r.SL0000);
    }
    QString text = QStringLiteral("您所选择的项目汇总如下，是否继续执行？\r\n\r\n\r\n   项  目  简  称") +
                   QString(21, QLatin1Char(' ')) + QStringLiteral("记录数  总数量");
    for (int i = 0; i < order.size(); ++i) {
        const Sum& s = sums[order[i]];
        // The item name is put in last, so a percent sign followed by a digit inside a name is not
        // taken for a place to fill.
        const QString name = QStringLiteral("%1、%2").arg(i + 1).arg(order[i]);
        text += QStringLiteral("\r\n") + FixWidthText(name, 41, false) +
                FixWidthText(QString::number(s.count), 8, false) + FixWidthText(QString::number(s.total), 4, false);
    }
    return text;
}

// Executes the whole request when detailItem is empty, or just that detail item when it is given.
// The two cases differ in the pair PZLXMID and PZXMBZ: null with 0, or the item with 1. They must
// be set together.
void ExecuteMedTechRequest(DbSession& db, const QString& yjdjh0, double count, const QString& detailItem,
                           const QString& userCode, int dept)
{
    using P = TStoredProc;
    P p(QStringLiteral("SProcYWZX"), "SP_YJ_YWZX00", false,
        {{"PYJDJH0", P::In, P::Number},
         {"PZLXMID", P::In, P::Number},
         {"PZXSL00", P::In, P::Number},
         {"PZXMBZ", P::In, P::Number},
         {"PXKH000", P::In, P::Text},
         {"PZXKS00", P::In, P::Number}});
    UnitOfWork work(db);
    p.setParam(QStringLiteral("PYJDJH0"), yjdjh0.trimmed());
    p.setParam(QStringLiteral("PZXSL00"), count);
    p.setParam(QStringLiteral("PXKH000"), userCode);
    p.setParam(QStringLiteral("PZXKS00"), dept);
    if (detailItem.isEmpty()) {
        p.setParam(QStringLiteral("PZLXMID"), QVariant());
        p.setParam(QStringLiteral("PZXMBZ"), 0);
    } else {
        p.setParam(QStringLiteral("PZLXMID"), detailItem);
        p.setParam(QStringLiteral("PZXMBZ"), 1);
    }
    p.ExecProc(db);
    work.commit();
}

// Decides how a request with detail lines is to be executed. The default decision is returned for
// a request flagged "N" and for one with an executed quantity above 0; otherwise two counts over
// its detail lines set the two answers.
SubItemDecision DecideSubItems(DbSession& db, const MedTechRow& row)
{
    SubItemDecision d;
    // The flag is read from the table at this moment, since the row passed in comes from a list
    // read earlier. A null flag reads as empty text, which is not "N", so the counts below are
    // still made.
    const QVariant flag = db.scalar({QStringLiteral("select fbzxbz from yj_yw0000 where yjdjh0=?"), {row.YJDJH0}});
    if (flag.toString().trimmed() == QLatin1String("N") || row.ZXSL00 > 0)
        return d;
    // True as soon as one detail line carries both an execution date and an execution time; a line
    // with only one of the two does not count.
    d.WholeCount = db.scalar({QStringLiteral("select count(*) from yj_ywmx00 where yjdjh0=? and zxrq00 is not null "
                                             "and zxsj00 is not null"),
                              {row.YJDJH0}})
                       .toInt() > 0;
    // A single detail line is not offered apart from its request: one line gives false, two give
    // true.
    d.PerDetail =
        db.scalar({QStringLiteral("select count(*) from yj_ywmx00 where yjdjh0=?"), {row.YJDJH0}}).toInt() > 1;
    return d;
}

// Builds the list for writing off, or, with WrittenOff set, the list of what already has been. As
// in WorkListSql, text and values must grow together. Both branches for the patient supply the
// "where", so each later piece can begin with "and".
QString WriteOffListSql(const WriteOffFilter& f, QVariantList& values)
{
    QString from = f.From, to = f.To;
    OrderDates(from, to);
    values.clear();
    QStringList sql;
    sql << QStringLiteral(
        "Select brid00,yjdjh0,yjfzh0,zyhghh,brxm00,yexm00,zlxmjc,xb0000,xmzt00,csrq00,lrxm00,kdsj00,zje000,"
        "mzzybz,kdysxm,kdksmc,kdrq00,jzbz00,bwmc00,bz0000,zdmc00,sl0000,zxsl00,cxdjh0,zxr000 from vw_yj_yw0000_kcx b");
    if (f.BRID00 > 0) {
        sql << QStringLiteral("where xmzt00 not in('0','6','7') and brid00=?");
        values << f.BRID00;
    } else {
        sql << QStringLiteral("where xmzt00 not in('0','6','7')");
    }
    sql << QStringLiteral("and (YJKSBH=? or (Zlxmid in (Select Zlxmid from vw_XT_xmfwfx where bmbh00=?)"
                          " and kdksbh in (select Sqxmks from vw_xt_xmfwfx where bmbh00=?)))");
    // The department is bound three times, once for each question mark of the condition above: the
    // executing department and the two look-ups in the item-scope view.
    values << f.Dept << f.Dept << f.Dept;
    if (!f.WrittenOff) {
        sql << QStringLiteral(
            " and  (not  exists  ( select 'y' from yj_yw0000 a where a.cxdjh0=b.yjdjh0 and a.zyhghh=b.zyhghh)) ");
        // The null test stands by itself because a comparison of null with '0' is not true in SQL.
        // Without it, a request whose cxdjh0 was never filled would depend on its quantity alone.
        sql << QStringLiteral(" and ((cxdjh0='0') or (cxdjh0 is null) or sl0000>0)");
        sql << QStringLiteral(" and sfdjh0<>0 and xmzt00 <>'1' ");
        sql << QStringLiteral(" and ((yjlrbz='Y') or (xmzt00<>'2'))");
    } else {
        // Shows both sides of a write-off: the request that another record names in its cxdjh0,
        // and the record that does the naming.
        sql << QStringLiteral(
            " and (Exists(select 'y' from yj_yw0000 a where  a.cxdjh0=b.yjdjh0 and a.zyhghh=b.zyhghh) "
            " or ((cxdjh0<>'0') and (cxdjh0 is not null)))");
    }
    sql << QStringLiteral(" and kdrq00 between ? and ? ");
    values << from << to;
    sql << QStringLiteral(" order by yjdjh0");
    return sql.join(QLatin1Char('\n'));
}

// Writes a request off in one unit of work. The choice to request again travels as the text "Y" or
// "N", as the parameter is declared as text.
void WriteOffRequest(DbSession& db, const QString& yjdjh0, int emp, int dept, bool requestAgain)
{
    TStoredProc p(QStringLiteral("SProcYwcx"), "SP_YJ_YWCX", false,
                  {{"PYJDJH0", TStoredProc::In, TStoredProc::Number},
                   {"PCZY000", TStoredProc::In, TStoredProc::Number},
                   {"PCZYKS0", TStoredProc::In, TStoredProc::Number},
                   {"PSFCXSQ", TStoredProc::In, TStoredProc::Text}});
    UnitOfWork work(db);
    p.setParam(QStringLiteral("PYJDJH0"), yjdjh0.trimmed());
    p.setParam(QStringLiteral("PCZY000"), emp);
    p.setParam(QStringLiteral("PCZYKS0"), dept);
    p.setParam(QStringLiteral("PSFCXSQ"), requestAgain ? QStringLiteral("Y") : QStringLiteral("N"));
    p.ExecProc(db);
    work.commit();
}

void UndoWriteOff(DbSession& db, const QString& yjdjh0, int emp, int dept)
{
    using P = TStoredProc;
    P p(QStringLiteral("SP_YJ_CXCX00"), "SP_YJ_CXCX00", false,
        {{"PYJDJH0", P::In, P::Number},
         {"PCZY000", P::In, P::Number},
         {"PCZYKS0", P::In, P::Number},
         {"PCOMMIT", P::In, P::Text}});
    UnitOfWork work(db);
    p.setParam(QStringLiteral("PYJDJH0"), yjdjh0.trimmed());
    p.setParam(QStringLiteral("PCZY000"), emp);
    p.setParam(QStringLiteral("PCZYKS0"), dept);
    // PCOMMIT goes in as "N", and the transaction is ended by the commit of the unit of work
    // below.
    p.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
    p.ExecProc(db);
    work.commit();
}

// Saves the edited head of a request and replaces its detail lines in one unit of work, so the
// head and its details change together. The state is tested under the lock before anything is
// written. Both the procedure and the detail statements rely on e.Number naming an existing
// request.
void SaveRequestEdit(DbSession& db, const RequestEditValues& e)
{
    using P = TStoredProc;
    P proc(QStringLiteral("SProcYwwh"), "SP_YJ_XMWH", false,
           {{"POPNAME", P::In, P::Text},   {"PYJDJH0", P::In, P::Number}, {"PZLXMID", P::In, P::Number},
            {"PSL0000", P::In, P::Number}, {"PBRXM00", P::In, P::Text},   {"PXB0000", P::In, P::Text},
            {"PCSRQ00", P::In, P::Text},   {"PYEXM00", P::In, P::Text},   {"PJZBZ00", P::In, P::Text},
            {"PBWMC00", P::In, P::Text},   {"PZDID00", P::In, P::Text},   {"PBZ0000", P::In, P::Text},
            {"PKDKSBH", P::In, P::Number}, {"PKDYS00", P::In, P::Number}, {"PLRXM00", P::In, P::Text},
            {"PDQBQ00", P::In, P::Number}, {"PBRID00", P::In, P::Number}, {"PZYGHID", P::In, P::Number},
            {"PMZZYBZ", P::In, P::Text},   {"PYJKSBH", P::In, P::Number}, {"PYWMXID", P::In, P::Number},
            {"PNEWDJH", P::Out, P::Number}});
    UnitOfWork work(db);
    // Changed only while it is still open, decided under its lock (the routine checks again).
    const std::vector<LockedRequest> locked = LockRequests(db, {e.Number});
    // No locked row means that the request is gone; this raises the same error as a request that
    // is no longer open, and nothing has been written by then.
    if (locked.empty() || !IsOpenRequestState(locked.front().XMZT00))
        throw DbError(RequestChangedText(), QStringLiteral("P0001"));
    proc.setParam(QStringLiteral("POPNAME"), QStringLiteral("E"));
    proc.setParam(QStringLiteral("PYJDJH0"), e.Number.trimmed());
    proc.setParam(QStringLiteral("PZLXMID"), e.ItemId);
    // The quantity edit takes decimals; the request's quantity is whole.
    proc.setParam(QStringLiteral("PSL0000"), static_cast<qlonglong>(e.Quantity));
    proc.setParam(QStringLiteral("PBRXM00"), e.Name);
    proc.setParam(QStringLiteral("PXB0000"), e.Sex);
    proc.setParam(QStringLiteral("PCSRQ00"), e.BirthDate);
    proc.setParam(QStringLiteral("PYEXM00"), e.Baby.trimmed());
    proc.setParam(QStringLiteral("PJZBZ00"), e.Urgent ? QStringLiteral("Y") : QStringLiteral("N"));
    proc.setParam(QStringLiteral("PBWMC00"), e.BodyPart);
    proc.setParam(QStringLiteral("PZDID00"), e.DiagnosisCode.trimmed());
    proc.setParam(QStringLiteral("PBZ0000"), e.Remark);
    proc.setParam(QStringLiteral("PKDKSBH"), e.DeptId);
    proc.setParam(QStringLiteral("PKDYS00"), e.DoctorId);
    proc.setParam(QStringLiteral("PLRXM00"), e.OperatorName);
    proc.setParam(QStringLiteral("PDQBQ00"), e.Ward);
    proc.ExecProc(db);
    // The details are replaced as a whole, so an empty list leaves the request without lines, and
    // kept items get new ids from the sequence. Each insert selects from a single constant row
    // joined on the left to the item table: an item not found there still gets its line, with
    // name, unit and reference value null. A blank quantity is stored as 1.
    db.exec({QStringLiteral("DELETE FROM YJ_YWMX00 WHERE YJDJH0=?"), {e.Number}});
    // The detail line carries its item's name, unit and reference value, as the lists and
    // the result entry show them.
    for (const RequestEditValues::Detail& d : e.Details)
        db.exec(
            {QStringLiteral("INSERT INTO YJ_YWMX00 (ID0000,YJDJH0,ZLXMID,SL0000,XMMC00,JGDW00,CKZ000) "
                            "SELECT nextval('SQ_YJ_YWMX00_ID0000'),?,?::numeric,?::numeric,z.ZLXMJC,z.JGDW00,z.CKZ000 "
                            "FROM (SELECT 1) one LEFT JOIN BM_ZLZD00 z ON z.ZLXMID = ?::numeric"),
             {e.Number, d.ItemId, d.Quantity.trimmed().isEmpty() ? QStringLiteral("1") : d.Quantity.trimmed(),
              d.ItemId}});
    work.commit();
}

// Prices the request again with the fixed mode 1 and turns a database error into false, so the
// caller can go on. PriceRequest calls the same procedure with a mode of the caller's choice and
// lets the error through.
bool RepriceRequest(DbSession& db, const QString& number)
{
    TStoredProc proc(
        QStringLiteral("SP_YJ_YWJJ00"), "SP_YJ_YWJJ00", false,
        {{"PYJDJH0", TStoredProc::In, TStoredProc::Text}, {"PCXJJ00", TStoredProc::In, TStoredProc::Number}});
    try {
        // The unit of work lives inside the try block, so it has already ended when the handler
        // returns false.
        UnitOfWork work(db);
        proc.setParam(QStringLiteral("PYJDJH0"), number.trimmed());
        proc.setParam(QStringLiteral("PCXJJ00"), 1);
        proc.ExecProc(db);
        work.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// The amount may be typed only when the charge item has no price of its own. An empty price, 0, a
// negative one or text that is no number gives true; "12.5" gives false.
bool MedTechPriceLine::AmountEditable() const
{
    return SFJE00.trimmed().isEmpty() || SFJE00.toDouble() <= 0;
}

namespace {
// A stored number as the line grid shows it: without trailing zeros of its fraction.
QString priceNumberText(const QString& stored)
{
    // Zeros are cut only when there is a decimal point, so "100" stays as it is, while "12.50"
    // becomes "12.5" and "3.00" becomes "3".
    QString t = stored.trimmed();
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}
}  // namespace

// Reads the lines of the whole group when group is above 0, else those of the single request.
// Lines in memory are thrown away first, with any edits not yet saved. The join to the charge
// items means that a line whose item is not in BM_YYSFXM is not loaded.
void MedTechPriceLines::Load(DbSession& db, const QString& number, qint64 group)
{
    // Number and group are kept because AppendLine and FillChargeItem stamp them on lines, and
    // Save uses them to choose what to lock and to total.
    m_number = number;
    m_group = group;
    m_lines.clear();
    const QString sql = QStringLiteral(
        "Select J.id0000,yjdjh0,yjfzh0,J.sfxmid,J.sfxx00,j.sfcs00,J.GDBZ00,J.FJFYBZ,J.jjje00,J.gfje00,"
        "J.zfje00,J.sfsx00,J.ybbz00,S.XMMC00,j.jzje00,s.sfje00,sl0000,j.mxid00,j.gjbm00,j.sflb00,0 zfbl00 "
        "from yj_ywjj00 J,BM_YYSFXM S WHERE J.SFXMID=S.SFXMID ");
    DbResult q = group > 0 ? db.exec({sql + QStringLiteral(" and YjFzh0=? order by J.id0000"), {group}})
                           : db.exec({sql + QStringLiteral(" and Yjdjh0=? order by J.id0000"), {number}});
    while (q.next()) {
        MedTechPriceLine l;
        auto t = [&](const char* f) { return q.text(f).trimmed(); };
        l.ID0000 = t("id0000");
        l.YJDJH0 = t("yjdjh0");
        l.YJFZH0 = t("yjfzh0");
        l.SFXMID = t("sfxmid");
        l.XMMC00 = t("xmmc00");
        l.JJJE00 = priceNumberText(t("jjje00"));
        l.SFCS00 = priceNumberText(t("sfcs00"));
        l.SL0000 = priceNumberText(t("sl0000"));
        l.SFXX00 = priceNumberText(t("sfxx00"));
        l.SFSX00 = priceNumberText(t("sfsx00"));
        // The item's own price from BM_YYSFXM, while JJJE00 above is the amount stored on the
        // line. AmountEditable looks at this one.
        l.SFJE00 = priceNumberText(t("sfje00"));
        l.GDBZ00 = t("gdbz00");
        l.GJBM00 = t("gjbm00");
        l.SFLB00 = t("sflb00");
        l.ZFBL00 = t("zfbl00");
        l.GFJE00 = t("gfje00");
        l.JZJE00 = t("jzje00");
        l.YBBZ00 = t("ybbz00");
        l.MXID00 = t("mxid00");
        m_lines.push_back(l);
    }
}

// Only marks the line, because Save still needs its id to delete the stored row. The row is an
// index into m_lines, which still counts marked lines; a row number from the screen must first go
// through IndexOfShown. A line with GDBZ00 "Y" cannot be removed.
bool MedTechPriceLines::Remove(int row)
{
    if (row < 0 || row >= static_cast<int>(m_lines.size()) || m_lines[row].GDBZ00 == QLatin1String("Y"))
        return false;
    m_lines[row].Deleted = true;
    return true;
}

// To be called before ChargeItemFilter and FillChargeItem, which use the item and the quantity
// kept here.
void MedTechPriceLines::SetRequestItem(const QString& item, const QString& quantity)
{
    m_item = item.trimmed();
    m_quantity = quantity.trimmed();
}

// Adds an empty line and returns its index in m_lines. It has no item name yet: FillChargeItem
// gives it one, and Check marks it deleted if it is still blank by then.
int MedTechPriceLines::AppendLine()
{
    MedTechPriceLine l;
    l.New = true;
    l.YJDJH0 = m_number;
    // Outside a group the field stays empty, and Save then stores null.
    l.YJFZH0 = m_group > 0 ? QString::number(m_group) : QString();
    l.SFCS00 = QStringLiteral("1");
    l.GDBZ00 = QStringLiteral("N");
    m_lines.push_back(l);
    return static_cast<int>(m_lines.size()) - 1;
}

// Turns a row on the screen into an index of m_lines by counting only the lines not deleted. With
// lines A, B (deleted) and C, row 1 gives index 2. The counter moves only past the Deleted test,
// so their order in the condition matters. A row that is negative or too large gives -1.
int MedTechPriceLines::IndexOfShown(int row) const
{
    int shown = -1;
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i)
        if (!m_lines[i].Deleted && ++shown == row)
            return i;
    return -1;
}

// The codes of the lines of kind "0" that are not deleted and have both a name and a code. They
// limit which codes lines of other kinds may carry, so the result changes whenever such a line is
// added, filled or removed.
QStringList MedTechPriceLines::StandardCodes() const
{
    QStringList codes;
    for (const MedTechPriceLine& l : m_lines)
        if (!l.Deleted && l.SFLB00 == QLatin1String("0") && !l.XMMC00.trimmed().isEmpty() && !l.GJBM00.isEmpty())
            codes << l.GJBM00;
    return codes;
}

// Uses the same condition as StandardCodes, so both lists have the same length and order; a change
// to one condition belongs in the other too.
QStringList MedTechPriceLines::StandardItems() const
{
    QStringList items;
    for (const MedTechPriceLine& l : m_lines)
        if (!l.Deleted && l.SFLB00 == QLatin1String("0") && !l.XMMC00.trimmed().isEmpty() && !l.GJBM00.isEmpty())
            items << l.SFXMID;
    return items;
}

// Only the first row found is used. A patient without a matching insurance row gets the default
// PriceInsurance, whose fields then go into the filter of ChargeItemFilter as they are.
PriceInsurance ReadPriceInsurance(DbSession& db, qint64 patient)
{
    PriceInsurance ins;
    DbResult q = db.exec({QStringLiteral("select B.YBZXLB,A.YBBRLB, A.FBBH00  from   BM_BRXXB0 a,IC_YBBRLB b  where  "
                                         "A.BRID00=? AND B.YBLB00=a.YBLB00 and B.FBBH00=a.FBBH00 "),
                          {patient}});
    if (q.next()) {
        ins.YBZXLB = q.text(0).trimmed();
        ins.YBBRLB = q.text(1).trimmed();
        ins.FBBH00 = q.text(2).trimmed();
    }
    return ins;
}

// Builds the condition for choosing a charge item. Without a line of kind "0" only the insurance
// fields limit the choice; once there is one, each candidate must also fit the request's item, the
// codes or the material prefixes, depending on its own JSXM00.
PriceLookupFilter MedTechPriceLines::ChargeItemFilter(DbSession& db, const PriceInsurance& ins) const
{
    PriceLookupFilter f;
    f.filter = QStringLiteral(" (ybbrlb=? and YBZXLB=? and fbbh00=?) ");
    f.values << ins.YBBRLB << ins.YBZXLB << ins.FBBH00;
    const QStringList items = StandardItems();
    if (items.isEmpty())
        return f;
    QStringList prefixes, codes;
    // The ids are bound as one array value, so the statement keeps a single question mark however
    // many lines there are.
    DbResult q = db.exec(
        {QStringLiteral("select LSCL00,GJBM00 from BM_YYSFXM where SFXMID = any(?::numeric[])"), {QVariant(items)}});
    while (q.next()) {
        const QString materials = q.text(0).trimmed();
        if (!materials.isEmpty())
            prefixes << materials;
        if (!q.text(1).trimmed().isEmpty())
            codes << q.text(1).trimmed();
    }
    // A material's code must begin with a listed prefix; an empty code begins with none.
    f.filter +=
        QStringLiteral(" and ((JSXM00='0' and sfxmid in (select sfxmid from xt_zlsfgx where zlxmid=?::numeric)) "
                       "or (JSXM00='1' and exists (select 1 from unnest(?::text[]) g(c) where g.c like GJBM00||'%'))"
                       " or (JSXM00='2' and coalesce(BH0000,'')<>'' and strpos(?, substr(BH0000,1,6))>0))");
    // The values follow the question marks of the text above: item, codes, prefixes. An empty item
    // is bound as null, which equals nothing in SQL, so no candidate of kind '0' then passes.
    f.values << (m_item.isEmpty() ? QVariant() : QVariant(m_item)) << QVariant(codes)
             << prefixes.join(QLatin1Char(','));
    return f;
}

// Limits the codes offered to those of the line's own charge item and, when there are lines of
// kind "0", to their codes as well. A row out of range or a line without an item binds null and so
// finds nothing.
PriceLookupFilter MedTechPriceLines::NationalCodeFilter(int row) const
{
    PriceLookupFilter f;
    const QString item = row >= 0 && row < static_cast<int>(m_lines.size()) ? m_lines[row].SFXMID : QString();
    const QStringList codes = StandardCodes();
    if (!codes.isEmpty()) {
        f.filter = QStringLiteral("GJBM00 = any(?::text[]) and sfxmid=?::numeric");
        // The codes must be pushed before the item, which is added for both branches below,
        // because the text asks for them in that order.
        f.values << QVariant(codes);
    } else {
        f.filter = QStringLiteral("sfxmid=?::numeric");
    }
    f.values << (item.isEmpty() ? QVariant() : QVariant(item));
    return f;
}

// Copies a charge item into the line at this index of m_lines. A wrong index or an unknown item
// leaves the line untouched. The amount starts at the item's own price and the factor at 1, so
// amounts typed before are overwritten.
void MedTechPriceLines::FillChargeItem(DbSession& db, int row, const QString& sfxmid)
{
    if (row < 0 || row >= static_cast<int>(m_lines.size()))
        return;
    DbResult q =
        db.exec({QStringLiteral("SELECT SFXMID,XMMC00,SFJE00,SFXX00,SFSX00,JSXM00,GJBM00,YBBZ00 FROM BM_YYSFXM "
                                "WHERE SFXMID=?::numeric"),
                 {sfxmid.trimmed()}});
    if (!q.next())
        return;
    MedTechPriceLine& l = m_lines[row];
    auto t = [&](int c) { return q.text(c).trimmed(); };
    l.SFXMID = t(0);
    l.XMMC00 = t(1);
    l.SFJE00 = priceNumberText(t(2));
    l.JJJE00 = l.SFJE00;
    l.SFCS00 = QStringLiteral("1");
    // The quantity is the request's, as given to SetRequestItem, and 1 when none was given.
    l.SL0000 = m_quantity.isEmpty() ? QStringLiteral("1") : priceNumberText(m_quantity);
    l.SFXX00 = priceNumberText(t(3));
    l.SFSX00 = priceNumberText(t(4));
    l.GDBZ00 = QStringLiteral("N");
    l.YJDJH0 = m_number;
    l.YJFZH0 = m_group > 0 ? QString::number(m_group) : QString();
    l.MXID00 = QStringLiteral("-1");
    l.SFLB00 = t(5).isEmpty() ? QStringLiteral("0") : t(5);
    l.GJBM00 = t(6);
    l.YBBZ00 = t(7).isEmpty() ? QStringLiteral("N") : t(7);
    // Asked only after the line has been filled, so the codes reflect its new kind. A line that
    // was of kind "0" before and is now "1" or "2" no longer counts among them.
    const QStringList codes = StandardCodes();
    if (!codes.isEmpty() && (l.SFLB00 == QLatin1String("1") || l.SFLB00 == QLatin1String("2"))) {
        DbResult c = db.exec({QStringLiteral("select GJBM00 from VW_BM_JSGJBM where sfxmid=?::numeric and GJBM00 = "
                                             "any(?::text[]) order by GJBM00"),
                              {l.SFXMID, QVariant(codes)}});
        // The lowest code that both the item and the standard lines have replaces the item's own;
        // if they share none, the code set above stays.
        if (c.next())
            l.GJBM00 = c.text(0).trimmed();
    }
}

// Makes the lines ready for Save and returns the first error message, or an empty string. It
// changes lines as it goes: blank ones are marked deleted, an empty factor becomes 1 and a code
// may be replaced. These changes stay even when a later line is refused. With a null codesDb the
// codes are not looked at.
QString MedTechPriceLines::Check(DbSession* codesDb)
{
    const QStringList codes = StandardCodes();
    for (MedTechPriceLine& l : m_lines) {
        if (l.Deleted)
            continue;
        if (l.XMMC00.trimmed().isEmpty()) {
            l.Deleted = true;
            continue;
        }
        if (l.SFCS00.trimmed().isEmpty())
            l.SFCS00 = QStringLiteral("1");
        if (codesDb && l.SFLB00 != QLatin1String("0")) {
            QString sql = QStringLiteral("select count(*) from VW_BM_JSGJBM where GJBM00=? and sfxmid=?::numeric");
            QVariantList values{l.GJBM00, l.SFXMID};
            // With standard codes present, the line's code must belong to its item and also be one
            // of them; otherwise belonging to the item is enough.
            if (!codes.isEmpty()) {
                sql += QStringLiteral(" and GJBM00 = any(?::text[])");
                values << QVariant(codes);
            }
            if (codesDb->scalar({sql, values}).toInt() < 1) {
                // A code that does not pass is replaced and not reported: by the first standard
                // code if there is one, else by the lowest code listed for the item. If the item
                // has none, the code stays.
                if (!codes.isEmpty()) {
                    l.GJBM00 = codes.first();
                } else {
                    DbResult c = codesDb->exec(
                        {QStringLiteral("select GJBM00 from VW_BM_JSGJBM where sfxmid=?::numeric order by GJBM00"),
                         {l.SFXMID}});
                    if (c.next())
                        l.GJBM00 = c.text(0).trimmed();
                }
            }
        }
        if (l.JJJE00.trimmed().isEmpty())
            return QStringLiteral("估价金额不能为空");
        const double amount = l.JJJE00.toDouble();
        // An empty limit is not tested, and an amount equal to the limit passes.
        if (!l.SFXX00.isEmpty() && amount < l.SFXX00.toDouble())
            return QStringLiteral("估价金额低于下限");
        // An upper limit of 0 counts as no limit: an amount of 50 passes with limit 0 and is
        // refused with limit 40. The lower limit needs no such case, as 0 there already lets every
        // amount from 0 up through.
        if (!l.SFSX00.isEmpty() && l.SFSX00.toDouble() != 0 && amount > l.SFSX00.toDouble())
            return QStringLiteral("估价金额超过了上限");
    }
    return {};
}

// Writes the lines in one unit of work: lock and test the requests, write each line, then total
// the requests, then commit. Only after the commit are the lines in memory brought up to date.
// Amounts are cast to numeric by the database, so Check should have run before.
void MedTechPriceLines::Save(DbSession& db)
{
    UnitOfWork work(db);
    // The lines are priced only while no request of them is charged: a request charged
    // while the lines were open keeps what the charge took, and never goes back to "1".
    for (const LockedRequest& r : LockRequestGroup(db, m_number, m_group))
        if (!IsOpenRequestState(r.XMZT00))
            throw DbError(QStringLiteral("单据号为\"%1\"的诊疗申请单已经收过费或作废，不能修改").arg(r.YJDJH0));
    // The new ids wait here until the commit has succeeded. If they were put on the lines at once,
    // an error further on would leave lines marked as stored that have no row, and the next save
    // would update nothing.
    std::vector<std::pair<size_t, QString>> inserted;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const MedTechPriceLine& l = m_lines[i];
        // A line that was added and removed again without a save has no stored row, so there is
        // nothing to delete.
        if (l.Deleted) {
            if (!l.New)
                db.exec({QStringLiteral("delete from yj_ywjj00 where id0000=?"), {l.ID0000}});
            continue;
        }
        if (l.New) {
            // The payable amount ZFJE00 is amount times quantity times factor, rounded to cents:
            // 12.5 * 2 * 1 gives 25.00. The values are listed in the order of the question marks,
            // which is why amount, quantity and factor appear twice.
            const QString id =
                db.scalar(
                      {QStringLiteral(
                           "insert into yj_ywjj00 (ID0000,YJDJH0,YJFZH0,SFXMID,SL0000,SFCS00,JJJE00,GFJE00,JZJE00,"
                           "ZFJE00,SFXX00,SFSX00,YBBZ00,GDBZ00,FJFYBZ,MXID00,GJBM00,SFLB00) values "
                           "(nextval('SQ_YJ_YWJJ00_ID0000'),?,?::numeric,?::numeric,?::numeric,?::numeric,?::numeric,0,"
                           "0,"
                           "round(?::numeric * ?::numeric * ?::numeric, "
                           "2),?::numeric,?::numeric,?,?,'N',?::numeric,?,?) "
                           "returning ID0000"),
                       {l.YJDJH0, l.YJFZH0.isEmpty() ? QVariant() : QVariant(l.YJFZH0), l.SFXMID, l.SL0000, l.SFCS00,
                        l.JJJE00, l.JJJE00, l.SL0000, l.SFCS00, l.SFXX00.isEmpty() ? QVariant() : QVariant(l.SFXX00),
                        l.SFSX00.isEmpty() ? QVariant() : QVariant(l.SFSX00),
                        l.YBBZ00.isEmpty() ? QStringLiteral("N") : l.YBBZ00, l.GDBZ00,
                        l.MXID00.isEmpty() ? QStringLiteral("-1") : l.MXID00, l.GJBM00, l.SFLB00}})
                    .toString();
            inserted.emplace_back(i, id);
            continue;
        }
        // A stored line changes only in amount, factor, code and the payable amount that follows
        // from them. The quantity is taken from the stored row, with null counted as 1.
        db.exec({QStringLiteral("update yj_ywjj00 set jjje00=?::numeric, sfcs00=?::numeric, gjbm00=?, "
                                "zfje00=round(?::numeric * coalesce(sl0000,1) * ?::numeric, 2) where id0000=?"),
                 {l.JJJE00, l.SFCS00, l.GJBM00, l.JJJE00, l.SFCS00, l.ID0000}});
    }
    // The request's total follows its lines, as the charging desk reads it.
    const QString total = QStringLiteral(
        "update YJ_YW0000 y SET XMZT00='1', ZJE000=COALESCE((select sum(COALESCE(j.zfje00,0)) from yj_ywjj00 j "
        "where j.yjdjh0=y.yjdjh0),0) WHERE ");
    // Must run after the lines are written, because the statement sums them from the table. In a
    // group each request gets the sum of the lines carrying its own number, and one without lines
    // gets 0. The state becomes '1' for every request reached, which is why charged ones had to be
    // ruled out above.
    if (m_group > 0)
        db.exec({total + QStringLiteral(" YjFzh0=?"), {m_group}});
    else
        db.exec({total + QStringLiteral(" Yjdjh0=?"), {m_number}});
    work.commit();
    // Saved lines are written once: a further save updates them.
    for (const auto& [i, id] : inserted) {
        m_lines[i].New = false;
        m_lines[i].ID0000 = id;
    }
    // Comes last because the loop above uses positions in m_lines, and erasing moves the lines
    // behind a deleted one forward.
    std::erase_if(m_lines, [](const MedTechPriceLine& l) { return l.Deleted; });
}

// Lists the names separated by carriage returns, or gives an empty string when each line has an
// amount. Unlike Check it changes nothing and does not stop at the first line found.
QString MedTechPriceLines::LinesWithoutAmount() const
{
    QStringList names;
    for (const MedTechPriceLine& l : m_lines)
        if (!l.Deleted && l.JJJE00.trimmed().isEmpty())
            names << l.XMMC00;
    return names.join(QLatin1Char('\r'));
}

// The list of requests that can still be priced, those in state '0' or '1'. It is built like
// WriteOffListSql, except that AllDepartments drops the department condition along with its three
// values.
QString PricingListSql(const PricingFilter& f, QVariantList& values)
{
    QString from = f.From, to = f.To;
    OrderDates(from, to);
    values.clear();
    QStringList sql;
    sql << QStringLiteral("Select brid00,yjdjh0,yjfzh0,zyhghh,brxm00,yexm00,zlxmjc,xb0000,csrq00,kdsj00,zje000,"
                          "kdysxm,kdksmc,kdrq00,jzbz00,bwmc00,bz0000,zdmc00,sl0000,MZZYBZ,lrxm00,zlxmid,xmzt00 "
                          "from vw_yj_yw0000_wzx b");
    if (f.BRID00 > 0) {
        sql << QStringLiteral("where xmzt00 in ('0','1') and brid00=?");
        values << f.BRID00;
    } else {
        sql << QStringLiteral("where xmzt00 in ('0','1')");
    }
    if (!f.AllDepartments) {
        sql << QStringLiteral("and (YJKSBH=? or (Zlxmid in (Select Zlxmid from vw_XT_xmfwfx where bmbh00=?)"
                              " and kdksbh in (select Sqxmks from vw_xt_xmfwfx where bmbh00=?)))");
        values << f.Dept << f.Dept << f.Dept;
    }
    sql << QStringLiteral(
        " and  (not  exists  ( select 'y' from yj_yw0000 a where a.cxdjh0=b.yjdjh0 and a.zyhghh=b.zyhghh)) ");
    sql << QStringLiteral(" and ((cxdjh0='0') or (cxdjh0 is null))");
    sql << QStringLiteral(" and kdrq00 between ? and ? ");
    values << from << to;
    sql << QStringLiteral(" order by yjdjh0");
    return sql.join(QLatin1Char('\n'));
}

// Runs the pricing procedure in the mode given. An error reaches the caller, unlike in
// RepriceRequest.
void PriceRequest(DbSession& db, const QString& number, int mode)
{
    TStoredProc proc(
        QStringLiteral("SP_YJ_YWJJ00"), "SP_YJ_YWJJ00", false,
        {{"PYJDJH0", TStoredProc::In, TStoredProc::Text}, {"PCXJJ00", TStoredProc::In, TStoredProc::Number}});
    UnitOfWork work(db);
    proc.setParam(QStringLiteral("PYJDJH0"), number.trimmed());
    proc.setParam(QStringLiteral("PCXJJ00"), mode);
    proc.ExecProc(db);
    work.commit();
}

// Deletes one request with its details and price lines, or returns the reason why not. The tests
// come before the first delete, so each early return leaves the data as it was.
OwnDeleteResult DeleteOwnRequest(DbSession& db, const QString& number, qint64 group)
{
    UnitOfWork work(db);
    // The request and its group are decided under their locks: a request charged meanwhile
    // keeps its price lines, and no charged request of the group is made chargeable again.
    const std::vector<LockedRequest> rows = LockRequestGroup(db, number, group);
    // The number is trimmed only for this comparison, which is made as exact text against the
    // locked rows.
    const auto own =
        std::find_if(rows.begin(), rows.end(), [&](const LockedRequest& r) { return r.YJDJH0 == number.trimmed(); });
    if (own == rows.end())
        return OwnDeleteResult::Changed;
    if (own->YJLRBZ == QLatin1String("N"))
        return OwnDeleteResult::OtherDepartment;
    // The request itself must be in state "0" or "1", while the others of its group need only be
    // uncharged. The addresses are compared to tell the request's own row from the others in the
    // same list.
    for (const LockedRequest& r : rows)
        if ((&r == &*own && r.XMZT00 != QLatin1String("0") && r.XMZT00 != QLatin1String("1")) ||
            IsChargedRequestState(r.XMZT00))
            return OwnDeleteResult::Changed;
    db.exec({QStringLiteral("delete from YJ_YW0000 WHERE YJDJH0=?"), {number}});
    db.exec({QStringLiteral("delete from yj_ywmx00 where yjdjh0=?"), {number}});
    // Price lines of a group belong to the group, so deleting them by yjfzh0 also takes those of
    // the requests that remain. These go back to state '0', since they no longer have the lines
    // that state '1' goes with.
    if (group > 0) {
        db.exec({QStringLiteral("delete from yj_ywjj00 where yjfzh0=?"), {group}});
        db.exec({QStringLiteral("update yj_yw0000 set xmzt00='0' where yjfzh0=? and xmzt00 in ('0','1')"), {group}});
    } else {
        db.exec({QStringLiteral("DELETE FROM  YJ_YWJJ00 WHERE YJDJH0=?"), {number}});
    }
    work.commit();
    return OwnDeleteResult::Deleted;
}

// Charges a request through the procedure and tells whether it reported success. A refusal comes
// back as a value other than 1 and not as an error, so the unit of work is committed in both cases
// and the caller must look at the result.
bool ChargeWithoutCard(DbSession& db, const QString& yjdjh0, int dept, int emp)
{
    TStoredProc proc(QStringLiteral("SP_YJ_YWSF00"), "SP_YJ_YWSF00", false,
                     {{"PYJDJH0", TStoredProc::In, TStoredProc::Number},
                      {"PZXKS00", TStoredProc::In, TStoredProc::Number},
                      {"PZXYS00", TStoredProc::In, TStoredProc::Number},
                      {"PSFJGSM", TStoredProc::Out, TStoredProc::Text},
                      {"PSFSFCG", TStoredProc::Out, TStoredProc::Number}});
    UnitOfWork work(db);
    proc.setParam(QStringLiteral("PYJDJH0"), yjdjh0.trimmed());
    proc.setParam(QStringLiteral("PZXKS00"), dept);
    proc.setParam(QStringLiteral("PZXYS00"), emp);
    proc.ExecProc(db);
    const bool charged = proc.ParamByName(QStringLiteral("PSFSFCG")).asInteger() == 1;
    work.commit();
    return charged;
}

// Finds the charge items that can still be added, as a union of three sets: those of the requested
// items, those reached through the detail lines' item codes, and those of the items one code level
// above the requested ones. Union removes rows that are the same in several sets.
DbResult AddableChargeItems(DbSession& db, const QString& number, qint64 group, bool inpatient)
{
    // The same three sets for a group (by YJFZH0) and for a single request (by YJDJH0).
    const QString key = group > 0 ? QStringLiteral("yjfzh0") : QStringLiteral("yjdjh0");
    const QVariant v = group > 0 ? QVariant(group) : QVariant(number);
    // Refers to the alias c, so each of the three parts must call xt_zlsfgx by that name. It
    // leaves out charge items that the request or group already has.
    const QString missing =
        QStringLiteral(" and not exists(select 'Y' from yj_ywjj00 b where b.%1=? and b.sfxmid=c.sfxmid)").arg(key);
    // In the second part a detail item code of 13 characters is cut to its first 10, and one of
    // another length is used whole; the third part cuts the last three characters of the requested
    // item's code.
    QString sql =
        QStringLiteral("select f.*,c.BQSFBZ,c.sfcs00,c.fjfybz,c.GDBZ00,1 zxsl00 from yj_yw0000 a,"
                       "xt_zlsfgx c,bm_yysfxm f where a.%1=? and a.zlxmid=c.zlxmid and f.sfxmid=c.sfxmid")
            .arg(key) +
        missing +
        QStringLiteral(
            " union select f.*,c.bqsfbz,c.sfcs00,c.fjfybz,c.GDBZ00,1 zxsl00 from xt_zlsfgx c,bm_yysfxm f "
            "WHERE F.SFXMID=C.SFXMID AND C.ZLXMID IN (SELECT P.ZLXMID FROM BM_ZLZD00 P WHERE P.ZLXMBH IN ("
            "SELECT CASE WHEN LENGTH(N.ZLXMBH)=13 THEN SUBSTR(N.ZLXMBH,1,10) ELSE N.ZLXMBH END "
            "FROM YJ_YWMX00 M,BM_ZLZD00 N,YJ_YW0000 W WHERE W.%1=? AND W.YJDJH0=M.YJDJH0 AND M.ZLXMID=N.ZLXMID))")
            .arg(key) +
        missing +
        QStringLiteral(
            " union select f.*,c.BQSFBZ,c.sfcs00,c.fjfybz,c.GDBZ00,1 zxsl00 from bm_zlzd00 z,bm_yysfxm f,xt_zlsfgx c "
            "where z.zlxmbh in (select substr(m.zlxmbh,1,length(m.zlxmbh)-3) from bm_zlzd00 m where m.zlxmid in ("
            "select y.zlxmid from yj_yw0000 y where y.%1=?)) and z.zlxmid=c.zlxmid and f.sfxmid=c.sfxmid")
            .arg(key) +
        missing;
    // The whole union is wrapped so that the condition applies to all three sets; added at the end
    // of the text it would reach only the last one.
    if (inpatient)
        sql = QStringLiteral("select * from (") + sql + QStringLiteral(") Z where bqsfbz='N'");
    // Six values, all the same: each of the three parts asks for the key once itself and once in
    // the condition on items already present.
    return db.exec({sql + QStringLiteral(" order by 1"), {v, v, v, v, v, v}});
}

// Adds the items one call at a time inside a single unit of work, so an error on one of them
// leaves before the commit for any. Every parameter is set again on each pass, because the same
// procedure object is reused and would otherwise keep the previous item's value. A blank factor or
// quantity goes in as 1.
void AddChargeItems(DbSession& db, const QString& number, const std::vector<ChargeToAdd>& items)
{
    TStoredProc proc(QStringLiteral("SProcAddSfxm"), "SP_YJ_YWJJ_ADDSFXM", false,
                     {{"PYJDJH0", TStoredProc::In, TStoredProc::Number},
                      {"PSFXMID", TStoredProc::In, TStoredProc::Number},
                      {"PSFCS00", TStoredProc::In, TStoredProc::Number},
                      {"PGDBZ00", TStoredProc::In, TStoredProc::Text},
                      {"PFJFYBZ", TStoredProc::In, TStoredProc::Text},
                      {"PSL0000", TStoredProc::In, TStoredProc::Number}});
    UnitOfWork work(db);
    for (const ChargeToAdd& i : items) {
        proc.setParam(QStringLiteral("PYJDJH0"), number.trimmed());
        proc.setParam(QStringLiteral("PSFXMID"), i.SFXMID);
        proc.setParam(QStringLiteral("PSFCS00"),
                      i.SFCS00.trimmed().isEmpty() ? QStringLiteral("1") : i.SFCS00.trimmed());
        proc.setParam(QStringLiteral("PGDBZ00"), i.GDBZ00);
        proc.setParam(QStringLiteral("PFJFYBZ"), i.FJFYBZ);
        proc.setParam(QStringLiteral("PSL0000"),
                      i.ZXSL00.trimmed().isEmpty() ? QStringLiteral("1") : i.ZXSL00.trimmed());
        proc.ExecProc(db);
    }
    work.commit();
}
