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
    bool opensLater() const;
    const QString& connectionName() const;
    bool autocommit() const;
    const DbConnectParams& params() const;

    bool inTransaction() const;

    // Runs one statement. Its values bind positionally to "?" or ":name" placeholders in
    // order (by name for a statement made by SqlStatement::byName); an empty text binds as
    // NULL, as Oracle stores it; a QStringList binds as a text array (for "= ANY(?)"). A statement that begins or ends
    // work (BEGIN, COMMIT, ROLLBACK, END, SAVEPOINT, RELEASE, START/PREPARE TRANSACTION) is refused (DbError, SQLSTATE
    // 25000) before it reaches the server: only a UnitOfWork ends work, so that no statement commits or undoes the
    // half-done work of a unit it does not own. Throws DbError.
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
    void setRetryReadsOnLoss(bool on);
    // Reads of this session see what the writer session committed before them: where this
    // session's server is a standby, a read after a commit of the writer waits (up to
    // two seconds) until the standby has replayed that commit. A window that saves and
    // then lists never shows the list from before its own save.
    void follow(DbSession* writer);
    // Transactions with writes this session committed.
    quint64 commits() const;

    // The outcome of a commit whose answer the connection lost (markCommits).
    enum class CommitOutcome { None, Committed, NotCommitted, Unknown };
    // A commit whose outcome could not be learnt within settleCommitMs (it threw SQLSTATE
    // 08007): the session keeps its token until settleCommitInDoubt finds the outcome.
    bool commitInDoubt() const;
    // Connects if the server answers and reads the mark of the commit in doubt: Unknown
    // while the server cannot be reached, None when no commit is in doubt. A commit found
    // Committed stays so (the work is stored; saving it again would store it twice) until
    // forgetCommitInDoubt, when the work is read again from the database; NotCommitted
    // ends the doubt.
    CommitOutcome settleCommitInDoubt();
    void forgetCommitInDoubt();
    // Whether the last commit went through although its connection was lost on the way
    // (found by its mark after connecting again). Reading it clears it.
    bool takeCommitSurvivedLoss();

    // How many units of work are open on the session (nested units count each).
    int openUnits() const;

    // Requests sent and answered since the session was created (one per statement
    // outside a transaction, one per statement with its savepoint inside one).
    quint64 roundTrips() const;
    // The server process serving the connection, or 0.
    int backendPid() const;

    // Sees every statement as it goes to the server: its text with $n placeholders and
    // the values as the server reads them (a NULL as a null QByteArray, bytes as the text
    // "\x" and their hex digits, the form a bytea value takes in a statement); the transaction
    // statements BEGIN, COMMIT and ROLLBACK too, not the savepoints that guard each
    // statement. The benchmarks replay them through psql. Empty: nothing is traced.
    using StatementTrace = std::function<void(const QByteArray& sql, const QList<QByteArray>& values)>;
    void setStatementTrace(StatementTrace trace);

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
    // The connection, its statements, the work and its queue (DbSessionPrivate.h): only the
    // sources of db/ see them, so that a change there rebuilds the folder, not the program.
    friend class UnitOfWork;
    class Impl;
    std::unique_ptr<Impl> d;
};
