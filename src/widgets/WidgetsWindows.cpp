#include "widgets/WidgetsWindows.h"
#include "widgets/TfrmICK_DKJXX.h"
#include "core_ui/WindowRegistry.h"

void RegisterWidgetsWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmICK_DKJXX"), [](QWidget* parent) { return new TfrmICK_DKJXX(parent); });
}
