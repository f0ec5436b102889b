/*
 * Picks the report card layout from a setting and passes the opening values to whichever function
 * has been installed to show the card. That installed function is the only state kept here;
 * showing and installing both go through it, and while it is empty a request to show ends in an
 * error message.
 */
#include "common/ReportCardOpening.h"
#include "common/WsParams.h"
#include "login/MessageBoxes.h"

namespace {

ReportCardShower& InstalledReportCardShower()
{
    static ReportCardShower shower;
    return shower;
}

}  // namespace

bool ReportCardUsesNewLayout()
{
    return WsParams.YS_CRBDJSFCYXGS;
}

QString ReportCardClassName()
{
    return ReportCardUsesNewLayout() ? QStringLiteral("TfrmCR_CRBDJ0_NEW") : QStringLiteral("TfrmCR_CRBDJ0");
}

ReportCardOpening ReportCardFromRegistration(DbId visitId, DbId patientId)
{
    ReportCardOpening opening;
    opening.CardVisitId = visitId;
    opening.CardPatientId = patientId;
    opening.CardFromRegistration = true;
    return opening;
}

void ShowReportCard(const ReportCardOpening& opening, QWidget* parent)
{
    const QString className = ReportCardClassName();
    if (const ReportCardShower& shower = InstalledReportCardShower()) {
        shower(className, opening, parent);
        return;
    }
    // The registry's own words for a window nobody registered (without its "T").
    ShowError(className.mid(1) + QStringLiteral("没有注册,请在TfrmMain.FormShow中注册! "));
}

ReportCardShower SetReportCardShower(ReportCardShower shower)
{
    // After the swap the parameter holds the previous shower, so a caller can put it back later.
    std::swap(InstalledReportCardShower(), shower);
    return shower;
}
