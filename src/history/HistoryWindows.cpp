#include "history/HistoryWindows.h"

#include "core_ui/WindowRegistry.h"
#include "history/ResultQueryWindows.h"
#include "history/TfrmYS_BLDCRZ.h"
#include "history/TfrmYS_JSBL.h"

TfrmYS_Bscx::TfrmYS_Bscx(QWidget* parent) : THistoryWindow(HistoryMember::Dept, parent) {}

void TfrmYS_Bscx::SetQueryMode(const QString& mode)
{
    QueryMode = mode;
}

TfrmYS_QYBscx::TfrmYS_QYBscx(QWidget* parent) : THistoryWindow(HistoryMember::Hospital, parent) {}

TfrmYS_BYSBscx::TfrmYS_BYSBscx(QWidget* parent) : THistoryWindow(HistoryMember::Doctor, parent) {}


TfrmYS_Bscx_gr::TfrmYS_Bscx_gr(QWidget* parent) : THistoryWindow(HistoryMember::Patient, parent) {}

void RegisterHistoryWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmYS_Bscx"), [](QWidget* p) -> QWidget* { return new TfrmYS_Bscx(p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_QYBscx"), [](QWidget* p) -> QWidget* { return new TfrmYS_QYBscx(p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_BYSBscx"), [](QWidget* p) -> QWidget* { return new TfrmYS_BYSBscx(p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_MZBLDC"), [](QWidget* p) -> QWidget* { return new TfrmYS_MZBLDC(p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_Bscx_gr"), [](QWidget* p) -> QWidget* { return new TfrmYS_Bscx_gr(p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_BLDCRZ"), [](QWidget* p) -> QWidget* { return new TfrmYS_BLDCRZ(p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_JSBL"), [](QWidget* p) -> QWidget* { return new TfrmYS_JSBL(p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_QYBLJS"), [](QWidget* p) -> QWidget* { return new TfrmYS_QYBLJS(p); });
    RegisterWindowClass(QStringLiteral("TFrm_JYJCBGCX"), [](QWidget* p) -> QWidget* { return new TFrm_JYJCBGCX(p); });
    RegisterWindowClass(QStringLiteral("TFrmYS_JCJGCK"), [](QWidget* p) -> QWidget* { return new TFrmYS_JCJGCK(p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_JYPACSCX"), [](QWidget* p) -> QWidget* { return new TfrmYS_JYPACSCX(p); });
    RegisterWindowClass(QStringLiteral("TFrmYS_BRZYXXCX"), [](QWidget* p) -> QWidget* { return new TFrmYS_BRZYXXCX(p); });
}
