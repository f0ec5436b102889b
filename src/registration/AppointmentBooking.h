#pragma once
#include "db/DbId.h"
#include "db/StoredProc.h"

#include <QString>
#include <optional>
#include <vector>

class DbSession;

// The rules of the doctor's appointment booking (TFrmYs_Hzbrgh_gd): the patient, the slot
// grid of the doctor's bookable periods, the choice of a cell, the checks and the booking
// through SP_YY_INSERT_SF_YYBRB0.

struct BookingPatient {
    QString BRXM00, BRDH00, BRZJBH, ICKH00;
};
std::optional<BookingPatient> LoadBookingPatient(DbSession& db, DbId patient);

// One bookable period (vw_ys_yymxxx) with the names of its department and room.
struct BookablePeriod {
    QString ghmzsj, ghhbid, ghksbh, yyksmc, hzsj00, ghxhs0, SYSL00, ZSL000, xq0000, hzckmc, sfjzjh;
    int hzdxh0 = 0;
    int hzdnum = 0;
    bool last() const { return hzdxh0 == hzdnum; }
};
// The doctor's periods by day, start of the schedule and period.
std::vector<BookablePeriod> LoadBookablePeriods(DbSession& db, int doctor);

// The slot grid: a column per day in date order, row 0 the day's header ("YYYY-MM-DD",
// "限" and the sum of the limits of the day's schedules), then the day's periods, one empty
// row between two schedules of the day.
struct SlotCell {
    enum Kind { Empty, DayHeader, Period } kind = Empty;
    QString text;    // as shown: the header, or the period "HH:MM-HH:MM," and the places left
    QString date;    // the day "YYYY-MM-DD" (header and periods)
    QString period;  // "HH:MM-HH:MM"
    QString places;  // places left
    QString ghhbid;  // the schedule row
    QString dept, room;
    bool last = false;    // the last period of its schedule: an extra booking is possible
    bool full = false;    // no place left
    bool barred = false;  // last period of a schedule that bars extra bookings
};
struct SlotGrid {
    std::vector<QString> headings;            // per column: the weekday
    std::vector<std::vector<SlotCell>> rows;  // [row][column]
    int rowCount() const { return static_cast<int>(rows.size()); }
    int columnCount() const { return static_cast<int>(headings.size()); }
    const SlotCell& at(int row, int col) const { return rows[static_cast<size_t>(row)][static_cast<size_t>(col)]; }
    bool empty() const { return headings.empty(); }
};
SlotGrid BuildSlotGrid(const std::vector<BookablePeriod>& periods);

// What choosing a cell leaves: nothing for a header or an empty cell; a refusal for a
// period without places that is not the last of its schedule; else the choice.
struct SlotChoice {
    bool chosen = false;
    QString refusal;  // the text to show when the period is full
    QString date, period, dept, room, ghhbid, heading;
    bool extra = false;  // the last period of its schedule (PSFZJ00 "Y")
};
SlotChoice ChooseSlot(const SlotGrid& grid, int row, int col);

// The input checks of the confirm, in order: the ID number when "YY_ZJBHSFBT" is "Y",
// the phone, a chosen period. Empty when all pass, else the text to show.
enum class BookingInputFault { None, IdNumber, Phone, Period };
BookingInputFault CheckBookingInput(const QString& idNumber, const QString& phone, const QString& period);
QString BookingInputFaultText(BookingInputFault fault);

// The missed-appointment check: when "YY_SYCSTSCL" is not "0", the patient's earlier
// appointments never attended (registered or confirmed, before today); at or above the
// parameter's number the doctor is asked "该病人爽约次数超过…次，是否继续预约？". False when
// the doctor declines.
bool CheckNoShows(DbSession& db, DbId patient);

// The component of the window.
TStoredProc NewSP_YY_INSERT_SF_YYBRB0();

struct BookingRequest {
    DbId patient;
    QString name, phone, cardNo, idNumber;
    SlotChoice slot;
    int doctor = 0;      // PYYYGBH
    int department = 0;  // PCZYBM0
};
// Books through sp with a new id and PCOMMIT "Y". On a refusal or error the work is rolled
// back and the detail box "登记失败！" with the reason is shown (caption "错误"); false.
bool BookAppointment(DbSession& db, TStoredProc& sp, const BookingRequest& request);
// The reason shown after "登记失败！" for an error text.
QString BookingFailureReason(const QString& errorText);

// The schedule row's day and span as the bar question shows it ("2024-03-06(08:00-11:30)").
QString ScheduleSpanText(DbSession& db, const QString& ghhbid);
// Bars the extra bookings of the schedule row (SFJZJH "1") and commits.
void BarExtraBookings(DbSession& db, const QString& ghhbid);
