#pragma once
#include <QString>

class QWidget;

// What the windows below the main window ask of it. The main window lives in app/, above
// every folder that asks, so it installs itself here when it is made and takes itself
// away when it goes; a test of a window without the main window installs a frame of its
// own. With none installed, a panel reads empty, a write to it goes nowhere and every
// command counts as disabled.

// The panels of the main window's status bar, left to right.
enum class MainPanel { User, Department, Room, Hospital, Hint, Clock };

class IMainFrame {
public:
    virtual ~IMainFrame() = default;
    // The main window itself: the owner of the prompts that belong to it, the window a
    // dialog centres on.
    virtual QWidget* FrameWidget() = 0;
    virtual QString StatusPanelText(MainPanel panel) const = 0;
    virtual void SetStatusPanelText(MainPanel panel, const QString& text) = 0;
    // Whether the main window's command of that name (the object name of its action, as
    // the rights pass enables it: "YS_P_BRHZCL", "YS_S_KSCFMBWH" …) is enabled.
    virtual bool CommandEnabled(const QString& name) const = 0;
    // Asks every child window to close, each about its own work; false when one stays
    // open (its work not given up). Before anything that ends the session.
    virtual bool CloseChildWindows() { return true; }
    // True while the main window is putting itself on the screen for the first time (the
    // windows the start opens inside its show): what a window opened now does not show in
    // that first frame may be built once the frame is painted.
    virtual bool FirstFrameComing() const { return false; }
};

// The installed main window, or null.
IMainFrame* MainFrame();
// Installs frame (null removes it) and returns the one before.
IMainFrame* SetMainFrame(IMainFrame* frame);

// The same questions through whatever frame is installed.
void SetMainStatusPanel(MainPanel panel, const QString& text);
QString MainStatusPanel(MainPanel panel);
bool MainCommandEnabled(const QString& name);
// The main window for prompts that belong to it: the installed frame's window, else the
// active window, else none.
QWidget* MainFormWidget();
