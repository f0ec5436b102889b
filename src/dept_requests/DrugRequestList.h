#pragma once
#include "db/DbResult.h"
#include "dept_requests/DrugRequestFamily.h"

#include <QDate>
#include <QString>

class DbSession;

// The dates a department's list is narrowed by; each range applies when its box is ticked
// and takes both days in.
struct RequestListFilter {
    bool ByApplication = true;
    QDate ApplicationFrom;
    QDate ApplicationTo;
    bool ByConfirmation = false;
    QDate ConfirmationFrom;
    QDate ConfirmationTo;
};

// The department's documents of the family under the filter (every column of the list
// view), in no imposed order. Throws DbError.
DbResult LoadRequestList(DbSession& db, const DrugRequestFamilyTraits& family, int deptNo,
                         const RequestListFilter& filter);
// The lines of one document. Throws DbError.
DbResult LoadRequestLines(DbSession& db, const DrugRequestFamilyTraits& family, const QString& number);
// The header row of one document (every column of the family's header table); no row
// when there is none. Throws DbError.
DbResult LoadRequestHeader(DbSession& db, const DrugRequestFamilyTraits& family, const QString& number);
// The departments the family's documents go to: the pharmacies for a borrowing, the drug
// store for a claim; number, name and kind, by number. Throws DbError.
DbResult LoadRequestSources(DbSession& db, const DrugRequestFamilyTraits& family);
// The units and prices of a drug of the dictionary (BM_YD0000) by its YPNM00. Throws DbError.
DbResult LoadDictionaryDrugUnits(DbSession& db, const QString& drug);

// What became of a deletion.
enum class RequestDeletion {
    Deleted,    // lines and header are gone
    Confirmed,  // the pharmacy or store confirmed it meanwhile: nothing was deleted
    Missing,    // there was no such document (deleted elsewhere): nothing to do
};
// Deletes an unconfirmed document with its lines in one unit of work. The header is read
// and locked first, so a document that the pharmacy confirms at the same moment keeps its
// lines. Throws DbError (the work is rolled back).
RequestDeletion DeleteRequest(DbSession& db, const DrugRequestFamilyTraits& family, const QString& number);
