#include "print/TemplateDataset.h"

#include "support/DataModuleSuite.h"

#include <gtest/gtest.h>

namespace {

class TemplateDatasetTest : public DataModuleSuite {};

TEST_F(TemplateDatasetTest, ReadsNamesValuesAndKindsInTheQuerysOrder)
{
    TTemplateDataset ds;
    ds.open(db,
            "select v.n as \"Name\", v.amount as JE, v.qty, v.stamp, v.flag, v.nothing from (values "
            "('张三   ', 12.50::numeric(10,2), 3, timestamp '2024-03-05 08:30:00', true, null::text), "
            "('李四', 0.10::numeric(10,2), 10, timestamp '2024-03-06 00:00:00', false, null)) "
            "v(n, amount, qty, stamp, flag, nothing) order by v.qty desc");
    ASSERT_TRUE(ds.isOpen());
    EXPECT_EQ(ds.fieldNames(), (QStringList{"Name", "je", "qty", "stamp", "flag", "nothing"}));
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.text("name"), "李四") << "names are found without regard to case";
    EXPECT_EQ(ds.text("JE"), "0.1");
    EXPECT_EQ(ds.value(ds.fieldIndex("je")).kind, TTemplateDataset::Number);
    EXPECT_EQ(ds.value(ds.fieldIndex("je")).text, "0.10") << "the exact decimal is kept";
    EXPECT_EQ(ds.text("stamp"), "2024.03.06") << "a midnight shows the date alone";
    EXPECT_EQ(ds.text("flag"), "False");
    EXPECT_EQ(ds.text("nothing"), "");
    EXPECT_EQ(ds.value(ds.fieldIndex("nothing")).kind, TTemplateDataset::Null);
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
    TTemplateDataset ds;
    ds.open(db, "select YGBH00, ZWXM00 from BM_YGBM00 where YGBH00 = ?;", {-5});
    EXPECT_TRUE(ds.isOpen());
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.fieldNames(), (QStringList{"ygbh00", "zwxm00"}));
}

TEST_F(TemplateDatasetTest, ATrailingCommentDoesNotSwallowTheWrapping)
{
    TTemplateDataset ds;
    ds.open(db, "select 1 as a -- the last line is a comment");
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.text("a"), "1");
}

TEST_F(TemplateDatasetTest, AFailingQueryThrowsAndLeavesTheSetClosed)
{
    TTemplateDataset ds;
    EXPECT_THROW(ds.open(db, "select * from no_such_table_here"), DbError);
    EXPECT_FALSE(ds.isOpen());
}

TEST_F(TemplateDatasetTest, FiltersNumbersAsNumbersAndTextsWithoutTheirPadding)
{
    TTemplateDataset ds;
    ds.setRows({"ID", "CODE"}, {{{TTemplateDataset::Number, "1.0"}, {TTemplateDataset::Text, "A  "}},
                                {{TTemplateDataset::Number, "2"}, {TTemplateDataset::Text, "B"}},
                                {{TTemplateDataset::Number, "1"}, {TTemplateDataset::Text, "A"}}});
    ds.next();
    ds.setFilter("id", {TTemplateDataset::Number, "1"});
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.totalRowCount(), 3);
    ds.setFilter("CODE", {TTemplateDataset::Text, "A"});
    EXPECT_EQ(ds.recordCount(), 2);
    ds.setFilter("CODE", {TTemplateDataset::Null, {}});
    EXPECT_EQ(ds.recordCount(), 0) << "no row equals a missing value";
    ds.clearFilter();
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST(TemplateDatasetJson, ParsesOneRowObject)
{
    QStringList keys;
    std::vector<TTemplateDataset::Value> values;
    ASSERT_TRUE(ParseJsonRow(QStringLiteral(R"({"a":"x\"y\u4e2d","b":-1.50,"c":null,"a":[1,{"z":"}"}],"e":true})"),
                             keys, values));
    EXPECT_EQ(keys, (QStringList{"a", "b", "c", "a", "e"}));
    EXPECT_EQ(values[0].text, QStringLiteral("x\"y中"));
    EXPECT_EQ(values[1].kind, TTemplateDataset::Number);
    EXPECT_EQ(TTemplateDataset::displayText(values[1]), "-1.5");
    EXPECT_EQ(values[2].kind, TTemplateDataset::Null);
    EXPECT_EQ(values[3].text, R"([1,{"z":"}"}])");
    EXPECT_EQ(values[4].kind, TTemplateDataset::Boolean);
    for (const char* bad : {"", "[1]", "{\"a\":}", "{\"a\":1", "{\"a\":1}x"})
        EXPECT_FALSE(ParseJsonRow(QString::fromUtf8(bad), keys, values)) << bad;
}

TEST(TemplateDatasetJson, NumbersPrintInTheirShortestExactForm)
{
    const struct {
        const char* exact;
        const char* shown;
    } cases[] = {{"12.50", "12.5"}, {"3.000", "3"}, {"-0.00", "0"}, {"100", "100"}, {"1e+20", "1e+20"},
                 {"-0.250", "-0.25"}};
    for (const auto& c : cases)
        EXPECT_EQ(TTemplateDataset::numberText(QString::fromUtf8(c.exact)).toStdString(), c.shown);
}

}  // namespace
