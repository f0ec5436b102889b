#include "widgets/GuardedApplication.h"

#include "common/DbErrorText.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"

namespace {

bool workingConnectionBusy()
{
    if (!frmDB || !frmDB->DBHis.isOpen())
        return false;
    return frmDB->DBHis.inTransaction() || frmDB->DBHis.openUnits() > 0;
}

// Rolls back what the failed action left open. Its units of work have already rolled
// back while the exception left their scopes; what remains is work begun without one.
void endFailedActionWork(bool busyBefore)
{
    if (busyBefore || !frmDB || !frmDB->DBHis.isOpen() || frmDB->DBHis.openUnits() > 0)
        return;
    if (frmDB->DBHis.inTransaction())
        RollbackQuietly(frmDB->DBHis);
}

}  // namespace

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    const bool busyBefore = workingConnectionBusy();
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort&) {
        endFailedActionWork(busyBefore);
    } catch (const DbError& e) {
        endFailedActionWork(busyBefore);
        ShowDBError(QString(), e);
    } catch (const std::exception& e) {
        endFailedActionWork(busyBefore);
        ShowError(QString::fromUtf8(e.what()));
    }
    return true;
}
