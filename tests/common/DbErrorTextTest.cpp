// The database error text: real errors of this executable's database (a routine's
// refusal, a unique key, a missing value), the silent answers, and the rules for texts
// in the older "ORA-" form.
#include "common/DbErrorText.h"
#include "core/MessageBoxes.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

namespace {

// A session of its own, whose table and rows are rolled back after each test.
class DbErrorText : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        db.exec("CREATE TABLE T_DBERR (ID0000 numeric(4) PRIMARY KEY, MC0000 varchar(20) NOT NULL)");
        db.exec("CREATE FUNCTION SP_T_REFUSE(P text) RETURNS void LANGUAGE plpgsql AS $$ BEGIN"
                " RAISE EXCEPTION '病人[%]已结算,不能修改!', P; END $$");
        db.exec("INSERT INTO T_DBERR VALUES (1, 'a')");
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        db.rollback();
    }

    // The error of a statement that must fail.
    DbError failing(const QString& sql, const QVariantList& values = {})
    {
        try {
            db.exec(sql, values);
        } catch (const DbError& e) {
            return e;
        }
        ADD_FAILURE() << "no error from " << s(sql);
        return DbError(QString());
    }

    TestSession db{"dberrortext"};
};

TEST_F(DbErrorText, ARoutinesRefusalIsShownAsItsPlainMessage)
{
    const DbError e = failing("SELECT SP_T_REFUSE(?)", {u("张三")});
    EXPECT_EQ(s(e.sqlState()), "P0001");
    EXPECT_EQ(ShowDBError(u("保存处方"), e, u("保存时")), 0);
    const auto shown = boxes.expectDetail(u("病人[张三]已结算,不能修改!"));
    EXPECT_EQ(s(shown.caption), "保存处方");
    EXPECT_TRUE(shown.details.startsWith(e.text() + u("\r\n保存时"))) << s(shown.details);
    EXPECT_TRUE(shown.details.contains(u("CONTEXT")) || shown.details.contains(u("PL/pgSQL")))
        << "the whole server text stays behind the details button: " << s(shown.details);
    EXPECT_EQ(s(StripOraErrorText(e.text())), "病人[张三]已结算,不能修改!");
    EXPECT_EQ(s(DBErrorMessage(e.text())), "病人[张三]已结算,不能修改!");
    // The same error handed over as its text alone.
    EXPECT_EQ(ShowDBError(QString(), e.text()), 0);
    const auto again = boxes.expectDetail(u("病人[张三]已结算,不能修改!"));
    EXPECT_EQ(s(again.caption), s(ApplicationTitle()));
}

TEST_F(DbErrorText, KeyErrorsAreSilentOnlyWhenAsked)
{
    struct Case {
        const char* sql;
        const char* state;
        int silentResult;
        const char* messageStart;
    } cases[] = {
        {"INSERT INTO T_DBERR VALUES (1, 'b')", "23505", 1, "duplicate key value"},
        {"INSERT INTO T_DBERR VALUES (2, NULL)", "23502", 2, "null value in column"},
    };
    for (const auto& c : cases) {
        const DbError e = failing(c.sql);
        EXPECT_EQ(s(e.sqlState()), c.state);
        EXPECT_EQ(ShowDBError(u("x"), e, {}, true), c.silentResult) << c.sql;
        EXPECT_EQ(boxes.pending(), 0u) << "nothing shown for " << c.sql;
        EXPECT_EQ(ShowDBError(u("x"), e, {}, false), 0);
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.startsWith(u(c.messageStart))) << s(shown[0].text);
        EXPECT_FALSE(shown[0].text.contains(u("ERROR"))) << s(shown[0].text);
        EXPECT_FALSE(shown[0].text.contains(u("DETAIL"))) << s(shown[0].text);
    }
    // Another error with SilentKeyErrors true is still shown.
    const DbError other = failing("SELECT nosuchcolumn FROM T_DBERR");
    EXPECT_EQ(ShowDBError(u("x"), other, {}, true), 0);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(u("nosuchcolumn"))) << s(shown[0].text);
}

// ---- the older form ------------------------------------------------------------------------

using DbErrorOlderForm = TestEnvironment;

TEST_F(DbErrorOlderForm, MessagesByTheFixedRules)
{
    struct Case {
        const char* errMsg;
        bool silent;
        int result;
        const char* message;  // null: nothing shown
    } cases[] = {
        {"ORA-20001: 库存不足\nORA-06512: at \"SP_X\", line 5", false, 0, " 库存不足\n"},
        {"ORA-20001: 第一\nORA-20002: 第二\nORA-06512: at line 1", false, 0, " 第二\n"},
        {"ORA-20001: 第一\nORA-20002: 第二", true, 0, " 第二"},
        {"ORA-00001: unique constraint (X.PK) violated", true, 1, nullptr},
        {"ORA-00001: unique constraint (X.PK) violated", false, 0, " unique constraint (X.PK) violated"},
        {"ORA-01400: cannot insert NULL into (\"X\".\"A\")", true, 2, nullptr},
        {"ORA-01722: invalid number", true, 0, " invalid number"},
        {"ORA-01013: user requested cancel\nORA-00001: dup", true, 1, nullptr},  // the last entry decides
        {"没有连接到数据库", false, 0, "没有连接到数据库"},
        {"ORA-20005: 病人信息:不完整*其余", false, 0, "不完整"},
        {"PLS-00201: identifier 'X' must be declared\nORA-06550: line 1", false, 0, " identifier 'X' must be declared\n"},
        {"PLS-00201: nothing follows", false, 0, ""},
        {"PL/SQL: Statement ignored ORA-06550", false, 0, " Statement ignored "},
    };
    for (const auto& c : cases) {
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(ShowDBError(u("提示"), u(c.errMsg), u("SQL"), c.silent), c.result) << c.errMsg;
        if (c.message) {
            const auto shown = boxes.expectDetail(u(c.message));
            EXPECT_EQ(s(shown.details), s(u(c.errMsg) + u("\r\nSQL")));
        } else {
            EXPECT_EQ(boxes.pending(), 0u) << c.errMsg;
        }
    }
}

TEST_F(DbErrorOlderForm, StripOraErrorText)
{
    struct Case {
        const char* msg;
        const char* stripped;
    } cases[] = {
        {"ORA-20001: 库存不足", " 库存不足"},
        {"ORA-20001: a ORA-06512: b", " a  b"},
        {"前缀:中间*后面", "中间"},
        {"无冒号*后面", "无冒号"},
        {"a*b:c", ""},  // the first ":" after the "*"
        {"ORA-20001 没有冒号", "ORA-20001 没有冒号"},
        {"普通文字", "普通文字"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(StripOraErrorText(u(c.msg))), c.stripped) << c.msg;
}

}  // namespace
