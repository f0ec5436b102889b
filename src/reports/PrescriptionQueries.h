#pragma once
#include "reports/StatGrid.h"

#include <QDate>
#include <QString>

// The prescription and treatment-request query ("处方查询"): the doctor's prescriptions and
// requests of a date range, of one patient (from his card) or of all. Every value bound.
struct TCfcxFilter {
    QString patientId;       // empty or "0": every patient
    int doctor = -1;         // only this ordering doctor's orders; -1 every doctor's
    bool byVisitDate = false;  // "就诊": prescriptions by the day they were charged
    bool fromChecked = true, toChecked = true;
    QDate from, to;
};
SqlStatement CfcxPrescriptionStatement(const TCfcxFilter& f);
// Requests always by the day they were ordered.
SqlStatement CfcxRequestStatement(const TCfcxFilter& f);
SqlStatement CfcxPrescriptionLinesStatement(const QString& cflsh0);
SqlStatement CfcxRequestLinesStatement(const QString& yjdjh0);

// "当天配药处方查询": the patient's prescriptions charged today that wait at the pharmacy
// (state "1" or "2", a positive total, not replaced by a later one), with the pharmacy, the
// window and the queue number where to collect them.
SqlStatement DtpycfcxStatement(const QString& patientId, const QDate& today);
