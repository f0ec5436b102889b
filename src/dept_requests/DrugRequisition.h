#pragma once
#include "dept_requests/DrugRequestLines.h"

#include <QString>
#include <optional>

class DbSession;

// A department's requisition of drugs for its own use from a pharmacy: a stock-out
// document of type "01" (YF_YPCKD0 / YF_YPCKMX) written unconfirmed ("0"); the pharmacy's
// program issues it. The lines are held in a RequestLinesModel of the stock-out columns.

// Whether the pharmacy's stock is kept by batch (YF_SFDLSJGL): "N" no batches, "Y" by
// batch, anything else shows the batch but checks no stock.
enum class BatchMode { None, ByBatch, Unchecked };
BatchMode RequisitionBatchMode(DbSession& db);

// The pharmacies a requisition may go to (BM_BMBM00 of kinds "2" and "3", in use): number
// and name, by number.
DbResult ReadRequisitionPharmacies(DbSession& db);
// The server's date "YYYY.MM.DD" that a printed requisition carries.
QString RequisitionPrintDate(DbSession& db);

// The whole number the typed digits stand for (SF_YK_GETDJH).
QString RequisitionNumber(DbSession& db, const QString& digits);
// The pharmacy of the department's unconfirmed requisition of that number; none when the
// department has no such requisition.
std::optional<QString> RequisitionPharmacy(DbSession& db, int deptNo, const QString& number);

// The amounts of a line: retail, purchase and their difference, each round(price ×
// quantity × 100 + 0.0000499) ÷ 100 with ties to even; none while price or quantity is
// not a number.
struct RequisitionLineAmounts {
    double Retail = 0;
    double Purchase = 0;
    double Difference() const { return Retail - Purchase; }
};
std::optional<RequisitionLineAmounts> RequisitionAmounts(const QString& retail, const QString& purchase,
                                                         const QString& quantity);

// The lines' check before the save, from the first: the first fault, or Row -1.
struct RequisitionProblem {
    int Row = -1;
    QString Field;
    QString Message;
};
RequisitionProblem CheckRequisitionLines(DbSession& db, const RequestLinesModel& lines, const QString& pharmacy,
                                         BatchMode mode);

// The position in the cycle of the four units F5 tries; one cycle for the whole program
// run, handed to every requisition window by the window's factory.
struct UnitCycle {
    int Position = 0;
};
// The next unit of the drug whose name differs from the line's unit: at most four tries,
// the cycle advancing by one per try. False when all four are named alike.
struct RequisitionUnit {
    QString Unit, Rate, Retail, Purchase;
};
bool NextRequisitionUnit(DbSession& db, UnitCycle& cycle, const QString& drug, const QString& lineUnit,
                         RequisitionUnit& unit);

// Saves the requisition in one unit of work: a new one takes its number from
// SF_YK_GETLSH; a modified one must still be the department's and unconfirmed. With no
// lines left the whole requisition goes. Answers the number saved (empty after a removal),
// or the refusal in Refusal (nothing written).
struct RequisitionSave {
    QString Number;  // empty for a new one
    QString Pharmacy;
    int DeptNo = 0;
    int EmpNo = 0;
};
QString SaveRequisition(DbSession& db, const RequisitionSave& save, RequestLinesModel& lines, QString& refusal);
// Deletes the department's unconfirmed requisition, lines and header, in one unit of work;
// false when there was none to delete.
bool DeleteRequisition(DbSession& db, int deptNo, const QString& number);
