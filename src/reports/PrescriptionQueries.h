#pragma once
#include "reports/StatGrid.h"

#include <QDate>
#include <QString>
#include <functional>

class DbSession;

// The prescription and treatment-request query ("处方查询"): the doctor's prescriptions and
// requests of a date range, of one patient (from his card) or of all. Every value bound.
struct CfcxFilter {
    QString patientId;         // empty or "0": every patient
    int doctor = -1;           // only this ordering doctor's orders; -1 every doctor's
    bool byVisitDate = false;  // "就诊": prescriptions by the day they were charged
    bool fromChecked = true, toChecked = true;
    QDate from, to;
};
// The prescriptions of the filter (entered KDRQSJ, then CFLSH0), and its requests (always
// by the day they were ordered; entered KDRQSJ, then YJDJH0): read is handed the statement
// that lists them and runs it on db while the planner settings the list is read with are in
// force; they are given back after it, also when it throws. A list may take more than one
// statement on db.
void ReadCfcxPrescriptions(DbSession& db, const CfcxFilter& f, const std::function<void(const SqlStatement&)>& read);
void ReadCfcxRequests(DbSession& db, const CfcxFilter& f, const std::function<void(const SqlStatement&)>& read);
SqlStatement CfcxPrescriptionLinesStatement(const QString& cflsh0);
SqlStatement CfcxRequestLinesStatement(const QString& yjdjh0);

// "当天配药处方查询": the patient's prescriptions charged today that wait at the pharmacy
// (state "1" or "2", a positive total, not replaced by a later one), with the pharmacy, the
// window and the queue number where to collect them.
SqlStatement DtpycfcxStatement(const QString& patientId, const QDate& today);
