// A pre-registration (category -99999) taken from the waiting queue becomes a registration
// of the doctor's session now: at once, or at the visit's save; the left-over
// pre-registration goes with it, in the same unit of work. Where the doctor chooses the
// category, the patient's other valid registration is offered or he is registered anew.
#include "VisitFixture.h"
#include "common/PageTag.h"
#include "db/OpenWorkWatch.h"
#include "outside/OutsideLibrary.h"
#include "registration/RegistrationSessions.h"
#include "support/BuildFolders.h"
#include "support/ChipCardReader.h"
#include <QFile>
#include <QTemporaryDir>
#include "registration/TfrmYS_YXGH.h"
#include "registration/TfrmYs_Brhzcl.h"
#include "registration/TfrmYs_gh.h"
#include "support/FindWidget.h"

#include <QPushButton>

namespace {

// Presses the encounter window's waiting-queue button for a patient whose registration is already
// stored, answers the dialogs that open, and checks both the visit in memory and the rows in the
// database. SetUp gives the doctor a session for today and a set of parameters; a test that needs
// other parameters changes them before it opens the window. Within a test the order matters: rows
// first, then the window, then the dialog handler and any scripted box answers, and the button
// last, because the dialogs run inside that click. The rows are read back through the journal
// connection.
class QueuePreRegistrationTest : public VisitFixture {
protected:
    void SetUp() override
    {
        VisitFixture::SetUp();
        // Windows are found by class name, so both registration windows have to be registered
        // before a test presses the queue button.
        RegisterWindowClass(QStringLiteral("TfrmYs_gh"),
                            [](QWidget* p) -> QWidget* { return new TfrmYs_gh(WorkingSession(), p); });
        RegisterWindowClass(QStringLiteral("TfrmYS_YXGH"),
                            [](QWidget* p) -> QWidget* { return new TfrmYS_YXGH(WorkingSession(), p); });
        WsParams.YS_HSZYGH = true;
        // Off here, so a conversion goes through without asking about the category; the test with
        // a second registration turns it on.
        WsParams.YS_YSSFXZGHLB = false;
        // Yes has the conversion written as soon as the patient is taken; the provisional test
        // sets No, which leaves it to the visit's save.
        WsParams.MZYS_GHZJBC = Yn::Yes;
        // The same category as the session row below, which is why a converted registration is
        // expected as "81001/1".
        WsParams.DefaultGhlbBh = 1;
        // Deleted before the insert so that a row left by an interrupted run cannot collide with
        // the new one. The session is today's, from 00:00:00 to 23:59:59, for department 101 and
        // doctor 1001, the pair preRegister uses, so the tests do not depend on the hour they run
        // at.
        commit(QStringLiteral("delete from SF_YSGHHB where GHHBID=971001"));
        commit(QStringLiteral("insert into SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHLBBH, GHLBMC, GHMZSJ, GHQSSJ, GHJSSJ,"
                              " PBLX00, GHXHS0, YYXHS0) values (971001, 101, 1001, 1, '普通门诊',"
                              " to_char(localtimestamp,'YYYYMMDD'), '00:00:00', '23:59:59', '0', 0, 0)"));
    }
    void TearDown() override
    {
        VisitFixture::TearDown();
        // Deleted by patient range and not by GHID00, because a conversion stores its registration
        // under a new id that is not known beforehand.
        for (const char* sql : {"delete from SF_HZBR00 where BRID00 between 7100000 and 7199999",
                                "delete from SF_BRXXB0 where BRID00 between 7100000 and 7199999",
                                "delete from SF_YSGHHB where GHHBID=971001"})
            commit(QString::fromLatin1(sql));
    }
    // Registration n of the patient as a pre-registration waiting first in the doctor's queue.
    void preRegister(int n, qint64 patient)
    {
        // The row gets GHID00 8100000 + n, so n = 1 gives id 8100001, and its number reads
        // "81001". The update below finds the queue entry by that id.
        registerToday(n, patient, 101, 1001, -99999);
        commit(QStringLiteral("update SF_HZBR00 set PBLX00='0', DLXH00=1, HZXHMC='001', HZLB00=1 where GHID00=?"),
               {8100000 + n});
    }
    // The queue window answered with Enter on the patient it offers, the first time only;
    // the registration window with its confirm.
    void answerWindows(int* queueOpened)
    {
        // The handler keeps the caller's pointer, so the counter must outlive every dialog the
        // button opens; the tests keep it in a local variable beside the click.
        SetModalHandler([queueOpened](QWidget* dialog) {
            if (auto* queue = qobject_cast<TfrmYs_Brhzcl*>(dialog)) {
                // The refused opening is counted too, so a test sees 2 when the queue came back
                // after a refusal. Rejecting it also ends the round; choosing the same patient
                // again would only repeat the refusal.
                if (++*queueOpened > 1)
                    return int(QDialog::Rejected);
                QTest::keyClick(Find<QueueListView>(queue, "LstvwHzdl"), Qt::Key_Return);
                return queue->result();
            }
            if (auto* gh = qobject_cast<TfrmYs_gh*>(dialog)) {
                gh->show();
                QTest::mouseClick(Find<QPushButton>(gh, "BtnConfirm"), Qt::LeftButton);
                return gh->result();
            }
            // A dialog no test expects fails the test by name and is rejected, so the click can
            // return.
            ADD_FAILURE() << ModalDialogName(dialog).toStdString();
            return int(QDialog::Rejected);
        });
    }
    void pressQueueButton(TfrmYS_CFLR& w)
    {
        // Qt drops mouse clicks on a disabled button, so the command is enabled first, whatever
        // state the window gave it.
        w.SetCommandEnabled(EncounterCommand::TBtnHz, true);
        QTest::mouseClick(w.Button(EncounterCommand::TBtnHz), Qt::LeftButton);
    }
    // The committed registration rows of the patient: "GHH000/GHLB00" each, by number.
    QStringList rowsOf(qint64 patient)
    {
        QStringList out;
        auto r = journal.exec({QStringLiteral("select trim(GHH000), GHLB00 from SF_BRXXB0 where BRID00=? order by GHH000"),
                              {patient}});
        while (r.next())
            out << r.text(0) + u'/' + QString::number(r.value(1).toInt());
        // Sorted again in Qt's string order, since the database may collate differently and a test
        // with several rows sorts its expected list the same way.
        out.sort();
        return out;
    }
    QString entryState(const QString& ghh)
    {
        // The states of all entries under the number are joined: "1" is a single entry being seen,
        // "0" a single one waiting, "0,1" would reveal a duplicate, and no entry gives an empty
        // string.
        return journal
            .scalar({QStringLiteral("select string_agg(HZZT00, ',') from SF_HZBR00 where trim(GHH000)=?"), {ghh}})
            .toString();
    }
};

TEST_F(QueuePreRegistrationTest, APreRegistrationBecomesTheSessionsRegistrationAtOnce)
{
    preRegister(1, 7100001);
    // A diagnosis hung on the pre-registration's id 8100001, to show that the conversion carries
    // it over to the new id.
    commit(QStringLiteral("insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ICD900, ZDMC00) values"
                          " (nextval('sq_ys_brzdxx_zdxxid'), 8100001, '81001', 'J06.9', '上呼吸道感染')"));
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    int queueOpened = 0;
    answerWindows(&queueOpened);

    pressQueueButton(w);

    EXPECT_EQ(queueOpened, 1);
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(rowsOf(7100001), QStringList{QStringLiteral("81001/1")})
        << "the pre-registration gave way to a registration of category 1 under its number";
    const qint64 ghid = journal.scalar(QStringLiteral("select GHID00 from SF_BRXXB0 where BRID00=7100001")).toLongLong();
    // The number 81001 is kept but the id is not: rows that refer to GHID00 must be moved, or they
    // would point at a registration that is gone.
    EXPECT_NE(ghid, 8100001);
    EXPECT_EQ(journal.scalar(QStringLiteral("select THBZ00 from SF_BRXXB0 where BRID00=7100001")).toString(), "2")
        << "registered by the doctor: seen at once";
    EXPECT_EQ(visit().CurGhxx.GHID00.toDb().toLongLong(), ghid);
    EXPECT_EQ(visit().CurGhxx.GHLB00, QStringLiteral("1"));
    EXPECT_TRUE(visit().CurGhxx.FeeCollected);
    EXPECT_EQ(entryState(QStringLiteral("81001")), "1") << "one queue entry, being seen";
    // Looked up by code and name, because GHID00 is the very value that should have changed.
    EXPECT_EQ(journal.scalar(QStringLiteral("select GHID00 from YS_BRZDXX where ICD900='J06.9' and ZDMC00='上呼吸道感染'"))
                  .toLongLong(),
              ghid)
        << "the diagnosis of the pre-registration moved to the visit";
    EXPECT_EQ(Find<QLineEdit>(&w, "EditGHH")->text().trimmed(), QStringLiteral("81001"));
    EXPECT_TRUE(visit().State.FPendingGhid.isNone());
    EXPECT_FALSE(db.inTransaction());
    // The deletes in TearDown do not name YS_BRZDXX, so the test removes its own diagnosis.
    commit(QStringLiteral("delete from YS_BRZDXX where ICD900='J06.9' and ZDMC00='上呼吸道感染'"));
}

TEST_F(QueuePreRegistrationTest, AProvisionalConversionIsWrittenByTheSaveThatDropsThePreRegistration)
{
    WsParams.MZYS_GHZJBC = Yn::No;
    preRegister(1, 7100001);
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    int queueOpened = 0;
    answerWindows(&queueOpened);

    pressQueueButton(w);

    // Stops the test here if the conversion was already stored, since the checks after the save
    // would then prove nothing.
    ASSERT_EQ(rowsOf(7100001), QStringList{QStringLiteral("81001/-99999")}) << "nothing written before the save";
    // The visit remembers the id of the pre-registration still to be dropped; after the save this
    // must be none again.
    EXPECT_EQ(visit().State.FPendingGhid.toDb().toLongLong(), 8100001);
    EXPECT_FALSE(visit().CurGhxx.FeeCollected);

    w.ShowSheet(PageTag::Western);
    *visit().EditFlagOfTag(PageTag::Western) = 1;
    w.SetCommandEnabled(EncounterCommand::TBtnSave, true);
    QTest::mouseClick(w.Button(EncounterCommand::TBtnSave), Qt::LeftButton);

    EXPECT_EQ(rowsOf(7100001), QStringList{QStringLiteral("81001/1")});
    const qint64 ghid = journal.scalar(QStringLiteral("select GHID00 from SF_BRXXB0 where BRID00=7100001")).toLongLong();
    // The page must be written for the id the registration has after the save. Written before the
    // conversion, it would carry 8100001, the id that goes away.
    EXPECT_EQ(page(PageTag::Western)->writtenFor.toDb().toLongLong(), ghid);
    EXPECT_TRUE(visit().State.FPendingGhid.isNone());
    EXPECT_FALSE(db.inTransaction());
}

// Refusals leave the pre-registration and its queue entry as they were; a shortfall opens
// the queue again for another patient.
TEST_F(QueuePreRegistrationTest, ARefusedConversionLeavesThePreRegistrationWaiting)
{
    struct Case {
        const char* name;
        qint64 patient;
        bool session;
        const char* warning;
        int queueOpenings;
    };
    // Without a session the refusal is silent and the queue is not offered again; without a
    // deposit there is one warning and a second opening, which the handler rejects.
    const Case cases[] = {
        {"no session of the doctor now", 7100001, false, nullptr, 1},
        {"no deposit for the fee", 7100003, true, "该病人预交金不足，不能就诊！", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preRegister(1, c.patient);
        // Moves the session to a day in 2000, so the doctor has none today.
        if (!c.session)
            commit(QStringLiteral("update SF_YSGHHB set GHMZSJ='20000101' where GHHBID=971001"));
        TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
        int queueOpened = 0;
        answerWindows(&queueOpened);

        pressQueueButton(w);

        const auto shown = boxes.take();
        if (c.warning) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, QString::fromUtf8(c.warning));
        } else {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_EQ(queueOpened, c.queueOpenings);
        EXPECT_EQ(rowsOf(c.patient), QStringList{QStringLiteral("81001/-99999")});
        EXPECT_EQ(entryState(QStringLiteral("81001")), "0") << "back in the queue";
        EXPECT_TRUE(visit().CurGhxx.GHH000.trimmed().isEmpty());
        EXPECT_FALSE(db.inTransaction());
        closeWindow();
        // A refused conversion leaves the id unchanged, so the rows can be removed by 8100001; the
        // next case stores the same number again.
        commit(QStringLiteral("delete from SF_HZBR00 where GHID00=8100001"));
        commit(QStringLiteral("delete from SF_BRXXB0 where GHID00=8100001"));
        // Puts the session back to today for the next case, which needs it.
        commit(QStringLiteral("update SF_YSGHHB set GHMZSJ=to_char(localtimestamp,'YYYYMMDD') where GHHBID=971001"));
    }
}

// Where the doctor chooses the category: the patient's other valid registration is
// offered; Yes continues on it (the queue's registration is the one the end closes), No
// and "是否重新挂号?" Yes registers anew and drops the pre-registration.
TEST_F(QueuePreRegistrationTest, AnotherRegistrationIsOfferedOrThePatientIsRegisteredAnew)
{
    // The test's own rows (or the work it leaves open before the event) wait uncommitted
    // on the working connection: only a unit of work open at a box counts here.
    IgnoreBareTransactionAtBoxes();
    WsParams.YS_YSSFXZGHLB = true;
    for (const bool useOther : {true, false}) {
        SCOPED_TRACE(useOther ? "use the other registration" : "register anew");
        // The patient now has two registrations: 81001 with category -99999 waiting in the queue,
        // and 81002 with category 1.
        preRegister(1, 7100001);
        registerToday(2, 7100001);  // category 1, this department and doctor
        TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
        int queueOpened = 0;
        answerWindows(&queueOpened);
        if (useOther) {
            // Answers are queued before the click and used up in the order the boxes appear.
            boxes.answer(IMessageBoxes::Yes);
        } else {
            boxes.answer(IMessageBoxes::No);
            boxes.answer(IMessageBoxes::Yes);
        }

        pressQueueButton(w);

        const auto asked = boxes.take();
        ASSERT_GE(asked.size(), 1u);
        // The text between the quotes is left unchecked; only the fixed start and end of the
        // question are compared.
        EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("该病人已在'")) && asked[0].text.endsWith(QStringLiteral("'挂过号，是否使用原挂号继续诊治?")))
            << asked[0].text.toStdString();
        if (useOther) {
            EXPECT_EQ(asked.size(), 1u);
            EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), QStringLiteral("81002"));
            // The visit runs on 81002 but still remembers 81001, the number called from the queue.
            EXPECT_EQ(visit().State.FCalledGhh, QStringLiteral("81001"));
            EXPECT_EQ(rowsOf(7100001), (QStringList{QStringLiteral("81001/-99999"), QStringLiteral("81002/1")}));
            EXPECT_EQ(entryState(QStringLiteral("81001")), "1") << "taken from the queue; the end closes it";
        } else {
            // The registration window's rules then warn of the other registration today.
            ASSERT_EQ(asked.size(), 3u);
            EXPECT_EQ(asked[1].text, QStringLiteral("是否重新挂号?"));
            EXPECT_EQ(asked[2].text, QStringLiteral("该病人今天已在本科室挂号，请勿重复挂号！"));
            // The new number is not known beforehand, so it is taken from the visit. Unlike a
            // direct conversion, registering anew must not reuse 81001.
            const QString fresh = visit().CurGhxx.GHH000.trimmed();
            EXPECT_FALSE(fresh.isEmpty());
            EXPECT_NE(fresh, QStringLiteral("81001"));
            QStringList expected{QStringLiteral("81002/1"), fresh + QStringLiteral("/1")};
            // The new number may sort before or after 81002, so the expected list is put in the
            // order rowsOf returns.
            expected.sort();
            EXPECT_EQ(rowsOf(7100001), expected)
                << "the pre-registration is gone, the other registration stays";
            EXPECT_EQ(entryState(QStringLiteral("81001")), "") << "its queue entry went with it";
            EXPECT_EQ(entryState(fresh), "1");
        }
        EXPECT_EQ(queueOpened, 1);
        EXPECT_FALSE(db.inTransaction());
        closeWindow();
        commit(QStringLiteral("delete from SF_HZBR00 where BRID00=7100001"));
        commit(QStringLiteral("delete from SF_BRXXB0 where BRID00=7100001"));
    }
}


// The wallet on the patient's social-security card pays what his deposit lacks for the
// pre-registration's fee: read from the card before the balance gate.
TEST_F(QueuePreRegistrationTest, TheWalletCardIsReadForThePreRegistrationsFee)
{
    WsParams.YS_SFQYDZQB = CardWallet::On;
    commit(QStringLiteral("update BM_BRXXB0 set YBSBK0='1' where BRID00=7100003"));
    const QString library = OutsideLibraryPath(QStringLiteral("ICK_DLL.dll"));
    // QFile::copy does not overwrite, so a library left from an earlier run has to go first.
    QFile::remove(library);
    ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_ICK_DLL.so"), library));
    QTemporaryDir folder;
    const QString card = folder.filePath(QStringLiteral("wallet.card"));
    // Tells the fake library which file plays the card; each case rewrites that file before the
    // button is pressed.
    qputenv("MZYS_FAKE_WALLET", QFile::encodeName(card));
    struct Case {
        const char* name;
        int balanceFen;
        QStringList rows;
        const char* warning;
    };
    // Balances are in fen: 5000 is the 50 yuan the visit must show afterwards, and the fee is then
    // covered, so 81001 becomes category 1. With 0 the pre-registration stays as it was.
    const Case cases[] = {
        {"an empty wallet", 0, {QStringLiteral("81001/-99999")}, "该病人余额金不足，不能就诊！"},
        {"fifty yuan in the wallet", 5000, {QStringLiteral("81001/1")}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(card);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("balance=%1\ncounter=40\naccount=QB-1\nidno=1\ncardno=SBK-1\n").arg(c.balanceFen).toUtf8());
        f.close();
        preRegister(1, 7100003);
        TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
        int queueOpened = 0;
        answerWindows(&queueOpened);

        pressQueueButton(w);

        const auto shown = boxes.take();
        if (c.warning) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, QString::fromUtf8(c.warning));
        } else {
            // The message after << is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
            EXPECT_EQ(visit().State.FWalletBalance, Money::fromYuan(50));
        }
        EXPECT_EQ(rowsOf(7100003), c.rows);
        EXPECT_FALSE(db.inTransaction());
        closeWindow();
        // Deleted by patient, because the paid case ends with a registration under a new id.
        commit(QStringLiteral("delete from SF_HZBR00 where BRID00=7100003"));
        commit(QStringLiteral("delete from SF_BRXXB0 where BRID00=7100003"));
    }
    qunsetenv("MZYS_FAKE_WALLET");
    QFile::remove(library);
    commit(QStringLiteral("update BM_BRXXB0 set YBSBK0=NULL where BRID00=7100003"));
}

// With the card check on, a chip-card registration taken from the queue needs the
// patient's card at the reader: no card, or another card, gives the patient back to the
// queue (as waiting, as another workstation sees it) and opens the queue again; his own
// card opens his visit.
TEST_F(QueuePreRegistrationTest, AChipCardRegistrationFromTheQueueNeedsThePatientsCard)
{
    WsParams.MZYS_CKPCPD_1 = true;
    ChipCardReader reader(journal, folder);
    // A card the database knows but that belongs to no patient, so it can be read and still is not
    // his.
    reader.addCard(QStringLiteral("1100001719999"), QStringLiteral("9100001719999"), QStringLiteral("719999"), QVariant());
    struct Case {
        const char* name;
        const char* card;  // the card at the reader; null: none
        const char* warning;
        bool opened;
    };
    // A null warning on a refused case means that no particular text is required; only the case
    // that opens the visit demands that no box appears.
    const Case cases[] = {
        {"no card at the reader", nullptr, nullptr, false},
        {"another patient's card", "1100001719999", "请检查放入的卡是否是病人:\"王五\"的卡！", false},
        {"his own card", "1100001710003", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An ordinary registration of category 1, so no conversion takes part and the id 8100001
        // stays valid for the cleanup.
        registerToday(1, 7100003, 101, 1001, 1, QStringLiteral("1"));
        commit(QStringLiteral("update SF_HZBR00 set PBLX00='0', DLXH00=1, HZXHMC='001', HZLB00=1 where GHID00=8100001"));
        // The warning quotes the patient's name, so the name is set to the one the expected text
        // contains.
        commit(QStringLiteral("update SF_BRXXB0 set XM0000='王五' where GHID00=8100001"));
        // The second number is the first with its leading digit replaced by 9: 1100001710003 gives
        // 9100001710003, the same pairing as in addCard above.
        if (c.card)
            reader.readAlways(QString::fromLatin1(c.card), QStringLiteral("9") + QString::fromLatin1(c.card).mid(1));
        else
            reader.readsNothing();
        TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
        int queueOpened = 0;
        answerWindows(&queueOpened);

        pressQueueButton(w);

        QStringList shown;
        for (const auto& box : boxes.take())
            shown << box.text;
        if (c.warning) {
            // Looks for the warning among all boxes shown, since others may accompany it.
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.warning))) << s(shown.join(u'|'));
        }
        if (c.opened) {
            EXPECT_TRUE(shown.isEmpty()) << s(shown.join(u'|'));
        }
        EXPECT_EQ(queueOpened, c.opened ? 1 : 2) << "the queue opens again after a refusal";
        EXPECT_EQ(entryState(QStringLiteral("81001")), c.opened ? "1" : "0");
        EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), c.opened ? QStringLiteral("81001") : QString());
        EXPECT_FALSE(db.inTransaction());
        closeWindow();
        commit(QStringLiteral("delete from SF_HZBR00 where GHID00=8100001"));
        commit(QStringLiteral("delete from SF_BRXXB0 where GHID00=8100001"));
    }
}

}  // namespace
