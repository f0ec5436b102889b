#pragma once
#include <QDialog>

class DbSession;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The small dialog of the staff identity check: a staff card number and a password. Its
// lookup edits (none at present) are configured like every root window's on activation.
class TfrmYS_UserCheck : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYS_UserCheck(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* LbUser;
    QLineEdit* EdtUser;
    QLineEdit* EdtPasswd;
    QPushButton* BtnConfirm;
    QPushButton* BtnCancel;
    // "Y" confirmed, "N" cancelled or closed.
    QString UserCheckResult = QStringLiteral("N");

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// A staff member proves who they are: the dialog (with the caller's caption and label),
// then the card number and password are checked on the working session db, the password
// itself on the journal session while that one is open (an upgrade of a stored password
// form commits there, never the caller's open work). False without a word when cancelled.
bool CheckStaffIdentity(DbSession& db, DbSession& journal, const QString& caption, const QString& label, QString& name,
                        int& empNo);
// The logged-in employee confirms with the second password (the card number shown, not
// editable), checked on the working session. False without a word when cancelled.
bool ConfirmOwnPassword(DbSession& db, const QString& caption, const QString& label, QString& name, int& empNo);
