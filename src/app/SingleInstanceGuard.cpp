/*
 * Lets one copy of the program per user and display hold a lock file and listen on a local socket,
 * while a refused copy sends it a one-line request to come forward. Both paths derive from key()
 * and the folder fixed at construction, so two copies meet only when these agree. acquire() takes
 * the lock first and touches the socket only once it has it. notifyRunningCopy() is the refused
 * copy's side, and its line arrives in acceptConnections(), which emits raiseRequested().
 */
#include "app/SingleInstanceGuard.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMainWindow>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// The limit holds for each wait on its own: connecting, writing and disconnecting can together
// block for about three seconds.
constexpr int kReachTimeoutMs = 1000;
const QByteArray kRaiseRequest = QByteArrayLiteral("raise\n");

QString userTag()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// The display the copy shows its windows on: a login session has its own.
QString displayTag()
{
    // Wayland wins when both variables are set, and the prefix keeps its names apart from X
    // displays: "wayland-0" gives "wayland:wayland-0", while DISPLAY ":0" stays ":0".
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    return wayland.isEmpty() ? qEnvironmentVariable("DISPLAY") : QStringLiteral("wayland:") + wayland;
}

// The login session's own runtime folder: a folder of this user only, which the session
// manager removes when the session ends. Anything else is not trusted with the lock.
bool usableRuntimeFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isDir() || !info.isWritable())
        return false;
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::getuid())
        return false;
#endif
    // One read or write bit for group or others is enough to refuse the folder: mode 0700 passes,
    // 0750 does not.
    return !(info.permissions() &
             (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}
}  // namespace

ProgramCopyGuard::ProgramCopyGuard(const QString& name, QObject* parent)
    : QObject(parent), m_name(name), m_display(displayTag()), m_folder(folder())
{
}

ProgramCopyGuard::~ProgramCopyGuard()
{
    release();
}

// The line breaks keep name "a1" with user "2" apart from name "a" with user "12". The result is
// 29 characters long: the prefix of 5 and 24 hex digits.
QString ProgramCopyGuard::key() const
{
    // The title is Chinese and socket paths are short: a digest keeps the name safe.
    const QByteArray digest =
        QCryptographicHash::hash((m_name + u'\n' + userTag() + u'\n' + m_display).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return QStringLiteral("mzys-") + QString::fromLatin1(digest);
}

QString ProgramCopyGuard::folder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return usableRuntimeFolder(runtime) ? QDir(runtime).absolutePath() : QDir::tempPath();
}

QString ProgramCopyGuard::lockFilePath() const
{
    return QDir(m_folder).filePath(key() + QStringLiteral(".lock"));
}

QString ProgramCopyGuard::socketPath() const
{
    return QDir(m_folder).filePath(key());
}

bool ProgramCopyGuard::isHeld() const
{
    return m_lock && m_lock->isLocked();
}

bool ProgramCopyGuard::acquire()
{
    // Going on would replace m_lock, and destroying the old QLockFile gives up the lock already
    // held.
    if (isHeld())
        return true;
    const QString k = socketPath();
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // A running copy holds the guard however long it runs; only a dead holder is stale.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError)
            return false;
        // From here the copy runs without the guard: the result is true, yet isHeld() stays false
        // and nothing listens.
        qWarning().noquote() << "single-instance guard unavailable:" << m_lock->fileName() << m_lock->error();
        return true;
    }
    // Holding the lock, any socket of that name is a leftover of a crashed copy.
    QLocalServer::removeServer(k);
    m_server = std::make_unique<QLocalServer>();
    // The option takes effect only when set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &ProgramCopyGuard::acceptConnections);
    if (!m_server->listen(k))
        qWarning().noquote() << "single-instance guard cannot listen:" << m_server->errorString();
    return true;
}

void ProgramCopyGuard::release()
{
    // The socket goes while the lock is still held; the other way round, a new copy could already
    // be listening under the same name.
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

bool ProgramCopyGuard::notifyRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kReachTimeoutMs)) {
        qInfo().noquote() << "running copy not reachable:" << socket.errorString();
        return false;
    }
    socket.write(kRaiseRequest);
    // The waits drive the socket without an event loop, which RunApplication() has not started at
    // this point. True means the request was written, not that a window came forward.
    const bool written = socket.waitForBytesWritten(kReachTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kReachTimeoutMs);
    return written;
}

void ProgramCopyGuard::acceptConnections()
{
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        auto handle = [this, client] {
            // An incomplete line stays in the buffer until a later readyRead completes it.
            while (client->canReadLine()) {
                if (client->readLine() == kRaiseRequest)
                    emit raiseRequested();
            }
        };
        connect(client, &QLocalSocket::readyRead, this, handle);
        // The request may have arrived before readyRead was connected, and no further signal would
        // announce it.
        handle();
    }
}

void ProgramCopyGuard::raiseActiveWindow()
{
    QWidget* w = QApplication::activeWindow();
    if (!w) {
        const auto tops = QApplication::topLevelWidgets();
        // The first visible window is taken, then a visible main window replaces it, so a main
        // window wins over a dialog whatever the order of the list.
        for (QWidget* t : tops)
            if (t->isVisible() && (!w || qobject_cast<QMainWindow*>(t)))
                w = t;
    }
    if (!w)
        return;
    if (w->isMinimized()) {
        w->showNormal();
    } else {
        w->raise();
        w->activateWindow();
    }
}
