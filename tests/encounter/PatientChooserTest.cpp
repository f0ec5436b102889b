// Choosing the patient in the encounter window offscreen, as the doctor does it: a
// registration number or record number typed with Enter, a chip card read, a card
// number typed into EdtKh; the refusals with their texts, the reuse questions, the
// registration windows through the modal seam, and the queue mark committed on its own.
#include "VisitFixture.h"
#include "login/ProgramSettings.h"
#include "EncounterWindowParts.h"
#include "db/OpenWorkWatch.h"
#include "common/PatientDialogs.h"
#include "support/ShownWindows.h"
#include "support/BuildFolders.h"
#include "support/TestDatabase.h"
#include "common/SharedRoutines.h"
#include "login/LoginIni.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "outside/OutsideLibrary.h"
#include "registration/QueueOperations.h"
#include "support/FindWidget.h"
#include "encounter/EncounterEnd.h"
#include "db/DataModule.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QTabWidget>
#include <QFile>
#include <QListWidget>

namespace {

using C = EncounterCommand;

// A card number typed or swiped: its patient (no face number).
TMagneticCard typedCard(const char* patientId)
{
    // Only the patient id is filled in, so the chooser has to find the card's face number and the
    // registration by itself.
    TMagneticCard card;
    card.patientId = QString::fromLatin1(patientId);
    return card;
}

// registerToday(n, ...) gives registration id 8100000+n and number 81000+n, so entry 1 is 8100001,
// typed as 81001. The arguments after n are patient, department, doctor (0 for none), category,
// card kind, fee and day. The window works on db; the tests read results through journal, a second
// connection, which sees only what was committed.
class PatientChooserTest : public VisitFixture {
protected:
    void TearDown() override
    {
        // Card globals, the card clock and the environment variable belong to the process and not
        // to the window, so they would carry over into the next test if they were left set.
        ResetCardGlobals();
        SetCardClock({});
        qunsetenv("MZYS_FAKE_ICK");
        VisitFixture::TearDown();
    }
    // A system parameter of program "8", committed, and the cache read again.
    void parameter(const char* name, const QString& value)
    {
        // The old row goes first, so setting the same name twice leaves one row with the new
        // value.
        commit(QStringLiteral("delete from XT_XTCS00 where NAME00=?"), {QString::fromLatin1(name)});
        commit(QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values (?, ?, '8')"),
               {QString::fromLatin1(name), value});
        loadParameters();
    }
    QString panel(int i) { return window->Panel(i)->text(); }
    QString text(QLineEdit* e) { return e->text(); }
    // The same eight-digit form in which the queue row keeps its day, so the two can be compared
    // as text.
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
};

// ---- the registration number ------------------------------------------------------------------

TEST_F(PatientChooserTest, RegistrationNumberLoadsTheVisitAndMarksTheQueueCommitted)
{
    registerToday(1, 7100001);
    TfrmYS_CFLR& w = openWindow({0, 1});
    // Drops what opening the window logged; the checks on ResetPage and ShowPage below must come
    // from choosing the patient.
    log.clear();
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));

    // No box at all: this registration belongs to the doctor's own department, so it opens without
    // a question or a refusal.
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100001");
    EXPECT_EQ(s(visit().CurGhxx.GHH000.trimmed()), "81001");
    EXPECT_EQ(visit().CurGhxx.CardKind, '0') << "a registration made without a card";
    EXPECT_TRUE(visit().CurGhxx.FeeCollected);
    EXPECT_EQ(s(visit().CurBrxx.BRID00.toString()), "7100001");
    EXPECT_EQ(visit().CurBrxx.KYJE00, Money::parse(QStringLiteral("100")));
    EXPECT_EQ(visit().CurBrxx.ZYE000, Money::parse(QStringLiteral("120.5")));
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditGHH"))), "81001");
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditBLH"))), "R7100001");
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditBRFB"))), "自费");
    // The age is read from the database and not written out, so the expected caption keeps
    // matching the patient's row.
    const QString age = journal.scalar(QStringLiteral("select BRNL00 from VW_YS_BRXXB0 where BRID00=7100001")).toString();
    // The caption carries the patient's money: the balance differs from what may be spent.
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditBRXX"))), s(QStringLiteral("张三 男 ") + age + QStringLiteral(" 余额:120.5 可用金额:100 费别:自费")));
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EdtBRDZ0"))), "鼓楼区一号");
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "edBRDZC0"))), "东村");
    EXPECT_EQ(Find<QButtonGroup>(&w, "RadioGQYGroup")->checkedId(), 1) << "BRSZQY 1: 区域外";
    EXPECT_EQ(s(panel(9)), "初诊");
    EXPECT_EQ(s(panel(10)), "普通门诊");
    EXPECT_EQ(s(panel(12)), "5");
    EXPECT_EQ(s(panel(14)), "挂号员甲");
    EXPECT_EQ(Find<QListWidget>(&w, "ChLBZDFF")->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(Find<QListWidget>(&w, "ChLBZLFA")->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(Find<QListWidget>(&w, "ChLBZLFA")->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(Find<QListWidget>(&w, "ChLBZLFA")->item(1)->checkState(), Qt::Unchecked);

    // Committed: another workstation sees the patient being seen; nothing stays open.
    EXPECT_EQ(s(queueState(1)), "1");
    // Read through the second connection, where an uncommitted mark would not show.
    EXPECT_EQ(s(journal.scalar(QStringLiteral("select YZRQ00 from SF_HZBR00 where GHID00=8100001")).toString()),
              s(today()));
    EXPECT_EQ(journal.scalar(QStringLiteral("select JZYS00 from SF_HZBR00 where GHID00=8100001")).toInt(), 1001)
        << "taken for this doctor";
    EXPECT_FALSE(db.inTransaction());
    // The pages were emptied for the new patient, then the record page shows the visit.
    EXPECT_TRUE(log.contains(QStringLiteral("0.ResetPage")));
    // The order matters here: the reset has to come before the show, or the record page would end
    // up empty for the new patient.
    EXPECT_EQ(s(log.last()), "0.ShowPage");
    EXPECT_EQ(w.State().FOperMode, OperMode::Browse);
    EXPECT_TRUE(w.CommandEnabled(C::TBtnAdd));
    EXPECT_TRUE(w.CommandEnabled(C::TBtnZJ));
}

// A department entry another doctor accepted from his queue is his: opening the
// registration by its number is refused with the queue's sentence, and the window is left
// with no patient rather than a half-filled header.
TEST_F(PatientChooserTest, AnEntryAnotherDoctorTookRefusesTheOpenAndLeavesNoPatient)
{
    registerToday(1, 7100001, 101, 0);  // the department's pool
    const DbId entry = DbId::fromDb(journal.scalar(QStringLiteral("select ID0000 from SF_HZBR00 where GHID00=8100001")));
    // The colleague's accept is run as a real queue step on the other connection, with doctor
    // 1002, so the window meets a committed entry that is no longer in the pool.
    QueueStepCall colleague = QueueStepFor(entry, QueueStep::Accept, true);
    colleague.doctor = 1002;
    RunQueueStep(journal, module.Sp_Ys_czjzcl, colleague);
    // Without this the refusal below could have another cause than the colleague's accept.
    ASSERT_EQ(journal.scalar({QStringLiteral("select JZYS00 from SF_HZBR00 where ID0000=?"), {entry.toDb()}}).toInt(), 1002);

    TfrmYS_CFLR& w = openWindow({0, 1});
    QString headerWhenAsked;
    // Copies the header at the moment the box appears. A check made only after the box is closed
    // would miss a patient who was shown first and cleared later.
    boxes.onShow([&] { headerWhenAsked = Find<QLineEdit>(&w, "EditBRXX")->text(); });
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("该病人已经在其他医生处就诊,请选择其他病人！"))) << s(shown[0].text);
    EXPECT_TRUE(headerWhenAsked.isEmpty()) << "nothing of the patient is on the screen with the message";
    EXPECT_TRUE(Find<QLineEdit>(&w, "EditBRXX")->text().isEmpty());
    // A refusal has to undo the whole choice: no open visit, no caption, and the commands that
    // need a visit switched off.
    EXPECT_FALSE(visit().IsVisitOpen());
    EXPECT_FALSE(w.CommandEnabled(C::TBtnAdd));
    EXPECT_FALSE(w.CommandEnabled(C::TBtnZJ));
    EXPECT_EQ(journal.scalar({QStringLiteral("select JZYS00 from SF_HZBR00 where ID0000=?"), {entry.toDb()}}).toInt(), 1002)
        << "the colleague keeps the patient";
    EXPECT_FALSE(db.inTransaction());
}

// An entry another workstation is changing (its row locked by open work there): the open
// waits as long as the lock-wait setting says and ends with the lock-wait message before
// anything of the patient is on the screen, the same whether or not this window has work
// open; that work stays open and uncommitted.
TEST_F(PatientChooserTest, AnEntryHeldElsewhereGivesTheLockWaitMessageBeforeThePatientShows)
{
    // The test's own rows (or the work it leaves open before the event) wait uncommitted
    // on the working connection: only a unit of work open at a box counts here.
    IgnoreBareTransactionAtBoxes();
    registerToday(1, 7100001);
    TestSession other(QStringLiteral("chooser_other_ws"));
    // This update is left uncommitted, so its row lock lasts until the rollback at the end of the
    // test. Both passes of the loop run against the same held row.
    other.exec(QStringLiteral("update SF_HZBR00 set CZY000=1002 where GHID00=8100001"));
    for (const bool openWork : {false, true}) {
        SCOPED_TRACE(openWork ? "with open work" : "without open work");
        TfrmYS_CFLR& w = openWindow({0, 1});
        // The setting belongs to the connection, which outlives this window, so the old value is
        // kept and put back at the end of the pass.
        const QVariant lockWait = db.scalar(QStringLiteral("select current_setting('lock_timeout')"));
        // Both connections get the short limit, so whichever one meets the locked row gives up
        // after 300 ms. The last argument, false, sets the value for the session and not just for
        // the current transaction.
        for (DbSession* c : {&db, &journal})
            c->exec(QStringLiteral("select set_config('lock_timeout', '300ms', false)"));
        // The second pass leaves a row uncommitted on the window's own connection; the checks
        // below show that the failed open neither commits it nor rolls it back.
        if (openWork)
            db.exec(QStringLiteral("insert into BM_ZDMS00 (ZDMSH0, ZDMSMC) values ('V1', '未保存的工作')"));
        // Starts with a text and not empty, so the emptiness check below fails if no box ever ran
        // the hook.
        QString headerWhenShown = QStringLiteral("no box");
        boxes.onShow([&] { headerWhenShown = Find<QLineEdit>(&w, "EditBRXX")->text() + Find<QLineEdit>(&w, "EditBLH")->text(); });
        bool patientShown = false;
        // Watches each change of the caption, since a name that was set and cleared again would
        // leave no trace in the final text.
        const auto spy = QObject::connect(Find<QLineEdit>(&w, "EditBRXX"), &QLineEdit::textChanged, [&](const QString& t) {
            patientShown = patientShown || !t.isEmpty();
        });

        typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));

        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("仍未释放"))) << s(shown[0].text);
        EXPECT_TRUE(headerWhenShown.isEmpty()) << s(headerWhenShown);
        EXPECT_FALSE(patientShown) << "the patient's caption never reached the header";
        // The lambda writes to a local of this pass, so it must be cut off before that variable
        // goes out of scope; closing the window could still change the edit.
        QObject::disconnect(spy);
        EXPECT_TRUE(Find<QLineEdit>(&w, "EditBRXX")->text().isEmpty());
        EXPECT_FALSE(visit().IsVisitOpen());
        EXPECT_FALSE(w.CommandEnabled(C::TBtnAdd));
        // The transaction state must be the same as before the attempt: open in the pass with
        // work, closed in the other.
        EXPECT_EQ(db.inTransaction(), openWork);
        if (openWork) {
            // The row can still be read on its own connection, so the work survived the failed
            // open; the rollback then removes it, and nothing of it reaches the next pass.
            EXPECT_TRUE(db.scalar(QStringLiteral("select 1 from BM_ZDMS00 where ZDMSH0='V1'")).isValid());
            db.rollback();
        }
        // The hook captures the window and a local text by reference, and both end with this pass.
        boxes.onShow({});
        for (DbSession* c : {&db, &journal})
            c->exec({QStringLiteral("select set_config('lock_timeout', ?, false)"), {lockWait}});
        closeWindow();
    }
    other.rollback();
    // After the lock is gone the entry is still unmarked, so neither failed attempt left a mark
    // behind.
    EXPECT_EQ(s(queueState(1)), "0");
}

TEST_F(PatientChooserTest, TwoEncounterWindowsEachKeepTheirOwnVisit)
{
    registerToday(1, 7100001);
    registerToday(2, 7100004);
    TfrmYS_CFLR& first = openWindow({0, 1});
    // Built directly on the same two connections as the first window, so only the state inside
    // each window can keep the two patients apart. The fixture's visit() follows one window, which
    // is why the checks ask each window for its own.
    TfrmYS_CFLR second(frmDB->DBHis, frmDB->Journal, nullptr);
    second.SetScreenWidthForTest(1366);
    second.show();

    typeAndEnter(Find<QLineEdit>(&first, "EditGHH"), QStringLiteral("81001"));
    EXPECT_EQ(first.Visit().CurGhxx.GHID00, DbId(8100001));
    EXPECT_EQ(first.Visit().CurBrxx.BRID00, DbId(7100001));
    EXPECT_FALSE(second.Visit().IsVisitOpen()) << "the other window has no visit open";
    EXPECT_TRUE(second.Visit().CurBrxx.BRID00.isNone());
    EXPECT_TRUE(Find<QLineEdit>(&second, "EditBRXX")->text().isEmpty());

    typeAndEnter(Find<QLineEdit>(&second, "EditGHH"), QStringLiteral("81002"));
    EXPECT_EQ(second.Visit().CurGhxx.GHID00, DbId(8100002));
    EXPECT_EQ(second.Visit().CurBrxx.BRID00, DbId(7100004));
    // The first window is read again after the second has loaded its patient: a visit shared
    // between them would now show 8100002 here.
    EXPECT_EQ(first.Visit().CurGhxx.GHID00, DbId(8100001)) << "the first window's visit is untouched";
    EXPECT_EQ(first.Visit().CurBrxx.BRID00, DbId(7100001));
    EXPECT_TRUE(Find<QLineEdit>(&first, "EditBRXX")->text().startsWith(QStringLiteral("张三"))) << s(Find<QLineEdit>(&first, "EditBRXX")->text());
    EXPECT_TRUE(Find<QLineEdit>(&second, "EditBRXX")->text().startsWith(QStringLiteral("赵六"))) << s(Find<QLineEdit>(&second, "EditBRXX")->text());
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(PatientChooserTest, WithoutARecordSheetTheActiveSheetShowsTheNewVisit)
{
    registerToday(1, 7100001);
    // Sheets 1, 2 and 3 leave out 0, the record sheet that would otherwise show the visit, so the
    // sheet in front has to do it.
    TfrmYS_CFLR& w = openWindow({1, 2, 3});
    log.clear();
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    ASSERT_EQ(s(visit().CurGhxx.GHH000.trimmed()), "81001");
    EXPECT_TRUE(log.contains(QStringLiteral("1.ResetPage")));
    // Stops the test before last() is called, which must not be used on an empty list.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(s(log.last()), "1.ShowPage") << s(log.join(u' '));
}

TEST_F(PatientChooserTest, RegistrationNumberRefusalsSayWhy)
{
    struct Case {
        // Each case prepares its rows and parameters through arrange, then types one number and
        // expects exactly one warning.
        const char* name;
        std::function<void(PatientChooserTest&)> arrange;
        const char* typed;
        const char* warning;
    };
    // The first three cases store no registration. Text with a quote in it and a number of
    // thirteen digits must get the same plain answer as an unknown number, not a database error.
    const std::vector<Case> cases = {
        {"unknown number", [](PatientChooserTest&) {}, "9999999", "该挂号号无效！"},
        {"not a number", [](PatientChooserTest&) {}, "81'01", "该挂号号无效！"},
        {"longer than a number", [](PatientChooserTest&) {}, "8100100000000", "该挂号号无效！"},
        {"inpatient", [](PatientChooserTest& t) { t.registerToday(2, 7100002); }, "81002",
         "该病人为住院病人，不能在门诊就诊！"},
        {"no patient row", [](PatientChooserTest& t) { t.registerToday(3, 7199999); }, "81003",
         "找不到该挂号号对应的病人！"},
        {"made with a card", [](PatientChooserTest& t) { t.registerToday(4, 7100003, 101, 1001, 1, "1"); }, "81004",
         "持卡病人的挂号，请选择读卡操作！"},
        {"another department's, switch on",
         [](PatientChooserTest& t) {
             // Department 102 with no doctor. With the switch on, the number is refused as
             // invalid; with it off, the same kind of registration is asked about, as the test on
             // another department shows.
             t.registerToday(5, 7100001, 102, 0);
             WsParams.YS_BRXXB0_QYJZHZ = true;
         },
         "81005", "该挂号号无效！"},
        {"another hospital's",
         [](PatientChooserTest& t) {
             // Here the department switch is off, so the refusal does not come from the rule of
             // the case before it.
             t.registerToday(6, 7100001, 201, 1001);
             WsParams.YS_BRXXB0_QYJZHZ = false;
             WsParams.YS_SFYXSYKYGHH = false;
         },
         "81006", "该挂号号无效！"},
        {"cancelled",
         [](PatientChooserTest& t) {
             t.registerToday(7, 7100001);
             t.commit(QStringLiteral("update SF_BRXXB0 set THBZ00='0' where GHID00=8100007"));
         },
         "81007", "该挂号号无效！"},
        {"yesterday's", [](PatientChooserTest& t) {
             // Apart from its day this row is an ordinary one of department 101 and doctor 1001,
             // so the date alone makes it invalid.
             t.registerToday(8, 7100001, 101, 1001, 1, QStringLiteral("0"), 5,
                             QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")));
         },
         "81008", "该挂号号无效！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to run before arrange: some cases change parameters, and a switch left over from the
        // previous case would change the reason for the refusal.
        ResetWsParams();
        c.arrange(*this);
        TfrmYS_CFLR& w = openWindow({0});
        typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QString::fromUtf8(c.typed));
        boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(c.warning));
        // An id of -1 stands for no visit; the patient's id is reset the same way.
        EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1") << "no visit stays open after a refusal";
        EXPECT_EQ(s(visit().CurBrxx.BRID00.toString()), "-1");
        EXPECT_FALSE(db.inTransaction());
        closeWindow();
        // Several cases store registrations for the same patient. Cleaning and seeding again keeps
        // one case's rows out of the next.
        cleanRows();
        seed();
    }
}

TEST_F(PatientChooserTest, AnotherDepartmentOrDoctorIsAskedAbout)
{
    WsParams.YS_BRXXB0_QYJZHZ = false;
    // Entry 1 belongs to another department and names no doctor, so its question mentions the
    // department alone. Entry 2 is in the doctor's own department but under doctor 1002, so its
    // question names both.
    registerToday(1, 7100001, 102, 0);
    registerToday(2, 7100001, 101, 1002);
    TfrmYS_CFLR& w = openWindow({0});

    boxes.answer(IMessageBoxes::No);
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    auto q = boxes.expectOne(IMessageBoxes::Question, QStringLiteral("该挂号为:'外科科室的挂号号'!,是否继续诊治?"));
    EXPECT_EQ(s(q.caption), "询问");
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1");
    // After a No the number is taken out of the edit too, so the window does not show a
    // registration it has not opened.
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditGHH"))), "");
    EXPECT_EQ(s(queueState(1)), "0") << "a No leaves the queue as it was";

    boxes.answer(IMessageBoxes::Yes);
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81002"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("该挂号为:'内科科室、李芳医师的挂号号'!,是否继续诊治?"));
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100002");
    EXPECT_EQ(s(queueState(2)), "1");
}

TEST_F(PatientChooserTest, NoPatientChangeWhileAPageIsEdited)
{
    registerToday(1, 7100001);
    registerToday(2, 7100004);
    TfrmYS_CFLR& w = openWindow({0});
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    ASSERT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100001");
    // A value of 1 is what a page's flag holds while an existing document is being changed; a new
    // document sets 2. Either one counts as an edit in progress.
    visit().EditFlagRecord = 1;

    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81002"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("上一个病人的诊疗没有结束，不能换病人！"));
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditGHH")).trimmed()), "81001") << "the edit shows the visit that stays open";
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100001");
    EXPECT_EQ(s(visit().CurBrxx.BRID00.toString()), "7100001");
    // The refusal comes before the queue is touched: the second patient is still unmarked.
    EXPECT_EQ(s(queueState(2)), "0");

    // The record number is a second way to change the patient and must be refused in the same way,
    // with its own edit put back to the open visit's number.
    typeAndEnter(Find<QLineEdit>(&w, "EditBLH"), QStringLiteral("R7100004"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("上一个病人的诊疗没有结束，不能换病人！"));
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditBLH"))), "R7100001");
    visit().EditFlagRecord = 0;
}

TEST_F(PatientChooserTest, EmptyNumberDropsTheVisitWithoutAMessage)
{
    registerToday(1, 7100001);
    TfrmYS_CFLR& w = openWindow({0});
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    ASSERT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100001");
    // Enter on an empty edit is a request to close the visit, not a wrong number, so it gives no
    // warning and the focus stays where the next number will be typed.
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QString());
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1");
    EXPECT_EQ(s(visit().CurBrxx.BRID00.toString()), "-1");
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditBLH"))), "");
    EXPECT_EQ(w.focusWidget(), Find<QLineEdit>(&w, "EditGHH"));
}

TEST_F(PatientChooserTest, TheQueueMarkNeverCommitsOtherOpenWork)
{
    registerToday(1, 7100001);
    TfrmYS_CFLR& w = openWindow({0});
    // Work of the window that nobody has saved yet.
    db.exec(QStringLiteral("insert into BM_ZDMS00 (ZDMSH0, ZDMSMC) values ('V1', '未保存的工作')"));
    ASSERT_TRUE(db.inTransaction());

    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(queueState(1)), "1") << "the mark is committed on its own";
    EXPECT_TRUE(db.inTransaction()) << "the open work stays open";
    // The other connection cannot see the row, so it is still uncommitted although the queue mark
    // has already been saved.
    EXPECT_FALSE(journal.scalar(QStringLiteral("select 1 from BM_ZDMS00 where ZDMSH0='V1'")).isValid())
        << "and is not committed with the mark";
    // Rolling back removes the window's own work, and the mark is still there afterwards. That
    // proves the two were never part of one transaction.
    db.rollback();
    EXPECT_FALSE(db.scalar(QStringLiteral("select 1 from BM_ZDMS00 where ZDMSH0='V1'")).isValid());
    EXPECT_EQ(s(queueState(1)), "1");
}

TEST_F(PatientChooserTest, CashRegistrationIsConvertedInItsOwnUnitBeforeTheVisitOpens)
{
    // Names -5 as the category to be converted; the registration below is stored with that
    // category as its fifth argument.
    WsParams.SF_GHLBBH = QStringLiteral("-5");
    // With this switch on, an ordinary registration of department 102 is refused. The cash one
    // still opens, because the conversion moves it into department 101.
    WsParams.YS_BRXXB0_QYJZHZ = true;
    registerToday(1, 7100001, 102, 0, -5);
    registerFakes();
    TfrmYS_CFLR& w = openWindow({0});
    QString label1, label2;
    // Plays the doctor in the registration window: it notes the labels, fills in the category and
    // the fee on the visit as the window would, and accepts. Any other window is rejected, so an
    // unexpected dialog cannot pass as a registration.
    SetModalHandler([&](QWidget* d) {
        auto* reg = qobject_cast<FakeRegistrationWindow*>(d);
        if (!reg)
            return int(QDialog::Rejected);
        label1 = reg->label("Label1");
        label2 = reg->label("Label2");
        // The patient must already be loaded when the window opens, before the visit itself is.
        EXPECT_EQ(s(visit().CurBrxx.BRID00.toString()), "7100001") << "the window registers the registration's patient";
        visit().CurGhxx.GHLB00 = QStringLiteral("1");
        visit().CurGhxx.GHLBMC = QStringLiteral("普通门诊");
        visit().CurGhxx.FeeTotal = Money::fromYuan(5);
        return int(QDialog::Accepted);
    });
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(label1), "挂号病人信息：");
    // Read through the second connection, so these values are committed: category 1 in place of
    // -5, department 101 in place of 102, doctor 1001 in place of none, and the fee of 5 set by
    // the handler.
    auto row = journal.exec(QStringLiteral("select GHLB00, GHLBMC, GHKS00, JZYS00, GHJE00 from SF_BRXXB0 where GHID00=8100001"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toInt(), 1) << "committed as a formal registration";
    EXPECT_EQ(s(row.value(1).toString()), "普通门诊");
    EXPECT_EQ(row.value(2).toInt(), 101);
    EXPECT_EQ(row.value(3).toInt(), 1001);
    EXPECT_EQ(row.value(4).toDouble(), 5.0);
    EXPECT_EQ(s(visit().CurGhxx.GHLB00), "1") << "the visit loads the converted row";
    EXPECT_EQ(s(visit().CurGhxx.GHKSMC), "内科");
    EXPECT_EQ(s(queueState(1)), "1");
    EXPECT_FALSE(db.inTransaction());
}

// A cash registration converted into another department takes that department's next
// places: its number after the doctor's entries there and the end of the main queue, not
// the places it held in the department it came from.
TEST_F(PatientChooserTest, ACashRegistrationMovedToAnotherDepartmentTakesItsNextPlaces)
{
    registerToday(1, 7100001, 102, 0, -5);
    registerToday(2, 7100001, 101, 1001);
    registerToday(3, 7100001, 101, 1001);
    // Entry 1 in department 102 and entry 2 in 101 get the same place, 1. If the conversion kept
    // the old place, the two would collide in department 101.
    commit(QStringLiteral("update SF_HZBR00 set HZXH00=1, HZXHMC='001', DLXH00=1 where GHID00 in (8100001, 8100002)"));
    commit(QStringLiteral("update SF_HZBR00 set GHYS00=1001 where GHID00 in (8100002, 8100003)"));
    // Entry 3 takes place 2, so places 1 and 2 of department 101 are in use and the next free one
    // is 3 in both orders.
    commit(QStringLiteral("update SF_HZBR00 set HZXH00=2, HZXHMC='002', DLXH00=2 where GHID00=8100003"));
    // Calls the stored procedure directly, without a window, because the places are given out in
    // the database.
    auto out = journal.exec(QStringLiteral(
        "select AS_YHMSG0 from SP_YS_XJGHZZSGH(1, 8100001, 1001, '张明', 7100001, 101, 1001, '张明', '81001')"));
    ASSERT_TRUE(out.next());
    // The procedure reports a refusal as a text; a null message means it went through.
    EXPECT_TRUE(out.value(0).isNull()) << s(out.value(0).toString());
    auto e = journal.exec(QStringLiteral("select JZKS00, HZXH00, HZXHMC, DLXH00 from SF_HZBR00 where GHID00=8100001"));
    ASSERT_TRUE(e.next());
    EXPECT_EQ(e.value(0).toInt(), 101);
    // Places 1 and 2 belong to entries 2 and 3, so the moved entry becomes 3, shown as "003", and
    // also takes place 3 in the main queue.
    EXPECT_EQ(e.value(1).toInt(), 3);
    EXPECT_EQ(s(e.value(2).toString()), "003");
    EXPECT_EQ(e.value(3).toInt(), 3);
    EXPECT_EQ(journal.scalar(QStringLiteral("select count(distinct DLXH00) from SF_HZBR00 where JZKS00=101 and GHID00 between 8100001 and 8100003")).toInt(), 3)
        << "no two entries of the department share a place";
}

TEST_F(PatientChooserTest, RefusedCashConversionIsUndoneAndShown)
{
    WsParams.SF_GHLBBH = QStringLiteral("-5");
    registerToday(1, 7100001, 101, 1001, -5);
    registerFakes();
    TfrmYS_CFLR& w = openWindow({0});
    // The handler accepts a category the database refuses, so the failure comes after the window
    // has closed, in the conversion itself.
    SetModalHandler([this](QWidget*) {
        visit().CurGhxx.GHLB00 = QStringLiteral("99");  // a category that is not in use
        return int(QDialog::Accepted);
    });
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    auto d = boxes.expectDetail(QStringLiteral("挂号类别不存在或已停用！"));
    EXPECT_EQ(s(d.caption), "现金挂号转正式挂号失败!");
    // The category is -5 again on the second connection and the queue is unmarked: a refused
    // conversion leaves the stored registration as it was.
    EXPECT_EQ(journal.scalar(QStringLiteral("select GHLB00 from SF_BRXXB0 where GHID00=8100001")).toInt(), -5);
    EXPECT_EQ(s(queueState(1)), "0");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(PatientChooserTest, CashConversionWithoutTheRegistrationWindowSaysSoAndChangesNothing)
{
    WsParams.SF_GHLBBH = QStringLiteral("-5");
    registerToday(1, 7100001, 101, 1001, -5);
    // The fake windows are not registered in this test, so the conversion finds no registration
    // window to open.
    TfrmYS_CFLR& w = openWindow({0});
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    auto d = boxes.expectDetail(QStringLiteral("挂号出现异常,请重新挂号!"));
    // The box itself shows the general sentence; the reason, that the window is not registered, is
    // found in its details.
    EXPECT_TRUE(d.details.contains(QStringLiteral("没有注册"))) << s(d.details);
    EXPECT_EQ(s(queueState(1)), "0");
    EXPECT_EQ(journal.scalar(QStringLiteral("select GHLB00 from SF_BRXXB0 where GHID00=8100001")).toInt(), -5);
}

// ---- the record number ----------------------------------------------------------------------------

TEST_F(PatientChooserTest, RecordNumberOpensTheOneValidRegistration)
{
    registerToday(1, 7100001);
    TfrmYS_CFLR& w = openWindow({0});
    typeAndEnter(Find<QLineEdit>(&w, "EditBLH"), QStringLiteral("R7100001"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100001");
    // Opening by record number fills in the registration number as well, so both edits describe
    // the same visit.
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditGHH")).trimmed()), "81001");
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditBLH"))), "R7100001");
    EXPECT_EQ(s(panel(9)), "初诊");
    EXPECT_EQ(s(panel(12)), "5");
    EXPECT_EQ(s(visit().CurGhxx.HZLBMC), "") << "copied as the picker copies";
    EXPECT_EQ(s(queueState(1)), "1");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(PatientChooserTest, RecordNumberRefusalsSayWhy)
{
    // The one registration in this test was made with a card, for patient 7100003. Patient 7100004
    // has none and 7100002 is an inpatient, so each number fails for its own reason.
    registerToday(3, 7100003, 101, 1001, 1, QStringLiteral("1"));
    struct Case {
        const char* typed;
        const char* warning;
    };
    const Case cases[] = {
        {"R0000", "该病历号病人不存在！"},
        {"0", "该病历号病人不存在！"},
        {"R7100002", "该病人为住院病人，不能在门诊就诊！"},
        {"R7100004", "没有有效挂号，请挂号！"},
        {"R7100003", "持卡病人，请选择读卡操作！"},
    };
    // One window serves all the cases. That works because a refusal leaves no visit open, which
    // the check on -1 confirms after each one.
    TfrmYS_CFLR& w = openWindow({0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeAndEnter(Find<QLineEdit>(&w, "EditBLH"), QString::fromUtf8(c.typed));
        boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(c.warning));
        EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1");
    }
    // Even the registration that was found, and refused because of its card, has not been marked
    // in the queue.
    EXPECT_EQ(s(queueState(3)), "0");
}

TEST_F(PatientChooserTest, SeveralValidRegistrationsGoThroughThePicker)
{
    // With the switch off, the registration in department 102 is valid too. The patient then has
    // two, and the window cannot choose by itself.
    WsParams.YS_BRXXB0_QYJZHZ = false;
    registerToday(1, 7100001);
    registerToday(2, 7100001, 102, 0);
    registerFakes();
    TfrmYS_CFLR& w = openWindow({0});
    // Chooses 81002 and not the first entry, so a window that ignored the picker and took the
    // first row would fail here. Anything that is not the picker is rejected.
    SetModalHandler([&](QWidget* d) {
        auto* picker = qobject_cast<FakeRegistrationPicker*>(d);
        return picker && picker->choose(QStringLiteral("81002"), visit()) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    typeAndEnter(Find<QLineEdit>(&w, "EditBLH"), QStringLiteral("R7100001"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100002");
    EXPECT_EQ(s(visit().CurGhxx.GHKSMC), "外科");
    EXPECT_EQ(s(queueState(2)), "1");
    EXPECT_EQ(s(queueState(1)), "0");

    // Cancelled in the picker: nothing is opened.
    SetModalHandler([](QWidget*) { return int(QDialog::Rejected); });
    typeAndEnter(Find<QLineEdit>(&w, "EditBLH"), QStringLiteral("R7100001"));
    // The visit opened just before is closed as well: the new lookup starts by dropping it, and a
    // cancelled picker does not bring it back.
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1");
    EXPECT_EQ(s(queueState(1)), "0");

    // Without the picker window, or with a window of that name that is no picker, the
    // path says it is missing and opens nothing.
    for (bool plainDialog : {false, true}) {
        SCOPED_TRACE(plainDialog);
        // Also removes the fakes registered above, so the first pass has no window under the
        // picker's name and the second has a plain dialog.
        ClearWindowRegistry();
        if (plainDialog)
            RegisterWindowClass(QString::fromLatin1(RegistrationPickerClass),
                                [](QWidget* p) -> QWidget* { return new QDialog(p); });
        // The handler would accept any window, so the counter is what proves that none was shown.
        int modals = 0;
        SetModalHandler([&](QWidget*) {
            ++modals;
            return int(QDialog::Accepted);
        });
        typeAndEnter(Find<QLineEdit>(&w, "EditBLH"), QStringLiteral("R7100001"));
        auto shown = boxes.take();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, int(IMessageBoxes::Error));
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("frmYS_YXGH没有注册"))) << s(shown[0].text);
        EXPECT_EQ(modals, 0);
        EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1");
    }
}

// ---- the chip card ---------------------------------------------------------------------------------

TEST_F(PatientChooserTest, ReadingTheCardOpensItsPatientsRegistration)
{
    // The reader library answers with the card of 王五.
    const QString script = folder.filePath(QStringLiteral("ick.txt"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ICK_DKH|0|1100001710003|9100001710003\n");
    f.close();
    // The fake reader library takes its answers from the file this variable names; TearDown
    // removes the variable again.
    qputenv("MZYS_FAKE_ICK", QFile::encodeName(script));
    // The fake is put under the real library's name, at the path where the program looks for it.
    // QFile::copy does not overwrite, so the check also fails if a library is already there.
    ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_ICK_DLL.so"), OutsideLibraryPath(QStringLiteral("ICK_DLL.dll"))));
    Login().HospitalID = QStringLiteral("100001");
    Program().IckSettings = {};
    Program().IckSettings.COM = QStringLiteral("1;");
    Program().IckSettings.ICKJ = QStringLiteral("MW-RD-QV;");
    Program().IckSettings.BRKL = QStringLiteral("SLE4442;");
    Program().IckSettings.COMIN = Program().IckSettings.AUTOC = Program().IckSettings.AUTOO = Program().IckSettings.CWXSFS = QStringLiteral("0");
    BuildCardSettings();
    // With N a valid registration is reused without a question, so the read goes straight through
    // to the visit.
    WsParams.YS_GHSFTSYXGH = QStringLiteral("N");
    // The card kind "1" is needed here: the window reads a card, and by number this registration
    // would be refused.
    registerToday(3, 7100003, 101, 1001, 1, QStringLiteral("1"));

    TfrmYS_CFLR& w = openWindow({0, 1});
    // A real click, so the whole path from the button through the library to the visit is covered.
    // The other card tests call the chooser directly.
    QTest::mouseClick(w.Button(C::TBtnReadICK), Qt::LeftButton);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(visit().CurBrxx.BRID00.toString()), "7100003");
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100003");
    EXPECT_EQ(visit().CurGhxx.CardKind, '1');
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EdtKh"))), "710003") << "the number shown is the card's face";
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditGHH")).trimmed()), "81003");
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditBLH"))), "R7100003");
    // The visit keeps the whole number the library answered with, while the edit shows only its
    // last six digits, 710003.
    EXPECT_EQ(s(visit().CurBrxx.ICKH00), "1100001710003");
    EXPECT_EQ(s(queueState(3)), "1");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(PatientChooserTest, CardReadWithoutRegistrationAsksToRegister)
{
    // No registration is stored in this test, so the patient is found by the card but has nothing
    // to open.
    TfrmYS_CFLR& w = openWindow({0, 1});
    // No: the registration part is cleared, the patient stays.
    boxes.answer(IMessageBoxes::No);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    auto q = boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    EXPECT_EQ(s(q.caption), "询问");
    EXPECT_EQ(s(visit().CurBrxx.BRID00.toString()), "7100001");
    // Only the registration is reset to -1; the patient's id from the card is still there.
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1");

    // Yes goes to the desk registration (whose window is the registration work's).
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    auto shown = boxes.take();
    // The first box is the question. The second is the failure of the registration, because no
    // registration window is registered in this test.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[0].text), "病人未挂号，是否要为病人挂号？");
    EXPECT_EQ(shown[1].kind, -1);
    EXPECT_EQ(s(shown[1].text), "挂号出现异常,请重新挂号!");
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1");
    // The kind of card is already set on the visit for the registration to use, although no
    // registration came about.
    EXPECT_EQ(visit().CurGhxx.CardKind, '1');
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(PatientChooserTest, CardReadRefusalsSayWhy)
{
    struct Case {
        const char* name;
        std::function<void(PatientChooserTest&)> arrange;
        const char* patient;
        // Kept for each case because the refusals differ here: the one for insured patients is a
        // plain box, the others are warnings.
        int kind;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"no patient", [](PatientChooserTest&) {}, "7199999", IMessageBoxes::Warning,
         "此卡记录不存在,检查是否把卡插反或非本院卡！"},
        {"inpatient", [](PatientChooserTest&) {}, "7100002", IMessageBoxes::Warning,
         "该病人为住院病人，不能在门诊就诊！"},
        {"village required", [](PatientChooserTest&) { WsParams.YS_DKHSFPDJTDZWK = QStringLiteral("M"); }, "7100003",
         IMessageBoxes::Warning, "病人所在的村为空，请到收费处填写后再来就诊！"},
        {"village and occupation required",
         [](PatientChooserTest&) { WsParams.YS_DKHSFPDJTDZWK = QStringLiteral("Z"); }, "7100003",
         IMessageBoxes::Warning, "病人所在“村(居委会)”和“职业”为空，请到收费处填写后再来就诊！"},
        {"insured patients register at the desk", [](PatientChooserTest&) { WsParams.MZYS_YBBRYXGH = false; }, "7100004",
         IMessageBoxes::Plain, "医保病人不能在医生工作站挂号，请到收费处挂号后再来就诊！"},
        {"no deposit",
         [](PatientChooserTest&) {
             // Both ways to go on without a deposit are switched off, so the patient can only be
             // sent to the desk.
             WsParams.YS_YXGMFH = false;
             WsParams.YS_SFQYDZQB = CardWallet::Off;
         },
         "7100003", IMessageBoxes::Warning, "病人没有预交金，请到挂号处挂号后再就诊！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases differ in parameters and patient alone and store no rows, so resetting the
        // parameters is enough between them; the seeded patients can stay.
        ResetWsParams();
        c.arrange(*this);
        TfrmYS_CFLR& w = openWindow({0});
        PartsOf(w).Chooser().OpenReadCardPatient(QString::fromLatin1(c.patient), QStringLiteral("000001"));
        boxes.expectOne(c.kind, QString::fromUtf8(c.text));
        EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1");
        closeWindow();
    }
}

TEST_F(PatientChooserTest, DepositExemptionMatchesTheWholeClassOrTheFeeClass)
{
    t_Brxx p;
    p.FBBH00 = QStringLiteral("3");
    p.ybzxlb = QStringLiteral("A1");
    p.YBBRLB = QStringLiteral("01");
    struct Case {
        const char* list;
        bool exempt;
    };
    // Entries are separated by #, and one match is enough. An entry of three parts must match in
    // all of them: "3;A1;02" fails on the last. A single part is compared with the fee class as a
    // whole, so "33" does not match class 3.
    const Case cases[] = {
        {"3;A1;01", true}, {"1#3;A1;01#5", true}, {"3;A1;02", false}, {"3;A2;01", false},
        {"3", true},       {"1#3", true},         {"33", false},      {"N", false},
    };
    for (const Case& c : cases) {
        WsParams.YS_YJJYEW0SYXGHBRLB = QString::fromLatin1(c.list);
        EXPECT_EQ(PatientChooser::IsDepositExempt(p), c.exempt) << c.list;
    }
}

// The reuse of a valid registration at a card read follows YS_GHSFTSYXGH.
TEST_F(PatientChooserTest, ReuseQuestionsFollowTheParameter)
{
    struct Case {
        const char* mode;
        double secondFee;           // the fee of the second registration
        int kind;                   // the question's kind, -1 none
        std::function<QString()> text;
        IMessageBoxes::Answer answer;
        bool picker;                // the picker runs (Yes with two rows)
    };
    const QString d = today();
    // The question pads each department name with blanks to 20 places, so the expected text is
    // built with the same routine.
    auto pad = [](const char* n) { return PadRightStr(QString::fromUtf8(n), QStringLiteral(" "), 20); };
    const std::vector<Case> cases = {
        {"N", 0, -1, nullptr, IMessageBoxes::Yes, true},
        {"Y", 0, IMessageBoxes::Question,
         [&] {
             return QStringLiteral("自费 病人: 张三 已存在 2 次有效挂号，具体挂号如下:\r\n\r\n") + d + u' ' + pad("内科") +
                    QStringLiteral(" ( 1 次挂号)\r\n\r\n") + d + u' ' + pad("外科") +
                    QStringLiteral(" ( 1 次挂号)\r\n\r\n是否使用原挂号继续诊治?");
         },
         IMessageBoxes::Yes, true},
        {"Y1", 0, IMessageBoxes::Question,
         [&] {
             return QStringLiteral("病人当日已有 2 次有效挂号:\r\n\r\n") + pad("内科") + QStringLiteral(" ( 1 次), ") +
                    pad("外科") + QStringLiteral(" ( 1 次)\r\n\r\n是否使用原挂号继续诊治?");
         },
         IMessageBoxes::Yes, true},
        {"M", 15, -1, nullptr, IMessageBoxes::Yes, true},
        {"M", 0, IMessageBoxes::Question,
         [] { return QStringLiteral("该病人已在'内科'挂过免费号，是否使用原挂号继续诊治?"); }, IMessageBoxes::Yes,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " fee " + std::to_string(c.secondFee));
        ResetWsParams();
        WsParams.YS_GHSFTSYXGH = QString::fromLatin1(c.mode);
        WsParams.YS_BRXXB0_QYJZHZ = false;
        // The first fee depends on the second: a second fee of 15 gives the first registration 5,
        // so both are paid, and a second fee of 0 makes both free. That is the difference between
        // the two M cases: the paid pair is opened without a question, the free pair is asked
        // about.
        registerToday(1, 7100001, 101, 1001, 1, QStringLiteral("0"), c.secondFee > 0 ? 5 : 0);
        registerToday(2, 7100001, 102, 0, 1, QStringLiteral("0"), c.secondFee);
        registerFakes();
        FakePreparationsWindow::rows = 1;
        TfrmYS_CFLR& w = openWindow({0, 1});
        QStringList opened;
        // Notes the class of each window in the order it opens, and lets the picker choose 81002.
        // The other window is simply accepted.
        SetModalHandler([&](QWidget* dlg) {
            opened << QString::fromLatin1(dlg->metaObject()->className());
            if (auto* picker = qobject_cast<FakeRegistrationPicker*>(dlg))
                return picker->choose(QStringLiteral("81002"), visit()) ? int(QDialog::Accepted) : int(QDialog::Rejected);
            return int(QDialog::Accepted);
        });
        // The answer is queued before the call because the question is asked inside it.
        if (c.kind >= 0)
            boxes.answer(c.answer);
        PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
        if (c.kind >= 0)
            boxes.expectOne(c.kind, c.text());
        EXPECT_EQ(boxes.pending(), 0u);
        // The picker has to come first: the preparations window is asked about the registration
        // chosen there, 8100002.
        EXPECT_EQ(opened, (QStringList{QStringLiteral("FakeRegistrationPicker"), QStringLiteral("FakePreparationsWindow")}));
        EXPECT_EQ(s(FakePreparationsWindow::queriedFor), "8100002");
        EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100002");
        EXPECT_EQ(s(queueState(2)), "1");
        // The handler refers to a local list of this pass, so it is taken away before the window
        // closes and the list ends.
        SetModalHandler({});
        closeWindow();
        // The next case stores entries 1 and 2 again with other fees, so this pair has to go
        // first.
        cleanRows();
        seed();
    }
}

TEST_F(PatientChooserTest, DecliningTheReuseAsksForANewRegistration)
{
    WsParams.YS_GHSFTSYXGH = QStringLiteral("Y");
    WsParams.YS_BRXXB0_QYJZHZ = false;
    registerToday(1, 7100001);
    TfrmYS_CFLR& w = openWindow({0});
    // Two answers for two questions: the first No declines the old registration, the second
    // declines a new one.
    boxes.answer(IMessageBoxes::No);
    boxes.answer(IMessageBoxes::No);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    // Only the end is compared, because the text before it contains the day and the list of
    // registrations.
    EXPECT_TRUE(shown[0].text.endsWith(QStringLiteral("是否使用原挂号继续诊治?")));
    EXPECT_EQ(s(shown[1].text), "是否重新挂号?");
    EXPECT_EQ(s(queueState(1)), "0") << "a stop before the mark leaves the queue";
}

// ---- the card number typed ----------------------------------------------------------------------

TEST_F(PatientChooserTest, TypedCardNumberOpensThePatientAfterTheReuseQuestion)
{
    const QString script = folder.filePath(QStringLiteral("ick.txt"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("*CK_DKH|0|CK710001\n");
    f.close();
    qputenv("MZYS_FAKE_ICK", QFile::encodeName(script));
    ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_ICK_DLL.so"), OutsideLibraryPath(QStringLiteral("ICK_DLL.dll"))));
    // Written directly and not through parameter(), which stores its rows for program "8"; this
    // one belongs to "999".
    commit(QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values ('XT_SGLRKH', 'Y', '999')"));
    // Ties the typed number CK710001 to patient 7100001 and to the face number 710001, which the
    // visit takes over below.
    commit(QStringLiteral("insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) values"
                          " ('CK710001', 'CK710001', '710001', 'CK', 7100001, '1')"));
    registerToday(1, 7100001);
    TfrmYS_CFLR& w = openWindow({0, 1});
    // Typing into a read-only edit would do nothing, and the test would then fail later with a
    // less clear reason.
    ASSERT_FALSE(Find<QLineEdit>(&w, "EdtKh")->isReadOnly());

    boxes.answer(IMessageBoxes::Yes);
    typeAndEnter(Find<QLineEdit>(&w, "EdtKh"), QStringLiteral("CK710001"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("该病人已在'内科'挂过号，是否使用原挂号继续诊治?"));
    EXPECT_EQ(s(visit().CurBrxx.BRID00.toString()), "7100001");
    EXPECT_EQ(s(visit().CurBrxx.KMH000), "710001") << "the face number of the patient's valid card";
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100001");
    // The registration was made without a card, yet the visit holds 2: the value follows the way
    // the patient was opened, and a chip card read gives 1.
    EXPECT_EQ(visit().CurGhxx.CardKind, '2');
    EXPECT_EQ(s(text(Find<QLineEdit>(&w, "EditBRDH"))), "13900000001") << "the typed-card path fills every address edit";
    EXPECT_EQ(s(queueState(1)), "1");
    EXPECT_FALSE(db.inTransaction());
}

// How the card was read belongs to the visit it opened: a visit opened afterwards from
// the queue or by its number had no card read for it, even for the same patient.
TEST_F(PatientChooserTest, AVisitKeepsHowTheCardThatOpenedItWasRead)
{
    // One registration is opened four times, in turn with and without a card. Since patient and
    // visit never change, each way of opening has to write its own source, or the value of the
    // previous one would remain.
    registerToday(1, 7100001);
    TfrmYS_CFLR& w = openWindow({0});
    EXPECT_EQ(visit().CardRead, CardSource::None);

    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenTypedCardPatient(typedCard("7100001"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("该病人已在'内科'挂过号，是否使用原挂号继续诊治?"));
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100001");
    EXPECT_EQ(visit().CardRead, CardSource::Magnetic);

    EXPECT_EQ(PartsOf(w).Chooser().OpenQueueRegistration(QStringLiteral("81001")), PatientChooser::QueueOpen::Opened);
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100001");
    EXPECT_EQ(visit().CardRead, CardSource::None) << "no card was read for the visit the queue opened";

    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.endsWith(QStringLiteral("是否使用原挂号继续诊治?"))) << s(shown[0].text);
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100001");
    EXPECT_EQ(visit().CardRead, CardSource::Chip);

    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100001");
    EXPECT_EQ(visit().CardRead, CardSource::None) << "no card was read for the visit its number opened";
}

TEST_F(PatientChooserTest, TypedCardWithoutRegistration)
{
    // No registration is stored here, so what the patient may spend decides: 7100004 is sent to
    // the desk, while 7100001, with 100 available, leads to the question.
    TfrmYS_CFLR& w = openWindow({0});
    // No usable deposit: refused.
    PartsOf(w).Chooser().OpenTypedCardPatient(typedCard("7100004"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("病人没有有效挂号，请到挂号处挂号后再就诊！"));
    // With money on the account the doctor is asked.
    boxes.answer(IMessageBoxes::No);
    PartsOf(w).Chooser().OpenTypedCardPatient(typedCard("7100001"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1");
    EXPECT_EQ(s(visit().CurBrxx.BRID00.toString()), "7100001") << "only the registration part is cleared";
}

TEST_F(PatientChooserTest, ATransferredNumberIsFoundWithoutTheQuestionOnce)
{
    WsParams.YS_BRXXB0_QYJZHZ = false;
    registerToday(1, 7100001);
    registerToday(2, 7100001, 102, 0);
    registerFakes();
    TfrmYS_CFLR& w = openWindow({0});
    // Sets the number by hand as if it had been handed over, together with the flag that
    // suppresses the question. The patient has two valid registrations, and the number decides
    // between them without the picker.
    w.State().FTransferGhh = QStringLiteral("81002");
    w.State().FAskReuseRegistration = false;
    PartsOf(w).Chooser().OpenTypedCardPatient(typedCard("7100001"));
    EXPECT_EQ(boxes.pending(), 0u) << "no question for the handed-over number";
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100002");
    // The number is used up by the lookup; if it stayed, the next lookup would open 81002 again
    // without asking.
    EXPECT_TRUE(w.State().FTransferGhh.isEmpty());

    // The next lookup asks again and lists both.
    SetModalHandler([this](QWidget* d) {
        auto* picker = qobject_cast<FakeRegistrationPicker*>(d);
        // Picks the other registration this time, so the result cannot be left over from the first
        // lookup.
        return picker && picker->choose(QStringLiteral("81001"), visit()) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenTypedCardPatient(typedCard("7100001"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("该病人已在'内科'挂过号，是否使用原挂号继续诊治?"));
    EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100001");
}

// ---- the last own visit's diagnoses ----------------------------------------------------------------

TEST_F(PatientChooserTest, LastOwnDiagnosesAreCopiedIntoANewVisitOnce)
{
    WsParams.YS_SFXSSCZD = true;
    WsParams.YS_SFBXYZDCNBCGH = Yn::No;
    registerToday(1, 7100001);
    registerToday(2, 7100001);
    commit(QStringLiteral("insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, JZYS00, SFXYZD, BWMC00)"
                          " values (nextval('SQ_YS_BRZDXX_ZDXXID'), 8100001, '81001', '3', 'J00', '感冒', 1001, '1', '鼻')"));
    TfrmYS_CFLR& w = openWindow({0});
    // No visit is opened through the window; source and target are set by hand. Diagnoses are
    // taken from 8100001 and stored under 8100002.
    visit().State.LastOwnVisitGhid = DbId(8100001);
    visit().CurGhxx.GHID00 = DbId(8100002);
    visit().CurGhxx.GHH000 = QStringLiteral("81002");
    EXPECT_TRUE(PartsOf(w).Chooser().CopyLastOwnDiagnoses(true));
    auto rows = journal.exec(QStringLiteral("select ICD900, ZDMC00, BWMC00, GHH000 from YS_BRZDXX where GHID00=8100002"));
    ASSERT_TRUE(rows.next()) << "committed";
    EXPECT_EQ(s(rows.value(1).toString()), "感冒");
    EXPECT_EQ(s(rows.value(2).toString()), "鼻");
    EXPECT_FALSE(db.inTransaction());
    // A visit that has diagnoses takes none.
    EXPECT_TRUE(PartsOf(w).Chooser().CopyLastOwnDiagnoses(true));
    EXPECT_EQ(journal.scalar(QStringLiteral("select count(*) from YS_BRZDXX where GHID00=8100002")).toInt(), 1);
}

// ---- the patient dialogs --------------------------------------------------------------------------

// The age dialog as the encounter sees it: handed the patient, it writes the correction
// itself (here the test's modal handler does, as the doctor would through it).
class FakeAgeDialog : public QDialog, public IPatientDialog {
public:
    using QDialog::QDialog;
    void SetPatientId(const QString& BRID00) override { handedTo = BRID00; }
    // Static because the window creates the dialog through the registry and the test never holds
    // the object. The value outlives the dialog, so it has to be cleared before use.
    static inline QString handedTo;
};

TEST_F(PatientChooserTest, TheAgeDialogIsHandedThePatientAndItsCorrectionShowsInTheCaption)
{
    WsParams.YS_BRNLXG = true;
    registerToday(1, 7100001);
    TfrmYS_CFLR& w = openWindow({0});
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    ASSERT_EQ(s(visit().CurBrxx.BRXB00), "男");
    FakeAgeDialog::handedTo.clear();
    RegisterWindowClass(QStringLiteral("TfrmYs_BRNLXG"), [](QWidget* p) -> QWidget* { return new FakeAgeDialog(p); });
    // Commits the change as the dialog would do it. The window learns nothing from the handler but
    // Accepted, so it has to read the patient again to show the new value.
    SetModalHandler([&](QWidget* d) {
        if (!dynamic_cast<FakeAgeDialog*>(d))
            return int(QDialog::Rejected);
        commit(QStringLiteral("update BM_BRXXB0 set BRXB00='女' where BRID00=7100001"));
        return int(QDialog::Accepted);
    });
    clickEnabled(Find<QPushButton>(&w, "BitnNLXG"));
    EXPECT_EQ(s(FakeAgeDialog::handedTo), "7100001");
    EXPECT_EQ(s(visit().CurBrxx.BRXB00), "女");
    // The caption has to be rebuilt from the patient read again; updating the visit alone would
    // leave the old text on the screen.
    EXPECT_TRUE(text(Find<QLineEdit>(&w, "EditBRXX")).startsWith(QStringLiteral("张三 女 "))) << s(text(Find<QLineEdit>(&w, "EditBRXX")));

    // A window of that name that is no age dialog: said to be missing, nothing shown.
    ClearWindowRegistry();
    RegisterWindowClass(QStringLiteral("TfrmYs_BRNLXG"), [](QWidget* p) -> QWidget* { return new QDialog(p); });
    int modals = 0;
    SetModalHandler([&](QWidget*) {
        ++modals;
        return int(QDialog::Accepted);
    });
    clickEnabled(Find<QPushButton>(&w, "BitnNLXG"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, int(IMessageBoxes::Error));
    // The message names the window without the leading T of its registered class name.
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("frmYs_BRNLXG没有注册"))) << s(shown[0].text);
    EXPECT_EQ(modals, 0);
}


// A schedule that began after the window was shown refuses card reading at the moment
// the doctor would register the patient of a card: "读  卡" goes away then, as the show
// hides it for a schedule that refuses from the start, on the read and the typed card.
TEST_F(PatientChooserTest, ARefusedScheduleCheckHidesTheReadCardButton)
{
    WsParams.YS_PBYSDKGH = false;
    WsParams.YS_SFTSGH = Yn::Yes;
    WsParams.YS_CYPBDKZJDKYSIDC = QStringLiteral(",10102,");
    // Both card paths run the same check, so they go through the same steps and must end in the
    // same state.
    const std::vector<std::pair<const char*, std::function<void(TfrmYS_CFLR&)>>> paths = {
        {"card read", [](TfrmYS_CFLR& w) { PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001")); }},
        {"typed card",
         [](TfrmYS_CFLR& w) {
             PartsOf(w).Chooser().OpenTypedCardPatient(typedCard("7100001"));
         }},
    };
    for (const auto& [name, open] : paths) {
        SCOPED_TRACE(name);
        TfrmYS_CFLR& w = openWindow({0, 1});
        w.show();
        ASSERT_TRUE(w.Button(C::TBtnReadICK)->isVisible()) << "no schedule now when the window was shown";
        // Entered after the window is shown: an all-day schedule of today for doctor 1001 in
        // department 101. What the window learned when it opened is out of date from here on, and
        // only a new check can notice it.
        commit(QStringLiteral("insert into SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHMZSJ, GHQSSJ, GHJSSJ, GHXHS0, YYXHS0,"
                              " GHYGHS, GHYYHS, SFZJGH, TZBZ00, GHHZCK) values (970101,101,1001,"
                              "to_char(localtimestamp,'YYYYMMDD'),'00:00:00','23:59:59',30,0,3,0,'0','0',10100)"));
        // The schedule points to 10100, and this row ties that to 10101. The parameter lists
        // 10102, so neither number is in it and the check refuses.
        commit(QStringLiteral("insert into BM_CKDY00 (DCKBH0, SCKBH0) values (10100, 10101)"));
        // The check runs only when the doctor wants to register the patient, so the question has
        // to be answered with Yes to reach it.
        boxes.answer(IMessageBoxes::Yes);
        open(w);
        boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
        EXPECT_FALSE(w.Button(C::TBtnReadICK)->isVisible());
        EXPECT_EQ(s(visit().CurGhxx.GHID00.toString()), "-1") << "nobody was registered";
        EXPECT_FALSE(visit().State.CardReadAllowed);
        // The next pass needs a window that opens with the button visible, so the committed
        // schedule has to be gone before then.
        commit(QStringLiteral("delete from SF_YSGHHB where GHHBID=970101"));
        commit(QStringLiteral("delete from BM_CKDY00 where DCKBH0=10100"));
        closeWindow();
    }
}

// The end of an encounter asks the same schedule check before it calls the next patient:
// a refusal there hides "读  卡" too, as on the other paths.
TEST_F(PatientChooserTest, TheEndOfAnEncounterHidesTheReadCardButtonWhenTheScheduleRefuses)
{
    WsParams.YS_PBYSDKGH = false;
    WsParams.YS_CYPBDKZJDKYSIDC = QStringLiteral(",10102,");
    TfrmYS_CFLR& w = openWindow({0, 1});
    w.show();
    ASSERT_TRUE(w.Button(C::TBtnReadICK)->isVisible()) << "no schedule now when the window was shown";
    commit(QStringLiteral("insert into SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHMZSJ, GHQSSJ, GHJSSJ, GHXHS0, YYXHS0,"
                          " GHYGHS, GHYYHS, SFZJGH, TZBZ00, GHHZCK) values (970101,101,1001,"
                          "to_char(localtimestamp,'YYYYMMDD'),'00:00:00','23:59:59',30,0,3,0,'0','0',10100)"));
    commit(QStringLiteral("insert into BM_CKDY00 (DCKBH0, SCKBH0) values (10100, 10101)"));
    w.SetCommandEnabled(C::TBtnHz, true);
    // The answer and the button are separate results of the one check: the refusal takes away card
    // reading but does not hold up the next patient.
    EXPECT_TRUE(PartsOf(w).End().NextPatientAllowed()) << "a doctor who may not read cards is given the next patient";
    EXPECT_FALSE(w.Button(C::TBtnReadICK)->isVisible());
    EXPECT_FALSE(visit().State.CardReadAllowed);
    commit(QStringLiteral("delete from SF_YSGHHB where GHHBID=970101"));
    commit(QStringLiteral("delete from BM_CKDY00 where DCKBH0=10100"));
    closeWindow();
}

// Whatever a card read comes to, the record is not left on its browse sheet ("浏览"): the
// record page is asked to go back to its entry sheet. Here the doctor declines to register
// the patient of the card.
TEST_F(PatientChooserTest, ACardReadTakesTheRecordFromItsBrowseSheetBackToTheFirstVisit)
{
    WsParams.YS_SFTSGH = Yn::Yes;
    TfrmYS_CFLR& w = openWindow({0, 1});
    w.show();
    // The page counts the requests to leave its browse sheet. Starting from 0 shows that opening
    // the window made none.
    ASSERT_EQ(page(PageTag::Record)->browseSheetLeft, 0);
    boxes.answer(IMessageBoxes::No);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    // Exactly one request, although the read ended without a visit: it does not depend on a
    // registration being opened.
    EXPECT_EQ(page(PageTag::Record)->browseSheetLeft, 1);
    closeWindow();
}

}  // namespace
