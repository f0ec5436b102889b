#include "core_ui/WindowServices.h"
#include "login/MessageBoxes.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"

#include <QDialog>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <exception>

namespace {

// The name the unknown-name message gives: the class without its leading "T".
QString windowNameOf(const QString& className)
{
    return className.startsWith(u'T', Qt::CaseInsensitive) ? className.mid(1) : className;
}

QWidget* create(const QString& className, QWidget* parent)
{
    try {
        return CreateRegisteredWindow(className, parent);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A window opened once more while another of its class is open gets a name of its own
// ("frmX_1", "frmX_2" …): the tab bar, the window menu's close and the grid filters keep
// one entry per window by name.
void nameApart(QMdiArea* area, QWidget* window)
{
    const QString base = window->objectName();
    if (base.isEmpty())
        return;
    QStringList taken;
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->widget() && sub->widget() != window)
            taken << sub->widget()->objectName().toUpper();
    if (!taken.contains(base.toUpper()))
        return;
    for (int n = 1;; ++n) {
        const QString name = base + u'_' + QString::number(n);
        if (!taken.contains(name.toUpper())) {
            window->setObjectName(name);
            return;
        }
    }
}

}  // namespace

QWidget* ShowNewMdiWindow(QMdiArea* area, const QString& className, const std::function<void(QWidget*)>& setup)
{
    QWidget* window = area ? create(className, area) : nullptr;
    if (!window) {
        ShowError(UnregisteredWindowText(windowNameOf(className)));
        return nullptr;
    }
    nameApart(area, window);
    if (setup)
        setup(window);
    ShowInMdiArea(area, window);
    return window;
}

int RunRegisteredModal(const QString& className, QWidget* parent)
{
    QWidget* w = create(className, parent);
    if (!w) {
        ShowError(UnregisteredWindowText(windowNameOf(className)));
        return -1;
    }
    return RunModalWindow(w);
}

int RunModalWindow(QWidget* w)
{
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* d = qobject_cast<QDialog*>(w))
        return RunModal(d);
    // A form that is no dialog runs modally in a loop of its own until it is hidden.
    QPointer<QWidget> guard(w);
    w->setWindowFlag(Qt::Window, true);
    return RunModal(w, [guard] {
        guard->setWindowModality(Qt::ApplicationModal);
        guard->show();
        QEventLoop loop;
        QObject::connect(guard, &QObject::destroyed, &loop, &QEventLoop::quit);
        while (guard && guard->isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        return 0;
    });
}
