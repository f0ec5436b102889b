/*
 * Ties window class names to factories that build the department's request windows on the data
 * module's session. Registration only stores the factories; the session is looked up when a window
 * is actually created. RegisterDeptRequestsWindows can therefore run before there is a data
 * module, but opening one of these windows without it throws a DbError to whoever asked for the
 * window. The factories share nothing but that session, except for the unit cycle handed to
 * TfrmYF_YPCK.
 */
#include "dept_requests/DeptRequestsWindows.h"

#include "core_ui/WindowRegistry.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "dept_requests/DrugRequestEditWindow.h"
#include "dept_requests/DrugRequestListWindow.h"
#include "dept_requests/SupplyRecoveryWindows.h"
#include "dept_requests/SupplyRequisitionWindows.h"
#include "dept_requests/TfrmGY_LYWPCX.h"
#include "dept_requests/TfrmYF_YPCK.h"
#include "dept_requests/TfrmYS_BQCWCX.h"
#include "dept_requests/TfrmYS_ZYSQ.h"

namespace {

// The working session the department's request windows are handed: the data module's;
// "数据库没有连接" (a DbError) before there is one.
DbSession& DeptRequestsSession()
{
    // Tested on each call, since the factories call this anew for every window they build.
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

}  // namespace

void RegisterDeptRequestsWindows()
{
    // The name must match the one callers open the window by. The parent passed in goes straight
    // to the window's constructor.
    RegisterWindowClass(QStringLiteral("TfrmBQ_JYSQWH"),
                        [](QWidget* p) -> QWidget* { return new TfrmBQ_JYSQWH(DeptRequestsSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_LYSQWH"),
                        [](QWidget* p) -> QWidget* { return new TfrmBQ_LYSQWH(DeptRequestsSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_JYSQLR"),
                        [](QWidget* p) -> QWidget* { return new TfrmBQ_JYSQLR(DeptRequestsSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_JYSQXG"),
                        [](QWidget* p) -> QWidget* { return new TfrmBQ_JYSQXG(DeptRequestsSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_LYSQLR"),
                        [](QWidget* p) -> QWidget* { return new TfrmBQ_LYSQLR(DeptRequestsSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmBQ_LYSQXG"),
                        [](QWidget* p) -> QWidget* { return new TfrmBQ_LYSQXG(DeptRequestsSession(), p); });
    // F5's unit cycle runs on through the program's life, across windows.
    auto cycle = std::make_shared<UnitCycle>();
    // Captured by value, the shared pointer keeps one UnitCycle alive as long as the factory, and
    // each window built receives that same object.
    RegisterWindowClass(QStringLiteral("TfrmYF_YPCK"),
                        [cycle](QWidget* p) -> QWidget* { return new TfrmYF_YPCK(DeptRequestsSession(), cycle, p); });
    RegisterWindowClass(QStringLiteral("TfrmGY_WPLYDJ"),
                        [](QWidget* p) -> QWidget* { return new TfrmGY_WPLYDJ(DeptRequestsSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmGY_WPHSSQ"),
                        [](QWidget* p) -> QWidget* { return new TfrmGY_WPHSSQ(DeptRequestsSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmGY_LYWPCX"),
                        [](QWidget* p) -> QWidget* { return new TfrmGY_LYWPCX(DeptRequestsSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_ZYSQ"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_ZYSQ(DeptRequestsSession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_BQCWCX"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_BQCWCX(DeptRequestsSession(), p); });
}
