#include "core_ui/CoreUiWindows.h"
#include "core_ui/DatabaseSwitch.h"
#include "core_ui/TfrmSetSkin.h"
#include "core_ui/WindowRegistry.h"

void RegisterCoreUiWindows()
{
    RegisterWindowClass(QStringLiteral("TFrmZSKYCXKQH"), [](QWidget* parent) { return new TFrmZSKYCXKQH(parent); });
    RegisterWindowClass(QStringLiteral("TfrmSetSkin"), [](QWidget* parent) { return new TfrmSetSkin(parent); });
}

QWidget* ShowIntegratedReports(QMdiArea* area)
{
    return OpenMdiWindow(area, QStringLiteral("FrmBB_FORM"));
}
