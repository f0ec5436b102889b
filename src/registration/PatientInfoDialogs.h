#pragma once
#include "db/SqlRoutines.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include "common/PatientDialogs.h"
#include "registration/PatientMasterRows.h"

class DbSession;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The small windows that correct the patient's master row BM_BRXXB0 from the encounter
// window: "病人年龄修改" (birth date, age and sex) and "病人身份证信息" (an identity number
// handed back to its opener). Every value the doctor types reaches the database bound.

// TfrmYs_BRNLXG "病人年龄修改(name)": the birth date picker, the age in years and months
// worked out from it (and the birth date from an age typed), the sex. 确定 writes birth
// date and sex and commits; the opener then reads the patient's age and sex again.
class TfrmYs_BRNLXG : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYs_BRNLXG(DbSession& db, QWidget* parent = nullptr);

    // The patient the window reads and writes (before it shows).
    Q_INVOKABLE void SetPatientId(const QString& patientId);
    void FormShow();
    void BtnConfirmClick();
    // The day the ages are counted to; the workstation's date unless set.
    QDate Today() const { return m_today.isValid() ? m_today : ServerNow().date(); }
    void SetToday(const QDate& day) { m_today = day; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    void birthChanged();
    void ageTyped();

    QString m_patientId;
    QDate m_today;
    bool m_reacting = false;

    QDateEdit* edBRCSRQ = nullptr;
    QLineEdit* edBRLL00_2 = nullptr;  // years "岁"
    QLineEdit* edBRYY00_2 = nullptr;  // months "月"
    QComboBox* cbbBRXB00 = nullptr;   // "男", "女"
    QPushButton* BtnConfirm = nullptr;
    QPushButton* BtnExit = nullptr;
};

// TfrmYS_BRTZDJ "病人体重登记": the patient's name and weight; 确定 writes the weight and
// commits. A weight that is not a number is refused ("保存失败！") and nothing is written.
class TfrmYS_BRTZDJ : public QDialog, public IPatientDialog {
    Q_OBJECT
public:
    explicit TfrmYS_BRTZDJ(DbSession& db, QWidget* parent = nullptr);

    // The patient (InfoDialogBrid); without one the window shows and saves nothing.
    void SetPatientId(const QString& patientId) override;
    void FormShow();
    void BtnConfirmClick();
    // The weight written (after OK).
    QString Weight() const { return m_weight; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    QString m_patientId;
    QString m_weight;

    QLineEdit* edBRXM00 = nullptr;
    QLineEdit* edBRTZ00 = nullptr;  // "kg"
    QPushButton* BtnConfirm = nullptr;
    QPushButton* BtnCancel = nullptr;
};
