// The electronic wallet: the balance read, the booking into the deposit, the purchase on
// the card through the fake card library, the ledger, the journal and recovery files, and
// every way a payment can fail after the card took the money.
#include "MoneyFixture.h"
#include "login/ProgramSettings.h"
#include "common/SharedRoutines.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace ewallettest {

using namespace moneytest;

// Drives the wallet payment end to end against a test database and a scripted card library, then
// checks every trace it leaves. A payment books the deposit first, then charges the card, writes
// the recovery and daily files, and adds the ledger row, all before the caller commits its
// UnitOfWork. A rollback undoes the database part but never the card, so the failure tests differ
// by whether the card had already been charged. The caller must finish with PaymentCommitted or
// PaymentNotCommitted. The tests share the fixture's wallet, chargeDocNo, walletCents and message
// boxes.
class EWalletTest : public MoneyDb {
protected:
    void SetUp() override
    {
        MoneyDb::SetUp();
        installCardLibrary();
        // The card's balance is in fen: 5000 is 50 yuan, the starting point for the balances
        // checked below.
        walletCard(5000);
    }
    QString today() const { return DateToYMD(ServerNow().date()); }
    QString dailyFile() const { return folderFile(QStringLiteral("DZQB") + today() + QStringLiteral(".txt")); }
    // The name carries the day and the document number, so two payments on one day get separate
    // files. The number must be read from chargeDocNo after the payment.
    QString recoveryFile(qint64 doc) const
    {
        return folderFile(QStringLiteral("DZQBRC_%1_%2_0.txt").arg(today()).arg(doc));
    }
    // The text of a journal file as the charging desk reads it: in the Chinese code page.
    QString fileText(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        QStringDecoder gbk("GBK");
        // The decoder keeps its error state, so hasError is meaningful only after the whole file
        // has been decoded.
        const QString text = gbk.decode(f.readAll());
        EXPECT_FALSE(gbk.hasError()) << path.toStdString();
        return text;
    }
    int count(const char* table) { return admin().scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }
    QStringList purchases()
    {
        // Keeps only the purchase calls, in call order; balance reads and other card calls would
        // otherwise break the exact comparisons.
        QStringList out;
        for (const QString& c : cardCalls())
            if (c.startsWith(QLatin1String("SBK_YKT_ICPURCHASE")))
                out << c;
        return out;
    }
};

TEST_F(EWalletTest, APaymentOf12_50)
{
    ASSERT_TRUE(wallet.ReadWalletCard(0));
    EXPECT_EQ(walletCents, 5000);
    EXPECT_EQ(walletYuan, Money::fromYuan(50));

    UnitOfWork work(db);
    ASSERT_TRUE(wallet.PayFromWallet(*Money::parse("12.50"), DbId(PlainPatient), work));
    ASSERT_GT(chargeDocNo, 0);
    const QString stamp = committed("SELECT JFRQ00 || JFSJ00 FROM SF_BRJFB0");
    EXPECT_TRUE(stamp.isEmpty()) << "the booking waits for the caller's commit";
    // Read on the payment's own connection, because the row is not yet committed and is visible
    // only inside that transaction.
    auto b = db.exec({"SELECT JFRQ00, JFSJ00, JFJE00, ZFFSMC, JFLBMC, CZY000 FROM SF_BRJFB0 WHERE DJH000 = ?",
                     {chargeDocNo}});
    ASSERT_TRUE(b.next());
    const QString date = b.value(0).toString();
    // The booking stores the time with colons, while the card call and the journal carry bare
    // digits: 09:30:15 becomes 093015.
    const QString time = b.value(1).toString().remove(u':');
    EXPECT_EQ(b.money(2), *Money::parse("12.5"));
    EXPECT_EQ(b.value(3).toString(), "电子钱包");
    EXPECT_EQ(b.value(4).toString(), "门诊预交金");
    EXPECT_EQ(b.value(5).toInt(), Doctor);

    // The card is charged in whole fen, so 12.50 yuan goes out as 1250, stamped with the booking's
    // own date and time so that both sides can be matched.
    EXPECT_EQ(purchases(), QStringList{QStringLiteral("SBK_YKT_ICPURCHASE|100001|1250|%1|1024|#1").arg(date + time)});
    EXPECT_EQ(walletBalance(), 3750);
    const QString recovery = recoveryFile(chargeDocNo);
    ASSERT_TRUE(QFile::exists(recovery)) << "written before the commit";
    EXPECT_EQ(wallet.PendingRecoveryFile(), recovery);

    const QString verification = QStringLiteral("VERIFY-01234567890123456789012T00000000041-") + date + time;
    // One journal entry, line by line: the patient and card, the purchase result, the verification
    // text, an empty line, the booking details and a rule of 79 dashes. The amounts are in fen:
    // 5000 before, less 1250, leaves 3750.
    const QStringList entry{
        QStringLiteral("[缴款操作]500001|1100001500001|QB-500001|陈明|男|19800101||350102198001010011||SBK-77"),
        QStringLiteral("提交成功：0|0|交易前：5000|交易后：3750|交易金额：1250|%1|%2|TX-41|41").arg(date, time),
        verification,
        QString(),
        QStringLiteral("ErrorInfo:|6001|张医生|门诊预交金|电子钱包|%1|T00000000041").arg(chargeDocNo),
        QString(79, u'-')};
    // join puts line ends only between the lines, so the one after the dashes is added here.
    const QString entryText = entry.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    EXPECT_EQ(fileText(dailyFile()), entryText);
    EXPECT_EQ(fileText(recovery), entryText) << "the recovery file holds exactly the one entry";

    work.commit();
    // Must follow the commit: until then the recovery file is the evidence needed to reverse the
    // charge.
    wallet.PaymentCommitted();
    EXPECT_FALSE(QFile::exists(recovery)) << "deleted once the payment is committed";
    EXPECT_TRUE(wallet.PendingRecoveryFile().isEmpty());
    EXPECT_EQ(fileText(dailyFile()), entryText) << "the daily file is kept";

    auto q = admin().exec("SELECT BRID00, ICKH00, DZQBZH, XM0000, XB0000, CSRQ00, ZJLX00, ZJHM00, YHKH00, SBKH00, "
                          "FLAG00, CZBZ00, CZQYE0, JYHYE0, JYJE00, ZDJYRQ, ZDJYSJ, JYSCXX, JYJSQ0, JYFJY0, JYMXJL, "
                          "CWXX00, CZY000, CZYXM0, JFLBMC, ZFFSMC, DJH000, ZDJBH0 FROM SF_DZQBLS");
    ASSERT_TRUE(q.next());
    // The values stand in the order of the SELECT list above; a column added to one must be added
    // at the same place in the other.
    const QVariantList expected{500001, "1100001500001", "QB-500001", "陈明", "男", "19800101", QString(),
                                "350102198001010011", QString(), "SBK-77", "0", "0", 5000, 3750, 1250, date, time,
                                "TX-41", 41, verification, QString(), QString(), Doctor, "张医生", "门诊预交金",
                                "电子钱包", chargeDocNo, "T00000000041"};
    // Everything is compared as trimmed text, with null read as empty, so this loop does not tell
    // a null column from a blank one.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(q.isNull(i) ? QString() : q.value(i).toString().trimmed(), expected[i].toString()) << "column " << i;
    EXPECT_FALSE(q.next()) << "one ledger row";
    // The deposit rises by the amount taken from the card: 100 + 12.50 = 112.50 yuan.
    EXPECT_EQ(accountBalance(PlainPatient), *Money::parse("112.5"));
}

TEST_F(EWalletTest, AmountsAreRoundedToWholeFenAndTheStampLosesItsColons)
{
    // The five purchases take 11338 fen together, more than the 5000 from SetUp, and rolling back
    // a unit does not give the card its money back.
    walletCard(100000);
    const struct {
        const char* amount;
        // Halves round up, and rounding happens once: 0.295 is 29.5 fen and gives 30, while 0.2949
        // is 29.49 and gives 29. Rounding first to 0.295 would wrongly give 30.
        int fen;
    } cases[] = {{"12.5", 1250}, {"0.29", 29}, {"0.295", 30}, {"0.2949", 29}, {"100", 10000}};
    qint64 doc = 900;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        // WalletPurchase is called without the booking that normally sets the number, so the test
        // supplies one; a fresh number for each case lets the query below find just its row.
        chargeDocNo = ++doc;
        {
            // The unit is left without a commit, so its ledger row must be read inside this block.
            UnitOfWork work(db);
            ASSERT_TRUE(wallet.WalletPurchase(QStringLiteral("0"), QStringLiteral("2024010509:30:15"),
                                              *Money::parse(QString::fromLatin1(c.amount)), work));
            auto q = db.exec({"SELECT JYJE00, ZDJYRQ, ZDJYSJ FROM SF_DZQBLS WHERE DJH000 = ?", {doc}});
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), c.fen);
            EXPECT_EQ(q.value(1).toString(), "20240105");
            EXPECT_EQ(q.value(2).toString(), "093015");
        }
        EXPECT_EQ(purchases().last(), QStringLiteral("SBK_YKT_ICPURCHASE|100001|%1|20240105093015|1024|#1").arg(c.fen));
        EXPECT_EQ(wallet.LastPurchase().date, "20240105");
        EXPECT_EQ(wallet.LastPurchase().time, "093015");
    }
    EXPECT_EQ(count("SF_DZQBLS"), 0) << "each purchase was rolled back with its unit";
}

TEST_F(EWalletTest, TheCardRefuses)
{
    // The scripted code 5 makes the purchase itself fail, after the booking was made, so the
    // booking has to be undone.
    cardScript({QStringLiteral("SBK_YKT_ICPURCHASE|5")});
    UnitOfWork work(db);
    EXPECT_FALSE(wallet.PayFromWallet(Money::fromYuan(10), DbId(PlainPatient), work));
    EXPECT_FALSE(work.isOpen()) << "rolled back before the message";
    EXPECT_FALSE(db.inTransaction());
    const auto shown = boxes.expectOne(IMessageBoxes::Error, QStringLiteral("5:读卡错误5"));
    EXPECT_EQ(shown.caption, "提示");
    EXPECT_EQ(count("SF_BRJFB0"), 0) << "the booking is undone";
    EXPECT_EQ(count("SF_DZQBLS"), 0);
    EXPECT_EQ(accountBalance(PlainPatient), Money::fromYuan(100));
    EXPECT_EQ(walletBalance(), 5000);
    EXPECT_TRUE(filesMatching(QStringLiteral("DZQB*")).isEmpty()) << "no journal, no recovery file";
}

TEST_F(EWalletTest, TheBookingRefusedLeavesTheCardAlone)
{
    // A frozen account makes the booking fail. As it comes before the purchase, the card must see
    // no purchase call at all.
    admin().exec("UPDATE SF_BRZHXX SET SFDJ00 = '1' WHERE BRID00 = 500001");
    UnitOfWork work(db);
    EXPECT_FALSE(wallet.PayFromWallet(Money::fromYuan(10), DbId(PlainPatient), work));
    const auto shown = boxes.expectDetail(QStringLiteral("病人账户已冻结,不能缴款!"));
    EXPECT_EQ(shown.caption, "电子钱包扣费操作失败!");
    EXPECT_EQ(view.headerCleared, 1);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(purchases().isEmpty());
    EXPECT_EQ(walletBalance(), 5000);
}

TEST_F(EWalletTest, ALedgerFailureAfterTheCardTookTheMoneyIsReportedForReversal)
{
    // The trigger refuses only the ledger insert, which comes after the card purchase and the
    // files, so the payment fails once the money is gone.
    admin().exec("CREATE FUNCTION test_refuse_ledger() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "RAISE EXCEPTION '表空间已满'; END $$");
    admin().exec("CREATE TRIGGER test_refuse_ledger BEFORE INSERT ON SF_DZQBLS FOR EACH ROW "
                 "EXECUTE FUNCTION test_refuse_ledger()");
    // Starts true so that the false checked below can only come from the call. The inner block
    // closes the unit before the trigger is dropped, since PostgreSQL would make the drop wait for
    // a transaction still using the table.
    bool paid = true;
    {
        UnitOfWork work(db);
        paid = wallet.PayFromWallet(*Money::parse("12.50"), DbId(PlainPatient), work);
    }
    admin().exec("DROP TRIGGER test_refuse_ledger ON SF_DZQBLS");
    admin().exec("DROP FUNCTION test_refuse_ledger()");

    EXPECT_FALSE(paid);
    EXPECT_EQ(walletBalance(), 3750) << "the card was charged";
    const auto shown = boxes.expectDetail(QStringLiteral("电子钱包已扣款12.50元,但记账失败,请凭恢复文件为病人冲正!"));
    EXPECT_EQ(shown.caption, "电子钱包扣费操作失败!");
    EXPECT_TRUE(shown.details.contains(QStringLiteral("表空间已满")));
    EXPECT_TRUE(QFile::exists(recoveryFile(chargeDocNo))) << "the recovery file stays";
    EXPECT_TRUE(fileText(recoveryFile(chargeDocNo)).contains(QStringLiteral("交易金额：1250")));
    EXPECT_TRUE(fileText(dailyFile()).contains(QStringLiteral("交易金额：1250"))) << "the purchase is journalled";
    // The error report is found committed although the payment was rolled back, so it cannot
    // depend on the payment's transaction.
    const QString report = committed("SELECT E_MSG0 FROM XT_ERROR0");
    EXPECT_TRUE(report.startsWith(QStringLiteral("电子钱包已扣款,记账失败,请冲正"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("SBK-77"))) << "with the card's numbers";
    EXPECT_EQ(count("SF_BRJFB0"), 0);
    EXPECT_EQ(accountBalance(PlainPatient), Money::fromYuan(100));
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(EWalletTest, AFailedCommitAfterThePaymentIsReportedForReversal)
{
    {
        UnitOfWork work(db);
        ASSERT_TRUE(wallet.PayFromWallet(Money::fromYuan(3), DbId(PlainPatient), work));
        // The caller's commit fails (the connection went away): its unit rolls back.
    }
    // PayFromWallet had already succeeded, so only the caller knows that the commit failed and has
    // to say so here.
    wallet.PaymentNotCommitted(QStringLiteral("与数据库的连接已断开"));
    boxes.expectDetail(QStringLiteral("电子钱包已扣款3.00元,但记账失败,请凭恢复文件为病人冲正!"));
    EXPECT_TRUE(QFile::exists(recoveryFile(chargeDocNo)));
    EXPECT_EQ(count("XT_ERROR0"), 1);
    EXPECT_EQ(count("SF_DZQBLS"), 0);
}

TEST_F(EWalletTest, AJournalThatCannotBeWrittenIsReportedForReversal)
{
    // The folder does not exist, so the journal files cannot be created, yet the card has already
    // been charged: 5000 - 500 = 4500.
    Program().EWalletDir = folderFile(QStringLiteral("missing/"));
    {
        UnitOfWork work(db);
        EXPECT_FALSE(wallet.PayFromWallet(Money::fromYuan(5), DbId(PlainPatient), work));
    }
    boxes.expectDetail(QStringLiteral("电子钱包已扣款5.00元,但记账失败,请凭恢复文件为病人冲正!"));
    EXPECT_EQ(walletBalance(), 4500);
    QStringList reports;
    auto q = admin().exec("SELECT E_MSG0 FROM XT_ERROR0 ORDER BY E_ID00");
    while (q.next())
        reports << q.value(0).toString();
    // Order matters: first the entry that could not be written to its file, then the call for
    // reversal.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("电子钱包恢复文件写入失败\n\r[缴款操作]500001|")))
        << "the payment kept in the error journal when its file cannot be written";
    EXPECT_TRUE(reports[1].startsWith(QStringLiteral("电子钱包已扣款,记账失败,请冲正")));
    EXPECT_EQ(count("SF_DZQBLS"), 0);
    EXPECT_EQ(count("SF_BRJFB0"), 0);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(EWalletTest, TheLibraryFailingInsideThePurchaseIsKeptForChecking)
{
    // An exception from the library leaves the outcome unknown, unlike a refusal code, so the
    // message asks for the balance to be checked and claims neither a charge nor a failure.
    qputenv("MZYS_FAKE_THROW", "SBK_YKT_ICPURCHASE");
    {
        UnitOfWork work(db);
        EXPECT_FALSE(wallet.PayFromWallet(Money::fromYuan(5), DbId(PlainPatient), work));
    }
    const auto shown = boxes.expectDetail(QStringLiteral("电子钱包扣费结果不明,请核对病人电子钱包的余额!"));
    EXPECT_TRUE(shown.details.contains(QStringLiteral("fake SBK_YKT_ICPURCHASE failed")));
    EXPECT_TRUE(committed("SELECT E_MSG0 FROM XT_ERROR0").contains(QStringLiteral("金额(分):500")));
    EXPECT_EQ(count("SF_BRJFB0"), 0);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(EWalletTest, TwoPaymentsOnOneDay)
{
    qint64 docs[2] = {};
    // PaymentCommitted is deliberately not called between the rounds, so both recovery files are
    // still there to be counted.
    for (qint64& doc : docs) {
        UnitOfWork work(db);
        ASSERT_TRUE(wallet.ReadWalletCard(0));
        ASSERT_TRUE(wallet.PayFromWallet(Money::fromYuan(4), DbId(PlainPatient), work));
        doc = chargeDocNo;
        work.commit();
    }
    EXPECT_NE(docs[0], docs[1]);
    EXPECT_EQ(filesMatching(QStringLiteral("DZQBRC_*")),
              (QStringList{QFileInfo(recoveryFile(docs[0])).fileName(), QFileInfo(recoveryFile(docs[1])).fileName()}));
    const QStringList lines = fileText(dailyFile()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter(QStringLiteral("[缴款操作]")).size(), 2);
    // The entries chain: the second payment starts from the 4600 the first one left and ends at
    // 4200.
    EXPECT_EQ(lines.filter(QStringLiteral("交易前：5000|交易后：4600")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("交易前：4600|交易后：4200")).size(), 1);
    wallet.PaymentCommitted();
    EXPECT_EQ(filesMatching(QStringLiteral("DZQBRC_*")).size(), 1) << "only the last payment's file is in hand";
    EXPECT_EQ(count("SF_DZQBLS"), 2);
}

TEST_F(EWalletTest, ReadingTheBalance)
{
    // One scripted reply for each of the first two reads; both fail with code 31. The read with
    // argument 0 fails silently, the one with 1 also clears the header and shows the message.
    cardScript({QStringLiteral("SBK_YKT_ICGETINFO|31|777"), QStringLiteral("SBK_YKT_ICGETINFO|31")});
    // A value other than zero, so that the reset by the failed read can be seen.
    walletCents = 99;
    EXPECT_FALSE(wallet.ReadWalletCard(0));
    EXPECT_EQ(walletCents, 0) << "a failed read counts as an empty wallet";
    EXPECT_EQ(walletYuan, Money());
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(wallet.ReadWalletCard(1));
    EXPECT_EQ(view.headerCleared, 1);
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Error, QStringLiteral("31:读卡错误31")).caption, "提示");

    // With the library file gone the read must fail without a message too; SetUp installs it again
    // for the next test.
    QFile::remove(OutsideLibraryPath(QStringLiteral("ICK_DLL.dll")));
    EXPECT_FALSE(wallet.ReadWalletCard(0)) << "no card library";
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace ewallettest
