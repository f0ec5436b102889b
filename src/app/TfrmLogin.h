#pragma once
#include "app/Login.h"
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class TickSource;

// The login window: badge number, password (or a staff card), department. The rules are
// LoginLogic's; the window shows what it decides and turns keys into its steps, so a
// doctor logs in with the keyboard alone.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    LoginLogic& logic() { return m_logic; }
    TickSource* TimerCheckIC = nullptr;
    TickSource* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void apply();
    void leavePassword();
    void onOk();
    void onExit();
    void onPoll();
    void onTitleTick();
    void pressEnter();
    bool askExit();

    LoginLogic m_logic;
    QLineEdit* edtUser;
    QLineEdit* edtPasswd;
    QComboBox* cmbDept;
    QPushButton* btnOK;
    QPushButton* btnExit;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    int m_colour = 0;
    bool m_moving = false;
    bool m_passwordLeftChecked = false;
    bool m_exitAsked = false;
};

// Shows the login window modally and frees it. Tests install a runner instead (no modal
// window may wait for a tester); an empty runner restores the window. Returns the one before.
void ShowLoginWindow();
std::function<void()> SetLoginWindowRunner(std::function<void()> runner);

// The login window's runner back to the window itself (tests).
void ResetLoginWindowState();
