/*
 * Checks the row set that templates read their fields from: opening a query, walking its rows,
 * showing values as text and filtering. Opening places the set on the first row, next moves
 * forward, and one step beyond the last row reaches eof. Values have two forms, the stored text
 * with its kind from value and the display form from text. Most tests query the database; the
 * filter and number tests supply their own data.
 */
#include "print/TemplateDataset.h"

#include "support/DataModuleSuite.h"

#include <gtest/gtest.h>

namespace {

// The db used by the tests is inherited from DataModuleSuite.
class TemplateDatasetTest : public DataModuleSuite {};

TEST_F(TemplateDatasetTest, ReadsNamesValuesAndKindsInTheQuerysOrder)
{
    TemplateDataset ds;
    // The rows are listed with quantity 3 before 10, but the descending order puts 李四 first.
    // PostgreSQL folds the unquoted JE to je and keeps the quoted "Name" as written.
    ds.open(db,
            "select v.n as \"Name\", v.amount as JE, v.qty, v.stamp, v.flag, v.nothing from (values "
            "('张三   ', 12.50::numeric(10,2), 3, timestamp '2024-03-05 08:30:00', true, null::text), "
            "('李四', 0.10::numeric(10,2), 10, timestamp '2024-03-06 00:00:00', false, null)) "
            "v(n, amount, qty, stamp, flag, nothing) order by v.qty desc;");
    ASSERT_TRUE(ds.isOpen());
    EXPECT_EQ(ds.fieldNames(), (QStringList{"Name", "je", "qty", "stamp", "flag", "nothing"}));
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.text("name"), "李四") << "names are found without regard to case";
    EXPECT_EQ(ds.text("JE"), "0.1");
    EXPECT_EQ(ds.value(ds.fieldIndex("je")).kind, TemplateDataset::Number);
    EXPECT_EQ(ds.value(ds.fieldIndex("je")).text, "0.10") << "the exact decimal is kept";
    EXPECT_EQ(ds.text("stamp"), "2024.03.06") << "a midnight shows the date alone";
    EXPECT_EQ(ds.text("flag"), "False");
    EXPECT_EQ(ds.text("nothing"), "");
    EXPECT_EQ(ds.value(ds.fieldIndex("nothing")).kind, TemplateDataset::Null);
    // On the first of two rows there is still one ahead. After one next there is none, and another
    // next leaves the last row for eof.
    EXPECT_TRUE(ds.hasNext());
    ds.next();
    EXPECT_EQ(ds.text("Name"), "张三   ");
    EXPECT_EQ(ds.text("JE"), "12.5");
    EXPECT_EQ(ds.text("stamp"), "2024.03.05 08:30:00");
    EXPECT_FALSE(ds.hasNext());
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.text("Name"), "") << "past the end every field is empty";
}

TEST_F(TemplateDatasetTest, AnEmptyResultStillNamesItsColumns)
{
    TemplateDataset ds;
    // No row matches -5, so the names have to come from the result's columns, folded to lower
    // case.
    ds.open(db, "select YGBH00, ZWXM00 from BM_YGBM00 where YGBH00 = ?;", {-5});
    EXPECT_TRUE(ds.isOpen());
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.fieldNames(), (QStringList{"ygbh00", "zwxm00"}));
}

TEST_F(TemplateDatasetTest, DatesAndTimesTakeTheScreensForms)
{
    TemplateDataset ds;
    ds.open(db, "select date '2024-03-05' as d, time '08:30:00' as t, timestamp '2024-03-05 23:59:58' as s, "
                "'20240305'::char(8) as c");
    // Fields are read straight after open, without a call to next.
    EXPECT_EQ(ds.text("d"), "2024.03.05");
    EXPECT_EQ(ds.text("t"), "08:30:00");
    EXPECT_EQ(ds.text("s"), "2024.03.05 23:59:58");
    EXPECT_EQ(ds.text("c"), "20240305") << "a date kept as text stays as it is";
}

TEST_F(TemplateDatasetTest, ARowLimitReadsNoMore)
{
    TemplateDataset ds;
    // The query yields ten rows; the limit is the fourth argument, after an empty list of bound
    // values.
    ds.open(db, "select g from generate_series(1, 10) g order by g", {}, 3);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.fieldNames(), QStringList{"g"});
}

TEST_F(TemplateDatasetTest, AFailingQueryThrowsAndLeavesTheSetClosed)
{
    TemplateDataset ds;
    EXPECT_THROW(ds.open(db, "select * from no_such_table_here"), DbError);
    EXPECT_FALSE(ds.isOpen());
}

TEST_F(TemplateDatasetTest, FiltersNumbersAsNumbersAndTextsWithoutTheirPadding)
{
    TemplateDataset ds;
    ds.setRows({"ID", "CODE"}, {{{TemplateDataset::Number, "1.0"}, {TemplateDataset::Text, "A  "}},
                                {{TemplateDataset::Number, "2"}, {TemplateDataset::Text, "B"}},
                                {{TemplateDataset::Number, "1"}, {TemplateDataset::Text, "A"}}});
    // Moving to the second row first makes the recNo check meaningful: setting a filter returns to
    // record 0.
    ds.next();
    // As numbers "1.0" and "1" are equal, so the first and third rows pass and "2" does not.
    // recordCount gives the 2 that pass, totalRowCount all 3.
    ds.setFilter("id", {TemplateDataset::Number, "1"});
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.totalRowCount(), 3);
    // "A  " equals "A" once its padding is ignored, so the first and third rows match here too.
    ds.setFilter("CODE", {TemplateDataset::Text, "A"});
    EXPECT_EQ(ds.recordCount(), 2);
    ds.setFilter("CODE", {TemplateDataset::Null, {}});
    EXPECT_EQ(ds.recordCount(), 0) << "no row equals a missing value";
    ds.clearFilter();
    EXPECT_EQ(ds.recordCount(), 3);
}

using TemplateDatasetNumbers = TestEnvironment;

TEST_F(TemplateDatasetNumbers, PrintInTheirShortestExactForm)
{
    // Zeros go only from behind a decimal point, and the point goes with the last of them: "3.000"
    // becomes "3" while "100" keeps its zeros. A negative zero loses its sign, and an exponent
    // form passes unchanged.
    const struct {
        const char* exact;
        const char* shown;
    } cases[] = {{"12.50", "12.5"}, {"3.000", "3"}, {"-0.00", "0"}, {"100", "100"}, {"1e+20", "1e+20"},
                 {"-0.250", "-0.25"}};
    for (const auto& c : cases)
        EXPECT_EQ(TemplateDataset::numberText(QString::fromUtf8(c.exact)).toStdString(), c.shown);
}

}  // namespace
