#pragma once
#include "core/Money.h"

#include <QDialog>
#include <QString>

struct RegistrationSessions;
class DbSession;
class TStoredProc;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "免费挂号" (the main window's "新增免费号"): the doctor types the patient's card number and
// registers him 1 to 20 times at once in a category that costs nothing, for himself and
// the login department. Only the categories YS_MZYSMFGHLB lists are offered; BM_ZGLBKS may
// keep a category to some departments; a category with a fee above 0 belongs to the
// charging desk. The registrations of one click are one unit of work (FreeRegistration).
// A window of its own at each use, not a child of the main window.
class TfrmYS_GH_MFH : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYS_GH_MFH(const RegistrationSessions& sessions, QWidget* parent = nullptr);

    void FormShow();
    void EdtKHEnter();
    void ECmbGhlbChange();
    void BtnConfirmClick();
    void ClearPatient();

    double PatientId() const { return m_patient; }
    Money Fee() const { return m_fee; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    TStoredProc& m_registration;  // SP_SF_BRGHXX
    bool computeFee(bool withBoxes);
    void showFee();

    double m_patient = 0;
    Money m_fee, m_cash;
    bool m_shown = false;

    QLineEdit* EdtKH = nullptr;
    QLineEdit* Edtxm = nullptr;
    QLineEdit* Edtxb = nullptr;
    QLineEdit* UMEdtCsrq = nullptr;
    QLineEdit* EdtFb = nullptr;
    QCheckBox* ChkHz = nullptr;
    QCheckBox* ChkBoxLnyd = nullptr;
    QCheckBox* ChkBSFXJGH = nullptr;
    QComboBox* ECmbGhlb = nullptr;
    QSpinBox* edtNumber = nullptr;
    QComboBox* ECmbYxjb = nullptr;
    QLabel* Panel1 = nullptr;
    QPushButton* BtnConfirm = nullptr;
    QPushButton* BtnExit = nullptr;
};
