// Named statements, and how one statement goes to the server: alone outside any work,
// with its savepoint inside the work, or read-only; each in one round trip.
#include "db/DbSessionPrivate.h"

#include <limits>

using dbsession_detail::Quiet;
using dbsession_detail::WaitNotice;

// ---- named statements ------------------------------------------------------------------
// The server plans an unnamed statement afresh at each run, and for the visit's statements
// that cost more than running them. A statement that has run once is prepared under a name
// of its own at its next run and runs by that name from then on: the server parses it once
// and keeps a generic plan where its own reckoning finds one as good as planning for the
// values. A text that runs once stays unnamed. The prepare travels in the same round trip,
// right behind the statement, which runs unnamed that once: the statement never sees its
// own name, and when it fails the server skips the prepare. A statement planned once for
// any values (SqlStatement::planForAnyValues) is prepared at its first run instead, right
// before it runs by the new name, under the setting for a generic plan: one plan a
// connection. The names live and die with the connection.

namespace {

// Names the server holds for one connection at most. Beyond it a statement runs unnamed:
// dropping a name would put a DEALLOCATE into someone's work, where a failure of its own
// would cost the work; the program's repeated statements are far fewer.
constexpr int MaxNamedStatements = 300;
// Texts whose runs are counted before they are prepared; a program that builds many
// distinct ones must not grow the count without end.
constexpr int MaxCountedTexts = 2000;

// What the server plans a statement for: its text, its parameters' types and the planner
// setting of a read in index order (a plan made without bitmap scans must never serve a
// plain read, nor the other way round).
QByteArray planKey(const QByteArray& sql, const std::vector<Oid>& types, bool indexOrder)
{
    QByteArray key;
    key.reserve(sql.size() + qsizetype(types.size() * sizeof(Oid)) + 16);
    key += indexOrder ? 'i' : 'p';
    key += QByteArray::number(qulonglong(types.size()));
    key += ':';
    key.append(reinterpret_cast<const char*>(types.data()), qsizetype(types.size() * sizeof(Oid)));
    key += sql;
    return key;
}

}  // namespace

DbSession::Impl::Sending DbSession::Impl::sending(const QByteArray& sql, const Bound& b, bool indexOrder, int pending)
{
    Sending s;
    s.key = planKey(sql, b.types, indexOrder);
    s.generic = b.generic;
    if (auto it = m_names.constFind(s.key); it != m_names.constEnd()) {
        s.kind = Sending::Reuse;
        s.name = *it;
    } else if ((m_runs.value(s.key) > 0 || (s.generic && !m_runs.contains(s.key))) &&
               m_namesOnServer + pending < MaxNamedStatements) {
        s.kind = Sending::Prepare;
        s.name = "mzys_q" + QByteArray::number(++m_lastName);
    }
    return s;
}

bool DbSession::Impl::sendStatement(const QByteArray& sql, const Bound& b, const Sending& s)
{
    // The server weighs custom against generic plans when it binds a statement: the
    // setting in force then is the one that counts. It is set for this statement alone and
    // put back in the same transaction, so a failure before it is put back undoes it too.
    const auto setting = [this](const char* text) {
        return PQsendQueryParams(m_conn, text, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
    };
    if (s.generic && !setting("SET plan_cache_mode = force_generic_plan"))
        return false;
    const int n = b.count();
    bool sent;
    if (s.kind == Sending::Reuse || (s.kind == Sending::Prepare && s.generic)) {
        sent = (s.kind == Sending::Reuse ||
                PQsendPrepare(m_conn, s.name.constData(), sql.constData(), n, b.types.data())) &&
               PQsendQueryPrepared(m_conn, s.name.constData(), n, b.values.data(), b.lengths.data(), b.formats.data(),
                                   0) != 0;
    } else {
        sent = PQsendQueryParams(m_conn, sql.constData(), n, b.types.data(), b.values.data(), b.lengths.data(),
                                 b.formats.data(), 0) != 0 &&
               (s.kind != Sending::Prepare ||
                PQsendPrepare(m_conn, s.name.constData(), sql.constData(), n, b.types.data()));
    }
    return sent && (!s.generic || setting("RESET plan_cache_mode"));
}

void DbSession::Impl::preparedOnServer(const Sending& s)
{
    // Only a prepare the server answered with success: in a pipeline a failure before it
    // skips it, and the name never came to be.
    m_names.insert(s.key, s.name);
    ++m_namesOnServer;
    m_runs.remove(s.key);
}

void DbSession::Impl::ran(const Sending& s)
{
    if (s.kind != Sending::Unnamed)
        return;
    // A statement that failed is not counted: it may never run right.
    if (m_runs.size() >= MaxCountedTexts && !m_runs.contains(s.key))
        m_runs.clear();
    ++m_runs[s.key];
}

bool DbSession::Impl::refusedByName(const Sending& s, PGresult* error)
{
    if (s.prepareFailed) {
        // Whatever the server found wrong with the text a moment after it ran it, the
        // statement is not prepared again on this connection.
        m_runs[s.key] = std::numeric_limits<int>::min() / 2;
        return true;
    }
    if (s.kind != Sending::Reuse || !error)
        return false;
    // 0A000: the plan would no longer give the result the statement was prepared for (a
    // table or a temporary table changed shape meanwhile); the name stays on the server,
    // useless, and counts on. 26000: the server no longer knows the name, nor, most likely,
    // the others (a routine dropped them all).
    const QByteArray state = PQresultErrorField(error, PG_DIAG_SQLSTATE);
    if (state == "26000") {
        forgetNames();
        return true;
    }
    if (state != "0A000")
        return false;
    auto it = m_names.find(s.key);
    if (it != m_names.end() && *it == s.name)
        m_names.erase(it);
    return true;
}

void DbSession::Impl::forgetNames()
{
    m_names.clear();
    m_namesOnServer = 0;
}

// ---- one statement ---------------------------------------------------------------------

DbResult DbSession::Impl::execOne(const QByteArray& sql, const Bound& b, const QString& statement)
{
    if (m_trace)
        trace(sql, &b);
    // Always the extended protocol, parameters or not: the server takes exactly one
    // command from the text, so a statement read from a table ("select …; update …")
    // can never carry a second one along (a prepared one no more than an unnamed one).
    Sending s = sending(sql, b, false);
    for (;;) {
        PGresult* r = nullptr;
        if (s.kind == Sending::Prepare || s.generic) {
            // The prepare (or the planner's setting) and the run in one round trip.
            PGresult* error = nullptr;
            bool broken = false;
            r = pipeline({}, sql, b, s, {}, statement, error, broken);
            if (error)
                r = error;
        } else {
            ++m_roundTrips;
            WaitNotice wait;
            if (!sendStatement(sql, b, s))
                failed(nullptr, statement);
            for (PGresult* next; (next = nextResult(wait.told)) != nullptr;) {
                if (r)
                    PQclear(r);
                r = next;
            }
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
            ran(s);
            const char* affected = PQcmdTuples(r);
            return DbResult(r, affected && *affected ? QByteArray(affected).toInt() : -1);
        }
        // Refused by its name (or its prepare): nothing of it stays; once more unnamed.
        if (PQstatus(m_conn) == CONNECTION_OK && refusedByName(s, r)) {
            PQclear(r);
            s.unnamed();
            continue;
        }
        failed(r, statement);
    }
}

DbResult DbSession::Impl::execInTransaction(const QByteArray& sql, const Bound& b, const QString& statement,
                                            bool opening)
{
    // One round trip: [BEGIN] or [SAVEPOINT], the statement, [RELEASE], then one sync.
    if (m_trace) {
        if (opening)
            trace("BEGIN", nullptr);
        trace(sql, &b);
    }
    Sending s = sending(sql, b, false);
    for (;;) {
        PGresult* error = nullptr;
        bool broken = false;
        PGresult* main = opening ? pipeline({"BEGIN"}, sql, b, s, {}, statement, error, broken)
                                 : pipeline({"SAVEPOINT mzys_stmt"}, sql, b, s, {"RELEASE SAVEPOINT mzys_stmt"},
                                            statement, error, broken);
        if (opening)
            m_inTx = true;
        if (!error) {
            ran(s);
            const char* affected = PQcmdTuples(main);
            return DbResult(main, affected && *affected ? QByteArray(affected).toInt() : -1);
        }
        if (broken || PQstatus(m_conn) != CONNECTION_OK)
            failed(error, statement);
        // Refused by its name (or its prepare), nothing of the statement stays once it is
        // undone as any failure: it runs once more unnamed.
        const bool again = refusedByName(s, error);
        // Undo the failed statement only (a second round trip, on failure alone); a
        // transaction that this statement opened, or that holds no write yet, ends with it.
        bool undone = true;
        try {
            Quiet quiet(m_quiet, again);
            if (opening || m_writesInTx == 0) {
                m_inTx = false;
                m_writesInTx = 0;
                simple("ROLLBACK");
            } else {
                simple("ROLLBACK TO SAVEPOINT mzys_stmt; RELEASE SAVEPOINT mzys_stmt");
            }
        } catch (const DbError&) {
            m_inTx = false;
            m_writesInTx = 0;
            undone = false;
        }
        if (!again || !undone)
            failed(error, statement);
        PQclear(error);
        s.unnamed();
        opening = !m_inTx;
    }
}

DbResult DbSession::Impl::readOnlyBound(const QByteArray& psql, const Bound& b, const QString& sql, bool indexOrder)
{
    if (m_trace)
        trace(psql, &b);
    // The server itself keeps the statement from writing (a routine it calls included):
    // outside any work in a read-only transaction of its own, inside the open work in a
    // read-only savepoint that is undone afterwards, which leaves the work as it was.
    // Either way one round trip.
    // The planner setting is local to that transaction or savepoint and ends with it; a
    // read in index order has names of its own (see planKey).
    Sending s = sending(psql, b, indexOrder);
    for (;;) {
        PGresult* error = nullptr;
        bool broken = false;
        std::vector<const char*> before =
            m_inTx ? std::vector<const char*>{"SAVEPOINT mzys_read", "SET TRANSACTION READ ONLY"}
                   : std::vector<const char*>{"BEGIN READ ONLY"};
        if (indexOrder)
            before.push_back("SET LOCAL enable_bitmapscan = off");
        // The plan is chosen when the statement binds its values: the setting before it in
        // the same transaction or savepoint counts then, and ends with it.
        if (b.custom)
            before.push_back("SET LOCAL plan_cache_mode = force_custom_plan");
        PGresult* main =
            m_inTx ? pipeline(before, psql, b, s, {"ROLLBACK TO SAVEPOINT mzys_read", "RELEASE SAVEPOINT mzys_read"},
                              sql, error, broken)
                   : pipeline(before, psql, b, s, {"ROLLBACK"}, sql, error, broken);
        if (!error) {
            ran(s);
            const char* affected = PQcmdTuples(main);
            return DbResult(main, affected && *affected ? QByteArray(affected).toInt() : -1);
        }
        if (broken || PQstatus(m_conn) != CONNECTION_OK)
            failed(error, sql);
        const bool again = refusedByName(s, error);
        // The failure left the read's transaction or savepoint aborted: end it (a second
        // round trip, on failure alone).
        bool undone = true;
        try {
            Quiet quiet(m_quiet, again);
            simple(m_inTx ? "ROLLBACK TO SAVEPOINT mzys_read; RELEASE SAVEPOINT mzys_read" : "ROLLBACK");
        } catch (const DbError&) {
            m_inTx = false;
            m_writesInTx = 0;
            undone = false;
        }
        if (!again || !undone)
            failed(error, sql);
        PQclear(error);
        s.unnamed();
    }
}
