#pragma once
#include "reports/IncomeStats.h"

class DbSession;

// The prescription averages of one class of patients ("处方平均数统计"): the database
// writes them per ordering department and doctor; the window reads them back.

// The patient classes of the radio buttons: "A卡病人" "0", "非A卡病人" "1", "医保病人" "2".
enum class AveragePatientClass { ACard = 0, OtherThanACard = 1, Insured = 2 };

// Merges the rows the charge lines' triggers added to the averages' summary for the
// charging dates ("SP_SF_CFPJ_HB"), so that a run reads one row a key; never commits.
void PrescriptionAverageMerge(DbSession& db, const QDate& from, const QDate& to);
// Calls "SP_SF_XMYBPJS_TJ0000" for the charging dates and the class.
IncomeResult PrescriptionAverageRun(DbSession& db, const QDate& from, const QDate& to, AveragePatientClass cls);
// Whether the user's groups hold the module "8BW" of this program (everybody's rows).
bool HoldsAllDoctorsAverageRight(DbSession& db, qint64 emp);
// The result rows, departments in order with the total row last; only the doctor's own
// rows when ownOnly.
SqlStatement PrescriptionAverageStatement(qint64 resultId, bool ownOnly, qint64 doctor);
