#include "templates/RecordTemplateWindows.h"

#include "core_ui/WindowRegistry.h"
#include "templates/PhraseWindows.h"
#include "templates/SectionTemplateWindows.h"
#include "templates/TFrmYs_Tszfjwh.h"
#include "templates/WholeRecordTemplateWindows.h"

void RegisterRecordTemplateWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmYs_GrBldxmbwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_GrBldxmbwh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_KsBldxmbwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_KsBldxmbwh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_QyBldxmbwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_QyBldxmbwh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Grbldywh"), [](QWidget* p) -> QWidget* { return new TfrmYs_GrBldywh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Ksbldywh"), [](QWidget* p) -> QWidget* { return new TfrmYs_KsBldywh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Qybldywh"), [](QWidget* p) -> QWidget* { return new TfrmYs_QyBldywh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Kstjxmwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_KsTjxmwh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_QYtjxmwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_QyTjxmwh(p); });
    RegisterWindowClass(QStringLiteral("TFrmYs_Tszfjwh"), [](QWidget* p) -> QWidget* { return new TFrmYs_Tszfjwh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_GrBlmbwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_GrBlmbwh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_KsBlmbwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_KsBlmbwh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_QyBlmbwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_QyBlmbwh(p); });
}
