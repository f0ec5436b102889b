/*
 * Checks how :name placeholders in a template's SQL become bound values, and which field names,
 * statements and number texts are recognised. BindTemplateSql returns two versions of a statement:
 * sql with "?" marks and the values for them, and shownSql with the values written in. The two can
 * differ in quoting and spacing, so they are compared separately. No statement is run here; the
 * tests compare texts and flags only.
 */
#include "print/TemplateSql.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Sets just the name, value type and value; the other members keep their defaults. In the cases
// below type 1 is a number, while 0 and 2 are texts.
TSqlParamList param(const QString& name, int valueType, const QString& value)
{
    TSqlParamList p;
    p.Param.Name = name;
    p.Param.ValueType = valueType;
    p.Param.SqlValue = value;
    return p;
}

// One statement with its parameters and the expected result. values holds one entry for each "?"
// in boundSql, in order of appearance, and is empty when the text went into a literal. what labels
// the case in failure messages.
struct BindCase {
    const char* what;
    const char* sql;
    std::vector<TSqlParamList> params;
    const char* boundSql;
    QVariantList values;
    const char* shown;
    bool refused;
};

class BindTemplateSqlTest : public TestEnvironment, public ::testing::WithParamInterface<BindCase> {};

// A refused statement is held to the same checks as an accepted one: its bound and shown texts are
// still filled in, and only a non-empty refusal marks it. A caller therefore has to look at
// refusal and cannot infer it from an empty sql.
TEST_P(BindTemplateSqlTest, BindsEveryValueAndShowsTheStatementAsTheOldEngineRanIt)
{
    const BindCase& c = GetParam();
    const TemplateStatement st = BindTemplateSql(QString::fromUtf8(c.sql), c.params);
    EXPECT_EQ(st.sql.toStdString(), c.boundSql) << c.what;
    EXPECT_EQ(st.values, c.values) << c.what;
    EXPECT_EQ(st.shownSql.toStdString(), c.shown) << c.what;
    EXPECT_EQ(!st.refusal.isEmpty(), c.refused) << c.what;
}

// Marks are positional, so :N used twice yields two "?" and two values. For " 123 " the bound
// value is "123", while the shown text keeps the spaces. Inside a literal a "?" would be plain
// text, so the value is written in and nothing is bound: O'Brien becomes O''Brien in sql but stays
// O'Brien in shownSql. In an E'' literal x\' becomes x\\'', because a backslash escapes there as
// well. XT_YGBM has text type 0, yet its name makes it appear without quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindTemplateSqlTest,
    ::testing::Values(
        BindCase{"a text parameter is bound, shown quoted",
                 "select * from BM_YGBM00 where ZWXM00=:XM", {param("XM", 0, "张明")},
                 "select * from BM_YGBM00 where ZWXM00=?", {QStringLiteral("张明")},
                 "select * from BM_YGBM00 where ZWXM00='张明'", false},
        BindCase{"a quote typed into a text cannot end the literal: it is a bound value",
                 "select 1 from t where a=:A", {param("A", 0, "x' or '1'='1")},
                 "select 1 from t where a=?", {QStringLiteral("x' or '1'='1")},
                 "select 1 from t where a='x' or '1'='1'", false},
        BindCase{"a number parameter is bound as its trimmed text, shown bare",
                 "select 1 from t where n=:N and m=:N", {param("N", 1, " 123 ")},
                 "select 1 from t where n=? and m=?", {QStringLiteral("123"), QStringLiteral("123")},
                 "select 1 from t where n= 123  and m= 123 ", false},
        BindCase{"a number parameter holding SQL is refused",
                 "select 1 from t where n=:N", {param("N", 1, "1 or 1=1")},
                 "select 1 from t where n=?", {QStringLiteral("1 or 1=1")}, "select 1 from t where n=1 or 1=1", true},
        BindCase{"an identifier cannot come from a number parameter",
                 "select 1 from t order by :COL", {param("COL", 1, "ZWXM00")},
                 "select 1 from t order by ?", {QStringLiteral("ZWXM00")}, "select 1 from t order by ZWXM00", true},
        BindCase{"an empty number binds as nothing (NULL)",
                 "select 1 from t where n=:N", {param("N", 1, "")},
                 "select 1 from t where n=?", {QString()}, "select 1 from t where n=", false},
        BindCase{"value type 2 is a text like 0",
                 "select :D", {param("D", 2, "20240305")}, "select ?", {QStringLiteral("20240305")},
                 "select '20240305'", false},
        BindCase{"inside a literal the text goes in with its quotes doubled",
                 "select 1 from t where a like '%:A%'", {param("A", 0, "O'Brien")},
                 "select 1 from t where a like '%O''Brien%'", {}, "select 1 from t where a like '%O'Brien%'", false},
        BindCase{"an E'' literal doubles backslashes too",
                 "select E'\\\\:A'", {param("A", 0, "x\\'")}, "select E'\\\\x\\\\'''", {}, "select E'\\\\x\\''", false},
        BindCase{"names are matched whole and exactly: :KS does not touch :KSRQ",
                 "select :KSRQ, :KS, :ks", {param("KS", 0, "1"), param("KSRQ", 0, "2")}, "select ?, ?, :ks",
                 {QStringLiteral("2"), QStringLiteral("1")}, "select '2', '1', :ks", false},
        BindCase{"casts, comments and quoted identifiers are left alone",
                 "select a::text, \":A\" -- :A\n/* :A */ from t where b=:A",
                 {param("A", 0, "v")}, "select a::text, \":A\" -- :A\n/* :A */ from t where b=?", {QStringLiteral("v")},
                 "select a::text, \":A\" -- :A\n/* :A */ from t where b='v'", false},
        BindCase{"template field names are shown bare and bound as text",
                 "select * from BM_YGBM00 where YGBH00=:XT_YGBM", {param("XT_YGBM", 0, "1001")},
                 "select * from BM_YGBM00 where YGBH00=?", {QStringLiteral("1001")},
                 "select * from BM_YGBM00 where YGBH00=1001", false},
        BindCase{"a time inside a literal is no placeholder", "select '08:30:00', :A", {param("A", 0, "x")},
                 "select '08:30:00', ?", {QStringLiteral("x")}, "select '08:30:00', 'x'", false}));

using TemplateSqlTest = TestEnvironment;

TEST_F(TemplateSqlTest, TemplateFieldNamesNeedFourCharactersAndAKnownPrefix)
{
    // The prefix with its underscore takes three characters, so "XT_" is one short and "CS_A" just
    // long enough. Case is ignored. "XTDATE" lacks the underscore, and "AB_CD" is long enough but
    // has an unknown prefix.
    const struct {
        const char* name;
        bool is;
    } cases[] = {{"XT_DATE", true}, {"xt_date", true}, {"CS_A", true}, {"dy_1", true}, {"XT_", false},
                 {"XTDATE", false}, {"AB_CD", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsTemplateFieldName(QString::fromUtf8(c.name)), c.is) << c.name;
}

TEST_F(TemplateSqlTest, OnlyPlainReadsAreTemplateStatements)
{
    // The first word does not decide alone: "for update" follows a plain select, and a with clause
    // can hold a delete, so both are rejected despite a reading start. Leading spaces, parentheses
    // and comments do not hide a select. An empty text is not a read.
    const struct {
        const char* sql;
        bool reads;
    } cases[] = {{"select 1", true},
                 {"  (select 1) union select 2", true},
                 {"with a as (select 1) select * from a", true},
                 {"-- note\nselect 1", true},
                 {"commit", false},
                 {"rollback", false},
                 {"update BM_YGBM00 set ZWXM00='x'", false},
                 {"delete from t", false},
                 {"select * from t for update", false},
                 {"with d as (delete from t returning *) select * from d", false},
                 {"begin", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsReadingStatement(QString::fromUtf8(c.sql)), c.reads) << c.sql;
}

TEST_F(TemplateSqlTest, DecimalTexts)
{
    // A sign is optional, and digits may be missing on one side of the point, as in ".5" and
    // "10.".
    for (const char* yes : {"12", "-3.5", ".5", "+7", "10."})
        EXPECT_TRUE(IsDecimalText(QString::fromUtf8(yes))) << yes;
    // A sign without digits, an exponent and a thousands comma all fail. The empty text is no
    // decimal here, although BindTemplateSql accepts an empty number parameter, so the two rules
    // differ on it.
    for (const char* no : {"", "1e5", "1,000", "1 or 1=1", "abc", "-"})
        EXPECT_FALSE(IsDecimalText(QString::fromUtf8(no))) << no;
}

}  // namespace
