#pragma once
#include "common/VisitSaveParts.h"
#include "requests/RequestRecords.h"
#include "widgets/CachedRowsModel.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <QVariantList>
#include <memory>
#include <vector>

class DbSession;
struct RequestsParams;

// The rules of the other-items page "检查手术治疗等(&6)" (tsQTXM, tag 6): the visit's open
// requests that are not lab tests, edited in place as lines of one grid (QueryYW, the
// model open()), and its closed requests below (QueryYZXXM, closed()). The page draws;
// everything it decides is here, over the visit's plain values (RequestVisit).

// A line's value as the item lookup (VW_BQ_FBFYYZ) gives it.
struct ItemPick {
    QString ZLXMID;
    QString ZLXMJC;
    QString DW0000;
    QString SFJE00;  // the amount
    QString LBBH00;  // the category ("4" lab)
    QString JCLBID;  // the exam category
};

// The visit's diagnoses as the record keeps them (YS_BRZDXX): western ("1") and TCM.
struct VisitDiagnosis {
    QString name;
    QString code;
    QString kind;  // ZZDBZ0: "3" western main …
};
struct VisitDiagnoses {
    std::vector<VisitDiagnosis> western;
    std::vector<VisitDiagnosis> tcm;
};
// The visit's diagnoses in their order. Database errors reach the caller.
VisitDiagnoses LoadVisitDiagnoses(DbSession& db, DbId GHID00);

// The executing department of an item and the candidates a department combo would list.
struct ExecDepartment {
    QString id;
    QString name;
    QStringList candidateIds;
    QStringList candidateNames;
};

// Where a lookup of a line searches: its table or view, the filter with its bound values.
struct LookupSource {
    QString table;
    QString filter;
    QVariantList values;
    QString order;
};

// A line that may not be saved as it is: the row, the field to focus, the message.
struct RequestLineProblem {
    int row = -1;
    QString field;
    QString message;
};

// The rules of the other-items grid. They read the requests folder's settings they are
// handed (the process's WsParams in the program), as they are handed the visit.
class OtherItems {
public:
    OtherItems(DbSession& db, const RequestsParams& params);
    ~OtherItems();

    DbSession& db() { return m_db; }
    const RequestsParams& params() const { return m_params; }
    CachedRowsModel& open() { return *m_open; }
    CachedRowsModel& closed() { return *m_closed; }
    const CachedRowsModel& open() const { return *m_open; }
    QString text(int row, const char* field) const;
    QString closedText(int row, const char* field) const;

    // The page is in edit (EditFlagOther 1 or 2): the grid takes input.
    void SetEditing(bool editing, int doctor);
    bool editing() const { return m_editing; }

    // LoadOtherItemRequests: the visit's open requests of any category but lab ("4") with a
    // quantity above 0 that no row of the visit reverses, in number order, with the page's
    // columns; then the closed ones. Nothing is read without a visit. Database errors
    // reach the caller.
    void Load(const RequestVisit& visit);

    // Who may type into a line: while the page is in edit, a line of the logged-in doctor or
    // one without a doctor yet; a grouped line only while the page is in edit.
    bool LineEditable(int row, int doctor) const;

    // A new line (NewOtherItemsRequest): a new request number, JZBZ00 "N", DCBZ00 "0",
    // XMZT00 "0", YJMXZT "0", the special disease given (code and name). Returns its row.
    // Database errors reach the caller (nothing appended).
    int NewLine(const QString& specialCode, const QString& specialName);

    // The item chosen for a line. The once-a-day item "门诊急留观诊察" (with
    // WsParams.YS_MJLYZCYGBRSQYCFY "Y") already ordered today for the patient (any visit,
    // any state but "6") or in another line of this grid is refused and the line
    // is left as it was. Otherwise the line takes the item, the visit, patient, doctor and
    // department, quantity 1, state "0", change flag "2", the special disease given, the
    // default diagnosis, the precautions and the executing department; Notice is the cost
    // notice for patient class "11" above the limit "YS_JCDXZ0". Database errors reach the
    // caller.
    enum class ChooseResult { Chosen, OnceADayRefused };
    struct ChooseOutcome {
        ChooseResult result = ChooseResult::Chosen;
        QString notice;
    };
    ChooseOutcome ChooseItem(int row, const ItemPick& item, const RequestVisit& visit, const QString& specialCode,
                             const QString& specialName);

    // A quantity key of the once-a-day item: only backspace, Enter, space, ".", "0", "1".
    bool QuantityKeyAllowed(int row, QChar key) const;
    static QString OnceADayQuantityRefusal();

    // The executing department of an item (GetItemExecutionDepartment). Database errors
    // reach the caller.
    ExecDepartment GetItemExecutionDepartment(const QString& ZLXMID, const RequestVisit& visit);
    // The source of a line's department lookup. Database errors reach the caller. With
    // withLoginDept (the catalogue lab page's picker) an item its ordering department
    // executes (DLKSZX "Y") offers the login department besides the item's departments.
    LookupSource DepartmentLookup(const QString& ZLXMID, const RequestVisit& visit, bool withLoginDept = false);
    // The complaint (history false) or special-history lookup of a line's item.
    LookupSource PhraseLookup(const QString& ZLXMID, const RequestVisit& visit, bool history);
    // The special-disease lookup: the patient's insurance class, or no rows without one.
    static LookupSource SpecialDiseaseLookup(const RequestVisit& visit);

    // CheckRequestGridLines: the last line is dropped when more than 10 of the grid's
    // fields are blank; every line needs its item name, quantity, executing department,
    // emergency, derivation and state (the first blank one is the problem, named by its
    // label); lines get the visit's registration number and id.
    RequestLineProblem CheckRequestGridLines(const RequestVisit& visit);

    // Whether the line needs a hand price (RequestNeedsPricing). Database errors reach the
    // caller.
    bool LineNeedsPricing(int row, int doctor);

    // The line's number, the current request of the page ("0" when none).
    QString Number(int row) const;

    // The labels of the grid's fields for the messages ("诊疗项目名称" …).
    static QString FieldLabel(const QString& field);

private:
    // What BM_ZLZD00 says of an item's executing department: executed by the ordering
    // department (DLKSZX "Y"), or by a fixed one (ZXKS00, named BMMC00).
    struct ItemDepartmentRow {
        QString DLKSZX;
        QString ZXKS00;
        QString BMMC00;
    };
    ExecDepartment executionDepartment(const ItemDepartmentRow& row, const QString& ZLXMID, const RequestVisit& visit);
    // The item's row: SQDID0, JCQZYSX, then what decides its executing department.
    DbResult readItemRow(const QString& ZLXMID);
    static ItemDepartmentRow departmentRowOf(const DbResult& itemRow);

    DbSession& m_db;
    const RequestsParams& m_params;
    std::unique_ptr<CachedRowsModel> m_open;
    std::unique_ptr<CachedRowsModel> m_closed;
    bool m_editing = false;
    int m_doctor = 0;
    friend class OtherItemsModel;
};

// ---- the page's part of the visit's save --------------------------------------------------

// The restriction answer inside a save (TfrmYS_CFLR.CheckRequestRestriction while the
// save's unit is open): 1 and 3 are notices kept for after the commit (no box while rows
// are locked); 2 stops with the text as an error; 4 is a question put through
// Answers about About (the unit rolls back before it is asked; No stops without a message,
// Yes writes again); a database error stops with its text. Every stop rolls the unit back
// first. About names the request as it stays when the unit is written again (its page and
// line, never a number a new request gets anew), or the visit: each is asked on its own.
void ApplyRequestRestriction(DbSession& db, TStoredProc& proc, DbId GHID00, const QString& YJDJH0, const QString& about,
                             const QString& caption, QStringList& notices, const SaveAnswers& answers);

// The other-items page's share of the save (Part of the visit's save at step "other
// requests"): checks before the unit, the writes inside it, the follow-ups after it.
class OtherItemsSave {
public:
    OtherItemsSave(OtherItems& items, RequestProcs& procs);

    // Before the unit: quoted lines (YJMXZT not "0") become new requests of this visit by
    // this doctor; any line's request charged, executed or reported meanwhile refuses the
    // save (the desk has taken it); then CheckRequestGridLines (the blank field named).
    // Shows its refusal; false refuses. Database errors are shown too.
    bool CheckBeforeSave(const RequestVisit& visit, const QString& caption);
    // Before the save's checks: the read of the charged lines for the lines' numbers as
    // they stand, handed to the session to go with the checks' first read. The next
    // CheckBeforeSave takes its answer when its numbers are still those, else reads again.
    // Nothing is asked while a line still needs its number. Database errors reach the caller.
    void AskChargedBeforeCheck();
    // Inside the unit: the page's rows (inserts, updates and deletions of YJ_YW0000 with
    // the server's date and time), the fixed detail items of new or replaced lines, the
    // pricing (or the special disease) and the restriction answer of every line. Throws
    // SaveStopped to end the save: the page's requests are locked first and any that is
    // no longer open ("0", "1", "5") ends it with the charged refusal.
    void Write(const RequestVisit& visit, const QString& caption, const SaveAnswers& answers);
    // After the commit: the rows are stored as read; the notices kept from the restriction
    // answers and the pricing errors that did not stop the save are shown.
    void AfterCommit();

    // Numbers written in this save whose lines need a hand price (WsParams.
    // YS_JCSSZLDBCHSFZDTCGJCK "Y"): the multiple pricing window prices them after the commit.
    const QStringList& PricingList() const { return m_pricingList; }
    // A written line is executed by the login department (own-department execution follows).
    bool OwnDepartment() const { return m_ownDepartment; }
    // The numbers written, in grid order; the last one is the page's current request.
    const QStringList& Written() const { return m_written; }
    // Lines whose item has a request form type and whose request has none yet.
    const QStringList& FormCandidates() const { return m_formCandidates; }

private:
    OtherItems& m_items;
    RequestProcs& m_procs;
    QStringList m_pricingList;
    QStringList m_notices;
    QStringList m_pricingErrors;
    QStringList m_written;
    QStringList m_formCandidates;
    bool m_ownDepartment = false;
    // The charged read asked before the checks, for these numbers.
    struct AskedCharged {
        QStringList numbers;
        DbResult read;
    };
    std::optional<AskedCharged> m_askedCharged;
};

// The visit's restriction check once after the request writes (request "0").
void CheckVisitRequestRestriction(DbSession& db, TStoredProc& proc, DbId GHID00, const QString& caption,
                                  QStringList& notices, const SaveAnswers& answers);

// ---- deletions outside the save ----------------------------------------------------------

// The Delete button on this page (path I of the encounter's delete): the selected rows
// (one when none), each one the doctor's own and allowed by the change check; asks first
// (one question for one row, another for several); each row in a unit of
// work of its own that ends with commit: its request form when no other request of the
// visit uses a form of its type, its detail items, price lines and the row, and a new
// pricing of the remaining lines when it was grouped. Shows its messages; true when
// something was deleted.
bool DeleteOtherItemRequests(OtherItems& items, RequestProcs& procs, const RequestVisit& visit, const QList<int>& rows);

// DeleteSelectedRequests after a save (WsParams.YS_FYZLDSFZJJZ and YS_BCHZJJZ "Y", patient
// class not "3"): every open line of the logged-in doctor is removed as above, without
// asking; an error is shown with the step that failed (the request or its details) and
// the rest go on.
void DeleteSelectedRequests(OtherItems& items, RequestProcs& procs, const RequestVisit& visit);
