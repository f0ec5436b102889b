#pragma once
#include <QDialog>

class DbSession;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "超大剂量确认": the logged-in doctor confirms a dose above the drug's maximum by typing
// the login password. The user box shows the doctor's badge number and cannot be changed,
// so the confirming person is always the logged-in doctor. 确定 accepts only when the
// password is right (OverDosePasswordRefusal); otherwise the error shows and the window
// stays for another try. 取消, or closing it, cancels.
class TfrmYS_CDJLQR : public QDialog {
    Q_OBJECT
public:
    TfrmYS_CDJLQR(DbSession& db, const QString& badge, const QString& loginMode, const QString& systemCode,
                  QWidget* parent = nullptr);

    void btnOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    QString m_loginMode;
    QString m_systemCode;

    // The window's widgets by their names (tests find them by these object names).
    QLineEdit* edtUser = nullptr;
    QLineEdit* edtPasswd = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnExit = nullptr;
};

// "超大剂量原因": the reason for an over-dose, chosen from the over-dose reasons of the
// usage notes (DJLTS0 "1"). 确定 (or Enter in the list) takes the chosen reason, 取消 none;
// both close the window with OK, so a caller tells them apart by an empty Reason().
class TFrmYS_CDJLYY : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYS_CDJLYY(DbSession& db, QWidget* parent = nullptr);

    QString Reason() const { return m_reason; }

    void BitBtn1Click();
    void BitBtCanelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString m_reason;

    // The window's widgets by their names (tests find them by these object names).
    QComboBox* EComboTSBZ = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtCanel = nullptr;
};
