// Stock, card, account, blacklist and registration-fee checks answering from this
// executable's database through the data module.
#include "common/Checks.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/LoginIni.h"
#include "db/UnitOfWork.h"
#include "outside/CardReading.h"
#include "support/DataModuleSuite.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

namespace {

// The rows the checks read are committed before each test (and deleted after it), so
// that the working connection starts every test outside a transaction: a check that
// leaves work open fails the test.
class Checks : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        clear();
        // Drug 1001 at 1.25 a unit; pharmacy 301 holds 100 units (10 packages of 10), in
        // batch P1 at 12.50 50 units; patients 1 (account 80.00 usable), 2 (no account),
        // 3 (account frozen), 4 (blacklisted).
        rows.exec("INSERT INTO BM_YD0000 (YPNM00, YPMC00, K2J000) VALUES (1001, '阿莫西林胶囊', 1.25), (1002, '头孢', 2)");
        rows.exec("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) VALUES (301, 1001, 100), (301, 1002, NULL)");
        rows.exec("INSERT INTO YF_PCKCMX (YFBMBH, YPNM00, SCPH00, LSDJ00, SJKCSL) VALUES"
                " (301, 1001, 'P1', 12.5, 50), (301, 1001, 'P2', 13, 500)");
        rows.exec("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) VALUES"
                " ('C001', 'N001', 'K001', 1, '1'), ('C002', 'N002', 'K002', 2, '1'), ('C003', 'N003', 'K003', 3, '1'),"
                " ('C010', 'N010', NULL, NULL, '0'), ('C012', 'N012', NULL, 1, '2'), ('C013', 'N013', NULL, 1, '3'),"
                " ('C014', 'N014', NULL, 1, '4')");
        rows.exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, SFDJ00) VALUES (1, 1, 80, '0'), (3, 1, 5, '1'),"
                " (2, 2, 999, '0')");
        rows.exec("INSERT INTO SF_BRHMD0 (BRID00, HMDLB0, XTBZ00, YXBZ00) VALUES (4, '1', 'SF', '1'), (1, '1', 'SF', '0'),"
                " (2, '2', 'SF', '1')");
        rows.exec("INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000, YDJMBZ) VALUES"
                " (1, 1, '挂号费', 1, 1, '1'), (1, 2, '诊查费', 2.5, 2, '0'), (2, 1, '专家挂号费', 10, 1, '0')");
    }
    void TearDown() override
    {
        DataModuleSuite::TearDown();
        clear();
    }
    void clear()
    {
        rows.exec("DELETE FROM BM_YD0000 WHERE YPNM00 IN (1001, 1002)");
        rows.exec("DELETE FROM YF_YPKCXX WHERE YFBMBH = 301");
        rows.exec("DELETE FROM YF_PCKCMX WHERE YFBMBH = 301");
        rows.exec("DELETE FROM IC_YHXX00 WHERE ICKH00 LIKE 'C0%'");
        rows.exec("DELETE FROM SF_BRZHXX WHERE BRID00 IN (1, 2, 3)");
        rows.exec("DELETE FROM SF_BRHMD0 WHERE BRID00 IN (1, 2, 4)");
        rows.exec("DELETE FROM SF_GHLBFY WHERE LBBH00 IN (1, 2)");
        rows.exec("DELETE FROM BM_TYZD00 WHERE ZDMC00 = '黑名单病人提示信息维护'");
    }
    TestSession rows{"checks_rows", true};
};

TEST_F(Checks, StockInPackageUnits)
{
    struct Case {
        const char* drug;
        const char* quantity;
        const char* factor;
        const char* pharmacy;
        bool enough;
    } cases[] = {
        {"1001", "10", "10", "301", true},      // exactly the stock
        {"1001", "10.001", "10", "301", false},
        {"1001", "9", "10", "301", true},
        {"1001", "100", "1", "301", true},
        {"1001", "100.5", "1", "301", false},
        {"1001", "33.333", "3", "301", true},   // 100 / 3 rounded to 3 decimals first
        {"1001", "33.3331", "3", "301", false},
        {"1002", "1", "1", "301", false},       // a row with no stock counts as 0
        {"1001", "5", "1", "302", true},        // no stock row in that pharmacy
        {"9999", "5", "1", "301", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StockEnough(db, u(c.drug), u(c.quantity), u(c.factor), u(c.pharmacy)), c.enough)
            << c.drug << " " << c.quantity << "/" << c.factor << " @" << c.pharmacy;
    // Typed values are data: junk is refused by the database, never run.
    EXPECT_THROW(StockEnough(db, u("1001"), u("1); DELETE FROM YF_YPKCXX; --"), u("1"), u("301")), DbError);
    EXPECT_THROW(StockEnough(db, u("1001"), u("1"), u("0"), u("301")), DbError) << "division by zero";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM YF_YPKCXX").toInt(), 2);
}

TEST_F(Checks, BatchStockAtItsPrice)
{
    struct Case {
        const char* quantity;
        const char* factor;
        const char* amount;
        const char* batch;
        bool enough;
    } cases[] = {
        {"5", "10", "100", "P1", true},     // 100 / 10 × 1.25 = 12.50, 50 units = 5 packages
        {"5.1", "10", "100", "P1", false},
        {"5", "10", "100", "P2", false},    // P2 is priced 13.00
        {"5", "10", "104", "P2", true},
        {"1", "10", "99", "P1", false},     // 12.375 goes to 12.38
        {"1", "10", "98.92", "P3", true},   // 12.365 goes to the even 12.36
        {"1", "1", "9.9", "P4", true},      // 9.9 × 1.25 is exactly 12.375: to 12.38
        {"1", "3", "30.03", "P5", true},    // 30.03 / 3 × 1.25 = 12.5125: 12.51
        {"1", "10", "100", "P9", false},    // no such batch
        {"1", "10", "100", "P1' OR '1'='1", false},
    };
    rows.exec("INSERT INTO YF_PCKCMX (YFBMBH, YPNM00, SCPH00, LSDJ00, SJKCSL) VALUES (301, 1001, 'P3', 12.36, 10),"
              " (301, 1001, 'P4', 12.38, 10), (301, 1001, 'P5', 12.51, 10)");
    for (const auto& c : cases)
        EXPECT_EQ(BatchStockEnough(db, u("1001"), u(c.quantity), u(c.factor), u("301"), u(c.amount), u(c.batch)),
                  c.enough)
            << c.quantity << "/" << c.factor << " " << c.amount << " " << c.batch;
}

TEST_F(Checks, CardStatesAndAccounts)
{
    struct Case {
        const char* card;
        const char* inner;
        const char* warning;  // a warning box, or null
        const char* info;     // an information box, or null
        bool accepted;
    } cases[] = {
        {"C001", "N001", nullptr, nullptr, true},
        {"C001", "N999", "在数据库中不存在此IC卡,请入库登记！", nullptr, false},  // not that card's chip
        {"C999", "N999", "在数据库中不存在此IC卡,请入库登记！", nullptr, false},
        {"C010", "N010", "此IC卡是空白卡！", nullptr, false},
        {"C012", "N012", "此IC卡是挂失卡！", nullptr, false},
        {"C013", "N013", "此IC卡是作废卡！", nullptr, false},
        {"C014", "N014", "此IC卡已退，请回收初始化！", nullptr, false},
        {"C002", "N002", nullptr, "系统查找不到该病人的账户信息!", false},  // only a JFLBID 2 account
        {" C001 ", " N001", nullptr, nullptr, true},
    };
    TAccountCard card;
    for (const auto& c : cases) {
        const QString got = CheckAccountCard(db, u(c.card), u(c.inner), &card);
        EXPECT_EQ(!got.isEmpty(), c.accepted) << c.card;
        if (c.warning)
            boxes.expectOne(IMessageBoxes::Warning, u(c.warning));
        if (c.info) {
            EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Information, u(c.info)).caption), "提示");
        }
        EXPECT_EQ(boxes.pending(), 0u) << c.card;
    }
    EXPECT_EQ(card.PatientId, DbId(1));

    // A frozen account: the user decides.
    boxes.answer(IMessageBoxes::No);
    EXPECT_EQ(s(CheckAccountCard(db, u("C003"), u("N003"))), "");
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_EQ(s(CheckAccountCard(db, u("C003"), u("N003"))), "C003");
    const auto asked = boxes.take();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(s(asked[0].text), "该持卡病人的账户状态不是有效的状态,是否继续?");
    EXPECT_EQ(s(asked[0].caption), "确认");
}

TEST_F(Checks, ReadCardWithAccountTakesTheReadersCard)
{
    auto reads = [](bool ok, const char* card, const char* inner) {
        return [=](const QString& mode, QString& cardNo, QString& innerNo) {
            EXPECT_EQ(s(mode), "1");
            cardNo = QString::fromUtf8(card);
            innerNo = QString::fromUtf8(inner);
            return ok;
        };
    };
    TAccountCard card;
    EXPECT_EQ(s(ReadCardWithAccount(db, u("1"), reads(true, "C001", "N001"), &card)), "C001");
    EXPECT_EQ(s(card.CardNo), "C001");
    EXPECT_EQ(s(card.InnerNo), "N001");
    EXPECT_EQ(card.PatientId, DbId(1));

    EXPECT_EQ(s(ReadCardWithAccount(db, u("1"), reads(false, "", ""), &card)), "");
    EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Question, u("读卡操作失败,请稍候再试!")).caption), "提示");
    EXPECT_EQ(s(card.CardNo), "") << "nothing of the earlier card is left";
    EXPECT_TRUE(card.PatientId.isNone());

    EXPECT_EQ(s(ReadCardWithAccount(db, u("1"), [](const QString&, QString&, QString&) -> bool {
                  throw std::runtime_error("reader gone");
              })),
              "");
    boxes.expectOne(IMessageBoxes::Question, u("读卡操作失败,请稍候再试!"));

    Program().IckSettings.COMIN = u("0");
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_EQ(s(ReadCardWithAccount(db, u("1"), reads(true, "  ", "N001"))), "");
    EXPECT_EQ(s(Program().IckSettings.COMIN), "1") << "Yes switches the port state";
    boxes.answer(IMessageBoxes::No);
    EXPECT_EQ(s(ReadCardWithAccount(db, u("1"), reads(true, "", ""))), "");
    EXPECT_EQ(s(Program().IckSettings.COMIN), "1");
    const auto asked = boxes.take();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(s(asked[0].text), "系统读卡操作失败,是否要改变端口的状态后再重新读卡?");
    EXPECT_EQ(s(asked[0].caption), "读卡确认");
}

TEST_F(Checks, BalanceAndHeldBackAmount)
{
    EXPECT_EQ(GetAccountBalance(db, u("1")).toDouble(), 80.0);
    EXPECT_EQ(s(GetAccountBalance(db, u("2"))), "0") << "no outpatient account";
    EXPECT_EQ(s(GetAccountBalance(db, u("  "))), "0");
    EXPECT_THROW(GetAccountBalance(db, u("1 OR 1=1")), DbError);
    AddAccountTYJE(db, *Money::parse(u("10.5")), DbId(1));
    AddAccountTYJE(db, *Money::parse(u("2.25")), DbId(1));
    AddAccountTYJE(db, Money::fromYuan(7), DbId(2));  // only the outpatient account
    AddAccountTYJE(db, *Money::parse(u("0.01")), DbId::none());  // no patient: no row
    EXPECT_EQ(db.scalar("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00=1 AND JFLBID=1").toString(), "12.75");
    EXPECT_EQ(db.scalar("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00=2 AND JFLBID=2").toDouble(), 0.0);
    EXPECT_EQ(db.scalar("SELECT sum(TYJE00) FROM SF_BRZHXX").toString(), "12.75");
    // The caller's unit of work decides: nothing of it was committed.
    db.rollback();
    EXPECT_EQ(rows.scalar("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00=1 AND JFLBID=1").toDouble(), 0.0);
}

TEST_F(Checks, BlacklistedPatientIsAskedAbout)
{
    // Not listed, or only on a revoked entry or another list: no question.
    for (const char* patient : {"1", "2", "3"})
        EXPECT_TRUE(ConfirmBlacklistPatient(db, u(patient), u("某人"))) << patient;
    // Listed but no prompt text in the dictionary: no question either.
    EXPECT_TRUE(ConfirmBlacklistPatient(db, u("4"), u("李四")));
    EXPECT_EQ(boxes.pending(), 0u);

    rows.exec("INSERT INTO BM_TYZD00 (ZDMC00, MC0000) VALUES ('黑名单病人提示信息维护', '欠费病人')");
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(ConfirmBlacklistPatient(db, u("4"), u("李四")));
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(ConfirmBlacklistPatient(db, u("4"), u("李四")));
    const auto asked = boxes.take();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(s(asked[0].text), "姓名:[李四]是 欠费病人 [是][否]继续操作？");
    EXPECT_EQ(s(asked[0].caption), "提示框");
    EXPECT_TRUE(ConfirmBlacklistPatient(db, u("1"), u("某人")));
}

TEST_F(Checks, CardioReportOnlyWhenSwitchedOn)
{
    WsParams.YS_SFXNXGJBDJ = false;
    EXPECT_FALSE(NeedCardioReport(db, u("1")));

    // Switched on, the view answers: a visit with a card needs none; a visit the view does
    // not list needs none either; nothing fails.
    WsParams.YS_SFXNXGJBDJ = true;
    db.exec("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, BRLXDZ) VALUES"
            " (91, 'BL91', '张三', '男', '19600315', '福州市鼓楼区')");
    db.exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00) VALUES (5001, 'G5001', 91, '20241120'),"
            " (5002, 'G5002', 91, '20241121')");
    db.exec("INSERT INTO YS_XXGBDJ (DJID00, ZYGHID, BRID00, JXXJGS, NCX000, LCZZ00, XDT000, FBRQ00, TKYS00)"
            " VALUES (nextval('SQ_YS_XXGBDJ_DJID00'), 5001, 91, '1', '1', '1', '2', '20241119', '李医生')");
    EXPECT_FALSE(NeedCardioReport(db, u("5001")));
    EXPECT_FALSE(NeedCardioReport(db, u("5002")));
    EXPECT_FALSE(NeedCardioReport(db, u("999999")));

    // Every column the card and list windows read is there, with the visit's patient.
    const char* columns =
        "GHID00,DJID00,BRID00,MZH000,KPH000,JBBM00,XM0000,XB0000,BRHYZK,BRCSRQ,BRZY00,SFZH00,BRWHCD,BRLXDH,"
        "DZSF00,DZDJS0,DZXQ00,DZXZJD,JXXJGS,XXCS00,ZWMXCX,NCX000,NXSXC0,SS0000,MXQXZB,GXY000,TNB000,GZXZ00,"
        "SY0000,SJ0000,LCZZ00,XDT000,XQM000,XGZY00,NDT000,NJY000,CT0000,CGZ000,FBRQ00,QZRQ00,SFSCFB,TKDW00,"
        "TKYS00,TKRQ00,BSZY00,GHRQ00,MZZYBZ,BRNL00,BRLXDZ,ZDFX00,ZDYJ00,GHH000";
    auto q = db.exec({QString::fromLatin1("SELECT %1 FROM VW_YS_XXGBRDJ WHERE GHID00 = ?").arg(QLatin1String(columns)),
                     {5001}});
    ASSERT_TRUE(q.next());
    EXPECT_GT(q.value("DJID00").toLongLong(), 0);
    EXPECT_EQ(s(q.value("XM0000").toString()), "张三");
    EXPECT_EQ(s(q.value("MZH000").toString()), "G5001");
    EXPECT_EQ(s(q.value("BRNL00").toString()), "64岁");
    EXPECT_EQ(s(q.value("ZDFX00").toString()), "急性心肌梗死、脑出血");
    EXPECT_EQ(s(q.value("ZDYJ00").toString()), "临床症状1、心电图2");
    EXPECT_EQ(s(q.value("BRLXDZ").toString()), "福州市鼓楼区");
    EXPECT_EQ(s(q.value("MZZYBZ").toString()), "0");
    EXPECT_EQ(s(q.value("XXCS00").toString()), "0");
    db.rollback();  // the rows of this test
}

TEST_F(Checks, RegistrationFeeTotals)
{
    rows.exec("INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000, YDJMBZ) VALUES"
              " (2, 2, '材料费', 0.15, 3, '0')");
    struct Case {
        const char* category;
        const char* privilege;
        bool charged;
        qint64 patient;
        const char* total;
        const char* cash;
    } cases[] = {
        {"1", "N", false, 1, "6.00", "6.00"},    // 1.00 + 2.50 × 2
        {"1", "Y", false, 1, "5.00", "5.00"},    // the registration fee waived
        {"2", "Y", false, 1, "10.45", "10.45"},  // nothing of it may be waived; 0.15 × 3 exact
        {"2", "N", true, 1, "10.45", "0.00"},    // the account's 80.00 covers it
        {"2", "N", true, 3, "10.45", "5.45"},    // 5.00 in the account
        {"1", "N", true, 2, "6.00", "6.00"},     // no outpatient account
        {"1", "N", true, -1, "6.00", "6.00"},    // no patient at all
    };
    for (const auto& c : cases) {
        Money total = Money::fromYuan(-1), cash = Money::fromYuan(-1);
        const DbId patient(c.patient);
        const bool ok = c.charged ? CalcRegFeeCharged(u(c.category), u("0"), u(c.privilege), u("N"), 101, patient,
                                                      total, cash, 8, DbId(0))
                                  : CalcRegFee(u(c.category), u("0"), u(c.privilege), u("N"), 101, patient, total, cash);
        EXPECT_TRUE(ok) << c.category;
        EXPECT_EQ(s(total.toString()), c.total) << c.category << " " << c.privilege << " " << c.charged << " " << c.patient;
        EXPECT_EQ(s(cash.toString()), c.cash) << c.category << " " << c.privilege << " " << c.charged << " " << c.patient;
    }
    EXPECT_EQ(boxes.pending(), 0u);
    // The fee is only read: the calculation leaves no work open.
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(Checks, RegistrationFeeRefusalRollsBackThenShows)
{
    // The window's half-done work before the calculation is undone with it.
    db.exec("INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000, YDJMBZ) VALUES (98, 1, '未存', 1, 1, '0')");
    Money total, cash;
    EXPECT_FALSE(CalcRegFee(u("99"), u("0"), u("N"), u("N"), 101, DbId(1), total, cash));
    const auto shown = boxes.expectDetail(u("挂号类别[99]没有设置挂号费用,请与挂号处联系!"));
    EXPECT_EQ(s(shown.caption), "计算病人的挂号费");
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SF_GHLBFY WHERE LBBH00 = 98").toInt(), 0) << "the unit of work was rolled back";
}

TEST_F(Checks, RegistrationFeeRefusalInsideACallersUnitUndoesOnlyTheCall)
{
    // A caller's open unit: the refused call is rolled back to its savepoint, its error
    // goes to the caller (no box while the caller's rows are held), and the caller's own
    // work stays for the caller to decide.
    UnitOfWork caller(db);
    db.exec("INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000, YDJMBZ) VALUES (97, 1, '调用者的', 1, 1, '0')");
    Money total, cash;
    try {
        CalcRegFee(u("99"), u("0"), u("N"), u("N"), 101, DbId(1), total, cash);
        ADD_FAILURE() << "the refusal did not reach the caller";
    } catch (const DbError& e) {
        EXPECT_EQ(s(DbTextForBox(e.text())), "挂号类别[99]没有设置挂号费用,请与挂号处联系!");
    }
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(db.openUnits(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SF_GHLBFY WHERE LBBH00 = 97").toInt(), 1);
    // and a fee read inside the unit is part of it, committing nothing by itself
    EXPECT_TRUE(CalcRegFee(u("1"), u("0"), u("N"), u("N"), 101, DbId(1), total, cash));
    EXPECT_EQ(s(total.toString()), "6.00");
    EXPECT_EQ(rows.scalar("SELECT count(*) FROM SF_GHLBFY WHERE LBBH00 = 97").toInt(), 0);
    caller.rollback();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SF_GHLBFY WHERE LBBH00 = 97").toInt(), 0);
}

}  // namespace
