/*
 * Carries a chosen drug from the picker to the prescription line: first the checks and questions
 * that may stop it, then the dose and price values it brings along. AskDrugChoiceSteps runs the
 * checks in order and leaves at the first refusal, with WsParams switching several of them on or
 * off. For the dose, the factor from UsageDoseFactor is meant for UsageDose, which multiplies it
 * by the drug's own amount and lets UsageDoseText format the product. Nothing is kept between
 * calls, and database errors pass through except in DoseQuantity.
 */
#include "prescription/DrugChoice.h"
#include "common/PageTag.h"
#include "prescription/DrugLists.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"
#include "prescription/LineChecks.h"
#include "prescription/PrescriptionLines.h"
#include "prescription/TemplateUse.h"

#include <cmath>

namespace {

// The centre class of a patient in a scheme; empty for one in none.
QString DcInsuredClass(const QString& ybzxlb)
{
    // Only the insurance class matters for the scheme test, so the other two parts of the cover
    // stay blank.
    const PatientCover cover({}, ybzxlb, {});
    return cover.InScheme() ? cover.Scheme() : QString();
}

// A number of ten-thousandths as the shortest decimal text.
QString DcTenThousandths(qint64 v)
{
    // Four fixed decimals hold a ten-thousandth exactly before the zeros go: 1250 gives "0.1250",
    // then "0.125".
    return WithoutTrailingZeros(QString::number(double(v) / 10000.0, 'f', 4));
}

}  // namespace

bool CheckSpecialDiseaseDrug(DbSession& db, const QString& drugId, const QString& specialDisease, const QString& ybzxlb)
{
    const QString centre = ybzxlb.trimmed();
    // An uninsured patient, no disease chosen or the switch off each let the drug pass without a
    // database call.
    if (centre.isEmpty() || specialDisease.trimmed().isEmpty() || !WsParams.YS_XZYPSSFPDTSBZML)
        return true;
    const QString text = db.scalar({QStringLiteral("select SF_YF_TSBZYPXZTS(?::numeric,?,?)"),
                                    {NumberOrNull(RxDrugId(drugId)), specialDisease.trimmed(), centre}})
                             .toString();
    // The function answers with the reason for a refusal, so blank or null text means the drug is
    // allowed.
    if (text.trimmed().isEmpty())
        return true;
    ShowWarning(text);
    return false;
}

QString SpecialDiseaseDrugHint(DbSession& db, const QString& patientId, const QString& drugId,
                               const QString& specialDisease)
{
    // Unlike the catalogue check, this does not look at the insurance class, so an uninsured
    // patient can get a hint too.
    if (WsParams.YS_TSBZXZCFXM != YesNoM::Yes || specialDisease.trimmed().isEmpty())
        return {};
    return db
        .scalar({QStringLiteral("select SF_YS_GETTSBZTSXX(?::numeric,?::numeric,?)"),
                 {NumberOrNull(patientId), NumberOrNull(RxDrugId(drugId)), specialDisease.trimmed()}})
        .toString()
        .trimmed();
}

QString DrugMonitoringText(DbSession& db, const QString& drugId)
{
    return db
        .scalar(
            {QStringLiteral("select NDJCTS from BM_YD0000 where YPNM00=?::numeric"), {NumberOrNull(RxDrugId(drugId))}})
        .toString()
        .trimmed();
}

// The start date is compared as YYYYMMDD text, which sorts like the date, and the day exactly 15
// days back still counts. Rounding happens per line before the sum: two lines of 10 with factor 1
// over a stock factor of 3 give 3.333 + 3.333 = 6.666, not 6.667.
double RecentQuantityOfDrug(DbSession& db, const QString& patientId, const QString& drugId, const QString& stockFactor)
{
    // Blank or non-numeric text converts to 0, so the test below also keeps the SQL from dividing
    // by zero.
    const double factor = stockFactor.trimmed().toDouble();
    if (factor <= 0)
        return 0;
    // Each line's quantity in stock units, rounded as the pharmacy's copy counts it.
    const QVariant sum =
        db.scalar({QStringLiteral("select COALESCE(sum(round(m.YPZSL0*m.ZHL000/?::numeric,3)),0) from YF_MZCFMX m"
                                  " join YF_MZCF00 c on c.CFLSH0=m.CFLSH0"
                                  " where c.SRRQ00>=to_char(localtimestamp - interval '15 days','YYYYMMDD')"
                                  " and COALESCE(c.CFZT00,'0')<>'3' and c.BRID00=?::numeric and m.YPNM00=?::numeric"),
                   {stockFactor.trimmed(), NumberOrNull(patientId), NumberOrNull(RxDrugId(drugId))}});
    return sum.toDouble();
}

DrugChoiceAnswer AskDrugChoiceSteps(DbSession& db, const DrugChoiceAsk& a, const QString& noteForRepeat)
{
    // Becomes blank for a patient in no scheme, which makes the catalogue check below pass at
    // once.
    const QString centre = DcInsuredClass(a.ybzxlb);
    if (!a.specialDisease.trimmed().isEmpty() && !CheckSpecialDiseaseDrug(db, a.drugId, a.specialDisease, centre))
        return DrugChoiceAnswer::RefusedHide;
    if (a.repeatAsked && WsParams.YS_XCYCFTZYPSFTS15TNYL) {
        const double given = RecentQuantityOfDrug(db, a.patientId, a.drugId, a.stockFactor);
        // 0 also comes back for an unusable stock factor; the question is then left out and the
        // drug goes on to the next step.
        if (given > 0) {
            const QString text = QStringLiteral("在过去的15天内,该病人该药品已开") +
                                 WithoutTrailingZeros(QString::number(given, 'f', 3)) + a.stockUnit.trimmed() +
                                 QStringLiteral(",是否继续增加?") + u'\r' + noteForRepeat;
            if (!ShowYesNo(text, QStringLiteral("询问")))
                return DrugChoiceAnswer::RefusedAgain;
        }
    }
    if (a.historyAsked) {
        const QString history = db.scalar({QStringLiteral("select SF_YS_GETBRLSYPYYL(?::numeric,?::numeric)"),
                                           {NumberOrNull(RxDrugId(a.drugId)), NumberOrNull(a.patientId)}})
                                    .toString();
        if (!history.trimmed().isEmpty()) {
            // A "Y" anywhere in the parameter makes the history a refusal without a choice;
            // otherwise the doctor decides.
            if (WsParams.YS_YYSYTSTS.contains(u'Y')) {
                ShowWarning(history);
                return DrugChoiceAnswer::RefusedAgain;
            }
            if (!ShowYesNo(history + QStringLiteral(",是否继续增加?"), QStringLiteral("询问")))
                return DrugChoiceAnswer::RefusedAgain;
        }
    }
    // Read only after the questions are passed, so a refused drug shows no information box. The
    // box itself cannot change the answer.
    const QString monitoring = DrugMonitoringText(db, a.drugId);
    const QString hint = SpecialDiseaseDrugHint(db, a.patientId, a.drugId, a.specialDisease);
    if (!monitoring.isEmpty() || !hint.isEmpty())
        ShowInfo(monitoring + u' ' + hint);
    return DrugChoiceAnswer::Take;
}

// The query leaves out a factor of 1, and a null YFDYJL fails the <> test as well, so both end in
// the default of 1. A stored 0 is returned as 0.
double UsageDoseFactor(DbSession& db, const QString& usageId)
{
    if (usageId.trimmed().isEmpty())
        return 1;
    const QVariant f = db.scalar(
        {QStringLiteral("select YFDYJL from VW_BM_YPYF00 where trim(YFID00)=? and YFDYJL<>1"), {usageId.trimmed()}});
    return f.isNull() ? 1 : f.toDouble();
}

// Works on a whole number of ten-thousandths so that the last decimal digit can be tested exactly,
// which a binary double does not allow.
QString UsageDoseText(double perUnit, double factor)
{
    // Ten-thousandths of ZJJL2J × factor; a result ending in 9 is taken up by half a
    // thousandth and rounded to thousandths (halves to even).
    qint64 v = std::llround(perUnit * factor * 10000.0);
    QString s;
    // Lifts a product that falls just short of a round dose: 0.0333 × 3 = 0.0999 is 999, plus 5 is
    // 1004, whose 100 thousandths become 1000 and print as "0.1". A product such as 0.1250 does
    // not end in 9 and skips this.
    if (v % 10 == 9 || v % 10 == -9) {
        v += 5;
        qint64 q = v / 10;
        const qint64 r = v % 10;
        if (r > 5 || (r == 5 && (q % 2) != 0))
            ++q;
        s = DcTenThousandths(q * 10);
    } else {
        s = DcTenThousandths(v);
    }
    // A plain cut with no rounding, and the decimal point counts as a character: "12.3456" becomes
    // "12.34".
    return s.left(5);
}

QString UsageDose(DbSession& db, const QString& drugId, double factor)
{
    // A null ZJJL2J is turned into -1, which keeps "drug without an amount" apart from "drug not
    // found", where no row comes back.
    DbResult q = db.exec({QStringLiteral("select COALESCE(ZJJL2J,-1) from BM_YD0000 where YPNM00=?::numeric"),
                          {NumberOrNull(RxDrugId(drugId))}});
    // The factor stands in for the dose here and is not cut to 5 characters.
    if (!q.next())
        return WithoutTrailingZeros(QString::number(factor, 'f', 4));
    const double perUnit = q.value(0).toDouble();
    // Must come before the multiplication, or the marker would be scaled by the factor and
    // formatted as a dose.
    if (std::llround(perUnit) == -1 && perUnit < 0)
        return QStringLiteral("-1");
    return UsageDoseText(perUnit, factor);
}

QString DoseQuantity(DbSession& db, const QString& drugId, const QString& dose, const QString& patientId)
{
    // A failing function must not block the dose entry, so a DbError is swallowed and the given
    // dose stays. A null answer has the same result; other exceptions still reach the caller.
    try {
        const QVariant v = db.scalar({QStringLiteral("select SF_YS_GETCLY(?::numeric,?,?::numeric)"),
                                      {NumberOrNull(RxDrugId(drugId)), dose.trimmed(), NumberOrNull(patientId)}});
        return v.isNull() ? dose : v.toString().trimmed();
    } catch (const DbError&) {
        return dose;
    }
}

QStringList PriceLinesFromPharmacy(DbSession& db, PrescriptionLinesModel& lines, PageTag tag, const QString& pharmacy,
                                   const PatientCover& cover)
{
    // Being in a scheme decides which rows of the view are read; self-pay only decides, further
    // down, whether class and ratio are taken over.
    const bool patientInsured = cover.InScheme();
    const bool selfPay = cover.IsSelfPay();
    QString sql = QStringLiteral("select LSJ000,K2J000,M2J000,YBLB00,ZFBL00 from ") + DrugListFor(tag, cover).view +
                  QStringLiteral(" where YFBMBH=?::numeric and YPNM00=?::numeric");
    // These three placeholders must stay in step with the values appended in the loop, under the
    // same condition and in the same order.
    if (patientInsured)
        sql += QStringLiteral(" and YBZXLB=? and YBBRLB=? and FBBH00=?");
    sql += QStringLiteral(" limit 1");
    QStringList missing;
    for (int r = lines.rowCount() - 1; r >= 0; --r) {
        const QString drug = RxDrugId(lines.text(r, QStringLiteral("YPNM00")));
        if (drug.isEmpty())
            continue;
        QVariantList values{pharmacy.trimmed(), drug};
        if (patientInsured)
            values << cover.Scheme() << cover.PatientClass() << cover.FeeClass();
        DbResult q = db.exec({sql, values});
        if (!q.next()) {
            // The name has to be read before the deletion, after which r no longer points at this
            // line.
            missing.prepend(u'"' + lines.text(r, QStringLiteral("YPMC00")).trimmed() + u'"');
            lines.deleteRow(r);
            continue;
        }
        lines.setValue(r, QStringLiteral("LSDJ00"), PrescriptionLinesModel::UnitPrice(q.text(0), q.text(1), q.text(2)));
        // A self-paying patient in a scheme gets the new price, while class and ratio on the line
        // stay as they were.
        if (patientInsured && !selfPay) {
            lines.setValue(r, QStringLiteral("YBLB00"), q.text(3).trimmed());
            lines.setValue(r, QStringLiteral("ZFBL00"), WithoutTrailingZeros(q.text(4).trimmed()));
        }
    }
    return missing;
}
