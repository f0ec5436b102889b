#pragma once
#include <QString>
#include <functional>

class QMdiArea;
class QWidget;

// Windows are opened by class name: the main window sits above every subsystem, so it
// cannot name their classes. Each folder registers its own windows in one function that
// the program calls at start ("T" + the name its commands pass, e.g. "TfrmYS_CFLR");
// the main window then creates them through this registry.

// Makes a new window of one class; the window belongs to parent. The factory may throw
// (a window whose creation fails), which the opener reports like an unknown name.
using WindowFactory = std::function<QWidget*(QWidget* parent)>;

// Registers (or replaces) the factory of a class; names are looked up without regard to case.
void RegisterWindowClass(const QString& className, WindowFactory factory);
void UnregisterWindowClass(const QString& className);
bool IsWindowClassRegistered(const QString& className);
// Forgets every class (a test's fresh start).
void ClearWindowRegistry();

// A new window of the class registered under className; null when it is not registered.
// Errors of the factory reach the caller.
QWidget* CreateRegisteredWindow(const QString& className, QWidget* parent);

// The answer to a name that no registered class answers.
QString UnregisteredWindowText(const QString& name);

// The child window of the area whose name equals name (without regard to case), or null.
QWidget* FindMdiChild(QMdiArea* area, const QString& name);

// Opens a child window by name: an open one of that name is brought to the front; else
// the class "T" + name is created in the area and shown, and keeps the name, so that the
// next call finds it: one instance per window opened by name. An unknown name (or a
// window whose creation fails) shows ShowError(UnregisteredWindowText(name)) and opens
// nothing; a factory that throws SilentAbort has said why itself and nothing more is shown.
// Setup, when given, runs on the window (new or already open) before it is shown: what a
// window needs from its opener. Returns the window shown, or null.
QWidget* OpenMdiWindow(QMdiArea* area, const QString& name, const std::function<void(QWidget*)>& setup = {});

// Puts Window into a frame of Area, maximised when the window asks for it, and makes it
// the active one; a window that frees itself when closed takes its frame along.
void ShowInMdiArea(QMdiArea* area, QWidget* window);
