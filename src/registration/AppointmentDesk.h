#pragma once
#include "db/StoredProc.h"

#include <QString>
#include <QTime>
#include <optional>
#include <vector>

class DbSession;

// The rules of the appointment desk "预约挂号管理" (TFrmYYGH) and its numbered-slot
// booking dialog "挂号" (TfrmYs_yybrgh), without their widgets.

// The appointment being booked, handed from the desk to the booking dialog. All text. The
// desk fills the patient (from the card) and the schedule; the dialog the rest.
struct DeskAppointment {
    QString BRID00, ICKH00, KMH000, BRXM00, SFZH00, BRXB00, BRNL00, BRDH00, FBMC00;
    QString GHHBID, YYRQ00, GHQSSJ, GHJSSJ;
    QString YYH000, YYID00, YYJSSJ, BZ0000, YYLB00, YYZT00, CZBZ00;
    // The visit flags: "1" ticked. ClearAppointmentInfo keeps them.
    QString SFCZ00, SFSH00, SFSQZZ;
};
// Empties every field but the three visit flags.
void ClearAppointmentInfo(DeskAppointment& a);
// Empties the patient's fields only.
void ClearAppointmentPatient(DeskAppointment& a);

// ---- the desk ------------------------------------------------------------------------------

// The desk's date range, "YYYYMMDD": from today when WsParams.YY_SFYXDTYY is not "N",
// else from tomorrow; to today plus WsParams.YY_YYTQTS days.
struct DeskDateRange {
    QString from, to;
};
DeskDateRange AppointmentDateRange(DbSession& db);

// One schedule row of VW_YY_PBYSXX as the desk lists it.
struct DeskSchedule {
    QString GHHBID, GHMZSJ, XQ0000, GHQSSJ, GHJSSJ, GHKSBH, GHKSMC, CKXXDZ, GHYSBH, YSXM00, GHLBBH, GHLBMC;
    QString GHXHS0, KYZXXH, YYHY00, HZQSXH, WLYYS0, WLYYMX, DHYYMX, DHYY02, TZBZ00;
    bool stopped() const { return TZBZ00 == QLatin1String("1"); }
    // The web booking page may book it: DHYY02 above "0" as text.
    bool webBookable() const { return DHYY02 > QLatin1String("0"); }
};
// The doctor's schedules of the department between the dates (both included), of the
// category when one is given (0: any), only those with phone numbers when
// WsParams.YS_ZJYYZNDHYY is "Y"; by day, department and doctor.
std::vector<DeskSchedule> LoadDeskSchedules(DbSession& db, const QString& from, const QString& to, int doctor,
                                            int department, qint64 category);

// The card's patient read into the appointment: false (the appointment's patient emptied)
// when vw_ys_brxxb0 has no such patient. ssid receives the social-security number for
// the web page: the first 10 characters of YBKH00, or of the card number when that is
// empty or "0".
bool ReadAppointmentPatient(DbSession& db, const QString& patientId, const QString& cardNo, const QString& faceNo,
                            DeskAppointment& a, QString* ssid = nullptr);
// The patient (by name) holds an appointment registered or confirmed, dated today or later.
bool HasPendingAppointment(DbSession& db, const QString& name);

// The doctor's introduction the desk shows beside his schedule (vw_yy_ysjj): sex, age and
// expertise, trimmed but the expertise; none without a row.
struct DoctorIntroduction {
    QString sex, age, expertise;
};
std::optional<DoctorIntroduction> ReadDoctorIntroduction(DbSession& db, qint64 doctor);

// The address of the web booking page for the patient and schedule row; the address must
// already end in its query part. Every added value is percent-encoded.
QString WebBookingAddress(const QString& base, const QString& hospitalId, const DeskSchedule& row,
                          const DeskAppointment& a, const QString& ssid);

// ---- the booking dialog --------------------------------------------------------------------

// The schedule's timing as SF_YSGHHB holds it; no row gives 0, 0 and "00:00:00".
struct SlotTiming {
    int minutesPerPatient = 0;
    int firstNumber = 0;
    QString start = QStringLiteral("00:00:00");
};
SlotTiming LoadSlotTiming(DbSession& db, const QString& ghhbid);

// Whether number is one of the schedule's offered slots (every kind but "6").
bool IsOfferedSlot(DbSession& db, const QString& ghhbid, int number);
// The patient chosen by name in the booking dialog read into the appointment's patient
// fields; false without such a patient (nothing changed).
bool ReadChosenPatient(DbSession& db, const QString& patientId, DeskAppointment& a);

// The time of slot number: the start plus (number - first number) x the average minutes.
QTime SlotTime(const SlotTiming& t, int number);

// The lowest free number over every kind but "6" (phone numbers only when
// WsParams.YS_ZJYYZNDHYY is "Y"); 0 when there is none.
int LowestFreeSlot(DbSession& db, const QString& ghhbid);

// One slot of the list.
struct SlotRow {
    QString BRID00, BRXM00, YYBZ00, HZQSSJ;  // HZQSSJ with ":00" added
    int HZXH00 = 0;
    bool taken() const { return !BRID00.isEmpty(); }
};
// The slots offered: every kind but "6", phone numbers only as above, and only the kinds
// listed in WsParams.YS_GHYYYHYFW when that is not "N"; by number.
std::vector<SlotRow> LoadSlots(DbSession& db, const QString& ghhbid);

// " 该病人今天之前总共预约…次,其中爽约…次,准时就诊…次": the patient's appointments before
// today, cancelled ones left out; state "0" counts as missed, every other as kept.
QString VisitHistoryText(DbSession& db, const QString& patientId);

// The chosen time must lie within the schedule when its end is later than its start:
// empty when it does, else the warning to show.
QString ScheduleTimeRefusal(const QString& start, const QString& end, const QString& time);

// Writes a changed ID number or phone back to the patient's master record and commits.
void WriteBackPatientIdNumber(DbSession& db, const QString& patientId, const QString& idNumber);
void WriteBackPatientPhone(DbSession& db, const QString& patientId, const QString& phone);

// The component SP_SF_YYBRB0_INSERT of the booking dialog (SP_YY_INSERT_SF_YYBRB0 with the
// visit flags).
TStoredProc NewSP_SF_YYBRB0_INSERT();

// Books the appointment through sp with the appointment's values, the operator employee
// and department, and commits. On a refusal or error the work is rolled back and
// "登记失败.*" is shown with the database's text; false.
bool SaveSlotAppointment(DbSession& db, TStoredProc& sp, const DeskAppointment& a, int employee, int department);

// The receipt is printed after a booking: "YS_BRJZSYYDJSFBDY" not "Y", a receipt template
// set in WsParams.YS_YYHZDDYID and an appointment id.
bool AppointmentReceiptWanted(const QString& yyid);
// The statement of the receipt and the print count raised (committed) after printing.
QString AppointmentReceiptSql();
void CountAppointmentReceipt(DbSession& db, const QString& yyid);
