#pragma once
#include "app/MainCommands.h"
#include "app/Rights.h"
#include "core_ui/MainFrame.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class DbSession;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class TfrmDB;
class TickSource;
class ChildWindowTabs;

// The program's main window: a frame of child windows with the menu, the quick toolbar,
// the status bar and the bar of window tabs. Its commands are enabled by the employee's
// modules; child windows are opened by name through the window registry. It counts idle
// time and locks the workstation, polls the laboratory's critical values, runs the
// clock, switches user and ends the session when it closes. It is the main frame the
// windows below it ask for its status bar and its commands (core_ui/MainFrame.h). It is
// handed the working session and the journal session it works on.
class TfrmMain : public QMainWindow, public IMainFrame {
    Q_OBJECT
public:
    TfrmMain(DbSession& db, DbSession& journal, QWidget* parent = nullptr);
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
    // document to the document's file (common/RequestDocument.h), then the file is stored
    // into the request's form row. False after the message of a failure.
    bool NSaveClick();
    // Panel 5: the date and time now (the server's clock).
    void ShowClock();
    // The bar of window tabs at the bottom, unless Login.INI switches it off.
    void CreateWindowTabBar();

    // The log-out window with the tag (0 unlock after idle time, 1 switch user); after a
    // successful login the system messages are checked and their poll started again.
    int ShowLogout(int Tag);
    // "注销......": every child window closes, another employee logs in, and the new
    // employee's parameters, rights, status bar and windows replace the old ones.
    void S_ZXExecute();
    // "退出(&X)": the main window is asked to close.
    void S_ExitExecute();
    // "帮助   (&H)": the module script for the administrator.
    void MH_XTBZClick();

    QAction* action(const QString& name) const { return m_actions.value(name.toUpper()); }
    // A menu item by its objectName (also the items that show another caption for a command).
    QAction* menuItem(const QString& name) const;
    QList<QAction*> ActionListMenu() const { return m_actionList; }
    QMdiArea* mdiArea() const { return m_mdi; }
    QMenu* menu(const QString& objectName) const;
    QToolBar* quickToolBar() const { return m_toolBar; }
    TickSource* LISTimer1() const { return m_lisTimer; }
    TickSource* tmrZDZX() const { return m_idleTimer; }
    TickSource* ClockTimer() const { return m_clockTimer; }
    ChildWindowTabs* WindowTabBar() const { return m_tabBar; }
    // Idle log-out minutes read at show ("-1" off).
    QString IdleMinutes() const { return m_idleMinutes; }
    int FIdleSeconds = 0;

    // IMainFrame
    QWidget* FrameWidget() override { return this; }
    QString StatusPanelText(MainPanel panel) const override;
    void SetStatusPanelText(MainPanel panel, const QString& text) override;
    bool CommandEnabled(const QString& name) const override;
    bool CloseChildWindows() override { return CloseAllChildWindows(); }
    bool FirstFrameComing() const override { return m_firstFrameComing; }

    // The question a user switch asks while the working connection holds work not yet
    // saved; only Yes rolls it back.
    static QString UnsavedWorkQuestion();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void runCommand(const CommandDef& def);
    void runOwnCommand(const QString& name);
    void showNew(const CommandDef& def);
    void FormShow();
    void FormClose();
    void ShowDrugShareWarning();
    void ShowLoginNotice();
    void ArmCrisisValuePoll();
    void CrisisValueTick();
    void IdleTick();
    void ShowDialogByName(const QString& name);
    void ApplyBackground();
    void N81Click();
    void StartKfjgck();
    bool CloseAllChildWindows();
    void fillWindowMenu();
    // After another login in the running window: parameters, rights, status bar, the
    // lookup settings of the windows still open; openEncounter as at show.
    void ReloadSession(bool openEncounter);
    void closeWithoutQuestion();

    DbSession& m_db;
    DbSession& m_journal;
    QMdiArea* m_mdi = nullptr;
    QWidget* m_central = nullptr;
    QToolBar* m_toolBar = nullptr;
    ChildWindowTabs* m_tabBar = nullptr;
    QList<QAction*> m_actionList;
    QHash<QString, QAction*> m_actions;
    QList<QLabel*> m_panels;
    TickSource* m_lisTimer = nullptr;
    TickSource* m_idleTimer = nullptr;
    TickSource* m_clockTimer = nullptr;
    QString m_idleMinutes = QStringLiteral("-1");
    bool m_shown = false;
    bool m_openEncounterAtShow = false;  // the show's steps found the doctor may use it
    bool m_firstFrameComing = false;     // the encounter window opening inside the first show
    bool m_idleFilterInstalled = false;
    bool m_askOnClose = true;
    bool m_closed = false;
    bool m_logoutOpen = false;
    // The log-out window ends the program: the close asks no window anything.
    bool m_endWithoutQuestions = false;
    // The exit status the program ends with when this window closes (a refused department
    // is a failed start).
    int m_endStatus = 0;
};

// The one main window (null until CreateMainWindow).
extern QPointer<TfrmMain> frmMain;

// Made once after the login: installs the lookup settings of the base windows, creates
// the main window on the data module's working and journal sessions and shows it
// maximised, which runs its show steps, then its window tab bar.
TfrmMain* CreateMainWindow(TfrmDB& module);
