#pragma once
#include "registration/AppointmentBooking.h"

#include <QDialog>

class DbSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "预约挂号登记": the doctor books a later appointment for the patient at one of his own
// coming schedules. The slot grid has a column per day and a row per period with the
// places left; the last period of a schedule takes extra bookings unless the schedule
// bars them ("禁止预约加号").
class TFrmYs_Hzbrgh_gd : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYs_Hzbrgh_gd(DbSession& db, QWidget* parent = nullptr);

    // Creates the window for the patient, loads it and shows it modally; a doctor with
    // nothing to book is told so ("没有可预约号源！") and no window shows. Returns the
    // window's result (Accepted after a booking).
    static int Open(DbSession& db, QWidget* parent, const QString& patientId);

    void SetPatientId(const QString& patientId) { m_patient = DbId::fromText(patientId); }
    void ClearBRXX();
    // Fills the patient and the slot grid; false when the doctor has no period to book
    // (the message is shown). Nothing is loaded without a patient.
    bool LoadSlotGrid();

    void btnConfirmClick();
    void btnJZYYJHClick();
    void tsgrdHzxhClick();
    const SlotChoice& Choice() const { return m_choice; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    void PaintCell(int row, int col);
    void AddCopyPasteMenu(QLineEdit* edit);

    DbId m_patient;
    SlotGrid m_grid;
    SlotChoice m_choice;
    TStoredProc m_insert;

    QLabel* LabYYKS = nullptr;
    QLabel* LabYYRQ = nullptr;
    QLabel* LabYYSD = nullptr;
    QLabel* LabYYZS = nullptr;
    QLabel* XMedit = nullptr;
    QLineEdit* DHEdit = nullptr;
    QLineEdit* SFZHEdit = nullptr;
    QLineEdit* khedit = nullptr;
    QPushButton* btnJZYYJH = nullptr;
    QTableWidget* tsgrdHzxh = nullptr;
    QPushButton* btnConfirm = nullptr;
    QPushButton* BtnCancel = nullptr;
};
