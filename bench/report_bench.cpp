// The statistics, history queries and the report centre on a year of a hospital's data
// (year_gen, then bench/report-setup.sql): every window opened as the main window opens
// it (as a doctor of the first department, or as the staff its entry names), its dates set to a day (today), a month and the year up to today, its query run in
// each of its modes as the user clicks it, timed from the click to the rows in the grid.
// Every statement a run sends (on the report session, and on the working session where a
// statistic writes its work rows in a unit of its own) is recorded and psql runs the same
// statements right after it, so that a load on the machine hits both alike: two psql
// sessions, one for each of the program's connections, each statement on its
// connection's, in the order sent. (One server process that also ran the report
// connection's large reads ran the working session's routines faster than a process that
// had not: a backend's memory grows warm with its own work.) Where a
// statistic's routine writes its rows under a new run id and the window reads them by it,
// psql reads the rows of its own call, as the program does (PsqlWithOwnRuns).
//
// Prints per window, mode and period the median and 95th percentile of both and their
// ratios, and the program's own share: its processor time in the click (user and system,
// all its threads: the grid, the model, the rows taken from libpq), median, and that
// median against the line's median time; what remains is the wait for the server. Budgets: a day and a month under 1 s, the year under 3 s at the 95th
// percentile, and each within 1.5 times psql's time for the same statements, or within
// 50 ms of it where psql answers in under 100 ms.
//
// Connection: PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD (psql reads the same), or
// --host --port --db --user --password. Options: --samples N (20, and a fifth as many, at
// least 3, where the first run took the program and psql over 2 s together; with fewer
// than 20 the 95th percentile is the slowest sample, and one pause of this shared host
// decides a line), --only TEXT[,TEXT…] (the windows whose name or caption holds one of
// them), --modes TEXT[,TEXT…] (the modes whose label holds one of them; a window's one
// unnamed mode always runs), --periods day,month,year (the ranges to time, all three by
// default). bench/run-report-bench generates the year on a throwaway cluster (or keeps
// it: --keep DIR) and runs this.
#include "BenchArgs.h"
#include "BenchBoxes.h"
#include "PsqlPipe.h"
#include "ReportWindows.h"
#include "YearData.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace ReportRuns;

namespace {


// The processor time of this process so far, user and system, in milliseconds.
double ProcessCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Period {
    const char* name;
    int days;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int samples = qMax(1, benchArg(a, QStringLiteral("--samples"), nullptr, QStringLiteral("20")).toInt());
    const auto list = [&a](const char* name) {
        return benchArg(a, QString::fromLatin1(name), nullptr).split(u',', Qt::SkipEmptyParts);
    };
    const QStringList only = list("--only"), modes = list("--modes"), periodNames = list("--periods");
    // --window CAPTION: that window alone (its caption exactly); --list: the captions, one a
    // line, and nothing run; --table FILE: each line also appended to FILE, tab-separated
    // (caption and mode, range, median, p95, psql's median and p95, own median), for
    // bench/run-report-bench --compare-alone.
    const QString window = benchArg(a, QStringLiteral("--window"), nullptr);
    const QString tablePath = benchArg(a, QStringLiteral("--table"), nullptr);
    if (a.contains(QStringLiteral("--list"))) {
        for (const Window& entry : Windows())
            std::printf("%s\n", entry.caption);
        return 0;
    }
    std::FILE* table = tablePath.isEmpty() ? nullptr : std::fopen(tablePath.toLocal8Bit().constData(), "a");
    const auto chosen = [](const QStringList& wanted, std::initializer_list<QString> texts) {
        if (wanted.isEmpty())
            return true;
        for (const QString& w : wanted)
            for (const QString& t : texts)
                if (t.contains(w))
                    return true;
        return false;
    };

    BenchBoxes boxes(IMessageBoxes::No);
    SetMessageBoxes(&boxes);
    // Previews and other dialogs the runs open are closed at once.
    SetModalHandler([](QWidget*) { return int(QDialog::Rejected); });
    TfrmDB dm;
    frmDB = &dm;
    try {
        dm.OpenWorking(benchConnection(a, QStringLiteral("report_bench")));
    } catch (const DbError& e) {
        std::fprintf(stderr, "report_bench: %s\n", qPrintable(e.text()));
        return 1;
    }
    ResetWsParams();
    // Logs in as the employee of the department (their names read as a login reads them).
    const auto logIn = [&dm](const QVariant& emp, const QVariant& dept) {
        Login().CurEmpNo = emp.toLongLong();
        Login().CurDeptNo = dept.toLongLong();
        Login().CurEmpName =
            dm.DBHis.scalar({QStringLiteral("select ZWXM00 from BM_YGBM00 where YGBH00=?"), {emp}}).toString();
        Login().CurDeptName =
            dm.DBHis.scalar({QStringLiteral("select BMMC00 from BM_BMBM00 where BMBH00=?"), {dept}}).toString();
    };
    try {
        logIn(YearFirstDoctor, YearFirstDepartment);
    } catch (const DbError& e) {
        std::fprintf(stderr, "report_bench: %s\n", qPrintable(e.text()));
        return 1;
    }
    registerWindows();
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    // What a window may leave behind for the next: settings of a session that differ from
    // what it started with, its temporary tables, a transaction left open, widgets still alive. Read
    // before the first window and after each, and printed where it differs.
    const auto leftBehind = [&dm, &area]() {
        QStringList state;
        const QString settings = QStringLiteral(
            "select coalesce(string_agg(name || '=' || setting, ' ' order by name), '') from pg_settings "
            "where setting is distinct from reset_val");
        const QString temporary =
            QStringLiteral("select count(*) from pg_class where relnamespace = pg_my_temp_schema()");
        for (DbSession* session : {&dm.DBHis, &dm.Report}) {
            const QString name = session == &dm.DBHis ? QStringLiteral("working") : QStringLiteral("report");
            if (!session->isOpen()) {
                state << name + QStringLiteral(" settings: -") << name + QStringLiteral(" temporary tables: -")
                      << name + QStringLiteral(" in a transaction: -");
                continue;
            }
            try {
                state << name + QStringLiteral(" settings: ") + session->scalar(settings).toString()
                      << name + QStringLiteral(" temporary tables: ") + session->scalar(temporary).toString()
                      << name + QStringLiteral(" in a transaction: ") +
                             (session->inTransaction() ? QStringLiteral("yes") : QStringLiteral("no"));
            } catch (const DbError& e) {
                state << name + QStringLiteral(" settings: ") + e.text() << name + QStringLiteral(" temporary tables: ?")
                      << name + QStringLiteral(" in a transaction: ?");
            }
        }
        state << QStringLiteral("windows alive: %1").arg(area.subWindowList().size())
              << QStringLiteral("widgets alive: %1").arg(QApplication::allWidgets().size());
        return state;
    };
    QStringList clean = leftBehind();

    const QDate today = ServerNow().date();
    const Period periods[] = {{"day", 1}, {"month", 30}, {"year", 365}};
    // psql with the program's session settings (DbSession::connect), so that both run the
    // same plans.
    PsqlPipe psqlWork(QStringLiteral("SET jit = off;\n")),
        psqlReport(QStringLiteral("SET jit = off;\nSET work_mem = '32MB';\n"));
    bool allMet = true;
    std::printf("%-34s %-6s %9s %9s %9s %9s %6s %6s %9s %5s  %s\n", "window / mode", "range", "median", "p95", "psql med",
                "psql p95", "ratio", "r95", "own med", "own%", "budget");
    for (const Window& entry : Windows()) {
        const QString caption = QString::fromUtf8(entry.caption);
        if (!chosen(only, {caption, QString::fromLatin1(entry.name)}) || (!window.isEmpty() && caption != window))
            continue;
        try {
            if (entry.staff) {
                DbResult who = dm.DBHis.exec(QString::fromLatin1(entry.staff));
                if (who.next())
                    logIn(who.value(0), who.value(1));
            } else {
                logIn(YearFirstDoctor, YearFirstDepartment);
            }
        } catch (const DbError& e) {
            std::fprintf(stderr, "report_bench: %s\n", qPrintable(e.text()));
            return 1;
        }
        QWidget* w = openWindow(&area, entry);
        if (!w) {
            std::printf("%-34s did not open: %s\n", qPrintable(caption), qPrintable(boxes.last));
            allMet = false;
            continue;
        }
        for (const Mode& mode : entry.modes) {
            const QString label = mode.label.isEmpty() ? caption : caption + QStringLiteral(" / ") + mode.label;
            if (!mode.label.isEmpty() && !chosen(modes, {mode.label}))
                continue;
            for (const Period& period : periods) {
                if (!periodNames.isEmpty() && !periodNames.contains(QString::fromLatin1(period.name)))
                    continue;
                const QDate from = today.addDays(1 - period.days);
                int runs = samples;
                std::vector<double> ours, theirs, own;
                int failed = 0;
                QString why;
                for (int i = 0; i <= runs; ++i) {  // the first run warms up
                    if (!mode.set(w)) {
                        why = QStringLiteral("a control of the mode is missing");
                        ++failed;
                        break;
                    }
                    const bool dated = setRange(w, entry, mode, from, today);
                    if (!dated) {
                        why = QStringLiteral("a date picker is missing");
                        ++failed;
                        break;
                    }
                    // [0] the working session's, [1] the report connection's; order: whose came when.
                    QList<QByteArray> sent[2];
                    QList<QList<QByteArray>> sentValues[2];
                    QList<int> order;
                    auto record = [&sent, &sentValues, &order](int session) {
                        return [&sent, &sentValues, &order, session](const QByteArray& sql, const QList<QByteArray>& values) {
                            sent[session] << sql;
                            sentValues[session] << values;
                            order << session;
                        };
                    };
                    dm.DBHis.setStatementTrace(record(0));
                    dm.Report.setStatementTrace(record(1));
                    boxes.shown = 0;
                    QElapsedTimer t;
                    const double cpuBefore = ProcessCpuMs();
                    t.start();
                    const bool clicked = click(w, mode.button ? mode.button : entry.button);
                    QCoreApplication::processEvents();
                    const double ms = double(t.nsecsElapsed()) / 1e6;
                    const double ownMs = ProcessCpuMs() - cpuBefore;
                    dm.Report.setStatementTrace({});
                    dm.DBHis.setStatementTrace({});
                    if (!clicked || boxes.shown > 0 || order.isEmpty()) {
                        why = !clicked       ? QStringLiteral("the button is missing or disabled")
                              : order.isEmpty() ? QStringLiteral("nothing was read")
                                               : boxes.last;
                        ++failed;
                        break;
                    }
                    // Each session's run of statements in a row goes to its psql at once.
                    const QStringList texts[2] = {PsqlWithOwnRuns(sent[0], sentValues[0]),
                                                  PsqlWithOwnRuns(sent[1], sentValues[1])};
                    double theirMs = 0;
                    qsizetype next[2] = {0, 0};
                    for (qsizetype k = 0; k < order.size();) {
                        const int session = order[k];
                        QStringList run;
                        for (; k < order.size() && order[k] == session; ++k)
                            run << texts[session][next[session]++];
                        theirMs += (session == 0 ? psqlWork : psqlReport).run(run);
                    }
                    if (i == 0) {
                        // A line of seconds (a year's sums) takes a fifth as many samples: a
                        // pause of the host is small beside it, and twenty of the year's
                        // long lines would add half an hour to the run.
                        if (ms + theirMs > 2000.0)
                            runs = qMax(3, samples / 5);
                        continue;
                    }
                    ours.push_back(ms);
                    theirs.push_back(theirMs);
                    own.push_back(ownMs);
                }
                if (failed > 0 || ours.empty()) {
                    std::printf("%-34s %-6s did not run: %s\n", qPrintable(label), period.name, qPrintable(why));
                    allMet = false;
                    break;
                }
                const double m = BenchPercentile(ours, 0.5), p95 = BenchPercentile(ours, 0.95);
                const double pm = BenchPercentile(theirs, 0.5), pp95 = BenchPercentile(theirs, 0.95);
                const double ratio = pm > 0 ? m / pm : 0, ratio95 = pp95 > 0 ? p95 / pp95 : 0;
                const double limit = period.days > 31 ? 3000.0 : 1000.0;
                // Where psql answers in under 100 ms, the window may add up to 50 ms of its
                // own: the grid's first paint and the fitting of its columns to the rows in
                // view (text laid out cell by cell, 8 to 25 ms for a grid of 120 rows on this
                // shared machine), which psql, writing to /dev/null, does not do. Fetching
                // and filling the rows takes the time psql takes.
                const bool quick = pp95 < 100.0 && p95 - pp95 < 50.0 && m - pm < 50.0;
                const bool met = p95 < limit && ((ratio <= 1.5 && ratio95 <= 1.5) || quick);
                allMet = allMet && met;
                const double ownMedian = BenchPercentile(own, 0.5);
                std::printf("%-34s %-6s %7.1fms %7.1fms %7.1fms %7.1fms %6.2f %6.2f %7.1fms %4.0f%%  %s\n", qPrintable(label),
                            period.name, m, p95, pm, pp95, ratio, ratio95, ownMedian,
                            m > 0 ? 100.0 * ownMedian / m : 0.0, met ? "met" : "NOT MET");
                std::fflush(stdout);
                if (table) {
                    // Each sample's time over psql's, taken side by side, so a change of the
                    // machine's load during the line moves both alike: their median is what a
                    // whole run and a run alone compare.
                    std::vector<double> paired;
                    for (size_t k = 0; k < ours.size(); ++k)
                        if (theirs[k] > 0)
                            paired.push_back(ours[k] / theirs[k]);
                    std::fprintf(table, "%s\t%s\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.4f\n", qPrintable(label), period.name, m, p95,
                                 pm, pp95, ownMedian, paired.empty() ? 0.0 : BenchPercentile(paired, 0.5));
                    std::fflush(table);
                }
            }
        }
        closeWindow(w);
        const QStringList after = leftBehind();
        for (qsizetype i = 0; i < after.size() && i < clean.size(); ++i) {
            // A session the first windows did not open is compared from the first that did.
            if (clean[i].endsWith(QStringLiteral(": -")))
                clean[i] = after[i];
            else if (after[i] != clean[i])
                std::printf("left behind by %s: %s (before the first window: %s)\n", qPrintable(caption),
                            qPrintable(after[i]), qPrintable(clean[i]));
        }
    }
    if (table)
        std::fclose(table);
    frmDB = nullptr;
    SetMessageBoxes(nullptr);
    std::printf("budget (a day and a month under 1 s, the year under 3 s at the 95th percentile, each within 1.5x psql"
                " or 50 ms of it under 100 ms): %s\n",
                allMet ? "met" : "NOT MET");
    return allMet ? 0 : 2;
}
