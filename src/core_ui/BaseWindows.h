#pragma once
#include <QWidget>
#include <functional>

// The three classes under nearly every window. They add handlers only: descendants call
// them as the inherited steps of their own handlers.

// Lookup edits belong to common/, above the core, so the root window cannot name them.
// common installs how the per-user lookup settings are applied to every lookup edit of
// a window (common/LookupEditSettings.h); until then activation changes nothing.
using LookupEditsConfigurator = std::function<void(QWidget* window)>;
// Installs the configurator (an empty one removes it) and returns the one before.
LookupEditsConfigurator SetLookupEditsConfigurator(LookupEditsConfigurator configurator);

class QKeyEvent;

// Every window of the base classes previews its keys: a key typed into any control of
// the window reaches the window's FormKeyDown / FormKeyUp first, and a key the window
// takes (the hook answers true) never reaches the control. Enter moving the focus,
// function keys of a page and the like are written once for the whole window this way.
class TfrmRootModel : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRootModel(QWidget* parent = nullptr);

    // The employee's lookup settings are applied again at every activation, so a window
    // picks up changed settings (a user switch) the next time it becomes active.
    // Descendants add their own steps after these.
    virtual void FormActivate();
    static void ApplyInputEditSettings(QWidget* window);

    // Key preview; on for every window of the base classes.
    bool KeyPreview = true;
    // The window's key handlers, run before the focused control gets the key; true
    // takes the key away from the control.
    virtual bool FormKeyDown(QKeyEvent* e);
    virtual bool FormKeyUp(QKeyEvent* e);

protected:
    bool event(QEvent* e) override;
};

// Business child window of the main window: maximised, frees itself when closed.
class TfrmOperateModel : public TfrmRootModel {
    Q_OBJECT
public:
    explicit TfrmOperateModel(QWidget* parent = nullptr);
    void FormClose();
};

// Query/statistics child window: normal size, frees itself when closed.
class TfrmQueryModel : public TfrmRootModel {
    Q_OBJECT
public:
    explicit TfrmQueryModel(QWidget* parent = nullptr);
    void FormClose();
    // The hint panel of the main window belongs to the window that shows last.
    void FormShow();
    void AclCloseExecute();

protected:
    void showEvent(QShowEvent* e) override;
};

// A child window of the main window became active: the main window calls this from its
// area's activation signal, since an MDI child gets no activation event of its own. Like
// every activation, it activates a window of the base classes only when it takes over
// from another window of the program (another child, a dialog), so nothing happens while
// the same child stays active.
void ActivateChildWindow(QWidget* window);
