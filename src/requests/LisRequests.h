#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

class DbSession;
class ILisObjects;

// The workstation's lab-request operations on the laboratory system (outside/LisInterface.h):
// the one request operation JYDataInterface with its log line, the laboratory codes of an
// item, the save, the report status, and the page size of the lab request sheet.

// The 25 arguments of JYDataInterface, in their order.
struct LisRequestArgs {
    QString removedTests;      // 1: comma list of the tests to remove (operations 1 and 3)
    QString operation;         // 2: "1" modify, "2" add, "3" remove tests, "4" remove the record
    QString id;                // 3: the registration number
    QString requestNumber;     // 4: YJDJH0
    QString oldGroup;          // 5: the group before the change
    QString newGroup;          // 6: the group now
    QString doctorId;          // 7
    QString patientName;       // 8
    QString patientSex;        // 9
    QString deptCode;          // 10: the ordering department's laboratory code
    QString cardNo;            // 11: the patient's KMH000
    QString itemCode;          // 12: the item's laboratory code
    QString tests;             // 13: comma list of the tests' laboratory codes
    QString patientInfo;       // 14: BRXX00
    QString specimenId;        // 15
    QString diagnosis;         // 16
    QString deptName;          // 17
    QString doctorCard;        // 18
    QString doctorName;        // 19
    QString operatorCard;      // 20
    QDateTime sentAt;          // 21
    QDate birthDate;           // 22
    bool urgent = false;       // 23
    bool saveAtEnd = true;     // 24
    bool markCharged = false;  // 25
};

// What an operation of the laboratory system answered: ok, or the message of the step
// that failed (the laboratory record stays as far as it got).
struct LisAnswer {
    bool ok = false;
    QString message;
};

// The log line of one call ("MM.DD HH:nn:ss : JYDataInterface('…')").
QString LisLogLine(const LisRequestArgs& a, const QDateTime& at);
// The lines go to "Lis.Log" through WriteLisLog (core/SmallRoutines.h).

// The request operation: logs its line, then runs the steps of the operation on the
// laboratory objects. Shows nothing: the caller shows the message (after rolling its own
// work back when it holds any).
LisAnswer JYDataInterface(ILisObjects& lis, const LisRequestArgs& a);

// The laboratory codes of an item and its detail items. ok false with the message when a
// detail item has no code. Without detail codes the item is its own single test.
struct LisItemCodes {
    bool ok = false;
    QString message;
    QString itemCode;
    QString detailCodes;  // comma list
};
LisItemCodes GetLisItemCodes(DbSession& db, const QStringList& detailIds, const QString& itemId);

// "检验系统保存时(Save)发生错误" on failure.
LisAnswer LisSave(ILisObjects& lis);
// Whether the laboratory has a report of the group (its status is neither 1 nor 3).
bool LisGroupHasReport(ILisObjects& lis, const QString& group);
// The result search of a group as the lab page opens it (the last 30 days up to today).
void OpenLisResultSearch(ILisObjects& lis, const QString& group, const QDate& today);

// ---- telling the laboratory after the commit ----------------------------------------------

// One thing to tell the laboratory: its request operations in order, then the laboratory's
// own save when the operations leave it to the end (a copied group). A failure logs
// "Result=False(FailureLog)" (none for 0) and shows FailureText, or the laboratory's own
// message when it is empty.
struct LisMessage {
    std::vector<LisRequestArgs> operations;
    bool saveAfter = false;
    int failureLog = 0;
    QString failureText;
};

// A message is told after the commit that made it, through the outbox (LisOutbox.h).

// Page length, width and the top, bottom, left and right margins of the lab request sheet
// in millimetres, from the value of XT_XTCS00 "YJ_JCDZZGD".
struct LabSheetSize {
    double length = 91, width = 150, top = 1, bottom = 5, left = 10, right = 10;
    bool operator==(const LabSheetSize&) const = default;
};
LabSheetSize ParseLabSheetSize(const QString& value);
LabSheetSize ReadLabSheetSize(DbSession& db);
