#pragma once
#include "db/DbId.h"
#include "prescription/PrescriptionDialogs.h"

#include <QDate>
#include <QDialog>

class DbSession;
class QComboBox;
class QLineEdit;
class QPushButton;

// "病人身份证信息": the patient's ID number for a prescription with an abortion-control
// drug. The name is shown and cannot be changed; 确定 takes the number without its blanks
// when it is a well-formed number — length, digits, a birth date that exists, the check
// character ("请输入正确的身份证号!" otherwise, and the window stays); 退出 leaves without one. The caller stores the
// number.
class TFrmYS_BRSFZSR : public QDialog {
    Q_OBJECT
public:
    TFrmYS_BRSFZSR(const QString& patientName, const QString& idNumber, QWidget* parent = nullptr);

    // "1" confirmed, "0" left without a number.
    QString FResult = QStringLiteral("0");
    QString FIdNumber;

    void BtnOKClick();
    void BtnExitClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The window's widgets by their names (tests find them by these object names).
    QLineEdit* EditBRXM = nullptr;
    QLineEdit* EditBRZJBH = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnExit = nullptr;
};

// "病人基本信息填写": the patient's ID number and the person who fetches the drugs, before a
// narcotic prescription that needs them is saved. It shows the patient's row; 确定 checks
// what WsParams.YS_DMCFSFYZXS requires ("4" everything, "1" both ID numbers, "2" one of
// them) and that an ID number typed is a well-formed one, and hands the values back (ID
// numbers without blanks); the save writes them, bound, with the prescription.
class TfrmYS_DMBRXX : public QDialog {
    Q_OBJECT
public:
    TfrmYS_DMBRXX(DbSession& db, DbId patient, QWidget* parent = nullptr);

    PatientIdentity Identity() const;

    void BtnConfirmClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The window's widgets by their names (tests find them by these object names).
    QLineEdit* edBRXM00 = nullptr;
    QLineEdit* edBRZJBH = nullptr;
    QLineEdit* edBRLXXM = nullptr;
    QComboBox* ECmbBRXB = nullptr;
    QLineEdit* edBRLXDH = nullptr;
    QLineEdit* EditLXRZJH = nullptr;
    QLineEdit* edBRLXDZ = nullptr;
    QPushButton* BtnConfirm = nullptr;
    QPushButton* BtnCancel = nullptr;
};

// The refusal of the identity window's 确定 for what is typed, by the strictness rule
// (YS_DMCFSFYZXS trimmed), then any ID number typed that is not a well-formed one on the
// day given (IsValidIdNumber: "请输入正确的身份证号!"), with the objectName of the
// control to focus; empty text when the values may be taken.
struct IdentityRefusal {
    QString text;
    QString control;
};
IdentityRefusal NarcoticIdentityRefusal(const PatientIdentity& identity, const QString& rule, const QDate& today);
