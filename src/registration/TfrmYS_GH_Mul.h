#pragma once
#include "core/Money.h"

#include <QDialog>
#include <QString>
#include <functional>

struct RegistrationSessions;
class DbSession;
class TStoredProc;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "挂号" of the main window's "新增挂号(&N)": the doctor reads the patient's card and
// registers him 1 to 20 times at once in the login department, with himself as the seeing
// doctor, each through SP_SF_BRGHXX. All or none: the registrations of one click are one
// unit of work; the first refusal or error rolls back the earlier ones of the click and
// shows "保存出错" with the routine's messages after the rollback.
class TfrmYS_GH_Mul : public QDialog {
    Q_OBJECT
public:
    // Reads a patient card: true with the patient id (the program reads it with
    // ReadICCard("1", …); tests hand their own).
    using CardReader = std::function<bool(QString& patientId)>;

    explicit TfrmYS_GH_Mul(const RegistrationSessions& sessions, QWidget* parent = nullptr);
    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }

    void FormShow();
    void BitBtn1Click();
    void ECmbGhlbChange();
    void BtnConfirmClick();
    void BtnHelpClick();
    void BtnExitClick() { reject(); }
    void ClearPatient();

    double PatientId() const { return m_patient; }
    Money FeeTotal() const { return m_total; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool fillCategories(double patient);
    void showFee();

    DbSession& m_db;
    TStoredProc& m_registration;  // SP_SF_BRGHXX
    CardReader m_readCard;
    double m_patient = 0;
    Money m_total, m_cash;
    bool m_feeOk = false;
    bool m_shown = false;

    QLineEdit* Edtxm = nullptr;
    QLineEdit* Edtxb = nullptr;
    QLineEdit* UMEdtCsrq = nullptr;
    QLineEdit* EdtFb = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QComboBox* ECmbGhlb = nullptr;
    QSpinBox* edtNumber = nullptr;
    QCheckBox* ChkHz = nullptr;
    QCheckBox* ChkBoxLnyd = nullptr;
    QComboBox* ECmbYxjb = nullptr;
    QLabel* Panel1 = nullptr;
    QPushButton* BtnConfirm = nullptr;
    QPushButton* BtnHelp = nullptr;
    QPushButton* BtnExit = nullptr;
};

// "有效挂号": the patient's valid registrations, read only. Open answers the number of rows.
class TfrmYJ_ShowYxgh : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYJ_ShowYxgh(DbSession& db, QWidget* parent = nullptr);
    int Open(double patient);

private:
    DbSession& m_db;

    QTableWidget* DBGrid1 = nullptr;
};
