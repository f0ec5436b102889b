// The exact money type and the id type: parsing, rounding half away from zero, negative
// amounts, the forms bound to SQL and read back from the database.
#include "db/DbId.h"
#include "core/Money.h"
#include "support/TestEnvironment.h"
#include "support/TestText.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using MoneyTest = TestEnvironment;
using DbIdTest = TestEnvironment;

// An amount is held as whole ten-thousandths, so a fifth decimal decides the rounding: 12.34567 is
// 123456.7 units and becomes 123457, and -12.34565 is -123456.5 and becomes -123457. Blanks around
// the number, a leading plus and a missing digit on one side of the point are accepted; a lone
// point, grouping commas, exponents and full-width digits are not.
TEST_F(MoneyTest, ParsesDecimalTextsExactly)
{
    const struct {
        const char* text;
        std::optional<qint64> units;  // ten-thousandths of a yuan; nullopt: not an amount
    } cases[] = {
        {"12.5", 125000},       {"-0.29", -2900},      {" 3 ", 30000},        {"+.5", 5000},
        {"5.", 50000},          {"0", 0},              {"-0", 0},             {"0.0001", 1},
        {"12.34567", 123457},   {"0.00005", 1},        {"-0.00005", -1},      {"0.000049999", 0},
        {"-12.34565", -123457}, {"92233720368546", 922337203685460000},
        {"", std::nullopt},     {"  ", std::nullopt},  {".", std::nullopt},   {"-", std::nullopt},
        {"1,234.50", std::nullopt}, {"1e3", std::nullopt}, {"--1", std::nullopt}, {"abc", std::nullopt},
        {"１２", std::nullopt},  {"1.2.3", std::nullopt}, {"12 5", std::nullopt},
        {"999999999999999999", std::nullopt},  // beyond what the type holds: refused, never wrapped
    };
    for (const auto& c : cases) {
        const std::optional<Money> m = Money::parse(QString::fromUtf8(c.text));
        // Must stop the test on a mismatch: the next check dereferences c.units whenever the parse
        // succeeded, which is valid only if both sides hold a value.
        ASSERT_EQ(m.has_value(), c.units.has_value()) << '"' << c.text << '"';
        if (m) {
            EXPECT_EQ(m->units(), *c.units) << '"' << c.text << '"';
        }
        // Through parseOr0 a refused text gives the same 0 units as a real "0", so only parse can
        // tell the two apart.
        EXPECT_EQ(Money::parseOr0(QString::fromUtf8(c.text)).units(), c.units.value_or(0)) << c.text;
    }
}

// Going from units to fen divides by 100. 1.125 is 11250 units or 112.5 fen, and the expected 113
// tells rounding away from zero from rounding to even, which would give 112. Below zero it
// mirrors: -0.005 is -0.5 fen and becomes -1.
TEST_F(MoneyTest, WholeFenRoundHalfAwayFromZero)
{
    const struct {
        const char* yuan;
        qint64 fen;
    } cases[] = {
        {"0.295", 30},   // half a fen goes up, not to the even 29
        {"0.29", 29},    // 0.29 × 100 as a double is 28.999…: here it is 29
        {"0.2949", 29},  {"0.005", 1},  {"0.0049", 0},    {"1.125", 113}, {"1.135", 114},
        {"-0.295", -30}, {"-0.29", -29}, {"-0.005", -1},  {"-0.0049", 0}, {"123456.785", 12345679},
        {"0", 0},
    };
    // The result of parse is used unchecked, so each text in this table has to be a valid amount.
    for (const auto& c : cases)
        EXPECT_EQ(Money::parse(QString::fromUtf8(c.yuan))->fen(), c.fen) << c.yuan;
    EXPECT_EQ(Money::fromFen(29).toString(), "0.29");
    EXPECT_EQ(Money::fromFen(-2950).toString(), "-29.50");
}

// The sign is that of the rounded value: -0.004 at two decimals is "0.00" without a minus, while
// -0.0001 at four keeps it. With 0 decimals there is no point at all.
TEST_F(MoneyTest, TextsForScreensRoundTheSameWay)
{
    const struct {
        const char* amount;
        int decimals;
        const char* text;
    } cases[] = {
        {"1234.5", 2, "1234.50"}, {"0.295", 2, "0.30"},  {"-0.295", 2, "-0.30"}, {"-0.004", 2, "0.00"},
        {"2.5", 0, "3"},          {"-2.5", 0, "-3"},      {"0.1234", 4, "0.1234"}, {"7", 1, "7.0"},
        {"-0.0001", 4, "-0.0001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(Money::parse(QString::fromUtf8(c.amount))->toString(c.decimals)), c.text)
            << c.amount << " to " << c.decimals;
}

TEST_F(MoneyTest, SumsProductsAndComparisonsAreExact)
{
    // Relies on a default Money being zero.
    Money sum;
    // Only printed in the failure message; no check depends on it.
    double dsum = 0;
    for (int i = 0; i < 10; ++i) {
        sum += Money::parseOr0("0.1");
        dsum += 0.1;
    }
    EXPECT_EQ(sum, Money::fromYuan(1)) << "ten times 0.1 is 1, where a double is not: " << dsum;
    EXPECT_EQ((Money::fromYuan(5) - Money::parseOr0("5.01")).toString(), "-0.01");
    EXPECT_TRUE((Money::fromYuan(5) - Money::parseOr0("5.01")).isNegative());
    EXPECT_EQ(-Money::fromFen(3), Money::fromFen(-3));
    EXPECT_LT(Money::parseOr0("80.00"), Money::parseOr0("80.01"));

    // The exact product is rounded once, to a whole unit: 12345 units times 2.5 is 30862.5, which
    // becomes 30863 or 3.0863. Likewise 1 unit times 0.4999 stays under a half and gives 0.
    const struct {
        const char* price;
        const char* quantity;
        const char* product;  // four decimals
    } cases[] = {
        {"12.5", "3", "37.5000"},
        {"0.0001", "0.5", "0.0001"},    // half a unit goes up
        {"-0.0001", "0.5", "-0.0001"},  // and away from zero below it
        {"0.0001", "0.4999", "0.0000"},
        {"3.33", "-2", "-6.6600"},
        {"1.2345", "2.5", "3.0863"},    // 3.08625
        {"1", "x", "0.0000"},           // a quantity that is no number counts nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(Money::parseOr0(QString::fromUtf8(c.price)).times(QString::fromUtf8(c.quantity)).toString(4)),
                  c.product)
            << c.price << " x " << c.quantity;
    // The quantity may be a plain integer too: 2900 units times 100 is 290000, exactly 29 yuan.
    EXPECT_EQ(Money::fromFen(29).times(100), Money::fromYuan(29));
}

// The bound text drops trailing zeros (100, not 100.0000), while a numeric(16,4) column carries
// four decimals, so the way back is compared as Money and not as text.
TEST_F(MoneyTest, TheBoundFormComesBackFromTheDatabaseUnchanged)
{
    const struct {
        const char* amount;
        const char* bound;
    } cases[] = {
        {"12.5", "12.5"}, {"-0.29", "-0.29"}, {"0", "0"},   {"100", "100"},
        {"0.0001", "0.0001"}, {"-1234567.8912", "-1234567.8912"},
    };
    for (const auto& c : cases) {
        const Money m = *Money::parse(QString::fromUtf8(c.amount));
        EXPECT_EQ(s(m.toDb().toString()), c.bound) << c.amount;
        const QVariant back = his.scalar({"SELECT CAST(? AS numeric(16,4))", {m.toDb()}});
        EXPECT_EQ(Money::fromDb(back), m) << c.amount << " came back as " << s(back.toString());
    }
    EXPECT_EQ(Money::fromDb(his.scalar("SELECT CAST(0.295 AS numeric(12,4))")).fen(), 30);
    EXPECT_EQ(Money::fromDb(his.scalar("SELECT 7")), Money::fromYuan(7)) << "an integer column";
    // NULL reads as zero, so a caller that must tell a missing amount from 0 has to look at the
    // QVariant first.
    EXPECT_TRUE(Money::fromDb(his.scalar("SELECT CAST(NULL AS numeric)")).isZero());
    // The double sum is slightly above 0.3; rounding to whole units brings it to exactly 3000.
    EXPECT_EQ(Money::fromDb(QVariant(0.1 + 0.2)).toString(4), "0.3000") << "a double handed in by a caller";
    EXPECT_TRUE(Money::fromDb(QVariant(QStringLiteral("n/a"))).isZero());
}

// Negative input collapses to the one value -1, so "-5" and "12a" give equal ids. Unlike an
// amount, an id refuses a leading plus.
TEST_F(DbIdTest, ReadsTextsAndKeepsMinusOneForNone)
{
    const struct {
        const char* text;
        qint64 id;  // -1: none
    } cases[] = {
        {"123", 123}, {" 42 ", 42}, {"0", 0},      {"", -1},    {"   ", -1},
        {"-1", -1},   {"-5", -1},   {"12a", -1},   {"1.5", -1}, {"+5", -1},
        {"９", -1},   {"99999999999999999999", -1},  // too long for an id: none, never wrapped
    };
    for (const auto& c : cases) {
        const DbId id = DbId::fromText(QString::fromUtf8(c.text));
        EXPECT_EQ(id.isNone(), c.id < 0) << '"' << c.text << '"';
        EXPECT_EQ(id.value(), c.id) << '"' << c.text << '"';
        EXPECT_EQ(s(id.toString()), c.id < 0 ? "-1" : std::to_string(c.id)) << '"' << c.text << '"';
    }
    // The constructor folds negatives as well, which lets plain equality with none() hold for -7.
    EXPECT_TRUE(DbId(-7).isNone());
    EXPECT_EQ(DbId(-7), DbId::none());
    EXPECT_LT(DbId(1), DbId(2));
    EXPECT_NE(DbId(0), DbId::none()) << "0 is an id, none is not";
}

TEST_F(DbIdTest, BindsAsANumberOrNullAndReadsBack)
{
    // The server itself is asked whether it got NULL, so the check does not lean on how fromDb
    // reads the value.
    EXPECT_TRUE(his.scalar({"SELECT CAST(? AS numeric) IS NULL", {DbId::none().toDb()}}).toBool())
        << "none is NULL, never the number -1";
    // Twelve digits fill numeric(12) and exceed 32 bits, so narrowing anywhere on the way would
    // show.
    const QVariant back = his.scalar({"SELECT CAST(? AS numeric(12))", {DbId(987654321012).toDb()}});
    EXPECT_EQ(DbId::fromDb(back), DbId(987654321012));
    EXPECT_TRUE(DbId::fromDb(his.scalar("SELECT CAST(NULL AS numeric(12))")).isNone());
    EXPECT_EQ(DbId::fromDb(QVariant(QStringLiteral("77"))), DbId(77));
    EXPECT_EQ(DbId::fromDb(QVariant(5)), DbId(5));
    EXPECT_TRUE(DbId::fromDb(QVariant(QStringLiteral("x"))).isNone());
    EXPECT_FALSE(his.inTransaction()) << "only read";
}

}  // namespace
