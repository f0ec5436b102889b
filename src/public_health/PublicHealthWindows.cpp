#include "public_health/PublicHealthWindows.h"
#include "common/ReportCardOpening.h"
#include "core_ui/WindowRegistry.h"
#include "core_ui/WindowServices.h"
#include "public_health/TfrmCR_CRBDJ0.h"

void RegisterPublicHealthWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmCR_CRBDJ0"), [](QWidget* parent) -> QWidget* {
        return new TfrmCR_CRBDJ0(parent);
    });
    RegisterWindowClass(QStringLiteral("TfrmCR_CRBDJ0_NEW"), [](QWidget* parent) -> QWidget* {
        return new TfrmCR_CRBDJ0_NEW(parent);
    });
    SetReportCardShower([](const QString& className, QWidget* parent) { RunRegisteredModal(className, parent); });
}
