#pragma once
#include "core_ui/BaseWindows.h"

#include <QString>

struct RegistrationSessions;
class DbSession;
class TStoredProc;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "退费医生确认" (the main window's "病人退费确认"): for the patient of a card, the requests
// of the login department that wait for the doctor's confirmation of a refund; "确认(&R)"
// stamps the selected ones (or the current one) with the doctor and the day
// (RefundConfirmation), committed at once, and the list is read again.
class TFrmYS_TFQR : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TFrmYS_TFQR(const RegistrationSessions& sessions, QWidget* parent = nullptr);

    void ClearPatient();
    void ClearAll();
    void LoadList();
    void TBtnReadICKClick();
    void TlBtnRefreshClick();
    void TlBtnOKClick();
    // The patient whose card was read: loaded through SP_YJ_GETBRXX; byCardButton chooses
    // the insurance name (PYBMC00) for the fee class, else PFBMC00.
    void PatientRead(const QString& patientId, bool byCardButton);

    double PatientId() const { return m_patient; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    TStoredProc& m_patientInfo;  // SProcGetBrxx
    void loadLines();

    double m_patient = -1;

    QPushButton* TBtnReadICK = nullptr;
    QPushButton* TlBtnRefresh = nullptr;
    QPushButton* TlBtnOK = nullptr;
    QPushButton* TBtnExit = nullptr;
    QLineEdit* Edtxm = nullptr;
    QLineEdit* EdtKb = nullptr;
    QLineEdit* UMEdtCsrq = nullptr;
    QLineEdit* Edtxb = nullptr;
    QLineEdit* EdtFb = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QDateEdit* DTPEnd = nullptr;
    QLineEdit* EdtKH = nullptr;
    QTableWidget* DBGridEhYw = nullptr;
    QTableWidget* DBGridEhYwmx = nullptr;
};
