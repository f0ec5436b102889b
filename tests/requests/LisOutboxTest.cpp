// The outbox's claim of a message outlives the connection that took it: a workstation that
// starts while another is between the laboratory's look-up of the record and its creation
// leaves the message to that one while it may still be sending, and takes it over only once
// its holder is gone (the claim's lease ran out; or its server process ended, on the server
// that took the claim, and the claim is older than a call of the laboratory takes). Two
// senders never both create the record; a takeover after a holder that created it finds the
// record and creates none. A removal the laboratory may refuse is claimed the same way: a
// takeover after a holder whose ask went through and whose finish never committed finds
// the record gone at the laboratory and finishes the removal without asking again. With the
// two real clusters of the failover: a primary that dies while the holder calls the
// laboratory does not hand the message (or the removal) to a workstation on the promoted
// standby.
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
// send: just after the look-up of the record and before its creation (or its removal), at
// the save that ends the message (the record created), or just after that save (the
// laboratory has answered, nothing is recorded yet). The action says whether the sender
// lives on.
class TLisAtMoment : public ILisObjects {
public:
    enum Moment { AfterLookUp, AtSave, AfterSave };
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
        const bool saved = m_real.Save();
        if (m_at == AfterSave)
            fire();
        return saved;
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

// How the holder's settle of a removal ended: as the send, and the end it reported.
struct SettleEnd : SendEnd {
    std::optional<LabRemovalEnd> end;
};
SettleEnd settleAsHolder(DbSession& holder, ILisObjects& lis, qint64 id)
{
    SettleEnd end;
    try {
        end.end = SettleLabRemoval(holder, lis, id);
    } catch (const HolderGone&) {
        end.gone = true;
    } catch (const DbError& e) {
        end.error = e.text().toStdString();
        RollbackQuietly(holder);
    }
    return end;
}

// What is sent or asked: a message, or a removal the laboratory may refuse: its 冲销 (the
// record removed, operation "4"), the undo of a 冲销 (the same, then the request's own
// group sent again), its deletion (its tests removed from the record, operation "3").
enum class What { Send, Cancel, UndoCancel, Delete };

// The removal of request Number of visit 96200, whose laboratory record is Group: the
// laboratory told as the request pages tell it, the database's part the void of the
// request; the undo of a 冲销 followed by the request of group After.
LabRemoval labRemoval(What what, const QString& number, const QString& group, const QString& after)
{
    LabRemoval r;
    r.kind = what == What::Delete ? 2 : what == What::Cancel ? 4 : 5;
    LisRequestArgs a;
    a.operation = what == What::Delete ? QStringLiteral("3") : QStringLiteral("4");
    if (what == What::Delete)
        a.removedTests = QStringLiteral("WBC,RBC");
    a.id = QStringLiteral("96200");
    a.requestNumber = number;
    a.oldGroup = group;
    a.patientName = QStringLiteral("陈明");
    a.saveAtEnd = true;
    r.tell.operations.push_back(a);
    r.tell.failureLog = r.kind;
    if (what != What::Delete)
        r.tell.failureText = QStringLiteral("删除检验单时检验接口发生错误!");
    QVariantMap params;
    params[QStringLiteral("YJDJH0")] = number;
    params[QStringLiteral("name")] = QStringLiteral("血常规");
    r.finish.push_back({QStringLiteral("作废"), params});
    if (what == What::UndoCancel)
        r.after = labRequest(after);
    return r;
}

// The pending removal, committed as the workstation that removes marks it.
qint64 markCommitted(DbSession& db, const LabRemoval& r)
{
    UnitOfWork work(db);
    const qint64 id = MarkLabRemoval(db, r);
    work.commit();
    return id;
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
// A removal the same, at the moment between the laboratory's answer and the commit that
// finishes it: the laboratory is asked to remove the record once, the request is removed
// in the database once, and nothing is recorded as refused; a takeover finds the record
// gone and finishes without asking. A deletion only takes its tests out of the record,
// which the laboratory keeps, and its library has no look-up of a record's tests: a
// takeover asks it again. A refusal of the laboratory leaves the request as it was.
TEST_F(LisOutboxTest, TwoSendersNeverBothCreateTheRecordAndAGoneHoldersMessageIsTakenOver)
{
    struct Case {
        const char* name;
        What what;
        TLisAtMoment::Moment at;
        bool holderConnectionEnds;  // its server process ended (its row lock went with it)
        int claimAgeSeconds;        // how long ago the claim was taken, when the second starts
        bool otherServer;           // the claim was taken on another server (before a failover)
        bool takenOver;
        bool refused = false;  // the laboratory refuses the removal (its sample taken)
        int asks = 1;          // times the laboratory is asked to remove
        bool livesOn = false;  // a holder taken over goes on to record its answer (not its own now)
    };
    const TLisAtMoment::Moment lookUp = TLisAtMoment::AfterLookUp, answered = TLisAtMoment::AfterSave;
    const std::vector<Case> cases = {
        {"holder sending, claim fresh", What::Send, lookUp, false, 0, false, false},
        {"holder lost its connection and still sends", What::Send, lookUp, true, 0, false, false},
        {"holder lost its connection 5 s ago", What::Send, lookUp, true, 5, false, false},
        {"holder gone 11 s after its claim", What::Send, lookUp, true, 11, false, true},
        {"holder gone after creating the record", What::Send, TLisAtMoment::AtSave, true, 11, false, true},
        {"claim of another server 11 s old", What::Send, lookUp, true, 11, true, false},
        {"claim of another server 290 s old", What::Send, lookUp, true, 290, true, false},
        {"claim of another server, lease ran out", What::Send, lookUp, true, 301, true, true},
        {"holder connected and stalled for 290 s", What::Send, lookUp, false, 290, false, false},
        {"holder connected, lease ran out", What::Send, lookUp, false, 301, false, true},
        {"冲销: holder lost its connection at the answer and records it", What::Cancel, answered, true, 0, false,
         false},
        {"冲销: holder gone at the answer, 11 s after its claim", What::Cancel, answered, true, 11, false, true},
        {"冲销: holder connected at the answer, lease ran out", What::Cancel, answered, false, 301, false, true},
        {"冲销: holder stalled past its lease at the answer, then goes on", What::Cancel, answered, false, 301, false,
         true, false, 1, true},
        {"undo of a 冲销: claim of another server 290 s old", What::UndoCancel, answered, true, 290, true, false},
        {"undo of a 冲销: claim of another server, lease ran out", What::UndoCancel, answered, true, 301, true,
         true},
        {"deletion: holder lost its connection at the answer and records it", What::Delete, answered, true, 0, false,
         false},
        {"deletion: holder gone at the answer, its record kept: asked again", What::Delete, answered, true, 11, false,
         true, false, 2},
        {"冲销 refused: holder records the refusal", What::Cancel, lookUp, false, 0, false, false, true},
        {"冲销 refused: holder gone before asking, taken over", What::Cancel, lookUp, true, 11, false, true, true},
    };
    lis.connect(dir.path());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString group = QStringLiteral("77%1").arg(++n, 4, 10, QLatin1Char('0'));
        const QString after = QStringLiteral("78%1").arg(n, 4, 10, QLatin1Char('0'));
        const QString number = QStringLiteral("96%1").arg(n, 8, 10, QLatin1Char('0'));
        postCommitted(db, group);
        const bool removal = c.what != What::Send;
        QString id;
        if (removal) {
            // The laboratory holds the request's record; the removal is decided and pending.
            ASSERT_EQ(SendUnsentLisMessages(db, ConnectedLisObjects()), 0);
            request(number, 96005, "1");
            id = QString::number(markCommitted(db, labRemoval(c.what, number, group, after)));
            if (c.refused)
                lis.setFixture({"DelRecord=0"});
        } else {
            id = committedRows("select ID0000 from YS_JYXTFS where YJFZH0 = '" + group + "'").value(0);
        }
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
            return !c.takenOver || c.livesOn;
        });
        lis.clear();
        const SettleEnd end = removal ? settleAsHolder(holder, atMoment, id.toLongLong())
                                      : SettleEnd{sendAsHolder(holder, atMoment), std::nullopt};
        ASSERT_TRUE(atMoment.fired());
        EXPECT_EQ(end.error, "") << "the holder's send";
        const bool gone = end.gone;
        EXPECT_EQ(gone, c.takenOver && !c.livesOn);
        const QStringList ops = lis.operations();
        EXPECT_FALSE(holder.inTransaction());
        EXPECT_FALSE(second.inTransaction());
        if (removal) {
            lis.setFixture({});
            const QString told = c.what == What::Delete ? QStringLiteral("DelRTest|") : QStringLiteral("DelRecord|");
            const int toldPerAsk = c.what == What::Delete ? 2 : 1;
            EXPECT_EQ(countOf(ops, told), c.asks * toldPerAsk) << s(ops.join(u' '));
            if (!c.takenOver) {
                EXPECT_TRUE(end.end.has_value()) << "the holder's settle ended";
                if (end.end) {
                    EXPECT_EQ(end.end->kind, c.refused ? LabRemovalEnd::Refused : LabRemovalEnd::Removed)
                        << s(end.end->text);
                }
                EXPECT_EQ(leftSeenBySecond, 1) << "the second passed the removal by";
                EXPECT_TRUE(secondCalls.isEmpty()) << s(secondCalls.join(u' '));
            } else {
                if (c.livesOn) {
                    EXPECT_TRUE(end.end.has_value()) << "the holder's settle ended";
                    if (end.end) {
                        EXPECT_EQ(end.end->kind, LabRemovalEnd::Gone) << "its answer is the new holder's to record";
                    }
                }
                EXPECT_EQ(leftSeenBySecond, 0) << "the second settled it";
                EXPECT_EQ(countOf(secondCalls, "FindRecord|" + group + "|96200"), 1) << s(secondCalls.join(u' '));
                EXPECT_EQ(countOf(secondCalls, told), (c.refused || c.asks > 1) ? toldPerAsk : 0)
                    << "a record gone at the laboratory is not asked about again: " << s(secondCalls.join(u' '));
            }
            EXPECT_EQ(committedRows("select ZT0000, FSJG00, LQBZ00 is null from YS_JYXTFS where ID0000 = " + id),
                      QStringList{c.refused ? "R|检验系统删除纪录时(DelRecord)发生错误|t" : "1|成功|t"});
            EXPECT_EQ(committedRows("select XMZT00 from YJ_YW0000 where YJDJH0 = '" + number + "'"),
                      QStringList{c.refused ? "1" : "6"})
                << "removed once the laboratory removed it, kept when it refused";
            EXPECT_EQ(committedRows("select ZT0000 || ':' || PCH000 from YS_JYXTFS where FYID00 = " + id),
                      c.what == What::UndoCancel ? QStringList{"1:after-" + id} : QStringList{})
                << "nothing told back; what follows the undo sent";
            EXPECT_EQ(countOf(ops, "AddLab|" + after + "|96200"), c.what == What::UndoCancel ? 1 : 0)
                << s(ops.join(u' '));
            continue;
        }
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

// A removal another workstation settled (its start came between the mark and the ask):
// the workstation that marked it is told how it ended, and the laboratory is not asked
// again.
TEST_F(LisOutboxTest, ARemovalSettledElsewhereIsReportedAsItEndedAndNotAskedAgain)
{
    struct Case {
        const char* name;
        bool refused;
    };
    lis.connect(dir.path());
    int n = 0;
    for (const Case& c : std::vector<Case>{{"removed", false}, {"refused", true}}) {
        SCOPED_TRACE(c.name);
        const QString group = QStringLiteral("79%1").arg(++n, 4, 10, QLatin1Char('0'));
        const QString number = QStringLiteral("97%1").arg(n, 8, 10, QLatin1Char('0'));
        postCommitted(db, group);
        ASSERT_EQ(SendUnsentLisMessages(db, ConnectedLisObjects()), 0);
        request(number, 96005, "1");
        const qint64 id = markCommitted(db, labRemoval(What::Cancel, number, group, {}));
        lis.setFixture(c.refused ? QStringList{"DelRecord=0"} : QStringList{});
        TestSession second(QStringLiteral("second_workstation"));
        EXPECT_EQ(SendUnsentLisMessages(second, ConnectedLisObjects()), 0);
        lis.setFixture({});
        lis.clear();
        const LabRemovalEnd end = SettleLabRemoval(db, ConnectedLisObjects(), id);
        EXPECT_EQ(end.kind, c.refused ? LabRemovalEnd::Refused : LabRemovalEnd::Removed);
        EXPECT_EQ(s(end.text), c.refused ? "检验系统删除纪录时(DelRecord)发生错误" : "");
        EXPECT_TRUE(lis.calls().isEmpty()) << s(lis.calls().join(u' '));
        EXPECT_EQ(committedRows("select XMZT00 from YJ_YW0000 where YJDJH0 = '" + number + "'"),
                  QStringList{c.refused ? "1" : "6"});
        EXPECT_FALSE(db.inTransaction());
    }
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
        admin.exec(QStringLiteral("CREATE TABLE YJ_YW0000 (YJDJH0 varchar(20), BRXM00 varchar(40), XMZT00 char(1))"));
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
// A removal (a 冲销) the same, the primary dying between the laboratory's answer and the
// commit that finishes it: the holder that lives on finishes it on the new primary; the
// next start after a holder that died with the primary finds the record gone at the
// laboratory and finishes it without asking again. The laboratory is asked once, the
// request voided once, nothing recorded as refused.
TEST_F(LisOutboxTest, FailoverAClaimedMessageIsNotSentAgainFromThePromotedStandby)
{
    struct Case {
        const char* name;
        bool holderLivesOn;
        bool removal = false;
    };
    lis.connect(dir.path());
    for (const Case& c : std::vector<Case>{{"holder lives on", true},
                                           {"holder dies with the primary", false},
                                           {"removal, holder lives on", true, true},
                                           {"removal, holder dies with the primary", false, true}}) {
        SCOPED_TRACE(c.name);
        Pair pair;
        QString why;
        ASSERT_TRUE(pair.ready(why)) << s(why);
        const QString group = QStringLiteral("78000%1").arg((c.holderLivesOn ? 1 : 2) + (c.removal ? 2 : 0));
        const QString number = QStringLiteral("9600000") + group.right(1);

        DbSession holder(QStringLiteral("outbox_holder"));
        holder.open(pair.working());
        holder.setRetryReadsOnLoss(true);
        postCommitted(holder, group);
        qint64 removalId = 0;
        if (c.removal) {
            // The laboratory holds the request's record; its 冲销 is decided and pending.
            ASSERT_EQ(SendUnsentLisMessages(holder, ConnectedLisObjects()), 0);
            {
                UnitOfWork work(holder);
                holder.exec({"insert into YJ_YW0000 (YJDJH0, BRXM00, XMZT00) values (?, '陈明', '1')", {number}});
                work.commit();
            }
            removalId = markCommitted(holder, labRemoval(What::Cancel, number, group, {}));
            ASSERT_GT(removalId, 0);
        }

        int leftSeenBySecond = -1;
        QStringList secondCalls;
        bool promoted = false;
        TLisAtMoment atMoment(ConnectedLisObjects(), c.removal ? TLisAtMoment::AfterSave : TLisAtMoment::AfterLookUp,
                              [&] {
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
        const SettleEnd end = c.removal ? settleAsHolder(holder, atMoment, removalId)
                                        : SettleEnd{sendAsHolder(holder, atMoment), std::nullopt};
        EXPECT_EQ(end.error, "") << "the holder's send";
        const bool gone = end.gone;
        ASSERT_TRUE(promoted) << s(pair.primary.failure() + pair.standby.failure());
        EXPECT_EQ(gone, !c.holderLivesOn);
        EXPECT_EQ(leftSeenBySecond, 1) << "the workstation on the promoted standby left the claimed message";
        EXPECT_TRUE(secondCalls.isEmpty()) << s(secondCalls.join(u' '));
        if (c.removal) {
            EXPECT_EQ(countOf(lis.operations(), "DelRecord|" + group + "|96200"), 1) << s(lis.operations().join(u' '));
            const QString removal = QString::number(removalId);
            if (c.holderLivesOn) {
                EXPECT_TRUE(end.end.has_value()) << "the holder's settle ended";
                if (end.end) {
                    EXPECT_EQ(end.end->kind, LabRemovalEnd::Removed) << s(end.end->text);
                }
            } else {
                // The dead holder's claim, once its lease ran out: the next start finds the
                // record gone at the laboratory and finishes the removal, asking nothing again.
                EXPECT_EQ(pair.rows("select ZT0000 from YS_JYXTFS where ID0000 = " + removal), QStringList{"P"});
                {
                    DbSession admin(QStringLiteral("outbox_admin"), true);
                    admin.open(pair.standby.params());
                    admin.exec(QStringLiteral("update YS_JYXTFS set LQSJ00 = LQSJ00 - interval '301 seconds'"));
                }
                DbSession third(QStringLiteral("outbox_third"));
                third.open(pair.working());
                lis.clear();
                EXPECT_EQ(SendUnsentLisMessages(third, ConnectedLisObjects()), 0);
                EXPECT_EQ(countOf(lis.operations(), "FindRecord|" + group + "|96200"), 1)
                    << s(lis.operations().join(u' '));
                EXPECT_EQ(countOf(lis.operations(), "DelRecord|"), 0) << s(lis.operations().join(u' '));
            }
            EXPECT_EQ(pair.rows("select ZT0000, FSJG00, LQBZ00 is null from YS_JYXTFS where ID0000 = " + removal),
                      QStringList{"1|成功|t"});
            EXPECT_EQ(pair.rows("select XMZT00 from YJ_YW0000"), QStringList{"6"});
            EXPECT_EQ(pair.rows("select count(*) from YS_JYXTFS where ZT0000 <> '1'"), QStringList{"0"});
            continue;
        }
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
