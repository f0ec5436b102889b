// The work list with the hospital's no-card charging ("YS_ZLXMZXSFZCWKKF" "Y"): the
// operator charges the outpatient requests he ordered himself to the deposit without the
// card, and the login department executes its own uncharged requests without it.
#include "MedTechFixture.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/Parameter.h"
#include "medtech/MedTechRules.h"
#include "medtech/TfrmYJ_Xmzx.h"
#include "db/DbError.h"
#include "support/FindWidget.h"
#include "support/ScriptedMessageBoxes.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Drives the work list window while no-card charging is switched on, and judges each action both
// by the message shown and by what the admin session then finds committed. A test stores its
// requests, loads visit 97200 with list(), picks a row with choose() and clicks a tool button.
// SetUp writes the setting row first, reads and caches the parameters next and opens the window
// last, so that the window starts under the setting. The cancellation test goes past the window
// and calls the charging routine directly.
class NoCardCharge : public MedTechDb {
protected:
    void SetUp() override
    {
        MedTechDb::SetUp();
        // Clears a row left behind by an aborted run, so that the inserted one is the sole value
        // for this name.
        admin().exec("DELETE FROM XT_XTCS00 WHERE NAME00 = 'YS_ZLXMZXSFZCWKKF'");
        admin().exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('YS_ZLXMZXSFZCWKKF', 'Y', '999')");
        SysParameter = std::make_unique<Tparameter>(admin(), QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
        w = std::make_unique<TfrmYJ_Xmzx>(db);
        w->resize(1100, 700);
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Undone in reverse: the window goes while the parameters it was opened under still exist,
        // and the setting row goes so that later suites start without it.
        w.reset();
        SysParameter.reset();
        LoadCachedSettings(nullptr);
        admin().exec("DELETE FROM XT_XTCS00 WHERE NAME00 = 'YS_ZLXMZXSFZCWKKF'");
        MedTechDb::TearDown();
    }
    void list()
    {
        // setText only fills the box; the Return key sets off the search.
        Find<QLineEdit>(w.get(), "UMEdtZYHGHH")->setText(QStringLiteral("97200"));
        QTest::keyClick(Find<QLineEdit>(w.get(), "UMEdtZYHGHH"), Qt::Key_Return);
    }
    // Rows count from 0 as displayed. The tests rely on requests coming up by ascending number, so
    // 0000970001 is row 0.
    void choose(int row) { Find<QTableView>(w.get(), "DBGridEh1")->setCurrentIndex(Find<QTableView>(w.get(), "DBGridEh1")->model()->index(row, 0)); }

    std::unique_ptr<TfrmYJ_Xmzx> w;
    ScriptedMessageBoxes boxes;
};

TEST_F(NoCardCharge, OwnRequestIsChargedAnotherDoctorsIsRefused)
{
    // Both requests are stored with doctor 7001; the update hands the second to the logged-in
    // operator 7002. Row 0 is therefore refused, while row 1 takes its 40 from the deposit of 100
    // and leaves 60.00.
    request("0000970001", 97001, "1", 1, 30);
    request("0000970002", 97002, "1", 1, 40);
    admin().exec("UPDATE YJ_YW0000 SET KDYS00 = 7002 WHERE YJDJH0 = '0000970002'");
    list();
    EXPECT_TRUE(Find<QToolButton>(w.get(), "TBtn_WKSF")->isVisible());
    choose(0);
    Find<QToolButton>(w.get(), "TBtn_WKSF")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("所选择的记录不是本医生开具的或者已经收费过,不能扣费！"));
    choose(1);
    Find<QToolButton>(w.get(), "TBtn_WKSF")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("对于病人 刘洋 的 换药 扣费成功！"));
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"), QStringLiteral("2"));
    EXPECT_EQ(committed("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 97100"), QStringLiteral("60.00"));
    // Charged, it is refused a second time.
    choose(1);
    Find<QToolButton>(w.get(), "TBtn_WKSF")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("所选择的记录不是本医生开具的或者已经收费过,不能扣费！"));
}

TEST_F(NoCardCharge, DepositTooSmallIsSaidAndNothingIsCharged)
{
    // 400 stands against a deposit of 100. SetUp emptied the request table, so the update without
    // WHERE touches just this row; with the operator as its doctor, the amount is what stops the
    // charge.
    request("0000970002", 97002, "1", 1, 400);
    admin().exec("UPDATE YJ_YW0000 SET KDYS00 = 7002");
    list();
    Find<QToolButton>(w.get(), "TBtn_WKSF")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("对于病人 刘洋 的 换药 扣费不成功！"));
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"), QStringLiteral("1"));
    EXPECT_EQ(committed("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 97100"), QStringLiteral("100.00"));
}

TEST_F(NoCardCharge, LoginDepartmentExecutesItsUnchargedRequestWithoutCardOthersAreRefused)
{
    // Ordered by doctor 7001, yet executed in 7202, the nurse's login department; that is enough
    // to run it uncharged, without a card.
    request("0000970001", 97001, "1", 1, 30);
    // Ordered by the operator for the laboratory: listed through no-card charging.
    request("0000970005", 97005, "1", 1, 11, medtest::Patient, medtest::Visit, medtest::Laboratory);
    admin().exec("UPDATE YJ_YW0000 SET KDYS00 = 7002 WHERE YJDJH0 = '0000970005'");
    list();
    ASSERT_EQ(w->RowCount(), 2);
    choose(1);
    ASSERT_EQ(w->CurrentRow().YJDJH0, QStringLiteral("0000970005"));
    Find<QToolButton>(w.get(), "TBtnExec")->click();
    boxes.expectOne(IMessageBoxes::Information,
                    QStringLiteral("门诊非登录科室执行的未收费的项目( 血常规 )必须读卡才能直接执行，\r\n否则请先进行无卡扣费后再来执行！"));
    choose(0);
    // The answer is queued before the click because the box comes up during it. Of the two boxes
    // only the number is checked; state 3 proves the execution.
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w.get(), "TBtnExec")->click();
    EXPECT_EQ(boxes.take().size(), 2u);
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970001'"), QStringLiteral("3"));
}

// A cancellation row waits for the desk's refund: charging it to the deposit would raise
// the balance by its negative amount. It is refused, nothing moves, no work stays open.
TEST_F(NoCardCharge, ACancellationRowIsNeverChargedToTheDeposit)
{
    request("0000970001", 97002, "2", 1, 40);
    // Quantity and amount are negative, and CXDJH0 ties the row to the charged request above.
    // Booked like an ordinary charge it would turn the deposit into 100 - (-40) = 140.
    request("0000970009", 97002, "0", -1, -40);
    admin().exec("UPDATE YJ_YW0000 SET CXDJH0 = '0000970001' WHERE YJDJH0 = '0000970009'");
    const QString documents = committed("SELECT count(*) FROM SF_BRFY00");
    EXPECT_THROW(ChargeWithoutCard(frmDB->DBHis, QStringLiteral("0000970009"), 7101, 7002), DbError);
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970009'"), QStringLiteral("0"));
    EXPECT_EQ(committed("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 97100"), QStringLiteral("100.00"));
    EXPECT_EQ(committed("SELECT count(*) FROM SF_BRFY00"), documents);
}

}  // namespace
