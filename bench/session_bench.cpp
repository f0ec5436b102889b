// Round trips and time of a save-shaped batch through the workstation's session, side by
// side with the same statements sent by psql.
//
// The batch: in one unit of work 40 inserts and 20 updates of visit-shaped rows, commit,
// then 60 point reads by key. The session's time is measured around the batch; psql's by
// the server clock at the start and end of the same statements in one psql run (both
// include every round trip, neither the connect). Prints round trips per statement
// (the session's own count), the median and 95th percentile of both over --runs runs,
// and the ratio (budget: 1.5).
//
// Connection: PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD (psql reads the same).
// Options: --runs N (20). bench/run-session-bench runs it on a throwaway cluster.
#include "db/DbSession.h"
#include "db/UnitOfWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Inserts = 40;
constexpr int Updates = 20;
constexpr int Reads = 60;

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

QString row(int run, int i) { return QStringLiteral("%1").arg(qint64(run) * 1000 + i); }

// The same statements with their values written in, as psql sends them.
QString psqlScript(int run)
{
    QString s = QStringLiteral("\\set QUIET on\n\\pset tuples_only on\nSELECT extract(epoch FROM clock_timestamp());\nBEGIN;\n");
    for (int i = 0; i < Inserts; ++i)
        s += QStringLiteral("INSERT INTO bench_save (ID0000, GHID00, MC0000, JE0000, ZT0000) VALUES (%1, %2, '药品%3', 12.5, '0');\n")
                 .arg(row(run, i))
                 .arg(run)
                 .arg(i);
    for (int i = 0; i < Updates; ++i)
        s += QStringLiteral("UPDATE bench_save SET ZT0000 = '1', JE0000 = JE0000 + 0.01 WHERE ID0000 = %1;\n").arg(row(run, i));
    s += QStringLiteral("COMMIT;\n");
    for (int i = 0; i < Reads; ++i)
        s += QStringLiteral("SELECT MC0000, JE0000 FROM bench_save WHERE ID0000 = %1;\n").arg(row(run, i % Inserts));
    s += QStringLiteral("SELECT extract(epoch FROM clock_timestamp());\n");
    return s;
}

double psqlRun(int run)
{
    QTemporaryFile f;
    if (!f.open())
        qFatal("cannot write the psql script");
    f.write(psqlScript(run).toUtf8());
    f.flush();
    QProcess p;
    p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                     QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-f"), f.fileName()});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("psql failed: %s", p.readAllStandardError().constData());
    QStringList lines;
    for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
        if (!l.trimmed().isEmpty())
            lines << QString::fromUtf8(l.trimmed());
    // The first and the last printed value are the two clock readings.
    return (lines.last().toDouble() - lines.first().toDouble()) * 1000.0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int ri = int(a.indexOf(QStringLiteral("--runs")));
    const int runs = ri >= 0 && ri + 1 < a.size() ? a[ri + 1].toInt() : 20;

    DbConnectParams params;
    params.host = qEnvironmentVariable("PGHOST");
    params.port = qEnvironmentVariable("PGPORT").toInt();
    params.database = qEnvironmentVariable("PGDATABASE");
    params.user = qEnvironmentVariable("PGUSER");
    params.password = qEnvironmentVariable("PGPASSWORD");
    params.applicationName = QStringLiteral("session_bench");
    DbSession db(QStringLiteral("bench"));
    db.open(params);
    DbSession setup(QStringLiteral("setup"), true);
    setup.open(params);
    setup.exec(QStringLiteral("DROP TABLE IF EXISTS bench_save"));
    setup.exec(QStringLiteral("CREATE TABLE bench_save (ID0000 numeric(12) PRIMARY KEY, GHID00 numeric(12), "
                              "MC0000 varchar(60), JE0000 numeric(12,4), ZT0000 char(1))"));

    std::vector<double> ours, theirs;
    quint64 statements = 0, trips = 0;
    for (int run = 1; run <= runs * 2; ++run) {
        // Odd runs through the session, even runs through psql, on fresh keys each.
        if (run % 2) {
            const quint64 before = db.roundTrips();
            QElapsedTimer t;
            t.start();
            {
                UnitOfWork uow(db);
                for (int i = 0; i < Inserts; ++i)
                    db.exec({QStringLiteral("INSERT INTO bench_save (ID0000, GHID00, MC0000, JE0000, ZT0000) "
                                           "VALUES (?, ?, ?, ?, '0')"),
                            {row(run, i), run, QStringLiteral("药品%1").arg(i), QStringLiteral("12.5")}});
                for (int i = 0; i < Updates; ++i)
                    db.exec({QStringLiteral("UPDATE bench_save SET ZT0000 = '1', JE0000 = JE0000 + 0.01 WHERE ID0000 = ?"),
                            {row(run, i)}});
                uow.commit();
            }
            for (int i = 0; i < Reads; ++i) {
                DbResult r = db.exec({QStringLiteral("SELECT MC0000, JE0000 FROM bench_save WHERE ID0000 = ?"),
                                     {row(run, i % Inserts)}});
                if (!r.next())
                    qFatal("row %d of run %d not found", i, run);
            }
            ours.push_back(double(t.nsecsElapsed()) / 1e6);
            // The commit is one more round trip of the unit, not a statement of its own.
            statements += Inserts + Updates + Reads;
            trips += db.roundTrips() - before - 1;
        } else {
            theirs.push_back(psqlRun(run));
        }
    }
    setup.exec(QStringLiteral("DROP TABLE bench_save"));

    const double m1 = percentile(ours, 0.5), m2 = percentile(theirs, 0.5);
    std::printf("batch: %d inserts + %d updates in one unit of work, commit, %d point reads; %d runs each\n",
                Inserts, Updates, Reads, runs);
    std::printf("round trips per statement (session): %.2f\n", double(trips) / double(statements));
    std::printf("%-10s %10s %10s\n", "", "median ms", "p95 ms");
    std::printf("%-10s %10.2f %10.2f\n", "session", m1, percentile(ours, 0.95));
    std::printf("%-10s %10.2f %10.2f\n", "psql", m2, percentile(theirs, 0.95));
    std::printf("ratio session/psql (median): %.2f (budget 1.50) %s\n", m1 / m2, m1 / m2 <= 1.5 ? "OK" : "OVER BUDGET");
    return m1 / m2 <= 1.5 ? 0 : 1;
}
