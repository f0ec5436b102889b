/*
 * Holds the one pointer to the installed main window and answers the free functions through it,
 * with a fallback for when there is none. The pointer is not owned, so a frame has to be taken out
 * before it is destroyed.
 */
#include "core_ui/MainFrame.h"

#include <QApplication>

namespace {

// A local static is initialised at the first call, so a frame can be installed however early that
// comes.
IMainFrame*& installedFrame()
{
    static IMainFrame* frame = nullptr;
    return frame;
}

}  // namespace

IMainFrame* MainFrame()
{
    return installedFrame();
}

IMainFrame* SetMainFrame(IMainFrame* frame)
{
    IMainFrame* before = installedFrame();
    installedFrame() = frame;
    return before;
}

void SetMainStatusPanel(MainPanel panel, const QString& text)
{
    if (IMainFrame* f = MainFrame())
        f->SetStatusPanelText(panel, text);
}

QString MainStatusPanel(MainPanel panel)
{
    IMainFrame* f = MainFrame();
    return f ? f->StatusPanelText(panel) : QString();
}

bool MainCommandEnabled(const QString& name)
{
    IMainFrame* f = MainFrame();
    return f && f->CommandEnabled(name);
}

QWidget* MainFormWidget()
{
    if (IMainFrame* f = MainFrame())
        if (QWidget* w = f->FrameWidget())
            return w;
    return qApp ? QApplication::activeWindow() : nullptr;
}
