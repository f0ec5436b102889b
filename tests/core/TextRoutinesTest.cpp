/*
 * Checks the text and date helpers with tables of inputs and expected results. Each test loops
 * over its table with non-fatal EXPECT checks, so one bad row does not hide the rows after it. The
 * date and time tests pass the same value once as a plain QDate or QTime and once inside a
 * QDateTime, which keeps both call forms in step.
 */
#include "core/TextRoutines.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using TextRoutinesTest = TestEnvironment;

// IsNumeric looks at the characters, not at the number they form: "1.2.3--4." and the empty text
// both pass. A caller that converts the text must still check the conversion.
TEST_F(TextRoutinesTest, IsNumericAcceptsOnlyDigitsDotsAndMinusAnywhere)
{
    const struct {
        const char* text;
        bool numeric;
    } cases[] = {
        {"", true},
        {"0123456789", true},
        {"12.5", true},
        {"-3", true},
        {"1.2.3--4.", true},
        {"..--", true},
        {"1,5", false},
        {"1e5", false},
        {" 12", false},
        {"+12", false},
        {"１２", false},  // full-width digits are not the digits the figures use
        {"十二", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumeric(QString::fromUtf8(c.text)), c.numeric) << c.text;
}

TEST_F(TextRoutinesTest, DateToTextWritesTwoDigitMonthsAndDays)
{
    const struct {
        QDate date;
        bool withSeparator;
        const char* text;
    } cases[] = {
        {QDate(2024, 1, 5), true, "2024.01.05"},
        {QDate(2024, 1, 5), false, "20240105"},
        {QDate(2024, 12, 31), true, "2024.12.31"},
        {QDate(2024, 12, 31), false, "20241231"},
        {QDate(2000, 2, 29), true, "2000.02.29"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateToText(c.withSeparator, c.date).toStdString(), c.text);
        // One second before midnight must not round up into the next day.
        EXPECT_EQ(DateToText(c.withSeparator, QDateTime(c.date, QTime(23, 59, 59))).toStdString(), c.text);
    }
}

TEST_F(TextRoutinesTest, TimeToTextWritesNoLeadingZeros)
{
    const struct {
        QTime time;
        const char* text;
    } cases[] = {
        {QTime(9, 5, 3), "9:5:3"},
        {QTime(0, 0, 0), "0:0:0"},
        {QTime(10, 20, 30), "10:20:30"},
        {QTime(23, 9, 59), "23:9:59"},
        {QTime(7, 30, 0, 999), "7:30:0"},
    };
    // Milliseconds are dropped, not rounded: 7:30:00.999 gives "7:30:0", not "7:30:1".
    for (const auto& c : cases) {
        EXPECT_EQ(TimeToText(c.time).toStdString(), c.text);
        EXPECT_EQ(TimeToText(QDateTime(QDate(2024, 3, 1), c.time)).toStdString(), c.text);
    }
}

// 2024 is a leap year, so 366 days from 1 January reach 1 January 2025.
TEST_F(TextRoutinesTest, AddDaysMovesWholeDaysAndKeepsTheTime)
{
    const QTime t(14, 25, 36);
    const struct {
        QDate from;
        int days;
        QDate to;
    } cases[] = {
        {QDate(2024, 2, 28), 1, QDate(2024, 2, 29)},
        {QDate(2023, 2, 28), 1, QDate(2023, 3, 1)},
        {QDate(2024, 12, 31), 1, QDate(2025, 1, 1)},
        {QDate(2024, 3, 1), -1, QDate(2024, 2, 29)},
        {QDate(2024, 5, 10), 0, QDate(2024, 5, 10)},
        {QDate(2024, 1, 1), 366, QDate(2025, 1, 1)},
    };
    for (const auto& c : cases) {
        const QDateTime moved = AddDays(c.days, QDateTime(c.from, t));
        EXPECT_EQ(moved.date(), c.to) << c.from.toString().toStdString() << " + " << c.days;
        EXPECT_EQ(moved.time(), t);
        EXPECT_EQ(AddDays(c.days, c.from), c.to);
    }
}

// Zeros go only behind a decimal point: "100" stays whole, "1000." loses its bare point, and
// "0.000" ends as "0", not as empty text.
TEST_F(TextRoutinesTest, WithoutTrailingZerosDropsOnlyThePaddingOfTheDecimals)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"2.000", "2"}, {"3.3400", "3.34"}, {"0.50", "0.5"}, {"100", "100"}, {"1000.", "1000"}, {"", ""},
        {"0.000", "0"}, {"-1.10", "-1.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutTrailingZeros(QString::fromLatin1(c.in)).toStdString(), c.out) << c.in;
}

}  // namespace
