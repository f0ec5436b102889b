// Time from the Enter that confirms the password to a usable main window, as a doctor of
// one department logs in: the password check (the two-stage connect, whose first
// connection the login window opened while the user typed, the employee, the
// departments), the OK step (rights, session rows, the workstation binding, the system
// parameters), the steps between the login and the main window (skin, password age,
// system messages) and the main window shown with its menus by the user's rights (stage
// 4: usable). Stage 5 is what the show left for the event loop, the encounter window the
// start opens over the main window among it. Budget: 300 ms at the median to the usable
// main window on a quiet machine (the design's "login to a usable main window").
//
// Each login runs in a process of its own (a fresh program, as a workstation starts),
// offscreen; the parent prints the median and 95th percentile over --runs logins, the
// time of each stage, the round trips and the statements of the last login by their time.
//
// Connection: PGHOST, PGPORT, PGDATABASE, PGUSER and PGPASSWORD of the schema owner on a
// database built with the demo rows; MZYS_BENCH_BOOT_USER and MZYS_BENCH_BOOT_PASSWORD the
// bootstrap login. Options: --runs N (15), --user BADGE (1001), --password P (1234).
// bench/run-login-bench builds such a database on a throwaway cluster and runs it.
#include "ProgramWindows.h"
#include "app/Login.h"
#include "app/MainWindow.h"
#include "app/Passwords.h"
#include "app/SystemMessages.h"
#include "login/Credentials.h"
#include "db/DataModule.h"
#include "login/DbConnect.h"
#include "db/DbSession.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "login/SessionLinks.h"
#include "core_ui/UserSkin.h"
#include "widgets/GuardedApplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>

namespace {

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Every box the login would show goes to the report: a login that shows one is no clean
// login.
class BenchBoxes : public IMessageBoxes {
public:
    void msgBox(const QString& text, int, const QString& caption) override { note(caption, text); }
    Answer question(const QString& text, const QString& caption, bool, Answer d) override
    {
        note(caption, text);
        return d;
    }
    void detailBox(const QString& caption, const QString& shortText, const QString&, bool) override
    {
        note(caption, shortText);
    }
    void timedPrompt(QWidget*, const QString& text, const QString&, int) override { note(QStringLiteral("提示"), text); }
    QStringList shown;

private:
    void note(const QString& caption, const QString& text) { shown << caption + u'|' + text; }
};

// The statements of one session with the time each began, relative to the login's start.
struct Traced {
    double at;
    QString session;
    QString sql;
};

int oneLogin(const QString& user, const QString& password)
{
    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    const QString owner = qEnvironmentVariable("PGUSER");
    {
        QFile svc(ProgramFile(QStringLiteral("pg_service.conf")));
        if (!svc.open(QIODevice::WriteOnly))
            return 2;
        svc.write(QStringLiteral("[mzys-bench]\nhost=%1\nport=%2\ndbname=%3\n")
                      .arg(qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT"), qEnvironmentVariable("PGDATABASE"))
                      .toUtf8());
        qputenv("PGSERVICEFILE", QFile::encodeName(svc.fileName()));
    }
    IniFile ini;
    ini.writeString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QStringLiteral("mzys-bench"));
    ini.writeString(QStringLiteral("MAIN"), QStringLiteral("USERNAME"), owner);
    if (!ini.save(ProgramFile(QStringLiteral("Login.INI"))) ||
        !WriteBootstrapAccount(ProgramFile(QString::fromLatin1(FirstLoginIniName)),
                               qEnvironmentVariable("MZYS_BENCH_BOOT_USER"), qEnvironmentVariable("MZYS_BENCH_BOOT_PASSWORD")))
        return 2;
    const QString fakeCards = qEnvironmentVariable("MZYS_BENCH_CARD_LIBRARY");
    if (!fakeCards.isEmpty())
        QFile::copy(fakeCards, ProgramFile(QStringLiteral("libICK_DLL.so")));
    ReadLoginIni(QStringList{QStringLiteral("mzys")});

    BenchBoxes boxes;
    SetMessageBoxes(&boxes);
    SystemCode = QStringLiteral("8");
    frmDB = new TfrmDB();
    QElapsedTimer clock;
    std::vector<Traced> traced;
    auto watch = [&traced, &clock](DbSession& db, const char* name) {
        db.setStatementTrace([&traced, &clock, name](const QByteArray& sql, const QList<QByteArray>&) {
            traced.push_back({double(clock.nsecsElapsed()) / 1e6, QString::fromLatin1(name), QString::fromUtf8(sql)});
        });
    };
    watch(frmDB->DBHis, "His");
    watch(frmDB->Database1, "Boot");
    watch(frmDB->Journal, "Journal");

    std::map<QString, double> stages;
    double last = 0;
    auto stage = [&](const char* name) {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        stages[QString::fromLatin1(name)] = now - last;
        last = now;
    };

    TLoginLogic logic;
    logic.Show();
    // What the login window does while the user types the badge and the password.
    PrepareBootstrapConnection(*frmDB);
    clock.start();
    logic.CheckPassword(user, password);
    stage("1 password check");
    if (!logic.FPasswordChecked || logic.DeptIndex < 0) {
        std::fprintf(stderr, "password check failed: %s\n", qPrintable(logic.Status));
        return 3;
    }
    if (!logic.Ok(user, password, logic.DeptNames.value(logic.DeptIndex))) {
        std::fprintf(stderr, "OK refused: %s\n", qPrintable(logic.Status));
        return 3;
    }
    stage("2 OK");
    ApplyUserSkin(frmDB->DBHis);
    if (!CheckPasswordAge(frmDB->DBHis))
        return 3;
    CheckSystemMessages(frmDB->DBHis, SystemCode);
    StartMessageTimer(frmDB->Journal);
    CopySessionToPublicVars();
    stage("3 after the login");
    CreateMainWindow(*frmDB);
    // Painted, it answers: what the show queued comes next.
    if (frmMain)
        frmMain->repaint();
    stage("4 main window shown");
    // Usable: what the show left for the event loop has run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const double usable = last;
    stage("5 pending events (the encounter window)");
    const double total = double(clock.nsecsElapsed()) / 1e6;

    std::printf("USABLE %.2f\n", usable);
    std::printf("TOTAL %.2f\n", total);
    for (const auto& [name, ms] : stages)
        std::printf("STAGE %s|%.2f\n", qPrintable(name), ms);
    std::printf("TRIPS %llu\n", static_cast<unsigned long long>(frmDB->DBHis.roundTrips() + frmDB->Database1.roundTrips() +
                                                                  frmDB->Journal.roundTrips()));
    for (size_t i = 0; i < traced.size(); ++i) {
        const double end = i + 1 < traced.size() ? traced[i + 1].at : total;
        std::printf("STMT %.2f|%.2f|%s|%s\n", traced[i].at, end - traced[i].at, qPrintable(traced[i].session),
                    qPrintable(traced[i].sql.simplified().left(150)));
    }
    for (const QString& b : boxes.shown)
        std::printf("BOX %s\n", qPrintable(b.simplified()));
    std::fflush(stdout);
    // The process ends here: what a log-off would do is not measured.
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    auto option = [&args](const char* name, const QString& fallback) {
        const int at = int(args.indexOf(QString::fromLatin1(name)));
        return at > 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const QString user = option("--user", QStringLiteral("1001"));
    const QString password = option("--password", QStringLiteral("1234"));
    if (args.contains(QStringLiteral("--one"))) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        TGuardedApplication app(argc, argv, [] { return frmDB ? &frmDB->DBHis : nullptr; });
        RegisterProgramWindows();
        return oneLogin(user, password);
    }

    QCoreApplication app(argc, argv);
    const int runs = std::max(1, option("--runs", QStringLiteral("15")).toInt());
    std::vector<double> totals, usable;
    std::map<QString, std::vector<double>> stages;
    QStringList lastOutput;
    for (int r = 0; r < runs; ++r) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), QStringLiteral("--user"), user,
                                                           QStringLiteral("--password"), password});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::fprintf(stderr, "login %d failed (exit %d)\n", r + 1, p.exitCode());
            return 1;
        }
        lastOutput = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lastOutput) {
            if (line.startsWith(QLatin1String("TOTAL ")))
                totals.push_back(line.mid(6).toDouble());
            else if (line.startsWith(QLatin1String("USABLE ")))
                usable.push_back(line.mid(7).toDouble());
            else if (line.startsWith(QLatin1String("STAGE ")))
                stages[line.mid(6).section(u'|', 0, 0)].push_back(line.section(u'|', 1).toDouble());
        }
    }
    std::printf("login, Enter to a usable main window, %d runs: median %.1f ms, p95 %.1f ms (budget: median 300 ms)\n",
                runs, percentile(usable, 0.5), percentile(usable, 0.95));
    std::printf("  with the encounter window over it: median %.1f ms, p95 %.1f ms\n", percentile(totals, 0.5),
                percentile(totals, 0.95));
    for (const auto& [name, v] : stages)
        std::printf("  %-24s median %7.1f ms\n", qPrintable(name), percentile(v, 0.5));
    std::vector<std::pair<double, QString>> statements;
    for (const QString& line : lastOutput) {
        if (line.startsWith(QLatin1String("TRIPS ")))
            std::printf("round trips of the last login: %s\n", qPrintable(line.mid(6)));
        else if (line.startsWith(QLatin1String("STMT ")))
            statements.emplace_back(line.section(u'|', 1, 1).toDouble(), line.mid(5));
        else if (line.startsWith(QLatin1String("BOX ")))
            std::printf("box shown: %s\n", qPrintable(line.mid(4)));
    }
    std::printf("statements of the last login (%zu), in order: start ms | ms to the next | session | text\n",
                statements.size());
    for (const auto& s : statements)
        std::printf("  %s\n", qPrintable(s.second));
    return percentile(usable, 0.5) <= 300 ? 0 : 2;
}
