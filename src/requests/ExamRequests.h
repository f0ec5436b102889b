#pragma once
#include "common/VisitSaveParts.h"
#include "requests/LabRequests.h"
#include "requests/RequestRecords.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class DbSession;
class VisitContext;

// The exam pages' rules without widgets: the visit's exam requests (VW_YS_JCSQYW), the
// entry of the exam page (one request at a time, with ticked details, a body-part note
// and the executing department), the catalogue page's ticked items, and their parts of
// the visit's one save.

struct ExamLine {
    QString YJDJH0, ZLXMID, ZLXMJC, BWMC00, SL0000, DW0000, ZDID00, ZDMC00, YJKSBH, BMMC, JZBZ00, DCBZ00, XMZT00,
        SM0000, KDYS00, ZXSL00, BH0000;
    QString TSBZMC;                  // the name of the special disease BH0000 (its code when not in the catalogue)
    QString YJFZH0, KDYSXM, KDRQ00;  // group number, ordering doctor's name, order date
    QString SQZT00;                  // the request form's state ("未申请", "已申请:<form>")
    double ZJE000 = 0;
};

// What the exam page's panel holds.
struct ExamEntry {
    QString ZLXMID, ZLXMJC;
    QString YJKSBH;  // the department combo's selection
    QString quantity = QStringLiteral("1");
    QString ZDID00, ZDMC00;
    QString note;  // the body part, passed as PBZ0000
    QString memo;  // the description, PSM0000
    bool urgent = false;
    QString BH0000;
    std::vector<LabDetail> details;
};

class ExamRequests {
public:
    explicit ExamRequests(DbSession& db) : m_db(db) {}
    // The visit's exam requests; examOnly lists the items of class "3" only (the
    // catalogue page). Database errors reach the caller.
    void Load(const QString& GHH000, bool examOnly = false);
    const std::vector<ExamLine>& Lines() const { return m_lines; }
    // The details of an item for a request ("0" new): a new request of an item whose
    // sub-item kind SJLBBZ is 1 or 2 starts with every detail ticked, else none; a saved
    // request shows what it stored.
    std::vector<LabDetail> DetailsOf(const QString& ZLXMID, const QString& YJDJH0, bool adding);
    // The save's refusals of the panel, in their order (empty: none).
    static QString CheckEntry(const ExamEntry& e, bool registrationValid);
    // The refusal to change a charged request, naming its item; empty otherwise.
    QString ChangeRefusal(int row) const;
    // Why the Delete button leaves a request alone: another doctor's request (worded
    // apart when several are chosen) or a charged one (named by its kind and item); empty
    // allows.
    static QString DeleteRefusal(const ExamLine& line, int doctor, const QString& kind, bool several = false);
    // Deletes a request (SP_YS_JCSQWH, POPFLAG 3) with its details and prices in a unit of
    // work of its own that commits. The procedure reads the state again: a request charged
    // since the list was read is refused (DbError) and nothing is written.
    void Delete(const ExamLine& line, const RequestVisit& visit);
    // Whether 冲销 is offered for a request: charged or beyond ("2" and above) and no live
    // row of the visit (a state other than "5" and "6") reverses it yet. Database errors
    // reach the caller.
    bool CancelOutAllowed(const ExamLine& line, const QString& GHH000);

private:
    DbSession& m_db;
    std::vector<ExamLine> m_lines;
};

// The Delete button on an exam page for the chosen rows of its list: each refusal shown
// (ShowWarning) and the row passed; then the doctor asked once (naming the item for one
// row); each request deleted on its own, a database error
// shown under Caption and the rest left. True when anything was deleted. The card check is
// the caller's.
bool DeleteExamRequests(ExamRequests& exams, const std::vector<int>& rows, const RequestVisit& visit,
                        const QString& kind, const QString& caption);

// The exam page's part (step Exam): one SP_YS_JCSQWH_SF of the panel while EditFlagExam
// is set on the exam page.
class ExamSavePart : public IVisitSavePart {
public:
    ExamSavePart(const VisitContext& visit, std::function<ExamEntry()> entry,
                 std::function<RequestVisit()> requestVisit);
    SaveStep Step() const override { return SaveStep::Exam; }
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun& run) override;
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun& run) override;
    QString lastNumber;
    std::function<void(const QString& number)> afterCommit;
    // The page focuses the field a refusal names ("registration", "department", "item").
    std::function<void(const QString& field)> focusField;

private:
    const VisitContext& m_visit;
    std::function<ExamEntry()> m_entry;
    std::function<RequestVisit()> m_requestVisit;
    RequestProcs m_procs;
    ExamEntry m_checked;
    QString m_written;
    QStringList m_notices;
};

// A row of the catalogue exam page's item list.
struct ExamCatalogueRow {
    QString ZLXMID, ZLXMJC;
    bool ticked = false;
    bool urgent = false;
    QString ZXKS00, ZXKSMC;  // executing department
    QString SL0000 = QStringLiteral("1");
    QString BWMC00, BWBH00;  // body parts
    QString JCLBID;          // exam category: the body parts offered
    // What the patient pays: the item's price, and for an insured patient the class and
    // self-pay ratio his scheme gives it (both empty for a self-paying patient).
    double SFJE00 = 0;
    QString YBLBMC{}, ZFBL00{};
};

// The catalogue exam page's part (step ExamLN): every ticked row one new request; a
// ticked row without an executing department refuses the save before
// anything is written.
class ExamCatalogueSavePart : public IVisitSavePart {
public:
    ExamCatalogueSavePart(std::function<std::vector<ExamCatalogueRow>()> rows, std::function<QString()> diagnosis,
                          std::function<RequestVisit()> requestVisit, std::function<QString()> specialDisease = {});
    SaveStep Step() const override { return SaveStep::ExamLN; }
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun& run) override;
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun& run) override;
    void AfterVisitShown(SaveRun&) override
    {
        if (afterVisitShown)
            afterVisitShown();
    }
    QStringList written;  // the request numbers of the last save
    // After the commit: the page shows its requests again; once the window has shown the
    // saved visit: the request forms and the own department's execution.
    std::function<void()> afterCommit;
    std::function<void()> afterVisitShown;
    // Before the requests are written, outside any unit: the visit's special disease asked
    // when the switches want it (the page selects the choice in its combo, which the write
    // reads). None: not asked.
    std::function<void()> chooseSpecialDisease;

private:
    std::function<std::vector<ExamCatalogueRow>()> m_rows;
    std::function<QString()> m_diagnosis;
    std::function<RequestVisit()> m_requestVisit;
    std::function<QString()> m_specialDisease;
    RequestProcs m_procs;
    QStringList m_pending;
    QStringList m_notices;
};

// ---- the code trees of the catalogue pages ------------------------------------------------------

// One node of a code tree: its name and code, its parent (-1 at the top) and depth.
struct CodeTreeNode {
    QString name;
    QString code;
    int parent = -1;
    int depth = 0;
};
// The nodes in sorted (depth-first) order: an entry goes under the nearest earlier entry
// whose code is a prefix of its own, at most 20 levels deep; without one it is a top node.
// Codes compare in upper case unless caseSensitive.
std::vector<CodeTreeNode> BuildCodeTree(const std::vector<std::pair<QString, QString>>& namesAndCodes,
                                        bool caseSensitive = false);

// The catalogue's nodes in tree order: id, name, parent id (0 at the top).
struct ExamCatalogueNode {
    QString JCMLID, JCMLMC, FLID00;
};
std::vector<ExamCatalogueNode> ExamCatalogue(DbSession& db);
// The exam items of a catalogue, unticked, quantity 1, with the first valid executing
// department of XT_KSZXXM (none when it has none), in item-number order. The items of
// every hospital and of the scope's hospital; for an insured patient (scope's centre
// class set and not "0") the items his scheme (centre class, patient class, fee class)
// lists, priced with its class and ratio, and the free items; the scope's disease is not
// used here. Database errors reach the caller.
std::vector<ExamCatalogueRow> ExamCatalogueItems(DbSession& db, const QString& JCMLID, const LabItemScope& scope = {});
// The item the catalogue page's item search chose, alone and ticked, in the list's
// columns: of every hospital or the scope's, whatever the patient's insurance (priced with
// his scheme's class and ratio where it lists the item). Database errors reach the caller.
std::vector<ExamCatalogueRow> ExamCatalogueSearchItem(DbSession& db, const QString& ZLXMID,
                                                      const LabItemScope& scope = {});
// The departments the catalogue page's department lookup offers for an item
// (ShowExamDepartmentLookup): its receiving departments from the login department, else
// its valid executing departments; the visit's treating department when there are none
// or when the ordering department executes the item (DLBQZX "Y"). Database errors reach
// the caller.
QStringList ExamDepartmentChoices(DbSession& db, const QString& ZLXMID, const RequestVisit& visit);
