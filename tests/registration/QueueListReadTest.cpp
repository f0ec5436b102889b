// The waiting list of a window that stays open, read again while another workstation calls,
// takes and registers patients (each workstation a connection of its own): only the
// entries that came or changed since the last read are read whole, and the list is the
// one a full read gives at that moment, in its order; the refresh reads every entry anew.
#include "QueueFixture.h"
#include "db/DbError.h"
#include "registration/QueueDesk.h"
#include "registration/QueueLists.h"
#include "registration/QueueOperations.h"
#include "registration/RegistrationSessions.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace queuetest;

class QueueListReadTest : public QueueDb {
protected:
    // The department entries 1..n, free and waiting, in queue order, patient k for entry k.
    void addFreeEntries(int n)
    {
        for (int k = 1; k <= n; ++k)
            addEntry(k, QStringLiteral("0"), 0, QStringLiteral("1"), k, 0, FirstPatient + k);
    }
    // Doctor Li's workstation calls the next patient of his room, committed.
    void liCallsNext(DbSession& li)
    {
        QueueStepCall c;
        c.step = QueueStep::Call;
        c.doctor = DrLi;
        c.department = Clinic;
        c.callRoom = Room2;
        c.commit = true;
        TStoredProc sp = module.Sp_Ys_czjzcl;
        RunQueueStep(li, sp, c);
    }
    static std::vector<QueueEntry> fullRead(DbSession& db)
    {
        return LoadWaitingEntries(db, QueueWindowKind::Department, Clinic, DrZhang, false);
    }
    // The same entries in the same order with the same texts shown.
    static void expectSameList(const std::vector<QueueEntry>& shown, const std::vector<QueueEntry>& full)
    {
        ASSERT_EQ(shown.size(), full.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shown[i].ID0000, full[i].ID0000);
            EXPECT_EQ(shown[i].HZZT00, full[i].HZZT00);
            EXPECT_EQ(shown[i].JZYS00, full[i].JZYS00);
            EXPECT_EQ(shown[i].XM0000, full[i].XM0000);
            EXPECT_EQ(shown[i].HZXHMC, full[i].HZXHMC);
            EXPECT_EQ(shown[i].BJBZ00, full[i].BJBZ00);
            EXPECT_EQ(shown[i].BBH000, full[i].BBH000);
        }
    }
    static std::vector<qint64> ids(const std::vector<QueueEntry>& list)
    {
        std::vector<qint64> v;
        for (const QueueEntry& e : list)
            v.push_back(e.ID0000.value());
        return v;
    }
};

TEST_F(QueueListReadTest, AReadAgainFetchesOnlyWhatCameOrChangedAndShowsWhatAFullReadShows)
{
    addFreeEntries(6);
    QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), false);
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsRead, 6u);
    expectSameList(desk.waiting, fullRead(his));
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsRead, 0u) << "nothing changed: no entry read whole";
    expectSameList(desk.waiting, fullRead(his));

    // Meanwhile: doctor Li calls the first patient (who leaves Zhang's list), a patient
    // arrives, and the desk moves entry 3 behind the others.
    TestSession li(QStringLiteral("queue_list_li"));
    liCallsNext(li);
    addEntry(7, QStringLiteral("0"), 0, QStringLiteral("1"), 7, 0, FirstPatient + 7);
    admin().exec("UPDATE SF_HZBR00 SET DLXH00 = 10 WHERE ID0000 = 3");
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsRead, 2u) << "the new entry and the moved one";
    EXPECT_EQ(ids(desk.waiting), (std::vector<qint64>{2, 4, 5, 6, 7, 3}));
    expectSameList(desk.waiting, fullRead(his));

    // Zhang's own call: the reload after it reads the called entry alone, shown first.
    Login().CurRoomNo = QString::number(Room1);
    desk.BtnJzClick();
    EXPECT_EQ(desk.waitingRowsRead, 1u);
    ASSERT_FALSE(desk.waiting.empty());
    EXPECT_EQ(desk.waiting.front().ID0000, DbId(2));
    EXPECT_EQ(desk.waiting.front().HZZT00, QStringLiteral("4"));
    EXPECT_EQ(desk.waiting.front().JZYS00, DrZhang);
    expectSameList(desk.waiting, fullRead(his));
}

TEST_F(QueueListReadTest, AnEntryTakenBetweenTheTwoReadsDropsOutAndOneChangedAgainComesAsItIsNow)
{
    addFreeEntries(4);
    QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), false);
    desk.LoadWaitingList();
    admin().exec("UPDATE SF_HZBR00 SET HZXHMC = 'A01' WHERE ID0000 IN (1, 3)");

    // Between the read of the versions and the read of the changed entries, Li calls the
    // first patient and entry 3 is renumbered again.
    TestSession li(QStringLiteral("queue_list_li2"));
    bool done = false;
    his.setStatementTrace([&](const QByteArray& sql, const QList<QByteArray>&) {
        if (done || !sql.contains("any("))
            return;
        done = true;
        liCallsNext(li);
        admin().exec("UPDATE SF_HZBR00 SET HZXHMC = 'A03' WHERE ID0000 = 3");
    });
    desk.LoadWaitingList();
    his.setStatementTrace({});
    ASSERT_TRUE(done);
    EXPECT_EQ(ids(desk.waiting), (std::vector<qint64>{2, 3, 4})) << "entry 1 went to doctor Li";
    ASSERT_EQ(desk.waiting.size(), 3u);
    EXPECT_EQ(desk.waiting[1].HZXHMC, QStringLiteral("A03"));

    // The next read takes entry 3 with the version it now has and reads nothing whole.
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsRead, 0u);
    expectSameList(desk.waiting, fullRead(his));
}

TEST_F(QueueListReadTest, TheRefreshReadsEveryEntryAnewWithWhatChangedInThePatientsRows)
{
    addFreeEntries(3);
    QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), false);
    desk.LoadWaitingList();
    // The patients are the executable's own: the name goes back when the test ends.
    struct NameBack {
        DbSession& db;
        ~NameBack()
        {
            try {
                db.exec({"UPDATE BM_BRXXB0 SET BRXM00 = '病人3' WHERE BRID00 = ?", {FirstPatient + 2}});
            } catch (const DbError& e) {
                ADD_FAILURE() << e.text().toStdString();
            }
        }
    } nameBack{admin()};
    admin().exec({"UPDATE BM_BRXXB0 SET BRXM00 = '改名病人' WHERE BRID00 = ?", {FirstPatient + 2}});
    desk.Refresh();
    EXPECT_EQ(desk.waitingRowsRead, 3u);
    ASSERT_EQ(desk.waiting.size(), 3u);
    EXPECT_EQ(desk.waiting[1].XM0000, QStringLiteral("改名病人"));
    expectSameList(desk.waiting, fullRead(his));
}

}  // namespace
