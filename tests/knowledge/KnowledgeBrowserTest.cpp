// The knowledge-base browser against this executable's database and an FTP server of its
// own on the loopback interface (Debian's pyftpdlib, on a free port). Documents are shown
// through a view that records what it is asked to show: no browser process is started.
#include "knowledge/KnowledgeBase.h"
#include "knowledge/KnowledgeView.h"
#include "knowledge/TfrmZSKBrowser.h"
#include "db/DataModule.h"
#include "core/ProgramFolder.h"
#include "support/DataModuleSuite.h"
#include "support/QtPrinters.h"
#include "support/ScriptedMessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// SetUp writes these two into XT_FTPSRV and FtpServer passes them to its script, so the login the
// browser reads is the one the server accepts.
const QString kFtpUser = QStringLiteral("zsk");
// The log check of the connection test searches for a word that both this password and the wrong
// one contain. A new value must keep that word, or the check can no longer notice a leak.
const QString kFtpPassword = QStringLiteral("Ftp-Secret-77");

// The loopback FTP server: serves root as the user kFtpUser, read-only.
class FtpServer {
public:
    // Returns false when the interpreter does not start within 10 seconds or prints nothing within
    // another 15. On success the port is known and the server already listens, because the script
    // prints only after it has bound its socket.
    bool start(const QString& root)
    {
        // With "-c" the script's own arguments start at sys.argv[1]: root, user, password. Binding
        // to port 0 lets the system choose a free port, which is printed as the first line; the
        // flush matters because output to a pipe is buffered. The zero auth_failed_timeout makes
        // the server answer a wrong password without its usual delay.
        const QString script = QStringLiteral(
            "import sys, logging\n"
            "logging.disable(logging.CRITICAL)\n"
            "from pyftpdlib.authorizers import DummyAuthorizer\n"
            "from pyftpdlib.handlers import FTPHandler\n"
            "from pyftpdlib.servers import FTPServer\n"
            "a = DummyAuthorizer()\n"
            "a.add_user(sys.argv[2], sys.argv[3], sys.argv[1], perm='elr')\n"
            "FTPHandler.authorizer = a\n"
            "FTPHandler.auth_failed_timeout = 0\n"
            "s = FTPServer(('127.0.0.1', 0), FTPHandler)\n"
            "print(s.socket.getsockname()[1], flush=True)\n"
            "s.serve_forever(timeout=0.5)\n");
        // Debian's interpreter, where python3-pyftpdlib is installed.
        m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, root, kFtpUser, kFtpPassword});
        if (!m_process.waitForStarted(10000))
            return false;
        if (!m_process.waitForReadyRead(15000))
            return false;
        // Text that is no number becomes 0, so an unexpected first line counts as a failed start.
        port = m_process.readLine().trimmed().toInt();
        return port > 0;
    }
    // The script serves until it is stopped, so it is killed. The wait lets the process end before
    // QProcess is destroyed and before the suite deletes the served folder.
    ~FtpServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port = 0;

private:
    QProcess m_process;
};

// Records what the browser is asked to show.
class RecordingView : public IKnowledgeView {
public:
    // The label belongs to its Qt parent and the log to the fixture; the view only points to both,
    // so the log must outlive every view.
    explicit RecordingView(QWidget* parent, QStringList* log) : m_widget(new QLabel(parent)), m_log(log) {}
    QWidget* widget() override { return m_widget; }
    // Local files are logged as plain paths and other addresses as URL text, so one list can hold
    // "about:blank" next to a cache path.
    void navigate(const QUrl& url) override
    {
        // Set by any navigation, the blank page included.
        m_shown = true;
        *m_log << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
    bool hasDocument() const override { return m_shown; }

private:
    QLabel* m_widget;
    QStringList* m_log;
    bool m_shown = false;
};

// The server and its folder are shared by the whole suite, while the rows, the program folder and
// the view factory are set up anew for each test. Tests may therefore change rows and settings
// freely, but should leave the served files alone.
class KnowledgeBrowserTest : public DataModuleSuite {
protected:
    static void SetUpTestSuite()
    {
        DataModuleSuite::SetUpTestSuite();
        s_ftpRoot = new QTemporaryDir;
        s_server = new FtpServer;
        ASSERT_TRUE(s_server->start(s_ftpRoot->path())) << "the loopback FTP server did not start";
        // The folders mirror an entry's CRDATE: 20240305 is looked for under ZSK/2024/03/05. The
        // files can be added after the server has started, as it reads the folder on request.
        put(QStringLiteral("ZSK/2024/03/05/aspirin.mht"), "MIME-Version: 1.0\r\nSubject: 阿司匹林说明书\r\n");
        put(QStringLiteral("ZSK/2024/03/06/xray.mht"), "MIME-Version: 1.0\r\nSubject: 胸片\r\n");
        put(QStringLiteral("ZSK/2024/03/06/x ray 2.mht"), "second");
    }
    static void TearDownTestSuite()
    {
        // The server goes before the folder it serves from.
        delete s_server;
        s_server = nullptr;
        delete s_ftpRoot;
        s_ftpRoot = nullptr;
        DataModuleSuite::TearDownTestSuite();
    }
    static void put(const QString& rel, const QByteArray& content)
    {
        const QString path = s_ftpRoot->filePath(rel);
        // Opening a file for writing does not create missing folders, so they are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    void SetUp() override
    {
        DataModuleSuite::SetUp();
        ASSERT_TRUE(program.isValid());
        SetProgramFolder(program.path());
        // The trailing slash lets tests append a file name directly. The folder itself is not
        // created here.
        cache = program.filePath(QStringLiteral("ZSK")) + u'/';
        // The factory captures this fixture, so TearDown has to put the previous one back before
        // the fixture is gone.
        previous = SetKnowledgeViewFactory([this](QWidget* parent) {
            return std::make_unique<RecordingView>(parent, &shown);
        });
        // Rows left by an interrupted run would mix with the ones inserted below.
        clear();
        sql("INSERT INTO BM_YD0000 (YPNM00, YPMC00, YPGG00) VALUES (880001, '阿司匹林肠溶片', '100mg*30片'),"
            " (880002, '维生素C片', '0.1g*100片'), (880003, '布洛芬缓释胶囊', '0.3g*20粒')");
        sql("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, XXMS00) VALUES (880101, '胸部正位片', 'DR摄影'),"
            " (880102, '血常规', '五分类')");
        // LB0000 matches the kind given to ShowKnowledgeBase: '2' for drugs, '1' for treatment
        // items. Entry 1 is complete, 2 has no document name, 3 and 4 share one item with 4
        // undated, 5 names a file the server lacks, and 6 names a path outside the cache.
        sql("INSERT INTO BM_ZSK000 (ZSKID0, YYNM00, LB0000, CRDATE, CRTIME, WBNAME, ZSKZY0, CZYXM0) VALUES"
            " (1, 880001, '2', '20240305', '10:11:12', 'aspirin.mht', '解热镇痛', '王药师'),"
            " (2, 880002, '2', '20240306', '08:00:00', '', '未转换', '王药师'),"
            " (3, 880101, '1', '20240306', '09:00:00', 'xray.mht', '胸片说明', '李技师'),"
            " (4, 880101, '1', '', '', '', '', '李技师'),"
            " (5, 880102, '1', '20240306', '09:00:00', 'cbc.mht', '', '赵医师'),"
            " (6, 880003, '2', '20240305', '10:00:00', '../escape.mht', '', '王药师')");
        ftpSettings(QStringLiteral("127.0.0.1"), kFtpUser, kFtpPassword, s_server->port);
    }
    void TearDown() override
    {
        // The browser windows have no parent that would close them, and their views write into
        // this fixture's list, so they must go first.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmZSKBrowser*>(w))
                w->close();
        // Carries out deletions that were posted with deleteLater, which closing alone leaves
        // waiting in the event queue.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clear();
        SetKnowledgeViewFactory(previous);
        SetProgramFolder({});
        DataModuleSuite::TearDown();
    }
    void sql(const char* statement) { module.Journal.exec(QString::fromUtf8(statement)); }
    void clear()
    {
        // This range reaches 880199 because YYNM00 holds both drug numbers (8800xx) and treatment
        // item numbers (8801xx).
        sql("DELETE FROM BM_ZSK000 WHERE YYNM00 BETWEEN 880001 AND 880199");
        sql("DELETE FROM BM_YD0000 WHERE YPNM00 BETWEEN 880001 AND 880099");
        sql("DELETE FROM BM_ZLZD00 WHERE ZLXMID BETWEEN 880101 AND 880199");
        sql("DELETE FROM XT_FTPSRV");
    }
    // Replaces whatever settings are there, so the table holds exactly one row afterwards and a
    // test can override the ones from SetUp.
    void ftpSettings(const QString& host, const QString& user, const QString& password, int port)
    {
        sql("DELETE FROM XT_FTPSRV");
        module.Journal.exec({QStringLiteral("INSERT INTO XT_FTPSRV (HOST00, USER00, PSW000, PORT00) VALUES (?,?,?,?)"),
                            {host, user, password, port}});
    }
    // Lists files only, sorted by name; a cache folder that does not exist gives an empty list.
    QStringList cached() const
    {
        return QDir(cache).entryList(QDir::Files, QDir::Name);
    }

    static inline QTemporaryDir* s_ftpRoot = nullptr;
    static inline FtpServer* s_server = nullptr;
    // Each test gets a new fixture object and with it a new folder, so no cached document carries
    // over.
    QTemporaryDir program;
    QString cache;
    QStringList shown;
    KnowledgeViewFactory previous;
    ScriptedMessageBoxes boxes;
};

TEST_F(KnowledgeBrowserTest, ItemsWithoutDocumentsOpenNoWindow)
{
    // Item 880099 has no entry at all, 880002 has one with an empty WBNAME, and 880001 has only an
    // entry of kind 2 but is asked for as kind 1.
    const struct {
        int kind;
        qint64 item;
        const char* text;
    } cases[] = {
        {2, 880099, "所选择的内容尚未定义知识库，无从显示!"},
        {2, 880002, "所选择的内容的知识库尚未转换成WEB文档,得先转换后才能浏览，无从显示!"},
        {1, 880001, "所选择的内容尚未定义知识库，无从显示!"},  // a drug's entries are no treatment item's
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShowKnowledgeBase(his, c.kind, c.item, -1), nullptr);
        const auto b = boxes.expectOne(IMessageBoxes::Information, QString::fromUtf8(c.text));
        EXPECT_EQ(b.caption, QStringLiteral("提示"));
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(KnowledgeBrowserTest, AnEntryIsFetchedIntoTheCacheAndShownAndClosingEmptiesTheCache)
{
    TfrmZSKBrowser* w = ShowKnowledgeBase(his, 2, 880001, -1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), nullptr) << "a top-level window of its own";
    EXPECT_EQ(w->windowTitle(), QStringLiteral("知识库浏览--阿司匹林肠溶片--100mg*30片"));
    EXPECT_FALSE(w->RzgbYZMX->isVisible()) << "one entry: no list";
    EXPECT_EQ(w->RzEdtCZYXM0->text(), QStringLiteral("王药师"));
    EXPECT_EQ(w->RzEdtCRDate->text(), QStringLiteral("20240305 10:11:12"));
    EXPECT_EQ(w->RzMmZSKZY0->toPlainText(), QStringLiteral("解热镇痛"));

    QFile f(cache + QStringLiteral("aspirin.mht"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "fetched into the cache";
    // Comparing the line ends and the Chinese subject shows that the transfer leaves the bytes as
    // they are.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("MIME-Version: 1.0\r\nSubject: 阿司匹林说明书\r\n"));
    f.close();
    // The view is blanked first and gets the document once it is in the cache.
    EXPECT_EQ(shown, (QStringList{"about:blank", cache + "aspirin.mht"}));

    // Other files of the cache: a document whose name begins with "~" and other kinds stay.
    for (const char* keep : {"~draft.mht", "notes.txt"}) {
        QFile k(cache + QString::fromLatin1(keep));
        ASSERT_TRUE(k.open(QIODevice::WriteOnly));
    }
    // The upper-case ending checks that the clean-up ignores case: this file has to go like
    // aspirin.mht.
    QFile upper(cache + QStringLiteral("OLD.MHT"));
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.close();
    w->close();
    EXPECT_EQ(cached(), (QStringList{"notes.txt", "~draft.mht"}));
}

TEST_F(KnowledgeBrowserTest, ADocumentInTheCacheIsShownWithoutTheServer)
{
    // SetUp only composes the path, so the folder must exist before the file can be placed in it.
    QDir().mkpath(cache);
    QFile f(cache + QStringLiteral("aspirin.mht"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("cached");
    f.close();
    // Any attempt to connect would fail and raise a box, so the empty box queue below proves that
    // the cached file was enough.
    ftpSettings(QStringLiteral("127.0.0.1"), kFtpUser, kFtpPassword, 1);  // nothing listens there
    TfrmZSKBrowser* w = ShowKnowledgeBase(his, 2, 880001, -1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(shown.last(), cache + QStringLiteral("aspirin.mht"));
}

TEST_F(KnowledgeBrowserTest, TwoEntriesOfATreatmentItemAreListed)
{
    TfrmZSKBrowser* w = ShowKnowledgeBase(his, 1, 880101, -1);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->RzgbYZMX->isVisible());
    const QAbstractItemModel* m = w->RzDBGrid1->model();
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("诊疗项目名称"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("诊疗项目说明"));
    EXPECT_EQ(w->RzDBGrid1->columnWidth(0), 373);
    EXPECT_EQ(w->RzDBGrid1->columnWidth(1), 262);
    // Entry 3 is the first row and is loaded on opening, without a selection by the user.
    EXPECT_EQ(shown.last(), cache + QStringLiteral("xray.mht"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("知识库浏览--胸部正位片--DR摄影"));

    // The second entry has no date: nothing to fetch, a blank view.
    w->RzDBGrid1->setFocus();
    // Moving from row 0 to row 1 by key must reload both the details and the view, not just move
    // the highlight.
    QTest::keyClick(w->RzDBGrid1, Qt::Key_Down);
    EXPECT_EQ(w->currentEntry(), 1);
    EXPECT_EQ(shown.last(), QStringLiteral("about:blank"));
    EXPECT_TRUE(w->RzMmZSKZY0->toPlainText().contains(QStringLiteral("尚未定义知识库！")));
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(KnowledgeBrowserTest, FtpFailuresAreReportedAndTheWindowStays)
{
    // No such folder on the server (an entry dated a day without documents).
    sql("UPDATE BM_ZSK000 SET CRDATE='20230101' WHERE ZSKID0=1");
    // The date 20230101 leads to ZSK/2023/01/01, which the suite never creates.
    TfrmZSKBrowser* w = ShowKnowledgeBase(his, 2, 880001, -1);
    ASSERT_NE(w, nullptr) << "the window stays with the entry's details";
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("要下载的文件FTP目录不存在！"));
    EXPECT_EQ(w->RzEdtCZYXM0->text(), QStringLiteral("王药师"));
    EXPECT_TRUE(cached().isEmpty());
    w->close();

    // The folder is there, the file is not.
    TfrmZSKBrowser* cbc = ShowKnowledgeBase(his, 1, 880102, -1);
    ASSERT_NE(cbc, nullptr);
    const auto b = boxes.take();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].kind, int(IMessageBoxes::Warning));
    // Only the beginning is compared, as the rest of the text depends on the cause of the failure.
    EXPECT_TRUE(b[0].text.startsWith(QStringLiteral("从ftp服务器下载文件失败!  "))) << b[0].text.toStdString();
    EXPECT_TRUE(cached().isEmpty()) << "no half document is left";
    cbc->close();
}

TEST_F(KnowledgeBrowserTest, ConnectionFailuresNeverShowTheFtpPassword)
{
    // Port 0 stands for the running server, whose port is known only at run time: the login is
    // refused there. Port 1 has no listener, and the empty host counts as missing settings, which
    // gives an information box instead of a warning.
    struct {
        QString host;
        QString password;
        int port;
        const char* text;
        int kind;
    } cases[] = {
        {QStringLiteral("127.0.0.1"), QStringLiteral("Wrong-Secret-99"), 0, "连接FTP服务器失败!", IMessageBoxes::Warning},
        {QStringLiteral("127.0.0.1"), QStringLiteral("Wrong-Secret-99"), 1, "连接FTP服务器失败!", IMessageBoxes::Warning},
        {QString(), QStringLiteral("Wrong-Secret-99"), 21, "FTP服务器配置缺失，请联系管理员！", IMessageBoxes::Information},
    };
    QStringList logged;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the local
    // list and reaches it through this static pointer.
    static QStringList* sink = nullptr;
    sink = &logged;
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        *sink << m;
    });
    for (auto& c : cases) {
        ftpSettings(c.host, kFtpUser, c.password, c.port ? c.port : s_server->port);
        TfrmZSKBrowser* w = ShowKnowledgeBase(his, 2, 880001, -1);
        ASSERT_NE(w, nullptr);
        const auto b = boxes.expectOne(c.kind, QString::fromUtf8(c.text));
        EXPECT_FALSE(b.text.contains(c.password));
        w->close();
    }
    // The handler must be restored before the list it writes to goes out of scope.
    qInstallMessageHandler(before);
    EXPECT_FALSE(logged.join(u'\n').contains(QStringLiteral("Secret")));
    EXPECT_TRUE(cached().isEmpty());
}

TEST_F(KnowledgeBrowserTest, NamesLeavingTheCacheAreRefused)
{
    TfrmZSKBrowser* w = ShowKnowledgeBase(his, 2, 880003, -1);
    ASSERT_NE(w, nullptr);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("从ftp服务器下载文件失败!  文件名不合法：../escape.mht"));
    // Seen from the cache folder ZSK, "../escape.mht" would land directly in the program folder,
    // which is the path checked here.
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("escape.mht"))));
    EXPECT_TRUE(shown.isEmpty());

    // Blanks are allowed. Separators of either kind, a colon, ".." and an empty name are refused,
    // even where Linux would accept the character in a file name.
    const std::pair<const char*, bool> names[] = {
        {"aspirin.mht", true}, {"x ray 2.mht", true}, {"../a.mht", false}, {"/etc/a.mht", false},
        {"a\\b.mht", false},   {"..", false},         {"", false},          {"c:a.mht", false},
    };
    for (const auto& [name, ok] : names)
        EXPECT_EQ(IsPlainDocumentName(QString::fromUtf8(name)), ok) << name;
    // Eight digits give the year, month and day folders below ZSK, and an empty date gives ZSK
    // alone. Anything else gives an empty list: "2024/../" has the right length but is not all
    // digits, and "2024030" is one digit short.
    const std::pair<const char*, const char*> dates[] = {
        {"20240305", "ZSK/2024/03/05"}, {"", "ZSK"}, {"2024/../", ""}, {"2024030", ""}};
    for (const auto& [date, folders] : dates)
        EXPECT_EQ(KnowledgeServerFolders(QString::fromUtf8(date)).join(u'/'), QString::fromUtf8(folders)) << date;
}

TEST_F(KnowledgeBrowserTest, NamesWithBlanksAndChineseTravelEscaped)
{
    QTemporaryDir target;
    // Calls the fetch directly, without a window or database entry, so that the target can lie
    // outside the cache and the error text is at hand if it fails.
    const FtpFetch got = FetchFtpFile(QStringLiteral("127.0.0.1"), s_server->port, kFtpUser, kFtpPassword,
                                      KnowledgeServerFolders(QStringLiteral("20240306")), QStringLiteral("x ray 2.mht"),
                                      target.filePath(QStringLiteral("out.mht")), 10000);
    EXPECT_EQ(got.result, FtpFetchResult::Ok) << got.error.toStdString();
    QFile f(target.filePath(QStringLiteral("out.mht")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second"));
}

}  // namespace
