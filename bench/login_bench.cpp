// Time from the Enter that confirms the password to the first paint of the window the
// doctor works in, as a doctor of one department logs in: the password check (the
// two-stage connect, whose first connection the login window opened while the user typed,
// the employee, the departments), the OK step (rights, session rows, the workstation
// binding, the system parameters), the steps between the login and the main window (skin,
// password age, system messages), the main window built and shown with its menus by the
// user's rights and, for a doctor, the encounter window built inside its show, then the
// event loop as the program runs it until both have painted at the size they keep (stages 5
// and 6). Budget: 300 ms at the median to the first paint of the doctor's window (the
// encounter window where the login opens it, else the main window) on a quiet machine.
//
// The login window is shown and painted before the Enter, as the user sees it while typing:
// the display, style and fonts it set up are not part of the figure.
//
// Each login runs in a process of its own (a fresh program, as a workstation starts), on
// the display QT_QPA_PLATFORM names (bench/run-login-bench: a virtual X display of a
// desktop's size with a window manager, MZYS_BENCH_WM naming it, then the same without one;
// offscreen, where the paint goes to an image, when asked); the parent prints the median
// and 95th percentile over --runs logins, the time of each stage, what the screen saw, the
// focus, the round trips and the statements of the last login by their time.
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
#include "app/TfrmLogin.h"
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

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <map>
// Under callgrind (valgrind --tool=callgrind --instr-atstart=no) the counts of instructions
// on the path are dumped stage by stage: a figure the machine's load does not move.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_COUNT_FROM_HERE() CALLGRIND_START_INSTRUMENTATION
#define BENCH_COUNT_DUMP(name) CALLGRIND_DUMP_STATS_AT(name)
#define BENCH_UNDER_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define BENCH_COUNT_FROM_HERE() ((void)0)
#define BENCH_COUNT_DUMP(name) ((void)(name))
#define BENCH_UNDER_VALGRIND() false
#endif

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

// The processor time the program has used so far (user and system), in milliseconds: on a
// loaded machine the wall-clock figure mostly measures the others; this one is what the
// program itself spends.
double ProcessorMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The first paint of the windows the doctor works in at the size the user finally sees
// them: the main window, and the encounter window the login opens over it for a doctor. A
// paint event is what puts a window's pixels in its backing store (the X server's window
// under xcb, an image offscreen): the window is on the screen once the paint pass that
// holds it has ended. Under a window manager the main window asks to be maximized; a paint
// at any earlier size (before the manager's answer) is a frame the user does not work in,
// so a paint counts only at the sizes the windows keep once the screen has settled.
class FirstPaints : public QObject {
public:
    explicit FirstPaints(const QElapsedTimer& clock) : m_clock(clock) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (frmMain && o == frmMain && e->type() == QEvent::Resize)
            lastResize = double(m_clock.nsecsElapsed()) / 1e6;
        if (frmMain && o == frmMain &&
            (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::WindowStateChange))
            note(QStringLiteral("main window %1: %2x%3%4")
                     .arg(e->type() == QEvent::Resize ? QStringLiteral("resized")
                          : e->type() == QEvent::Show ? QStringLiteral("shown")
                                                      : QStringLiteral("state changed"))
                     .arg(frmMain->width())
                     .arg(frmMain->height())
                     .arg(frmMain->isMaximized() ? QStringLiteral(" maximized") : QString()));
        if (e->type() == QEvent::Expose && frmMain && o == static_cast<QObject*>(frmMain->windowHandle()))
            note(QStringLiteral("main window exposed"));
        if (o->isWidgetType() && o->objectName() == QLatin1String("frmYS_CFLR") &&
            (e->type() == QEvent::Show || e->type() == QEvent::Resize || e->type() == QEvent::Polish))
            note(QStringLiteral("encounter window %1: %2x%3")
                     .arg(e->type() == QEvent::Show     ? QStringLiteral("shown")
                          : e->type() == QEvent::Resize ? QStringLiteral("resized")
                                                        : QStringLiteral("polished"))
                     .arg(static_cast<QWidget*>(o)->width())
                     .arg(static_cast<QWidget*>(o)->height()));
        if (e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        if (!mainSeen && !encounterSeen)
            note(QStringLiteral("paint begins"));
        auto* w = static_cast<QWidget*>(o);
        if (frmMain && (w == frmMain || frmMain->isAncestorOf(w)))
            mainSeen = true;
        for (QWidget* p = w; p; p = p->parentWidget())
            if (p->objectName() == QLatin1String("frmYS_CFLR")) {
                encounterSeen = true;
                encounterSize = p->size();
                break;
            }
        return false;
    }
    // After a pass of the event loop: what this pass painted is on the screen now.
    void passEnded()
    {
        if (!mainSeen && !encounterSeen)
            return;
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        passes.push_back({now, ProcessorMs(), mainSeen, encounterSeen, frmMain ? frmMain->size() : QSize(), encounterSize});
        BENCH_COUNT_DUMP(qPrintable(QStringLiteral("pass %1").arg(passes.size())));
        note(QStringLiteral("painted:%1%2, main window %3x%4")
                 .arg(mainSeen ? QStringLiteral(" main window") : QString(),
                      encounterSeen ? QStringLiteral(" encounter window") : QString())
                 .arg(passes.back().mainSize.width())
                 .arg(passes.back().mainSize.height()));
        mainSeen = encounterSeen = false;
    }
    // The first pass that painted the window at the size it has at the end (null: none).
    const auto* firstAtFinalSize(bool encounter, QSize mainFinal, QSize encounterFinal) const
    {
        for (const Pass& p : passes)
            if ((encounter ? p.encounter && p.encounterSize == encounterFinal : p.main) && p.mainSize == mainFinal)
                return &p;
        return static_cast<const Pass*>(nullptr);
    }
    // The first pass that painted the window at all.
    double firstAtAnySize(bool encounter) const
    {
        for (const Pass& p : passes)
            if (encounter ? p.encounter : p.main)
                return p.at;
        return -1;
    }
    struct Pass {
        double at, cpu;
        bool main, encounter;
        QSize mainSize, encounterSize;
    };
    std::vector<Pass> passes;
    std::vector<std::pair<double, QString>> timeline;
    double lastResize = -1;
    QSize encounterSize;

private:
    void note(const QString& what) { timeline.emplace_back(double(m_clock.nsecsElapsed()) / 1e6, what); }
    bool mainSeen = false, encounterSeen = false;
    const QElapsedTimer& m_clock;
};

// The encounter window the start opens, once it exists.
bool encounterOpened()
{
    return frmMain && frmMain->findChild<QWidget*>(QStringLiteral("frmYS_CFLR"));
}

// The machine's load average over 1, 5 and 15 minutes: a figure taken while others build
// says so beside it.
QString MachineLoad()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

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
    Program().SystemCode = QStringLiteral("8");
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
        BENCH_COUNT_DUMP(name);
    };

    // The login window as the program shows it: on the screen, painted, its first
    // connection opened while the user types the badge and the password. What its show
    // costs (the display's connection, the style, the fonts) is paid before the Enter, as
    // at a workstation, and is not counted.
    TfrmLogin window;
    window.show();
    {
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 300 || !frmDB->Database1.isOpen()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (shown.elapsed() > (BENCH_UNDER_VALGRIND() ? 300000 : 10000)) {
                std::fprintf(stderr, "the login window did not open its first connection\n");
                return 3;
            }
        }
    }
    LoginLogic& logic = window.logic();
    const double cpuAtEnter = ProcessorMs();
    BENCH_COUNT_FROM_HERE();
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
    // The window closes on the accepted login.
    window.hide();
    stage("2 OK");
    ApplyUserSkin(frmDB->DBHis);
    if (!CheckPasswordAge(frmDB->DBHis))
        return 3;
    CheckSystemMessages(frmDB->DBHis, Program().SystemCode);
    StartMessageTimer(frmDB->Journal);
    CopySessionToPublicVars();
    stage("3 after the login");
    FirstPaints paints(clock);
    qApp->installEventFilter(&paints);
    CreateMainWindow(*frmDB);
    // The encounter window is built inside the show for a doctor (before the window is
    // mapped), so it counts here.
    stage("4 main window built and shown");
    // The event loop as the program runs it, until the window the doctor works in has
    // painted at the size it keeps: the main window, and the encounter window when the
    // start opens it (it is opened from the events the show left). Under a window manager
    // the main window fills the screen's free area once the manager has maximized it; the
    // screen has settled when the doctor's window has painted and nothing was resized for
    // a while (the wait is not counted).
    const bool managed = !qEnvironmentVariableIsEmpty("MZYS_BENCH_WM");
    auto filled = [managed] {
        if (!managed)
            return true;
        const QScreen* screen = frmMain->screen();
        return screen && frmMain->frameGeometry().size() == screen->availableGeometry().size();
    };
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        paints.passEnded();
        const double now = double(clock.nsecsElapsed()) / 1e6;
        const bool encounterComing = encounterOpened();
        const double painted = paints.firstAtAnySize(encounterComing);
        if (painted >= 0 && filled() && now - std::max(painted, paints.lastResize) > (BENCH_UNDER_VALGRIND() ? 3000 : 300))
            break;
        if (waited.elapsed() > (BENCH_UNDER_VALGRIND() ? 300000 : 10000)) {
            std::fprintf(stderr, "no first paint at the final size within 10 s\n");
            return 4;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
        paints.passEnded();
    }
    qApp->removeEventFilter(&paints);
    // Where the keys go once the screen has settled: the window in front and its field.
    {
        const QWidget* focus = QApplication::focusWidget();
        const QWidget* active = QApplication::activeWindow();
        QString inWindow;
        for (const QWidget* p = focus; p; p = p->parentWidget())
            if (p->objectName() == QLatin1String("frmYS_CFLR"))
                inWindow = QStringLiteral(" in the encounter window");
        std::printf("FOCUS %s%s, active window %s\n",
                    focus ? qPrintable(QStringLiteral("%1 (%2)").arg(focus->objectName(),
                                                                     QString::fromLatin1(focus->metaObject()->className())))
                          : "none",
                    qPrintable(inWindow),
                    active ? qPrintable(active->windowTitle()) : "none");
    }
    const bool encounter = encounterOpened();
    const QSize mainFinal = frmMain->size();
    const QWidget* encounterWindow = frmMain->findChild<QWidget*>(QStringLiteral("frmYS_CFLR"));
    const QSize encounterFinal = encounterWindow ? encounterWindow->size() : QSize();
    const FirstPaints::Pass* mainPass = paints.firstAtFinalSize(false, mainFinal, encounterFinal);
    const FirstPaints::Pass* usablePass = paints.firstAtFinalSize(encounter, mainFinal, encounterFinal);
    if (!mainPass || !usablePass) {
        std::fprintf(stderr, "no paint at the final size\n");
        return 4;
    }
    const double mainPainted = mainPass->at;
    const double usable = usablePass->at;
    const double cpuUsed = usablePass->cpu - cpuAtEnter;
    stages[QStringLiteral("5 first paint of the main window")] = mainPainted - last;
    if (encounter)
        stages[QStringLiteral("6 first paint of the encounter window")] = usable - mainPainted;
    last = usable;
    const double total = double(clock.nsecsElapsed()) / 1e6;

    // The Enter on the system's monotonic clock: a watcher of the screen outside the
    // program (polling the display) lines its frames up with the figures by it.
    std::printf("ENTERAT %lld\n", static_cast<long long>(clock.msecsSinceReference()));
    std::printf("USABLE %.2f\n", usable);
    std::printf("MAINPAINT %.2f\n", mainPainted);
    std::printf("CPU %.2f\n", cpuUsed);
    std::printf("WINDOW %s\n", encounter ? "encounter" : "main");
    // Under callgrind: the dumps from the first stage to this one hold the path.
    std::printf("USABLEPASS pass %d\n", int(usablePass - paints.passes.data()) + 1);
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
    for (const auto& [at, what] : paints.timeline)
        std::printf("EVENT %.2f|%s\n", at, qPrintable(what));
    for (const QString& b : boxes.shown)
        std::printf("BOX %s\n", qPrintable(b.simplified()));
    std::fflush(stdout);
    // The process ends here: what a log-off would do is not measured. The program folder
    // goes with it.
    folder.remove();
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
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        GuardedApplication app(argc, argv, [] { return frmDB ? &frmDB->DBHis : nullptr; });
        RegisterProgramWindows();
        return oneLogin(user, password);
    }

    QCoreApplication app(argc, argv);
    const int runs = std::max(1, option("--runs", QStringLiteral("15")).toInt());
    const bool brief = args.contains(QStringLiteral("--brief"));
    const QString loadBefore = MachineLoad();
    std::vector<double> totals, usable, mainPaints, cpu;
    QString window;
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
            else if (line.startsWith(QLatin1String("CPU ")))
                cpu.push_back(line.mid(4).toDouble());
            else if (line.startsWith(QLatin1String("MAINPAINT ")))
                mainPaints.push_back(line.mid(10).toDouble());
            else if (line.startsWith(QLatin1String("WINDOW ")))
                window = line.mid(7).trimmed();
            else if (line.startsWith(QLatin1String("STAGE ")))
                stages[line.mid(6).section(u'|', 0, 0)].push_back(line.section(u'|', 1).toDouble());
        }
    }
    const QString wm = qEnvironmentVariable("MZYS_BENCH_WM");
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    std::printf("login, Enter to the first paint of the window the doctor works in (the %s window) at its final "
                "size, %s, %d runs: median %.1f ms, p95 %.1f ms (budget: median 300 ms)\n",
                qPrintable(window),
                qPrintable(!wm.isEmpty() ? QStringLiteral("under a window manager (%1, screen %2)")
                                               .arg(wm, qEnvironmentVariable("MZYS_BENCH_SCREEN"))
                           : platform == QLatin1String("offscreen") ? QStringLiteral("offscreen")
                                                                    : QStringLiteral("no window manager")),
                runs, percentile(usable, 0.5), percentile(usable, 0.95));
    std::printf("  to the first paint of the main window: median %.1f ms, p95 %.1f ms\n", percentile(mainPaints, 0.5),
                percentile(mainPaints, 0.95));
    std::printf("  processor time of the program on that path: median %.1f ms\n", percentile(cpu, 0.5));
    std::printf("  load average (1, 5, 15 min): %s before, %s after\n", qPrintable(loadBefore), qPrintable(MachineLoad()));
    if (brief)
        return percentile(usable, 0.5) <= 300 ? 0 : 2;
    for (const auto& [name, v] : stages)
        std::printf("  %-24s median %7.1f ms\n", qPrintable(name), percentile(v, 0.5));
    std::vector<std::pair<double, QString>> statements;
    std::printf("what the screen saw in the last login, ms after the Enter:\n");
    for (const QString& line : lastOutput)
        if (line.startsWith(QLatin1String("EVENT ")))
            std::printf("  %8s  %s\n", qPrintable(line.mid(6).section(u'|', 0, 0)), qPrintable(line.section(u'|', 1)));
    for (const QString& line : lastOutput) {
        if (line.startsWith(QLatin1String("ENTERAT ")))
            std::printf("the Enter of the last login at %s ms of the monotonic clock\n", qPrintable(line.mid(8)));
        else if (line.startsWith(QLatin1String("FOCUS ")))
            std::printf("focus at the end of the last login: %s\n", qPrintable(line.mid(6)));
        else if (line.startsWith(QLatin1String("TRIPS ")))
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
    std::printf("display: %s\n", qPrintable(platform));
    return percentile(usable, 0.5) <= 300 ? 0 : 2;
}
