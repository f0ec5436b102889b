#include "medtech/MedTechWindows.h"

#include "db/DataModule.h"
#include "db/DbError.h"
#include "core_ui/WindowRegistry.h"
#include "medtech/TfrmYJ_Xmcx.h"
#include "medtech/TfrmYJ_Xmjj.h"
#include "medtech/TfrmYJ_Xmzx.h"

namespace {

// The working session the windows of the executing departments are handed: the data
// module's; "数据库没有连接" (a DbError) before there is one.
DbSession& MedTechSession()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

}  // namespace

void RegisterMedTechWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmYJ_XMZX"),
                        [](QWidget* p) -> QWidget* { return new TfrmYJ_Xmzx(MedTechSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYJ_XMCX"),
                        [](QWidget* p) -> QWidget* { return new TfrmYJ_Xmcx(MedTechSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYJ_xmjj"),
                        [](QWidget* p) -> QWidget* { return new TfrmYJ_Xmjj(MedTechSession(), p); });
}
