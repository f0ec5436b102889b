#pragma once

class DbSession;
class TStoredProc;
class UnitOfWork;

// Runs a procedure as the last statement of the caller's unit of work and commits the unit
// with it: the call and the commit go to the server in one round trip, and the procedure's
// out parameters are read after the commit. Binds and clears the inputs as ExecProc does.
// Where the unit is not the outermost one (its commit only releases its savepoint) or the
// routine is a function, the call runs and the unit commits one after the other. Throws
// DbError (a refusal raised by the routine carries its message); the unit has then been
// rolled back, nothing of it is kept.
void ExecProcAndCommit(TStoredProc& proc, DbSession& session, UnitOfWork& unit);
