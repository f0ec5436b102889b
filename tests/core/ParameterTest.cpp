#include "db/Parameter.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Every row of these tests has a name starting "TPC_", so rows of other tests in the
// same database never interfere and are never touched.
class ParameterCache : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        clear();
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        clear();
    }
    void clear() { db.exec("delete from XT_XTCS00 where NAME00 like 'TPC\\_%' or NAME00 like ' TPC\\_%'"); }
    void row(const QString& name, const QString& value, const QString& programs)
    {
        db.exec({"insert into XT_XTCS00(NAME00,VALUE0,SYXT00) values(?,?,?)", {name, value, programs}});
    }
    TestSession db{"parameter_cache", true};
};

TEST_F(ParameterCache, TakesRowsOfAllProgramsAndOfThisProgramsCodeOnly)
{
    struct Case {
        const char* programs;
        bool cached;
    } cases[] = {
        {"999", true}, {"8,9", true}, {"7,8", true},  {"8", true},     {"18", false},
        {"81", false}, {"9", false},  {"8 ,9", false}, {"1,88,9", false}, {"", false},
    };
    int n = 0;
    for (const auto& c : cases)
        row(QStringLiteral("TPC_P%1").arg(n++), "v", c.programs);
    Tparameter cache(db, "8");
    n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(cache.GetCS(QStringLiteral("TPC_P%1").arg(n++), "default"), c.cached ? "v" : "default")
            << "SYXT00 '" << c.programs << "'";
}

TEST_F(ParameterCache, NameMatchesTrimmedAndWithoutRegardToLatinCase)
{
    row("TPC_YS_ZFWJZQR", " Y ", "999");
    row(" TPC_PADDED ", "p", "8");
    row(QString::fromUtf8("TPC_Ä"), "umlaut", "999");
    Tparameter cache(db, "8");
    EXPECT_EQ(cache.GetCS("  tpc_ys_zfwjzqr\t", "N"), "Y") << "value trimmed, name trimmed and upper-cased";
    EXPECT_EQ(cache.GetCS("Tpc_Padded", "-"), "p") << "stored name trimmed";
    EXPECT_EQ(cache.GetCS(QString::fromUtf8("TPC_Ä"), "-"), "umlaut");
    EXPECT_EQ(cache.GetCS(QString::fromUtf8("tpc_ä"), "-"), "-") << "only a-z are folded";
    EXPECT_EQ(cache.GetCS("TPC_MISSING", "fallback"), "fallback");
    EXPECT_EQ(cache.GetCS("", "fallback"), "fallback");
}

TEST_F(ParameterCache, AnEmptyFirstRowAnswersTheDefaultEvenWhenALaterRowHasAValue)
{
    // The row of this program comes first; it is empty (NULL, or blanks only).
    row("TPC_EMPTY_NULL", "general", "999");
    row("TPC_EMPTY_NULL", "", "8");
    row("TPC_EMPTY_BLANK", "general", "999");
    row("TPC_EMPTY_BLANK", "   ", "8");
    Tparameter cache(db, "8");
    EXPECT_EQ(cache.GetCS("TPC_EMPTY_NULL", "d"), "d");
    EXPECT_EQ(cache.GetCS("TPC_EMPTY_BLANK", "d"), "d");
}

TEST_F(ParameterCache, TheWinnerAmongRowsOfOneNameDoesNotDependOnInsertOrder)
{
    // Each pair is inserted with the expected winner last, so that a statement without
    // an order (which returns the older row first) would pick the other one.
    struct Case {
        const char* loserPrograms;
        const char* loserValue;
        const char* winnerPrograms;
        const char* winnerValue;
    } cases[] = {
        {"999", "all programs", "8", "this program"},      // this program's own row beats "999"
        {"999", "all programs", "7,8,9", "in a list"},     // also when it is one of a list
        {"8,9", "longer list", "8", "shorter list"},        // then by program list, bytewise
        {"999", "zzz", "999", "aaa"},                       // then by value
        {"999", "", "999", "filled"},                       // an empty value comes last
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("TPC_WIN%1").arg(n++);
        row(name, c.loserValue, c.loserPrograms);
        row(name, c.winnerValue, c.winnerPrograms);
    }
    Tparameter cache(db, "8");
    n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(cache.GetCS(QStringLiteral("TPC_WIN%1").arg(n++), "-"), QString::fromUtf8(c.winnerValue))
            << c.winnerPrograms << " vs " << c.loserPrograms;
}

TEST_F(ParameterCache, AChangeAfterTheLoadIsSeenOnlyByTheNextLoad)
{
    row("TPC_CHANGED", "before", "999");
    Tparameter cache(db, "8");
    db.exec("update XT_XTCS00 set VALUE0='after' where NAME00='TPC_CHANGED'");
    row("TPC_ADDED", "new", "8");
    EXPECT_EQ(cache.GetCS("TPC_CHANGED", "-"), "before");
    EXPECT_EQ(cache.GetCS("TPC_ADDED", "-"), "-");
    cache.LoadParameter("8");
    EXPECT_EQ(cache.GetCS("TPC_CHANGED", "-"), "after");
    EXPECT_EQ(cache.GetCS("TPC_ADDED", "-"), "new");
}

TEST_F(ParameterCache, TheProgramCodeIsAValueNotStatementText)
{
    row("TPC_QUOTE", "q", "8'");
    row("TPC_ALL", "a", "999");
    Tparameter cache(db, "8'");
    EXPECT_EQ(cache.GetCS("TPC_QUOTE", "-"), "q");
    EXPECT_EQ(cache.GetCS("TPC_ALL", "-"), "a");
    EXPECT_NO_THROW(cache.LoadParameter("') or 1=1 --"));
    EXPECT_EQ(cache.GetCS("TPC_QUOTE", "-"), "-");
}

TEST_F(ParameterCache, AFailedLoadReachesTheCallerAndKeepsTheCache)
{
    row("TPC_KEPT", "k", "999");
    TestSession own{"parameter_own", true};
    Tparameter cache(own, "8");
    own.close();
    EXPECT_THROW(cache.LoadParameter("8"), DbError);
    EXPECT_EQ(cache.GetCS("TPC_KEPT", "-"), "k");
}

}  // namespace
