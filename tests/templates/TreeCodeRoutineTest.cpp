// The next code under a node of an owner's template or phrase tree, as the tree routines
// take it (SF_YS_NEXTCHILDCODE): after every sibling's code, never a code a deleted sibling
// had, for that owner and scope; nothing when the numbers are used up; only for the trees
// it knows.
#include "db/DbError.h"
#include "support/DataModuleSuite.h"

#include <gtest/gtest.h>

namespace {

class TreeCodeRoutine : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
    }
    void phraseCategory(const QString& code, int owner, const QString& scope)
    {
        db.exec({"insert into YS_BLDY00 (DYBH00, SYDXBH, DYMC00, YXFW00) values (?, ?, 'x', ?)", {code, owner, scope}});
    }
    QString next(const QString& table, const QString& column, const QString& parent, int owner, const QString& scope)
    {
        const QVariant v = db.scalar({"select SF_YS_NEXTCHILDCODE(?::text, ?::text, ?::text, ?::numeric, ?::text)",
                                     {table, column, parent, owner, scope}});
        return v.isNull() ? QStringLiteral("<none>") : v.toString();
    }
    QString refusal(const QString& sql, const QVariantList& values)
    {
        try {
            db.exec({sql, values});
        } catch (const DbError& e) {
            return e.text();
        }
        return QStringLiteral("<no refusal>");
    }
};

TEST_F(TreeCodeRoutine, ANewNodeSortsAfterItsSiblingsAndNeverTakesADeletedSiblingsCode)
{
    for (const char* code : {"0", "001", "002", "004"})
        phraseCategory(code, 97001, "0");
    // Another owner's and another scope's codes do not count.
    phraseCategory("007", 97002, "0");
    phraseCategory("007", 97001, "1");
    EXPECT_EQ(next("ys_bldy00", "dybh00", "0", 97001, "0"), "005") << "after the siblings, not the gap 003";
    EXPECT_EQ(next("ys_bldy00", "dybh00", "0", 97002, "0"), "008");
    EXPECT_EQ(next("ys_bldy00", "dybh00", "002", 97001, "0"), "00201");
    // The routine adds its category under the next code, and a deleted last sibling's code
    // is not handed out again.
    const auto add = [&] {
        return db.scalar("select PZXJG00 from SP_YS_BLDYWH(97001, '0', '', '新类', '0', 'A', 1001, '0')").toString();
    };
    EXPECT_EQ(add(), "006");
    db.exec("delete from YS_BLDY00 where SYDXBH = 97001 and YXFW00 = '0' and DYBH00 like '006%'");
    EXPECT_EQ(add(), "007");
}

TEST_F(TreeCodeRoutine, UnderTheRootOfASectionTreeANodeStandsBesideTheSections)
{
    db.exec("insert into YS_BQDXMB (MBBH00, SYDXBH, MBMC00, YXFW00, MBLB00) values "
            "('0', 97001, 'r', '0', '0'), ('00', 97001, 's0', '0', '0'), ('01', 97001, 's1', '0', '1'), "
            "('02', 97001, 's2', '0', '2'), ('03', 97001, 's3', '0', '3'), ('04', 97001, 's4', '0', '4'), "
            "('0001', 97001, 't', '0', '0')");
    auto add = [&](const char* parent) {
        return db.scalar({"select PZXJG00 from SP_YS_DXMBWH(97001, ?, '', '新模板', '0', 'A', 1001, '0')",
                         {QString::fromLatin1(parent)}})
            .toString();
    };
    EXPECT_EQ(add("0"), "05");
    EXPECT_EQ(add("0"), "06");
    // A node under it belongs to no section but the root's; its children follow it.
    EXPECT_EQ(db.scalar("select MBLB00 from YS_BQDXMB where SYDXBH = 97001 and MBBH00 = '05'").toString(), "0");
    EXPECT_EQ(add("05"), "0501");
    EXPECT_EQ(add("00"), "0002");
    EXPECT_EQ(db.scalar("select MBLB00 from YS_BQDXMB where SYDXBH = 97001 and MBBH00 = '0002'").toString(), "0");
    // After "9" the letters: every code still sorts after its siblings.
    for (int i = 0; i < 3; ++i)
        add("0");
    EXPECT_EQ(add("0"), "0A");
}

TEST_F(TreeCodeRoutine, AFullLevelGivesNoCodeAndTheRoutineRefuses)
{
    phraseCategory("0", 97001, "0");
    for (int n = 1; n <= 99; ++n)
        phraseCategory(QStringLiteral("0%1").arg(n, 2, 10, QLatin1Char('0')), 97001, "0");
    EXPECT_EQ(next("ys_bldy00", "dybh00", "0", 97001, "0"), "<none>");
    EXPECT_TRUE(refusal("select * from SP_YS_BLDYWH(97001, '0', '', '新类', '0', 'A', 1001, '0')", {})
                    .contains(QStringLiteral("该类别下的子类别已满，不能增加！")));
}

TEST_F(TreeCodeRoutine, ASectionTemplateMovesUnderTheNextCodeOfItsTarget)
{
    db.exec("insert into YS_BQDXMB (MBBH00, SYDXBH, MBMC00, YXFW00, MBLB00) values "
            "('0', 97001, 'r', '0', '0'), ('01', 97001, 's', '0', '1'), ('0101', 97001, 'a', '0', '1'), "
            "('0102', 97001, 'b', '0', '1'), ('010101', 97001, 'a1', '0', '1'), ('010102', 97001, 'a2', '0', '1'), "
            "('010201', 97001, 'b1', '0', '1')");
    const QVariant moved = db.scalar("select PZXJG00 from SP_YS_DXMBWH(97001, '0102', '0101', '', '0', 'M', 1001, '0')");
    EXPECT_EQ(moved.toString(), "010103");
    EXPECT_EQ(db.scalar("select count(*) from YS_BQDXMB where SYDXBH = 97001 and MBBH00 in ('010103', '01010301')").toInt(), 2);
}

TEST_F(TreeCodeRoutine, OnlyTheKnownTreesAreSearched)
{
    EXPECT_TRUE(refusal("select SF_YS_NEXTCHILDCODE('bm_yd0000', 'ypbm00', '0', 1, '0')", {})
                    .contains(QStringLiteral("unknown tree")));
}

}  // namespace
