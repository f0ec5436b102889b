// The consistency check the soak runs over the whole database (bench/soak-check.sql): a
// visit saved by the encounter's save breaks no rule, and a database where one row is
// broken the way a half-written visit, a patient called by two doctors, money without
// its record, a number handed out twice, a request priced or charged wrongly or a visit
// saved without its record and requests or stored twice would leave it makes the matching
// rule count that row. The database holds rows of the executable's other suites, so every count is
// taken against the counts before the save.
#include "SaveFixture.h"
#include "login/MessageBoxes.h"
#include "db/UnitOfWork.h"
#include "support/BuildFolders.h"

#include <QFile>
#include <map>

namespace {

constexpr int CheckRules = 20;

struct TBrokenRow {
    const char* what;
    std::vector<const char*> statements;  // "?" is the saved prescription's number
    std::map<int, int> counted;            // rule (1 …) → rows it counts more
};

class SoakCheckTest : public SaveFixture {
protected:
    void SetUp() override
    {
        SaveFixture::SetUp();
        cleanMoney();
        QFile f(SourceFolder() + QStringLiteral("/bench/soak-check.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        checkSql = QString::fromUtf8(f.readAll());
        // What the soak's laboratory created, as bench/soak-setup.sql makes it (empty here).
        commit("create table if not exists SOAK_LAB_TOLD (YJFZH0 numeric)");
        // The ends the workstations reported, as bench/soak-setup.sql makes it (empty here).
        commit("create table if not exists SOAK_ENDED (GHH000 text)");
        // The numbers the fixture writes by hand lie below what the sequences hand out, as
        // the desk's would.
        commit("select setval('SQ_YS_CFXXB0_CFLSH0', greatest((select last_value from SQ_YS_CFXXB0_CFLSH0), 100000))");
        commit("select setval('SQ_SF_HZBR00_ID0000', greatest((select last_value from SQ_SF_HZBR00_ID0000), 7400001))");
        commit("select setval('SQ_SF_BRXXB0_GHID00', greatest((select last_value from SQ_SF_BRXXB0_GHID00), 7400001))");
        // The patient's deposit, paid in at the desk.
        commit("insert into SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00) values (?, 1, 500, 500)", {SavePatient});
        commit("insert into SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00) values (nextval('SQ_SF_BRJFB0_DJH000'), ?, 1, 500)",
               {SavePatient});
    }
    void TearDown() override
    {
        cleanMoney();
        SaveFixture::TearDown();
    }
    void cleanMoney()
    {
        commit("delete from SF_HZBR00 where GHID00 = 7400001");
        commit("delete from SF_BRFY00 where BRID00 in (7400001, 7400002)");
        commit("delete from SF_BRJFB0 where BRID00 in (7400001, 7400002)");
        commit("delete from SF_BRZHXX where BRID00 in (7400001, 7400002)");
    }
    // The rows breaking each rule, in the rules' order.
    std::vector<qint64> check()
    {
        std::vector<qint64> counts;
        auto q = db.exec(checkSql);
        while (q.next())
            counts.push_back(q.value(1).toLongLong());
        EXPECT_EQ(int(counts.size()), CheckRules);
        return counts;
    }
    static std::vector<qint64> plus(std::vector<qint64> base, const std::map<int, int>& more)
    {
        for (const auto& [rule, n] : more)
            base[size_t(rule - 1)] += n;
        return base;
    }

    QString checkSql;
};

TEST_F(SoakCheckTest, ASavedVisitBreaksNoRuleAndEachBrokenRowIsCountedByItsRule)
{
    const std::vector<qint64> before = check();
    ASSERT_EQ(int(before.size()), CheckRules);
    writeVisit();
    ASSERT_TRUE(save());
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(check(), before) << "a clean save of a visit breaks no rule";
    const QString number = one("select CFLSH0 from YS_CFXXB0 where GHID00=?", {SaveGhid});
    ASSERT_FALSE(number.isEmpty());

    const std::vector<TBrokenRow> cases = {
        {"half-written visit: the prescription without its lines",
         {"delete from YS_CFMX00 where CFLSH0=?"},
         {{1, 1}, {3, 1}}},
        {"half-written visit: the prescription without its pharmacy copy",
         {"delete from YF_MZCFMX where CFLSH0=?", "delete from YF_MZCF00 where CFLSH0=?"},
         {{2, 1}}},
        {"the pharmacy copy's total differs", {"update YF_MZCF00 set CFZJE0=CFZJE0+1 where CFLSH0=?"}, {{3, 1}}},
        {"the prescription's total is not what its lines charge",
         {"update YS_CFXXB0 set CFZJE0=CFZJE0+0.01 where CFLSH0=?", "update YF_MZCF00 set CFZJE0=CFZJE0+0.01 where CFLSH0=?"},
         {{4, 1}}},
        {"charged without its charge document", {"update YF_MZCF00 set CFZT00='1', DJH000=999999 where CFLSH0=?"}, {{5, 1}}},
        {"a charge document of another amount",
         {"update YF_MZCF00 set CFZT00='1', DJH000=nextval('SQ_SF_BRJFB0_DJH000') where CFLSH0=?",
          "insert into SF_BRFY00 (DJH000, BRID00, JFLBID, HJJE00) values (currval('SQ_SF_BRJFB0_DJH000'), 7400002, 1, 1)"},
         {{6, 1}}},
        {"a balance without its record", {"update SF_BRZHXX set ZYE000=ZYE000-1 where BRID00=7400001"}, {{7, 1}}},
        {"a patient called by two doctors: the entry held by 1002, the visit written by 1001",
         {"insert into SF_HZBR00 (ID0000, GHH000, GHID00, BRID00, JZKS00, JZYS00, PBLX00, HZRQ00, HZZT00, DLXH00)"
          " values (7400001, '740001', 7400001, 7400001, 101, 1002, '1', to_char(localtimestamp,'YYYYMMDD'), '1', 1)"},
         {{8, 1}}},
        {"a number its sequence has still to hand out",
         {"insert into SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00)"
          " values ((select last_value from SQ_SF_BRJFB0_DJH000) + 1000, 7400002, 1, 0)"},
         {{10, 1}}},
        {"a request whose price lines charge another amount",
         {"insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, ZLXMID, SL0000, XMZT00, SFDJH0, ZJE000)"
          " values ('SKCHK1', 7400002, 7400002, '0', 1, 1, '0', 0, 10)",
          "insert into YJ_YWJJ00 (YJDJH0, SFXMID, SL0000, SFCS00, JJJE00, ZFJE00) values ('SKCHK1', 1, 1, 1, 9, 9)"},
         {{11, 1}}},
        {"a charged request without its charge document",
         {"insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, ZLXMID, SL0000, XMZT00, SFDJH0, ZJE000)"
          " values ('SKCHK2', 7400002, 7400002, '0', 1, 1, '2', 999998, 10)"},
         {{12, 1}}},
        {"a workstation's visit saved today without its record and requests",
         {"insert into YS_CFXXB0 (CFLSH0, GHID00, SRRQ00) values ('SKCHK3', 870000001, to_char(localtimestamp,'YYYYMMDD'))"},
         {{1, 1}, {2, 1}, {13, 1}, {16, 1}, {17, 1}}},
        {"a lab request of a workstation's visit the laboratory never created",
         {"insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, ZLXMID, SL0000, XMZT00, YJFZH0, ZJE000)"
          " values ('SKCHK4', 7400002, 870000001, '0', 900101, 1, '0', 4, 0)"},
         {{14, 1}}},
        {"a workstation's visit stored twice: a second prescription after the first",
         {"insert into YS_CFXXB0 (CFLSH0, GHID00, SRRQ00) values ('SKCHK5', 870000002, to_char(localtimestamp,'YYYYMMDD'))",
          "insert into YS_CFXXB0 (CFLSH0, GHID00, SRRQ00) values ('SKCHK6', 870000002, to_char(localtimestamp,'YYYYMMDD'))"},
         {{1, 2}, {2, 2}, {13, 1}, {16, 1}, {17, 1}, {20, 1}}},
        {"a message to the laboratory left unsent",
         {"insert into YS_JYXTFS (FSLB00, ZT0000, XXNR00) values (3, '2', '{}')"},
         {{15, 1}}},
    };
    for (const TBrokenRow& c : cases) {
        SCOPED_TRACE(c.what);
        UnitOfWork work(db);
        for (const char* sql : c.statements) {
            const QString text = QString::fromUtf8(sql);
            db.exec({text, text.contains(u'?') ? QVariantList{number} : QVariantList{}});
        }
        const std::vector<qint64> counted = check();
        work.rollback();
        EXPECT_EQ(counted, plus(before, c.counted));
    }
    EXPECT_EQ(check(), before) << "every broken row was rolled back";

    // A save that came in two commits: a pharmacy line written after the prescription's.
    commit("update YF_MZCFMX set BZ0000='later' where CFID00=(select min(CFID00) from YF_MZCFMX where CFLSH0=?)",
           {number});
    EXPECT_EQ(check(), plus(before, {{9, 1}}));
}

}  // namespace
