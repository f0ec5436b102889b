// The server restarted under a working session: a PostgreSQL cluster of this test's own,
// stopped the way a crash or an administrator's "restart -m immediate" stops it and
// started again, so that the session meets what a workstation meets on the floor: the
// connection cut without a word, the server away, then the server back.
#include "db/DbSession.h"
#include "db/UnitOfWork.h"
#include "support/OwnCluster.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString LostSentence = QStringLiteral("连接已中断");
const QString AwaySentence = QStringLiteral("暂时无法连接");

int CountRows(DbSession& s)
{
    return s.scalar(QStringLiteral("SELECT count(*) FROM t_restart")).toInt();
}

// A workstation's session through the server's immediate restart: its unsaved work is
// gone and never half there, the loss is told once, the refusals while the server is away
// come from a few attempts and not from one at every action, and once the server is back
// the next action connects within a second instead of after a fixed pause.
TEST(ServerRestart, TheSessionIsToldOnceRefusedWhileTheServerIsAwayAndBackPromptlyOnceItAnswers)
{
    OwnCluster server;
    ASSERT_TRUE(server.ready()) << "MZYS_TEST_PGBIN (set by ./scripts/test) and a cluster of the test's own: "
                                << server.failure().toStdString();
    DbSession s(QStringLiteral("restart_working"));
    s.open(server.params());
    {
        UnitOfWork work(s);
        s.exec(QStringLiteral("CREATE TABLE t_restart (id int PRIMARY KEY, txt varchar(20))"));
        s.exec({QStringLiteral("INSERT INTO t_restart VALUES (?, ?)"), {1, QStringLiteral("saved")}});
        work.commit();
    }
    const int pid = s.backendPid();

    // The restart comes in the middle of a save: its unit has written, not committed.
    QStringList told;
    {
        UnitOfWork work(s);
        s.exec({QStringLiteral("INSERT INTO t_restart VALUES (?, ?)"), {2, QStringLiteral("half")}});
        ASSERT_TRUE(server.stopImmediately()) << server.failure().toStdString();
        try {
            s.exec({QStringLiteral("INSERT INTO t_restart VALUES (?, ?)"), {3, QStringLiteral("half too")}});
            ADD_FAILURE() << "the lost connection must be reported";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith(u"08")) << e.sqlState().toStdString();
            told << e.text();
        }
        EXPECT_THROW(work.commit(), DbError) << "a save whose connection went must not pass for saved";
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains(LostSentence)) << told.front().toStdString();

    // The server is away: every action is refused with the sentence for it; only a few of
    // them try to connect (the refusal then carries the client library's words), the
    // others are refused at once while the pause after the last attempt lasts. The server
    // comes back right after an attempt, so that what the session waits then is the pause
    // it keeps after a refusal.
    int actions = 0, attempts = 0;
    bool attempted = false;
    QElapsedTimer away;
    away.start();
    while ((away.elapsed() < 2000 || !attempted) && away.elapsed() < 15000) {
        ++actions;
        attempted = false;
        try {
            CountRows(s);
            ADD_FAILURE() << "a statement ran while the server was stopped";
            break;
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("08001")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(AwaySentence)) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains(LostSentence)) << "the loss is told once: " << e.text().toStdString();
            attempted = e.text().contains(u'\n');
            if (attempted)
                ++attempts;
        }
        QThread::msleep(20);
    }
    EXPECT_LT(away.elapsed(), 4000) << "the session tries again within a second of a refusal";
    EXPECT_GE(attempts, 3) << "the session tries again within a second of a refusal";
    EXPECT_LE(attempts, 8) << "refused attempts back off: " << attempts << " of " << actions << " actions tried";
    EXPECT_GT(actions, 2 * attempts);

    // The server is back (it has recovered and takes connections): the next actions
    // connect within the longest pause, and the half-done save is not there.
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    QElapsedTimer back;
    back.start();
    int rows = -1;
    QDeadlineTimer limit(10000);
    while (!limit.hasExpired()) {
        try {
            rows = CountRows(s);
            break;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(AwaySentence)) << e.text().toStdString();
        }
        QThread::msleep(10);
    }
    const qint64 waited = back.elapsed();
    EXPECT_EQ(rows, 1) << "the committed save is there, the interrupted one not at all";
    EXPECT_LT(waited, 2000) << "the session connected " << waited << " ms after the server was back";
    EXPECT_NE(s.backendPid(), pid);

    // Working as before on the new connection, with its statements named again.
    for (int i = 0; i < 3; ++i) {
        UnitOfWork work(s);
        s.exec({QStringLiteral("INSERT INTO t_restart VALUES (?, ?)"), {10 + i, QStringLiteral("after")}});
        work.commit();
    }
    EXPECT_EQ(CountRows(s), 4);
}

}  // namespace
