// The one way a name reaches statement text: literals checked while compiling, fixed
// lists, nothing read at run time.
#include "db/SqlIdentifier.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>

namespace {

// Refused while compiling: a literal that is no plain name does not build at all, which
// the same check shows here as a constant.
static_assert(SqlIdentifier::isName("YS_CFXXB0", 9));
static_assert(SqlIdentifier::isName("his.XT_XTLJ00", 13));
static_assert(SqlIdentifier::isName("_a1", 3));
static_assert(!SqlIdentifier::isName("BM_YD0000 x; delete from BM_YD0000", 34));
static_assert(!SqlIdentifier::isName("", 0));
static_assert(!SqlIdentifier::isName("1ABC", 4));
static_assert(!SqlIdentifier::isName("a.b.c", 5));
static_assert(!SqlIdentifier::isName(".a", 2));
static_assert(!SqlIdentifier::isName("a.", 2));
static_assert(!SqlIdentifier::isName("a..b", 4));
static_assert(!SqlIdentifier::isName("a-b", 3));
static_assert(!SqlIdentifier::isName("a'b", 3));
static_assert(!SqlIdentifier::isName("名称", 6));
static_assert(!SqlIdentifier::isName("ab\0cd", 5), "a name ends where its text ends");

// Nothing the program reads while it runs converts to a name.
static_assert(!std::is_constructible_v<SqlIdentifier, QString>);
static_assert(!std::is_constructible_v<SqlIdentifier, const char*>);
static_assert(!std::is_constructible_v<SqlIdentifier, std::string>);
static_assert(!std::is_convertible_v<QString, SqlIdentifier>);
static_assert(!std::is_constructible_v<SqlIdentifier, const char*, std::size_t>);
// And a name becomes text only when asked (text(), or spliced into a statement with +):
// no statement or key takes a name for any string by accident.
static_assert(!std::is_convertible_v<SqlIdentifier, QString>);
static_assert(!std::is_constructible_v<QString, SqlIdentifier>);

TEST(SqlIdentifierTest, ALiteralIsWrittenAsItIs)
{
    const SqlIdentifier table = "YS_CFXXB0";
    const SqlIdentifier qualified("his.XT_XTLJ00");
    EXPECT_EQ(table.text(), QStringLiteral("YS_CFXXB0"));
    EXPECT_EQ(qualified.text(), QStringLiteral("his.XT_XTLJ00"));
    EXPECT_EQ(QStringLiteral("select * from ") + table + QStringLiteral(" where CFLSH0=?"),
              QStringLiteral("select * from YS_CFXXB0 where CFLSH0=?"));
    EXPECT_EQ(table + QStringLiteral("=?"), QStringLiteral("YS_CFXXB0=?"));
    EXPECT_TRUE(SqlIdentifier().isEmpty());
    EXPECT_FALSE(table.isEmpty());
    EXPECT_EQ(SqlIdentifier::join({"CFLSH0", "GHID00", "BRID00"}, u","), QStringLiteral("CFLSH0,GHID00,BRID00"));
    EXPECT_EQ(SqlIdentifier::join({}, u","), QString());
    EXPECT_TRUE(SqlIdentifier("yfid00") == SqlIdentifier("YFID00")) << "names compare as the server folds them";
}

TEST(SqlIdentifierTest, AChoiceAtRunTimeTakesOnlyAnEntryOfTheFixedList)
{
    const struct {
        const char* text;
        const char* chosen;  // nullptr: nothing
    } cases[] = {
        {"MC0000", "MC0000"},
        {"bz0000", "BZ0000"},
        {" MC0000", nullptr},
        {"MC0000; drop table BM_TYZD00", nullptr},
        {"XM0000", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto chosen = SqlIdentifier::choose({"MC0000", "BZ0000"}, QString::fromUtf8(c.text));
        ASSERT_EQ(chosen.has_value(), c.chosen != nullptr) << c.text;
        if (chosen) {
            EXPECT_EQ(chosen->text(), QString::fromLatin1(c.chosen)) << c.text << ": the list's own spelling";
        }
    }
}

TEST(SqlIdentifierTest, NumberedNamesAreAFixedListMadeWhileCompiling)
{
    const struct {
        int n;
        const char* name;
    } cases[] = {{1, "CRB001"}, {9, "CRB009"}, {10, "CRB010"}, {83, "CRB083"}, {0, ""}, {84, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ((SqlIdentifier::numbered<"CRB", 83, 3>(c.n).text()), QString::fromLatin1(c.name)) << c.n;
    EXPECT_EQ((SqlIdentifier::numbered<"T_", 9, 1>(9).text()), QStringLiteral("T_9"));
}

}  // namespace
