#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DbSession;
class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

// The rights pass of the main window: which commands the employee may use and the
// menus built from the module tables, and the other statements of the main window's
// show. The statements are here; the main window only hands over its menu bar, actions
// and toolbar.

struct ModuleRow {
    QString MKDM00;
    QString MKNBMC;
    QString MKWBMC;
};

struct PrintTemplateRow {
    QString MKDM00;
    QString MKWBMC;
    QString F_TYPENAME;
};

// The modules of the program that the employee may use: employee 0 every one, switched
// off or not; others those switched on and granted by VW_XT_YHMKQX.
QList<ModuleRow> LoadUserModules(DbSession& db, const QString& systemCode, int empNo);
// The print templates offered as modules of the program ("<code>$<template id>"),
// switched on, ordered by template type and module code. Database errors reach the caller.
QList<PrintTemplateRow> LoadPrintTemplates(DbSession& db, const QString& systemCode);
// How many integrated reports in use the employee may open.
int CountIntegratedReports(DbSession& db, int empNo);
// Every public module, and the internal names of those the employee may use.
QList<ModuleRow> LoadPublicModules(DbSession& db);
QStringList LoadGrantedPublicModules(DbSession& db, int empNo);

// The module an action stands for: its name cut before the first "(" or, when there is
// none, before the first "&".
QString ActionModuleName(const QString& actionName);
// The number after the "$" of a module code; 0 when it is not a number.
int ModuleCodeTag(const QString& moduleCode);
// Idle log-out minutes from the text of SF_XTZDZXSJJG: its third comma-separated field,
// "-1" when that is empty.
QString IdleMinutesField(const QString& value);
// Whether idle minutes switch the idle log-out on (a whole number of at least 1).
bool IdleLogoutOn(const QString& minutes);
// The idle log-out minutes the hospital set (SF_XTZDZXSJJG), as IdleMinutesField gives them.
QString LoadIdleMinutes(DbSession& db);
// Whether the login notice whose last day is lastDay ("YYYYMMDD") still stands on the
// server's clock. A bad day or a failing statement counts as no: a notice is no reason
// to stop the start.
bool LoginNoticeDue(DbSession& db, const QString& lastDay);

// What the run-time menu items do when clicked; the main window supplies them.
struct RightsHandlers {
    std::function<void(QAction*)> report;        // print-template items (tag = template number)
    std::function<void(QAction*)> publicModule;  // public modules (object name = MKNBMC)
    std::function<void()> databaseSwitch;        // "正式库与查询库相互切换"
    std::function<void()> integratedReports;     // "集成报表"
    std::function<void()> systemMessages;        // "消息查询"
    std::function<void()> skinChooser;           // "系统换肤"
};

// The whole pass over the menu bar, the actions (enabled by the module list) and the
// toolbar (buttons visible exactly when enabled). Run-time items made by an earlier
// pass are found again by caption.
void ApplyUserRights(DbSession& db, QMenuBar* menuBar, const QList<QAction*>& actions, QToolBar* toolBar,
                     const RightsHandlers& handlers);

// Steps of the pass on their own, for callers that already hold the rows.
void EnableActionsByModules(const QList<QAction*>& actions, const QStringList& modules);
// Menu pruning and visibility; submenus carried by a command (property "boundAction")
// follow that command.
void PruneAndShowMenus(QMenuBar* menuBar, const QList<QAction*>& actions);
