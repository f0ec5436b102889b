// Several queries in one round trip (libpq's pipeline mode): a statement with the
// commands around it, and the queue of statements that a Pipeline sends in one flight.
#include "db/DbSessionPrivate.h"

#include <QHash>

using dbsession_detail::LostText;
using dbsession_detail::Quiet;
using dbsession_detail::WaitNotice;

PGresult* DbSession::Impl::pipeline(const std::vector<const char*>& before, const QByteArray& sql, const Bound& b,
                                    Sending& s, const std::vector<const char*>& after, const QString& statement,
                                    PGresult*& error, bool& broken)
{
    error = nullptr;
    broken = false;
    if (!PQenterPipelineMode(m_conn))
        failed(nullptr, statement);
    auto send = [&](const char* text, const Bound* values) {
        const int n = values ? values->count() : 0;
        return PQsendQueryParams(m_conn, text, n, values ? values->types.data() : nullptr,
                                 values ? values->values.data() : nullptr, values ? values->lengths.data() : nullptr,
                                 values ? values->formats.data() : nullptr, 0) != 0;
    };
    bool sent = true;
    for (const char* c : before)
        sent = sent && send(c, nullptr);
    sent = sent && sendStatement(sql, b, s);
    for (const char* c : after)
        sent = sent && send(c, nullptr);
    sent = sent && PQpipelineSync(m_conn);
    ++m_roundTrips;
    if (!sent) {
        PQexitPipelineMode(m_conn);
        failed(nullptr, statement);
    }
    const size_t mainIndex = before.size() + size_t(s.resultQuery());
    const size_t prepareIndex = s.prepareQuery() < 0 ? size_t(-1) : before.size() + size_t(s.prepareQuery());
    PGresult* main = nullptr;
    int errorQuery = -1;
    collect(before.size() + size_t(s.queries()) + after.size(), error, errorQuery, broken, [&](size_t q, PGresult* r) {
        if (q == prepareIndex) {
            preparedOnServer(s);
            return false;
        }
        if (q != mainIndex || main)
            return false;
        main = r;
        return true;
    });
    s.prepareFailed = error && size_t(errorQuery) == prepareIndex;
    if (error && main) {
        PQclear(main);
        main = nullptr;
    }
    return main;
}

void DbSession::Impl::collect(size_t queries, PGresult*& error, int& errorQuery, bool& broken,
                              const std::function<bool(size_t query, PGresult* result)>& take)
{
    WaitNotice wait;
    for (size_t q = 0; q < queries && !broken; ++q) {
        // Each query's results end with a null result; after a failure the server skips
        // the rest up to the sync, and each skipped query answers "aborted".
        for (PGresult* r; (r = nextResult(wait.told)) != nullptr;) {
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_FATAL_ERROR && !error) {
                error = r;
                errorQuery = int(q);
                if (PQstatus(m_conn) != CONNECTION_OK) {
                    broken = true;
                    break;
                }
                continue;
            }
            if ((st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) && take(q, r))
                continue;
            PQclear(r);
        }
    }
    if (broken)
        return;
    // The sync's own result closes the pipeline.
    for (PGresult* r; (r = nextResult(wait.told)) != nullptr;) {
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            break;
    }
    PQexitPipelineMode(m_conn);
}

// ---- the pipeline --------------------------------------------------------------------------

DbSession::Pipeline::Pipeline(DbSession& session) : m_session(session)
{
    ++m_session.d->m_pipelines;
}

DbSession::Pipeline::~Pipeline()
{
    // What is still queued goes with the next statement or the end of the work.
    --m_session.d->m_pipelines;
}

DbSession::Apart::Apart(DbSession& session) : m_session(session)
{
    m_session.d->sendQueued();
    ++m_session.d->m_apart;
}

DbSession::Apart::~Apart()
{
    --m_session.d->m_apart;
}

int DbSession::Impl::queued() const
{
    return int(m_queue.size());
}

DbResult DbSession::Impl::queue(const QByteArray& sql, const Bound& values, const QString& statement, bool opening)
{
    if (m_trace) {
        if (opening)
            trace("BEGIN", nullptr);
        trace(sql, &values);
    }
    auto q = std::make_shared<Queued>();
    q->sql = sql;
    q->values = values;
    // The copied values must point into the copy's own data.
    for (size_t i = 0; i < q->values.values.size(); ++i)
        if (q->values.values[i])
            q->values.values[i] = q->values.data[i].constData();
    q->statement = statement;
    q->opening = opening;
    if (!m_onFailure.empty())
        q->onFailure = *m_onFailure.back();
    q->pending = std::make_shared<DbPendingResult>();
    q->pending->session = &m_self;
    m_queue.push_back(q);
    if (opening)
        m_inTx = true;
    return DbResult(q->pending);
}

void DbSession::Impl::dropQueue(bool lost)
{
    for (const auto& q : m_queue) {
        q->pending->session = nullptr;
        q->pending->lost = lost;
    }
    m_queue.clear();
}

void DbSession::Impl::sendQueued()
{
    sendQueued(false);
}

// One flight of the queue: how each statement goes (by the name the connection holds for
// it, prepared where it ran before, else unnamed; a statement queued several times is
// prepared once), the queries that carry them and the commands around them, and which
// query answers which statement.
class DbSession::Impl::Queued::Flight {
public:
    // byName false: every statement unnamed (the queue going once more after the server
    // refused one by its name).
    Flight(Impl& session, const std::vector<std::shared_ptr<Queued>>& items, bool byName);
    // Sends every query and the sync in pipeline mode (throws when libpq cannot).
    void send(bool commitAfter);
    // Reads the answers up to the sync into the statements' results; error holds the first
    // failure and errorQuery its query (broken: the connection went with it).
    void answers(PGresult*& error, int& errorQuery, bool& broken);
    // The statement whose query failed, or -1 (a command around them); marks whether it
    // was its prepare that failed.
    int failedItem(int errorQuery);

    std::vector<Sending> how;  // per statement
    // Work open before the queue keeps what it did if the server refuses a statement by
    // its name (or a prepare): a savepoint before the queue lets the queue go once more.
    bool guard = false;
    // A statement of the queue opens the work (BEGIN goes before it).
    bool opens = false;

private:
    void add(int item, bool prepare);

    Impl& m_session;
    const std::vector<std::shared_ptr<Queued>>& m_items;
    std::vector<int> m_owner;      // per query: the item it answers, or -1
    std::vector<bool> m_prepares;  // per query: whether it is the item's prepare
};

DbSession::Impl::Queued::Flight::Flight(Impl& session, const std::vector<std::shared_ptr<Queued>>& items, bool byName)
    : how(items.size()), m_session(session), m_items(items)
{
    QHash<QByteArray, QByteArray> preparing;
    bool reuses = false;
    for (size_t i = 0; i < items.size(); ++i) {
        Sending s = m_session.sending(items[i]->sql, items[i]->values, false, int(preparing.size()));
        if (!byName) {
            s.unnamed();
        } else if (s.kind != Sending::Reuse) {
            if (auto p = preparing.constFind(s.key); p != preparing.constEnd()) {
                s.kind = Sending::Reuse;
                s.name = *p;
            } else if (s.kind == Sending::Prepare) {
                preparing.insert(s.key, s.name);
            }
        }
        reuses = reuses || s.kind == Sending::Reuse;
        opens = opens || items[i]->opening;
        how[i] = std::move(s);
    }
    guard = (reuses || !preparing.isEmpty()) && m_session.m_inTx && !opens;
}

void DbSession::Impl::Queued::Flight::add(int item, bool prepare)
{
    m_owner.push_back(item);
    m_prepares.push_back(prepare);
}

void DbSession::Impl::Queued::Flight::send(bool commitAfter)
{
    PGconn* conn = m_session.m_conn;
    const QString& first = m_items.front()->statement;
    if (!PQenterPipelineMode(conn))
        m_session.failed(nullptr, first);
    bool sent = true;
    auto command = [&](const char* text) {
        sent = sent && PQsendQueryParams(conn, text, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
        add(-1, false);
    };
    // Each statement as one query (two when it is prepared first); BEGIN before the one
    // that opens the work, COMMIT after the last when the work ends with it.
    if (guard)
        command("SAVEPOINT mzys_queue");
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->opening)
            command("BEGIN");
        sent = sent && m_session.sendStatement(m_items[i]->sql, m_items[i]->values, how[i]);
        for (int q = 0; q < how[i].queries(); ++q) {
            const bool prepares = q == how[i].prepareQuery();
            add(prepares || q == how[i].resultQuery() ? int(i) : -1, prepares);
        }
    }
    if (guard)
        command("RELEASE SAVEPOINT mzys_queue");
    if (commitAfter)
        command("COMMIT");
    sent = sent && PQpipelineSync(conn);
    ++m_session.m_roundTrips;
    if (!sent) {
        PQexitPipelineMode(conn);
        m_session.failed(nullptr, first);
    }
}

void DbSession::Impl::Queued::Flight::answers(PGresult*& error, int& errorQuery, bool& broken)
{
    m_session.collect(m_owner.size(), error, errorQuery, broken, [&](size_t q, PGresult* r) {
        if (m_owner[q] < 0)
            return false;
        if (m_prepares[q]) {
            m_session.preparedOnServer(how[size_t(m_owner[q])]);
            return false;
        }
        const char* affected = PQcmdTuples(r);
        DbPendingResult& p = *m_items[size_t(m_owner[q])]->pending;
        p.rowsAffected = affected && *affected ? QByteArray(affected).toInt() : -1;
        p.result = std::shared_ptr<pg_result>(r, [](pg_result* x) { PQclear(x); });
        return true;
    });
}

int DbSession::Impl::Queued::Flight::failedItem(int errorQuery)
{
    const int item = errorQuery >= 0 ? m_owner[size_t(errorQuery)] : -1;
    if (item >= 0)
        how[size_t(item)].prepareFailed = m_prepares[size_t(errorQuery)];
    return item;
}

void DbSession::Impl::sendQueued(bool commitAfter)
{
    if (m_queue.empty())
        return;
    std::vector<std::shared_ptr<Queued>> items;
    items.swap(m_queue);
    for (const auto& q : items)
        q->pending->session = nullptr;
    const QString first = items.front()->statement;
    // A flight the connection took with it leaves its statements without answers: they
    // may have run (the work they went with may even be found committed), and a look at
    // one must not pass for an answer with no rows.
    struct LostAnswers {
        DbSession::Impl& session;
        const std::vector<std::shared_ptr<Queued>>& items;
        ~LostAnswers()
        {
            if (!session.m_needsReconnect)
                return;
            for (const auto& q : items) {
                q->pending->result.reset();
                q->pending->lost = true;
            }
        }
    } lostAnswers{*this, items};
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        connectionLost();
        throw DbError(QStringLiteral("ERROR:  ") + QString::fromUtf8(LostText), QStringLiteral("08006"), first);
    }
    if (commitAfter && m_trace)
        trace("COMMIT", nullptr);
    // After the server refused a statement by its name, the queue goes once more, all of
    // it unnamed.
    for (bool byName = true;; byName = false) {
        Queued::Flight flight(*this, items, byName);
        flight.send(commitAfter);
        PGresult* error = nullptr;
        int errorQuery = -1;
        bool broken = false;
        flight.answers(error, errorQuery, broken);
        if (!error) {
            for (const Sending& s : flight.how)
                ran(s);
            return;
        }
        const int failedItem = flight.failedItem(errorQuery);
        if (byName && !broken && PQstatus(m_conn) == CONNECTION_OK && failedItem >= 0 &&
            refusedByName(flight.how[size_t(failedItem)], error)) {
            PQclear(error);
            // Undo what the queue did: back to its savepoint, or the work it opened ends (its
            // BEGIN opens it again). Reads outside any work ended with the sync.
            try {
                Quiet quiet(m_quiet, true);
                if (flight.guard)
                    simple("ROLLBACK TO SAVEPOINT mzys_queue; RELEASE SAVEPOINT mzys_queue");
                else if (flight.opens)
                    simple("ROLLBACK");
            } catch (const DbError&) {
                for (const auto& q : items)
                    q->pending->result.reset();
                m_queueFailed = m_inTx;
                throw;
            }
            continue;
        }
        // The work cannot go on: what followed the failure was never run, and the callers of
        // the queued statements went on as if it had been.
        for (const auto& q : items)
            q->pending->result.reset();
        m_queueFailed = m_inTx;
        const DbError e = errorOf(error, failedItem >= 0 ? items[size_t(failedItem)]->statement : first);
        if (failedItem >= 0 && items[size_t(failedItem)]->onFailure)
            items[size_t(failedItem)]->onFailure(e);
        throw e;
    }
}

DbSession::OnFailure::OnFailure(DbSession& session, std::function<void(const DbError&)> handler)
    : m_session(session), m_handler(std::move(handler))
{
    m_session.d->m_onFailure.push_back(&m_handler);
}

DbSession::OnFailure::~OnFailure()
{
    m_session.d->m_onFailure.pop_back();
}
