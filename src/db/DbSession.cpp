// The session itself: its connection and the set-up of each connection, the entry points
// that run a statement (exec, read), the ends of the work (commit, rollback, units), the
// waits the watcher is told of and the errors the server gives. Where the rest sits:
// DbSessionPrivate.h.
#include "db/DbSessionPrivate.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>
#include <QDebug>
#include <poll.h>
#include <algorithm>
#include <cerrno>

using dbsession_detail::LostText;
using dbsession_detail::WaitNotice;
using dbsession_detail::waitWatcher;
using dbsession_detail::waitWatcherAfterMs;

namespace {

// After a refused reconnect the next statement fails at once for a moment instead of
// trying again: the first pause is short, since a server that restarts refuses only while
// it recovers and then takes everyone back, and each refusal in a row doubles it up to a
// second; a workstation whose connection came back goes on at its next action. An attempt
// that met no answer for seconds (a host that is away keeps it waiting up to the connect
// timeout) pauses longer, so that not every action waits out a timeout of its own.
constexpr int FirstReconnectPauseMs = 100;
constexpr int LongestReconnectPauseMs = 1000;
constexpr int SlowAttemptMs = 3000;
constexpr int UnansweredPauseMs = 5000;

// The pause after the refused attempts so far: shared by every session of the program,
// since they all wait on the same server.
struct ReconnectPause {
    QDeadlineTimer until;
    int refusals = 0;
};
ReconnectPause& reconnectPause()
{
    static ReconnectPause pause;
    return pause;
}

// How long to pause after this refusal: doubling from the first pause up to the longest,
// each spread by up to a quarter either way, so that workstations refused together do not
// all come back at the same instant.
int nextReconnectPauseMs(int refusals, qint64 attemptMs)
{
    if (attemptMs >= SlowAttemptMs)
        return UnansweredPauseMs;
    int ms = FirstReconnectPauseMs;
    for (int i = 1; i < refusals && ms < LongestReconnectPauseMs; ++i)
        ms *= 2;
    ms = std::min(ms, LongestReconnectPauseMs);
    return ms - ms / 4 + int(QRandomGenerator::global()->bounded(ms / 2 + 1));
}

// The commit's mark: the session's row takes the commit's token in the commit's own work.
const char* const MarkSql = "INSERT INTO XT_COMMIT_MARK (SESSION_ID, TOKEN, MARKED) VALUES (?, ?, localtimestamp)"
                            " ON CONFLICT (SESSION_ID) DO UPDATE SET TOKEN = EXCLUDED.TOKEN, MARKED = EXCLUDED.MARKED";

const char* const InDoubtText = "保存时与数据库服务器的连接中断，暂时无法确认这次保存是否已经完成。请稍后再保存：程序会"
                                "先查明上次保存的结果，不会重复保存。";

const char* const TransactionControlText = "ERROR:  事务只能由工作单元开始和结束，不能作为语句执行。";

}  // namespace

DbSession::WaitWatcher& dbsession_detail::waitWatcher()
{
    static DbSession::WaitWatcher watcher;
    return watcher;
}

int& dbsession_detail::waitWatcherAfterMs()
{
    static int ms = 300;
    return ms;
}

DbSession::Impl::Impl(DbSession& self, const QString& connectionName, bool autocommit)
    : m_self(self), m_name(connectionName), m_autocommit(autocommit)
{
}

DbSession::Impl::~Impl()
{
    close();
}

// ---- the session's API: each call goes to its implementation ---------------------------------

DbSession::DbSession(const QString& connectionName, bool autocommit)
    : d(std::make_unique<Impl>(*this, connectionName, autocommit))
{
}

DbSession::~DbSession() = default;

void DbSession::open(const DbConnectParams& params)
{
    d->open(params);
}
void DbSession::openLater(const DbConnectParams& params)
{
    d->openLater(params);
}
void DbSession::close()
{
    d->close();
}
bool DbSession::isOpen() const
{
    return d->isOpen();
}
bool DbSession::opensLater() const
{
    return d->m_openLater;
}
const QString& DbSession::connectionName() const
{
    return d->m_name;
}
bool DbSession::autocommit() const
{
    return d->m_autocommit;
}
const DbConnectParams& DbSession::params() const
{
    return d->m_params;
}
bool DbSession::inTransaction() const
{
    return d->m_inTx;
}
DbResult DbSession::exec(const SqlStatement& statement)
{
    return d->run(statement, false);
}
DbResult DbSession::execWrite(const SqlStatement& statement)
{
    return d->run(statement, true);
}
DbResult DbSession::read(const SqlStatement& statement)
{
    return d->readOnly(statement, false);
}
DbResult DbSession::readInIndexOrder(const SqlStatement& statement)
{
    return d->readOnly(statement, true);
}
QVariant DbSession::scalar(const SqlStatement& statement)
{
    return d->scalar(statement);
}
void DbSession::commit()
{
    d->commit();
}
void DbSession::rollback()
{
    d->rollback();
}
void DbSession::setRetryReadsOnLoss(bool on)
{
    d->m_retryReads = on;
}
void DbSession::follow(DbSession* writer)
{
    d->m_follows = writer;
}
quint64 DbSession::commits() const
{
    return d->m_commits;
}
bool DbSession::commitInDoubt() const
{
    return !d->m_doubtMark.isEmpty() || d->m_doubtOutcome != CommitOutcome::None;
}
DbSession::CommitOutcome DbSession::settleCommitInDoubt()
{
    return d->settleCommitInDoubt();
}
void DbSession::forgetCommitInDoubt()
{
    d->m_doubtMark.clear();
    d->m_doubtOutcome = CommitOutcome::None;
}
bool DbSession::takeCommitSurvivedLoss()
{
    const bool was = d->m_commitSurvivedLoss;
    d->m_commitSurvivedLoss = false;
    return was;
}
int DbSession::openUnits() const
{
    return d->m_units;
}
quint64 DbSession::roundTrips() const
{
    return d->m_roundTrips;
}
int DbSession::backendPid() const
{
    return d->backendPid();
}
void DbSession::setStatementTrace(StatementTrace trace)
{
    d->m_trace = std::move(trace);
}
void DbSession::sendQueued()
{
    d->sendQueued();
}
int DbSession::queued() const
{
    return d->queued();
}

void DbSession::Impl::open(const DbConnectParams& p)
{
    close();
    m_params = p;
    connect(p);
}

void DbSession::Impl::openLater(const DbConnectParams& p)
{
    close();
    m_params = p;
    m_openLater = true;
}

void DbSession::Impl::connect(const DbConnectParams& p)
{
    std::vector<QByteArray> keys, vals;
    auto add = [&](const char* k, const QString& v) {
        if (v.isEmpty())
            return;
        keys.emplace_back(k);
        vals.push_back(v.toUtf8());
    };
    add("service", p.service);
    add("host", p.host);
    add("port", p.port > 0 ? QString::number(p.port) : QString());
    add("dbname", p.database);
    add("user", p.user);
    add("password", p.password);
    add("application_name", p.applicationName);
    add("connect_timeout", QStringLiteral("10"));
    add("client_encoding", QStringLiteral("UTF8"));
    add("target_session_attrs", p.targetSessionAttrs);
    // Dates come back in ISO form whatever the server's default; a statement gives up
    // waiting for another workstation's row lock after the set time.
    // No statement of the program gains from JIT compiling: the statistics over a month
    // spent 0.3 s compiling plans that then ran for less, and the visit's statements
    // never reach its threshold.
    QString options = QStringLiteral("-c DateStyle=ISO -c jit=off -c lock_timeout=%1").arg(qMax(0, p.lockWaitMs));
    // The report connection plans each statement for its own values: a statement that has
    // run a few times goes by a name of its own, and the server would then weigh a plan made
    // for no values in particular, which reads a year of a date range as it reads a day
    // (a doctor's year of income statistics took 8 s instead of 0.6 s). Planning costs a
    // statistic a few milliseconds.
    // Its statistics hash and sort a month or a year of rows: with the server's default
    // 4 MB a year's visit list hashed its diagnoses in batches written to disk and sorted a
    // month on disk (17.5 s and 1.6 s; with 32 MB 15.6 s and 1.3 s).
    if (p.readOnly)
        options += QStringLiteral(" -c default_transaction_read_only=on -c plan_cache_mode=force_custom_plan"
                                  " -c work_mem=32MB");
    add("options", options);
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(vals[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn* c = PQconnectdbParams(k.data(), v.data(), 0);
    if (!c)
        throw DbError(QStringLiteral("PostgreSQL 客户端库无法建立连接"), QStringLiteral("08001"));
    if (PQstatus(c) != CONNECTION_OK) {
        const QString text = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        throw DbError(text, QStringLiteral("08001"));
    }
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    m_conn = c;
    forgetNames();
    m_standby = -1;
    m_inTx = false;
    m_writesInTx = 0;
    m_workLost = false;
    m_needsReconnect = false;
}

void DbSession::Impl::close()
{
    m_openLater = false;
    dropQueue();
    m_queueFailed = false;
    forgetNames();
    if (!m_conn)
        return;
    if (m_inTx && PQstatus(m_conn) == CONNECTION_OK)
        PQclear(PQexec(m_conn, "ROLLBACK"));
    // The commit mark's row goes with the session (kept while a commit is in doubt).
    if (!m_markSession.isEmpty() && m_doubtMark.isEmpty() && PQstatus(m_conn) == CONNECTION_OK) {
        const char* values[1] = {m_markSession.constData()};
        PQclear(PQexecParams(m_conn, "DELETE FROM XT_COMMIT_MARK WHERE SESSION_ID = $1", 1, nullptr, values, nullptr,
                             nullptr, 0));
    }
    PQfinish(m_conn);
    m_conn = nullptr;
    m_inTx = false;
    m_writesInTx = 0;
    m_workLost = false;
    m_needsReconnect = false;
}

bool DbSession::Impl::isOpen() const
{
    return m_conn != nullptr;
}

int DbSession::Impl::backendPid() const
{
    return m_conn ? PQbackendPID(m_conn) : 0;
}

void DbSession::Impl::connectionLost()
{
    // Whatever the open transaction held is gone with the server process.
    dropQueue(true);
    m_queueFailed = false;
    forgetNames();
    m_workLost = m_inTx || m_units > 0;
    m_inTx = false;
    m_writesInTx = 0;
    m_needsReconnect = true;
}

void DbSession::Impl::failed(PGresult* res, const QString& statement)
{
    throw errorOf(res, statement);
}

DbError DbSession::Impl::errorOf(PGresult* res, const QString& statement)
{
    const QString server = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(m_conn)).trimmed();
    const QString state = res ? QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QString();
    if (res)
        PQclear(res);
    // An error the server did not send (no SQLSTATE: libpq's own, a request that never
    // reached the server or a socket the server closed without a word, as an immediate
    // shutdown does) leaves the connection in doubt even while libpq still calls it
    // good: it counts as lost, so that it is reported once and the next action connects
    // again. A server that said it is shutting down is named so.
    if (PQstatus(m_conn) != CONNECTION_OK || state.isEmpty()) {
        connectionLost();
        const bool shutdown = state.startsWith(QLatin1String("57P"));
        return DbError(DbErrorText(DbErrorSentence(shutdown ? state : QStringLiteral("08006")), server, statement),
                       QStringLiteral("08006"), statement);
    }
    // The user reads the program's sentence for the error's class; the server's words
    // and the statement stay behind it for the detail box. A routine's refusal has no
    // sentence of the program's: its message is the one to read.
    const QString sentence = DbErrorSentence(state, m_params.lockWaitMs);
    return DbError(sentence.isEmpty() ? server : DbErrorText(sentence, server, statement), state, statement);
}

void DbSession::Impl::ensureConnected(const QString& statement)
{
    if (!m_conn && m_openLater) {
        connect(m_params);
        return;
    }
    if (!m_conn)
        throw DbError(QStringLiteral("数据库没有连接"), QStringLiteral("08003"), statement);
    if (m_workLost && m_units > 0)
        throw DbError(QStringLiteral("ERROR:  ") + QString::fromUtf8(LostText), QStringLiteral("08006"), statement);
    if (m_queueFailed && m_inTx)
        throw DbError(QStringLiteral("ERROR:  本次操作的一条语句已失败，其余的修改不能再保存，请撤销后重试。"),
                      QStringLiteral("25P02"), statement);
    if (!m_needsReconnect && PQstatus(m_conn) == CONNECTION_OK)
        return;
    ReconnectPause& pause = reconnectPause();
    if (!pause.until.hasExpired())
        throw DbError(QStringLiteral("ERROR:  数据库服务器暂时无法连接，请稍后再试。"), QStringLiteral("08001"),
                      statement);
    // A new server process: it knows none of the old one's names.
    forgetNames();
    QElapsedTimer attempt;
    attempt.start();
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        ++pause.refusals;
        pause.until = QDeadlineTimer(nextReconnectPauseMs(pause.refusals, attempt.elapsed()));
        throw DbError(QStringLiteral("ERROR:  数据库服务器暂时无法连接，请稍后再试。\n") +
                          QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(),
                      QStringLiteral("08001"), statement);
    }
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    pause.refusals = 0;
    m_needsReconnect = false;
    m_workLost = false;
    m_standby = -1;
}

void DbSession::Impl::fence()
{
    if (!m_follows || m_follows->d->m_commits == m_followedCommits || m_inTx)
        return;
    m_followedCommits = m_follows->d->m_commits;
    auto ask = [this](const char* sql, const QByteArray& value) {
        const char* values[1] = {value.constData()};
        ++m_roundTrips;
        PGresult* r = PQexecParams(m_conn, sql, value.isNull() ? 0 : 1, nullptr, value.isNull() ? nullptr : values,
                                   nullptr, nullptr, 0);
        const bool yes = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok ? int(yes) : -1;
    };
    if (m_standby < 0)
        m_standby = ask("select pg_is_in_recovery()", QByteArray());
    // On the primary itself (or when that cannot be told) every commit is seen already.
    if (m_standby != 1 || !m_follows->d->m_conn || PQstatus(m_follows->d->m_conn) != CONNECTION_OK ||
        PQtransactionStatus(m_follows->d->m_conn) != PQTRANS_IDLE)
        return;
    ++m_follows->d->m_roundTrips;
    PGresult* r = PQexec(m_follows->d->m_conn, "select pg_current_wal_lsn()::text");
    const QByteArray lsn =
        PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
    PQclear(r);
    if (lsn.isEmpty())
        return;
    QDeadlineTimer limit(2000);
    while (ask("select not pg_is_in_recovery() or pg_last_wal_replay_lsn() >= $1::pg_lsn", lsn) == 0 &&
           !limit.hasExpired())
        QThread::msleep(5);
}

void DbSession::setWaitWatcher(WaitWatcher watcher, int afterMs)
{
    waitWatcher() = std::move(watcher);
    waitWatcherAfterMs() = std::max(0, afterMs);
}

PGresult* DbSession::Impl::nextResult(bool& told)
{
    // Without a watcher, or once it has been told, libpq's own blocking wait does.
    if (!told && waitWatcher() && PQisBusy(m_conn)) {
        const int fd = PQsocket(m_conn);
        QDeadlineTimer notice(waitWatcherAfterMs());
        while (fd >= 0 && PQisBusy(m_conn)) {
            const qint64 left = notice.remainingTime();
            if (left == 0) {
                told = true;
                waitWatcher()(true);
                break;
            }
            pollfd p{fd, POLLIN, 0};
            const int n = ::poll(&p, 1, int(left));
            if (n < 0 && errno != EINTR)
                break;
            if (n > 0 && !PQconsumeInput(m_conn))
                break;  // the connection's trouble: PQgetResult reports it
        }
    }
    return PQgetResult(m_conn);
}

void DbSession::Impl::trace(const QByteArray& sql, const Bound* b)
{
    QList<QByteArray> values;
    if (b)
        for (int i = 0; i < b->count(); ++i) {
            if (!b->values[size_t(i)])
                values << QByteArray();
            else if (b->formats[size_t(i)] == 1)
                values << "\\x" + b->data[size_t(i)].toHex();  // bytes in the form a text value takes
            else
                values << b->data[size_t(i)];
        }
    m_trace(sql, values);
}

void DbSession::Impl::simple(const char* sql)
{
    sendQueued();
    if (m_trace && !m_quiet && !QByteArray(sql).contains("SAVEPOINT"))
        trace(sql, nullptr);
    ++m_roundTrips;
    WaitNotice wait;
    if (!PQsendQuery(m_conn, sql))
        failed(nullptr, QString::fromLatin1(sql));
    // As PQexec answers: the last result (the server runs no command after a failed one).
    PGresult* answer = nullptr;
    for (PGresult* r; (r = nextResult(wait.told)) != nullptr;) {
        if (answer)
            PQclear(answer);
        answer = r;
    }
    const ExecStatusType st = PQresultStatus(answer);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        failed(answer, QString::fromLatin1(sql));
    PQclear(answer);
}

template <class Read> DbResult DbSession::Impl::retried(const QString& statement, Read read)
{
    fence();
    if (!m_retryReads || m_inTx || m_units > 0)
        return read();
    try {
        return read();
    } catch (const DbError& e) {
        // Only a connection lost before the answer: the read changed nothing, and no
        // work of the session went with the connection.
        if (e.sqlState() != QStringLiteral("08006") || m_workLost)
            throw;
    }
    ensureConnected(statement);
    return read();
}

DbResult DbSession::Impl::readOnly(const SqlStatement& statement, bool indexOrder)
{
    const QString& sql = statement.sql;
    if (!isReadStatement(sql))
        throw DbError(QStringLiteral("ERROR:  此处只能执行查询语句"), QStringLiteral("25006"), sql);
    ensureConnected(sql);
    sendQueued();
    const Prepared& p = prepared(sql);
    const Bound b = bind(p, statement);
    return retried(sql, [&] { return readOnlyBound(p.sql, b, sql, indexOrder); });
}

DbResult DbSession::Impl::run(const SqlStatement& statement, bool forceWrite)
{
    const QString& sql = statement.sql;
    if (isTransactionControl(sql))
        throw DbError(QString::fromUtf8(TransactionControlText), QStringLiteral("25000"), sql);
    ensureConnected(sql);
    const Prepared& p = prepared(sql);
    const Bound values = bind(p, statement);
    const bool write = forceWrite || isWriteStatement(sql);
    // A statement that drops the connection's prepared statements drops the names with them.
    if (const QString word = leadingWord(sql); word == u"discard" || word == u"deallocate")
        forgetNames();
    if (m_pipelines > 0 && m_apart == 0 && !m_autocommit) {
        // A read outside the work goes in the queue as it is; the first write opens the work.
        DbResult r = queue(p.sql, values, sql, write && !m_inTx);
        if (write)
            ++m_writesInTx;
        return r;
    }
    sendQueued();
    if (m_autocommit || (!m_inTx && !write)) {
        if (write)
            return execOne(p.sql, values, sql);
        return retried(sql, [&] { return execOne(p.sql, values, sql); });
    }
    DbResult r =
        m_inTx || !m_retryReads ? execInTransaction(p.sql, values, sql, !m_inTx) : openingRetried(p, values, sql);
    if (write)
        ++m_writesInTx;
    return r;
}

DbResult DbSession::Impl::openingRetried(const Prepared& p, const Bound& values, const QString& sql)
{
    try {
        return execInTransaction(p.sql, values, sql, true);
    } catch (const DbError& e) {
        if (e.sqlState() != QStringLiteral("08006") || !m_needsReconnect)
            throw;
    }
    // The statement was to open the work: nothing of any work went with the connection
    // (a primary that died while the workstation was idle, a standby promoted in its
    // place), so it goes once more on a new connection and nobody is told.
    m_workLost = false;
    ensureConnected(sql);
    return execInTransaction(p.sql, values, sql, true);
}

QVariant DbSession::Impl::scalar(const SqlStatement& statement)
{
    DbResult q = run(statement, false);
    if (q.next())
        return q.value(0);
    return {};
}

void DbSession::Impl::commit()
{
    if (m_units > 0)
        throw DbError(QStringLiteral("工作单元尚未结束，不能单独提交"), QStringLiteral("25000"),
                      QStringLiteral("commit"));
    endTransaction(true);
}

void DbSession::Impl::rollback()
{
    if (m_units > 0)
        throw DbError(QStringLiteral("工作单元尚未结束，不能单独回滚"), QStringLiteral("25000"),
                      QStringLiteral("rollback"));
    endTransaction(false);
}

void DbSession::Impl::endTransaction(bool commitIt)
{
    // What takeCommitSurvivedLoss tells is this commit's: one whose loss was found stored
    // earlier (the accept of a patient, the end of a visit) must not be told at the next
    // save as that save's.
    if (commitIt)
        m_commitSurvivedLoss = false;
    if (m_workLost) {
        // The work this would end died with the connection: a commit must not pass for
        // a saved one.
        m_workLost = false;
        if (commitIt)
            throw DbError(QStringLiteral("ERROR:  ") + QString::fromUtf8(LostText), QStringLiteral("08006"),
                          QStringLiteral("commit"));
        return;
    }
    if (!commitIt)
        dropQueue();
    if (commitIt && m_queueFailed)
        throw DbError(QStringLiteral("ERROR:  本次操作的一条语句已失败，其余的修改不能再保存，请撤销后重试。"),
                      QStringLiteral("25P02"), QStringLiteral("commit"));
    m_queueFailed = false;
    if (!m_inTx)
        return;
    const bool wrote = m_writesInTx > 0;
    QByteArray mark;
    if (commitIt && wrote && m_params.markCommits && !m_autocommit && m_conn) {
        // A commit still in doubt is settled on this connection before its mark is
        // overwritten: the server answers, so the row tells.
        if (!m_doubtMark.isEmpty()) {
            const int found = findMark(m_doubtMark, m_doubtPid);
            if (found >= 0) {
                m_doubtOutcome = found == 1 ? CommitOutcome::Committed : CommitOutcome::NotCommitted;
                m_doubtMark.clear();
            }
        }
        if (m_markSession.isEmpty())
            m_markSession = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        mark = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    }
    const int commitPid = m_conn ? PQbackendPID(m_conn) : 0;
    try {
        if (commitIt && (!m_queue.empty() || (!mark.isEmpty() && m_pipelines > 0))) {
            // The queue, the mark and the commit in one round trip.
            if (!mark.isEmpty()) {
                // Queued whether or not a pipeline still lives (the save's pipeline ends
                // before its commit, leaving its last statements queued): run outside one
                // would send the queue without the commit.
                struct Queueing {
                    int& pipelines;
                    Queueing(int& p) : pipelines(++p) {}
                    ~Queueing() { --pipelines; }
                } queueing{m_pipelines};
                run({QString::fromLatin1(MarkSql), {QString::fromLatin1(m_markSession), QString::fromLatin1(mark)}},
                    true);
            }
            sendQueued(true);
            m_inTx = false;
            if (m_writesInTx > 0)
                ++m_commits;
            m_writesInTx = 0;
            return;
        }
        m_inTx = false;
        m_writesInTx = 0;
        if (!m_conn)
            return;
        if (!mark.isEmpty()) {
            // The session's id and the token are ours (hexadecimal digits and dashes), never
            // a value from outside: written into the text, the mark and the commit go as
            // one simple query.
            const QByteArray text = "INSERT INTO XT_COMMIT_MARK (SESSION_ID, TOKEN, MARKED) VALUES ('" + m_markSession +
                                    "', '" + mark +
                                    "', localtimestamp) ON CONFLICT (SESSION_ID) DO UPDATE SET TOKEN = EXCLUDED.TOKEN,"
                                    " MARKED = EXCLUDED.MARKED; COMMIT";
            if (m_trace) {
                trace(text.left(text.indexOf(';')), nullptr);
                trace("COMMIT", nullptr);
            }
            dbsession_detail::Quiet quiet(m_quiet, true);
            simple(text.constData());
        } else {
            simple(commitIt ? "COMMIT" : "ROLLBACK");
        }
        if (commitIt && wrote)
            ++m_commits;
    } catch (const DbError& e) {
        // Only a commit whose answer the connection lost is in doubt; a refusal of the
        // server's (a deferred check, a serialisation failure) is an answer.
        if (mark.isEmpty() || !e.sqlState().startsWith(QLatin1String("08"))) {
            // The mark and the commit went as one query: a refused mark leaves the
            // transaction aborted on the server, and nothing of it is kept.
            if (m_conn && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
                PQclear(PQexec(m_conn, "ROLLBACK"));
            m_inTx = false;
            m_writesInTx = 0;
            throw;
        }
        settleLostCommit(mark, commitPid);
        ++m_commits;
        m_commitSurvivedLoss = true;
    }
}

int DbSession::Impl::findMark(const QByteArray& mark, int oldPid)
{
    if (!m_conn)
        return -1;
    if (m_needsReconnect || PQstatus(m_conn) != CONNECTION_OK) {
        forgetNames();
        dropQueue();
        PQreset(m_conn);
        if (PQstatus(m_conn) != CONNECTION_OK) {
            m_needsReconnect = true;
            return -1;
        }
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
        m_needsReconnect = false;
        m_standby = -1;
    }
    // FOR SHARE waits while a commit of the old connection still holds the row, and only
    // a primary answers it. While the old connection's server process still lives (the
    // connection went, the server did not), a row without the token may only mean that
    // its commit has not ended yet: no answer then.
    const QByteArray session = m_markSession;
    const QByteArray pid = QByteArray::number(oldPid);
    const char* values[2] = {session.constData(), pid.constData()};
    ++m_roundTrips;
    PGresult* r = PQexecParams(
        m_conn,
        m_inTx ? "SELECT (SELECT TOKEN FROM XT_COMMIT_MARK WHERE SESSION_ID = $1),"
                 " EXISTS (SELECT 1 FROM pg_stat_activity WHERE pid = $2::int AND pid <> pg_backend_pid())"
               : "SELECT (SELECT TOKEN FROM XT_COMMIT_MARK WHERE SESSION_ID = $1 FOR SHARE),"
                 " EXISTS (SELECT 1 FROM pg_stat_activity WHERE pid = $2::int AND pid <> pg_backend_pid())",
        2, nullptr, values, nullptr, nullptr, 0);
    int found = -1;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
        if (!PQgetisnull(r, 0, 0) && QByteArray(PQgetvalue(r, 0, 0)) == mark)
            found = 1;
        else if (PQgetvalue(r, 0, 1)[0] != 't')
            found = 0;
    } else if (PQstatus(m_conn) != CONNECTION_OK) {
        m_needsReconnect = true;
    }
    PQclear(r);
    return found;
}

void DbSession::Impl::settleLostCommit(const QByteArray& mark, int oldPid)
{
    m_workLost = false;
    m_inTx = false;
    m_writesInTx = 0;
    m_queueFailed = false;
    // The windows show that the program waits while it connects again.
    WaitNotice wait;
    if (waitWatcher()) {
        wait.told = true;
        waitWatcher()(true);
    }
    QDeadlineTimer limit(std::max(0, m_params.settleCommitMs));
    for (;;) {
        const int found = findMark(mark, oldPid);
        if (found == 1) {
            reconnectPause().refusals = 0;
            return;
        }
        if (found == 0)
            throw DbError(QStringLiteral("ERROR:  ") + QString::fromUtf8(LostText), QStringLiteral("08006"),
                          QStringLiteral("commit"));
        if (limit.hasExpired()) {
            m_doubtMark = mark;
            m_doubtPid = oldPid;
            m_doubtOutcome = CommitOutcome::None;
            m_needsReconnect = true;
            throw DbError(QStringLiteral("ERROR:  ") + QString::fromUtf8(InDoubtText), QStringLiteral("08007"),
                          QStringLiteral("commit"));
        }
        QThread::msleep(200);
    }
}

DbSession::CommitOutcome DbSession::Impl::settleCommitInDoubt()
{
    if (m_doubtOutcome != CommitOutcome::None) {
        const CommitOutcome was = m_doubtOutcome;
        if (was == CommitOutcome::NotCommitted)
            m_doubtOutcome = CommitOutcome::None;
        return was;
    }
    if (m_doubtMark.isEmpty())
        return CommitOutcome::None;
    if (m_inTx || m_units > 0)
        return CommitOutcome::Unknown;
    const int found = findMark(m_doubtMark, m_doubtPid);
    if (found < 0)
        return CommitOutcome::Unknown;
    m_doubtMark.clear();
    if (found == 1) {
        m_doubtOutcome = CommitOutcome::Committed;
        return CommitOutcome::Committed;
    }
    return CommitOutcome::NotCommitted;
}

bool DbSession::Impl::enterUnit(int level)
{
    m_units = level;
    if (level > 1 && m_inTx) {
        ensureConnected(QStringLiteral("savepoint"));
        simple(QStringLiteral("SAVEPOINT mzys_unit_%1").arg(level).toLatin1().constData());
        return true;
    }
    return false;
}

void DbSession::Impl::leaveUnit(int level, bool savepoint, bool commitIt)
{
    m_units = level - 1;
    if (m_workLost) {
        // The whole transaction is gone; only the outermost unit's end clears that.
        if (level == 1)
            endTransaction(commitIt);
        else if (commitIt)
            throw DbError(QStringLiteral("ERROR:  ") + QString::fromUtf8(LostText), QStringLiteral("08006"),
                          QStringLiteral("commit"));
        return;
    }
    if (!m_conn) {
        m_inTx = false;
        m_writesInTx = 0;
        return;
    }
    if (savepoint) {
        if (!m_inTx)
            return;
        const QByteArray name = "mzys_unit_" + QByteArray::number(level);
        if (commitIt) {
            simple(("RELEASE SAVEPOINT " + name).constData());
        } else {
            // What was queued since the savepoint goes with it, unsent.
            dropQueue();
            if (m_queueFailed) {
                // The failure of a queued statement aborted the whole transaction.
                m_queueFailed = false;
                m_units = 0;
                endTransaction(false);
                return;
            }
            simple(("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name).constData());
        }
        return;
    }
    // The outermost unit, or an inner one that began before any write: the transaction
    // (if one opened) holds only this unit's work.
    if (level == 1 || !commitIt)
        endTransaction(commitIt);
}
