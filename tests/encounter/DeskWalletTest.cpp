// The desk registration paid from the patient's electronic wallet: the fee the
// registration charges from the deposit is paid in from the social-security card in the
// same unit of work, so the deposit ends where it was and the card paid once. A card that
// refuses or a registration that is refused leaves the deposit, the card and the
// registration tables as they were; a declined wallet leaves the fee to the deposit.
#include "VisitFixture.h"
#include "login/ProgramSettings.h"
#include "EncounterWindowParts.h"
#include "outside/OutsideLibrary.h"
#include "registration/RegistrationSessions.h"
#include "registration/TfrmYs_gh.h"
#include "support/FindWidget.h"

#include <QPushButton>
#include "support/BuildFolders.h"

#include "db/DbError.h"
#include "encounter/DeskRegistration.h"
#include "login/Session.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <optional>
#include <thread>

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
        savedDir = Program().EWalletDir;
        Program().EWalletDir = folder.path() + u'/';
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
        Program().EWalletDir = savedDir;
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
        PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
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
        PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));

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

// The card's holder enters the PIN at the terminal while the card is asked, which may
// take long: meanwhile the workstation holds no unit of work and no row (its schedule
// row, the patient's account and the department's queue numbering stay free for the other
// desks). The registration is written again after the card has paid, under its locks,
// so what another desk changed meanwhile is checked again: a schedule stopped, or a
// deposit spent so that the fee no longer fits, refuses the registration in the
// routine's words; the last slot of the schedule taken is asked about (with nothing
// held) as the desk asks when the schedule is full. The money the card gave for a
// registration that is then not written is booked into the patient's deposit rather than
// lost.
TEST_F(DeskWalletTest, TheCardIsAskedWithNothingHeldAndTheRegistrationIsCheckedAgainAfterIt)
{
    WsParams.YS_SFQYDZQB = CardWallet::On;
    const QString log = folder.filePath(QStringLiteral("ick.log"));
    qputenv("MZYS_FAKE_LOG", QFile::encodeName(log));
    qputenv("MZYS_FAKE_BLOCK", "SBK_YKT_ICPURCHASE");
    commit(QStringLiteral("delete from SF_YSGHHB where GHHBID=971101"));
    commit(QStringLiteral("insert into SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHLBBH, GHLBMC, GHMZSJ, GHQSSJ, GHJSSJ,"
                          " PBLX00, GHXHS0, YYXHS0) values (971101, ?, ?, 1, '普通门诊',"
                          " to_char(localtimestamp,'YYYYMMDD'), '00:00:00', '23:59:59', '0', 0, 0)"),
           {Login().CurDeptNo, Login().CurEmpNo});
    struct Restore {
        DeskWalletTest& t;
        ~Restore()
        {
            qunsetenv("MZYS_FAKE_BLOCK");
            qunsetenv("MZYS_FAKE_LOG");
            t.commit(QStringLiteral("delete from SF_YSGHHB where GHHBID=971101"));
        }
    } restore{*this};

    struct Case {
        const char* name;
        int limit;              // the schedule's limit (0: none); not reached when the doctor decides
        const char* meanwhile;  // another desk's change while the card is asked, committed
        std::optional<IMessageBoxes::Answer> beyondLimit;  // the answer to "挂号已满…", when asked
        QString refusal;        // the registration's refusal, when it has one
        bool registered;
        const char* after;
    };
    const QString written = QStringLiteral(
        "account 120.50/100.00/0.00 registrations 1 queue 1 charged 5.00 paid in 5.00 ledger 500");
    const QString keptInDeposit = QStringLiteral(
        "account 125.50/105.00/0.00 registrations 0 queue 0 charged 0 paid in 5.00 ledger 500");
    const QList<Case> cases{
        {"nothing changes", 0, nullptr, {}, QString(), true, "written"},
        {"the doctor's schedule is stopped", 0, "update SF_YSGHHB set TZBZ00='1' where GHHBID=971101", {},
         QStringLiteral("挂号保存出错！该医生已停诊，不能挂号！"), false, "kept"},
        {"the cashier spends the deposit", 0,
         "update SF_BRZHXX set ZYE000=ZYE000-110, KYJE00=KYJE00-110 where BRID00=7100001 and JFLBID=1", {},
         QStringLiteral("挂号保存出错！病人余额不足,差额为:10.00,不能收取挂号费!"), false,
         "account 15.50/-5.00/0.00 registrations 0 queue 0 charged 0 paid in 5.00 ledger 500"},
        {"the last slot is taken, the doctor goes on", 1, "update SF_YSGHHB set GHYGHS=1 where GHHBID=971101",
         IMessageBoxes::Yes, QString(), true, "written"},
        {"the last slot is taken, the doctor stops", 1, "update SF_YSGHHB set GHYGHS=1 where GHHBID=971101",
         IMessageBoxes::No, QString(), false, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walletCard(5000);
        commit(QStringLiteral("update SF_YSGHHB set GHXHS0=?, GHYGHS=0, TZBZ00='0' where GHHBID=971101"), {c.limit});
        QFile::remove(log);
        QFile::remove(log + QStringLiteral(".release"));
        TfrmYS_CFLR& w = openWindow({0, 1});
        confirmRegistration();

        // Another desk, while the card waits for the PIN.
        const int workstation = db.backendPid();
        QString state = QStringLiteral("the card was not asked");
        bool scheduleFree = false, accountFree = false, queueFree = false;
        std::thread desk([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            auto asked = [&] {
                QFile f(log);
                return f.open(QIODevice::ReadOnly) && f.readAll().contains("SBK_YKT_ICPURCHASE");
            };
            while (!asked() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (asked()) {
                TestSession other(QStringLiteral("desk_wallet_other"), false);
                state = other.scalar({QStringLiteral("select state from pg_stat_activity where pid=?"), {workstation}})
                            .toString();
                auto lockable = [&other](const QString& sql) {
                    try {
                        other.execWrite({sql, {}});
                        return true;
                    } catch (const DbError&) {
                        return false;
                    }
                };
                scheduleFree = lockable(QStringLiteral("select 1 from SF_YSGHHB where GHHBID=971101 for update nowait"));
                accountFree = lockable(
                    QStringLiteral("select 1 from SF_BRZHXX where BRID00=7100001 and JFLBID=1 for update nowait"));
                queueFree = other.scalar({QStringLiteral("select count(*) from pg_locks where locktype='advisory' and pid=?"),
                                          {workstation}})
                                .toInt() == 0;
                other.rollback();
                // Held rows would make the change wait for the workstation, which waits
                // for the card: then nothing is changed and the checks above tell.
                if (c.meanwhile && scheduleFree && accountFree) {
                    other.execWrite({QString::fromLatin1(c.meanwhile), {}});
                    other.commit();
                }
            }
            QFile release(log + QStringLiteral(".release"));
            if (release.open(QIODevice::WriteOnly))
                release.write("go");
        });
        bool openWhileShown = false;
        boxes.onShow([this, &openWhileShown] { openWhileShown = openWhileShown || db.inTransaction(); });
        boxes.answer(IMessageBoxes::Yes);
        if (c.beyondLimit)
            boxes.answer(*c.beyondLimit);
        PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
        desk.join();

        EXPECT_EQ(state, QStringLiteral("idle")) << "no transaction open while the card is asked";
        EXPECT_TRUE(scheduleFree) << "the doctor's schedule row is not held";
        EXPECT_TRUE(accountFree) << "the patient's account is not held";
        EXPECT_TRUE(queueFree) << "the department's queue numbering is not held";
        const auto shown = boxes.take();
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, QStringLiteral("病人未挂号，是否要为病人挂号？"));
        size_t next = 1;
        if (c.beyondLimit) {
            ASSERT_GT(shown.size(), next);
            EXPECT_EQ(shown[next].kind, IMessageBoxes::Question);
            EXPECT_EQ(shown[next].text, QStringLiteral("挂号已满，是否继续挂号"));
            ++next;
        }
        if (!c.refusal.isEmpty()) {
            ASSERT_GT(shown.size(), next);
            EXPECT_EQ(shown[next].kind, -1);
            EXPECT_EQ(shown[next].text, c.refusal);
            ++next;
        }
        if (c.registered) {
            EXPECT_EQ(shown.size(), next);
            EXPECT_EQ(journal.scalar(QStringLiteral("select GHHBID from SF_BRXXB0 where BRID00=7100001")).toInt(), 971101);
        } else {
            ASSERT_EQ(shown.size(), next + 1);
            EXPECT_EQ(shown[next].kind, IMessageBoxes::Warning);
            EXPECT_EQ(shown[next].text, DeskRegistration::WalletPaymentKeptText(Money::fromYuan(5)));
        }
        EXPECT_FALSE(openWhileShown) << "asked and told after the rollback";
        const QString after = QString::fromLatin1(c.after);
        EXPECT_EQ(money(), after == u"written" ? written : after == u"kept" ? keptInDeposit : after);
        EXPECT_EQ(cardBalance(), 4500) << "the card paid once";
        {
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll().count("SBK_YKT_ICPURCHASE"), 1) << "the card asked once";
        }
        EXPECT_TRUE(recoveryFiles().isEmpty()) << "the booked payment keeps no recovery file";
        EXPECT_FALSE(db.inTransaction());
        boxes.onShow({});
        closeWindow();
        cleanMoney();
        commit(QStringLiteral("update SF_YSGHHB set TZBZ00='0', GHYGHS=0 where GHHBID=971101"));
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
