/*
 * Reads what the syndrome dialogs offer and writes what the doctor decides. The free functions
 * answer whether a dialog is needed, list the service items and request the chosen service.
 * SyndromeChoice works in two phases: Load fills the recorded rows and the suggestions for one
 * visit and prescription, and SaveStep later writes the changes to both. Load must come first,
 * since the visit and registration number it stores go into the rows written afterwards. Database
 * errors are passed to the caller, except those of single suggestions, which SaveStep collects and
 * shows.
 */
#include "record/TcmSyndromes.h"

#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "db/UnitOfWork.h"
#include "widgets/CachedRowsModel.h"

namespace {

}  // namespace

QList<SyndromeItem> ReadSyndromeItems(DbSession& db)
{
    QList<SyndromeItem> items;
    DbResult q = db.exec(QStringLiteral("select ZLXMID, ZLXMJC, MRGHLB from VW_YS_ZYBZLZ order by XSXH00"));
    // The id and MRGHLB are trimmed because they serve as keys: DefaultSyndromeItem compares
    // MRGHLB exactly, and padding would make it miss.
    while (q.next())
        items << SyndromeItem{q.text(0).trimmed(), q.text(1), q.text(2).trimmed()};
    return items;
}

// The loop runs on after a match, so the last one wins: for MRGHLB values 1, 2, 2 and class 2 the
// answer is 2, not 1.
int DefaultSyndromeItem(const QList<SyndromeItem>& items, int defaultRegistrationClass)
{
    int found = -1;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].MRGHLB == QString::number(defaultRegistrationClass))
            found = i;
    return found;
}

bool SyndromeServiceOffered(DbSession& db, DbId ghid, const QString& registrationClass)
{
    if (!WsParams.YS_XZZYBZLZ)
        return false;
    // The commas around the class make it match a whole entry: class 1 is not found in ",11,12,".
    // The list itself must begin and end with a comma for its first and last entries to match.
    if (WsParams.CategoriesWithoutSyndrome.contains(QLatin1Char(',') + registrationClass.trimmed() + QLatin1Char(',')))
        return false;
    // Looks for a request with a positive quantity that no other row names in cxdjh0. One such row
    // is enough to withhold the offer, hence limit 1 and the negated answer.
    DbResult q = db.exec({QStringLiteral("select 1 from yj_yw0000 a, YS_ZYBZLZ b where a.zlxmid=b.zlxmid and "
                                         "a.mzzybz='0' and a.zyghid=? and a.sl0000>0 and not exists(select 1 from "
                                         "yj_yw0000 where zyghid=a.zyghid and cxdjh0=a.yjdjh0) limit 1"),
                          {ghid.toDb()}});
    return !q.next();
}

// Joins the prescription to the same view as Load does, so a positive count means that Load has
// suggestions to show.
bool PrescriptionWantsSyndromes(DbSession& db, const QString& prescriptionNo)
{
    return db.scalar({QStringLiteral("select count(*) from YS_CFMX00 a,VW_YS_YPDYZXLZYZD b where a.CFLSH0=? and "
                                     "a.YPNM00=b.YPNM00"),
                      {prescriptionNo}})
               .toLongLong() > 0;
}

QString RequestSyndromeService(DbSession& db, const SyndromeServiceOrder& o)
{
    UnitOfWork work(db);
    // The first call answers the request number, which the second needs, so their order is fixed.
    // An exception from either leaves before commit.
    const QString number =
        db.execWrite(
              {QStringLiteral("select PYJDJH0 from SP_YS_JCSQWH_SF(NULL, ?, ?, NULL, NULL, NULL, '0', 'N', ?, ?, ?,"
                              " 1, NULL, 2, ?, NULL, 'Y', ?, NULL, NULL)"),
               {o.ZLXMID.trimmed(), o.GHID00.toDb(), o.empNo, o.deptNo, o.deptNo, o.empNo, o.BRID00.toDb()}})
            .valueAt(0, 0)
            .toString()
            .trimmed();
    db.execWrite({QStringLiteral("select SP_YJ_YWZX00(?, NULL, 1, 0, ?, ?)"), {number, o.userCode, o.deptNo}});
    work.commit();
    return number;
}

SyndromeChoice::SyndromeChoice() : m_recorded(std::make_unique<CachedRowsModel>())
{
    CachedRowsModel::Column code;
    code.field = QStringLiteral("ICD900");
    code.title = QStringLiteral("编号");
    CachedRowsModel::Column name;
    name.field = QStringLiteral("ZDMC00");
    name.title = QStringLiteral("诊断名称");
    // The name cannot be typed; it is set from the lookup together with its code, which keeps the
    // two in step.
    name.readOnly = true;
    m_recorded->setColumns({code, name});
}

// Defined here, where CachedRowsModel is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
SyndromeChoice::~SyndromeChoice() = default;

// Starts a new round: both flags are reset, so a result from an earlier prescription cannot let
// the dialog close. A visit without a registration row gets an empty registration number.
void SyndromeChoice::Load(DbSession& db, DbId visitId, const QString& prescriptionNo)
{
    VisitId = visitId;
    PrescriptionNo = prescriptionNo;
    Saved = false;
    ChoiceRequired = true;
    DbResult reg = db.exec({QStringLiteral("select GHH000 from SF_BRXXB0 where GHID00=?"), {visitId.toDb()}});
    RegistrationNo = reg.next() ? reg.text(0) : QString();

    // The conditions on SFXYZD and ZZDBZ0 match the values SaveStep inserts, so rows written there
    // are found here next time. ZDXXID is read because updates and deletes find their row by it.
    m_recorded->load(db.exec({QStringLiteral("select ICD900,ZDMC00,ZDXXID,JZYS00,JZYSXM,JZKS00,GHID00,GHH000 from "
                                             "YS_BRZDXX where GHID00=? and SFXYZD='0' and ZZDBZ0='2' order by ZDXXID"),
                              {visitId.toDb()}}));
    m_recorded->setEditable(true);
    QStringList recorded;
    for (int r = 0; r < m_recorded->rowCount(); ++r)
        recorded << m_recorded->text(r, QStringLiteral("ICD900")).trimmed();
    // Wrapped in commas for whole-code matching: codes A1 and B2 give ",A1,B2,", in which A is not
    // found. Without recorded rows it is ",,", which matches no code.
    const QString recordedList = QLatin1Char(',') + recorded.join(QLatin1Char(',')) + QLatin1Char(',');

    m_suggestions.clear();
    // The drug name is part of the distinct row, so a syndrome that two drugs point to appears
    // twice, once for each drug.
    DbResult q =
        db.exec({QStringLiteral("select distinct 'N' XZ0000,a.ZHBH00,a.ZHMC00,'N' YYZDBZ,a.YPMC00,a.XH0000 from "
                                "VW_YS_YPDYZXLZYZD a,YS_CFMX00 b where b.CFLSH0=? and b.YPNM00=a.YPNM00 "
                                "order by a.ZHBH00"),
                 {prescriptionNo}});
    const bool tickAll = WsParams.YS_ZYZXXZSFQBMR;
    while (q.next()) {
        Suggestion s;
        s.ZHBH00 = q.text(1);
        s.ZHMC00 = q.text(2);
        s.YPMC00 = q.text(4);
        s.ticked = tickAll;
        if (recordedList.contains(QLatin1Char(',') + s.ZHBH00.trimmed() + QLatin1Char(','))) {
            s.ticked = true;
            s.recorded = true;
        }
        m_suggestions << s;
    }
}

// Fills the columns the doctor does not see but the insert in SaveStep reads. Code and name stay
// open for the lookup. Answers the index of the new row so that the caller can move to it.
int SyndromeChoice::AppendRecorded(const SyndromeWriter& writer)
{
    const int row = m_recorded->appendRow();
    m_recorded->setValue(row, QStringLiteral("GHID00"), VisitId.toDb());
    m_recorded->setValue(row, QStringLiteral("GHH000"), RegistrationNo);
    m_recorded->setValue(row, QStringLiteral("JZYS00"), writer.empNo);
    m_recorded->setValue(row, QStringLiteral("JZYSXM"), writer.empName);
    m_recorded->setValue(row, QStringLiteral("JZKS00"), writer.deptNo);
    return row;
}

// A row number outside the list is ignored. Toggling a recorded row changes its tick but not what
// is saved, since SaveStep skips recorded rows.
void SyndromeChoice::Toggle(int row)
{
    if (row >= 0 && row < m_suggestions.size())
        m_suggestions[row].ticked = !m_suggestions[row].ticked;
}

QString SyndromeChoice::TitleClicked(const QString& title)
{
    const bool tick = title == QStringLiteral("全选");
    for (Suggestion& s : m_suggestions)
        if (!s.recorded)
            s.ticked = tick;
    return tick ? QStringLiteral("全弃") : QStringLiteral("全选");
}

// Applies the edits, decides whether a choice is still needed, writes the ticked suggestions, and
// only then judges whether the dialog may close.
bool SyndromeChoice::SaveStep(DbSession& db, const SyndromeWriter& writer)
{
    // Collected inside the block and shown after it, so no message box waits for the doctor while
    // the unit of work is open.
    QStringList failures;
    {
        UnitOfWork work(db);
        // 1. The edits of the recorded syndromes.
        for (const CachedRowsModel::Change& c : m_recorded->pendingChanges()) {
            // The id comes from the values as loaded. A new row has none yet; its id is drawn from
            // the sequence by the insert.
            const QVariant oldId = c.original.value(QStringLiteral("ZDXXID"));
            if (c.kind == CachedRowsModel::Change::Delete) {
                db.exec({QStringLiteral("delete from YS_BRZDXX where ZDXXID=?"), {oldId}});
            } else if (c.kind == CachedRowsModel::Change::Modify) {
                db.exec({QStringLiteral("update YS_BRZDXX set ICD900=?, ZDMC00=? where ZDXXID=?"),
                         {c.values.value(QStringLiteral("ICD900")), c.values.value(QStringLiteral("ZDMC00")), oldId}});
            } else {
                db.exec(
                    {QStringLiteral("insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ICD900, JZYS00, JZYSXM, JZKS00, "
                                    "ZDMC00, ZZDBZ0, SFYZ00, SFXYZD, ZDRQ00, ZDSJ00) values "
                                    "(nextval('SQ_YS_BRZDXX_ZDXXID'), ?, ?, ?, ?, ?, ?, ?, '2', '0', '0', "
                                    "to_char(localtimestamp,'YYYYMMDD'), to_char(localtimestamp,'HH24:MI:SS'))"),
                     {c.values.value(QStringLiteral("GHID00")), c.values.value(QStringLiteral("GHH000")),
                      c.values.value(QStringLiteral("ICD900")), c.values.value(QStringLiteral("JZYS00")),
                      c.values.value(QStringLiteral("JZYSXM")), c.values.value(QStringLiteral("JZKS00")),
                      c.values.value(QStringLiteral("ZDMC00"))}});
            }
        }
        // 2. Whether a choice is still required.
        for (const Suggestion& s : m_suggestions)
            if (s.recorded)
                ChoiceRequired = false;
        // With this setting any row in the recorded list is enough, even one that none of the
        // prescription's drugs points to.
        if (WsParams.HerbalRxSyndromeOptional && m_recorded->rowCount() > 0)
            ChoiceRequired = false;
        // 3. The ticked suggestions not yet recorded: a syndrome already on the visit is
        // never written twice. A failing row undoes only itself.
        bool wrote = false;
        for (const Suggestion& s : m_suggestions) {
            if (!s.ticked || s.recorded)
                continue;
            try {
                // The not exists test covers what the recorded flag cannot know: the same syndrome
                // listed for two drugs, a code just added in step 1, or a suggestion stored by an
                // earlier try whose flag is still unset. In each case the insert adds nothing.
                db.exec(
                    {QStringLiteral("insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, JZYS00, JZYSXM, "
                                    "JZKS00, ZDMC00, SFYZ00, SFXYZD, ZDRQ00, ZDSJ00) select "
                                    "nextval('SQ_YS_BRZDXX_ZDXXID'), GHID00, GHH000, '2', ?, ?, ?, ?, ?, '0', '0', "
                                    "to_char(localtimestamp,'YYYYMMDD'), to_char(localtimestamp,'HH24:MI:SS') from "
                                    "SF_BRXXB0 a where GHID00=? and not exists(select 1 from YS_BRZDXX where "
                                    "GHID00=a.GHID00 and ZZDBZ0='2' and trim(ICD900)=?)"),
                     {s.ZHBH00.trimmed(), writer.empNo, writer.empName, writer.deptNo, s.ZHMC00, VisitId.toDb(),
                      s.ZHBH00.trimmed()}});
                // Means that the statement ran without error, not that it added a row; a syndrome
                // found already present counts as saved too.
                wrote = true;
            } catch (const DbError& e) {
                // A row that failed is not written: the doctor is told and the dialog
                // stays open, so the required choice is never closed with nothing stored.
                failures << e.text();
            }
        }
        if (wrote)
            Saved = true;
        work.commit();
    }
    // Reached only after the commit, so stored edits are not applied again on a retry. When an
    // edit throws, this is skipped and the changes stay pending for the next try.
    m_recorded->commitUpdates();
    for (const QString& f : failures)
        ShowDetailMessage(QStringLiteral("插入诊断出错!"),
                          QStringLiteral("根据选择诊断的插入诊断信息失败，请及时走病历界面编辑!"), f, false);
    // A failure keeps the dialog open even when other suggestions were stored and Saved is already
    // true.
    if (!failures.isEmpty())
        return false;
    // With nothing ticked and no suggestion recorded the dialog stays open; with one suggestion
    // already recorded ChoiceRequired is false, and it may close though nothing was written.
    if (!Saved && ChoiceRequired) {
        ShowInfo(QStringLiteral("请选择上面列表里面具体的中医证型类诊断后再操作！"));
        return false;
    }
    return true;
}
