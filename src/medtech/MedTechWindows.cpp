#include "medtech/MedTechWindows.h"

#include "core_ui/WindowRegistry.h"
#include "medtech/TfrmYJ_Xmcx.h"
#include "medtech/TfrmYJ_Xmjj.h"
#include "medtech/TfrmYJ_Xmzx.h"

void RegisterMedTechWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmYJ_XMZX"), [](QWidget* p) -> QWidget* { return new TfrmYJ_Xmzx(p); });
    RegisterWindowClass(QStringLiteral("TfrmYJ_XMCX"), [](QWidget* p) -> QWidget* { return new TfrmYJ_Xmcx(p); });
    RegisterWindowClass(QStringLiteral("TfrmYJ_xmjj"), [](QWidget* p) -> QWidget* { return new TfrmYJ_Xmjj(p); });
}
