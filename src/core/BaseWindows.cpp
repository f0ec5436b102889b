/*
 * Gives the program's child windows their shared behaviour and gives access to the main window's
 * status panels. On activation a window passes itself to one process-wide configurator, which can
 * be replaced at run time and is skipped while none is set. Activation comes either from the
 * platform, for a window of its own, or through ActivateChildWindow.
 */
#include "core/BaseWindows.h"
#include "core/MessageBoxes.h"

#include <QEvent>
#include <QShowEvent>
#include <QLabel>
#include <QStatusBar>

namespace {

// The static is built on first use, so the configurator can be installed at any time, even during
// start-up.
LookupEditsConfigurator& Configurator()
{
    static LookupEditsConfigurator c;
    return c;
}

QLabel* StatusPanel(int index)
{
    QWidget* main = MainFormWidget();
    if (!main)
        return nullptr;
    // Panels are found by object name, index 4 being "SBar_Panel4"; without a main window, bar or
    // label the callers write nothing and read an empty string.
    auto* bar = main->findChild<QStatusBar*>(QStringLiteral("SBar"));
    if (!bar)
        return nullptr;
    return bar->findChild<QLabel*>(QStringLiteral("SBar_Panel%1").arg(index));
}

}  // namespace

LookupEditsConfigurator SetLookupEditsConfigurator(LookupEditsConfigurator configurator)
{
    LookupEditsConfigurator before = std::move(Configurator());
    Configurator() = std::move(configurator);
    return before;
}

void SetMainStatusPanel(int index, const QString& text)
{
    if (QLabel* l = StatusPanel(index))
        l->setText(text);
}

QString MainStatusPanel(int index)
{
    QLabel* l = StatusPanel(index);
    return l ? l->text() : QString();
}

TfrmRootModel::TfrmRootModel(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("frmRootModel"));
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
    // ActivateChildWindow; only a window of its own gets the platform's event.
    if (e->type() == QEvent::WindowActivate && isWindow())
        FormActivate();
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
    // Runs in the constructor, not at closing: Qt then deletes the window once it closes, so it
    // must live on the heap and kept pointers end there.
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
    SetMainStatusPanel(4, QString());
}

void TfrmQueryModel::AclCloseExecute()
{
    close();
}

void TfrmQueryModel::showEvent(QShowEvent* e)
{
    TfrmRootModel::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; they must not clear the panel again.
    if (!e->spontaneous())
        FormShow();
}

void ActivateChildWindow(QWidget* window)
{
    // The cast gives null for a null pointer or another class, and the call then does nothing.
    if (auto* root = qobject_cast<TfrmRootModel*>(window))
        root->FormActivate();
}
