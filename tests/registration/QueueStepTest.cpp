// The waiting-queue steps of SP_YS_CZJZCL through the data module's shared component,
// the recall flag, the encounter window's direct accept, and the order and delay
// procedures, against this executable's database.
#include "QueueFixture.h"
#include "registration/QueueOperations.h"

#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// Runs steps one at a time as DrZhang unless told otherwise. All go through the data module's one
// stored-procedure component, so parameters left from one step are there when the next begins. The
// tests read rows back in two ways: entry() shows what other sessions see, while a scalar on
// module.DBHis also shows what its open transaction has changed.
class QueueStepTest : public QueueDb {
protected:
    // With commit false the transaction stays open, and the test has to end it with commit or
    // rollback. Room 0 means that no room is given; with a room, the queue of that room decides
    // who is called, not the id.
    void step(qint64 id, QueueStep s, bool commit = true, int doctor = DrZhang, qint64 room = 0)
    {
        QueueStepCall c = QueueStepFor(DbId(id), s, commit, room);
        c.doctor = doctor;
        RunQueueStep(module.DBHis, module.Sp_Ys_czjzcl, c);
    }
};

struct StepCase {
    const char* name;
    const char* state;    // before
    int holder;           // JZYS00 before
    const char* pblx;     // "0" personal, "1" department
    int calls;            // JHCS00 before
    // Kept as an int, not a QueueStep, so that the last row can send 7, a step the procedure has
    // to refuse.
    int op;               // POPFLAG
    int doctor;           // who acts
    const char* after;    // state after ("" when refused)
    // 0 stands for no doctor. The holder is compared after refused steps too, so a refusal must
    // leave him as he was.
    int holderAfter;
    int callsAfter;
    const char* refusal;  // the text shown, "" when done
};

// Only a successful call (4) raises the count: 0 to 1, 1 to 2, 2 to 3. Passing a department entry
// frees its holder (DrZhang to 0), while passing a personal one keeps him. Finishing twice is no
// error, but a step on an entry DrLi holds is refused whatever its state allows.
const StepCase kSteps[] = {
    {"accept a waiting patient", "0", DrZhang, "0", 0, 1, DrZhang, "1", DrZhang, 0, ""},
    {"accept a called patient", "4", DrZhang, "0", 1, 1, DrZhang, "1", DrZhang, 1, ""},
    {"accept a patient put aside", "6", DrZhang, "0", 1, 1, DrZhang, "1", DrZhang, 1, ""},
    {"accept a free department entry", "0", 0, "1", 0, 1, DrZhang, "1", DrZhang, 0, ""},
    {"accept the doctor's own taken patient again", "1", DrZhang, "0", 1, 1, DrZhang, "1", DrZhang, 1, ""},
    {"accept a finished patient", "3", DrZhang, "0", 1, 1, DrZhang, "", DrZhang, 1, "该病人已处于诊结状态，不能应诊！"},
    {"pass the called patient", "4", DrZhang, "0", 1, 2, DrZhang, "2", DrZhang, 1, ""},
    {"pass a called department entry: back to the department", "4", DrZhang, "1", 1, 2, DrZhang, "2", 0, 1, ""},
    {"finish a taken patient", "1", DrZhang, "0", 1, 3, DrZhang, "3", DrZhang, 1, ""},
    {"finish twice", "3", DrZhang, "0", 1, 3, DrZhang, "3", DrZhang, 1, ""},
    {"call a waiting patient", "0", DrZhang, "0", 0, 4, DrZhang, "4", DrZhang, 1, ""},
    {"call a passed patient again", "2", DrZhang, "0", 1, 4, DrZhang, "4", DrZhang, 2, ""},
    {"call the called patient once more", "4", DrZhang, "0", 2, 4, DrZhang, "4", DrZhang, 3, ""},
    {"call a taken patient", "1", DrZhang, "0", 1, 4, DrZhang, "", DrZhang, 1, "该病人已处于应诊状态，不能叫诊！"},
    {"continue a finished patient", "3", DrZhang, "0", 1, 5, DrZhang, "0", DrZhang, 1, ""},
    {"continue a department patient: stays with the doctor", "6", DrZhang, "1", 1, 5, DrZhang, "0", DrZhang, 1, ""},
    {"continue a patient still being seen", "1", DrZhang, "0", 1, 5, DrZhang, "", DrZhang, 1,
     "该病人已处于应诊状态，不能续诊！"},
    {"put a taken patient aside", "1", DrZhang, "0", 1, 6, DrZhang, "6", DrZhang, 1, ""},
    {"put a finished patient aside", "3", DrZhang, "0", 1, 6, DrZhang, "", DrZhang, 1, "该病人已处于诊结状态，不能等待！"},
    {"accept an entry another doctor holds", "4", DrLi, "1", 1, 1, DrZhang, "", DrLi, 1,
     "该病人已经在其他医生处就诊,请选择其他病人！"},
    {"finish an entry another doctor holds", "1", DrLi, "1", 1, 3, DrZhang, "", DrLi, 1,
     "该病人已经在其他医生处就诊,请选择其他病人！"},
    {"a step that does not exist", "0", DrZhang, "0", 0, 7, DrZhang, "", DrZhang, 0, "无效的候诊操作(7)！"},
};

class QueueStepTable : public QueueStepTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(QueueStepTable, StateCallCountAndHolderAfterTheStep)
{
    const StepCase& c = GetParam();
    addEntry(1, QString::fromLatin1(c.state), c.holder, QString::fromLatin1(c.pblx), 1, c.calls);
    // Read back from the row, so that after a refusal the comparison is with what the table held
    // before the step.
    const QString before = entry(1, "HZZT00");
    QString refused;
    try {
        QueueStepCall call = QueueStepFor(DbId(1), static_cast<QueueStep>(c.op), true);
        call.doctor = c.doctor;
        RunQueueStep(module.DBHis, module.Sp_Ys_czjzcl, call);
    } catch (const DbError& e) {
        refused = e.text();
        // Ends the transaction the refused step may have left open; the last check of the test
        // demands that none remains.
        module.DBHis.rollback();
    }
    if (*c.refusal) {
        EXPECT_TRUE(refused.contains(QString::fromUtf8(c.refusal))) << refused.toStdString();
        EXPECT_EQ(entry(1, "HZZT00"), before) << "a refused step changes nothing";
    } else {
        EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
        EXPECT_EQ(entry(1, "HZZT00"), QString::fromLatin1(c.after));
    }
    // Outside the branches on purpose: both values must hold after a refusal as well. When DrZhang
    // accepts the entry DrLi holds, the row must still show DrLi and one call.
    EXPECT_EQ(entry(1, "JZYS00").toInt(), c.holderAfter);
    EXPECT_EQ(entry(1, "JHCS00").toInt(), c.callsAfter);
    EXPECT_FALSE(module.DBHis.inTransaction()) << "PCOMMIT \"Y\" committed the step, or the refusal was rolled back";
}

// The names use the index because Google Test takes only letters, digits and underscores there,
// and the case names have spaces and colons. Counting starts at 0, so step5 is "accept a finished
// patient"; a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Steps, QueueStepTable, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& i) { return "step" + std::to_string(i.index); });

TEST_F(QueueStepTest, StepsStampTheirTimesAndATakenEntryClearsTheRecall)
{
    addEntry(1, "0", DrZhang, "0", 1);
    step(1, QueueStep::Call);
    EXPECT_EQ(entry(1, "JHRQ00"), today());
    EXPECT_FALSE(entry(1, "JHSJ00").isEmpty());
    // The flag has to be set first, otherwise the "0" after the accept would prove nothing. The
    // call above is needed too, since a recall is refused for an entry never called.
    ASSERT_TRUE(RequestRecall(module.DBHis, DbId(1)));
    EXPECT_EQ(entry(1, "BJBZ00"), "1");
    step(1, QueueStep::Accept);
    EXPECT_EQ(entry(1, "YZRQ00"), today());
    EXPECT_FALSE(entry(1, "YZSJ00").isEmpty());
    EXPECT_EQ(entry(1, "BJBZ00"), "0") << "the patient came: no recall is pending any more";
    step(1, QueueStep::Finish);
    EXPECT_EQ(entry(1, "ZJRQ00"), today());
    EXPECT_EQ(entry(1, "CZY000").toInt(), DrZhang);
}

TEST_F(QueueStepTest, AnAcceptLeftToTheCallerIsUndoneByRollbackAndKeptByCommit)
{
    addEntry(1, "4", DrZhang, "0", 1, 1);
    step(1, QueueStep::Accept, false);
    EXPECT_TRUE(module.DBHis.inTransaction()) << "PCOMMIT \"N\": the encounter commits it with the visit";
    EXPECT_EQ(entry(1, "HZZT00"), "4") << "nobody else sees it yet";
    // The same row read inside the accepting session, which sees its own uncommitted change: "1"
    // here against "4" from outside.
    EXPECT_EQ(module.DBHis.scalar("SELECT HZZT00 FROM SF_HZBR00 WHERE ID0000 = 1").toString(), "1");
    module.DBHis.rollback();
    EXPECT_EQ(module.DBHis.scalar("SELECT HZZT00 FROM SF_HZBR00 WHERE ID0000 = 1").toString(), "4");

    // The rollback put the entry back to "4", so the same accept can run once more, this time
    // ended by the caller's commit.
    step(1, QueueStep::Accept, false);
    module.DBHis.commit();
    EXPECT_EQ(entry(1, "HZZT00"), "1");
}

TEST_F(QueueStepTest, RecallAppliesOnlyToEntriesCalledBefore)
{
    // The entries differ in state and in call count (0 and 1). The recall must report false and
    // leave the flag at "0" for the first, and report true for the second.
    addEntry(1, "0", DrZhang, "0", 1, 0);
    addEntry(2, "4", DrZhang, "0", 2, 1);
    EXPECT_FALSE(RequestRecall(module.DBHis, DbId(1)));
    EXPECT_EQ(entry(1, "BJBZ00"), "0");
    EXPECT_TRUE(RequestRecall(module.DBHis, DbId(2)));
    EXPECT_EQ(entry(2, "BJBZ00"), "1");
    EXPECT_FALSE(module.DBHis.inTransaction());
}

TEST_F(QueueStepTest, TheSharedComponentDoesNotPassOneCallersRoomToTheNext)
{
    addEntry(1, "0", 0, "1", 1);
    addEntry(2, "2", DrZhang, "0", 2);
    // The department window calls through its room; the personal window then calls its
    // passed patient again without one, through the same component.
    step(0, QueueStep::Call, true, DrZhang, Room2);
    // The step was given id 0, so entry 1 was found through the room's queue; entry 2 is the
    // doctor's own but has been passed, and it was not taken.
    EXPECT_EQ(entry(1, "HZZT00"), "4");
    EXPECT_EQ(entry(1, "GHHZCK").toLongLong(), Room2);
    step(2, QueueStep::Call);
    EXPECT_EQ(entry(2, "HZZT00"), "4");
    EXPECT_TRUE(entry(2, "GHHZCK").isEmpty()) << "no room was given for this call";
    // Looks at the component itself: the parameter must be null after a call without a room, not
    // Room2 from the call before.
    EXPECT_TRUE(module.Sp_Ys_czjzcl.ParamByName("PGHHZCK").value.isNull());
}

TEST_F(QueueStepTest, CallWithARoomTakesTheNextPatientOfTheRoomsQueue)
{
    // The department's free entries and the doctor's own, in queue order; other doctors'
    // entries and special entries not placed yet are not his to call.
    addEntry(1, "0", DrLi, "0", 1);
    // Already called, so it is not offered again although its place is ahead of entry 3; the third
    // call below finds nobody.
    addEntry(2, "4", 0, "1", 2);
    addEntry(3, "0", 0, "1", 3);
    addEntry(4, "0", DrZhang, "0", 4);
    addEntry(5, "0", 0, "1", 0, 0, FirstPatient, 2);
    // No entry has id 99, so whoever is called can only have been chosen from the queue of Room1.
    step(99, QueueStep::Call, true, DrZhang, Room1);
    EXPECT_EQ(entry(4, "HZZT00"), "4") << "the doctor's own patient comes first (schedule group, doctor descending)";
    step(99, QueueStep::Call, true, DrZhang, Room1);
    EXPECT_EQ(entry(3, "HZZT00"), "4");
    EXPECT_EQ(entry(3, "JZYS00").toInt(), DrZhang) << "the called department entry is his now";
    try {
        step(99, QueueStep::Call, true, DrZhang, Room1);
        FAIL() << "nobody is left to call";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QString::fromUtf8("当前没有候诊的病人！"))) << e.text().toStdString();
    }
    EXPECT_EQ(entry(1, "HZZT00"), "0");
    EXPECT_EQ(entry(5, "HZZT00"), "0");
}

// The main queue (DLXH00) of the department: entries 1..5 at places 1..5, all the doctor's.
class QueueOrderTest : public QueueStepTest {
protected:
    void SetUp() override
    {
        QueueStepTest::SetUp();
        // Ids equal places, so order() starts as "12345" and each expected string shows directly
        // who moved.
        for (int i = 1; i <= 5; ++i)
            addEntry(i, "0", DrZhang, "0", i);
    }
    // The entry ids in queue order.
    QString order()
    {
        // Place 0 means not placed yet, so such entries stay out of the string. The ids are joined
        // without a separator, which stays readable only while they have one digit.
        auto q = admin().exec("SELECT ID0000 FROM SF_HZBR00 WHERE DLXH00 > 0 ORDER BY DLXH00");
        QString s;
        while (q.next())
            s += q.value(0).toString();
        return s;
    }
    // Google Test builds a new fixture for each test, so parameters left in these two components
    // cannot reach another test.
    TStoredProc move = NewSp_Ys_hzdlwh();
    TStoredProc delay = NewSP_YS_YYBRYH();
};

TEST_F(QueueOrderTest, MovesKeepTheOthersInOrder)
{
    // From 12345, entry 4 dropped on 2 lands before it: 14235. Then entry 1 dropped on 3 travels
    // down and lands behind it: 42315. The direction of the move decides the side.
    MoveQueueEntry(module.DBHis, move, DbId(4), DbId(2), DrZhang);
    EXPECT_EQ(order(), "14235") << "moved up: before the target";
    MoveQueueEntry(module.DBHis, move, DbId(1), DbId(3), DrZhang);
    EXPECT_EQ(order(), "42315") << "moved down: after the target";
    EXPECT_FALSE(module.DBHis.inTransaction());
}

TEST_F(QueueOrderTest, SpecialEntriesArePlacedOntoATargetOrBeforeThoseStillWaiting)
{
    addEntry(6, "0", DrZhang, "0", 0, 0, FirstPatient, 2);
    addEntry(7, "0", DrZhang, "0", 0, 0, FirstPatient, 2);
    // An unplaced entry goes before its target: 12345 becomes 126345. With 1 and 2 then taken, the
    // first one still waiting is 6, so entry 7 without a target lands before it: 1276345.
    MoveQueueEntry(module.DBHis, move, DbId(6), DbId(3), DrZhang);
    EXPECT_EQ(order(), "126345");
    admin().exec("UPDATE SF_HZBR00 SET HZZT00 = '1' WHERE ID0000 IN (1, 2)");
    MoveQueueEntry(module.DBHis, move, DbId(7), DbId::none(), DrZhang);
    EXPECT_EQ(order(), "1276345") << "without a target: before the first patient still waiting";
}

TEST_F(QueueOrderTest, DelayGoesBehindTheNextThreeWaiting)
{
    admin().exec("UPDATE SF_HZBR00 SET HZZT00 = '1' WHERE ID0000 = 3");
    DelayQueueEntry(module.DBHis, delay, DbId(1));
    EXPECT_EQ(order(), "23451") << "3 is being seen: 2, 4 and 5 are the three waiting";
    EXPECT_FALSE(module.DBHis.inTransaction()) << "committed";
    // Nobody stands behind entry 1 any more, so a further delay keeps the order and raises no
    // error.
    DelayQueueEntry(module.DBHis, delay, DbId(1));
    EXPECT_EQ(order(), "23451") << "the last one stays last";
    // Place 0: an entry outside the main queue has nothing to be delayed behind, so the procedure
    // must refuse it.
    addEntry(6, "0", DrZhang, "0", 0, 0, FirstPatient, 2);
    try {
        DelayQueueEntry(module.DBHis, delay, DbId(6));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QString::fromUtf8("该病人还没有排入候诊队列，不能延后！")));
    }
}

}  // namespace
