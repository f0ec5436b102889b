// The outbox's claim of a message outlives the connection that took it: a workstation that
// starts while another is between the laboratory's look-up of the record and its creation
// leaves the message to that one while it may still be sending, and takes it over only once
// its holder is gone (the claim's lease ran out; or its server process ended, on the server
// that took the claim, and the claim is older than a call of the laboratory takes). Two
// senders never both create the record; a takeover after a holder that created it finds the
// record and creates none. With the two real clusters of the failover: a primary that dies
// while the holder calls the laboratory does not hand the message to a workstation on the
// promoted standby.
#include "outside/LisInterface.h"
#include "requests/LisFakeFolder.h"
#include "db/SqlRoutines.h"
#include "requests/LisOutbox.h"
#include "requests/RequestFixture.h"
#include "support/BuildFolders.h"
#include "support/OwnCluster.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <functional>

namespace lisoutboxtest {

std::string s(const QString& t)
{
    return t.toStdString();
}

int countOf(const QStringList& lines, const QString& prefix)
{
    int n = 0;
    for (const QString& l : lines)
        n += l.startsWith(prefix) ? 1 : 0;
    return n;
}

// A sender that is gone: its send ends where it stood.
struct HolderGone {};

// The laboratory's objects as they answer, with the test acting once at one moment of a
// send: just after the look-up of the record and before its creation, or at the save that
// ends the message (the record created). The action says whether the sender lives on.
class TLisAtMoment : public ILisObjects {
public:
    enum Moment { AfterLookUp, AtSave };
    TLisAtMoment(ILisObjects& real, Moment at, std::function<bool()> act) : m_real(real), m_at(at), m_act(std::move(act))
    {
    }
    bool InitDLL() override { return m_real.InitDLL(); }
    bool FindRecord() override
    {
        const bool found = m_real.FindRecord();
        if (m_at == AfterLookUp)
            fire();
        return found;
    }
    bool AddLab() override { return m_real.AddLab(); }
    bool editTest() override { return m_real.editTest(); }
    bool DelRecord() override { return m_real.DelRecord(); }
    bool DelRTest(const QString& t) override { return m_real.DelRTest(t); }
    bool TryToInPut(const QString& t, const QString& i) override { return m_real.TryToInPut(t, i); }
    bool Save() override
    {
        if (m_at == AtSave)
            fire();
        return m_real.Save();
    }
    void SetField(const QString& f, const QString& k, const QString& v) override { m_real.SetField(f, k, v); }
    QString Setbilled(const QString& c, const QString& g, const QString& t) override { return m_real.Setbilled(c, g, t); }
    void ShowSearch(const QString& a, const QString& b, const QString& u, const QString& k, const QString& kind, int o,
                    int l, bool f1, bool f2) override
    {
        m_real.ShowSearch(a, b, u, k, kind, o, l, f1, f2);
    }
    int ReportStatus(const QString& k, const QString& g, int z) override { return m_real.ReportStatus(k, g, z); }
    void ShowReport(const QString& c, const QString& g) override { m_real.ShowReport(c, g); }
    bool fired() const { return !m_act; }

private:
    void fire()
    {
        if (!m_act)
            return;
        auto act = std::move(m_act);
        m_act = nullptr;
        if (!act())
            throw HolderGone{};
    }
    ILisObjects& m_real;
    Moment m_at;
    std::function<bool()> m_act;
};

// A lab request of group Group for visit 96200, as a save posts it.
LisMessage labRequest(const QString& group)
{
    LisRequestArgs a;
    a.operation = QStringLiteral("2");
    a.id = QStringLiteral("96200");
    a.requestNumber = group;
    a.newGroup = group;
    a.doctorId = QStringLiteral("6001");
    a.patientName = QStringLiteral("陈明");
    a.patientSex = QStringLiteral("男");
    a.itemCode = QStringLiteral("XCG");
    a.tests = QStringLiteral("WBC,RBC");
    a.doctorCard = QStringLiteral("6001");
    a.doctorName = QStringLiteral("张医生");
    a.operatorCard = QStringLiteral("6001");
    LisMessage m;
    m.operations.push_back(a);
    m.failureLog = 3;
    return m;
}

// How the holder's send ended: gone where the test made it go, or a database error.
struct SendEnd {
    bool gone = false;
    std::string error;
};
SendEnd sendAsHolder(DbSession& holder, ILisObjects& lis)
{
    SendEnd end;
    try {
        SendUnsentLisMessages(holder, lis);
    } catch (const HolderGone&) {
        end.gone = true;
    } catch (const DbError& e) {
        end.error = e.text().toStdString();
        RollbackQuietly(holder);
    }
    return end;
}

void postCommitted(DbSession& db, const QString& group)
{
    LisOutbox outbox;
    UnitOfWork work(db);
    outbox.Post(db, labRequest(group));
    work.commit();
}

class LisOutboxTest : public RequestDb {
protected:
    // Ends a workstation's server process and waits until the server no longer lists it.
    void endServerProcess(int pid)
    {
        admin().exec({"select pg_terminate_backend(?)", {pid}});
        QDeadlineTimer limit(20000);
        while (admin().scalar({"select count(*) from pg_stat_activity where pid = ?", {pid}}).toInt() > 0 &&
               !limit.hasExpired())
            QThread::msleep(20);
    }
    LisFakeFolder lis;
};

// The holder of a claim as the second workstation finds it at the moment between the
// holder's look-up of the record and its creation (or, with the record created, at the
// holder's save): whether the second takes the message over. A holder that is not gone
// goes on and records its answer; one that is gone ends there. Either way the record is
// created once, and the message ends sent.
TEST_F(LisOutboxTest, TwoSendersNeverBothCreateTheRecordAndAGoneHoldersMessageIsTakenOver)
{
    struct Case {
        const char* name;
        TLisAtMoment::Moment at;
        bool holderConnectionEnds;  // its server process ended (its row lock went with it)
        int claimAgeSeconds;        // how long ago the claim was taken, when the second starts
        bool otherServer;           // the claim was taken on another server (before a failover)
        bool takenOver;
    };
    const std::vector<Case> cases = {
        {"holder sending, claim fresh", TLisAtMoment::AfterLookUp, false, 0, false, false},
        {"holder lost its connection and still sends", TLisAtMoment::AfterLookUp, true, 0, false, false},
        {"holder lost its connection 5 s ago", TLisAtMoment::AfterLookUp, true, 5, false, false},
        {"holder gone 11 s after its claim", TLisAtMoment::AfterLookUp, true, 11, false, true},
        {"holder gone after creating the record", TLisAtMoment::AtSave, true, 11, false, true},
        {"claim of another server 11 s old", TLisAtMoment::AfterLookUp, true, 11, true, false},
        {"claim of another server 290 s old", TLisAtMoment::AfterLookUp, true, 290, true, false},
        {"claim of another server, lease ran out", TLisAtMoment::AfterLookUp, true, 301, true, true},
        {"holder connected and stalled for 290 s", TLisAtMoment::AfterLookUp, false, 290, false, false},
        {"holder connected, lease ran out", TLisAtMoment::AfterLookUp, false, 301, false, true},
    };
    lis.connect(dir.path());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString group = QStringLiteral("77%1").arg(++n, 4, 10, QLatin1Char('0'));
        postCommitted(db, group);
        const QString id = committedRows("select ID0000 from YS_JYXTFS where YJFZH0 = '" + group + "'").value(0);
        ASSERT_FALSE(id.isEmpty());

        TestSession holder(QStringLiteral("holder_workstation"));
        holder.setRetryReadsOnLoss(true);
        TestSession second(QStringLiteral("second_workstation"));
        int leftSeenBySecond = -1;
        QStringList secondCalls;
        TLisAtMoment atMoment(ConnectedLisObjects(), c.at, [&] {
            if (c.holderConnectionEnds)
                endServerProcess(holder.backendPid());
            if (c.claimAgeSeconds > 0 || c.otherServer)
                admin().exec({"update YS_JYXTFS set LQSJ00 = LQSJ00 - make_interval(secs => ?), "
                              "LQQD00 = LQQD00 - CASE WHEN ? THEN interval '1 day' ELSE interval '0' END "
                              "where ID0000 = ?",
                              {c.claimAgeSeconds, c.otherServer, id}});
            const qsizetype before = lis.operations().size();
            leftSeenBySecond = SendUnsentLisMessages(second, ConnectedLisObjects());
            secondCalls = lis.operations().mid(before);
            return !c.takenOver;
        });
        lis.clear();
        const SendEnd end = sendAsHolder(holder, atMoment);
        ASSERT_TRUE(atMoment.fired());
        EXPECT_EQ(end.error, "") << "the holder's send";
        const bool gone = end.gone;
        EXPECT_EQ(gone, c.takenOver);
        const QStringList ops = lis.operations();
        EXPECT_EQ(countOf(ops, "AddLab|" + group + "|96200"), 1) << "created once: " << s(ops.join(u' '));
        if (c.takenOver) {
            EXPECT_EQ(leftSeenBySecond, 0) << "the second sent it";
            EXPECT_EQ(countOf(secondCalls, "Save|" + group), 1) << s(secondCalls.join(u' '));
            EXPECT_EQ(countOf(secondCalls, "AddLab|"), c.at == TLisAtMoment::AtSave ? 0 : 1)
                << "a record the holder created is found, not created again: " << s(secondCalls.join(u' '));
        } else {
            EXPECT_EQ(leftSeenBySecond, 1) << "the second passed it by";
            EXPECT_TRUE(secondCalls.isEmpty()) << s(secondCalls.join(u' '));
        }
        EXPECT_EQ(countOf(ops, "Save|" + group), 1) << s(ops.join(u' '));
        EXPECT_EQ(committedRows("select ZT0000, FSJG00, FSCS00, LQBZ00 is null from YS_JYXTFS where ID0000 = " + id),
                  QStringList{"1|成功|1|t"});
        EXPECT_FALSE(holder.inTransaction());
        EXPECT_FALSE(second.inTransaction());
    }
}

// A message the laboratory refuses is kept with its reason and its claim given back: the
// next send (of any workstation) claims it at once and sends it, once.
TEST_F(LisOutboxTest, AFailedSendGivesItsClaimBackAndIsSentAgainOnce)
{
    lis.connect(dir.path(), {"AddLab=0"});
    postCommitted(db, QStringLiteral("770101"));
    EXPECT_EQ(SendUnsentLisMessages(db, ConnectedLisObjects()), 1);
    EXPECT_EQ(committedRows("select ZT0000, FSJG00, FSCS00, LQBZ00 is null from YS_JYXTFS"),
              QStringList{"2|调用检验系统(AddLab)时发生错误|1|t"});
    lis.setFixture({});
    lis.clear();
    TestSession second(QStringLiteral("second_workstation"));
    EXPECT_EQ(SendUnsentLisMessages(second, ConnectedLisObjects()), 0);
    EXPECT_EQ(countOf(lis.operations(), "AddLab|770101|96200"), 1) << s(lis.operations().join(u' '));
    EXPECT_EQ(committedRows("select ZT0000, FSJG00, FSCS00, LQBZ00 is null from YS_JYXTFS"), QStringList{"1|成功|2|t"});
}

// ---- the failover -------------------------------------------------------------------------

// A primary that waits for its standby at every commit, and that standby, with the
// outbox's table; the working service names both, the one that takes writes.
struct Pair {
    Pair()
        : primary(QStringLiteral("synchronous_standby_names = '*'\n")),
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
        DbSession admin(QStringLiteral("outbox_admin"), true);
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
        QFile schema(SourceFolder() + QStringLiteral("/db/schema/ys_jyxtfs.sql"));
        if (!schema.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("no db/schema/ys_jyxtfs.sql");
            return false;
        }
        // The table as the schema makes it: its statements, without their comments.
        const QString text = QString::fromUtf8(schema.readAll()).remove(QRegularExpression(QStringLiteral("--[^\n]*")));
        for (const QString& statement : text.split(u';'))
            if (!statement.trimmed().isEmpty())
                admin.exec(statement);
        admin.exec(QStringLiteral("CREATE TABLE YJ_YW0000 (YJDJH0 varchar(20), BRXM00 varchar(40))"));
        admin.exec(QStringLiteral("CREATE TABLE XT_COMMIT_MARK (SESSION_ID char(36) PRIMARY KEY, TOKEN char(36), "
                                  "MARKED timestamp NOT NULL)"));
        return true;
    }

    DbConnectParams working() const
    {
        DbConnectParams p = primary.params();
        p.host = primary.socketDir() + u',' + standby.socketDir();
        p.targetSessionAttrs = QStringLiteral("read-write");
        p.markCommits = true;
        p.settleCommitMs = 20000;
        return p;
    }

    QStringList rows(const QString& sql) const
    {
        DbSession read(QStringLiteral("outbox_read"), true);
        read.open(standby.params());
        QStringList out;
        DbResult q = read.exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c)
                cells << q.text(c);
            out << cells.join(u'|');
        }
        return out;
    }
};

// The primary dies while the holder is between the laboratory's look-up of the record and
// its creation, and the standby is promoted: a workstation that starts against the new
// primary finds the message claimed and leaves it; the holder creates the record and
// records its answer there. A holder that dies with the primary leaves its claim to run
// out, and the message is then sent once by the next start.
TEST_F(LisOutboxTest, FailoverAClaimedMessageIsNotSentAgainFromThePromotedStandby)
{
    struct Case {
        const char* name;
        bool holderLivesOn;
    };
    lis.connect(dir.path());
    for (const Case& c : std::vector<Case>{{"holder lives on", true}, {"holder dies with the primary", false}}) {
        SCOPED_TRACE(c.name);
        Pair pair;
        QString why;
        ASSERT_TRUE(pair.ready(why)) << s(why);
        const QString group = c.holderLivesOn ? QStringLiteral("780001") : QStringLiteral("780002");

        DbSession holder(QStringLiteral("outbox_holder"));
        holder.open(pair.working());
        holder.setRetryReadsOnLoss(true);
        postCommitted(holder, group);

        int leftSeenBySecond = -1;
        QStringList secondCalls;
        bool promoted = false;
        TLisAtMoment atMoment(ConnectedLisObjects(), TLisAtMoment::AfterLookUp, [&] {
            promoted = pair.primary.stopImmediately() && pair.standby.promote();
            if (!promoted)
                return false;
            DbSession second(QStringLiteral("outbox_second"));
            second.open(pair.working());
            const qsizetype before = lis.operations().size();
            leftSeenBySecond = SendUnsentLisMessages(second, ConnectedLisObjects());
            secondCalls = lis.operations().mid(before);
            return c.holderLivesOn;
        });
        lis.clear();
        const SendEnd end = sendAsHolder(holder, atMoment);
        EXPECT_EQ(end.error, "") << "the holder's send";
        const bool gone = end.gone;
        ASSERT_TRUE(promoted) << s(pair.primary.failure() + pair.standby.failure());
        EXPECT_EQ(gone, !c.holderLivesOn);
        EXPECT_EQ(leftSeenBySecond, 1) << "the workstation on the promoted standby left the claimed message";
        EXPECT_TRUE(secondCalls.isEmpty()) << s(secondCalls.join(u' '));
        if (c.holderLivesOn) {
            EXPECT_EQ(countOf(lis.operations(), "AddLab|" + group + "|96200"), 1) << s(lis.operations().join(u' '));
            EXPECT_EQ(pair.rows("select ZT0000, FSJG00, FSCS00, LQBZ00 is null from YS_JYXTFS"),
                      QStringList{"1|成功|1|t"});
            continue;
        }
        // The dead holder's claim, once its lease ran out: the next start sends it, once.
        EXPECT_EQ(countOf(lis.operations(), "AddLab|"), 0) << s(lis.operations().join(u' '));
        {
            DbSession admin(QStringLiteral("outbox_admin"), true);
            admin.open(pair.standby.params());
            admin.exec(QStringLiteral("update YS_JYXTFS set LQSJ00 = LQSJ00 - interval '301 seconds'"));
        }
        DbSession third(QStringLiteral("outbox_third"));
        third.open(pair.working());
        lis.clear();
        EXPECT_EQ(SendUnsentLisMessages(third, ConnectedLisObjects()), 0);
        EXPECT_EQ(countOf(lis.operations(), "AddLab|" + group + "|96200"), 1) << s(lis.operations().join(u' '));
        EXPECT_EQ(pair.rows("select ZT0000, FSJG00, FSCS00, LQBZ00 is null from YS_JYXTFS"), QStringList{"1|成功|1|t"});
    }
}

}  // namespace lisoutboxtest
