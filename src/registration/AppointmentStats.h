#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

// The rules of the appointment statistics "医生预约情况表" and the doctor's appointment
// patients "预约病人查询", without their widgets.

using AppointmentStatRow = QHash<QString, QString>;

// The counting's criteria: registration dates "YYYYMMDD" (inclusive), department and
// doctor (0 any), and the ticked categories: noCategory for "未选择", names for the rest.
// With nothing ticked (no noCategory, no names) there is no category condition.
struct AppointmentStatFilter {
    QString from, to;
    qint64 dept = 0, doctor = 0;
    bool noCategory = false;
    QStringList categories;
};

// The doctor-appointment categories ("医生预约" of the general dictionary), by display order.
QStringList AppointmentCategoryNames(DbSession& db);
// Per department and doctor one row per category ("未选择" without a known one), a row
// "医生小计" per doctor, "科室小计" per department and "总合计": GHKSMC, GHYXM0, YYLBMC, SL0000.
std::vector<AppointmentStatRow> AppointmentSummary(DbSession& db, const AppointmentStatFilter& f);
// The registrations of a known category one by one: BRBLH0, XM0000, GHYXM0, YYKBRQ, BRLXDH,
// BRJTDZ, GHKSMC, YYLBMC.
std::vector<AppointmentStatRow> AppointmentDetail(DbSession& db, const AppointmentStatFilter& f);
// The first and the last day of the month before today's.
std::pair<QDate, QDate> PreviousMonth(const QDate& today);

// The doctor's registrations whose appointment time period starts between the two stamps:
// the dates are taken in order, the times stay with their boxes. GHSJD0, BRXM00, BRDH00,
// BRJTDZ, JZRQ00; cancelled ones never.
std::vector<AppointmentStatRow> AppointmentPatients(DbSession& db, int doctor, const QDate& d1, const QTime& t1,
                                                    const QDate& d2, const QTime& t2);
