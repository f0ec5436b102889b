#include "reports/ReportsWindows.h"

#include "core_ui/WindowRegistry.h"
#include "reports/TFrmBB_FORM.h"

void RegisterReportsWindows()
{
    RegisterWindowClass(QStringLiteral("TFrmBB_FORM"), [](QWidget* parent) -> QWidget* { return new TFrmBB_FORM(parent); });
}
