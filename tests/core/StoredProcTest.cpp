// The stored-procedure call layer (TStoredProc) against small PL/pgSQL routines made in
// this executable's own database, and the data module's components against the
// routines as the database itself declares them (pg_proc).
#include "db/DataModule.h"
#include "db/StoredProc.h"
#include "db/StoredProcCommit.h"
#include "db/UnitOfWork.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

using P = TStoredProc;

// Each test works through two sessions: his makes the calls under test, and check looks on from
// outside to see what was really committed. The sessions, the table and the routines last for the
// whole suite, while the components below are members of the fixture and so are new for each test.
class StoredProcTest : public TestEnvironment {
protected:
    // The sessions are the suite's: connecting is the slow part of these tests.
    static void SetUpTestSuite()
    {
        s_his = new DbSession("storedproc_his");
        s_check = new DbSession("storedproc_check", true);
        s_his->open(testdb::ownerParams());
        s_check->open(testdb::ownerParams());
        // The routines are made on the check session without a commit, and his can call them at
        // once: statements on this session commit by themselves.
        DbSession& admin = *s_check;
        // In, out and in/out parameters interleaved: the call passes only the inputs, in order.
        admin.exec(R"SQL(
CREATE OR REPLACE FUNCTION T_SP_ORDER(P_A text, P_N numeric, OUT P_OUT1 text, INOUT P_IO integer,
                                      P_C text, OUT P_OUT2 numeric)
LANGUAGE plpgsql AS $$
BEGIN
    P_OUT1 := coalesce(P_A, '<null>') || '|' || coalesce(P_N::text, '<null>') || '|'
              || coalesce(P_IO::text, '<null>') || '|' || coalesce(P_C, '<null>');
    P_IO := P_IO * 10;
    P_OUT2 := P_N * 2;
END $$)SQL");
        // The primary key lets a test make the routine fail by inserting a taken ID beforehand.
        admin.exec("CREATE TABLE IF NOT EXISTS T_SP_ROWS (ID integer PRIMARY KEY, TXT varchar(20))");
        // PCOMMIT is accepted but not acted on in the body. Any commit seen in these tests
        // therefore comes from the call layer, not from the routine.
        admin.exec(R"SQL(
CREATE OR REPLACE FUNCTION T_SP_WRITE(P_ID integer, P_TXT text, PCOMMIT text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO T_SP_ROWS (ID, TXT) VALUES (P_ID, P_TXT);
END $$)SQL");
        // The message is passed through '%', so a percent sign in it is plain text. RAISE
        // EXCEPTION without a code gives SQLSTATE P0001, which a test below expects.
        admin.exec(R"SQL(
CREATE OR REPLACE FUNCTION T_SP_REFUSE(P_MSG text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION '%', P_MSG;
END $$)SQL");
        admin.exec(R"SQL(
CREATE OR REPLACE FUNCTION T_SF_JOIN(P_A text, P_B integer) RETURNS text
LANGUAGE plpgsql AS $$
BEGIN
    RETURN P_A || '-' || P_B;
END $$)SQL");
        // It reads and changes nothing, so it can run without a transaction, which the test of
        // setOpensTransaction uses.
        admin.exec(R"SQL(
CREATE OR REPLACE FUNCTION T_SF_COUNT() RETURNS integer
LANGUAGE sql STABLE AS $$ SELECT count(*)::integer FROM T_SP_ROWS $$)SQL");
        // A procedure that may return no row at all.
        admin.exec(R"SQL(
CREATE OR REPLACE FUNCTION T_SP_MAYBE(P_X integer, OUT P_Y text) RETURNS SETOF text
LANGUAGE plpgsql AS $$
BEGIN
    IF P_X > 0 THEN
        P_Y := 'row ' || P_X;
        RETURN NEXT;
    END IF;
END $$)SQL");
    }

    // The fixture objects, which hold references to these sessions, are gone by the time this
    // runs.
    static void TearDownTestSuite()
    {
        delete s_his;
        s_his = nullptr;
        delete s_check;
        s_check = nullptr;
    }
    void SetUp() override
    {
        TestEnvironment::SetUp();
        // TRUNCATE needs an exclusive lock on the table. A transaction still open on his that had
        // touched the table would make this wait, which is why TearDown rolls his back.
        check.exec("TRUNCATE T_SP_ROWS");
    }
    // The session of these tests is their own: what a test leaves open on it is undone.
    void TearDown() override
    {
        TestEnvironment::TearDown();
        his.rollback();
    }

    // Counted on the other session, which does not see uncommitted rows: work still open on his
    // counts as 0 here, although his itself sees it.
    int rowsSeenByOthers() { return check.scalar("SELECT count(*) FROM T_SP_ROWS").toInt(); }

    static inline DbSession* s_his = nullptr;
    static inline DbSession* s_check = nullptr;
    // Bound when the test object is built. SetUpTestSuite has run by then, so the pointers are
    // set.
    DbSession& his = *s_his;
    DbSession& check = *s_check;

    // Listed in the order of the SQL declaration, outputs included, with the directions mixed on
    // purpose: a call that bound by position in this list, and not by position among the inputs,
    // would put values in the wrong places.
    TStoredProc order{"SP_Order",
                      "T_SP_ORDER",
                      false,
                      {{"P_A", P::In, P::Text},
                       {"P_N", P::In, P::Number},
                       {"P_OUT1", P::Out, P::Text},
                       {"P_IO", P::InOut, P::Integer},
                       {"P_C", P::In, P::Text},
                       {"P_OUT2", P::Out, P::Number}}};
    // The parameter named PCOMMIT is what the call layer looks at: "Y" commits with the call,
    // while "N" or no value leaves the transaction open.
    TStoredProc write{"SP_Write",
                      "T_SP_WRITE",
                      false,
                      {{"P_ID", P::In, P::Integer}, {"P_TXT", P::In, P::Text}, {"PCOMMIT", P::In, P::Text}}};
    TStoredProc refuse{"SP_Refuse", "T_SP_REFUSE", false, {{"P_MSG", P::In, P::Text}}};
};

TEST_F(StoredProcTest, InputsGoInDeclaredOrderAndOutputsComeBackByName)
{
    // Six parameters but four marks: P_A, P_N, P_IO and P_C go in, and the two pure outputs are
    // left out.
    EXPECT_EQ(order.callStatement(), "SELECT * FROM T_SP_ORDER(?,?,?,?)");
    order.setParam("p_a", QString::fromUtf8("甲"));  // names are case-blind
    order.setParam("P_N", 12.5);
    order.setParam("P_IO", 7);
    order.setParam("P_C", QString::fromUtf8("乙"));
    // The routine joins its four inputs into P_OUT1, returns 7 * 10 = 70 in P_IO and 12.5 * 2 = 25
    // in P_OUT2.
    order.ExecProc(his);
    EXPECT_EQ(order.ParamByName("P_OUT1").asString(), QString::fromUtf8("甲|12.5|7|乙"));
    EXPECT_EQ(order.ParamByName("P_IO").asInteger(), 70) << "an in/out parameter receives the returned value";
    EXPECT_DOUBLE_EQ(order.ParamByName("P_OUT2").asFloat(), 25.0);
    EXPECT_TRUE(order.ParamByName("P_A").value.isNull()) << "the call's inputs do not outlive it";
    EXPECT_FALSE(order.Result().isValid()) << "a procedure has no Result";
}

// A shared component must not hand one caller's values to the next caller: a parameter
// the call does not set binds its declared value (NULL unless declared), whatever an
// earlier call, a refused one included, had set.
TEST_F(StoredProcTest, EveryCallBindsEveryParameter)
{
    order.setParam("P_A", QString::fromUtf8("甲"));
    order.setParam("P_N", 12.5);
    order.setParam("P_IO", 7);
    order.setParam("P_C", QString::fromUtf8("乙"));
    order.ExecProc(his);
    ASSERT_EQ(order.ParamByName("P_IO").asInteger(), 70);

    // P_A alone is set this time. The other three inputs must go in as NULL, although the last
    // call set them and left 70 in P_IO.
    order.setParam("P_A", QString::fromUtf8("丙"));
    order.ExecProc(his);
    EXPECT_EQ(order.ParamByName("P_OUT1").asString(), QString::fromUtf8("丙|<null>|<null>|<null>"))
        << "neither the earlier inputs nor the in/out value returned by the earlier call go in again";

    // A declared value outlasts calls, unlike one set with setParam, which serves a single call.
    order.setDeclaredValue("P_N", 3);
    order.setParam("P_C", QString::fromUtf8("丁"));
    order.setParam("P_IO", QString("x"));  // refused before the call
    EXPECT_THROW(order.ExecProc(his), DbError);
    // Nothing was set since the refusal, so P_N goes in as its declared 3 and the rest as NULL.
    // The value given to P_C for the refused call must not turn up.
    order.ExecProc(his);
    EXPECT_EQ(order.ParamByName("P_OUT1").asString(), QString::fromUtf8("<null>|3|<null>|<null>"))
        << "a refused call's values are gone as well; the declared value stands in for the unset one";
    order.setParam("P_N", 4);
    order.ExecProc(his);
    EXPECT_DOUBLE_EQ(order.ParamByName("P_OUT2").asFloat(), 8.0) << "a value set for the call wins over the declared one";
    EXPECT_EQ(order.ParamByName("P_N").asInteger(), 3) << "and reads back as declared after it";

    // This call's PCOMMIT decides alone: "Y" of the call before does not commit this one.
    write.setParam("P_ID", 10);
    write.setParam("PCOMMIT", "Y");
    write.ExecProc(his);
    ASSERT_EQ(rowsSeenByOthers(), 1);
    // PCOMMIT is left unset and binds NULL, so row 11 stays uncommitted: his sees it, the other
    // session still counts one row.
    write.setParam("P_ID", 11);
    write.ExecProc(his);
    EXPECT_TRUE(his.inTransaction());
    EXPECT_EQ(rowsSeenByOthers(), 1);
    EXPECT_TRUE(his.scalar("SELECT TXT FROM T_SP_ROWS WHERE ID = 11").isNull()) << "P_TXT was not set for it";
}

// Empty text, text of blanks for a number, and an invalid QVariant all bind NULL, for each
// parameter type. NULL times a number is NULL in SQL, so the calculated outputs are null as well.
TEST_F(StoredProcTest, EmptyValuesGoInAsNull)
{
    order.setParam("P_A", QString(""));
    order.setParam("P_N", QString("  "));
    order.setParam("P_IO", QString(""));
    order.setParam("P_C", QVariant());
    order.ExecProc(his);
    EXPECT_EQ(order.ParamByName("P_OUT1").asString(), "<null>|<null>|<null>|<null>");
    EXPECT_TRUE(order.ParamByName("P_IO").value.isNull());
    EXPECT_TRUE(order.ParamByName("P_OUT2").value.isNull());
}

TEST_F(StoredProcTest, NumbersKeepEveryDigitAndTextThatIsNoNumberIsRefused)
{
    // Twenty digits before the point are more than a double can hold, so this passes only if the
    // text reaches the server without going through floating point.
    order.setParam("P_N", QString("12345678901234567890.25"));
    // A whole number written with a decimal part is accepted for an integer and arrives as 12. The
    // 7.5 further down has a real fraction and is refused, not rounded.
    order.setParam("P_IO", QString("12.0"));
    order.ExecProc(his);
    EXPECT_EQ(order.ParamByName("P_OUT1").asString(), "<null>|12345678901234567890.25|12|<null>");
    // Ends the transaction the first call opened; otherwise the inTransaction check after the
    // refusal would say nothing about the refused call.
    his.rollback();

    order.setParam("P_N", QString("12a"));
    EXPECT_THROW(order.ExecProc(his), DbError);
    EXPECT_FALSE(his.inTransaction()) << "refused before the call";
    order.setParam("P_N", 1);
    order.setParam("P_IO", QString("7.5"));
    EXPECT_THROW(order.ExecProc(his), DbError);
}

TEST_F(StoredProcTest, OutputsOfAnEarlierCallDoNotRemain)
{
    // The routine returns a row only for P_X above 0. The first call fills P_Y, the second gets no
    // row, and P_Y must then be null instead of keeping "row 1".
    TStoredProc maybe{"SP_Maybe", "T_SP_MAYBE", false, {{"P_X", P::In, P::Integer}, {"P_Y", P::Out, P::Text}}};
    maybe.setParam("P_X", 1);
    maybe.ExecProc(his);
    EXPECT_EQ(maybe.ParamByName("P_Y").asString(), "row 1");
    maybe.setParam("P_X", 0);  // no row comes back
    maybe.ExecProc(his);
    EXPECT_TRUE(maybe.ParamByName("P_Y").value.isNull());
    EXPECT_EQ(maybe.ParamByName("P_X").asInteger(), 0);
}

TEST_F(StoredProcTest, FunctionValueGoesToResult)
{
    // The third argument marks a function: it is called as an expression and its single value goes
    // to Result, not to a parameter.
    TStoredProc join{"SF_Join", "T_SF_JOIN", true, {{"P_A", P::In, P::Text}, {"P_B", P::In, P::Integer}}};
    EXPECT_EQ(join.callStatement(), "SELECT T_SF_JOIN(?,?) AS result");
    join.setParam("P_A", QString::fromUtf8("处方"));
    join.setParam("P_B", 3);
    join.ExecProc(his);
    EXPECT_EQ(join.Result().toString(), QString::fromUtf8("处方-3"));
    join.setParam("P_A", QString(""));
    join.ExecProc(his);
    EXPECT_TRUE(join.Result().isNull()) << "NULL || text is NULL: the empty text went in as NULL";
}

TEST_F(StoredProcTest, PcommitYCommitsTheSession)
{
    // Earlier work of the window is committed with the procedure's, as on Oracle.
    his.exec("INSERT INTO T_SP_ROWS (ID, TXT) VALUES (1, 'before')");
    // Row 1 is still uncommitted on his at this point. The "Y" call commits the whole transaction,
    // so the other session then sees rows 1 and 2.
    write.setParam("P_ID", 2);
    write.setParam("P_TXT", "proc");
    write.setParam("PCOMMIT", "Y");
    write.ExecProc(his);
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(rowsSeenByOthers(), 2);
}

// Inside a UnitOfWork a "Y" call neither commits nor fails. Rows 5 and 6 stand or fall with the
// unit.
TEST_F(StoredProcTest, PcommitYInsideAnOpenUnitIsThatUnitsWork)
{
    // The same work twice: once the unit is committed, once its scope ends without a commit and
    // both rows are rolled back.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        {
            UnitOfWork uow(his);
            his.exec("INSERT INTO T_SP_ROWS (ID, TXT) VALUES (5, 'unit')");
            write.setParam("P_ID", 6);
            write.setParam("P_TXT", "proc");
            write.setParam("PCOMMIT", "Y");
            ASSERT_NO_THROW(write.ExecProc(his));
            EXPECT_TRUE(his.inTransaction()) << "the unit commits, not the routine";
            EXPECT_EQ(rowsSeenByOthers(), 0);
            if (keep)
                uow.commit();
        }
        EXPECT_FALSE(his.inTransaction());
        EXPECT_EQ(rowsSeenByOthers(), keep ? 2 : 0);
        // Clears the committed rows, as the second pass inserts the same IDs again.
        check.exec("DELETE FROM T_SP_ROWS");
    }
}

// The routine's insert hits the taken key 7. The error undoes the whole transaction, the "before"
// row included, so the other session sees nothing.
TEST_F(StoredProcTest, AFailedPcommitYCallLeavesNothingOpen)
{
    his.exec("INSERT INTO T_SP_ROWS (ID, TXT) VALUES (7, 'before')");
    write.setParam("P_ID", 7);  // the key is taken: the routine's insert fails
    write.setParam("P_TXT", "proc");
    write.setParam("PCOMMIT", "Y");
    EXPECT_THROW(write.ExecProc(his), DbError);
    EXPECT_FALSE(his.inTransaction()) << "rolled back with the call, never left open";
    EXPECT_EQ(rowsSeenByOthers(), 0);
}

TEST_F(StoredProcTest, APcommitYCallGoesToTheServerWithItsCommit)
{
    write.setParam("P_ID", 2);
    write.setParam("P_TXT", "proc");
    write.setParam("PCOMMIT", "Y");
    // Read after the values are set and just before the call, so the difference counts the trips
    // of the call alone.
    const quint64 before = his.roundTrips();
    write.ExecProc(his);
    EXPECT_EQ(his.roundTrips() - before, 1u) << "BEGIN, the call and COMMIT in one round trip";
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(rowsSeenByOthers(), 1);
}

// Calls sent in a pipeline go to the server together; each one's answer is read into its
// component when taken, and a call that would commit by itself is refused.
TEST_F(StoredProcTest, SentCallsTravelTogetherAndAreTakenInTurn)
{
    {
        UnitOfWork uow(his);
        DbResult first, second;
        const quint64 before = his.roundTrips();
        {
            // While this object lives, the statements are queued for the server and not waited for
            // one by one. The answers are taken after its scope has ended.
            DbSession::Pipeline together(his);
            write.setParam("P_ID", 9);
            write.setParam("P_TXT", "sent");
            // Must not be "Y": Send refuses a call that would commit by itself, as the end of this
            // test shows.
            write.setParam("PCOMMIT", "N");
            first = write.Send(his);
            order.setParam("P_A", "a");
            order.setParam("P_N", 4);
            order.setParam("P_IO", 5);
            order.setParam("P_C", "c");
            second = order.Send(his);
            EXPECT_TRUE(order.ParamByName("P_A").value.isNull()) << "the sent call's inputs do not outlive it";
        }
        // Taken before the first call's answer, although it was sent second: each DbResult belongs
        // to its own call, so the order of taking is free here.
        order.Take(second);
        EXPECT_EQ(his.roundTrips() - before, 1u) << "BEGIN and both calls in one round trip";
        EXPECT_EQ(order.ParamByName("P_OUT1").asString(), "a|4|5|c");
        EXPECT_EQ(order.ParamByName("P_IO").asInteger(), 50);
        write.Take(first);
        EXPECT_EQ(rowsSeenByOthers(), 0) << "the unit's work until it commits";
        uow.commit();
    }
    EXPECT_EQ(rowsSeenByOthers(), 1);

    // No unit and no pipeline is open here. The refusal comes before anything is begun on the
    // session, so no transaction is left, and the component is cleared as after a normal call.
    write.setParam("P_ID", 10);
    write.setParam("PCOMMIT", "Y");
    EXPECT_THROW(write.Send(his), DbError);
    EXPECT_FALSE(his.inTransaction());
    EXPECT_TRUE(write.ParamByName("PCOMMIT").value.isNull()) << "refused, its values are gone too";
}

// A unit whose last statement is the call: the call and the unit's commit in one round
// trip, the outputs read after; the unit's earlier work is committed with it.
TEST_F(StoredProcTest, ACallThatEndsItsUnitCommitsInTheSameRoundTrip)
{
    {
        UnitOfWork uow(his);
        his.exec("INSERT INTO T_SP_ROWS (ID, TXT) VALUES (8, 'unit')");
        order.setParam("P_A", "a");
        order.setParam("P_N", 2);
        order.setParam("P_IO", 3);
        order.setParam("P_C", "c");
        // The insert above has already gone to the server and opened the transaction, so the one
        // trip counted here holds the call and the commit.
        const quint64 before = his.roundTrips();
        // Takes the place of ExecProc followed by uow.commit(). The outputs are still filled: 3 *
        // 10 = 30 in P_IO and 2 * 2 = 4 in P_OUT2.
        ExecProcAndCommit(order, his, uow);
        EXPECT_EQ(his.roundTrips() - before, 1u);
    }
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(rowsSeenByOthers(), 1);
    EXPECT_EQ(order.ParamByName("P_OUT1").asString(), "a|2|3|c");
    EXPECT_EQ(order.ParamByName("P_IO").asInteger(), 30);
    EXPECT_EQ(order.ParamByName("P_OUT2").asInteger(), 4);
    EXPECT_TRUE(order.ParamByName("P_A").value.isNull()) << "the inputs are back at their declared values";

    // A refusal: its message, and nothing of the unit kept.
    {
        // The routine raises, so the commit sent along with it must not take effect: row 9,
        // inserted earlier in the same unit, has to vanish too.
        UnitOfWork uow(his);
        his.exec("INSERT INTO T_SP_ROWS (ID, TXT) VALUES (9, 'unit')");
        refuse.setParam("P_MSG", QString::fromUtf8("余额不足"));
        try {
            ExecProcAndCommit(refuse, his, uow);
            // Records the failure without leaving the test, so the checks after the unit's end
            // still run.
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8("余额不足"))) << e.text().toStdString();
        }
    }
    EXPECT_FALSE(his.inTransaction());
    // The one row is ID 8, committed by the first part of this test.
    EXPECT_EQ(rowsSeenByOthers(), 1) << "the refused unit's row is not kept";
    EXPECT_EQ(check.scalar("SELECT count(*) FROM T_SP_ROWS WHERE ID=9").toInt(), 0);

    // Inside an outer unit the inner unit's commit keeps its work for the outer one, which
    // alone decides.
    {
        UnitOfWork outer(his);
        his.exec("INSERT INTO T_SP_ROWS (ID, TXT) VALUES (10, 'outer')");
        {
            UnitOfWork inner(his);
            write.setParam("P_ID", 11);
            write.setParam("P_TXT", "inner");
            write.setParam("PCOMMIT", "N");
            // The inner unit ends here but nothing reaches the other session. Both rows are
            // visible on his until the outer scope ends without a commit and takes them back.
            ExecProcAndCommit(write, his, inner);
        }
        EXPECT_TRUE(his.inTransaction());
        EXPECT_EQ(his.scalar("SELECT count(*) FROM T_SP_ROWS WHERE ID IN (10, 11)").toInt(), 2);
        EXPECT_EQ(rowsSeenByOthers(), 1);
    }
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(rowsSeenByOthers(), 1) << "the outer unit rolled back both";
}

TEST_F(StoredProcTest, PcommitNLeavesTheTransactionToTheCaller)
{
    write.setParam("P_ID", 3);
    write.setParam("P_TXT", "proc");
    write.setParam("PCOMMIT", "N");
    write.ExecProc(his);
    EXPECT_TRUE(his.inTransaction());
    EXPECT_EQ(rowsSeenByOthers(), 0);
    // Undoes row 3, so the second half can insert the same ID and end with a commit instead.
    his.rollback();
    EXPECT_EQ(rowsSeenByOthers(), 0);

    write.setParam("P_ID", 3);
    write.setParam("P_TXT", "proc");
    write.setParam("PCOMMIT", "N");
    write.ExecProc(his);
    EXPECT_TRUE(his.inTransaction());
    his.commit();
    EXPECT_EQ(rowsSeenByOthers(), 1);
}

TEST_F(StoredProcTest, RaisedMessageArrivesAsTheErrorText)
{
    const QString msg = QString::fromUtf8("库存不足，不能发药！");
    refuse.setParam("P_MSG", msg);
    try {
        refuse.ExecProc(his);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(msg)) << e.text().toStdString();
        // P0001 is the SQLSTATE PostgreSQL gives to a plain RAISE EXCEPTION.
        EXPECT_EQ(e.sqlState(), "P0001");
    }
    EXPECT_FALSE(his.inTransaction()) << "a refused first write leaves no transaction open";
}

// An error normally makes a PostgreSQL transaction unusable until it is rolled back. Here the
// transaction opened by the first call must survive the refused second one, and the commit must
// still keep row 4.
TEST_F(StoredProcTest, RefusalInsideAUnitOfWorkUndoesOnlyItself)
{
    write.setParam("P_ID", 4);
    write.setParam("P_TXT", "kept");
    write.setParam("PCOMMIT", "N");
    write.ExecProc(his);
    refuse.setParam("P_MSG", QString::fromUtf8("拒绝"));
    EXPECT_THROW(refuse.ExecProc(his), DbError);
    ASSERT_TRUE(his.inTransaction());
    his.commit();
    EXPECT_EQ(rowsSeenByOthers(), 1);
}

TEST_F(StoredProcTest, RoutineThatNeedsNoTransactionLeavesTheSessionOutOfOne)
{
    TStoredProc count{"SF_Count", "T_SF_COUNT", true, {}};
    EXPECT_TRUE(count.opensTransaction()) << "by default a call opens the transaction";
    count.ExecProc(his);
    EXPECT_TRUE(his.inTransaction());
    his.rollback();

    // Meant for routines that just read: the call then leaves the session outside a transaction,
    // so nothing has to be ended afterwards.
    count.setOpensTransaction(false);
    count.ExecProc(his);
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(count.Result().toInt(), 0);

    // Inside an open unit of work it runs there and sees the work.
    his.exec("INSERT INTO T_SP_ROWS (ID, TXT) VALUES (5, 'open')");
    // The setting does not take the call out of a transaction already open: it runs inside it and
    // counts the uncommitted row, giving 1.
    count.ExecProc(his);
    EXPECT_EQ(count.Result().toInt(), 1);
    EXPECT_TRUE(his.inTransaction());
}

TEST_F(StoredProcTest, ParamByNameRefusesAnUnknownName)
{
    EXPECT_THROW(order.ParamByName("P_NONE"), std::out_of_range);
    order.setDeclaredValue("P_N", 5);
    order.setParam("P_A", "x");
    order.setParam("P_N", 6);
    order.setParam("P_OUT1", "old");
    // Resets inputs and outputs alike without a call: P_A and P_OUT1 become null, while P_N
    // returns to its declared 5, not to the 6 set after it.
    order.clearValues();
    EXPECT_TRUE(order.ParamByName("P_A").value.isNull());
    EXPECT_EQ(order.ParamByName("P_N").asInteger(), 5) << "back to its declared value";
    EXPECT_TRUE(order.ParamByName("P_OUT1").value.isNull());
}

// ---------------------------------------------------------------------------------------
// The components of the data module against the routines of the database: the same
// parameters in the same order, directions and types, and a function exactly where the
// component expects a Result.

// Routines whose components the data module declares already but whose subsystems have
// not written them yet. A routine that arrives must leave this list.
// Every component's routine is written now; a new component whose routine comes later
// names it here.
const QSet<QString> kNotWrittenYet = {};

// One parameter as PostgreSQL stores it: the name is in lower case unless it was quoted when
// created, and the type is spelled as format_type writes it.
struct CatalogueParam {
    QString name;
    QChar mode;  // pg_proc.proargmodes: i, o, b
    QString type;
};
// returns and params are filled just when overloads is 1; otherwise they stay empty, so look at
// overloads first.
struct CatalogueRoutine {
    int overloads = 0;
    QString returns;
    std::vector<CatalogueParam> params;
};

// Reads the declaration of a routine from pg_proc. lower() matches the folding of unquoted names,
// and pg_function_is_visible keeps to routines that can be called without a schema name.
CatalogueRoutine catalogue(DbSession& db, const QString& name)
{
    CatalogueRoutine r;
    r.overloads = db.scalar({"SELECT count(*) FROM pg_proc p WHERE p.proname = lower(?) AND pg_function_is_visible(p.oid)",
                            {name}})
                      .toInt();
    // With none or several of this name there is no single declaration to describe; the caller
    // decides what that means.
    if (r.overloads != 1)
        return r;
    // For a routine with outputs this is the type of the single OUT parameter, or "record" if
    // there are several; without outputs it is the declared type, such as "void".
    r.returns = db.scalar({"SELECT format_type(p.prorettype, NULL) FROM pg_proc p"
                          " WHERE p.proname = lower(?) AND pg_function_is_visible(p.oid)",
                          {name}})
                    .toString();
    // proallargtypes and proargmodes are NULL when all parameters are plain inputs. The types then
    // come from proargtypes, and the modes are made up as one 'i' for each parameter. The arrays
    // are unnested side by side, and the ordinality keeps the declared order, on which the
    // comparison by position depends.
    auto q = db.exec({"SELECT a.name, a.mode::text, format_type(a.type, NULL) FROM pg_proc p,"
                     " unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), p.proargnames,"
                     "        coalesce(p.proargmodes, array_fill('i'::\"char\", ARRAY[p.pronargs])))"
                     "   WITH ORDINALITY AS a(type, name, mode, ord)"
                     " WHERE p.proname = lower(?) AND pg_function_is_visible(p.oid) ORDER BY a.ord",
                     {name}});
    while (q.next())
        r.params.push_back({q.value(0).toString(), q.value(1).toString().at(0), q.value(2).toString()});
    return r;
}

// Translates a direction into the letter of pg_proc. The final '?' is none of the letters compared
// here, so an unknown direction shows up as a mismatch.
QChar modeOf(P::Dir dir)
{
    switch (dir) {
    case P::In: return u'i';
    case P::Out: return u'o';
    case P::InOut: return u'b';
    }
    return u'?';
}

// Compares with the full names of format_type, hence "character varying" and not varchar; lengths
// are not part of them. Any of the three integer widths will do for Integer, while Number takes
// numeric alone and not a floating type.
bool typeMatches(P::Type type, const QString& pgType)
{
    switch (type) {
    case P::Text: return pgType == "text" || pgType == "character varying" || pgType == "character";
    case P::Number: return pgType == "numeric";
    case P::Integer: return pgType == "integer" || pgType == "bigint" || pgType == "smallint";
    }
    return false;
}

TEST_F(StoredProcTest, DataModuleComponentsMatchTheDatabasesRoutines)
{
    TfrmDB fresh;  // the components as declared, before any caller set a value
    int checked = 0;
    QSet<QString> declared;
    // Each component is compared with its routine by position, since calls bind by position: two
    // swapped parameters of the same type would otherwise go unnoticed until wrong data was
    // stored.
    for (const TStoredProc* sp : fresh.storedProcs()) {
        const QString routine = sp->storedProcName();
        declared << routine;
        SCOPED_TRACE((sp->componentName() + " → " + routine).toStdString());
        const CatalogueRoutine r = catalogue(check, routine);
        // A missing routine is a failure unless the list names it. Either way there is nothing to
        // compare, so the loop goes on to the next component.
        if (r.overloads == 0) {
            EXPECT_TRUE(kNotWrittenYet.contains(routine)) << "the database has no routine of this name";
            continue;
        }
        EXPECT_FALSE(kNotWrittenYet.contains(routine)) << "written now: take it off the list of routines to come";
        ASSERT_EQ(r.overloads, 1) << "one routine of a name: the call does not choose among overloads";
        ++checked;
        // Must stop the test on a difference: the loop below indexes both lists with the same k.
        ASSERT_EQ(r.params.size(), sp->params().size());
        bool outputs = false;
        for (size_t k = 0; k < r.params.size(); ++k) {
            const TStoredProc::Param& mine = sp->params()[k];
            const CatalogueParam& theirs = r.params[k];
            // The component's names are lowered first, as the catalogue holds them folded.
            EXPECT_EQ(mine.name.toLower(), theirs.name) << "parameter " << k;
            EXPECT_EQ(modeOf(mine.dir), theirs.mode) << mine.name.toStdString();
            EXPECT_TRUE(typeMatches(mine.type, theirs.type))
                << mine.name.toStdString() << " is declared " << int(mine.type) << ", the routine has "
                << theirs.type.toStdString();
            // An in/out parameter counts as an output too. The flag decides below which return
            // type is right for a function and which for a procedure.
            outputs = outputs || mine.dir != P::In;
        }
        // A function gives its value as Result; a procedure its OUT parameters, or nothing.
        if (sp->isFunction())
            EXPECT_TRUE(!outputs && r.returns != "void" && r.returns != "record") << r.returns.toStdString();
        else
            EXPECT_TRUE(r.returns == "void" || (outputs && r.returns != "void")) << r.returns.toStdString();
    }
    // Guards against a pass that compared nothing, for instance if the data module listed no
    // components.
    EXPECT_GE(checked, 3) << "the routines written so far are checked";
    for (const QString& name : kNotWrittenYet)
        EXPECT_TRUE(declared.contains(name)) << name.toStdString() << " is no component of the data module";
    // A declared value is readable before any call, as the component has just been built and no
    // caller has set it.
    EXPECT_EQ(fresh.SP_YS_GHF000.ParamByName("PGHYS00").value.toInt(), 0) << "preset \"0\"";
}

}  // namespace
