/*
 * Opens what is stored or kept elsewhere for a request, along two routes. Images, image-text
 * reports and lab reports go through one helper to the viewer, told apart by a kind; text reports
 * are read from their table row and handed to the caller's windows. Settings are looked at on each
 * call, so nothing is remembered between calls.
 */
#include "common/ResultOpening.h"

#include "common/OutsideCalls.h"
#include "common/StartupRoutines.h"
#include "common/WsParams.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"

namespace {

// True tells that the viewer was called, not that it found a result: its outcome is not taken.
bool resultViewer(DbSession& db, const ResultRequest& r, const QString& kind)
{
    ShowExamResult(db, r.visitId, r.visitClass, r.orderId, r.requestNo, kind, r.patientId);
    return true;
}

}  // namespace

bool OpenImageTextReport(DbSession& db, const ResultRequest& request)
{
    if (WsParams.YS_PACSTWBGWZ.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("还未在数据库中配置图文报告的网址！"));
        return false;
    }
    return resultViewer(db, request, QStringLiteral("0"));
}

bool OpenImageBrowse(DbSession& db, const ResultRequest& request)
{
    if (WsParams.YS_PACSTXLLWZ.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("还未在数据库中配置图象浏览的网址！"));
        return false;
    }
    return resultViewer(db, request, QStringLiteral("1"));
}

bool OpenLabReport(DbSession& db, const ResultRequest& request)
{
    return resultViewer(db, request, QStringLiteral("2"));
}

bool ReadTextReport(DbSession& db, const QString& requestNo, StoredTextReport& out)
{
    // The number is bound as text: a typed request number never reaches the statement.
    DbResult q = db.exec(
        {QStringLiteral("select YJDJH0,JCSJ00,ZDJG00,JGBG00 from YJ_YWJCBG where YJDJH0=?"), {requestNo.trimmed()}});
    // Without a row, out keeps what the caller put in; OpenExamReport relies on that to show an
    // otherwise empty report.
    if (!q.next())
        return false;
    out.requestNo = q.text(QStringLiteral("YJDJH0")).trimmed();
    out.findings = q.text(QStringLiteral("JCSJ00"));
    out.conclusion = q.text(QStringLiteral("ZDJG00"));
    out.report = q.value(QStringLiteral("JGBG00")).toByteArray();
    return true;
}

bool OpenTextReport(DbSession& db, IResultWindows& windows, const QString& requestNo)
{
    if (requestNo.trimmed().isEmpty())
        return false;
    StoredTextReport report;
    if (!ReadTextReport(db, requestNo, report)) {
        ShowWarning(QStringLiteral("该项目还没有文字报告"));
        return false;
    }
    windows.ShowTextReport(report);
    return true;
}

void OpenExamReport(DbSession& db, IResultWindows& windows, const QString& requestNo)
{
    StoredTextReport report;
    if (!ReadTextReport(db, requestNo, report))
        report.requestNo = requestNo.trimmed();
    windows.ShowExamReport(report);
}

bool LabReportOffered()
{
    // The vendor code is compared as text: "5" passes, "3" and an empty code do not.
    // OpenLabRowReport repeats both conditions, so a change here belongs there too.
    return WsParams.ESYJJK || WsParams.LabVendorCode >= QStringLiteral("4");
}

void OpenLabRowReport(DbSession& db, const ResultRequest& request, const QString& cardNo)
{
    if (WsParams.ESYJJK) {
        if (!cardNo.trimmed().isEmpty())
            LisAddInLoad(cardNo.trimmed());
        // The add-in takes precedence: even without a card number there is no fall back to the
        // vendor's viewer.
        return;
    }
    if (WsParams.LabVendorCode >= QStringLiteral("4"))
        OpenLabReport(db, request);
}
