// ReadCardWithAccount through the real card reading: the fake reader library of the
// tests answers as the reader, the card and account rows come from this executable's
// database.
#include "common/Checks.h"
#include "login/ProgramSettings.h"
#include "db/OpenWorkWatch.h"
#include "db/DataModule.h"
#include "login/LoginIni.h"
#include "login/Session.h"
#include "outside/CardReading.h"
#include "support/TestText.h"
#include "support/FakeLibraryFolder.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class CardAccountTest : public FakeLibraryFolder {
protected:
    void SetUp() override
    {
        FakeLibraryFolder::SetUp();
        scriptFile = dir.filePath(QStringLiteral("ick.txt"));
        qputenv("MZYS_FAKE_ICK", QFile::encodeName(scriptFile));
        install("ICK_DLL", QStringLiteral("ICK_DLL.dll"));
        db.exec("INSERT INTO IC_KLDM00 (KLDH00, KLLB00, KHQZBH, KLWBMC, SYBZ00) VALUES ('SLE4442', '0', '', '院内IC卡', 1)");
        db.exec("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) VALUES"
                " ('1100001700001', '9100001700001', 'F1', 'SLE4442', 700001, '1')");
        db.exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, SFDJ00) VALUES (700001, 1, 50, '0')");
        ResetCardGlobals();
        Login().HospitalID = QStringLiteral("100001");
        Program().IckSettings = {};
        Program().IckSettings.COM = QStringLiteral("1;");
        Program().IckSettings.ICKJ = QStringLiteral("MW-RD-QV;");
        Program().IckSettings.BRKL = QStringLiteral("SLE4442;");
        Program().IckSettings.YGKL = QStringLiteral("SLE4442");
        Program().IckSettings.COMIN = Program().IckSettings.AUTOC = Program().IckSettings.AUTOO = Program().IckSettings.CWXSFS = QStringLiteral("0");
        BuildCardSettings();
    }
    void TearDown() override
    {
        db.rollback();
        // The reader library's version row is written by the journal connection.
        db.exec("DELETE FROM XT_XTCS00 WHERE NAME00 = 'IC_BBH'");
        db.commit();
        frmDB = nullptr;
        qunsetenv("MZYS_FAKE_ICK");
        ResetCardGlobals();
        Program().IckSettings = {};
        Login().HospitalID.clear();
        FakeLibraryFolder::TearDown();
    }
    void script(const QStringList& lines)
    {
        QFile f(scriptFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join(u'\n').toUtf8() + "\n");
    }

    QString scriptFile;
    // The rows a test writes on the working connection for the code under test to read
    // are rolled back, explicitly, as the first step of its end.
    DbSession& db = his;
};

TEST_F(CardAccountTest, TheCardReaderReadsTheCardAndAFailedReadLeavesNoCardBehind)
{
    // The test's own rows (or the work it leaves open before the event) wait uncommitted
    // on the working connection: only a unit of work open at a box counts here.
    IgnoreBareTransactionAtBoxes();
    script({"ICK_DKH|0|1100001700001|9100001700001", "ICK_DKH|5|-|-"});

    TAccountCard card;
    EXPECT_EQ(s(ReadCardWithAccount(db, QStringLiteral("1"), &card)), "1100001700001");
    EXPECT_EQ(s(card.CardNo), "1100001700001");
    EXPECT_EQ(s(card.InnerNo), "9100001700001");
    EXPECT_EQ(card.PatientId, DbId(700001));
    EXPECT_EQ(boxes.pending(), 0u);

    // The next read fails in the reader: its message, then the routine's own; nothing of
    // the card before is left in the account's.
    EXPECT_EQ(s(ReadCardWithAccount(db, QStringLiteral("1"), &card)), "");
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[0].text), "读卡错误5:MW-RD-QV:SLE4442:5");
    EXPECT_EQ(shown[1].kind, int(IMessageBoxes::Question));
    EXPECT_EQ(s(shown[1].text), "读卡操作失败,请稍候再试!");
    EXPECT_EQ(s(card.CardNo), "");
}

}  // namespace
