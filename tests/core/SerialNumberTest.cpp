// Document numbers from SF_YK_GETLSH through the data module's component.
#include "db/DataModule.h"
#include "support/DataModuleSuite.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class SerialNumberTest : public DataModuleSuite {
protected:
    // A checking session beside the suite's data module: connecting is slow.
    static void SetUpTestSuite()
    {
        s_admin = new DbSession("lsh_admin", true);
        s_admin->open(testdb::ownerParams());
        s_admin->exec("CREATE TABLE IF NOT EXISTS t_lsh_work (id serial PRIMARY KEY, who varchar(10), lsh char(16))");
    }
    static void TearDownTestSuite()
    {
        delete s_admin;
        s_admin = nullptr;
    }
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        admin.exec("TRUNCATE t_lsh_work");
    }

    // As the prescription pages call it: set P_LSH, execute, read Result.
    static QString next(TStoredProc& sp, DbSession& session, const QString& kind)
    {
        sp.setParam("P_LSH", kind);
        sp.ExecProc(session);
        return sp.Result().toString();
    }
    QString next(const QString& kind) { return next(module.SF_YK_GETLSH, module.DBHis, kind); }

    static inline DbSession* s_admin = nullptr;
    DbSession& admin = *s_admin;
};

const QRegularExpression kSixteenDigits(QStringLiteral("^[0-9]{16}$"));

TEST_F(SerialNumberTest, EveryKindGivesSixteenDigitsCountingUp)
{
    // Prescription numbers (CFLSH0), pharmacy issues (CKDH00), drug-store claims (YPQLDH):
    // all text 16, digit strings ("to_number(CFLSH0)"), used as returned.
    for (const char* kind : {"MZYF_MZCFH", "YF_CKDH00", "YKYPQLDH"}) {
        const QString a = next(kind);
        const QString b = next(kind);
        EXPECT_TRUE(kSixteenDigits.match(a).hasMatch()) << kind << ": " << a.toStdString();
        EXPECT_TRUE(kSixteenDigits.match(b).hasMatch()) << kind << ": " << b.toStdString();
        EXPECT_EQ(b.toLongLong(), a.toLongLong() + 1) << kind;
        EXPECT_LT(a, b) << kind << ": numbers sort as texts as they do as numbers";
    }
}

TEST_F(SerialNumberTest, KindsCountApart)
{
    const qint64 cf = next("MZYF_MZCFH").toLongLong();
    const qint64 ck = next("YF_CKDH00").toLongLong();
    EXPECT_EQ(next("MZYF_MZCFH").toLongLong(), cf + 1);
    EXPECT_EQ(next("YF_CKDH00").toLongLong(), ck + 1);
}

TEST_F(SerialNumberTest, TwoWorkstationsWithOpenTransactionsGetConsecutiveNumbersWithoutWaiting)
{
    // A second workstation: its own connection and its own copy of the component.
    TestSession other("lsh_other");
    other.exec("SET statement_timeout = 5000");  // a wait would fail the test, not hang it
    TStoredProc otherLsh = module.SF_YK_GETLSH;

    // Both have half-done work open when they ask.
    module.DBHis.exec("INSERT INTO t_lsh_work (who) VALUES ('A')");
    other.exec("INSERT INTO t_lsh_work (who) VALUES ('B')");
    ASSERT_TRUE(module.DBHis.inTransaction());
    ASSERT_TRUE(other.inTransaction());

    const QString a1 = next("MZYF_MZCFH");
    const QString b1 = next(otherLsh, other, "MZYF_MZCFH");
    const QString a2 = next("MZYF_MZCFH");
    const QString b2 = next(otherLsh, other, "MZYF_MZCFH");
    EXPECT_EQ(b1.toLongLong(), a1.toLongLong() + 1);
    EXPECT_EQ(a2.toLongLong(), a1.toLongLong() + 2);
    EXPECT_EQ(b2.toLongLong(), a1.toLongLong() + 3);
    for (const QString& n : {a1, b1, a2, b2})
        EXPECT_TRUE(kSixteenDigits.match(n).hasMatch()) << n.toStdString();

    // Each keeps its number in its own uncommitted work; neither waits for the other.
    module.DBHis.exec({"UPDATE t_lsh_work SET lsh = ? WHERE who = 'A' AND lsh IS NULL", {a1}});
    other.exec({"UPDATE t_lsh_work SET lsh = ? WHERE who = 'B' AND lsh IS NULL", {b1}});

    // One rolls back, the other commits: a rolled-back number is consumed, never given again.
    other.rollback();
    module.DBHis.commit();
    EXPECT_EQ(next("MZYF_MZCFH").toLongLong(), a1.toLongLong() + 4);
    EXPECT_EQ(admin.scalar("SELECT lsh FROM t_lsh_work WHERE who = 'A'").toString(), a1);
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM t_lsh_work WHERE who = 'B'").toInt(), 0);
}

TEST_F(SerialNumberTest, UnknownKindIsRefusedWithItsMessage)
{
    next("MZYF_MZCFH");
    ASSERT_TRUE(module.SF_YK_GETLSH.Result().isValid());
    try {
        next("MZYF_XXXXX");
        FAIL() << "an unknown kind gave a number";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QString::fromUtf8("单据号类型“MZYF_XXXXX”未定义，无法生成新单号！")))
            << e.text().toStdString();
        EXPECT_EQ(e.sqlState(), "P0001");
    }
    EXPECT_FALSE(module.SF_YK_GETLSH.Result().isValid()) << "no number of an earlier call may remain";

    // An empty kind (bound as NULL) is unknown too.
    EXPECT_THROW(next(""), DbError);
}

TEST_F(SerialNumberTest, NumberThatNoLongerFitsItsWidthIsRefused)
{
    // A kind of this test database only: width 2, its sequence near the end.
    admin.exec("CREATE SEQUENCE IF NOT EXISTS SQ_T_LSH_SHORT");
    admin.exec("SELECT setval('SQ_T_LSH_SHORT', 98)");
    admin.exec("INSERT INTO YK_LSHLX0 (LSHLX0, LXMC00, XLMC00, LSHCD0) VALUES ('T_SHORT', '测试单号', "
               "'SQ_T_LSH_SHORT', 2) ON CONFLICT DO NOTHING");
    EXPECT_EQ(next("T_SHORT"), "99");
    try {
        next("T_SHORT");
        FAIL() << "a three-digit number in a two-digit kind";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QString::fromUtf8("测试单号已用完"))) << e.text().toStdString();
    }
}

}  // namespace
