// The checks at the doctor's desk against this executable's database: the paediatric age
// limits, the schedule for card reading and for working now, the queue right, the
// database's consent to another order and the insurance limit; the hand-over to the PASS
// library through its fake.
#include "EncounterFixture.h"
#include "db/OpenWorkWatch.h"
#include "common/StartupRoutines.h"
#include "db/DbError.h"
#include "encounter/DeskChecks.h"
#include "support/FakeLibraryFolder.h"
#include "support/TestLogin.h"

#include <QDateTime>

namespace {

// Tries the desk checks one at a time: a test arranges settings, patient and rows, calls one
// check, then compares its answer and the message box it left. The checks read global state
// (WsParams, Login()) and the fixture's visit, so each test sets what it depends on. Rows go in
// through the same connection and are taken back at the end by discardTestRows or a rollback.
// PaediatricAge runs one test over a table of cases, while PassHandOver replaces the database
// fixture with a fake library whose recorded calls are compared.
class DeskChecksTest : public EncounterFixture {
protected:
    // It works on the fixture's visit itself, so what a test changes through visit() afterwards is
    // seen by the next check.
    DeskChecks checks{db, visit(), boxes};

    void patientAged(int years)
    {
        // Without a patient id the age check passes at once, so an age alone would test nothing.
        visit().CurBrxx.BRID00 = DbId(300001);
        visit().CurBrxx.BRSS00 = years;
    }
    // A schedule row of doctor 1001 in department 101 for the day and time window given.
    void scheduleRow(qint64 id, const QString& day, const QString& from, const QString& to, qint64 waitingRoom,
                     const char* stopped = "0", int limit = 30, int taken = 3)
    {
        // limit goes into GHXHS0 and taken into GHYGHS; the defaults 30 and 3 leave places free.
        // SFZJGH starts as '0', so a full row has no way round its limit until a test changes it.
        db.exec({QStringLiteral("insert into SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHMZSJ, GHQSSJ, GHJSSJ, GHXHS0, YYXHS0,"
                               " GHYGHS, GHYYHS, SFZJGH, TZBZ00, GHHZCK) values (?,101,1001,?,?,?,?,0,?,0,'0',?,?)"),
                {id, day, from, to, limit, taken, QString::fromLatin1(stopped), waitingRoom}});
    }
    // The day comes from the database's clock, not the client's, in the text form the schedule
    // rows use.
    QString today() { return db.scalar(QStringLiteral("select to_char(localtimestamp,'YYYYMMDD')")).toString(); }
    QString dayOffset(int days)
    {
        return db.scalar({QStringLiteral("select to_char(localtimestamp + make_interval(days => ?),'YYYYMMDD')"), {days}})
            .toString();
    }
};

// passes and warning are separate because a badly written rule lets the patient through and still
// warns.
struct AgeCase {
    const char* rule;
    const char* dept;
    int age;
    bool passes;
    const char* warning;  // empty: none
};

class PaediatricAge : public DeskChecksTest, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(PaediatricAge, RefusesOrLetsThrough)
{
    const AgeCase& c = GetParam();
    WsParams.YS_EKYSZNDLER = QString::fromUtf8(c.rule);
    Login().CurDeptName = QString::fromUtf8(c.dept);
    patientAged(c.age);
    EXPECT_EQ(checks.CheckPaediatricAge(), c.passes) << c.rule << " " << c.dept << " " << c.age;
    if (*c.warning)
        boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(c.warning));
    // For cases without a warning this is the check that no box appeared at all.
    EXPECT_EQ(boxes.pending(), 0u);
}

// Under "12,16" paediatrics takes patients up to and including 12 and other departments take them
// from 16, so ages 13 to 15 are refused by both. "Y" uses the fixed limits 14 and 15, and "0,0"
// falls back to the same limits but words its message like a pair. "N" checks nothing. A pair that
// cannot be read, such as "ab,16" or "12", warns and lets the patient pass.
INSTANTIATE_TEST_SUITE_P(
    Rules, PaediatricAge,
    ::testing::Values(
        AgeCase{"12,16", "儿科", 13, false, "该病人年龄大于 12 岁，请到非儿科诊室就诊！"},
        AgeCase{"12,16", "儿科", 12, true, ""},
        AgeCase{"12,16", "内科", 15, false, "该病人年龄小于 16 岁，请到儿科诊室就诊！"},
        AgeCase{"12,16", "内科", 16, true, ""},
        AgeCase{"Y", "小儿科", 14, true, ""},
        AgeCase{"Y", "儿科", 15, false, "该病人年龄大于14岁，请到非儿科诊室就诊！"},
        AgeCase{"Y", "内科", 14, false, "该病人年龄小于15岁，请到儿科诊室就诊！"},
        AgeCase{"Y", "内科", 15, true, ""},
        AgeCase{"N", "儿科", 70, true, ""},
        AgeCase{"0,0", "儿科", 15, false, "该病人年龄大于 14 岁，请到非儿科诊室就诊！"},
        AgeCase{"0,0", "外科", 14, false, "该病人年龄小于 15 岁，请到儿科诊室就诊！"},
        AgeCase{"ab,16", "儿科", 40, true, "系统参数对于儿科就诊病人的年龄的定义有误，不能起到限制就诊的作用,请联系管理员！"},
        AgeCase{"12", "儿科", 40, true, "系统参数对于儿科就诊病人的年龄的定义有误，不能起到限制就诊的作用,请联系管理员！"}));

TEST_F(DeskChecksTest, NoChosenPatientIsNotChecked)
{
    WsParams.YS_EKYSZNDLER = QStringLiteral("12,16");
    Login().CurDeptName = QStringLiteral("儿科");
    // At 40 in 儿科 a chosen patient would be refused, so passing here is due to the missing id
    // alone, in both its forms.
    for (const DbId none : {DbId::none(), DbId(0)}) {
        visit().CurBrxx.BRID00 = none;
        visit().CurBrxx.BRSS00 = 40;
        EXPECT_TRUE(checks.CheckPaediatricAge());
    }
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(DeskChecksTest, ScheduleAnswersWithoutTheDatabaseWhenCardReadingIsFree)
{
    WsParams.YS_PBYSDKGH = true;
    EXPECT_TRUE(checks.CheckScheduleForCardRead());
    WsParams.YS_PBYSDKGH = false;
    // A passed check during an open session leaves this flag set, and from then on it is enough by
    // itself.
    visit().State.CardReadAllowed = true;
    EXPECT_TRUE(checks.CheckScheduleForCardRead());
}

TEST_F(DeskChecksTest, WithoutASessionNowCardsMayBeReadButNoSessionIsOpen)
{
    WsParams.YS_PBYSDKGH = false;
    // The window covers the whole day, so only the date of this row, and only the stop mark of the
    // next, can rule it out.
    scheduleRow(970001, dayOffset(1), QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 10100);
    scheduleRow(970002, today(), QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 10100, "1");
    EXPECT_TRUE(checks.CheckScheduleForCardRead()) << "tomorrow's row and a stopped row are no session now";
    EXPECT_FALSE(checks.HasCurrentSession());
    // Passing because there is no session does not set the flag, so the schedule is asked again at
    // the next card.
    EXPECT_FALSE(visit().State.CardReadAllowed);
    discardTestRows();
}

TEST_F(DeskChecksTest, SessionNowWithoutAListedRoomRefusesCardReading)
{
    WsParams.YS_PBYSDKGH = false;
    WsParams.YS_CYPBDKZJDKYSIDC = QStringLiteral(",10102,");
    scheduleRow(970003, today(), QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 10100);
    // The session's waiting room 10100 leads to rooms 10101 and 10109, and neither is in the list.
    // Adding 10102 below is enough: one listed room opens card reading.
    db.exec(QStringLiteral("insert into BM_CKDY00 (DCKBH0, SCKBH0) values (10100, 10101), (10100, 10109)"));
    EXPECT_TRUE(checks.HasCurrentSession());
    EXPECT_FALSE(checks.CheckScheduleForCardRead());
    EXPECT_FALSE(visit().State.CardReadAllowed);

    db.exec(QStringLiteral("insert into BM_CKDY00 (DCKBH0, SCKBH0) values (10100, 10102)"));
    EXPECT_TRUE(checks.CheckScheduleForCardRead());
    EXPECT_TRUE(visit().State.CardReadAllowed);
    discardTestRows();
}

TEST_F(DeskChecksTest, FullRowWithoutExtraRegistrationIsNoSession)
{
    // Ten of ten places are taken, so the row is full although its day and time fit.
    scheduleRow(970004, today(), QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 10100, "0", 10, 10);
    EXPECT_FALSE(checks.HasCurrentSession()) << "no place left for a walk-in patient";
    db.exec(QStringLiteral("update SF_YSGHHB set SFZJGH='1' where GHHBID=970004"));
    EXPECT_TRUE(checks.HasCurrentSession()) << "extra registrations allowed";
    discardTestRows();
}

TEST_F(DeskChecksTest, NightWindowOfYesterdayHoldsUntilItsEnd)
{
    // A window of yesterday that ends before it starts runs past midnight: it is found
    // while its start lies before the present time or its end after it.
    scheduleRow(970005, dayOffset(-1), QStringLiteral("00:00:01"), QStringLiteral("00:00:00"), 10100);
    // The row is dated yesterday, so a check that looked only at today's rows would answer false.
    EXPECT_TRUE(checks.HasCurrentSession());
    discardTestRows();
}

TEST_F(DeskChecksTest, QueueRightComesFromAGroupHoldingTheQueueModule)
{
    // Belonging to a group gives no right yet; the module must exist and be granted to that group,
    // which the next two inserts add.
    db.exec(QStringLiteral("insert into XT_YHZB00 (YGBH00, ZBDM00) values (1001, 'HZTEST')"));
    EXPECT_FALSE(checks.HasQueueRight());
    db.exec(QStringLiteral("insert into XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00) values ('8T99','YS_P_BRHZCL','病人候诊处理','8')"));
    db.exec(QStringLiteral("insert into XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) values ('8','HZTEST','8T99')"));
    EXPECT_TRUE(checks.HasQueueRight());
    Login().CurEmpNo = 1002;
    EXPECT_FALSE(checks.HasQueueRight()) << "another doctor without the group";
    discardTestRows();
}

TEST_F(DeskChecksTest, OrderAllowedRefusesWithTheProceduresTextAndStopsTheCommand)
{
    // The test's own rows (or the work it leaves open before the event) wait uncommitted
    // on the working connection: only a unit of work open at a box counts here.
    IgnoreBareTransactionAtBoxes();
    // Mind the sense of THBZ00: with '0' the check reports the registration as returned, and with
    // '1' further down it passes.
    db.exec(QStringLiteral("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00) values (990001, '990001', 300001, '0')"));
    openVisit();
    // The reason has already been shown in a box; the exception only stops the calling command and
    // carries no second message.
    EXPECT_THROW(checks.CheckPrescriptionAllowed(), SilentAbort);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该挂号已经退号,不能开处方或申请项目!"));

    // The row still has THBZ00 '0', yet the mismatch is what gets reported, so the patient is
    // compared before the return mark.
    visit().CurBrxx.BRID00 = DbId(300002);
    EXPECT_THROW(checks.CheckPrescriptionAllowed(), SilentAbort);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("挂号信息与病人不符,不能开处方或申请项目!"));

    visit().CurBrxx.BRID00 = DbId(300001);
    db.exec(QStringLiteral("update SF_BRXXB0 set THBZ00='1' where GHID00=990001"));
    EXPECT_NO_THROW(checks.CheckPrescriptionAllowed());
    EXPECT_EQ(boxes.pending(), 0u);
    db.rollback();  // the rows of this test
}

TEST_F(DeskChecksTest, OrderAllowedTakesTheVisitIdBoundAndLeavesNoTransaction)
{
    // No visit goes in as NULL, never as the number -1: no registration row is found.
    visit().CurGhxx.GHID00 = DbId::none();
    visit().CurBrxx.BRID00 = DbId(300001);
    EXPECT_THROW(checks.CheckPrescriptionAllowed(), SilentAbort);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("没有找到该病人的挂号信息,不能开处方或申请项目!"));
    // Shown before the second call, so that the same check at the end speaks for the call alone.
    ASSERT_FALSE(db.inTransaction());
    openVisit(990009);
    EXPECT_THROW(checks.CheckPrescriptionAllowed(), SilentAbort) << "no registration row";
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("没有找到该病人的挂号信息,不能开处方或申请项目!"));
    EXPECT_FALSE(db.inTransaction()) << "the check only reads";
}

TEST_F(DeskChecksTest, AProvisionalDeskRegistrationIsNotLookedForBeforeTheSaveWritesIt)
{
    openVisit(990009);  // the reserved visit id: no registration row yet
    visit().State.FRegisteredAtCardRead = true;
    // Both flags matter: the registration was made at the card reading and its fee is not
    // collected yet, so a missing row is accepted.
    visit().CurGhxx.FeeCollected = false;
    EXPECT_NO_THROW(checks.CheckPrescriptionAllowed());
    EXPECT_EQ(boxes.pending(), 0u);

    visit().CurGhxx.FeeCollected = true;  // the save wrote it: from now on the row must exist
    EXPECT_THROW(checks.CheckPrescriptionAllowed(), SilentAbort);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("没有找到该病人的挂号信息,不能开处方或申请项目!"));
}

TEST_F(DeskChecksTest, InsuranceLimitOfOnePrescription)
{
    WsParams.YS_YBBRDZCFXE = 200.0;
    // The amount must stay below the limit: with 200, 199.99 passes and 200.00 does not. Kinds "0"
    // and "2" are held to it, while "1" passes even with 999. An empty amount is tried only with
    // "3" and passes.
    EXPECT_TRUE(DeskChecks::IsWithinInsurancePrescriptionLimit(QStringLiteral("0"), QStringLiteral("199.99")));
    EXPECT_FALSE(DeskChecks::IsWithinInsurancePrescriptionLimit(QStringLiteral("0"), QStringLiteral("200.00")));
    EXPECT_FALSE(DeskChecks::IsWithinInsurancePrescriptionLimit(QStringLiteral("2"), QStringLiteral("350")));
    EXPECT_TRUE(DeskChecks::IsWithinInsurancePrescriptionLimit(QStringLiteral("3"), QStringLiteral("")));
    EXPECT_TRUE(DeskChecks::IsWithinInsurancePrescriptionLimit(QStringLiteral("1"), QStringLiteral("999")))
        << "other kinds pass";
}

// No database is needed here, so the visit is a plain member filled by hand.
class PassHandOver : public FakeLibraryFolder {
protected:
    VisitContext visit;

    void SetUp() override
    {
        FakeLibraryFolder::SetUp();
        // The fake has to be in place under the library's name before LoadPassDll runs. If loading
        // fails, the ASSERT in SetUp keeps the test body from running.
        install("DIFPassDll", QStringLiteral("DIFPassDll.dll"));
        ASSERT_TRUE(LoadPassDll());
        visit.CurBrxx.ICKH00 = QStringLiteral("1100001000011");
        visit.CurBrxx.BRXM00 = QStringLiteral("陈晓明");
        visit.CurBrxx.BRXB00 = QStringLiteral("男");
        visit.CurBrxx.BRCSRQ = QStringLiteral("19750312");
        visit.CurGhxx.GHH000 = QStringLiteral("000000990001");
        // The login supplies the department and the doctor that appear in the call as 101/内科 and
        // 1001/张明.
        LogInDoctor();
    }
};

TEST_F(PassHandOver, SendsThePatientWhenTheLibraryIsReady)
{
    WsParams.YS_SFSYPASSXT = true;
    DeskChecks::PassSendPatientInfo(visit);
    // The order matters: state first, then the command, then the patient. The birth date 19750312
    // goes out as 1975-03-12, the visit number keeps its leading zeros, and fields without a value
    // stay as empty places between the bars.
    EXPECT_EQ(calls().join(u'\n').toStdString(),
              "PassGetState|0|#1\n"
              "PassDoCommand|402|#2\n"
              "PassSetPatientInfo|1100001000011|000000990001|陈晓明|男|1975-03-12|||101/内科|1001/张明||#3");
}

TEST_F(PassHandOver, NothingWhenSwitchedOffOrNotReady)
{
    WsParams.YS_SFSYPASSXT = false;
    DeskChecks::PassSendPatientInfo(visit);
    // Switched off, the library is not even asked for its state.
    EXPECT_TRUE(calls().isEmpty());
    WsParams.YS_SFSYPASSXT = true;
    qputenv("MZYS_FAKE_REPLY", "0");
    DeskChecks::PassSendPatientInfo(visit);
    // A state of 0 ends the hand-over after the question. The number #1 confirms that the
    // switched-off call before it reached nothing.
    EXPECT_EQ(calls().join(u'\n').toStdString(), "PassGetState|0|#1");
}

TEST_F(PassHandOver, ErrorsOfTheLibraryAreIgnored)
{
    WsParams.YS_SFSYPASSXT = true;
    qputenv("MZYS_FAKE_THROW", "PassDoCommand");
    EXPECT_NO_THROW(DeskChecks::PassSendPatientInfo(visit));
    // The state query and the failing command are recorded; the patient is not sent after the
    // error.
    EXPECT_EQ(calls().size(), 2);
}

}  // namespace
