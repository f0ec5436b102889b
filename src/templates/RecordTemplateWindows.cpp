/*
 * Fills the window registry so that a maintenance window can be made from its name alone.
 * RegisterRecordTemplateWindows walks a table that pairs each name with an instantiation of
 * RtwMake, which constructs that window type.
 */
#include "templates/RecordTemplateWindows.h"

#include "core_ui/WindowRegistry.h"
#include "templates/PhraseWindows.h"
#include "templates/SectionTemplateWindows.h"
#include "templates/TFrmYs_Tszfjwh.h"
#include "templates/TemplateSession.h"
#include "templates/WholeRecordTemplateWindows.h"

namespace {

// The factory of a window that is handed the working session.
template <typename W> QWidget* RtwMake(QWidget* parent)
{
    // TemplateSession() runs on each call, so the session is fetched when the window is made, not
    // at registration.
    return new W(TemplateSession(), parent);
}

}  // namespace

void RegisterRecordTemplateWindows()
{
    // A key need not match its type's spelling: "TfrmYs_Grbldywh" makes a TfrmYs_GrBldywh, so
    // renaming a class must leave its key alone.
    const std::pair<const char*, QWidget* (*)(QWidget*)> windows[] = {
        {"TfrmYs_GrBldxmbwh", RtwMake<TfrmYs_GrBldxmbwh>}, {"TfrmYs_KsBldxmbwh", RtwMake<TfrmYs_KsBldxmbwh>},
        {"TfrmYs_QyBldxmbwh", RtwMake<TfrmYs_QyBldxmbwh>}, {"TfrmYs_Grbldywh", RtwMake<TfrmYs_GrBldywh>},
        {"TfrmYs_Ksbldywh", RtwMake<TfrmYs_KsBldywh>},     {"TfrmYs_Qybldywh", RtwMake<TfrmYs_QyBldywh>},
        {"TfrmYs_Kstjxmwh", RtwMake<TfrmYs_KsTjxmwh>},     {"TfrmYs_QYtjxmwh", RtwMake<TfrmYs_QyTjxmwh>},
        {"TFrmYs_Tszfjwh", RtwMake<TFrmYs_Tszfjwh>},       {"TfrmYs_GrBlmbwh", RtwMake<TfrmYs_GrBlmbwh>},
        {"TfrmYs_KsBlmbwh", RtwMake<TfrmYs_KsBlmbwh>},     {"TfrmYs_QyBlmbwh", RtwMake<TfrmYs_QyBlmbwh>},
    };
    for (const auto& [name, make] : windows)
        RegisterWindowClass(QString::fromLatin1(name), make);
}
