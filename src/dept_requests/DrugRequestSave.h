#pragma once
#include "dept_requests/DrugRequestFamily.h"

#include <QString>

class DbSession;
class RequestLinesModel;

// The check of the lines before a save: every line gets the document's number and the
// mark "Z"; the first line without a drug name, or without a quantity, or with one above
// 999999, stops the save with its warning and the field the focus goes to.
struct LineProblem {
    int Row = -1;  // -1: every line is fine
    QString Field;
    QString Message;
};
LineProblem CheckRequestLines(RequestLinesModel& lines, const QString& number);

// Whether a document of the family with this number exists. Throws DbError.
bool RequestNumberExists(DbSession& db, const DrugRequestFamilyTraits& family, const QString& number);

// A new document number of the family (SF_YK_GETLSH with the family's kind). Throws DbError.
QString NewRequestNumber(DbSession& db, const DrugRequestFamilyTraits& family);

// What the header of a saved document gets.
struct RequestHeader {
    QString Number;
    QString SourceCode;  // the pharmacy or the store (BMBH00)
    int DeptNo = 0;      // the requesting department: CurDeptNo
    int EmpNo = 0;       // who writes it: CurEmpNo
};

// Writes the document in one unit of work: a new header (Modify false) or the changed
// header of an unconfirmed document, then the lines' deletions, changes and new lines
// (ids from the family's sequence). Returns an empty text when it is stored, else the
// warning why nothing was (the document has been confirmed or deleted meanwhile).
// Database errors are thrown as DbError; nothing of the document is then written.
QString SaveRequest(DbSession& db, const DrugRequestFamilyTraits& family, bool modify, const RequestHeader& header,
                    RequestLinesModel& lines);
