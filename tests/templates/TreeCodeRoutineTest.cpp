// The next free code under a node of an owner's template or phrase tree, as the tree
// routines take it (SF_YS_NEXTCHILDCODE): the lowest two digits free for that owner and
// scope, nothing when all are taken, and only for the trees it knows.
#include "core/DbError.h"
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
        db.exec("insert into YS_BLDY00 (DYBH00, SYDXBH, DYMC00, YXFW00) values (?, ?, 'x', ?)", {code, owner, scope});
    }
    QString next(const QString& table, const QString& column, const QString& parent, int owner, const QString& scope)
    {
        const QVariant v = db.scalar("select SF_YS_NEXTCHILDCODE(?::text, ?::text, ?::text, ?::numeric, ?::text)",
                                     {table, column, parent, owner, scope});
        return v.isNull() ? QStringLiteral("<none>") : v.toString();
    }
    QString refusal(const QString& sql, const QVariantList& values)
    {
        try {
            db.exec(sql, values);
        } catch (const DbError& e) {
            return e.text();
        }
        return QStringLiteral("<no refusal>");
    }
};

TEST_F(TreeCodeRoutine, TheLowestTwoDigitsFreeForTheOwnerAndScope)
{
    for (const char* code : {"0", "001", "002", "004"})
        phraseCategory(code, 97001, "0");
    // Another owner's and another scope's codes do not count.
    phraseCategory("003", 97002, "0");
    phraseCategory("003", 97001, "1");
    EXPECT_EQ(next("ys_bldy00", "dybh00", "0", 97001, "0"), "003");
    EXPECT_EQ(next("ys_bldy00", "dybh00", "0", 97002, "0"), "001");
    EXPECT_EQ(next("ys_bldy00", "dybh00", "002", 97001, "0"), "00201");
    // The routine adds its category under that code.
    const QVariant added = db.scalar("select PZXJG00 from SP_YS_BLDYWH(97001, '0', '', '新类', '0', 'A', 1001, '0')");
    EXPECT_EQ(added.toString(), "003");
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

TEST_F(TreeCodeRoutine, ASectionTemplateMovesUnderTheLowestFreeCodeOfItsTarget)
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
