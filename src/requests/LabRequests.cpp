/*
 * Reads, edits, saves, deletes and cancels a visit's laboratory requests, and keeps the
 * laboratory's system in step with the database. LabRequests holds the visit's lines: Load fills
 * them, CheckEntry and Post work on them in memory, and each line's ZJXGBZ mark tells
 * LabSavePart::Write what to store. Both save parts write inside the save's transaction, gather
 * messages in an outbox and send them from AfterCommit. Removals go the other way round: a
 * LabRemoval is marked and committed first, then SettleLabRemoval asks the laboratory, whose
 * answer decides the outcome. With no laboratory connected (a null ILisObjects), deletions and
 * cancellations run their stored procedures directly.
 */
#include "requests/LabRequests.h"
#include "common/PageTag.h"
#include "login/ProgramSettings.h"
#include "db/SqlRoutines.h"

#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "login/SessionContext.h"
#include "core/SmallRoutines.h"
#include "db/UnitOfWork.h"
#include "outside/LisInterface.h"
#include "requests/LisRequests.h"
#include "requests/OtherItems.h"
#include "requests/RequestCancel.h"
#include "requests/RequestSaveParts.h"

namespace {

// After a save's commit: the notices its write gathered, then the laboratory told of the
// stored requests (only now: a save that rolled back tells it nothing, its rows gone with it).
void labAfterCommit(DbSession& db, QStringList& notices, LisOutbox& outbox, const LisConnection& lab)
{
    // The boxes wait for the user, so they come after the commit, when the save no longer holds
    // its rows.
    for (const QString& text : notices)
        ShowWarning(text);
    notices.clear();
    if (ILisObjects* lis = lab.connected(); lis && outbox.Posted())
        outbox.Send(db, *lis);
    // Runs with or without a laboratory, so messages posted for this save cannot be sent along
    // with the next one.
    outbox.Discard();
}

// The laboratory's codes of a request's detail items (what it holds of the request).
QString labTestsOf(DbSession& db, const QString& YJDJH0)
{
    QStringList tests;
    // In the order the tests were written, so the laboratory is told the same way each time.
    auto q =
        db.exec({QStringLiteral("select b.JKBH01 from YJ_YWMX00 a, BM_ZLZD00 b where a.ZLXMID=b.ZLXMID and a.YJDJH0=? "
                                "order by a.ID0000"),
                 {YJDJH0}});
    while (q.next())
        if (!q.value(0).toString().trimmed().isEmpty())
            tests << q.value(0).toString().trimmed();
    return tests.join(u',');
}

// What a removal tells the laboratory when a request goes (op "3": its tests leave the
// record of its group, failure log 2), and what tells them back should the database
// refuse after the laboratory agreed.
void tellLabDeletion(DbSession& db, LabRemoval& r, const QString& request, const QString& ghh, const QString& group,
                     const QString& patient)
{
    // Fills both directions of one removal from the rows as they stand, so it has to run while the
    // request and its detail rows still exist. Callers add the database side (r.finish)
    // themselves.
    LisRequestArgs a;
    a.removedTests = labTestsOf(db, request);
    a.operation = QStringLiteral("3");
    a.id = ghh;
    a.requestNumber = request;
    a.oldGroup = group;
    a.patientName = patient;
    a.saveAtEnd = true;
    r.tell.operations.push_back(a);
    r.tell.failureLog = 2;
    // The undo is the same message that would send the request afresh. When LabRequestSend
    // refuses, or finds no test codes, there is no message and r.undo keeps its initial value.
    const LabRequestSendResult back = LabRequestSend(db, request, Login().CurCardNo);
    if (back.message)
        r.undo = *back.message;
}

// Load reads these columns by position, 0 for YJDJH0 up to 22 for ZXSL00. A column added anywhere
// but at the end shifts the indexes there.
const QString kLabListSql = QStringLiteral(
    "select YJDJH0,YJFZH0,BRXM00,ZLXMID,ZLXMJC,ZLXMBH,YJKSBH,BMMC,SL0000,BBID00,BBMC00,ZDID00,ZDMC00,BZ0000,"
    "JZBZ00,BH0000,MC0000,XMZT00,KDYS00,KDYSXM,KDRQ00,ZJE000,ZXSL00 from VW_YS_JYSQYW where ZYHGHH=? order by YJDJH0");

// Turns a numeric database value into plain whole-number text, so that ids compare equal as
// strings: 12.00 becomes "12", and a fraction is cut off. Null gives an empty string, and text
// that is no number comes back trimmed.
QString labNumberText(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QString::number(qint64(d)) : v.toString().trimmed();
}

// Unlike labNumberText this keeps fractions and drops only trailing zeros: 1.50 becomes "1.5" and
// 2.00 becomes "2". Text that is no number is returned unchanged.
QString labQuantityText(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QString::number(d) : v.toString();
}

}  // namespace

// Replaces the whole list with what the database holds for the visit, so lines added or edited but
// not yet saved are lost. ZJXGBZ and details are not read here and keep LabLine's defaults; Post
// fills them when a line is edited.
void LabRequests::Load(const QString& GHH000)
{
    m_lines.clear();
    // An index into the old list means nothing for the new one. With -1, a Post that is not adding
    // a line returns -1 instead of overwriting some other request.
    editRow = -1;
    auto q = m_db.exec({kLabListSql, {GHH000.trimmed()}});
    while (q.next()) {
        LabLine l;
        l.YJDJH0 = q.value(0).toString().trimmed();
        l.YJFZH0 = labNumberText(q.value(1));
        l.BRXM00 = q.value(2).toString();
        l.ZLXMID = labNumberText(q.value(3));
        l.ZLXMJC = q.value(4).toString();
        l.ZLXMBH = q.value(5).toString();
        l.YJKSBH = labNumberText(q.value(6));
        l.BMMC = q.value(7).toString();
        l.SL0000 = labQuantityText(q.value(8));
        l.BBID00 = q.value(9).toString().trimmed();
        l.BBMC00 = q.value(10).toString();
        l.ZDID00 = q.value(11).toString();
        l.ZDMC00 = q.value(12).toString();
        l.BZ0000 = q.value(13).toString();
        l.JZBZ00 = q.value(14).toString();
        l.BH0000 = q.value(15).toString();
        l.MC0000 = q.value(16).toString();
        l.XMZT00 = q.value(17).toString().trimmed();
        l.KDYS00 = labNumberText(q.value(18));
        l.KDYSXM = q.value(19).toString();
        l.KDRQ00 = q.value(20).toString();
        l.ZJE000 = q.value(21).toDouble();
        // A null ZXSL00 becomes "0" here, because a null converts to 0 as a double.
        l.ZXSL00 = QString::number(q.value(22).toDouble());
        m_lines.push_back(std::move(l));
    }
}

// Post marks a line "1" when it adds it and "2" when it edits it; "0" stands for a line with
// nothing to save. LabSavePart::Write skips lines by the same test.
bool LabRequests::HasChanges() const
{
    for (const LabLine& l : m_lines)
        if (l.ZJXGBZ != u"0")
            return true;
    return false;
}

// Lists the detail items of an item with their ticks. For a stored request the ticks are the
// details it was saved with; for an empty number or "0" they are the items flagged 'Y' in GDXMBZ.
std::vector<LabDetail> LabRequests::DetailsOf(const QString& ZLXMID, const QString& YJDJH0)
{
    std::vector<LabDetail> out;
    const bool saved = !YJDJH0.isEmpty() && YJDJH0 != u"0";
    // The request number is bound first because its placeholder stands in the select list, ahead
    // of the item's in the where clause.
    auto q = m_db.exec({QStringLiteral("select a.ZLXMJC, a.ZXMID0, a.GDXMBZ, "
                                       "exists(select 1 from YJ_YWMX00 b where b.YJDJH0=? and b.ZLXMID=a.ZXMID0) "
                                       "from VW_YS_YWMXXM a where a.SJXMID=?::numeric order by a.ZXMBH0"),
                        {YJDJH0, ZLXMID.trimmed()}});
    while (q.next()) {
        LabDetail d;
        d.ZLXMJC = q.value(0).toString();
        d.ZLXMID = labNumberText(q.value(1));
        d.picked = saved ? q.value(3).toBool() : q.value(2).toString().trimmed() == u"Y";
        out.push_back(d);
    }
    return out;
}

// Fills two parallel lists, where names[i] belongs to ids[i]. The item's own specimens come in
// their XH0000 order.
void LabRequests::SpecimensOf(const QString& ZLXMID, QStringList& ids, QStringList& names)
{
    ids.clear();
    names.clear();
    auto q = m_db.exec({QStringLiteral("select B.BBID00,B.BBMC00 from BM_JYXMBB A,BM_BBZD00 B "
                                       "where A.ZLXMID=?::numeric and A.BBID00=B.BBID00 order by A.XH0000"),
                        {ZLXMID.trimmed()}});
    while (q.next()) {
        ids << q.value(0).toString().trimmed();
        names << q.value(1).toString();
    }
    // An item with no specimens of its own falls through to the full specimen list, so there is
    // still something to choose from.
    if (!ids.isEmpty())
        return;
    auto all = m_db.exec(QStringLiteral("select B.BBID00,B.BBMC00 from BM_BBZD00 B order by B.BBID00"));
    while (all.next()) {
        ids << all.value(0).toString().trimmed();
        names << all.value(1).toString();
    }
}

// Returns the first rule the entry breaks, so the order of the checks decides which message is
// shown. The third value is a key for the input concerned and is empty where no single input is at
// fault. A default LabRefusal means the entry passed.
LabRefusal LabRequests::CheckEntry(const LabEntry& e, int editFlag, bool registrationValid, int currentRow,
                                   const QString& currentLabNumber, bool quantityShown, bool specimenRequired) const
{
    if (!registrationValid)
        return {LabRefusal::Error, QStringLiteral("挂号无效!"), QStringLiteral("registration")};
    if (e.ZLXMID.trimmed().isEmpty() || e.ZLXMJC.trimmed().isEmpty())
        return {LabRefusal::Error, QStringLiteral("对不起,没有输入检验项目!"), QStringLiteral("item")};
    if (e.YJKSBH.trimmed().isEmpty())
        return {LabRefusal::Error, QStringLiteral("对不起,没有指定检验科室!"), QStringLiteral("department")};
    // Text that cannot be read as a number converts to 0, so "abc" is refused just like "0" or a
    // blank. When the quantity is not shown it is not checked, and Post turns a blank into "1".
    if (quantityShown && (e.quantity.trimmed().isEmpty() || e.quantity.trimmed().toDouble() == 0))
        return {LabRefusal::Warning, QStringLiteral("数量输入有错！"), QStringLiteral("quantity")};
    bool anyPicked = false;
    for (const LabDetail& d : e.details)
        anyPicked = anyPicked || d.picked;
    if (!anyPicked)
        return {LabRefusal::Warning, QStringLiteral("细项至少要选择一个！"), {}};
    // Applies to new lines (editFlag 2), since Post sets a same-specimen group only for those. The
    // chosen row must belong to the same laboratory department and already have a stored number
    // above 0; a line not saved yet has none to refer to.
    if (e.sameSpecimen && editFlag == 2) {
        const LabLine* cur =
            currentRow >= 0 && currentRow < int(m_lines.size()) ? &m_lines[size_t(currentRow)] : nullptr;
        // Compared before the stored number is looked at, so an unsaved row of another department
        // gets the department message.
        if (cur && cur->YJKSBH != e.YJKSBH.trimmed())
            return {LabRefusal::Warning, QStringLiteral("不同检验科室的项目不能同组！"), {}};
        if (!cur || cur->YJDJH0.toLongLong() <= 0)
            return {LabRefusal::Warning, QStringLiteral("没有选中检验单，不能同组！"), {}};
        if (cur->YJDJH0 == currentLabNumber)
            return {LabRefusal::Warning, QStringLiteral("同一张检验单不能进行同标本选择！"), {}};
    }
    if (specimenRequired && e.BBID00.trimmed().isEmpty())
        return {LabRefusal::Warning, QStringLiteral("请指定标本！"), {}};
    return {};
}

// Puts the entry into the list in memory and returns the row it landed on, or -1 when there is no
// valid row to edit. With editFlag 2 it appends a line; otherwise it overwrites the one at
// editRow. The database rows of the request are written later, by LabSavePart::Write. The entry is
// taken as already passed by CheckEntry.
int LabRequests::Post(const LabEntry& e, int editFlag, int currentRow)
{
    int row = editRow;
    if (editFlag == 2) {
        LabLine line;
        // The number comes from a database sequence and is drawn before the line is appended, so
        // an error there leaves the list as it was.
        line.TEMPDJH = NextSequenceValue(m_db, QStringLiteral("SQ_YS_TEMPID_ID0000")).toLongLong();
        line.ZJXGBZ = QStringLiteral("1");
        // A same-specimen line joins the group of the saved request the list stands on.
        if (e.sameSpecimen && currentRow >= 0 && currentRow < int(m_lines.size()))
            line.YJFZH0 = QStringLiteral("@") + m_lines[size_t(currentRow)].YJDJH0;
        m_lines.push_back(line);
        row = int(m_lines.size()) - 1;
    } else if (row < 0 || row >= int(m_lines.size())) {
        return -1;
    } else {
        m_lines[size_t(row)].ZJXGBZ = QStringLiteral("2");
    }
    // The reference is taken only now because push_back above may move the vector's elements,
    // which would leave an earlier reference dangling.
    LabLine& l = m_lines[size_t(row)];
    l.ZLXMID = e.ZLXMID.trimmed();
    l.ZLXMJC = e.ZLXMJC;
    l.ZLXMBH = e.ZLXMBH;
    l.YJKSBH = e.YJKSBH.trimmed();
    l.BMMC = e.BMMC;
    l.SL0000 = e.quantity.trimmed().isEmpty() ? QStringLiteral("1") : e.quantity.trimmed();
    l.BBID00 = e.BBID00;
    // The specimen's id decides whether its name is kept. For the diagnosis below it is the
    // reverse: without a name the id is dropped, while a typed name may stand without an id.
    l.BBMC00 = e.BBID00.isEmpty() ? QString() : e.BBMC00;
    l.ZDID00 = e.ZDMC00.isEmpty() ? QString() : e.ZDID00;
    l.ZDMC00 = e.ZDMC00;
    l.BZ0000 = e.note;
    l.JZBZ00 = e.urgent ? QStringLiteral("Y") : QStringLiteral("N");
    l.BH0000 = e.BH0000;
    l.MC0000 = e.MC0000;
    // State "0" is below "2", so ChangeRefusal lets the line be edited again.
    l.XMZT00 = QStringLiteral("0");
    l.details = e.details;
    return row;
}

// An empty result means the row may be changed, and a row outside the list gives that too. The
// state is the one Load read, so a charge made since then is not seen here.
QString LabRequests::ChangeRefusal(int row) const
{
    if (row < 0 || row >= int(m_lines.size()))
        return {};
    const LabLine& l = m_lines[size_t(row)];
    // This compares text, not numbers. It works for one-digit states; an empty state sorts below
    // "2" and counts as not charged.
    if (l.XMZT00 >= u"2")
        return QStringLiteral("检验单\"") + l.ZLXMJC.trimmed() + QStringLiteral("\"已经收过费，不能修改！");
    return {};
}

// Runs one grouping step in a transaction of its own: flag 1 with a head joins the request to it,
// flag 2 without a head releases it. Errors are shown here and reported as false, so no DbError
// reaches Join or Release.
bool LabRequests::groupCall(const QString& head, const QString& request, int flag, const QString& caption)
{
    try {
        UnitOfWork work(m_db);
        // An empty head is sent as a database null, because an empty string cannot be cast to
        // numeric.
        m_db.exec({QStringLiteral("select SP_YJ_YWTZ(?::numeric, ?::numeric, ?)"),
                   {head.isEmpty() ? QVariant() : QVariant(head), request, flag}});
        work.commit();
        return true;
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return false;
    }
}

// The first row given is the head, and the others are joined to it one at a time. For rows 3, 5
// and 7, request 5 and then request 7 join the one in row 3, each in its own transaction. m_lines
// is not touched, so new group numbers appear only after another Load.
bool LabRequests::Join(const std::vector<int>& rows, const QString& caption)
{
    if (rows.size() < 2)
        return false;
    const LabLine head = m_lines.at(size_t(rows.front()));
    for (size_t i = 1; i < rows.size(); ++i) {
        const LabLine& l = m_lines.at(size_t(rows[i]));
        if (l.BRXM00.trimmed() != head.BRXM00.trimmed()) {
            ShowInfo(QStringLiteral("不同的病人不能同组"));
            return false;
        }
        // Compared as numbers, so "1" and "1.0" count as the same quantity.
        if (l.SL0000.toDouble() != head.SL0000.toDouble()) {
            ShowInfo(QStringLiteral("数量不相等的项目不能同组！"));
            return false;
        }
        groupCall(head.YJDJH0, l.YJDJH0, 1, caption);
    }
    return true;
}

// Lines without a stored number are passed over, since the database holds no group for them. As
// with Join, the list itself keeps the old group numbers until it is loaded again.
bool LabRequests::Release(const std::vector<int>& rows, const QString& caption)
{
    for (int r : rows) {
        const LabLine& l = m_lines.at(size_t(r));
        if (l.YJDJH0.toLongLong() > 0)
            groupCall({}, l.YJDJH0, 2, caption);
    }
    return true;
}

// Deletes stored requests and returns an empty string or the database's message. Without a
// laboratory all lines go in one transaction, so one failure keeps them all. With one, each line
// is settled by itself, and lines removed before a failure stay removed. A laboratory refusal is
// shown here and the loop moves on, so an empty result means no database error, not that each line
// is gone.
QString LabRequests::Delete(const std::vector<LabLine>& lines, const RequestVisit& visit, ILisObjects* lis)
{
    // Builds the call once for both paths: run directly below, or stored in the removal as its
    // finishing step. PCOMMIT "N" leaves the commit to the surrounding transaction.
    const auto deletion = [&visit](const LabLine& l) {
        QVariantMap p;
        p[QStringLiteral("PYJDJH0")] = l.YJDJH0;
        p[QStringLiteral("PZLXMID")] = l.ZLXMID;
        p[QStringLiteral("PGHID00")] = visit.GHID00.toDb();
        p[QStringLiteral("PMZZYBZ")] = QStringLiteral("0");
        p[QStringLiteral("PKDYS00")] = visit.doctorId;
        p[QStringLiteral("PKDKSBH")] = visit.deptId;
        p[QStringLiteral("PYJKSBH")] = l.YJKSBH;
        p[QStringLiteral("PSL0000")] = l.SL0000;
        p[QStringLiteral("POPFLAG")] = 3;
        p[QStringLiteral("PCZY000")] = visit.doctorId;
        p[QStringLiteral("PCOMMIT")] = QStringLiteral("N");
        return LabRemoval::Call{QStringLiteral("SP_YS_JYSQWH"), p};
    };
    if (!lis) {
        RequestProcs procs;
        try {
            UnitOfWork work(m_db);
            for (const LabLine& l : lines) {
                const LabRemoval::Call c = deletion(l);
                TStoredProc& p = procs.SP_YS_JYSQWH;
                // The same procedure object serves each line in turn, so the values of the
                // previous line are cleared first.
                p.clearValues();
                for (auto it = c.params.begin(); it != c.params.end(); ++it)
                    p.setParam(it.key(), it.value());
                p.ExecProc(m_db);
            }
            work.commit();
        } catch (const DbError& e) {
            return DBErrorMessage(e.text());
        }
        return {};
    }
    // The laboratory holds the requests: each one is a removal it may refuse, asked only
    // once the database would take it, and done only when the laboratory agrees.
    for (const LabLine& l : lines) {
        // Declared outside the try block because the mark's number is needed after the transaction
        // has ended.
        qint64 pending = 0;
        try {
            UnitOfWork work(m_db);
            LabRemoval r;
            r.kind = 2;
            r.finish.push_back(deletion(l));
            // The laboratory's side is filled in before the removal is tried and marked, because
            // MarkLabRemoval takes r as it stands at that moment.
            tellLabDeletion(m_db, r, l.YJDJH0, visit.GHH000, l.YJFZH0, l.BRXM00);
            TryLabRemoval(m_db, r);
            pending = MarkLabRemoval(m_db, r);
            work.commit();
        } catch (const DbError& e) {
            return DBErrorMessage(e.text());
        }
        // Comes after the commit, so no row locks of that transaction are held while the
        // laboratory answers, and the mark is already stored by then.
        const LabRemovalEnd end = SettleLabRemoval(m_db, *lis, pending);
        if (end.kind == LabRemovalEnd::Refused)
            ShowLabRefusal(end);
        else if (end.kind == LabRemovalEnd::DatabaseRefused)
            return end.text;
    }
    return {};
}

QString LabRequests::ChargedDeleteRefusal(const LabLine& line)
{
    return QStringLiteral("检验单\"") + line.ZLXMJC.trimmed() + QStringLiteral("\"已经收过费，不能删除！");
}

// Deletes one request, returning false when its state in the database is above 1. The state is
// read again here because the caller's line may be out of date. A database failure comes out as an
// exception, unlike Delete, which returns it as text.
bool LabRequests::DeleteOne(const LabLine& l, const RequestVisit& visit, ILisObjects* lis)
{
    {
        // The state by the row's lock; the lock ends with this check, and the deletion's own
        // routine refuses a request charged after it.
        UnitOfWork work(m_db);
        // A request that is no longer there passes this check and goes on to Delete. A state that
        // is not a number reads as 0 and passes as well.
        auto state = m_db.exec({QStringLiteral("select XMZT00 from YJ_YW0000 where YJDJH0=? for update"), {l.YJDJH0}});
        if (state.next() && state.text(0).trimmed().toInt() > 1)
            return false;
        // Nothing was written, so a rollback is enough. It frees the row before Delete opens its
        // own transaction on the same session.
        work.rollback();
    }
    const QString failure = Delete({l}, visit, lis);
    // P0001 is PostgreSQL's code for an error raised by a routine, so callers can handle this like
    // any other database refusal.
    if (!failure.isEmpty())
        throw DbError(failure, QStringLiteral("P0001"));
    return true;
}

// ---- the save -------------------------------------------------------------------------------

LabSavePart::LabSavePart(LabRequests& lab, const VisitContext& visit, std::function<RequestVisit()> requestVisit,
                         const LisConnection& lis)
    : m_lab(lab), m_visit(visit), m_requestVisit(std::move(requestVisit)), m_lis(lis)
{
}

// An EditFlagLab of 0 keeps the laboratory lines out of the save. Write passes other values on to
// the laboratory as the operation of a new request.
bool LabSavePart::TakesPart(const SaveRun&) const
{
    return m_visit.EditFlagLab != 0;
}

bool LabSavePart::CheckBeforeSave(SaveRun&)
{
    // Checked only when the parameter is on, and only for lines that Write will store. One bad
    // quantity stops the save before anything is written.
    if (WsParams.YS_JYXMSRSL) {
        for (const LabLine& l : m_lab.Lines())
            if (l.ZJXGBZ != u"0" && (l.SL0000.trimmed().isEmpty() || l.SL0000.toDouble() == 0)) {
                ShowWarning(QStringLiteral("数量输入有错！"));
                return false;
            }
    }
    return true;
}

// Stores each new or changed line through the procedure, inside the save's transaction, and queues
// a message for the laboratory. An exception here leaves the whole save uncommitted. What must
// outlast the commit goes into m_written, m_notices and m_outbox, which AfterCommit uses up.
void LabSavePart::Write(UnitOfWork& work, SaveRun& run)
{
    DbSession& db = work.session();
    const RequestVisit v = RequestVisitOf(run.visit(), m_requestVisit ? m_requestVisit() : RequestVisit{});
    const int flag = m_visit.EditFlagLab;
    // Asked once, so all lines of one save are treated alike even if the connection changes
    // meanwhile.
    const bool toLis = m_lis.connected() != nullptr;
    // An earlier attempt that did not commit may have left values in these three, since
    // AfterCommit is what normally uses them up.
    m_written.clear();
    m_notices.clear();
    m_outbox.Discard();
    // Counted by index because the position becomes part of the restriction key below. Skipped
    // lines count too, so the third line has the key "lab:2" whether or not the first two are
    // saved.
    for (size_t line = 0; line < m_lab.Lines().size(); ++line) {
        const LabLine& l = m_lab.Lines()[line];
        if (l.ZJXGBZ == u"0")
            continue;
        const bool changed = l.ZJXGBZ == u"2";
        // What the laboratory holds of a changed request: its tests and group before the change.
        QString oldTests, oldGroup;
        LisItemCodes codes;
        if (toLis) {
            if (changed) {
                auto q = db.exec({QStringLiteral("select b.JKBH01 from YJ_YWMX00 a, BM_ZLZD00 b "
                                                 "where a.ZLXMID=b.ZLXMID and a.YJDJH0=?"),
                                  {l.YJDJH0}});
                QStringList tests;
                while (q.next())
                    if (!q.value(0).toString().trimmed().isEmpty())
                        tests << q.value(0).toString().trimmed();
                oldTests = tests.join(u',');
                oldGroup = l.YJFZH0;
            }
            // Looked up before the procedure runs, so a missing department or item code stops the
            // save before this line is written.
            codes = lisCodes(db, v, l);
        }
        QStringList picked;
        for (const LabDetail& d : l.details)
            if (d.picked)
                picked << d.ZLXMID;
        // Post writes the group of a same-specimen line as "@" plus the chosen request's number.
        // "@1234" gives PDTZYJD "1234" and PTZBZ00 "Y"; a plain group number gives an empty
        // PDTZYJD and "N".
        const bool sameSpecimen = l.YJFZH0.startsWith(u'@');
        TStoredProc& p = m_procs.SP_YS_JYSQWH_JZ;
        p.clearValues();
        // The parameter works both ways: it is empty for a new request, and the procedure's number
        // is read back from it after the call.
        p.setParam(QStringLiteral("PYJDJH0"), changed ? l.YJDJH0 : QString());
        p.setParam(QStringLiteral("PDTZYJD"), sameSpecimen ? l.YJFZH0.mid(1) : QString());
        p.setParam(QStringLiteral("PZLXMID"), l.ZLXMID);
        p.setParam(QStringLiteral("PGHID00"), v.GHID00.toDb());
        p.setParam(QStringLiteral("PZDID00"), l.ZDID00);
        p.setParam(QStringLiteral("PZDMC00"), l.ZDMC00);
        p.setParam(QStringLiteral("PZXMID0"), picked.join(u','));
        p.setParam(QStringLiteral("PMZZYBZ"), QStringLiteral("0"));
        p.setParam(QStringLiteral("PTZBZ00"), sameSpecimen ? QStringLiteral("Y") : QStringLiteral("N"));
        p.setParam(QStringLiteral("PJZBZ00"), l.JZBZ00);
        p.setParam(QStringLiteral("PKDYS00"), v.doctorId);
        p.setParam(QStringLiteral("PKDKSBH"), v.deptId);
        p.setParam(QStringLiteral("PYJKSBH"), l.YJKSBH);
        p.setParam(QStringLiteral("PSL0000"), l.SL0000);
        p.setParam(QStringLiteral("PBZ0000"), l.BZ0000);
        // The procedure takes 1 for a change and 2 for a new request. The laboratory's operation
        // below also uses 1 for a change, but EditFlagLab for a new request.
        p.setParam(QStringLiteral("POPFLAG"), changed ? 1 : 2);
        p.setParam(QStringLiteral("PCZY000"), v.doctorId);
        p.setParam(QStringLiteral("PBBID00"), l.BBID00);
        p.setParam(QStringLiteral("PBH0000"), l.BH0000);
        p.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
        p.setParam(QStringLiteral("PBRID00"), v.BRID00.toDb());
        p.ExecProc(db);
        const QString number = p.ParamByName(QStringLiteral("PYJDJH0")).asString().trimmed();
        const QString group = p.ParamByName(QStringLiteral("PZXBZ00")).asString().trimmed();
        // Each stored line overwrites this, so after the loop it is the number of the last one, or
        // empty when no line needed saving.
        m_written = number;
        ApplyRequestRestriction(db, m_procs.SP_YS_YJTSXZ, v.GHID00, number, QStringLiteral("lab:%1").arg(line),
                                run.visit().windowCaption, m_notices, run.answers());
        if (toLis) {
            LisMessage m;
            // For a new request oldGroup and oldTests are still empty, so the laboratory is told
            // of nothing to remove.
            m.operations.push_back(lisArgs(v, l, codes, number, group, oldGroup, oldTests, changed ? 1 : flag));
            m.failureLog = 3;
            m_outbox.Post(db, m);
        }
    }
}

// Translates the line's items into the laboratory's codes. A missing department code or a failed
// lookup is logged and thrown as SaveStopped, which ends the whole save, because a request stored
// here but not sendable would be unknown to the laboratory.
LisItemCodes LabSavePart::lisCodes(DbSession& db, const RequestVisit& v, const LabLine& l) const
{
    if (m_visit.State.FDeptInterfaceNo.trimmed().isEmpty()) {
        WriteLisLog(QStringLiteral("Result=False(3)"));
        throw SaveStopped(SaveStop::information(
            u'"' + v.deptName + QStringLiteral("\"科室没有对应的检验系统编号,不能传送检验申请单到检验系统！")));
    }
    QStringList picked;
    for (const LabDetail& d : l.details)
        if (d.picked)
            picked << d.ZLXMID;
    const LisItemCodes codes = GetLisItemCodes(db, picked, l.ZLXMID);
    if (!codes.ok) {
        WriteLisLog(QStringLiteral("Result=False(3)"));
        throw SaveStopped(SaveStop::information(codes.message));
    }
    return codes;
}

LisRequestArgs LabSavePart::lisArgs(const RequestVisit& v, const LabLine& l, const LisItemCodes& codes,
                                    const QString& number, const QString& group, const QString& oldGroup,
                                    const QString& oldTests, int flag) const
{
    LisRequestArgs a;
    a.removedTests = oldTests;
    a.operation = QString::number(flag);
    a.id = v.GHH000;
    a.requestNumber = number;
    a.oldGroup = oldGroup;
    a.newGroup = group.trimmed();
    a.doctorId = QString::number(v.doctorId);
    // The patient's name comes from the visit, not from the line, because Post does not fill
    // BRXM00 on the lines it adds.
    a.patientName = v.BRXM00;
    a.patientSex = v.BRXB00;
    a.deptCode = m_visit.State.FDeptInterfaceNo.trimmed();
    a.cardNo = v.KMH000;
    a.itemCode = codes.itemCode;
    a.tests = codes.detailCodes;
    a.patientInfo = m_visit.CurBrxx.BRXX00;
    a.specimenId = l.BBID00;
    a.diagnosis = l.ZDMC00;
    a.deptName = v.deptName;
    a.doctorCard = Login().CurCardNo;
    a.doctorName = v.doctorName;
    a.operatorCard = Login().CurCardNo;
    // Only the first eight characters are used, so a time after the date does no harm: "19800512
    // 0830" gives 12 May 1980. Text that does not fit gives an invalid date.
    a.birthDate = QDate::fromString(v.BRCSRQ.left(8), QStringLiteral("yyyyMMdd"));
    a.urgent = l.JZBZ00 == u"Y";
    a.saveAtEnd = true;
    a.markCharged = false;
    return a;
}

void LabSavePart::AfterCommit(SaveRun& run)
{
    // Set only after the commit, and ahead of the callback at the end, so afterCommit can read the
    // number of a request that really is stored.
    lastNumber = m_written;
    labAfterCommit(run.db(), m_notices, m_outbox, m_lis);
    if (afterCommit)
        afterCommit();
}

// ---- the catalogue-style lab page -----------------------------------------------------------------

QString LabDepartmentId(DbSession& db)
{
    // Where several departments have exactly this name, the lowest number wins. With none the
    // result is "-1", not an empty string.
    auto q = db.exec(QStringLiteral("select BMBH00 from BM_BMBM00 where BMMC00='检验科' order by BMBH00"));
    return q.next() ? labNumberText(q.value(0)) : QStringLiteral("-1");
}

namespace {

// The rows of a catalogue item query: ZLXMID, ZLXMJC, SFJE00, the item's department and
// its name, LBBH00.
std::vector<LabCatalogueRow> labCatalogueRows(DbResult q, bool ticked)
{
    // The six columns must come in the order the queries here select them. "ticked" is the same
    // for all rows of one call: false for lists to choose from, true for the details of an item.
    std::vector<LabCatalogueRow> rows;
    while (q.next()) {
        LabCatalogueRow r;
        r.ZLXMID = labNumberText(q.value(0));
        r.ZLXMJC = q.value(1).toString();
        r.SFJE00 = q.value(2).toDouble();
        // The name comes from a left join. When it is null the department was not found, and its
        // id is dropped too, so that a row does not point to a department that cannot be named.
        r.ZXKS00 = q.value(4).isNull() ? QString() : labNumberText(q.value(3));
        r.ZXKSMC = q.value(4).toString();
        r.LBBH00 = q.value(5).toString().trimmed();
        r.ticked = ticked;
        rows.push_back(r);
    }
    return rows;
}

// The conditions of the scope on the items "a" (VW_YS_FBFYYZ) of a catalogue list, each
// beginning with " and": the insured patient's cover, the special disease's items and,
// unless the caller keeps to the branches itself, the branch.
QString labScopeConditions(const LabItemScope& scope, QVariantList& values, bool branch = true)
{
    // Adds its values to the caller's list in the order of its placeholders. The text must
    // therefore follow every placeholder already bound and stand before any bound later.
    QString sql;
    const QString category = scope.ybzxlb.trimmed();
    // An empty category or "0" means not insured. Such a patient gets neither the cover condition
    // nor the special disease's, even when a disease is given.
    const bool insured = !category.isEmpty() && category != QStringLiteral("0");
    if (insured) {
        // An item passes when it is listed for this exact category, patient class and FBBH00, or
        // when one of its rows in the view has SFSFXM 'N'.
        sql += QStringLiteral(" and exists (select 1 from VW_YS_YBFYYZ y where y.ZLXMID=a.ZLXMID and ((y.YBZXLB=? and "
                              "y.YBBRLB=? and y.FBBH00=?) or (y.SFSFXM='N')))");
        values << category << scope.YBBRLB.trimmed() << scope.FBBH00.trimmed();
    }
    if (branch) {
        // Items with branch '0' belong to all branches and pass for any hospital id.
        sql += QStringLiteral(" and (trim(a.FYID00)='0' or trim(a.FYID00)=trim(?))");
        values << scope.hospitalId.trimmed();
    }
    if (insured && !scope.disease.trimmed().isEmpty()) {
        // The first half does not refer to the item at all: a disease whose MLXZBZ is '0' or '1'
        // lets every item through. With '2' or '3' only items listed for it in BM_XMBZ00 pass.
        sql += QStringLiteral(
            " and (exists (select 1 from BM_TSBZB0 C WHERE C.YBZXLB=? AND C.BH0000=? AND C.MLXZBZ IN ('0','1'))"
            " or exists (select 1 from BM_XMBZ00 b, BM_TSBZB0 c where a.ZLXMID=B.XMBH00 AND B.TYPE00='1'"
            " AND B.BH0000=C.BH0000 AND B.YBZXLB=C.YBZXLB AND B.YBZXLB=? AND B.BH0000=?"
            " AND C.MLXZBZ IN ('2','3')))");
        // Category and disease are bound twice, once for each half of the "or".
        values << category << scope.disease.trimmed() << category << scope.disease.trimmed();
    }
    return sql;
}

}  // namespace

std::vector<LabCatalogueRow> LabCatalogueItems(DbSession& db, const QString& specialtyCode, const LabItemScope& scope)
{
    // Percent signs and underscores are removed because the code goes into a LIKE pattern, where
    // they would act as wildcards: "A_1%" searches for codes starting with "A1". An empty code
    // matches every specialty that has one.
    QVariantList values{specialtyCode.trimmed().replace(u'%', QString()).replace(u'_', QString())};
    // Building this text also appends the scope's values to "values", so the query can run only
    // after the whole string is put together.
    const QString sql = QStringLiteral("select a.ZLXMID, a.ZLXMJC, a.SFJE00, z.ZXKS00, d.BMMC00, a.LBBH00 "
                                       "from VW_YS_FBFYYZ a join BM_ZLZD00 z on z.ZLXMID=a.ZLXMID "
                                       "left join BM_BMBM00 d on d.BMBH00=z.ZXKS00 "
                                       "where a.LBBH00='4' and a.ZYZBID in (select ZYZBID from BM_JYZYZB "
                                       "where upper(ZYZBBH) like upper(?) || '%')") +
                        labScopeConditions(scope, values) + QStringLiteral(" order by a.ZLXMID");
    return labCatalogueRows(db.exec({sql, values}), false);
}

// The ids come back as plain whole-number text, in the form LabSpecialtyItems takes.
std::vector<std::pair<QString, QString>> LabSpecialties(DbSession& db)
{
    std::vector<std::pair<QString, QString>> out;
    auto q = db.exec(QStringLiteral("select ZYZBID, ZYZBMC from BM_JYZYZB order by XSXH00, ZYZBID"));
    while (q.next())
        out.emplace_back(labNumberText(q.value(0)), q.value(1).toString());
    return out;
}

// The same list as LabCatalogueItems, but for one specialty given by its exact id instead of the
// start of its code.
std::vector<LabCatalogueRow> LabSpecialtyItems(DbSession& db, const QString& ZYZBID, const LabItemScope& scope)
{
    QVariantList values{ZYZBID.trimmed()};
    const QString sql = QStringLiteral("select a.ZLXMID, a.ZLXMJC, a.SFJE00, z.ZXKS00, d.BMMC00, a.LBBH00 "
                                       "from VW_YS_FBFYYZ a join BM_ZLZD00 z on z.ZLXMID=a.ZLXMID "
                                       "left join BM_BMBM00 d on d.BMBH00=z.ZXKS00 "
                                       "where a.LBBH00='4' and a.ZYZBID=?::numeric") +
                        labScopeConditions(scope, values) + QStringLiteral(" order by a.ZLXMID");
    return labCatalogueRows(db.exec({sql, values}), false);
}

// Lists the detail items under one item, all ticked from the start. The inner join drops details
// missing from VW_YS_FBFYYZ, and no insurance or branch scope is applied.
std::vector<LabCatalogueRow> LabItemDetailRows(DbSession& db, const QString& ZLXMID)
{
    return labCatalogueRows(db.exec({QStringLiteral("select c.ZLXMID, c.ZLXMJC, c.SFJE00, z.ZXKS00, d.BMMC00, c.LBBH00 "
                                                    "from VW_YS_YWMXXM a join VW_YS_FBFYYZ c on c.ZLXMID=a.ZXMID0 "
                                                    "join BM_ZLZD00 z on z.ZLXMID=c.ZLXMID "
                                                    "left join BM_BMBM00 d on d.BMBH00=z.ZXKS00 "
                                                    "where a.SJXMID=?::numeric order by a.ZXMBH0"),
                                     {ZLXMID.trimmed()}}),
                            true);
}

// Lists the items under a node of the category tree. Unlike the specialty lists it does not
// restrict LBBH00 to '4', so items of other kinds can appear; each row carries its LBBH00 to tell
// them apart.
std::vector<LabCatalogueRow> LabCategoryItems(DbSession& db, const TZLXMInfo& node, const QString& hospitalId,
                                              const LabItemScope& scope)
{
    QString sql = QStringLiteral("select a.ZLXMID, a.ZLXMJC, a.SFJE00, z.ZXKS00, d.BMMC00, a.LBBH00 "
                                 "from VW_YS_FBFYYZ a join BM_ZLZD00 z on z.ZLXMID=a.ZLXMID "
                                 "left join BM_BMBM00 d on d.BMBH00=z.ZXKS00 where ");
    QVariantList values;
    // The deeper level is tested first because such a node is looked up by both codes. A node with
    // neither code adds no condition, and the list covers the whole tree.
    if (!node.EJBH00.isEmpty()) {
        sql += QStringLiteral("a.ZLXMID in (select ZLXMID from VW_YS_ZLXMSTRUCTURE where YJBH00=? and EJBH00=?) and ");
        values << node.YJBH00 << node.EJBH00;
    } else if (!node.YJBH00.isEmpty()) {
        sql += QStringLiteral("a.ZLXMID in (select ZLXMID from VW_YS_ZLXMSTRUCTURE where YJBH00=?) and ");
        values << node.YJBH00;
    }
    // Items of every branch and of the login department's own.
    sql += QStringLiteral("(COALESCE(trim(z.FYID00),'') in ('','0') or trim(z.FYID00)=?)");
    values << hospitalId.trimmed();
    // Passing false leaves out the usual branch condition, since the branch was already checked
    // above on z.FYID00; the other would test a.FYID00 as well.
    sql += labScopeConditions(scope, values, false) + QStringLiteral(" order by a.ZLXMID");
    return labCatalogueRows(db.exec({sql, values}), false);
}

// Builds one message that tells the laboratory of a whole group, with one operation for each
// request of positive quantity. It serves for a fresh copy and also as the undo of a removal, so
// for an undo it must be called before the group's rows change. A group without such requests
// gives a message with no operations.
LisMessage CopyLabGroupToLis(DbSession& db, const QString& group, const RequestVisit& v)
{
    auto q = db.exec(
        {QStringLiteral("select a.YJDJH0, a.KDYS00, a.ZYHGHH, a.BRXM00, a.XB0000, b.JKBH01, a.BBID00, a.ZDMC00, "
                        "d.BMMC00, c.XKH000, a.KDYSXM, a.CSRQ00, a.JZBZ00, d.JKBH01, a.XMZT00 "
                        "from YJ_YW0000 a join BM_ZLZD00 b on a.ZLXMID=b.ZLXMID join BM_YGBM00 c on a.KDYS00=c.YGBH00 "
                        "join BM_BMBM00 d on a.KDKSBH=d.BMBH00 where a.YJFZH0=?::numeric and a.SL0000>0 "
                        "order by a.YJDJH0"),
         {group.trimmed()}});
    LisMessage m;
    // The save is asked for once on the message, which is why each operation below has saveAtEnd
    // false.
    m.saveAfter = true;
    m.failureLog = 1;
    m.failureText = QStringLiteral("复制检验单时检验接口发生错误!");
    while (q.next()) {
        LisRequestArgs a;
        a.operation = QStringLiteral("2");
        a.id = q.value(2).toString().trimmed();
        a.requestNumber = q.value(0).toString().trimmed();
        a.newGroup = group.trimmed();
        a.doctorId = labNumberText(q.value(1));
        a.patientName = q.value(3).toString();
        a.patientSex = q.value(4).toString();
        a.itemCode = q.value(5).toString().trimmed();
        a.specimenId = q.value(6).toString().trimmed();
        a.diagnosis = q.value(7).toString();
        a.deptName = q.value(8).toString();
        a.doctorCard = q.value(9).toString().trimmed();
        a.doctorName = q.value(10).toString();
        a.birthDate = QDate::fromString(q.value(11).toString().trimmed(), QStringLiteral("yyyyMMdd"));
        a.urgent = q.value(12).toString().trimmed() == u"Y";
        a.deptCode = q.value(13).toString().trimmed();
        const QString state = q.value(14).toString().trimmed();
        // States 2, 3 and 4 are passed on as charged; others, such as 5 and 6, are not.
        a.markCharged = state == u"2" || state == u"3" || state == u"4";
        a.cardNo = v.KMH000;
        a.operatorCard = Login().CurCardNo;
        a.saveAtEnd = false;
        m.operations.push_back(a);
    }
    // The codes are gathered in a second pass, by the request numbers found in the first. They are
    // read in ID0000 order, as labTestsOf does, so repeated messages list the tests alike.
    for (LisRequestArgs& a : m.operations) {
        QStringList tests;
        auto d = db.exec({QStringLiteral("select b.JKBH01 from YJ_YWMX00 a join BM_ZLZD00 b on a.ZLXMID=b.ZLXMID "
                                         "where a.YJDJH0=? order by a.ID0000"),
                          {a.requestNumber}});
        while (d.next())
            if (!d.value(0).toString().trimmed().isEmpty())
                tests << d.value(0).toString().trimmed();
        a.tests = tests.join(u',');
    }
    return m;
}

// Prepares the message for a stored request and sends nothing itself. There are three outcomes: a
// refusal text, a message, or neither when the request has no test codes and there is nothing to
// tell. Callers must test both fields. It reads through the given session, so it also sees a
// request written earlier in the same transaction.
LabRequestSendResult LabRequestSend(DbSession& db, const QString& requestNo, const QString& operatorCard)
{
    LabRequestSendResult out;
    auto q = db.exec({QStringLiteral("select GHH000, YJFZH0, KDYSBH, BRXM00, BRXB00, KDBMJK, KMH000, ZLXMID, BRXX00, "
                                     "BBID00, ZDMC00, KDKSMC, KDYSKH, KDYSXM, CSRQ00 from VW_YS_JYD000 where YJDJH0=?"),
                      {requestNo.trimmed()}});
    if (!q.next()) {
        out.refusal = QStringLiteral("传送检验申请单到检验系统，未找到有效的检验单!");
        // Makes ShowLabRequestRefusal use the information box; other refusals get the plain one.
        out.information = true;
        return out;
    }
    LisRequestArgs a;
    a.operation = QStringLiteral("2");
    a.id = q.value(0).toString().trimmed();
    a.requestNumber = requestNo.trimmed();
    a.newGroup = labNumberText(q.value(1));
    a.doctorId = labNumberText(q.value(2));
    a.patientName = q.value(3).toString();
    a.patientSex = q.value(4).toString();
    a.deptCode = q.value(5).toString().trimmed();
    a.cardNo = q.value(6).toString().trimmed();
    const QString itemId = labNumberText(q.value(7));
    a.patientInfo = q.value(8).toString();
    a.specimenId = q.value(9).toString().trimmed();
    a.diagnosis = q.value(10).toString();
    a.deptName = q.value(11).toString();
    a.doctorCard = q.value(12).toString().trimmed();
    a.doctorName = q.value(13).toString();
    a.birthDate = QDate::fromString(q.value(14).toString().trimmed().left(8), QStringLiteral("yyyyMMdd"));
    if (a.deptCode.isEmpty()) {
        out.refusal =
            u'"' + a.deptName.trimmed() + QStringLiteral("\"科室没有对应的检验系统编号,不能传送检验申请单到检验系统！");
        return out;
    }
    const QString ids = GetRequestItemIds(db, a.requestNumber);
    // An empty text is turned into an empty list by hand, because split would return a list
    // holding one empty id.
    const LisItemCodes codes = GetLisItemCodes(db, ids.isEmpty() ? QStringList{} : ids.split(u','), itemId);
    if (!codes.ok) {
        out.refusal = codes.message;
        return out;
    }
    if (codes.detailCodes.trimmed().isEmpty())
        return out;
    a.itemCode = codes.itemCode;
    a.tests = codes.detailCodes;
    a.operatorCard = operatorCard;
    // Urgency is not read here. LabCatalogueSavePart::Write puts the row's own value in before
    // posting.
    a.urgent = false;
    a.saveAtEnd = true;
    a.markCharged = false;
    LisMessage m;
    m.operations.push_back(a);
    m.failureLog = 3;
    out.message = std::move(m);
    return out;
}

void ShowLabRequestRefusal(const LabRequestSendResult& send)
{
    if (send.refusal.isEmpty())
        return;
    if (send.information)
        ShowInfo(send.refusal);
    else
        ShowMsgBox(send.refusal, IMessageBoxes::Plain);
}

// Sends at once and waits for the answer, with no outbox. A request with nothing to send counts as
// success, so false means a refusal or an error that has already been shown.
bool SendLabRequestToLis(DbSession& db, ILisObjects& lis, const QString& requestNo, const QString& operatorCard)
{
    const LabRequestSendResult send = LabRequestSend(db, requestNo, operatorCard);
    if (!send.refusal.isEmpty()) {
        ShowLabRequestRefusal(send);
        return false;
    }
    if (!send.message)
        return true;
    LisRequestArgs a = send.message->operations.front();
    a.sentAt = ServerNow();
    const LisAnswer answer = JYDataInterface(lis, a);
    if (!answer.ok)
        ShowMsgBox(answer.message, IMessageBoxes::Plain);
    return answer.ok;
}

// The counterpart of SendLabRequestToLis for use inside a transaction: the message is only posted,
// and the caller sends the outbox after its commit. A refusal is returned, not shown, so no box
// opens while rows are held.
LabRequestSendResult PostLabRequestToLis(DbSession& db, LisOutbox& outbox, const QString& requestNo,
                                         const QString& operatorCard)
{
    LabRequestSendResult send = LabRequestSend(db, requestNo, operatorCard);
    if (send.refusal.isEmpty() && send.message)
        outbox.Post(db, *send.message);
    return send;
}

// Cancels a charged request after the checks and the user's consent, then offers to copy it as a
// new one. The result is true once the cancellation is recorded, whether or not the copy is wanted
// or succeeds.
bool CancelLabRequest(DbSession& db, const LabCancelLine& line, const RequestVisit& visit, ILisObjects* lis,
                      ILisObjects* reports)
{
    if (line.YJDJH0.trimmed().isEmpty())
        return false;
    CancelLine cancel{line.YJDJH0, line.ZLXMJC, line.ZXSL00, line.YJKSBH, line.XMZT00};
    if (ExecutedElsewhere(cancel, visit.deptId)) {
        ShowInfo(QStringLiteral("项目已经执行,只能由执行科室提出冲销申请!"));
        return false;
    }
    // Only requests in state "2" or above are charged and can be cancelled; lower states leave
    // without a message.
    if (line.XMZT00.trimmed() < u"2")
        return false;
    // With no reports object this check is left out, so the caller decides whether reports are
    // looked at.
    if (reports && LisGroupHasReport(*reports, line.YJFZH0)) {
        ShowWarning(QStringLiteral("检验项目已经产生报告，不允许撤销"));
        return false;
    }
    if (!AskYesNo(QStringLiteral("确实要冲销检验单\"") + line.ZLXMJC.trimmed() + QStringLiteral("\"吗?"),
                  QStringLiteral("询问")))
        return false;
    RequestProcs procs;
    if (!RecordLabCancellation(db, lis, line.YJDJH0, line.YJFZH0, visit,
                               QStringLiteral("冲销时出错,该检验单已被冲销过")))
        return false;
    ShowWarning(QStringLiteral("冲销成功！"));
    if (!WsParams.MZYS_CXSFTSFZ || !ShowYesNo(QStringLiteral("是否复制该检验单?"), QStringLiteral("询问")))
        return true;
    try {
        // Lives outside the inner block so that its messages are still there after the transaction
        // ends. They are sent only after the commit, when the copy is certain to exist.
        LisOutbox outbox;
        {
            UnitOfWork work(db);
            TStoredProc& p = procs.sp_yj_jyfz00;
            p.clearValues();
            p.setParam(QStringLiteral("PYJDJH0"), line.YJDJH0.trimmed());
            p.setParam(QStringLiteral("PCZY000"), visit.doctorId);
            p.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
            p.ExecProc(db);
            const QString group = p.ParamByName(QStringLiteral("PZXBZ00")).asString().trimmed();
            // Without a group number from the procedure there is no group to describe, so nothing
            // is posted.
            if (lis && !group.isEmpty())
                outbox.Post(db, CopyLabGroupToLis(db, group, visit));
            work.commit();
        }
        if (lis)
            outbox.Send(db, *lis);
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("冲销时出错"), e);
    }
    return true;
}

// Builds the message that takes a request out of its group (operation "4"). The caller chooses the
// failure log: 4 for a cancellation, 5 for taking one back.
LisMessage LabRecordRemoval(const RequestVisit& visit, const QString& number, const QString& group, int failureLog)
{
    LisMessage m;
    LisRequestArgs a;
    a.operation = QStringLiteral("4");
    a.id = visit.GHH000.trimmed();
    a.requestNumber = number.trimmed();
    a.oldGroup = group.trimmed();
    a.cardNo = visit.KMH000;
    a.saveAtEnd = true;
    m.operations.push_back(a);
    m.failureLog = failureLog;
    m.failureText = QStringLiteral("删除检验单时检验接口发生错误!");
    return m;
}

// The page's data comes in as functions, so each save reads the rows, department and disease as
// they are at that moment, not as they were when the part was created.
LabCatalogueSavePart::LabCatalogueSavePart(std::function<std::vector<LabCatalogueRow>()> rows,
                                           std::function<QString()> labDeptId,
                                           std::function<RequestVisit()> requestVisit,
                                           std::function<QString()> specialDisease, const LisConnection& lis)
    : m_rows(std::move(rows)), m_labDeptId(std::move(labDeptId)), m_requestVisit(std::move(requestVisit)),
      m_specialDisease(std::move(specialDisease)), m_lis(lis)
{
}

bool LabCatalogueSavePart::TakesPart(const SaveRun& run) const
{
    return run.activeTag() == PageTag::LabLN;
}

bool LabCatalogueSavePart::CheckBeforeSave(SaveRun& run)
{
    if (chooseSpecialDisease)
        chooseSpecialDisease();
    // The direct charge is the doctor's choice: asked before anything is written, so that
    // no box waits while the save holds rows.
    m_directCharge.clear();
    // No question is asked unless the parameter is M, and m_directCharge stays empty, so Write
    // sends "N" for each row.
    if (WsParams.YS_FYZLDSFZJJZ != YesNoM::M)
        return true;
    const QString login = run.visit().deptId.trimmed();
    // The question concerns ticked rows carried out by a department other than the login one. A
    // row with no department also differs from it and is asked about.
    for (const LabCatalogueRow& r : m_rows()) {
        if (!r.ticked || r.ZXKS00.trimmed() == login)
            continue;
        if (ShowYesNo(QStringLiteral("是否对 ") + r.ZLXMJC.trimmed() + QStringLiteral(" 进行直接扣费？"),
                      QStringLiteral("提示")))
            m_directCharge << r.ZLXMID;
    }
    return true;
}

// Stores each ticked row as a new request within the save's transaction and queues it for the
// laboratory. Unlike LabSavePart::Write, it reads the message back from the stored request through
// LabRequestSend instead of building it from the page.
void LabCatalogueSavePart::Write(UnitOfWork& work, SaveRun& run)
{
    DbSession& db = work.session();
    const RequestVisit v = RequestVisitOf(run.visit(), m_requestVisit ? m_requestVisit() : RequestVisit{});
    // With a fixed department, all requests go to the one m_labDeptId returns; otherwise each goes
    // to its own row's department. The Combined panel keeps the rows' departments even when the
    // parameter is on.
    const bool fixed = WsParams.YS_JYDGZXKS && WsParams.YS_JYXMLRFS_HB != LabPanel::Combined;
    const QString labDept = fixed && m_labDeptId ? m_labDeptId() : QString();
    const bool toLis = m_lis.connected() != nullptr;
    m_pending.clear();
    m_notices.clear();
    m_outbox.Discard();
    int row = -1;
    for (const LabCatalogueRow& r : m_rows()) {
        // Counted before unticked rows are skipped, so the key below follows the position in the
        // list: with rows 0 and 2 ticked, the keys are "lab catalogue:0" and "lab catalogue:2".
        ++row;
        if (!r.ticked)
            continue;
        const bool direct = m_directCharge.contains(r.ZLXMID);
        TStoredProc& p = m_procs.SP_YS_JYSQWH_JZ;
        p.clearValues();
        p.setParam(QStringLiteral("PZLXMID"), r.ZLXMID);
        p.setParam(QStringLiteral("PGHID00"), v.GHID00.toDb());
        p.setParam(QStringLiteral("PMZZYBZ"), QStringLiteral("0"));
        p.setParam(QStringLiteral("PTZBZ00"), QStringLiteral("N"));
        p.setParam(QStringLiteral("PJZBZ00"), r.urgent ? QStringLiteral("Y") : QStringLiteral("N"));
        p.setParam(QStringLiteral("PKDYS00"), v.doctorId);
        p.setParam(QStringLiteral("PKDKSBH"), v.deptId);
        p.setParam(QStringLiteral("PYJKSBH"), fixed ? labDept : r.ZXKS00);
        p.setParam(QStringLiteral("PSL0000"), r.SL0000.trimmed().isEmpty() ? QStringLiteral("1") : r.SL0000.trimmed());
        p.setParam(QStringLiteral("POPFLAG"), 2);
        p.setParam(QStringLiteral("PCZY000"), v.doctorId);
        p.setParam(QStringLiteral("PBH0000"), m_specialDisease ? m_specialDisease() : QString());
        // The direct charge belongs to this save's one commit: no money moves for a save
        // that rolls back.
        p.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
        p.setParam(QStringLiteral("PBRID00"), v.BRID00.toDb());
        p.setParam(QStringLiteral("PXZKFBZ"), direct ? QStringLiteral("Y") : QStringLiteral("N"));
        p.ExecProc(db);
        const QString number = p.ParamByName(QStringLiteral("PYJDJH0")).asString().trimmed();
        m_pending << number;
        ApplyRequestRestriction(db, m_procs.SP_YS_YJTSXZ, v.GHID00, number, QStringLiteral("lab catalogue:%1").arg(row),
                                run.visit().windowCaption, m_notices, run.answers());
        if (!toLis)
            continue;
        // Uses the same session, which is how it can see the request the procedure has just
        // written but not yet committed.
        LabRequestSendResult send = LabRequestSend(db, number, Login().CurCardNo);
        if (!send.refusal.isEmpty()) {
            WriteLisLog(QStringLiteral("Result=False(3)"));
            // Stops the whole save, so rows already stored in this loop are not committed either.
            throw SaveStopped(SaveStop::information(send.refusal));
        }
        if (send.message) {
            send.message->operations.front().urgent = r.urgent;
            m_outbox.Post(db, *send.message);
        }
    }
}

void LabCatalogueSavePart::AfterCommit(SaveRun& run)
{
    // The numbers move to "written" only now, so it lists no request from a save that was rolled
    // back.
    written = m_pending;
    labAfterCommit(run.db(), m_notices, m_outbox, m_lis);
    if (afterCommit)
        afterCommit();
}

// Leaves quietly for lines that are temporary or not charged, then wants the patient's card before
// CancelLabRequest asks its own questions. Database errors are shown here and do not reach the
// caller.
void CancelChargedLabLine(DbSession& db, const LabLine& l, const RequestVisit& visit, const LisConnection& link)
{
    if (l.isTemporary() || l.XMZT00 < u"2")
        return;
    if (!CardPresentedForCancel(db, visit, QStringLiteral("无卡不能冲销！")))
        return;
    // Reports are looked up under the Second setting, while the link from ConnectedLisLink answers
    // under First. With that link, at most one of the two pointers is set.
    ILisObjects* reports =
        Program().LisConnected && WsParams.XT_GZYJJYXTJK == LabInterface::Second ? &ConnectedLisObjects() : nullptr;
    try {
        CancelLabRequest(db, {l.YJDJH0, l.YJFZH0, l.ZLXMJC, l.ZXSL00, l.YJKSBH, l.XMZT00}, visit, link.connected(),
                         reports);
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("冲销时出错"), e);
    }
}

// True while no live request of the visit refers to this one through CXDJH0. Requests in state 5
// or 6 do not count, so one in such a state does not block another cancellation.
bool LabCancelOutAllowed(DbSession& db, const QString& GHH000, const LabLine& l)
{
    if (l.isTemporary() || l.XMZT00 < u"2")
        return false;
    return SelectOneValue(db,
                          QStringLiteral("select count(*) from YJ_YW0000 where XMZT00 not in ('5','6') "
                                         "and ZYHGHH=? and CXDJH0=?"),
                          {GHH000.trimmed(), l.YJDJH0})
               .toInt() == 0;
}

// ---- removals of a request the laboratory holds ---------------------------------------------------

LabHeld ReadLabHeld(DbSession& db, const QString& YJDJH0)
{
    // When the request is missing, found stays as LabHeld sets it and only the number is filled,
    // so callers should look at found before using the rest. Of several cards in state '1', the
    // one with the lowest ICKH00 is taken; without one, KMH000 is empty.
    LabHeld h;
    h.YJDJH0 = YJDJH0.trimmed();
    auto q = db.exec({QStringLiteral("select y.ZYHGHH, y.BRXM00, y.YJFZH0, (select c.KMH000 from IC_YHXX00 c "
                                     "where c.BRID00=y.BRID00 and c.ZT0000='1' order by c.ICKH00 limit 1) "
                                     "from YJ_YW0000 y where y.YJDJH0=?"),
                      {h.YJDJH0}});
    if (!q.next())
        return h;
    h.found = true;
    h.GHH000 = q.value(0).toString().trimmed();
    h.BRXM00 = q.value(1).toString().trimmed();
    h.YJFZH0 = labNumberText(q.value(2));
    h.KMH000 = q.value(3).toString().trimmed();
    return h;
}

// Returns true only when the cancellation is recorded in the database. Database errors and the
// laboratory's refusal are shown here, so callers need no message of their own.
bool RecordLabCancellation(DbSession& db, ILisObjects* lis, const QString& number, const QString& group,
                           const RequestVisit& visit, const QString& caption)
{
    // Both paths use the same values: run directly without a laboratory, or kept in the removal as
    // the step that finishes it.
    QVariantMap params;
    params[QStringLiteral("PYJDJH0")] = number.trimmed();
    params[QStringLiteral("PCZY000")] = visit.doctorId;
    params[QStringLiteral("PCZYKS0")] = visit.deptId;
    if (!lis) {
        try {
            RequestProcs procs;
            UnitOfWork work(db);
            TStoredProc& p = procs.SP_YJ_YWCX;
            for (auto it = params.begin(); it != params.end(); ++it)
                p.setParam(it.key(), it.value());
            p.ExecProc(db);
            work.commit();
        } catch (const DbError& e) {
            ShowDBError(caption, e);
            return false;
        }
        return true;
    }
    // The laboratory may refuse to give the group up (its sample taken): the cancellation is
    // decided and marked first, then asked, and recorded only when it agrees.
    qint64 pending = 0;
    try {
        UnitOfWork work(db);
        LabRemoval r;
        r.kind = 4;
        r.finish.push_back({QStringLiteral("SP_YJ_YWCX"), params});
        r.tell = LabRecordRemoval(visit, number, group, 4);
        // Built while the group still stands as it was, because after the cancellation its rows
        // would no longer describe what the laboratory has to get back.
        r.undo = CopyLabGroupToLis(db, group, visit);
        TryLabRemoval(db, r);
        pending = MarkLabRemoval(db, r);
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return false;
    }
    // The marking transaction is closed by now, so the laboratory is asked without that
    // transaction's locks. "pending" is what links this step to the stored removal.
    const LabRemovalEnd end = SettleLabRemoval(db, *lis, pending);
    if (end.kind == LabRemovalEnd::Refused)
        ShowLabRefusal(end);
    else if (end.kind == LabRemovalEnd::DatabaseRefused)
        ShowDBError(caption, end.text);
    return end.kind == LabRemovalEnd::Removed;
}

// Returns an empty string when the request is voided, already in state 6 or not found, and a
// message otherwise. It shows nothing itself. A DbError from the first transaction is not caught
// here and goes to the caller.
QString VoidLabRequestAtLab(DbSession& db, ILisObjects& lis, const QString& number, const QString& name)
{
    qint64 pending = 0;
    {
        UnitOfWork work(db);
        // The row is locked while its state is judged and the removal is marked, so another
        // session cannot charge it in between.
        DbResult q =
            db.exec({QStringLiteral("select XMZT00 from YJ_YW0000 where YJDJH0=? for update"), {number.trimmed()}});
        if (!q.next())
            return {};
        const QString state = q.text(0).trimmed();
        if (state == QStringLiteral("6"))
            return {};
        // Only states 0 and 1 may be voided. Any other, including an empty one, gets the message
        // that it has been charged.
        if (state != QStringLiteral("0") && state != QStringLiteral("1"))
            return QStringLiteral("诊疗单\"") + name.trimmed() + QStringLiteral("\"已经收过费，不能删除！");
        const LabHeld held = ReadLabHeld(db, number);
        LabRemoval r;
        r.kind = 2;
        QVariantMap params;
        params[QStringLiteral("YJDJH0")] = held.YJDJH0;
        params[QStringLiteral("name")] = name.trimmed();
        // This finishing step does not name a stored procedure like the other removals here, and
        // it has its own parameter names.
        r.finish.push_back({QStringLiteral("作废"), params});
        tellLabDeletion(db, r, held.YJDJH0, held.GHH000, held.YJFZH0, held.BRXM00);
        pending = MarkLabRemoval(db, r);
        work.commit();
    }
    const LabRemovalEnd end = SettleLabRemoval(db, lis, pending);
    if (end.kind == LabRemovalEnd::Refused)
        return end.text;
    if (end.kind == LabRemovalEnd::DatabaseRefused)
        return DBErrorMessage(end.text);
    return {};
}

// Takes a cancellation back. "number" goes to the procedure, while "cancelled" is the request that
// had been cancelled and is used to find its replacement copy and its group. If the laboratory
// holds a copy, it must agree to give that up first; otherwise the withdrawal is recorded at once.
bool WithdrawLabCancellation(DbSession& db, ILisObjects* lis, const QString& number, const QString& cancelled,
                             const QString& group, const RequestVisit& visit, const QString& caption)
{
    QVariantMap params;
    params[QStringLiteral("PYJDJH0")] = number.trimmed();
    params[QStringLiteral("PCZY000")] = visit.doctorId;
    params[QStringLiteral("PCZYKS0")] = visit.deptId;
    params[QStringLiteral("PCOMMIT")] = QStringLiteral("N");
    try {
        LisOutbox outbox;
        qint64 pending = 0;
        {
            UnitOfWork work(db);
            // The replacement copy's group, which the withdrawal takes back, and the request's
            // own group, which the laboratory gets again.
            qint64 copyGroup = 0;
            QString own = group.trimmed();
            if (lis) {
                // The copy is the request of positive quantity that refers to the cancelled one.
                // When there is none, the value converts to 0 and the direct path below is taken.
                copyGroup = db.scalar({QStringLiteral("select YJFZH0 from YJ_YW0000 where CXDJH0=? and SL0000>0 "
                                                      "order by YJDJH0 limit 1"),
                                       {cancelled.trimmed()}})
                                .toLongLong();
                // A blank group or "0" from the caller means it is not known, so it is read from
                // the cancelled request itself.
                if (own.isEmpty() || own == u"0")
                    own = labNumberText(db.scalar(
                        {QStringLiteral("select YJFZH0 from YJ_YW0000 where YJDJH0=?"), {cancelled.trimmed()}}));
            }
            const bool ownGroup = !own.isEmpty() && own != u"0";
            if (lis && copyGroup > 0) {
                LabRemoval r;
                r.kind = 5;
                r.finish.push_back({QStringLiteral("SP_YJ_CXCX00"), params});
                r.tell = LabRecordRemoval(visit, cancelled, QString::number(copyGroup), 5);
                r.undo = CopyLabGroupToLis(db, QString::number(copyGroup), visit);
                // Kept apart from the undo: "after" gives the laboratory the original group again
                // once the withdrawal succeeds, while "undo" restores the copy's group if it does
                // not.
                if (ownGroup)
                    r.after = CopyLabGroupToLis(db, own, visit);
                TryLabRemoval(db, r);
                pending = MarkLabRemoval(db, r);
            } else {
                RequestProcs procs;
                TStoredProc& p = procs.SP_YJ_CXCX00;
                for (auto it = params.begin(); it != params.end(); ++it)
                    p.setParam(it.key(), it.value());
                p.ExecProc(db);
                if (lis && ownGroup)
                    outbox.Post(db, CopyLabGroupToLis(db, own, visit));
            }
            work.commit();
        }
        // Above 0 only when a removal was marked, which needs a laboratory, so lis is not null
        // here. The outbox is empty on this path.
        if (pending > 0) {
            const LabRemovalEnd end = SettleLabRemoval(db, *lis, pending);
            if (end.kind == LabRemovalEnd::Refused)
                ShowLabRefusal(end);
            else if (end.kind == LabRemovalEnd::DatabaseRefused)
                ShowDBError(caption, end.text);
            return end.kind == LabRemovalEnd::Removed;
        }
        // Reached only on the direct path, after the commit, so the laboratory hears of the group
        // once the withdrawal is stored.
        if (lis)
            outbox.Send(db, *lis);
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return false;
    }
    return true;
}

// The link holds a function, not a pointer, so the connection and the parameter are looked at each
// time it is called. A laboratory that connects or drops later is noticed without building a new
// link.
LisConnection ConnectedLisLink()
{
    LisConnection link;
    link.objects = []() -> ILisObjects* {
        return Program().LisConnected && WsParams.XT_GZYJJYXTJK == LabInterface::First ? &ConnectedLisObjects()
                                                                                       : nullptr;
    };
    return link;
}
