/*
 * Turns a prescription page's state into the view a drug picker searches, an SQL condition and its
 * bound values, and sets the insurance columns of the picker's field list. DrugPickerFilter
 * appends condition fragments and pushes their values side by side, because placeholders are
 * matched by position; a new fragment must add its values at the same point. The list chosen first
 * decides the view and whether the insurance key joins the condition.
 */
#include "prescription/DrugPickerFilter.h"
#include "common/PageTag.h"
#include "prescription/DrugLists.h"
#include "common/PickerScopeFilters.h"
#include "common/WsParams.h"
#include "prescription/LineChecks.h"

namespace {

// A blank level becomes "0", since an empty text could not be cast to numeric in the CFJB00 test.
QString DpLevel(const QString& v)
{
    return v.trimmed().isEmpty() ? QStringLiteral("0") : v.trimmed();
}

}  // namespace

DrugPickerSource DrugPickerFilter(const DrugPickerInputs& in)
{
    DrugPickerSource f;
    const bool narcotic = in.tag == PageTag::Narcotic;
    const bool common = !narcotic && in.scope != u'0' && WsParams.YS_SFXSGXZD != Yn::No;
    const DrugList list = DrugListFor(in.tag, in.cover, common ? DrugListScope::Common : DrugListScope::All);
    f.table = list.view;
    f.insured = list.insured;
    const PrescriberLevels& l = in.levels;
    if (narcotic) {
        f.filter = QStringLiteral("YFBMBH=?::numeric");
        f.values << in.pharmacy.trimmed();
    } else {
        f.filter = QStringLiteral("LBBH00 = ANY(?) AND YFBMBH=?::numeric");
        // The class list is wrapped as one value for ANY(?), so two placeholders take two values.
        f.values << QVariant(in.classes) << in.pharmacy.trimmed();
        if (WsParams.YS_SFXSGXZD == Yn::Yes) {
            if (in.scope == u'1') {
                f.filter += QStringLiteral(" AND KSQXH0=?::numeric");
                f.values << in.deptId.trimmed();
            } else if (in.scope == u'2') {
                f.filter += QStringLiteral(" AND YSQXH0=?::numeric");
                f.values << in.doctorId.trimmed();
            }
        }
    }
    f.filter += QStringLiteral(" AND CFJB00 <= ?::numeric AND GZDJ00 <= ? AND KSSDJ0 <= ?");
    f.values << DpLevel(l.CFJB00) << DpLevel(l.GZDJ00) << DpLevel(l.KSSJB0);
    if (narcotic) {
        // A psychotropic drug at or above the doctor's (non-zero) level, or of level "0".
        f.filter += QStringLiteral(" AND MZDJ00 <= ? AND DPDJ00 <= ? AND ((SJDJ00 >= ? AND ? > '0') OR SJDJ00 = '0')");
        // SJDJ00 is bound twice, once per placeholder. A doctor at "2" gets drugs at "2", "3" and
        // "0" but not "1"; a doctor at "0" gets just those at "0".
        f.values << DpLevel(l.MZDJ00) << DpLevel(l.DPDJ00) << DpLevel(l.SJDJ00) << DpLevel(l.SJDJ00);
    }
    if (!list.key.isEmpty()) {
        f.filter += QStringLiteral(" AND YBZXLB=? AND YBBRLB=? AND FBBH00=?");
        f.values << list.key.centre << list.key.patientClass << list.key.feeClass;
    }
    // The special disease chosen restricts nothing (catalogue marks "0", "2") or lets only
    // its own insurance items through (marks "1", "3").
    const QString disease = in.specialDisease.trimmed();
    if (in.cover.InScheme() && WsParams.YS_TSBZXZCFXM == YesNoM::Yes && !disease.isEmpty()) {
        // The drug's own insurance item (YBXMBH) among the items of the disease's list, as
        // an uncorrelated set so the lookup may wrap the view as it likes.
        f.filter += QStringLiteral(
            " AND (exists (select 1 from BM_TSBZB0 C WHERE C.YBZXLB=? AND C.BH0000=? AND C.MLXZBZ IN ('0','2'))"
            " or YBXMBH in (select B.XMBH00 from BM_TSBZXM b, BM_TSBZB0 c where B.BH0000=C.BH0000"
            " AND B.YBZXLB=C.YBZXLB AND B.YBZXLB=?"
            " AND (B.BH0000=? or exists (select 1 from VW_YS_TSBZB_GXYTNB L where L.BH0000=?))"
            " AND C.MLXZBZ IN ('1','3')))");
        // Scheme and disease alternate in the order of the five placeholders above, with the
        // disease once more for the view VW_YS_TSBZB_GXYTNB.
        const QString c = in.cover.Scheme();
        f.values << c << disease << c << disease << disease;
    }
    const QString kinds = in.allowedKinds.trimmed();
    // "012" and blank both mean no restriction. With "02" the drugs of LBBH00 '0' and '2' pass and
    // those of '1' drop out.
    if (narcotic && !kinds.isEmpty() && kinds != QLatin1String("012")) {
        f.filter += QStringLiteral(" AND ((LBBH00='0' AND strpos(?, '0')>0) OR (LBBH00='1' AND strpos(?, '1')>0)"
                                   " OR (LBBH00='2' AND strpos(?, '2')>0))");
        f.values << kinds << kinds << kinds;
    }
    return f;
}

void ApplyDrugPickerColumns(QStringList& fieldList, const PatientCover& cover, bool insured)
{
    ApplyPickerColumns(fieldList, PickerInsuranceColumns(cover, WsParams.RuralPickerSetting));
    // The field list comes in groups of four, the name first and the shown mark last; an
    // incomplete last group is left alone.
    for (qsizetype i = 0; i + 3 < fieldList.size(); i += 4)
        if (fieldList.at(i).trimmed().toUpper() == QLatin1String("BZ0000"))
            fieldList[i + 3] = insured ? QStringLiteral("是") : QStringLiteral("否");
}
