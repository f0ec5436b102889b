#pragma once
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Every dialog a window runs modally goes through RunModal, never QDialog::exec() itself:
// the program runs the dialog's own event loop, a test answers it from a script (it may
// type into the dialog's widgets, then give the result), so no test can hang on a modal.
//
// Returns the dialog's result (QDialog::Accepted, Rejected, or the code given to done()).
// A dialog that frees itself on close (WA_DeleteOnClose) is freed after its loop ends,
// never inside it; the caller must not touch it afterwards.
int RunModal(QDialog* dialog);
// A form that is not a QDialog but runs modally by a loop of its own (runLoop, which
// returns the form's result): the same seam, so a test answers it the same way.
int RunModal(QWidget* form, const std::function<int()>& runLoop);

// What answers the dialogs in place of their event loop: the handler gets the dialog,
// shown and laid out, and returns its result. An empty handler restores the real loop.
// Returns the handler that was installed before.
using ModalHandler = std::function<int(QWidget*)>;
ModalHandler SetModalHandler(ModalHandler handler);

// The name a script knows a dialog by: its objectName, else its class name.
QString ModalDialogName(const QWidget* dialog);
