#pragma once
#include "db/DbResult.h"
#include "common/VisitSaveParts.h"
#include "db/DbId.h"

#include <QString>
#include <functional>
#include <memory>

class DbSession;
struct RecordParams;
class CachedRowsModel;

// Who writes the diagnoses and where the visit stands: the logged-in doctor (FDoctorId,
// CurEmpName, FDeptId) and the open visit (GHID00, GHH000).
struct DiagnosisWriter {
    QString doctorId;
    QString doctorName;
    QString deptId;
    DbId GHID00;
    QString GHH000;
};

// The diagnoses of a visit as the record page's grids edit them (YS_BRZDXX): the western
// list QueryXyzd (SFXYZD "1", categories "3" main, "4" other, "5" subordinate) and the TCM
// list QueryZyzd (SFXYZD "0", "1" disease, "2" syndrome). Both grids of each kind (first
// visit and follow-up) edit the same list. Nothing typed reaches the database before the
// visit's save: the lists are cached rows that DiagnosisSavePart turns into statements.
class DiagnosisLists {
public:
    // The lists' rules read the record settings they are handed (the process's WsParams in
    // the program), as they are handed the visit's writer.
    explicit DiagnosisLists(const RecordParams& params);
    ~DiagnosisLists();

    CachedRowsModel& Western() { return *m_western; }
    CachedRowsModel& Tcm() { return *m_tcm; }

    // The writer of new rows (the login and the open visit).
    void SetWriter(const DiagnosisWriter& writer) { m_writer = writer; }
    const DiagnosisWriter& Writer() const { return m_writer; }

    // LoadVisitRecord's diagnoses: both lists of the visit. GHRQ00 limits the western rows
    // to visits registered on or after it ("19000101" for all). With asNew every row loses
    // its ZDXXID, so the save inserts them as new rows of the open visit (a quote).
    // Database errors reach the caller.
    void Load(DbSession& db, DbId ghid, const QString& GHRQ00 = QStringLiteral("19000101"), bool asNew = false);
    // Empty lists (no visit).
    void Clear();
    // The visit's lists loaded unless they already are its lists or are being edited.
    void EnsureVisit(DbSession& db, DbId ghid);
    DbId LoadedVisit() const { return m_loaded; }

    // Whether the grids take input: the record page is in edit, or a prescription is
    // being written beside them.
    bool Editing() const { return m_editing; }
    void SetEditing(bool on);
    // Told when the lists start or stop taking input (the grids follow).
    std::function<void()> onEditingChanged;
    // The TCM panel PnlZyzd is shown (its list is checked and saved only then).
    bool TcmShown() const { return m_tcmShown; }
    void SetTcmShown(bool on) { m_tcmShown = on; }
    bool HasPendingChanges() const;
    // The typed changes dropped: the lists as last loaded or stored.
    void CancelChanges();

    // QueryXyzdNewRecord / QueryZyzdNewRecord: a new row with the writer's visit and
    // doctor, not suspected; western category "4"; TCM "2" for the second row (or with
    // YS_ZYJBZDLBSFMRWZH "Y"), else "1". Returns the row.
    int AppendWestern();
    int AppendTcm();
    // The western row that takes a disease chosen in the ICD picker while the grid's cursor
    // is not on a name (the 诊断分类 button from another column, or no row yet): the
    // current row while its name is blank, else the last row while its name is blank,
    // else a new row. A written diagnosis is never replaced from elsewhere than its name,
    // and the choice is never dropped.
    int WesternRowForChosenName(int currentRow);
    // The own-diagnosis guard: with WsParams.YS_SFYXYSXGQTYSZD "N" a row of another doctor
    // may not be typed into ("非本医师书写的诊断,无权修改！"). False after the warning.
    bool MayType(const CachedRowsModel& list, int row) const;

    // Counts for the add command's diagnosis prerequisites.
    int WesternCount() const;
    int TcmCount() const;

    // TfrmYS_CFLR.CheckDiagnoses, before anything is written. recordOfOtherVisit: the
    // record page shows another visit's record (the diagnosis-required rule does not
    // apply then). focus(list, row, column) places the cursor of a refusal. False after
    // its message.
    struct CheckPlace {
        bool tcm = false;
        int row = -1;
        int column = 0;
    };
    bool CheckDiagnoses(DbSession& db, bool recordOfOtherVisit, const std::function<void(const CheckPlace&)>& focus);
    // CheckInvalidDataZDXX of the registration window: the rows' rules of CheckDiagnoses,
    // then the diagnosis the registration requires (required: YS_SFBXYZDCNBCGH "Y", both
    // lists empty) and, under YS_LRZDXZ "6", a main diagnosis among the named rows; each
    // refusal told with ShowInfo in the registration window's words. False after its message.
    bool CheckRegistrationDiagnoses(DbSession& db, bool required, const std::function<void(const CheckPlace&)>& focus);

    // TfrmYS_CFLR.SavePageLines kinds -1 (western) and, with the TCM panel shown, 0 (TCM):
    // the kept rows updated (the saving doctor becomes their diagnosing doctor), the new
    // ones inserted for the visit, the visit's rows of those kinds no longer listed
    // deleted first. Every value bound. Answers the ids the new rows got, in the order of
    // the rows (western first). Database errors reach the caller.
    QStringList SavePageLines(DbSession& db, const SaveVisitValues& visit);
    // The same writes, answering the rows of the new ids (AscendingIds gives them in the
    // order of the rows) to be looked at only when needed: in a save that sends its
    // statements together, after the commit.
    DbResult WritePageLines(DbSession& db, const SaveVisitValues& visit);
    // After the commit: the new rows take their ids and every row is what is stored.
    void Stored(const QStringList& newIds);

    // CarryOverLastDiagnoses: rows shown from an earlier visit (stored under another visit
    // than the one being saved) are moved with every diagnosis of that visit onto the
    // visit saved (only with YS_SFXSSCZD "Y" and MZYS_GHZJBC "N"), in a unit of its own; a
    // failure is rolled back and told ("传入病人上次诊断信息失败！") and the save goes on.
    void CarryOverLastDiagnoses(DbSession& db, DbId GHID00, const QString& GHH000);

private:
    void fillNewRow(CachedRowsModel& list, int row);
    // The writer's visit, doctor and department filled into what a kept row leaves empty.
    void completeRow(CachedRowsModel& list, int row);
    // mainRequired: YS_LRZDXZ "6" asks for a main diagnosis here (the record's save).
    bool checkWesternRows(const std::function<void(const CheckPlace&)>& focus, bool mainRequired = true);
    bool checkTcmRows(const std::function<void(const CheckPlace&)>& focus);
    // YS_ZYJBZDSFBXYZHZD: a TCM syndrome diagnosis beside the TCM diagnoses or herbal orders.
    bool checkTcmSyndrome(DbSession& db, const std::function<void(const CheckPlace&)>& focus);
    const RecordParams& m_params;
    std::unique_ptr<CachedRowsModel> m_western;
    std::unique_ptr<CachedRowsModel> m_tcm;
    DiagnosisWriter m_writer;
    bool m_editing = false;
    bool m_tcmShown = true;
    DbId m_loaded;
};

// The diagnoses' part of the visit's save (step Record): it takes part while the record
// page is in edit (recordFlag) or the lists hold typed changes; CheckDiagnoses before
// anything is written; the diagnosis lines inside the unit (a duplicate name "诊断名称不能
// 重复！", a missing value "诊断名称，诊断类别不能为空！", other errors the database's text);
// after the commit the lists are read back as stored and stop taking input.
class DiagnosisSavePart : public IVisitSavePart {
public:
    // recordFlag: the record page's edit flag of the visit being saved.
    DiagnosisSavePart(DiagnosisLists& lists, std::function<int()> recordFlag)
        : m_lists(lists), m_recordFlag(std::move(recordFlag))
    {
    }

    SaveStep Step() const override { return SaveStep::Record; }
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun& run) override;
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun& run) override;
    // The diagnoses are written and kept (and carried over) under the registration's visit.
    void VisitRegistered(SaveRun& run, const SaveVisitValues& before) override;

    // Whether the record page shows another visit's record (CurOperYwdh's record entry).
    std::function<bool()> recordOfOtherVisit;
    std::function<void(const DiagnosisLists::CheckPlace&)> focus;
    std::function<void()> saved;

private:
    DiagnosisLists& m_lists;
    std::function<int()> m_recordFlag;
    DbResult m_newIds;
};
