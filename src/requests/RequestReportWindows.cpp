#include "requests/RequestReportWindows.h"
#include "core_ui/ModalDialogs.h"
#include "widgets/ResultWindows.h"

void TRequestReportWindows::ShowTextReport(const TTextReport& report)
{
    TFrmYs_wzbg window(m_owner);
    window.ShowReport(report.findings, report.conclusion, report.report);
    RunModal(&window);
}

void TRequestReportWindows::ShowExamReport(const TTextReport& report)
{
    TfrmYs_JCBG window(m_owner);
    window.ShowReport(report.report);
    RunModal(&window);
}
