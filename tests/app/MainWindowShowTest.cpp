// Two steps of the main window's show: the drug-share warning with its dialog, and the
// link to the laboratory system, offscreen against this executable's database.
#include "app/DrugShare.h"
#include "login/ProgramSettings.h"
#include "app/MainWindow.h"
#include "app/TfrmYS_YZBTS0.h"
#include "outside/LisInterface.h"
#include "widgets/LookupEditSettings.h"
#include "outside/OutsideLibrary.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/WindowRegistry.h"
#include "support/BuildFolders.h"
#include "support/ManualTicks.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"
#include "MainWindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// The drug-share dialog as the main window's show runs it modally, answered as the
// doctor would: what the answer saw, and whether it left the dialog open.
struct DrugShareDialog {
    int seen = 0;
    bool leftOpen = false;
    QString caption;
    QPointer<TfrmYS_YZBTS0> dialog;

    void expect(ScriptedDialogs& dialogs, std::function<void(TfrmYS_YZBTS0*)> answer)
    {
        dialogs.expect(QStringLiteral("frmYS_YZBTS0"), [this, answer](QWidget* w) {
            auto* d = qobject_cast<TfrmYS_YZBTS0*>(w);
            EXPECT_NE(d, nullptr);
            if (!d)
                return 0;
            ++seen;
            dialog = d;
            caption = d->windowTitle();
            answer(d);
            leftOpen = d->isVisible();
            return leftOpen ? 0 : 1;
        });
    }
};

class MainWindowShowTest : public MainWindowFixture {
protected:
    MainWindowShowTest() : MainWindowFixture(QStringLiteral("mainwindow_show_rows")) {}
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        clear();
        logIn(9902, QStringLiteral("钱医生"));
        // The program's "now" is the server's, as after a login.
        SyncLocalClock(dm.DBHis);
        qputenv("MZYS_FAKE_LOG", QFile::encodeName(folder.filePath(QStringLiteral("calls.log"))));
        qunsetenv("MZYS_FAKE_REPLY");
        qunsetenv("MZYS_FAKE_THROW");
    }
    void TearDown() override
    {
        logOut();
        MainWindowFixture::TearDown();
        clear();
    }
    void clear()
    {
        db.exec("delete from XT_XTCS00");
        db.exec("delete from YS_TJYZB0_TEMP00");
    }
    // System parameters as the hospital set them, read by the login's cache.
    void setParams(const std::vector<std::pair<const char*, QString>>& params)
    {
        db.exec("delete from XT_XTCS00");
        for (const auto& [name, value] : params)
            db.exec({"insert into XT_XTCS00(NAME00,VALUE0,SYXT00) values(?,?,'8')", {name, value}});
        SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
        LoadCachedSettings(SysParameter.get());
    }
    // Today's statistics row of a doctor (the day is the server's).
    void statisticsRow(int doctor, const QVariant& share, const QVariant& fee, int daysBack = 0)
    {
        db.exec({"insert into YS_TJYZB0_TEMP00(TJRQ00,KDYS00,YZB000,CJFY00)"
                " values(to_char(localtimestamp - make_interval(days => ?),'YYYYMMDD'),?,?,?)",
                {daysBack, doctor, share, fee}});
    }
    // Yesterday as the server sees it, in the warning's words.
    QString yesterdayChinese()
    {
        return db.scalar("select to_char(localtimestamp - interval '1 day','YYYY\"年\"MM\"月\"DD\"日\"')").toString();
    }
    void show()
    {
        main = CreateMainWindow(*frmDB);
        ASSERT_TRUE(main);
    }
    QStringList calls() const
    {
        QFile f(folder.filePath(QStringLiteral("calls.log")));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void installFake(const char* fake, const QString& windowsName)
    {
        ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_") + QLatin1String(fake) + QStringLiteral(".so"),
                                OutsideLibraryPath(windowsName)));
    }
};

// ---- the drug-share warning ------------------------------------------------------------------

TEST_F(MainWindowShowTest, TheWarningComesWhenTheShareReachesTheLimit)
{
    const struct {
        const char* limit;   // YS_SFTSYSYBZ
        const char* share;   // YZB000
        const char* fee;     // CJFY00
        bool warned;
    } cases[] = {
        {"30%", "30%", "85.50", true},      // equal to the limit
        {"30%", "30.0%", "120", true},      // equal however written
        {"30%", "31.5%", "85.5", true},
        {"30%", "29.99%", "85.5", false},   // just below
        {"30%", "abc%", "85.5", false},     // the share is no number
        {"30%", "%", "85.5", false},
        {"30%", "", "85.5", false},
        {"三成", "99%", "85.5", false},     // the limit is no number
        {"N", "99%", "85.5", false},        // switched off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.limit) + " / " + c.share);
        setParams({{"YS_SFTSYSYBZ", QString::fromUtf8(c.limit)}});
        db.exec("delete from YS_TJYZB0_TEMP00");
        statisticsRow(Login().CurEmpNo, QString::fromUtf8(c.share), QString::fromUtf8(c.fee));
        QString shown;
        DrugShareDialog driver;
        if (c.warned)
            driver.expect(dialogs, [&](TfrmYS_YZBTS0* d) {
                shown = d->label2->text();
                QTest::mouseClick(d->btn1, Qt::LeftButton);
            });
        show();
        EXPECT_EQ(driver.seen, c.warned ? 1 : 0);
        EXPECT_FALSE(driver.leftOpen);
        if (c.warned) {
            const QString fee = QString::fromUtf8(std::strcmp(c.fee, "85.50") == 0 ? "85.5" : c.fee);
            EXPECT_EQ(s(shown), s(QStringLiteral("截止至") + yesterdayChinese() + QStringLiteral(",您今年的药占比为:") +
                                  QString::fromUtf8(c.share) + QStringLiteral(";\r\n您今年的门诊次均为") + fee +
                                  QStringLiteral("元")));
            EXPECT_EQ(s(driver.caption), "门诊医生工作站分系统");
            EXPECT_TRUE(driver.dialog.isNull()) << "the main window frees the dialog";
        }
        EXPECT_EQ(boxes.pending(), 0u);
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Only a mouse click on "确定" dismisses the warning: not a space, not a press that the
// doctor drags off the button before letting go.
TEST_F(MainWindowShowTest, OnlyAClickOnTheButtonClosesTheWarning)
{
    setParams({{"YS_SFTSYSYBZ", QStringLiteral("25%")}});
    statisticsRow(Login().CurEmpNo, QStringLiteral("40%"), 200);
    bool openAfterSpace = false;
    bool openAfterDraggedRelease = false;
    bool closedByClick = false;
    int buttonClicks = 0;
    int clicksAfterSpace = -1;
    QRect labelGeometry;
    QSize size;
    QRect buttonGeometry;
    DrugShareDialog driver;
    driver.expect(dialogs, [&](TfrmYS_YZBTS0* d) {
        QObject::connect(d->btn1, &QPushButton::clicked, [&] { ++buttonClicks; });
        labelGeometry = d->label2->geometry();
        size = d->size();
        buttonGeometry = d->btn1->geometry();

        d->btn1->setFocus();
        QTest::keyClick(d->btn1, Qt::Key_Space);
        QTest::keyClick(d, Qt::Key_Space);
        openAfterSpace = d->isVisible();
        clicksAfterSpace = buttonClicks;

        QTest::mousePress(d->btn1, Qt::LeftButton);
        QTest::mouseRelease(d->btn1, Qt::LeftButton, {}, QPoint(-10, -10));
        openAfterDraggedRelease = d->isVisible();

        QTest::mouseClick(d->btn1, Qt::LeftButton);
        closedByClick = !d->isVisible();
    });
    show();
    ASSERT_EQ(driver.seen, 1);
    EXPECT_TRUE(openAfterSpace);
    EXPECT_EQ(clicksAfterSpace, 0) << "the space must not press the button";
    EXPECT_TRUE(openAfterDraggedRelease);
    EXPECT_TRUE(closedByClick);
    EXPECT_FALSE(driver.leftOpen);

    // The label at (20, 50), the dialog 40 wider and 150 higher than it, the button
    // centred and 45 above the bottom.
    EXPECT_EQ(labelGeometry.topLeft(), QPoint(20, 50));
    EXPECT_EQ(size, QSize(labelGeometry.width() + 40, labelGeometry.height() + 150));
    EXPECT_EQ(buttonGeometry.top(), size.height() - buttonGeometry.height() - 45);
    EXPECT_LE(std::abs(buttonGeometry.center().x() - size.width() / 2), 1);
    // The message's two lines both show.
    EXPECT_GT(labelGeometry.height(), QFontMetrics(QApplication::font()).height());
}

// The statistics of other doctors and of other days are not the doctor's today; a fee the
// statistics left empty counts as 0.
TEST_F(MainWindowShowTest, TheWarningReadsTodaysRowOfTheDoctorOnly)
{
    const QDate yesterday = QDate(2026, 3, 2);
    statisticsRow(Login().CurEmpNo + 1, QStringLiteral("90%"), 100);
    statisticsRow(Login().CurEmpNo, QStringLiteral("90%"), 100, 1);
    EXPECT_EQ(s(DrugShareWarningText(dm.DBHis, Login().CurEmpNo, QStringLiteral("30%"), yesterday)), "");
    statisticsRow(Login().CurEmpNo, QStringLiteral(" 45% "), QVariant());
    EXPECT_EQ(s(DrugShareWarningText(dm.DBHis, Login().CurEmpNo, QStringLiteral("30%"), yesterday)),
              "截止至2026年03月02日,您今年的药占比为:45%;\r\n您今年的门诊次均为0元");
}

// ---- the laboratory link -----------------------------------------------------------------------

TEST_F(MainWindowShowTest, TheLaboratoryLinkFollowsTheInterfaceMode)
{
    installFake("LIS_PSIO", QStringLiteral("LIS_PSIO.dll"));
    installFake("LIS_PS", QStringLiteral("LIS_PS.dll"));
    const struct {
        const char* mode;   // XT_GZYJJYXTJK
        const char* reply;  // what the library answers
        bool connected;
        const char* call;   // the entry called, none when empty
    } cases[] = {
        {"Y", "1", true, "clsInOut_DataBase|#1"},
        {"X", "1", true, "clsPsearch_DataBase|#1"},
        {"Y", "0", false, "clsInOut_DataBase|#1"},
        {"N", "1", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " answering " + c.reply);
        setParams({{"XT_GZYJJYXTJK", QString::fromLatin1(c.mode)}});
        qputenv("MZYS_FAKE_REPLY", c.reply);
        QFile::remove(folder.filePath(QStringLiteral("calls.log")));
        Program().LisConnected = !c.connected;
        show();
        EXPECT_EQ(Program().LisConnected, c.connected);
        EXPECT_EQ(calls(), *c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList{});
        if (*c.call && !c.connected) {
            const auto shown = boxes.expectOne(
                IMessageBoxes::Information, QStringLiteral("连接检验系统数据库时(DataBase)发生错误,系统将不能操作检验项目!"));
            EXPECT_EQ(s(shown.caption), "怡捷检验系统提示");
        }
        EXPECT_EQ(boxes.pending(), 0u);
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DisconnectLis();
    }
}

// The second laboratory interface needs its own library: the first one is no stand-in.
TEST_F(MainWindowShowTest, AMissingLaboratoryLibraryIsReportedAndLeavesTheLinkDown)
{
    installFake("LIS_PSIO", QStringLiteral("LIS_PSIO.dll"));
    setParams({{"XT_GZYJJYXTJK", QStringLiteral("X")}});
    Program().LisConnected = true;
    show();
    EXPECT_FALSE(Program().LisConnected);
    const auto shown = boxes.expectOne(IMessageBoxes::Information,
                                       QStringLiteral("连接检验系统数据库时(DataBase)发生错误,系统将不能操作检验项目!"));
    EXPECT_EQ(s(shown.caption), "怡捷检验系统提示");
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_FALSE(LisReportSearchConnected());
}

}  // namespace
