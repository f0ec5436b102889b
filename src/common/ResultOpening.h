#pragma once
#include <QByteArray>
#include <QString>

class DbSession;

// The one road by which a window opens the result of a request. The exam system writes
// the text report of an exam into YJ_YWJCBG and keeps images and image-text reports
// behind addresses; the laboratory system keeps lab reports. The workstation only opens
// them: the image-text report, the images and the lab report through the viewer
// libraries (ShowExamResult), the text report and the stored report in the two report
// windows, which the caller hands in as IResultWindows (widgets/ResultWindows.h has the
// windows of the program).

// A request's stored text report, one row of YJ_YWJCBG.
struct StoredTextReport {
    QString requestNo;   // YJDJH0
    QString findings;    // JCSJ00 "检查所见"
    QString conclusion;  // ZDJG00 "诊断结果"
    QByteArray report;   // JGBG00 "结果报告", rich text
};

// The two report windows, each shown modally for one report.
class IResultWindows {
public:
    virtual ~IResultWindows() = default;
    // "文字报告" (TFrmYs_wzbg): findings, conclusion and the report.
    virtual void ShowTextReport(const StoredTextReport& report) = 0;
    // "检查结果报告单" (TfrmYs_JCBG): the report alone.
    virtual void ShowExamReport(const StoredTextReport& report) = 0;
};

// Which request the viewer libraries look for: the visit (ZYGHID) with its class
// MZZYBZ ("0" outpatient, "1" inpatient), the order, the request number and the patient;
// empty values are no condition.
struct ResultRequest {
    QString visitId;
    QString visitClass = QStringLiteral("0");
    QString orderId;
    QString requestNo;
    QString patientId;
};

// Kind "0" "图文报告": warns "还未在数据库中配置图文报告的网址！" while
// WsParams.YS_PACSTWBGWZ is empty, otherwise opens the image-text report. Returns
// whether the viewer was called.
bool OpenImageTextReport(DbSession& db, const ResultRequest& request);
// Kind "1" "图象浏览": the same with WsParams.YS_PACSTXLLWZ and "还未在数据库中配置图象浏览的网址！".
bool OpenImageBrowse(DbSession& db, const ResultRequest& request);
// Kind "2" "LIS检验报告": no address needed.
bool OpenLabReport(DbSession& db, const ResultRequest& request);
// Whether a lab row offers its laboratory report: the laboratory add-in (ESYJJK "Y") or a
// viewer vendor XT_LISCJDM of "4" or later.
bool LabReportOffered();
// "检验报告查看" of a lab row: the add-in for the patient's card (nothing without one), else
// the vendor's viewer for the request (kind "2"), else nothing.
void OpenLabRowReport(DbSession& db, const ResultRequest& request, const QString& cardNo);

// The stored text report of a request; none when it has none. Database errors reach the
// caller.
bool ReadTextReport(DbSession& db, const QString& requestNo, StoredTextReport& out);
// "文字报告": nothing without a request number; a request without a stored report warns
// "该项目还没有文字报告"; otherwise the text-report window shows it. Returns whether it showed.
bool OpenTextReport(DbSession& db, IResultWindows& windows, const QString& requestNo);
// The report of a reported request (double click on it): the report window shows its
// stored report; a request without a row shows it empty.
void OpenExamReport(DbSession& db, IResultWindows& windows, const QString& requestNo);
