#pragma once
#include <QWidget>

class QMdiArea;
class QMenu;
class QTabBar;
class TickSource;

// The bar at the bottom of the main window with one tab per open child window: a click
// on a tab brings its window forward, the tab's menu "关闭" closes it. It follows the
// child windows on its own 200 ms tick and the active child at once.
class ChildWindowTabs : public QWidget {
    Q_OBJECT
public:
    ChildWindowTabs(QMdiArea* area, QWidget* parent);

    // Whether the workstation shows the bar: not with Login.INI [other] SFXSGJL "N" (any
    // case), nor for program "B".
    static bool Wanted();

    QTabBar* PageControl;
    QMenu* PopupMenu;
    TickSource* Timer;
    // The window name of the tab last pressed; empty when the press was beside the tabs.
    QString PressedTabName;

    // A tab per child window, none for a window that is gone (the 200 ms tick).
    void SyncWindowTabs();
    // The active child's tab becomes the active tab.
    void SyncActiveTab();
    // The pressed tab's window closes ("关闭").
    void CloseTabWindow();
    // A press on the bar: over a tab the menu "关闭" is offered, beside the tabs not.
    void TabBarMouseDown(const QPoint& at);
    bool CloseOffered() const { return m_closeOffered; }
    // The window name a tab stands for.
    QString TabWindowName(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void AddOrActivateTab(const QString& name, const QString& caption, bool activate);
    void TabBarChange(int index);

    QMdiArea* m_area;
    bool m_syncing = false;
    bool m_closeOffered = false;
};
