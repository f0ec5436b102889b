// The registration procedure SP_SF_BRGHXX and its caller at the waiting queue: the
// registration row and its queue entry, the reserved number and visit id, refusals that
// roll everything back, and how the new entry shows in the queue views.
#include "QueueFixture.h"
#include "common/VisitRecords.h"
#include "registration/RegistrationSave.h"

#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// Each test starts from schedule 30 and patient 400005, already filled into desk. A test changes
// desk where its case needs it and calls registerPatient, which passes desk with the procedure to
// RegisterWalkInPatient over module.DBHis. The results are then read through admin(). The lookups
// find their row by desk.DeskGhxx.GHH000, which the registration fills in, so they only make sense
// after a successful registerPatient.
class RegistrationSaveTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        // The schedule runs from 00:00:00 to 23:59:59, so the outcome does not depend on the hour
        // at which the tests run.
        addSchedule(30, DrZhang, 0, "00:00:00", "23:59:59", 30);
        prepare(400005);
    }
    // What the walk-in registration window leaves for the queue.
    void prepare(qint64 patient)
    {
        // Cleared before it is filled, because some tests call prepare again and the next patient
        // must not start from the values of the one before.
        ClearBrxx(desk.QueueBrxx);
        desk.QueueBrxx.BRID00 = DbId(patient);
        // The name and the record number both come from the id: 400005 gives 病人5 here and
        // 0000000005 below. The first test looks for these names in the waiting list.
        desk.QueueBrxx.BRXM00 = QStringLiteral("病人") + QString::number(patient - 400000);
        desk.QueueBrxx.BRXB00 = QStringLiteral("男");
        desk.QueueBrxx.BRCSRQ = QStringLiteral("19800101");
        desk.QueueBrxx.BRBLH0 = QString::number(patient - 400000).rightJustified(10, u'0');
        desk.QueueBrxx.FBMC00 = QStringLiteral("自费");
        ClearDeskGhxx(desk.DeskGhxx);
        desk.DeskGhxx.GHLB00 = QStringLiteral("1");
        desk.DeskGhxx.SFCZ00 = QStringLiteral("0");
        desk.DeskGhxx.FeeTotal = Money::fromFen(550);
        desk.DeskGhxx.HZLBMC = QStringLiteral("普通");
        desk.DeskGhlbName = QStringLiteral("普通门诊");
        // Without a reserved number the registration has to come up with one itself. A test that
        // wants a reservation must set both fields after prepare, since they are emptied here.
        desk.DeskReservedGhh.clear();
        desk.DeskReservedGhid = DbId::none();
    }
    // What a queue window holds of the walk-in registration.
    DeskRegistrationDraft desk;

    // Personal goes with a schedule that names a doctor, as schedule 30 does; the test of a
    // schedule without one passes Department.
    bool registerPatient(QueueWindowKind kind = QueueWindowKind::Personal)
    {
        return RegisterWalkInPatient(module.DBHis, module.SP_SF_BRGHXX, kind, desk);
    }
    // The column is spliced into the text because a placeholder can stand for a value but not for
    // a name. The number is padded with blanks to 12 characters before it is compared, so 777 is
    // looked up with nine blanks behind it.
    QVariant registration(const char* column)
    {
        return admin().scalar({QStringLiteral("SELECT %1 FROM SF_BRXXB0 WHERE GHH000 = ?").arg(QLatin1String(column)),
                              {desk.DeskGhxx.GHH000.leftJustified(12, u' ')}});
    }
    // Finds the queue entry by the same padded number, so both lookups speak of the one
    // registration desk holds at the moment. After a second prepare and registerPatient they
    // answer for the second patient.
    QVariant queueEntry(const char* column)
    {
        return admin().scalar({QStringLiteral("SELECT %1 FROM SF_HZBR00 WHERE GHH000 = ?").arg(QLatin1String(column)),
                              {desk.DeskGhxx.GHH000.leftJustified(12, u' ')}});
    }
    int count(const char* table) { return admin().scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }
};

// Registers two patients one after the other with the same doctor. The rows of the first are
// checked field by field, the second shows that the numbering goes on, and the view must then list
// both in that order.
TEST_F(RegistrationSaveTest, ARegistrationWaitsInTheDoctorsQueue)
{
    ASSERT_TRUE(registerPatient());
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("挂号候诊成功！"));
    EXPECT_FALSE(module.DBHis.inTransaction()) << "committed";
    ASSERT_FALSE(desk.DeskGhxx.GHH000.isEmpty());
    EXPECT_EQ(registration("THBZ00").toString(), "1") << "registered, not seen";
    EXPECT_EQ(DbId::fromDb(registration("GHID00")), desk.DeskGhxx.GHID00);
    EXPECT_FALSE(desk.DeskGhxx.GHID00.isNone());
    EXPECT_EQ(Money::fromDb(registration("GHJE00")), Money::fromFen(550)) << "the fee as the desk worked it out";
    EXPECT_EQ(registration("LBBH00").toString(), "0");
    EXPECT_EQ(desk.DeskGhxx.LBBH00, QString("0"));
    EXPECT_EQ(registration("GHLB00").toInt(), 1);
    EXPECT_EQ(registration("JZYS00").toInt(), DrZhang);
    EXPECT_EQ(registration("GHKS00").toInt(), Clinic);
    EXPECT_EQ(registration("GHHBID").toInt(), 30);
    EXPECT_EQ(registration("GHRQ00").toString(), today());
    // The 550 fen set by prepare are stored as 5.50, so the column holds yuan; the check through
    // Money above would not show the unit by itself.
    EXPECT_DOUBLE_EQ(registration("GHJE00").toDouble(), 5.5);
    EXPECT_EQ(registration("BRID00").toLongLong(), 400005);
    EXPECT_EQ(queueEntry("HZZT00").toString(), "0") << "waiting";
    EXPECT_EQ(queueEntry("JZYS00").toInt(), DrZhang);
    EXPECT_EQ(queueEntry("PBLX00").toString(), "0");
    EXPECT_EQ(queueEntry("YSPBID").toInt(), 30);
    // The queue number is kept twice: as text of three digits for display, 001, and as the plain
    // number 1 in DLXH00, by which the waiting list is sorted.
    EXPECT_EQ(queueEntry("HZXHMC").toString(), "001");
    EXPECT_EQ(queueEntry("DLXH00").toInt(), 1);
    EXPECT_EQ(DbId::fromDb(queueEntry("GHID00")), desk.DeskGhxx.GHID00);
    // One registration raises the used count of the schedule from 0 to 1; the refusal tests expect
    // it to stay at 0.
    EXPECT_EQ(admin().scalar("SELECT GHYGHS FROM SF_YSGHHB WHERE GHHBID = 30").toInt(), 1);

    prepare(400006);
    ASSERT_TRUE(registerPatient());
    boxes.take();
    EXPECT_EQ(queueEntry("HZXHMC").toString(), "002");
    EXPECT_EQ(queueEntry("DLXH00").toInt(), 2);

    // The doctor's waiting list shows both, with the patient's particulars.
    auto q = module.DBHis.exec({"select XM0000, XB0000, NL0000, GHSJ00, SFCZ00, HZZT00 from vw_ys_hzbr00 "
                               "where jzks00=? and jzys00=? and PBLX00='0' and dlxh00>=0 "
                               "order by case HZZT00 when '4' then -1 else 0 end, YYSJC0, dlxh00",
                               {Clinic, DrZhang}});
    // An entry with status 4 would sort first with -1. Waiting entries get 0 from the CASE, which
    // leaves the order to YYSJC0 and then dlxh00, so the patient with number 1 comes before the
    // one with number 2.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString("病人5"));
    EXPECT_EQ(q.value(1).toString(), QString("男"));
    // Only the ending is compared, because the age worked out from the birth date 19800101 grows
    // with the day of the run.
    EXPECT_TRUE(q.value(2).toString().endsWith(QString("岁")));
    EXPECT_FALSE(q.value(3).toString().isEmpty());
    EXPECT_EQ(q.value(4).toString(), "0");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString("病人6"));
    EXPECT_FALSE(q.next());
}

// The payment kind tells a cash registration from one the patient's card made; the
// encounter window opens a card holder by number only through a cash one.
TEST_F(RegistrationSaveTest, ARegistrationMadeWithTheCardIsNoCashRegistration)
{
    struct Case { const char* cardRead; const char* cardNo; const char* lbbh; };
    // Either sign of a card is enough for payment kind 1: the flag Y without a number, or a number
    // without the flag. Only N with an empty number stays at 0.
    const Case cases[] = {{"Y", "", "1"}, {"", "C0001", "1"}, {"N", "", "0"}};
    qint64 patient = 400005;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("as_SFZJDK=") + c.cardRead + " AS_ICKH00=" + c.cardNo);
        prepare(patient++);
        // Both parameters are set in every round, so the Y of the first case is overwritten before
        // the second one tests the card number alone.
        module.SP_SF_BRGHXX.setParam(QStringLiteral("as_SFZJDK"), QString::fromLatin1(c.cardRead));
        module.SP_SF_BRGHXX.setParam(QStringLiteral("AS_ICKH00"), QString::fromLatin1(c.cardNo));
        ASSERT_TRUE(registerPatient());
        boxes.expectOne(IMessageBoxes::Information, QStringLiteral("挂号候诊成功！"));
        EXPECT_EQ(registration("LBBH00").toString(), QString::fromLatin1(c.lbbh));
        EXPECT_EQ(desk.DeskGhxx.LBBH00, QString::fromLatin1(c.lbbh)) << "read back after the registration";
    }
}

TEST_F(RegistrationSaveTest, TheReservedNumberIsUsedAndRowsOfTheReservedVisitMove)
{
    // The number and the id are drawn from the database's own sequences, so a later draw by the
    // registration does not hand out the same values again.
    const QString ghh = admin().scalar("SELECT nextval('SQ_SF_BRXXB0_GHH000')").toString();
    const qint64 reserved = admin().scalar("SELECT nextval('SQ_SF_BRXXB0_GHID00')").toLongLong();
    desk.DeskReservedGhh = ghh;
    desk.DeskReservedGhid = DbId(reserved);
    // What the registration window committed under the reserved visit: a diagnosis, the
    // complaint, a report card; a card written just before under a visit id nobody
    // carries; and a card of the patient's real visit of this morning, which must stay.
    admin().exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00) VALUES (9000007, 'MORNING', 400005, '2', ?)",
                 {today()}});
    admin().exec({"INSERT INTO YS_BRZDXX (ZDXXID, GHID00, ZDMC00) VALUES (1, ?, '感冒')", {reserved}});
    admin().exec({"INSERT INTO YS_BRBQB0 (BRBQID, GHID00, ZS0000) VALUES (1, ?, '咳嗽三天')", {reserved}});
    // All three cards belong to patient 400005 and differ only in their visit id. Neither the
    // reserved id nor reserved - 1000 has a row in SF_BRXXB0, while 9000007 has the one inserted
    // above; that is what decides which cards move.
    admin().exec({"INSERT INTO YS_CRBDJ0 (MZID00, BRID00, JBMC00, CZY000, CZRQ00) VALUES "
                 "(?, 400005, '流感', ?, ?), (?, 400005, '流感', ?, ?), (9000007, 400005, '水痘', ?, ?)",
                 {reserved, DrZhang, today(), reserved - 1000, DrZhang, today(), DrZhang, today()}});

    ASSERT_TRUE(registerPatient());
    boxes.take();
    EXPECT_EQ(desk.DeskGhxx.GHH000, ghh);
    EXPECT_TRUE(desk.DeskReservedGhh.isEmpty());
    EXPECT_TRUE(desk.DeskReservedGhid.isNone()) << "consumed by the re-pointing";
    // The reserved id is only a placeholder for the rows written early. The id the visit really
    // got is therefore read back from desk, and the moved rows are compared with that.
    const qint64 ghid = desk.DeskGhxx.GHID00.value();
    // These two queries have no WHERE and rely on the row inserted above being the only one in its
    // table.
    EXPECT_EQ(admin().scalar("SELECT GHID00 FROM YS_BRZDXX").toLongLong(), ghid);
    EXPECT_EQ(admin().scalar("SELECT GHID00 FROM YS_BRBQB0").toLongLong(), ghid);
    // The two are the card under the reserved id and the one under reserved - 1000.
    EXPECT_EQ(admin().scalar({"SELECT count(*) FROM YS_CRBDJ0 WHERE MZID00 = ?", {ghid}}).toInt(), 2);
    EXPECT_EQ(admin().scalar("SELECT MZID00 FROM YS_CRBDJ0 WHERE JBMC00 = '水痘'").toInt(), 9000007)
        << "the card of a real visit stays with it";
}

TEST_F(RegistrationSaveTest, ADepartmentScheduleQueuesForTheWholeDepartment)
{
    // Schedule 30 names DrZhang and has to go first, so that schedule 31, with 0 in place of a
    // doctor, is the only one the registration can use.
    admin().exec("DELETE FROM SF_YSGHHB");
    addSchedule(31, 0, 0, "00:00:00", "23:59:59", 0, 0, "1");
    ASSERT_TRUE(registerPatient(QueueWindowKind::Department));
    boxes.take();
    EXPECT_EQ(queueEntry("PBLX00").toString(), "1");
    EXPECT_EQ(queueEntry("JZYS00").toInt(), 0) << "nobody holds it yet";
    EXPECT_EQ(registration("GHHBID").toInt(), 31);
    // Every doctor of the department sees it in his list, as free; a doctor of another
    // department does not.
    for (int doctor : {DrZhang, DrLi})
        EXPECT_EQ(module.DBHis.scalar({"select count(*) from vw_ys_hzbr00 where jzks00=? and jzys00=? and dlxh00>0",
                                      {Clinic, doctor}})
                      .toInt(),
                  1)
            << doctor;
    // The department is left out of this condition on purpose: the entry must not reach DrWang
    // under any department.
    EXPECT_EQ(module.DBHis.scalar({"select count(*) from vw_ys_hzbr00 where jzys00=?", {DrWang}}).toInt(), 0);
}

// One refused registration. Exactly one of userText and errorText is filled, and the test chooses
// its check by whether userText is empty.
struct Refusal {
    const char* name;
    const char* setup;      // an admin statement, "" none
    const char* category;   // DeskGhlbName
    const char* reserved;   // DeskReservedGhh
    const char* userText;   // AS_YHMSG0, "" when the procedure raised
    const char* errorText;  // part of the details when it raised
};

// The first four cases are refused by the procedure with a text for the user. The last reserves a
// number of 13 characters, one more than the 12 the lookups pad to, so the database itself raises
// an error and its message is searched for instead.
const Refusal kRefusals[] = {
    {"category not in use", "", "急诊", "", "挂号类别[急诊]不存在或已停用！", ""},
    {"patient in hospital", "UPDATE BM_BRXXB0 SET ZYZT00 = '1' WHERE BRID00 = 400005", "普通门诊", "",
     "该病人为住院病人，不能在门诊挂号！", ""},
    {"stopped schedule", "UPDATE SF_YSGHHB SET TZBZ00 = '1'", "普通门诊", "", "该医生已停诊，不能挂号！", ""},
    {"number already used", "INSERT INTO SF_BRXXB0 (GHID00, GHH000) VALUES (9000008, '777')", "普通门诊", "777",
     "挂号号[777]已被使用，请重新挂号！", ""},
    {"a database error", "", "普通门诊", "1234567890123", "", "value too long"},
};

class RegistrationRefusal : public RegistrationSaveTest, public ::testing::WithParamInterface<Refusal> {
protected:
    void TearDown() override
    {
        // One case marks the patient as being in hospital. If the mark stayed, any later test
        // registering patient 400005 would be refused for it.
        admin().exec("UPDATE BM_BRXXB0 SET ZYZT00 = '0' WHERE BRID00 = 400005");
        RegistrationSaveTest::TearDown();
    }
};

TEST_P(RegistrationRefusal, RollsEverythingBackAndShowsTheText)
{
    const Refusal& r = GetParam();
    if (*r.setup)
        admin().exec(QString::fromUtf8(r.setup));
    desk.DeskGhlbName = QString::fromUtf8(r.category);
    desk.DeskReservedGhh = QString::fromLatin1(r.reserved);
    // Counted after the setup statement, because the case of the used number inserts a
    // registration of its own.
    const int before = count("SF_BRXXB0");
    EXPECT_FALSE(registerPatient());
    const auto shown = boxes.expectDetail(QStringLiteral("挂号保存出错!"));
    EXPECT_EQ(shown.caption, QString("保存出错"));
    // The text must stand between one quote before it and three behind it, so a longer message
    // that merely begins the same way does not pass.
    if (*r.userText)
        EXPECT_TRUE(shown.details.contains(QString("'") + QString::fromUtf8(r.userText) + QString("'''")))
            << shown.details.toStdString();
    else
        EXPECT_TRUE(shown.details.contains(QString::fromUtf8(r.errorText))) << shown.details.toStdString();
    EXPECT_EQ(count("SF_BRXXB0"), before);
    EXPECT_EQ(count("SF_HZBR00"), 0);
    EXPECT_EQ(admin().scalar("SELECT GHYGHS FROM SF_YSGHHB WHERE GHHBID = 30").toInt(), 0);
    EXPECT_FALSE(module.DBHis.inTransaction()) << "rolled back";
    EXPECT_TRUE(desk.DeskReservedGhh.isEmpty()) << "a reserved number is never offered twice";
}

// The tests are named by index, refusal0 to refusal4, since googletest allows no blanks in these
// names and the case names contain them.
INSTANTIATE_TEST_SUITE_P(Refusals, RegistrationRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return "refusal" + std::to_string(i.index); });

}  // namespace
