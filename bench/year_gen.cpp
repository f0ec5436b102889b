// Fills a database built from db/ with a year of a mid-size hospital's outpatient work
// (YearData.h): the data the benchmarks measure against.
//
// Connection: --host DIR_OR_HOST --port N --db NAME --user U --password P, each
// defaulting to PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD. Options: --seed N (42),
// --patients N (300000), --registrations N (1000000), --replace (empty the generated
// tables first; without it a database that holds patients is refused).
#include "YearData.h"
#include "BenchArgs.h"
#include "db/DbSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

qint64 number(const QStringList& a, const QString& name, qint64 def)
{
    bool ok = false;
    const qint64 v = benchArg(a, name, nullptr, QString::number(def)).toLongLong(&ok);
    if (!ok || v < 0)
        qFatal("%s wants a number", qPrintable(name));
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    DbConnectParams p = benchConnection(a, QStringLiteral("year_gen"));
    p.lockWaitMs = 0;

    TYearOptions o;
    o.seed = number(a, QStringLiteral("--seed"), 42);
    o.patients = int(number(a, QStringLiteral("--patients"), 300000));
    o.registrations = int(number(a, QStringLiteral("--registrations"), 1000000));
    o.replace = a.contains(QStringLiteral("--replace"));
    if (o.patients < 1 || o.registrations < 1)
        qFatal("at least one patient and one registration");

    // Not autocommit: each step of the year is one unit of work.
    DbSession db(QStringLiteral("year_gen"));
    try {
        db.open(p);
        std::printf("generating a year: %d patients, %d registrations, seed %lld\n", o.patients, o.registrations,
                    static_cast<long long>(o.seed));
        std::fflush(stdout);
        QElapsedTimer t;
        t.start();
        GenerateYear(db, o, [](const QString& line) {
            std::printf("  %s\n", qPrintable(line));
            std::fflush(stdout);
        });
        std::printf("done in %.1f s\n", double(t.elapsed()) / 1000.0);
    } catch (const DbError& e) {
        std::fprintf(stderr, "year_gen: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
