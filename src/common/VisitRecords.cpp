#include "common/VisitRecords.h"
#include "core/DataModule.h"

t_Ghxx CurGhxx;
t_Ghxx DeskGhxx;
t_Brxx CurBrxx;
t_Brxx QueueBrxx;
t_OperYwdh CurOperYwdh;
t_TSBSL CurTSBSL;
t_yyxx CurYyxx;

int EditFlagRecord = 0;
int EditFlagWestern = 0;
int EditFlagHerbal = 0;
int EditFlagPatent = 0;
int EditFlagNarcotic = 0;
int EditFlagOther = 0;
int EditFlagExam = 0;
int EditFlagLab = 0;
int EditFlagLabLN = 0;
int EditFlagExamLN = 0;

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

void ClearCurGhxx()
{
    ClearCommon(CurGhxx);
    CurGhxx.GHLBMC.clear();
    CurGhxx.GHKSMC.clear();
    CurGhxx.ZDFF00.clear();
    CurGhxx.ZLFA00.clear();
    CurGhxx.YGHH00.clear();
    CurGhxx.SFZRZY = QStringLiteral("N");
}

void ClearDeskGhxx()
{
    ClearCommon(DeskGhxx);
}

void ClearCurOperYwdh()
{
    CurOperYwdh.RecordId = DbId::none();
    CurOperYwdh.WesternCFLSH0.clear();
    CurOperYwdh.WesternYPDLBH = QStringLiteral("0");
    CurOperYwdh.HerbalCFLSH0.clear();
    CurOperYwdh.NarcoticCFLSH0.clear();
    CurOperYwdh.OtherYJDJH0 = QStringLiteral("0");
    CurOperYwdh.LabYJDJH0 = QStringLiteral("0");
    CurOperYwdh.ExamYJDJH0 = QStringLiteral("0");
}

void ClearAppointmentInfo()
{
    for (int i = 0; i < 22; ++i)
        CurYyxx.Items[i].clear();
}

void ClearBrxx(t_Brxx& brxx)
{
    brxx = t_Brxx{};
}

void ResetVisitRecords()
{
    CurGhxx = t_Ghxx{};
    DeskGhxx = t_Ghxx{};
    CurBrxx = t_Brxx{};
    QueueBrxx = t_Brxx{};
    CurOperYwdh = t_OperYwdh{};
    CurTSBSL = t_TSBSL{};
    CurYyxx = t_yyxx{};
    EditFlagRecord = 0;
    EditFlagWestern = 0;
    EditFlagHerbal = 0;
    EditFlagPatent = 0;
    EditFlagNarcotic = 0;
    EditFlagOther = 0;
    EditFlagExam = 0;
    EditFlagLab = 0;
    EditFlagLabLN = 0;
    EditFlagExamLN = 0;
}

void LoadPhysiologicalStates(DbId GHID00)
{
    const QString no = QStringLiteral("0");
    CurTSBSL.Pregnant = no;
    CurTSBSL.Lactating = no;
    CurTSBSL.LiverImpaired = no;
    CurTSBSL.KidneyImpaired = no;
    if (GHID00.isNone() || GHID00.value() == 0)
        return;
    auto q = frmDB->DBHis.exec(
        QStringLiteral("select DM0000, MC0000 from BM_BRGMXX where BRID00 = ? and GHID00 = ? and JLFL00 = '4' "
                       "and SFYX00 = 'Y' and MZBZ00 = '0'"),
        {CurBrxx.BRID00.toDb(), GHID00.toDb()});
    const QString yes = QStringLiteral("1");
    while (q.next()) {
        // The special-physiology window stores the codes as "001" to "006": they are
        // compared as numbers.
        bool ok = false;
        switch (q.value(0).toString().trimmed().toInt(&ok)) {
        case 1: CurTSBSL.Pregnant = yes; break;
        case 2: CurTSBSL.Lactating = yes; break;
        case 3: case 4: CurTSBSL.LiverImpaired = yes; break;
        case 5: case 6: CurTSBSL.KidneyImpaired = yes; break;
        default: break;
        }
    }
}
