#pragma once
#include "core_ui/ModalDialogs.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>


// The modal dialogs of the tests, answered in place of their event loop (RunModal):
// each dialog the program runs must be the next one the test expects, by its name
// (ModalDialogName: objectName, else class name). The expectation's handler gets the
// dialog shown and laid out, may type into its widgets and click its buttons as a user
// would, and returns the dialog's result. A dialog nobody expects fails the test and is
// rejected, so no test waits on a modal; an expectation still queued at the end fails too.
class ScriptedDialogs {
public:
    using Handler = std::function<int(QWidget* dialog)>;

    ScriptedDialogs();   // installs itself
    ~ScriptedDialogs();  // restores the handler before it; fails on dialogs that never came

    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next dialog is Name; Handler answers it.
    void expect(const QString& name, Handler handler);
    // The next dialog is Name; it is closed with Result without touching it.
    void expect(const QString& name, int result);

    // The names of the dialogs run so far, in order (unexpected ones too).
    const QStringList& shown() const { return m_shown; }
    size_t pending() const { return m_expected.size(); }

    // A widget of the dialog by objectName; a missing one fails the test and gives null.
    template <class W>
    static W* child(QWidget* dialog, const QString& name)
    {
        W* w = dialog ? dialog->findChild<W*>(name) : nullptr;
        if (!w)
            ADD_FAILURE() << "dialog " << ModalDialogName(dialog).toStdString() << " has no widget "
                          << name.toStdString();
        return w;
    }

private:
    int run(QWidget* dialog);

    struct Expected {
        QString name;
        Handler handler;
    };
    std::deque<Expected> m_expected;
    QStringList m_shown;
    ModalHandler m_previous;
};
