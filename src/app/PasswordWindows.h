#pragma once
#include <QDialog>

class DbSession;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TickSource;

// "修改密码": the old password, the new one twice; the login password (the card password
// in login mode "IC") or, when the hospital uses one, the second password. Written on
// the working session it is handed.
class TfrmChangePasswd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangePasswd(DbSession& db, QWidget* parent = nullptr);

    void btnYesClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;

    QLineEdit* edtOldPasswd;
    QLineEdit* edtNewPasswd;
    QLineEdit* edtAgainPasswd;
    QRadioButton* RBtnDLMM;
    QRadioButton* RBtnPWD2;
    QPushButton* btnYes;
    QPushButton* BtnCancel;
};

// "密码确认": a password too old must be renewed before the workstation starts. Written
// on the working session it is handed.
class TFrmConfirmpasswd : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConfirmpasswd(DbSession& db, QWidget* parent = nullptr);

    void Button1Click();
    void Button2Click();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;

    QTabWidget* PageControl1;
    QLabel* Label1;
    QLineEdit* edtNewPasswd;
    QLineEdit* edtAgainPasswd;
    QPushButton* Button1;
    QPushButton* Button2;
};

// "锁定系统": the screen stays locked until the logged-in employee's password is typed
// (or, in card login mode "2", the employee's own staff card is read). It is handed the
// working session and the journal session; the check runs on the journal one while it
// is open.
class TfrmLock : public QDialog {
    Q_OBJECT
public:
    TfrmLock(DbSession& db, DbSession& journal, QWidget* parent = nullptr);

    // The password check: true unlocks (the window closes).
    bool TryUnlock();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void pollCard();
    DbSession& m_db;
    DbSession& m_journal;
    bool m_unlocked = false;

    QLineEdit* edtUser;
    QLineEdit* edtPasswd;
    QProgressBar* Animate1;
    TickSource* TimerCheckIC;
};
