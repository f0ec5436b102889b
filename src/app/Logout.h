#pragma once
#include "app/Login.h"
#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class TickSource;

// The log-out window's rules: a full re-login while the main window stays, either to
// unlock the workstation after idle time (tag 0, the same badge) or to switch to another
// employee (tag 1). Its steps are the login window's; refusals are error boxes, the
// connection that is open is kept, and a successful OK leaves the session globals, the
// journal (the old row closed, a new one written) and the workstation binding describing
// the employee who logged in.
class LogoutLogic : public LoginLogic {
public:
    // OnShow for the tag.
    void Show(int tag);
    // "注销(&X)": an unlock screen becomes the switch-user layout.
    void SwitchToUserLayout();
    // Leaving the password field.
    void CheckPassword(const QString& user, const QString& password);
    // One tick of the staff-card poll (only while the user field is empty).
    void PollCard(const QString& userText);
    // OK: true when the employee is logged in (IsLoggedIn) and the window closes.
    bool Ok(const QString& user, const QString& password, const QString& deptText);

    // Asked before another employee takes the session over (the main window closes its
    // child windows, each asking about its own work); false keeps the employee who is
    // logged in and the window open. Unset: nothing to ask.
    std::function<bool()> ConfirmEmployeeChange;
    // Asked to end the program (too many wrong passwords, no shift now) with the exit
    // status: the main window ends the session (log-off time, machine and room) and
    // closes once the window is gone. Unset: the application is asked to end at once.
    std::function<void(int exitStatus)> EndProgram;
    // The window closes because the program ends.
    bool Ending = false;

    int Tag = 0;
    QString Caption;
    QString OkCaption;
    bool DeptEnabled = true;

protected:
    // The log-out window takes the shift switches from the parameter cache the login
    // read: a switch turned on later takes effect at the next start of the program.
    ShiftSwitches ReadShiftSwitches() override;

private:
    void endProgram();

    int m_checkedEmpNo = 0;
};

// The log-out window itself ("注销"). It cannot be closed but by a successful login (or
// the end of the program after too many wrong passwords or without a shift now).
class TfrmLogout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogout(int tag, QWidget* parent = nullptr);

    LogoutLogic& logic() { return m_logic; }
    QLineEdit* edtUser;
    QLineEdit* edtPasswd;
    QComboBox* cmbDept;
    QPushButton* btnOK;
    QPushButton* btnExit;
    QPushButton* btnZX;
    TickSource* TimerCheckIC;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void apply();
    void onOk();
    void onZX();
    void onPoll();
    void pressEnter();

    LogoutLogic m_logic;
    bool m_moving = false;
};
