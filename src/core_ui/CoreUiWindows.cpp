#include "core_ui/CoreUiWindows.h"
#include "core_ui/DatabaseSwitch.h"
#include "core_ui/TfrmSetSkin.h"
#include "core_ui/WindowRegistry.h"
#include "db/DataModule.h"
#include "db/DbError.h"

namespace {

// The data module the windows of this folder are opened on, the one place they take it
// from; "数据库没有连接" (a DbError) before the start has made one.
TfrmDB& dataModule()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return *frmDB;
}

}  // namespace

void RegisterCoreUiWindows()
{
    RegisterWindowClass(QStringLiteral("TFrmZSKYCXKQH"),
                        [](QWidget* parent) { return new TFrmZSKYCXKQH(dataModule().DBHis, parent); });
    RegisterWindowClass(QStringLiteral("TfrmSetSkin"), [](QWidget* parent) {
        TfrmDB& module = dataModule();
        return new TfrmSetSkin(module.DBHis, module.Journal, parent);
    });
}

QWidget* ShowIntegratedReports(QMdiArea* area)
{
    return OpenMdiWindow(area, QStringLiteral("FrmBB_FORM"));
}
