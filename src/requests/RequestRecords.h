#pragma once
#include "core/CardSource.h"
#include "db/DbId.h"
#include "db/StoredProc.h"

#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

// The requests of a visit (申请单: YJ_YW0000 with its detail items YJ_YWMX00, price lines
// YJ_YWJJ00 and request forms YS_XMSQD0) as every request page, the pricing windows and
// the cancellation share them: states and their labels, numbers, the request procedures
// of the database with their parameters, the restriction and change checks.

// The visit a request page works on, as plain values taken from the encounter's visit
// when an action starts: the rules never read the visit's records themselves.
struct RequestVisit {
    DbId GHID00;     // the registration row of the visit
    QString GHH000;  // its number
    QString GHLBMC;  // its category name
    QString JZYS00;  // the visit's doctor
    QString LBBH00;  // registration class ("0": registered without a card)
    DbId BRID00;     // the patient
    QString BRXM00;
    QString BRXB00;
    QString BRCSRQ;    // "YYYYMMDD"
    QString BRNL00;    // age text
    QString FBBH00;    // fee class
    QString ybzxlb;    // insurance centre class ("0" or empty: self-paying)
    QString ICKH00;    // the patient's card number
    QString KMH000;    // the card's face number
    QString HZLBMC;    // queue priority name
    int doctorId = 0;  // the logged-in doctor (CurEmpNo, FDoctorId)
    QString doctorName;
    int deptId = 0;  // the login department (CurDeptNo, FDeptId)
    QString deptName;
    QString homeDeptId;  // the doctor's own department (EmpHomeDeptNo)
    QString hospitalShortName;
    QString deptHospitalId;                  // the login department's hospital (BM_BMBM00.YYID00)
    CardSource cardRead = CardSource::None;  // how the card that opened the visit was read

    bool isOpen() const { return !GHH000.trimmed().isEmpty(); }
};

class VisitContext;

// The open visit as every request page writes it: its registration, patient and the
// logged-in doctor and department.
RequestVisit RequestVisitOf(const VisitContext& visit);

// ---- states ------------------------------------------------------------------------------

// Request states XMZT00.
namespace RequestState {
inline const QString Requested = QStringLiteral("0");
inline const QString Priced = QStringLiteral("1");
inline const QString Charged = QStringLiteral("2");
inline const QString Executed = QStringLiteral("3");
inline const QString Reported = QStringLiteral("4");
inline const QString Doubtful = QStringLiteral("5");
inline const QString Void = QStringLiteral("6");
inline const QString Refunded = QStringLiteral("7");
}  // namespace RequestState

// The label a request grid shows for a state: "申请", "已估价" ("已定价" on the other-items
// grid), "已收费", "已执行", "已报告", "疑退", "已冲销", "已退费"; an unknown code as it is.
QString RequestStateLabel(const QString& state, bool otherItemsGrid = false);
// Open requests (editable by their ordering doctor): "0", "1" and "5".
bool IsOpenRequestState(const QString& state);
// Charged and beyond as the save refuses them: "2", "3" and "4".
bool IsChargedRequestState(const QString& state);

// The derivation labels of DCBZ00: "正常", "用药带出", "皮试带出".
QString DerivationLabel(const QString& dcbz00);

// ---- numbers ----------------------------------------------------------------------------

// A new request number: the next value of SQ_YJ_YW0000_YJDJH0 padded on the left with "0"
// to ten characters, taken before the row exists (a number never saved is lost).
QString NewRequestNumber(DbSession& db);

// ---- the request procedures ---------------------------------------------------------------

// The stored-procedure components of the request pages, declared as the database's
// routines take them. The encounter's pages and the pricing and cancellation windows each
// hold one set; a component keeps nothing of one call for the next.
class RequestProcs {
public:
    RequestProcs();
    // Lab request write, delete (POPFLAG 3) and the exam counterparts.
    TStoredProc SP_YS_JYSQWH_JZ;
    TStoredProc SP_YS_JYSQWH;
    TStoredProc SP_YS_JCSQWH_SF;
    TStoredProc SP_YS_JCSQWH;
    // Pricing of an other-items request at save, and its special disease when unchanged.
    TStoredProc SP_YS_YJ_YWJJ00;
    TStoredProc SP_YS_UPDTSBZ;
    // Pricing: the committing name (the caller commits after it) and the component the
    // encounter window calls SP_YJ_YWJJ00, bound to the routine that leaves the commit.
    TStoredProc SProcYwjj;
    TStoredProc SP_YJ_YWJJ00;
    // Restriction check.
    TStoredProc SP_YS_YJTSXZ;
    // One item line of an order template written as a request (template use).
    TStoredProc SP_YS_ZLMBYY_Single;
    // Cancellation, its withdrawal and the copy of a cancelled lab or exam request.
    TStoredProc SP_YJ_YWCX;
    TStoredProc SP_YJ_CXCX00;
    TStoredProc sp_yj_jyfz00;
    // The cancellation of a prescription and its withdrawal.
    TStoredProc SP_YS_CFTY;
    TStoredProc sp_ys_cfcxcx;

    std::vector<TStoredProc*> all();
};

// ---- checks -----------------------------------------------------------------------------

// What SP_YS_YJTSXZ answered for a visit (request "0") or one request.
struct RestrictionAnswer {
    int code = 0;  // 1, 3 notice; 2 refusal; 4 question; anything else passes
    QString text;
};
// Asks the restriction procedure. Database errors reach the caller.
RestrictionAnswer AskRequestRestriction(DbSession& db, TStoredProc& proc, DbId GHID00, const QString& YJDJH0);

// SF_YS_JYDCXMDEL: the refusal text when the request may not be edited (mode 1) or deleted
// (mode 0); empty allows, and an empty number allows without asking the database.
// Database errors reach the caller.
QString RequestChangeRefusal(DbSession& db, const QString& YJDJH0, int mode);
// TfrmYS_CFLR.CheckRequestChangeAllowed: the same, showing a refusal with ShowError (a
// database error as well); false refuses.
bool CheckRequestChangeAllowed(DbSession& db, const QString& YJDJH0, int mode);

// The request numbers among Numbers that are charged, executed or reported ("2", "3",
// "4"); the list is bound as one array. Database errors reach the caller.
QStringList ChargedRequests(DbSession& db, const QStringList& numbers);
// The same read, handed to the session (inside a pipeline: queued) for numbers not empty …
DbResult AskChargedRequests(DbSession& db, const QStringList& numbers);
// … and its answer.
QStringList ChargedRequestsOf(DbResult& read);

// ---- decisions by a request's state ------------------------------------------------------

// A request's row as it stands under its lock.
struct LockedRequest {
    QString YJDJH0;
    QString XMZT00;  // "0" when the row has none
    QString ZLXMJC;
    QString ZLXMID;
    QString YJLRBZ;
    qint64 YJFZH0 = 0;
};

// The one way a writer decides by a request's state (charged, executed, open): the rows
// are locked (select … for update) in the caller's unit of work, in number order so that
// two workstations never wait on each other crosswise, and read as they stand after any
// charge or execution that another workstation committed while this one waited. Numbers
// not found are left out. Database errors (a lock waited for too long) reach the caller.
std::vector<LockedRequest> LockRequests(DbSession& db, const QStringList& numbers);
// The same for a request and, when Group is above 0, every request of its group.
std::vector<LockedRequest> LockRequestGroup(DbSession& db, const QString& YJDJH0, qint64 group);

// ---- writes outside the pages' save -----------------------------------------------------

// Removes a request the way the pages' delete statements do: its detail items, price
// lines and the request row; its request form when no other request uses it. Runs on the
// caller's transaction (no commit), after the request's lock: a request charged, executed,
// voided or reversed meanwhile is refused (DbError with the change check's text of
// SF_YS_JYDCXMDEL) and nothing goes. Database errors reach the caller.
void DeleteRequestRows(DbSession& db, const QString& YJDJH0);

// Returns a request as doubtful ("疑退", the department's pricing window): state "5" and
// its price lines gone (the whole group's when it has a group number above 0), in a unit
// of work of its own that ends with commit. Decided under the locks of the request and its
// group: refused (DbError "该项目已经改变,请刷新后再操作！") when the request is no longer "0" or
// "1", or a request of its group is charged; database errors reach the caller with
// nothing written.
void ReturnRequestAsDoubtful(DbSession& db, const QString& YJDJH0);

// The refusal of the department's windows for a request that moved on meanwhile.
QString RequestChangedText();
