#include "requests/LisOutbox.h"
#include "db/SqlRoutines.h"

#include "common/DbErrorText.h"
#include "core/SmallRoutines.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "login/SessionContext.h"
#include "outside/LisInterface.h"
#include "requests/RequestRecords.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUuid>

namespace {

const QString kSent = QStringLiteral("成功");

// ---- the message as the row keeps it --------------------------------------------------------

QJsonObject argsJson(const LisRequestArgs& a)
{
    QJsonObject o;
    o[u"removedTests"] = a.removedTests;
    o[u"operation"] = a.operation;
    o[u"id"] = a.id;
    o[u"requestNumber"] = a.requestNumber;
    o[u"oldGroup"] = a.oldGroup;
    o[u"newGroup"] = a.newGroup;
    o[u"doctorId"] = a.doctorId;
    o[u"patientName"] = a.patientName;
    o[u"patientSex"] = a.patientSex;
    o[u"deptCode"] = a.deptCode;
    o[u"cardNo"] = a.cardNo;
    o[u"itemCode"] = a.itemCode;
    o[u"tests"] = a.tests;
    o[u"patientInfo"] = a.patientInfo;
    o[u"specimenId"] = a.specimenId;
    o[u"diagnosis"] = a.diagnosis;
    o[u"deptName"] = a.deptName;
    o[u"doctorCard"] = a.doctorCard;
    o[u"doctorName"] = a.doctorName;
    o[u"operatorCard"] = a.operatorCard;
    o[u"birthDate"] = a.birthDate.isValid() ? a.birthDate.toString(Qt::ISODate) : QString();
    o[u"urgent"] = a.urgent;
    o[u"saveAtEnd"] = a.saveAtEnd;
    o[u"markCharged"] = a.markCharged;
    return o;
}

LisRequestArgs argsOf(const QJsonObject& o)
{
    LisRequestArgs a;
    a.removedTests = o[u"removedTests"].toString();
    a.operation = o[u"operation"].toString();
    a.id = o[u"id"].toString();
    a.requestNumber = o[u"requestNumber"].toString();
    a.oldGroup = o[u"oldGroup"].toString();
    a.newGroup = o[u"newGroup"].toString();
    a.doctorId = o[u"doctorId"].toString();
    a.patientName = o[u"patientName"].toString();
    a.patientSex = o[u"patientSex"].toString();
    a.deptCode = o[u"deptCode"].toString();
    a.cardNo = o[u"cardNo"].toString();
    a.itemCode = o[u"itemCode"].toString();
    a.tests = o[u"tests"].toString();
    a.patientInfo = o[u"patientInfo"].toString();
    a.specimenId = o[u"specimenId"].toString();
    a.diagnosis = o[u"diagnosis"].toString();
    a.deptName = o[u"deptName"].toString();
    a.doctorCard = o[u"doctorCard"].toString();
    a.doctorName = o[u"doctorName"].toString();
    a.operatorCard = o[u"operatorCard"].toString();
    a.birthDate = QDate::fromString(o[u"birthDate"].toString(), Qt::ISODate);
    a.urgent = o[u"urgent"].toBool();
    a.saveAtEnd = o[u"saveAtEnd"].toBool(true);
    a.markCharged = o[u"markCharged"].toBool();
    return a;
}

QJsonObject messageJson(const LisMessage& m)
{
    QJsonArray ops;
    for (const LisRequestArgs& a : m.operations)
        ops.append(argsJson(a));
    QJsonObject o;
    o[u"operations"] = ops;
    o[u"saveAfter"] = m.saveAfter;
    o[u"failureLog"] = m.failureLog;
    o[u"failureText"] = m.failureText;
    return o;
}

LisMessage messageOf(const QJsonObject& o)
{
    LisMessage m;
    for (const QJsonValue& v : o[u"operations"].toArray())
        m.operations.push_back(argsOf(v.toObject()));
    m.saveAfter = o[u"saveAfter"].toBool();
    m.failureLog = o[u"failureLog"].toInt();
    m.failureText = o[u"failureText"].toString();
    return m;
}

QString jsonText(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QJsonObject jsonOf(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Whose and which: the visit, the patient, the requests and their group of a message.
struct Whose {
    QString GHH000, BRXM00, YJDJH0, YJFZH0;
};
Whose whoseOf(const LisMessage& m)
{
    Whose w;
    QStringList numbers;
    for (const LisRequestArgs& a : m.operations) {
        if (w.GHH000.isEmpty())
            w.GHH000 = a.id.trimmed();
        if (w.BRXM00.isEmpty())
            w.BRXM00 = a.patientName.trimmed();
        if (w.YJFZH0.isEmpty())
            w.YJFZH0 = (a.newGroup.trimmed().isEmpty() ? a.oldGroup : a.newGroup).trimmed();
        if (!a.requestNumber.trimmed().isEmpty() && !numbers.contains(a.requestNumber.trimmed()))
            numbers << a.requestNumber.trimmed();
    }
    w.YJDJH0 = numbers.join(u',');
    return w;
}

// The row of a message; the patient's name from the request when the message has none.
DbResult insertRow(DbSession& db, int kind, const QString& state, const QString& batch, const LisMessage& m,
                   const QString& finish, const QVariant& backOf, bool returning)
{
    const Whose w = whoseOf(m);
    const QString first = w.YJDJH0.section(u',', 0, 0);
    return db.exec(
        {QStringLiteral("insert into YS_JYXTFS (FSLB00, ZT0000, PCH000, GHH000, BRXM00, YJDJH0, YJFZH0, "
                        "CZY000, XXNR00, WCNR00, FYID00) values (?, ?, ?, ?, "
                        "COALESCE(?, (select BRXM00 from YJ_YW0000 where YJDJH0=? limit 1)), ?, ?, ?, ?, ?, ?)") +
             (returning ? QStringLiteral(" returning ID0000") : QString()),
         {kind, state, batch, w.GHH000.left(20), w.BRXM00, first, w.YJDJH0.left(200), w.YJFZH0.left(20),
          Login().CurEmpNo, jsonText(messageJson(m)), finish, backOf}});
}

// What a failed message leaves: the text to show (the caller's words where it has them)
// and the laboratory's own, which the row keeps as the reason.
struct LisFailure {
    QString shown;
    QString reason;
};

// One message told: false at the first failure (its failure line logged).
bool tellLis(ILisObjects& lis, const LisMessage& m, LisFailure& failure)
{
    const auto failed = [&](const QString& message) {
        failure.reason = message.isEmpty() ? QStringLiteral("检验系统拒绝") : message;
        failure.shown = m.failureText.isEmpty() ? failure.reason : m.failureText;
        return false;
    };
    for (const LisRequestArgs& a : m.operations) {
        LisRequestArgs sent = a;
        sent.sentAt = ServerNow();
        const LisAnswer answer = JYDataInterface(lis, sent);
        if (!answer.ok) {
            if (m.failureLog > 0)
                WriteLisLog(QStringLiteral("Result=False(%1)").arg(m.failureLog));
            return failed(answer.message);
        }
    }
    if (m.saveAfter) {
        const LisAnswer saved = LisSave(lis);
        if (!saved.ok)
            return failed(saved.message);
    }
    return true;
}

enum class RowSend { Sent, Failed, Elsewhere };

// A message's claim lasts this long; a holder still calling the laboratory past it may
// find the message taken over. Far beyond any call of the laboratory: on a machine out of
// processor and memory (300 workstations on 8 processors) a workstation stalled for over a
// minute inside a call, and a shorter lease handed its message to another that created the
// record a second time. A claim taken on a primary that has died with its holder waits this
// long; a holder gone from the server that is still running is found sooner (below).
constexpr int kClaimLeaseSeconds = 300;
// Longer than any call of the laboratory takes: a claim whose server process has ended is
// taken over only this long after it was taken, for the process may have lost its
// connection while it still calls the laboratory.
constexpr int kClaimGraceSeconds = 10;

// Whether a row's claim may be taken now, as a condition on the row: it has none, or its
// holder is gone (its lease ran out; or, on the very server that took it (the same start),
// its server process has ended (no process of that pid and start) and the grace has
// passed).
QString claimFreeSql()
{
    return QStringLiteral(
               "(LQBZ00 is null or LQSJ00 < clock_timestamp() - interval '%1 seconds' "
               "or (LQQD00 = pg_postmaster_start_time() and LQSJ00 < clock_timestamp() - interval '%2 seconds' "
               "and not exists (select 1 from pg_stat_activity a where a.pid = LQJC00 "
               "and (a.backend_start is null or a.backend_start = LQJCKS))))")
        .arg(kClaimLeaseSeconds)
        .arg(kClaimGraceSeconds);
}

// The claim as the row keeps it: its token (the statement's second value), since when,
// and the server process and server that took it.
QString claimSetSql()
{
    return QStringLiteral("LQBZ00=?, LQSJ00=clock_timestamp(), LQJC00=pg_backend_pid(), "
                          "LQJCKS=(select backend_start from pg_stat_activity where pid = pg_backend_pid()), "
                          "LQQD00=pg_postmaster_start_time()");
}

// The claim, committed in a unit of its own before the laboratory is called, so that it
// outlives the server that took it: a row lock would go with a primary that dies while
// the laboratory is called, and a workstation on the promoted standby would send the row
// a second time. A claim is taken over only when its holder is gone (claimFreeSql). A row
// locked at this moment by another claimant is passed by.
QString claimSql()
{
    return QStringLiteral("with c as (select ID0000 from YS_JYXTFS where ID0000=? and ZT0000 in ('0','2') and ") +
           claimFreeSql() + QStringLiteral(" for update skip locked) update YS_JYXTFS f set ") + claimSetSql() +
           QStringLiteral(" from c where f.ID0000=c.ID0000 returning f.XXNR00");
}

// The message of row Id claimed under Token and committed; nothing when another holds it
// or it is sent already.
std::optional<LisMessage> claimRow(DbSession& db, qint64 id, const QString& token)
{
    UnitOfWork work(db);
    DbResult q = db.exec({claimSql(), {id, token}});
    if (!q.next())
        return std::nullopt;
    const LisMessage m = messageOf(jsonOf(q.text(0)));
    work.commit();
    return m;
}

// The answer of a claimed row, recorded only while the claim is still this sender's: a
// claim taken over meanwhile is the new holder's to record. Whether it was recorded.
bool recordClaimed(DbSession& db, qint64 id, const QString& token, bool ok, const QString& answer)
{
    UnitOfWork work(db);
    DbResult q = db.exec({QStringLiteral("update YS_JYXTFS set ZT0000=?, FSSJ00=localtimestamp, FSJG00=?, "
                                         "FSCS00=FSCS00+1, LQBZ00=null where ID0000=? and LQBZ00=?"),
                          {ok ? QStringLiteral("1") : QStringLiteral("2"), answer.left(1000), id, token}});
    const bool recorded = q.numRowsAffected() == 1;
    work.commit();
    return recorded;
}

// One row to send: claimed, told, its answer recorded. A row another workstation holds, or
// one already sent, is left alone.
RowSend sendRow(DbSession& db, ILisObjects& lis, qint64 id, LisFailure& failure)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QElapsedTimer since;
    since.start();
    const std::optional<LisMessage> m = claimRow(db, id, token);
    if (!m)
        return RowSend::Elsewhere;
    if (since.elapsed() > kClaimLeaseSeconds * 1000 / 2) {
        // The claim's answer came so late (the server or this machine stalled) that its
        // lease may run out while the laboratory is called: given back, sent later.
        UnitOfWork work(db);
        db.exec({QStringLiteral("update YS_JYXTFS set LQBZ00=null where ID0000=? and LQBZ00=?"), {id, token}});
        work.commit();
        return RowSend::Elsewhere;
    }
    failure = {};
    const bool ok = tellLis(lis, *m, failure);
    if (!recordClaimed(db, id, token, ok, ok ? kSent : failure.reason))
        qWarning().noquote()
            << "laboratory message" << id
            << "was taken over by another workstation while it was sent; its answer is theirs to record";
    return ok ? RowSend::Sent : RowSend::Failed;
}

// The void of a request still requested or priced; any other state refuses it.
void voidRequest(DbSession& db, const QJsonObject& params)
{
    const QString number = params[u"YJDJH0"].toString();
    DbResult q =
        db.exec({QStringLiteral("update YJ_YW0000 set XMZT00='6' where YJDJH0=? and XMZT00 in ('0','1')"), {number}});
    if (q.numRowsAffected() != 1)
        throw DbError(QStringLiteral("诊疗单\"") + params[u"name"].toString().trimmed() +
                      QStringLiteral("\"已经收过费，不能删除！"));
}

TStoredProc* procNamed(RequestProcs& procs, const QString& component)
{
    for (TStoredProc* p : procs.all())
        if (p->componentName() == component)
            return p;
    throw DbError(QStringLiteral("没有存储过程 ") + component);
}

// The database's part of a removal.
void runFinish(DbSession& db, const QJsonArray& calls)
{
    RequestProcs procs;
    for (const QJsonValue& v : calls) {
        const QJsonObject call = v.toObject();
        if (call[u"component"].toString() == u"作废") {
            voidRequest(db, call[u"params"].toObject());
            continue;
        }
        TStoredProc* p = procNamed(procs, call[u"component"].toString());
        p->clearValues();
        const QJsonObject params = call[u"params"].toObject();
        for (auto it = params.begin(); it != params.end(); ++it)
            p->setParam(it.key(), it.value().toVariant());
        p->ExecProc(db);
    }
}

QJsonArray finishJson(const LabRemoval& removal)
{
    QJsonArray calls;
    for (const LabRemoval::Call& c : removal.finish) {
        QJsonObject call;
        call[u"component"] = c.component;
        call[u"params"] = QJsonObject::fromVariantMap(c.params);
        calls.append(call);
    }
    return calls;
}

// ---- a removal's claim ------------------------------------------------------------------------

// A pending removal is claimed the way a message is (the same lease and grace, committed
// before the laboratory is asked), and each claim counts as a try (FSCS00): a claim that
// finds a try before it may follow a holder whose ask reached the laboratory and whose
// finish never committed (its primary died, its connection ended), so the laboratory may
// have removed the request already.
QString removalClaimSql()
{
    return QStringLiteral("with c as (select ID0000, FSCS00 from YS_JYXTFS where ID0000=? and ZT0000='P' and ") +
           claimFreeSql() + QStringLiteral(" for update skip locked) update YS_JYXTFS f set ") + claimSetSql() +
           QStringLiteral(", FSCS00=f.FSCS00+1 from c where f.ID0000=c.ID0000 "
                          "returning f.FSLB00, f.XXNR00, f.WCNR00, c.FSCS00");
}

struct ClaimedRemoval {
    int kind = 0;
    LisMessage tell;
    QJsonObject plan;
    bool triedBefore = false;  // an earlier holder may have asked the laboratory
};

std::optional<ClaimedRemoval> claimRemoval(DbSession& db, qint64 id, const QString& token)
{
    UnitOfWork work(db);
    DbResult q = db.exec({removalClaimSql(), {id, token}});
    if (!q.next())
        return std::nullopt;
    ClaimedRemoval r;
    r.kind = q.value(0).toInt();
    r.tell = messageOf(jsonOf(q.text(1)));
    r.plan = jsonOf(q.text(2));
    r.triedBefore = q.value(3).toInt() > 0;
    work.commit();
    return r;
}

// How a removal ended, by its row; nothing while it is still pending.
std::optional<LabRemovalEnd> removalEnd(DbSession& db, qint64 id)
{
    DbResult q = db.exec({QStringLiteral("select ZT0000, FSJG00 from YS_JYXTFS where ID0000=?"), {id}});
    if (!q.next())
        return LabRemovalEnd{LabRemovalEnd::Gone, {}};
    const QString state = q.text(0).trimmed();
    if (state == u"P")
        return std::nullopt;
    if (state == u"1")
        return LabRemovalEnd{LabRemovalEnd::Removed, {}};
    if (state == u"R")
        return LabRemovalEnd{LabRemovalEnd::Refused, q.text(1)};
    if (state == u"F")
        return LabRemovalEnd{LabRemovalEnd::DatabaseRefused, q.text(1)};
    return LabRemovalEnd{LabRemovalEnd::Gone, {}};
}

// The laboratory's objects as a removal asks them, noting whether the last call was the
// look-up of the record and found none: the removal's operations look the record up first
// and stop there when it is missing, having told the laboratory nothing.
class LookUpNoted : public ILisObjects {
public:
    explicit LookUpNoted(ILisObjects& real) : m_real(real) {}
    bool lastLookUpMissed() const { return m_missed; }
    bool InitDLL() override { return other(m_real.InitDLL()); }
    bool FindRecord() override
    {
        const bool found = m_real.FindRecord();
        m_missed = !found;
        return found;
    }
    bool AddLab() override { return other(m_real.AddLab()); }
    bool editTest() override { return other(m_real.editTest()); }
    bool DelRecord() override { return other(m_real.DelRecord()); }
    bool DelRTest(const QString& t) override { return other(m_real.DelRTest(t)); }
    bool TryToInPut(const QString& t, const QString& i) override { return other(m_real.TryToInPut(t, i)); }
    bool Save() override { return other(m_real.Save()); }
    void SetField(const QString& f, const QString& k, const QString& v) override { m_real.SetField(f, k, v); }
    QString Setbilled(const QString& c, const QString& g, const QString& t) override
    {
        m_missed = false;
        return m_real.Setbilled(c, g, t);
    }
    void ShowSearch(const QString& a, const QString& b, const QString& u, const QString& k, const QString& kind, int o,
                    int l, bool f1, bool f2) override
    {
        m_missed = false;
        m_real.ShowSearch(a, b, u, k, kind, o, l, f1, f2);
    }
    int ReportStatus(const QString& k, const QString& g, int z) override
    {
        m_missed = false;
        return m_real.ReportStatus(k, g, z);
    }
    void ShowReport(const QString& c, const QString& g) override
    {
        m_missed = false;
        m_real.ShowReport(c, g);
    }

private:
    bool other(bool answer)
    {
        m_missed = false;
        return answer;
    }
    ILisObjects& m_real;
    bool m_missed = false;
};

// The answer of a removal, on its row (the claim counted the try).
void answerRemoval(DbSession& db, qint64 id, const QString& state, const QString& answer)
{
    db.exec({QStringLiteral("update YS_JYXTFS set ZT0000=?, FSSJ00=localtimestamp, FSJG00=?, LQBZ00=null "
                            "where ID0000=?"),
             {state, answer.left(1000), id}});
}

// The claimed removal Id: asked, then finished or dropped in one unit, recorded only while
// the claim is still this holder's. A takeover after a holder that may have asked (a try
// before this claim) asks the same way, for the laboratory's operations look the record up
// before they change it: when the laboratory no longer has it, the earlier ask went through
// and its finish was lost, and the removal is finished now without telling the laboratory
// anything again. The laboratory's library offers no look-up of a record's tests: a
// deletion whose record is still there is asked again (its tests removed a second time
// when they are gone already).
LabRemovalEnd settleClaimed(DbSession& db, ILisObjects& lis, qint64 id, const QString& token, const ClaimedRemoval& r)
{
    LisMessage tell = r.tell;
    if (r.triedBefore)
        tell.failureLog = 0;  // the failure line only once it is known to be one
    LookUpNoted noted(lis);
    LisFailure failure;
    bool agreed = tellLis(noted, tell, failure);
    if (!agreed && r.triedBefore) {
        if (noted.lastLookUpMissed())
            agreed = true;
        else if (r.tell.failureLog > 0)
            WriteLisLog(QStringLiteral("Result=False(%1)").arg(r.tell.failureLog));
    }

    UnitOfWork work(db);
    DbResult q =
        db.exec({QStringLiteral("select ID0000 from YS_JYXTFS where ID0000=? and ZT0000='P' and LQBZ00=? for update"),
                 {id, token}});
    if (!q.next()) {
        qWarning().noquote() << "laboratory removal" << id
                             << "was taken over by another workstation while it was asked; its end is theirs to record";
        return {LabRemovalEnd::Gone, QStringLiteral("等待检验系统答复")};
    }
    if (!agreed) {
        // The laboratory keeps the request: so does the database.
        answerRemoval(db, id, QStringLiteral("R"), failure.reason);
        work.commit();
        return {LabRemovalEnd::Refused, failure.shown, r.tell.failureText.isEmpty()};
    }
    try {
        UnitOfWork finish(db);
        runFinish(db, r.plan[u"finish"].toArray());
        finish.commit();
    } catch (const DbError& e) {
        // The request changed meanwhile (charged, removed elsewhere): the database keeps it,
        // and the laboratory is told back what it gave up.
        answerRemoval(db, id, QStringLiteral("F"), DBErrorMessage(e.text()));
        if (r.plan.contains(u"undo"))
            insertRow(db, r.kind, QStringLiteral("0"), QStringLiteral("undo-%1").arg(id),
                      messageOf(r.plan[u"undo"].toObject()), QString(), id, false);
        work.commit();
        return {LabRemovalEnd::DatabaseRefused, e.text()};
    }
    answerRemoval(db, id, QStringLiteral("1"), kSent);
    if (r.plan.contains(u"after"))
        insertRow(db, r.kind, QStringLiteral("0"), QStringLiteral("after-%1").arg(id),
                  messageOf(r.plan[u"after"].toObject()), QString(), id, false);
    work.commit();
    return {LabRemovalEnd::Removed, {}};
}

// One try at the pending removal Id: claimed and settled, or nothing when another holds it
// or it is settled already.
std::optional<LabRemovalEnd> settleIfFree(DbSession& db, ILisObjects& lis, qint64 id)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QElapsedTimer since;
    since.start();
    const std::optional<ClaimedRemoval> r = claimRemoval(db, id, token);
    if (!r)
        return std::nullopt;
    if (since.elapsed() > kClaimLeaseSeconds * 1000 / 2) {
        // As a message's claim: its lease may run out while the laboratory is asked.
        UnitOfWork work(db);
        db.exec({QStringLiteral("update YS_JYXTFS set LQBZ00=null, FSCS00=FSCS00-1 where ID0000=? and LQBZ00=?"),
                 {id, token}});
        work.commit();
        return std::nullopt;
    }
    return settleClaimed(db, lis, id, token, *r);
}

// What follows a settled removal (or tells it back), sent at once as any message after its
// commit.
void sendFollowing(DbSession& db, ILisObjects& lis, qint64 id)
{
    DbResult q = db.exec({QStringLiteral("select ID0000 from YS_JYXTFS where FYID00=? and ZT0000 in ('0','2')"), {id}});
    std::vector<qint64> back;
    while (q.next())
        back.push_back(q.value(0).toLongLong());
    for (qint64 b : back) {
        LisFailure failure;
        sendRow(db, lis, b, failure);
    }
}

// A workstation asking about its own removal waits this long for another that holds it
// (the grace for a holder whose connection ended included), then leaves it pending.
constexpr int kRemovalWaitSeconds = 3 * kClaimGraceSeconds;

QString kindName(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("复制检验单");
    case 2:
        return QStringLiteral("删除检验单");
    case 3:
        return QStringLiteral("检验申请");
    case 4:
        return QStringLiteral("冲销检验单");
    case 5:
        return QStringLiteral("撤销冲销");
    default:
        return QStringLiteral("检验申请");
    }
}

}  // namespace

// ---- one writer's messages ---------------------------------------------------------------------

void LisOutbox::Post(DbSession& db, const LisMessage& m)
{
    if (m_batch.isEmpty())
        m_batch = QUuid::createUuid().toString(QUuid::WithoutBraces);
    insertRow(db, m.failureLog > 0 ? m.failureLog : 3, QStringLiteral("0"), m_batch, m, QString(), QVariant(), false);
    ++m_posted;
}

void LisOutbox::Discard()
{
    m_batch.clear();
    m_posted = 0;
}

bool LisOutbox::Send(DbSession& db, ILisObjects& lis)
{
    const QString batch = m_batch;
    Discard();
    if (batch.isEmpty())
        return true;
    std::vector<qint64> ids;
    DbResult q = db.exec({QStringLiteral("select ID0000 from YS_JYXTFS where PCH000=? and ZT0000 in ('0','2') "
                                         "order by ID0000"),
                          {batch}});
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    bool all = true;
    for (qint64 id : ids) {
        for (;;) {
            LisFailure failure;
            if (sendRow(db, lis, id, failure) != RowSend::Failed)
                break;
            if (failure.shown == failure.reason)
                ShowMsgBox(failure.shown, IMessageBoxes::Plain);
            else
                ShowInfo(failure.shown);
            // The message is kept whatever the answer: sent again now, or later from the lab
            // list; the next messages go on either way.
            if (!ShowYesNo(QStringLiteral("是否重新发送到检验系统？"), QStringLiteral("询问"))) {
                all = false;
                break;
            }
        }
    }
    return all;
}

// ---- what is left ------------------------------------------------------------------------------

int SendUnsentLisMessages(DbSession& db, ILisObjects& lis)
{
    std::vector<std::pair<qint64, bool>> rows;  // id, pending removal
    {
        DbResult q = db.exec(QStringLiteral("select ID0000, ZT0000 from YS_JYXTFS where ZT0000 in ('0','2','P') "
                                            "order by ID0000"));
        while (q.next())
            rows.emplace_back(q.value(0).toLongLong(), q.text(1).trimmed() == u"P");
    }
    for (const auto& [id, pending] : rows) {
        if (pending) {
            const std::optional<LabRemovalEnd> end = settleIfFree(db, lis, id);
            if (end && (end->kind == LabRemovalEnd::Removed || end->kind == LabRemovalEnd::DatabaseRefused))
                sendFollowing(db, lis, id);
        } else {
            LisFailure failure;
            sendRow(db, lis, id, failure);
        }
    }
    return UnsentLisMessageCount(db);
}

QString LisUnsent::Describe() const
{
    QString why = reason;
    if (why.isEmpty())
        why = state == u"P" ? QStringLiteral("等待检验系统答复") : QStringLiteral("尚未发送");
    return BRXM00.trimmed() + QStringLiteral(" 挂号") + GHH000.trimmed() + QStringLiteral(" 申请单") + YJDJH0 +
           QStringLiteral(" ") + kindName(kind) + QStringLiteral(" ") +
           written.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")) + QStringLiteral("：") + why;
}

std::vector<LisUnsent> UnsentLisMessages(DbSession& db)
{
    std::vector<LisUnsent> out;
    DbResult q = db.exec(QStringLiteral("select ID0000, FSLB00, ZT0000, GHH000, BRXM00, YJDJH0, FSJG00, CJSJ00, FSCS00 "
                                        "from YS_JYXTFS where ZT0000 in ('0','2','P') order by ID0000"));
    while (q.next()) {
        LisUnsent u;
        u.id = q.value(0).toLongLong();
        u.kind = q.value(1).toInt();
        u.state = q.text(2).trimmed();
        u.GHH000 = q.text(3).trimmed();
        u.BRXM00 = q.text(4).trimmed();
        u.YJDJH0 = q.text(5).trimmed();
        u.reason = q.text(6).trimmed();
        u.written = q.value(7).toDateTime();
        u.tries = q.value(8).toInt();
        out.push_back(std::move(u));
    }
    return out;
}

int UnsentLisMessageCount(DbSession& db)
{
    return db.scalar(QStringLiteral("select count(*) from YS_JYXTFS where ZT0000 in ('0','2','P')")).toInt();
}

void InstallLisStartSend()
{
    SetLisStartSend([](ILisObjects& lis) {
        if (!frmDB)
            return;
        try {
            SendUnsentLisMessages(frmDB->DBHis, lis);
        } catch (const DbError& e) {
            // Kept for the lab page's start and the lab list's popup.
            qWarning().noquote() << "laboratory messages not sent at the start:" << e.text();
        }
    });
}

void ResendLisMessages(DbSession& db, ILisObjects& lis)
{
    SendUnsentLisMessages(db, lis);
    const std::vector<LisUnsent> left = UnsentLisMessages(db);
    if (left.empty()) {
        ShowInfo(QStringLiteral("检验申请已全部发送到检验系统。"));
        return;
    }
    QStringList lines;
    for (const LisUnsent& u : left)
        lines << u.Describe();
    ShowInfo(QStringLiteral("以下检验申请未能发送到检验系统：\n") + lines.join(u'\n'));
}

// ---- removals ----------------------------------------------------------------------------------

qint64 MarkLabRemoval(DbSession& db, const LabRemoval& removal)
{
    QJsonObject plan;
    plan[u"finish"] = finishJson(removal);
    if (removal.undo)
        plan[u"undo"] = messageJson(*removal.undo);
    if (removal.after)
        plan[u"after"] = messageJson(*removal.after);
    LisMessage tell = removal.tell;
    if (tell.failureLog == 0)
        tell.failureLog = removal.kind;
    DbResult q = insertRow(db, removal.kind, QStringLiteral("P"), QString(), tell, jsonText(plan), QVariant(), true);
    return q.next() ? q.value(0).toLongLong() : 0;
}

void ShowLabRefusal(const LabRemovalEnd& end)
{
    if (end.laboratoryWords)
        ShowMsgBox(end.text, IMessageBoxes::Plain);
    else
        ShowInfo(end.text);
}

void TryLabRemoval(DbSession& db, const LabRemoval& removal)
{
    UnitOfWork trial(db);
    runFinish(db, finishJson(removal));
    trial.rollback();
}

LabRemovalEnd SettleLabRemoval(DbSession& db, ILisObjects& lis, qint64 id)
{
    LabRemovalEnd end;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (const std::optional<LabRemovalEnd> settled = settleIfFree(db, lis, id)) {
            end = *settled;
            break;
        }
        // Another workstation holds it: how it ended, once it has.
        if (const std::optional<LabRemovalEnd> ended = removalEnd(db, id)) {
            end = *ended;
            break;
        }
        if (waited.elapsed() > kRemovalWaitSeconds * 1000) {
            end = {LabRemovalEnd::Gone, QStringLiteral("等待检验系统答复")};
            break;
        }
        QThread::msleep(100);
    }
    if (end.kind == LabRemovalEnd::DatabaseRefused || end.kind == LabRemovalEnd::Removed)
        sendFollowing(db, lis, id);
    return end;
}
