/*
 * Builds the history and result query windows by class name. The history constructors here hold no
 * behaviour of their own: each hands the shared frame a HistoryMember value, and the frame varies
 * by that value. Registration pairs each name with a small factory, and a factory run fetches the
 * working session, then constructs the window on it with the given parent.
 */
#include "history/HistoryWindows.h"

#include "db/DataModule.h"
#include "db/DbError.h"
#include "core_ui/WindowRegistry.h"
#include "history/ResultQueryWindows.h"
#include "history/TfrmYS_BLDCRZ.h"
#include "history/TfrmYS_JSBL.h"

TfrmYS_Bscx::TfrmYS_Bscx(DbSession& db, QWidget* parent) : HistoryWindow(db, HistoryMember::Dept, parent) {}

void TfrmYS_Bscx::SetQueryMode(const QString& mode)
{
    // Stores the scope and nothing more: no query runs here, so a call on a window already showing
    // does not reload its list by itself.
    QueryMode = mode;
}

TfrmYS_QYBscx::TfrmYS_QYBscx(DbSession& db, QWidget* parent) : HistoryWindow(db, HistoryMember::Hospital, parent) {}

TfrmYS_BYSBscx::TfrmYS_BYSBscx(DbSession& db, QWidget* parent) : HistoryWindow(db, HistoryMember::Doctor, parent) {}

TfrmYS_Bscx_gr::TfrmYS_Bscx_gr(DbSession& db, QWidget* parent) : HistoryWindow(db, HistoryMember::Patient, parent) {}

namespace {

// The working connection a history window is opened on: the data module's, the one place
// the windows of this folder take it from.
DbSession& historySession()
{
    // Without a data module there is nothing to bind the reference to; the throw leaves the
    // factory before any window is constructed, so the opener has to handle DbError.
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    // Returned by reference and kept that way by the history frame, so the session must outlive
    // every window opened on it.
    return frmDB->DBHis;
}

}  // namespace

void RegisterHistoryWindows()
{
    // The lambda captures nothing and calls historySession() when it runs, so each opening takes
    // the session current at that moment. The name is a plain string that callers must match
    // exactly; the compiler does not check it against the class.
    RegisterWindowClass(QStringLiteral("TfrmYS_Bscx"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_Bscx(historySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_QYBscx"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_QYBscx(historySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_BYSBscx"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_BYSBscx(historySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_MZBLDC"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_MZBLDC(historySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_Bscx_gr"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_Bscx_gr(historySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_BLDCRZ"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_BLDCRZ(historySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_JSBL"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_JSBL(historySession(), p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_QYBLJS"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_QYBLJS(historySession(), p); });
    RegisterWindowClass(QStringLiteral("TFrm_JYJCBGCX"),
                        [](QWidget* p) -> QWidget* { return new TFrm_JYJCBGCX(historySession(), p); });
    RegisterWindowClass(QStringLiteral("TFrmYS_JCJGCK"),
                        [](QWidget* p) -> QWidget* { return new TFrmYS_JCJGCK(historySession(), p); });
    // The factory only constructs; showing the window modally is left to whoever opens it.
    RegisterWindowClass(QStringLiteral("TfrmYS_JYPACSCX"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_JYPACSCX(historySession(), p); });
    RegisterWindowClass(QStringLiteral("TFrmYS_BRZYXXCX"),
                        [](QWidget* p) -> QWidget* { return new TFrmYS_BRZYXXCX(historySession(), p); });
}
