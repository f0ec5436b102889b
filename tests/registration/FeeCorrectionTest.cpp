// "病人费用更正处理": corrections waiting for approval of a patient's unsettled charges,
// approved in "更正审核" and carried out once: the charge document's total falls by the
// corrected amount exactly once, however often the correction is asked for, and the
// amount goes back to where the document was paid from, never more than was charged.
// Money is looked at from another connection: the account stays its payments less its
// charge documents.
#include "QueueFixture.h"
#include "db/DbError.h"
#include "registration/FeeCorrectionWindow.h"
#include "registration/RegistrationCancel.h"
#include "support/FindWidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace queuetest;

// Seeded rows carry this id and clean() deletes by it. Some SQL in the refusal cases spells 400031
// out, so both must change together.
constexpr qint64 FeePatient = 400031;

// Fixture with one patient whose charge document 910101 of 50 is made up of a prescription of 30
// and a fee line of 20. Tests approve corrections either through the window or by calling the
// stored procedures on a session, then check total(), balance() and balanced() over the admin
// connection, which sees only what was committed.
class FeeCorrectionTest : public QueueDb {
protected:
    // clean() runs before the inserts as well as in TearDown, because the keys are fixed and rows
    // left by an interrupted run would collide with them.
    void SetUp() override
    {
        QueueDb::SetUp();
        clean();
        admin().exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHKS00, XM0000, XB0000, "
                     "BRBLH0, GHLB00, GHLBMC, JZYS00, GHY000) VALUES (910001, 'T910001', ?, '1', '1', ?, 201, '病人31', "
                     "'男', '0000000031', 1, '普通门诊', 2001, 2001)",
                     {FeePatient, today()}});
        // The document of 50 was paid from the outpatient account: 150 paid in, 100 left.
        admin().exec({"INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00) VALUES (910301, ?, 1, 150)", {FeePatient}});
        // Both balance columns start at 100, that is 150 paid in less the document of 50, so
        // balanced() holds before any correction.
        admin().exec({"INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, SFDJ00) VALUES (?, 1, 100, 100, '0')",
                     {FeePatient}});
        // JFLBID 1 ties the document to the account; balanced() counts only documents with this
        // value.
        admin().exec({"INSERT INTO SF_BRFY00 (DJH000, BRID00, MZH000, JFLBID, HJJE00, JZDH00) "
                     "VALUES (910101, ?, 'T910001', 1, 50, 0)",
                     {FeePatient}});
        // C910001 is the charged prescription of 30 on document 910101. C910002 is its reversal of
        // -30, with no document and state '0', and waits for approval once BCCFH0 points to the
        // original.
        admin().exec({"INSERT INTO YF_MZCF00 (CFLSH0, GHH000, BRID00, BRXM00, DJH000, CFZT00, CFZJE0) VALUES "
                     "('C910001', 'T910001', ?, '病人31', 910101, '1', 30), "
                     "('C910002', 'T910001', ?, '病人31', 0, '0', -30)",
                     {FeePatient, FeePatient}});
        admin().exec("UPDATE YF_MZCF00 SET BCCFH0 = 'C910001' WHERE CFLSH0 = 'C910002'");
        // The line agrees with its prescription: -2 times 15 is -30.
        admin().exec("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPZSL0, LSDJ00) "
                     "VALUES (910201, 'C910002', 1, '阿莫西林', -2, 15)");
        // The unsettled fee line of 20. Approving its correction turns 'Z' into 'C' and adds an
        // 'F' line of -20.
        admin().exec("INSERT INTO SF_FYMX00 (DJH000, XH0000, XMMC00, XMDJ00, XMSL00, HJJE00, CXBZ00, SFYDJ0) "
                     "VALUES (910101, 1, '诊查费', 20, 1, 20, 'Z', '1')");
    }
    // The window goes first, while the session it was built on and the rows it shows still exist;
    // the base fixture is taken down last.
    void TearDown() override
    {
        window.reset();
        clean();
        QueueDb::TearDown();
    }
    // Order matters at the start: the fee lines are found through the patient's documents, so they
    // must go before those documents. Deleting by patient also catches documents with other
    // numbers, while the later deletes by 910101 work even when no row links that number to the
    // patient.
    void clean()
    {
        admin().exec("DELETE FROM SF_JZB000 WHERE MZID00 = 910001");
        admin().exec({"DELETE FROM SF_FYMX00 WHERE DJH000 IN (SELECT DJH000 FROM SF_BRFY00 WHERE BRID00 = ?)",
                     {FeePatient}});
        admin().exec({"DELETE FROM SF_BRFY00 WHERE BRID00 = ?", {FeePatient}});
        admin().exec({"DELETE FROM SF_BRJFB0 WHERE BRID00 = ?", {FeePatient}});
        admin().exec({"DELETE FROM SF_BRZHXX WHERE BRID00 = ?", {FeePatient}});
        admin().exec("DELETE FROM SF_FYMX00 WHERE DJH000 = 910101");
        admin().exec("DELETE FROM YF_MZCFMX WHERE CFLSH0 LIKE 'C9100%'");
        admin().exec("DELETE FROM YF_MZCF00 WHERE CFLSH0 LIKE 'C9100%'");
        admin().exec("DELETE FROM SF_BRFY00 WHERE DJH000 = 910101");
        admin().exec("DELETE FROM YJ_YW0000 WHERE YJDJH0 LIKE 'Y9100%'");
    }
    QString total() { return admin().scalar("SELECT HJJE00 FROM SF_BRFY00 WHERE DJH000 = 910101").toString(); }
    // The account's balance as the cashier sees it, and whether it is still its payments
    // less its charge documents.
    QString balance() { return admin().scalar({"SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = ?", {FeePatient}}).toString(); }
    // True when payments less account documents equal the balance and both balance columns agree:
    // 150 - 50 = 100 at the start, 150 - 20 = 130 after a correction of 30. COALESCE is needed
    // because a sum over no documents is NULL, as when the only document was paid in cash. A
    // missing account row gives false.
    bool balanced()
    {
        return admin()
                   .scalar({"SELECT (SELECT sum(JFJE00) FROM SF_BRJFB0 WHERE BRID00 = a.BRID00) - "
                           "COALESCE((SELECT sum(HJJE00) FROM SF_BRFY00 WHERE BRID00 = a.BRID00 AND JFLBID = 1), 0) = "
                           "a.ZYE000 AND a.ZYE000 = a.KYJE00 FROM SF_BRZHXX a WHERE BRID00 = ? AND JFLBID = 1",
                           {FeePatient}})
                   .toBool();
    }
    // Runs a correction procedure for one key and returns its first column: empty when the
    // correction went through, otherwise the refusal text. It does not commit, so the caller must
    // commit or roll back; the two-desk test depends on that to keep a correction open. The
    // procedure name is put into the SQL text and the key is bound.
    QString approve(DbSession& s, const char* procedure, const QString& key)
    {
        auto out = s.execWrite({QStringLiteral("SELECT * FROM %1(?, 2001, '张医生', 201, '张医生', '更正')")
                                   .arg(QString::fromLatin1(procedure)),
                               {key}});
        return out.next() ? out.value(0).toString() : QString();
    }
    // The returned reference is good until TearDown or the next open(), as the fixture owns the
    // window.
    TfrmMZSF_FYXX00_TuiFei& open()
    {
        window = std::make_unique<TfrmMZSF_FYXX00_TuiFei>(his);
        // The unique_ptr owns the window; if closing deleted it too, the reset in TearDown would
        // delete it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return *window;
    }
    // The approver dialog answered: reason and approver typed, "确定(&Q)".
    void approve(const QString& reason)
    {
        // The handler only runs when the dialog opens, so approve() must be called before the
        // click on btnOK. The reason is captured by value because the caller's argument may be
        // gone by then.
        dialogs.expect("frmZYSF_YJJTK0_TKSH00_REG000", [reason](QWidget* d) {
            auto* a = static_cast<TfrmZYSF_YJJTK0_TKSH00_REG000*>(d);
            EXPECT_EQ(a->windowTitle(), QString("更正审核"));
            EXPECT_EQ(Find<QLineEdit>(a, "edTKSHR0")->text(), QString("张医生"));
            Find<QComboBox>(a, "edTKYY00")->setCurrentText(reason);
            QTest::mouseClick(Find<QPushButton>(a, "BtnConfirm"), Qt::LeftButton);
            return a->result();
        });
    }
    std::unique_ptr<TfrmMZSF_FYXX00_TuiFei> window;
};

TEST_F(FeeCorrectionTest, AReversingPrescriptionIsApprovedOnceAndTheDocumentFallsOnce)
{
    TfrmMZSF_FYXX00_TuiFei& w = open();
    EXPECT_EQ(w.windowTitle(), QString("病人费用更正处理"));
    EXPECT_FALSE(Find<QPushButton>(&w, "btnOK")->isEnabled());
    // With no name, record number or registration number given, the search is refused before
    // anything is listed.
    QTest::mouseClick(Find<QPushButton>(&w, "btnFidnByTwo"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("病人姓名、病历号、挂号号 不能同时为空"));

    Find<QLineEdit>(&w, "edMZH001")->setText(QStringLiteral("T910001"));
    QTest::mouseClick(Find<QPushButton>(&w, "btnFidnByTwo"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>(&w, "edBRXM01")->text(), QString("病人31"));
    // List 0 holds waiting prescription reversals, list 1 other cancelled requests, list 2
    // unsettled fee lines; the tabs follow the same order. Here only the reversal C910002 is
    // listed, not the original C910001.
    ASSERT_EQ(w.List(0).size(), 1u);
    EXPECT_EQ(w.List(0)[0].value("CFLSH0"), QString("C910002"));
    EXPECT_EQ(w.DetailGrids[0]->rowCount(), 1) << "the reversing prescription's lines (number padded to 16)";
    EXPECT_EQ(w.List(1).size(), 0u);
    EXPECT_EQ(w.List(2).size(), 1u);
    EXPECT_TRUE(Find<QPushButton>(&w, "btnOK")->isEnabled());

    // Cancelling the approver dialog corrects nothing.
    dialogs.expect("frmZYSF_YJJTK0_TKSH00_REG000", QDialog::Rejected);
    QTest::mouseClick(Find<QPushButton>(&w, "btnOK"), Qt::LeftButton);
    EXPECT_EQ(total(), QString("50"));

    approve(QStringLiteral("病人余额足够"));
    QTest::mouseClick(Find<QPushButton>(&w, "btnOK"), Qt::LeftButton);
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Information, QStringLiteral("处方项目更正处理成功!")).caption, QString("恭喜"));
    // 50 less the reversed 30 leaves 20 on the document, and the account rises from 100 to 130.
    EXPECT_EQ(total(), QString("20"));
    EXPECT_EQ(balance(), QString("130")) << "the corrected 30 back in the account";
    EXPECT_TRUE(balanced());
    // State '1' marks the reversal as carried out; this is what makes a second approval find
    // nothing waiting.
    EXPECT_EQ(admin().scalar("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = 'C910002'").toString(), QString("1"));
    EXPECT_EQ(w.List(0).size(), 0u) << "the lists are read again";
    EXPECT_FALSE(Find<QPushButton>(&w, "btnOK")->isEnabled());

    // Asked again (another desk, a stale list): refused, nothing moves.
    auto again = db.exec("SELECT * FROM SP_SF_BRTF00_CFD000('C910001', 2001, '张医生', 201, '张医生', '再次')");
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.value(0).toString(), QString("没有待审批的冲销处方！"));
    EXPECT_EQ(total(), QString("20"));
    EXPECT_EQ(balance(), QString("130"));
}

// A correction that fails in the database (here another desk holds the charge document
// until this desk gives up waiting) is told, moves nothing, and leaves the lists as they
// were, so the same line can be approved again once the document is free.
TEST_F(FeeCorrectionTest, ACorrectionFailingInTheDatabaseIsToldAndKeepsTheLists)
{
    // The search is done before the other desk takes its lock, so the failure falls on the
    // correction itself.
    TfrmMZSF_FYXX00_TuiFei& w = open();
    Find<QLineEdit>(&w, "edMZH001")->setText(QStringLiteral("T910001"));
    QTest::mouseClick(Find<QPushButton>(&w, "btnFidnByTwo"), Qt::LeftButton);
    ASSERT_EQ(w.List(0).size(), 1u);

    TestSession other(QStringLiteral("fee_other_desk"));
    // FOR UPDATE keeps the document's row locked until other rolls back, so the correction cannot
    // change the total meanwhile.
    other.exec("SELECT 1 FROM SF_BRFY00 WHERE DJH000 = 910101 FOR UPDATE");
    // Without a timeout the click would wait for a lock that is only released further down in this
    // same thread, and the test would hang. With it the database raises an error after 300 ms.
    db.exec("SET lock_timeout = '300ms'");
    approve(QStringLiteral("病人余额足够"));
    QTest::mouseClick(Find<QPushButton>(&w, "btnOK"), Qt::LeftButton);
    // Back to the session's default, so the retry is not held to 300 ms.
    db.exec("RESET lock_timeout");
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, -1);
    EXPECT_EQ(shown[0].text, QString("系统操作失败!"));
    // A transaction left open here would make later statements on this session fail, the retry
    // included.
    EXPECT_FALSE(db.inTransaction()) << "the failed correction rolled back";
    EXPECT_EQ(total(), QString("50"));
    EXPECT_EQ(balance(), QString("100"));
    EXPECT_EQ(w.List(0).size(), 1u) << "the lists as they were";
    EXPECT_EQ(w.List(2).size(), 1u);
    EXPECT_TRUE(Find<QPushButton>(&w, "btnOK")->isEnabled());

    // Frees the document; the retry then works from the lists already on screen, with no new
    // search.
    other.rollback();
    approve(QStringLiteral("病人余额足够"));
    QTest::mouseClick(Find<QPushButton>(&w, "btnOK"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("处方项目更正处理成功!"));
    EXPECT_EQ(total(), QString("20"));
    EXPECT_TRUE(balanced());
}

// Corrects the fee line of 20 from the third tab and checks the audit trail: the original line
// stays, marked, and a negative line carries the approver and the reason.
TEST_F(FeeCorrectionTest, AnUnsettledFeeLineIsCorrectedOnceWithItsApprover)
{
    TfrmMZSF_FYXX00_TuiFei& w = open();
    Find<QLineEdit>(&w, "edMZH001")->setText(QStringLiteral("T910001"));
    QTest::mouseClick(Find<QPushButton>(&w, "btnFidnByTwo"), Qt::LeftButton);
    // The OK button acts on the tab in front, so the fee-line tab must be chosen before clicking
    // it.
    Find<QTabWidget>(&w, "PageControl1")->setCurrentIndex(2);
    EXPECT_TRUE(Find<QPushButton>(&w, "btnOK")->isEnabled());
    // An empty reason is refused inside the dialog.
    dialogs.expect("frmZYSF_YJJTK0_TKSH00_REG000", [&](QWidget* d) {
        auto* a = static_cast<TfrmZYSF_YJJTK0_TKSH00_REG000*>(d);
        Find<QComboBox>(a, "edTKYY00")->setCurrentText(QString());
        QTest::mouseClick(Find<QPushButton>(a, "BtnConfirm"), Qt::LeftButton);
        // The refusal appears while the dialog is still open, so it is checked inside the handler.
        // The next click goes to the same dialog, this time with a reason.
        boxes.expectOne(IMessageBoxes::Information, QStringLiteral("请输入更正原因!"));
        Find<QComboBox>(a, "edTKYY00")->setCurrentText(QStringLiteral("病人挂床"));
        QTest::mouseClick(Find<QPushButton>(a, "BtnConfirm"), Qt::LeftButton);
        return a->result();
    });
    QTest::mouseClick(Find<QPushButton>(&w, "btnOK"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("未结算的费用更正处理成功!"));
    // 50 - 20 = 30 on the document and 100 + 20 = 120 in the account, which still matches 150 -
    // 30.
    EXPECT_EQ(total(), QString("30"));
    EXPECT_EQ(balance(), QString("120"));
    EXPECT_TRUE(balanced());
    // Ordering by XH0000 puts the original line, number 1, before the line added against it.
    auto lines = admin().exec("SELECT CXBZ00, HJJE00, JMSHR0, JMYY00 FROM SF_FYMX00 WHERE DJH000 = 910101 ORDER BY XH0000");
    ASSERT_TRUE(lines.next());
    EXPECT_EQ(lines.value(0).toString(), QString("C"));
    ASSERT_TRUE(lines.next());
    EXPECT_EQ(lines.value(0).toString(), QString("F"));
    EXPECT_EQ(lines.text(1), QString("-20.00"));
    EXPECT_EQ(lines.value(2).toString(), QString("张医生"));
    EXPECT_EQ(lines.value(3).toString(), QString("病人挂床"));
    EXPECT_EQ(w.List(2).size(), 0u);

    // A search that finds nothing empties the fields and the lists.
    Find<QLineEdit>(&w, "edMZH001")->setText(QStringLiteral("NONE"));
    QTest::mouseClick(Find<QPushButton>(&w, "btnFidnByTwo"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("系统未找到该持卡病人的信息,请稍候再试!"));
    EXPECT_TRUE(Find<QLineEdit>(&w, "edMZH001")->text().isEmpty());
    // All three lists must be empty; rows of the previous patient left on screen could still be
    // approved.
    EXPECT_EQ(w.List(0).size() + w.List(1).size() + w.List(2).size(), 0u);
}

// A request of 10 charged on document 910101 has a cancellation of -10 waiting. Approving it
// lowers the document from 50 to 40 and raises the account from 100 to 110, and a repeat is
// refused.
TEST_F(FeeCorrectionTest, ACancelledRequestIsChargedBackOnce)
{
    admin().exec({"INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYHGHH, MZZYBZ, BRXM00, ZLXMJC, SL0000, ZJE000, SFDJH0, "
                 "XMZT00, KDKSBH, KDYSXM) VALUES "
                 "('Y910001', ?, 'T910001', '0', '病人31', '血常规', 1, 10, 910101, '2', 201, '张医生'), "
                 "('Y910002', ?, 'T910001', '0', '病人31', '血常规', -1, -10, 0, '0', 201, '张医生')",
                 {FeePatient, FeePatient}});
    // CXDJH0 links the cancellation to its request. The procedure is later called with the
    // request's number, Y910001, not the cancellation's.
    admin().exec("UPDATE YJ_YW0000 SET CXDJH0 = 'Y910001' WHERE YJDJH0 = 'Y910002'");
    TfrmMZSF_FYXX00_TuiFei& w = open();
    Find<QLineEdit>(&w, "edMZH001")->setText(QStringLiteral("T910001"));
    QTest::mouseClick(Find<QPushButton>(&w, "btnFidnByTwo"), Qt::LeftButton);
    Find<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1);
    ASSERT_EQ(w.List(1).size(), 1u);
    // The row stores only department 201; the list supplies its name.
    EXPECT_EQ(w.List(1)[0].value("KDKSMC"), QString("内科"));
    EXPECT_EQ(w.DetailGrids[1]->item(0, 1)->text(), QString("血常规"));
    approve(QStringLiteral("病人现金发生短缺"));
    QTest::mouseClick(Find<QPushButton>(&w, "btnOK"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("非处方项目更正处理成功!"));
    EXPECT_EQ(total(), QString("40"));
    // The cancellation started with document 0 and now carries the number of the document it was
    // charged back on.
    EXPECT_EQ(admin().scalar("SELECT SFDJH0 FROM YJ_YW0000 WHERE YJDJH0 = 'Y910002'").toString(), QString("910101"));
    EXPECT_EQ(w.List(1).size(), 0u);
    auto again = db.exec("SELECT * FROM SP_SF_YJGZ00_YJD000('Y910001', 2001, '张医生', 201, '张医生', '再次')");
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.value(0).toString(), QString("没有待审批的冲销单据！"));
    EXPECT_EQ(total(), QString("40"));
    EXPECT_EQ(balance(), QString("110"));
    EXPECT_TRUE(balanced());
}

// The amounts are chosen so that each limit is tested by itself. Reversals of 30 and 20 exceed the
// prescription of 30 but not the document of 50; cancellations of 10 and 10 exceed the request of
// 10; a fee line of 60 exceeds the document of 50.
TEST_F(FeeCorrectionTest, NoCorrectionGivesBackMoreThanWasChargedAndARefusalMovesNothing)
{
    struct Case {
        const char* setUp;
        const char* procedure;
        const char* key;
        const char* refusal;
    } cases[] = {
        // A second reversal of 20 waits beside the first of 30 on a prescription of 30.
        {"INSERT INTO YF_MZCF00 (CFLSH0, GHH000, BRID00, BRXM00, DJH000, CFZT00, CFZJE0, BCCFH0) "
         "VALUES ('C910003', 'T910001', 400031, '病人31', 0, '5', -20, 'C910001')",
         "SP_SF_BRTF00_CFD000", "C910001", "冲销金额超过原处方金额，不能更正！"},
        // Two cancellations of 10 wait on a request of 10.
        {"INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYHGHH, MZZYBZ, ZLXMJC, SL0000, ZJE000, SFDJH0, XMZT00, CXDJH0) "
         "VALUES ('Y910001', 400031, 'T910001', '0', '血常规', 1, 10, 910101, '2', NULL), "
         "('Y910002', 400031, 'T910001', '0', '血常规', -1, -10, 0, '0', 'Y910001'), "
         "('Y910003', 400031, 'T910001', '0', '血常规', -1, -10, 0, '0', 'Y910001')",
         "SP_SF_YJGZ00_YJD000", "Y910001", "冲销金额超过原单据金额，不能更正！"},
    };
    // The extra rows are committed through admin, so the procedure sees them. The reversal of 20
    // has state '5' yet must be counted, as 30 alone would be within the limit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        admin().exec(QString::fromUtf8(c.setUp));
        EXPECT_EQ(approve(db, c.procedure, QString::fromLatin1(c.key)), QString::fromUtf8(c.refusal));
        // A refusal comes back as text, not as an error, so the transaction is still open and has
        // to be ended before the next case.
        db.rollback();
        EXPECT_EQ(total(), QString("50"));
        EXPECT_EQ(balance(), QString("100"));
        // Still just the seeded line: no counter-line was written for the refused correction.
        EXPECT_EQ(admin().scalar("SELECT count(*) FROM SF_FYMX00 WHERE DJH000 = 910101").toInt(), 1);
    }
    // A fee line worth more than its document still holds.
    admin().exec("UPDATE SF_FYMX00 SET HJJE00 = 60 WHERE DJH000 = 910101");
    // The line's id is looked up by document because the insert in SetUp leaves it to the
    // database. This works while the document has a single line.
    auto line = db.execWrite("SELECT * FROM SP_SF_BRTF00_REG000((SELECT MXID00 FROM SF_FYMX00 WHERE DJH000 = 910101), "
                             "910101, '病人31', '男', 2001, '张医生', 201, '张医生', '更正')");
    ASSERT_TRUE(line.next());
    EXPECT_EQ(line.value(0).toString(), QString("更正金额60.00超过收费单据金额50.00，不能更正！"));
    db.rollback();
    EXPECT_EQ(total(), QString("50"));
    EXPECT_EQ(balance(), QString("100"));
}

// Both desks approve the same reversal in overlapping transactions. The second must wait for the
// first and then look at the state again; if it went by what it saw before waiting, the 30 would
// be given back twice.
TEST_F(FeeCorrectionTest, TwoDesksApprovingOneCorrectionAtOnceGiveTheMoneyBackOnce)
{
    TestSession a(QStringLiteral("correct_desk_a")), b(QStringLiteral("correct_desk_b"));
    // A limit on the wait, so a lock that is never released ends in an error instead of a hanging
    // test.
    a.exec("SET lock_timeout = '10s'");
    b.exec("SET lock_timeout = '10s'");
    // Desk A has approved and not committed yet; desk B approves meanwhile and waits.
    ASSERT_EQ(approve(a, "SP_SF_BRTF00_CFD000", QStringLiteral("C910001")), QString());
    QString second;
    // Desk B needs its own thread because its call blocks until desk A commits. The session b and
    // the variable second belong to this thread until join().
    std::thread other([&] {
        second = approve(b, "SP_SF_BRTF00_CFD000", QStringLiteral("C910001"));
        b.commit();
    });
    // Waits until PostgreSQL reports a lock request not yet granted, meaning desk B is really
    // blocked; committing earlier could let the two approvals run one after the other. The loop
    // gives up after 200 rounds of 20 ms, about 4 seconds, well inside desk B's 10-second limit.
    for (int i = 0; i < 200 && admin().scalar("SELECT count(*) FROM pg_locks WHERE NOT granted").toInt() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    a.commit();
    // Must come before second is read and before the sessions go out of scope.
    other.join();
    EXPECT_EQ(second, QString("没有待审批的冲销处方！"));
    EXPECT_EQ(total(), QString("20"));
    EXPECT_EQ(balance(), QString("130"));
    EXPECT_TRUE(balanced());
}

// Ties corrections to cancelling the registration: the cancel must return the 30 still charged,
// not the original 50, and afterwards the document accepts no further correction.
TEST_F(FeeCorrectionTest, ACancelAfterACorrectionGivesBackOnlyWhatIsStillCharged)
{
    // The fee line of 20 corrected: 20 back at once, 30 still charged.
    auto corrected = db.execWrite("SELECT * FROM SP_SF_BRTF00_REG000((SELECT MXID00 FROM SF_FYMX00 WHERE DJH000 = "
                                  "910101), 910101, '病人31', '男', 2001, '张医生', 201, '张医生', '更正')");
    ASSERT_TRUE(corrected.next());
    ASSERT_EQ(corrected.value(0).toString(), QString());
    // The correction has to be committed before the admin connection can see the new balance of
    // 120.
    db.commit();
    EXPECT_EQ(balance(), QString("120"));
    // The reversing prescription returns the drugs; the registration is then cancelled.
    admin().exec("UPDATE YF_MZCF00 SET CFZT00 = '3' WHERE CFLSH0 IN ('C910001', 'C910002')");
    RegistrationEdit e;
    e.regNo = QStringLiteral("T910001");
    e.category = QStringLiteral("普通门诊");
    e.firstVisit = QStringLiteral("初诊");
    e.kind = QStringLiteral("0");
    TStoredProc sp = NewRegistrationEditProc();
    // Kind "0" is the cancellation here. It runs on the same session, through the same code the
    // registration windows' library offers.
    const RegistrationEditResult r = RunRegistrationEdit(db, sp, e, 2001, QStringLiteral("张医生"), 201);
    ASSERT_TRUE(r.ok()) << r.userMessage.toStdString();
    // 120 + 30 = 150. Returning the full 50 would give 170, more than was ever paid in.
    EXPECT_EQ(balance(), QString("150")) << "everything paid in is back, nothing twice";
    EXPECT_TRUE(balanced());
    // The patient's documents cancel out to 0, whatever number of them the cancel leaves behind.
    EXPECT_EQ(admin().scalar({"SELECT sum(HJJE00) FROM SF_BRFY00 WHERE BRID00 = ?", {FeePatient}}).toString(),
              QString("0"));
    // A correction of the cancelled registration's document is refused.
    admin().exec("INSERT INTO SF_FYMX00 (DJH000, XH0000, XMMC00, XMDJ00, XMSL00, HJJE00, CXBZ00, SFYDJ0) "
                 "VALUES (910101, 9, '材料费', 5, 1, 5, 'Z', '1')");
    // The new line has number 9 so that it can be picked out from the lines already on the
    // document; the subselect must yield a single id.
    auto late = db.execWrite("SELECT * FROM SP_SF_BRTF00_REG000((SELECT MXID00 FROM SF_FYMX00 WHERE DJH000 = 910101 "
                             "AND XH0000 = 9), 910101, '病人31', '男', 2001, '张医生', 201, '张医生', '更正')");
    ASSERT_TRUE(late.next());
    EXPECT_EQ(late.value(0).toString(), QString("收费单据已冲销，不能更正！"));
    db.rollback();
    EXPECT_EQ(balance(), QString("150"));
}

// Turns the seeded document into a cash one by hand, so that the correction has to go to the
// payment records and not to the account.
TEST_F(FeeCorrectionTest, ACashDocumentGivesTheCorrectedAmountBackInCash)
{
    admin().exec("UPDATE SF_BRFY00 SET JFLBID = 0 WHERE DJH000 = 910101");
    // With the document no longer on the account, nothing is charged to it: the balance must be
    // the full 150 paid in, or balanced() would fail from the start.
    admin().exec({"UPDATE SF_BRZHXX SET ZYE000 = 150, KYJE00 = 150 WHERE BRID00 = ?", {FeePatient}});
    // The cash payment of 50 for the document. MZID00 910001 is also the key by which clean()
    // removes this row and those the correction adds.
    admin().exec("INSERT INTO SF_JZB000 (JZID00, MZID00, DJH000, ZFJE00) VALUES (nextval('SQ_SF_JZB000_JZID00'), "
                 "910001, 910101, 50)");
    auto corrected = db.execWrite("SELECT * FROM SP_SF_BRTF00_REG000((SELECT MXID00 FROM SF_FYMX00 WHERE DJH000 = "
                                  "910101), 910101, '病人31', '男', 2001, '张医生', 201, '张医生', '更正')");
    ASSERT_TRUE(corrected.next());
    ASSERT_EQ(corrected.value(0).toString(), QString());
    db.commit();
    // 50 paid less 20 given back leaves 30, the same as the document's remaining total.
    EXPECT_EQ(admin().scalar("SELECT sum(ZFJE00) FROM SF_JZB000 WHERE DJH000 = 910101").toString(), QString("30"));
    EXPECT_EQ(balance(), QString("150")) << "a cash document leaves the account alone";
    EXPECT_TRUE(balanced());
}

}  // namespace
