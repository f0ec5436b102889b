#include "dept_requests/DeptRequestsWindows.h"

#include "core_ui/WindowRegistry.h"
#include "dept_requests/TDrugRequestEditWindow.h"
#include "dept_requests/TDrugRequestListWindow.h"

void RegisterDeptRequestsWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmBQ_JYSQWH"), [](QWidget* p) -> QWidget* { return new TfrmBQ_JYSQWH(p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_LYSQWH"), [](QWidget* p) -> QWidget* { return new TfrmBQ_LYSQWH(p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_JYSQLR"), [](QWidget* p) -> QWidget* { return new TfrmBQ_JYSQLR(p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_JYSQXG"), [](QWidget* p) -> QWidget* { return new TfrmBQ_JYSQXG(p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_LYSQLR"), [](QWidget* p) -> QWidget* { return new TfrmBQ_LYSQLR(p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_LYSQXG"), [](QWidget* p) -> QWidget* { return new TfrmBQ_LYSQXG(p); });
}
