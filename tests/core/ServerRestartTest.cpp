// The server restarted under a working session: a PostgreSQL cluster of this test's own,
// stopped the way a crash or an administrator's "restart -m immediate" stops it and
// started again, so that the session meets what a workstation meets on the floor: the
// connection cut without a word, the server away, then the server back.
#include "db/DbSession.h"
#include "db/UnitOfWork.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// A throwaway cluster in a folder under /tmp, listening on a socket in that folder only.
// Run as root, it runs as the postgres OS user (the server refuses to run as root).
class OwnServer {
public:
    OwnServer()
    {
        m_bin = qEnvironmentVariable("MZYS_TEST_PGBIN");
        char tmpl[] = "/tmp/mzys-restart.XXXXXX";
        if (m_bin.isEmpty() || !::mkdtemp(tmpl))
            return;
        m_dir = QString::fromLatin1(tmpl);
        if (::geteuid() == 0) {
            if (const passwd* pw = ::getpwnam("postgres"))
                if (::chown(tmpl, pw->pw_uid, pw->pw_gid) != 0)
                    return;
        }
        if (!run("initdb", {"-D", data(), "-U", "postgres", "-E", "UTF8", "--locale=C.UTF-8", "--auth-local=trust", "-N"}))
            return;
        QFile conf(data() + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append))
            return;
        conf.write(QStringLiteral("listen_addresses = ''\nunix_socket_directories = '%1'\nport = 5432\n"
                                  "fsync = off\nshared_buffers = 16MB\nmax_connections = 20\n")
                       .arg(m_dir)
                       .toUtf8());
        conf.close();
        m_ready = start();
    }
    ~OwnServer()
    {
        if (!m_dir.isEmpty()) {
            run("pg_ctl", {"-D", data(), "-m", "immediate", "-w", "stop"});
            QDir(m_dir).removeRecursively();
        }
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    bool ready() const { return m_ready; }
    QString failure() const { return m_failure; }
    bool start() { return run("pg_ctl", {"-D", data(), "-l", m_dir + QStringLiteral("/server.log"), "-w", "start"}); }
    // As a crash or "restart -m immediate" stops it: every server process ends at once,
    // nothing of the open work is written, the next start recovers from the log.
    bool stopImmediately() { return run("pg_ctl", {"-D", data(), "-m", "immediate", "-w", "stop"}); }

    DbConnectParams params() const
    {
        DbConnectParams p;
        p.host = m_dir;
        p.port = 5432;
        p.database = QStringLiteral("postgres");
        p.user = QStringLiteral("postgres");
        return p;
    }

private:
    QString data() const { return m_dir + QStringLiteral("/data"); }
    bool run(const char* tool, const QStringList& args)
    {
        QProcess p;
        const QString program = m_bin + u'/' + QString::fromLatin1(tool);
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--", program} + args);
        else
            p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_failure = QString::fromLatin1(tool) + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
        return true;
    }

    QString m_bin;
    QString m_dir;
    QString m_failure;
    bool m_ready = false;
};

const QString LostSentence = QStringLiteral("连接已中断");
const QString AwaySentence = QStringLiteral("暂时无法连接");

int CountRows(DbSession& s)
{
    return s.scalar(QStringLiteral("SELECT count(*) FROM t_restart")).toInt();
}

// A workstation's session through the server's immediate restart: its unsaved work is
// gone and never half there, the loss is told once, the refusals while the server is away
// come from a few attempts and not from one at every action, and once the server is back
// the next action connects within a second instead of after a fixed pause.
TEST(ServerRestart, TheSessionIsToldOnceRefusedWhileTheServerIsAwayAndBackPromptlyOnceItAnswers)
{
    OwnServer server;
    ASSERT_TRUE(server.ready()) << "MZYS_TEST_PGBIN (set by ./scripts/test) and a cluster of the test's own: "
                                << server.failure().toStdString();
    DbSession s(QStringLiteral("restart_working"));
    s.open(server.params());
    {
        UnitOfWork work(s);
        s.exec(QStringLiteral("CREATE TABLE t_restart (id int PRIMARY KEY, txt varchar(20))"));
        s.exec({QStringLiteral("INSERT INTO t_restart VALUES (?, ?)"), {1, QStringLiteral("saved")}});
        work.commit();
    }
    const int pid = s.backendPid();

    // The restart comes in the middle of a save: its unit has written, not committed.
    QStringList told;
    {
        UnitOfWork work(s);
        s.exec({QStringLiteral("INSERT INTO t_restart VALUES (?, ?)"), {2, QStringLiteral("half")}});
        ASSERT_TRUE(server.stopImmediately()) << server.failure().toStdString();
        try {
            s.exec({QStringLiteral("INSERT INTO t_restart VALUES (?, ?)"), {3, QStringLiteral("half too")}});
            ADD_FAILURE() << "the lost connection must be reported";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith(u"08")) << e.sqlState().toStdString();
            told << e.text();
        }
        EXPECT_THROW(work.commit(), DbError) << "a save whose connection went must not pass for saved";
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains(LostSentence)) << told.front().toStdString();

    // The server is away: every action is refused with the sentence for it; only a few of
    // them try to connect (the refusal then carries the client library's words), the
    // others are refused at once while the pause after the last attempt lasts. The server
    // comes back right after an attempt, so that what the session waits then is the pause
    // it keeps after a refusal.
    int actions = 0, attempts = 0;
    bool attempted = false;
    QElapsedTimer away;
    away.start();
    while ((away.elapsed() < 2000 || !attempted) && away.elapsed() < 15000) {
        ++actions;
        attempted = false;
        try {
            CountRows(s);
            ADD_FAILURE() << "a statement ran while the server was stopped";
            break;
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("08001")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(AwaySentence)) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains(LostSentence)) << "the loss is told once: " << e.text().toStdString();
            attempted = e.text().contains(u'\n');
            if (attempted)
                ++attempts;
        }
        QThread::msleep(20);
    }
    EXPECT_LT(away.elapsed(), 4000) << "the session tries again within a second of a refusal";
    EXPECT_GE(attempts, 3) << "the session tries again within a second of a refusal";
    EXPECT_LE(attempts, 8) << "refused attempts back off: " << attempts << " of " << actions << " actions tried";
    EXPECT_GT(actions, 2 * attempts);

    // The server is back (it has recovered and takes connections): the next actions
    // connect within the longest pause, and the half-done save is not there.
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    QElapsedTimer back;
    back.start();
    int rows = -1;
    QDeadlineTimer limit(10000);
    while (!limit.hasExpired()) {
        try {
            rows = CountRows(s);
            break;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(AwaySentence)) << e.text().toStdString();
        }
        QThread::msleep(10);
    }
    const qint64 waited = back.elapsed();
    EXPECT_EQ(rows, 1) << "the committed save is there, the interrupted one not at all";
    EXPECT_LT(waited, 2000) << "the session connected " << waited << " ms after the server was back";
    EXPECT_NE(s.backendPid(), pid);

    // Working as before on the new connection, with its statements named again.
    for (int i = 0; i < 3; ++i) {
        UnitOfWork work(s);
        s.exec({QStringLiteral("INSERT INTO t_restart VALUES (?, ?)"), {10 + i, QStringLiteral("after")}});
        work.commit();
    }
    EXPECT_EQ(CountRows(s), 4);
}

}  // namespace
