#pragma once
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/SqlStatement.h"
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;

// Where a connection goes. `service` names a PostgreSQL connection service
// (pg_service.conf); host/port/database may be given instead or on top of it.
struct DbConnectParams {
    QString service;
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
    QString applicationName = QStringLiteral("mzys");
    // How long a statement waits for a row that another workstation holds before it
    // gives up with a message (0: wait as long as it takes).
    int lockWaitMs = 5000;
    // libpq's target_session_attrs where the connection names several hosts without a
    // service ("prefer-standby": a standby when one answers, else any); empty: libpq's
    // default or the service's.
    QString targetSessionAttrs;
    // Every transaction of the connection read-only, by the server's own setting: nothing
    // can be written through it, not even by a routine a statement calls.
    bool readOnly = false;
    // Each commit that wrote also stamps the session's own row of XT_COMMIT_MARK with a
    // token of its own, in the commit's round trip. When the connection goes while the
    // commit is on its way (the server crashed, or the primary died and a standby was
    // promoted), the session connects again for up to settleCommitMs and reads its row to
    // learn whether the work was committed, rather than leave the user to guess and save
    // it a second time.
    bool markCommits = false;
    int settleCommitMs = 30000;
};

// One database connection that behaves like the Oracle session the workstation was
// designed for: nothing is committed until "commit"; a transaction opens at the first
// write, plain reads before that run outside any transaction, and a failed statement
// undoes only itself (each statement inside an open transaction runs in a savepoint).
// A session created with autocommit=true never opens a transaction (journal rows).
//
// It speaks to the server through libpq: a statement runs first as an unnamed
// parameterised statement; once it has run, the connection keeps it prepared under a name
// of its own, so that the server parses it once and may keep its plan (the prepare travels
// with the statement's second run; for a statement planned for any values, with its
// first). Inside a transaction the statement, its savepoint and the release travel
// together in one pipeline, so each statement costs one round trip.
//
// A lost connection is reported once (DbError with SQLSTATE class 08); the work of the
// open transaction is gone, so the session refuses further statements of that work
// until it is ended (rollback, or the end of the unit of work), then reconnects at the
// next statement.
class DbSession {
public:
    DbSession(const QString& connectionName, bool autocommit = false);
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

    void open(const DbConnectParams& params);  // throws DbError
    // Keeps the parameters and connects at the first statement (a session that many
    // windows may never need costs no connection until one does). Throws nothing; the
    // first statement throws what open would.
    void openLater(const DbConnectParams& params);
    void close();
    bool isOpen() const;
    // Whether the session connects by itself at its next statement (openLater).
    bool opensLater() const { return m_openLater; }
    const QString& connectionName() const { return m_name; }
    bool autocommit() const { return m_autocommit; }
    const DbConnectParams& params() const { return m_params; }

    bool inTransaction() const { return m_inTx; }

    // Runs one statement. Its values bind positionally to "?" or ":name" placeholders in
    // order (by name for a statement made by SqlStatement::byName); an empty text binds as
    // NULL, as Oracle stores it; a QStringList binds as a text array (for "= ANY(?)"). A statement that begins or ends work (BEGIN, COMMIT,
    // ROLLBACK, END, SAVEPOINT, RELEASE, START/PREPARE TRANSACTION) is refused (DbError,
    // SQLSTATE 25000) before it reaches the server: only a UnitOfWork ends work, so that
    // no statement commits or undoes the half-done work of a unit it does not own.
    // Throws DbError.
    DbResult exec(const SqlStatement& statement);
    // Runs a statement that writes although it does not look like it (a select of a
    // routine that changes data): opens the transaction first.
    DbResult execWrite(const SqlStatement& statement);

    // Runs a statement where only reading is allowed (a statement or list a template, a
    // report definition or a lookup brings from a table): refused (DbError, SQLSTATE
    // 25006) unless it reads by its leading word, and run by the server in read-only
    // mode, so that not even a routine it calls can write. Inside open work it sees that
    // work and leaves it as it was. Values bind positionally, as exec.
    DbResult read(const SqlStatement& statement);
    // The same read planned along the indexes' order, without bitmap scans: for a
    // statement that wants the first rows of an order (a lookup's probe), which the
    // planner would otherwise fetch all of and sort whenever it expects only a few more
    // rows in the range than it wants.
    DbResult readInIndexOrder(const SqlStatement& statement);

    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const SqlStatement& statement);

    // End the transaction. Refused (DbError) while a UnitOfWork is open on the session:
    // only the unit ends its own work.
    void commit();
    void rollback();

    // A statement that begins no work (a read outside any work, or the write that opens
    // the work) whose connection turns out lost is sent once more on a new connection
    // instead of failing: nothing of any work can have been lost with the old connection
    // (the report session, whose standby may go away while the primary still answers; the
    // working session, whose primary may die while the workstation is idle and a standby
    // be promoted in its place).
    void setRetryReadsOnLoss(bool on) { m_retryReads = on; }
    // Reads of this session see what the writer session committed before them: where this
    // session's server is a standby, a read after a commit of the writer waits (up to
    // two seconds) until the standby has replayed that commit. A window that saves and
    // then lists never shows the list from before its own save.
    void follow(DbSession* writer) { m_follows = writer; }
    // Transactions with writes this session committed.
    quint64 commits() const { return m_commits; }

    // The outcome of a commit whose answer the connection lost (markCommits).
    enum class CommitOutcome { None, Committed, NotCommitted, Unknown };
    // A commit whose outcome could not be learnt within settleCommitMs (it threw SQLSTATE
    // 08007): the session keeps its token until settleCommitInDoubt finds the outcome.
    bool commitInDoubt() const { return !m_doubtMark.isEmpty() || m_doubtOutcome != CommitOutcome::None; }
    // Connects if the server answers and reads the mark of the commit in doubt: Unknown
    // while the server cannot be reached, None when no commit is in doubt. A commit found
    // Committed stays so (the work is stored; saving it again would store it twice) until
    // forgetCommitInDoubt, when the work is read again from the database; NotCommitted
    // ends the doubt.
    CommitOutcome settleCommitInDoubt();
    void forgetCommitInDoubt()
    {
        m_doubtMark.clear();
        m_doubtOutcome = CommitOutcome::None;
    }
    // Whether the last commit went through although its connection was lost on the way
    // (found by its mark after connecting again). Reading it clears it.
    bool takeCommitSurvivedLoss()
    {
        const bool was = m_commitSurvivedLoss;
        m_commitSurvivedLoss = false;
        return was;
    }

    // How many units of work are open on the session (nested units count each).
    int openUnits() const { return m_units; }

    // Requests sent and answered since the session was created (one per statement
    // outside a transaction, one per statement with its savepoint inside one).
    quint64 roundTrips() const { return m_roundTrips; }
    // The server process serving the connection, or 0.
    int backendPid() const;

    // Sees every statement as it goes to the server: its text with $n placeholders and
    // the values as the server reads them (a NULL as a null QByteArray, bytes as the text
    // "\x" and their hex digits, the form a bytea value takes in a statement); the transaction
    // statements BEGIN, COMMIT and ROLLBACK too, not the savepoints that guard each
    // statement. The benchmarks replay them through psql. Empty: nothing is traced.
    using StatementTrace = std::function<void(const QByteArray& sql, const QList<QByteArray>& values)>;
    void setStatementTrace(StatementTrace trace) { m_trace = std::move(trace); }

    // Statements of the open work that do not depend on each other's results travel
    // together (libpq's pipeline mode): while a Pipeline of the session lives, each
    // statement is queued and answers (its DbResult) when first looked at; the queue goes
    // to the server in one round trip when a result is looked at, a statement outside the
    // queue runs or the work ends (a commit goes in the same round trip). The first write
    // opens the work as always; reads queued before it run on their own.
    // A failure of a queued statement fails the whole work: it is thrown where the queue
    // was sent, and the work can then only be rolled back (a commit is refused).
    class Pipeline {
    public:
        explicit Pipeline(DbSession& session);
        ~Pipeline();
        Pipeline(const Pipeline&) = delete;
        Pipeline& operator=(const Pipeline&) = delete;

    private:
        DbSession& m_session;
    };
    // What the failure of a statement queued while it lives is turned into: the handler
    // gets the error where the queue is sent and may throw an exception of its own (a
    // save's refusal with its own words); when it returns, the error is thrown.
    class OnFailure {
    public:
        OnFailure(DbSession& session, std::function<void(const DbError&)> handler);
        ~OnFailure();
        OnFailure(const OnFailure&) = delete;
        OnFailure& operator=(const OnFailure&) = delete;

    private:
        DbSession& m_session;
        std::function<void(const DbError&)> m_handler;
    };
    // A statement whose failure the caller tolerates, inside a Pipeline: while an Apart
    // lives, what is queued goes first (its failure is thrown as always), then each
    // statement runs on its own under its savepoint, as outside a pipeline, so that its
    // failure undoes only itself and the work goes on. The queue resumes after it.
    class Apart {
    public:
        explicit Apart(DbSession& session);
        ~Apart();
        Apart(const Apart&) = delete;
        Apart& operator=(const Apart&) = delete;

    private:
        DbSession& m_session;
    };
    // Sends what is queued now (throws the failure of a queued statement).
    void sendQueued();
    // Statements queued and not sent yet.
    int queued() const;

    // Told, for every session of the program, when a statement has waited for the server
    // longer than afterMs (true; a row held by another workstation, a long query) and
    // again when its answer came (false), so that the windows can show that they wait.
    // It must not use a session itself. Empty: nobody is told.
    using WaitWatcher = std::function<void(bool waiting)>;
    static void setWaitWatcher(WaitWatcher watcher, int afterMs = 300);

    // The statement's first word in lower case, past blanks, comments and opening
    // brackets ("select", "with", "update" …); empty when it starts with anything else.
    static QString leadingWord(const QString& sql);
    // Whether the statement must open the transaction (DML, locking select, call, DDL).
    static bool isWriteStatement(const QString& sql);
    // Whether the statement only reads: it starts with SELECT, WITH, VALUES or TABLE and
    // is no write by the reckoning above.
    static bool isReadStatement(const QString& sql);
    // Whether the statement begins or ends a transaction or a savepoint, by its leading
    // words ("commit work;", "rollback to savepoint a", "start transaction"); a statement
    // that merely mentions them ("select 'commit'", "update t set commit_date=…") is not.
    static bool isTransactionControl(const QString& sql);
    // An empty text becomes a NULL text; everything else is left as it is.
    static QVariant bindable(const QVariant& v);

private:
    friend class UnitOfWork;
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
    pg_result* pipeline(const std::vector<const char*>& before, const QByteArray& sql, const Bound& values,
                        Sending& s, const std::vector<const char*>& after, const QString& statement,
                        pg_result*& error, bool& broken);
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
    pg_conn* m_conn = nullptr;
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
