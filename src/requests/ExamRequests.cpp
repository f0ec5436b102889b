/*
 * Loads, checks, writes and deletes a visit's exam requests, and builds the lists the exam pages
 * choose from. A panel request goes through one save part: CheckBeforeSave keeps a copy of the
 * entry, Write sends that copy through the stored procedure on the run's unit of work, and
 * AfterCommit publishes the number and shows the gathered notices. The catalogue part follows the
 * same order for its ticked rows, but reads them afresh in Write. Deletions run outside the save,
 * each request in a unit of work of its own.
 */
#include "requests/ExamRequests.h"
#include "common/PageTag.h"
#include "requests/OtherItems.h"

#include "common/VisitContext.h"
#include "common/SharedRoutines.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/UnitOfWork.h"
#include "requests/RequestSaveParts.h"

#include <algorithm>

namespace {

// Turns a numeric key from the database into plain digits, so 12 and 12.0 both give "12" and keys
// can be compared as text. A fraction is cut off, not rounded. Null gives an empty text, and a
// value that is no number comes back trimmed.
QString examNumberText(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QString::number(qint64(d)) : v.toString().trimmed();
}

// One new or changed exam request through SP_YS_JCSQWH_SF; its number.
QString writeExamRequest(RequestProcs& procs, DbSession& db, const RequestVisit& v, const QString& number,
                         const QString& item, const QString& diagnosisCode, const QString& diagnosis,
                         const QString& details, bool urgent, const QString& dept, const QString& quantity,
                         const QString& note, int flag, const QString& memo, const QString& special,
                         const QString& bodyParts)
{
    TStoredProc& p = procs.SP_YS_JCSQWH_SF;
    // The catalogue save calls the same procedure object once for each ticked row, so the values
    // of the previous request are cleared first.
    p.clearValues();
    p.setParam(QStringLiteral("PYJDJH0"), number);
    p.setParam(QStringLiteral("PZLXMID"), item);
    p.setParam(QStringLiteral("PGHID00"), v.GHID00.toDb());
    p.setParam(QStringLiteral("PZDID00"), diagnosisCode);
    p.setParam(QStringLiteral("PZDMC00"), diagnosis);
    p.setParam(QStringLiteral("PZXMID0"), details);
    p.setParam(QStringLiteral("PMZZYBZ"), QStringLiteral("0"));
    p.setParam(QStringLiteral("PJZBZ00"), urgent ? QStringLiteral("Y") : QStringLiteral("N"));
    p.setParam(QStringLiteral("PKDYS00"), v.doctorId);
    p.setParam(QStringLiteral("PKDKSBH"), v.deptId);
    p.setParam(QStringLiteral("PYJKSBH"), dept);
    // A blank quantity is sent as 1; any other text goes on trimmed but otherwise unchecked.
    p.setParam(QStringLiteral("PSL0000"), quantity.trimmed().isEmpty() ? QStringLiteral("1") : quantity.trimmed());
    p.setParam(QStringLiteral("PBZ0000"), note);
    p.setParam(QStringLiteral("POPFLAG"), flag);
    p.setParam(QStringLiteral("PCZY000"), v.doctorId);
    p.setParam(QStringLiteral("PSM0000"), memo);
    // The caller's unit of work holds the transaction, so the request and the restriction step
    // that follows it are committed together.
    p.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
    p.setParam(QStringLiteral("PBRID00"), v.BRID00.toDb());
    p.setParam(QStringLiteral("PBH0000"), special);
    p.setParam(QStringLiteral("PBWBH00"), bodyParts);
    p.ExecProc(db);
    // The number parameter goes both ways: empty for a new request, the existing number for a
    // change. Reading it back after the call gives the callers the number in either case.
    return p.ParamByName(QStringLiteral("PYJDJH0")).asString().trimmed();
}

}  // namespace

// Replaces the held lines with those of the given visit. Row numbers taken by ChangeRefusal and
// DeleteExamRequests index this list, so a row remembered from before a reload may point at
// another request.
void ExamRequests::Load(const QString& GHH000, bool examOnly)
{
    // The pages' note (the body part typed) is the request's BZ0000; the list shows it where
    // no body parts were chosen by their codes.
    m_lines.clear();
    // The columns are read by position below, so a column added or moved here must be matched in
    // the q.value() numbers, which run from 0 to 22.
    QString sql = QStringLiteral(
        "select a.YJDJH0,a.ZLXMID,a.ZLXMJC,COALESCE(NULLIF(a.BWMC00, ''), "
        "a.BZ0000),a.SL0000,a.DW0000,a.ZDID00,a.ZDMC00,a.YJKSBH,a.BMMC,a.JZBZ00,"
        "a.DCBZ00,a.XMZT00,a.SM0000,a.KDYS00,a.ZJE000,a.ZXSL00,a.BH0000,"
        "COALESCE((select t.MC0000 from BM_TSBZB0 t where t.BH0000=a.BH0000 order by t.YBZXLB limit 1), a.BH0000),"
        "a.YJFZH0,a.KDYSXM,a.KDRQ00,a.SQZT00 "
        "from VW_YS_JCSQYW a where a.ZYHGHH=?");
    // The filter adds no placeholder, so the visit number stays the one bound value with or
    // without it.
    if (examOnly)
        sql += QStringLiteral(" and exists(select 1 from BM_ZLZD00 z where z.ZLXMID=a.ZLXMID and z.LBBH00='3')");
    auto q = m_db.exec({sql + QStringLiteral(" order by a.YJDJH0"), {GHH000.trimmed()}});
    while (q.next()) {
        ExamLine l;
        l.YJDJH0 = q.value(0).toString().trimmed();
        l.ZLXMID = examNumberText(q.value(1));
        l.ZLXMJC = q.value(2).toString();
        l.BWMC00 = q.value(3).toString();
        l.SL0000 = QString::number(q.value(4).toDouble());
        l.DW0000 = q.value(5).toString();
        l.ZDID00 = q.value(6).toString();
        l.ZDMC00 = q.value(7).toString();
        l.YJKSBH = examNumberText(q.value(8));
        l.BMMC = q.value(9).toString();
        l.JZBZ00 = q.value(10).toString();
        l.DCBZ00 = q.value(11).toString();
        // Trimmed because the charge checks compare this status as text with "2"; a leading blank
        // would sort it below every digit.
        l.XMZT00 = q.value(12).toString().trimmed();
        l.SM0000 = q.value(13).toString();
        l.KDYS00 = examNumberText(q.value(14));
        l.ZJE000 = q.value(15).toDouble();
        l.ZXSL00 = QString::number(q.value(16).toDouble());
        l.BH0000 = q.value(17).toString().trimmed();
        l.TSBZMC = q.value(18).toString().trimmed();
        l.YJFZH0 = examNumberText(q.value(19));
        l.KDYSXM = q.value(20).toString().trimmed();
        l.KDRQ00 = q.value(21).toString().trimmed();
        l.SQZT00 = q.value(22).toString();
        m_lines.push_back(l);
    }
}

// Lists the detail items under a requested item with their ticks. When adding, the item's own
// setting may tick them all; otherwise a detail is ticked if the request YJDJH0 already holds it.
std::vector<LabDetail> ExamRequests::DetailsOf(const QString& ZLXMID, const QString& YJDJH0, bool adding)
{
    std::vector<LabDetail> out;
    const QString kind =
        adding
            ? m_db.scalar({QStringLiteral("select SJLBBZ from BM_ZLZD00 where ZLXMID=?::numeric"), {ZLXMID.trimmed()}})
                  .toString()
                  .trimmed()
            : QString();
    // When not adding, kind is empty, so this is false and the stored choice of the request
    // decides each tick.
    const bool all = kind == u"1" || kind == u"2";
    // The request number is bound first because its placeholder stands in the select list, ahead
    // of the item's in the where clause.
    auto q = m_db.exec({QStringLiteral("select a.ZLXMJC, a.ZXMID0, "
                                       "exists(select 1 from YJ_YWMX00 b where b.YJDJH0=? and b.ZLXMID=a.ZXMID0) "
                                       "from VW_YS_YWMXXM a where a.SJXMID=?::numeric order by a.ZXMBH0"),
                        {YJDJH0, ZLXMID.trimmed()}});
    while (q.next()) {
        LabDetail d;
        d.ZLXMJC = q.value(0).toString();
        d.ZLXMID = examNumberText(q.value(1));
        d.picked = all || q.value(2).toBool();
        out.push_back(d);
    }
    return out;
}

// Returns the first refusal found, or an empty text when the entry may be saved.
// ExamSavePart::CheckBeforeSave repeats these tests in the same order to find the field to focus,
// so a test added or moved here must be changed there too.
QString ExamRequests::CheckEntry(const ExamEntry& e, bool registrationValid)
{
    if (!registrationValid)
        return QStringLiteral("挂号无效，不能保存");
    if (e.YJKSBH.trimmed().isEmpty())
        return QStringLiteral("没有指定执行科室，不能保存");
    if (e.ZLXMID.trimmed().isEmpty() || e.ZLXMJC.trimmed().isEmpty())
        return QStringLiteral("没有输入诊疗项目，不能保存");
    // none_of is true for an empty list, so an item without any detail rows is refused just like
    // one with nothing ticked.
    if (std::none_of(e.details.begin(), e.details.end(), [](const LabDetail& d) { return d.picked; }))
        return QStringLiteral("细项至少要选择一个！");
    return {};
}

// An empty text means the change is not refused; a row outside the list, such as -1 for no
// selection, gives that too.
QString ExamRequests::ChangeRefusal(int row) const
{
    if (row < 0 || row >= int(m_lines.size()))
        return {};
    const ExamLine& l = m_lines[size_t(row)];
    // The status is compared as text, not as a number: "1" and an empty status stay open, "2" and
    // "5" count as charged.
    if (l.XMZT00 >= u"2")
        return QStringLiteral("检验单\"") + l.ZLXMJC.trimmed() + QStringLiteral("\"已经收过费，不能修改！");
    return {};
}

// Ownership is tested before the charge, so another doctor's charged request gets the ownership
// message. The flag several changes only the wording, not the decision. KDYS00 was reduced to
// plain digits on loading, which lets it match the doctor's number as text.
QString ExamRequests::DeleteRefusal(const ExamLine& l, int doctor, const QString& kind, bool several)
{
    if (l.KDYS00.trimmed() != QString::number(doctor))
        return several ? QStringLiteral("该项目非本医师的申请检验项目，不能进行删除操作！")
                       : QStringLiteral("该项目非本医师的诊疗项目，不能进行删除操作！");
    if (l.XMZT00 >= u"2")
        return (several ? QStringLiteral("检查单") : kind) + u'"' + l.ZLXMJC.trimmed() +
               QStringLiteral("\"已经收过费，不能删除！");
    return {};
}

// Removes one request through the procedure in its own unit of work. It tests nothing itself:
// DeleteExamRequests applies DeleteRefusal first, and any other caller has to do the same.
void ExamRequests::Delete(const ExamLine& l, const RequestVisit& v)
{
    RequestProcs procs;
    TStoredProc& p = procs.SP_YS_JCSQWH;
    UnitOfWork work(m_db);
    p.clearValues();
    p.setParam(QStringLiteral("PYJDJH0"), l.YJDJH0.trimmed());
    p.setParam(QStringLiteral("PZLXMID"), l.ZLXMID);
    p.setParam(QStringLiteral("PGHID00"), v.GHID00.toDb());
    p.setParam(QStringLiteral("PZDID00"), l.ZDID00);
    p.setParam(QStringLiteral("PZDMC00"), l.ZDMC00);
    p.setParam(QStringLiteral("PZXMID0"), QString());
    p.setParam(QStringLiteral("PMZZYBZ"), QStringLiteral("0"));
    p.setParam(QStringLiteral("PJZBZ00"), l.JZBZ00 == u"Y" ? QStringLiteral("Y") : QStringLiteral("N"));
    p.setParam(QStringLiteral("PKDYS00"), v.doctorId);
    p.setParam(QStringLiteral("PKDKSBH"), v.deptId);
    p.setParam(QStringLiteral("PYJKSBH"), l.YJKSBH);
    p.setParam(QStringLiteral("PSL0000"), l.SL0000.trimmed().isEmpty() ? QStringLiteral("1") : l.SL0000.trimmed());
    p.setParam(QStringLiteral("PBZ0000"), l.BWMC00);
    // Flag 3 is the delete call of the procedure; the save parts use 2 for a new catalogue request
    // and 1 with the number of an existing one.
    p.setParam(QStringLiteral("POPFLAG"), 3);
    p.setParam(QStringLiteral("PCZY000"), v.doctorId);
    p.setParam(QStringLiteral("PSM0000"), l.SM0000);
    p.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
    p.ExecProc(m_db);
    // A DbError thrown by ExecProc leaves before this line, so the commit is reached only after
    // the call has succeeded.
    work.commit();
}

// Allowed for a charged request that no other record of the visit names in CXDJH0. Records in
// state 5 or 6 do not count, so a request whose earlier cancelling record ended in one of these
// can be cancelled again.
bool ExamRequests::CancelOutAllowed(const ExamLine& l, const QString& GHH000)
{
    if (l.XMZT00 < u"2")
        return false;
    return !m_db.scalar({QStringLiteral("select exists(select 1 from YJ_YW0000 where XMZT00 not in ('5','6') "
                                        "and ZYHGHH=? and CXDJH0=?)"),
                         {GHH000.trimmed(), l.YJDJH0.trimmed()}})
                .toBool();
}

// Filters the selected rows, asks once for all that remain, then deletes them one by one. Returns
// true if at least one was deleted, even when a later one failed, so the caller knows the list has
// changed.
bool DeleteExamRequests(ExamRequests& exams, const std::vector<int>& rows, const RequestVisit& visit,
                        const QString& kind, const QString& caption)
{
    std::vector<ExamLine> chosen;
    // Taken from the selection before refusals, while the question below counts what is left. With
    // two rows selected and one refused, the warning uses the wording for several and the question
    // names the single remaining item.
    const bool several = rows.size() > 1;
    for (int r : rows) {
        if (r < 0 || r >= int(exams.Lines().size()))
            continue;
        const ExamLine& l = exams.Lines()[size_t(r)];
        const QString refusal = ExamRequests::DeleteRefusal(l, visit.doctorId, kind, several);
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            continue;
        }
        // Stored as a copy, so the deletions do not depend on the list of exams staying unchanged.
        chosen.push_back(l);
    }
    if (chosen.empty())
        return false;
    const QString question =
        chosen.size() == 1 ? QStringLiteral("真的要删除\"") + chosen.front().ZLXMJC.trimmed() + QStringLiteral("\"吗?")
                           : QStringLiteral("真的要删除所选择的检查项目吗?");
    if (!AskYesNo(question, QStringLiteral("询问")))
        return false;
    bool deleted = false;
    for (const ExamLine& l : chosen) {
        try {
            exams.Delete(l, visit);
            deleted = true;
        } catch (const DbError& e) {
            ShowDBError(caption, e);
            // The first database error ends the run. Requests deleted before it stay deleted,
            // since each was committed on its own.
            break;
        }
    }
    return deleted;
}

// ---- the exam page's part ---------------------------------------------------------------------

ExamSavePart::ExamSavePart(const VisitContext& visit, std::function<ExamEntry()> entry,
                           std::function<RequestVisit()> requestVisit)
    : m_visit(visit), m_entry(std::move(entry)), m_requestVisit(std::move(requestVisit))
{
}

// The panel is written only while a request is being added or changed and the exam page is the
// active one; an edit left open behind another page is not written by that page's save.
bool ExamSavePart::TakesPart(const SaveRun& run) const
{
    return m_visit.EditFlagExam != 0 && run.activeTag() == PageTag::Exam;
}

bool ExamSavePart::CheckBeforeSave(SaveRun& run)
{
    // Kept for Write, which sends exactly the entry checked here; CheckBeforeSave must therefore
    // run first in each save. Without an entry source the entry is empty and is refused.
    m_checked = m_entry ? m_entry() : ExamEntry{};
    const RequestVisit v = RequestVisitOf(run.visit(), m_requestVisit ? m_requestVisit() : RequestVisit{});
    const QString refusal = ExamRequests::CheckEntry(m_checked, v.isOpen());
    if (refusal.isEmpty())
        return true;
    // The panel's own refusals are errors with the focus on their field; a detail not
    // ticked is a warning.
    QString field;
    // Follows the order of CheckEntry. If no case matches, the refusal can only be the missing
    // detail, which has no field to focus.
    if (!v.isOpen())
        field = QStringLiteral("registration");
    else if (m_checked.YJKSBH.trimmed().isEmpty())
        field = QStringLiteral("department");
    else if (m_checked.ZLXMID.trimmed().isEmpty() || m_checked.ZLXMJC.trimmed().isEmpty())
        field = QStringLiteral("item");
    if (field.isEmpty()) {
        ShowWarning(refusal);
    } else {
        ShowError(refusal);
        if (focusField)
            focusField(field);
    }
    return false;
}

void ExamSavePart::Write(UnitOfWork& work, SaveRun& run)
{
    const RequestVisit v = RequestVisitOf(run.visit(), m_requestVisit ? m_requestVisit() : RequestVisit{});
    QStringList picked;
    for (const LabDetail& d : m_checked.details)
        if (d.picked)
            picked << d.ZLXMID;
    // Only flag 1 passes the current request's number on; with any other flag the number goes in
    // empty and the procedure's answer supplies it.
    const int flag = m_visit.EditFlagExam;
    m_notices.clear();
    // The diagnosis code is sent only together with a name, so clearing the diagnosis text also
    // drops the code left in the entry. The ticked details go as one list, for example "101,105".
    m_written = writeExamRequest(m_procs, work.session(), v, flag == 1 ? m_visit.CurOperYwdh.ExamYJDJH0 : QString(),
                                 m_checked.ZLXMID, m_checked.ZDMC00.isEmpty() ? QString() : m_checked.ZDID00,
                                 m_checked.ZDMC00, picked.join(u','), m_checked.urgent, m_checked.YJKSBH,
                                 m_checked.quantity, m_checked.note, flag, m_checked.memo, m_checked.BH0000, {});
    // Runs after the write because it needs the request's number, and on the same session so that
    // it belongs to the same transaction.
    ApplyRequestRestriction(work.session(), m_procs.SP_YS_YJTSXZ, v.GHID00, m_written, QStringLiteral("exam"),
                            run.visit().windowCaption, m_notices, run.answers());
}

// The notices wait until here so that no message box holds the transaction open and none reports
// on a request that was not committed. lastNumber is set before the callback, which may therefore
// read it.
void ExamSavePart::AfterCommit(SaveRun&)
{
    for (const QString& text : m_notices)
        ShowWarning(text);
    m_notices.clear();
    lastNumber = m_written;
    if (afterCommit)
        afterCommit(m_written);
}

// ---- the catalogue exam page's part -------------------------------------------------------------

ExamCatalogueSavePart::ExamCatalogueSavePart(std::function<std::vector<ExamCatalogueRow>()> rows,
                                             std::function<QString()> diagnosis,
                                             std::function<RequestVisit()> requestVisit,
                                             std::function<QString()> specialDisease)
    : m_rows(std::move(rows)), m_diagnosis(std::move(diagnosis)), m_requestVisit(std::move(requestVisit)),
      m_specialDisease(std::move(specialDisease))
{
}

bool ExamCatalogueSavePart::TakesPart(const SaveRun& run) const
{
    return run.activeTag() == PageTag::ExamLN;
}

// Tests the ticked rows only; a department of "0" counts as missing. With no row ticked the check
// passes and Write then writes nothing.
bool ExamCatalogueSavePart::CheckBeforeSave(SaveRun&)
{
    for (const ExamCatalogueRow& r : m_rows())
        if (r.ticked && (r.ZXKSMC.trimmed().isEmpty() || r.ZXKS00.trimmed().isEmpty() || r.ZXKS00 == u"0")) {
            ShowWarning(QStringLiteral("执行科室不能为空!"));
            return false;
        }
    // Asked after the departments have passed, so a refused save does not open the choice. It must
    // come before Write, which reads the special disease.
    if (chooseSpecialDisease)
        chooseSpecialDisease();
    return true;
}

void ExamCatalogueSavePart::Write(UnitOfWork& work, SaveRun& run)
{
    const RequestVisit v = RequestVisitOf(run.visit(), m_requestVisit ? m_requestVisit() : RequestVisit{});
    const QString diagnosis = m_diagnosis ? m_diagnosis() : QString();
    const QString special = m_specialDisease ? m_specialDisease() : QString();
    m_pending.clear();
    m_notices.clear();
    int row = -1;
    for (const ExamCatalogueRow& r : m_rows()) {
        // Counted before unticked rows are skipped, so the restriction key holds the row's place
        // in the whole list: if only the second row is ticked, its key is "exam catalogue:1".
        ++row;
        if (!r.ticked)
            continue;
        const QString number = writeExamRequest(m_procs, work.session(), v, {}, r.ZLXMID, {}, diagnosis, {}, r.urgent,
                                                r.ZXKS00, r.SL0000, r.BWMC00, 2, {}, special, r.BWBH00);
        m_pending << number;
        ApplyRequestRestriction(work.session(), m_procs.SP_YS_YJTSXZ, v.GHID00, number,
                                QStringLiteral("exam catalogue:%1").arg(row), run.visit().windowCaption, m_notices,
                                run.answers());
    }
}

void ExamCatalogueSavePart::AfterCommit(SaveRun&)
{
    for (const QString& text : m_notices)
        ShowWarning(text);
    m_notices.clear();
    // Published only after the commit; a save that fails midway leaves the numbers of the last
    // successful one in place.
    written = m_pending;
    if (afterCommit)
        afterCommit();
}

// Offers the executing departments for an item, best choice first, by narrowing sources: those set
// for the item and the login department, then those set for the item alone, then the visit's own
// department. An item marked "Y" in DLBQZX skips the first two. The result can still be empty if
// the visit has no known department.
QStringList ExamDepartmentChoices(DbSession& db, const QString& ZLXMID, const RequestVisit& visit)
{
    QStringList out;
    const QString item = ZLXMID.trimmed();
    auto own = db.exec({QStringLiteral("select DLBQZX from BM_ZLZD00 where ZLXMID=?::numeric"), {item}});
    const bool ownDept = own.next() && own.value(0).toString().trimmed() == QLatin1String("Y");
    if (!ownDept) {
        const QString login = QString::number(visit.deptId);
        // Sorting a comparison in descending order puts true first: the login department leads,
        // then departments of its hospital, then the rest by KSXMID.
        auto r = db.exec(
            {QStringLiteral("select JSXMKS from VW_XT_XMFWFX_ZXKS where ZLXMID=?::numeric and SQXMKS=?::numeric "
                            "order by (JSXMKS=?::numeric) desc, (COALESCE(trim(YYID00),'')=?) desc, KSXMID"),
             {item, login, login, visit.deptHospitalId.trimmed()}});
        while (r.next())
            out << examNumberText(r.value(0));
        if (out.isEmpty()) {
            auto e = db.exec(
                {QStringLiteral("select ZXKSBH from VW_XT_KSZXXM_ZXKS where ZLXMID=?::numeric "
                                "order by (ZXKSBH=?::numeric) desc, (COALESCE(trim(YYID00),'')=?) desc, "
                                "(COALESCE(YYFZ00,'')=COALESCE((select YYFZ00 from XT_YYXX00 where YYID00=?),'')) "
                                "desc, KSXMID"),
                 {item, login, visit.deptHospitalId.trimmed(), visit.deptHospitalId.trimmed()}});
            while (e.next())
                out << examNumberText(e.value(0));
        }
    }
    if (out.isEmpty() || ownDept) {
        auto v = db.exec({QStringLiteral("select a.JZKS00 from SF_BRXXB0 a join BM_BMBM00 b on b.BMBH00=a.JZKS00 "
                                         "where a.GHID00=?"),
                          {visit.GHID00.toDb()}});
        while (v.next())
            out << examNumberText(v.value(0));
    }
    return out;
}

// ---- code trees ---------------------------------------------------------------------------------

std::vector<CodeTreeNode> BuildCodeTree(const std::vector<std::pair<QString, QString>>& namesAndCodes,
                                        bool caseSensitive)
{
    struct Entry {
        QString key;
        QString name;
        QString code;
    };
    std::vector<Entry> entries;
    for (const auto& [name, code] : namesAndCodes) {
        const QString key = caseSensitive ? code : code.toUpper();
        // The separator '#' sorts before digits and letters, so "A" comes before "A01" and a
        // parent is met ahead of its children. The name then orders entries that share a code.
        entries.push_back({key + u'#' + name + QStringLiteral("&&") + code, name, code});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    constexpr int kMaxLevels = 20;
    std::vector<CodeTreeNode> nodes;
    // Holds the path from a root to the last node added. For the codes A, A01, A0101, B it grows
    // to three entries, then B matches none of them, empties it and starts a new root.
    std::vector<std::pair<QString, int>> stack;  // per level: the code and its node
    for (const Entry& e : entries) {
        const QString code = caseSensitive ? e.code : e.code.toUpper();
        CodeTreeNode n{e.name, e.code, -1, 0};
        int level = int(stack.size()) - 1;
        // Walks up from the deepest level to the nearest code that is a prefix of this one. Equal
        // codes match as well, so a repeated code becomes a child of the first.
        while (level >= 0 && !code.startsWith(stack[size_t(level)].first))
            --level;
        // Below the deepest level an entry becomes the next node of that level.
        level = std::min(level, kMaxLevels - 2);
        // Depths run from 0 to 19. A match at level 19 was capped to 18 above, so the entry gets
        // depth 19 under the node at level 18.
        if (level >= 0) {
            n.parent = stack[size_t(level)].second;
            n.depth = level + 1;
        }
        nodes.push_back(n);
        // Drops the levels that are no longer ancestors; after the push the stack holds depth + 1
        // entries, the last being this node.
        stack.resize(size_t(n.depth));
        stack.emplace_back(code, int(nodes.size()) - 1);
    }
    return nodes;
}

// ---- the exam catalogue -------------------------------------------------------------------------

std::vector<ExamCatalogueNode> ExamCatalogue(DbSession& db)
{
    std::vector<ExamCatalogueNode> nodes;
    auto q = db.exec(
        QStringLiteral("select JCMLID, JCMLMC, COALESCE(FLID00, 0) from BM_JCMLMX order by CC0000, PXH000, JCMLID"));
    while (q.next())
        nodes.push_back({examNumberText(q.value(0)), q.value(1).toString(), examNumberText(q.value(2))});
    return nodes;
}

namespace {

// The catalogue list's rows of the items the condition names (one bound value). With
// schemeOnly an insured patient sees only the items his scheme lists and the free ones.
std::vector<ExamCatalogueRow> examCatalogueRows(DbSession& db, const QString& condition, const QString& key,
                                                const LabItemScope& scope, bool schemeOnly)
{
    // An empty category or "0" means not insured; the scheme columns are then selected as NULL and
    // schemeOnly has no effect.
    const QString category = scope.ybzxlb.trimmed();
    const bool insured = !category.isEmpty() && category != QStringLiteral("0");
    // An insured patient's item row is the one of his scheme's key; an item his key does
    // not reach is listed only when it is free (the scheme's rows hold every priced item).
    QString sql = QStringLiteral(
        "select a.ZLXMID, a.ZLXMJC, "
        "(select k.ZXKSBH from XT_KSZXXM k where k.ZLXMID=a.ZLXMID and k.YXBZ00='Y' order by k.ZXKSBH limit 1), "
        "(select d.BMMC00 from XT_KSZXXM k join BM_BMBM00 d on d.BMBH00=k.ZXKSBH "
        "  where k.ZLXMID=a.ZLXMID and k.YXBZ00='Y' order by k.ZXKSBH limit 1), z.JCLBID, a.SFJE00, ");
    QVariantList values;
    if (insured) {
        // The scheme's conditions stand in the join, not in the where clause, so an item without a
        // scheme row stays in the result with empty columns until the schemeOnly filter decides on
        // it.
        sql += QStringLiteral("y.YBLBMC, y.ZFBL00 from VW_YS_FBFYYZ a join BM_ZLZD00 z on z.ZLXMID=a.ZLXMID "
                              "left join VW_YS_YBFYYZ y on y.ZLXMID=a.ZLXMID and y.YBZXLB=? and y.YBBRLB=? "
                              "and y.FBBH00=? ");
        values << category << scope.YBBRLB.trimmed() << scope.FBBH00.trimmed();
    } else {
        sql += QStringLiteral("NULL, NULL from VW_YS_FBFYYZ a join BM_ZLZD00 z on z.ZLXMID=a.ZLXMID ");
    }
    // The condition is pasted into the statement, so it must be fixed text with exactly one
    // placeholder; the user's value travels in key.
    sql += QStringLiteral("where a.LBBH00='3' and ") + condition +
           QStringLiteral(" and (trim(a.FYID00)='0' or trim(a.FYID00)=trim(?)) ");
    // Values are appended in the order of their placeholders: the three scheme keys if insured,
    // then the key, then the hospital.
    values << key.trimmed() << scope.hospitalId.trimmed();
    if (insured && schemeOnly)
        sql += QStringLiteral("and (y.ZLXMID is not null or a.SFSFXM='N') ");
    sql += QStringLiteral("order by a.ZLXMBH, a.ZLXMID");
    std::vector<ExamCatalogueRow> rows;
    auto q = db.exec({sql, values});
    while (q.next()) {
        ExamCatalogueRow r;
        r.ZLXMID = examNumberText(q.value(0));
        r.ZLXMJC = q.value(1).toString();
        r.ZXKS00 = examNumberText(q.value(2));
        r.ZXKSMC = q.value(3).toString();
        r.JCLBID = examNumberText(q.value(4));
        r.SFJE00 = q.value(5).toDouble();
        r.YBLBMC = q.value(6).toString().trimmed();
        // Null stays empty, so an item without a scheme rate can be told from one whose rate is 0.
        r.ZFBL00 = q.value(7).isNull() ? QString() : QString::number(q.value(7).toDouble());
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

std::vector<ExamCatalogueRow> ExamCatalogueItems(DbSession& db, const QString& JCMLID, const LabItemScope& scope)
{
    return examCatalogueRows(db, QStringLiteral("z.JCMLID=?::numeric"), JCMLID, scope, true);
}

// Unlike the catalogue list, a search also returns an item outside the patient's scheme. Its rows
// come back ticked, so the catalogue save will take them unless they are unticked.
std::vector<ExamCatalogueRow> ExamCatalogueSearchItem(DbSession& db, const QString& ZLXMID, const LabItemScope& scope)
{
    std::vector<ExamCatalogueRow> rows =
        examCatalogueRows(db, QStringLiteral("a.ZLXMID=?::numeric"), ZLXMID, scope, false);
    for (ExamCatalogueRow& r : rows)
        r.ticked = true;
    return rows;
}
