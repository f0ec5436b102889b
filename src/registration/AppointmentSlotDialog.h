#pragma once
#include "registration/AppointmentDesk.h"

#include <QDialog>

class DbSession;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class TInputEditBDE;

// "挂号": books one appointment into a numbered slot of one schedule row. The desk fills
// the patient (card mode "1") and the schedule of the appointment it hands over; without a
// card (mode "0") the user picks the patient by name here. FormShow prepares the dialog
// before it runs modally: false when the schedule has no free slot (the warning is shown
// and the dialog is not to run). The dialog ends Accepted after a booking.
class TfrmYs_yybrgh : public QDialog {
    Q_OBJECT
public:
    TfrmYs_yybrgh(DbSession& db, DeskAppointment& appointment, QWidget* parent = nullptr);

    void SetScheduleId(const QString& id) { m_scheduleId = id; }
    void SetCardMode(const QString& mode) { m_cardMode = mode; }
    bool FormShow();
    bool AppointmentBooked() const { return m_booked; }

    void BtnConfirmClick();
    void ClearPatient();
    void ShowVisitHistory();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fillSlots();
    int currentSlotNumber() const;
    const SlotRow* currentSlot() const;
    void setCurrentSlotTime();
    void moveToSlot(int number);
    void fillPatientTexts();
    void typedNumber();
    void openNameLookup();
    void nameChosen();
    void SaveAppointment();

    DbSession& m_db;
    DeskAppointment& m_a;
    QString m_scheduleId;
    QString m_cardMode = QStringLiteral("1");
    SlotTiming m_timing;
    std::vector<SlotRow> m_slots;
    bool m_booked = false;
    TStoredProc m_insert;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QPlainTextEdit* mmo1 = nullptr;
        QLabel* lblBRXM = nullptr;
        QLineEdit* BRXMEdit = nullptr;
        TInputEditBDE* edtBRXX = nullptr;
        QLineEdit* SFZHEdit = nullptr;
        QLineEdit* DHEdit = nullptr;
        QLineEdit* bzedit = nullptr;
        QTimeEdit* JSSJDTP = nullptr;
        QCheckBox* ChBSFCZ = nullptr;
        QCheckBox* ChBSFSH = nullptr;
        QCheckBox* chkChBSFSQZZ = nullptr;
        QPushButton* BtnConfirm = nullptr;
        QPushButton* BtnCancel = nullptr;
        QTableWidget* DBGridEh1 = nullptr;
        QLineEdit* edt1 = nullptr;
    } ui;
};
