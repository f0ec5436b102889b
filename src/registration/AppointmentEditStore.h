#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

class DbSession;
class TStoredProc;

// What the appointment change window ("预约修改", TFrmYYXG) reads and writes: its
// appointments with their names, the slot numbers on offer, the schedule check, the card
// patient and his balance, the phone correction and the save through
// SP_YY_INSERT_SF_YYBRB0. Rows are keyed by upper-case column names, values as text,
// trimmed. Reads throw DbError.

using AppointmentEditRow = QHash<QString, QString>;

// The appointment of an id, with its category, department, doctor and booker names.
std::optional<AppointmentEditRow> ReadEditAppointment(DbSession& db, qint64 id);
// The appointments still waiting (states "1", "0") from a day on of a name and phone.
std::vector<AppointmentEditRow> PendingAppointmentsOf(DbSession& db, const QString& fromDay, const QString& name,
                                                      const QString& phone);
// The appointments only booked (state "0") from a day on of a name and phone.
std::vector<AppointmentEditRow> BookedAppointmentsOf(DbSession& db, const QString& fromDay, const QString& name,
                                                     const QString& phone);

// The slots of the doctor (of the department when one is chosen) whose schedule covers
// the day and time: the appointment's own slot kept when it still fits, the free ones, and
// the ones taken in the schedule.
struct AppointmentSlotQuery {
    QString day, time;
    qint64 dept = 0;
    qint64 doctor = 0;
    qint64 schedule = 0;
    QString keptSlot;  // the appointment's slot; empty: none to keep
};
struct AppointmentSlots {
    QString kept;
    QStringList free;
    QStringList taken;
};
AppointmentSlots ReadAppointmentSlots(DbSession& db, const AppointmentSlotQuery& q);

// A new appointment's id (SQ_SF_YYBRB0_YYID00).
qint64 NextAppointmentId(DbSession& db);
// Whether the schedule is the department's and doctor's for the day and time with a slot
// free or the patient's; otherwise the schedule's hours ("GHQSSJ", "GHJSSJ") when it exists.
struct ScheduleFit {
    bool fits = false;
    bool scheduleFound = false;
    QString start, end;
};
ScheduleFit CheckAppointmentSchedule(DbSession& db, qint64 schedule, qint64 dept, qint64 doctor, const QString& day,
                                     const QString& time, const QString& name);

// What the save hands the routine.
struct AppointmentSave {
    qint64 id = 0, patient = 0, schedule = 0;
    QString slot, name, phone, cardFace, cardNo, kind, day, time, state, remark, operation, idNumber;
    int booker = 0, bookerDept = 0;
    bool firstVisit = false, review = false, referral = false;
};
// Runs the routine in one unit of work, committed; a database error is rolled back and thrown.
void SaveAppointment(DbSession& db, TStoredProc& proc, const AppointmentSave& s);

// The card patient as the window shows him (vw_ys_brxxb0); none without a row.
std::optional<AppointmentEditRow> ReadAppointmentCardPatient(DbSession& db, const QString& patientId);
// The valid cards of a name whose face number is the one typed or none, with the patient's
// own account's freeze flag; with a card number other than "0" only that card.
std::vector<AppointmentEditRow> FindAppointmentCardHolders(DbSession& db, const QString& face, const QString& name,
                                                           const QString& cardNo);
// The same by face number and name only, with the balance, from the patient view.
std::vector<AppointmentEditRow> FindAppointmentCardsByFace(DbSession& db, const QString& face, const QString& name);
// The patient's phone, committed in a unit of its own.
void UpdatePatientPhone(DbSession& db, qint64 patient, const QString& phone);
// Whether the patient's available balance covers the appointment fee item.
bool AppointmentBalanceCovers(DbSession& db, qint64 patient, qint64 feeItem);
