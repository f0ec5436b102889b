#pragma once
// A PostgreSQL cluster of a test's own, in a folder under /tmp and listening on a socket in
// that folder only, for a test that stops, starts or promotes a server as a crash, an
// administrator or a failover would. Run as root, it runs as the postgres OS user (the
// server refuses to run as root). Needs MZYS_TEST_PGBIN (set by ./scripts/test).
#include "db/DbSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <pwd.h>
#include <unistd.h>

class OwnCluster {
public:
    // extraConf: lines added to postgresql.conf. standbyOf: the cluster is made a streaming
    // standby of that one (pg_basebackup -R) instead of a new one; it takes the primary's
    // settings and then its own extraConf.
    explicit OwnCluster(const QString& extraConf = {}, const OwnCluster* standbyOf = nullptr)
    {
        m_bin = qEnvironmentVariable("MZYS_TEST_PGBIN");
        char tmpl[] = "/tmp/mzys-own.XXXXXX";
        if (m_bin.isEmpty() || !::mkdtemp(tmpl)) {
            m_failure = QStringLiteral("no MZYS_TEST_PGBIN or temporary folder");
            return;
        }
        m_dir = QString::fromLatin1(tmpl);
        if (::geteuid() == 0) {
            if (const passwd* pw = ::getpwnam("postgres"))
                if (::chown(tmpl, pw->pw_uid, pw->pw_gid) != 0)
                    return;
        }
        if (standbyOf) {
            if (!run("pg_basebackup", {"-h", standbyOf->m_dir, "-p", "5432", "-U", "postgres", "-D", data(), "-R",
                                       "-X", "stream", "-c", "fast"}))
                return;
        } else if (!run("initdb",
                        {"-D", data(), "-U", "postgres", "-E", "UTF8", "--locale=C.UTF-8", "--auth-local=trust", "-N"})) {
            return;
        }
        QFile conf(data() + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append))
            return;
        QString lines = QStringLiteral("\nlisten_addresses = ''\nunix_socket_directories = '%1'\nport = 5432\n"
                                       "fsync = off\nshared_buffers = 16MB\nmax_connections = 20\n")
                            .arg(m_dir);
        if (standbyOf)
            lines += QStringLiteral("hot_standby = on\ncluster_name = 'standby'\n");
        conf.write((lines + extraConf + u'\n').toUtf8());
        conf.close();
        m_ready = start();
    }
    ~OwnCluster()
    {
        if (!m_dir.isEmpty()) {
            run("pg_ctl", {"-D", data(), "-m", "immediate", "-w", "stop"});
            QDir(m_dir).removeRecursively();
        }
    }
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    bool ready() const { return m_ready; }
    QString failure() const { return m_failure; }
    const QString& socketDir() const { return m_dir; }
    bool start() { return run("pg_ctl", {"-D", data(), "-l", m_dir + QStringLiteral("/server.log"), "-w", "start"}); }
    // As a crash or "stop -m immediate" stops it: every server process ends at once,
    // nothing of the open work is written.
    bool stopImmediately() { return run("pg_ctl", {"-D", data(), "-m", "immediate", "-w", "stop"}); }
    bool stopFast() { return run("pg_ctl", {"-D", data(), "-m", "fast", "-w", "stop"}); }
    // The standby becomes a primary (pg_ctl promote waits until it takes writes).
    bool promote() { return run("pg_ctl", {"-D", data(), "-w", "promote"}); }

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
