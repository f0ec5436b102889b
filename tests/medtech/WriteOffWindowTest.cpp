// The write-off window driven as the department's operator drives it: the list of the
// department's charged and executed requests, "冲销(&A)" with its questions, the view of
// written-off requests and "撤消(&C)".
#include "MedTechFixture.h"
#include "db/DataModule.h"
#include "medtech/TfrmYJ_Xmcx.h"
#include "support/FindWidget.h"
#include "support/ScriptedMessageBoxes.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture that drives one real window against the test database. Tests insert their requests first
// and then call typeNumber or switch the view, because the list they check is filled by those
// actions. Message boxes are answered from a queue, so a test must queue its answers before the
// click that raises the questions.
class WriteOffWindow : public MedTechDb {
protected:
    void SetUp() override
    {
        MedTechDb::SetUp();
        w = new TfrmYJ_Xmcx(db);
        // The lambda reads card at the moment of the call, so a test can change it after SetUp. An
        // empty card makes the read fail, which is the starting state.
        w->SetCardReader([this](QString& id) {
            id = card;
            return !card.isEmpty();
        });
        w->resize(1100, 600);
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The window was built on db, so it goes before the base class takes the database down.
        delete w;
        MedTechDb::TearDown();
    }
    void typeNumber(const QString& number)
    {
        // Selecting everything first makes the typed number replace an earlier one instead of
        // being added to it; Return then submits it.
        Find<QLineEdit>(w, "UMEdtZYHGHH")->selectAll();
        QTest::keyClicks(Find<QLineEdit>(w, "UMEdtZYHGHH"), number);
        QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Return);
    }
    // Gives the request numbers from column 0 in display order, so comparisons with it check the
    // order of rows as well as their presence.
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < Find<QTableView>(w, "DBGridEhYw")->model()->rowCount(); ++r)
            out << Find<QTableView>(w, "DBGridEhYw")->model()->index(r, 0).data().toString();
        return out;
    }
    void choose(const QString& number)
    {
        const int row = listed().indexOf(number);
        // A missing number gives -1 and fails here, but ASSERT leaves only this helper: the
        // calling test carries on with the old selection.
        ASSERT_GE(row, 0);
        Find<QTableView>(w, "DBGridEhYw")->setCurrentIndex(Find<QTableView>(w, "DBGridEhYw")->model()->index(row, 0));
    }
    void executedBy(const QString& no, int emp, double count)
    {
        // The state follows from the count, which is bound twice: as ZXSL00 and for the comparison
        // with SL0000. One executed of one ordered gives '3', one of three gives '2'.
        admin().exec({"UPDATE YJ_YW0000 SET ZXR000 = ?, ZXSL00 = ?, XMZT00 = CASE WHEN ? >= SL0000 THEN '3' ELSE '2' END "
                     "WHERE YJDJH0 = ?",
                     {emp, count, count, no}});
    }

    TfrmYJ_Xmcx* w = nullptr;
    QString card;
    ScriptedMessageBoxes boxes;
};

TEST_F(WriteOffWindow, ListsChargedRequestsTheDepartmentMayWriteOff)
{
    request("0000970001", 97001, "2");
    request("0000970002", 97002, "3");
    request("0000970003", 97001, "1");  // priced only
    request("0000970004", 97001, "2");
    admin().exec("UPDATE YJ_YW0000 SET YJLRBZ = 'N' WHERE YJDJH0 = '0000970004'");  // entered by another department
    request("0000970005", 97002, "4");
    admin().exec("UPDATE YJ_YW0000 SET YJLRBZ = 'N' WHERE YJDJH0 = '0000970005'");  // but already reported
    // Differs from the listed rows by belonging to the laboratory, so its charged state alone must
    // not bring it in.
    request("0000970006", 97005, "3", 1, 10, medtest::Patient, medtest::Visit, medtest::Laboratory);
    typeNumber(QStringLiteral("97200"));
    EXPECT_EQ(Find<QLineEdit>(w, "Edtxm")->text(), QStringLiteral("刘洋"));
    EXPECT_EQ(listed(), (QStringList{"0000970001", "0000970002", "0000970005"}));
}

TEST_F(WriteOffWindow, FullyExecutedRequestIsWrittenOffWithoutTheReRequestQuestionAndUndone)
{
    request("0000970002", 97002, "2", 1, 30);
    executedBy("0000970002", medtest::Nurse, 1);
    typeNumber(QStringLiteral("97200"));
    ASSERT_EQ(listed(), (QStringList{"0000970002"}));
    // One answer is enough for two boxes, since the second only reports completion. A request
    // executed 1 of 1 raises no question about requesting again.
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnArrange")->click();
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("是否申请冲销项目:换药?"));
    EXPECT_EQ(shown[1].text, QStringLiteral("申请冲销完毕"));
    // The write-off is a new row pointing to the original through CXDJH0, with quantity and amount
    // negated: 1 for 30 becomes -1 for -30, in state 0.
    EXPECT_EQ(committed("SELECT SL0000 || '/' || ZJE000 || '/' || XMZT00 FROM YJ_YW0000 WHERE CXDJH0 = '0000970002'"),
              QStringLiteral("-1.00/-30.00/0"));
    EXPECT_TRUE(listed().isEmpty());

    // Switching to the written-off view disables the write-off button and shows the original
    // request, not its reversal row.
    Find<QToolButton>(w, "TlBtnYcx")->click();
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnArrange")->isEnabled());
    ASSERT_EQ(listed(), (QStringList{"0000970002"}));
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TlBtnCX")->click();
    shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("是否撤消项目换药"));
    EXPECT_EQ(shown[1].text, QStringLiteral("撤消完成！"));
    // Undoing removes the reversal row itself; no second, compensating row stays behind.
    EXPECT_EQ(committed("SELECT count(*) FROM YJ_YW0000 WHERE CXDJH0 = '0000970002'"), QStringLiteral("0"));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
}

TEST_F(WriteOffWindow, PartlyExecutedRequestMayBeRequestedAgainForTheExecutedPart)
{
    request("0000970001", 97001, "2", 3, 30);
    executedBy("0000970001", medtest::Nurse, 1);
    detail("0000970001", 97001, "静脉注射");
    typeNumber(QStringLiteral("97200"));
    // The first Yes confirms the write-off, the second asks for the executed part again.
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnArrange")->click();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, QStringLiteral("是否重新申请项目:静脉注射已经执行的部分?"));
    // The whole request is reversed, not just the unexecuted rest: -3 for -30. The executed part
    // returns as a new request of 1 for 10, a third of the amount. Both rows carry the original's
    // number in CXDJH0.
    EXPECT_EQ(committed("SELECT string_agg(SL0000 || ':' || ZJE000 || ':' || XMZT00, ',' ORDER BY SL0000) FROM YJ_YW0000 "
                        "WHERE CXDJH0 = '0000970001'"),
              QStringLiteral("-3.00:-30.00:0,1.00:10.00:0"));
    // The new positive request must have its own detail line, matching the one given to the
    // original.
    EXPECT_EQ(committed("SELECT count(*) FROM YJ_YWMX00 m JOIN YJ_YW0000 y ON y.YJDJH0 = m.YJDJH0 "
                        "WHERE y.CXDJH0 = '0000970001' AND y.SL0000 > 0"),
              QStringLiteral("1"));
}

TEST_F(WriteOffWindow, OnlyTheExecutorMayWriteOffWhenTheHospitalSaysSo)
{
    WsParams.YS_XMCXSFXZBYS = true;
    request("0000970002", 97002, "2");
    executedBy("0000970002", medtest::Doctor, 1);
    typeNumber(QStringLiteral("97200"));
    Find<QToolButton>(w, "TBtnArrange")->click();
    // The refusal is the only box, so it comes before the confirmation question and no answer is
    // queued.
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("非本医生执行的项目，不能冲销！"));
    EXPECT_EQ(committed("SELECT count(*) FROM YJ_YW0000 WHERE CXDJH0 = '0000970002'"), QStringLiteral("0"));
}

TEST_F(WriteOffWindow, CardHolderMustBeIdentifiedByCard)
{
    admin().exec("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000, KLDH00) VALUES ('C97100', 97100, '1', 'CK')");
    request("0000970002", 97002, "3");
    typeNumber(QStringLiteral("97200"));
    ASSERT_EQ(listed(), (QStringList{"0000970002"}));
    Find<QToolButton>(w, "TBtnArrange")->click();
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("持卡门诊病人必需读卡！"));

    // The simulated reader now returns the patient's id. Reading the card lists the request again,
    // and the same click that was refused goes through.
    card = QString::number(medtest::Patient);
    w->BtnReadCardClick();
    ASSERT_EQ(listed(), (QStringList{"0000970002"}));
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnArrange")->click();
    EXPECT_EQ(boxes.take().size(), 2u);
    EXPECT_EQ(committed("SELECT count(*) FROM YJ_YW0000 WHERE CXDJH0 = '0000970002'"), QStringLiteral("1"));
}

TEST_F(WriteOffWindow, ReversalRowCannotBeUndone)
{
    request("0000970002", 97002, "3");
    // The reversal is inserted directly, already in state '3' and with a SFDJH0, unlike the state
    // 0 rows the window writes.
    admin().exec("INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, SL0000, YJKSBH, KDKSBH, "
                 "KDRQ00, XMZT00, SFDJH0, CXDJH0) SELECT '0000970009', BRID00, ZYGHID, ZYHGHH, '0', ZLXMID, ZLXMJC, -1, "
                 "YJKSBH, KDKSBH, KDRQ00, '3', 5, YJDJH0 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'");
    Find<QToolButton>(w, "TlBtnYcx")->click();
    ASSERT_EQ(listed(), (QStringList{"0000970002", "0000970009"}));
    // The view shows both the original and its reversal, so the negative row has to be made
    // current before undoing.
    choose(QStringLiteral("0000970009"));
    Find<QToolButton>(w, "TlBtnCX")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("数量为负的项目不能撤消！"));
}

}  // namespace
