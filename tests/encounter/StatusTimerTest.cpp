// The encounter window's status timer, the server test and the popup notice.
#include "EncounterFixture.h"
#include "encounter/StatusTimer.h"
#include "widgets/TFrmShowMsg.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTcpServer>
#include <QWidget>

#include <map>

namespace {

// Kept at namespace scope because a Qt message handler is a plain function pointer and can carry
// no state of its own. It outlives a single test, so a test clears it before capturing.
QStringList g_warnings;
// Stores warnings and drops messages of other types, so while it is installed nothing reaches the
// usual log output.
void CaptureWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

class StatusTimerTest : public EncounterFixture {
protected:
    // The timer member is already constructed when this runs, so the counts come out right only if
    // it reads the doctor and department from state at the time of counting.
    void SetUp() override
    {
        EncounterFixture::SetUp();
        state.FDoctorId = QStringLiteral("1001");
        state.FDeptId = QStringLiteral("101");
    }
    // Rows shaped as the demo's: two sessions of 张明 today in 内科, one of another doctor,
    // one of 张明 in another department and one of yesterday; two patients he finished
    // today, one pre-registration, one seen in another department, one not seen yet.
    void demoShapedRows()
    {
        // Only 960001 and 960002 match doctor 1001, department 101 and today: limits 30 + 20 = 50,
        // registrations 12 + 3 = 15. Each other row differs in one respect, so dropping one
        // condition changes the sums; without the doctor's, 960003 would make them 65 and 19.
        db.exec(QStringLiteral(
            "insert into SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHMZSJ, GHQSSJ, GHJSSJ, GHXHS0, GHYGHS) values"
            " (960001, 101, 1001, to_char(localtimestamp,'YYYYMMDD'), '08:00:00', '12:00:00', 30, 12),"
            " (960002, 101, 1001, to_char(localtimestamp,'YYYYMMDD'), '14:00:00', '17:30:00', 20, 3),"
            " (960003, 101, 1002, to_char(localtimestamp,'YYYYMMDD'), '08:00:00', '12:00:00', 15, 4),"
            " (960004, 102, 1001, to_char(localtimestamp,'YYYYMMDD'), '08:00:00', '12:00:00', 9, 9),"
            " (960005, 101, 1001, to_char(localtimestamp - interval '1 day','YYYYMMDD'), '08:00:00', '12:00:00', 40, 40)"));
        // 960101 and 960102 count, giving 2. The others drop out one by one: 960103 by its
        // category -99999, 960104 by department 102, 960105 by its state '1' with no doctor or
        // date.
        db.exec(QStringLiteral(
            "insert into SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHLB00, JZYS00, JZKS00, JZRQ00) values"
            " (960101, '960101', 300001, '2', 1, 1001, 101, to_char(localtimestamp,'YYYYMMDD')),"
            " (960102, '960102', 300002, '2', 1, 1001, 101, to_char(localtimestamp,'YYYYMMDD')),"
            " (960103, '960103', 300003, '2', -99999, 1001, 101, to_char(localtimestamp,'YYYYMMDD')),"
            " (960104, '960104', 300004, '2', 1, 1001, 102, to_char(localtimestamp,'YYYYMMDD')),"
            " (960105, '960105', 300005, '1', 1, null, null, null)"));
    }

    EncounterWindowState state;
    std::map<int, QString> panels;
    // Declared after state and panels because its initializer uses both; members are destroyed in
    // reverse, so the timer goes before the map its callback writes to.
    StatusTimer timer{db, state, [this](int i, const QString& t) { panels[i] = t; }};
};

TEST_F(StatusTimerTest, TodaysLimitsRegistrationsAndPatientsSeen)
{
    demoShapedRows();
    timer.ShowTodayCounts();
    EXPECT_EQ(s(panels[3]), "50");
    EXPECT_EQ(s(panels[5]), "15");
    EXPECT_EQ(s(panels[7]), "2") << "the pre-registration and the other department's visit are not counted";
    discardTestRows();
}

// In SQL a sum over no rows is null while a count is 0, hence empty text in panels 3 and 5 but "0"
// in panel 7.
TEST_F(StatusTimerTest, NoScheduleTodayLeavesTheSumsEmptyAndCountsZero)
{
    timer.ShowTodayCounts();
    EXPECT_EQ(s(panels[3]), "");
    EXPECT_EQ(s(panels[5]), "");
    EXPECT_EQ(s(panels[7]), "0");
}

TEST_F(StatusTimerTest, TicksEveryTwoMinutesAndClearsScratchFiles)
{
    demoShapedRows();
    timer.Start();
    EXPECT_EQ(timer.Timer1()->interval(), 120000);
    QDir dir(folder.path());
    // "B.MB" checks that the extension's case does not matter, and "table.dbf" that ".db" must be
    // the whole extension and not just its beginning.
    for (const char* name : {"a.db", "B.MB", "keep.txt", "table.dbf"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ticks.fire();
    EXPECT_EQ(s(panels[7]), "2");
    EXPECT_FALSE(dir.exists(QStringLiteral("a.db")));
    EXPECT_FALSE(dir.exists(QStringLiteral("B.MB")));
    EXPECT_TRUE(dir.exists(QStringLiteral("keep.txt")));
    EXPECT_TRUE(dir.exists(QStringLiteral("table.dbf")));
    timer.Stop();
    EXPECT_EQ(ticks.fire(), 0);
    discardTestRows();
}

TEST_F(StatusTimerTest, AFailingCountIsLoggedAndKeepsTheConnectionAndItsWork)
{
    // The doctor has work open on the shared connection.
    db.exec(QStringLiteral("insert into BM_ZDMS00 (ZDMSH0, ZDMSMC) values ('T9', '未保存的工作')"));
    // The open insert must not touch SF_YSGHHB: a lock held on it here would leave the other
    // session's rename waiting on this same thread.
    ASSERT_TRUE(db.inTransaction());
    // Another session takes the schedule table away for a moment.
    TestSession other(QStringLiteral("status_timer_other"), true);
    other.exec(QStringLiteral("alter table SF_YSGHHB rename to SF_YSGHHB_AWAY"));
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CaptureWarnings);
    panels[3] = QStringLiteral("before");
    timer.Start();
    ticks.fire();
    qInstallMessageHandler(previous);
    // The handler and the table name are restored before the assertions, since a failing ASSERT
    // leaves the test at once and would carry both into later tests.
    other.exec(QStringLiteral("alter table SF_YSGHHB_AWAY rename to SF_YSGHHB"));

    // Start and one tick together give a single warning, so a count made by Start itself would
    // fail here.
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings.first().contains(QStringLiteral("today's counts"))) << s(g_warnings.first());
    EXPECT_EQ(s(panels[3]), "before") << "nothing shown";
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(db.inTransaction()) << "the open work is still open";
    // PostgreSQL refuses further statements in a transaction after an error unless it is rolled
    // back to a savepoint, so reading the uncommitted row proves that the failed count left the
    // doctor's work usable.
    EXPECT_EQ(s(db.scalar(QStringLiteral("select ZDMSMC from BM_ZDMS00 where ZDMSH0='T9'")).toString()),
              "未保存的工作");
    timer.ShowTodayCounts();
    EXPECT_EQ(s(panels[7]), "0") << "the next count works on the same connection";
    discardTestRows();
}

using PingHost = TestEnvironment;

TEST_F(PingHost, AnsweringServerClosedPortAndUnknownHost)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    EXPECT_TRUE(StatusTimer::PingHost(QStringLiteral("127.0.0.1"), server.serverPort()));
    // Read before close, because a server that no longer listens reports port 0.
    const quint16 port = server.serverPort();
    server.close();
    EXPECT_FALSE(StatusTimer::PingHost(QStringLiteral("127.0.0.1"), port, 1000));
    // The top-level name "invalid" is reserved and never resolves, so this exercises the failed
    // lookup.
    EXPECT_FALSE(StatusTimer::PingHost(QStringLiteral("no-such-host.invalid"), 80, 1000));
    EXPECT_FALSE(StatusTimer::PingHost(QString()));
}

using PopupNoticeTest = TestEnvironment;

TEST_F(PopupNoticeTest, TwoNoticesLeaveOneWindowWithTheSecondText)
{
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    PopupNotice notices(&owner);
    notices.ShowPopupMessage(QStringLiteral("第一条"));
    notices.ShowPopupMessage(QStringLiteral("第二条"));
    // No event loop runs in the test, so windows released through deleteLater would still be found
    // as children without this flush.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto open = owner.findChildren<TFrmShowMsg*>();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(s(open.first()->text()), "第二条");
    EXPECT_TRUE(open.first()->isVisible());
    EXPECT_EQ(s(open.first()->windowTitle()), "提示");
    const QPoint corner = owner.mapToGlobal(QPoint(0, 0));
    // The notice sits 95 pixels in from the owner's right edge and 60 above its bottom: one 200
    // wide starts at 800 - 200 - 95 = 505 from the corner.
    EXPECT_EQ(open.first()->x(), corner.x() + 800 - open.first()->width() - 95);
    EXPECT_EQ(open.first()->y(), corner.y() + 600 - open.first()->height() - 60);

    // It counts the seconds and closes itself after ten.
    for (int i = 0; i < TFrmShowMsg::Seconds - 1; ++i)
        ticks.fire();
    // Nine ticks have passed and the notice must still be there; the tenth closes it.
    ASSERT_NE(notices.Current(), nullptr);
    EXPECT_EQ(notices.Current()->elapsed(), 9);
    ticks.fire();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Current must turn null once the window has closed itself, not keep pointing at the deleted
    // one.
    EXPECT_EQ(notices.Current(), nullptr);
    EXPECT_TRUE(owner.findChildren<TFrmShowMsg*>().isEmpty());
}

TEST_F(PopupNoticeTest, CloseLeavesNone)
{
    QWidget owner;
    PopupNotice notices(&owner);
    // Closing with no notice shown must do nothing.
    notices.Close();
    notices.ShowPopupMessage(QStringLiteral("提示文字"));
    notices.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.findChildren<TFrmShowMsg*>().isEmpty());
}

}  // namespace
