/*
 * Resets the records of a visit to their empty state and reads the patient's special physiology.
 * ClearBrxx and LoadPhysiologicalStates replace the whole record, so a field added to its type is
 * reset with it, while the other clears assign field by field and leave whatever they do not name.
 * Both registration clears go through ClearCommon, so a field put there is cleared for either
 * registration.
 */
#include "common/VisitRecords.h"
#include "db/DataModule.h"

namespace {

// The part of the empty state that both registrations share.
void ClearCommon(t_Ghxx& g)
{
    g.GHLB00.clear();
    g.GHH000.clear();
    g.GHID00 = DbId::none();
    g.GHKS00.clear();
    g.JZYS00.clear();
    g.JZYSXM.clear();
    g.JZKS00.clear();
    // A cleared registration differs from a new one: SFCZ00 starts empty and CardKind as the null
    // character, and both become the digit 0 here.
    g.SFCZ00 = QStringLiteral("0");
    g.CardKind = '0';
    g.RegistrationValid = false;
    g.FeeCollected = false;
    g.FeeTotal = Money();
    g.HZLBMC.clear();
    g.SFNLYD = false;
    g.VisitClosed = false;
}

}  // namespace

void ClearCurGhxx(t_Ghxx& g)
{
    ClearCommon(g);
    g.GHLBMC.clear();
    g.GHKSMC.clear();
    g.ZDFF00.clear();
    g.ZLFA00.clear();
    g.YGHH00.clear();
    g.SFZRZY = QStringLiteral("N");
}

void ClearDeskGhxx(t_Ghxx& g)
{
    ClearCommon(g);
}

void ClearCurOperYwdh(t_OperYwdh& o)
{
    o.RecordId = DbId::none();
    o.WesternCFLSH0.clear();
    o.WesternYPDLBH = QStringLiteral("0");
    o.HerbalCFLSH0.clear();
    o.NarcoticCFLSH0.clear();
    o.OtherYJDJH0 = QStringLiteral("0");
    o.LabYJDJH0 = QStringLiteral("0");
    o.ExamYJDJH0 = QStringLiteral("0");
}

void ClearAppointmentInfo(t_yyxx& y)
{
    for (int i = 0; i < 22; ++i)
        y.Items[i].clear();
}

void ClearBrxx(t_Brxx& brxx)
{
    brxx = t_Brxx{};
}

void LoadPhysiologicalStates(t_TSBSL& states, DbId BRID00, DbId GHID00)
{
    states = t_TSBSL{};
    if (GHID00.isNone() || GHID00.value() == 0)
        return;
    auto q = frmDB->DBHis.exec(
        {QStringLiteral("select DM0000, MC0000 from BM_BRGMXX where BRID00 = ? and GHID00 = ? and JLFL00 = '4' "
                        "and SFYX00 = 'Y' and MZBZ00 = '0'"),
         {BRID00.toDb(), GHID00.toDb()}});
    while (q.next()) {
        // The special-physiology window stores the codes as "001" to "006": they are
        // compared as numbers.
        bool ok = false;
        // "003" gives 3 and sets LiverImpaired; a non-numeric code gives 0 and falls to the
        // default. Rows only switch flags on, so their order and duplicates do not matter.
        switch (q.value(0).toString().trimmed().toInt(&ok)) {
        case 1:
            states.Pregnant = true;
            break;
        case 2:
            states.Lactating = true;
            break;
        case 3:
        case 4:
            states.LiverImpaired = true;
            break;
        case 5:
        case 6:
            states.KidneyImpaired = true;
            break;
        default:
            break;
        }
    }
}
