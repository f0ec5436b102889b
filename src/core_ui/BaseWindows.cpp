#include "core_ui/BaseWindows.h"
#include "login/MessageBoxes.h"
#include "core_ui/MainFrame.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>

namespace {

LookupEditsConfigurator& Configurator()
{
    static LookupEditsConfigurator c;
    return c;
}

// The form that holds the focus, as far as activation goes. A form is activated when it
// takes over from another one, never again while it keeps it: leaving the program and
// coming back, a message box or a drop-down list in between do not activate anything.
QPointer<QWidget>& FocusedForm()
{
    static QPointer<QWidget> form;
    return form;
}

void FormTookOver(QWidget* form)
{
    if (!form || FocusedForm() == form)
        return;
    FocusedForm() = form;
    if (auto* root = qobject_cast<TfrmRootModel*>(form))
        root->FormActivate();
}

// The form a focused widget belongs to: the child window of an MDI area around it, else
// the outermost window of the base classes inside its top-level window, else that window
// itself. Nothing for the platform's own passing windows (lists, menus, tips, message
// boxes), which leave the form they came from active.
QWidget* FormOf(QWidget* w)
{
    QWidget* root = nullptr;
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            return root ? root : sub->widget();
        if (qobject_cast<TfrmRootModel*>(p))
            root = p;
        if (p->isWindow()) {
            if (root)
                return root;
            const Qt::WindowType type = p->windowType();
            if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || qobject_cast<QMessageBox*>(p))
                return nullptr;
            return p;
        }
    }
    return nullptr;
}

// The window whose key preview sees a key typed into w: the outermost window of the base
// classes around it inside its own child window or top-level window; none when w is that
// window itself (it gets the key as its own).
TfrmRootModel* PreviewFormOf(QWidget* w)
{
    TfrmRootModel* form = nullptr;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* root = qobject_cast<TfrmRootModel*>(p))
            form = root;
        if (qobject_cast<QMdiSubWindow*>(p) || p->isWindow())
            break;
    }
    return form;
}

class KeyPreviewFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Only the first delivery: the control with the focus, before it propagates.
        if (!w || w != QApplication::focusWidget())
            return false;
        TfrmRootModel* form = PreviewFormOf(w);
        if (!form || !form->KeyPreview || !form->isEnabled())
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        return e->type() == QEvent::KeyPress ? form->FormKeyDown(k) : form->FormKeyUp(k);
    }
};

void WatchKeys()
{
    static bool watching = false;
    if (watching || !qApp)
        return;
    watching = true;
    qApp->installEventFilter(new KeyPreviewFilter(qApp));
}

void WatchFocusedForm()
{
    static bool watching = false;
    if (watching || !qApp)
        return;
    watching = true;
    // Focus coming back from another of the program's windows (a dialog closed, another
    // window clicked) activates the form it comes back to, as the MDI area cannot say.
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget*, QWidget* now) { FormTookOver(FormOf(now)); });
}

}  // namespace

LookupEditsConfigurator SetLookupEditsConfigurator(LookupEditsConfigurator configurator)
{
    LookupEditsConfigurator before = std::move(Configurator());
    Configurator() = std::move(configurator);
    return before;
}

TfrmRootModel::TfrmRootModel(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("frmRootModel"));
    WatchFocusedForm();
    WatchKeys();
}

bool TfrmRootModel::FormKeyDown(QKeyEvent*)
{
    return false;
}

bool TfrmRootModel::FormKeyUp(QKeyEvent*)
{
    return false;
}

void TfrmRootModel::FormActivate()
{
    ApplyInputEditSettings(this);
}

void TfrmRootModel::ApplyInputEditSettings(QWidget* window)
{
    if (window && Configurator())
        Configurator()(window);
}

bool TfrmRootModel::event(QEvent* e)
{
    // A child window inside the main window's area is activated through
    // ActivateChildWindow; only a window of its own gets the platform's event. A window
    // without a focusable control gets no focus change, so the event counts as well.
    if (e->type() == QEvent::WindowActivate && isWindow())
        FormTookOver(this);
    return QWidget::event(e);
}

TfrmOperateModel::TfrmOperateModel(QWidget* parent) : TfrmRootModel(parent)
{
    setWindowTitle(QStringLiteral("子窗体模板--业务类"));
    setWindowState(Qt::WindowMaximized);
    FormClose();
}

void TfrmOperateModel::FormClose()
{
    setAttribute(Qt::WA_DeleteOnClose);
}

TfrmQueryModel::TfrmQueryModel(QWidget* parent) : TfrmRootModel(parent)
{
    setWindowTitle(QStringLiteral("子窗体模板--查询统计类"));
    FormClose();
}

void TfrmQueryModel::FormClose()
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void TfrmQueryModel::FormShow()
{
    SetMainStatusPanel(MainPanel::Hint, QString());
}

void TfrmQueryModel::AclCloseExecute()
{
    close();
}

void TfrmQueryModel::showEvent(QShowEvent* e)
{
    TfrmRootModel::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void ActivateChildWindow(QWidget* window)
{
    FormTookOver(window);
}
