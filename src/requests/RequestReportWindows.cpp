/*
 * Fills a report window built on the stack from the stored report, then runs it modally; the
 * window lives until RunModal returns.
 */
#include "requests/RequestReportWindows.h"
#include "core_ui/ModalDialogs.h"
#include "widgets/ResultWindows.h"

void RequestReportWindows::ShowTextReport(const StoredTextReport& report)
{
    TFrmYs_wzbg window(m_owner);
    window.ShowReport(report.findings, report.conclusion, report.report);
    RunModal(&window);
}

void RequestReportWindows::ShowExamReport(const StoredTextReport& report)
{
    TfrmYs_JCBG window(m_owner);
    window.ShowReport(report.report);
    RunModal(&window);
}
