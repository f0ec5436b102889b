// "病人费用更正处理": corrections waiting for approval of a patient's unsettled charges,
// approved in "更正审核" and carried out once: the charge document's total falls by the
// corrected amount exactly once, however often the correction is asked for.
#include "QueueFixture.h"
#include "registration/FeeCorrectionWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

constexpr qint64 FeePatient = 400031;

class FeeCorrectionTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        clean();
        admin().exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHKS00, XM0000, XB0000, BRBLH0) "
                     "VALUES (910001, 'T910001', ?, '1', ?, 201, '病人31', '男', '0000000031')",
                     {FeePatient, today()});
        admin().exec("INSERT INTO SF_BRFY00 (DJH000, BRID00, MZH000, JFLBID, HJJE00, JZDH00) "
                     "VALUES (910101, ?, 'T910001', 1, 50, 0)",
                     {FeePatient});
        admin().exec("INSERT INTO YF_MZCF00 (CFLSH0, GHH000, BRID00, BRXM00, DJH000, CFZT00, CFZJE0) VALUES "
                     "('C910001', 'T910001', ?, '病人31', 910101, '1', 30), "
                     "('C910002', 'T910001', ?, '病人31', 0, '0', -30)",
                     {FeePatient, FeePatient});
        admin().exec("UPDATE YF_MZCF00 SET BCCFH0 = 'C910001' WHERE CFLSH0 = 'C910002'");
        admin().exec("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPZSL0, LSDJ00) "
                     "VALUES (910201, 'C910002', 1, '阿莫西林', -2, 15)");
        admin().exec("INSERT INTO SF_FYMX00 (DJH000, XH0000, XMMC00, XMDJ00, XMSL00, HJJE00, CXBZ00, SFYDJ0) "
                     "VALUES (910101, 1, '诊查费', 20, 1, 20, 'Z', '1')");
    }
    void TearDown() override
    {
        window.reset();
        clean();
        QueueDb::TearDown();
    }
    void clean()
    {
        admin().exec("DELETE FROM SF_FYMX00 WHERE DJH000 = 910101");
        admin().exec("DELETE FROM YF_MZCFMX WHERE CFLSH0 LIKE 'C9100%'");
        admin().exec("DELETE FROM YF_MZCF00 WHERE CFLSH0 LIKE 'C9100%'");
        admin().exec("DELETE FROM SF_BRFY00 WHERE DJH000 = 910101");
        admin().exec("DELETE FROM YJ_YW0000 WHERE YJDJH0 LIKE 'Y9100%'");
    }
    QString total() { return admin().scalar("SELECT HJJE00 FROM SF_BRFY00 WHERE DJH000 = 910101").toString(); }
    TfrmMZSF_FYXX00_TuiFei& open()
    {
        window = std::make_unique<TfrmMZSF_FYXX00_TuiFei>();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return *window;
    }
    // The approver dialog answered: reason and approver typed, "确定(&Q)".
    void approve(const QString& reason)
    {
        dialogs.expect("frmZYSF_YJJTK0_TKSH00_REG000", [reason](QWidget* d) {
            auto* a = static_cast<TfrmZYSF_YJJTK0_TKSH00_REG000*>(d);
            EXPECT_EQ(a->windowTitle(), QString("更正审核"));
            EXPECT_EQ(a->edTKSHR0->text(), QString("张医生"));
            a->edTKYY00->setCurrentText(reason);
            QTest::mouseClick(a->BtnConfirm, Qt::LeftButton);
            return a->result();
        });
    }
    std::unique_ptr<TfrmMZSF_FYXX00_TuiFei> window;
};

TEST_F(FeeCorrectionTest, AReversingPrescriptionIsApprovedOnceAndTheDocumentFallsOnce)
{
    TfrmMZSF_FYXX00_TuiFei& w = open();
    EXPECT_EQ(w.windowTitle(), QString("病人费用更正处理"));
    EXPECT_FALSE(w.btnOK->isEnabled());
    QTest::mouseClick(w.btnFidnByTwo, Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("病人姓名、病历号、挂号号 不能同时为空"));

    w.edMZH001->setText(QStringLiteral("T910001"));
    QTest::mouseClick(w.btnFidnByTwo, Qt::LeftButton);
    EXPECT_EQ(w.edBRXM01->text(), QString("病人31"));
    ASSERT_EQ(w.List(0).size(), 1u);
    EXPECT_EQ(w.List(0)[0].value("CFLSH0"), QString("C910002"));
    EXPECT_EQ(w.DetailGrids[0]->rowCount(), 1) << "the reversing prescription's lines (number padded to 16)";
    EXPECT_EQ(w.List(1).size(), 0u);
    EXPECT_EQ(w.List(2).size(), 1u);
    EXPECT_TRUE(w.btnOK->isEnabled());

    // Cancelling the approver dialog corrects nothing.
    dialogs.expect("frmZYSF_YJJTK0_TKSH00_REG000", QDialog::Rejected);
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    EXPECT_EQ(total(), QString("50"));

    approve(QStringLiteral("病人余额足够"));
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Information, QStringLiteral("处方项目更正处理成功!")).caption, QString("恭喜"));
    EXPECT_EQ(total(), QString("20"));
    EXPECT_EQ(admin().scalar("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = 'C910002'").toString(), QString("1"));
    EXPECT_EQ(w.List(0).size(), 0u) << "the lists are read again";
    EXPECT_FALSE(w.btnOK->isEnabled());

    // Asked again (another desk, a stale list): refused, nothing moves.
    auto again = db.exec("SELECT * FROM SP_SF_BRTF00_CFD000('C910001', 2001, '张医生', 201, '张医生', '再次')");
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.value(0).toString(), QString("没有待审批的冲销处方！"));
    EXPECT_EQ(total(), QString("20"));
}

TEST_F(FeeCorrectionTest, AnUnsettledFeeLineIsCorrectedOnceWithItsApprover)
{
    TfrmMZSF_FYXX00_TuiFei& w = open();
    w.edMZH001->setText(QStringLiteral("T910001"));
    QTest::mouseClick(w.btnFidnByTwo, Qt::LeftButton);
    w.PageControl1->setCurrentIndex(2);
    EXPECT_TRUE(w.btnOK->isEnabled());
    // An empty reason is refused inside the dialog.
    dialogs.expect("frmZYSF_YJJTK0_TKSH00_REG000", [&](QWidget* d) {
        auto* a = static_cast<TfrmZYSF_YJJTK0_TKSH00_REG000*>(d);
        a->edTKYY00->setCurrentText(QString());
        QTest::mouseClick(a->BtnConfirm, Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Information, QStringLiteral("请输入更正原因!"));
        a->edTKYY00->setCurrentText(QStringLiteral("病人挂床"));
        QTest::mouseClick(a->BtnConfirm, Qt::LeftButton);
        return a->result();
    });
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("未结算的费用更正处理成功!"));
    EXPECT_EQ(total(), QString("30"));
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
    w.edMZH001->setText(QStringLiteral("NONE"));
    QTest::mouseClick(w.btnFidnByTwo, Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("系统未找到该持卡病人的信息,请稍候再试!"));
    EXPECT_TRUE(w.edMZH001->text().isEmpty());
    EXPECT_EQ(w.List(0).size() + w.List(1).size() + w.List(2).size(), 0u);
}

TEST_F(FeeCorrectionTest, ACancelledRequestIsChargedBackOnce)
{
    admin().exec("INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYHGHH, MZZYBZ, BRXM00, ZLXMJC, SL0000, ZJE000, SFDJH0, "
                 "XMZT00, KDKSBH, KDYSXM) VALUES "
                 "('Y910001', ?, 'T910001', '0', '病人31', '血常规', 1, 10, 910101, '2', 201, '张医生'), "
                 "('Y910002', ?, 'T910001', '0', '病人31', '血常规', -1, -10, 0, '0', 201, '张医生')",
                 {FeePatient, FeePatient});
    admin().exec("UPDATE YJ_YW0000 SET CXDJH0 = 'Y910001' WHERE YJDJH0 = 'Y910002'");
    TfrmMZSF_FYXX00_TuiFei& w = open();
    w.edMZH001->setText(QStringLiteral("T910001"));
    QTest::mouseClick(w.btnFidnByTwo, Qt::LeftButton);
    w.PageControl1->setCurrentIndex(1);
    ASSERT_EQ(w.List(1).size(), 1u);
    EXPECT_EQ(w.List(1)[0].value("KDKSMC"), QString("内科"));
    EXPECT_EQ(w.DetailGrids[1]->item(0, 1)->text(), QString("血常规"));
    approve(QStringLiteral("病人现金发生短缺"));
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("非处方项目更正处理成功!"));
    EXPECT_EQ(total(), QString("40"));
    EXPECT_EQ(admin().scalar("SELECT SFDJH0 FROM YJ_YW0000 WHERE YJDJH0 = 'Y910002'").toString(), QString("910101"));
    EXPECT_EQ(w.List(1).size(), 0u);
    auto again = db.exec("SELECT * FROM SP_SF_YJGZ00_YJD000('Y910001', 2001, '张医生', 201, '张医生', '再次')");
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.value(0).toString(), QString("没有待审批的冲销单据！"));
    EXPECT_EQ(total(), QString("40"));
}

}  // namespace
