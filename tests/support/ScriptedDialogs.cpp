/*
 * Answers modal dialogs from a queue while the object lives: the constructor makes run() the modal
 * handler, expect() queues names with handlers, and run() matches each dialog against the front of
 * the queue.
 */
#include "support/ScriptedDialogs.h"

#include <QDialog>
#include <QWidget>

ScriptedDialogs::ScriptedDialogs()
{
    m_previous = SetModalHandler([this](QWidget* dialog) { return run(dialog); });
}

ScriptedDialogs::~ScriptedDialogs()
{
    for (const Expected& e : m_expected)
        ADD_FAILURE() << "modal dialog expected by the test but never run: " << e.name.toStdString();
    // Instances must end in reverse order of construction, since each puts back the handler it
    // found.
    SetModalHandler(std::move(m_previous));
}

void ScriptedDialogs::expect(const QString& name, Handler handler)
{
    m_expected.push_back(Expected{name, std::move(handler)});
}

void ScriptedDialogs::expect(const QString& name, int result)
{
    expect(name, [result](QWidget*) { return result; });
}

int ScriptedDialogs::run(QWidget* dialog)
{
    const QString name = ModalDialogName(dialog);
    m_shown << name;
    if (m_expected.empty()) {
        ADD_FAILURE() << "unexpected modal dialog: " << name.toStdString();
        return QDialog::Rejected;
    }
    // A mismatch leaves the expectation queued: if A is expected but B runs, the test fails here
    // and, unless A still comes, again in the destructor.
    if (m_expected.front().name != name) {
        ADD_FAILURE() << "modal dialog " << name.toStdString() << " run where the test expects "
                      << m_expected.front().name.toStdString();
        return QDialog::Rejected;
    }
    // Taken off the queue first: the handler may run further dialogs of its own.
    const Handler handler = std::move(m_expected.front().handler);
    m_expected.pop_front();
    return handler ? handler(dialog) : int(QDialog::Rejected);
}
