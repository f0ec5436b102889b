/*
 * Asks for a card number and a password and has them checked against the database. Both public
 * functions go through askIdentity, which runs the dialog modally and hands back the typed texts
 * only when UserCheckResult is "Y". CheckStaffIdentity lets the user type any card number, while
 * ConfirmOwnPassword shows the logged-in user's own. Both return false alike for a cancelled
 * dialog, a failed check and a database error, and only the error gets its message here.
 */
#include "widgets/TfrmYS_UserCheck.h"
#include "login/ProgramSettings.h"
#include "common/StaffIdentity.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/BaseWindows.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/MainFrame.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfrmYS_UserCheck::TfrmYS_UserCheck(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYS_UserCheck"));
    GroupBox1 = new QGroupBox(this);
    LbUser = new QLabel(QStringLiteral("领药人"), GroupBox1);
    LbUser->setObjectName(QStringLiteral("LbUser"));
    EdtUser = new QLineEdit(GroupBox1);
    EdtUser->setObjectName(QStringLiteral("EdtUser"));
    EdtPasswd = new QLineEdit(GroupBox1);
    EdtPasswd->setObjectName(QStringLiteral("EdtPasswd"));
    EdtPasswd->setEchoMode(QLineEdit::Password);
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(LbUser, 0, 0);
    grid->addWidget(EdtUser, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("口  令"), GroupBox1), 1, 0);
    grid->addWidget(EdtPasswd, 1, 1);
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    // QDialog would otherwise let Enter press an auto-default button. Here eventFilter decides
    // what Enter does, depending on the edit that has the focus.
    BtnConfirm->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto* box = new QVBoxLayout(this);
    box->addWidget(GroupBox1);
    box->addLayout(buttons);

    EdtUser->clear();
    EdtPasswd->clear();
    // The dialog filters both edits so that it sees Enter before they do.
    EdtUser->installEventFilter(this);
    EdtPasswd->installEventFilter(this);
    connect(BtnConfirm, &QPushButton::clicked, this, [this] {
        // askIdentity reads this string rather than the dialog's return code, so it has to be set
        // before accept() ends the modal run.
        UserCheckResult = QStringLiteral("Y");
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        UserCheckResult = QStringLiteral("N");
        reject();
    });
}

void TfrmYS_UserCheck::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    TfrmRootModel::ApplyInputEditSettings(this);
    // With the card number fixed, as for ConfirmOwnPassword, the password is the only thing left
    // to type, so the cursor starts there.
    if (EdtUser->isReadOnly())
        EdtPasswd->setFocus();
    else
        EdtUser->setFocus();
}

bool TfrmYS_UserCheck::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the card edit moves on to the password, and Enter in the password edit
            // confirms as a click would.
            if (watched == EdtUser)
                EdtPasswd->setFocus();
            else
                BtnConfirm->click();
            // Swallows the key, so that QDialog does not handle the same Enter a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

namespace {

// Runs the dialog; true when the user confirmed. The texts typed come back in card and password.
bool askIdentity(const QString& caption, const QString& label, const QString* ownCard, QString& card, QString& password)
{
    // Centred on the main window, which owns it.
    std::unique_ptr<TfrmYS_UserCheck> dialog(new TfrmYS_UserCheck(MainFormWidget()));
    dialog->setWindowTitle(caption);
    dialog->LbUser->setText(label);
    // A null ownCard leaves the edit empty and open for typing; otherwise the number is shown and
    // locked.
    if (ownCard) {
        dialog->EdtUser->setText(*ownCard);
        dialog->EdtUser->setReadOnly(true);
    }
    // Only the confirm button changes this to "Y", so Escape or the window's close button counts
    // as cancelled.
    dialog->UserCheckResult = QStringLiteral("N");
    RunModal(dialog.get());
    if (dialog->UserCheckResult != QLatin1String("Y"))
        return false;
    // Copied while the dialog still exists, as it is deleted on return. After a cancel, card and
    // password keep what the caller had in them.
    card = dialog->EdtUser->text();
    password = dialog->EdtPasswd->text();
    return true;
}

}  // namespace

bool CheckStaffIdentity(DbSession& db, DbSession& journal, const QString& caption, const QString& label, QString& name,
                        int& empNo)
{
    QString card, password;
    if (!askIdentity(caption, label, nullptr, card, password))
        return false;
    // A DbError ends here as a message and false, so callers need no handler of their own for it.
    try {
        // The employee check runs on the journal connection: an upgrade of a stored
        // password form commits there, never the caller's open work.
        DbSession& check = journal.isOpen() ? journal : db;
        return CheckStaffPassword(db, check, Program().SystemCode, card, password, name, empNo);
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
        return false;
    }
}

bool ConfirmOwnPassword(DbSession& db, const QString& caption, const QString& label, QString& name, int& empNo)
{
    QString card, password;
    const QString own = Login().CurCardNo;
    if (!askIdentity(caption, label, &own, card, password))
        return false;
    try {
        // The card number that comes back is not passed on: it was only displayed, and the check
        // gets the password alone.
        return CheckOwnSecondPassword(db, password, name, empNo);
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
        return false;
    }
}
