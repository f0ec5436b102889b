// The login handed over on the command line by an outside record system: in this process
// (the steps, the refusals, the password kept out of every journal and log), and as the
// built program started with such a command line (no dialog up to the main window; a bad
// first field falls back to the login window; a refused department ends the process).
#include "LoginFixture.h"
#include "app/CommandLineLogin.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "core/ApplicationEnd.h"
#include "core_ui/BaseWindows.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "support/BuildFolders.h"
#include "support/ManualTicks.h"
#include "support/TestText.h"
#include "widgets/LookupEditSettings.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <csignal>

namespace {

// A password that cannot turn up in a log by chance.
const char* const kPassword = "Zq7#Lm2w";

// Collects what the code under test logs.
class LogCapture {
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString all() const { return s_lines.join(u'\n'); }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& msg) { s_lines << msg; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

class CommandLineLoginTest : public LoginDb {
protected:
    void SetUp() override
    {
        LoginDb::SetUp();
        admin.exec({"UPDATE BM_YGBM00 SET YHKL00 = ? WHERE YGBH00 = 1001", {GetPasswordHash(1001, kPassword)}});
        ClearWindowRegistry();
        // Any dialog is a failure: the command-line start shows none.
        SetModalHandler([this](QWidget* w) {
            modals << ModalDialogName(w);
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        SetModalHandler({});
        delete frmMain.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetLookupEditsConfigurator({});
        ClearWindowRegistry();
        LoginDb::TearDown();
    }
    // What ParseCommandLine leaves for the login.
    void handOver(const QString& dept, const QString& badge, const QString& password)
    {
        Login().LoginDeptOnly = dept;
        Login().AutoLoginUser = badge;
        Login().AutoLoginPassword = password;
        Login().CommandLineLaunch = true;
        Login().AutoLogin = true;
    }

    QStringList modals;
};

TEST_F(CommandLineLoginTest, TheHandedOverEmployeeReachesTheMainWindowWithoutADialog)
{
    LogCapture log;
    handOver("101", "1001", QString::fromLatin1(kPassword));
    ASSERT_TRUE(CommandLineLogin());
    EXPECT_TRUE(Login().IsLoggedIn);
    ASSERT_TRUE(frmMain);
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_TRUE(modals.isEmpty()) << s(modals.join(','));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(Login().CurEmpNo, 1001);
    EXPECT_EQ(s(Login().CurEmpName), "张明");
    EXPECT_EQ(s(Login().CurCardNo), "1001");
    EXPECT_EQ(Login().CurDeptNo, 101);
    EXPECT_EQ(s(Login().CurDeptName), "内科");
    EXPECT_EQ(s(Login().LoginUserCode), "1001");
    EXPECT_EQ(s(Login().HospitalShortName), "省人民医院");
    EXPECT_TRUE(SysParameter != nullptr);
    EXPECT_NE(frmMain->WindowTabBar(), nullptr);
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM XT_XTRZ00 WHERE YGBH00 = 1001 AND DLKS00 = 101").toInt(), 1);

    // The password handed over stands in no journal row and no log line.
    for (const char* sql : {"SELECT string_agg(BZ0000 || ' ' || PROGRAM, ';') FROM XT_XTLJ00",
                            "SELECT string_agg(COALESCE(BZ0000,'') || ' ' || COALESCE(JCID00,''), ';') FROM XT_XTRZ00"}) {
        const QString rows = admin.scalar(sql).toString();
        EXPECT_FALSE(rows.contains(QString::fromLatin1(kPassword))) << sql;
    }
    EXPECT_FALSE(log.all().contains(QString::fromLatin1(kPassword)));
}

// An outside program may hand the department over with leading zeros.
TEST_F(CommandLineLoginTest, ADepartmentWithLeadingZerosIsThatDepartment)
{
    handOver("0101", "1001", QString::fromLatin1(kPassword));
    ASSERT_TRUE(CommandLineLogin());
    EXPECT_EQ(Login().CurDeptNo, 101);
    EXPECT_EQ(s(Login().CurDeptName), "内科");
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(CommandLineLoginTest, EveryRefusalShowsOneBoxAndEndsTheApplication)
{
    const struct {
        const char* dept;
        const char* badge;
        const char* password;
        int kind;
        const char* text;
    } cases[] = {
        // The all-rights user code is refused as the login window refuses it.
        {"101", "qvsys", "x", IMessageBoxes::Error, "该系统不能以\"超级用户\"的身份登录！"},
        {"101", "QVSYS", "x", IMessageBoxes::Error, "该系统不能以\"超级用户\"的身份登录！"},
        // Department and badge are checked before they reach a statement.
        {"101 or 1=1", "1001", kPassword, IMessageBoxes::Error, "传入参数有误！"},
        {"101", "1001' or '1'='1", kPassword, IMessageBoxes::Error, "传入参数有误！"},
        // A department the employee may not log in to.
        {"102", "1001", kPassword, IMessageBoxes::Error, "传入参数有误！"},
        {"101", "1001", "wrong", IMessageBoxes::Information, "密码错误！"},
        // An unknown badge: the connect step knows no such user.
        {"101", "9999", "x", IMessageBoxes::Information, "用户名或密码错误！"},
        // No rights to the program (1004 holds no group).
        {"101", "1004", "1234", IMessageBoxes::Error, "该员工无权操作该系统！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dept) + " / " + c.badge);
        ResetEndApplication();
        Login().IsLoggedIn = false;
        handOver(QString::fromUtf8(c.dept), QString::fromUtf8(c.badge), QString::fromUtf8(c.password));
        EXPECT_FALSE(CommandLineLogin());
        boxes.expectOne(c.kind, QString::fromUtf8(c.text));
        EXPECT_TRUE(EndApplicationRequested());
        EXPECT_EQ(EndApplicationExitStatus(), RefusedExitStatus) << "a refusal is a failure for the outside program";
        EXPECT_FALSE(Login().IsLoggedIn);
        EXPECT_FALSE(frmMain);
        dm.CloseAll();
    }
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM XT_XTRZ00").toInt(), 0) << "no login row for a refusal";
}

TEST_F(CommandLineLoginTest, TheQueryReplicaIsRefused)
{
    writeLoginIni({{"MAIN/CXKSERVERNAME", "mzys-login-test"}});
    handOver("101", "1001", QString::fromLatin1(kPassword));
    EXPECT_FALSE(CommandLineLogin());
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("请注意：您当前登录的是查询库!"));
    EXPECT_TRUE(EndApplicationRequested());
}

using CommandLinePassword = TestEnvironment;

TEST_F(CommandLinePassword, ThePasswordLeavesTheProcessArguments)
{
    QByteArray program = "mzys";
    QByteArray fields = "bmbh00=101<>xkh000=1001<>yhkl00=secret<>zyh000=1";
    char* argv[] = {program.data(), fields.data(), nullptr};
    EXPECT_TRUE(HideCommandLinePassword(2, argv));
    EXPECT_EQ(std::string(argv[1]), "bmbh00=101<>xkh000=1001<>yhkl00=******<>zyh000=1");
    QByteArray noPassword = "bmbh00=101<>xkh000=1001";
    char* argv2[] = {program.data(), noPassword.data(), nullptr};
    EXPECT_FALSE(HideCommandLinePassword(2, argv2));
    EXPECT_EQ(std::string(argv2[1]), "bmbh00=101<>xkh000=1001");
}

// ---- the built program -------------------------------------------------------------------

class CommandLineProgramTest : public LoginDb {
protected:
    void SetUp() override
    {
        LoginDb::SetUp();
        admin.exec({"UPDATE BM_YGBM00 SET YHKL00 = ? WHERE YGBH00 = 1001", {GetPasswordHash(1001, kPassword)}});
        program = dir.filePath(QStringLiteral("mzys"));
        ASSERT_TRUE(QFile::copy(BuiltProgram(), program));
        writeLoginIni({{"OTHER/JHERMJK", "1"}});
    }
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        LoginDb::TearDown();
    }
    void start(const QString& commandLine)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        env.insert(QStringLiteral("MZYS_BOXES_TO_STDERR"), QStringLiteral("1"));
        env.insert(QStringLiteral("MZYS_INSTANCE_NAME"),
                   QStringLiteral("mzys-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QDir::tempPath());
        process.start(program, {commandLine});
        ASSERT_TRUE(process.waitForStarted());
    }
    // Reads the program's standard error until the text turns up or the program ends.
    bool waitFor(const QString& text)
    {
        for (int i = 0; i < 400; ++i) {
            if (err.contains(text))
                return true;
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(50);
            err += QString::fromUtf8(process.readAllStandardError());
        }
        err += QString::fromUtf8(process.readAllStandardError());
        return err.contains(text);
    }
    bool ends()
    {
        const bool ended = process.waitForFinished(20000);
        err += QString::fromUtf8(process.readAllStandardError());
        return ended;
    }
    QStringList boxLines() const
    {
        QStringList found;
        for (const QString& line : err.split(u'\n'))
            if (line.contains(u'|'))
                found << line;
        return found;
    }

    QString program;
    QProcess process;
    QString err;
};

TEST_F(CommandLineProgramTest, TheMainWindowComesUpWithoutADialogAndThePasswordIsHidden)
{
    start(QStringLiteral("bmbh00=101<>xkh000=1001<>yhkl00=") + QString::fromLatin1(kPassword) + QStringLiteral("<>zyh000=7"));
    ASSERT_TRUE(waitFor(QString::fromUtf8(MainWindowNotice))) << s(err);
    EXPECT_FALSE(err.contains(QString::fromUtf8(LoginStepNotice))) << "no login window";
    EXPECT_TRUE(boxLines().isEmpty()) << s(err);
    // Any local user reads a process's command line: the password is gone from it.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(process.processId()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray shown = cmdline.readAll();
    EXPECT_FALSE(shown.contains(kPassword)) << shown.toStdString();
    EXPECT_TRUE(shown.contains("xkh000=1001"));
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM XT_XTRZ00 WHERE YGBH00 = 1001").toInt(), 1);
}

TEST_F(CommandLineProgramTest, ABadFirstFieldSaysSoAndFallsBackToTheLoginWindow)
{
    start(QStringLiteral("xkh000=1001<>bmbh00=101"));
    ASSERT_TRUE(waitFor(QString::fromUtf8(LoginStepNotice))) << s(err);
    EXPECT_EQ(boxLines(), QStringList{QStringLiteral("门诊医生工作站分系统|bmbh00 参数没有传送,接口启用失败")}) << s(err);
}

// The department's hospital is not the workstation's: the main window closes at its show
// and the program ends, instead of waiting on a hidden window.
TEST_F(CommandLineProgramTest, ARefusedDepartmentEndsTheProgram)
{
    writeLoginIni({{"OTHER/JHERMJK", "1"}, {"OTHER/YYID00", "100002"}});
    admin.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('YS_YYIDPDDLKS', 'Y', '999')");
    start(QStringLiteral("bmbh00=101<>xkh000=1001<>yhkl00=") + QString::fromLatin1(kPassword));
    ASSERT_TRUE(ends()) << "the program must end; stderr: " << s(err);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), RefusedExitStatus) << "the outside program learns of the refusal";
    EXPECT_EQ(boxLines(), QStringList{QStringLiteral("门诊医生工作站分系统|对不起,您不能登陆该科室!")}) << s(err);
    EXPECT_TRUE(admin.scalar("SELECT TCRQ00 IS NOT NULL FROM XT_XTRZ00 WHERE YGBH00 = 1001").toBool()) << "the session ended";
}

}  // namespace
