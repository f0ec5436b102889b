#pragma once
#include "db/StoredProc.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <vector>

class DbSession;

// The rules of the appointment query "门诊预约病人信息查询" (TFrmYY_YYXXCX), without its
// widgets: the list by registration or appointment date with its filters, and the checks
// and writes of cancelling and changing an appointment.

// The filters. An empty value filters nothing; the date range is "YYYYMMDD", inclusive.
struct AppointmentQueryFilter {
    bool byAppointmentDate = false;  // YYRQ00, else DJRQ00
    QString from, to;
    QString kind, stopped, state, followUp, referral, remote,
        vendor;  // YYLB00 TZBZ00 YYZT00 SFCZ00 SFSQZZ SFYD00 WLYYMC
    QString card, name, phone;
    qint64 dept = 0, doctor = 0, desk = 0;
};

// The two dates as "YYYYMMDD", the earlier first.
std::pair<QString, QString> AppointmentDateRange(const QDate& a, const QDate& b);

// One appointment of the list, its columns by name (upper case) as text.
using QueriedAppointment = QHash<QString, QString>;
std::vector<QueriedAppointment> QueryAppointments(DbSession& db, const AppointmentQueryFilter& f);

// The web booking vendors found in the appointments, for the vendor filter.
QStringList AppointmentVendors(DbSession& db);

// Why the appointment may not be cancelled by the employee here; empty when it may.
QString AppointmentCancelRefusal(const QueriedAppointment& a, int employee);
// Why the appointment may not be changed; empty when it may. today "YYYYMMDD".
QString AppointmentChangeRefusal(const QueriedAppointment& a, const QString& today);

// The query window's component SP_SF_YYBRB0_INSERT: the first 16 parameters of
// SP_YY_INSERT_SF_YYBRB0.
TStoredProc NewAppointmentQueryProc();

// Cancels the appointment (state "2", operation "3") and commits. On an error the work is
// rolled back and "预约取消失败.*" is shown with the database's text; false.
bool CancelAppointment(DbSession& db, TStoredProc& sp, const QueriedAppointment& a, int employee, int department);
