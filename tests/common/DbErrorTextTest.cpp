// The database error text: real errors of this executable's database (a routine's
// refusal, a unique key, a missing value), the silent answers, and the rules for texts
// in the older "ORA-" form.
#include "common/DbErrorText.h"
#include "login/MessageBoxes.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

namespace {

// A session of its own, whose table and rows are rolled back after each test.
class DbErrorText : public TestEnvironment {
protected:
    // The table, the function and the row are never committed, so the rollback in TearDown removes
    // them, as PostgreSQL rolls back DDL too. The tests keep using T_DBERR after a statement has
    // failed, so a failure must leave this earlier work in place.
    void SetUp() override
    {
        TestEnvironment::SetUp();
        db.exec("CREATE TABLE T_DBERR (ID0000 numeric(4) PRIMARY KEY, MC0000 varchar(20) NOT NULL)");
        db.exec("CREATE FUNCTION SP_T_REFUSE(P text) RETURNS void LANGUAGE plpgsql AS $$ BEGIN"
                " RAISE EXCEPTION '病人[%]已结算,不能修改!', P; END $$");
        // This row makes a second insert of key 1 a duplicate, and it is the row a foreign key to
        // T_DBERR can point at: 1 is accepted there, 9 is not.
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
        // The error is returned as a copy because the caught object ends with its handler. If
        // nothing is thrown, ADD_FAILURE marks the test as failed without leaving the function,
        // which FAIL could not do in a function with a return value; the caller then goes on with
        // an empty error.
        try {
            db.exec({sql, values});
        } catch (const DbError& e) {
            return e;
        }
        ADD_FAILURE() << "no error from " << s(sql);
        return DbError(QString());
    }

    TestSession db{"dberrortext"};
};

// The name bound to the placeholder replaces the % in the function's RAISE, so 张三 gives
// 病人[张三]已结算,不能修改!. A RAISE EXCEPTION without a code of its own carries the state P0001, for which
// the routine's own words are shown instead of a fixed sentence.
TEST_F(DbErrorText, ARoutinesRefusalIsShownAsItsPlainMessage)
{
    const DbError e = failing("SELECT SP_T_REFUSE(?)", {u("张三")});
    EXPECT_EQ(s(e.sqlState()), "P0001");
    EXPECT_EQ(ShowDBError(u("保存处方"), e, u("保存时")), 0);
    const auto shown = boxes.expectDetail(u("病人[张三]已结算,不能修改!"));
    EXPECT_EQ(s(shown.caption), "保存处方");
    // The details open with the unshortened error text, followed by CRLF and the extra text the
    // caller passed as third argument.
    EXPECT_TRUE(shown.details.startsWith(e.text() + u("\r\n保存时"))) << s(shown.details);
    EXPECT_TRUE(shown.details.contains(u("CONTEXT")) || shown.details.contains(u("PL/pgSQL")))
        << "the whole server text stays behind the details button: " << s(shown.details);
    EXPECT_EQ(s(StripOraErrorText(e.text())), "病人[张三]已结算,不能修改!");
    EXPECT_EQ(s(DBErrorMessage(e.text())), "病人[张三]已结算,不能修改!");
    // The same error handed over as its text alone.
    EXPECT_EQ(ShowDBError(QString(), e.text()), 0);
    const auto again = boxes.expectDetail(u("病人[张三]已结算,不能修改!"));
    // An empty caption falls back to the application's title.
    EXPECT_EQ(s(again.caption), s(ApplicationTitle()));
}

// With the fourth argument true, a duplicate key returns 1 and a missing value returns 2, both
// without a box, so the caller can tell them apart. With false, the same two errors show a box and
// return 0. The server's words are compared in English, so the test database has to answer in
// English.
TEST_F(DbErrorText, KeyErrorsAreSilentOnlyWhenAsked)
{
    struct Case {
        const char* sql;
        const char* state;
        int silentResult;
        const char* sentence;
        const char* serverWords;
    } cases[] = {
        {"INSERT INTO T_DBERR VALUES (1, 'b')", "23505", 1, "要保存的数据与已有的数据重复，不能保存。", "duplicate key value"},
        {"INSERT INTO T_DBERR VALUES (2, NULL)", "23502", 2, "要保存的数据缺少必须填写的内容，不能保存。", "null value in column"},
    };
    for (const auto& c : cases) {
        const DbError e = failing(c.sql);
        EXPECT_EQ(s(e.sqlState()), c.state);
        EXPECT_EQ(ShowDBError(u("x"), e, {}, true), c.silentResult) << c.sql;
        // Checked before the second call, whose box would otherwise hide one wrongly shown by the
        // silent call.
        EXPECT_EQ(boxes.pending(), 0u) << "nothing shown for " << c.sql;
        EXPECT_EQ(ShowDBError(u("x"), e, {}, false), 0);
        const auto shown = boxes.expectDetail(u(c.sentence));
        EXPECT_TRUE(shown.details.contains(u(c.serverWords))) << s(shown.details);
        EXPECT_TRUE(shown.details.contains(u(c.sql))) << s(shown.details);
    }
    // Another error with SilentKeyErrors true is still shown.
    const DbError other = failing("SELECT nosuchcolumn FROM T_DBERR");
    EXPECT_EQ(ShowDBError(u("x"), other, {}, true), 0);
    const auto shown = boxes.take();
    // ASSERT stops the test here, since shown[0] below must not be read from an empty list.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].text.contains(u("nosuchcolumn"))) << s(shown[0].text);
    EXPECT_TRUE(shown[0].details.contains(u("nosuchcolumn"))) << s(shown[0].details);
}

// One sentence per class of SQLSTATE; a whole state where it says more than its class.
TEST(DbErrorSentence, OnePerSqlStateClass)
{
    // Rows of one class show where the whole state decides: 57P01, 57P02, 57P03 and 57014 have
    // their own sentences, while 57000 gets the general one of class 57. 23514 and 23P01 share
    // their class's sentence, and 21000 and 2BP01 end at the general failure sentence. P0001
    // yields an empty string, but P0002 of the same class yields a sentence.
    struct Case {
        const char* state;
        const char* sentence;  // null: the routine's own message is read
    } cases[] = {
        {"08006", "与数据库服务器的连接已中断，未提交的操作已撤销；下一步操作时将重新连接。"},
        {"08003", "与数据库服务器的连接已中断，未提交的操作已撤销；下一步操作时将重新连接。"},
        {"08001", "数据库服务器暂时无法连接，请稍后再试。"},
        {"57P01", "数据库服务器结束了本工作站的连接（服务器关闭、重新启动或被管理员中止），未提交的操作已撤销；下一步操作时将重新连接。"},
        {"57P02", "数据库服务器异常重新启动，未提交的操作已撤销；下一步操作时将重新连接。"},
        {"57P03", "数据库服务器正在启动或维护，暂时不能连接，请稍后再试。"},
        {"57014", "这一步数据库操作用时过长，已被取消，请稍后再试。"},
        {"57000", "数据库服务器中止了这一步操作，请稍后再试。"},
        {"55P03", "要修改的数据正被其他工作站使用，等待5秒后仍未释放，请稍后再试。"},
        {"55006", "要操作的数据正被其他工作站使用，请稍后再试。"},
        {"40P01", "与其他工作站的操作互相等待，这一步操作已撤销，请重新操作。"},
        {"40001", "数据已被其他工作站同时修改，这一步操作已撤销，请重新操作。"},
        {"40002", "数据库撤销了这一步操作，请重新操作。"},
        {"42501", "您没有使用这些数据的权限，请与系统管理员联系。"},
        {"42601", "程序的数据库语句与数据库不符（表、字段或过程不存在或写法有误），请与系统管理员联系。"},
        {"42P01", "程序的数据库语句与数据库不符（表、字段或过程不存在或写法有误），请与系统管理员联系。"},
        {"23505", "要保存的数据与已有的数据重复，不能保存。"},
        {"23502", "要保存的数据缺少必须填写的内容，不能保存。"},
        {"23503", "要保存或删除的数据与其他数据相关联，不能保存或删除。"},
        {"23514", "要保存的数据不符合数据库的规则，不能保存。"},
        {"23P01", "要保存的数据不符合数据库的规则，不能保存。"},
        {"22001", "输入的内容超过了数据库允许的长度。"},
        {"22003", "输入的数值超出了数据库允许的范围。"},
        {"22007", "日期或时间的格式不正确。"},
        {"22012", "计算中出现了除以零。"},
        {"22P02", "输入的内容格式不正确（例如应填数字处填了文字）。"},
        {"22023", "数据的格式或取值不符合要求。"},
        {"25006", "这里只能查询数据，不能修改。"},
        {"25P02", "数据库事务状态不正确，这一步操作已撤销，请重新操作。"},
        {"53100", "数据库服务器资源不足（磁盘、内存或连接数），请与系统管理员联系。"},
        {"53300", "数据库服务器资源不足（磁盘、内存或连接数），请与系统管理员联系。"},
        {"54001", "语句超出了数据库的限制，请与系统管理员联系。"},
        {"28P01", "数据库用户或密码不正确，请与系统管理员联系。"},
        {"3D000", "要使用的数据库不存在，请与系统管理员联系。"},
        {"0A000", "数据库不支持这项操作，请与系统管理员联系。"},
        {"P0001", nullptr},
        {"P0002", "数据库过程执行出错，请与系统管理员联系。"},
        {"58030", "数据库服务器内部出错，请与系统管理员联系。"},
        {"XX000", "数据库服务器内部出错，请与系统管理员联系。"},
        {"21000", "数据库操作失败，请与系统管理员联系。"},
        {"2BP01", "数据库操作失败，请与系统管理员联系。"},
    };
    // The second argument is the lock wait in milliseconds. It appears in the 55P03 sentence,
    // where 5000 becomes 5秒.
    for (const auto& c : cases)
        EXPECT_EQ(s(DbErrorSentence(u(c.state), 5000)), c.sentence ? c.sentence : "") << c.state;
}

// Errors of each class the server gives here, as the user meets them: the box holds the
// sentence of the class, and its details the server's own words and the statement.
TEST_F(DbErrorText, ServerErrorsOfEachClassAreShownInTheProgramsWords)
{
    // Each column is there to break one rule. The value 500 fits numeric(3), so it reaches the
    // CHECK and gives 23514 rather than the out-of-range state 22003. The note of seven characters
    // is too long for varchar(4) and gives 22001.
    db.exec("CREATE TABLE T_DBERR_REF (ID0000 numeric(4) REFERENCES T_DBERR, NOTE00 varchar(4),"
            " N00000 numeric(3) CHECK (N00000 < 100))");
    db.exec("CREATE TABLE T_DBERR_SHUT (ID0000 numeric(4))");
    // In PostgreSQL a table's owner can lose its own rights this way, so the SELECT below is
    // refused with 42501. A superuser would not be stopped, so this session must not run as one.
    db.exec("REVOKE ALL ON T_DBERR_SHUT FROM CURRENT_USER");
    struct Case {
        const char* sql;
        const char* state;
        const char* sentence;
        const char* serverWords;  // a piece of the server's text behind 详细情况
    } cases[] = {
        {"SELECT * FROM T_DBERR_SHUT", "42501", "您没有使用这些数据的权限，请与系统管理员联系。", "permission denied"},
        {"SELEC 1", "42601", "程序的数据库语句与数据库不符（表、字段或过程不存在或写法有误），请与系统管理员联系。", "syntax"},
        {"SELECT * FROM T_NO_SUCH_TABLE", "42P01", "程序的数据库语句与数据库不符（表、字段或过程不存在或写法有误），请与系统管理员联系。",
         "t_no_such_table"},
        {"INSERT INTO T_DBERR_REF (ID0000) VALUES (9)", "23503", "要保存或删除的数据与其他数据相关联，不能保存或删除。", "foreign key"},
        {"INSERT INTO T_DBERR_REF (ID0000, N00000) VALUES (1, 500)", "23514", "要保存的数据不符合数据库的规则，不能保存。", "check constraint"},
        {"INSERT INTO T_DBERR_REF (ID0000, NOTE00) VALUES (1, '太长的备注文字')", "22001", "输入的内容超过了数据库允许的长度。", "too long"},
        {"SELECT 'x'::numeric", "22P02", "输入的内容格式不正确（例如应填数字处填了文字）。", "invalid input syntax"},
        {"SELECT 1/0", "22012", "计算中出现了除以零。", "division by zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const DbError e = failing(c.sql);
        EXPECT_EQ(s(e.sqlState()), c.state);
        // DBErrorMessage is given the text alone, without the DbError, and must still arrive at
        // the sentence that belongs to the state.
        EXPECT_EQ(s(DBErrorMessage(e.text())), c.sentence);
        EXPECT_EQ(ShowDBError(u("查询"), e), 0);
        const auto shown = boxes.expectDetail(u(c.sentence));
        // The server folds unquoted names to lower case, so the missing table comes back as
        // t_no_such_table, while the statement checked next keeps its capitals.
        EXPECT_TRUE(shown.details.contains(u(c.serverWords), Qt::CaseInsensitive)) << s(shown.details);
        EXPECT_TRUE(shown.details.contains(u(c.sql))) << s(shown.details);
        // Handed to a plain box or the detail box as its text, it reads the same.
        ShowWarning(u("保存失败") + e.text());
        // The caller's own words in front of the error text stay, and the server's text after them
        // is replaced by the sentence.
        boxes.expectOne(IMessageBoxes::Warning, u("保存失败") + u(c.sentence));
        ShowDetailMessage(u("查询"), e.text());
        // The six characters compared are the length of "ERROR:", which shows that the details
        // still start with the server's raw text.
        EXPECT_EQ(s(boxes.expectDetail(u(c.sentence)).details.left(6)), "ERROR:");
    }
}

// The classes that need a second workstation or the server's hand: a row held beyond the
// lock wait, a statement that runs too long, a connection the server ends, a write where
// only reading is allowed.
TEST_F(DbErrorText, WaitsCancelsAndLostConnectionsAreShownInTheProgramsWords)
{
    DbConnectParams p = testdb::ownerParams();
    // A short wait keeps the test quick and also checks fractions of a second: 200 ms must read as
    // 0.2秒 in the message.
    p.lockWaitMs = 200;
    // Two separate sessions are needed because a transaction does not wait for its own row locks.
    // The fixture's T_DBERR would not do either: it is uncommitted, so other sessions cannot see
    // it.
    DbSession holder(u("dberr_holder"));
    holder.open(p);
    DbSession waiter(u("dberr_waiter"));
    waiter.open(p);
    // This table is really committed, so it can outlive a run that breaks off. IF NOT EXISTS and
    // ON CONFLICT DO NOTHING let the next run start from such a leftover.
    holder.exec("CREATE TABLE IF NOT EXISTS T_DBERR_HELD (ID0000 numeric(4) PRIMARY KEY, MC0000 varchar(20))");
    holder.exec("INSERT INTO T_DBERR_HELD VALUES (1, 'a') ON CONFLICT DO NOTHING");
    holder.commit();
    // Left uncommitted on purpose: the row lock lasts until holder rolls back, so the waiter's
    // update of the same row runs into its lock timeout.
    holder.exec("UPDATE T_DBERR_HELD SET MC0000 = 'held' WHERE ID0000 = 1");
    // Runs a statement that must fail, shows its error the way a caller would, and hands back the
    // boxes that appeared. Without an error it records a failure and returns an empty list, which
    // the size checks after each call then stop on.
    auto shownFor = [&](DbSession& session, const QString& sql) {
        try {
            session.exec(sql);
        } catch (const DbError& e) {
            ShowDBError(u("保存"), e);
            return boxes.take();
        }
        ADD_FAILURE() << "no error from " << s(sql);
        return std::vector<ScriptedMessageBoxes::Shown>{};
    };
    auto lock = shownFor(waiter, u("UPDATE T_DBERR_HELD SET MC0000 = 'mine' WHERE ID0000 = 1"));
    ASSERT_EQ(lock.size(), 1u);
    EXPECT_EQ(s(lock[0].text), "要修改的数据正被其他工作站使用，等待0.2秒后仍未释放，请稍后再试。");
    EXPECT_TRUE(lock[0].details.contains(u("lock timeout"))) << s(lock[0].details);
    // DROP TABLE needs an exclusive lock on the table, so both sessions end their transactions
    // first. The commit is needed because the creation was committed too.
    holder.rollback();
    waiter.rollback();
    holder.exec("DROP TABLE T_DBERR_HELD");
    holder.commit();

    // The value is in milliseconds, and false makes it apply to the session rather than to the
    // current transaction alone. The sleep of 2 seconds is far beyond 50 ms, so the server cancels
    // it with 57014.
    waiter.exec("SELECT set_config('statement_timeout', '50', false)");
    auto slow = shownFor(waiter, u("SELECT pg_sleep(2)"));
    ASSERT_EQ(slow.size(), 1u);
    EXPECT_EQ(s(slow[0].text), "这一步数据库操作用时过长，已被取消，请稍后再试。");
    EXPECT_TRUE(slow[0].details.contains(u("pg_sleep(2)"))) << s(slow[0].details);

    DbSession admin(u("dberr_admin"), true);
    admin.open(testdb::adminParams(testdb::name()));
    // The waiter's process id is read while its connection still lives; a different session has to
    // end it.
    admin.exec({"SELECT pg_terminate_backend(?)", {waiter.backendPid()}});
    auto ended = shownFor(waiter, u("SELECT 1"));
    ASSERT_EQ(ended.size(), 1u);
    // Just the common ending is compared, because the client may see the server's 57P01 or merely
    // a broken connection such as 08006, and both sentences close with these words.
    EXPECT_TRUE(ended[0].text.contains(u("未提交的操作已撤销；下一步操作时将重新连接。"))) << s(ended[0].text);
    EXPECT_FALSE(ended[0].text.contains(u("terminating"))) << s(ended[0].text);

    try {
        // The waiter is used again after losing its connection, so this call also depends on the
        // reconnection that the message promises. nextval changes the sequence, which a read-only
        // transaction refuses with 25006 although the statement is a SELECT.
        waiter.read("SELECT nextval('SQ_YS_BRBQB0_BRBQID')");
        ADD_FAILURE() << "a read wrote";
    } catch (const DbError& e) {
        EXPECT_EQ(s(e.sqlState()), "25006");
        ShowDBError(u("查询"), e);
        const auto shown = boxes.expectDetail(u("这里只能查询数据，不能修改。"));
        EXPECT_TRUE(shown.details.contains(u("read-only"))) << s(shown.details);
    }
}

// ---- the older form ------------------------------------------------------------------------

using DbErrorOlderForm = TestEnvironment;

TEST_F(DbErrorOlderForm, MessagesByTheFixedRules)
{
    // Of several entries the last one counts, but a closing ORA-06512 or ORA-06550 is passed over:
    // 第一, 第二 and an ORA-06512 line give 第二. Blanks and line ends around the message are kept,
    // hence " 第二\n". A further colon and a "*" narrow it again, so 病人信息:不完整*其余 gives 不完整.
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
        // A fresh recorder for each case, hiding the fixture's own, so that a box left over from
        // one case cannot be counted in the next.
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(ShowDBError(u("提示"), u(c.errMsg), u("SQL"), c.silent), c.result) << c.errMsg;
        if (c.message) {
            const auto shown = boxes.expectDetail(u(c.message));
            // The details keep the complete old text, including the entries the message drops,
            // then CRLF and the statement.
            EXPECT_EQ(s(shown.details), s(u(c.errMsg) + u("\r\nSQL")));
        } else {
            EXPECT_EQ(boxes.pending(), 0u) << c.errMsg;
        }
    }
}

TEST_F(DbErrorOlderForm, StripOraErrorText)
{
    // Unlike the message rules above, this function keeps the text of several entries: both
    // "ORA-nnnnn:" marks are cut from "ORA-20001: a ORA-06512: b", and the blanks beside them
    // remain, giving " a  b". A mark without its colon is left alone. With a "*", the part between
    // the colon and the star is taken, or everything before the star if there is no colon.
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
