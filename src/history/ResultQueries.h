#pragma once
#include "common/ItemClasses.h"
#include "history/HistoryRules.h"

#include <QDate>
#include <QList>
#include <QString>

class DbSession;

// The statements of the result query windows: a patient's requests by item class and
// date ("检验检查报告查询") and the charged, executed and reported requests by number,
// card and date ("影像与检验结果查看"). They read only.

// The patient's earlier requests (vw_ys_bscfzl, CFBZ00 "2") ordered between two dates,
// narrowed to the requests holding an item of the chosen class; with a tick column
// YYBZ00 "N".
SqlStatement PatientRequestsStatement(const QString& patientId, const QDate& from, const QDate& to,
                                      const TZLXMInfo& node);

// The header of a patient: name, age and sex; false when there is no such patient.
bool ReadResultPatient(DbSession& db, const QString& patientId, QString& name, QString& age, QString& sex);

// What "影像与检验结果查看" asks for.
struct ResultSearch {
    bool lab = true;         // "检验" (LBBH00 4), else "影像" (3)
    bool outpatient = true;  // "门诊号", else "住院号"
    QString number;          // the registration or admission number; empty: any
    QString patientId;       // the card's patient; empty: any
    QDate from, to;
};
// Charged, executed and reported requests with a quantity, never those written off,
// newest patient and visit first; XMZTMC the state's name.
SqlStatement ResultSearchStatement(const ResultSearch& search);
