/*
 * Checks how laboratory requests reach an outside laboratory system, using a fake that records the
 * calls made to it. A test fills a LisRequestArgs by hand or sets up database rows, runs the
 * operation on ConnectedLisObjects(), and compares the recorded calls, the answer's message, the
 * boxes shown or the committed rows. The fake has to be connected before ConnectedLisObjects() is
 * used, and DisconnectLis() comes before connecting again with other prepared answers. SetUp
 * resets the items' laboratory codes for each fixture test, while other rows changed through
 * admin() are put back by the test that changed them. The last test stands apart and needs neither
 * database nor fake: it parses the size of the lab sheet.
 */
#include "core/ProgramFolder.h"
#include "outside/LisInterface.h"
#include "requests/LabRequests.h"
#include "requests/LisRequests.h"
#include "requests/TemplateRequests.h"
#include "requests/LisFakeFolder.h"
#include "requests/RequestFixture.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Turns Qt text into a std::string, so that a failed comparison prints readable text and the
// expected side can be a plain literal.
std::string s(const QString& t)
{
    return t.toStdString();
}

class LisRequestsTest : public RequestDb {
protected:
    // Hides the base's static function of the same name, so it has to call that one itself or the
    // shared database setup would not run.
    static void SetUpTestSuite() { RequestDb::SetUpTestSuite(); }
    void SetUp() override
    {
        RequestDb::SetUp();
        // Has no WHERE on purpose: the ELSE clears the code of every other item, so each test
        // starts with exactly three coded items (96005 XCG, 96051 WBC, 96052 RBC), whatever an
        // earlier test left behind.
        admin().exec("UPDATE BM_ZLZD00 SET JKBH01 = CASE ZLXMID WHEN 96005 THEN 'XCG' WHEN 96051 THEN 'WBC' "
                     "WHEN 96052 THEN 'RBC' ELSE NULL END");
    }

    // Complete arguments for adding item XCG with its tests WBC and RBC. The tests change single
    // fields of a copy. The old group, the removed tests and the flags for urgent, charged and
    // saving stay at their defaults, and the expected calls below rely on those defaults.
    static LisRequestArgs addArgs()
    {
        LisRequestArgs a;
        a.operation = QStringLiteral("2");
        a.id = QStringLiteral("96200");
        a.requestNumber = QStringLiteral("0000000101");
        // The blank at the end is deliberate: the calls must carry the group trimmed, as
        // "0000000101", while the log line must show it with its blank.
        a.newGroup = QStringLiteral("0000000101 ");
        a.doctorId = QStringLiteral("6001");
        a.patientName = QStringLiteral("陈明");
        a.patientSex = QStringLiteral("男");
        a.deptCode = QStringLiteral("NK01");
        // The blank and the ampersand have to arrive unchanged, both in the CardNo field and in
        // Setbilled.
        a.cardNo = QStringLiteral("K 96100&x");
        a.itemCode = QStringLiteral("XCG");
        a.tests = QStringLiteral("WBC,RBC");
        a.patientInfo = QStringLiteral("96100");
        a.specimenId = QStringLiteral("01");
        a.diagnosis = QStringLiteral("发热");
        a.deptName = QStringLiteral("内科");
        a.doctorCard = QStringLiteral("6001");
        a.doctorName = QStringLiteral("张医生");
        a.operatorCard = QStringLiteral("6001");
        // Month, day, hour, minute and second are all below ten, so a missing leading zero would
        // show in SendDate, SendTime and the log's time.
        a.sentAt = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
        a.birthDate = QDate(1980, 1, 1);
        return a;
    }

    // calls() gives everything recorded; operations() leaves out the descriptive fields such as
    // Sex or Priority but keeps Recipeid and Id. clear() empties the recording, not the laboratory
    // records, so a record added before it can still be found afterwards.
    LisFakeFolder lis;
};

// Adding a request of a group the laboratory does not know creates the record (FindRecord
// fails, AddLab) with every field in its order and each test; a second request joined to
// the group later finds the record and adds its tests to it.
TEST_F(LisRequestsTest, AnAddCreatesTheGroupsRecordAndALaterRequestJoinsIt)
{
    lis.connect(dir.path());
    const LisAnswer first = JYDataInterface(ConnectedLisObjects(), addArgs());
    EXPECT_TRUE(first.ok) << s(first.message);
    // The whole sequence is compared because its order counts: the key fields come before
    // FindRecord, the descriptive fields after AddLab, and the tests before Save. TryToInPut takes
    // the test first and then the item it belongs to. The fake lists saved tests alphabetically,
    // so WBC,RBC comes back as RBC,WBC. The sex 男 is sent as M, and a request that is not urgent
    // has priority T.
    EXPECT_EQ(lis.calls(),
              (QStringList{"InitDLL", "SetField|Recipeid|T|0000000101", "SetField|Id|T|96200",
                           "FindRecord|0000000101|96200", "AddLab|0000000101|96200", "SetField|Operator|T|6001",
                           "SetField|SendDate|D|2026-03-04", "SetField|SendTime|DT|2026-03-04 09:05:07",
                           "SetField|DoctorCard|T|6001", "SetField|DoctorName|T|张医生",
                           "SetField|PatientName|T|陈明", "SetField|Sex|T|M", "SetField|PatientInfo|T|96100",
                           "SetField|SpecimenId|T|01", "SetField|Diagnosis|T|发热", "SetField|Age|I|-1",
                           "SetField|BirthDate|D|1980-01-01", "SetField|AgeUnit|I|0", "SetField|PatientKind|T|O",
                           "SetField|DeptCode|T|NK01", "SetField|DeptName|T|内科", "SetField|CardNo|T|K 96100&x",
                           "SetField|Priority|T|T", "TryToInPut|WBC|XCG", "TryToInPut|RBC|XCG",
                           "Save|0000000101/96200|RBC,WBC"}));
    lis.clear();
    LisRequestArgs second = addArgs();
    // Only the request number changes, the group stays. In the first request both were the same,
    // so it is this one that proves the record is looked up by group: Recipeid is still
    // 0000000101.
    second.requestNumber = QStringLiteral("0000000102");
    second.itemCode = QStringLiteral("GLU");
    second.tests = QStringLiteral("GLU");
    second.patientSex = QStringLiteral("女");
    second.urgent = true;
    EXPECT_TRUE(JYDataInterface(ConnectedLisObjects(), second).ok);
    // No AddLab this time, since FindRecord succeeds. Save shows GLU next to the RBC and WBC of
    // the first request, so joining must not replace tests already there.
    EXPECT_EQ(lis.operations(), (QStringList{"InitDLL", "SetField|Recipeid|T|0000000101", "SetField|Id|T|96200",
                                             "FindRecord|0000000101|96200", "TryToInPut|GLU|GLU",
                                             "Save|0000000101/96200|GLU,RBC,WBC"}));
    // Looked up in calls(), because operations() does not contain these fields. They show that the
    // descriptive fields are sent again for a found record: 女 becomes F and urgent becomes S.
    EXPECT_TRUE(lis.calls().contains(QStringLiteral("SetField|Sex|T|F")));
    EXPECT_TRUE(lis.calls().contains(QStringLiteral("SetField|Priority|T|S")));
}

// Each failing step ends the operation with its own message; nothing after it is called.
TEST_F(LisRequestsTest, AFailingStepEndsTheOperationWithItsMessage)
{
    // A fixture entry "Name=answer" sets what the fake answers to a call, and
    // "Name@argument=answer" does so for one argument only. With "TryToInPut@RBC=0" WBC is
    // therefore still accepted and the second test fails. In the charge case the refusal comes for
    // WBC, so RBC is never tried and the message names WBC.
    const struct {
        const char* what;
        QStringList fixture;
        bool charged;
        const char* message;
        const char* lastCall;
    } cases[] = {
        {"init", {"InitDLL=0"}, false, "检验系统初始化时(InitDLL)发生错误", "InitDLL"},
        {"add", {"AddLab=0"}, false, "调用检验系统(AddLab)时发生错误", "AddLab|0000000101|96200"},
        {"second test", {"TryToInPut@RBC=0"}, false, "检验系统增加明细项目时[TryToInPut(RBC,XCG)]发生错误",
         "TryToInPut|RBC|XCG"},
        {"charge mark", {"Setbilled=已收费"}, true,
         "检验系统修改收费标志时[Setbilled(K 96100&x,0000000101,WBC)]发生错误", "Setbilled|K 96100&x|0000000101|WBC"},
        {"save", {"Save=0"}, false, "检验系统保存时(Save)发生错误", "Save|0000000101/96200|RBC,WBC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lis.connect(dir.path(), c.fixture);
        LisRequestArgs a = addArgs();
        a.markCharged = c.charged;
        const LisAnswer answer = JYDataInterface(ConnectedLisObjects(), a);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(s(answer.message), c.message);
        // value() gives an empty string when nothing was recorded, where last() would be invalid
        // on an empty list, so such a case fails as a normal comparison.
        EXPECT_EQ(s(lis.calls().value(lis.calls().size() - 1)), c.lastCall);
        // Drops this case's connection so that the next connect() starts with its own prepared
        // answers.
        DisconnectLis();
    }
    // Charged and answered "收费成功！": each test is marked after it is added.
    lis.connect(dir.path());
    LisRequestArgs a = addArgs();
    a.markCharged = true;
    EXPECT_TRUE(JYDataInterface(ConnectedLisObjects(), a).ok);
    // Skips the five calls before the first test: InitDLL, Recipeid, Id, FindRecord and AddLab.
    // AddLab is among them, so the failed cases above must not have left a record of this group.
    EXPECT_EQ(lis.operations().mid(5),
              (QStringList{"TryToInPut|WBC|XCG", "Setbilled|K 96100&x|0000000101|WBC", "TryToInPut|RBC|XCG",
                           "Setbilled|K 96100&x|0000000101|RBC", "Save|0000000101/96200|RBC,WBC"}));
}

// Removing tests and the record find the old group's record; a changed request that moved to
// another group leaves its tests in the old record and goes to the new one.
TEST_F(LisRequestsTest, RemovingAndMovingWorkOnTheOldGroup)
{
    lis.connect(dir.path());
    // An ASSERT, because the steps below build on each other: the record holds WBC and RBC, loses
    // WBC, its RBC then moves to group 0000000105, and that record is deleted last.
    ASSERT_TRUE(JYDataInterface(ConnectedLisObjects(), addArgs()).ok);
    lis.clear();
    LisRequestArgs remove = addArgs();
    // Operation 3 takes tests out of the old group's record. The tests to add are still filled in
    // from addArgs(), but no TryToInPut may follow.
    remove.operation = QStringLiteral("3");
    remove.oldGroup = QStringLiteral("0000000101");
    remove.removedTests = QStringLiteral("WBC");
    EXPECT_TRUE(JYDataInterface(ConnectedLisObjects(), remove).ok);
    // editTest has to come between finding the record and DelRTest. The Save shows what is left:
    // RBC alone.
    EXPECT_EQ(lis.operations(), (QStringList{"InitDLL", "SetField|Recipeid|T|0000000101", "SetField|Id|T|96200",
                                             "FindRecord|0000000101|96200", "editTest", "DelRTest|WBC",
                                             "Save|0000000101/96200|RBC"}));
    lis.clear();
    LisRequestArgs move = addArgs();
    // Operation 1 is a changed request. It works on two records in one go: the removed tests leave
    // the old group, then the tests are added under the new one.
    move.operation = QStringLiteral("1");
    move.oldGroup = QStringLiteral("0000000101");
    move.newGroup = QStringLiteral("0000000105");
    move.removedTests = QStringLiteral("RBC");
    move.tests = QStringLiteral("RBC");
    EXPECT_TRUE(JYDataInterface(ConnectedLisObjects(), move).ok);
    // Here editTest comes before the old record is looked up, unlike in operation 3. Group
    // 0000000105 is unknown, so it is added, and Recipeid and Id are set once more after AddLab.
    // The one Save expected is that of the new record.
    EXPECT_EQ(lis.operations(),
              (QStringList{"InitDLL", "editTest", "SetField|Recipeid|T|0000000101", "SetField|Id|T|96200",
                           "FindRecord|0000000101|96200", "DelRTest|RBC", "SetField|Recipeid|T|0000000105",
                           "SetField|Id|T|96200", "FindRecord|0000000105|96200", "AddLab|0000000105|96200",
                           "SetField|Recipeid|T|0000000105", "SetField|Id|T|96200", "TryToInPut|RBC|XCG",
                           "Save|0000000105/96200|RBC"}));
    lis.clear();
    LisRequestArgs drop = addArgs();
    drop.operation = QStringLiteral("4");
    // Blanks on both sides of the old group must be trimmed, or the record 0000000105 would not be
    // found.
    drop.oldGroup = QStringLiteral(" 0000000105 ");
    // With this off, the operation ends at DelRecord and no Save follows.
    drop.saveAtEnd = false;
    EXPECT_TRUE(JYDataInterface(ConnectedLisObjects(), drop).ok);
    EXPECT_EQ(lis.operations(), (QStringList{"InitDLL", "SetField|Recipeid|T|0000000105", "SetField|Id|T|96200",
                                             "FindRecord|0000000105|96200", "DelRecord|0000000105|96200"}));
    // An unknown operation is refused before the laboratory is touched: not even InitDLL may be
    // recorded.
    drop.operation = QStringLiteral("9");
    lis.clear();
    EXPECT_FALSE(JYDataInterface(ConnectedLisObjects(), drop).ok);
    EXPECT_TRUE(lis.calls().isEmpty());
}

// "Lis.Log" switches the log on by existing: one line per operation in the fixed form.
TEST_F(LisRequestsTest, TheLogIsWrittenOnlyWhenItsFileExists)
{
    lis.connect(dir.path());
    const QString log = ProgramFile(QStringLiteral("Lis.Log"));
    JYDataInterface(ConnectedLisObjects(), addArgs());
    EXPECT_FALSE(QFile::exists(log));
    // Creates the empty file; the temporary QFile closes it at the end of the statement. The
    // operation before this line left no log, so the two after it must give exactly two lines.
    QFile(log).open(QIODevice::WriteOnly);
    JYDataInterface(ConnectedLisObjects(), addArgs());
    LisRequestArgs second = addArgs();
    second.operation = QStringLiteral("3");
    second.removedTests = QStringLiteral("WBC,RBC");
    second.oldGroup = QStringLiteral("0000000101");
    JYDataInterface(ConnectedLisObjects(), second);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Accepts both kinds of line end and drops the empty piece behind the last one, which would
    // otherwise count as a third line.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The time comes from the running clock, so only its shape is checked. "03.04 09:05:07" has 14
    // characters, hence left(14) here and mid(14) for the rest.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(lines[0].left(14)).hasMatch());
    // An empty QDateTime leaves the time out of the line, so the expected text begins with " : "
    // just as the logged line does after its 14 characters.
    EXPECT_EQ(s(lines[0].mid(14)), s(LisLogLine(addArgs(), {})));
    // The removed tests come first, before the operation: empty here, 'WBC,RBC' in the second
    // logged line. The arguments are logged as given, so NewRecipeid keeps its trailing blank.
    EXPECT_EQ(s(LisLogLine(addArgs(), QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)))),
              "03.04 09:05:07 : JYDataInterface('','2',流水号Id='96200','0000000101','',NewRecipeid='0000000101 ','6001',"
              "'陈明','男','NK01','K 96100&x','XCG','WBC,RBC','96100','01','发热','内科','6001','张医生','6001')");
    EXPECT_TRUE(lines[1].contains(QStringLiteral("JYDataInterface('WBC,RBC','3',")));
}

// The item's and the details' laboratory codes; an item without details is its own test; a
// detail without a code stops with its name.
TEST_F(LisRequestsTest, TheLaboratoryCodesOfAnItemAndItsDetails)
{
    // The detail codes come back joined by commas in the order of the ids given, the form that the
    // tests field of LisRequestArgs takes.
    LisItemCodes codes = GetLisItemCodes(db, {QStringLiteral("96051"), QStringLiteral("96052")}, QStringLiteral("96005"));
    EXPECT_TRUE(codes.ok);
    EXPECT_EQ(s(codes.itemCode), "XCG");
    EXPECT_EQ(s(codes.detailCodes), "WBC,RBC");
    codes = GetLisItemCodes(db, {}, QStringLiteral("96005"));
    EXPECT_TRUE(codes.ok);
    EXPECT_EQ(s(codes.detailCodes), "XCG");
    // A code of one blank must count as missing, just like NULL. The message then names the detail
    // by its name, not by its id.
    admin().exec("UPDATE BM_ZLZD00 SET JKBH01 = ' ' WHERE ZLXMID = 96052");
    codes = GetLisItemCodes(db, {QStringLiteral("96051"), QStringLiteral("96052")}, QStringLiteral("96005"));
    EXPECT_FALSE(codes.ok);
    EXPECT_EQ(s(codes.message), "\"红细胞计数\"项目没有对应的检验系统编号,传送检验申请单失败");
    // A typed id never reaches the statement as text of it.
    EXPECT_THROW(GetLisItemCodes(db, {QStringLiteral("1) or (1=1")}, QStringLiteral("96005")), DbError);
    // In PostgreSQL a failed statement blocks its transaction until a rollback, so the connection
    // is freed here.
    db.rollback();
}

// A saved request sent by itself (an order template's lab item): its row gives every
// argument, its detail items the tests; the request's department, a detail's code and the
// request itself must be there, and an item without any code is sent to no one.
TEST_F(LisRequestsTest, ASavedRequestIsSentFromItsOwnRow)
{
    admin().exec("DELETE FROM IC_YHXX00 WHERE BRID00 = 96100");
    // The card has two different numbers so that the test can tell them apart: CardNo must be
    // KMH000 (M96100), not ICKH00 (IC96100).
    admin().exec("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) VALUES ('IC96100', '1', 'M96100', 96100, '1')");
    admin().exec("UPDATE BM_BRXXB0 SET BRXX00 = 'A' WHERE BRID00 = 96100");
    admin().exec("UPDATE BM_BMBM00 SET JKBH01 = 'NK01' WHERE BMBH00 = 6101");
    request(QStringLiteral("0000000301"), 96005, QStringLiteral("0"));
    // The group 301 differs from the request number 0000000301. Recipeid must be the group, sent
    // as "301" without leading zeros, and CSRQ00 must turn from 19800101 into the date 1980-01-01.
    admin().exec("UPDATE YJ_YW0000 SET ZYHGHH = '96200', YJFZH0 = 301, BRXM00 = '陈明', XB0000 = '男', "
                 "CSRQ00 = '19800101', KDYSXM = '张医生', BBID00 = '01', ZDMC00 = '发热' WHERE YJDJH0 = '0000000301'");
    admin().exec("INSERT INTO YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00) VALUES ('0000000301', 96051, '白细胞计数'), "
                 "('0000000301', 96052, '红细胞计数')");
    lis.connect(dir.path());
    EXPECT_TRUE(SendLabRequestToLis(db, ConnectedLisObjects(), QStringLiteral("0000000301"), QStringLiteral("C77")));
    const QStringList calls = lis.calls();
    for (const char* field : {"SetField|Recipeid|T|301", "SetField|Id|T|96200", "SetField|Operator|T|C77",
                              "SetField|DoctorCard|T|6001", "SetField|DoctorName|T|张医生",
                              "SetField|PatientInfo|T|A", "SetField|SpecimenId|T|01", "SetField|Diagnosis|T|发热",
                              "SetField|BirthDate|D|1980-01-01", "SetField|DeptCode|T|NK01",
                              "SetField|DeptName|T|内科", "SetField|CardNo|T|M96100", "SetField|Priority|T|T"})
        EXPECT_TRUE(calls.contains(QString::fromUtf8(field))) << field;
    // Skips InitDLL, Recipeid and Id, whose values are checked in the loop above.
    EXPECT_EQ(lis.operations().mid(3),
              (QStringList{"FindRecord|301|96200", "AddLab|301|96200", "TryToInPut|WBC|XCG", "TryToInPut|RBC|XCG",
                           "Save|301/96200|RBC,WBC"}));
    // A successful send shows no message at all.
    EXPECT_TRUE(boxes.take().empty());

    // What stops the send, each with its message and no call to the laboratory.
    const struct {
        // The setups are not undone between cases, so their order matters. In the third case the
        // detail 96052 still has no code, yet the department's message is expected: the department
        // is checked before the details. With the department case placed earlier, the detail's
        // message would never appear.
        const char* what;
        const char* setup;
        const char* number;
        const char* message;
    } refusals[] = {
        {"no such request", "SELECT 1", "0000000399", "传送检验申请单到检验系统，未找到有效的检验单!"},
        {"a detail without a code", "UPDATE BM_ZLZD00 SET JKBH01 = NULL WHERE ZLXMID = 96052", "0000000301",
         "\"红细胞计数\"项目没有对应的检验系统编号,传送检验申请单失败"},
        {"the department without a code", "UPDATE BM_BMBM00 SET JKBH01 = ' ' WHERE BMBH00 = 6101", "0000000301",
         "\"内科\"科室没有对应的检验系统编号,不能传送检验申请单到检验系统！"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        // "SELECT 1" serves as a setup that changes nothing, for the case that needs only an
        // unknown number.
        admin().exec(QString::fromUtf8(c.setup));
        lis.clear();
        EXPECT_FALSE(SendLabRequestToLis(db, ConnectedLisObjects(), QString::fromUtf8(c.number), QStringLiteral("C77")));
        EXPECT_TRUE(lis.operations().isEmpty());
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(s(shown[0].text), c.message);
    }
    // An item with no code of its own nor of a detail goes nowhere and counts as sent.
    admin().exec("UPDATE BM_BMBM00 SET JKBH01 = 'NK01' WHERE BMBH00 = 6101");
    admin().exec("UPDATE BM_ZLZD00 SET JKBH01 = NULL WHERE ZLXMID IN (96005, 96051, 96052)");
    // Without detail rows the item stands as its own test. The failing send below depends on this:
    // once 96005 has its code again, the call is TryToInPut(XCG,XCG).
    admin().exec("DELETE FROM YJ_YWMX00 WHERE YJDJH0 = '0000000301'");
    lis.clear();
    EXPECT_TRUE(SendLabRequestToLis(db, ConnectedLisObjects(), QStringLiteral("0000000301"), QStringLiteral("C77")));
    EXPECT_TRUE(lis.operations().isEmpty());
    // A failing laboratory step is shown and gives false.
    admin().exec("UPDATE BM_ZLZD00 SET JKBH01 = 'XCG' WHERE ZLXMID = 96005");
    DisconnectLis();
    lis.connect(dir.path(), {"TryToInPut@XCG=0"});
    EXPECT_FALSE(SendLabRequestToLis(db, ConnectedLisObjects(), QStringLiteral("0000000301"), QStringLiteral("C77")));
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("检验系统增加明细项目时[TryToInPut(XCG,XCG)]发生错误"));
    db.rollback();
    // The other suites' patient has no card and his department no laboratory code.
    admin().exec("DELETE FROM IC_YHXX00 WHERE BRID00 = 96100");
    // The patient and department rows are shared with other suites and SetUp here does not reset
    // them, so the test has to undo its own changes.
    admin().exec("UPDATE BM_BRXXB0 SET BRXX00 = NULL WHERE BRID00 = 96100");
    admin().exec("UPDATE BM_BMBM00 SET JKBH01 = NULL WHERE BMBH00 = 6101");
}

// An order template's items on a lab page: each line becomes a committed request of the
// visit (quantity days × per time × times a day, the item's department), a lab item goes
// to the laboratory, an other item is written through SP_YS_ZLMBYY_SINGLE; a stopped item
// is named and skipped.
TEST_F(LisRequestsTest, ATemplatesLabItemsBecomeRequestsSentToTheLaboratory)
{
    // The rows below have fixed ids, so a leftover of an earlier run that broke off would make the
    // insert fail.
    admin().exec("DELETE FROM XT_YZMBLB WHERE MBLBID = 9601");
    admin().exec("INSERT INTO XT_YZMBLB (MBLBID, MBLBBH, MBGS00, MBLBMC) VALUES (9601, '96', '1', '检验模板')");
    admin().exec("INSERT INTO XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) VALUES "
                 "(9601, 9601, '血常规三天', 'XCG', 'XCG', 'Y')");
    admin().exec("INSERT INTO BM_PC0000 (PCID00, PCMC00, ZQCS00) VALUES ('96BID', '每日两次', 2) ON CONFLICT DO NOTHING");
    // An item with the stop date 20200101, the one expected to be named as stopped. The date lies
    // well in the past, so the result does not depend on the day of the run.
    admin().exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, TZRQ00) VALUES "
                 "(96099, '旧检验', 'JY99', '1', '4', '20200101') ON CONFLICT DO NOTHING");
    // The first line gives 3 days × 1 per time × 2 times a day = 6. The other two have no
    // frequency, which must count as once a day: 1 × 1 × 1 = 1 for 换药.
    admin().exec("INSERT INTO XT_ZLMBMX (MXID00, MBID00, ZLXMID, ZLXMJC, PCID00, MCSL00, TS0000) VALUES "
                 "(96901, 9601, 96005, '血常规', '96BID', 1, 3), (96902, 9601, 96099, '旧检验', NULL, 1, 1), "
                 "(96903, 9601, 96002, '换药', NULL, 1, 1)");
    admin().exec("UPDATE BM_BMBM00 SET JKBH01 = 'NK01' WHERE BMBH00 = 6101");
    lis.connect(dir.path());
    TemplateLabContext c;
    c.visit = visit();
    c.visit.GHH000 = QStringLiteral("96200");
    c.specialDisease = QStringLiteral("TS01");
    c.lis = &ConnectedLisObjects();
    c.operatorCard = QStringLiteral("C77");
    RequestProcs procs;
    // The id -1 belongs to no template line and must be passed over silently: two requests are
    // written and the one box shown is about the stopped item.
    const TemplateLabOutcome out =
        ApplyTemplateLabItems(db, procs, {QStringLiteral("-1"), QStringLiteral("96901"), QStringLiteral("96902"),
                                          QStringLiteral("96903")}, c);
    EXPECT_FALSE(out.stopped);
    ASSERT_EQ(out.written.size(), 2);
    EXPECT_EQ(s(committed("select ZLXMID || ':' || SL0000::int || ':' || YJKSBH || ':' || KDYS00 || ':' || "
                          "coalesce(BH0000, '') from YJ_YW0000 where ZLXMID = 96005")),
              "96005:6:6203:6001:TS01")
        << "the lab request, committed";
    // The written numbers follow the order of the template lines, so value(1) is the request of
    // 换药. The stopped item between the two takes no place in the list.
    EXPECT_EQ(s(committed("select ZLXMID || ':' || SL0000::int || ':' || KDYS00 || ':' || coalesce(BH0000, '') || ':' || "
                          "YJDJH0 from YJ_YW0000 where ZLXMID = 96002")),
              "96002:1:6001:TS01:" + s(out.written.value(1)))
        << "换药 through the template's item procedure, committed too";
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("诊疗项目\"旧检验\" 可能已经被停止"));
    const QStringList ops = lis.operations();
    EXPECT_TRUE(ops.contains(QStringLiteral("SetField|Id|T|96200"))) << s(ops.join(u' '));
    EXPECT_TRUE(lis.calls().contains(QStringLiteral("SetField|Operator|T|C77")));
    // Either form is accepted: the item as its own test if the request has no details, or its
    // details' tests if it has.
    EXPECT_TRUE(ops.contains(QStringLiteral("TryToInPut|XCG|XCG")) || ops.contains(QStringLiteral("TryToInPut|WBC|XCG")))
        << s(ops.join(u' '));
    EXPECT_FALSE(db.inTransaction());

    // Without the laboratory the request is written all the same; a failing send keeps it.
    DisconnectLis();
    // Both forms of the first test are made to fail, so the send fails whether or not the request
    // has details.
    lis.connect(dir.path(), {"TryToInPut@XCG=0", "TryToInPut@WBC=0"});
    // Taken anew, because the pointer in the context came from the connection that was just
    // dropped.
    c.lis = &ConnectedLisObjects();
    // The answer has to be queued before the call, since the question is asked while the items are
    // being applied.
    boxes.answer(IMessageBoxes::No);  // not sent again now: it stays for later
    const TemplateLabOutcome second = ApplyTemplateLabItems(db, procs, {QStringLiteral("96901")}, c);
    EXPECT_EQ(second.written.size(), 1);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("TryToInPut"))) << s(shown[0].text);
    EXPECT_EQ(s(shown[1].text), "是否重新发送到检验系统？");
    // Two requests from the first run and one from this one: the failed send did not take the
    // request back.
    EXPECT_EQ(s(committed("select count(*) from YJ_YW0000")), "3");
    EXPECT_EQ(s(committed("select count(*) from YS_JYXTFS where ZT0000 = '2' and YJDJH0 = ?", {second.written.value(0)})),
              "1")
        << "the request's message is kept, not sent";
    admin().exec("DELETE FROM XT_YZMBLB WHERE MBLBID = 9601");
    admin().exec("DELETE FROM BM_ZLZD00 WHERE ZLXMID = 96099");
    admin().exec("DELETE FROM BM_PC0000 WHERE PCID00 = '96BID'");
    admin().exec("UPDATE BM_BMBM00 SET JKBH01 = NULL WHERE BMBH00 = 6101");
}

// The report status of a group: 1 and 3 mean no report yet.
TEST_F(LisRequestsTest, AGroupHasAReportUnlessItsStatusIsOneOrThree)
{
    // Group 0000000200 has no entry and gets the fake's standard answer, which must also read as
    // no report.
    lis.connect(dir.path(), {"Status@0000000201=3", "Status@0000000202=2"});
    EXPECT_FALSE(LisGroupHasReport(ConnectedLisObjects(), QStringLiteral("0000000200")));
    EXPECT_FALSE(LisGroupHasReport(ConnectedLisObjects(), QStringLiteral("0000000201")));
    EXPECT_TRUE(LisGroupHasReport(ConnectedLisObjects(), QStringLiteral("0000000202")));
    EXPECT_EQ(lis.calls().value(0), QStringLiteral("ReportStatus|1|0000000200|0"));
    // The date given is the end of the search; for 31 March the start must be 1 March.
    OpenLisResultSearch(ConnectedLisObjects(), QStringLiteral("0000000202"), QDate(2026, 3, 31));
    EXPECT_EQ(lis.calls().last(), QStringLiteral("ShowSearch|2026-03-01|2026-03-31|MZYS|0000000202|CFH|1|2052|-1|0"));
}

// The sheet's size from its six comma-separated numbers, each falling back to its default.
TEST(LabSheetSize, SixNumbersEachWithItsDefault)
{
    // The first five numbers are read up to their commas, and whatever follows the last comma read
    // is the sixth. So "30" alone sets the sixth, and "120,160" sets the first and the sixth while
    // the four between keep their defaults. Empty or non-numeric parts fall back one by one: in
    // "a,b,3,x,4,y" only the 3 and the 4 are taken.
    const struct {
        const char* value;
        LabSheetSize size;
    } cases[] = {
        {"", {91, 150, 1, 5, 10, 10}},
        {"120,160,2,6,12,14", {120, 160, 2, 6, 12, 14}},
        {"120,,,,,", {120, 150, 1, 5, 10, 10}},
        {"30", {91, 150, 1, 5, 10, 30}},
        {"a,b,3,x,4,y", {91, 150, 3, 5, 4, 10}},
        {"120,160", {120, 150, 1, 5, 10, 160}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Compares the whole struct, so a number that lands in the wrong field fails as well as a
        // wrong default.
        EXPECT_EQ(ParseLabSheetSize(QString::fromLatin1(c.value)), c.size);
    }
}

}  // namespace
