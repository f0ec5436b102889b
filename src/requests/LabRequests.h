#pragma once
#include "common/ItemClasses.h"
#include "common/VisitSaveParts.h"
#include "requests/LisOutbox.h"
#include "requests/LisRequests.h"
#include "requests/RequestRecords.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DbSession;
class ILisObjects;
class VisitContext;

// The lab page's rules without widgets: the visit's lab requests (VW_YS_JYSQYW) and the
// temporary lines the doctor posts from the entry panel, their detail picks, the checks
// of a post, same-specimen groups, and the page's part of the visit's one save.

// One detail item of a lab item, ticked or not.
struct LabDetail {
    QString ZLXMID;
    QString ZLXMJC;
    bool picked = false;
};

// A line of the lab list: a saved request, or a temporary line (YJDJH0 "0").
struct LabLine {
    QString YJDJH0 = QStringLiteral("0");
    QString YJFZH0;
    QString BRXM00;
    QString ZLXMID, ZLXMJC, ZLXMBH;
    QString YJKSBH, BMMC;
    QString SL0000 = QStringLiteral("1");
    QString BBID00, BBMC00;
    QString ZDID00, ZDMC00;
    QString BZ0000;
    QString JZBZ00 = QStringLiteral("N");
    QString BH0000, MC0000;
    QString XMZT00 = QStringLiteral("0");
    QString KDYS00, KDYSXM, KDRQ00;
    QString ZXSL00;  // executed quantity
    double ZJE000 = 0;
    QString ZJXGBZ = QStringLiteral("0");  // "0" unchanged, "1" new, "2" changed
    qint64 TEMPDJH = 0;
    bool isTemporary() const { return YJDJH0 == u"0"; }
    // The detail picks of a posted line (new or changed).
    std::vector<LabDetail> details;
};

// What the entry panel holds when it is posted.
struct LabEntry {
    QString ZLXMID, ZLXMJC, ZLXMBH;
    QString YJKSBH, BMMC;
    QString quantity = QStringLiteral("1");
    QString BBID00, BBMC00;
    QString ZDID00, ZDMC00;
    QString note;
    bool urgent = false;
    bool sameSpecimen = false;
    QString BH0000, MC0000;
    std::vector<LabDetail> details;
};

// A refusal: the message and how it is shown ("error" boxes or warnings).
struct LabRefusal {
    enum Kind { None, Error, Warning, Information };
    Kind kind = None;
    QString text;
    QString focus;  // the control the page focuses: "item", "department", "registration"
    explicit operator bool() const { return kind != None; }
};

class LabRequests {
public:
    explicit LabRequests(DbSession& db) : m_db(db) {}

    // Reads the visit's lab requests (temporary lines are dropped). Database errors reach
    // the caller.
    void Load(const QString& GHH000);
    const std::vector<LabLine>& Lines() const { return m_lines; }
    std::vector<LabLine>& Lines() { return m_lines; }
    bool HasChanges() const;
    // The line posting the next entry changes (modify), -1 while adding.
    int editRow = -1;

    // The detail items of an item: for a new entry the dictionary's fixed ticks, for a
    // saved request the details it stored.
    std::vector<LabDetail> DetailsOf(const QString& ZLXMID, const QString& YJDJH0);
    // The specimens of an item (its own list, else every specimen): ids and names.
    void SpecimensOf(const QString& ZLXMID, QStringList& ids, QStringList& names);

    // The checks of a post (CheckLabEntry), in their order. currentRow is the list's current
    // line, currentLabNumber the request the page is on (CurOperYwdh).
    LabRefusal CheckEntry(const LabEntry& entry, int editFlag, bool registrationValid, int currentRow,
                          const QString& currentLabNumber, bool quantityShown, bool specimenRequired) const;
    // Writes the entry into a line: appended while adding (flag 2), into editRow while
    // modifying (flag 1). Returns the line's row. The caller checked first.
    int Post(const LabEntry& entry, int editFlag, int currentRow);
    // The refusal to change a charged line, naming its item; empty for a line not charged.
    QString ChangeRefusal(int row) const;

    // Same-specimen groups of the selected saved lines (rows in selection order). Join:
    // the first row heads; a different patient or quantity stops with its information
    // box (rows before it stay joined). Each call of SP_YJ_YWTZ is a unit of work of its
    // own; a database error is shown and the loop goes on. True when the list should be
    // read again (every row handled).
    bool Join(const std::vector<int>& rows, const QString& caption);
    bool Release(const std::vector<int>& rows, const QString& caption);

    // Deletes saved requests (SP_YS_JYSQWH, POPFLAG 3) in one unit of work; a database
    // failure rolls every deletion back and is returned as the message to show (empty:
    // deleted). With the laboratory given, each request is a removal the laboratory may
    // refuse (LisOutbox.h): marked pending with its tests to remove from the laboratory's
    // record of its group, asked, and deleted only when the laboratory agrees; a refusal
    // keeps the request and is shown with "Result=False(2)" logged.
    QString Delete(const std::vector<LabLine>& lines, const RequestVisit& visit, ILisObjects* lis);
    // The deletion of one saved request for the lab page's walk. The request is read again
    // under its lock first, so a charge by the desk either waits for the deletion or is
    // seen here: a request charged meanwhile ("XMZT00" above 1) is left as it is and
    // answers false. Otherwise it goes as Delete goes (with the laboratory given, a removal
    // the laboratory may refuse; a refusal is shown and keeps the request). A database
    // failure is thrown.
    bool DeleteOne(const LabLine& line, const RequestVisit& visit, ILisObjects* lis);
    // The refusal to delete a charged line, naming its item.
    static QString ChargedDeleteRefusal(const LabLine& line);

private:
    bool groupCall(const QString& head, const QString& request, int flag, const QString& caption);

    DbSession& m_db;
    std::vector<LabLine> m_lines;
};

// The laboratory system as the request pages reach it: the objects while the request
// interface is on (LisConnected with the mode "Y"). What it was not told yet is in the
// outbox (LisOutbox.h), for every page and workstation.
struct LisConnection {
    std::function<ILisObjects*()> objects;  // null: the interface is off
    ILisObjects* connected() const { return objects ? objects() : nullptr; }
};
// The link to the laboratory system the encounter's pages share: its request interface
// while it is connected in mode "Y" (XT_GZYJJYXTJK), else none.
LisConnection ConnectedLisLink();

// The laboratory's copy of a same-specimen group (CopyLabGroupToLis), read inside the unit
// that made it and told after its commit: every request of the group (operation "2",
// charged when its state is "2" to "4", no save per request), then the laboratory's save.
// A failed send is shown as the copy's interface error and logs "Result=False(1)".
// Database errors reach the caller.
LisMessage CopyLabGroupToLis(DbSession& db, const QString& group, const RequestVisit& visit);

// What the laboratory is told of one saved lab request (an order template's lab item, a
// ticked item of the catalogue page): the request's row of VW_YS_JYD000, its department's
// and item's laboratory codes, operation "2" with the save at the end (not urgent, not
// charged) and OperatorCard as the operator; a failed send logs "Result=False(3)".
// Refusal: the request is missing (Information: an information box) or a department or
// detail item has no laboratory code (a plain box). No message when the item has no test
// code at all. Database errors reach the caller.
struct LabRequestSendResult {
    QString refusal;
    bool information = false;
    std::optional<LisMessage> message;
};
LabRequestSendResult LabRequestSend(DbSession& db, const QString& requestNo, const QString& operatorCard);

// Sends one saved lab request now (SendLabRequestToLis): a refusal is shown and gives
// false, as does the laboratory's failure (shown).
bool SendLabRequestToLis(DbSession& db, ILisObjects& lis, const QString& requestNo, const QString& operatorCard);
// The same told after the commit: in the unit that wrote the request its message is
// posted to Outbox; a refusal is returned (nothing posted) for the caller to show once the
// unit has ended (ShowLabRequestRefusal).
LabRequestSendResult PostLabRequestToLis(DbSession& db, LisOutbox& outbox, const QString& requestNo,
                                         const QString& operatorCard);
void ShowLabRequestRefusal(const LabRequestSendResult& send);

// The removal of a group's record at the laboratory (operation "4" with its save), told
// after the commit that cancelled its request: a failure is shown as the removal's
// interface error and logs "Result=False(FailureLog)".
LisMessage LabRecordRemoval(const RequestVisit& visit, const QString& number, const QString& group, int failureLog);

// One lab request of the lab page as its 冲销 needs it.
struct LabCancelLine {
    QString YJDJH0, YJFZH0, ZLXMJC, ZXSL00, YJKSBH, XMZT00;
};
// The 冲销 of the lab page's current request, in this order: refused when executed by
// another department; nothing for a request below "2"; with the report check (Reports,
// mode "X") refused for a group that has a report, since a reported result must not
// vanish; the doctor asked to confirm; the cancellation (SP_YS_YJYWCX; a database refusal
// shown as already cancelled). With Lis (mode "Y") it is a removal the laboratory may
// refuse (LisOutbox.h): marked pending, the laboratory asked to remove the group's record
// (operation "4"), and recorded only when it agrees; its refusal keeps the request as it
// was and is shown ("Result=False(4)" logged). Then the success is shown and, with
// WsParams.MZYS_CXSFTSFZ "Y" and the doctor's Yes, the copy (SP_YJ_JYFZ00) committed and
// its group told to the laboratory after it. True when the cancellation was recorded.
// The card check is the caller's.
bool CancelLabRequest(DbSession& db, const LabCancelLine& line, const RequestVisit& visit, ILisObjects* lis,
                      ILisObjects* reports);
// ---- removals of a request the laboratory holds (LisOutbox.h) ---------------------------------

// A lab request as its removals read it: its visit GHH000, patient, group and the patient's
// card face number KMH000 (of the valid card). Database errors reach the caller.
struct LabHeld {
    QString YJDJH0, GHH000, BRXM00, YJFZH0, KMH000;
    bool found = false;
};
LabHeld ReadLabHeld(DbSession& db, const QString& YJDJH0);
// The 冲销 of a lab request (SP_YS_YJYWCX of Number, by Visit's doctor and department):
// without Lis in one unit; with Lis a removal the laboratory may refuse, the group's record
// removed there (operation "4", logged "Result=False(4)" when it fails) and the
// cancellation recorded only when it agrees. Failures are shown (a database refusal under
// Caption). True when the cancellation was recorded.
bool RecordLabCancellation(DbSession& db, ILisObjects* lis, const QString& number, const QString& group,
                           const RequestVisit& visit, const QString& caption);
// 作废 of a lab request the laboratory holds (the history windows): decided under the
// request's lock (only while requested or priced), its tests leave the laboratory's record
// of its group (operation "3", "Result=False(2)"), and the request is voided only when the
// laboratory agrees. The refusal to show (the state's, the laboratory's or the database's);
// empty when voided or nothing to do. Database errors of the first unit reach the caller.
QString VoidLabRequestAtLab(DbSession& db, ILisObjects& lis, const QString& number, const QString& name);
// 撤销冲消申请 of a lab request (SP_YJ_CXCX00 of the cancellation row Number, which cancels
// Cancelled of group Group). With Lis: when a replacement copy exists, its group leaves the
// laboratory first (operation "4", "Result=False(5)"), a removal the laboratory may refuse,
// and the withdrawal is recorded only when it agrees; the request's own group is then sent
// again (CopyLabGroupToLis) after the commit. Failures are shown (database errors under
// Caption). True when withdrawn.
bool WithdrawLabCancellation(DbSession& db, ILisObjects* lis, const QString& number, const QString& cancelled,
                             const QString& group, const RequestVisit& visit, const QString& caption);

// The 冲销 of a saved lab request as both lab pages offer it: nothing below state "2";
// the card check (a card holder's request is cancelled only with the card read); then
// CancelLabRequest with the laboratory as Link reaches it (and its report check in mode
// "X"); a database error is shown as the cancellation's error. The caller lists the
// requests again.
void CancelChargedLabLine(DbSession& db, const LabLine& line, const RequestVisit& visit, const LisConnection& link);
// The 冲销 button of a saved lab request: charged or beyond, and no live row of the visit
// reverses it yet.
bool LabCancelOutAllowed(DbSession& db, const QString& GHH000, const LabLine& line);

// The lab page's part of the visit's one save (step Lab): every line whose ZJXGBZ is not
// "0" through SP_YS_JYSQWH_JZ with its picked details and the restriction answer of the
// request it wrote. With the interface on, a line whose department or details have no
// laboratory code stops the save ("Result=False(3)"); what the laboratory is told of each
// line waits for the commit and goes through the link's outbox (a failed send is shown,
// logged "Result=False(3)" and can be sent again; the requests stand).
class LabSavePart : public IVisitSavePart {
public:
    LabSavePart(LabRequests& lab, const VisitContext& visit, std::function<RequestVisit()> requestVisit,
                const LisConnection& lis);
    SaveStep Step() const override { return SaveStep::Lab; }
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun& run) override;
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun& run) override;
    // The number of the last request written (CurOperYwdh's lab number after the save).
    QString lastNumber;
    std::function<void()> afterCommit;  // the page reads itself again

private:
    // The line's laboratory codes, checked before its write: the codes, or the save stops.
    LisItemCodes lisCodes(DbSession& db, const RequestVisit& v, const LabLine& line) const;
    LisRequestArgs lisArgs(const RequestVisit& v, const LabLine& line, const LisItemCodes& codes, const QString& number,
                           const QString& group, const QString& oldGroup, const QString& oldTests, int flag) const;

    LabRequests& m_lab;
    const VisitContext& m_visit;
    std::function<RequestVisit()> m_requestVisit;
    const LisConnection& m_lis;
    RequestProcs m_procs;
    QString m_written;
    QStringList m_notices;
    LisOutbox m_outbox;
};

// ---- the catalogue-style lab page ---------------------------------------------------------------

// A row of its item list.
struct LabCatalogueRow {
    QString ZLXMID, ZLXMJC;
    double SFJE00 = 0;
    QString ZXKS00, ZXKSMC;  // executing department
    QString LBBH00;          // item class, "4" lab
    QString SL0000 = QStringLiteral("1");
    bool ticked = false;
    bool urgent = false;
};

// The department named "检验科" (FLabDeptId); "-1" when there is none.
QString LabDepartmentId(DbSession& db);
// Whom the catalogue page lists its items for. An insured patient (centre class set and
// not "0") is offered the items his scheme covers for his patient and fee class, and the
// items that need no cover; every list keeps to the items of every hospital branch and of
// the login department's branch; a special disease chosen on the page while the items
// follow it (YS_TSBZXZCFXM "Y") keeps the items of that disease. Empty: a self-paying
// patient, every branch's items of the "0" branch only, no disease.
struct LabItemScope {
    QString ybzxlb;
    QString YBBRLB;
    QString FBBH00;
    QString hospitalId;
    QString disease;
};
// The lab items of a specialty code and every specialty below it (codes that begin with
// it), each unticked with quantity 1 and its executing department (the item's own, else
// none), within the scope. Database errors reach the caller.
std::vector<LabCatalogueRow> LabCatalogueItems(DbSession& db, const QString& specialtyCode,
                                               const LabItemScope& scope = {});
// The lab specialties of the catalogue page's list (id, name), in their list order.
std::vector<std::pair<QString, QString>> LabSpecialties(DbSession& db);
// The lab items of one specialty (by its id), as LabCatalogueItems lists them.
std::vector<LabCatalogueRow> LabSpecialtyItems(DbSession& db, const QString& ZYZBID, const LabItemScope& scope = {});
// The detail items of a lab item as rows of the catalogue page, every one ticked.
std::vector<LabCatalogueRow> LabItemDetailRows(DbSession& db, const QString& ZLXMID);

// The items of an item class (the merged page's category combo): of the second-level
// class when the node has one, else of the first-level class, every item for "全部";
// only items of every branch or of the given hospital branch.
// An insured patient's and a chosen special disease's narrowing as in LabItemScope.
std::vector<LabCatalogueRow> LabCategoryItems(DbSession& db, const TZLXMInfo& node, const QString& hospitalId,
                                              const LabItemScope& scope = {});

// Its part of the visit's one save (step LabLN): every ticked row one new lab request
// (SP_YS_JYSQWH_JZ, operation 2) with its urgent flag and quantity, for the department
// "检验科" while departments are fixed (YS_JYDGZXKS not "N" and the merged page off),
// else for the row's own department; no diagnosis, details or specimen; the restriction
// answer of each request (a refusal stops the save of every ticked row). With
// WsParams.YS_FYZLDSFZJJZ "M" the doctor is asked before the save, for each ticked row of
// another department, whether to charge it directly: Yes charges that request
// in the same unit (PXZKFBZ "Y"). With the laboratory on, each request is checked for its
// laboratory codes inside the unit (a missing code stops the save) and told to the
// laboratory after the commit through the link's outbox, as the lab page's lines are.
class LabCatalogueSavePart : public IVisitSavePart {
public:
    LabCatalogueSavePart(std::function<std::vector<LabCatalogueRow>()> rows, std::function<QString()> labDeptId,
                         std::function<RequestVisit()> requestVisit, std::function<QString()> specialDisease,
                         const LisConnection& lis);
    SaveStep Step() const override { return SaveStep::LabLN; }
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun& run) override;
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun& run) override;
    void AfterVisitShown(SaveRun&) override
    {
        if (afterVisitShown)
            afterVisitShown();
    }
    QStringList written;
    // After the commit: the page shows its requests again; once the window has shown the
    // saved visit: the own department's execution.
    std::function<void()> afterCommit;
    std::function<void()> afterVisitShown;
    // Before the requests are written, outside any unit: the visit's special disease asked
    // when the switches want it (the page selects the choice in its combo, which the write
    // reads). None: not asked.
    std::function<void()> chooseSpecialDisease;

private:
    std::function<std::vector<LabCatalogueRow>()> m_rows;
    std::function<QString()> m_labDeptId;
    std::function<RequestVisit()> m_requestVisit;
    std::function<QString()> m_specialDisease;
    const LisConnection& m_lis;
    RequestProcs m_procs;
    QStringList m_pending;
    QStringList m_notices;
    QStringList m_directCharge;  // items the doctor asked to charge at once
    LisOutbox m_outbox;
};
