/*
 * Ties class-name strings to factory functions in the window registry, so that a window can be
 * created by name without its caller knowing the C++ class. RegisterReportsWindows only hands over
 * the factories: no window is built, and ReportsSessions() is not called, until a factory runs.
 * Each factory takes the parent widget and returns a new window as a plain QWidget. The report
 * centre and the workload windows are also given ReportsSessions(), while the others receive just
 * the parent.
 */
#include "reports/ReportsWindows.h"

#include "core_ui/WindowRegistry.h"
#include "reports/DiagnosisWindows.h"
#include "reports/RewardWindows.h"
#include "reports/TcmLogWindow.h"
#include "reports/TFrmBB_FORM.h"
#include "reports/TreatmentWorkloadWindows.h"
#include "reports/TfrmMZSF_YSGZL0_TJ0000.h"
#include "reports/TfrmYS_BRCFCX.h"
#include "reports/TfrmZYSF_XMYB_TJ0000.h"
#include "reports/TfrmYS_BRXXCX.h"
#include "reports/TfrmYS_DTPYCFCX.h"
#include "reports/TfrmYS_YWZHCX.h"
#include "reports/PriceListWindows.h"
#include "reports/TfrmYJ_QueryYw.h"
#include "reports/TfrmYs_YGCFCXYBD.h"
#include "reports/TfrmYs_Cfcx.h"
#include "reports/WorkloadWindow.h"

// Has to run before the first window is opened by one of these names. The order of the calls
// inside does not matter, since each registers a different name.
void RegisterReportsWindows()
{
    // ReportsSessions() is evaluated inside the lambda, thus at each opening and not at
    // registration.
    RegisterWindowClass(QStringLiteral("TFrmBB_FORM"),
                        [](QWidget* parent) -> QWidget* { return new TFrmBB_FORM(ReportsSessions(), parent); });
    // One workload window over its scope: the doctor's, the department's, the hospital's.
    for (const auto& [name, scope] :
         {std::pair{"TfrmYS_GZL", WorkloadScope::Doctor}, std::pair{"TfrmYS_KSGZL", WorkloadScope::Department},
          std::pair{"TfrmYs_QYGzl", WorkloadScope::Hospital}})
        RegisterWindowClass(QString::fromLatin1(name), [scope](QWidget* parent) -> QWidget* {
            // The scope is copied into the lambda because the loop's list is gone by the time a
            // window is opened; a captured reference would dangle. Opening "TfrmYS_KSGZL", for
            // example, builds a WorkloadStatWindow with WorkloadScope::Department.
            return new WorkloadStatWindow(scope, ReportsSessions(), parent);
        });
    // The registered string and the C++ class differ in case here (TfrmYS_CFCX and TfrmYs_Cfcx).
    // Callers depend on the string, so renaming the class must leave it as it is.
    RegisterWindowClass(QStringLiteral("TfrmYS_CFCX"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYs_Cfcx(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_BRCFCX"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYS_BRCFCX(parent); });
    RegisterWindowClass(QStringLiteral("TFrmYS_DTPYCFCX"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYS_DTPYCFCX(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_YWZHCX"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYS_YWZHCX(parent); });
    RegisterWindowClass(QStringLiteral("TfrmMZSF_YSGZL0_TJ0000"),
                        [](QWidget* parent) -> QWidget* { return new TfrmMZSF_YSGZL0_TJ0000(parent); });
    RegisterWindowClass(QStringLiteral("TfrmZYSF_XMYB_TJ0000"),
                        [](QWidget* parent) -> QWidget* { return new TfrmZYSF_XMYB_TJ0000(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYj_QueryZlgzl"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYj_QueryZlgzl(parent); });
    RegisterWindowClass(QStringLiteral("TFrmYJ_SfxmTj"),
                        [](QWidget* parent) -> QWidget* { return new TFrmYJ_SfxmTj(parent); });
    RegisterWindowClass(QStringLiteral("TFrmYS_GZLJLCX"),
                        [](QWidget* parent) -> QWidget* { return new TFrmYS_GZLJLCX(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_BYSCYBRYPBL"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYS_BYSCYBRYPBL(parent); });
    RegisterWindowClass(QStringLiteral("TFrmYS_ZYMZRZ"),
                        [](QWidget* parent) -> QWidget* { return new TFrmYS_ZYMZRZ(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYJ_QueryJB"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYJ_QueryJB(parent); });
    RegisterWindowClass(QStringLiteral("TFrmYS_CYBRXXXX"),
                        [](QWidget* parent) -> QWidget* { return new TFrmYS_CYBRXXXX(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_BRXXCX"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYS_BRXXCX(parent); });
    RegisterWindowClass(QStringLiteral("Tfrmyj_yysfxmcx"),
                        [](QWidget* parent) -> QWidget* { return new Tfrmyj_yysfxmcx(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_YBSFXM"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYS_YBSFXM(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_KSKZX0"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYS_KSKZX0(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYJ_QueryYw"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYJ_QueryYw(parent); });
    // Again the string's case differs from the class's: TfrmYS_ is registered, TfrmYs_ is built.
    RegisterWindowClass(QStringLiteral("TfrmYS_YGCFCXYBD"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYs_YGCFCXYBD(parent); });
}
