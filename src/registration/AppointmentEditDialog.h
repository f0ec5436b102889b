#pragma once
#include "db/StoredProc.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>
#include <vector>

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
// number, remark, ID number and visit flags), or books a new one for a patient whose card
// is read here after his identity, account and balance are checked. The appointment query
// opens it in change mode with the appointment's name, card face number, phone and id set;
// FormShow loads the appointment. The window writes through SP_YY_INSERT_SF_YYBRB0
// (operation "1" new, "2" change) and closes itself (Accepted) after a save.
class TFrmYYXG : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYYXG(DbSession& db, QWidget* parent = nullptr);

    // How the window reads a card: true with the card number, the patient and the card's
    // face number. The program reads it with ReadICCard("1", …).
    using CardReader = std::function<bool(QString& cardNo, QString& patientId, QString& faceNo)>;
    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }
    using Row = QHash<QString, QString>;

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
    // The patient's name, card number and phone in their boxes, as the query window
    // opens the dialog on a listed appointment.
    void ShowPatient(const QString& name, const QString& cardNo, const QString& phone);
    void SetEditMode(int state);
    void LoadAppointment(qint64 id);
    void ClearForm();
    void SaveSpBtnClick();
    void CancleSpBtnClick();
    void RICKSpBtnClick();
    // Starts a new appointment for the patient in the boxes (Mode 1).
    void DJSpbtnClick();
    // "修改(&U)": the patient's appointments still only booked from tomorrow on.
    void BGSpbtnClick();
    // The information check of a new appointment: identity, account and balance.
    void XXHDBtnClick();
    bool HasEnoughBalance(qint64 patientId);
    // Enter in the card face box: the card checked against the name and phone.
    void KHEditEnter();
    // An appointment chosen in the picker taken into the window.
    void TakeAppointment(const Row& row);
    // The slot numbers on offer for the doctor, day and time chosen.
    void RefillSlots();
    // The date box left: a day too far ahead or in the past is replaced.
    void DateLeft();
    // A doctor's schedule taken from the doctor lookup (its row's values).
    void DoctorChosen(const QStringList& row);
    void DepartmentChosen(const QStringList& row);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildPatientFields();
    void buildAppointmentFields();
    void layOut();
    QString day() const;
    QString time() const;
    void setLookupFilters();
    void refuseIdentity(const QString& text);
    void askPhoneUpdate(const QString& registered, qint64 patient, bool& stop);

    DbSession& m_db;
    TStoredProc m_proc;
    CardReader m_readCard;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QLineEdit* XMedit = nullptr;
        QLineEdit* KHEdit = nullptr;
        QLineEdit* DHEdit = nullptr;
        QLineEdit* SFZHEdit = nullptr;
        QLineEdit* XBEdit = nullptr;
        QDateEdit* CSDate = nullptr;
        QLineEdit* NLEdit = nullptr;
        QLineEdit* DZEdit = nullptr;
        QLineEdit* JEEdit = nullptr;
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
        QCheckBox* ChckBSFCKBR = nullptr;
        QPushButton* RICKSpBtn = nullptr;
        QPushButton* BGSpbtn = nullptr;
        QPushButton* SaveSpBtn = nullptr;
        QPushButton* CancleSpBtn = nullptr;
        QPushButton* ExitSpBtn = nullptr;
    } ui;
};
