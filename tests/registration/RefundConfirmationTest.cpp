// "退费医生确认", driven as the doctor drives it: the patient's card read with "读卡(&K)", the
// requests of the login department waiting for the confirmation listed, rows selected and
// "确认(&Y)". A refund is never confirmed for more than was charged.
#include "QueueFixture.h"
#include "login/ProgramSettings.h"
#include "login/LoginIni.h"
#include "outside/CardReading.h"
#include "outside/OutsideLibrary.h"
#include "registration/RefundConfirmation.h"
#include "registration/RegistrationSessions.h"
#include "registration/TFrmYS_TFQR.h"
#include "support/BuildFolders.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/FindWidget.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace queuetest;

class RefundConfirmationTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        admin().exec("DELETE FROM YJ_YW0000 WHERE BRID00 = 400001");
        admin().exec("INSERT INTO IC_KLDM00 (KLDH00, KLLB00, KHQZBH, KLWBMC, SYBZ00) VALUES"
                     " ('SLE4442', '0', '', '院内IC卡', 1) ON CONFLICT DO NOTHING");
        admin().exec("UPDATE IC_YHXX00 SET KLDH00 = 'SLE4442' WHERE ICKH00 = '1100001400001'");
        // A charged 30 of which 20 is cancelled; B charged 10 with cancellations of 10 and 5;
        // D charged and returned as doubtful; E doubtful but never charged; F a cancellation of
        // A's ordered by another department; G a cancellation of a request never charged.
        admin().exec(
            "INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYHGHH, MZZYBZ, BRXM00, ZLXMJC, SL0000, ZJE000, KDKSBH, KDYSXM,"
            " KDRQ00, XMZT00, SFDJH0, CXDJH0) VALUES"
            " ('TF-A', 400001, '9001', '0', '病人1', '血常规', 3, 30, 201, '张医生', '20261214', '2', 77, NULL),"
            " ('TF-A1', 400001, '9001', '0', '病人1', '血常规', -2, -20, 201, '张医生', '20261214', '0', 0, 'TF-A'),"
            " ('TF-B', 400001, '9001', '0', '病人1', '尿常规', 1, 10, 201, '张医生', '20261214', '2', 78, NULL),"
            " ('TF-B1', 400001, '9001', '0', '病人1', '尿常规', -1, -10, 201, '张医生', '20261214', '0', 0, 'TF-B'),"
            " ('TF-B2', 400001, '9001', '0', '病人1', '尿常规', -1, -5, 201, '张医生', '20261214', '1', 0, 'TF-B'),"
            " ('TF-D', 400001, '9001', '0', '病人1', '心电图', 1, 8, 201, '张医生', '20261214', '5', 79, NULL),"
            " ('TF-E', 400001, '9001', '0', '病人1', '胸片', 1, 60, 201, '张医生', '20261214', '5', 0, NULL),"
            " ('TF-F', 400001, '9001', '0', '病人1', '血常规', -1, -10, 202, '李医生', '20261214', '0', 0, 'TF-A'),"
            " ('TF-H', 400001, '9001', '0', '病人1', '肝功能', 1, 40, 201, '张医生', '20261214', '1', 0, NULL),"
            " ('TF-G', 400001, '9001', '0', '病人1', '肝功能', -1, -40, 201, '张医生', '20261214', '0', 0, 'TF-H')");
        admin().exec("INSERT INTO YJ_YWMX00 (YJDJH0, XMMC00, JGDW00, SL0000) VALUES ('TF-A1', '白细胞', '10^9/L', 1)");
        // The reader library answers with the card of 病人1.
        QFile f(folder.filePath(QStringLiteral("ick.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("*ICK_DKH|0|1100001400001|9100001400001\n");
        f.close();
        qputenv("MZYS_FAKE_ICK", QFile::encodeName(f.fileName()));
        library = OutsideLibraryPath(QStringLiteral("ICK_DLL.dll"));
        QFile::remove(library);
        ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_ICK_DLL.so"), library));
        Login().HospitalID = QStringLiteral("100001");
        Program().IckSettings = {};
        Program().IckSettings.COM = QStringLiteral("1;");
        Program().IckSettings.ICKJ = QStringLiteral("MW-RD-QV;");
        Program().IckSettings.BRKL = QStringLiteral("SLE4442;");
        Program().IckSettings.COMIN = Program().IckSettings.AUTOC = Program().IckSettings.AUTOO = Program().IckSettings.CWXSFS = QStringLiteral("0");
        BuildCardSettings();
    }
    void TearDown() override
    {
        window.reset();
        admin().exec("DELETE FROM YJ_YWMX00 WHERE YJDJH0 LIKE 'TF-%'");
        admin().exec("DELETE FROM YJ_YW0000 WHERE YJDJH0 LIKE 'TF-%'");
        admin().exec("DELETE FROM IC_YHXX00 WHERE ICKH00 = 'CK400001'");
        admin().exec("DELETE FROM IC_KLDM00 WHERE KLDH00 = 'CK'");
        qunsetenv("MZYS_FAKE_ICK");
        QFile::remove(library);
        Program().IckSettings = {};
        ResetCardGlobals();
        QueueDb::TearDown();
    }
    TFrmYS_TFQR& open()
    {
        window = std::make_unique<TFrmYS_TFQR>(SessionsOf(module));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        QApplication::setActiveWindow(window.get());
        return *window;
    }
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < Find<QTableWidget>(window.get(), "DBGridEhYw")->rowCount(); ++r)
            out << Find<QTableWidget>(window.get(), "DBGridEhYw")->item(r, 15)->text();
        return out;
    }
    int rowOf(const QString& number) const { return listed().indexOf(number); }
    // The confirming doctor of each request as other workstations see it: "number:doctor/day?".
    QStringList stamps()
    {
        QStringList out;
        auto r = admin().exec("SELECT YJDJH0, QRYSBH, QRRQ00 = to_char(localtimestamp, 'YYYYMMDD') FROM YJ_YW0000"
                              " WHERE YJDJH0 LIKE 'TF-%' AND QRYSBH IS NOT NULL ORDER BY YJDJH0");
        while (r.next())
            out << r.text(0) + u':' + r.text(1) + (r.value(2).toBool() ? QString() : QStringLiteral("(wrong day)"));
        return out;
    }

    ScriptedMessageBoxes boxes;
    QTemporaryDir folder;
    QString library;
    std::unique_ptr<TFrmYS_TFQR> window;
};

TEST_F(RefundConfirmationTest, TheSelectedRefundsAreConfirmed)
{
    TFrmYS_TFQR& w = open();
    QTest::mouseClick(Find<QPushButton>(&w, "TlBtnRefresh"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("请输入病人信息!"));
    QTest::mouseClick(Find<QPushButton>(&w, "TBtnReadICK"), Qt::LeftButton);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(Find<QLineEdit>(&w, "Edtxm")->text(), QStringLiteral("病人1"));
    EXPECT_EQ(listed(), (QStringList{"TF-A1", "TF-B1", "TF-B2", "TF-D"}))
        << "the login department's refunds of charged requests";
    EXPECT_EQ(Find<QTableWidget>(&w, "DBGridEhYw")->item(rowOf("TF-D"), 4)->text(), QStringLiteral("已疑退"));
    EXPECT_EQ(Find<QTableWidget>(&w, "DBGridEhYwmx")->rowCount(), 1) << "the current request's lines";
    EXPECT_EQ(Find<QTableWidget>(&w, "DBGridEhYwmx")->item(0, 0)->text(), QStringLiteral("白细胞"));

    // Two rows selected: one statement stamps both.
    Find<QTableWidget>(&w, "DBGridEhYw")->clearSelection();
    auto* sel = Find<QTableWidget>(&w, "DBGridEhYw")->selectionModel();
    for (const char* n : {"TF-A1", "TF-D"})
        sel->select(Find<QTableWidget>(&w, "DBGridEhYw")->model()->index(rowOf(QString::fromLatin1(n)), 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(Find<QPushButton>(&w, "TlBtnOK"), Qt::LeftButton);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(stamps(), (QStringList{"TF-A1:2001", "TF-D:2001"}));
    EXPECT_EQ(Find<QTableWidget>(&w, "DBGridEhYw")->item(rowOf("TF-A1"), 16)->text(), QStringLiteral("张医生")) << "the list read again";

    // No selection: the current row; confirming again overwrites the doctor.
    LogInDoctor(DrLi, QStringLiteral("李医生"), Clinic);
    Find<QTableWidget>(&w, "DBGridEhYw")->clearSelection();
    Find<QTableWidget>(&w, "DBGridEhYw")->setCurrentCell(rowOf("TF-A1"), 0, QItemSelectionModel::NoUpdate);
    QTest::mouseClick(Find<QPushButton>(&w, "TlBtnOK"), Qt::LeftButton);
    EXPECT_EQ(stamps(), (QStringList{"TF-A1:2002", "TF-D:2001"}));
    EXPECT_FALSE(module.DBHis.inTransaction());
}

// The refunds that name one charged request may not come to more than it was charged:
// B's two cancellations (10 and 5 of 10) are refused together with whatever was chosen
// beside them, and rows the list does not hold are never stamped.
TEST_F(RefundConfirmationTest, NoRefundIsConfirmedForMoreThanWasCharged)
{
    TFrmYS_TFQR& w = open();
    QTest::mouseClick(Find<QPushButton>(&w, "TBtnReadICK"), Qt::LeftButton);
    Find<QTableWidget>(&w, "DBGridEhYw")->selectAll();
    QTest::mouseClick(Find<QPushButton>(&w, "TlBtnOK"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("退费金额超过收费金额,不能确认:TF-B1,TF-B2"));
    EXPECT_TRUE(stamps().isEmpty()) << "nothing of the click is stamped";

    // Without B's cancellations the others go; rows of another department, of a request
    // never charged or never listed are left alone even when their numbers are handed in.
    QString error;
    const int stamped = RefundConfirmation::Confirm(module.DBHis, {"TF-A1", "TF-D", "TF-E", "TF-F", "TF-G", "TF-A"},
                                                    DbId(400001), Clinic, DrZhang, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(stamped, 2);
    EXPECT_EQ(stamps(), (QStringList{"TF-A1:2001", "TF-D:2001"}));
    EXPECT_FALSE(module.DBHis.inTransaction());
}

// The card number typed (a magnetic card entered by hand) loads the patient as the button does.
TEST_F(RefundConfirmationTest, ATypedCardNumberLoadsThePatient)
{
    QFile f(folder.filePath(QStringLiteral("ick.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("*CK_DKH|0|CK400001\n");
    f.close();
    admin().exec("INSERT INTO IC_KLDM00 (KLDH00, KLLB00, KHQZBH, KLWBMC, SYBZ00) VALUES ('CK', '0', '', '磁卡', 2)"
                 " ON CONFLICT DO NOTHING");
    admin().exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_SGLRKH', 'Y', '999')");
    admin().exec("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) VALUES"
                 " ('CK400001', 'CK400001', '400001', 'CK', 400001, '1')");
    TFrmYS_TFQR& w = open();
    Find<QLineEdit>(&w, "EdtKH")->setFocus();
    QTest::keyClicks(Find<QLineEdit>(&w, "EdtKH"), QStringLiteral("CK400001"));
    QTest::keyClick(Find<QLineEdit>(&w, "EdtKH"), Qt::Key_Return);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w.PatientId(), 400001.0);
    EXPECT_EQ(Find<QLineEdit>(&w, "Edtxm")->text(), QStringLiteral("病人1"));
    EXPECT_EQ(listed(), (QStringList{"TF-A1", "TF-B1", "TF-B2", "TF-D"}));
}

}  // namespace
