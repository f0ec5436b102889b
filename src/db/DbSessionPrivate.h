#pragma once
// The working session's implementation and its own structures, shared by its sources and
// by no one else: only sources of db/ include this header, never a header (DbSession.h
// names the implementation without defining it, so that a change here rebuilds the
// folder, not the program).
//
// Where the session's sources sit:
//   DbSession.cpp            the connection and its set-up, the entry points (exec, read),
//                            the ends of the work (commit, rollback, units), waits, errors;
//   DbSessionText.cpp        what a statement's text says (its leading word, whether it
//                            writes) and how its values bind to its placeholders;
//   DbSessionStatements.cpp  named statements (prepared at the second run, the cap on names,
//                            plans) and how one statement goes: alone, inside the work, read;
//   DbSessionPipeline.cpp    several queries in one round trip, and the queue of statements
//                            that a Pipeline sends in one flight.
#include "db/DbSession.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QHash>
#include <QVariant>
#include <libpq-fe.h>
#include <functional>
#include <memory>
#include <vector>

// The session's implementation: its connection and set-up, the statements as they go to
// the server, the work and its units, the pipeline and its queue, the commit's mark. The
// session's API hands every call to it.
class DbSession::Impl {
public:
    Impl(DbSession& self, const QString& connectionName, bool autocommit);
    ~Impl();

    // ---- what the API asks (DbSession.h says what each does) ---------------------------
    void open(const DbConnectParams& params);
    void openLater(const DbConnectParams& params);
    void close();
    bool isOpen() const;
    int backendPid() const;
    QVariant scalar(const SqlStatement& statement);
    void commit();
    void rollback();
    CommitOutcome settleCommitInDoubt();
    void sendQueued();
    int queued() const;

    // ---- how it is done ---------------------------------------------------------------------
    // The session this is the implementation of (what a queued result asks to send).
    DbSession& m_self;
    // Called by UnitOfWork: entering gives whether a savepoint now guards the unit.
    bool enterUnit(int level);
    void leaveUnit(int level, bool savepoint, bool commitIt);
    void endTransaction(bool commitIt);

    struct Prepared;
    struct Bound;
    struct Sending;
    DbResult run(const SqlStatement& statement, bool forceWrite);
    const Prepared& prepared(const QString& sql);
    Bound bind(const Prepared& p, const SqlStatement& statement);
    DbResult execOne(const QByteArray& sql, const Bound& values, const QString& statement);
    // The server's prepared statements of this connection (see "named statements" in the .cpp).
    Sending sending(const QByteArray& sql, const Bound& values, bool indexOrder, int pending = 0);
    bool sendStatement(const QByteArray& sql, const Bound& values, const Sending& s);
    void preparedOnServer(const Sending& s);
    void ran(const Sending& s);
    bool refusedByName(const Sending& s, pg_result* error);
    void forgetNames();
    DbResult readOnly(const SqlStatement& statement, bool indexOrder);
    DbResult readOnlyBound(const QByteArray& sql, const Bound& values, const QString& statement, bool indexOrder);
    // Sends the commands before, the statement, the commands after and one sync in one
    // round trip; gives the statement's result, or null with error holding the first
    // failure (broken: the connection went with it).
    pg_result* pipeline(const std::vector<const char*>& before, const QByteArray& sql, const Bound& values, Sending& s,
                        const std::vector<const char*>& after, const QString& statement, pg_result*& error,
                        bool& broken);
    // Reads the answers of a pipeline of that many queries up to its sync and leaves
    // pipeline mode: take keeps a good result of a query (true) or lets it go; error holds
    // the first failure and errorQuery its query (broken: the connection went with it).
    void collect(size_t queries, pg_result*& error, int& errorQuery, bool& broken,
                 const std::function<bool(size_t query, pg_result* result)>& take);
    DbResult execInTransaction(const QByteArray& sql, const Bound& values, const QString& statement, bool opening);
    DbResult openingRetried(const Prepared& p, const Bound& values, const QString& statement);
    void simple(const char* sql);
    // The next result of the statement sent, waiting for it as long as the server takes
    // (the wait watcher told once the wait grows long, see WaitNotice in the .cpp).
    pg_result* nextResult(bool& told);
    void ensureConnected(const QString& statement);
    void connect(const DbConnectParams& p);
    // Runs a read outside work, once more on a new connection when the first one was lost
    // and the session retries reads.
    template <class Read> DbResult retried(const QString& statement, Read read);
    [[noreturn]] void failed(pg_result* res, const QString& statement);
    DbError errorOf(pg_result* res, const QString& statement);
    void connectionLost();
    // The commit mark (markCommits): the settling of a commit whose answer was lost
    // (returns when it committed, throws when it did not or when that cannot be learnt in
    // time), and the reading of the session's row: 1 the row holds the token, 0 it does
    // not (the work was not committed), -1 no answer yet. oldPid: the server process of
    // the connection that sent the commit.
    void settleLostCommit(const QByteArray& mark, int oldPid);
    int findMark(const QByteArray& mark, int oldPid);
    QByteArray m_markSession;
    QByteArray m_doubtMark;
    int m_doubtPid = 0;
    CommitOutcome m_doubtOutcome = CommitOutcome::None;
    bool m_commitSurvivedLoss = false;

    struct Queued;
    std::vector<std::shared_ptr<Queued>> m_queue;
    int m_pipelines = 0;
    int m_apart = 0;  // open Aparts: statements run on their own
    std::vector<const std::function<void(const DbError&)>*> m_onFailure;
    // A queued statement failed: the work is lost to its failure.
    bool m_queueFailed = false;
    DbResult queue(const QByteArray& sql, const Bound& values, const QString& statement, bool opening);
    // Forgets what is queued and not sent; lost: the connection went with it, so its
    // statements have no answers (a look at one throws), rather than the answers of a
    // rolled-back work that nobody reads.
    void dropQueue(bool lost = false);
    void sendQueued(bool commitAfter);

    QString m_name;
    bool m_autocommit;
    PGconn* m_conn = nullptr;
    bool m_inTx = false;
    int m_writesInTx = 0;
    int m_units = 0;
    // The connection dropped while work was open: that work is gone, and statements are
    // refused until it is ended.
    bool m_workLost = false;
    bool m_needsReconnect = false;
    bool m_openLater = false;
    bool m_retryReads = false;
    DbSession* m_follows = nullptr;
    quint64 m_followedCommits = 0;
    quint64 m_commits = 0;
    // Whether the server of this connection is a standby: -1 not asked yet.
    int m_standby = -1;
    void fence();
    quint64 m_roundTrips = 0;
    StatementTrace m_trace;
    void trace(const QByteArray& sql, const Bound* values);
    DbConnectParams m_params;
    QHash<QString, std::shared_ptr<const Prepared>> m_prepared;
    // Named statements: by what the server plans them for (see planKey in the .cpp) the
    // name the server holds; the runs of those not prepared yet; how many names the server
    // holds for the connection (those it refused afterwards included); the last name given.
    QHash<QByteArray, QByteArray> m_names;
    QHash<QByteArray, int> m_runs;
    int m_namesOnServer = 0;
    quint64 m_lastName = 0;
    // A statement refused by its name is being run again: what that takes is not traced.
    bool m_quiet = false;
};

// A statement as it is sent: "?" and ":name" placeholders replaced by $1…$n. Each "?"
// is a parameter of its own; a name used twice is one parameter.
struct DbSession::Impl::Prepared {
    QByteArray sql;
    QStringList names;  // per parameter: its name, or empty for "?"
};

struct DbSession::Impl::Bound {
    std::vector<QByteArray> data;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
    // Planned once for any values (SqlStatement::planForAnyValues).
    bool generic = false;
    // Planned for the values of every run (SqlStatement::planForEachRun).
    bool custom = false;
    int count() const { return int(values.size()); }
};

// A statement of the open work waiting in the pipeline's queue.
struct DbSession::Impl::Queued {
    QByteArray sql;
    Bound values;
    QString statement;
    bool opening = false;  // BEGIN goes before it
    std::shared_ptr<DbPendingResult> pending;
    // What its failure is turned into (the handler in force when it was queued).
    std::function<void(const DbError&)> onFailure;

    // One flight of the queue to the server (DbSessionPipeline.cpp). Declared here, among
    // the session's own types, it reaches the session's private members as they do.
    class Flight;
};

// How a statement goes to the server this time (see "named statements" in
// DbSessionStatements.cpp).
struct DbSession::Impl::Sending {
    enum Kind {
        Unnamed,  // parsed and planned for this run only
        Prepare,  // run unnamed, then prepared under name for the runs to come
        Reuse     // run by name, which the server holds
    };
    // A statement planned once for any values is prepared at its first run and runs by its
    // name at once: the server plans it once, not for an unnamed run and then for its name.
    Kind kind = Unnamed;
    QByteArray name;
    QByteArray key;
    // The server refused the prepare although the statement ran (the pipeline's work is
    // undone with it).
    bool prepareFailed = false;
    // Planned once for any values: the planner's setting goes before it and back after it,
    // in the same round trip (only in pipeline mode).
    bool generic = false;
    // The queries it takes in a pipeline, which of them gives its result and which
    // prepares it (-1: none): [setting] run [prepare] [setting back], or, planned once,
    // setting, prepare, run by name, setting back.
    int queries() const { return (kind == Prepare ? 2 : 1) + (generic ? 2 : 0); }
    int resultQuery() const { return generic ? (kind == Prepare ? 2 : 1) : 0; }
    int prepareQuery() const { return kind == Prepare ? 1 : -1; }
    void unnamed()
    {
        kind = Unnamed;
        name.clear();
        prepareFailed = false;
    }
};

namespace dbsession_detail {

inline constexpr const char* LostText = "与数据库服务器的连接已中断，未提交的操作已撤销；下一步操作时将重新连接。";

// The one watcher of every session's waits and after how long it is told (DbSession.cpp).
DbSession::WaitWatcher& waitWatcher();
int& waitWatcherAfterMs();

// One statement's wait as the watcher sees it: told at most once that it waits, and told
// that it is over when the statement ends, however it ends.
struct WaitNotice {
    bool told = false;
    ~WaitNotice()
    {
        if (told && waitWatcher())
            waitWatcher()(false);
    }
};

// While a statement that the server refused by its name is undone and run again, what
// that takes stays out of the statement trace: the trace shows the statement once, as it
// took effect.
struct Quiet {
    Quiet(bool& flag, bool on) : m_flag(flag), m_was(flag) { m_flag = m_flag || on; }
    ~Quiet() { m_flag = m_was; }
    bool& m_flag;
    bool m_was;
};

}  // namespace dbsession_detail
