#include "core_ui/WindowRegistry.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <exception>
#include <vector>

namespace {

struct Entry {
    QString className;
    WindowFactory factory;
};

std::vector<Entry>& Registry()
{
    static std::vector<Entry> entries;
    return entries;
}

Entry* Find(const QString& className)
{
    for (Entry& e : Registry())
        if (e.className.compare(className, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

}  // namespace

void RegisterWindowClass(const QString& className, WindowFactory factory)
{
    if (Entry* e = Find(className)) {
        e->factory = std::move(factory);
        return;
    }
    Registry().push_back({className, std::move(factory)});
}

void UnregisterWindowClass(const QString& className)
{
    auto& r = Registry();
    std::erase_if(r, [&](const Entry& e) { return e.className.compare(className, Qt::CaseInsensitive) == 0; });
}

bool IsWindowClassRegistered(const QString& className)
{
    return Find(className) != nullptr;
}

void ClearWindowRegistry()
{
    Registry().clear();
}

QWidget* CreateRegisteredWindow(const QString& className, QWidget* parent)
{
    const Entry* e = Find(className);
    if (!e || !e->factory)
        return nullptr;
    return e->factory(parent);
}

QString UnregisteredWindowText(const QString& name)
{
    return name + QStringLiteral("没有注册,请在TfrmMain.FormShow中注册! ");
}

QWidget* FindMdiChild(QMdiArea* area, const QString& name)
{
    if (!area)
        return nullptr;
    const QString upper = name.toUpper();
    for (QMdiSubWindow* sub : area->subWindowList()) {
        QWidget* w = sub->widget();
        if (w && w->objectName().toUpper() == upper)
            return w;
    }
    return nullptr;
}

QWidget* OpenMdiWindow(QMdiArea* area, const QString& name, const std::function<void(QWidget*)>& setup)
{
    if (QWidget* open = FindMdiChild(area, name)) {
        if (setup)
            setup(open);
        auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget());
        if (sub) {
            // It comes forward as it was: a maximised window stays maximised; a minimised
            // one opens again as it first opened (maximised when its design says so).
            if (sub->isMinimized()) {
                sub->showNormal();
                if (sub->property("openedMaximised").toBool())
                    sub->showMaximized();
            } else {
                sub->show();
            }
            area->setActiveSubWindow(sub);
            sub->raise();
        }
        open->show();
        return open;
    }
    QWidget* window = nullptr;
    try {
        window = CreateRegisteredWindow(QStringLiteral("T") + name, area);
    } catch (const SilentAbort&) {
        // The window's creation has shown why it could not open.
        return nullptr;
    } catch (const std::exception&) {
        window = nullptr;
    }
    if (!window) {
        ShowError(UnregisteredWindowText(name));
        return nullptr;
    }
    // A design without a name would make every later call create another copy.
    if (window->objectName().isEmpty())
        window->setObjectName(name);
    if (setup)
        setup(window);
    ShowInMdiArea(area, window);
    return window;
}

void ShowInMdiArea(QMdiArea* area, QWidget* window)
{
    const bool maximised = window->windowState() & Qt::WindowMaximized;
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->setProperty("openedMaximised", maximised);
    if (window->testAttribute(Qt::WA_DeleteOnClose)) {
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A window that closes itself (its own exit button) takes its frame along; queued,
        // so that a frame being deleted with its window drops the call.
        QObject::connect(window, &QObject::destroyed, sub, [sub] {
            QMetaObject::invokeMethod(
                sub, [sub] { sub->close(); }, Qt::QueuedConnection);
        });
    }
    if (maximised)
        sub->showMaximized();
    else
        sub->show();
    area->setActiveSubWindow(sub);
}
