/*
 * Lists registrations, checks whether one may be cancelled, voids its unbilled orders and runs the
 * stored procedure that cancels or changes it. The checks and totals are plain reads keyed by the
 * registration number and hold no locks, so their answers can be outdated by the time something is
 * written. VoidUnbilledAndRequestCancel and RunRegistrationEdit write, each in its own unit of
 * work. Both report a refusal as text in their result, while database errors are left to travel up
 * to the caller.
 */
#include "registration/RegistrationCancel.h"
#include "registration/ColumnText.h"

#include "db/DbSession.h"
#include "db/UnitOfWork.h"

#include <QLocale>

namespace {
using P = TStoredProc;

// A sum over no rows is null in SQL, so a registration without matching records comes out as 0.
double CancelScalarAmount(DbSession& db, const QString& sql, const QString& regNo)
{
    const QVariant v = db.scalar({sql, {regNo.trimmed()}});
    return v.isNull() ? 0.0 : v.toString().toDouble();
}

// Gives two decimals, 12.5 as "12.50", both for the procedure's amounts and for the cash messages.
QString CancelAmountText(double v)
{
    return QString::number(v, 'f', 2);
}
}  // namespace

// The statement grows condition by condition, and each value is appended together with its
// placeholder; a new condition must keep that pairing or later values shift to the wrong column.
std::vector<ListedRegistration> QueryRegistrations(DbSession& db, const RegistrationListFilter& f)
{
    QString sql = QStringLiteral("select * from VW_SF_BRGH00 where SFYY00 = 'N'");
    QVariantList values;
    // The cancel list needs the employee as both GHY000 and JZYS00, and ownOnly is then not looked
    // at.
    if (f.cancelList) {
        sql += QStringLiteral(" and GHY000=? and JZYS00=?");
        values << f.employee << f.employee;
    } else if (f.ownOnly) {
        sql += QStringLiteral(" and GHY000=?");
        values << f.employee;
    }
    // The dates are compared as YYYYMMDD text, whose alphabetical order is also the order in time.
    sql += QStringLiteral(" and GHRQ00>=? and GHRQ00<=?");
    values << f.from << f.to;
    if (!f.card.trimmed().isEmpty()) {
        sql += QStringLiteral(" and BRID00 in (select BRID00 from IC_YHXX00 where ICKH00=? and ZT0000='1')");
        values << f.card.trimmed();
    }
    // Column names come from this fixed table and the filter texts are only bound, so nothing
    // typed becomes part of the statement. These match exactly; there is no search by part of a
    // name.
    const std::pair<const char*, QString> exact[] = {
        {"trim(BRBLH0)", f.recordNo}, {"trim(GHH000)", f.regNo}, {"XM0000", f.name}, {"XB0000", f.sex}};
    for (const auto& [column, value] : exact) {
        if (value.isEmpty())
            continue;
        sql += QStringLiteral(" and ") + QString::fromLatin1(column) + QStringLiteral("=?");
        values << value;
    }
    // The cancel list shows states '1' and '2', so a registration already asked to be cancelled
    // stays in it; the change list takes every state but '0'.
    sql += f.cancelList ? QStringLiteral(" and THBZ00 in ('1','2')") : QStringLiteral(" and THBZ00 <> '0'");
    sql += QStringLiteral(" order by GHRQ00, GHSJ00, GHH000");
    auto q = db.exec({sql, values});
    std::vector<ListedRegistration> rows;
    while (q.next()) {
        ListedRegistration row;
        for (int c = 0; c < q.columnCount(); ++c)
            row.insert(q.columnName(c).toUpper(), registration::text(q.value(c)));
        rows.push_back(std::move(row));
    }
    return rows;
}

// With several cards in force the lowest ICKH00 is taken, which keeps the answer the same from
// call to call.
QString GetPatientValidCardNo(DbSession& db, qint64 patient)
{
    return registration::text(
        db.scalar({QStringLiteral("select ICKH00 from IC_YHXX00 where BRID00=? and ZT0000='1' order by ICKH00 limit 1"),
                   {patient}}));
}

// SF_BRXXB0 translates the registration number into GHID00, the value SF_JZB000 holds as MZID00.
// Comparison as bpchar ignores trailing blanks, so a padded number still matches.
double RegistrationCashTotal(DbSession& db, const QString& regNo)
{
    return CancelScalarAmount(db,
                              QStringLiteral("select round(sum(ZFJE00),2) from SF_JZB000 where MZID00 in "
                                             "(select GHID00 from SF_BRXXB0 where GHH000=trim(?)::bpchar)"),
                              regNo);
}

// A document counts when it reverses nothing (CXDJH0=0) and no other document names it as
// reversed. With document 10 over 30.00, document 11 over 20.00 and document 12 reversing 10, both
// 10 and 12 drop out and the answer is 20.00.
double RegistrationChargedBefore(DbSession& db, const QString& regNo)
{
    return CancelScalarAmount(db,
                              QStringLiteral("select sum(HJJE00) from SF_BRFY00 f where trim(MZH000)=? and CXDJH0=0 "
                                             "and not exists (select 1 from SF_BRFY00 x where x.CXDJH0=f.DJH000)"),
                              regNo);
}

// Drugs are checked before requests, and the first obstacle found gives the message; a visit
// blocked by both reports only the drugs.
QString RegistrationCancelRefusal(DbSession& db, const QString& regNo)
{
    const QString n = regNo.trimmed();
    // A drug counts as dispensed while its dispensed lines outweigh its return lines.
    if (db.scalar({QStringLiteral("select count(1) from YF_MZCF00 a, YF_MZCFMX b where a.CFLSH0=b.CFLSH0 and "
                                  "a.GHH000=trim(?)::bpchar and ((YPZSL0>0 and CFZT00 not in ('0','3','4')) or "
                                  "(YPZSL0<0 and CFZT00 not in ('3'))) group by YPNM00 having sum(YPZSL0)>0 limit 1"),
                   {n}})
            .toInt() >= 1)
        return QStringLiteral("有处方未退药，不能退号!");
    // Quantities are netted per ZLXMID. +2 and -1 leave 1, so the group is returned and the cancel
    // refused; +2 and -2 leave 0, and no group remains. A reversal counts in any state but '6',
    // while a positive row in '0' or '1' is left to UnbilledRequestCount.
    if (db.scalar({QStringLiteral("select count(1) from YJ_YW0000 where MZZYBZ='0' and ZYHGHH=trim(?)::bpchar and "
                                  "((SL0000>0 and XMZT00 not in ('0','1','6')) or (SL0000<0 and XMZT00 not in ('6'))) "
                                  "group by ZLXMID having sum(SL0000)>0 limit 1"),
                   {n}})
            .toInt() >= 1)
        return QStringLiteral("有医技单未冲，不能退号!");
    return {};
}

// Uses the same conditions as the request update in VoidUnbilledAndRequestCancel, so it tells how
// many rows that update would void. Change the two together.
int UnbilledRequestCount(DbSession& db, const QString& regNo)
{
    return db
        .scalar({QStringLiteral("select count(*) from YJ_YW0000 where MZZYBZ='0' and ZYHGHH=trim(?)::bpchar and "
                                "SL0000>0 and XMZT00 in ('0','1')"),
                 {regNo.trimmed()}})
        .toInt();
}

// Mirrors the prescription update in VoidUnbilledAndRequestCancel in the same way.
int UnbilledPrescriptionCount(DbSession& db, const QString& regNo)
{
    return db
        .scalar({QStringLiteral("select count(*) from YF_MZCF00 where GHH000=trim(?)::bpchar and CFZJE0>0 and "
                                "CFZT00 in ('0','4')"),
                 {regNo.trimmed()}})
        .toInt();
}

// Each refusal returns before the commit, so the unit is rolled back and the row lock released.
// With seenBy 0 neither state nor doctor is checked. A doctor's second request is refused, because
// the first one has moved THBZ00 from "2" to "1".
QString VoidUnbilledAndRequestCancel(DbSession& db, const QString& regNo, int seenBy)
{
    const QString n = regNo.trimmed();
    UnitOfWork uow(db);
    if (seenBy != 0) {
        // The doctor's request stands only on a registration still seen by him: another
        // workstation may have cancelled it or handed it to another doctor meanwhile.
        auto q = db.exec(
            {QStringLiteral("select THBZ00, JZYS00 from SF_BRXXB0 where GHH000=trim(?)::bpchar for update"), {n}});
        if (!q.next())
            return QStringLiteral("没找到挂号！");
        if (registration::text(q.value(0)) != QLatin1String("2"))
            return QStringLiteral("该挂号不是已就诊的挂号，不能申请退号！");
        if (q.value(1).toLongLong() != seenBy)
            return QStringLiteral("该挂号已由其他医生接诊，不能申请退号！");
    }
    db.execWrite(
        {QStringLiteral("update YJ_YW0000 set XMZT00='6' where ZYHGHH=trim(?)::bpchar and MZZYBZ='0' and SL0000>0 "
                        "and XMZT00 in ('0','1')"),
         {n}});
    db.execWrite({QStringLiteral("update YF_MZCF00 set CFZT00='3' where GHH000=trim(?)::bpchar and CFZJE0>0 and "
                                 "CFZT00 in ('0','4')"),
                  {n}});
    // Not on a registration already cancelled: "1" would bring it back to life.
    db.execWrite({QStringLiteral("update SF_BRXXB0 set THBZ00='1' where GHH000=trim(?)::bpchar and THBZ00<>'0'"), {n}});
    uow.commit();
    return {};
}

// The names must match those RunRegistrationEdit sets and reads: each In parameter gets a value
// there, and the two message outputs decide between commit and rollback.
TStoredProc NewRegistrationEditProc()
{
    return TStoredProc(
        QStringLiteral("SP_SF_BRGHXX_EDIT00"), "SP_SF_BRGHXX_EDIT00", false,
        {{"AS_SFNLYD", P::In, P::Text},    {"AS_HZLB00", P::In, P::Text},    {"AS_ICKH00", P::In, P::Text},
         {"AS_GHH000", P::In, P::Text},    {"AS_YBGHH0", P::In, P::Text},    {"AS_BRBLH0", P::In, P::Text},
         {"AS_GHLBMC", P::In, P::Text},    {"AS_SFCZ00", P::In, P::Text},    {"AS_XM0000", P::In, P::Text},
         {"AS_XB0000", P::In, P::Text},    {"AS_CSRQ00", P::In, P::Text},    {"AS_FBMC00", P::In, P::Text},
         {"AD_GHY000", P::In, P::Number},  {"AS_GHYXM0", P::In, P::Text},    {"AD_CZYKS0", P::In, P::Number},
         {"AD_GHKS00", P::In, P::Number},  {"AD_JZYS00", P::In, P::Number},  {"AS_JZYSXM", P::In, P::Text},
         {"AD_GHHBID", P::In, P::Number},  {"AS_YJJXH0", P::In, P::Text},    {"AD_GHF000", P::In, P::Number},
         {"AD_GRZHZF", P::In, P::Number},  {"AD_TCJJZF", P::In, P::Number},  {"AD_ZFJE00", P::In, P::Number},
         {"AS_ZPZH00", P::In, P::Text},    {"AS_CZBZ00", P::In, P::Text},    {"AS_SFSBLF", P::In, P::Text},
         {"AD_ZFDJH0", P::Out, P::Number}, {"AD_TJDJH0", P::Out, P::Number}, {"AD_GRDJH0", P::Out, P::Number},
         {"AS_YHMSG0", P::Out, P::Text},   {"AS_SYSMSG", P::Out, P::Text}});
}

// Anything but "是" for elderly is sent as "N", and anything but "初诊" for firstVisit as "1", so
// blank texts fall to those values. The fee goes out both as AD_GHF000 and as AD_ZFJE00, with the
// two other payment shares at 0. A doctor's number is sent only along with a name; without one the
// procedure gets 0 and an empty name.
RegistrationEditResult RunRegistrationEdit(DbSession& db, TStoredProc& sp, const RegistrationEdit& e, int employee,
                                           const QString& employeeName, int department)
{
    const QString fee = CancelAmountText(e.fee);
    const QList<std::pair<const char*, QVariant>> values = {
        {"AS_SFNLYD", e.elderly.trimmed() == QStringLiteral("是") ? QStringLiteral("Y") : QStringLiteral("N")},
        {"AS_HZLB00", e.priority.trimmed()},
        {"AS_ICKH00", QStringLiteral("0")},
        {"AS_GHH000", e.regNo.trimmed()},
        {"AS_YBGHH0", e.insuranceRegNo.trimmed()},
        {"AS_BRBLH0", e.recordNo},
        {"AS_GHLBMC", e.category},
        {"AS_SFCZ00", e.firstVisit.trimmed() == QStringLiteral("初诊") ? QStringLiteral("0") : QStringLiteral("1")},
        {"AS_XM0000", e.name},
        {"AS_XB0000", e.sex},
        {"AS_CSRQ00", e.birth},
        {"AS_FBMC00", e.feeClass},
        {"AD_GHY000", employee},
        {"AS_GHYXM0", employeeName},
        {"AD_CZYKS0", department},
        {"AD_GHKS00", e.department},
        {"AD_JZYS00", e.doctorName.isEmpty() ? 0 : e.doctor},
        {"AS_JZYSXM", e.doctorName.isEmpty() ? QString() : e.doctorName},
        {"AD_GHHBID", 0},
        {"AS_YJJXH0", e.slipNo},
        {"AD_GHF000", fee},
        {"AD_GRZHZF", 0},
        {"AD_TCJJZF", 0},
        {"AD_ZFJE00", fee},
        {"AS_ZPZH00", e.insuranceClass.trimmed()},
        {"AS_CZBZ00", e.kind},
        {"AS_SFSBLF", e.recordBook ? QStringLiteral("Y") : QStringLiteral("N")},
    };
    UnitOfWork uow(db);
    // All inputs are set on each run, so a component used twice carries nothing over from the
    // earlier registration.
    for (const auto& [name, value] : values)
        sp.setParam(QString::fromLatin1(name), value);
    sp.ExecProc(db);
    RegistrationEditResult r{sp.ParamByName(QStringLiteral("AS_YHMSG0")).asString(),
                             sp.ParamByName(QStringLiteral("AS_SYSMSG")).asString()};
    // The procedure reports refusals through its messages and not as a database error, so a call
    // that returns normally may still have to be undone.
    if (r.ok())
        uow.commit();
    else
        uow.rollback();
    return r;
}

// The threshold lies just under one cent: 10.00 to 10.01 is reported, while rounding noise of
// doubles is not. From 50.00 to 35.50 the text asks to pay back 14.50.
std::pair<QString, QString> CashDifferenceMessage(double before, double after)
{
    if (after - before > 0.009)
        return {QStringLiteral("请向病人补收现金金额: ") + CancelAmountText(after - before) + QStringLiteral("元"),
                QStringLiteral("收款提示")};
    if (before - after > 0.009)
        return {QStringLiteral("请退还病人现金金额: ") + CancelAmountText(before - after) + QStringLiteral("元"),
                QStringLiteral("退款提示")};
    return {};
}
