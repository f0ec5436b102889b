/*
 * Holds the shared rules for medical requests: what their states mean, how their stored procedures
 * are declared, and how rows are checked, locked, deleted or returned. Writers that depend on a
 * state first lock the rows through LockRequests or LockRequestGroup and decide on what was read
 * under the lock. The locks last until the transaction ends, so the decision and the write belong
 * in the same one. DeleteRequestRows joins the caller's transaction, while ReturnRequestAsDoubtful
 * opens and commits its own. RequestVisitOf gathers the visit and login data that request pages
 * work from.
 */
#include "requests/RequestRecords.h"
#include "common/VisitContext.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

// Compares the trimmed code with the known states in turn. The grid flag changes the wording of
// the priced state alone, and an unknown code comes back trimmed so that the grid still shows
// something.
QString RequestStateLabel(const QString& state, bool otherItemsGrid)
{
    const QString s = state.trimmed();
    if (s == RequestState::Requested)
        return QStringLiteral("申请");
    if (s == RequestState::Priced)
        return otherItemsGrid ? QStringLiteral("已定价") : QStringLiteral("已估价");
    if (s == RequestState::Charged)
        return QStringLiteral("已收费");
    if (s == RequestState::Executed)
        return QStringLiteral("已执行");
    if (s == RequestState::Reported)
        return QStringLiteral("已报告");
    if (s == RequestState::Doubtful)
        return QStringLiteral("疑退");
    if (s == RequestState::Void)
        return QStringLiteral("已冲销");
    if (s == RequestState::Refunded)
        return QStringLiteral("已退费");
    return s;
}

// Not the opposite of IsChargedRequestState: void "6" and refunded "7" are in neither group, so a
// false answer here does not mean the request is charged.
bool IsOpenRequestState(const QString& state)
{
    const QString s = state.trimmed();
    return s == RequestState::Requested || s == RequestState::Priced || s == RequestState::Doubtful;
}

// The same three codes are written out in the SQL of AskChargedRequests, so a change to this set
// has to be made there too.
bool IsChargedRequestState(const QString& state)
{
    const QString s = state.trimmed();
    return s == RequestState::Charged || s == RequestState::Executed || s == RequestState::Reported;
}

QString DerivationLabel(const QString& dcbz00)
{
    const QString s = dcbz00.trimmed();
    if (s == QStringLiteral("1"))
        return QStringLiteral("用药带出");
    if (s == QStringLiteral("2"))
        return QStringLiteral("皮试带出");
    // A blank value counts as "0" here, whereas RequestStateLabel gives a blank state back as
    // blank.
    if (s == QStringLiteral("0") || s.isEmpty())
        return QStringLiteral("正常");
    return s;
}

QString NewRequestNumber(DbSession& db)
{
    // A sequence value of 1234 becomes "0000001234". With equal widths, the text ordering by
    // YJDJH0 used in the queries agrees with numeric order.
    return GetSeqNextValPadded(db, 10, QStringLiteral("SQ_YJ_YW0000_YJDJH0"));
}

namespace {
using RP = TStoredProc;
}

// Pairs each component with the routine it calls and its parameters. The two names can differ:
// SProcYwjj calls SP_YJ_YWJJ00, while the component named SP_YJ_YWJJ00 calls
// SP_YJ_YWJJ00_NOCOMMIT, so pick by the bound routine. The _JZ and _SF variants take the
// parameters of their plain counterparts plus a few at the end. PYJDJH0 is text except in
// SP_YJ_YWCX and SP_YJ_CXCX00, which take a number; where it is InOut, the procedure can hand a
// number back.
RequestProcs::RequestProcs()
    : SP_YS_JYSQWH_JZ(
          QStringLiteral("SP_YS_JYSQWH_JZ"), "SP_YS_JYSQWH_JZ", false,
          {{"PYJDJH0", RP::InOut, RP::Text}, {"PDTZYJD", RP::In, RP::Text},   {"PZLXMID", RP::In, RP::Number},
           {"PGHID00", RP::In, RP::Number},  {"PZDID00", RP::In, RP::Text},   {"PZDMC00", RP::In, RP::Text},
           {"PZXMID0", RP::In, RP::Text},    {"PMZZYBZ", RP::In, RP::Text},   {"PTZBZ00", RP::In, RP::Text},
           {"PJZBZ00", RP::In, RP::Text},    {"PKDYS00", RP::In, RP::Number}, {"PKDKSBH", RP::In, RP::Number},
           {"PYJKSBH", RP::In, RP::Number},  {"PSL0000", RP::In, RP::Number}, {"PBZ0000", RP::In, RP::Text},
           {"POPFLAG", RP::In, RP::Integer}, {"PCZY000", RP::In, RP::Number}, {"PBBID00", RP::In, RP::Text},
           {"PZXJG00", RP::Out, RP::Text},   {"PZXBZ00", RP::Out, RP::Text},  {"PBH0000", RP::In, RP::Text},
           {"PCOMMIT", RP::In, RP::Text},    {"PBRID00", RP::In, RP::Number}, {"PXZKFBZ", RP::In, RP::Text}}),
      SP_YS_JYSQWH(QStringLiteral("SP_YS_JYSQWH"), "SP_YS_JYSQWH", false,
                   {{"PYJDJH0", RP::InOut, RP::Text}, {"PDTZYJD", RP::In, RP::Text},   {"PZLXMID", RP::In, RP::Number},
                    {"PGHID00", RP::In, RP::Number},  {"PZDID00", RP::In, RP::Text},   {"PZDMC00", RP::In, RP::Text},
                    {"PZXMID0", RP::In, RP::Text},    {"PMZZYBZ", RP::In, RP::Text},   {"PTZBZ00", RP::In, RP::Text},
                    {"PJZBZ00", RP::In, RP::Text},    {"PKDYS00", RP::In, RP::Number}, {"PKDKSBH", RP::In, RP::Number},
                    {"PYJKSBH", RP::In, RP::Number},  {"PSL0000", RP::In, RP::Number}, {"PBZ0000", RP::In, RP::Text},
                    {"POPFLAG", RP::In, RP::Integer}, {"PCZY000", RP::In, RP::Number}, {"PBBID00", RP::In, RP::Text},
                    {"PZXJG00", RP::Out, RP::Text},   {"PZXBZ00", RP::Out, RP::Text},  {"PBH0000", RP::In, RP::Text},
                    {"PCOMMIT", RP::In, RP::Text}}),
      SP_YS_JCSQWH_SF(
          QStringLiteral("SP_YS_JCSQWH_SF"), "SP_YS_JCSQWH_SF", false,
          {{"PYJDJH0", RP::InOut, RP::Text}, {"PZLXMID", RP::In, RP::Number},  {"PGHID00", RP::In, RP::Number},
           {"PZDID00", RP::In, RP::Text},    {"PZDMC00", RP::In, RP::Text},    {"PZXMID0", RP::In, RP::Text},
           {"PMZZYBZ", RP::In, RP::Text},    {"PJZBZ00", RP::In, RP::Text},    {"PKDYS00", RP::In, RP::Number},
           {"PKDKSBH", RP::In, RP::Number},  {"PYJKSBH", RP::In, RP::Number},  {"PSL0000", RP::In, RP::Number},
           {"PBZ0000", RP::In, RP::Text},    {"POPFLAG", RP::In, RP::Integer}, {"PCZY000", RP::In, RP::Number},
           {"PSM0000", RP::In, RP::Text},    {"PZXJG00", RP::Out, RP::Text},   {"PZXBZ00", RP::Out, RP::Text},
           {"PCOMMIT", RP::In, RP::Text},    {"PBRID00", RP::In, RP::Number},  {"PBH0000", RP::In, RP::Text},
           {"PBWBH00", RP::In, RP::Text}}),
      SP_YS_JCSQWH(QStringLiteral("SP_YS_JCSQWH"), "SP_YS_JCSQWH", false,
                   {{"PYJDJH0", RP::InOut, RP::Text},
                    {"PZLXMID", RP::In, RP::Number},
                    {"PGHID00", RP::In, RP::Number},
                    {"PZDID00", RP::In, RP::Text},
                    {"PZDMC00", RP::In, RP::Text},
                    {"PZXMID0", RP::In, RP::Text},
                    {"PMZZYBZ", RP::In, RP::Text},
                    {"PJZBZ00", RP::In, RP::Text},
                    {"PKDYS00", RP::In, RP::Number},
                    {"PKDKSBH", RP::In, RP::Number},
                    {"PYJKSBH", RP::In, RP::Number},
                    {"PSL0000", RP::In, RP::Number},
                    {"PBZ0000", RP::In, RP::Text},
                    {"POPFLAG", RP::In, RP::Integer},
                    {"PCZY000", RP::In, RP::Number},
                    {"PSM0000", RP::In, RP::Text},
                    {"PZXJG00", RP::Out, RP::Text},
                    {"PZXBZ00", RP::Out, RP::Text},
                    {"PCOMMIT", RP::In, RP::Text}}),
      SP_YS_YJ_YWJJ00(QStringLiteral("SP_YS_YJ_YWJJ00"), "SP_YS_YJ_YWJJ00", false,
                      {{"PYJDJH0", RP::In, RP::Text},
                       {"PCXJJ00", RP::In, RP::Number},
                       {"AD_CZY000", RP::In, RP::Number},
                       {"AS_CZYXM0", RP::In, RP::Text},
                       {"AD_CZYKS0", RP::In, RP::Number},
                       {"AD_BRID00", RP::In, RP::Number},
                       {"AS_MZH000", RP::In, RP::Text},
                       {"AD_MZID00", RP::In, RP::Number},
                       {"PBH0000", RP::In, RP::Text}}),
      SP_YS_UPDTSBZ(QStringLiteral("SP_YS_UPDTSBZ"), "SP_YS_UPDTSBZ", false,
                    {{"PYJDJH0", RP::In, RP::Text}, {"PBH0000", RP::In, RP::Text}, {"PBRID00", RP::In, RP::Number}}),
      SProcYwjj(QStringLiteral("SProcYwjj"), "SP_YJ_YWJJ00", false,
                {{"PYJDJH0", RP::In, RP::Text}, {"PCXJJ00", RP::In, RP::Number}}),
      SP_YJ_YWJJ00(QStringLiteral("SP_YJ_YWJJ00"), "SP_YJ_YWJJ00_NOCOMMIT", false,
                   {{"PYJDJH0", RP::In, RP::Text}, {"PCXJJ00", RP::In, RP::Number}}),
      SP_YS_YJTSXZ(QStringLiteral("SP_YS_YJTSXZ"), "SP_YS_YJTSXZ", false,
                   {{"V_GHID00", RP::In, RP::Number},
                    {"V_YJDJH0", RP::In, RP::Text},
                    {"V_RETURN", RP::Out, RP::Number},
                    {"V_ERROR0", RP::Out, RP::Text}}),
      SP_YS_ZLMBYY_Single(QStringLiteral("SP_YS_ZLMBYY_Single"), "SP_YS_ZLMBYY_SINGLE", false,
                          {{"PMBID00", RP::In, RP::Number},
                           {"PKDYSBH", RP::In, RP::Number},
                           {"PKDKSBH", RP::In, RP::Number},
                           {"PGHID00", RP::In, RP::Number},
                           {"PMXID00", RP::In, RP::Number},
                           {"PCZY000", RP::In, RP::Number},
                           {"PCOMMIT", RP::In, RP::Text},
                           {"PZDID00", RP::In, RP::Text},
                           {"PZDMC00", RP::In, RP::Text},
                           {"PBH0000", RP::In, RP::Text},
                           {"PZXJG00", RP::Out, RP::Text},
                           {"PZXBZ00", RP::Out, RP::Text}}),
      SP_YJ_YWCX(QStringLiteral("SP_YJ_YWCX"), "SP_YS_YJYWCX", false,
                 {{"PYJDJH0", RP::In, RP::Number}, {"PCZY000", RP::In, RP::Number}, {"PCZYKS0", RP::In, RP::Number}}),
      SP_YJ_CXCX00(QStringLiteral("SP_YJ_CXCX00"), "SP_YJ_CXCX00", false,
                   {{"PYJDJH0", RP::In, RP::Number},
                    {"PCZY000", RP::In, RP::Number},
                    {"PCZYKS0", RP::In, RP::Number},
                    {"PCOMMIT", RP::In, RP::Text}}),
      sp_yj_jyfz00(QStringLiteral("sp_yj_jyfz00"), "SP_YJ_JYFZ00", false,
                   {{"PYJDJH0", RP::InOut, RP::Text},
                    {"PCZY000", RP::In, RP::Number},
                    {"PCOMMIT", RP::In, RP::Text},
                    {"PZXBZ00", RP::Out, RP::Text},
                    {"PZXJG00", RP::Out, RP::Text}}),
      SP_YS_CFTY(QStringLiteral("SP_YS_CFTY"), "SP_YS_CFTY", false,
                 {{"P_CFLSH0", RP::In, RP::Text},
                  {"PS_CFID00", RP::In, RP::Text},
                  {"P_CZYBH0", RP::In, RP::Number},
                  {"P_SFCP", RP::In, RP::Number},
                  {"P_OUT_CFLSH0", RP::Out, RP::Text}}),
      sp_ys_cfcxcx(QStringLiteral("sp_ys_cfcxcx"), "SP_YS_CFCXCX", false,
                   {{"PCFLSH0", RP::In, RP::Text}, {"PCOMMIT", RP::In, RP::Text}})
{
    // The restriction check only reads.
    SP_YS_YJTSXZ.setOpensTransaction(false);
}

// The pointers lead into this object, so they are valid only as long as it lives. The list is kept
// by hand: a component added to the class must be added here as well, or code that walks the list
// will miss it.
std::vector<TStoredProc*> RequestProcs::all()
{
    return {&SP_YS_JYSQWH_JZ, &SP_YS_JYSQWH, &SP_YS_JCSQWH_SF, &SP_YS_JCSQWH, &SP_YS_YJ_YWJJ00,
            &SP_YS_UPDTSBZ,   &SProcYwjj,    &SP_YJ_YWJJ00,    &SP_YS_YJTSXZ, &SP_YS_ZLMBYY_Single,
            &SP_YJ_YWCX,      &SP_YJ_CXCX00, &sp_yj_jyfz00,    &SP_YS_CFTY,   &sp_ys_cfcxcx};
}

RestrictionAnswer AskRequestRestriction(DbSession& db, TStoredProc& proc, DbId GHID00, const QString& YJDJH0)
{
    // The component is reused between calls, so values from an earlier question are cleared before
    // the new ones are set.
    proc.clearValues();
    proc.setParam(QStringLiteral("V_GHID00"), GHID00.toDb());
    // A blank number is sent as "0", which asks about the visit as a whole instead of one request.
    proc.setParam(QStringLiteral("V_YJDJH0"), YJDJH0.trimmed().isEmpty() ? QStringLiteral("0") : YJDJH0.trimmed());
    proc.ExecProc(db);
    RestrictionAnswer a;
    // The outputs are filled by the execution above, so they can be read only after it.
    a.code = int(proc.ParamByName(QStringLiteral("V_RETURN")).asInteger());
    a.text = proc.ParamByName(QStringLiteral("V_ERROR0")).asString();
    return a;
}

QString RequestChangeRefusal(DbSession& db, const QString& YJDJH0, int mode)
{
    if (YJDJH0.trimmed().isEmpty())
        return {};
    auto q = db.exec({QStringLiteral("select SF_YS_JYDCXMDEL(?, ?) TS0000"), {YJDJH0.trimmed(), mode}});
    // The answer is trimmed, so one made of blanks counts as no refusal. A null or missing answer
    // likewise allows the change.
    return q.next() ? q.text(0).trimmed() : QString();
}

bool CheckRequestChangeAllowed(DbSession& db, const QString& YJDJH0, int mode)
{
    QString refusal;
    try {
        refusal = RequestChangeRefusal(db, YJDJH0, mode);
    } catch (const DbError& e) {
        // A failed check takes the same path as a refusal: its text is shown and the change is
        // stopped, and the exception does not reach the page.
        refusal = e.text();
    }
    if (refusal.isEmpty())
        return true;
    ShowError(refusal);
    return false;
}

QStringList ChargedRequests(DbSession& db, const QStringList& numbers)
{
    if (numbers.isEmpty())
        return {};
    // Kept in a named variable because ChargedRequestsOf takes a non-const reference, which cannot
    // bind to a temporary.
    DbResult q = AskChargedRequests(db, numbers);
    return ChargedRequestsOf(q);
}

// Matches the numbers exactly as given, without the trimming LockRequests does, so padded input
// would find nothing. The literal states are those of IsChargedRequestState.
DbResult AskChargedRequests(DbSession& db, const QStringList& numbers)
{
    // The numbers reach the planner through a sub-select: shown the visit's one or two, it
    // costs a plan for them below the kept one and plans the named statement at every save.
    return db.exec({QStringLiteral("select YJDJH0 from YJ_YW0000 where XMZT00 in ('2','3','4') and "
                                   "YJDJH0 = ANY((select ?::varchar[])::varchar[]) order by YJDJH0"),
                    {numbers}});
}

// Moves the passed result forward to its end, so the caller should not expect to read the same
// rows from it afterwards.
QStringList ChargedRequestsOf(DbResult& read)
{
    QStringList charged;
    while (read.next())
        charged << read.text(0);
    return charged;
}

namespace {

// Reads the columns by position, in the order kLockedColumns selects them. Adding or moving a
// column there means changing the indexes here.
std::vector<LockedRequest> lockedRows(DbResult q)
{
    std::vector<LockedRequest> rows;
    while (q.next()) {
        LockedRequest r;
        r.YJDJH0 = q.text(0).trimmed();
        r.XMZT00 = q.text(1).trimmed();
        r.ZLXMJC = q.text(2).trimmed();
        r.YJLRBZ = q.text(3).trimmed();
        // A null group becomes 0, which LockRequestGroup and ReturnRequestAsDoubtful treat as no
        // group.
        r.YJFZH0 = q.isNull(4) ? 0 : qint64(q.value(4).toDouble());
        // Goes through a whole number before becoming text, because formatting the double directly
        // would turn 1234567 into "1.23457e+06".
        r.ZLXMID = q.isNull(5) ? QString() : QString::number(qint64(q.value(5).toDouble()));
        rows.push_back(std::move(r));
    }
    return rows;
}

// A null or blank state is read as '0', so such a row counts as requested in later decisions. The
// text ends in a space because callers append their where clause directly.
const QString kLockedColumns = QStringLiteral(
    "select YJDJH0, COALESCE(NULLIF(trim(XMZT00),''),'0'), ZLXMJC, YJLRBZ, YJFZH0, ZLXMID from YJ_YW0000 ");

}  // namespace

// Trims the numbers and drops blank ones; if none remain, the database is not asked. A number
// given twice still yields one row and an unknown one yields none, so results must be matched by
// YJDJH0 and not by position in the input.
std::vector<LockedRequest> LockRequests(DbSession& db, const QStringList& numbers)
{
    QStringList keys;
    for (const QString& n : numbers)
        if (!n.trimmed().isEmpty())
            keys << n.trimmed();
    if (keys.isEmpty())
        return {};
    // The numbers through a sub-select, as in ChargedRequests: one kept plan for any count.
    return lockedRows(
        db.exec({kLockedColumns +
                     QStringLiteral("where YJDJH0 = ANY((select ?::varchar[])::varchar[]) order by YJDJH0 for update"),
                 {keys}}));
}

std::vector<LockedRequest> LockRequestGroup(DbSession& db, const QString& YJDJH0, qint64 group)
{
    // Without a real group only the request itself is locked. Searching for group 0 would also
    // match unrelated rows that store 0 as their group.
    if (group <= 0)
        return LockRequests(db, {YJDJH0});
    // The request's own number is part of the condition, so its row is locked even if it does not
    // carry the given group.
    return lockedRows(
        db.exec({kLockedColumns + QStringLiteral("where YJDJH0 = ? or YJFZH0 = ? order by YJDJH0 for update"),
                 {YJDJH0.trimmed(), group}}));
}

QString RequestChangedText()
{
    return QStringLiteral("该项目已经改变,请刷新后再操作！");
}

void DeleteRequestRows(DbSession& db, const QString& YJDJH0)
{
    const QString no = YJDJH0.trimmed();
    // The lock comes before the question, so another workstation cannot change the row between the
    // answer and the deletes. When the row does not exist there is nothing to refuse, and the
    // deletes below still clear any detail or price lines under that number.
    if (!LockRequests(db, {no}).empty()) {
        const QString refusal = RequestChangeRefusal(db, no, 0);
        // P0001 is PostgreSQL's code for an exception raised by a routine, so callers see this
        // refusal as they would one raised in the database. Throwing here comes before the first
        // delete.
        if (!refusal.isEmpty())
            throw DbError(refusal, QStringLiteral("P0001"));
    }
    db.exec({QStringLiteral("delete from YJ_YWMX00 where YJDJH0=?"), {no}});
    db.exec({QStringLiteral("delete from YJ_YWJJ00 where YJDJH0=?"), {no}});
    // Returns the form's id while deleting, since it could not be looked up once the row is gone.
    auto q = db.exec({QStringLiteral("delete from YJ_YW0000 where YJDJH0=? returning SQID00"), {no}});
    // The request row must go first, or the not-exists test would still find it and keep the form.
    // With two requests on one form, the first deletion leaves the form and the second removes it.
    if (q.next() && !q.isNull(0))
        db.exec({QStringLiteral("delete from YS_XMSQD0 a where SQID00=? "
                                "and not exists (select 1 from YJ_YW0000 b where b.SQID00=a.SQID00)"),
                 {q.value(0)}});
}

void ReturnRequestAsDoubtful(DbSession& db, const QString& YJDJH0)
{
    const QString no = YJDJH0.trimmed();
    // The throws below leave this scope before commit, so a refusal writes nothing.
    UnitOfWork work(db);
    // The request is locked on its own first because its group number has to be read before the
    // group can be locked. A blank number locks nothing and ends in the not-found error.
    const std::vector<LockedRequest> own = LockRequests(db, {no});
    if (own.empty())
        throw DbError(QStringLiteral("找不到单据号为\"%1\"的诊疗申请单").arg(no), QStringLiteral("P0001"));
    const qint64 group = own.front().YJFZH0;
    // The group's price lines are the group's: none goes while a request of it is charged.
    for (const LockedRequest& r : LockRequestGroup(db, no, group)) {
        // The request itself must be "0" or "1", so one already doubtful is refused too. Other
        // members block only when charged: with this request at "1", a member at "5" passes, while
        // one at "3" refuses the whole action.
        const bool self = r.YJDJH0 == no;
        if ((self && r.XMZT00 != RequestState::Requested && r.XMZT00 != RequestState::Priced) ||
            (!self && IsChargedRequestState(r.XMZT00)))
            throw DbError(RequestChangedText(), QStringLiteral("P0001"));
    }
    db.exec({QStringLiteral("update YJ_YW0000 SET XMZT00='5' WHERE YJDJH0=?"), {no}});
    // Removes the price lines of every member, though only this request changes state. The other
    // members keep their state but have no price lines under that group any more.
    if (group > 0)
        db.exec({QStringLiteral("delete from yj_ywjj00 where yjfzh0=?"), {group}});
    else
        db.exec({QStringLiteral("DELETE FROM  YJ_YWJJ00 WHERE YJDJH0=?"), {no}});
    work.commit();
}

// Takes a snapshot: patient and registration from the visit, doctor and department from the
// current login. Later changes to either do not reach the copy, so it should be built anew when an
// action starts. The doctor's own department comes from the visit's state, not from the login, and
// may differ from deptId. A field added to RequestVisit has to be filled here, or it keeps its
// default.
RequestVisit RequestVisitOf(const VisitContext& visit)
{
    RequestVisit v;
    v.GHID00 = visit.CurGhxx.GHID00;
    v.GHH000 = visit.CurGhxx.GHH000;
    v.GHLBMC = visit.CurGhxx.GHLBMC;
    v.JZYS00 = visit.CurGhxx.JZYS00;
    v.LBBH00 = visit.CurGhxx.LBBH00;
    v.HZLBMC = visit.CurGhxx.HZLBMC;
    v.BRID00 = visit.CurBrxx.BRID00;
    v.BRXM00 = visit.CurBrxx.BRXM00;
    v.BRXB00 = visit.CurBrxx.BRXB00;
    v.BRCSRQ = visit.CurBrxx.BRCSRQ;
    v.BRNL00 = visit.CurBrxx.BRNL00;
    v.FBBH00 = visit.CurBrxx.FBBH00;
    v.ybzxlb = visit.CurBrxx.ybzxlb;
    v.ICKH00 = visit.CurBrxx.ICKH00;
    v.KMH000 = visit.CurBrxx.KMH000;
    v.doctorId = Login().CurEmpNo;
    v.doctorName = Login().CurEmpName;
    v.deptId = Login().CurDeptNo;
    v.deptName = Login().CurDeptName;
    v.homeDeptId = visit.State.EmpHomeDeptNo;
    v.hospitalShortName = Login().HospitalShortName;
    v.deptHospitalId = Login().DeptHospitalID;
    v.cardRead = visit.CardRead;
    return v;
}
