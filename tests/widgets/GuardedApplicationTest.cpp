// The application object's guard: a handler that fails ends its own action with a box and
// rolls back the work it opened, and the program (here the test) goes on.
#include "widgets/GuardedApplication.h"
#include "db/OpenWorkWatch.h"
#include "db/DbError.h"
#include "db/UnitOfWork.h"
#include "support/DataModuleSuite.h"
#include "support/TestDatabase.h"

#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class GuardedApplicationTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        admin.exec("CREATE TABLE IF NOT EXISTS guard_rows (id int PRIMARY KEY)");
        admin.exec("TRUNCATE guard_rows");
        button.setText(QStringLiteral("保存"));
        QObject::connect(&button, &QPushButton::clicked, [this] { handler(); });
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    }
    int rows() { return admin.scalar("SELECT count(*) FROM guard_rows").toInt(); }
    void click() { QTest::mouseClick(&button, Qt::LeftButton); }

    TestSession admin{QStringLiteral("guard_admin"), true};
    QPushButton button;
    std::function<void()> handler;
};

TEST_F(GuardedApplicationTest, AFailingStatementInAButtonHandlerEndsOnlyThatActionAndItsWork)
{
    ASSERT_NE(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()), nullptr);
    int clicks = 0;
    handler = [&] {
        ++clicks;
        db.exec("INSERT INTO guard_rows VALUES (1)");
        db.exec("INSERT INTO no_such_table VALUES (1)");
        db.commit();
    };
    click();
    EXPECT_EQ(clicks, 1);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, -1) << "the database error's box";
    EXPECT_EQ(shown[0].text, QStringLiteral("程序的数据库语句与数据库不符（表、字段或过程不存在或写法有误），请与系统管理员联系。"))
        << "the program's words for the error";
    EXPECT_TRUE(shown[0].details.contains("no_such_table")) << "the server's words behind 详细情况";
    EXPECT_FALSE(db.inTransaction()) << "the action's half-done work is rolled back";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM guard_rows").toInt(), 0);

    // The window lives on: the next click runs its handler again.
    handler = [&] {
        ++clicks;
        db.exec("INSERT INTO guard_rows VALUES (2)");
        db.commit();
    };
    click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(rows(), 1);
}

TEST_F(GuardedApplicationTest, AnErrorLeavingAUnitOfWorkOrACancelShowsItsBoxOrNone)
{
    handler = [&] {
        UnitOfWork work(db);
        db.exec("INSERT INTO guard_rows VALUES (1)");
        throw std::runtime_error("处方已收费，不能删除！");
    };
    click();
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("处方已收费，不能删除！"));
    EXPECT_EQ(db.openUnits(), 0);
    EXPECT_FALSE(db.inTransaction());

    handler = [&] {
        db.exec("INSERT INTO guard_rows VALUES (1)");
        throw SilentAbort();
    };
    click();
    EXPECT_EQ(boxes.pending(), 0u) << "a cancel ends the action without a word";
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), 0);
}

TEST_F(GuardedApplicationTest, WorkOpenBeforeTheEventIsLeftToItsOwnHandler)
{
    // The test's own rows (or the work it leaves open before the event) wait uncommitted
    // on the working connection: only a unit of work open at a box counts here.
    IgnoreBareTransactionAtBoxes();
    // A save that waits in a question keeps its work; a failing handler of the question's
    // own loop must not roll it back.
    db.exec("INSERT INTO guard_rows VALUES (1)");
    handler = [&] { db.exec("INSERT INTO guard_rows VALUES (1)"); };  // a duplicate key
    click();
    EXPECT_EQ(boxes.take().size(), 1u);
    ASSERT_TRUE(db.inTransaction());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM guard_rows").toInt(), 1) << "the earlier work is still there";
    db.rollback();
}

}  // namespace
