// Two workstations of one department calling the next patient of the department queue
// at the same moment: each call claims a different patient, and neither waits for the
// other's claim. Each workstation is a connection of its own (a DbSession) with a copy
// of the data module's component; a lock wait longer than a statement would end in the
// lock timeout set on both, so a claim that waited fails the test instead of hanging it.
#include "QueueFixture.h"
#include "registration/QueueOperations.h"
#include "registration/TransferRules.h"
#include "common/WsParams.h"
#include "support/ConcurrentChange.h"

#include <QString>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace queuetest;

class QueueConcurrencyTest : public QueueDb {
protected:
    static QueueStepCall callNext(int doctor, qint64 room)
    {
        QueueStepCall c;
        c.step = QueueStep::Call;
        c.doctor = doctor;
        c.department = Clinic;
        c.callRoom = room;
        c.commit = true;
        return c;
    }
    // The free department entries 1..n, in queue order.
    void addFreeEntries(int n)
    {
        admin().exec({"INSERT INTO SF_HZBR00 (ID0000, GHH000, BRID00, JZKS00, GHYS00, JZYS00, PBLX00, HZRQ00, HZZT00, "
                     "HZLB00, HZXH00, DLXH00, JHCS00) SELECT g, g::text, 400001, ?, 0, 0, '1', ?, '0', 1, g, g, 0 "
                     "FROM generate_series(1, ?) g",
                     {Clinic, today(), n}});
    }
};

TEST_F(QueueConcurrencyTest, AClaimHeldOpenByOneWorkstationIsSkippedByTheOther)
{
    addFreeEntries(3);
    TestSession a(QStringLiteral("queue_ws_a")), b(QStringLiteral("queue_ws_b"));
    a.exec("SET lock_timeout = '3s'");
    b.exec("SET lock_timeout = '3s'");
    TStoredProc spA = module.Sp_Ys_czjzcl, spB = module.Sp_Ys_czjzcl;

    // A calls and has not committed yet (its row stays locked); B calls meanwhile.
    QueueStepCall first = callNext(DrZhang, Room1);
    first.commit = false;
    RunQueueStep(a, spA, first);
    RunQueueStep(b, spB, callNext(DrLi, Room2));
    EXPECT_EQ(entry(2, "HZZT00"), "4") << "B called the next free patient at once";
    EXPECT_EQ(entry(2, "JZYS00").toInt(), DrLi);
    EXPECT_EQ(entry(2, "GHHZCK").toLongLong(), Room2);
    EXPECT_EQ(entry(1, "HZZT00"), "0") << "A's call is not committed yet";
    a.commit();
    EXPECT_EQ(entry(1, "HZZT00"), "4");
    EXPECT_EQ(entry(1, "JZYS00").toInt(), DrZhang);
    EXPECT_EQ(entry(1, "JHCS00").toInt(), 1);

    // A specific entry another workstation is changing is refused at once, not waited for.
    QueueStepCall accept;
    accept.entry = DbId(3);
    accept.step = QueueStep::Accept;
    accept.doctor = DrZhang;
    accept.department = Clinic;
    accept.commit = false;
    RunQueueStep(a, spA, accept);
    accept.doctor = DrLi;
    try {
        RunQueueStep(b, spB, accept);
        FAIL() << "the entry is being taken by another doctor";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QString::fromUtf8("该病人正在其他医生处处理，请稍后再试！"))) << e.text().toStdString();
    }
    a.commit();
    EXPECT_EQ(entry(3, "JZYS00").toInt(), DrZhang);
}

TEST_F(QueueConcurrencyTest, TheRoomCallTakesTheListsNextPatientSkippingOnlyTheOneAnotherWorkstationHolds)
{
    // Schedule groups: row 11 in group 2, rows 12 and 13 in group 1, row 14 without a
    // group (0); an entry of a schedule row that is gone counts as group 0 too.
    for (const auto& [id, group] : {std::pair{11, QVariant(2)}, {12, QVariant(1)}, {13, QVariant(1)}, {14, QVariant()}})
        admin().exec({"INSERT INTO SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHMZSJ, PBLX00, KSPBFZ) VALUES (?, ?, 0, ?, '1', ?)",
                      {id, Clinic, today(), group}});
    // id, holder, schedule type, place, schedule row
    const struct { int id, holder; const char* pblx; int dlxh; QVariant yspbid; } rows[] = {
        {1, 0, "1", 1, 11},      {2, 0, "1", 5, 12},      {3, 0, "1", 3, 13},      {4, DrLi, "0", 9, 13},
        {5, DrZhang, "0", 2, {}}, {6, 0, "1", 7, 14},      {7, 0, "1", 4, 99},      {8, DrLi, "1", 8, {}},
        {9, 0, "1", 0, {}},      {10, DrLi, "0", 6, {}}};
    for (const auto& r : rows)
        admin().exec({"INSERT INTO SF_HZBR00 (ID0000, GHH000, BRID00, JZKS00, GHYS00, JZYS00, PBLX00, HZRQ00, HZZT00, "
                      "HZLB00, HZXH00, DLXH00, JHCS00, YSPBID) VALUES (?, ?, 400001, ?, 0, ?, ?, ?, '0', 1, ?, ?, 0, ?)",
                      {r.id, QString::number(r.id), Clinic, r.holder, QString::fromLatin1(r.pblx), today(), r.id,
                       r.dlxh, r.yspbid}});
    admin().exec("UPDATE SF_HZBR00 SET HZZT00 = '1' WHERE ID0000 = 10");  // taken already: not called again

    TestSession a(QStringLiteral("queue_order_a")), b(QStringLiteral("queue_order_b")),
        c(QStringLiteral("queue_order_c"));
    b.exec("SET lock_timeout = '3s'");
    TStoredProc spB = module.Sp_Ys_czjzcl;
    // Another workstation keeps entry 6 locked (its claim not committed yet).
    a.exec("SELECT ID0000 FROM SF_HZBR00 WHERE ID0000 = 6 FOR UPDATE");

    // Dr Li's list order: group 0 (his own 8, then the free 7 and 6), group 1 (his own 4,
    // the free 3 and 2), group 2 (the free 1); 5 is Dr Zhang's, 9 has no place.
    const auto callOnce = [&](bool commit) {
        QueueStepCall call = callNext(DrLi, Room2);
        call.commit = commit;
        RunQueueStep(b, spB, call);
        return b.scalar({"SELECT ID0000 FROM SF_HZBR00 WHERE JZYS00 = ? AND HZZT00 = '4' AND JHCS00 = 1 "
                         "AND GHHZCK = ?",
                         {DrLi, Room2}})
            .toInt();
    };
    std::vector<int> called;
    // The first call left open: it holds the one row it took and no other, so a third
    // workstation locks at once every entry still waiting but those two.
    called.push_back(callOnce(false));
    EXPECT_EQ(c.scalar("SELECT count(*) FROM (SELECT ID0000 FROM SF_HZBR00 WHERE HZZT00 = '0' "
                       "FOR UPDATE SKIP LOCKED) x").toInt(),
              a.scalar("SELECT count(*) FROM SF_HZBR00 WHERE HZZT00 = '0'").toInt() - 2)
        << "B holds only the entry it took, A only its own";
    c.rollback();
    b.commit();
    for (int k = 0; k < 5; ++k) {
        admin().exec({"UPDATE SF_HZBR00 SET HZZT00 = '1' WHERE ID0000 = ?", {called.back()}});
        called.push_back(callOnce(true));
    }
    EXPECT_EQ(called, (std::vector<int>{8, 7, 4, 3, 2, 1})) << "6 is skipped while A holds it";
    a.commit();
    admin().exec({"UPDATE SF_HZBR00 SET HZZT00 = '1' WHERE ID0000 = ?", {called.back()}});
    EXPECT_EQ(callOnce(true), 6) << "and called once A let go";
    admin().exec("UPDATE SF_HZBR00 SET HZZT00 = '1' WHERE ID0000 = 6");
    try {
        callOnce(true);
        ADD_FAILURE() << "nobody of Dr Li's list waits";
    } catch (const DbError& e) {
        b.rollback();
        EXPECT_TRUE(e.text().contains(QString::fromUtf8("当前没有候诊的病人！"))) << e.text().toStdString();
    }
    EXPECT_EQ(entry(5, "HZZT00"), "0") << "Dr Zhang's own entry is not Dr Li's to call";
    EXPECT_EQ(entry(9, "HZZT00"), "0") << "an entry without a place is not called";
}

// The queue is first come, first called: the call index keeps an entry of every patient
// already called until the table is vacuumed, all of them ahead of the first one still
// waiting. A day's moved queue must get the table vacuumed however many entries of past
// days it holds, and once it is, the call goes down to the waiting entries at once and
// calls the same patient as before; one another workstation holds is still passed over.
TEST_F(QueueConcurrencyTest, TheRoomCallStopsReadingTheDaysCalledEntriesOnceTheTableIsVacuumed)
{
    constexpr int Entries = 12000, Called = 11500;
    // The server's own vacuum would come at a moment of its choosing: this test vacuums.
    admin().exec("ALTER TABLE SF_HZBR00 SET (autovacuum_enabled = false)");
    addFreeEntries(Entries);
    // Called, taken and finished, each step its own write, as the workstations do it.
    for (const char* state : {"4", "1", "3"})
        admin().exec({"UPDATE SF_HZBR00 SET HZZT00 = ? WHERE ID0000 <= ?", {QString::fromLatin1(state), Called}});

    // The dead versions after which the autovacuum takes the table, reckoned as it does
    // (the table's own settings, else the server's) for a table of a year of entries.
    const double threshold =
        admin()
            .scalar({"SELECT COALESCE((SELECT option_value FROM pg_options_to_table(c.reloptions) "
                     "WHERE option_name = 'autovacuum_vacuum_threshold'), current_setting('autovacuum_vacuum_threshold'))::float8 "
                     "+ COALESCE((SELECT option_value FROM pg_options_to_table(c.reloptions) "
                     "WHERE option_name = 'autovacuum_vacuum_scale_factor'), current_setting('autovacuum_vacuum_scale_factor'))::float8 "
                     "* ? FROM pg_class c WHERE c.oid = 'sf_hzbr00'::regclass",
                     {1000000}})
            .toDouble();
    EXPECT_LE(threshold, 3.0 * Called) << "the day's moved queue gets the table vacuumed";

    TestSession b(QStringLiteral("queue_vacuum_b"));
    // What Dr Li's room call would read and whom it would call, undone afterwards.
    const auto call = [&b] {
        DbResult r = b.execWrite({"EXPLAIN (ANALYZE, BUFFERS, COSTS OFF, TIMING OFF) "
                                  "SELECT * FROM SP_YS_CZJZCL(?::numeric, ?::integer, ?::integer, ?::integer, "
                                  "?::integer, ?::text, ?::numeric)",
                                  {0, DrLi, Clinic, 4, DrLi, QStringLiteral("N"), Room2}});
        int buffers = -1;
        static const QRegularExpression hits(QStringLiteral("Buffers: shared hit=(\\d+)(?: read=(\\d+))?"));
        while (buffers < 0 && r.next()) {
            const QRegularExpressionMatch m = hits.match(r.text(0));
            if (m.hasMatch())
                buffers = m.captured(1).toInt() + m.captured(2).toInt();
        }
        const qint64 id =
            b.scalar({"SELECT ID0000 FROM SF_HZBR00 WHERE HZZT00 = '4' AND JZYS00 = ? AND GHHZCK = ?", {DrLi, Room2}})
                .toLongLong();
        b.rollback();
        return std::pair{buffers, id};
    };
    call();  // the first look marks the called entries' index items dead; the pages stay
    const auto [before, first] = call();
    ASSERT_GT(before, 0) << "the plan shows the call's buffers";
    EXPECT_EQ(first, Called + 1);

    admin().exec("VACUUM SF_HZBR00");
    call();  // the first write after the vacuum looks for room for its row's new version
    const auto [after, same] = call();
    EXPECT_EQ(same, Called + 1) << "the same patient";
    EXPECT_LT(after * 2, before) << "the called entries' pages are no longer read";

    // Another workstation holds the patient the call would take: the next one is called.
    TestSession a(QStringLiteral("queue_vacuum_a"));
    a.exec({"SELECT ID0000 FROM SF_HZBR00 WHERE ID0000 = ? FOR UPDATE", {Called + 1}});
    const auto [held, next] = call();
    EXPECT_EQ(next, Called + 2);
    EXPECT_LT(held * 2, before);
    a.rollback();
    admin().exec("ALTER TABLE SF_HZBR00 RESET (autovacuum_enabled)");
}

TEST_F(QueueConcurrencyTest, TwoWorkstationsCallingTogetherNeverGetTheSamePatient)
{
    constexpr int Rounds = 60;
    addFreeEntries(2 * Rounds + 10);
    std::atomic<bool> go{false};
    std::vector<qint64> calledA, calledB;
    QString errorA, errorB;
    const TStoredProc proc = module.Sp_Ys_czjzcl;
    auto workstation = [&](const QString& name, int doctor, qint64 room, std::vector<qint64>& called, QString& error) {
        try {
            TestSession db(name);
            db.exec("SET lock_timeout = '3s'");
            TStoredProc sp = proc;
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < Rounds; ++i) {
                RunQueueStep(db, sp, callNext(doctor, room));
                // The patient this call claimed: the doctor's latest call.
                called.push_back(db.scalar({"SELECT ID0000 FROM SF_HZBR00 WHERE JZYS00 = ? AND HZZT00 = '4' "
                                           "ORDER BY JHSJ00 DESC, ID0000 DESC LIMIT 1",
                                           {doctor}})
                                     .toLongLong());
                // Taken at once, so the doctor's next call is the only one he has open.
                QueueStepCall take;
                take.entry = DbId(called.back());
                take.step = QueueStep::Accept;
                take.doctor = doctor;
                take.department = Clinic;
                RunQueueStep(db, sp, take);
            }
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    };
    std::thread ta(workstation, QStringLiteral("queue_thread_a"), DrZhang, Room1, std::ref(calledA), std::ref(errorA));
    std::thread tb(workstation, QStringLiteral("queue_thread_b"), DrLi, Room2, std::ref(calledB), std::ref(errorB));
    go = true;
    ta.join();
    tb.join();
    ASSERT_TRUE(errorA.isEmpty()) << errorA.toStdString();
    ASSERT_TRUE(errorB.isEmpty()) << errorB.toStdString();
    ASSERT_EQ(calledA.size(), static_cast<size_t>(Rounds));
    ASSERT_EQ(calledB.size(), static_cast<size_t>(Rounds));
    std::set<qint64> all(calledA.begin(), calledA.end());
    all.insert(calledB.begin(), calledB.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(2 * Rounds)) << "no patient was called twice";
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM SF_HZBR00 WHERE HZZT00 = '1'").toInt(), 2 * Rounds);
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM SF_HZBR00 WHERE JHCS00 > 1").toInt(), 0) << "each called once";
    EXPECT_EQ(admin().scalar("SELECT max(DLXH00) FROM SF_HZBR00 WHERE HZZT00 = '1'").toInt(), 2 * Rounds)
        << "the first 120 in queue order were called, none skipped";
}

TEST_F(QueueConcurrencyTest, AStepOnAnEntryHeldForAMomentGoesOnAsSoonAsTheOtherWorkstationLetsGo)
{
    addFreeEntries(2);
    TestSession b(QStringLiteral("queue_hold_b"));
    b.exec("SET lock_timeout = '3s'");
    TStoredProc spB = module.Sp_Ys_czjzcl;

    // Another workstation's call looked at entry 1 and keeps it locked until it commits,
    // a little later; B's accept of the entry waits for that, not for a pause of its own.
    std::atomic<bool> locked{false};
    QString holderError;
    std::thread holder([&locked, &holderError] {
        try {
            TestSession a(QStringLiteral("queue_hold_a"));
            a.exec("SELECT ID0000 FROM SF_HZBR00 WHERE ID0000 = 1 FOR UPDATE");
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            a.commit();
        } catch (const std::exception& e) {
            holderError = QString::fromUtf8(e.what());
            locked = true;
        }
    });
    while (!locked.load())
        std::this_thread::yield();
    QueueStepCall accept;
    accept.entry = DbId(1);
    accept.step = QueueStep::Accept;
    accept.doctor = DrLi;
    accept.department = Clinic;
    accept.commit = true;
    QElapsedTimer took;
    took.start();
    QString error;
    try {
        RunQueueStep(b, spB, accept);
    } catch (const DbError& e) {
        error = e.text();
    }
    const qint64 ms = took.elapsed();
    holder.join();
    ASSERT_TRUE(holderError.isEmpty()) << holderError.toStdString();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(entry(1, "HZZT00"), "1");
    EXPECT_EQ(entry(1, "JZYS00").toInt(), DrLi);
    EXPECT_GE(ms, 250) << "the accept waited for the other workstation";
    EXPECT_LT(ms, 1000) << "and went on when it let go";
    EXPECT_EQ(b.scalar("SHOW lock_timeout").toString(), QStringLiteral("3s")) << "the session's own limit is back";

    // Held past a second, the step is refused with its text and the session keeps its limit.
    TestSession a(QStringLiteral("queue_hold_c"));
    a.exec("SELECT ID0000 FROM SF_HZBR00 WHERE ID0000 = 2 FOR UPDATE");
    accept.entry = DbId(2);
    took.restart();
    try {
        RunQueueStep(b, spB, accept);
        ADD_FAILURE() << "the entry is held by another workstation";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QString::fromUtf8("该病人正在其他医生处处理，请稍后再试！"))) << e.text().toStdString();
    }
    EXPECT_GE(took.elapsed(), 900);
    EXPECT_LT(took.elapsed(), 2500) << "a second, not the session's three";
    a.commit();
    EXPECT_EQ(entry(2, "HZZT00"), "0");
    EXPECT_EQ(b.scalar("SHOW lock_timeout").toString(), QStringLiteral("3s"));
}

// Two workstations opening the nurses' queue on a database without the pre-registration
// category at the same moment: the later one waits for the category the first is making
// and leaves it, rather than failing on its key ("插入预挂号失败…").
TEST_F(QueueConcurrencyTest, ThePreRegistrationCategoryMadeByTwoWorkstationsAtOnceIsMadeOnce)
{
    WsParams.YS_HSZYGH = true;
    admin().exec("DELETE FROM BM_GHLBB0 WHERE LBBH00 = -99999");
    TConcurrentChange other(QStringLiteral("category_other_ws"));
    other.Begin([](DbSession& s) {
        s.exec("insert into BM_GHLBB0 (LBBH00,LBMC00,SFYX00,PY0000,WB0000,GHQXBZ,GHDJ00) "
               "values (-99999,'预挂号','Y','ygh','crk','0',-1)");
    });
    EXPECT_TRUE(other.Run([&] { EnsurePreRegistrationCategory(db, WsParams); })) << "it waits for the other's row";
    EXPECT_TRUE(boxes.take().empty()) << "no failure said";
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM BM_GHLBB0 WHERE LBBH00 = -99999").toInt(), 1);
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
