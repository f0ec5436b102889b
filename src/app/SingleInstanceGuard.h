#pragma once
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// Keeps a second copy of the workstation from running in this login session: two copies
// would share the program folder's scratch files and INI. The first copy holds a lock file and listens on a local
// socket, both named by the guard's name (the application title), the user and the
// display, and kept in the session's runtime folder (XDG_RUNTIME_DIR; the temporary
// folder when the session has none): another session of the same user on the machine
// (a second display, a remote desktop) runs its own copy. A later copy finds the lock
// taken and can ask the running copy to bring its window forward. A copy that crashed
// leaves its lock and socket files behind: its lock is known stale because its process
// is gone, and the next first copy clears the old socket before listening.
class ProgramCopyGuard : public QObject {
    Q_OBJECT
public:
    explicit ProgramCopyGuard(const QString& name, QObject* parent = nullptr);
    ~ProgramCopyGuard() override;  // releases the guard

    // True when this is the first copy (the guard is now held and listening); false when
    // another copy holds it. When the lock cannot be made at all (no writable temporary
    // folder) the copy is let through: the guard must never stop the only copy.
    bool acquire();
    bool isHeld() const;
    // Asks the copy that holds the guard to bring its window forward. False when it
    // could not be reached.
    bool notifyRunningCopy();
    void release();

    const QString& name() const { return m_name; }
    // The name of the lock and of the local socket: derived from the guard's name, the
    // user and the display, so two users or two sessions on one machine do not block
    // each other.
    QString key() const;
    // Where the lock and the socket lie: the runtime folder of the login session when it
    // is a folder of this user only, else the temporary folder. A guard keeps the display
    // and the folder of the session it was made in.
    static QString folder();
    QString lockFilePath() const;
    QString socketPath() const;

    // Brings the application's window forward: restored when minimised, else raised.
    static void raiseActiveWindow();

signals:
    // A later copy asked the running copy to come forward.
    void raiseRequested();

private:
    void acceptConnections();

    QString m_name;
    QString m_display;  // the session's display and runtime folder, as at construction
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
