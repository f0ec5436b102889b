/*
 * Keeps a visit's western and TCM diagnoses in two cached row lists, from reading through input
 * and checks to storing. Load fills the lists, and the Append methods stamp new rows with the
 * visit and doctor held in m_writer, so the writer has to be current before rows are added or
 * checked. The checks do more than judge: they drop unnamed rows, complete missing fields and add
 * starter rows when they refuse. WritePageLines then makes the table match the lists, and Stored
 * hands the new ids back to the rows that had none. DiagnosisSavePart runs these steps in that
 * order within a save and ends input after the commit.
 */
#include "record/DiagnosisLists.h"
#include "common/DiagnosisKinds.h"
#include "common/EncounterState.h"
#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "widgets/CachedRowsModel.h"

#include <algorithm>

namespace {

// The pick codes and names pair up by position, so both lists need the same length and order:
// "1","0" goes with "是","否".
CachedRowsModel::Column DxColumn(const char* field, const char* title, QStringList codes = {}, QStringList names = {},
                                 bool readOnly = false, int width = 0)
{
    CachedRowsModel::Column c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.pickCodes = std::move(codes);
    c.pickNames = std::move(names);
    c.readOnly = readOnly;
    c.maxColumns = width;
    return c;
}

// Trimmed, so a name or code made only of blanks counts as empty in every check that reads through
// here.
QString DxText(const CachedRowsModel& m, int row, const char* field)
{
    return m.text(row, QString::fromLatin1(field)).trimmed();
}

// The order is a contract with WritePageLines: its arrays are bound by position to the unnest
// aliases z,icd,ms,mc,yz,ys,xm,ks,fw,bw in both statements. Moving or adding a field here means
// changing both aliases and the placeholder counts.
const char* const kDxFields[] = {"ZZDBZ0", "ICD900", "ZDMSMC", "ZDMC00", "SFYZ00",
                                 "JZYS00", "JZYSXM", "JZKS00", "FWMC00", "BWMC00"};

// The focus callback is optional; without it a check still warns and refuses, only the cursor
// stays where it was.
void PlaceCursor(const std::function<void(const DiagnosisLists::CheckPlace&)>& focus, bool tcm, int row, int column)
{
    if (focus)
        focus({tcm, row, column});
}

}  // namespace

DiagnosisLists::DiagnosisLists(const RecordParams& params)
    : m_params(params), m_western(std::make_unique<CachedRowsModel>()), m_tcm(std::make_unique<CachedRowsModel>())
{
    const QStringList yesNo{QStringLiteral("1"), QStringLiteral("0")};
    const QStringList yesNoNames{QStringLiteral("是"), QStringLiteral("否")};
    m_western->setColumns(
        {DxColumn("ZZDBZ0", "类别",
                  {WesternDiagnosisCode(WesternDiagnosisKind::Main), WesternDiagnosisCode(WesternDiagnosisKind::Other),
                   WesternDiagnosisCode(WesternDiagnosisKind::Subordinate)},
                  {QStringLiteral("主要"), QStringLiteral("其它"), QStringLiteral("丛属")}),
         DxColumn("FWMC00", "方位", {}, {}, false, 100), DxColumn("BWMC00", "部位", {}, {}, false, 200),
         DxColumn("ZDMC00", "西医诊断名称", {}, {}, false, 60), DxColumn("ZDMSMC", "备注", {}, {}, false, 200),
         DxColumn("SFYZ00", "疑诊", yesNo, yesNoNames), DxColumn("ICDJMC", "ICD码", {}, {}, true)});
    // ICDJMC is read-only here and in the western list because it is text made by the Load
    // queries; the code that gets stored is ICD900, which has no column.
    m_tcm->setColumns(
        {DxColumn("ZZDBZ0", "类别", {TcmCategoryCode(TcmCategory::Disease), TcmCategoryCode(TcmCategory::Syndrome)},
                  {QStringLiteral("疾病"), QStringLiteral("证型")}),
         DxColumn("ZDMC00", "中医诊断名称", {}, {}, false, 60), DxColumn("SFYZ00", "疑诊", yesNo, yesNoNames),
         DxColumn("ZDMSMC", "备注", {}, {}, false, 200), DxColumn("ICDJMC", "ICD码", {}, {}, true)});
    // Fields the code reads and writes by name without showing them in both lists: the row's id,
    // its visit, its doctor and the ICD code. The TCM list has no columns for FWMC00 and BWMC00,
    // yet both are loaded and saved for it too.
    for (CachedRowsModel* m : {m_western.get(), m_tcm.get()})
        for (const char* f : {"ZDXXID", "GHID00", "GHH000", "ICD900", "JZYS00", "JZYSXM", "JZKS00", "SFXYZD", "SFCRB0",
                              "FWMC00", "BWMC00"})
            m->addField(QString::fromLatin1(f));
}

DiagnosisLists::~DiagnosisLists() = default;

// Replaces the rows of both lists whether or not input is under way; EnsureVisit is the guarded
// way in. With asNew the rows serve as a template: they keep their content but lose their ids.
void DiagnosisLists::Load(DbSession& db, DbId ghid, const QString& GHRQ00, bool asNew)
{
    // GHRQ00 is a lower bound on the visit's registration date, compared as YYYYMMDD text. Empty
    // becomes 19000101, which in practice lets every visit through. The bound applies to the
    // western rows only; the TCM query has none.
    m_western->load(db.exec(
        {QStringLiteral(
             "select a.ZDXXID,a.GHID00,a.GHH000,a.ZZDBZ0,a.ICD900,a.ZDMSMC,a.JZYS00,a.JZYSXM,a.JZKS00,a.ZDMC00,"
             "a.SFYZ00,a.SFXYZD,b.SFCRB0,(SELECT TRIM(ICD900)||' '||JBMC00 FROM XT_ICD900 WHERE ICD900=a.ICD900)"
             " ICDJMC,a.FWMC00,a.BWMC00 from YS_BRZDXX a left join XT_ICD900 b on a.ICD900=b.ICD900"
             " where a.SFXYZD='1' and a.GHID00=? and exists(select 1 from SF_BRXXB0 where GHID00=a.GHID00"
             " and GHRQ00>=?) order by a.ZZDBZ0,a.ZDXXID"),
         {ghid.toDb(), GHRQ00.isEmpty() ? QStringLiteral("19000101") : GHRQ00}}));
    m_tcm->load(
        db.exec({QStringLiteral(
                     "select a.ZDXXID,a.GHID00,a.GHH000,a.ZZDBZ0,a.ICD900,a.ZDMSMC,a.JZYS00,a.JZYSXM,a.JZKS00,a.ZDMC00,"
                     "a.SFYZ00,a.SFXYZD,a.BWMC00,a.FWMC00,trim(a.ICD900) ICDJMC"
                     " from YS_BRZDXX a where a.SFXYZD='0' and a.GHID00=? order by a.ZZDBZ0,a.ZDXXID"),
                 {ghid.toDb()}}));
    // A template load belongs to no visit, so m_loaded stays none and a later EnsureVisit for the
    // same visit reads again.
    m_loaded = asNew ? DbId() : ghid;
    // A row without ZDXXID is inserted by WritePageLines instead of updated, so the rows of the
    // visit copied from stay as they are.
    if (asNew)
        for (CachedRowsModel* m : {m_western.get(), m_tcm.get()})
            for (int r = 0; r < m->rowCount(); ++r)
                m->setValue(r, QStringLiteral("ZDXXID"), QVariant());
}

// Reads only when the visit differs from the loaded one, and not during input, since a reload
// would throw away what the doctor has typed.
void DiagnosisLists::EnsureVisit(DbSession& db, DbId ghid)
{
    if (m_editing || ghid.isNone() || ghid == m_loaded)
        return;
    Load(db, ghid);
}

void DiagnosisLists::Clear()
{
    m_loaded = DbId();
    for (CachedRowsModel* m : {m_western.get(), m_tcm.get()}) {
        // Deletes from the end, so no remaining row changes its index on the way.
        while (m->rowCount() > 0)
            m->deleteRow(m->rowCount() - 1);
        // The deletions only empty the screen. Committing them in the cache keeps them from
        // counting as pending changes, which would draw DiagnosisSavePart into a save.
        m->commitUpdates();
    }
}

// The flag and both lists change before the callback runs, so a listener that asks Editing() gets
// the new state.
void DiagnosisLists::SetEditing(bool on)
{
    m_editing = on;
    m_western->setEditable(on);
    m_tcm->setEditable(on);
    if (onEditingChanged)
        onEditingChanged();
}

bool DiagnosisLists::HasPendingChanges() const
{
    return m_western->hasPendingChanges() || m_tcm->hasPendingChanges();
}

void DiagnosisLists::CancelChanges()
{
    m_western->cancelUpdates();
    m_tcm->cancelUpdates();
}

// Stamps a new row with the visit and doctor of m_writer and sets "疑诊" to no. The caller still has
// to set SFXYZD and the category, which differ between the lists.
void DiagnosisLists::fillNewRow(CachedRowsModel& list, int row)
{
    list.setValue(row, QStringLiteral("GHID00"), m_writer.GHID00.toDb());
    list.setValue(row, QStringLiteral("GHH000"), m_writer.GHH000);
    list.setValue(row, QStringLiteral("JZYS00"), m_writer.doctorId);
    list.setValue(row, QStringLiteral("JZYSXM"), m_writer.doctorName);
    list.setValue(row, QStringLiteral("JZKS00"), m_writer.deptId);
    list.setValue(row, QStringLiteral("SFYZ00"), QStringLiteral("0"));
}

int DiagnosisLists::AppendWestern()
{
    const int row = m_western->appendRow();
    fillNewRow(*m_western, row);
    m_western->setValue(row, QStringLiteral("SFXYZD"), QStringLiteral("1"));
    // Every new western row starts as "其它"; the doctor picks "主要".
    m_western->setValue(row, QStringLiteral("ZZDBZ0"), WesternDiagnosisCode(WesternDiagnosisKind::Other));
    return row;
}

int DiagnosisLists::AppendTcm()
{
    // The count is taken before the append: with one row present, before is 1 and the second row
    // asks for the syndrome category even when TcmSyndromeFirst is off. From the third row on,
    // only the parameter decides.
    const int before = m_tcm->rowCount();
    const int row = m_tcm->appendRow();
    fillNewRow(*m_tcm, row);
    m_tcm->setValue(row, QStringLiteral("SFXYZD"), QStringLiteral("0"));
    const bool syndrome = before == 1 || m_params.TcmSyndromeFirst;
    m_tcm->setValue(row, QStringLiteral("ZZDBZ0"), TcmCategoryCode(FirstTcmCategory(syndrome)));
    return row;
}

// Finds the row for a chosen name without overwriting a named one: the current row if its name is
// blank, else the last row if blank, else a new one. With rows "A", "", "B" and the cursor on "A",
// the blank middle row is not considered and a fourth row is added.
int DiagnosisLists::WesternRowForChosenName(int currentRow)
{
    const CachedRowsModel& w = *m_western;
    if (currentRow >= 0 && currentRow < w.rowCount() && DxText(w, currentRow, "ZDMC00").isEmpty())
        return currentRow;
    const int last = w.rowCount() - 1;
    if (last >= 0 && DxText(w, last, "ZDMC00").isEmpty())
        return last;
    return AppendWestern();
}

// Gives true for a row outside the list, so typing that starts a new row is not refused. Otherwise
// the row's JZYS00 must equal the writer's id; a row with no doctor therefore counts as someone
// else's.
bool DiagnosisLists::MayType(const CachedRowsModel& list, int row) const
{
    if (m_params.YS_SFYXYSXGQTYSZD || row < 0 || row >= list.rowCount())
        return true;
    if (DxText(list, row, "JZYS00") == m_writer.doctorId.trimmed())
        return true;
    ShowWarning(QStringLiteral("非本医师书写的诊断,无权修改！"));
    return false;
}

int DiagnosisLists::WesternCount() const
{
    return m_western->rowCount();
}

int DiagnosisLists::TcmCount() const
{
    return m_tcm->rowCount();
}

// Fills only what is empty, so a doctor already named in the row survives the checks. A GHID00
// below 1 counts as missing, which covers rows that carry 0 in place of a visit.
void DiagnosisLists::completeRow(CachedRowsModel& m, int r)
{
    if (DxText(m, r, "SFYZ00").isEmpty())
        m.setValue(r, QStringLiteral("SFYZ00"), QStringLiteral("0"));
    if (DxText(m, r, "GHID00").isEmpty() || m.text(r, QStringLiteral("GHID00")).toDouble() < 1)
        m.setValue(r, QStringLiteral("GHID00"), m_writer.GHID00.toDb());
    if (DxText(m, r, "GHH000").isEmpty())
        m.setValue(r, QStringLiteral("GHH000"), m_writer.GHH000);
    if (DxText(m, r, "JZYS00").isEmpty())
        m.setValue(r, QStringLiteral("JZYS00"), m_writer.doctorId);
    if (DxText(m, r, "JZYSXM").isEmpty())
        m.setValue(r, QStringLiteral("JZYSXM"), m_writer.doctorName);
    if (DxText(m, r, "JZKS00").isEmpty())
        m.setValue(r, QStringLiteral("JZKS00"), m_writer.deptId);
}

// Drops unnamed rows, completes the others and allows at most one main diagnosis. A refusal stops
// at the first bad row, so rows after it are neither dropped nor completed yet. With mainRequired
// false the caller looks for a missing main diagnosis itself.
bool DiagnosisLists::checkWesternRows(const std::function<void(const CheckPlace&)>& focus, bool mainRequired)
{
    CachedRowsModel& w = *m_western;
    int kept = 0, main = 0;
    // The index moves on only past a kept row, because a deletion shifts the next row into r. With
    // rows blank, main, main: the blank goes at 0, the first main is counted at 0, and the second
    // at 1 brings the count to 2 and is refused.
    for (int r = 0; r < w.rowCount();) {
        if (DxText(w, r, "ZDMC00").isEmpty()) {
            w.deleteRow(r);
            continue;
        }
        if (DxText(w, r, "ZZDBZ0").isEmpty()) {
            PlaceCursor(focus, false, r, 0);
            ShowWarning(QStringLiteral("西医诊断类别必须填写！"));
            return false;
        }
        // Points rows read from an earlier visit at the open one. Their earlier visit is then
        // found only through the cache's original value, which CarryOverLastDiagnoses relies on.
        if (WsParams.YS_SFXSSCZD && DbId::fromText(DxText(w, r, "GHID00")) != m_writer.GHID00)
            w.setValue(r, QStringLiteral("GHID00"), m_writer.GHID00.toDb());
        completeRow(w, r);
        ++kept;
        if (IsWesternMainCode(DxText(w, r, "ZZDBZ0")) && ++main > 1) {
            PlaceCursor(focus, false, r, 0);
            ShowWarning(QStringLiteral("西医的主要诊断只能有一个！"));
            return false;
        }
        ++r;
    }
    // An empty list passes here; whether a visit may have no diagnosis at all is decided by the
    // callers. The added main row is unnamed, so if the doctor leaves it blank the next check
    // drops it and refuses again.
    if (mainRequired && kept > 0 && main == 0 && m_params.YS_LRZDXZ == '6') {
        const int row = AppendWestern();
        w.setValue(row, QStringLiteral("ZZDBZ0"), WesternDiagnosisCode(WesternDiagnosisKind::Main));
        PlaceCursor(focus, false, row, 1);
        ShowWarning(QStringLiteral("必须输入主要诊断！"));
        return false;
    }
    return true;
}

bool DiagnosisLists::checkTcmRows(const std::function<void(const CheckPlace&)>& focus)
{
    // With the TCM grid hidden its rows are left alone, as WritePageLines also leaves the stored
    // ones.
    if (!m_tcmShown)
        return true;
    CachedRowsModel& t = *m_tcm;
    for (int r = 0; r < t.rowCount();) {
        if (DxText(t, r, "ZDMC00").isEmpty()) {
            t.deleteRow(r);
            continue;
        }
        if (DxText(t, r, "ZZDBZ0").isEmpty()) {
            PlaceCursor(focus, true, r, 0);
            ShowWarning(QStringLiteral("中医诊断类别必须填写！"));
            return false;
        }
        completeRow(t, r);
        ++r;
    }
    return true;
}

// Applies the rule that a TCM diagnosis needs a syndrome. Yes refuses only when TCM rows exist
// without one; M also refuses an empty list when the visit has a prescription with YPDLBH 1 or 2.
// Other settings pass at once.
bool DiagnosisLists::checkTcmSyndrome(DbSession& db, const std::function<void(const CheckPlace&)>& focus)
{
    CachedRowsModel& t = *m_tcm;
    const YesNoM syndromeRule = m_params.TcmDiagnosisPairRule;
    if (syndromeRule == YesNoM::Yes || syndromeRule == YesNoM::M) {
        bool hasSyndrome = false, hasDisease = false;
        for (int r = 0; r < t.rowCount(); ++r) {
            const std::optional<TcmCategory> kind = TcmCategoryOf(DxText(t, r, "ZZDBZ0"));
            hasSyndrome = hasSyndrome || kind == TcmCategory::Syndrome;
            hasDisease = hasDisease || kind == TcmCategory::Disease;
        }
        const bool tcmRows = t.rowCount() > 0;
        bool refused = !hasSyndrome && tcmRows;
        // The database is asked only when the rows alone cannot settle it: no TCM rows and rule M.
        if (!hasSyndrome && !tcmRows && syndromeRule == YesNoM::M)
            refused = db.scalar({QStringLiteral("select count(*) as CFSL00 from YS_CFXXB0 where GHID00=? and "
                                                "(YPDLBH='1' or YPDLBH='2')"),
                                 {m_writer.GHID00.toDb()}})
                          .toInt() > 0;
        if (refused) {
            PlaceCursor(focus, false, 0, 0);
            ShowWarning(tcmRows
                            ? QStringLiteral("对不起，系统已经定义在有填写中医诊断的时候必须要填写证型类诊断！")
                            : QStringLiteral("对不起，系统已经定义在开具成药或者是草药处方后必须要填写证型类诊断！"));
            const TcmCategory first = FirstTcmCategory(m_params.TcmSyndromeFirst);
            if (!hasDisease) {
                const int r = AppendTcm();
                t.setValue(r, QStringLiteral("ZZDBZ0"), TcmCategoryCode(first));
            }
            if (!hasSyndrome) {
                const int r = AppendTcm();
                t.setValue(r, QStringLiteral("ZZDBZ0"), TcmCategoryCode(OtherTcmCategory(first)));
            }
            return false;
        }
    }
    return true;
}

bool DiagnosisLists::CheckDiagnoses(DbSession& db, bool recordOfOtherVisit,
                                    const std::function<void(const CheckPlace&)>& focus)
{
    // The order matters: the row checks drop unnamed rows first, so the count tests below see what
    // is left. The first refusal ends the chain, so the doctor gets one message at a time.
    if (!checkWesternRows(focus) || !checkTcmRows(focus) || !checkTcmSyndrome(db, focus))
        return false;
    CachedRowsModel& w = *m_western;
    CachedRowsModel& t = *m_tcm;
    if ((m_params.YS_LRZDXZ == '5' || m_params.YS_LRZDXZ == '6') && !recordOfOtherVisit && w.rowCount() == 0 &&
        t.rowCount() == 0) {
        ShowInfo(QStringLiteral("对不起，系统要求你先录入诊断并保存后，才继续此操作！"));
        // Both lists get a blank starter row and the cursor goes to the western one. Rows left
        // unnamed are dropped by the next row checks, so repeated attempts do not pile them up.
        const int tr = AppendTcm();
        t.setValue(tr, QStringLiteral("ZZDBZ0"), TcmCategoryCode(FirstTcmCategory(m_params.TcmSyndromeFirst)));
        const int wr = AppendWestern();
        w.setValue(wr, QStringLiteral("ZZDBZ0"), WesternDiagnosisCode(WesternDiagnosisKind::Main));
        PlaceCursor(focus, false, wr, 1);
        return false;
    }
    return true;
}

bool DiagnosisLists::CheckRegistrationDiagnoses(DbSession& db, bool required,
                                                const std::function<void(const CheckPlace&)>& focus)
{
    // The main-diagnosis test is switched off here and made at the end of this method, so the TCM
    // checks and the empty-list message come before it.
    if (!checkWesternRows(focus, false) || !checkTcmRows(focus) || !checkTcmSyndrome(db, focus))
        return false;
    CachedRowsModel& w = *m_western;
    CachedRowsModel& t = *m_tcm;
    if (required && w.rowCount() == 0 && t.rowCount() == 0) {
        ShowInfo(QStringLiteral("对不起，系统要求你先录入诊断并保存后，才继续此操作！"));
        const int tr = AppendTcm();
        t.setValue(tr, QStringLiteral("ZZDBZ0"), TcmCategoryCode(FirstTcmCategory(m_params.TcmSyndromeFirst)));
        const int wr = AppendWestern();
        w.setValue(wr, QStringLiteral("ZZDBZ0"), WesternDiagnosisCode(WesternDiagnosisKind::Main));
        PlaceCursor(focus, false, wr, 1);
        return false;
    }
    // The blank western rows went with the row checks; the named ones need a main one.
    if (m_params.YS_LRZDXZ == '6' && w.rowCount() > 0) {
        bool main = false;
        for (int r = 0; r < w.rowCount(); ++r)
            main = main || IsWesternMainCode(DxText(w, r, "ZZDBZ0"));
        if (!main) {
            ShowInfo(QStringLiteral("对不起，必须先录入主要诊断后,才能保存！"));
            const int row = AppendWestern();
            w.setValue(row, QStringLiteral("ZZDBZ0"), WesternDiagnosisCode(WesternDiagnosisKind::Main));
            PlaceCursor(focus, false, row, 1);
            return false;
        }
    }
    return true;
}

// For callers that need the new ids at once, sorted in the order Stored expects; the save part
// keeps the raw result and sorts it after the commit.
QStringList DiagnosisLists::SavePageLines(DbSession& db, const SaveVisitValues& visit)
{
    return AscendingIds(WritePageLines(db, visit));
}

// Makes the stored lines match the lists in three steps: delete what is gone, update rows with an
// id, insert those without. It needs an open transaction around it to be all or nothing. The lists
// themselves do not change; Stored does that later.
DbResult DiagnosisLists::WritePageLines(DbSession& db, const SaveVisitValues& visit)
{
    std::vector<std::pair<const CachedRowsModel*, int>> rows;
    QStringList kinds{QStringLiteral("1")};
    for (int r = 0; r < m_western->rowCount(); ++r)
        rows.emplace_back(m_western.get(), r);
    // Kind "0" joins the delete only while the TCM grid is shown; otherwise the visit's stored TCM
    // rows would all be deleted, as none of them is in kept.
    if (m_tcmShown) {
        kinds << QStringLiteral("0");
        for (int r = 0; r < m_tcm->rowCount(); ++r)
            rows.emplace_back(m_tcm.get(), r);
    }
    QStringList kept, updIds;
    // One array per field rather than one per row, so each statement runs once for any number of
    // rows. The inserts have one array more, for the kind (SFXYZD).
    QList<QStringList> upd(std::size(kDxFields)), ins(std::size(kDxFields) + 1);
    for (const auto& [m, r] : rows) {
        const QString id = DxText(*m, r, "ZDXXID");
        const bool update = !id.isEmpty();
        if (update) {
            kept << id;
            updIds << id;
        }
        QList<QStringList>& target = update ? upd : ins;
        for (size_t f = 0; f < std::size(kDxFields); ++f) {
            QString v = m->text(r, QString::fromLatin1(kDxFields[f]));
            if (QByteArray(kDxFields[f]) != "ZDMC00" && QByteArray(kDxFields[f]) != "ZDMSMC")
                v = v.trimmed();
            // Whoever saves a row becomes its diagnosing doctor.
            if (update && QByteArray(kDxFields[f]) == "JZYS00")
                v = visit.doctorId.trimmed();
            if (update && QByteArray(kDxFields[f]) == "JZYSXM")
                v = visit.empName;
            target[qsizetype(f)] << v;
        }
        if (!update)
            ins[qsizetype(std::size(kDxFields))] << (m == m_western.get() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    const QString ghh = PadKey(visit.GHH000.trimmed(), 12);
    // Removes the visit's lines whose ids are no longer in the lists. If 11, 12 and 13 are stored
    // and 12 was dropped, kept is 11 and 13 and only 12 goes. An empty kept matches every line of
    // the listed kinds, since <> ALL over an empty array is true.
    db.exec({QStringLiteral("delete from YS_BRZDXX where GHH000=? and SFXYZD = ANY(?) and ZDXXID <> ALL(?::numeric[])"),
             {ghh, kinds, kept}});
    if (!updIds.isEmpty()) {
        QVariantList values{QVariant(updIds)};
        for (const QStringList& a : upd)
            values << QVariant(a);
        db.exec({QStringLiteral(
                     "update YS_BRZDXX a set ZZDBZ0=NULLIF(t.z,''),ICD900=NULLIF(t.icd,''),ZDMSMC=NULLIF(t.ms,''),"
                     "ZDMC00=NULLIF(t.mc,''),SFYZ00=NULLIF(t.yz,''),JZYS00=NULLIF(t.ys,'')::numeric,"
                     "JZYSXM=NULLIF(t.xm,''),FWMC00=NULLIF(t.fw,''),BWMC00=NULLIF(t.bw,'')"
                     " from unnest(?::text[],?::text[],?::text[],?::text[],?::text[],?::text[],?::text[],"
                     "?::text[],?::text[],?::text[],?::text[]) as t(id,z,icd,ms,mc,yz,ys,xm,ks,fw,bw)"
                     " where a.ZDXXID=t.id::numeric"),
                 values});
    }
    DbResult newIds;
    if (!ins.first().isEmpty()) {
        // The visit comes from the save's values, not from the rows, so template rows copied from
        // another visit are stored under this one. The ordinality sort draws the sequence numbers
        // in list order, western rows first, which lets Stored match ids to rows.
        QVariantList values{visit.GHID00.toDb(), ghh};
        for (const QStringList& a : ins)
            values << QVariant(a);
        newIds = db.exec(
            {QStringLiteral("insert into YS_BRZDXX (ZDXXID,GHID00,GHH000,ZZDBZ0,ICD900,ZDMSMC,JZYS00,JZYSXM,JZKS00,"
                            "ZDMC00,SFYZ00,SFXYZD,ZDRQ00,ZDSJ00,BWMC00,FWMC00)"
                            " select nextval('SQ_YS_BRZDXX_ZDXXID'),?,?,NULLIF(t.z,''),NULLIF(t.icd,''),"
                            "NULLIF(t.ms,''),NULLIF(t.ys,'')::numeric,NULLIF(t.xm,''),NULLIF(t.ks,'')::numeric,"
                            "NULLIF(t.mc,''),NULLIF(t.yz,''),t.kind,to_char(localtimestamp,'YYYYMMDD'),"
                            "to_char(localtimestamp,'HH24:MI:SS'),NULLIF(t.bw,''),NULLIF(t.fw,'')"
                            " from (select * from unnest(?::text[],?::text[],?::text[],?::text[],?::text[],?::text[],"
                            "?::text[],?::text[],?::text[],?::text[],?::text[]) with ordinality as u(z,icd,ms,mc,yz,"
                            "ys,xm,ks,fw,bw,kind,n) order by n) t returning ZDXXID"),
             values});
    }
    return newIds;
}

// Walks the rows in the order WritePageLines collected them and gives each row without an id the
// next one. With ids 501 and 502 and one new row in each list, the western row gets 501 and the
// TCM row 502. Between the write and this call, no row may be added, removed or moved and the TCM
// grid may not be shown or hidden.
void DiagnosisLists::Stored(const QStringList& newIds)
{
    int next = 0;
    std::vector<CachedRowsModel*> lists{m_western.get()};
    if (m_tcmShown)
        lists.push_back(m_tcm.get());
    for (CachedRowsModel* m : lists)
        for (int r = 0; r < m->rowCount() && next < newIds.size(); ++r)
            if (DxText(*m, r, "ZDXXID").isEmpty()) {
                m->setValue(r, QStringLiteral("ZDXXID"), newIds[next++]);
                m->setValue(r, QStringLiteral("GHID00"), m_writer.GHID00.toDb());
                m->setValue(r, QStringLiteral("GHH000"), m_writer.GHH000);
            }
    m_western->commitUpdates();
    m_tcm->commitUpdates();
}

// Moves the stored diagnoses of earlier visits, found through the rows in the lists, to the open
// visit. It must run before the cache commits its updates, while the original GHID00 can still be
// told from the new one.
void DiagnosisLists::CarryOverLastDiagnoses(DbSession& db, DbId GHID00, const QString& GHH000)
{
    if (!WsParams.YS_SFXSSCZD || m_params.MZYS_GHZJBC != Yn::No || GHID00.isNone())
        return;
    // The visit a row is stored under is the one it was read with: the checks before the
    // save point every row at the open visit in the lists already, and a row without an
    // id is not stored anywhere yet.
    QList<DbId> earlier;
    for (CachedRowsModel* m : {m_western.get(), m_tcm.get()})
        for (int r = 0; r < m->rowCount(); ++r) {
            if (DxText(*m, r, "ZDXXID").isEmpty())
                continue;
            // For example, a row read under visit 100 and set to 120 by the checks still has 100
            // as its original value, so 100 goes into the list. Each visit is listed once, as the
            // update moves all its lines together.
            const QVariant stored = m->originalValue(r, QStringLiteral("GHID00"));
            const DbId from =
                DbId::fromText((stored.isValid() ? stored.toString() : DxText(*m, r, "GHID00")).trimmed());
            if (!from.isNone() && from != GHID00 && !earlier.contains(from))
                earlier << from;
        }
    for (const DbId& from : earlier) {
        // Each earlier visit has its own transaction, so a failure warns and undoes only that
        // visit's move while the others still go ahead.
        try {
            UnitOfWork work(db);
            db.exec({QStringLiteral("Update YS_BRZDXX SET GHID00=?, ghh000=? where ghid00=?"),
                     {GHID00.toDb(), PadKey(GHH000.trimmed(), 12), from.toDb()}});
            work.commit();
        } catch (const DbError&) {
            ShowWarning(QStringLiteral("传入病人上次诊断信息失败！"));
        }
    }
}

// Takes part when the record flag is set even if no diagnosis changed, so the required-diagnosis
// checks still run; otherwise only for pending input.
bool DiagnosisSavePart::TakesPart(const SaveRun&) const
{
    return m_recordFlag() != 0 || (m_lists.Editing() && m_lists.HasPendingChanges());
}

// The writer gets the run's visit before the checks, because they stamp it into incomplete and
// added rows.
bool DiagnosisSavePart::CheckBeforeSave(SaveRun& run)
{
    DiagnosisWriter w = m_lists.Writer();
    w.GHID00 = run.visit().GHID00;
    w.GHH000 = run.visit().GHH000;
    m_lists.SetWriter(w);
    return m_lists.CheckDiagnoses(run.db(), recordOfOtherVisit && recordOfOtherVisit(), focus);
}

// Takes over the visit numbers again once it is registered, as the ones copied before the checks
// may have changed; Stored writes them into the new rows.
void DiagnosisSavePart::VisitRegistered(SaveRun& run, const SaveVisitValues&)
{
    DiagnosisWriter w = m_lists.Writer();
    w.GHID00 = run.visit().GHID00;
    w.GHH000 = run.visit().GHH000;
    m_lists.SetWriter(w);
}

void DiagnosisSavePart::Write(UnitOfWork&, SaveRun& run)
{
    const QString caption = run.visit().windowCaption;
    // Also where the save's statements are sent together, at the commit.
    const auto stop = [caption](const DbError& e) {
        if (e.sqlState() == QStringLiteral("23505"))
            throw SaveStopped(SaveStop::detailBox(caption, QStringLiteral("诊断名称不能重复！"), e));
        if (e.sqlState() == QStringLiteral("23502"))
            throw SaveStopped(SaveStop::detailBox(caption, QStringLiteral("诊断名称，诊断类别不能为空！"), e));
        throw SaveStopped(SaveStop::database(caption, e));
    };
    DbSession::OnFailure onFailure(run.db(), stop);
    try {
        // The result is only kept here and read in AfterCommit, because the statements may not be
        // sent until the commit.
        m_newIds = m_lists.WritePageLines(run.db(), run.visit());
    } catch (const DbError& e) {
        stop(e);
    }
}

void DiagnosisSavePart::AfterCommit(SaveRun&)
{
    // The rows get their ids before input ends and before the saved callback runs, so a listener
    // finds the lists as stored. Clearing m_newIds keeps a later save from handing out old ids.
    m_lists.Stored(AscendingIds(m_newIds));
    m_newIds = DbResult();
    m_lists.SetEditing(false);
    if (saved)
        saved();
}
