#include "core/DbSession.h"
#include "core/SqlRoutines.h"
#include "core/UnitOfWork.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// The session under test is the working connection of the environment (his).
class DbSessionTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        admin.exec("CREATE TABLE IF NOT EXISTS t_session (id int PRIMARY KEY, txt varchar(20))");
        admin.exec("TRUNCATE t_session");
    }
    int count(const QString& where = "true")
    {
        return admin.scalar("SELECT count(*) FROM t_session WHERE " + where).toInt();
    }
    TestSession admin{"dbsession_admin", true};
};

TEST_F(DbSessionTest, CommitPersistsAndRollbackDiscards)
{
    his.exec("INSERT INTO t_session VALUES (?, ?)", {1, "a"});
    EXPECT_TRUE(his.inTransaction());
    EXPECT_EQ(count(), 0) << "another session must not see uncommitted work";
    his.exec("commit");
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(count(), 1);

    his.exec("INSERT INTO t_session VALUES (?, ?)", {2, "b"});
    his.exec("RollBack");
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(his.scalar("SELECT count(*) FROM t_session").toInt(), 1);
}

TEST_F(DbSessionTest, ReadsBeforeAWriteOpenNoTransaction)
{
    his.exec("SELECT count(*) FROM t_session");
    EXPECT_FALSE(his.inTransaction());
    const QString state = admin.scalar("SELECT state FROM pg_stat_activity WHERE application_name = 'mzys-test' "
                                       "AND pid <> pg_backend_pid() AND query LIKE 'SELECT count(*) FROM t_session%'")
                              .toString();
    EXPECT_NE(state, "idle in transaction");
    his.exec("SELECT id FROM t_session FOR UPDATE");
    EXPECT_TRUE(his.inTransaction()) << "a locking select opens the transaction";
    his.rollback();
}

TEST_F(DbSessionTest, FailedStatementUndoesOnlyItself)
{
    his.exec("INSERT INTO t_session VALUES (1, 'kept')");
    EXPECT_THROW(his.exec("INSERT INTO t_session VALUES (1, 'duplicate')"), DbError);
    EXPECT_TRUE(his.inTransaction());
    his.exec("INSERT INTO t_session VALUES (2, 'after')");
    his.exec("commit");
    EXPECT_EQ(count(), 2);
}

TEST_F(DbSessionTest, FailedStatementLeavesNoPreparedStatementBehind)
{
    his.exec("INSERT INTO t_session VALUES (1, 'kept')");
    const int before = his.scalar("SELECT count(*) FROM pg_prepared_statements").toInt();
    for (int i = 0; i < 3; ++i)
        EXPECT_THROW(his.exec("INSERT INTO t_session VALUES (?, ?)", {1, "dup"}), DbError);
    EXPECT_EQ(his.scalar("SELECT count(*) FROM pg_prepared_statements").toInt(), before);
    his.rollback();
}

TEST_F(DbSessionTest, FailedFirstWriteLeavesNoTransactionOpen)
{
    admin.exec("INSERT INTO t_session VALUES (1, 'x')");
    try {
        his.exec("INSERT INTO t_session VALUES (1, 'y')");
        FAIL() << "duplicate key accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "23505");
    }
    EXPECT_FALSE(his.inTransaction());
}

TEST_F(DbSessionTest, EmptyTextBindsAsNull)
{
    his.exec("INSERT INTO t_session VALUES (?, ?)", {1, QString("")});
    his.execNamed("INSERT INTO t_session VALUES (:ID, :TXT)", {{"ID", 2}, {"TXT", QString()}});
    his.exec("commit");
    EXPECT_EQ(count("txt IS NULL"), 2);
}

TEST_F(DbSessionTest, BoundTextIsNeverSql)
{
    const QString hostile = "x'); DROP TABLE t_session; --";
    his.exec("INSERT INTO t_session VALUES (?, ?)", {1, hostile.left(20)});
    his.exec("commit");
    EXPECT_EQ(admin.scalar("SELECT txt FROM t_session WHERE id = 1").toString(), hostile.left(20));
}

using DbSessionStatic = TestEnvironment;

TEST_F(DbSessionStatic, WriteStatementsAreRecognised)
{
    struct Case {
        const char* sql;
        bool write;
    } cases[] = {
        {"select 1", false},
        {"  SELECT * FROM a WHERE b = 'update'", false},
        {"insert into a values (1)", true},
        {"\n  Update a set b = 1", true},
        {"DELETE a", true},
        {"-- note\n delete from a", true},
        {"select * from a for update nowait", true},
        {"with x as (delete from a returning *) select * from x", true},
        {"with x as (select 1) select * from x", false},
        {"(select 1)", false},
        {"call p()", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DbSession::isWriteStatement(c.sql), c.write) << c.sql;
}

}  // namespace

TEST_F(DbSessionTest, UnitOfWorkLeftWithoutCommitRollsBack)
{
    {
        UnitOfWork uow(his);
        his.exec("INSERT INTO t_session VALUES (1, 'lost')");
        EXPECT_TRUE(his.inTransaction());
    }
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(count(), 0);

    try {
        UnitOfWork uow(his);
        his.exec("INSERT INTO t_session VALUES (2, 'lost too')");
        throw std::runtime_error("a refusal in the middle of the save");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(his.openUnits(), 0);

    {
        UnitOfWork uow(his);
        his.exec("INSERT INTO t_session VALUES (3, 'kept')");
        uow.commit();
        EXPECT_FALSE(uow.isOpen());
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(DbSessionTest, InnerUnitUndoesOnlyItself)
{
    UnitOfWork outer(his);
    his.exec("INSERT INTO t_session VALUES (1, 'outer')");
    {
        UnitOfWork inner(his);
        his.exec("INSERT INTO t_session VALUES (2, 'inner, undone')");
    }
    {
        UnitOfWork inner(his);
        his.exec("INSERT INTO t_session VALUES (3, 'inner, kept')");
        inner.commit();
        EXPECT_EQ(count(), 0) << "an inner commit keeps the rows for the outer unit only";
    }
    outer.commit();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count("id = 2"), 0);
}

TEST_F(DbSessionTest, NothingElseEndsAnOpenUnit)
{
    UnitOfWork uow(his);
    his.exec("INSERT INTO t_session VALUES (1, 'unit')");
    EXPECT_FALSE(ExecAndCommit(his, "INSERT INTO t_session VALUES (2, 'journal')"));
    EXPECT_THROW(his.exec("commit"), DbError);
    EXPECT_THROW(his.rollback(), DbError);
    EXPECT_TRUE(his.inTransaction());
    EXPECT_EQ(count(), 0) << "nothing of the unit was committed by the refused calls";
    uow.rollback();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(count("id = 2"), 0);
    EXPECT_TRUE(ExecAndCommit(his, "INSERT INTO t_session VALUES (2, 'journal')")) << "with no unit open it runs";
    EXPECT_EQ(count(), 1);
}
