/*
 * Checks a database session against a live PostgreSQL server: when work opens and ends, which
 * texts are refused, how values travel both ways, and what a failure or a lost connection leaves
 * behind. A session opens its transaction at the first write or locking select. A plain commit or
 * rollback ends that work, but once a UnitOfWork is open only the unit may end it. The fixture's
 * tests mostly act through one session and look at the outcome through a second one, which sees
 * committed rows only. Round-trip counters and SQLSTATE values show how a result came about, not
 * just that it did.
 */
#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QDate>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The session under test is the working connection of the environment (his).
class DbSessionTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        // The table outlives the test run, so its shape is created only once. The 20-character
        // limit on txt matters to tests that store longer text.
        admin.exec("CREATE TABLE IF NOT EXISTS t_session (id int PRIMARY KEY, txt varchar(20))");
        // Tests commit rows with the same small ids, so rows left by an earlier test would collide
        // on the primary key and spoil the absolute counts.
        admin.exec("TRUNCATE t_session");
    }
    // Counts through the admin connection, so open work of the session under test is not included.
    // The condition is pasted into the SQL as it stands; the default "true" counts the whole
    // table.
    int count(const QString& where = "true")
    {
        return admin.scalar("SELECT count(*) FROM t_session WHERE " + where).toInt();
    }
    // A connection of its own. No commit follows its writes in these tests, yet other sessions act
    // on them at once.
    TestSession admin{"dbsession_admin", true};
};

TEST_F(DbSessionTest, CommitPersistsAndRollbackDiscards)
{
    // No explicit begin is needed: the insert itself opens the transaction, which then stays open
    // until commit or rollback.
    his.exec({"INSERT INTO t_session VALUES (?, ?)", {1, "a"}});
    EXPECT_TRUE(his.inTransaction());
    EXPECT_EQ(count(), 0) << "another session must not see uncommitted work";
    his.commit();
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(count(), 1);

    his.exec({"INSERT INTO t_session VALUES (?, ?)", {2, "b"}});
    his.rollback();
    EXPECT_EQ(count(), 1);
    // Asked through the same session as well, because a row that was not really rolled back would
    // still be visible there while admin already counted 1.
    EXPECT_EQ(his.scalar("SELECT count(*) FROM t_session").toInt(), 1);
}

TEST_F(DbSessionTest, TraceSeesWhatTheServerGetsWithoutTheGuardingSavepoints)
{
    QStringList seen;
    // The callback gets the text after the placeholders were rewritten to $1, $2, and the values
    // as bytes. A null byte array stands for NULL, which is how it differs from an empty text.
    his.setStatementTrace([&](const QByteArray& sql, const QList<QByteArray>& values) {
        QStringList v;
        for (const QByteArray& b : values)
            v << (b.isNull() ? QStringLiteral("NULL") : QString::fromUtf8(b));
        seen << QString::fromUtf8(sql) + (v.isEmpty() ? QString() : QStringLiteral(" | ") + v.join(u','));
    });
    // A plain read before the unit: the expected list has it ahead of BEGIN, so it ran without a
    // transaction.
    his.exec({"SELECT txt FROM t_session WHERE id = ?", {7}});
    {
        UnitOfWork work(his);
        his.exec({"INSERT INTO t_session VALUES (?, ?)", {1, QString()}});
        his.exec({"UPDATE t_session SET txt = ? WHERE id = ?", {"它", 1}});
        work.commit();
    }
    // The callback refers to the local list, while the session belongs to the fixture and outlives
    // this body, so it must be taken off before the list goes. The following SELECT 1 must add no
    // entry.
    his.setStatementTrace({});
    his.exec("SELECT 1");
    // The working session stamps its commit's mark with the commit (a token of its own).
    ASSERT_EQ(seen.size(), 6);
    // The six entries are the select, BEGIN, the insert, the update, the mark and COMMIT. The mark
    // at index 4 carries a value that changes with each commit, so only its beginning is compared
    // before it is removed.
    EXPECT_TRUE(seen[4].startsWith(QStringLiteral("INSERT INTO XT_COMMIT_MARK"))) << seen[4].toStdString();
    seen.removeAt(4);
    EXPECT_EQ(seen, (QStringList{"SELECT txt FROM t_session WHERE id = $1 | 7", "BEGIN",
                                 "INSERT INTO t_session VALUES ($1, $2) | 1,NULL",
                                 "UPDATE t_session SET txt = $1 WHERE id = $2 | 它,1", "COMMIT"}));
    EXPECT_EQ(count("txt = '它'"), 1);
}

TEST_F(DbSessionTest, ReadsBeforeAWriteOpenNoTransaction)
{
    his.exec("SELECT count(*) FROM t_session");
    EXPECT_FALSE(his.inTransaction());
    // The server keeps showing the last query of an idle connection, so the state can be read
    // after the select has ended. The pid condition leaves out the asking connection itself.
    const QString state = admin.scalar("SELECT state FROM pg_stat_activity WHERE application_name = 'mzys-test' "
                                       "AND pid <> pg_backend_pid() AND query LIKE 'SELECT count(*) FROM t_session%'")
                              .toString();
    EXPECT_NE(state, "idle in transaction");
    // Row locks last only as long as their transaction. Without open work the lock would be gone
    // as soon as the statement ended.
    his.exec("SELECT id FROM t_session FOR UPDATE");
    EXPECT_TRUE(his.inTransaction()) << "a locking select opens the transaction";
    his.rollback();
}

TEST_F(DbSessionTest, FailedStatementUndoesOnlyItself)
{
    his.exec("INSERT INTO t_session VALUES (1, 'kept')");
    // PostgreSQL normally refuses everything after an error until the transaction is rolled back.
    // The session has to undo the failed statement alone, so that row 1 survives and row 2 can
    // still be added.
    EXPECT_THROW(his.exec("INSERT INTO t_session VALUES (1, 'duplicate')"), DbError);
    EXPECT_TRUE(his.inTransaction());
    his.exec("INSERT INTO t_session VALUES (2, 'after')");
    his.commit();
    EXPECT_EQ(count(), 2);
}

TEST_F(DbSessionTest, FailedStatementLeavesNoPreparedStatementBehind)
{
    his.exec("INSERT INTO t_session VALUES (1, 'kept')");
    // The view pg_prepared_statements lists only the asking connection's statements, so this must
    // go through the session under test and not through admin.
    const int before = his.scalar("SELECT count(*) FROM pg_prepared_statements").toInt();
    // The same text fails three times. A statement left prepared by any of the failures would make
    // the later count differ from the first one.
    for (int i = 0; i < 3; ++i)
        EXPECT_THROW(his.exec({"INSERT INTO t_session VALUES (?, ?)", {1, "dup"}}), DbError);
    EXPECT_EQ(his.scalar("SELECT count(*) FROM pg_prepared_statements").toInt(), before);
    his.rollback();
}

TEST_F(DbSessionTest, FailedFirstWriteLeavesNoTransactionOpen)
{
    // The key is taken beforehand by another session, so the failing insert is the very statement
    // that would open the work. There is nothing earlier to keep, and the transaction has to go
    // with it.
    admin.exec("INSERT INTO t_session VALUES (1, 'x')");
    try {
        his.exec("INSERT INTO t_session VALUES (1, 'y')");
        FAIL() << "duplicate key accepted";
    } catch (const DbError& e) {
        // SQLSTATE 23505 is a unique violation, which shows that the duplicate key caused the
        // error and not something else.
        EXPECT_EQ(e.sqlState(), "23505");
    }
    EXPECT_FALSE(his.inTransaction());
}

TEST_F(DbSessionTest, EmptyTextBindsAsNull)
{
    his.exec({"INSERT INTO t_session VALUES (?, ?)", {1, QString("")}});
    // Named values are matched by name and not by position. Together with the insert above, both
    // ways of binding are covered, and both an empty and a null QString: two rows, two NULLs.
    his.exec(SqlStatement::byName("INSERT INTO t_session VALUES (:ID, :TXT)", {{"ID", 2}, {"TXT", QString()}}));
    his.commit();
    EXPECT_EQ(count("txt IS NULL"), 2);
}

TEST_F(DbSessionTest, BoundTextIsNeverSql)
{
    const QString hostile = "x'); DROP TABLE t_session; --";
    // Cut to fit varchar(20), which leaves "x'); DROP TABLE t_se". The quote and the bracket that
    // would close a pasted literal are still in it, so the value must come back unchanged as plain
    // data.
    his.exec({"INSERT INTO t_session VALUES (?, ?)", {1, hostile.left(20)}});
    his.commit();
    EXPECT_EQ(admin.scalar("SELECT txt FROM t_session WHERE id = 1").toString(), hostile.left(20));
}

TEST_F(DbSessionTest, ATextCarriesOneCommandOnlyWhetherItHasValuesOrNot)
{
    admin.exec("INSERT INTO t_session VALUES (1, 'kept')");
    // Outside any work, and with the work open: the second command never runs.
    for (bool inWork : {false, true}) {
        SCOPED_TRACE(inWork);
        if (inWork)
            his.exec("INSERT INTO t_session VALUES (2, 'work')");
        // PostgreSQL's simple query protocol accepts several commands in one text, while a
        // statement with bound values may hold just one. Both forms must end the same way here, so
        // a caller need not know which is used.
        EXPECT_THROW(his.exec("SELECT 1; UPDATE t_session SET txt = 'changed'"), DbError);
        EXPECT_THROW(his.exec({"SELECT ?::int; UPDATE t_session SET txt = 'changed'", {1}}), DbError);
        // The refusal neither opens work nor ends the work that was open.
        EXPECT_EQ(inWork, his.inTransaction());
        if (inWork)
            his.rollback();
    }
    EXPECT_EQ(count("txt = 'changed'"), 0);
    // Row 2 was rolled back in the second pass, so only the row inserted by admin remains.
    EXPECT_EQ(count(), 1);
}

TEST_F(DbSessionTest, AReadWhereOnlyReadingIsAllowedNeverWrites)
{
    // A select can hide a write inside a function, which no look at the statement's text would
    // reveal. The server has to refuse it while the function runs.
    admin.exec("CREATE OR REPLACE FUNCTION t_session_writes() RETURNS int LANGUAGE sql AS "
               "$$ UPDATE t_session SET txt = 'written'; SELECT 1 $$");
    // A call of nextval changes the sequence although it is written as a select, so it counts as a
    // write in a read-only transaction.
    admin.exec("CREATE SEQUENCE IF NOT EXISTS t_session_seq");
    admin.exec("INSERT INTO t_session VALUES (1, 'kept')");
    // SQLSTATE 25006 is the server's refusal of a write in a read-only transaction, and 42601 is a
    // syntax error, here for two commands in one text. Seven texts, two ways of reading and two
    // states of the work make 28 refusals.
    const struct {
        const char* sql;
        const char* state;  // the refusal's SQLSTATE
    } refused[] = {
        {"update t_session set txt = 'written'", "25006"},
        {"commit", "25006"},
        {"select * from t_session for update", "25006"},
        {"with x as (update t_session set txt = 'written' returning 1) select * from x", "25006"},
        {"select 1; update t_session set txt = 'written'", "42601"},
        {"select t_session_writes()", "25006"},
        {"select nextval('t_session_seq')", "25006"},
    };
    // Outside any work, then inside open work that must stay as it was.
    for (bool inWork : {false, true}) {
        if (inWork)
            his.exec("INSERT INTO t_session VALUES (2, 'work')");
        for (bool indexOrder : {false, true}) {
            for (const auto& c : refused) {
                SCOPED_TRACE(std::string(c.sql) + (inWork ? " (in work)" : "") + (indexOrder ? " (index order)" : ""));
                try {
                    if (indexOrder)
                        his.readInIndexOrder(c.sql);
                    else
                        his.read(c.sql);
                    ADD_FAILURE() << "ran";
                } catch (const DbError& e) {
                    EXPECT_EQ(e.sqlState(), c.state) << e.text().toStdString();
                }
                // A refused read within open work must not take that work down, nor may one
                // outside leave a transaction behind.
                EXPECT_EQ(inWork, his.inTransaction());
            }
            // A read sees the open work, and the work goes on writing afterwards.
            DbResult seen = indexOrder ? his.readInIndexOrder({"select count(*) from t_session where id = ?", {2}})
                                       : his.read({"select count(*) from t_session where id = ?", {2}});
            // Row 2 exists only in the uncommitted work. The read finds 0 rows in the first pass
            // and 1 in the second, so it must run on the same connection and inside the same
            // transaction.
            ASSERT_TRUE(seen.next());
            EXPECT_EQ(seen.value(0).toInt(), inWork ? 1 : 0);
        }
        // The read in index order plans without bitmap scans, and only itself.
        EXPECT_EQ(his.readInIndexOrder("select current_setting('enable_bitmapscan')").valueAt(0, 0).toString(), "off");
        // Asked right after the read in index order: the planner setting must be back at "on", or
        // later statements of the session would be planned differently.
        EXPECT_EQ(his.scalar("select current_setting('enable_bitmapscan')").toString(), "on");
        EXPECT_EQ(inWork, his.inTransaction());
        if (inWork) {
            // The work has gone through fourteen refusals by now. Writing and committing still has
            // to succeed, which it could not in an aborted transaction.
            his.exec("UPDATE t_session SET txt = 'work2' WHERE id = 2");
            his.commit();
        }
    }
    EXPECT_EQ(count("txt = 'written'"), 0);
    EXPECT_EQ(count("txt = 'work2'"), 1);
    admin.exec("DROP FUNCTION t_session_writes()");
}

using DbSessionStatic = TestEnvironment;

TEST_F(DbSessionStatic, WriteStatementsAreRecognised)
{
    // The decision skips quoted text and leading comments and looks into a WITH for a writing
    // part. It does not check the syntax: "DELETE a" counts as a write although PostgreSQL wants
    // FROM. A call counts too, since a procedure may write.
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

TEST_F(DbSessionTest, UnitOfWorkLeftWithoutCommitRollsBack)
{
    {
        // The unit is left without commit, so its destructor has to roll the work back at the
        // closing brace.
        UnitOfWork uow(his);
        his.exec("INSERT INTO t_session VALUES (1, 'lost')");
        EXPECT_TRUE(his.inTransaction());
    }
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(count(), 0);

    try {
        // The exception leaves the block before any commit. Unwinding destroys the unit, and that
        // alone must undo the row.
        UnitOfWork uow(his);
        his.exec("INSERT INTO t_session VALUES (2, 'lost too')");
        throw std::runtime_error("a refusal in the middle of the save");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(count(), 0);
    // The count of open units has to return to zero on the exception path too, because a session
    // that still counts one refuses a plain commit.
    EXPECT_EQ(his.openUnits(), 0);

    {
        UnitOfWork uow(his);
        his.exec("INSERT INTO t_session VALUES (3, 'kept')");
        uow.commit();
        // Once committed, the unit is closed, so its destructor finds nothing left to undo.
        EXPECT_FALSE(uow.isOpen());
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(DbSessionTest, InnerUnitUndoesOnlyItself)
{
    UnitOfWork outer(his);
    his.exec("INSERT INTO t_session VALUES (1, 'outer')");
    {
        // This inner unit ends without commit and takes back row 2 alone; row 1 of the outer unit
        // stays in the open transaction.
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
    // Rows 1 and 3 remain. The check on id 2 pins down which row was undone, since the number
    // alone would not tell.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count("id = 2"), 0);
}

TEST_F(DbSessionTest, NothingElseEndsAnOpenUnit)
{
    UnitOfWork uow(his);
    his.exec("INSERT INTO t_session VALUES (1, 'unit')");
    // With a unit open the helper runs nothing and answers false, because its own commit would
    // also commit the unit's unfinished rows.
    EXPECT_FALSE(ExecAndCommit(his, "INSERT INTO t_session VALUES (2, 'journal')"));
    EXPECT_THROW(his.exec("commit"), DbError);
    EXPECT_THROW(his.commit(), DbError);
    // Even a rollback on the session is refused while a unit is open. The unit's own rollback is
    // the way to drop its work.
    EXPECT_THROW(his.rollback(), DbError);
    EXPECT_TRUE(his.inTransaction());
    EXPECT_EQ(count(), 0) << "nothing of the unit was committed by the refused calls";
    uow.rollback();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(count("id = 2"), 0);
    // The very text refused above succeeds now, so it was the open unit that stood in the way and
    // not the statement.
    EXPECT_TRUE(ExecAndCommit(his, "INSERT INTO t_session VALUES (2, 'journal')")) << "with no unit open it runs";
    EXPECT_EQ(count(), 1);
}

TEST_F(DbSessionTest, NoStatementBeginsOrEndsWork)
{
    // The list varies case, white space, trailing semicolons, leading comments and brackets, since
    // each could slip past a plain comparison with the first word. Savepoint and two-phase
    // commands are refused as well.
    const char* const refused[] = {
        "commit", "COMMIT WORK;", "  Commit Transaction ; ", "rollback", "RollBack", "rollback work",
        "rollback to savepoint mzys_stmt", "rollback prepared 'x'", "commit prepared 'x'", "begin",
        "BEGIN ISOLATION LEVEL SERIALIZABLE", "begin work;", "start transaction", "START\n TRANSACTION READ ONLY;",
        "end", "end transaction;", "abort", "savepoint a", "release savepoint a", "release a",
        "prepare transaction 'x'", "/* keep */ commit", "-- done\nrollback", "\n\tcommit\n", "(commit)"};
    // Inside work open outside a unit, then inside a unit's work: the work stays as it
    // was, and the refusal costs no round trip.
    for (bool inUnit : {false, true}) {
        // Optional, so that the same body runs without a unit in the first pass and inside one in
        // the second.
        std::optional<UnitOfWork> unit;
        if (inUnit)
            unit.emplace(his);
        // The first pass commits row 1 and the second adds row 2. The session therefore counts 1
        // and then 2 while the work is open, and admin counts 0 and then 1 until it is committed.
        his.exec({"INSERT INTO t_session VALUES (?, 'work')", {inUnit ? 2 : 1}});
        for (const char* sql : refused) {
            SCOPED_TRACE(std::string(sql) + (inUnit ? " (in a unit)" : ""));
            // Taken anew for each text, because the count query at the end of this loop body costs
            // a round trip of its own.
            const quint64 before = his.roundTrips();
            // Every way of handing in a text has to refuse it, by position, by name, as an
            // explicit write and as a single value. A way left out here could end a transaction
            // behind the unit's back.
            const std::function<void()> calls[] = {
                [&] { his.exec(sql); },
                [&] { his.exec(SqlStatement::byName(sql, {})); },
                [&] { his.execWrite(sql); },
                [&] { his.scalar(sql); },
            };
            for (const auto& call : calls) {
                try {
                    call();
                    ADD_FAILURE() << "ran";
                } catch (const DbError& e) {
                    EXPECT_EQ(e.sqlState(), "25000");
                    EXPECT_EQ(e.text(), QStringLiteral("ERROR:  事务只能由工作单元开始和结束，不能作为语句执行。"));
                    // The error carries the text exactly as the caller gave it, comments and
                    // spaces included, so it can be found again in the calling code.
                    EXPECT_EQ(e.statement(), QString::fromUtf8(sql));
                }
            }
            EXPECT_EQ(his.roundTrips(), before) << "refused before it reached the server";
            EXPECT_TRUE(his.inTransaction());
            EXPECT_EQ(his.scalar("SELECT count(*) FROM t_session").toInt(), inUnit ? 2 : 1);
        }
        EXPECT_EQ(count(), inUnit ? 1 : 0) << "nothing was committed by a refused text";
        if (inUnit)
            unit->commit();
        else
            his.commit();
        EXPECT_EQ(count(), inUnit ? 2 : 1);
    }
}

TEST_F(DbSessionTest, StatementsThatOnlyMentionTheWordsRun)
{
    // The column names contain or equal the refused words, so a search for the word anywhere in
    // the text would wrongly refuse these statements.
    admin.exec("CREATE TABLE IF NOT EXISTS t_commit (commit_date char(8), end_time char(8), \"begin\" int)");
    admin.exec("TRUNCATE t_commit");
    const struct {
        const char* sql;
        bool writes;
    } run[] = {
        {"select 'commit'", false},
        {"SELECT 'rollback' AS rollback_text", false},
        {"-- commit\nselect 1", false},
        {"(select 'end')", false},
        {"with commit_rows as (select 1 as n) select n from commit_rows", false},
        {"insert into t_commit (commit_date, end_time, \"begin\") values ('20260101', '08:00:00', 1)", true},
        {"update t_commit set commit_date = '20260102' where \"begin\" = 1", true},
        {"select commit_date, end_time from t_commit where commit_date is not null", false},
        {"DO $$ BEGIN PERFORM 1; END $$", true},
        {"update t_session set txt = 'commit' where id = 0", true},
    };
    // Stays true once a write has run, because nothing ends the work inside the loop. The five
    // reads at the start therefore expect false, and everything from the insert onwards expects
    // true, reads included.
    bool open = false;
    for (const auto& c : run) {
        SCOPED_TRACE(c.sql);
        EXPECT_FALSE(DbSession::isTransactionControl(QString::fromUtf8(c.sql)));
        EXPECT_NO_THROW(his.exec(c.sql));
        open = open || c.writes;
        EXPECT_EQ(his.inTransaction(), open) << "a write opens the work, a read leaves it as it was";
    }
    his.commit();
    // The value set by the update shows that both the insert and the update really ran and were
    // committed, not merely that nothing was thrown.
    EXPECT_EQ(admin.scalar("SELECT commit_date FROM t_commit").toString(), "20260102");
}

TEST_F(DbSessionTest, RollbackQuietlyEndsLeftOverWorkButNeverAUnits)
{
    // Work a failed step left open outside any unit goes.
    his.exec("INSERT INTO t_session VALUES (1, 'left')");
    RollbackQuietly(his);
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(his.openUnits(), 0);
    EXPECT_EQ(count(), 0);
    // A unit's work is the unit's to end.
    UnitOfWork unit(his);
    his.exec("INSERT INTO t_session VALUES (2, 'unit')");
    // Unlike rollback on the session, which throws while a unit is open, this returns without an
    // error and leaves the unit's work alone. That makes it usable in a handler that does not know
    // whether a unit is open.
    RollbackQuietly(his);
    EXPECT_TRUE(his.inTransaction());
    EXPECT_EQ(his.openUnits(), 1);
    unit.commit();
    EXPECT_EQ(count("id = 2"), 1);
    // Nothing open: nothing happens.
    const quint64 before = his.roundTrips();
    RollbackQuietly(his);
    EXPECT_EQ(his.roundTrips(), before);
}

TEST_F(DbSessionTest, ExecAndCommitKeepsItsRowOrNothing)
{
    EXPECT_TRUE(ExecAndCommit(his, "INSERT INTO t_session VALUES (1, 'kept')"));
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(count("id = 1"), 1);
    // The failure is reported as false and not thrown. The unit used for the write must be closed
    // again, or the next plain commit on this session would be refused.
    EXPECT_FALSE(ExecAndCommit(his, "INSERT INTO t_session VALUES (1, 'duplicate')"));
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(his.openUnits(), 0);
    EXPECT_FALSE(ExecAndCommit(his, "commit")) << "a text that ends work is no write";
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(count(), 1);
}

TEST_F(DbSessionTest, PlaceholdersOutsideQuotesCommentsAndCastsOnly)
{
    // A mark counts as a placeholder only outside quotes, dollar quotes, comments and casts. In
    // the first case the middle '?' stays text, so "a" and "b" give "a?b". In the last one :a
    // takes "1", :b takes "2" and the second :a reuses "1", giving "121".
    struct Case {
        const char* sql;
        QVariantList values;
        const char* expected;
    } cases[] = {
        {"SELECT ?::text || '?' || ?", {"a", "b"}, "a?b"},
        {"SELECT 'it''s ?' || ?", {"x"}, "it's ?x"},
        {"SELECT E'\\'?' || ?", {"x"}, "'?x"},
        {"SELECT $$ :name ? $$ || ?", {"x"}, " :name ? x"},
        {"SELECT $q$ ? $q$ || ?::varchar -- a comment with ? and :x\n", {"x"}, " ? x"},
        {"SELECT /* ? :y */ ?::numeric::text", {"12.50"}, "12.50"},
        {"SELECT \"t\" FROM (SELECT ?::text AS \"t\") s", {"q"}, "q"},
        {"SELECT :a::text || :b::text || :a::text", {"1", "2"}, "121"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(his.scalar({c.sql, c.values}).toString().toStdString(), c.expected) << c.sql;
    // A name may be given with or without its colon, and the order of the pairs does not matter.
    EXPECT_EQ(his.exec(SqlStatement::byName("SELECT :first::text || :second::text", {{":second", "2"}, {"first", "1"}})).size(), 1);
    // With a plain list, named placeholders take the values in the order in which they first
    // appear.
    EXPECT_EQ(his.scalar({"SELECT :FIRST::text || :second::text", {"a", "b"}}).toString(), "ab");
    EXPECT_THROW(his.exec({"SELECT ?, ?", {1}}), DbError) << "a missing value is an error, not a NULL";
    // A name without a value is an error as well, so a misspelt name cannot quietly store a NULL.
    EXPECT_THROW(his.exec(SqlStatement::byName("SELECT :x::text", {{"y", 1}})), DbError);
}

TEST_F(DbSessionTest, ValuesComeBackTyped)
{
    DbResult r = his.exec(
        {"SELECT 7::int AS i, 12345678901::bigint AS b, 1001::numeric(8) AS n, 12.50::numeric(10,2) AS m, "
        "0.29::numeric AS f, 'ab'::char(4) AS c, true AS t, '2024-02-29'::date AS d, "
        "'\\x00ff'::bytea AS bin, NULL::varchar AS z, ?::text[] AS arr",
        {QStringList{"x", "y\"z"}}});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value("i").typeId(), QMetaType::Int);
    // The value does not fit into 32 bits, so a conversion through int would damage it.
    EXPECT_EQ(r.value("b").toLongLong(), 12345678901LL);
    EXPECT_EQ(r.value("n").toString(), "1001") << "a whole numeric reads as an integer";
    EXPECT_EQ(r.value("n").toInt(), 1001);
    EXPECT_DOUBLE_EQ(r.value("m").toDouble(), 12.5);
    EXPECT_EQ(r.text("m"), "12.50") << "the exact text of a numeric";
    // Money has to be taken from the exact text. In binary floating point 0.29 * 100 comes out
    // just below 29, and cutting off the fraction would give 28.
    EXPECT_EQ(r.money("f").fen(), 29);
    EXPECT_EQ(r.value("c").toString(), "ab  ") << "char(n) keeps its padding";
    EXPECT_TRUE(r.value("t").toBool());
    EXPECT_EQ(r.value("d").toDate(), QDate(2024, 2, 29));
    // The length is given explicitly because the first byte is zero, and a plain C string would
    // end there.
    EXPECT_EQ(r.value("bin").toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_TRUE(r.isNull("z"));
    EXPECT_TRUE(r.value("z").isNull());
    // The element y"z contains a quote, so the array text must wrap it in quotes and escape the
    // inner one. The plain element x needs neither.
    EXPECT_EQ(r.value("arr").toString(), "{x,\"y\\\"z\"}");
    // The bytes as written, at any row: a null is none, an empty text is empty.
    EXPECT_EQ(r.bytesAt(0, r.indexOf("c")), std::optional<std::string_view>("ab  "));
    EXPECT_EQ(r.bytesAt(0, r.indexOf("m")), std::optional<std::string_view>("12.50"));
    EXPECT_FALSE(r.bytesAt(0, r.indexOf("z")));
    EXPECT_FALSE(r.bytesAt(1, 0)) << "off the rows";
    EXPECT_FALSE(r.bytesAt(0, 99)) << "off the columns";
    // Reading keeps the difference that binding gives up: an empty text bound as a value becomes
    // NULL, but one produced by the server comes back empty and not null.
    EXPECT_EQ(his.exec("SELECT ''::text").bytesAt(0, 0), std::optional<std::string_view>(""));
    EXPECT_FALSE(r.next());

    his.exec("INSERT INTO t_session VALUES (1, 'a'), (2, 'b')");
    EXPECT_EQ(his.exec("UPDATE t_session SET txt = 'c'").numRowsAffected(), 2);
    his.rollback();
}

TEST_F(DbSessionTest, OneRoundTripPerStatementInsideAUnit)
{
    his.exec("SELECT 1");  // connected, nothing pending
    UnitOfWork uow(his);
    const quint64 before = his.roundTrips();
    for (int i = 0; i < 10; ++i)
        his.exec({"INSERT INTO t_session VALUES (?, ?)", {i, QString::number(i)}});
    his.exec({"UPDATE t_session SET txt = 'x' WHERE id = ?", {3}});
    his.exec({"SELECT txt FROM t_session WHERE id = ?", {3}});
    // Ten inserts, one update and one select make twelve. Opening the transaction and guarding
    // each statement must travel along with them, since a separate message for either would raise
    // the count.
    EXPECT_EQ(his.roundTrips() - before, 12u);
    uow.commit();
    EXPECT_EQ(count("txt = 'x'"), 1);
}

TEST_F(DbSessionTest, WaitingOnAnotherWorkstationsRowGivesUp)
{
    admin.exec("INSERT INTO t_session VALUES (1, 'held')");
    DbConnectParams p = testdb::ownerParams();
    // A short limit of its own keeps the test quick; both sessions are opened with it.
    p.lockWaitMs = 300;
    DbSession holder(QStringLiteral("holder"));
    holder.open(p);
    DbSession waiter(QStringLiteral("waiter"));
    waiter.open(p);
    // The holder does not commit, so the lock on row 1 stays until its rollback further down.
    holder.exec("UPDATE t_session SET txt = 'mine' WHERE id = 1");

    QElapsedTimer t;
    t.start();
    try {
        waiter.exec("UPDATE t_session SET txt = 'yours' WHERE id = 1");
        FAIL() << "the statement should have given up";
    } catch (const DbError& e) {
        // SQLSTATE 55P03 means that a lock was not available in time.
        EXPECT_EQ(e.sqlState(), "55P03");
        EXPECT_TRUE(e.text().contains(QStringLiteral("正被其他工作站使用"))) << e.text().toStdString();
    }
    // The bound is far above the 300 ms limit so that a loaded machine passes, yet it still
    // catches a wait that ignores the limit.
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_FALSE(waiter.inTransaction()) << "the refused first write left no transaction";
    holder.rollback();
    waiter.exec("UPDATE t_session SET txt = 'yours' WHERE id = 1");
    waiter.commit();
    EXPECT_EQ(count("txt = 'yours'"), 1);
}

// A statement that keeps the user waiting is told to the wait watcher once it waits
// longer than the watcher asked for, and again when its answer came, on every way a
// statement travels (alone, inside open work, as a read, meeting a held row); a quick one
// is not told at all.
TEST_F(DbSessionTest, TheWaitWatcherHearsOfALongWaitAndOfItsEnd)
{
    admin.exec("INSERT INTO t_session VALUES (1, 'held')");
    DbSession holder(QStringLiteral("waits_holder"));
    holder.open(testdb::ownerParams());
    // The watcher hears every session of the process, and on a loaded machine a set-up
    // statement can take a good part of a second: it listens only from here on, and a wait
    // is a second long, so that no quick statement is ever mistaken for one.
    QStringList heard;
    // The watcher belongs to the class and not to one session, and it refers to the local list. It
    // must be taken off before that list is destroyed.
    DbSession::setWaitWatcher([&heard](bool waiting) { heard << (waiting ? "waits" : "answered"); }, 1000);
    // Declared after the list, so it is destroyed first and removes the watcher on every way out,
    // a thrown error included.
    struct Restore {
        ~Restore() { DbSession::setWaitWatcher({}); }
    } restore;
    const QStringList told{"waits", "answered"};

    his.exec("SELECT 1");
    EXPECT_TRUE(heard.isEmpty()) << "a quick statement is not told";
    // The sleep of 1.3 seconds lies above the 1000 ms threshold, so exactly one pair of calls is
    // expected.
    his.exec("SELECT pg_sleep(1.3)");
    EXPECT_EQ(heard, told) << "alone";
    heard.clear();
    his.read("SELECT pg_sleep(1.3)");
    EXPECT_EQ(heard, told) << "a read";
    heard.clear();
    {
        // The unit is never committed. Its rollback at the end of the block frees row 1, which the
        // holder needs to update further down.
        UnitOfWork work(his);
        his.exec("UPDATE t_session SET txt = 'mine' WHERE id = 1");
        EXPECT_TRUE(heard.isEmpty());
        his.exec("SELECT pg_sleep(1.3), txt FROM t_session WHERE id = 1 FOR UPDATE");
        EXPECT_EQ(heard, told) << "inside open work";
    }
    heard.clear();
    DbConnectParams p = testdb::ownerParams();
    // The lock wait has to be longer than the watcher's 1000 ms. With a shorter one the statement
    // would give up before the watcher was told anything.
    p.lockWaitMs = 1600;
    DbSession waiter(QStringLiteral("waits_waiter"));
    waiter.open(p);
    holder.exec("UPDATE t_session SET txt = 'held' WHERE id = 1");
    // The wait ends with an error here, and that counts as an answer too: the watcher must hear
    // the end, or a waiting notice would stay up.
    EXPECT_THROW(waiter.exec("UPDATE t_session SET txt = 'yours' WHERE id = 1"), DbError);
    EXPECT_EQ(heard, told) << "a row another workstation holds, up to the lock wait";
    holder.rollback();
}

TEST_F(DbSessionTest, KilledConnectionIsReportedOnceAndTheNextActionReconnects)
{
    his.exec("SELECT 1");
    const int pid = his.backendPid();
    {
        UnitOfWork uow(his);
        his.exec("INSERT INTO t_session VALUES (1, 'lost')");
        admin.exec({"SELECT pg_terminate_backend(?)", {pid}});
        try {
            his.exec("INSERT INTO t_session VALUES (2, 'lost too')");
            FAIL() << "the lost connection must be reported";
        } catch (const DbError& e) {
            // SQLSTATE class 08 covers connection errors, which lets a caller tell a lost
            // connection from a refused statement.
            EXPECT_TRUE(e.sqlState().startsWith("08")) << e.sqlState().toStdString();
        }
        EXPECT_FALSE(his.inTransaction());
        // The rest of the unit's work must not run on a new connection and commit alone.
        EXPECT_THROW(his.exec("INSERT INTO t_session VALUES (3, 'half')"), DbError);
        // Row 1 went with the old connection. A commit reported as successful would make the
        // caller believe that the unit was saved.
        EXPECT_THROW(uow.commit(), DbError);
    }
    EXPECT_EQ(count(), 0);
    his.exec("INSERT INTO t_session VALUES (4, 'next action')");
    his.commit();
    // A different backend pid proves that the session really works on a new connection.
    EXPECT_NE(his.backendPid(), pid);
    EXPECT_EQ(count(), 1);

    // Outside any work nothing can go with the connection: the read that meets the loss
    // goes once more on a new connection and nobody is told; so does the write that
    // opens a unit's work.
    const int idle = his.backendPid();
    admin.exec({"SELECT pg_terminate_backend(?)", {idle}});
    // Compare the unit above: there earlier work was lost and had to be reported. Here nothing was
    // open, so repeating the read cannot lose or double anything.
    EXPECT_EQ(his.scalar("SELECT count(*) FROM t_session").toInt(), 1);
    EXPECT_NE(his.backendPid(), idle);
    const int beforeWork = his.backendPid();
    admin.exec({"SELECT pg_terminate_backend(?)", {beforeWork}});
    {
        UnitOfWork uow(his);
        his.exec("INSERT INTO t_session VALUES (5, 'opens the work')");
        uow.commit();
    }
    EXPECT_NE(his.backendPid(), beforeWork);
    // Rows 4 and 5. The repeated insert of row 5 has taken effect just once.
    EXPECT_EQ(count(), 2);
}

// Statements that do not depend on each other's results go together: inside a pipeline a
// unit's statements and its commit cost one round trip, a result looked at sends what is
// queued before it, and a queued statement that fails fails the whole unit.
TEST_F(DbSessionTest, APipelineSendsTheUnitsStatementsAndItsCommitInOneRoundTrip)
{
    // Connects first, so that setting up the connection is not part of the trips counted below.
    his.exec("SELECT 1");
    const quint64 before = his.roundTrips();
    {
        UnitOfWork uow(his);
        DbSession::Pipeline together(his);
        for (int i = 0; i < 10; ++i)
            his.exec({"INSERT INTO t_session VALUES (?, ?)", {i, QString::number(i)}});
        DbResult updated = his.exec({"UPDATE t_session SET txt = 'x' WHERE id < ?", {3}});
        // The ten inserts and the update wait in the queue. Opening the transaction is not counted
        // here.
        EXPECT_EQ(his.queued(), 11);
        EXPECT_EQ(his.roundTrips() - before, 0u) << "nothing is sent before a result is looked at";
        // This count runs on the admin connection, so it neither sends the queue nor adds to the
        // session's round trips.
        EXPECT_EQ(count(), 0);
        // Ids 0, 1 and 2 lie below 3, hence three rows.
        EXPECT_EQ(updated.numRowsAffected(), 3) << "looking at a result sends the queue up to it";
        EXPECT_EQ(his.roundTrips() - before, 1u);
        DbResult read = his.exec("SELECT count(*) FROM t_session WHERE txt = 'x'");
        his.exec({"DELETE FROM t_session WHERE id = ?", {9}});
        uow.commit();
        // The result is read only after the commit, yet it costs no further trip because its
        // answer came back with the commit's.
        EXPECT_EQ(his.roundTrips() - before, 2u) << "the read, the delete and the commit went together";
        ASSERT_TRUE(read.next());
        EXPECT_EQ(read.value(0).toInt(), 3) << "a read sees the queued writes before it";
    }
    EXPECT_FALSE(his.inTransaction());
    // Ten rows less the deleted id 9. That row was not among the three marked 'x', so their count
    // stays at 3.
    EXPECT_EQ(count(), 9);
    EXPECT_EQ(count("txt = 'x'"), 3);

    // A failure among the queued statements: nothing of the unit stays, the commit is
    // refused, and the session works on.
    {
        UnitOfWork uow(his);
        DbSession::Pipeline together(his);
        his.exec({"INSERT INTO t_session VALUES (?, ?)", {100, "a"}});
        // Row 1 was committed by the block above. While queued this insert throws nothing; its
        // failure comes to light when the commit sends the queue.
        his.exec({"INSERT INTO t_session VALUES (?, ?)", {1, "duplicate"}});
        his.exec({"INSERT INTO t_session VALUES (?, ?)", {101, "b"}});
        try {
            uow.commit();
            FAIL() << "the unit with a failed statement must not commit";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "23505") << qPrintable(e.text());
            // The error names the insert that failed and not the commit during which it was
            // noticed.
            EXPECT_TRUE(e.statement().contains("INSERT INTO t_session")) << qPrintable(e.statement());
        }
    }
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(count("id >= 100"), 0);
    {
        UnitOfWork uow(his);
        DbSession::Pipeline together(his);
        his.exec({"INSERT INTO t_session VALUES (?, ?)", {1, "duplicate"}});
        // This select is fine in itself. Asking for its size sends the queue, and the failure of
        // the insert before it is thrown there.
        DbResult after = his.exec("SELECT 1");
        EXPECT_THROW(after.size(), DbError) << "the failure is thrown where the queue was sent";
        EXPECT_THROW(his.exec({"INSERT INTO t_session VALUES (?, ?)", {102, "c"}}), DbError)
            << "the work cannot go on";
        EXPECT_THROW(uow.commit(), DbError);
    }
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(count("id >= 100"), 0);
    // The pipeline and the unit are both gone, so the insert opens ordinary work again and needs
    // its own commit.
    his.exec({"INSERT INTO t_session VALUES (?, ?)", {103, "next"}});
    his.commit();
    EXPECT_EQ(count("id >= 100"), 1);
}

// The report session of the data module: it connects at its first statement, never writes,
// and a read whose connection was lost goes once more on a new connection.
TEST_F(DbSessionTest, TheReportSessionReadsOnlyAndReadsOnAfterALostConnection)
{
    DbSession report(QStringLiteral("report"), true);
    DbConnectParams p = testdb::ownerParams();
    p.readOnly = true;
    report.openLater(p);
    // Switched on explicitly for this session, which is why the killed connection further down is
    // not reported to the caller.
    report.setRetryReadsOnLoss(true);
    EXPECT_FALSE(report.isOpen()) << "no connection before a statement needs one";
    admin.exec("INSERT INTO t_session VALUES (1, 'a')");
    // The first statement makes the connection, and the row committed by admin after openLater is
    // visible to it.
    EXPECT_EQ(report.scalar("SELECT count(*) FROM t_session").toInt(), 1);
    EXPECT_TRUE(report.isOpen());
    try {
        report.exec("INSERT INTO t_session VALUES (2, 'b')");
        ADD_FAILURE() << "a write went through the read-only session";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "25006") << qPrintable(e.text());
    }
    try {
        // A select in form only: drawing a number changes the sequence, so the read-only
        // connection has to refuse it as it refuses the insert.
        report.exec("SELECT nextval('SQ_YS_BRZDXX_ZDXXID')");
        ADD_FAILURE() << "a routine wrote through the read-only session";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "25006") << qPrintable(e.text());
    }
    EXPECT_EQ(count(), 1);
    const int pid = report.backendPid();
    admin.exec({"SELECT pg_terminate_backend(?)", {pid}});
    EXPECT_EQ(report.scalar("SELECT count(*) FROM t_session").toInt(), 1) << "read again on a new connection";
    EXPECT_NE(report.backendPid(), pid);
    report.close();
    // Closing must also end the readiness to connect on demand, or a late statement would quietly
    // open a new connection.
    EXPECT_THROW(report.scalar("SELECT 1"), DbError) << "closed, it connects no more";
}

// Settings chosen for one read on the report connection (which reads without
// transactions, so they are the session's) last for that read, and give back the values
// the connection started with, its own options included, whether the read ends or fails.
TEST_F(DbSessionTest, PlanSettingsLastForTheirReadAlone)
{
    DbSession report(QStringLiteral("report"), true);
    DbConnectParams p = testdb::ownerParams();
    p.readOnly = true;
    report.open(p);
    // Asks through the report connection itself, since a setting belongs to the connection and
    // admin would show its own.
    auto current = [&](const char* name) {
        return report.scalar({QStringLiteral("select current_setting(?)"), {QString::fromLatin1(name)}}).toString();
    };
    const QString startMem = current("work_mem");
    ASSERT_EQ(startMem, "32MB") << "the report connection's own start value";
    // Each value differs from the one the connection has otherwise, for example 64MB against 32MB.
    // A setting not applied or not given back would therefore show.
    const TPlanSettings settings{{"enable_hashjoin", "off"}, {"work_mem", "64MB"}, {"random_page_cost", "1.1"}};

    QStringList inside;
    // The settings hold only while this callback runs, so the values have to be collected inside
    // it.
    ReadWithPlanSettings(report, settings, [&] {
        inside << current("enable_hashjoin") << current("work_mem") << current("random_page_cost");
    });
    EXPECT_EQ(inside, (QStringList{"off", "64MB", "1.1"}));
    EXPECT_EQ(current("enable_hashjoin"), "on");
    EXPECT_EQ(current("work_mem"), startMem);
    EXPECT_EQ(current("random_page_cost"), "4");
    EXPECT_FALSE(report.inTransaction());

    // A read that fails: its own error reaches the caller, and the settings are back.
    try {
        ReadWithPlanSettings(report, settings, [&] { report.exec("select 1/0"); });
        ADD_FAILURE() << "the read's failure was swallowed";
    } catch (const DbError& e) {
        // SQLSTATE 22012 is division by zero. Giving the settings back after a failure must not
        // replace the read's own error with another one.
        EXPECT_EQ(e.sqlState(), "22012") << qPrintable(e.text());
    }
    EXPECT_EQ(current("enable_hashjoin"), "on");
    EXPECT_EQ(current("work_mem"), startMem);
    EXPECT_EQ(current("random_page_cost"), "4");
    EXPECT_FALSE(report.inTransaction());

    // The workers a read asks for raise the connection's count and never lower it: a
    // report server set to give each statement more keeps its own.
    const TPlanSettings workers{{"max_parallel_workers_per_gather", "4"}};
    // Asked for 4 workers, a connection that starts with 2 goes up to 4, while one that starts
    // with 6 keeps 6.
    for (const auto& [start, during] : {std::pair{"2", "4"}, std::pair{"6", "6"}}) {
        // The false makes the value last for the session and not just for this statement's
        // transaction, so that it is the start value the next call finds.
        report.exec({QStringLiteral("select set_config('max_parallel_workers_per_gather', ?, false)"),
                     {QString::fromLatin1(start)}});
        QString seen;
        ReadWithPlanSettings(report, workers, [&] { seen = current("max_parallel_workers_per_gather"); });
        EXPECT_EQ(seen, QString::fromLatin1(during)) << "the connection's count " << start;
    }
    report.exec("reset max_parallel_workers_per_gather");
}

// The sockets this process holds open, by descriptor.
std::set<int> OpenSockets()
{
    std::set<int> fds;
    // Each link under /proc/self/fd tells what a descriptor refers to, and for a socket it begins
    // with "socket:". A number not in use makes readlink fail and is passed over. Descriptors from
    // 1024 upwards are not looked at.
    for (int fd = 0; fd < 1024; ++fd) {
        char target[64] = {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        // The call does not end the text with a zero, so the length it returns is what limits the
        // comparison.
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, int(n)).startsWith("socket:"))
            fds.insert(fd);
    }
    return fds;
}

TEST_F(DbSessionTest, AConnectionClosedWithoutAWordIsReportedOnceAndTheNextActionReconnects)
{
    // As the server's immediate restart leaves it: the socket is gone, no message came.
    const std::set<int> before = OpenSockets();
    // The session is created between two listings, so the one socket that is new must be its
    // connection.
    TestSession s(QStringLiteral("dbsession_silent"));
    s.exec("SELECT 1");
    std::vector<int> added;
    for (int fd : OpenSockets())
        if (!before.count(fd))
            added.push_back(fd);
    // With more than one new socket it would be unclear which one to cut, so the test stops here.
    ASSERT_EQ(added.size(), 1u);
    // Remembered before the cut. The shutdown ends the traffic but leaves the descriptor open, so
    // the session still owns it and finds the loss only when it next uses the connection.
    const int pid = s.backendPid();
    ::shutdown(added.front(), SHUT_RDWR);
    int reports = 0;
    // The loop does not fix which of the three actions reports the loss. It requires that exactly
    // one does and that the others return their value.
    for (int action = 0; action < 3; ++action) {
        try {
            EXPECT_EQ(s.scalar("SELECT 2").toInt(), 2);
        } catch (const DbError& e) {
            ++reports;
            EXPECT_TRUE(e.sqlState().startsWith("08")) << e.sqlState().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("连接已中断"))) << e.text().toStdString();
        }
    }
    EXPECT_EQ(reports, 1) << "told once, then the next action connects again";
    EXPECT_NE(s.backendPid(), pid);
}

}  // namespace
