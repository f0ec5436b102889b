#include "db/DbSession.h"
#include "db/UnitOfWork.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// A statement the session has run once is prepared under a name of its own at its next run
// and runs by that name from then on, so that the server does not plan it afresh each time.
// What the server holds is read from pg_prepared_statements of the session's own connection
// (no other connection can see it); the rows and the other workstation's changes through a
// second connection.
namespace {

// A column of the first row, by name.
QVariant firstRow(const DbResult& r, const char* column)
{
    return r.valueAt(0, r.indexOf(QString::fromLatin1(column)));
}

class NamedStatementsTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        admin.exec("CREATE TABLE IF NOT EXISTS t_named (id int PRIMARY KEY, txt varchar(20))");
        admin.exec("TRUNCATE t_named");
        admin.exec("DROP TABLE IF EXISTS t_shape");
        admin.exec("INSERT INTO t_named VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    }
    // How many names the session's server process holds for the text as it was sent ($n).
    int names(const QString& sent)
    {
        return his.scalar({"SELECT count(*) FROM pg_prepared_statements WHERE statement = ?", {sent}}).toInt();
    }
    int count(const QString& where = "true")
    {
        return admin.scalar("SELECT count(*) FROM t_named WHERE " + where).toInt();
    }
    TestSession admin{"named_admin", true};
};

TEST_F(NamedStatementsTest, ARepeatedStatementIsPreparedOnceAndRunsByItsName)
{
    const QString text = "SELECT txt AS repeated FROM t_named WHERE id = ?";
    const QString sent = "SELECT txt AS repeated FROM t_named WHERE id = $1";
    his.exec("SELECT 1");
    const quint64 before = his.roundTrips();
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(his.scalar({text, {i}}).toString(), QString(QChar(u'a' + i - 1)));
    EXPECT_EQ(his.roundTrips() - before, 3u) << "the prepare travels with the second run";
    EXPECT_EQ(names(sent), 1);
    // The third run went by the name: one plan asked of it.
    EXPECT_EQ(his.scalar({"SELECT generic_plans + custom_plans FROM pg_prepared_statements WHERE statement = ?", {sent}})
                  .toInt(),
              1);

    // Inside open work the same name serves, one round trip a statement as before.
    {
        UnitOfWork work(his);
        his.exec({"UPDATE t_named SET txt = ? WHERE id = ?", {"x", 1}});
        const quint64 inWork = his.roundTrips();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(his.scalar({text, {1}}).toString(), "x") << "the work's own change is seen";
        EXPECT_EQ(his.roundTrips() - inWork, 3u);
        work.commit();
    }
    EXPECT_EQ(names(sent), 1);
    EXPECT_EQ(count("txt = 'x'"), 1);
    EXPECT_EQ(his.scalar({"SELECT generic_plans + custom_plans FROM pg_prepared_statements WHERE statement = ?", {sent}})
                  .toInt(),
              4);
}

TEST_F(NamedStatementsTest, AStatementRunOnceStaysUnnamed)
{
    EXPECT_EQ(his.scalar({"SELECT txt || ? FROM t_named WHERE id = 2", {"!"}}).toString(), "b!");
    EXPECT_EQ(names("SELECT txt || $1 FROM t_named WHERE id = 2"), 0);
    // Nor does a statement that only ever failed take a name.
    for (int i = 0; i < 3; ++i)
        EXPECT_THROW(his.exec({"INSERT INTO t_named SELECT ?, ?", {1, "dup"}}), DbError);
    EXPECT_EQ(names("INSERT INTO t_named SELECT $1, $2"), 0);
    his.rollback();
}

TEST_F(NamedStatementsTest, TheServerHoldsThreeHundredNamesAtMostAndTheRestRunUnnamed)
{
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 320; ++i)
            ASSERT_EQ(his.scalar({QStringLiteral("SELECT ?::int + %1").arg(i), {round}}).toInt(), round + i);
    // The session's other statements (of the tests before) hold names too.
    EXPECT_GE(his.scalar("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE 'SELECT $1::int + %'")
                  .toInt(),
              200);
    EXPECT_EQ(his.scalar("SELECT count(*) FROM pg_prepared_statements WHERE name LIKE 'mzys%'").toInt(), 300);
    // A statement that drops them all drops the session's names with them: the statements
    // run on, and take names again.
    his.exec("DEALLOCATE ALL");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(his.scalar({"SELECT ?::int + 7", {i}}).toInt(), i + 7);
    EXPECT_EQ(names("SELECT $1::int + 7"), 1);
}

TEST_F(NamedStatementsTest, AfterALostConnectionTheStatementRunsAndIsPreparedAgain)
{
    const QString text = "SELECT txt AS after_loss FROM t_named WHERE id = ?";
    const QString sent = "SELECT txt AS after_loss FROM t_named WHERE id = $1";
    for (int i = 0; i < 3; ++i)
        his.scalar({text, {2}});
    ASSERT_EQ(names(sent), 1);
    const int pid = his.backendPid();
    admin.exec({"SELECT pg_terminate_backend(?)", {pid}});
    // Outside any work the read goes once more on a new connection, by the name it takes there.
    EXPECT_EQ(his.scalar({text, {2}}).toString(), "b");
    EXPECT_NE(his.backendPid(), pid);
    EXPECT_EQ(his.scalar({text, {3}}).toString(), "c");
    EXPECT_EQ(names(sent), 1) << "prepared again on the new connection";

    // The same inside open work: the work is lost, the next work runs by a new name.
    {
        UnitOfWork work(his);
        his.exec({"UPDATE t_named SET txt = ? WHERE id = ?", {"lost", 2}});
        admin.exec({"SELECT pg_terminate_backend(?)", {his.backendPid()}});
        EXPECT_THROW(his.scalar({text, {2}}), DbError);
    }
    {
        UnitOfWork work(his);
        his.exec({"UPDATE t_named SET txt = ? WHERE id = ?", {"kept", 2}});
        EXPECT_EQ(his.scalar({text, {2}}).toString(), "kept");
        EXPECT_EQ(his.scalar({text, {2}}).toString(), "kept");
        work.commit();
    }
    EXPECT_EQ(count("txt = 'kept'"), 1);
}

TEST_F(NamedStatementsTest, ATableThatChangedShapeBetweenTwoRunsStillAnswersRight)
{
    admin.exec("CREATE TABLE t_shape (id int, a text)");
    admin.exec("INSERT INTO t_shape VALUES (1, 'x')");
    const QString text = "SELECT * FROM t_shape WHERE id = ?";
    QStringList traced;
    his.setStatementTrace([&](const QByteArray& sql, const QList<QByteArray>&) { traced << QString::fromUtf8(sql); });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(his.exec({text, {1}}).columnCount(), 2);
    ASSERT_EQ(names("SELECT * FROM t_shape WHERE id = $1"), 1);

    // Outside any work.
    admin.exec("ALTER TABLE t_shape ADD COLUMN b text DEFAULT 'y'");
    traced.clear();
    DbResult r = his.exec({text, {1}});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.columnCount(), 3);
    EXPECT_EQ(r.value("b").toString(), "y");
    EXPECT_EQ(traced, QStringList{"SELECT * FROM t_shape WHERE id = $1"}) << "traced once, as it took effect";
    his.setStatementTrace({});
    // A read too.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(his.read({text, {1}}).columnCount(), 3);
    admin.exec("ALTER TABLE t_shape ADD COLUMN c int DEFAULT 7");
    EXPECT_EQ(firstRow(his.read({text, {1}}), "c").toInt(), 7);

    // Inside open work: the refused statement undoes only itself and runs once more; the
    // work's write before it stays.
    for (int i = 0; i < 3; ++i)
        his.exec({text, {1}});
    admin.exec("ALTER TABLE t_shape ADD COLUMN d text DEFAULT 'z'");
    {
        UnitOfWork work(his);
        his.exec({"INSERT INTO t_named VALUES (?, ?)", {10, "work"}});
        EXPECT_EQ(firstRow(his.exec({text, {1}}), "d").toString(), "z");
        work.commit();
    }
    EXPECT_EQ(count("id = 10"), 1);

    // In a pipeline of the open work, and in one whose queue opens the work.
    for (int i = 0; i < 3; ++i)
        his.exec({text, {1}});
    admin.exec("ALTER TABLE t_shape ADD COLUMN e text DEFAULT 'w'");
    {
        UnitOfWork work(his);
        his.exec({"INSERT INTO t_named VALUES (?, ?)", {11, "before"}});
        DbSession::Pipeline together(his);
        his.exec({"INSERT INTO t_named VALUES (?, ?)", {12, "queued"}});
        DbResult shaped = his.exec({text, {1}});
        his.exec({"INSERT INTO t_named VALUES (?, ?)", {13, "queued"}});
        work.commit();
        EXPECT_EQ(firstRow(shaped, "e").toString(), "w");
    }
    EXPECT_EQ(count("id in (11, 12, 13)"), 3);
    for (int i = 0; i < 3; ++i)
        his.exec({text, {1}});
    admin.exec("ALTER TABLE t_shape ADD COLUMN f text DEFAULT 'v'");
    {
        UnitOfWork work(his);
        DbSession::Pipeline together(his);
        his.exec({"INSERT INTO t_named VALUES (?, ?)", {14, "opens"}});
        DbResult shaped = his.exec({text, {1}});
        EXPECT_EQ(firstRow(shaped, "f").toString(), "v");
        his.exec({"INSERT INTO t_named VALUES (?, ?)", {15, "after"}});
        work.commit();
    }
    EXPECT_EQ(count("id in (14, 15)"), 2);
    EXPECT_FALSE(his.inTransaction());
}

TEST_F(NamedStatementsTest, ATemporaryTableRecreatedWithAnotherShapeStillAnswersRight)
{
    {
        UnitOfWork work(his);
        his.exec("CREATE TEMP TABLE t_tmp (a int)");
        his.exec("INSERT INTO t_tmp VALUES (1)");
        work.commit();
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(his.exec("SELECT * FROM t_tmp").columnCount(), 1);
    {
        UnitOfWork work(his);
        his.exec("DROP TABLE t_tmp");
        his.exec("CREATE TEMP TABLE t_tmp (a int, b text)");
        his.exec("INSERT INTO t_tmp VALUES (2, 'z')");
        DbResult r = his.exec("SELECT * FROM t_tmp");
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.columnCount(), 2);
        EXPECT_EQ(r.value("a").toInt(), 2);
        EXPECT_EQ(r.value("b").toString(), "z");
        work.commit();
    }
    EXPECT_EQ(firstRow(his.exec("SELECT * FROM t_tmp"), "b").toString(), "z");
    his.exec("DROP TABLE t_tmp");
    his.commit();
}

TEST_F(NamedStatementsTest, AFailureInPipelinedWorkBeforeThePrepareLeavesNoNameBehind)
{
    const QString text = "INSERT INTO t_named (txt, id) VALUES (?, ?)";
    const QString sent = "INSERT INTO t_named (txt, id) VALUES ($1, $2)";
    his.exec({text, {"once", 20}});
    his.commit();
    {
        UnitOfWork work(his);
        DbSession::Pipeline together(his);
        his.exec({"INSERT INTO t_named (id, txt) VALUES (?, ?)", {1, "duplicate"}});
        his.exec({text, {"skipped", 21}});
        EXPECT_THROW(work.commit(), DbError);
    }
    EXPECT_EQ(names(sent), 0) << "the server skipped the prepare";
    // Had the name been remembered, this run would go by it and be refused: it is
    // prepared now instead.
    his.exec({text, {"next", 22}});
    his.commit();
    EXPECT_EQ(names(sent), 1);
    EXPECT_EQ(count("id >= 20"), 2);

    // A name prepared inside work that is undone stays the server's, and serves on.
    {
        UnitOfWork work(his);
        his.exec({"SELECT txt AS undone FROM t_named WHERE id = ?", {1}});
        his.exec({"SELECT txt AS undone FROM t_named WHERE id = ?", {1}});
        his.exec({text, {"undone", 23}});
    }
    EXPECT_EQ(names("SELECT txt AS undone FROM t_named WHERE id = $1"), 1);
    EXPECT_EQ(his.scalar({"SELECT txt AS undone FROM t_named WHERE id = ?", {2}}).toString(), "b");
    EXPECT_EQ(count("id = 23"), 0);
}

TEST_F(NamedStatementsTest, AReadInIndexOrderAndAPlainReadOfOneTextHaveNamesOfTheirOwn)
{
    const QString text = "select txt from t_named where id >= ? order by id limit 2";
    const QString sent = "select txt from t_named where id >= $1 order by id limit 2";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(his.read({text, {2}}).valueAt(0, 0).toString(), "b");
        EXPECT_EQ(his.readInIndexOrder({text, {2}}).valueAt(0, 0).toString(), "b");
    }
    EXPECT_EQ(names(sent), 2);
    EXPECT_EQ(his.scalar({"SELECT count(DISTINCT name) FROM pg_prepared_statements WHERE statement = ?", {sent}}).toInt(),
              2);
    // The read in index order still plans without bitmap scans, the plain read with them.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(his.readInIndexOrder("select current_setting('enable_bitmapscan')").valueAt(0, 0).toString(), "off");
        EXPECT_EQ(his.read("select current_setting('enable_bitmapscan')").valueAt(0, 0).toString(), "on");
    }
}

TEST_F(NamedStatementsTest, ValuesOfDifferentTypesForOneTextHaveNamesOfTheirOwn)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(his.scalar({"SELECT octet_length(?)", {QByteArray("\x00\x01\x02", 3)}}).toInt(), 3);
        EXPECT_EQ(his.scalar({"SELECT octet_length(?)", {QString::fromUtf8("héllo")}}).toInt(), 6);
        EXPECT_TRUE(his.scalar({"SELECT octet_length(?)", {QString()}}).isNull());
    }
    EXPECT_EQ(names("SELECT octet_length($1)"), 2);
    EXPECT_EQ(his.scalar("SELECT string_agg(parameter_types::text, ',' ORDER BY parameter_types::text) "
                         "FROM pg_prepared_statements WHERE statement = 'SELECT octet_length($1)'")
                  .toString(),
              "{bytea},{text}");
}

TEST_F(NamedStatementsTest, ANameTheServerDroppedIsForgottenAndTheStatementRunsAgain)
{
    const QString text = "SELECT txt AS dropped FROM t_named WHERE id = ?";
    for (int i = 0; i < 3; ++i)
        his.scalar({text, {1}});
    ASSERT_EQ(names("SELECT txt AS dropped FROM t_named WHERE id = $1"), 1);
    UnitOfWork work(his);
    his.exec({"UPDATE t_named SET txt = ? WHERE id = ?", {"w", 3}});
    // A routine drops the connection's prepared statements behind the session's back.
    his.exec("DO $$ BEGIN EXECUTE 'DEALLOCATE ALL'; END $$");
    ASSERT_EQ(names("SELECT txt AS dropped FROM t_named WHERE id = $1"), 0);
    EXPECT_EQ(his.scalar({text, {1}}).toString(), "a");
    EXPECT_EQ(his.scalar({text, {3}}).toString(), "w") << "the work goes on";
    work.commit();
    EXPECT_EQ(count("txt = 'w'"), 1);
}

TEST_F(NamedStatementsTest, AStatementPlannedForAnyValuesGetsOneGenericPlanAndLeavesTheSettingAsItWas)
{
    // The plans its name was given, as the server counts them: custom and generic.
    const auto plans = [this](const QString& sent) {
        const DbResult r =
            his.exec({"SELECT custom_plans, generic_plans FROM pg_prepared_statements WHERE statement = ?", {sent}});
        return std::make_pair(r.valueAt(0, 0).toInt(), r.valueAt(0, 1).toInt());
    };
    const auto setting = [this] { return his.scalar("SELECT current_setting('plan_cache_mode')").toString(); };
    const QString text = "SELECT txt AS any_values FROM t_named WHERE id = ?";
    const QString sent = "SELECT txt AS any_values FROM t_named WHERE id = $1";
    const QString twin = "SELECT txt AS own_values FROM t_named WHERE id = ?";

    // Prepared at its first run, in its round trip, and planned once for it.
    const quint64 before = his.roundTrips();
    EXPECT_EQ(his.scalar(SqlStatement(text, {1}).plannedForAnyValues()).toString(), "a");
    EXPECT_EQ(his.roundTrips() - before, 1u) << "the setting and the prepare travel with the statement";
    EXPECT_EQ(plans(sent), std::make_pair(0, 1));
    EXPECT_EQ(setting(), "auto");

    // Outside work, inside it and queued in a flight, each way a few times: the rows as
    // always, never a custom plan, and the setting of the connection back after each.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(his.scalar(SqlStatement(text, {i}).plannedForAnyValues()).toString(), QString(QChar(u'a' + i - 1)));
        EXPECT_EQ(his.scalar({twin, {i}}).toString(), QString(QChar(u'a' + i - 1)));
    }
    EXPECT_EQ(setting(), "auto");
    {
        UnitOfWork work(his);
        his.exec({"UPDATE t_named SET txt = ? WHERE id = ?", {"w", 3}});
        EXPECT_EQ(his.scalar(SqlStatement(text, {3}).plannedForAnyValues()).toString(), "w");
        EXPECT_EQ(setting(), "auto");
        DbResult queued, after;
        {
            DbSession::Pipeline together(his);
            queued = his.exec(SqlStatement(text, {2}).plannedForAnyValues());
            after = his.exec("SELECT current_setting('plan_cache_mode')");
        }
        EXPECT_EQ(queued.valueAt(0, 0).toString(), "b");
        EXPECT_EQ(after.valueAt(0, 0).toString(), "auto");
        // In force for the statement itself, and for nothing after it.
        EXPECT_EQ(his.scalar(SqlStatement("SELECT current_setting('plan_cache_mode')").plannedForAnyValues()).toString(),
                  "force_generic_plan");
        EXPECT_EQ(setting(), "auto");
        work.commit();
    }
    for (int i = 0; i < 4; ++i)
        his.scalar({twin, {1}});
    const auto [custom, generic] = plans(sent);
    EXPECT_EQ(custom, 0);
    EXPECT_EQ(generic, 6) << "every run by its name";
    EXPECT_GT(plans("SELECT txt AS own_values FROM t_named WHERE id = $1").first, 0) << "the others as before";

    // A failure undoes the setting with the statement: outside work, and inside it, where
    // the work goes on.
    const SqlStatement failing = SqlStatement("SELECT 1 / (id - ?) FROM t_named WHERE id = 1", {1}).plannedForAnyValues();
    EXPECT_THROW(his.scalar(failing), DbError);
    EXPECT_EQ(setting(), "auto");
    {
        UnitOfWork work(his);
        his.exec({"UPDATE t_named SET txt = ? WHERE id = ?", {"v", 2}});
        EXPECT_THROW(his.scalar(failing), DbError);
        EXPECT_EQ(setting(), "auto");
        work.commit();
    }
    EXPECT_EQ(count("txt = 'v'"), 1);

    // One the server cannot prepare fails with the server's own words each time it runs,
    // and leaves no name and the work as it was.
    const SqlStatement wrong = SqlStatement("SELECT no_such_column FROM t_named WHERE id = ?", {1}).plannedForAnyValues();
    for (int i = 0; i < 2; ++i) {
        UnitOfWork work(his);
        his.exec({"UPDATE t_named SET txt = ? WHERE id = ?", {"u", 3}});
        try {
            his.scalar(wrong);
            ADD_FAILURE() << "the statement ran";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains("no_such_column")) << qPrintable(e.text());
        }
        EXPECT_EQ(setting(), "auto");
        work.commit();
    }
    EXPECT_EQ(names("SELECT no_such_column FROM t_named WHERE id = $1"), 0);
    EXPECT_EQ(count("txt = 'u'"), 1);

    // A connection of other settings (the report connection plans each statement for its
    // values) gets its own back.
    DbSession reports("named_reports");
    DbConnectParams p = his.params();
    p.readOnly = true;
    reports.open(p);
    EXPECT_EQ(reports.scalar(SqlStatement(text, {1}).plannedForAnyValues()).toString(), "a");
    EXPECT_EQ(reports.scalar("SELECT current_setting('plan_cache_mode')").toString(), "force_custom_plan");
}

// A read planned for each run's values (a lookup's prefix in "LIKE ?") keeps its name but
// never takes the plan made for any values, which the server weighs once a name has run a
// few times; a twin without the wish does take it. Outside work, inside it and in index
// order (a name of its own) alike, and the connection's setting is as it was after each.
TEST_F(NamedStatementsTest, AReadPlannedForEachRunNeverTakesThePlanForAnyValues)
{
    const auto plans = [this](const QString& sent) {
        const DbResult r = his.exec({"SELECT sum(custom_plans)::int, sum(generic_plans)::int FROM "
                                     "pg_prepared_statements WHERE statement = ?",
                                     {sent}});
        return std::make_pair(r.valueAt(0, 0).toInt(), r.valueAt(0, 1).toInt());
    };
    const auto setting = [this] { return his.scalar("SELECT current_setting('plan_cache_mode')").toString(); };
    const auto eachRun = [](const QString& text, int id) {
        SqlStatement st(text, {id});
        st.planForEachRun = true;
        return st;
    };
    const QString text = "SELECT txt AS each_run FROM t_named WHERE id = ?";
    const QString twin = "SELECT txt AS any_run FROM t_named WHERE id = ?";
    for (int i = 0; i < 18; ++i) {
        const int id = 1 + i % 3;
        const QString want(QChar(u'a' + id - 1));
        DbResult r = i % 3 == 2 ? his.readInIndexOrder(eachRun(text, id)) : his.read(eachRun(text, id));
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.value(0).toString(), want);
        DbResult t = his.read({twin, {id}});
        ASSERT_TRUE(t.next());
        EXPECT_EQ(t.value(0).toString(), want);
        EXPECT_EQ(setting(), "auto");
    }
    {
        UnitOfWork work(his);
        his.exec({"UPDATE t_named SET txt = ? WHERE id = ?", {"w", 3}});
        for (int i = 0; i < 3; ++i) {
            DbResult r = his.read(eachRun(text, 3));
            ASSERT_TRUE(r.next());
            EXPECT_EQ(r.value(0).toString(), "w") << "the read sees the open work";
            EXPECT_EQ(setting(), "auto");
        }
        work.commit();
    }
    EXPECT_EQ(count("txt = 'w'"), 1) << "the work was left as it was";
    const auto [custom, generic] = plans("SELECT txt AS each_run FROM t_named WHERE id = $1");
    EXPECT_GT(custom, 5) << "it runs by its name, planned for each run's values";
    EXPECT_EQ(generic, 0);
    EXPECT_GT(plans("SELECT txt AS any_run FROM t_named WHERE id = $1").second, 0)
        << "the twin takes the plan for any values, as the server chooses";
}

}  // namespace
