#pragma once
#include "common/VisitRecords.h"  // DbId

#include <QList>
#include <QString>

class DbSession;
class ILisObjects;
class VisitContext;

// Copying earlier orders of a patient into the visit the encounter window has open
// (引用(&I) of the one-patient history): a ticked prescription becomes a new prescription
// of the visit (doctor copy, lines, pharmacy copy) at today's prices, restricted to the
// drugs its pharmacy still keeps, each line priced in the unit it was written in and both
// copies totalling what their lines charge; a ticked exam or treatment request becomes a
// new priced request, a lab request a new lab request of the lab request procedure. The
// whole import is one unit of work that also marks the visit as seen; the laboratory
// hears of the new lab requests after the commit.

// One ticked row of the orders list.
struct ImportOrder {
    QString CFBZ00;  // "1" prescription, "2" request
    QString CFLB00;  // "2" herbal prescription, "4" lab request
    QString CFLSH0;  // the old prescription or request number
    QString CFMC00;  // its name, for messages
};

// The visit of the encounter window the orders go into, and the doctor's own department.
struct ImportTarget {
    DbId GHID00;
    QString GHH000;
    QString GHLBMC;  // "急诊" marks an emergency
    bool registered = false;
    DbId BRID00;
    QString doctorDeptNo;  // the doctor's own department (BM_YGBM00); empty: the login's
};
ImportTarget ImportTargetOf(const VisitContext& visit);

// The checks before an import, in their order; each refusal shows its message and
// returns false. `encounter` is null when no encounter window is open (then the action
// ends without a message); `chosenPatientId` is the patient of the visit chosen in the
// history's visit list.
bool CheckImportAllowed(DbSession& db, const ImportTarget* encounter, const QString& chosenPatientId);

// The import of the ticked rows. `chosenVisitGhh` is the visit chosen in the visit list,
// whose TCM diagnoses a herbal prescription may bring along; `caption` titles the error
// box; `lis` the laboratory while its request interface is on (null: off). Asks its one
// question (the herbal diagnoses) and, with the laboratory on, checks the department's and
// the lab items' laboratory codes before anything is written. Returns the number of
// orders copied, or -1 when the import was refused or failed (the error shown, nothing of
// it kept). A laboratory that refuses a new request after the commit is shown; the
// request stays the visit's and can be sent again from the lab page.
int ImportPastOrders(DbSession& db, const ImportTarget& target, const QString& chosenVisitGhh,
                     const QList<ImportOrder>& ticked, const QString& caption, ILisObjects* lis = nullptr);
