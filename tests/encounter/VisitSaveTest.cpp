// The one save of a visit without a window: a western prescription with its lines, the
// pharmacy copy and the visit's diagnoses written in one unit of work with the visit
// state; every refusal and failure leaving nothing of the visit and the page in edit.
#include "SaveFixture.h"
#include "common/PageTag.h"
#include "common/VisitSaveParts.h"
#include "common/CardioRegistration.h"
#include "login/MessageBoxes.h"
#include "common/VisitContext.h"
#include "encounter/TcmSyndromeSavePart.h"
#include "requests/RequestSaveParts.h"
#include "support/TestDatabase.h"

#include <QDialog>
#include <QScopeGuard>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

class VisitSaveTest : public SaveFixture {};

TEST_F(VisitSaveTest, AVisitIsWrittenWholeInOneUnitOfWork)
{
    writeVisit();
    const quint64 trips = db.roundTrips();
    ASSERT_TRUE(save());
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_LE(db.roundTrips() - trips, 16u) << "statements of one save, each one round trip";

    // The doctor's header: the visit, the patient, the doctor and departments, the total.
    EXPECT_EQ(s(one("select CFLSH0||'|'||YFBMBH||'|'||GHH000||'|'||BRID00||'|'||trim(BRXM00)||'|'||YSGZH0||'|'||SSKS00"
                    "||'|'||GHKS00||'|'||YPDLBH||'|'||CFXZ00||'|'||CFZT00||'|'||ZYTS00||'|'||CFZJE0||'|'||TSYS00||'|'||"
                    "BRZJBH from YS_CFXXB0 where GHID00=?",
                    {SaveGhid})),
              "0000007701|401|740001|7400001|王小明|1001|101|101|0|0|1|1|55.42|-1|110101198001010011");
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where GHID00=? and SRRQ00=to_char(localtimestamp,'YYYYMMDD')",
                  {SaveGhid}),
              "1");
    // The lines in their order, with usage, frequency, duration and executions.
    EXPECT_EQ(s(one("select string_agg(YPNM00||':'||trim(YPMC00)||':'||CSL000::float8||':'||YFID00||':'||PCID00||':'||"
                    "YYSJ00||':'||ZQCS00::float8||':'||ZXCS00||':'||YPZSL0::float8||':'||LSDJ00::float8||':'||"
                    "coalesce(ZB0000,'-'), ' ' order by CFID00) from YS_CFMX00 where CFLSH0='0000007701'")),
              "7101:阿莫西林胶囊:0.5:1:TID:5:3:15:30:0.5208:1 7102:布洛芬缓释胶囊:0.3:1:TID:5:3:15:20:0.79:1 "
              "7103:氨溴索口服溶液:10:1:TID:5:3:15:1:24:-");
    // The pharmacy copy: the pharmacy's units (blisters of 12 for 7101), the names of the
    // usage and frequency, state "0", the saving doctor's name, no supplemented number.
    EXPECT_EQ(s(one("select CFZT00||'|'||YSXM00||'|'||CSRQ00||'|'||coalesce(BCCFH0,'-')||'|'||CFZJE0 from YF_MZCF00 "
                    "where CFLSH0='0000007701'")),
              "0|张明|19800101|-|55.42");
    EXPECT_EQ(s(one("select string_agg(YPNM00||':'||LSDJ00::float8||':'||YPZSL0::float8||':'||CSL000::float8||':'||"
                    "YPYFMC||':'||PCMC00||':'||CXBZ00||SFXS00||THBZ00, ' ' order by CFID00) from YF_MZCFMX "
                    "where CFLSH0='0000007701'")),
              "7101:6.2496:2.5:0.0417:口服:每日三次:ZY0 7102:0.79:20:0.3:口服:每日三次:ZY0 "
              "7103:24:1:10:口服:每日三次:ZY0");
    EXPECT_EQ(one("select sum(ZFJE00) from YF_MZCFMX where CFLSH0='0000007701'"), "55.42")
        << "the pharmacy's amounts add up to the doctor's total to the fen";
    // The diagnoses of the visit, written by the doctor.
    EXPECT_EQ(s(one("select string_agg(ZZDBZ0||':'||ICD900||':'||ZDMC00||':'||SFXYZD||':'||SFYZ00||':'||JZYS00||':'||"
                    "JZYSXM||':'||JZKS00||':'||trim(GHH000), ' ' order by ZZDBZ0) from YS_BRZDXX where GHID00=?",
                    {SaveGhid})),
              "3:J06.900:急性上呼吸道感染:1:0:1001:张明:101:740001 4:J20.900:急性支气管炎:1:0:1001:张明:101:740001");
    // The registration: seen by this doctor, with the department and the first-seen time.
    EXPECT_EQ(s(one("select THBZ00||'|'||JZYS00||'|'||JZYSXM||'|'||JZKS00||'|'||(JZRQ00=to_char(localtimestamp,"
                    "'YYYYMMDD'))::text||'|'||length(JZSJ00) from SF_BRXXB0 where GHID00=?",
                    {SaveGhid})),
              "2|1001|张明|101|true|8");
    EXPECT_EQ(s(host.log.join(u' ')), "ActivateEditedPage VisitStateSaved(1,1) AfterSave(1) SaveFollowUps(1) FinalStep");
    // After the commit the lines are the stored ones, with their ids.
    EXPECT_FALSE(lines.hasPendingChanges());
    EXPECT_EQ(lines.rowCount(), 3);
    EXPECT_FALSE(lines.text(0, QStringLiteral("CFID00")).isEmpty());
    EXPECT_FALSE(diagnoses.HasPendingChanges());
    EXPECT_FALSE(diagnoses.Editing());
}

// What the pharmacy charges the patient is the prescription's total to the fen: a line of
// half a fen (15 × 8.135 = 122.025, halves to even as the doctor's total: 122.02) and a
// quantity the pharmacy's blisters of 12 do not divide (5 粒 = 0.417 blisters, 2.6061 at
// the blister's price; the doctor's line is 2.604, 2.60).
TEST_F(VisitSaveTest, ThePharmacyChargesThePrescriptionsTotalToTheFen)
{
    startNew();
    line(7101, "阿莫西林胶囊", "0.5", "5", "0.5208");
    line(7102, "布洛芬缓释胶囊", "0.3", "15", "8.135");
    diagnosis("J06.900", "急性上呼吸道感染", "3");
    ASSERT_TRUE(save());
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(one("select CFZJE0 from YS_CFXXB0 where GHID00=?", {SaveGhid}), "124.62");
    EXPECT_EQ(one("select string_agg(ZFJE00::text, ' ' order by CFID00) from YF_MZCFMX m join YF_MZCF00 h"
                  " on h.CFLSH0=m.CFLSH0 where h.GHID00=?",
                  {SaveGhid}),
              "2.60 122.02");
}

TEST_F(VisitSaveTest, ARegistrationWithADoctorKeepsItAndASeenVisitIsNotMarkedAgain)
{
    commit("update SF_BRXXB0 set JZYS00=1002, JZYSXM='李芳', JZRQ00='20240101', JZSJ00='08:00:00' where GHID00=?",
           {SaveGhid});
    host.visit.JZYS00 = QStringLiteral("1002");
    writeVisit();
    ASSERT_TRUE(save());
    EXPECT_EQ(s(one("select THBZ00||JZYS00||JZYSXM||JZRQ00||JZSJ00 from SF_BRXXB0 where GHID00=?", {SaveGhid})),
              "21002李芳2024010108:00:00");

    // The same visit saved again: the closed visit's state is not written a second time.
    commit("update SF_BRXXB0 set THBZ00='0' where GHID00=?", {SaveGhid});
    host.visit.visitClosed = true;
    westernFlag = 1;
    lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("24"));
    ASSERT_TRUE(save());
    EXPECT_EQ(visitState(), "0/1002") << "a cancelled registration is never touched";
}

// Every refusal of the save: the message, nothing of the visit in the database, the
// page still in edit with what the doctor typed.
TEST_F(VisitSaveTest, EachRefusalLeavesNothingWrittenAndThePageInEdit)
{
    const struct Case {
        const char* name;
        std::function<void(VisitSaveTest&)> arrange;
        int kind;
        const char* message;
    } cases[] = {
        {"no registration", [](VisitSaveTest& t) { t.host.visit.GHH000.clear(); }, IMessageBoxes::Warning,
         "没有挂号信息，不能保存！"},
        {"edit on another page", [](VisitSaveTest& t) { t.host.editOnActivePage = false; }, IMessageBoxes::Plain,
         "请先保存刚才的操作"},
        {"two main diagnoses", [](VisitSaveTest& t) { t.diagnosis("J20.900", "急性支气管炎", "3"); },
         IMessageBoxes::Warning, "西医的主要诊断只能有一个！"},
        {"no main diagnosis with YS_LRZDXZ 6",
         [](VisitSaveTest& t) {
             WsParams.YS_LRZDXZ = '6';
             t.diagnoses.Western().setValue(0, QStringLiteral("ZZDBZ0"), QStringLiteral("4"));
         },
         IMessageBoxes::Warning, "必须输入主要诊断！"},
        {"a diagnosis without a category",
         [](VisitSaveTest& t) { t.diagnoses.Western().setValue(1, QStringLiteral("ZZDBZ0"), QString()); },
         IMessageBoxes::Warning, "西医诊断类别必须填写！"},
        {"no drug lines",
         [](VisitSaveTest& t) {
             while (t.lines.rowCount() > 0)
                 t.lines.deleteRow(0);
         },
         IMessageBoxes::Warning, "没有具体药品不能保存！"},
        {"a drug gone from the dictionary",
         [](VisitSaveTest& t) { t.lines.setValue(2, QStringLiteral("YPNM00"), 7999); }, IMessageBoxes::Warning,
         "药品“氨溴索口服溶液”已不在药品字典中，不能保存！"},
        {"a drug above the doctor's level",
         [](VisitSaveTest& t) { t.line(7104, "左氧氟沙星片", "0.5", "8", "5.6"); }, IMessageBoxes::Warning,
         "处方级别权限不足：[左氧氟沙星片]!"},
        {"the current line's dose above the drug's maximum",
         [](VisitSaveTest& t) {
             t.lines.setValue(0, QStringLiteral("CSL000"), QStringLiteral("2"));
             t.draft.currentRow = 0;
         },
         IMessageBoxes::Warning, "阿莫西林胶囊的每次剂量超过最大限量:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        writeVisit();
        c.arrange(*this);
        const int rowsBefore = lines.rowCount();
        EXPECT_FALSE(save());
        boxes.expectOne(c.kind, QString::fromUtf8(c.message));
        EXPECT_EQ(s(written()), "0/0/0/0/0");
        EXPECT_EQ(visitState(), "1/0");
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(westernFlag, 2) << "the page stays in edit";
        EXPECT_EQ(prescriptionNo, "0000007701");
        EXPECT_EQ(lines.rowCount(), rowsBefore) << "the doctor's lines stay";
        EXPECT_TRUE(host.log.contains(QStringLiteral("FinalStep")));
        EXPECT_FALSE(host.log.contains(QStringLiteral("AfterSave(1)")));
    }
}

// A statement the database refuses after the first writes: everything of the visit is
// rolled back, the message says why, and the doctor's lines and diagnoses stay typed.
TEST_F(VisitSaveTest, AFailureInTheMiddleRollsBackTheWholeVisit)
{
    TestSession owner;
    owner.exec(QStringLiteral("alter table YF_MZCFMX add constraint YF_MZCFMX_TEST_PRICE check (LSDJ00 < 20) not valid"));
    owner.commit();
    struct Drop {
        TestSession& s;
        ~Drop()
        {
            s.exec(QStringLiteral("alter table YF_MZCFMX drop constraint YF_MZCFMX_TEST_PRICE"));
            s.commit();
        }
    } drop{owner};
    writeVisit();
    EXPECT_FALSE(save());
    const auto shown = boxes.expectDetail(QStringLiteral("向药房提交处方时出错!"));
    EXPECT_TRUE(shown.details.contains(QStringLiteral("yf_mzcfmx_test_price"))) << s(shown.details);
    EXPECT_EQ(s(written()), "0/0/0/0/0") << "header, lines and diagnoses went before the pharmacy copy failed";
    EXPECT_EQ(visitState(), "1/0");
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(westernFlag, 2);
    EXPECT_EQ(lines.rowCount(), 3);
    EXPECT_TRUE(lines.hasPendingChanges());
    EXPECT_EQ(diagnoses.Western().rowCount(), 2);
    EXPECT_TRUE(diagnoses.Editing());

    // Corrected, the same page saves.
    lines.setValue(2, QStringLiteral("LSDJ00"), QStringLiteral("19.5"));
    ASSERT_TRUE(save());
    EXPECT_EQ(s(written()), "1/3/1/3/2");
}

TEST_F(VisitSaveTest, AModifiedPrescriptionKeepsItsLinesIdsAndItsSupplementedNumber)
{
    writeVisit();
    ASSERT_TRUE(save());
    commit("update YF_MZCF00 set BCCFH0='0000007600' where CFLSH0='0000007701'");
    const QString firstId = lines.text(0, QStringLiteral("CFID00"));
    const QString secondId = lines.text(1, QStringLiteral("CFID00"));

    westernFlag = 1;
    diagnoses.SetEditing(true);
    lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("24"));
    lines.deleteRow(1);
    line(7102, "布洛芬缓释胶囊", "0.3", "10", "0.79");
    ASSERT_TRUE(save());
    EXPECT_EQ(one("select YPZSL0::float8 from YS_CFMX00 where CFID00=?::numeric", {firstId}), "24")
        << "the changed line keeps its id";
    EXPECT_EQ(one("select count(*) from YS_CFMX00 where CFID00=?::numeric", {secondId}), "0") << "the removed one is gone";
    EXPECT_EQ(one("select count(*) from YS_CFMX00 where CFLSH0='0000007701'"), "3");
    EXPECT_EQ(s(one("select coalesce(BCCFH0,'-')||'|'||CFZJE0 from YF_MZCF00 where CFLSH0='0000007701'")),
              "0000007600|44.40");
    EXPECT_EQ(one("select count(*) from YF_MZCFMX where CFLSH0='0000007701'"), "3");
}

TEST_F(VisitSaveTest, APrescriptionChargedWhileItWasBeingModifiedIsNotOverwritten)
{
    writeVisit();
    ASSERT_TRUE(save());
    commit("update YF_MZCF00 set CFZT00='1' where CFLSH0='0000007701'");
    westernFlag = 1;
    lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("60"));
    EXPECT_FALSE(save());
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("对不起！该处方已发药或已收费，你无法进行修改操作！"));
    EXPECT_EQ(one("select YPZSL0::float8 from YS_CFMX00 where CFLSH0='0000007701' and YPNM00=7101"), "30");
    EXPECT_EQ(one("select CFZT00 from YF_MZCF00 where CFLSH0='0000007701'"), "1");
    EXPECT_EQ(westernFlag, 1);
}

// The charging desk holding the prescription's pharmacy row in its open work is no
// charge: the save gives up after the wait with the database's own words (not "已被收费或
// 发药"), writes nothing, and the page stays in edit; once the desk lets go it saves.
TEST_F(VisitSaveTest, APrescriptionHeldByTheDeskIsNotCalledChargedAndSavesOnceReleased)
{
    writeVisit();
    ASSERT_TRUE(save());
    westernFlag = 1;
    lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("60"));
    db.exec(QStringLiteral("SET lock_timeout = '300ms'"));
    db.commit();
    TestSession desk(QStringLiteral("charging_desk"));
    desk.exec(QStringLiteral("select CFZT00 from YF_MZCF00 where CFLSH0='0000007701' for update"));
    EXPECT_FALSE(save());
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("正被其他工作站使用"))) << s(shown[0].text);
    EXPECT_FALSE((shown[0].caption + shown[0].text).contains(QStringLiteral("已被收费"))) << s(shown[0].caption);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(westernFlag, 1);
    EXPECT_EQ(one("select YPZSL0::float8 from YS_CFMX00 where CFLSH0='0000007701' and YPNM00=7101"), "30");
    desk.rollback();
    EXPECT_TRUE(save());
    EXPECT_EQ(one("select YPZSL0::float8 from YS_CFMX00 where CFLSH0='0000007701' and YPNM00=7101"), "60");
}

// The patient's registration held by another workstation when the save marks the visit
// seen: the box leads with what happened and what to do, in the program's words; the step
// that failed and the server's words are under 详细情况. Nothing is written.
TEST_F(VisitSaveTest, AHeldRegistrationIsToldInTheProgramsWordsWithTheStepUnderTheDetails)
{
    writeVisit();
    db.exec(QStringLiteral("SET lock_timeout = '300ms'"));
    db.commit();
    TestSession desk(QStringLiteral("registration_desk"));
    desk.exec({QStringLiteral("select THBZ00 from SF_BRXXB0 where GHID00=? for update"), {SaveGhid}});
    EXPECT_FALSE(save());
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(s(shown[0].text), s(RegistrationHeldText()));
    EXPECT_TRUE(shown[0].details.contains(QString::fromLatin1(SaveGhh)) || shown[0].details.contains(QStringLiteral("处方保存出错")))
        << s(shown[0].details);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid}), "0");
    desk.rollback();
    EXPECT_TRUE(save());
}

// A prescription modified on its page and saved while the doctor stands on another page
// keeps its pharmacy copy, rebuilt with the new quantity.
TEST_F(VisitSaveTest, AModifiedPrescriptionSavedFromAnotherPageKeepsItsPharmacyCopy)
{
    writeVisit();
    ASSERT_TRUE(save());
    const QString copied = one("select YPZSL0::float8 from YF_MZCFMX where CFLSH0='0000007701' and YPNM00=7101");
    westernFlag = 1;
    lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("60"));
    host.visit.activeTag = PageTag::Record;
    ASSERT_TRUE(save());
    EXPECT_EQ(one("select count(*) from YF_MZCF00 where CFLSH0='0000007701'"), "1");
    EXPECT_EQ(one("select count(*) from YF_MZCFMX where CFLSH0='0000007701'"),
              one("select count(*) from YS_CFMX00 where CFLSH0='0000007701'"));
    EXPECT_EQ(s(one("select YPZSL0::float8 from YF_MZCFMX where CFLSH0='0000007701' and YPNM00=7101")),
              s(QString::number(copied.toDouble() * 2))) << "twice the quantity in the pharmacy's units";
}

TEST_F(VisitSaveTest, ADiagnosisNameWithAQuoteIsStoredAsTyped)
{
    writeVisit();
    diagnoses.Western().setValue(1, QStringLiteral("ZDMC00"), QStringLiteral("O'Brien 综合征'); drop table x; --"));
    ASSERT_TRUE(save());
    EXPECT_EQ(s(one("select ZDMC00 from YS_BRZDXX where GHID00=? and ZZDBZ0='4'", {SaveGhid})),
              "O'Brien 综合征'); drop table x; --");
}

// A part that needs the doctor's answer in the middle of the writes (as the request
// restriction's question): it asks through the save's answers.
class AskingPart : public IVisitSavePart {
public:
    SaveStep Step() const override { return SaveStep::RequestRestriction; }
    bool TakesPart(const SaveRun&) const override { return true; }
    bool CheckBeforeSave(SaveRun&) override { return true; }
    void Write(UnitOfWork&, SaveRun& run) override
    {
        ++writes;
        run.answers().Confirm(QStringLiteral("该病人本月已开此类检查，是否继续？"), QStringLiteral("询问"));
    }
    void AfterCommit(SaveRun&) override { ++committed; }
    int writes = 0;
    int committed = 0;
};

// A question in the middle of the save is asked with nothing held: the unit is rolled
// back first, so no row of the visit is written or locked while the doctor reads; No ends
// the save with nothing written, Yes writes every part again and commits.
TEST_F(VisitSaveTest, AQuestionInTheSaveIsAskedAfterTheRollbackAndYesWritesAgain)
{
    AskingPart asking;
    writeVisit();
    // No first: the page stays in edit with its lines, and the same lines are saved again.
    for (const IMessageBoxes::Answer answer : {IMessageBoxes::No, IMessageBoxes::Yes}) {
        SCOPED_TRACE(answer == IMessageBoxes::Yes ? "Yes" : "No");
        host.parts.push_back(&asking);
        asking.writes = 0;
        QString whileAsked;
        boxes.onShow([&] {
            whileAsked = QStringLiteral("%1/%2").arg(db.inTransaction()).arg(
                one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid}));
        });
        boxes.answer(answer);
        EXPECT_EQ(save(), answer == IMessageBoxes::Yes);
        boxes.onShow({});
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(s(shown[0].text), "该病人本月已开此类检查，是否继续？");
        EXPECT_EQ(s(shown[0].caption), "询问");
        EXPECT_EQ(s(whileAsked), "0/0") << "no unit open and nothing of the visit written while asked";
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(asking.writes, answer == IMessageBoxes::Yes ? 2 : 1);
        EXPECT_EQ(one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid}),
                  answer == IMessageBoxes::Yes ? "1" : "0");
        EXPECT_EQ(asking.committed, answer == IMessageBoxes::Yes ? 1 : 0);
        host.parts.pop_back();
    }
}

// The requests a prescription's usages derive (an infusion its 静脉输液) come after the
// visit's request restriction, which does not count them: a hospital rule that refuses a
// visit ordering 静脉输液 does not refuse the save of a request page beside an infusion
// prescription, and the request is written with the prescription in the same commit.
TEST_F(VisitSaveTest, TheDerivedRequestsComeAfterTheVisitsRequestRestriction)
{
    const auto cleanup = qScopeGuard([this] {
        for (const char* t : {"YJ_YWJJ00", "YJ_YWMX00"})
            journal.exec({QStringLiteral("delete from %1 where YJDJH0 in (select YJDJH0 from YJ_YW0000 where ZYGHID=?)")
                              .arg(QString::fromLatin1(t)),
                          {SaveGhid}});
        journal.exec({QStringLiteral("delete from YJ_YW0000 where ZYGHID=?"), {SaveGhid}});
        for (const char* sql : {"delete from XT_YJTSXZ where ZLXMID=97901", "delete from MZ_DCXMGZ where ID0000=97901",
                                "delete from XT_ZLSFGX where ZLXMID=97901", "delete from BM_YYSFXM where SFXMID=97901",
                                "delete from BM_ZLZD00 where ZLXMID=97901", "delete from BM_YPYF00 where YFID00='2'"})
            journal.exec(QString::fromLatin1(sql));
    });
    commit("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00) values ('2', '静脉滴注', 'jmdz', 'jmdz')");
    commit("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, DW0000) values (97901, '静脉输液', '次')");
    commit("insert into MZ_DCXMGZ (ID0000, CSLY00, LYXMID, XMLB00, DCXMID, CJFS00, SL0000) values "
           "(97901, '0', '2', 1, 97901, '0', 1)");
    commit("insert into BM_YYSFXM (SFXMID, XMMC00, SFJE00, JSXM00) values (97901, '静脉输液费', 5, '0')");
    commit("insert into XT_ZLSFGX (ZLXMID, SFXMID, MZZYBZ) values (97901, 97901, '2')");
    commit("insert into XT_YJTSXZ (ZLXMID, XZLX00, ZDSL00, TSXX00) values (97901, 2, NULL, '输液须经审批')");
    // A request page in edit beside the prescription: the visit's restriction is asked.
    VisitContext requests;
    requests.EditFlagOther = 1;
    RequestRestrictionSavePart restriction(requests);
    host.parts.push_back(&restriction);
    startNew();
    const int r = line(7101, "阿莫西林胶囊", "0.5", "5", "0.5208");
    lines.SetUsage(r, QStringLiteral("2"), QStringLiteral("静脉滴注"));
    diagnosis("J06.900", "急性上呼吸道感染", "3");
    EXPECT_TRUE(save());
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(one("select string_agg(ZLXMJC, ',') from YJ_YW0000 where ZYGHID=? and trim(YZCFID)='0000007701'",
                  {SaveGhid}),
              "静脉输液");
    EXPECT_FALSE(db.inTransaction());
}

// A part's part in the tail of the save: its AfterCommit before the window clears the
// flags and shows the visit's money (AfterSave); its follow-ups that open windows or ask
// (request forms, the own department's execution) after that; the window's own follow-ups
// (appointments, the chronic registration) last.
class TailPart : public IVisitSavePart {
public:
    explicit TailPart(QStringList& log) : m_log(log) {}
    SaveStep Step() const override { return SaveStep::Other; }
    bool TakesPart(const SaveRun&) const override { return true; }
    bool CheckBeforeSave(SaveRun&) override { return true; }
    void Write(UnitOfWork&, SaveRun&) override {}
    void AfterCommit(SaveRun&) override { m_log << QStringLiteral("AfterCommit"); }
    void AfterVisitShown(SaveRun&) override { m_log << QStringLiteral("AfterVisitShown"); }

private:
    QStringList& m_log;
};

TEST_F(VisitSaveTest, TheRequestFollowUpsComeAfterTheVisitIsShownAndBeforeTheAppointments)
{
    TailPart tail(host.log);
    host.parts.push_back(&tail);
    writeVisit();
    ASSERT_TRUE(save());
    QStringList tailSteps;
    for (const QString& step : host.log)
        if (step == u"AfterCommit" || step == u"AfterVisitShown" || step.startsWith(u"AfterSave") ||
            step.startsWith(u"SaveFollowUps"))
            tailSteps << step;
    EXPECT_EQ(tailSteps, (QStringList{"AfterCommit", "AfterSave(1)", "AfterVisitShown", "SaveFollowUps(1)"}));
}

// The cardiovascular registration the window is handed: records when it is offered.
class CardioOffers : public ICardioRegistration {
public:
    CardioOffers(DbSession& db, QStringList& log) : m_db(db), m_log(log) {}
    void ShowNewCard(DbId visitId, QWidget*) override
    {
        m_log << QStringLiteral("card(%1,%2)").arg(visitId.toString()).arg(m_db.inTransaction());
    }

private:
    DbSession& m_db;
    QStringList& m_log;
};

TEST_F(VisitSaveTest, AHeartAttackVisitIsOfferedItsCardiovascularCardAfterTheCommit)
{
    CardioOffers cardio(db, host.log);
    startNew();
    line(7102, "布洛芬缓释胶囊", "0.3", "20", "0.79");
    diagnosis("I21.900", "急性心肌梗死", "3");
    WsParams.YS_SFXNXGJBDJ = false;
    ASSERT_TRUE(VisitSave(db, host, &cardio).TBtnSaveClick());
    EXPECT_FALSE(host.log.join(u' ').contains(QStringLiteral("card("))) << "switched off";

    host.log.clear();
    westernFlag = 1;
    WsParams.YS_SFXNXGJBDJ = true;
    ASSERT_TRUE(VisitSave(db, host, &cardio).TBtnSaveClick());
    const QStringList& log = host.log;
    const int offered = int(log.indexOf(QStringLiteral("card(%1,0)").arg(SaveGhid)));
    ASSERT_GE(offered, 0) << s(log.join(u' '));
    EXPECT_GT(offered, int(log.indexOf(QStringLiteral("VisitStateSaved(1,1)")))) << "after the commit";
    EXPECT_LT(offered, int(log.indexOf(QStringLiteral("AfterSave(1)")))) << "before the pages are reset";
    EXPECT_EQ(boxes.pending(), 0u);
}

// A western or patent prescription whose drug points to a TCM syndrome opens
// "中医证型类诊断选择" once the save has committed; the syndrome ticked there becomes the
// visit's syndrome diagnosis. A prescription of other drugs opens nothing.
TEST_F(VisitSaveTest, APrescriptionOfASyndromeDrugOpensTheSyndromeChoiceAfterTheCommit)
{
    commit("insert into BM_ZYZH00 (ZHBH00, ZHMC00) values ('ZZ7401', '风热犯表证')");
    commit("insert into YS_YPDYZXLZ (YPNM00, ZHBH00, XH0000) values (7102, 'ZZ7401', 1)");
    VisitContext visit;
    visit.CurGhxx.GHID00 = DbId(SaveGhid);
    TcmSyndromeSavePart syndromes(visit);
    syndromes.westernKindItem = [] { return 1; };
    host.parts.push_back(&syndromes);
    struct Case {
        int drug;
        const char* name;
        bool asked;
    } cases[] = {{7101, "阿莫西林胶囊", false}, {7102, "布洛芬缓释胶囊", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startNew(c.asked ? QStringLiteral("0000007702") : QStringLiteral("0000007701"));
        while (lines.rowCount() > 0)
            lines.deleteRow(0);
        lines.commitUpdates();
        line(c.drug, c.name, "0.3", "20", "0.79");
        visit.CurOperYwdh.WesternCFLSH0 = prescriptionNo;
        int shown = 0;
        if (c.asked)
            dialogs.expect(QStringLiteral("Frm_ZYZXLZDXZ"), [&shown](QWidget* d) {
                ++shown;
                auto* grid = ScriptedDialogs::child<QTableView>(d, QStringLiteral("DBGridEH_select"));
                auto* ok = ScriptedDialogs::child<QPushButton>(d, QStringLiteral("btn_ok"));
                if (!grid || !ok || grid->model()->rowCount() != 1)
                    return 0;
                EXPECT_EQ(grid->model()->index(0, 3).data().toString().toStdString(), "风热犯表证");
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(grid->model()->index(0, 3)).center());
                ok->click();
                return qobject_cast<QDialog*>(d)->result();
            });
        ASSERT_TRUE(save());
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(shown, c.asked ? 1 : 0);
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(one("select count(*) from YS_BRZDXX where GHID00=? and SFXYZD='0' and ZZDBZ0='2' and "
                      "trim(ICD900)='ZZ7401'",
                      {SaveGhid}),
                  c.asked ? "1" : "0");
    }
    commit("delete from YS_YPDYZXLZ where ZHBH00='ZZ7401'");
    commit("delete from BM_ZYZH00 where ZHBH00='ZZ7401'");
}

}  // namespace
