// The statistics on a hot standby: ./scripts/test runs a streaming standby of the test
// cluster beside it. The report session names the standby before the primary
// (prefer-standby), as a hospital's service would; "医师工作量统计" then counts its
// registrations from the standby while the primary takes the workstation's saves, never
// writes through it, and goes on from the primary once the standby has stopped.
#include "StatWindowSuite.h"
#include "db/UnitOfWork.h"
#include "reports/WorkloadWindow.h"
#include "support/FindWidget.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrids.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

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
        w = open<TWorkloadWindow>("frmYS_GZL");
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
    QString countShown()
    {
        QTest::mouseClick(Find<QPushButton>(w, "TBtnCX"), Qt::LeftButton);
        QCoreApplication::processEvents();
        return shown(Find<TDBGridEh>(w, "DbGridEhCltj")).join(u'\n');
    }

    TWorkloadWindow* w = nullptr;
};

TEST_F(StandbyReports, TheWorkloadCountsFromTheStandbyWhileThePrimarySavesAndGoesOnWithoutIt)
{
    EXPECT_EQ(countShown(), QStringLiteral("挂号次数\n1"));
    EXPECT_TRUE(frmDB->Report.scalar("SELECT pg_is_in_recovery()").toBool()) << "the report session is on the standby";
    EXPECT_FALSE(his.scalar("SELECT pg_is_in_recovery()").toBool()) << "the working session is on the primary";

    // The primary takes this workstation's saves; the next count sees each of them once
    // the standby has replayed it (the standby follows the primary a moment behind: the
    // primary's commit does not wait for it).
    for (int i = 0; i < 5; ++i) {
        const QString sql = QStringLiteral(
                                "INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00,"
                                " JZKS00, JZYS00, XM0000) VALUES (%1, '%1', 2, '2', '20260402', '09:00:00', 1, 101, 101,"
                                " 1001, '赵二')")
                                .arg(9410 + i);
        primaryCommit(sql.toUtf8().constData());
        waitForStandby();
        EXPECT_EQ(countShown(), QStringLiteral("挂号次数\n%1").arg(2 + i)) << "after save " << i + 1;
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
