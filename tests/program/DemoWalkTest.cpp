// The demo as a new user tries it: the demo hospital of db/demo loaded into this
// executable's database, the demo's doctors logged in with their badge and password, and
// every command of every menu their rights show chosen once and its window closed again.
// No command may answer that its window is not registered, nor fail with an error box.
#include "ProgramWindows.h"
#include "login/ProgramSettings.h"
#include "app/Login.h"
#include "app/MainWindow.h"
#include "login/Credentials.h"
#include "db/DataModule.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "login/WorkstationBinding.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "registration/AppointmentQuery.h"
#include "support/BuildFolders.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"
#include "widgets/WindowMnemonics.h"
#include "prescription/PrescriptionPages.h"
#include "widgets/InputEditBDE.h"
#include <QTest>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// The boxes of a walk: every one is written down; a question is answered No (nothing a
// command asks is carried out), except while windows are being closed, when Yes lets them go.
class WalkBoxes : public IMessageBoxes {
public:
    struct Shown {
        int kind;
        QString text;
    };
    void msgBox(const QString& text, int kind, const QString&) override { shown.push_back({kind, text}); }
    Answer question(const QString& text, const QString&, bool, Answer) override
    {
        shown.push_back({Question, text});
        return closing ? Yes : No;
    }
    void detailBox(const QString&, const QString& shortText, const QString& details, bool) override
    {
        shown.push_back({-1, shortText + QStringLiteral(" | ") + details});
    }
    void timedPrompt(QWidget*, const QString& text, const QString&, int) override
    {
        shown.push_back({TimedPrompt, text});
    }
    std::vector<Shown> shown;
    bool closing = false;
};

// The demo's rows, as ./scripts/demo builds them, on top of the schema the run's template holds.
void loadDemoRows()
{
    QStringList files = QDir(SourceFolder() + QStringLiteral("/db/demo")).entryList({QStringLiteral("*.sql")}, QDir::Files,
                                                                                 QDir::Name);
    QByteArray script = "BEGIN;\nSET client_min_messages = warning;\n";
    for (const QString& f : files) {
        QFile in(SourceFolder() + QStringLiteral("/db/demo/") + f);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << f.toStdString();
        script += in.readAll() + "\n";
    }
    script += "COMMIT;\n";
    QProcess psql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("MZYS_TEST_OWNER_PASSWORD"));
    psql.setProcessEnvironment(env);
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), qEnvironmentVariable("MZYS_TEST_PGHOST"), QStringLiteral("-p"),
                qEnvironmentVariable("MZYS_TEST_PGPORT"), QStringLiteral("-U"), qEnvironmentVariable("MZYS_TEST_OWNER_USER"),
                QStringLiteral("-d"), testdb::name()});
    ASSERT_TRUE(psql.waitForStarted());
    psql.write(script);
    psql.closeWriteChannel();
    ASSERT_TRUE(psql.waitForFinished(300000));
    ASSERT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
}

class DemoWalk : public TestEnvironment {
protected:
    static void SetUpTestSuite()
    {
        static bool loaded = false;
        if (loaded)
            return;
        loaded = true;
        loadDemoRows();
    }

    void SetUp() override
    {
        TestEnvironment::SetUp();
        useOwnDataModule(&dm);
        Program().SystemCode = QStringLiteral("8");
        // The workstation's connection service and Login.INI beside the program, the
        // bootstrap account in FirstLogin.INI, and the schema's account in XT_DBMS00, as
        // ./scripts/demo writes them for the demo's own cluster.
        QFile svc(ProgramFile(QStringLiteral("pg_service.conf")));
        ASSERT_TRUE(svc.open(QIODevice::WriteOnly));
        svc.write(QStringLiteral("[mzys-demo-walk]\nhost=%1\nport=%2\ndbname=%3\n")
                      .arg(qEnvironmentVariable("MZYS_TEST_PGHOST"), qEnvironmentVariable("MZYS_TEST_PGPORT"), testdb::name())
                      .toUtf8());
        svc.close();
        qputenv("PGSERVICEFILE", QFile::encodeName(svc.fileName()));
        IniFile ini;
        ini.writeString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QStringLiteral("mzys-demo-walk"));
        ASSERT_TRUE(ini.save(ProgramFile(QStringLiteral("Login.INI"))));
        ReadLoginIni(QStringList{QStringLiteral("mzys")});
        ASSERT_TRUE(WriteBootstrapAccount(ProgramFile(QString::fromLatin1(FirstLoginIniName)),
                                          qEnvironmentVariable("MZYS_TEST_BOOT_USER"),
                                          qEnvironmentVariable("MZYS_TEST_BOOT_PASSWORD")));
        admin.exec({"UPDATE XT_DBMS00 SET SJKYH0 = ?, SJKKL0 = ?",
                   {qEnvironmentVariable("MZYS_TEST_OWNER_USER"),
                    EncodeCredential("DB", qEnvironmentVariable("MZYS_TEST_OWNER_PASSWORD"))}});
        ClearWindowRegistry();
        RegisterProgramWindows();
    }
    void TearDown() override
    {
        delete frmMain;
        frmMain = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMessageBoxes(&boxes);
        SetModalHandler(m_previousModal);
        TestEnvironment::TearDown();
        dm.CloseAll();
    }

    // Logs the demo user in through the login's own steps, the first department of his list.
    void logIn(const QString& badge)
    {
        LoginLogic login;
        login.Show();
        login.CheckPassword(badge, QStringLiteral("1234"));
        ASSERT_TRUE(login.FPasswordChecked) << login.Status.toStdString();
        ASSERT_FALSE(login.DeptNames.isEmpty());
        ASSERT_TRUE(login.Ok(badge, QStringLiteral("1234"), login.DeptNames.value(std::max(0, login.DeptIndex))))
            << login.Status.toStdString();
    }

    // Every item of a menu and its submenus that the rights pass shows, with its path.
    static void items(QMenu* menu, const QString& path, QList<QPair<QString, QAction*>>& out)
    {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
                continue;
            const QString here = path + QStringLiteral(" > ") + a->text().remove(u'&');
            if (a->menu())
                items(a->menu(), here, out);
            else
                out << qMakePair(here, a);
        }
    }

    // Chooses every shown command once, closing what it opened. Returns the commands chosen;
    // every box and dialog on the way is in shownBoxes / dialogs.
    QStringList walk()
    {
        WalkBoxes walkBoxes;
        SetMessageBoxes(&walkBoxes);
        QStringList dialogs;
        m_previousModal = SetModalHandler([&dialogs, this](QWidget* d) {
            dialogs << ModalDialogName(d);
            noteMnemonics(d);
            return 0;
        });
        TfrmMain* main = CreateMainWindow(*frmDB);
        QCoreApplication::processEvents();
        // What the start itself said (the drug share, a login notice) is no command's.
        walkBoxes.shown.clear();
        closeAll(main, walkBoxes);
        // The commands the main window leaves to the session, or that end or lock it.
        static const QSet<QString> sessionItems{QStringLiteral("MS_Exit"), QStringLiteral("MS_ZX"),
                                                QStringLiteral("LockSystem1"), QStringLiteral("MS_XGKL")};
        QList<QPair<QString, QAction*>> chosen;
        for (QAction* top : main->menuBar()->actions())
            if (top->isVisible() && top->isEnabled() && top->menu())
                items(top->menu(), top->text().remove(u'&'), chosen);
        QStringList walked;
        for (const auto& [path, action] : chosen) {
            if (sessionItems.contains(action->objectName()))
                continue;
            walkBoxes.shown.clear();
            const qsizetype dialogsBefore = dialogs.size();
            action->trigger();
            QCoreApplication::processEvents();
            if (!main->mdiArea()->subWindowList().isEmpty() || dialogs.size() > dialogsBefore)
                ++m_opened;
            for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
                noteMnemonics(sub->widget());
            closeAll(main, walkBoxes);
            walked << path;
            // The help item shows the administrator's module script in the detail box.
            const bool script = action->objectName() == QStringLiteral("MH_XTBZ");
            for (const WalkBoxes::Shown& b : walkBoxes.shown) {
                const std::string text = b.text.left(200).toStdString();
                EXPECT_FALSE(b.text.contains(QStringLiteral("没有注册"))) << path.toStdString() << ": " << text;
                EXPECT_NE(b.kind, int(IMessageBoxes::Error)) << path.toStdString() << ": " << text;
                EXPECT_NE(b.kind, int(IMessageBoxes::Warning)) << path.toStdString() << ": " << text;
                if (!script) {
                    EXPECT_NE(b.kind, -1) << path.toStdString() << ": " << text;
                }
                if (b.kind != int(IMessageBoxes::Error) && b.kind != -1)
                    m_notes << path + QStringLiteral(": ") + b.text;
            }
        }
        SetMessageBoxes(&boxes);
        SetModalHandler(m_previousModal);
        m_previousModal = {};
        m_dialogs = dialogs;
        return walked;
    }
    static void closeAll(TfrmMain* main, WalkBoxes& walkBoxes)
    {
        walkBoxes.closing = true;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        walkBoxes.closing = false;
    }
    // The enabled commands of the main window by name.
    static QSet<QString> enabledCommands()
    {
        QSet<QString> names;
        for (QAction* a : frmMain->findChildren<QAction*>())
            if (a->isEnabled() && !a->objectName().isEmpty())
                names << a->objectName();
        return names;
    }

    // A letter taken twice in one window: Alt+letter would do one of two things.
    void noteMnemonics(QWidget* window)
    {
        if (!window)
            return;
        const QString name = window->objectName() + QStringLiteral(" \"") + window->windowTitle() + u'"';
        const QMap<QChar, QStringList> captions = WindowMnemonicCaptions(window);
        for (auto it = captions.begin(); it != captions.end(); ++it)
            if (it.value().size() > 1)
                m_mnemonicClashes.insert(name + QStringLiteral(": Alt+") + it.key() + QStringLiteral(" ") +
                                         it.value().join(QStringLiteral(", ")));
    }

    QSet<QString> m_mnemonicClashes;
    TestSession admin{QStringLiteral("demo_walk_admin"), true};
    TfrmDB dm;
    QStringList m_notes;
    QStringList m_dialogs;
    int m_opened = 0;  // commands that showed a window or a dialog
    ModalHandler m_previousModal;
};

// What the README promises the demo's doctors, by command: each is in the doctor's menus.
const char* const kPromised[] = {
    "P_YSKCF",        "YS_YYGH00",       "YS_S_XZGH00",    "YS_Q_BSCX",      "YS_Q_KSBSCX",   "YS_Q_BRBSCX",
    "T_Ysgzl",        "T_Ksgzl",         "T_QYgzl",        "YS_S_YSSRTJ",    "T_YSGZLTJ_N",   "T_CFPJS",
    "YS_Q_ZLGZLTJ",   "YS_SFXMTJ",       "Action_YS_GZLJL", "YS_CX_BYSCYBRYPBL", "YS_Q_CFCX", "YS_CX_DTPYCFCX",
    "T_Ywzhcx",       "T_Brjbxx",        "S_Z_Ypyfsz",     "S_Z_Ypyfsmsz",   "S_Z_Pslbsz",    "S_Z_Zdmssz",
    "YS_S_BBZDWH",    "S_Z_Zdclwh",      "S_SZCS",         "YS_S_PrintSet",  "S_YSCYZD",      "S_KSCYZD",
    "S_YScyysz",      "S_KScyysz",       "YS_S_CYZLXMWH",  "YS_S_KSCYZLXM",  "S_XMGZDY",      "S_Z_Zdzdsz",
    "YS_S_CRBZDWH",   "YS_Q_ZDFLCX",     "YS_S_ICDZDFLWH", "YS_S_PSDCYP",    "YS_S_ZLDCYP",   "YS_S_YPXHZYWH",
    "YS_S_ZYJBZDWH",  "YS_S_ZYJBBMWH",   "YS_S_ZYZHZDWH",  "YS_S_ZYZHBMWH",  "YS_S_ZYZFZDWH", "YS_S_ZYZFBMWH",
    "YS_Q_PCCX",      "YS_Q_ZLZDCX",     "YS_Q_YPBMCX",    "YS_QYJBCX",      "YS_KSJBCX",     "YS_YSJBCX",
    "YS_CR_CRBBRXXCX", "YS_CR_QYCRBBRXX", "actMZBLDC",     "actBLDCRZ",      "actWPSLCX",     "YS_S_GRBLDXMBWH",
    "YS_MZFYGZ",      "YS_S_ZYZDWH",     "YS_CX_YSBZMZRZ", "YYSFXMCX",       "YS_Q_YBSFXM",   "YS_Q_KSKZXXMCX",
    "YJ_YJYWCX",      "YS_YGCFCXYBD",    "ActionYS_XNXGCX", "YS_S_CRBWH",    "YS_P_GDSWSTJK", "YS_Q_ydxycx",
    "YS_Q_YPKCCX",    "YS_Q_YDCX",       "ActionYS_ZYBRXX"};

TEST_F(DemoWalk, EachDemoDoctorReachesWhatTheReadmePromisesAndEveryCommandOpens)
{
    for (const char* badge : {"1001", "1002"}) {
        SCOPED_TRACE(badge);
        logIn(QString::fromLatin1(badge));
        const QStringList walked = walk();
        const QSet<QString> enabled = enabledCommands();
        for (const char* promised : kPromised)
            EXPECT_TRUE(enabled.contains(QString::fromLatin1(promised))) << badge << " does not reach " << promised;
        std::cout << "demo walk " << badge << ": " << walked.size() << " commands chosen and closed, " << m_opened
                  << " of them showing a window or dialog (" << m_dialogs.size() << " dialogs), " << m_notes.size()
                  << " other boxes" << std::endl;
        EXPECT_GT(m_opened, 100);
        m_opened = 0;
        for (const QString& n : m_notes)
            std::cout << "  " << n.toStdString() << std::endl;
        // Every window each command opened: no accelerator letter twice in one window.
        QStringList clashes(m_mnemonicClashes.begin(), m_mnemonicClashes.end());
        clashes.sort();
        EXPECT_TRUE(clashes.isEmpty()) << badge << ": " << clashes.join(QStringLiteral("\n")).toStdString();
        m_mnemonicClashes.clear();
        EXPECT_GT(walked.size(), 100);
        m_notes.clear();
        delete frmMain;
        frmMain = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TearDown();
        SetUp();
    }
}

// The demo's TCM syndrome services, requested after a herbal prescription, are priced as
// the desk prices every request: by their charge links. Each request of one comes to the
// service's listed price, not to nothing.
TEST_F(DemoWalk, TheSyndromeServicesArePricedAtTheirListedPrice)
{
    // Written and priced in a transaction of its own that is rolled back.
    TestSession price(QStringLiteral("demo_walk_price"));
    auto items = admin.exec(QStringLiteral("select z.ZLXMID, round(z.SFJE00, 2) from YS_ZYBZLZ b join BM_ZLZD00 z on "
                                           "z.ZLXMID = b.ZLXMID order by b.XSXH00"));
    int n = 0;
    while (items.next()) {
        ++n;
        const QString item = items.text(0);
        SCOPED_TRACE(item.toStdString());
        const QString no = QStringLiteral("99%1").arg(n, 8, 10, QLatin1Char('0'));
        price.exec({QStringLiteral("insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, "
                                   "SL0000, XMZT00) select ?, 300001, 880001, '880001', '0', ZLXMID, ZLXMJC, 1, '0' "
                                   "from BM_ZLZD00 where ZLXMID = ?"),
                    {no, item}});
        price.exec({QStringLiteral("select SP_YJ_YWJJ00_NOCOMMIT(?, 1)"), {no}});
        auto priced = price.exec({QStringLiteral("select ZJE000 from YJ_YW0000 where YJDJH0 = ?"), {no}});
        ASSERT_TRUE(priced.next());
        EXPECT_GT(priced.value(0).toDouble(), 0.0);
        EXPECT_EQ(priced.text(0), items.text(1));
    }
    price.rollback();
    EXPECT_EQ(n, 2);
}

// The demo's appointments are whole rows: the desk's appointment query lists them under its
// default filter (registered today, still booked) with their doctor and category.
TEST_F(DemoWalk, TheDemosAppointmentsAreListedAtTheDeskAsBookedToday)
{
    AppointmentQueryFilter f;
    f.from = f.to = admin.scalar("SELECT to_char(localtimestamp, 'YYYYMMDD')").toString();
    f.state = QStringLiteral("0");
    const std::vector<QueriedAppointment> listed = QueryAppointments(admin, f);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM SF_YYBRB0").toInt(), int(listed.size()));
    for (const QueriedAppointment& a : listed) {
        EXPECT_FALSE(a.value(QStringLiteral("YYYSXM")).isEmpty()) << a.value(QStringLiteral("BRXM00")).toStdString();
        EXPECT_FALSE(a.value(QStringLiteral("GHLBMC")).isEmpty()) << a.value(QStringLiteral("BRXM00")).toStdString();
        EXPECT_FALSE(a.value(QStringLiteral("DJSJ00")).isEmpty()) << a.value(QStringLiteral("BRXM00")).toStdString();
    }
}


// The demo's dictionaries are found by the initials a user types: the lookups search the
// pinyin and wubi initials in lower case, whatever case is typed, so every stored initial
// is lower case. The herbal sheet's 整剂嘱咐 finds 开水冲服 by KSCF in either case and by
// its code, as the doctor types them into its hint list.
TEST_F(DemoWalk, TheDemosDictionariesAreFoundByTheInitialsTyped)
{
    auto columns = admin.exec(QStringLiteral(
        "select c.table_name, c.column_name from information_schema.columns c join information_schema.tables t on "
        "t.table_schema = c.table_schema and t.table_name = c.table_name where c.table_schema = current_schema() and "
        "t.table_type = 'BASE TABLE' and c.column_name in ('pysm00', 'wbsm00') order by 1, 2"));
    QStringList upper;
    int checked = 0;
    while (columns.next()) {
        ++checked;
        const QString table = columns.text(0), column = columns.text(1);
        // Names from the catalogue, not from input.
        auto rows = admin.exec(QStringLiteral("select string_agg(distinct %2, ' ') from %1 where %2 <> lower(%2)")
                                   .arg(table, column));
        if (rows.next() && !rows.text(0).isEmpty())
            upper << table + u'.' + column + QStringLiteral(": ") + rows.text(0).left(120);
    }
    EXPECT_GT(checked, 10);
    EXPECT_TRUE(upper.isEmpty()) << upper.join(u'\n').toStdString();

    TInputEditBDE instruction;
    instruction.setQueryOption(WholeDoseInstructionQuery());
    instruction.InputFieldIndex = svPYM;
    instruction.setSession(&admin);
    instruction.show();
    struct Case {
        const char* typed;
        const char* found;
    } cases[] = {{"KSCF", "开水冲服"}, {"kscf", "开水冲服"}, {"22", "开水冲服"}, {"SJF", "水煎服,日一剂,早晚分服"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        instruction.clear();
        instruction.setFocus();
        QTest::keyClick(&instruction, c.typed[0]);
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = instruction.hintWindow();
        ASSERT_TRUE(hint && hint->isVisible());
        QTest::keyClicks(hint->SearchEdit(), QString::fromLatin1(c.typed + 1));
        QCoreApplication::processEvents();
        ASSERT_EQ(hint->rowCount(), 1);
        EXPECT_EQ(hint->cellText(0, 0).trimmed().toStdString(), c.found);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(instruction.text().trimmed().toStdString(), c.found);
    }
}

}  // namespace
