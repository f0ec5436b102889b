#include "common/ReportCardOpening.h"
#include "common/WsParams.h"
#include "core/MessageBoxes.h"

QString CardVisitId;
QString CardId;
bool CardBrowseOnly = false;
qint64 CardPatientId = 0;
bool CardFromRegistration = false;
qint64 NewCardPatientId = 0;
bool NewCardFromRegistration = false;

namespace {

ReportCardShower& InstalledReportCardShower()
{
    static ReportCardShower shower;
    return shower;
}

}  // namespace

bool ReportCardUsesNewLayout()
{
    return WsParams.YS_CRBDJSFCYXGS == QLatin1String("Y");
}

QString ReportCardClassName()
{
    return ReportCardUsesNewLayout() ? QStringLiteral("TfrmCR_CRBDJ0_NEW") : QStringLiteral("TfrmCR_CRBDJ0");
}

void SetReportCardFromRegistration(const QString& visitId, qint64 patientId)
{
    CardVisitId = visitId;
    if (ReportCardUsesNewLayout()) {
        NewCardPatientId = patientId;
        NewCardFromRegistration = true;
    } else {
        CardPatientId = patientId;
        CardFromRegistration = true;
    }
}

void ShowReportCard(QWidget* parent)
{
    const QString className = ReportCardClassName();
    if (const ReportCardShower& shower = InstalledReportCardShower()) {
        shower(className, parent);
        return;
    }
    // The registry's own words for a window nobody registered (without its "T").
    ShowError(className.mid(1) + QStringLiteral("没有注册,请在TfrmMain.FormShow中注册! "));
}

ReportCardShower SetReportCardShower(ReportCardShower shower)
{
    std::swap(InstalledReportCardShower(), shower);
    return shower;
}

void ResetReportCardOpening()
{
    CardVisitId.clear();
    CardId.clear();
    CardBrowseOnly = false;
    CardPatientId = 0;
    CardFromRegistration = false;
    NewCardPatientId = 0;
    NewCardFromRegistration = false;
}
