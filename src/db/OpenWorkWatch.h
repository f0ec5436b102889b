#pragma once

// A check of the rule that a unit of work never stays open across user input: every
// handler that writes commits or rolls back before control goes back to the event loop.
// Once installed, when the main event loop is about to wait for the user while the
// working connection (frmDB->DBHis) is inside a transaction or holds an open unit of
// work, one qCritical names the connection: once when the work is first found open, and
// again after each later action of the user (a key, a mouse button) that returns with
// the work still open, never once per turn of an idle loop.
// A loop a handler itself waits in (a message box or a modal dialog asked in the middle
// of a save) is exempt: the work is allowed to wait there for the answer.

// Installs the check on the event dispatcher of the application's thread; once is
// enough, a second call does nothing. Needs the application object.
void WatchOpenWorkAtIdle();

// What the check runs when the loop goes idle: true when it reported now.
bool ReportOpenWorkAtIdle();

// Forgets that the current transaction was reported (tests start afresh).
void ResetOpenWorkWatch();

// While one lives, an event loop that runs is one a handler waits in: the message-box
// and modal-dialog seams hold one around their loops.
class HandlerWait {
public:
    HandlerWait();
    ~HandlerWait();
    HandlerWait(const HandlerWait&) = delete;
    HandlerWait& operator=(const HandlerWait&) = delete;
};
