#pragma once
#include "history/HistoryRules.h"

#include <QDate>
#include <QString>

// The prescription record search ("病人病历检索" of the doctor's own prescriptions,
// "全院病历检索" of every doctor's): the statement over vw_YS_JSCFBL and the lines of
// one prescription. Every typed filter is bound.

struct PrescriptionSearch {
    bool hospitalWide = false;
    int doctor = -1;    // the logged-in doctor (own search only)
    QDate from, to;     // the entry date SRRQ00, both ends included
    QString recordNo;   // 病历号, as typed; blank: any
    QString regNo;      // 挂号号, as typed; blank: any
    QString name;       // 病人姓名, contained in the name; blank: any
    QString diagnosis;  // 主诊断名, the exact disease name; blank: any
    // The onset range (hospital-wide only): a bound counts only with a diagnosis.
    QDate onsetFrom, onsetTo;
};
SqlStatement PrescriptionSearchStatement(const PrescriptionSearch& s);

// The lines of a prescription with the usage, frequency, course unit and skin-test names;
// a herbal prescription ("2") shows each line's decoction method as its usage.
SqlStatement PrescriptionLinesStatement(const QString& cflsh0, const QString& drugClass);
