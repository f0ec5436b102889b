#pragma once

class DbSession;

// The scope of one piece of save work on a session: what it writes is committed by
// commit() and by nothing else; leaving the scope without commit() (a return, an
// exception, a refusal) rolls it back. Units nest: an inner unit is guarded by a
// savepoint, so its rollback undoes only its own statements and its commit keeps them
// for the outer unit, which alone commits to the database.
//
// While a unit is open the session refuses a bare commit or rollback, and ExecAndCommit
// refuses to run (a statement that begins or ends work the session refuses always):
// nothing else can commit or undo half of the unit's work. A unit never stays open
// across user input: the handler that opened it commits or leaves it before returning
// to the event loop.
class UnitOfWork {
public:
    explicit UnitOfWork(DbSession& session);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    // Keeps the work: the outermost unit commits the transaction. Throws DbError when the
    // commit fails (the work is then rolled back) or the unit has already ended.
    void commit();
    // Undoes the work now rather than at the end of the scope.
    void rollback();
    bool isOpen() const { return !m_ended; }
    DbSession& session() const { return m_session; }

private:
    DbSession& m_session;
    int m_level;
    bool m_savepoint = false;
    bool m_ended = false;
};
