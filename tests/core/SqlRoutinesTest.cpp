/*
 * Checks date, text, sequence and clock helpers against fixed inputs. The date and text cases are
 * tables of input and expected answer, and bad input comes back as false or empty text there. The
 * database cases run on a session of their own, which is rolled back after each test, so rows they
 * insert without a commit do not stay.
 */
#include "db/SqlRoutines.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using DateRoutines = TestEnvironment;

// Accepts one-digit months and days, other separators or none, and blanks around the date. Day 29
// of February follows the calendar: 1900 is no leap year, 2000 is. Text left over after the day is
// refused.
TEST_F(DateRoutines, IsValidDateAcceptsWhatOracleAccepts)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"2024.02.29", true},  {"2023.02.29", false}, {"2024.02.30", false}, {"", false},
        {"2024.1.5", true},    {"2024-01-05", true},  {"20240105", true},    {"2024.13.01", false},
        {"2024.12.31", true},  {"2024.00.10", false}, {"abc", false},        {"2024.01.05x", false},
        {"2024.01", false},    {" 2024.01.05 ", true}, {"1900.02.29", false}, {"2000.02.29", true},
        {"2024.01.05'; drop table x; --", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidDate(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// An empty format means YYYY.MM.DD, and text that does not fit the format gives an empty string.
// In "2024015" YYYY takes 2024, MM takes 01 and DD the remaining 5, hence 20240105.
TEST_F(DateRoutines, FormatDateByOracleNormalises)
{
    struct Case {
        const char* format;
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "2024.1.5", "2024.01.05"},
        {"YYYY.MM.DD", "2024/12/3", "2024.12.03"},
        {"YYYYMMDD", "2024015", "20240105"},  // digits are read greedily per element
        {"YYYY.MM.DD", "2024.02.30", ""},
        {"YYYY.MM.DD", "", ""},
        {"YYYY.MM.DD HH24:MI:SS", "2024.3.7 8:5:9", "2024.03.07 08:05:09"},
        {"YYYY.MM.DD HH24:MI:SS", "2024.3.7 24:00:00", ""},
        {"YYYY.MM.DD", "2024.01.05 10:00", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateByOracle(c.format, c.text), QString(c.expected)) << c.format << " / " << c.text;
    }
}

using TextRoutines = TestEnvironment;

TEST_F(TextRoutines, IsAllDigits)
{
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0012"));
    EXPECT_FALSE(IsAllDigits("12.5"));
    EXPECT_FALSE(IsAllDigits("-1"));
    EXPECT_FALSE(IsAllDigits(QString::fromUtf8("１２")));  // full-width digits are not digits here
}

// A session of its own: a test changes its time zone.
class SqlRoutinesDb : public TestEnvironment {
protected:
    TestSession db{"sqlroutines"};
    void TearDown() override
    {
        TestEnvironment::TearDown();
        db.rollback();
    }
};

TEST_F(SqlRoutinesDb, PaddedSequenceValueHasTheWidthAsked)
{
    db.exec("CREATE SEQUENCE IF NOT EXISTS SQ_TEST_PAD");
    // Committed here, or the rollback in TearDown would drop the sequence again.
    db.commit();
    const QString a = GetSeqNextValPadded(db, 10, "SQ_TEST_PAD");
    const QString b = GetSeqNextValPadded(db, 10, "SQ_TEST_PAD");
    EXPECT_EQ(a.size(), 10);
    EXPECT_TRUE(a.startsWith("000000000"));
    EXPECT_EQ(b.toLongLong(), a.toLongLong() + 1);
    // setval marks 123456 as already used, so the next value is 123457: six digits where three
    // were asked.
    db.exec("SELECT setval('SQ_TEST_PAD', 123456)");
    EXPECT_EQ(GetSeqNextValPadded(db, 3, "SQ_TEST_PAD"), "123457") << "a wider value is never cut";
    EXPECT_THROW(GetSeqNextVal(db, "SQ_TEST_PAD; drop table x"), DbError);
}

TEST_F(SqlRoutinesDb, ServerDateAndClockOffset)
{
    const QString today = GetServerDateText(db);
    EXPECT_TRUE(IsValidDate(today)) << today.toStdString();
    EXPECT_EQ(GetServerDateText(db, "YYYYMMDD").size(), 8);
    // Cleared first, so that the check below rests on this sync and not on an offset set earlier.
    SetServerClockOffsetMs(0);
    db.exec("SET TIME ZONE 'Pacific/Kiritimati'");  // +14:00: far from the machine's clock
    const QDateTime server = SyncLocalClock(db);
    db.exec("RESET TIME ZONE");
    EXPECT_TRUE(server.isValid());
    EXPECT_LE(std::llabs(ServerNow().msecsTo(server)), 5000) << "every now follows the server";
}

TEST_F(SqlRoutinesDb, RegistrationCategoryIsReadWithTheNumberBound)
{
    db.exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, LBBH00) VALUES (1, ?, '0'), (2, ?, '1')", {"A001", "A002"}});
    EXPECT_TRUE(IsRegistrationLBBH0(db, "A001"));
    EXPECT_FALSE(IsRegistrationLBBH0(db, "A002"));
    // Bound, the whole text is one number that no row has; spliced into the statement, its "or"
    // would make the condition true.
    EXPECT_FALSE(IsRegistrationLBBH0(db, "A002' or '1'='1"));
}

}  // namespace
