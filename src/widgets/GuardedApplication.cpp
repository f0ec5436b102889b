#include "widgets/GuardedApplication.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "widgets/NumberFieldTyping.h"
#include "widgets/WindowMnemonics.h"

namespace {

bool workingConnectionBusy(DbSession* db)
{
    if (!db || !db->isOpen())
        return false;
    return db->inTransaction() || db->openUnits() > 0;
}

// Rolls back what the failed action left open. Its units of work have already rolled
// back while the exception left their scopes; what remains is work begun without one.
void endFailedActionWork(DbSession* db, bool busyBefore)
{
    if (busyBefore || !db || !db->isOpen() || db->openUnits() > 0)
        return;
    if (db->inTransaction())
        RollbackQuietly(*db);
}

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv, WorkingSessionSource working)
    : QApplication(argc, argv), m_working(std::move(working))
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    const bool busyBefore = workingConnectionBusy(m_working ? m_working() : nullptr);
    // The session is asked again after the handler: the action may have made the one
    // whose work it left open (the login connects).
    const auto working = [this] { return m_working ? m_working() : nullptr; };
    try {
        // The accelerators of the child window the user works in come before the main
        // window's.
        if (HandleWindowMnemonic(receiver, event))
            return true;
        // A number field reads what a full-width input method typed as ordinary digits.
        if (const std::unique_ptr<QEvent> ordinary = NumberFieldEvent(receiver, event)) {
            const bool handled = QApplication::notify(receiver, ordinary.get());
            event->setAccepted(ordinary->isAccepted());
            return handled;
        }
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort&) {
        endFailedActionWork(working(), busyBefore);
    } catch (const DbError& e) {
        endFailedActionWork(working(), busyBefore);
        ShowDBError(QString(), e);
    } catch (const std::exception& e) {
        endFailedActionWork(working(), busyBefore);
        ShowError(QString::fromUtf8(e.what()));
    }
    return true;
}
