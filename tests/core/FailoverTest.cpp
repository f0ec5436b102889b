// A primary and its synchronous standby of the test's own, the primary stopped the way a
// crash stops it and the standby promoted, as a hospital's administrator or an HA manager
// does: the working session, whose service names both servers with
// target_session_attrs=read-write, goes on against the new primary; no committed save is
// lost, none is stored twice, and a save whose commit was on its way when the primary died
// is found committed or not before anybody is told it failed.
#include "db/DbSession.h"
#include "db/UnitOfWork.h"
#include "support/OwnCluster.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <thread>

namespace {

const char* const MarkTable =
    "CREATE TABLE XT_COMMIT_MARK (SESSION_ID char(36) PRIMARY KEY, TOKEN char(36), MARKED timestamp NOT NULL)";

// The pair: a primary that waits for its standby at every commit, and that standby.
struct Pair {
    explicit Pair(const QString& primaryConf = {})
        : primary(QStringLiteral("synchronous_standby_names = '*'\n") + primaryConf),
          // Promoted, it has no standby of its own to wait for.
          standby(QStringLiteral("synchronous_standby_names = ''\n"), &primary)
    {
    }
    OwnCluster primary;
    OwnCluster standby;

    bool ready(QString& why)
    {
        if (!primary.ready() || !standby.ready()) {
            why = primary.failure() + standby.failure();
            return false;
        }
        DbSession admin(QStringLiteral("failover_admin"), true);
        admin.open(primary.params());
        QDeadlineTimer limit(20000);
        while (admin.scalar(QStringLiteral("select count(*) from pg_stat_replication where sync_state = 'sync'"))
                   .toInt() < 1) {
            if (limit.hasExpired()) {
                why = QStringLiteral("the standby never became synchronous");
                return false;
            }
            QThread::msleep(50);
        }
        admin.exec(QStringLiteral("CREATE TABLE t_visit (id int PRIMARY KEY, txt varchar(20))"));
        admin.exec(QString::fromLatin1(MarkTable));
        return true;
    }

    // The working service as a hospital writes it: both servers, the one that takes writes.
    DbConnectParams working(int settleMs = 20000) const
    {
        DbConnectParams p = primary.params();
        p.host = primary.socketDir() + u',' + standby.socketDir();
        p.targetSessionAttrs = QStringLiteral("read-write");
        p.markCommits = true;
        p.settleCommitMs = settleMs;
        return p;
    }

    // Waits (from a connection of its own) until a commit on the primary waits for the
    // standby; false when none comes.
    bool commitWaitsForStandby()
    {
        DbSession watch(QStringLiteral("failover_watch"), true);
        watch.open(primary.params());
        QDeadlineTimer limit(20000);
        while (!limit.hasExpired()) {
            if (watch.scalar(QStringLiteral("select count(*) from pg_stat_activity where wait_event = 'SyncRep'")).toInt() > 0)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
};

void Save(DbSession& s, int id)
{
    UnitOfWork work(s);
    s.exec({QStringLiteral("INSERT INTO t_visit VALUES (?, ?)"), {id, QStringLiteral("visit")}});
    work.commit();
}

// Rows as the new primary holds them, read on a connection of the test's own.
QList<int> Rows(const OwnCluster& server)
{
    DbSession read(QStringLiteral("failover_read"), true);
    read.open(server.params());
    QList<int> ids;
    DbResult r = read.exec(QStringLiteral("select id from t_visit order by id"));
    while (r.next())
        ids << r.value(0).toInt();
    return ids;
}

QList<int> Range(int from, int to)
{
    QList<int> ids;
    for (int i = from; i <= to; ++i)
        ids << i;
    return ids;
}

// The primary dies between two saves: the session's next save reaches the promoted
// standby by itself, the saves before are all there, nothing is doubled, nothing told.
TEST(Failover, SavesGoOnAgainstThePromotedStandbyWithNothingLostOrDoubled)
{
    Pair pair;
    QString why;
    ASSERT_TRUE(pair.ready(why)) << why.toStdString();
    DbSession s(QStringLiteral("failover_working"));
    s.open(pair.working());
    s.setRetryReadsOnLoss(true);
    for (int id = 1; id <= 5; ++id)
        Save(s, id);

    ASSERT_TRUE(pair.primary.stopImmediately()) << pair.primary.failure().toStdString();
    ASSERT_TRUE(pair.standby.promote()) << pair.standby.failure().toStdString();

    for (int id = 6; id <= 10; ++id)
        EXPECT_NO_THROW(Save(s, id)) << "save " << id << " after the promotion";
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from t_visit")).toInt(), 10);
    EXPECT_EQ(Rows(pair.standby), Range(1, 10));
    EXPECT_FALSE(s.takeCommitSurvivedLoss());
}

// Runs `unit` (a unit of work that commits) while the primary dies with its commit on its
// way, the standby holding it (the standby has it and waits to apply it), and promotes the
// standby; the failover's steps succeeded or a failure was added.
void CommitInFlightThroughFailover(Pair& pair, const std::function<void()>& unit)
{
    {
        DbSession onStandby(QStringLiteral("failover_standby"), true);
        onStandby.open(pair.standby.params());
        onStandby.exec(QStringLiteral("select pg_wal_replay_pause()"));
    }
    bool killed = false, promoted = false;
    std::thread failover([&] {
        if (!pair.commitWaitsForStandby())
            return;
        killed = pair.primary.stopImmediately();
        promoted = pair.standby.promote();
    });
    try {
        unit();
    } catch (const DbError& e) {
        ADD_FAILURE() << "a committed save was reported failed: " << e.text().toStdString();
    }
    failover.join();
    EXPECT_TRUE(killed && promoted) << pair.primary.failure().toStdString() << pair.standby.failure().toStdString();
}

// Saves row `id` while the primary dies with its commit on its way (above).
void CommitInFlightThroughFailover(Pair& pair, DbSession& s, int id)
{
    CommitInFlightThroughFailover(pair, [&] {
        UnitOfWork work(s);
        s.exec({QStringLiteral("INSERT INTO t_visit VALUES (?, ?)"), {id, QStringLiteral("in flight")}});
        work.commit();
    });
}

// A read and a write of one unit, the read queued before the write and both sent with the
// unit's commit in one round trip, as the end of a visit reads the queue entry with its
// charge: the read's answer, or an exception.
DbResult ReadWithCommit(DbSession& s, int readId, int writeId)
{
    DbResult read;
    UnitOfWork work(s);
    DbSession::Pipeline together(s);
    read = s.exec({QStringLiteral("select id from t_visit where id=?"), {readId}});
    s.exec({QStringLiteral("INSERT INTO t_visit VALUES (?, ?)"), {writeId, QStringLiteral("with a read")}});
    work.commit();
    return read;
}

// The commit is on its way when the primary dies: the standby has it (it waits to apply
// it), the primary dies before it answers. The session connects to the promoted standby,
// finds its mark there and the commit passes for what it is: committed, once.
TEST(Failover, ACommitWhoseAnswerTheDeadPrimaryTookIsFoundCommitted)
{
    Pair pair(QStringLiteral("synchronous_commit = remote_apply\n"));
    QString why;
    ASSERT_TRUE(pair.ready(why)) << why.toStdString();
    DbSession s(QStringLiteral("failover_working"));
    s.open(pair.working());
    s.setRetryReadsOnLoss(true);
    Save(s, 1);
    CommitInFlightThroughFailover(pair, s, 2);
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_TRUE(s.takeCommitSurvivedLoss()) << "the user is told the save went through the loss";
    EXPECT_FALSE(s.commitInDoubt());
    Save(s, 3);
    EXPECT_EQ(Rows(pair.standby), Range(1, 3));
}

// A commit other than a save's (the accept of a patient, the end of a visit) went through
// the failover and nobody asked: the next save, whose own commit lost nothing, is not told
// that its connection was lost.
TEST(Failover, ALossFoundAtAnEarlierCommitIsNotToldAtTheNextSave)
{
    Pair pair(QStringLiteral("synchronous_commit = remote_apply\n"));
    QString why;
    ASSERT_TRUE(pair.ready(why)) << why.toStdString();
    DbSession s(QStringLiteral("failover_working"));
    s.open(pair.working());
    s.setRetryReadsOnLoss(true);
    Save(s, 1);
    CommitInFlightThroughFailover(pair, s, 2);
    ASSERT_FALSE(::testing::Test::HasFailure());
    Save(s, 3);
    EXPECT_FALSE(s.takeCommitSurvivedLoss()) << "the save after it lost nothing";
    EXPECT_EQ(Rows(pair.standby), Range(1, 3));
}

// The commit of a unit whose read went in the same round trip is on its way when the
// primary dies, and is found committed on the promoted standby: the work is stored, but
// the read's answer went with the old connection. It must not pass for an answer without
// rows (the end of a visit took it for "the queue entry is gone" and ended the visit
// without finishing its entry): it says it has no answer, and a look at it throws. The
// same unit without a failover answers as always.
TEST(Failover, AReadThatWentWithACommitWhoseAnswerWasLostHasNoAnswer)
{
    Pair pair(QStringLiteral("synchronous_commit = remote_apply\n"));
    QString why;
    ASSERT_TRUE(pair.ready(why)) << why.toStdString();
    DbSession s(QStringLiteral("failover_working"));
    s.open(pair.working());
    s.setRetryReadsOnLoss(true);
    Save(s, 1);
    DbResult read;
    CommitInFlightThroughFailover(pair, [&] { read = ReadWithCommit(s, 1, 2); });
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_TRUE(s.takeCommitSurvivedLoss()) << "the unit was found committed";
    EXPECT_EQ(Rows(pair.standby), Range(1, 2));
    EXPECT_FALSE(read.answered());
    try {
        const bool row = read.next();
        ADD_FAILURE() << "a read whose answer was lost gave an answer: " << (row ? "a row" : "no rows");
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("08006")) << e.text().toStdString();
    }

    DbResult again = ReadWithCommit(s, 1, 3);
    EXPECT_TRUE(again.answered());
    ASSERT_TRUE(again.next()) << "the row read with a commit that lost nothing";
    EXPECT_EQ(again.value(0).toInt(), 1);
    EXPECT_EQ(Rows(pair.standby), Range(1, 3));
}

// The commit is on its way when the primary dies, and the standby never got it (it was
// down): after the promotion the save is not there, the session says it was not saved,
// and the same lines saved again are there once.
TEST(Failover, ACommitTheStandbyNeverGotIsReportedNotSavedAndSavesOnceAgain)
{
    Pair pair;
    QString why;
    ASSERT_TRUE(pair.ready(why)) << why.toStdString();
    DbSession s(QStringLiteral("failover_working"));
    s.open(pair.working());
    s.setRetryReadsOnLoss(true);
    Save(s, 1);
    ASSERT_TRUE(pair.standby.stopFast()) << pair.standby.failure().toStdString();
    bool done = false;
    std::thread failover([&] {
        if (!pair.commitWaitsForStandby())
            return;
        done = pair.primary.stopImmediately() && pair.standby.start() && pair.standby.promote();
    });
    QString told;
    try {
        UnitOfWork work(s);
        s.exec({QStringLiteral("INSERT INTO t_visit VALUES (?, ?)"), {2, QStringLiteral("in flight")}});
        work.commit();
        ADD_FAILURE() << "a save the new primary does not hold passed for saved";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("08006")) << e.text().toStdString();
        told = e.text();
    }
    failover.join();
    ASSERT_TRUE(done) << pair.primary.failure().toStdString() << pair.standby.failure().toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("未提交的操作已撤销"))) << told.toStdString();
    EXPECT_FALSE(s.commitInDoubt());
    EXPECT_EQ(Rows(pair.standby), Range(1, 1));
    Save(s, 2);
    EXPECT_EQ(Rows(pair.standby), Range(1, 2));
}

// No server answers for longer than the session waits: the commit is in doubt and said
// so; once the promoted standby answers, the doubt is settled by the mark, and a save
// found committed stays so (saving it again would store it twice) until the work is read
// again.
TEST(Failover, ACommitInDoubtIsSettledWhenTheNewPrimaryAnswers)
{
    Pair pair(QStringLiteral("synchronous_commit = remote_apply\n"));
    QString why;
    ASSERT_TRUE(pair.ready(why)) << why.toStdString();
    DbSession s(QStringLiteral("failover_working"));
    s.open(pair.working(1500));
    s.setRetryReadsOnLoss(true);
    Save(s, 1);
    {
        DbSession onStandby(QStringLiteral("failover_standby"), true);
        onStandby.open(pair.standby.params());
        onStandby.exec(QStringLiteral("select pg_wal_replay_pause()"));
    }
    bool killed = false;
    std::thread crash([&] {
        if (pair.commitWaitsForStandby())
            killed = pair.primary.stopImmediately();
    });
    try {
        UnitOfWork work(s);
        s.exec({QStringLiteral("INSERT INTO t_visit VALUES (?, ?)"), {2, QStringLiteral("in flight")}});
        work.commit();
        ADD_FAILURE() << "the commit's outcome cannot be known while no server takes writes";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("08007")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("不会重复保存"))) << e.text().toStdString();
    }
    crash.join();
    ASSERT_TRUE(killed) << pair.primary.failure().toStdString();
    EXPECT_TRUE(s.commitInDoubt());
    EXPECT_EQ(s.settleCommitInDoubt(), DbSession::CommitOutcome::Unknown) << "the standby is not promoted yet";

    ASSERT_TRUE(pair.standby.promote()) << pair.standby.failure().toStdString();
    EXPECT_EQ(s.settleCommitInDoubt(), DbSession::CommitOutcome::Committed);
    EXPECT_EQ(s.settleCommitInDoubt(), DbSession::CommitOutcome::Committed) << "until the work is read again";
    s.forgetCommitInDoubt();
    EXPECT_FALSE(s.commitInDoubt());
    Save(s, 3);
    EXPECT_EQ(Rows(pair.standby), QList<int>({1, 2, 3}));
}

}  // namespace
