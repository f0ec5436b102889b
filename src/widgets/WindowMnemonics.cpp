/*
 * Lets Alt with a letter or digit press the matching button of a window embedded in another,
 * looking only at that window's own buttons. HandleWindowMnemonic takes a widget's key event,
 * finds its window through MnemonicWindow and the button through WindowMnemonicButton.
 * WindowMnemonicCaptions lists the captions behind each accelerator, so that clashes can be found.
 */
#include "widgets/WindowMnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTabBar>

namespace {

// The accelerator letter of a caption ("查询(&Q)" → 'Q'; "&&" is no accelerator).
QChar mnemonicOf(const QString& text)
{
    // Stops one short of the end, so a trailing "&" yields no letter. In "A&&B(&C)" the pair is
    // skipped as a whole and the result is 'C'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return {};
}

bool shownIn(const QWidget* w, const QWidget* window)
{
    return w->isVisibleTo(window) && w->isEnabled();
}

}  // namespace

QWidget* MnemonicWindow(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        // Directly below an MDI frame the content widget is the window; any other child of the
        // frame, such as its title bar buttons, belongs to the frame itself.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p->parentWidget()))
            return sub->widget() == p ? p : sub;
        if (p->isWindow())
            return p;
    }
    return nullptr;
}

QAbstractButton* WindowMnemonicButton(QWidget* window, int key)
{
    if (!window)
        return nullptr;
    QChar letter;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        letter = QChar(u'A' + (key - Qt::Key_A));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        letter = QChar(u'0' + (key - Qt::Key_0));
    else
        return nullptr;
    QAbstractButton* found = nullptr;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (MnemonicWindow(b) != window || !shownIn(b, window) || mnemonicOf(b->text()) != letter)
            continue;
        // Two usable buttons with the same letter make the key ambiguous, so neither is pressed.
        if (found)
            return nullptr;
        found = b;
    }
    return found;
}

bool HandleWindowMnemonic(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !receiver || !receiver->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out so that Alt with a keypad digit counts too; Alt with Ctrl or
    // Shift does not.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    QWidget* window = MnemonicWindow(static_cast<QWidget*>(receiver));
    // Only a window inside another (the main window's child windows): a window of its own
    // has no other accelerators around it.
    if (!window || window->isWindow())
        return false;
    QAbstractButton* button = WindowMnemonicButton(window, key->key());
    if (!button)
        return false;
    // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of a
    // shortcut, and that second event does the click below.
    if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    button->setFocus(Qt::ShortcutFocusReason);
    button->animateClick();
    event->accept();
    return true;
}

QMap<QChar, QStringList> WindowMnemonicCaptions(QWidget* window)
{
    QMap<QChar, QStringList> out;
    if (!window)
        return out;
    auto note = [&out](const QString& text) {
        const QChar m = mnemonicOf(text);
        // "查询(&Q)" is filed under 'Q' as "查询(Q)". A letter with more than one entry is a clash.
        if (!m.isNull())
            out[m] << QString(text).remove(u'&');
    };
    // Disabled buttons are listed too, unlike in WindowMnemonicButton, as they may be enabled
    // later.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (MnemonicWindow(b) == window && b->isVisibleTo(window))
            note(b->text());
    // A label's accelerator works only through its buddy, so labels without one are left out.
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() && MnemonicWindow(l) == window && l->isVisibleTo(window))
            note(l->text());
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        if (MnemonicWindow(bar) == window && bar->isVisibleTo(window))
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i))
                    note(bar->tabText(i));
    return out;
}
