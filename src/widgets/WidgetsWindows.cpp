#include "widgets/WidgetsWindows.h"
#include "widgets/TfrmICK_DKJXX.h"
#include "core_ui/WindowRegistry.h"
#include "db/DataModule.h"
#include "db/DbError.h"

namespace {

// The working session the windows of this folder are opened on, the one place they take
// it from; "数据库没有连接" (a DbError) before the start has made the data module.
DbSession& workingSession()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

}  // namespace

void RegisterWidgetsWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmICK_DKJXX"),
                        [](QWidget* parent) { return new TfrmICK_DKJXX(workingSession(), parent); });
}
