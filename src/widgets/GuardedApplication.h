#pragma once
#include <QApplication>
#include <functional>

class DbSession;

// The program's application object. Every event is delivered through it, so this is where
// an exception that leaves an event handler ends: instead of passing through the event
// loop and ending the program (with every window's work), it ends only the action whose
// handler raised it. The work that action opened on the working connection is rolled
// back first (work open before the event, such as a save that waits in a question, is
// left to its own handler), then a database error is shown with ShowDBError and any
// other error with the error box; a SilentAbort (the user cancelled) shows nothing. The
// program goes on with the next event.
class GuardedApplication : public QApplication {
public:
    // Where the working session is: asked at every event, since the one who owns it makes
    // it after the application object and may replace it (null while there is none).
    using WorkingSessionSource = std::function<DbSession*()>;

    GuardedApplication(int& argc, char** argv, WorkingSessionSource working);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    WorkingSessionSource m_working;
};
