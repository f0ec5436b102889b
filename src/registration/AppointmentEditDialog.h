#pragma once
#include "core/StoredProc.h"

#include <QDialog>
#include <QStringList>

class DbSession;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class TInputEditBDE;

// "预约修改": changes an appointment still only booked (department, doctor, date, time, slot
// number, remark, ID number and visit flags). The appointment query opens it in change
// mode with the appointment's name, card face number, phone and id set; FormShow loads
// the appointment. The window writes through SP_YY_INSERT_SF_YYBRB0 (operation "2") and
// closes itself (Accepted) after a save.
class TFrmYYXG : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYYXG(DbSession& db, QWidget* parent = nullptr);

    int Mode = 2;
    qint64 PatientId = 0;
    qint64 AppointmentId = 0;
    qint64 ScheduleId = 0;
    qint64 DeptNo = 0;
    qint64 DoctorNo = 0;
    qint64 CategoryId = 0;
    QString CategoryName;
    QString AppointmentState;
    QString SlotNo;
    QString EditCardNo = QStringLiteral("0");

    void FormShow();
    void SetEditMode(int state);
    void LoadAppointment(qint64 id);
    void ClearForm();
    void SaveSpBtnClick();
    void CancleSpBtnClick();
    // The slot numbers on offer for the doctor, day and time chosen.
    void RefillSlots();
    // The date box left: a day too far ahead or in the past is replaced.
    void DateLeft();
    // A doctor's schedule taken from the doctor lookup (its row's values).
    void DoctorChosen(const QStringList& row);
    void DepartmentChosen(const QStringList& row);

    QLineEdit* XMedit = nullptr;
    QLineEdit* KHEdit = nullptr;
    QLineEdit* DHEdit = nullptr;
    QLineEdit* SFZHEdit = nullptr;
    TInputEditBDE* YYKSEdit = nullptr;
    TInputEditBDE* YYYSEdit = nullptr;
    QComboBox* YYLBCBox = nullptr;
    QLineEdit* GHLBEDIT = nullptr;
    QDateEdit* YYDateEdit = nullptr;
    QTimeEdit* JSSJDTP = nullptr;
    QComboBox* YYHCbox = nullptr;
    QLineEdit* bzedit = nullptr;
    QPlainTextEdit* bsSknMYYHY = nullptr;
    QCheckBox* ChBSFCZ = nullptr;
    QCheckBox* ChBSFSH = nullptr;
    QCheckBox* chkChBSFSQZZ = nullptr;
    QPushButton* SaveSpBtn = nullptr;
    QPushButton* CancleSpBtn = nullptr;
    QPushButton* ExitSpBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString day() const;
    QString time() const;
    void setLookupFilters();

    DbSession& m_db;
    TStoredProc m_proc;
};
