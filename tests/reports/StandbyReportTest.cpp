// The statistics on a hot standby: ./scripts/test runs a streaming standby of the test
// cluster beside it. The report session names the standby before the primary
// (prefer-standby), as a hospital's service would; "医师工作量统计" then counts its
// registrations from the standby while the primary takes the workstation's saves, never
// writes through it, and goes on from the primary once the standby has stopped.
#include "StatWindowSuite.h"
#include "db/UnitOfWork.h"
#include "reports/TcmLogWindow.h"
#include "reports/WorkloadWindow.h"
#include "widgets/GridRoutines.h"
#include "support/FindWidget.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrids.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/types.h>
#include <thread>

using namespace wltest;

namespace {

QString standbyEnv(const char* key)
{
    const QString v = qEnvironmentVariable(key);
    if (v.isEmpty())
        throw std::runtime_error(std::string(key) + " is not set: run the tests through ./scripts/test");
    return v;
}

// The standby's server process, from the lock file in its data folder.
pid_t standbyPid()
{
    QFile f(standbyEnv("MZYS_TEST_STANDBY_PGDATA") + QStringLiteral("/postmaster.pid"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(QString::fromLatin1(f.readLine()).trimmed().toLongLong());
}

class StandbyReports : public StatWindowSuite {
protected:
    void SetUp() override
    {
        StatWindowSuite::SetUp();
        // This test's registrations lie in April, outside every other test's dates.
        admin().exec("DELETE FROM SF_BRXXB0 WHERE GHRQ00 LIKE '202604%'");
        primaryCommit("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00, JZKS00,"
                      " JZYS00, XM0000) VALUES (9401, '9401', 1, '2', '20260401', '08:00:00', 1, 101, 101, 1001, '王一')");
        waitForStandby();
        DbConnectParams p = testdb::ownerParams();
        p.host = standbyEnv("MZYS_TEST_STANDBY_PGHOST") + u',' + p.host;
        p.targetSessionAttrs = QStringLiteral("prefer-standby");
        frmDB->UseReportParams(p);
        w = open<WorkloadStatWindow>("frmYS_GZL");
        ASSERT_NE(w, nullptr);
        QTabBar* bar = Find<QTabWidget>(w, "RzPageControl1")->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == QStringLiteral("挂号"))
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        // One total over the range: no day, department or category rows.
        for (QCheckBox* box : {Find<QCheckBox>(w, "ChkBoxMrmx"), Find<QCheckBox>(w, "ChkBoxGhks"), Find<QCheckBox>(w, "ChkBoxGhlb")})
            if (box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton);
        Find<QDateEdit>(w, "DateTimePicker1")->setDate(QDate(2026, 4, 1));
        Find<QDateEdit>(w, "DateTimePicker2")->setDate(QDate(2026, 4, 2));
    }
    void TearDown() override
    {
        frmDB->UseReportParams(testdb::ownerParams());
        admin().exec("DELETE FROM SF_BRXXB0 WHERE GHRQ00 LIKE '202604%'");
        StatWindowSuite::TearDown();
    }

    // A save of the workstation: its unit committed on the working session, the primary.
    void primaryCommit(const char* sql)
    {
        UnitOfWork work(his);
        his.exec(QString::fromUtf8(sql));
        work.commit();
    }
    // Until the standby has replayed what the primary wrote so far (the test database's
    // creation and the rows above).
    void waitForStandby()
    {
        const QString lsn = admin().scalar("SELECT pg_current_wal_lsn()::text").toString();
        DbConnectParams p = testdb::ownerParams();
        p.host = standbyEnv("MZYS_TEST_STANDBY_PGHOST");
        DbSession standby(QStringLiteral("standby_probe"), true);
        QDeadlineTimer limit(60000);
        for (;;) {
            try {
                if (!standby.isOpen())
                    standby.open(p);
                if (standby.scalar({"SELECT pg_last_wal_replay_lsn() >= ?::pg_lsn", {lsn}}).toBool())
                    return;
            } catch (const DbError&) {
                standby.close();  // the database is not on the standby yet
            }
            ASSERT_FALSE(limit.hasExpired()) << "the standby did not catch up with the primary";
            QThread::msleep(50);
        }
    }
    // Holds or lets go the standby's replay of the primary's changes, through a
    // connection of its own to the standby (libpq alone: it also runs on another thread);
    // held, until the standby says it has stopped.
    void holdReplay(bool hold)
    {
        DbConnectParams p = testdb::adminParams(testdb::name());
        const QByteArray host = standbyEnv("MZYS_TEST_STANDBY_PGHOST").toUtf8(), port = QByteArray::number(p.port),
                         db = p.database.toUtf8(), user = p.user.toUtf8(), password = p.password.toUtf8();
        const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char* values[] = {host.constData(), port.constData(), db.constData(), user.constData(),
                                password.constData(), nullptr};
        PGconn* c = PQconnectdbParams(keys, values, 0);
        const auto ask = [c](const char* sql) {
            PGresult* r = PQexec(c, sql);
            const QByteArray v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0)
                                                                                          : PQerrorMessage(c);
            PQclear(r);
            return v;
        };
        QByteArray error;
        if (PQstatus(c) != CONNECTION_OK) {
            error = PQerrorMessage(c);
        } else {
            PGresult* r = PQexec(c, hold ? "SELECT pg_wal_replay_pause()" : "SELECT pg_wal_replay_resume()");
            if (PQresultStatus(r) != PGRES_TUPLES_OK)
                error = PQerrorMessage(c);
            PQclear(r);
            QDeadlineTimer limit(10000);
            while (hold && error.isEmpty() && ask("SELECT pg_get_wal_replay_pause_state()") != "paused") {
                if (limit.hasExpired())
                    error = "the standby did not stop replaying";
                QThread::msleep(10);
            }
        }
        PQfinish(c);
        if (!error.isEmpty())
            ADD_FAILURE() << "the standby's replay could not be " << (hold ? "held" : "let go") << ": " << error.constData();
    }
    QString countShown()
    {
        QTest::mouseClick(Find<QPushButton>(w, "TBtnCX"), Qt::LeftButton);
        QCoreApplication::processEvents();
        return shown(Find<TDBGridEh>(w, "DbGridEhCltj")).join(u'\n');
    }

    WorkloadStatWindow* w = nullptr;
};

// Runs before the test below, which stops the standby. A window that writes what it shows
// (the TCM outpatient log) reads on the primary: with the standby's replay held, a save,
// the re-read and a second save of another row undo nothing of the first.
TEST_F(StandbyReports, TheTcmLogSavedTwiceWhileTheStandbyLagsKeepsTheFirstSave)
{
    const auto clean = [this] {
        admin().exec("DELETE FROM SF_BRXXB0 WHERE GHID00 BETWEEN 9431 AND 9432");
    };
    clean();
    primaryCommit("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, JZKS00, JZYS00, XM0000, SFCZ00,"
                  " ZDFF00, ZLFA00) VALUES (9431, '9431', 1, '2', '20260403', '08:00:00', 101, 1001, '王一', '0', '0', '0'),"
                  " (9432, '9432', 2, '2', '20260403', '09:00:00', 101, 1001, '赵二', '0', '0', '0')");
    waitForStandby();
    auto* log = open<TFrmYS_ZYMZRZ>("FrmYS_ZYMZRZ");
    ASSERT_NE(log, nullptr);
    Find<QDateEdit>(log, "DTPBegin")->setDate(QDate(2026, 4, 3));
    Find<QDateEdit>(log, "DTPEnd")->setDate(QDate(2026, 4, 3));
    QTest::mouseClick(Find<QPushButton>(log, "TBtnQuery"), Qt::LeftButton);
    TDBGridEh* grid = Find<TDBGridEh>(log, "DBGridEh1");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    const auto column = [grid](const char* field) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (GridFieldName(grid, c).compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };
    // Checks one more method on a row and saves, as the doctor does.
    const auto checkAndSave = [&](int row, int item) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column("ZDFFMC")));
        QTest::keyClick(grid, Qt::Key_Space);
        auto* list = Find<QListWidget>(log, "ChLBZDFF");
        list->item(item)->setCheckState(Qt::Checked);
        QTest::keyClick(list, Qt::Key_Return);
        QTest::mouseClick(Find<QPushButton>(log, "ToolButton4"), Qt::LeftButton);
    };
    const auto stored = [this](int ghid) {
        return admin().scalar({QStringLiteral("SELECT ZDFF00 FROM SF_BRXXB0 WHERE GHID00 = ?"), {ghid}}).toString();
    };

    holdReplay(true);
    checkAndSave(0, 1);
    EXPECT_EQ(stored(9431).toStdString(), "0,1");
    EXPECT_EQ(grid->model()->index(0, column("ZDFF00")).data().toString().toStdString(), "0,1")
        << "the grid shows the save, read again where it was written";
    checkAndSave(1, 1);
    holdReplay(false);
    EXPECT_EQ(stored(9431).toStdString(), "0,1") << "the second save undid nothing of the first";
    EXPECT_EQ(stored(9432).toStdString(), "0,1");
    EXPECT_FALSE(his.inTransaction());
    clean();
}

TEST_F(StandbyReports, TheWorkloadCountsFromTheStandbyWhileThePrimarySavesAndGoesOnWithoutIt)
{
    EXPECT_EQ(countShown(), QStringLiteral("挂号次数\n1"));
    EXPECT_TRUE(frmDB->Report.scalar("SELECT pg_is_in_recovery()").toBool()) << "the report session is on the standby";
    EXPECT_FALSE(his.scalar("SELECT pg_is_in_recovery()").toBool()) << "the working session is on the primary";

    // The primary takes this workstation's saves; the next count sees each of them. The
    // standby replays a save a moment after the primary committed it; to make that moment
    // long, its replay is held from before the save until 300 ms after it: the count waits
    // for the replay (and would show the count before the save without waiting).
    for (int i = 0; i < 5; ++i) {
        waitForStandby();
        holdReplay(true);
        const QString sql = QStringLiteral(
                                "INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00,"
                                " JZKS00, JZYS00, XM0000) VALUES (%1, '%1', 2, '2', '20260402', '09:00:00', 1, 101, 101,"
                                " 1001, '赵二')")
                                .arg(9410 + i);
        primaryCommit(sql.toUtf8().constData());
        std::thread resume([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holdReplay(false);
        });
        QElapsedTimer waited;
        waited.start();
        const QString count = countShown();
        const qint64 ms = waited.elapsed();
        resume.join();
        EXPECT_EQ(count, QStringLiteral("挂号次数\n%1").arg(2 + i)) << "after save " << i + 1;
        EXPECT_GE(ms, 250) << "the count did not wait for the held replay, after save " << i + 1;
    }
    EXPECT_TRUE(frmDB->Report.scalar("SELECT pg_is_in_recovery()").toBool());

    // Nothing is written through the report session, even by a statement that tries.
    try {
        frmDB->Report.exec("UPDATE SF_BRXXB0 SET XM0000 = '改' WHERE GHID00 = 9401");
        ADD_FAILURE() << "an update went through the report session";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("25006")) << qPrintable(e.text());
    }
    EXPECT_EQ(admin().scalar("SELECT XM0000 FROM SF_BRXXB0 WHERE GHID00 = 9401").toString(), QStringLiteral("王一"));

    // The standby stops (fast shutdown, its sessions cut off); the window reads on from
    // the primary without a word to the user.
    const pid_t pid = standbyPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    QDeadlineTimer limit(60000);
    while (::kill(pid, 0) == 0 && !limit.hasExpired())
        QThread::msleep(50);
    ASSERT_NE(::kill(pid, 0), 0) << "the standby did not stop";
    primaryCommit("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00, JZKS00, JZYS00,"
                  " XM0000) VALUES (9420, '9420', 2, '2', '20260402', '10:00:00', 1, 101, 101, 1001, '赵二')");
    EXPECT_EQ(countShown(), QStringLiteral("挂号次数\n7"));
    EXPECT_FALSE(frmDB->Report.scalar("SELECT pg_is_in_recovery()").toBool()) << "the primary answers now";
    EXPECT_EQ(countShown(), QStringLiteral("挂号次数\n7"));
}

}  // namespace
