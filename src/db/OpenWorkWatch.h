#pragma once
#include <QString>

class DbSession;

// A check of the rule that a unit of work never stays open across user input: every
// handler that writes commits or rolls back before control goes back to the event loop,
// and no box or dialog waits for the user while rows are held (evaluate, roll back, ask,
// write again).
// Once installed, when the main event loop is about to wait for the user while the
// working connection (frmDB->DBHis) is inside a transaction or holds an open unit of
// work, one qCritical names the connection: once when the work is first found open, and
// again after each later action of the user (a key, a mouse button) that returns with
// the work still open, never once per turn of an idle loop.
// A box or a modal dialog is itself such a wait: when one is shown while a watched
// connection (frmDB->DBHis, and any a window watches with WatchedSession) is inside a transaction or holds an open
// unit, one qCritical names the box and the connection, unless the box is one of the few waits the hospital's rules
// require under a lock (the list in OpenWorkWatch.cpp, each with its reason).

// Installs the check on the event dispatcher of the application's thread; once is
// enough, a second call does nothing. Needs the application object.
void WatchOpenWorkAtIdle();

// What the check runs when the loop goes idle: true when it reported now.
bool ReportOpenWorkAtIdle();

// What the message-box and modal-dialog seams run before a box or dialog waits for the
// user: What is the box's text or the dialog's name. True when it reported now (work
// was open and the wait is not one of the required ones).
bool ReportWaitUnderOpenWork(const QString& what);

// Forgets that the current transaction was reported, and watches bare transactions again
// (tests start afresh).
void ResetOpenWorkWatch();

// For a test whose own rows wait uncommitted on the working connection for the code under
// test to read (the transaction is the test's, not the program's): a box is then reported
// only while a unit of work is open.
void IgnoreBareTransactionAtBoxes();

// While one lives, an event loop that runs is one a handler waits in: the message-box
// and modal-dialog seams hold one around their loops (the box itself has been checked
// by ReportWaitUnderOpenWork before).
class HandlerWait {
public:
    HandlerWait();
    ~HandlerWait();
    HandlerWait(const HandlerWait&) = delete;
    HandlerWait& operator=(const HandlerWait&) = delete;
};

// A connection of a window's own that writes (beside frmDB's): while one lives, a box
// shown with that connection's work open is reported too.
class WatchedSession {
public:
    explicit WatchedSession(const DbSession& session);
    ~WatchedSession();
    WatchedSession(const WatchedSession&) = delete;
    WatchedSession& operator=(const WatchedSession&) = delete;

private:
    const DbSession* m_session;
};
