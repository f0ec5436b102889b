/*
 * Reads the fees, charges, patient data and card data behind cancelling or changing a
 * registration, and decides when a free registration may take a fee. ReadRegistrationCharge
 * supplies the former charge, CategoryFee and ReadAdditionalFees make up the new total, and
 * ZeroFeeRefused weighs one against the other. The functions keep no state between calls, and
 * where a row is missing the amounts come back as 0 and the texts empty.
 */
#include "registration/RegistrationEditRules.h"
#include "common/WsParams.h"
#include "registration/ColumnText.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/Parameter.h"
#include "db/SqlRoutines.h"

#include <cmath>

namespace regedit_rules {
// A null, or text that is no number, counts as 0, so a missing fee adds nothing to a sum.
double amount(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toString().toDouble();
}
}  // namespace regedit_rules

double RecordBookPrice(DbSession& db)
{
    return regedit_rules::amount(db.scalar(
        QStringLiteral("select COALESCE(SFJE00,0) from BM_YYSFXM where XMMC00='病历工本费' order by SFXMID limit 1")));
}

RegistrationCharge ReadRegistrationCharge(DbSession& db, const QString& regNo)
{
    // Only documents no later document reverses: after a change the old charge and its
    // reversal stay beside the new one, and the patient holds only the new one.
    RegistrationCharge c;
    // Example: document 101 over 12.00, document 102 that reverses it (CXDJH0=101) and document
    // 103 over 15.00. 101 drops out because 102 names it, 102 because its own CXDJH0 is not 0;
    // that leaves 15.00 and first document 103.
    auto q = db.exec({QStringLiteral("select COALESCE(sum(HJJE00),0), COALESCE(min(DJH000),0) from SF_BRFY00 f "
                                     "where CXDJH0=0 and trim(MZH000)=? and "
                                     "not exists (select 1 from SF_BRFY00 x where x.CXDJH0=f.DJH000)"),
                      {regNo.trimmed()}});
    if (q.next()) {
        c.chargedBefore = regedit_rules::amount(q.value(0));
        c.firstDocument = q.value(1).toLongLong();
    }
    // The aggregate returns a row even when nothing matches; COALESCE then gives document 0, and
    // the search for the record-book line is left out.
    if (c.firstDocument != 0)
        c.recordBook =
            db.scalar({QStringLiteral("select count(*) from SF_FYMX00 where XMMC00='病历工本费' and DJH000=?"),
                       {c.firstDocument}})
                .toInt() > 0;
    return c;
}

double CategoryFee(DbSession& db, const QString& category, const QString& elderly, bool* found)
{
    QString sql = QStringLiteral("select SFJE00 from VW_SF_GHF000 where GHLBMC=?");
    // Anything but "是", a blank included, takes the 'Y' row.
    if (elderly.trimmed() == QStringLiteral("是"))
        sql += QStringLiteral(" and YDJM00='N'");
    else
        sql += QStringLiteral(" and YDJM00='Y'");
    sql += QStringLiteral(" and SFYY00='N' limit 1");
    const QVariant v = db.scalar({sql, {category}});
    // A fee of 0 and a missing fee row both return 0; found is what tells them apart.
    if (found)
        *found = v.isValid();
    return regedit_rules::amount(v);
}

AdditionalFees ReadAdditionalFees(DbSession& db, const QString& firstVisit, const QString& category, qint64 department,
                                  bool fallback)
{
    // Two rows of 2 and 0.5 give the sum 2.5 and a text with "2.00元;" and "0.50元;" after their
    // item names.
    auto collect = [&](const QString& sql, const QVariantList& values) {
        AdditionalFees f;
        auto q = db.exec({sql, values});
        while (q.next()) {
            const double v = regedit_rules::amount(q.value(1));
            f.sum += v;
            f.text += registration::text(q.value(0)) + QStringLiteral(":") + MoneyText(v) + QStringLiteral("元;");
        }
        return f;
    };
    const QString base = QStringLiteral("select FPXMMC, SFJE00 from VW_SF_FJGHF0 where BRLBMC=? and LBMC00=?");
    AdditionalFees f = department != 0 ? collect(base + QStringLiteral(" and FJGHKS=? order by FPXMMC"),
                                                 {firstVisit, category, department})
                                       : collect(base + QStringLiteral(" order by FPXMMC"), {firstVisit, category});
    // The test is on the text, not the sum: a department whose own rows come to 0.00 has still
    // written text, so it keeps them and does not get the rows of no department.
    if (fallback && f.text.isEmpty())
        f = collect(base + QStringLiteral(" and FJGHKS is null order by FPXMMC"), {firstVisit, category});
    return f;
}

QStringList PriorityItems(DbSession& db)
{
    QStringList items;
    auto q = db.exec(QStringLiteral("select HZLBMC from BM_HZLB00 order by HZLB00"));
    while (q.next())
        items << registration::text(q.value(0));
    return items;
}

std::vector<std::pair<QString, qint64>> ChangeCategoryChoices(DbSession& db, int department, int employee,
                                                              qint64 patient)
{
    const QString ids =
        registration::text(db.scalar({QStringLiteral("select sf_ys_ghxz00(?,?,?)"), {department, employee, patient}}));
    // The routine answers with a comma list: " 1, 3," becomes "1" and "3". An empty answer gives
    // an empty list, which matches no row.
    QStringList list;
    for (const QString& id : ids.split(u',', Qt::SkipEmptyParts))
        list << id.trimmed();
    std::vector<std::pair<QString, qint64>> rows;
    auto q =
        db.exec({QStringLiteral("select LBMC00, LBBH00 from VW_BM_GHLBB0 where LBBH00::text = ANY(?) order by LBBH00"),
                 {list}});
    while (q.next())
        rows.emplace_back(registration::text(q.value(0)), q.value(1).toLongLong());
    return rows;
}

bool ZeroFeeRefused(DbSession& db, bool cancel, double chargedBefore, double newTotal, const QString& feeClassName,
                    const QString& category)
{
    // Half a fen is the limit below which an amount counts as zero. A registration that had cost
    // 12.00 may take another fee, and a free one may stay free; past this line the old charge is
    // zero and the new one is not.
    if (std::abs(chargedBefore) >= 0.005 || std::abs(newTotal) < 0.005)
        return false;
    if (!cancel)
        return true;
    const QString feeClass = registration::text(
        db.scalar({QStringLiteral("select FBBH00 from BM_BRFBB0 where FBMC00=? limit 1"), {feeClassName.trimmed()}}));
    const bool carriesItems =
        WsParams.RegistrationCarriesItems &&
        db.scalar({QStringLiteral("select count(1) from BM_GHFXM0 a, BM_GHLBB0 b where a.LBBH00=b.LBBH00 and "
                                  "b.LBMC00=? and a.SYBZ00='1'"),
                   {category.trimmed()}})
                .toInt() > 0;
    const Yn charges = WsParams.RegistrationChangeCharges;
    // With the parameter at No and no items carried, the fee is refused outright. With the
    // parameter at Yes, or with items, the patient's fee class decides, and a class name not found
    // in BM_BRFBB0 is refused too.
    if (charges == Yn::No && !carriesItems)
        return true;
    if (charges == Yn::Yes || carriesItems) {
        const QString& classes = WsParams.RegistrationFeeClasses;
        return feeClass.isEmpty() || !classes.contains(feeClass);
    }
    return false;
}

QDate ChangeListStartDate(DbSession& db, const QDate& today)
{
    const QVariant flag =
        db.scalar(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00='SF_PARAMS_GHYXTS' limit 1"));
    if (flag.isValid() && registration::text(flag) == QLatin1String("N"))
        return today;
    const QVariant row = db.scalar(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00='GHYXTS' limit 1"));
    // A hospital without the row keeps registrations a day: the list starts today.
    if (!row.isValid())
        return today;
    const QString days = registration::text(row);
    bool ok = false;
    const int n = days.toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(days));
    return n == 0 ? today : today.addDays(-n);
}

RegistrationPatient LoadRegistrationPatient(DbSession& db, qint64 patient)
{
    RegistrationPatient p;
    auto q = db.exec({QStringLiteral("select YBLB00, BRZJBH, BRMZ00, BRZY00, TYDWMC, BRJTDZ from BM_BRXXB0 "
                                     "where BRID00=?"),
                      {patient}});
    if (q.next()) {
        p.insuranceClass = registration::text(q.value(0));
        p.idNo = registration::text(q.value(1));
        p.nation = registration::text(q.value(2));
        p.occupation = registration::text(q.value(3));
        p.employer = registration::text(q.value(4));
        p.address = registration::text(q.value(5));
    }
    return p;
}

qint64 RegistrationOperator(DbSession& db, const QString& regNo)
{
    // Compared as bpchar, where PostgreSQL ignores trailing blanks, so the padding of a stored
    // number does not matter.
    return db.scalar({QStringLiteral("select GHY000 from SF_BRXXB0 where GHH000=trim(?)::bpchar"), {regNo.trimmed()}})
        .toLongLong();
}

QVariant CardHolder(DbSession& db, const QString& cardNo)
{
    return db.scalar({QStringLiteral("select BRID00 from IC_YHXX00 where ICKH00=?"), {cardNo}});
}

std::optional<QString> AccountFreezeFlag(DbSession& db, const QVariant& patient)
{
    auto q = db.exec({QStringLiteral("select SFDJ00 from SF_BRZHXX where JFLBID=1 and BRID00=?"), {patient}});
    // No row means no account, which the caller must be able to tell from an account whose flag is
    // empty.
    if (!q.next())
        return std::nullopt;
    return registration::text(q.value(0));
}

QString PatientRecordNumber(DbSession& db, qint64 patient)
{
    return registration::text(db.scalar({QStringLiteral("select BRBLH0 from BM_BRXXB0 where BRID00=?"), {patient}}));
}

QString PatientFirstValidCard(DbSession& db, qint64 patient)
{
    return registration::text(
        db.scalar({QStringLiteral("select ICKH00 from IC_YHXX00 where BRID00=? and ZT0000='1' order by ICKH00 limit 1"),
                   {patient}}));
}

QDate YmdTextToDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return ServerNow().date();
    // Year, month and day are cut out by position (0-3, 4-5, 6-7). Text too short to hold them
    // gives an invalid QDate, not an error.
    return QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
}

QString MoneyText(double v)
{
    // Without the cut-off a remainder such as -0.004 would show as "-0.00".
    return QString::number(std::abs(v) < 0.005 ? 0.0 : v, 'f', 2);
}
