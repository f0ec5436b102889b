// The age dialog's arithmetic: the age shown for a birth date, the birth date for a typed
// age (month ends and leap days), the typing limits and the confirm's refusals; and the
// identity numbers the patient dialogs accept.
#include "common/IdentityNumber.h"
#include "common/PatientAge.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

namespace {

QDate d(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd"));
}

TEST(PatientAgeTest, TheBirthDateOfATypedAgeKeepsTheDayClippedToTheMonthReached)
{
    const struct {
        const char* oldBirth;
        int years, months;
        const char* today;
        const char* expected;
    } cases[] = {
        {"1990-01-31", 1, 1, "2024-03-15", "2023-02-28"},  // the day clipped in a common February
        {"1990-01-31", 0, 1, "2024-03-15", "2024-02-29"},  // a leap February keeps its 29th
        {"1990-01-31", 1, 0, "2024-04-15", "2023-04-30"},  // a 30-day month: its last day, not 1 May
        {"1990-01-31", 1, 1, "2024-04-15", "2023-03-31"},  // the 31st where the month has it
        {"2000-02-29", 4, 0, "2024-03-01", "2020-03-29"},  // the 29th in a month that has it
        {"2000-02-29", 1, 0, "2024-02-29", "2023-02-28"},  // a leap day a year back
        {"2000-02-29", 4, 0, "2024-02-10", "2020-02-29"},  // and four years back it exists again
        {"1985-06-15", 0, 0, "2024-01-20", "2024-01-15"},  // no age: today's month on the old day
        {"1985-06-15", 0, 1, "2024-01-20", "2023-12-15"},  // a month back crosses the year
        {"1985-06-15", 0, 13, "2024-01-20", "2022-12-15"}, // months above twelve count as months
        {"1985-12-31", 121, 11, "2024-12-31", "1903-01-31"},
        {"1985-06-15", -2, -3, "2024-01-20", "2024-01-15"},  // negative parts count as none
    };
    for (const auto& c : cases)
        EXPECT_EQ(BirthDateFromAge(d(c.oldBirth), c.years, c.months, d(c.today)), d(c.expected))
            << c.oldBirth << " " << c.years << "y" << c.months << "m on " << c.today;
}

TEST(PatientAgeTest, TheAgeOfABirthDateCountsAverageMonths)
{
    const struct {
        const char* birth;
        const char* today;
        int years, months;
    } cases[] = {
        {"2023-02-28", "2024-03-15", 1, 0},   // 381 days: 12.5 average months
        {"2023-02-10", "2024-03-15", 1, 1},   // 399 days
        {"1990-01-31", "2024-03-15", 34, 1},
        {"2024-03-15", "2024-03-15", 0, 0},
        {"2024-02-15", "2024-03-15", 0, 0},   // 29 days are not yet a month
        {"2024-02-14", "2024-03-15", 0, 0},   // 30 days neither
        {"2024-02-13", "2024-03-15", 0, 1},   // 31 days are
        {"2024-03-16", "2024-03-15", 0, 0},   // a birth date after today
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgeFromBirthDate(d(c.birth), d(c.today)), (PatientAge{c.years, c.months})) << c.birth << " " << c.today;
}

TEST(PatientAgeTest, TheAgeEditsRefuseADigitThatMakesTheAgeTooHigh)
{
    const struct {
        const char* current;
        char digit;
        bool months;
        const char* refusal;
    } cases[] = {
        {"12", '2', false, "输入后年龄过大,请重新确认!"},  // 122
        {"12", '1', false, ""},                           // 121
        {" 12 ", '2', false, "输入后年龄过大,请重新确认!"},
        {"", '9', false, ""},
        {"9", '9', false, ""},
        {"99", '9', false, "输入后年龄过大,请重新确认!"},
        {"1", '3', true, "输入后月份过大,请重新确认!"},
        {"1", '2', true, ""},
        {"", '9', true, ""},
        {"0", '9', true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(AgeDigitRefusal(QString::fromLatin1(c.current), QChar::fromLatin1(c.digit), c.months)), c.refusal)
            << c.current << c.digit;
}

TEST(PatientAgeTest, TheConfirmRefusesABirthDateAfterTodayThenAMissingSex)
{
    bool focusDate = false;
    EXPECT_EQ(s(AgeConfirmRefusal(d("2024-03-16"), d("2024-03-15"), u("男"), &focusDate)),
              "出生日期不能超过当前日期，请修改!");
    EXPECT_TRUE(focusDate);
    EXPECT_EQ(s(AgeConfirmRefusal(d("2024-03-15"), d("2024-03-15"), u(" "), &focusDate)), "请选择病人的性别！");
    EXPECT_FALSE(focusDate);
    EXPECT_EQ(s(AgeConfirmRefusal(d("2024-03-15"), d("2024-03-15"), u("女"), &focusDate)), "");
}

TEST(IdentityNumberTest, LengthDigitsBirthDateAndCheckCharacterAreChecked)
{
    const QDate today = d("2024-03-15");
    const struct {
        const char* number;
        bool valid;
    } cases[] = {
        {"11010519491231002X", true},
        {"11010519491231002x", true},   // a lower-case x is the same check character
        {"110105194912310021", false},  // a wrong check character
        {"110101198001010011", false},  // one digit off
        {"110101198001010010", true},
        {"110105194902300020", false},  // 30 February
        {"11010520250101002X", false},  // born after today
        {"11010519491231002", false},   // 17 characters
        {"1101051949123100211", false}, // 19
        {"11010519491231A02X", false},  // a letter among the digits
        {"110105491231002", true},      // 15 digits: 1949-12-31
        {"110105490231002", false},     // 15 digits: 31 February
        {"11010549123100A", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidIdNumber(QString::fromLatin1(c.number), today), c.valid) << c.number;
    EXPECT_EQ(s(IdNumberCheckCharacter(QStringLiteral("11010519491231002"))), "X");
    EXPECT_EQ(s(RemoveIdNumberBlanks(QStringLiteral(" 110105 19491231 002X "))), "11010519491231002X");
    EXPECT_EQ(s(IdNumberMessage()), "请输入正确的身份证号!");
}

}  // namespace
