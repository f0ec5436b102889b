#pragma once
#include "db/DbResult.h"
#include "common/EncounterState.h"
#include "common/VisitSaveParts.h"
#include "prescription/PrescriptionRecords.h"

#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class DbSession;
class IPrescriptionDialogs;
class PrescriptionLinesModel;
struct PatientIdentity;

// TfrmYS_CFLR.SavePageLines for prescription lines (kinds 1 western/patent, 2 herbal,
// 3 narcotic) of the number: the lines that keep their CFID00 updated, the new ones
// inserted with ids of SQ_YS_CFMX00_CFID00, and — for a prescription that already has
// lines in the database (existing true) — the lines no longer listed deleted first.
// Every value bound; each kind of statement runs once for all its lines. Database
// errors reach the caller.
// Answers the rows of the ids the new lines got (AscendingIds of core/SqlRoutines.h gives
// them in the order of the lines), looked at only when needed: in a save that sends its
// statements together, after the commit.
DbResult SavePrescriptionLines(DbSession& db, PageTag kind, const QString& cflsh0,
                               const std::vector<QVariantMap>& lines, bool existing);

// TfrmYS_CFLR.CheckDrugPermission over the drugs of the lines: the first line whose
// antibiotic, prescription, poison, narcotic, psychotropic or valuable level the doctor
// does not reach gives the text to show ("抗生素权限不足：[" name "]!" …); empty when
// every line passes. levelsOf maps YPNM00 to the drug's levels.
QString DrugPermissionRefusal(const PrescriberLevels& doctor, const std::vector<QVariantMap>& lines,
                              const QMap<QString, QVariantMap>& levelsOf);

// What a prescription page holds while a prescription is written: its page (tag), its
// number and edit flag (the page's CurOperYwdh number and EditFlag… by reference), the
// header fields its controls give and the lines of its grid. A page fills the header
// from its controls through collect before the checks; a driver without a window sets
// the header itself.
struct PrescriptionDraft {
    PrescriptionDraft(PageTag tag, QString& number, int& editFlag, PrescriptionLinesModel& lines)
        : tag(tag), number(number), editFlag(editFlag), lines(lines)
    {
    }
    PageTag tag;
    QString& number;
    int& editFlag;
    PrescriptionLinesModel& lines;
    PrescriptionHeader header;
    PrescriberLevels levels;         // the doctor's levels (FPrescriberLevels)
    int currentRow = -1;             // the grid's current line (per-dose maximum of the save)
    bool herbalUnderReview = false;  // WsParams.YF_ZYCF_SFSH on: herbal pharmacy state "4"
    std::function<void()> collect;   // header from the page's controls
    std::function<void(int row, const QString& field)> focusCell;  // a check's place
    std::function<void()> saved;                                   // after the commit: show the page again
    // The herbal header's checks (they come after the lines' in the save's order); false
    // refuses. Unset: only "no lines" is refused.
    std::function<bool()> headerChecks;

    // What the checks before the save know of the page besides its lines.
    QString pharmacyName;                          // the pharmacy combo's text (the stock messages name it)
    int pharmacyKind = 0;                          // narcotic page: the drug class its pharmacy keeps (2 herbal)
    bool narcoticDiagnosisChosen = true;           // narcotic page: IptEdtDMZD has a chosen entry
    QString allowedKinds = QStringLiteral("012");  // FAllowedCfKinds
    IPrescriptionDialogs* dialogs = nullptr;       // null: the program's windows
    // CalcDrugLineTotal of the page for a line (kind "0", herbal "2").
    std::function<void(int row)> calcLineTotal;
    // The western or narcotic grid's total column is read-only: the doctor could not have
    // set the totals, so the save works each one out again.
    bool totalReadOnly = false;
    // The amount the line checks worked out, for the page's amount edit.
    std::function<void(const Money& amount)> showAmount;
    // A control of the page a check sends the doctor to (its objectName).
    std::function<void(const QString& control)> focusControl;
    // What the checks leave for the writer, inside the save's unit of work: the ID number
    // confirmed for an abortion-control drug, the identity confirmed for a narcotic
    // prescription (both written to the patient's row BM_BRXXB0).
    QString confirmedIdNumber;
    std::shared_ptr<PatientIdentity> confirmedIdentity;
    // After the commit: the patient's ID number as now stored (the visit's patient record
    // takes it).
    std::function<void(const QString& idNumber)> patientIdStored;
};

// TfrmYS_CFLR.CheckDiagnosisForDrugKinds after a prescription is stored: one information
// box (caption "提示") naming the diagnoses the visit still lacks for the prescription's
// drug classes ("开具西药处方请及时填写病历界面的西医诊断" …); nothing when none is missing.
// A database error is shown and refuses nothing.
void CheckDiagnosisForDrugKinds(DbSession& db, const QString& cflsh0);

// The prescription page's part of the visit's save (step Western, Herbal or Narcotic by
// the draft's tag), while the page is being written:
// - before the save: the header collected, lines without a drug name dropped, the
//   per-dose maximum of the current line, the insurance amount limit, "没有具体药品不能
//   保存！", every drug still in the dictionary (a drug that has left it is named, not
//   dropped silently), the doctor's drug permissions, the lines back to state "0" and the
//   total;
// - inside the save: on modify the old pharmacy copy removed (refused when the desk has
//   charged or the pharmacy dispensed it meanwhile), the lines, then the header, then —
//   on the page the save was pressed on — the pharmacy copy rebuilt with its BCCFH0;
// - after the commit: the lines take the ids they were stored under (the model holds what
//   is stored, without reading it back).
// Where the prescription writers leave, in SaveRun::shared, the prescriptions whose
// derived requests DerivedRequestsPart writes (number → herbal): a map, since a question
// writes every part again.
inline QString DerivedRequestsKey()
{
    return QStringLiteral("DerivedRequests");
}

// The requests the usages of the prescriptions written in this save derive
// (SP_YS_YJXMZDDC: an infusion its 静脉输液, a skin test its fee), written in the save's
// unit after the visit's request restriction, which does not count them, and before the
// prescription follow-ups. They stand or fall with the prescription; a database error
// stops the save with its text. One per save (the window's), whatever the pages.
class DerivedRequestsPart : public IVisitSavePart {
public:
    SaveStep Step() const override { return SaveStep::DerivedRequests; }
    bool TakesPart(const SaveRun&) const override { return true; }
    bool CheckBeforeSave(SaveRun&) override { return true; }
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun&) override {}
};

class PrescriptionSavePart : public IVisitSavePart {
public:
    explicit PrescriptionSavePart(PrescriptionDraft& draft) : m_draft(draft) {}

    SaveStep Step() const override;
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun& run) override;
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun& run) override;

    PrescriptionDraft& Draft() { return m_draft; }

private:
    bool refuse(const QString& text, int row = -1, const QString& field = {});
    PrescriptionDraft& m_draft;
    DbResult m_newIds;  // the ids of the new lines, given to the rows once committed
};
