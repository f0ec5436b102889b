// The database switch and the skin chooser, with their windows answered like a user
// would, against this executable's database and a temporary program folder.
#include "core_ui/CoreUiWindows.h"
#include "login/ProgramSettings.h"
#include "core_ui/DatabaseSwitch.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/ProgramRestart.h"
#include "core_ui/TfrmSetSkin.h"
#include "core_ui/UserSkin.h"
#include "core_ui/WindowRegistry.h"
#include "core/ApplicationEnd.h"
#include "login/LoginIni.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"
#include "support/DataModuleSuite.h"
#include "support/TestDatabase.h"
#include "support/QtPrinters.h"
#include "support/ScriptedMessageBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include "support/TestMainFrame.h"
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// The program starts on the production server. The comment line, the other sections and the two
// keys that also end in SERVERNAME are there to show that a switch leaves them as they are.
const QByteArray kLoginIni =
    "; 本机设置\r\n[MAIN]\r\nSERVERNAME=his-prod\r\nZSKSERVERNAME=his-prod\r\nCXKSERVERNAME=his-replica\r\n"
    "USERNAME=qv_Hospital\r\n[打印参数]\r\n处方打印机=HP LaserJet\r\n[ICK]\r\nCOM=1\r\n";

// Gives the switch a program folder with a Login.INI, a login row to close and a shell script as
// the program to restart, so that a test can follow a switch to its end without starting the real
// program.
class DatabaseSwitchTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The folder must be set before ReadLoginIni, which takes the file from it.
        SetProgramFolder(dir.path());
        write(QStringLiteral("Login.INI"), kLoginIni);
        ReadLoginIni(QStringList{QStringLiteral("mzys")});
        // The end request and the planned restart are global to the process, so whatever an
        // earlier test left is cleared before and after each test.
        ResetEndApplication();
        CancelProgramRestart();
        restartLog = dir.filePath(QStringLiteral("started.txt"));
        program = dir.filePath(QStringLiteral("mzys"));
        // The script writes to a .tmp file and then renames it, so a test waiting for started.txt
        // never finds it half written.
        write(QStringLiteral("mzys"), "#!/bin/sh\npwd > \"" + QFile::encodeName(restartLog) + ".tmp\" && mv \"" +
                                          QFile::encodeName(restartLog) + ".tmp\" \"" + QFile::encodeName(restartLog) +
                                          "\"\n");
        // Without the execute permission the script could not be started.
        QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetRestartProgramFile(program);
        // The session being ended: its login row gets the log-off time.
        module.Journal.exec(QStringLiteral("DELETE FROM XT_XTRZ00 WHERE LSH000=990001"));
        module.Journal.exec(QStringLiteral("INSERT INTO XT_XTRZ00 (LSH000, YGBH00, XTDM00) VALUES (990001, 9901, '8')"));
        Login().LoginLogNo = 990001;
        Login().CurEmpNo = 9901;
    }
    void TearDown() override
    {
        // The handlers capture local variables of the tests by reference, so none may stay
        // installed after its test.
        SetModalHandler({});
        module.Journal.exec(QStringLiteral("DELETE FROM XT_XTRZ00 WHERE LSH000=990001"));
        SetRestartProgramFile({});
        CancelProgramRestart();
        ResetEndApplication();
        SetProgramFolder({});
        ResetSessionGlobals();
        // The base class goes last, because the statements above still need its journal
        // connection.
        DataModuleSuite::TearDown();
    }
    void write(const QString& name, const QByteArray& content)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QByteArray loginIni() const
    {
        QFile f(dir.filePath(QStringLiteral("Login.INI")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opens the window as the menu command does and clicks one of its buttons.
    void clickInWindow(const char* button)
    {
        SetModalHandler([button](QWidget* w) {
            auto* d = qobject_cast<TFrmZSKYCXKQH*>(w);
            EXPECT_NE(d, nullptr);
            // A window of another class ends as cancelled, so the failure is reported without
            // using a null pointer.
            if (!d)
                return int(QDialog::Rejected);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("正式库与查询库切换"));
            // "BitBtn1" switches to the production database; any other name clicks BitBtn2, which
            // switches to the query database.
            QPushButton* b = QString::fromLatin1(button) == QLatin1String("BitBtn1") ? d->BitBtn1 : d->BitBtn2;
            QTest::mouseClick(b, Qt::LeftButton);
            // The result counts only once the click has closed the window; one still open is
            // reported as cancelled.
            return d->isVisible() ? int(QDialog::Rejected) : d->result();
        });
        ShowDatabaseSwitch(db);
    }

    QTemporaryDir dir;
    QString program;
    QString restartLog;
    ScriptedMessageBoxes boxes;
};

// A switch goes in steps: the server name is written, the session gets its log-off time, the
// program is asked to end and a restart is planned. The new copy starts only when
// StartScheduledProgram is called.
TEST_F(DatabaseSwitchTest, ANewProgramStartsOnTheQueryReplica)
{
    clickInWindow("BitBtn2");

    EXPECT_TRUE(EndApplicationRequested());
    QByteArray expected = kLoginIni;
    // The pattern reaches into the next line because QByteArray::replace changes every match, and
    // "SERVERNAME=his-prod" alone is also the end of the ZSKSERVERNAME line. With "\r\nZSK" behind
    // it, only the first key fits.
    expected.replace("SERVERNAME=his-prod\r\nZSK", "SERVERNAME=his-replica\r\nZSK");
    EXPECT_EQ(QString::fromUtf8(loginIni()), QString::fromUtf8(expected)) << "only SERVERNAME changes";
    // The row was inserted without TCRQ00, so a value there can only have come from the switch.
    EXPECT_FALSE(module.Journal.scalar(QStringLiteral("SELECT TCRQ00 FROM XT_XTRZ00 WHERE LSH000=990001")).isNull())
        << "the session was ended";
    EXPECT_TRUE(ProgramRestartScheduled());
    EXPECT_FALSE(QFileInfo::exists(restartLog)) << "nothing starts while this copy still runs";

    // The entry, after the start routine returned:
    EXPECT_TRUE(StartScheduledProgram());
    // The script runs as a process of its own, so the test waits up to ten seconds for its file
    // instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(restartLog); }, 10000)) << "the new program ran";
    // Starting uses up the plan, so the same restart cannot run twice.
    EXPECT_FALSE(ProgramRestartScheduled());
    EXPECT_EQ(boxes.pending(), 0u);
}

// "N" as a server name stands for a database that is not defined. That, or a target equal to the
// current server, gives one warning and leaves the file, the session and the program as they were.
TEST_F(DatabaseSwitchTest, UndefinedOrCurrentTargetsOnlyWarn)
{
    const struct {
        const char* prod;
        const char* query;
        const char* button;
        const char* warning;
    } cases[] = {
        {"N", "his-replica", "BitBtn1", "您没有定义正式库，无法切换!"},
        {"his-prod", "N", "BitBtn2", "您没有定义查询库，无法切换!"},
        {"his-prod", "his-replica", "BitBtn1", "您当前使用的已经是正式库，无需切换!"},
    };
    for (const auto& c : cases) {
        // The names are set in memory only, so Login.INI can be compared with its original text
        // after each case.
        Program().ProdDBServerName = QString::fromLatin1(c.prod);
        Program().QueryDBServerName = QString::fromLatin1(c.query);
        clickInWindow(c.button);
        boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(c.warning));
        EXPECT_FALSE(EndApplicationRequested()) << c.warning;
        EXPECT_EQ(loginIni(), kLoginIni);
        EXPECT_FALSE(ProgramRestartScheduled());
    }
    // On the replica, switching to the replica.
    Program().DBServerName = QStringLiteral("his-replica");
    EXPECT_FALSE(SwitchDatabase(db, DatabaseSwitchTarget::Query));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("您当前使用的已经是查询库，无需切换!"));
    // ZSKSERVERNAME missing from Login.INI reads as "N".
    write(QStringLiteral("Login.INI"), "[MAIN]\r\nSERVERNAME=his-prod\r\n");
    // The file has to be read again for the missing key to take effect, and this also puts the
    // current server back to production.
    ReadLoginIni(QStringList{QStringLiteral("mzys")});
    EXPECT_FALSE(SwitchDatabase(db, DatabaseSwitchTarget::Production));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("您没有定义正式库，无法切换!"));
}

// A window with work it will not give up keeps the program on its database: nothing is
// ended, written or restarted; once the windows close, the switch goes through.
TEST_F(DatabaseSwitchTest, TheOpenWindowsAreAskedBeforeTheSwitch)
{
    TestMainFrame frame;
    frame.childrenClose = false;
    EXPECT_FALSE(SwitchDatabase(db, DatabaseSwitchTarget::Query));
    // The open windows are asked exactly once for each attempt.
    EXPECT_EQ(frame.closeAsked, 1);
    EXPECT_FALSE(EndApplicationRequested());
    EXPECT_EQ(loginIni(), kLoginIni);
    EXPECT_FALSE(ProgramRestartScheduled());
    frame.childrenClose = true;
    EXPECT_TRUE(SwitchDatabase(db, DatabaseSwitchTarget::Query));
    EXPECT_TRUE(EndApplicationRequested());
    EXPECT_TRUE(loginIni().contains("SERVERNAME=his-replica\r\n"));
}

// By the time the program file is found missing, the switch is already made. So the call still
// returns true and the program ends; only the automatic restart is dropped, and the warning tells
// the user which file is needed.
TEST_F(DatabaseSwitchTest, AMissingProgramFileIsReportedAndTheProgramStillEnds)
{
    QFile::remove(program);
    EXPECT_TRUE(SwitchDatabase(db, DatabaseSwitchTarget::Query));
    boxes.expectOne(IMessageBoxes::Warning,
                    QStringLiteral("缺少") + program + QStringLiteral("文件,请拷贝该文件到应用程序目录下！"));
    EXPECT_TRUE(EndApplicationRequested());
    EXPECT_FALSE(ProgramRestartScheduled());
    EXPECT_TRUE(loginIni().contains("SERVERNAME=his-replica\r\n"));
}

TEST_F(DatabaseSwitchTest, TheWindowsAreRegisteredByTheirClassNames)
{
    // Starts from an empty registry, so the windows found below can only come from
    // RegisterCoreUiWindows.
    ClearWindowRegistry();
    RegisterCoreUiWindows();
    for (const char* name : {"TFrmZSKYCXKQH", "TfrmSetSkin"}) {
        QWidget* w = CreateRegisteredWindow(QString::fromLatin1(name), nullptr);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(qobject_cast<QDialog*>(w)) << name;
        // Created without a parent, so the test owns the window and has to delete it.
        delete w;
    }
    // The report centre comes later: its item answers with the unknown-name message.
    QMdiArea area;
    EXPECT_EQ(ShowIntegratedReports(&area), nullptr);
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("FrmBB_FORM没有注册,请在TfrmMain.FormShow中注册! "));
    int made = 0;
    // The factory counts its calls, which shows that the second request returns the existing
    // window instead of making another.
    RegisterWindowClass(QStringLiteral("TFrmBB_FORM"), [&made](QWidget* parent) {
        ++made;
        return new QWidget(parent);
    });
    QWidget* first = ShowIntegratedReports(&area);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(ShowIntegratedReports(&area), first) << "one report centre";
    EXPECT_EQ(made, 1);
    // The registered factory holds a reference to the local made, so it must be gone before the
    // test returns.
    ClearWindowRegistry();
}

// ---- skins -----------------------------------------------------------------------------

class SkinChooserTest : public DatabaseSwitchTest {
protected:
    void SetUp() override
    {
        DatabaseSwitchTest::SetUp();
        QDir(dir.path()).mkdir(QStringLiteral("skins"));
        write(QStringLiteral("skins/Blue.qss"), "QWidget { color: blue; }");
        write(QStringLiteral("skins/Green.qss"), "QWidget { color: green; }");
        write(QStringLiteral("skins/readme.txt"), "not a skin");
        Login().CurEmpNo = 9901;
        module.Journal.exec(QStringLiteral("DELETE FROM XT_YHCS00 WHERE YGBH00=9901"));
        // The stored name ends in .skn while the files end in .qss: "Blue.skn" has to be
        // recognised as Blue.qss when the window opens.
        module.Journal.exec(
            QStringLiteral("INSERT INTO XT_YHCS00(YGBH00,NAME00,VALUE0,BZ0000) VALUES(9901,'SYSTEMSKIN','Blue.skn','系统皮肤')"));
    }
    void TearDown() override
    {
        module.Journal.exec(QStringLiteral("DELETE FROM XT_YHCS00 WHERE YGBH00=9901"));
        // The style sheet belongs to the whole application and would otherwise stay for later
        // tests.
        qApp->setStyleSheet(QString());
        DatabaseSwitchTest::TearDown();
    }
    // Joins the value and its remark, so one comparison also shows that saving a skin leaves the
    // remark in place.
    QString stored()
    {
        return module.Journal.scalar(QStringLiteral("SELECT VALUE0 || '|' || BZ0000 FROM XT_YHCS00 WHERE YGBH00=9901 "
                                                    "AND NAME00='SYSTEMSKIN'"))
            .toString();
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

// Choosing and storing are two steps: a new selection changes the look at once, and only the OK
// button, BitBtn2, writes it. The write goes through the journal connection, apart from any work
// open on db.
TEST_F(SkinChooserTest, AChoiceShowsAtOnceAndOkStoresItOnItsOwn)
{
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<TfrmSetSkin*>(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("皮肤设置"));
        EXPECT_EQ(items(d->ComboBox1), (QStringList{"无", "Blue.qss", "Green.qss"}));
        EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("Blue.qss")) << "the stored skin";
        d->ComboBox1->setCurrentIndex(2);
        EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget { color: green; }")) << "shown at once";
        QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
        return d->result();
    });
    {
        // A window's work open on the working connection is neither committed nor undone.
        // (The program never waits with a unit open: the dialog shown so is reported.)
        UnitOfWork uow(db);
        db.exec(QStringLiteral("INSERT INTO XT_YHCS00(YGBH00,NAME00,VALUE0) VALUES(9901,'SKIN_TEST','x')"));
        // This macro passes only if the statement gives exactly one non-fatal failure containing
        // this text. A failed check inside the handler would therefore also show up here.
        EXPECT_NONFATAL_FAILURE(ShowSkinChooser(db, module.Journal), "a box waits for the user while the working connection");
        EXPECT_TRUE(db.inTransaction());
    }
    EXPECT_EQ(stored(), QStringLiteral("Green.qss|系统皮肤"));
    // The unit went out of scope without a commit, so its row is gone, while the skin saved during
    // it stayed.
    EXPECT_TRUE(module.Journal.scalar(QStringLiteral("SELECT count(*) FROM XT_YHCS00 WHERE NAME00='SKIN_TEST'")).toInt() == 0);

    // "无": the plain look, stored as "无".
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<TfrmSetSkin*>(w);
        EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("Green.qss"));
        d->ComboBox1->setCurrentIndex(0);
        // Position 0 removes the style sheet altogether.
        EXPECT_EQ(qApp->styleSheet(), QString());
        QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
        return d->result();
    });
    ShowSkinChooser(db, module.Journal);
    EXPECT_EQ(stored(), QStringLiteral("无|系统皮肤"));
    EXPECT_EQ(boxes.pending(), 0u);
}

// Cancel, BitBtn1, writes nothing but does not take back the preview either: the row still says
// Blue.skn while the application stays green until the look is set again.
TEST_F(SkinChooserTest, CancelKeepsTheStoredSkinAndTheOneSeenLast)
{
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<TfrmSetSkin*>(w);
        d->ComboBox1->setCurrentIndex(2);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        return d->result();
    });
    ShowSkinChooser(db, module.Journal);
    EXPECT_EQ(stored(), QStringLiteral("Blue.skn|系统皮肤"));
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget { color: green; }"));
}

// With Blue.qss deleted, the stored name matches no file and the list falls back to "无". The
// closed journal then makes saving fail, which must neither close the window nor change the row.
TEST_F(SkinChooserTest, ADeletedSkinShowsNoneAndAFailedSaveKeepsTheRow)
{
    QFile::remove(dir.filePath(QStringLiteral("skins/Blue.qss")));
    module.Journal.close();
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<TfrmSetSkin*>(w);
        EXPECT_EQ(items(d->ComboBox1), (QStringList{"无", "Green.qss"}));
        EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("无"));
        // The list is one entry shorter here, so Green.qss is at position 1, not 2.
        d->ComboBox1->setCurrentIndex(1);
        QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
        // The box is taken inside the handler, because the check that the window stays open only
        // means something while it is shown.
        const auto shown = boxes.take();
        // ASSERT cannot be used in a lambda that returns a value, so the next line guards against
        // an empty list itself.
        EXPECT_EQ(shown.size(), 1u) << "the failure is shown";
        EXPECT_EQ(shown.empty() ? QString() : shown[0].caption, QStringLiteral("出错"));
        EXPECT_TRUE(d->isVisible()) << "the window stays";
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        return d->result();
    });
    ShowSkinChooser(db, module.Journal);
    // Both stored() and TearDown use the journal connection, so it must be open again before they
    // run.
    module.Journal.open(testdb::ownerParams());
    EXPECT_EQ(stored(), QStringLiteral("Blue.skn|系统皮肤"));
}

}  // namespace
