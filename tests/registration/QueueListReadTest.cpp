// The waiting list of a window that stays open, read again while another workstation calls,
// takes and registers patients (each workstation a connection of its own): only the
// entries that came or changed since the last read are read whole, and the list is the
// one a full read gives at that moment, in its order; the refresh reads every entry anew.
// A full read is also the list VW_YS_HZBR00 gives the doctor, which the hospital's other
// programs read.
#include "QueueFixture.h"
#include "db/DbError.h"
#include "db/UnitOfWork.h"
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
    // The patients are the executable's own: a renamed patient FirstPatient + k gets his
    // name, "病人" and k + 1, back when the test ends.
    struct NameBack {
        DbSession& db;
        int k;
        ~NameBack()
        {
            try {
                db.exec({"UPDATE BM_BRXXB0 SET BRXM00 = ? WHERE BRID00 = ?",
                         {QStringLiteral("病人%1").arg(k + 1), FirstPatient + k}});
            } catch (const DbError& e) {
                ADD_FAILURE() << e.text().toStdString();
            }
        }
    };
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
    // Doctor Li's workstation takes an entry (accepts it), committed.
    void liTakes(DbSession& li, qint64 id)
    {
        QueueStepCall c;
        c.entry = DbId(id);
        c.step = QueueStep::Accept;
        c.doctor = DrLi;
        c.department = Clinic;
        c.callRoom = Room2;
        c.commit = true;
        TStoredProc sp = module.Sp_Ys_czjzcl;
        RunQueueStep(li, sp, c);
    }
    static std::vector<QueueEntry> fullRead(DbSession& db, QueueWindowKind kind = QueueWindowKind::Department,
                                            bool groupsDescending = false)
    {
        std::vector<QueueEntry> list = LoadWaitingEntries(db, kind, Clinic, DrZhang, groupsDescending);
        expectSameList(list, viewRead(db, kind, groupsDescending));
        return list;
    }
    // Zhang's list as VW_YS_HZBR00 gives it, in the window's order.
    static std::vector<QueueEntry> viewRead(DbSession& db, QueueWindowKind kind, bool groupsDescending)
    {
        const QString sql =
            kind == QueueWindowKind::Personal
                ? QStringLiteral("select * from vw_ys_hzbr00 where jzks00=? and jzys00=? and PBLX00='0' and dlxh00>=0 "
                                 "order by CASE WHEN HZZT00='4' THEN -1 ELSE 0 END,YYSJC0,dlxh00,ID0000")
                : QStringLiteral("select * from vw_ys_hzbr00 where jzks00=? and jzys00=? and dlxh00>0 order by KSPBFZ") +
                      (groupsDescending ? QStringLiteral(" DESC") : QString()) +
                      QStringLiteral(",jzys00 desc,PBLX00,dlxh00,ID0000");
        std::vector<QueueEntry> list;
        for (DbResult q = db.exec({sql, {Clinic, DrZhang}}); q.next();) {
            QueueEntry e;
            e.ID0000 = DbId::fromDb(q.value(QStringLiteral("ID0000")));
            e.HZZT00 = q.text(QStringLiteral("HZZT00")).trimmed();
            e.JZYS00 = q.value(QStringLiteral("JZYS00")).toInt();
            e.XM0000 = q.text(QStringLiteral("XM0000")).trimmed();
            e.HZXHMC = q.text(QStringLiteral("HZXHMC")).trimmed();
            e.BJBZ00 = q.text(QStringLiteral("BJBZ00")).trimmed();
            e.BBH000 = q.value(QStringLiteral("BBH000")).toLongLong();
            list.push_back(e);
        }
        return list;
    }
    // The same entries in the same order with the same texts shown.
    static void expectSameList(const std::vector<QueueEntry>& shown, const std::vector<QueueEntry>& full)
    {
        SCOPED_TRACE("the list shown against the list read whole");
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

TEST_F(QueueListReadTest, AnEntryTakenAsTheListIsReadDropsOutAndOneChangedAgainComesAsItIsNow)
{
    addFreeEntries(4);
    QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), false);
    desk.LoadWaitingList();
    admin().exec("UPDATE SF_HZBR00 SET HZXHMC = 'A01' WHERE ID0000 IN (1, 3)");

    // As the list's read is sent, after the writes it was to find, Li calls the first
    // patient and entry 3 is renumbered again: the one read finds the entries as they
    // are then, with the markers they have.
    TestSession li(QStringLiteral("queue_list_li2"));
    bool done = false;
    his.setStatementTrace([&](const QByteArray& sql, const QList<QByteArray>&) {
        if (done || !sql.contains("YS_HZBRSC"))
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
    const NameBack nameBack{admin(), 2};
    admin().exec({"UPDATE BM_BRXXB0 SET BRXM00 = '改名病人' WHERE BRID00 = ?", {FirstPatient + 2}});
    desk.Refresh();
    EXPECT_EQ(desk.waitingRowsRead, 3u);
    ASSERT_EQ(desk.waiting.size(), 3u);
    EXPECT_EQ(desk.waiting[1].XM0000, QStringLiteral("改名病人"));
    expectSameList(desk.waiting, fullRead(his));
}

TEST_F(QueueListReadTest, WorkThatBeganBeforeAReadAndCommittedAfterItIsSeenByTheNextRead)
{
    addFreeEntries(5);
    QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), false);
    desk.LoadWaitingList();

    // Another workstation renumbers entry 3 and keeps its work open; a third one renumbers
    // entry 4 and commits: the later writer's transaction id is the higher one.
    TestSession slow(QStringLiteral("queue_list_slow"));
    slow.exec("UPDATE SF_HZBR00 SET HZXHMC = 'B03' WHERE ID0000 = 3");
    TestSession quick(QStringLiteral("queue_list_quick"));
    quick.exec("UPDATE SF_HZBR00 SET HZXHMC = 'B04' WHERE ID0000 = 4");
    quick.commit();
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsRead, 1u) << "entry 4; entry 3's change is not committed";
    ASSERT_EQ(desk.waiting.size(), 5u);
    EXPECT_EQ(desk.waiting[2].HZXHMC, QStringLiteral("003"));
    EXPECT_EQ(desk.waiting[3].HZXHMC, QStringLiteral("B04"));

    // The open work commits after the read that saw the higher id: the next read asks for
    // it all the same.
    slow.commit();
    EXPECT_LT(entry(3, "BBH000").toLongLong(), entry(4, "BBH000").toLongLong());
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsRead, 1u);
    ASSERT_EQ(desk.waiting.size(), 5u);
    EXPECT_EQ(desk.waiting[2].HZXHMC, QStringLiteral("B03"));
    expectSameList(desk.waiting, fullRead(his));
}

TEST_F(QueueListReadTest, EntriesTakenCancelledOrMovedByAnotherWorkstationDropOutAndComeBack)
{
    addFreeEntries(5);
    QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), false);
    desk.LoadWaitingList();

    // Meanwhile doctor Li calls and takes entry 1, takes entry 2, registration cancels
    // entry 4, entry 5 moves to another department and a new patient is registered.
    TestSession li(QStringLiteral("queue_list_li3"));
    liCallsNext(li);
    liTakes(li, 1);
    liTakes(li, 2);
    admin().exec("DELETE FROM SF_HZBR00 WHERE ID0000 = 4");
    admin().exec({"UPDATE SF_HZBR00 SET JZKS00 = ? WHERE ID0000 = 5", {DeskDept}});
    addEntry(6, QStringLiteral("0"), 0, QStringLiteral("1"), 6, 0, FirstPatient + 6);
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsRead, 3u) << "the new entry, and the two shown that left the day, asked again";
    EXPECT_EQ(ids(desk.waiting), (std::vector<qint64>{3, 6}));
    expectSameList(desk.waiting, fullRead(his));

    // Entry 5 comes back to the department.
    admin().exec({"UPDATE SF_HZBR00 SET JZKS00 = ? WHERE ID0000 = 5", {Clinic}});
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsRead, 1u);
    EXPECT_EQ(ids(desk.waiting), (std::vector<qint64>{3, 5, 6}));
    expectSameList(desk.waiting, fullRead(his));
}

TEST_F(QueueListReadTest, AReadInsideWorkThatIsUndoneIsFollowedByAWholeRead)
{
    addFreeEntries(3);
    QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), false);
    desk.LoadWaitingList();
    {
        UnitOfWork work(his);
        his.exec("UPDATE SF_HZBR00 SET HZXHMC = 'C02' WHERE ID0000 = 2");
        desk.LoadWaitingList();
        ASSERT_EQ(desk.waiting.size(), 3u);
        EXPECT_EQ(desk.waiting[1].HZXHMC, QStringLiteral("C02"));
    }
    // Undone, the row is back at a marker no read asks for: the list is read whole.
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsRead, 3u);
    ASSERT_EQ(desk.waiting.size(), 3u);
    EXPECT_EQ(desk.waiting[1].HZXHMC, QStringLiteral("002"));
    expectSameList(desk.waiting, fullRead(his));
}

TEST_F(QueueListReadTest, TheListReadAgainKeepsTheOrderOfScheduleGroupsAndOfThePersonalQueue)
{
    // Entries 1 and 2 in schedule group 2, 3 and 4 in group 1, entry 5 Zhang's own.
    addSchedule(91, 0, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 0, 0, QStringLiteral("1"));
    addSchedule(92, 0, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 0, 0, QStringLiteral("1"));
    admin().exec("UPDATE SF_YSGHHB SET KSPBFZ = CASE GHHBID WHEN 91 THEN 2 ELSE 1 END, PBFZMC = 'G' || GHHBID");
    addFreeEntries(4);
    addEntry(5, QStringLiteral("0"), DrZhang, QStringLiteral("1"), 5, 0, FirstPatient + 5);
    admin().exec("UPDATE SF_HZBR00 SET YSPBID = CASE WHEN ID0000 <= 2 THEN 91 ELSE 92 END");
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending);
        Login().ViewOnlyDoctor = descending;
        QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), false);
        desk.LoadWaitingList();
        admin().exec("UPDATE SF_HZBR00 SET DLXH00 = DLXH00 + 10 WHERE ID0000 IN (1, 3)");
        desk.LoadWaitingList();
        EXPECT_EQ(desk.waitingRowsRead, 2u);
        expectSameList(desk.waiting, fullRead(his, QueueWindowKind::Department, descending));
        admin().exec("UPDATE SF_HZBR00 SET DLXH00 = DLXH00 - 10 WHERE ID0000 IN (1, 3)");
    }
    Login().ViewOnlyDoctor = false;

    // The personal queue: called entries first, passed ones behind the others.
    admin().exec("DELETE FROM SF_HZBR00");
    for (int k = 1; k <= 5; ++k)
        addEntry(k, QStringLiteral("0"), DrZhang, QStringLiteral("0"), k, 0, FirstPatient + k);
    addEntry(6, QStringLiteral("0"), DrLi, QStringLiteral("0"), 6, 0, FirstPatient + 6);
    QueueDesk personal(SessionsOf(module), QueueWindowKind::Personal, QStringLiteral("候诊病人处理"), false);
    personal.LoadWaitingList();
    admin().exec("UPDATE SF_HZBR00 SET HZZT00 = '2' WHERE ID0000 = 1");
    admin().exec("UPDATE SF_HZBR00 SET HZZT00 = '4' WHERE ID0000 = 4");
    admin().exec("UPDATE SF_HZBR00 SET HZXHMC = 'L06' WHERE ID0000 = 6");
    personal.LoadWaitingList();
    EXPECT_EQ(personal.waitingRowsRead, 2u) << "Li's entry is not Zhang's";
    EXPECT_EQ(ids(personal.waiting), (std::vector<qint64>{4, 2, 3, 5, 1}));
    expectSameList(personal.waiting, fullRead(his, QueueWindowKind::Personal));
}

TEST_F(QueueListReadTest, AShownEntryWhoseQueueRowChangedIsReadWithoutItsPatientANewOneWhole)
{
    addFreeEntries(4);
    QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), false);
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsJoined, 4u);

    // Zhang calls the room's next patient: the entry shown changes state and holder, and
    // its queue row alone is read.
    Login().CurRoomNo = QString::number(Room1);
    desk.BtnJzClick();
    EXPECT_EQ(desk.waitingRowsRead, 1u);
    EXPECT_EQ(desk.waitingRowsJoined, 0u) << "the patient's name is the one shown";
    ASSERT_FALSE(desk.waiting.empty());
    EXPECT_EQ(desk.waiting.front().ID0000, DbId(1));
    EXPECT_EQ(desk.waiting.front().HZZT00, QStringLiteral("4"));
    EXPECT_EQ(desk.waiting.front().JZYS00, DrZhang);
    EXPECT_EQ(desk.waiting.front().XM0000, QStringLiteral("病人2"));
    expectSameList(desk.waiting, fullRead(his));

    // Meanwhile another workstation marks entry 3 for a recall and takes entry 2 to Zhang's
    // schedule group, and a new patient arrives: the new one is read whole, the others'
    // queue rows alone.
    addSchedule(93, 0, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 0, 0, QStringLiteral("1"));
    admin().exec("UPDATE SF_YSGHHB SET KSPBFZ = 1, PBFZMC = '上午' WHERE GHHBID = 93");
    TestSession other(QStringLiteral("queue_list_other"));
    other.exec("UPDATE SF_HZBR00 SET BJBZ00 = '1' WHERE ID0000 = 3");
    other.exec("UPDATE SF_HZBR00 SET YSPBID = 93 WHERE ID0000 = 2");
    other.commit();
    addEntry(5, QStringLiteral("0"), 0, QStringLiteral("1"), 5, 0, FirstPatient + 5);
    int statements = 0;
    his.setStatementTrace([&statements](const QByteArray&, const QList<QByteArray>&) { ++statements; });
    desk.LoadWaitingList();
    his.setStatementTrace({});
    EXPECT_EQ(statements, 1) << "the changes and the entries in one statement";
    EXPECT_EQ(desk.waitingRowsRead, 3u);
    EXPECT_EQ(desk.waitingRowsJoined, 1u) << "the new entry alone";
    EXPECT_EQ(ids(desk.waiting), (std::vector<qint64>{1, 3, 4, 5, 2})) << "entry 2 behind, in its schedule group";
    const auto at = [&desk](qint64 id) {
        for (const QueueEntry& e : desk.waiting)
            if (e.ID0000 == DbId(id))
                return e;
        return QueueEntry{};
    };
    EXPECT_EQ(at(3).BJBZ00, QStringLiteral("1"));
    EXPECT_EQ(at(3).XM0000, QStringLiteral("病人4"));
    EXPECT_EQ(at(2).PBFZMC, QStringLiteral("上午"));
    EXPECT_EQ(at(2).KSPBFZ, 1);
    EXPECT_EQ(at(2).XM0000, QStringLiteral("病人3"));
    EXPECT_EQ(at(5).XM0000, QStringLiteral("病人6"));
    expectSameList(desk.waiting, fullRead(his));
}

TEST_F(QueueListReadTest, AShownEntryNowOfAnotherPatientIsReadWholeAPatientRenamedShowsAtTheRefresh)
{
    addFreeEntries(3);
    QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), false);
    desk.LoadWaitingList();
    const NameBack nameBack{admin(), 1};

    // Another workstation puts entry 2 onto patient 9 and, in one unit of work, renames
    // the patient of entry 1 and passes the entry. Entry 2's row now names another patient: it is read
    // whole. Entry 1's row names the same patient: its queue row is read, and his name
    // stays the one the list showed, as it does for an entry whose row did not change,
    // until the next whole read (the refresh button, the timer).
    TestSession other(QStringLiteral("queue_list_rename"));
    other.exec({"UPDATE SF_HZBR00 SET BRID00 = ? WHERE ID0000 = 2", {FirstPatient + 9}});
    other.exec({"UPDATE BM_BRXXB0 SET BRXM00 = '改名病人' WHERE BRID00 = ?", {FirstPatient + 1}});
    other.exec("UPDATE SF_HZBR00 SET HZZT00 = '2' WHERE ID0000 = 1");
    other.commit();
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsRead, 2u);
    EXPECT_EQ(desk.waitingRowsJoined, 1u) << "entry 2, now another patient's";
    ASSERT_EQ(ids(desk.waiting), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(desk.waiting[1].XM0000, QStringLiteral("病人10"));
    EXPECT_EQ(desk.waiting[1].BRID00, QString::number(FirstPatient + 9));
    EXPECT_EQ(desk.waiting[0].HZZT00, QStringLiteral("2"));
    EXPECT_EQ(desk.waiting[0].XM0000, QStringLiteral("病人2"));

    desk.Refresh();
    ASSERT_EQ(desk.waiting.size(), 3u);
    EXPECT_EQ(desk.waiting[0].XM0000, QStringLiteral("改名病人"));
    expectSameList(desk.waiting, fullRead(his));
}

TEST_F(QueueListReadTest, TheListUpdatedInPlaceIsAfterEveryReadTheListAWholeReadGivesInItsOrder)
{
    // Two schedule groups; entries 1..30 free, waiting, spread over both groups.
    addSchedule(91, 0, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 0, 0, QStringLiteral("1"));
    addSchedule(92, 0, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 0, 0, QStringLiteral("1"));
    admin().exec("UPDATE SF_YSGHHB SET KSPBFZ = CASE GHHBID WHEN 91 THEN 2 ELSE 1 END, PBFZMC = 'G' || GHHBID");
    for (int k = 1; k <= 30; ++k)
        addEntry(k, QStringLiteral("0"), 0, QStringLiteral("1"), 2 * k, 0, FirstPatient + k % 39);
    admin().exec("UPDATE SF_HZBR00 SET YSPBID = CASE WHEN ID0000 % 3 = 0 THEN 91 ELSE 92 END");
    QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), false);
    desk.LoadWaitingList();
    expectSameList(desk.waiting, fullRead(his));
    TestSession li(QStringLiteral("queue_list_li_rounds"));
    TestSession other(QStringLiteral("queue_list_other_rounds"));
    qint64 next = 101;
    // Each round, between two reads of the window: another workstation moves entries within
    // and across schedule groups, passes one, marks one for a recall and cancels one in one
    // unit of work; patients arrive (a few, then many: between places shown and behind
    // them); doctor Li calls his room's next patient.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        other.exec({"UPDATE SF_HZBR00 SET DLXH00 = DLXH00 + 7 WHERE ID0000 % 5 = ? AND ID0000 < 100", {round % 5}});
        other.exec({"UPDATE SF_HZBR00 SET YSPBID = CASE WHEN YSPBID = 91 THEN 92 ELSE 91 END "
                    "WHERE ID0000 % 7 = ?", {round % 7}});
        other.exec({"UPDATE SF_HZBR00 SET HZZT00 = '2' WHERE ID0000 = ?", {3 + round * 4}});
        other.exec({"UPDATE SF_HZBR00 SET BJBZ00 = '1' WHERE ID0000 = ?", {4 + round * 4}});
        other.exec({"DELETE FROM SF_HZBR00 WHERE ID0000 = ?", {5 + round * 4}});
        other.commit();
        const int arriving = round == 2 || round == 4 ? 12 : round;
        for (int k = 0; k < arriving; ++k, ++next)
            addEntry(next, QStringLiteral("0"), 0, QStringLiteral("1"), int(next % 13) * 5 + round, 0,
                     FirstPatient + next % 39);
        liCallsNext(li);
        desk.LoadWaitingList();
        EXPECT_LT(desk.waitingRowsRead, desk.waiting.size()) << "only what came or changed";
        expectSameList(desk.waiting, fullRead(his));
        // Nothing changed since: the list stays as it is.
        const std::vector<qint64> before = ids(desk.waiting);
        desk.LoadWaitingList();
        EXPECT_EQ(desk.waitingRowsRead, 0u);
        EXPECT_EQ(ids(desk.waiting), before);
    }

    // The list changed outside the desk is read whole.
    desk.waiting.pop_back();
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsRead, desk.waiting.size());
    expectSameList(desk.waiting, fullRead(his));
}

TEST_F(QueueListReadTest, AListReadAgainAfterTheOrderOfScheduleGroupsTurnedIsInTheNewOrder)
{
    addSchedule(91, 0, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 0, 0, QStringLiteral("1"));
    addSchedule(92, 0, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 0, 0, QStringLiteral("1"));
    admin().exec("UPDATE SF_YSGHHB SET KSPBFZ = CASE GHHBID WHEN 91 THEN 2 ELSE 1 END, PBFZMC = 'G' || GHHBID");
    addFreeEntries(6);
    admin().exec("UPDATE SF_HZBR00 SET YSPBID = CASE WHEN ID0000 % 2 = 0 THEN 91 ELSE 92 END");
    QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), false);
    Login().ViewOnlyDoctor = false;
    desk.LoadWaitingList();
    admin().exec("UPDATE SF_HZBR00 SET DLXH00 = 20 WHERE ID0000 = 1");
    desk.LoadWaitingList();
    expectSameList(desk.waiting, fullRead(his));
    // The doctor now sees the groups from the last (a viewing-only login): the list read
    // again is in that order, as a whole read gives it.
    Login().ViewOnlyDoctor = true;
    admin().exec("UPDATE SF_HZBR00 SET DLXH00 = 30 WHERE ID0000 = 2");
    desk.LoadWaitingList();
    EXPECT_EQ(desk.waitingRowsRead, 1u);
    expectSameList(desk.waiting, fullRead(his, QueueWindowKind::Department, true));
    Login().ViewOnlyDoctor = false;
}

}  // namespace
