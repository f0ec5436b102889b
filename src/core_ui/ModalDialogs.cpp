#include "core_ui/ModalDialogs.h"
#include "db/OpenWorkWatch.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

namespace {
ModalHandler& handler()
{
    static ModalHandler h;
    return h;
}
}  // namespace

ModalHandler SetModalHandler(ModalHandler h)
{
    std::swap(handler(), h);
    return h;
}

QString ModalDialogName(const QWidget* dialog)
{
    if (!dialog)
        return {};
    return dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className())
                                          : dialog->objectName();
}

int RunModal(QDialog* dialog)
{
    return RunModal(dialog, [dialog] { return dialog->exec(); });
}

int RunModal(QWidget* dialog, const std::function<int()>& runLoop)
{
    if (!dialog)
        return QDialog::Rejected;
    QPointer<QWidget> guard(dialog);
    // Freed by us after the loop, not by Qt while the loop still runs on it.
    const bool freesItself = dialog->testAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    int result = QDialog::Rejected;
    // No dialog waits for the user with work open: the watch reports one that does.
    const auto* box = qobject_cast<const QMessageBox*>(dialog);
    ReportWaitUnderOpenWork(box ? box->text() : ModalDialogName(dialog));
    const HandlerWait waiting;
    if (handler()) {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        const ModalHandler h = handler();  // a handler may install another while it runs
        result = h(dialog);
        if (guard) {
            if (auto* d = qobject_cast<QDialog*>(guard.data()); d && d->isVisible())
                d->done(result);
            guard->hide();
        }
    } else {
        result = runLoop();
    }
    if (guard && freesItself)
        delete guard.data();
    return result;
}
