#pragma once
#include <QList>
#include <QMap>
#include <QString>

class QAbstractButton;
class QEvent;
class QObject;
class QWidget;

// The accelerators (Alt+letter, "查询(&Q)") of the window the user works in come before
// those of the main window around it: in a child window of the main window, Alt+Q is
// that window's "查询(&Q)", not the main menu's "查询(Q)". The application object hands
// every shortcut-override and key event here first.
//
// The window of a widget: the nearest dialog or top-level window, or the child window of
// the main window's work area (a QMdiSubWindow's widget) that holds it.
QWidget* MnemonicWindow(QWidget* w);

// The one visible, enabled button of that window whose caption's accelerator is the key
// (Qt::Key_A … Qt::Key_Z, Qt::Key_0 … Qt::Key_9); nullptr when none, or when two share it.
QAbstractButton* WindowMnemonicButton(QWidget* window, int key);

// True when the event was taken: the override accepted (the window has the button), or
// the key press clicked it.
bool HandleWindowMnemonic(QObject* receiver, QEvent* event);

// Every accelerator letter of the window's visible buttons, labels with a buddy and tab
// captions, with the captions that carry it: a letter with two captions is taken twice.
QMap<QChar, QStringList> WindowMnemonicCaptions(QWidget* window);
