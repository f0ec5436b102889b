#include "common/EncounterState.h"
#include "common/VisitRecords.h"
#include "core/DbSession.h"
#include "core/SqlRoutines.h"

QString CardReadRegistration = QStringLiteral("N");
QString CardReadAllowed = QStringLiteral("N");
QString TytCheckResult;
QStringList DiagnosisRemarkCodes;
QString BloodRequestEnabled;
QString DefaultDecoctionMethodRaw;
QString DefaultDecoctionMethod;
QString DefaultDecoctionMethodFlag;
QString CurPatientSocialCardNo;
QString QueueRegistrationNo;
bool PrescriptionChargeOk = false;
QString CurPatientOccupation;
QString IniPrintAfterSave = QStringLiteral("N");
QString EmpHomeDeptNo;
QString ChosenScheduleId;
QString LastOwnVisitGhid;
int LabKeySaveCardChecks = 0;
bool AutoCallNextPatient = false;

const std::vector<TEncounterSheet>& EncounterSheets()
{
    static const std::vector<TEncounterSheet> sheets{
        {PageTag::Record, "tsJBXX", "病 历(&1)"},
        {PageTag::Western, "tsXYCF", "西成药(&2)"},
        {PageTag::Herbal, "tsCYCF", "中 药(&3) "},
        {PageTag::Narcotic, "tsDMCF", "毒 麻(&4)"},
        {PageTag::Lab, "tsJYXM", "检 验(&5)"},
        {PageTag::LabLN, "tsJYXMLN", "检 验(&5)"},
        {PageTag::Exam, "tsJCXM", "检查手术治疗等(&6) "},
        {PageTag::ExamLN, "tsJCXMLN", "检查(&6) "},
        {PageTag::Other, "tsQTXM", "检查手术治疗等(&6) "},
        {PageTag::Summary, "tsJZHZ", "汇 总(&7)"},
    };
    return sheets;
}

const TEncounterSheet* EncounterSheetOf(int tag)
{
    for (const TEncounterSheet& s : EncounterSheets())
        if (s.tag == tag)
            return &s;
    return nullptr;
}

bool TEncounterState::IsVisitOpen()
{
    return !CurGhxx.GHH000.isEmpty();
}

bool TEncounterState::IsAnyPageEditing()
{
    return EditFlagRecord != 0 || EditFlagWestern != 0 || EditFlagHerbal != 0 || EditFlagNarcotic != 0 ||
           EditFlagOther != 0 || EditFlagExam != 0 || EditFlagLab != 0;
}

int* TEncounterState::EditFlagOfTag(int tag)
{
    switch (tag) {
    case PageTag::Record:
        return &EditFlagRecord;
    case PageTag::Western:
        return &EditFlagWestern;
    case PageTag::Herbal:
        return &EditFlagHerbal;
    case PageTag::Narcotic:
        return &EditFlagNarcotic;
    case PageTag::Exam:
        return &EditFlagExam;
    case PageTag::Lab:
        return &EditFlagLab;
    case PageTag::Other:
        return &EditFlagOther;
    default:
        return nullptr;
    }
}

bool TEncounterState::IsEditOnActivePage(int activeTag)
{
    if (!IsAnyPageEditing())
        return true;
    // The newer exam page is entered under the exam flag, but its tag is not the exam
    // page's: the test answers false there as on the summary and the newer lab page.
    const int* flag = EditFlagOfTag(activeTag);
    return flag && *flag != 0;
}

int TEncounterState::EditedPageTag(int activeTag)
{
    const struct {
        int* flag;
        int tag;
    } order[] = {{&EditFlagRecord, PageTag::Record},     {&EditFlagWestern, PageTag::Western},
                 {&EditFlagHerbal, PageTag::Herbal},     {&EditFlagNarcotic, PageTag::Narcotic},
                 {&EditFlagExam, PageTag::Exam},         {&EditFlagLab, PageTag::Lab}};
    for (const auto& o : order)
        if (*o.flag != 0)
            return o.tag;
    if (activeTag == PageTag::Summary || activeTag == PageTag::LabLN || activeTag == PageTag::ExamLN)
        return activeTag;
    return PageTag::Other;
}

void TEncounterState::ClearPageEditFlags()
{
    EditFlagRecord = 0;
    EditFlagWestern = 0;
    EditFlagHerbal = 0;
    EditFlagNarcotic = 0;
    EditFlagOther = 0;
    EditFlagExam = 0;
    EditFlagLab = 0;
}

void TEncounterState::ClearEditFlagsAtCreation()
{
    ClearPageEditFlags();
    EditFlagLabLN = 0;
}

QString TEncounterState::ModeText(int mode)
{
    switch (mode) {
    case OperMode::Add:
        return QStringLiteral("增加");
    case OperMode::Modify:
        return QStringLiteral("修改");
    default:
        return QStringLiteral("浏览");
    }
}

QString AllowedPrescriptionKinds(DbSession& db, const QString& doctorId)
{
    auto q = db.exec(QStringLiteral("select MZCFLB from BM_YGBM00 where YGBH00=?"), {NumberOrNull(doctorId)});
    if (!q.next())
        return QStringLiteral("012");
    return q.value(0).toString();
}

void ResetEncounterGlobals()
{
    CardReadRegistration = QStringLiteral("N");
    CardReadAllowed = QStringLiteral("N");
    TytCheckResult.clear();
    DiagnosisRemarkCodes.clear();
    BloodRequestEnabled.clear();
    DefaultDecoctionMethodRaw.clear();
    DefaultDecoctionMethod.clear();
    DefaultDecoctionMethodFlag.clear();
    CurPatientSocialCardNo.clear();
    QueueRegistrationNo.clear();
    PrescriptionChargeOk = false;
    CurPatientOccupation.clear();
    IniPrintAfterSave = QStringLiteral("N");
    EmpHomeDeptNo.clear();
    ChosenScheduleId.clear();
    LastOwnVisitGhid.clear();
    LabKeySaveCardChecks = 0;
    AutoCallNextPatient = false;
    CurReportCardId.clear();
    InfectiousCardEditMode = false;
}

TReportCardControls ReportCardControlStates(DbSession& db, bool readOnly)
{
    TReportCardControls c;
    if (readOnly)
        return c;
    CurReportCardId.clear();
    if (!CurGhxx.GHID00.isNone()) {
        auto q = db.exec(QStringLiteral("select DJID00 from YS_CRBDJ0 where MZID00=? order by DJID00"),
                         {CurGhxx.GHID00.toDb()});
        if (q.next()) {
            CurReportCardId = q.value(0).toString().trimmed();
            InfectiousCardEditMode = true;
        }
    }
    const bool hasCard = !CurReportCardId.isEmpty();
    if (hasCard) {
        c.updateFirst = true;
    } else if (TEncounterState::IsVisitOpen()) {
        c.checkFirst = c.addFirst = true;
    } else {
        c.checkFirst = c.addFirst = c.updateFirst = true;
    }
    c.checkFollowUp = c.addFollowUp = !hasCard;
    c.updateFollowUp = hasCard;
    return c;
}
