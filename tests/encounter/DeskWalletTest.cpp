// The desk registration paid from the patient's electronic wallet: the fee the
// registration charges from the deposit is paid in from the social-security card in the
// same unit of work, so the deposit ends where it was and the card paid once. A card that
// refuses or a registration that is refused leaves the deposit, the card and the
// registration tables as they were; a declined wallet leaves the fee to the deposit.
#include "VisitFixture.h"
#include "outside/OutsideLibrary.h"
#include "registration/RegistrationSessions.h"
#include "registration/TfrmYs_gh.h"
#include "support/FindWidget.h"

#include <QPushButton>
#include "support/BuildFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

namespace {

class DeskWalletTest : public VisitFixture {
public:
    void SetUp() override
    {
        VisitFixture::SetUp();
        RegisterWindowClass(QStringLiteral("TfrmYs_gh"),
                            [](QWidget* p) -> QWidget* { return new TfrmYs_gh(WorkingSession(), p); });
        WsParams.MZYS_GHZJBC = Yn::Yes;
        WsParams.DefaultGhlbBh = 1;
        WsParams.SF_SFQYDZQB = true;
        WsParams.YS_DZQBGHSZZFGHF = true;
        commit(QStringLiteral("update BM_BRXXB0 set YBSBK0='1' where BRID00=7100001"));
        library = OutsideLibraryPath(QStringLiteral("ICK_DLL.dll"));
        QFile::remove(library);
        ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_ICK_DLL.so"), library));
        savedDir = EWalletDir;
        EWalletDir = folder.path() + u'/';
        qputenv("MZYS_FAKE_WALLET", QFile::encodeName(folder.filePath(QStringLiteral("wallet.card"))));
        qunsetenv("MZYS_FAKE_ICK");
    }
    void TearDown() override
    {
        VisitFixture::TearDown();
        cleanMoney();
        qunsetenv("MZYS_FAKE_WALLET");
        qunsetenv("MZYS_FAKE_ICK");
        QFile::remove(library);
        EWalletDir = savedDir;
    }
    // The patient's registrations and money rows gone, his account as the fixture made it.
    void cleanMoney()
    {
        for (const char* sql : {"delete from SF_DZQBLS where BRID00=7100001", "delete from SF_BRJFB0 where BRID00=7100001",
                                "delete from SF_BRFY00 where BRID00=7100001", "delete from SF_HZBR00 where BRID00=7100001",
                                "delete from SF_BRXXB0 where BRID00=7100001",
                                "update SF_BRZHXX set ZYE000=120.50, KYJE00=100, TYJE00=0 where BRID00=7100001",
                                "update BM_GHLBB0 set SFYX00='Y' where LBBH00=1"})
            commit(QString::fromLatin1(sql));
        for (const QString& f : recoveryFiles())
            QFile::remove(folder.filePath(f));
    }
    void walletCard(qint64 fen)
    {
        QFile f(folder.filePath(QStringLiteral("wallet.card")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("balance=%1\ncounter=40\naccount=QB-1\nidno=350102198001010011\ncardno=SBK-1\n")
                    .arg(fen)
                    .toUtf8());
    }
    qint64 cardBalance()
    {
        QFile f(folder.filePath(QStringLiteral("wallet.card")));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("balance="))
                return line.mid(8).toLongLong();
        return -1;
    }
    // One line a piece of what the patient's money is now, read on another connection.
    QString money()
    {
        return journal
            .scalar(QStringLiteral(
                "select 'account ' || ZYE000 || '/' || KYJE00 || '/' || TYJE00"
                " || ' registrations ' || (select count(*) from SF_BRXXB0 where BRID00=7100001)"
                " || ' queue ' || (select count(*) from SF_HZBR00 where BRID00=7100001)"
                " || ' charged ' || (select coalesce(sum(HJJE00), 0) from SF_BRFY00 where BRID00=7100001)"
                " || ' paid in ' || (select coalesce(sum(JFJE00), 0) from SF_BRJFB0 where BRID00=7100001)"
                " || ' ledger ' || (select coalesce(string_agg(JYJE00::text, ','), '-') from SF_DZQBLS"
                "                   where BRID00=7100001)"
                " from SF_BRZHXX where BRID00=7100001 and JFLBID=1"))
            .toString();
    }
    // The registration window confirmed as it opens.
    void confirmRegistration()
    {
        SetModalHandler([](QWidget* dialog) {
            auto* gh = qobject_cast<TfrmYs_gh*>(dialog);
            EXPECT_NE(gh, nullptr) << ModalDialogName(dialog).toStdString();
            if (!gh)
                return int(QDialog::Rejected);
            gh->show();
            QTest::mouseClick(Find<QPushButton>(gh, "BtnConfirm"), Qt::LeftButton);
            return gh->result();
        });
    }
    // The card patient 张三 read at the desk and registered ("病人未挂号…" answered Yes,
    // then the wallet's question when one is given).
    void registerAtDesk(std::optional<IMessageBoxes::Answer> walletAnswer = {})
    {
        TfrmYS_CFLR& w = openWindow({0, 1});
        confirmRegistration();
        boxes.answer(IMessageBoxes::Yes);
        if (walletAnswer)
            boxes.answer(*walletAnswer);
        w.Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    }
    QStringList recoveryFiles() const
    {
        return QDir(folder.path()).entryList({QStringLiteral("DZQBRC_*")}, QDir::Files);
    }

    QTemporaryDir folder;
    QString library;
    QString savedDir;
    const QString untouched = QStringLiteral("account 120.50/100.00/0.00 registrations 0 queue 0 charged 0 paid in 0 ledger -");
};

// The fee (5 yuan) paid from a wallet of 50 yuan: asked in mode "2" before anything is
// written, not asked in mode "1"; declined, the wallet stays out of it.
TEST_F(DeskWalletTest, TheRegistrationFeeIsPaidFromTheWalletOnce)
{
    struct Case {
        const char* name;
        CardWallet mode;
        bool asked;
        IMessageBoxes::Answer answer;
        const char* after;
        qint64 card;
    };
    const Case cases[] = {
        {"mode 1 pays without asking", CardWallet::On, false, IMessageBoxes::Yes,
         "account 120.50/100.00/0.00 registrations 1 queue 1 charged 5.00 paid in 5.00 ledger 500", 4500},
        {"mode 2, the doctor says yes", CardWallet::Ask, true, IMessageBoxes::Yes,
         "account 120.50/100.00/0.00 registrations 1 queue 1 charged 5.00 paid in 5.00 ledger 500", 4500},
        {"mode 2, the doctor says no: the deposit pays", CardWallet::Ask, true, IMessageBoxes::No,
         "account 115.50/95.00/0.00 registrations 1 queue 1 charged 5.00 paid in 0 ledger -", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WsParams.YS_SFQYDZQB = c.mode;
        walletCard(5000);
        bool openWhileAsked = false;
        boxes.onShow([this, &openWhileAsked] { openWhileAsked = openWhileAsked || db.inTransaction(); });
        registerAtDesk(c.asked ? std::optional(c.answer) : std::nullopt);
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), c.asked ? 2u : 1u);
        EXPECT_EQ(shown[0].text, QStringLiteral("病人未挂号，是否要为病人挂号？"));
        if (c.asked) {
            EXPECT_EQ(shown[1].text, QStringLiteral("是否从电子钱包扣钱?"));
            EXPECT_EQ(shown[1].caption, QStringLiteral("提示"));
        }
        EXPECT_FALSE(openWhileAsked) << "no question while the registration holds rows";
        EXPECT_EQ(money(), QString::fromLatin1(c.after));
        EXPECT_EQ(cardBalance(), c.card);
        EXPECT_FALSE(db.inTransaction());
        EXPECT_TRUE(recoveryFiles().isEmpty()) << "the committed payment keeps no recovery file";
        if (c.card != 5000) {
            // The charge belongs to the registration's visit and the payment to the wallet.
            auto r = journal.exec(QStringLiteral(
                "select f.MZID00 = x.GHID00, j.ZFFSMC, l.DJH000 = j.DJH000, l.CZQYE0, l.JYHYE0"
                " from SF_BRFY00 f join SF_BRXXB0 x on x.BRID00 = f.BRID00, SF_BRJFB0 j, SF_DZQBLS l"
                " where f.BRID00=7100001 and j.BRID00=7100001 and l.BRID00=7100001"));
            ASSERT_TRUE(r.next());
            EXPECT_TRUE(r.value(0).toBool());
            EXPECT_EQ(r.text(1), QStringLiteral("电子钱包"));
            EXPECT_TRUE(r.value(2).toBool());
            EXPECT_EQ(r.value(3).toLongLong(), 5000);
            EXPECT_EQ(r.value(4).toLongLong(), 4500);
            EXPECT_EQ(visit().CurGhxx.GHID00.toDb().toLongLong(),
                      journal.scalar(QStringLiteral("select GHID00 from SF_BRXXB0 where BRID00=7100001")).toLongLong());
        }
        boxes.onShow({});
        closeWindow();
        cleanMoney();
    }
}

// Whatever stops the registration after the wallet's balance was held back — the card
// refusing the purchase (its balance fell since the read), the registration routine
// refusing — leaves the deposit, the card and the tables as they were, and tells why
// after the rollback.
TEST_F(DeskWalletTest, ARefusalLeavesTheDepositAndTheCardAsTheyWere)
{
    WsParams.YS_SFQYDZQB = CardWallet::On;
    struct Case {
        const char* name;
        std::function<void(DeskWalletTest&)> setUp;
        int kind;
        QString text;
        qint64 card;
    };
    const QList<Case> cases{
        {"the card has less than it said",
         [](DeskWalletTest& t) {
             // The read answers 50 yuan; the card holds 1 yuan when the purchase comes.
             t.walletCard(100);
             const QString script = t.folder.filePath(QStringLiteral("ick.script"));
             QFile f(script);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("*SBK_YKT_ICGETINFO|0|5000\n");
             qputenv("MZYS_FAKE_ICK", QFile::encodeName(script));
         },
         IMessageBoxes::Error, QStringLiteral("3:读卡错误3"), 100},
        {"the registration routine refuses",
         [](DeskWalletTest& t) {
             t.walletCard(5000);
             // The category is stopped after the window offered it.
             SetModalHandler([&t](QWidget* dialog) {
                 auto* gh = qobject_cast<TfrmYs_gh*>(dialog);
                 if (!gh)
                     return int(QDialog::Rejected);
                 gh->show();
                 t.commit(QStringLiteral("update BM_GHLBB0 set SFYX00='N' where LBBH00=1"));
                 QTest::mouseClick(Find<QPushButton>(gh, "BtnConfirm"), Qt::LeftButton);
                 return gh->result();
             });
         },
         -1, QStringLiteral("挂号保存出错！挂号类别[普通门诊]不存在或已停用！"), 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmYS_CFLR& w = openWindow({0, 1});
        confirmRegistration();
        c.setUp(*this);
        bool openWhileShown = false;
        boxes.onShow([this, &openWhileShown] { openWhileShown = openWhileShown || db.inTransaction(); });
        boxes.answer(IMessageBoxes::Yes);
        w.Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));

        const auto shown = boxes.take();
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[1].kind, c.kind);
        EXPECT_EQ(shown[1].text, c.text);
        EXPECT_FALSE(openWhileShown) << "told after the rollback";
        EXPECT_EQ(money(), untouched);
        EXPECT_EQ(cardBalance(), c.card);
        EXPECT_FALSE(db.inTransaction());
        EXPECT_TRUE(recoveryFiles().isEmpty());
        boxes.onShow({});
        qunsetenv("MZYS_FAKE_ICK");
        closeWindow();
        commit(QStringLiteral("update BM_GHLBB0 set SFYX00='Y' where LBBH00=1"));
    }
}

// Without the charging system booking wallet payments (SF_SFQYDZQB not "1") the wallet does
// not pay: the registration's fee is taken from the deposit and the card is not touched.
TEST_F(DeskWalletTest, WithoutWalletBookingTheCardIsNotCharged)
{
    WsParams.YS_SFQYDZQB = CardWallet::On;
    WsParams.SF_SFQYDZQB = false;
    walletCard(5000);
    registerAtDesk();
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    EXPECT_EQ(money(), QStringLiteral("account 115.50/95.00/0.00 registrations 1 queue 1 charged 5.00 paid in 0 ledger -"));
    EXPECT_EQ(cardBalance(), 5000);
}

}  // namespace

namespace {

// A provisional desk registration (MZYS_GHZJBC "N") is paid when the visit's save writes
// it, once: the next save of the same visit neither registers nor pays again.
TEST_F(DeskWalletTest, AProvisionalRegistrationIsPaidByTheFirstSaveOnly)
{
    WsParams.MZYS_GHZJBC = Yn::No;
    WsParams.YS_SFQYDZQB = CardWallet::On;
    walletCard(5000);
    registerAtDesk();
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    EXPECT_EQ(money(), untouched) << "nothing written before the save";
    EXPECT_EQ(cardBalance(), 5000);

    TfrmYS_CFLR& w = *window;
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save == 0 ? "first save" : "second save");
        w.ShowSheet(PageTag::Western);
        *visit().EditFlagOfTag(PageTag::Western) = 1;
        w.SetCommandEnabled(EncounterCommand::TBtnSave, true);
        QTest::mouseClick(w.Button(EncounterCommand::TBtnSave), Qt::LeftButton);
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(money(),
                  QStringLiteral("account 120.50/100.00/0.00 registrations 1 queue 1 charged 5.00 paid in 5.00 ledger 500"));
        EXPECT_EQ(cardBalance(), 4500);
        EXPECT_FALSE(db.inTransaction());
    }
}

}  // namespace
