#pragma once
#include "app/Rights.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class TickSource;

// The program's main window: a frame of child windows with the menu, the quick toolbar
// and the status bar. Its commands are enabled by the employee's modules; child windows
// are opened by name through the window registry.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Brings the open child window of that name to the front, else creates the class
    // registered under "T" + Name; an unknown name shows its message and opens nothing.
    QWidget* OpenWindow(const QString& Name);
    bool IsMDIChildOpen(const QString& Name) const;
    // The window classes of every folder that is built.
    void RegisterWindowClasses();
    // The rights pass; the file menu is hidden again afterwards.
    void ApplyUserRights();
    // Status-bar panels 0 to 3 from the session.
    void FillStatusBar();
    // The hidden file menu's "保存": the active in-place document window writes its
    // document to RequestDocFileName (core_ui/DocumentWindow.h), then the file is stored
    // into the request's form row. False after the message of a failure.
    bool NSaveClick();

    QAction* action(const QString& name) const { return m_actions.value(name.toUpper()); }
    QList<QAction*> ActionListMenu() const { return m_actionList; }
    QMdiArea* mdiArea() const { return m_mdi; }
    QMenu* menu(const QString& objectName) const;
    TickSource* LISTimer1() const { return m_lisTimer; }
    TickSource* tmrZDZX() const { return m_idleTimer; }
    // Idle log-out minutes read at show ("-1" off).
    QString IdleMinutes() const { return m_idleMinutes; }
    int FIdleSeconds = 0;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void FormShow();
    void ShowDrugShareWarning();
    void ShowLoginNotice();
    void ArmCrisisValuePoll();
    void CrisisValueTick();
    void IdleTick();
    void ShowDialogByName(const QString& name);
    void ApplyBackground();

    QMdiArea* m_mdi = nullptr;
    QToolBar* m_toolBar = nullptr;
    QList<QAction*> m_actionList;
    QHash<QString, QAction*> m_actions;
    QList<QLabel*> m_panels;
    TickSource* m_lisTimer = nullptr;
    TickSource* m_idleTimer = nullptr;
    QString m_idleMinutes = QStringLiteral("-1");
    bool m_shown = false;
    bool m_idleFilterInstalled = false;
};

// The one main window (null until CreateMainWindow).
extern QPointer<TfrmMain> frmMain;

// Made once after the login: installs the lookup settings of the base windows, creates
// the main window and shows it maximised, which runs its show steps.
TfrmMain* CreateMainWindow();
