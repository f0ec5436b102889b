// The desk registration as the doctor meets it: a card patient without a registration is
// registered in the registration window and the registration, its queue entry and the
// visit exist afterwards; a refusal of the registration routine leaves nothing behind.
#include "db/SqlRoutines.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "TreatmentItems.h"
#include "db/OpenWorkWatch.h"
#include "VisitFixture.h"
#include "common/CardioRegistration.h"
#include "encounter/DeskRegistration.h"
#include "encounter/EncounterWindows.h"
#include "prescription/PrescriptionPageSet.h"
#include "record/RecordPageSet.h"
#include "requests/RequestPageSet.h"
#include "encounter/PatientChooser.h"
#include "encounter/SupplementaryRegistration.h"
#include "encounter/TemplateCommands.h"
#include "registration/RegistrationSessions.h"
#include "registration/TfrmYS_YXGH.h"
#include "registration/TfrmYs_gh.h"
#include "support/ConcurrentChange.h"
#include "support/FindWidget.h"
#include "registration/TfrmYs_Hzbrgh.h"
#include "record/DiagnosisGrids.h"
#include "record/DiagnosisLists.h"
#include "common/ReportCardOpening.h"
#include "registration/TFrmYS_BYZJTS.h"
#include "widgets/CachedRowsModel.h"
#include "support/UserTyping.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"
#include <QAction>
#include <QMenu>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>

namespace {

// The cardiovascular registration handed to the window: the visits it was offered for.
class OfferedCards : public ICardioRegistration {
public:
    // Shows nothing and only appends the id it was given, so a test can read afterwards for which
    // visit the card was offered and how often. The parent widget is ignored.
    void ShowNewCard(DbId visitId, QWidget*) override { visits << visitId.toDb().toLongLong(); }
    // The ids in the order of the offers. Comparing the whole list with one expected id checks two
    // things at once: a second offer or an offer for the reserved id would both make the lists
    // differ.
    QList<qint64> visits;
};

// The fixture works on card patient 7100001. Opening that patient asks whether to register him and
// then runs the registration window modally inside the same call, so a test first installs a
// window handler (confirmRegistration or fillRegistration) and queues the answer in boxes, and
// only then calls OpenReadCardPatient. Afterwards it reads the boxes, the tables and visit(). Test
// data carries recognisable prefixes ("gh" for diagnoses, "GH" for codes, "咳嗽" for complaints)
// because TearDown deletes by them.
class DeskRegistrationTest : public VisitFixture {
protected:
    void SetUp() override
    {
        VisitFixture::SetUp();
        // The factory calls WorkingSession() when a window is created, not here, so each window
        // gets the session that is current at its opening.
        RegisterWindowClass(QStringLiteral("TfrmYs_gh"),
                            [](QWidget* p) -> QWidget* { return new TfrmYs_gh(WorkingSession(), p); });
        RegisterWindowClass(QStringLiteral("TfrmYS_YXGH"),
                            [](QWidget* p) -> QWidget* { return new TfrmYS_YXGH(WorkingSession(), p); });
        // With Yes the window's confirm leads straight to the written registration. Tests that set
        // No get a provisional one instead: registrations() stays 0 until the visit is saved or a
        // template is used.
        WsParams.MZYS_GHZJBC = Yn::Yes;
        // Category 1 is what confirmRegistration expects to find preselected as "普通门诊" and what
        // the first test reads back from GHLB00, so changing it here breaks both.
        WsParams.DefaultGhlbBh = 1;  // the workstation's usual category
    }
    void TearDown() override
    {
        // The deletes below are committed and do not depend on what the test did, so they also
        // clear up after a test that stopped at a failed ASSERT. A new test whose rows do not
        // match one of these conditions needs its own cleanup.
        VisitFixture::TearDown();
        commit(QStringLiteral("delete from SF_HZBR00 where BRID00=7100001"));
        commit(QStringLiteral("delete from SF_BRXXB0 where BRID00=7100001"));
        commit(QStringLiteral("update BM_GHLBB0 set SFYX00='Y' where LBBH00=1"));
        commit(QStringLiteral("delete from YJ_YW0000 where BRID00=7100001"));
        commit(QStringLiteral("delete from YS_BRZDXX where JZYS00=1001 and ZDMC00 like 'gh%'"));
        commit(QStringLiteral("delete from YS_BRBQB0 where ZS0000 like '咳嗽%'"));
        commit(QStringLiteral("delete from BM_TYZD00 where ZDMC00='挂号类别限制诊断'"));
        // Several tests set this state to '1' to make the registration routine refuse the patient.
        // Left at '1', it would make the registrations of the following tests fail with the
        // inpatient message.
        commit(QStringLiteral("update BM_BRXXB0 set ZYZT00='0' where BRID00=7100001"));
        commit(QStringLiteral("delete from BM_BRGMXX where BRID00=7100001"));
        commit(QStringLiteral("delete from BM_TYZD00 where ZDMC00 in ('肝功对应的诊断','肾功对应的诊断')"));
        // The trigger goes before its function, because PostgreSQL refuses to drop a function that
        // a trigger still uses. "if exists" is needed since only one test creates the pair; a
        // trigger left behind would make every later insert into BM_BRGMXX fail.
        commit(QStringLiteral("drop trigger if exists gh_test_physiology_locked on BM_BRGMXX"));
        commit(QStringLiteral("drop function if exists gh_test_physiology_locked()"));
        commit(QStringLiteral("delete from XT_XTCS00 where NAME00 like 'YS_G%' or NAME00 like 'YS_ZYJBZD%'"
                              " or NAME00='YS_SFBXYZDCNBCGH'"));
        commit(QStringLiteral("delete from XT_YBTSBZ where BRID00=7100001"));
        commit(QStringLiteral("delete from BM_TSBZB0 where YBZXLB='gh'"));
        commit(QStringLiteral("update BM_BRXXB0 set YBZXLB=NULL, BRDYFW=NULL where BRID00=7100001"));
        commit(QStringLiteral("delete from YS_BRZDXX where ZDMC00 like 'gh%'"));
        commit(QStringLiteral("delete from XT_CYJBBM where ICD900 like 'GH%'"));
        commit(QStringLiteral("delete from XT_ICD900 where ICD900 like 'GH%'"));
        commit(QStringLiteral("delete from YS_CRBDJ0 where BRID00=7100001"));
        commit(QStringLiteral("delete from BM_TYZD00 where ZDMC00='本院制剂对应诊断'"));
        commit(QStringLiteral("delete from BM_TYZD00 where ZDMC00 in ('诊断方位','诊断部位','诊断备注')"));
        commit(QStringLiteral("delete from BM_YD0000 where YPBM00 like 'GHZJ%'"));
        // The shower a test installs captures that test's local variables by reference. It must
        // not outlive the test body, so it is replaced by an empty one here.
        SetReportCardShower({});
    }
    // A system parameter of program "8", committed, and the cache read again.
    void parameter(const char* name, const QString& value)
    {
        // Deleting first lets a test set the same name again with another value, as the loop over
        // required diagnoses does, without leaving two rows. The windows see the new value only
        // through the cache, hence the reload at the end.
        commit(QStringLiteral("delete from XT_XTCS00 where NAME00=?"), {QString::fromLatin1(name)});
        commit(QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values (?, ?, '8')"),
               {QString::fromLatin1(name), value});
        loadParameters();
    }
    // A diagnosis of an earlier visit.
    void diagnosisOf(qint64 ghid, const QString& name, const QString& kind, const QString& category)
    {
        // The visit number is looked up from the registration row, so the visit must have been
        // created first; without it GHH000 would be null. The bound values are not in the order of
        // the parameters: category fills ZZDBZ0 and kind fills SFXYZD, where '1' marks a western
        // and '0' a TCM diagnosis.
        commit(QStringLiteral("insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ZDMC00, SFYZ00, SFXYZD, JZYS00)"
                              " values (nextval('SQ_YS_BRZDXX_ZDXXID'), ?, (select GHH000 from SF_BRXXB0 where GHID00=?),"
                              " ?, ?, '0', ?, 1001)"),
               {ghid, ghid, category, name, kind});
    }
    // An earlier visit of the patient (long ago, seen) with a record and the given class '4'
    // states (code, name): visit 8100000 + n.
    void earlierVisitWithStates(int n, const QList<std::pair<QString, QString>>& states)
    {
        // Creates the registration dated 20200101, then turns it into a finished visit: state '2'
        // for seen, no queue entry, and a record whose complaint carries n. Visit 8100002 thus
        // shows "咳嗽旧2", which lets a browsing test tell from the complaint alone which visit is on
        // the screen.
        registerToday(n, 7100001, 101, 1001, 1, QStringLiteral("1"), 5, QStringLiteral("20200101"));
        commit(QStringLiteral("update SF_BRXXB0 set THBZ00='2' where GHID00=?"), {8100000 + n});
        commit(QStringLiteral("delete from SF_HZBR00 where GHID00=?"), {8100000 + n});
        commit(QStringLiteral("insert into YS_BRBQB0 (BRBQID, GHID00, ZS0000) values (nextval('SQ_YS_BRBQB0_BRBQID'), ?, ?)"),
               {8100000 + n, QStringLiteral("咳嗽旧%1").arg(n)});
        // The fixed values '0', '4' and 'Y' are the ones physiologyOf filters on, so states
        // inserted here are visible to it. An empty list leaves a visit with a record and no
        // states.
        for (const auto& [code, name] : states)
            commit(QStringLiteral("insert into BM_BRGMXX (ID0000, BRID00, GHID00, MZBZ00, JLFL00, DM0000, MC0000, SFYX00)"
                                  " values (nextval('SQ_BM_BRGMXX_ID0000'), 7100001, ?, '0', '4', ?, ?, 'Y')"),
                   {8100000 + n, code, name});
    }
    // The valid class '4' codes of a visit, in code order.
    QString physiologyOf(qint64 ghid)
    {
        // The codes are trimmed and sorted in the query, so the result does not depend on
        // insertion order: states 004 and 001 give "001,004". Without a matching row string_agg
        // yields null, which arrives here as an empty string.
        return journal.scalar({QStringLiteral("select string_agg(trim(DM0000), ',' order by DM0000) from BM_BRGMXX"
                                             " where GHID00=? and JLFL00='4' and SFYX00='Y' and MZBZ00='0'"),
                              {ghid}})
            .toString();
    }
    // A western diagnosis typed as free text into a row of the registration window's grid
    // (a letter opens the cell, Enter ends it), with its category.
    static void typeWestern(TfrmYs_gh* gh, int row, const QString& name, const QString& category)
    {
        // Types through the real cell editor, so the grid's own key handling takes part; only the
        // category is put straight into the list. Callers set YS_SRZDYZD to "Y" beforehand,
        // otherwise a letter in the name column does not stay free text. Missing rows are appended
        // first: row 1 in a list of one row causes one append.
        CachedRowsModel& list = gh->Diagnoses().Western();
        while (list.rowCount() <= row)
            gh->Diagnoses().AppendWestern();
        list.setValue(row, QStringLiteral("ZZDBZ0"), category);
        DictGrid* grid = Find<DiagnosisGrids>(gh, "Grids")->WesternGrid();
        grid->setFocus();
        grid->GoTo(row, list.columnOf(QStringLiteral("ZDMC00")));
        QCoreApplication::processEvents();
        // The first character goes to the grid and opens the editor, the rest goes to the editor
        // itself. It is sent as a Latin-1 key, so a name has to begin with a plain letter; for
        // "gha" the grid gets 'g' and the cell "ha".
        QTest::keyClick(grid, name.at(0).toLatin1());
        QCoreApplication::processEvents();
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // A failed ASSERT leaves only this helper. The test is marked as failed, but the caller
        // continues with an untyped row, so later failures in the same test can be mere
        // consequences of this one.
        ASSERT_NE(cell, nullptr);
        QTest::keyClicks(cell, name.mid(1));
        QTest::keyClick(cell, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The registration window as the doctor fills it: what the test types, then "确定(&Q)";
    // the window's text when it stays open after the confirm is kept for the test.
    void fillRegistration(std::function<void(TfrmYs_gh*)> typing, bool* stayedOpen = nullptr)
    {
        // The handler runs later, when the window is opened modally, so typing is captured by
        // value. stayedOpen is captured as a pointer, and the variable behind it has to live until
        // the patient has been opened.
        SetModalHandler([typing, stayedOpen](QWidget* dialog) {
            auto* gh = qobject_cast<TfrmYs_gh*>(dialog);
            // ASSERT macros need a function that returns void. This handler returns the dialog
            // result, so it records the failure with EXPECT and leaves by hand.
            EXPECT_NE(gh, nullptr);
            if (!gh)
                return int(QDialog::Rejected);
            gh->show();
            // Key events and QApplication::focusWidget() depend on an active window. Without
            // activation typeWestern would find no focused cell editor.
            QApplication::setActiveWindow(gh);
            QCoreApplication::processEvents();
            typing(gh);
            // The click is handled synchronously: when it returns, the window has either accepted
            // or refused, and result() can be read on the next line.
            QTest::mouseClick(Find<QPushButton>(gh, "BtnConfirm"), Qt::LeftButton);
            if (stayedOpen)
                *stayedOpen = gh->result() != QDialog::Accepted;
            // A refused window is still open, so it is cancelled to end the dialog. The caller
            // then sees a rejected registration window, as when the doctor gives up after the
            // message.
            if (gh->result() != QDialog::Accepted)
                QTest::mouseClick(Find<QPushButton>(gh, "BtnCancel"), Qt::LeftButton);
            return gh->result();
        });
    }
    int diagnosesNamed(const QString& like)
    {
        // Takes a LIKE pattern and counts over all visits and patients, including rows under a
        // visit id that is only reserved. A diagnosis written by a refused confirm is therefore
        // found even though no registration exists for it.
        return journal.scalar({QStringLiteral("select count(*) from YS_BRZDXX where ZDMC00 like ?"), {like}}).toInt();
    }
    int registrations(qint64 patient)
    {
        // Counts earlier visits as well. A test that prepares two earlier visits expects 3 after a
        // successful registration, not 1.
        return journal.scalar({QStringLiteral("select count(*) from SF_BRXXB0 where BRID00=?"), {patient}}).toInt();
    }
    int queueEntries(qint64 patient)
    {
        return journal.scalar({QStringLiteral("select count(*) from SF_HZBR00 where BRID00=?"), {patient}}).toInt();
    }
    // The card patient 7100001 registered at the desk when his card was read (the
    // registration window confirmed); the window, its boxes taken.
    TfrmYS_CFLR& openRegisteredByCard()
    {
        // The handler and the Yes answer are placed before the chooser is called, because the
        // question and the window both come up inside that call. Taking the boxes at the end gives
        // the test an empty list, so its later checks count only its own messages.
        TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
        confirmRegistration(nullptr);
        boxes.answer(IMessageBoxes::Yes);
        PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
        boxes.take();
        return w;
    }
    // "补挂号(&K)", shown and enabled as the workstation's switch would.
    static QAbstractButton* supplementButton(TfrmYS_CFLR& w)
    {
        QAbstractButton* b = w.Button(EncounterCommand::btnLISJYJGCK);
        // Qt does not deliver mouse clicks to a disabled widget, so without these two lines the
        // tests' click could be lost without any error.
        b->setVisible(true);
        b->setEnabled(true);
        return b;
    }
    // The registration window answered as the doctor does: the fee line is read, then
    // "确定(&Q)" (after what the test does meanwhile).
    void confirmRegistration(QString* feeLine, std::function<void()> meanwhile = {})
    {
        // Simpler than fillRegistration: nothing is typed and a refused window is not cancelled,
        // its result is simply returned. feeLine and whatever meanwhile refers to must outlive the
        // call that opens the window.
        SetModalHandler([feeLine, meanwhile](QWidget* dialog) {
            auto* gh = qobject_cast<TfrmYs_gh*>(dialog);
            EXPECT_NE(gh, nullptr) << ModalDialogName(dialog).toStdString();
            if (!gh)
                return int(QDialog::Rejected);
            gh->show();  // fills the window as it shows
            if (feeLine)
                *feeLine = Find<QLabel>(gh, "Label3")->text();
            // Checked in every test that uses this helper: the workstation's usual category from
            // SetUp must be preselected before the confirm.
            EXPECT_EQ(Find<QComboBox>(gh, "CmbGHLB")->currentText(), QStringLiteral("普通门诊"));
            // Runs after the window has filled itself and before the confirm. A change committed
            // here is one the window's opening checks could not have seen, which is how a test
            // reaches the refusal of the registration routine itself.
            if (meanwhile)
                meanwhile();
            QTest::mouseClick(Find<QPushButton>(gh, "BtnConfirm"), Qt::LeftButton);
            return gh->result();
        });
    }
};

// Follows one registration from the card to the tables and back: the row in SF_BRXXB0 is read
// independently and then compared with the visit in memory and the number on the encounter window.
// The fee text is taken while the registration window is still open.
TEST_F(DeskRegistrationTest, ACardPatientWithoutRegistrationIsRegisteredAtTheDesk)
{
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    QString feeLine;
    confirmRegistration(&feeLine);
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));

    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    EXPECT_EQ(feeLine, QStringLiteral("挂号费用:5元，其中现金支付:5元"));
    EXPECT_EQ(registrations(7100001), 1);
    EXPECT_EQ(queueEntries(7100001), 1);
    const QString ghh = visit().CurGhxx.GHH000.trimmed();
    // An assertion, because the number is later compared with the EditGHH field. If both were
    // empty, that comparison would succeed without proving anything.
    ASSERT_FALSE(ghh.isEmpty());
    auto row = journal.exec(QStringLiteral("select GHID00, THBZ00, GHLB00, JZYS00 from SF_BRXXB0 where BRID00=7100001"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(visit().CurGhxx.GHID00.toDb().toLongLong(), row.value(0).toLongLong()) << "the visit is the real one";
    EXPECT_EQ(row.text(1).trimmed(), "2") << "registered by the doctor: seen at once";
    EXPECT_EQ(row.value(2).toInt(), 1);
    EXPECT_EQ(row.value(3).toInt(), 1001);
    EXPECT_EQ(journal.scalar(QStringLiteral("select HZZT00 from SF_HZBR00 where BRID00=7100001")).toString(), "1")
        << "the queue entry is being seen";
    EXPECT_EQ(Find<QLineEdit>(&w, "EditGHH")->text().trimmed(), ghh);
    EXPECT_TRUE(visit().CurGhxx.FeeCollected);
    // The number and id held in reserve for the registration are used up once it is written. A
    // reservation still standing here would mean that the visit had not gone over completely to
    // the real registration.
    EXPECT_TRUE(visit().State.ReservedGhh.isEmpty());
    EXPECT_TRUE(visit().State.ReservedGhid.isNone());
    EXPECT_FALSE(db.inTransaction());
}

// Checks that what was entered in the registration window, before a real visit id existed, ends
// under the id of the written registration: two diagnoses, the complaint and the onset date. The
// same must hold for the cardiovascular card, which is offered for the real visit.
TEST_F(DeskRegistrationTest, TheComplaintAndDiagnosesOfTheRegistrationWindowEndUnderTheRealVisit)
{
    WsParams.YS_SRZDYZD = QStringLiteral("Y");  // a letter in the name column stays free text
    WsParams.YS_SFXNXGJBDJ = true;
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    auto offered = std::make_shared<OfferedCards>();
    // The test keeps its own shared pointer, so it can read the recorded offers after the window
    // has used the object.
    w.SetCardioRegistration(offered);
    // Two days back, so that a window which ignored the choice and stored today's date would fail
    // the comparison with FBRQ00.
    const QDate onset = QDate::currentDate().addDays(-2);
    fillRegistration([onset](TfrmYs_gh* gh) {
        Find<QDateEdit>(gh, "edtFBRQ00")->setDate(onset);
        QTest::keyClick(Find<QDateEdit>(gh, "edtFBRQ00"), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), Find<QLineEdit>(gh, "REdtZs")) << "Enter in the onset date goes to the complaint";
        typeAsUser(Find<QLineEdit>(gh, "REdtZs"), QStringLiteral("咳嗽三天"));
        // Appended to the first text, giving "咳嗽三天, it's 'dry'". The comma and the quotes would
        // break or alter the stored text if it were pasted into SQL instead of being passed as a
        // value; the diagnosis "ghmain'x" checks the same for names.
        typeAsUser(Find<QLineEdit>(gh, "REdtZs"), QStringLiteral(", it's 'dry'"));
        typeWestern(gh, 0, QStringLiteral("ghmain'x"), QStringLiteral("3"));
        typeWestern(gh, 1, QStringLiteral("ghother"), QStringLiteral("4"));
        // A myocardial infarction: the visit then needs its cardiovascular registration.
        gh->Diagnoses().Western().setValue(0, QStringLiteral("ICD900"), QStringLiteral("I21.900"));
    });
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    boxes.take();

    ASSERT_EQ(registrations(7100001), 1);
    // Read from the table instead of from visit(), so the comparisons below do not rest on the
    // program's own idea of the visit id.
    const qint64 real = journal.scalar(QStringLiteral("select GHID00 from SF_BRXXB0 where BRID00=7100001")).toLongLong();
    // Sorted by category, so the main diagnosis ('3') comes first and the other one ('4') second.
    // The query is not limited to the visit: a copy left under the reserved id would appear as a
    // third row and fail the last next().
    auto rows = journal.exec(QStringLiteral("select GHID00, ZDMC00, ZZDBZ0, SFXYZD, JZYS00 from YS_BRZDXX"
                                            " where ZDMC00 like 'gh%' order by ZZDBZ0"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toLongLong(), real) << "moved onto the registration's visit";
    EXPECT_EQ(rows.text(1), "ghmain'x") << "a quote is stored as typed";
    EXPECT_EQ(rows.text(2).trimmed(), "3");
    EXPECT_EQ(rows.text(3).trimmed(), "1");
    EXPECT_EQ(rows.value(4).toInt(), 1001);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toLongLong(), real);
    EXPECT_EQ(rows.text(1), "ghother");
    EXPECT_FALSE(rows.next());
    auto record = journal.exec(QStringLiteral("select GHID00, ZS0000, FBRQ00, YQBGBZ from YS_BRBQB0 where ZS0000 like '咳嗽%'"));
    ASSERT_TRUE(record.next());
    EXPECT_EQ(record.value(0).toLongLong(), real);
    EXPECT_EQ(record.text(1), QStringLiteral("咳嗽三天, it's 'dry'"));
    EXPECT_EQ(record.text(2), onset.toString(QStringLiteral("yyyyMMdd")));
    EXPECT_FALSE(record.next());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(offered->visits, QList<qint64>{real}) << "the card is offered for the real visit, once";
}

// Refusals of the confirm: the window stays open with its message and nothing is written
// (no diagnosis, no registration).
TEST_F(DeskRegistrationTest, ARefusedConfirmWritesNoDiagnosis)
{
    // One way in which the confirm is refused. setUp may be empty. kind is a plain int because the
    // detail box is recorded as -1, which stands beside the named kinds of IMessageBoxes.
    struct Case {
        const char* name;
        std::function<void(DeskRegistrationTest&)> setUp;
        std::function<void(TfrmYs_gh*)> typing;
        int kind;
        QString text;
    };
    const QList<Case> cases{
        {"two main diagnoses", {},
         [](TfrmYs_gh* gh) {
             typeWestern(gh, 0, QStringLiteral("gha"), QStringLiteral("3"));
             typeWestern(gh, 1, QStringLiteral("ghb"), QStringLiteral("3"));
         },
         IMessageBoxes::Warning, QStringLiteral("西医的主要诊断只能有一个！")},
        {"a named row without category", {},
         [](TfrmYs_gh* gh) { typeWestern(gh, 0, QStringLiteral("gha"), QString()); }, IMessageBoxes::Warning,
         QStringLiteral("西医诊断类别必须填写！")},
        {"an onset after today", {},
         [](TfrmYs_gh* gh) {
             Find<QDateEdit>(gh, "edtFBRQ00")->setDate(QDate::currentDate().addDays(1));
             typeWestern(gh, 0, QStringLiteral("gha"), QStringLiteral("3"));
         },
         IMessageBoxes::Warning, QStringLiteral("发病日期不能大于今天!")},
        // Today is the server's: a workstation whose clock runs a day ahead does not let
        // its own today through as an onset.
        {"an onset on the workstation's today, a day after the server's",
         [](DeskRegistrationTest&) { SetServerClockOffsetMs(-24LL * 3600 * 1000); },
         [](TfrmYs_gh* gh) {
             // The server's clock was set back by 24 * 3600 * 1000 = 86,400,000 ms, one day. The
             // workstation's current date is therefore tomorrow for the server and has to be
             // refused like any later date.
             Find<QDateEdit>(gh, "edtFBRQ00")->setDate(QDate::currentDate());
             typeWestern(gh, 0, QStringLiteral("gha"), QStringLiteral("3"));
         },
         IMessageBoxes::Warning, QStringLiteral("发病日期不能大于今天!")},
        {"the category's diagnosis restriction",
         [](DeskRegistrationTest& t) {
             // BH0000 '1' is the category the window preselects, so the restriction applies
             // without the test choosing anything. The typed "gha" is not the one permitted
             // diagnosis, hence the refusal.
             t.commit(QStringLiteral("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values"
                                     " ('挂号类别限制诊断', '1', '高血压', '1')"));
         },
         [](TfrmYs_gh* gh) { typeWestern(gh, 0, QStringLiteral("gha"), QStringLiteral("3")); }, -1,
         QStringLiteral("该挂号类别只能用于以下诊断：高血压")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WsParams.YS_SRZDYZD = QStringLiteral("Y");
        // An empty std::function throws when called, and three of the cases have no preparation,
        // so the test is needed before the call.
        if (c.setUp)
            c.setUp(*this);
        TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
        bool stayedOpen = false;
        fillRegistration(c.typing, &stayedOpen);
        boxes.answer(IMessageBoxes::Yes);
        PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
        const auto shown = boxes.take();
        // The first box is the question whether to register the patient, the second is the refusal
        // under test. The size is asserted because the lines below index the second box.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[1].kind, c.kind);
        EXPECT_EQ(shown[1].text, c.text);
        EXPECT_TRUE(stayedOpen);
        // Both counts matter: the confirm writes diagnoses under a reserved id before any
        // registration exists, so a missing registration alone would not show that nothing was
        // written.
        EXPECT_EQ(diagnosesNamed(QStringLiteral("gh%")), 0);
        EXPECT_EQ(registrations(7100001), 0);
        EXPECT_FALSE(db.inTransaction());
        // The restriction and the clock offset are undone on each pass, whether the case had set
        // them or not, so the next case starts from the same conditions.
        commit(QStringLiteral("delete from BM_TYZD00 where ZDMC00='挂号类别限制诊断'"));
        SetServerClockOffsetMs(0);
        closeWindow();
    }
}

// The desk's admission rule as the window asks it: refused for a patient in hospital,
// warned for one already registered today in the department and not finished.
TEST_F(DeskRegistrationTest, TheAdmissionRuleRefusesAnInpatientAndWarnsOfASecondRegistration)
{
    // Calls the database routine directly for department 101, doctor 1001 and the card patient,
    // and returns its result code with its message. The codes seen below are 0 for admitted, 1 for
    // a warning and 2 for a refusal.
    auto ask = [this] {
        auto r = journal.exec(QStringLiteral("select PRESULT, PMSG000 from SP_YS_GHXZTS(101, 1001, 7100001)"));
        EXPECT_TRUE(r.next());
        return std::make_pair(r.value(0).toInt(), r.text(1));
    };
    EXPECT_EQ(ask().first, 0);
    registerToday(1, 7100001, 101, 1001, 1, QStringLiteral("1"), 5);
    EXPECT_EQ(ask(), std::make_pair(1, QStringLiteral("该病人今天已在本科室挂号，请勿重复挂号！")));
    commit(QStringLiteral("update BM_BRXXB0 set ZYZT00='1' where BRID00=7100001"));
    // At this point both conditions hold: the registration of today is still there and the patient
    // is in hospital. The routine answers 2, so the refusal takes precedence over the warning.
    EXPECT_EQ(ask(), std::make_pair(2, QStringLiteral("该病人为住院病人，不能在门诊挂号！")));
}

// Uses one window for two attempts. The first is refused because the visit counts as a
// pre-registration; the second gives up the open record, registers the patient again and has to
// finish the first queue entry while the new one becomes the active one.
TEST_F(DeskRegistrationTest, ASupplementaryRegistrationFinishesTheOldQueueEntryAndOpensTheNewVisit)
{
    // The test's own rows (or the work it leaves open before the event) wait uncommitted
    // on the working connection: only a unit of work open at a box counts here.
    IgnoreBareTransactionAtBoxes();
    TfrmYS_CFLR& w = openRegisteredByCard();
    const QString first = visit().CurGhxx.GHH000.trimmed();
    ASSERT_FALSE(first.isEmpty());

    // A pre-registration cannot be supplemented: nothing changes.
    const QString category = visit().CurGhxx.GHLB00;
    // Changes only the visit in memory, not the stored registration. The true category is put back
    // before the second attempt, which would otherwise be refused with the same warning.
    visit().CurGhxx.GHLB00 = QStringLiteral("-99999");
    QAbstractButton* supplement = supplementButton(w);
    QTest::mouseClick(supplement, Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("当前挂号还不是正式挂号，不能补挂号！"));
    EXPECT_EQ(registrations(7100001), 1);
    visit().CurGhxx.GHLB00 = category;

    // The record the desk registration started is given up, not saved.
    ASSERT_TRUE(PartsOf(w).Rules().IsAnyPageEditing());
    // The supplement opens the registration window again, so a handler has to stand ready before
    // the click. The answer No belongs to the question about the unsaved record, which comes
    // first.
    confirmRegistration(nullptr);
    boxes.answer(IMessageBoxes::No);
    QTest::mouseClick(supplement, Qt::LeftButton);
    const auto asked = boxes.take();
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("上一个病人的诊疗结果没有保存，是否要保存？"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("保存确认"));
    const QString second = visit().CurGhxx.GHH000.trimmed();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_EQ(registrations(7100001), 2);
    EXPECT_EQ(Find<QLineEdit>(&w, "EditGHH")->text().trimmed(), second);
    auto state = [this](const QString& ghh) {
        // Aggregates every queue entry with that number, so a duplicated entry would give two
        // states such as "1,1" and fail the comparison. The column is trimmed because the number
        // is stored padded with blanks.
        return journal.scalar({QStringLiteral("select string_agg(HZZT00, ',') from SF_HZBR00 where trim(GHH000)=?"), {ghh}})
            .toString();
    };
    EXPECT_EQ(state(first), "3") << "the old entry finished";
    EXPECT_EQ(state(second), "1") << "the new one being seen";
    EXPECT_FALSE(db.inTransaction());
}

// 补挂号 after the doctor chose to save his edit first: a save that refuses keeps the edit
// on the screen and registers nothing over it.
TEST_F(DeskRegistrationTest, ASupplementaryRegistrationKeepsAnEditWhoseSaveRefused)
{
    TfrmYS_CFLR& w = openRegisteredByCard();
    const QString first = visit().CurGhxx.GHH000.trimmed();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(PartsOf(w).Rules().IsAnyPageEditing());
    // Makes the page's own check refuse the save with this text, which is how the test gets a
    // failing save after the doctor has answered Yes.
    page(PageTag::Record)->refuseCheck = QStringLiteral("主诉不能为空！");

    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(supplementButton(w), Qt::LeftButton);
    const auto shown = boxes.take();
    // Exactly two boxes: the question and the reason for the refusal. With a third one the command
    // would have gone on after the failed save.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("上一个病人的诊疗结果没有保存，是否要保存？"));
    EXPECT_EQ(shown[1].text, QStringLiteral("主诉不能为空！"));
    EXPECT_TRUE(PartsOf(w).Rules().IsAnyPageEditing()) << "the edit stays";
    EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), first);
    EXPECT_EQ(registrations(7100001), 1) << "no second registration";
    EXPECT_EQ(journal.scalar({QStringLiteral("select HZZT00 from SF_HZBR00 where trim(GHH000)=?"), {first}}).toString(), "1")
        << "the visit's queue entry is still being seen";
    EXPECT_FALSE(db.inTransaction());
}

// The order inside the save is what counts here: the registration is written first, the visit
// takes its id, and only then does the page write. A page written earlier would store its data
// under the reserved id, to which no registration belongs.
TEST_F(DeskRegistrationTest, AProvisionalRegistrationIsWrittenByTheSaveAndThePageGoesToItsVisit)
{
    WsParams.MZYS_GHZJBC = Yn::No;
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    confirmRegistration(nullptr);
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    ASSERT_EQ(registrations(7100001), 0) << "provisional until the visit's save";
    // Kept as a copy, because the save replaces the id in the visit. It is needed afterwards only
    // for the failure message.
    const DbId reserved = visit().CurGhxx.GHID00;
    ASSERT_FALSE(reserved.isNone());

    // The doctor writes on the western page and saves.
    w.ShowSheet(PageTag::Western);
    *visit().EditFlagOfTag(PageTag::Western) = 1;
    // The edit flag was set directly and not through the edit command, so the Save button is
    // enabled by hand; a click on a disabled button would do nothing.
    w.SetCommandEnabled(EncounterCommand::TBtnSave, true);
    QTest::mouseClick(w.Button(EncounterCommand::TBtnSave), Qt::LeftButton);

    ASSERT_EQ(registrations(7100001), 1);
    const qint64 real = journal.scalar(QStringLiteral("select GHID00 from SF_BRXXB0 where BRID00=7100001")).toLongLong();
    ASSERT_TRUE(log.contains(QStringLiteral("1.Write"))) << log.join(u' ').toStdString();
    // writtenFor holds the visit id the page saw while it was writing. Comparing it, and not just
    // the id after the save, proves that the id had already been exchanged when the page wrote.
    EXPECT_EQ(page(PageTag::Western)->writtenFor.toDb().toLongLong(), real)
        << "written for the registration's visit, not the reserved id " << reserved.toDb().toLongLong();
    EXPECT_EQ(visit().CurGhxx.GHID00.toDb().toLongLong(), real);
    EXPECT_FALSE(db.inTransaction());
}

// The same through the real other-items sheet: the requests the doctor ordered on the
// provisional registration are written under the visit the registration finally got (its
// id and number), so the end of the visit charges them and another workstation finds
// them with the visit.
TEST_F(DeskRegistrationTest, TreatmentItemsOrderedOnAProvisionalRegistrationGoToItsVisit)
{
    WsParams.MZYS_GHZJBC = Yn::No;
    InsertTreatmentItems(journal);
    // A scope guard runs even when an ASSERT leaves the test early. It also runs before TearDown,
    // which deletes the rows in YJ_YW0000: the two deletes below find their detail rows through
    // those very requests and would match nothing afterwards.
    const auto cleanup = qScopeGuard([this] {
        commit(QStringLiteral("delete from YJ_YWJJ00 where YJDJH0 in (select YJDJH0 from YJ_YW0000 where BRID00=7100001)"));
        commit(QStringLiteral("delete from YJ_YWMX00 where YJDJH0 in (select YJDJH0 from YJ_YW0000 where BRID00=7100001)"));
        DeleteTreatmentItems(journal);
    });
    // The window is opened without being shown, so that the real request pages can be added before
    // it appears.
    TfrmYS_CFLR& w = openWindow({PageTag::Record}, false);
    AddRequestPages(w);
    w.show();
    confirmRegistration(nullptr);
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    ASSERT_EQ(registrations(7100001), 0) << "provisional until the visit's save";
    const qint64 reserved = visit().CurGhxx.GHID00.toDb().toLongLong();
    // The record the registration started is given up; the doctor orders a treatment first.
    if (PartsOf(w).Rules().IsAnyPageEditing()) {
        // Cancelling asks for a confirmation, so the answer is queued before the click. The step
        // is conditional because it only applies when the registration left a page in editing.
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(w.Button(EncounterCommand::TBtnCancel), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Question, QStringLiteral("确认取消当前操作吗?"));
    }
    ASSERT_FALSE(PartsOf(w).Rules().IsAnyPageEditing());
    ASSERT_FALSE(visit().CurGhxx.FeeCollected) << "still provisional";

    w.ShowSheet(PageTag::Other);
    auto* sheet = w.findChild<OtherItemsPage*>(QStringLiteral("tsQTXM"));
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(w.Button(EncounterCommand::TBtnAdd), Qt::LeftButton);
    // The value 2 is the state the Add command leaves on this sheet, and 0 after the save means
    // that the edit has ended. Checking it here keeps a failed Add from looking like a failed save
    // later.
    ASSERT_EQ(visit().EditFlagOther, 2);
    PickTreatmentItem(sheet, journal, QStringLiteral("J"), 96001);
    ASSERT_EQ(sheet->Items().text(0, "ZLXMJC"), QStringLiteral("静脉注射"));
    QTest::mouseClick(w.Button(EncounterCommand::TBtnSave), Qt::LeftButton);
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(visit().EditFlagOther, 0) << "saved";

    ASSERT_EQ(registrations(7100001), 1);
    auto reg = journal.exec(QStringLiteral("select GHID00, trim(GHH000) from SF_BRXXB0 where BRID00=7100001"));
    ASSERT_TRUE(reg.next());
    const qint64 real = reg.value(0).toLongLong();
    // Makes the following comparison meaningful: if the reserved id and the final id were equal, a
    // request that was never moved would pass as well.
    ASSERT_NE(real, reserved);
    auto item = journal.exec(QStringLiteral("select ZYGHID, trim(ZYHGHH), ZLXMJC from YJ_YW0000 where BRID00=7100001"));
    ASSERT_TRUE(item.next());
    EXPECT_EQ(item.value(0).toLongLong(), real) << "not the provisional id " << reserved;
    EXPECT_EQ(item.text(1), reg.text(1));
    EXPECT_EQ(item.text(2), QStringLiteral("静脉注射"));
    EXPECT_FALSE(item.next());
    // The rows held by the sheet must carry the new id too, not only the table. Otherwise the
    // screen would go on showing the request under an id without a registration.
    EXPECT_EQ(sheet->Items().text(0, "ZYGHID").trimmed(), QString::number(real)) << "and the sheet shows it so";
    EXPECT_FALSE(db.inTransaction());
}

// The same through the real record page: the diagnoses the doctor types on the
// provisional registration are stored under the visit the registration finally got (its
// id and number) and the page's lists carry that visit, so the next save of the record
// keeps them there and adds to them; nothing stays under the reserved id.
TEST_F(DeskRegistrationTest, DiagnosesTypedOnAProvisionalRegistrationGoToItsVisit)
{
    WsParams.MZYS_GHZJBC = Yn::No;
    WsParams.YS_SRZDYZD = QStringLiteral("Y");  // a letter in the name column stays free text
    TfrmYS_CFLR& w = openWindow({}, false);
    AddRecordSheet(w);
    w.show();
    confirmRegistration(nullptr);
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    ASSERT_EQ(registrations(7100001), 0) << "provisional until the visit's save";
    const qint64 reserved = visit().CurGhxx.GHID00.toDb().toLongLong();
    ASSERT_GT(reserved, 0);
    ASSERT_EQ(w.ActiveTag(), PageTag::Record);
    DiagnosisLists& lists = PartsOf(w).Diagnoses();
    // The grids and the lists are two views of the same diagnoses: the test types into a grid and
    // reads the result from the lists.
    auto* grids = w.findChild<DiagnosisGrids*>();
    // A western diagnosis typed into the record page's western grid in front (the
    // follow-up sheet's for this patient seen before), with its category.
    const auto typeDiagnosis = [&](const QString& name, const QString& category) {
        DictGrid* grid = grids->WesternGridInFront();
        // The window in front again after the registration window closed.
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        QCoreApplication::processEvents();
        int row = -1;
        // Looks for a row without a name and appends one only if there is none. The loop does not
        // stop at the first match, so the last empty row is used. After "ghprov" has been stored,
        // the second diagnosis therefore lands in a free row and does not overwrite it.
        for (int r = 0; r < lists.Western().rowCount(); ++r)
            if (lists.Western().text(r, QStringLiteral("ZDMC00")).trimmed().isEmpty())
                row = r;
        if (row < 0)
            row = lists.AppendWestern();
        lists.Western().setValue(row, QStringLiteral("ZZDBZ0"), category);
        grid->setFocus();
        grid->GoTo(row, lists.Western().columnOf(QStringLiteral("ZDMC00")));
        QCoreApplication::processEvents();
        QTest::keyClick(grid, name.at(0).toLatin1());
        QCoreApplication::processEvents();
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(cell, nullptr) << s(grid->objectName());
        QTest::keyClicks(cell, name.mid(1));
        QTest::keyClick(cell, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    const auto save = [&] {
        QTest::mouseClick(w.Button(EncounterCommand::TBtnSave), Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    const auto stored = [this](const QString& where, const QVariantList& values) {
        // The condition is appended to the SQL as text and its values are bound, so "true" selects
        // every test diagnosis. Each entry reads name:visit:number, sorted by name; no match gives
        // an empty string, which the check on the reserved id relies on.
        return journal
            .scalar({QStringLiteral("select string_agg(ZDMC00 || ':' || GHID00 || ':' || trim(GHH000), ',' order by ZDMC00)"
                                   " from YS_BRZDXX where ZDMC00 like 'gh%' and ") + where,
                    values})
            .toString();
    };

    // The registration may already have put the record into editing. Edit is pressed only when it
    // has not, and the assertion below then holds for both ways.
    if (visit().EditFlagRecord == 0)
        QTest::mouseClick(w.Button(EncounterCommand::TBtnEdit), Qt::LeftButton);
    ASSERT_NE(visit().EditFlagRecord, 0) << "the record of the registration is being written";
    typeDiagnosis(QStringLiteral("ghprov"), QStringLiteral("3"));
    save();
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(visit().EditFlagRecord, 0) << "saved";
    ASSERT_EQ(registrations(7100001), 1);
    auto reg = journal.exec(QStringLiteral("select GHID00, trim(GHH000) from SF_BRXXB0 where BRID00=7100001"));
    ASSERT_TRUE(reg.next());
    const qint64 real = reg.value(0).toLongLong();
    const QString number = reg.text(1);
    ASSERT_NE(real, reserved);
    const QString onReal = QStringLiteral("ghprov:%1:%2").arg(real).arg(number);
    EXPECT_EQ(s(stored(QStringLiteral("true"), {})), s(onReal));
    // If the list still held the reserved id, the first save could look right in the table while
    // the next one wrote under the wrong visit. The second diagnosis further down goes through
    // exactly that next save.
    EXPECT_EQ(lists.Western().text(0, QStringLiteral("GHID00")).trimmed(), QString::number(real)) << "the page shows it so";
    EXPECT_EQ(lists.Western().text(0, QStringLiteral("GHH000")).trimmed(), number);

    // The record modified and a second diagnosis added: both under the visit.
    QTest::mouseClick(w.Button(EncounterCommand::TBtnEdit), Qt::LeftButton);
    ASSERT_NE(visit().EditFlagRecord, 0);
    typeDiagnosis(QStringLiteral("ghsecond"), QStringLiteral("4"));
    save();
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(visit().EditFlagRecord, 0);
    EXPECT_EQ(s(stored(QStringLiteral("true"), {})),
              s(onReal + QStringLiteral(",ghsecond:%1:%2").arg(real).arg(number)));
    EXPECT_EQ(s(stored(QStringLiteral("GHID00=?"), {reserved})), "");
    EXPECT_FALSE(db.inTransaction());
}

// Both boxes appear within the one call that opens the patient: first the question, then the hint
// about open items. The hint only informs; the registration is written just as without it.
TEST_F(DeskRegistrationTest, TheDepartmentsUnexecutedItemsAreHintedAndTheRegistrationGoesOn)
{
    // Ordered and not done: a blood test (charged) and a stool test (only requested) of this
    // department; a test of another department, one already executed and one reversed are
    // not named.
    commit(QStringLiteral("insert into YJ_YW0000 (YJDJH0, BRID00, ZLXMJC, KDKSBH, XMZT00, KDRQ00, CXDJH0) values"
                          " ('T000000001', 7100001, '血常规', 101, '2', '20260101', null),"
                          " ('T000000002', 7100001, '胸部正位片', 102, '2', '20260101', null),"
                          " ('T000000003', 7100001, '尿常规', 101, '3', '20260101', null),"
                          " ('T000000004', 7100001, '肝功能', 101, '2', '20260101', null),"
                          " ('T000000005', 7100001, '肝功能', 101, '0', '20260101', 'T000000004'),"
                          " ('T000000006', 7100001, '大便常规', 101, '0', '20260102', null)"));
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    confirmRegistration(nullptr);
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));

    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, IMessageBoxes::Warning);
    // Of the six rows two remain. T000000002 belongs to department 102, T000000003 is executed,
    // and T000000005 names T000000004 in CXDJH0, which removes both of these. T000000001 and
    // T000000006 are left and named in this order.
    EXPECT_EQ(shown[1].text, QStringLiteral("该病人有本科室已开单未执行的项目：血常规、大便常规"));
    EXPECT_EQ(registrations(7100001), 1) << "the hint does not stop the registration";
    EXPECT_FALSE(db.inTransaction());
}

// The refusal comes from the registration routine and not from the window: the window opened while
// the patient could still be registered, and his state changes before the confirm. The message
// must come after the rollback, and neither tables nor visit may keep a trace of the attempt.
TEST_F(DeskRegistrationTest, ARefusalOfTheRegistrationRoutineRollsEverythingBack)
{
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    // The patient is admitted to hospital while the doctor registers him.
    confirmRegistration(nullptr, [this] { commit(QStringLiteral("update BM_BRXXB0 set ZYZT00='1' where BRID00=7100001")); });
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));

    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    EXPECT_EQ(shown[1].kind, -1) << "the detail box, after the rollback";
    EXPECT_EQ(shown[1].caption, QStringLiteral("保存出错"));
    EXPECT_EQ(shown[1].text, QStringLiteral("挂号保存出错！该病人为住院病人，不能在门诊挂号！"));
    EXPECT_EQ(registrations(7100001), 0);
    EXPECT_EQ(queueEntries(7100001), 0);
    // The encounter window shows the number from this visit. A number left here would present a
    // registration that the database does not contain.
    EXPECT_TRUE(visit().CurGhxx.GHH000.trimmed().isEmpty()) << "no registration shown that does not exist";
    EXPECT_FALSE(db.inTransaction());
}

// Uses the picker directly, without running it modally, so it can be used twice: once with Enter
// and once with a double click. Both copy the chosen row into the visit, and they differ in
// whether the fee is taken over.
TEST_F(DeskRegistrationTest, TheValidRegistrationPickerCopiesTheChosenRow)
{
    registerToday(1, 7100001, 101, 1001, 1, QStringLiteral("0"), 5);
    registerToday(2, 7100001, 101, 1001, 2, QStringLiteral("0"), 15);
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    TfrmYS_YXGH picker(his, &w);
    picker.SetVisit(visit());
    // 99 is the fee of neither row (5 and 15), so the checks can distinguish a fee that was left
    // alone from one that was copied.
    visit().CurGhxx.FeeTotal = Money::fromYuan(99);
    picker.SetQueryYXGH(QStringLiteral("select * from VW_YS_YXGH00_YS where BRID00=? order by ghh000 desc"), {7100001});
    ASSERT_EQ(picker.DBG_YXGH->rowCount(), 2);
    EXPECT_EQ(picker.DBG_YXGH->item(0, 4)->text(), QStringLiteral("81002")) << "newest number first";
    // With the newest number first, row 1 is the older registration, number 81001 and visit
    // 8100001.
    picker.DBG_YXGH->setCurrentCell(1, 0);
    QTest::keyClick(picker.DBG_YXGH, Qt::Key_Return);
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
    EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), QStringLiteral("81001"));
    EXPECT_EQ(visit().CurGhxx.GHID00.toDb().toLongLong(), 8100001);
    EXPECT_EQ(visit().CurGhxx.FeeTotal, Money::fromYuan(99)) << "Enter leaves the fee as it was";

    picker.DBG_YXGH->setCurrentCell(0, 0);
    picker.DBG_YXGHDblClick();
    EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), QStringLiteral("81002"));
    EXPECT_EQ(visit().CurGhxx.FeeTotal, Money::fromYuan(15)) << "a double click takes the row's fee";
}

// The physiology boxes: the liver and kidney states come from the patient's last visit with a
// record (pregnancy and lactation are asked anew), a diagnosis listed as implying impaired
// kidney function ticks its box at the confirm, and the boxes are stored with the
// registration for its new visit.
TEST_F(DeskRegistrationTest, ThePhysiologyOfTheRegistrationWindowIsStoredForTheNewVisit)
{
    WsParams.YS_SRZDYZD = QStringLiteral("Y");
    // Code 004 should carry the liver state over to the new registration, while 001 is there to
    // show that pregnancy does not carry over.
    earlierVisitWithStates(1, {{QStringLiteral("004"), QStringLiteral("肝功能严重不全")},
                               {QStringLiteral("001"), QStringLiteral("孕妇")}});
    // Both lists get an entry, but only "ghnephritis" is typed later. A liver box ticked at the
    // end can thus only come from the last visit and not from a diagnosis.
    commit(QStringLiteral("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values"
                          " ('肾功对应的诊断', '1', 'ghnephritis', '1'), ('肝功对应的诊断', '1', 'ghhepatitis', '1')"));
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    // Each flag starts with the opposite of the expected value, so the checks fail if the window
    // handler never ran.
    bool pregnancyShown = true, liverShown = false, kidneyShown = true;
    fillRegistration([&](TfrmYs_gh* gh) {
        pregnancyShown = Find<QCheckBox>(gh, "CheckBox1")->isChecked();
        liverShown = Find<QCheckBox>(gh, "CheckBox3")->isChecked();
        kidneyShown = Find<QCheckBox>(gh, "CheckBox4")->isChecked();
        QTest::mouseClick(Find<QCheckBox>(gh, "CheckBox2"), Qt::LeftButton);  // 哺乳期
        typeWestern(gh, 0, QStringLiteral("ghnephritis"), QStringLiteral("3"));
    });
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    boxes.take();

    EXPECT_FALSE(pregnancyShown) << "pregnancy is asked anew at every registration";
    EXPECT_TRUE(liverShown) << "the last visit's impaired liver";
    EXPECT_FALSE(kidneyShown);
    ASSERT_EQ(registrations(7100001), 2);
    // The patient has two registrations here, so the earlier one is excluded to find the new
    // visit.
    const qint64 real =
        journal.scalar(QStringLiteral("select GHID00 from SF_BRXXB0 where BRID00=7100001 and GHID00<>8100001")).toLongLong();
    ASSERT_EQ(real, visit().CurGhxx.GHID00.toDb().toLongLong());
    // The liver state changes its code on the way: the earlier visit has 004, the ticked box is
    // stored as 003. Together with 002 from the clicked box and 005 from the typed diagnosis this
    // gives three codes; 001 is absent because pregnancy was not ticked.
    EXPECT_EQ(physiologyOf(real), QStringLiteral("002,003,005"))
        << "lactating ticked, liver kept, kidney from the diagnosis";
    EXPECT_EQ(physiologyOf(8100001), QStringLiteral("001,004")) << "the earlier visit keeps its own";
    EXPECT_FALSE(visit().CurTSBSL.Pregnant);
    EXPECT_TRUE(visit().CurTSBSL.Lactating);
    EXPECT_TRUE(visit().CurTSBSL.LiverImpaired);
    EXPECT_TRUE(visit().CurTSBSL.KidneyImpaired);
    EXPECT_FALSE(db.inTransaction());
}

// The physiology is part of the registration's one unit: when it cannot be stored, the
// registration, its queue entry and the moved diagnoses are rolled back, and the refusal is
// shown after the rollback.
TEST_F(DeskRegistrationTest, APhysiologyThatCannotBeStoredKeepsNoRegistration)
{
    WsParams.YS_SRZDYZD = QStringLiteral("Y");
    // The trigger raises an error at the insert of a state, late in the unit that writes the
    // registration. This gives a real database failure at that point without changing the program.
    commit(QStringLiteral("create function gh_test_physiology_locked() returns trigger language plpgsql as $$ begin"
                          " raise exception 'gh test: physiology locked'; end $$"));
    commit(QStringLiteral("create trigger gh_test_physiology_locked before insert on BM_BRGMXX for each row"
                          " execute function gh_test_physiology_locked()"));
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    fillRegistration([&](TfrmYs_gh* gh) {
        // A ticked box is needed so that there is a state to insert; the trigger fires per
        // inserted row.
        QTest::mouseClick(Find<QCheckBox>(gh, "CheckBox1"), Qt::LeftButton);  // 孕妇
        typeWestern(gh, 0, QStringLiteral("ghmain"), QStringLiteral("3"));
    });
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    const auto shown = boxes.take();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.back().kind, -1);
    EXPECT_EQ(shown.back().caption, QStringLiteral("生成病生理数据错误"));
    EXPECT_TRUE(shown.back().text.contains(QStringLiteral("gh test: physiology locked"))) << shown.back().text.toStdString();
    EXPECT_EQ(registrations(7100001), 0);
    EXPECT_EQ(queueEntries(7100001), 0);
    // The diagnosis was written at the window's confirm, before this unit, and may remain. The
    // join therefore asks only whether it is attached to an existing registration, which would
    // mean that the move had not been rolled back.
    EXPECT_EQ(journal.scalar(QStringLiteral("select count(*) from YS_BRZDXX a where ZDMC00='ghmain'"
                                            " and exists (select 1 from SF_BRXXB0 r where r.GHID00=a.GHID00)"))
                  .toInt(),
              0)
        << "the diagnoses stay under the reserved visit id";
    EXPECT_EQ(journal.scalar(QStringLiteral("select count(*) from BM_BRGMXX where BRID00=7100001")).toInt(), 0);
    EXPECT_FALSE(db.inTransaction());
}

// The routine's own refusals: a visit that is not the patient's and a flag that is not 0/1
// write nothing; unticking revokes a state's rows (both of its codes).
TEST_F(DeskRegistrationTest, ThePhysiologyRoutineRefusesAForeignVisitAndRevokesUnticked)
{
    earlierVisitWithStates(1, {{QStringLiteral("004"), QStringLiteral("肝功能严重不全")},
                               {QStringLiteral("003"), QStringLiteral("肝功能不全")},
                               {QStringLiteral("001"), QStringLiteral("孕妇")}});
    // Asks for pregnancy and impaired kidneys, with the liver flag left to the caller. The routine
    // reports a refusal as text in PERRMSG and success as an empty string.
    auto call = [this](qint64 patient, qint64 visit, const QString& liver) {
        return journal
            .scalar({QStringLiteral("select PERRMSG from SP_YS_SAVEBSL(?, ?, '0', '1', '0', ?, '1', 1001)"),
                    {patient, visit, liver}})
            .toString();
    };
    EXPECT_FALSE(call(7100002, 8100001, QStringLiteral("0")).isEmpty()) << "not that patient's visit";
    EXPECT_FALSE(call(7100001, 8100001, QStringLiteral("x")).isEmpty()) << "not a flag";
    EXPECT_EQ(physiologyOf(8100001), QStringLiteral("001,003,004")) << "a refusal writes nothing";
    EXPECT_EQ(call(7100001, 8100001, QStringLiteral("0")), QString());
    // From 001,003,004 the unticked liver removes 003 as well as 004, the kidney flag adds 005 and
    // 001 stays.
    EXPECT_EQ(physiologyOf(8100001), QStringLiteral("001,005")) << "pregnancy kept, liver revoked, kidney added";
    // This count does not filter on validity, unlike physiologyOf. A kept state that was revoked
    // and inserted again would show up here as 2.
    EXPECT_EQ(journal.scalar(QStringLiteral("select count(*) from BM_BRGMXX where GHID00=8100001 and DM0000='001'")).toInt(), 1)
        << "a kept state is not doubled";
}


// The registration window quotes the doctor's last visit and browses the patient's earlier
// visits (上一诊/下一诊); what is shown when confirming becomes the new visit's rows, the
// earlier visits keep theirs.
TEST_F(DeskRegistrationTest, TheLastVisitIsQuotedAndEarlierVisitsAreBrowsed)
{
    WsParams.YS_SFXSSCZD = true;
    // greatest() in the next statement raises the sequence to at least 9,000,000, above the
    // prepared ids 8100001 and 8100002, and does not set it back when it already stands higher.
    // New visits therefore also sort behind the earlier ones.
    parameter("YS_ZYJBZDSFBXYZHZD", QStringLiteral("Y"));
    // The browse position comes from the visit sequence: above the test's visit ids.
    commit(QStringLiteral("select setval('SQ_SF_BRXXB0_GHID00', greatest(9000000, (select last_value from SQ_SF_BRXXB0_GHID00)))"));
    earlierVisitWithStates(1, {});
    earlierVisitWithStates(2, {});
    commit(QStringLiteral("update YS_BRBQB0 set FBRQ00='20191231' where GHID00=8100001"));
    // Visit 8100001 gets a western main diagnosis and a TCM pair of disease ('1') and syndrome
    // ('2'); visit 8100002 only a western one. The two visits thus differ in both grids.
    diagnosisOf(8100001, QStringLiteral("ghold"), QStringLiteral("1"), QStringLiteral("3"));
    diagnosisOf(8100001, QStringLiteral("ghtcmold"), QStringLiteral("0"), QStringLiteral("1"));
    diagnosisOf(8100001, QStringLiteral("ghtcmsyn"), QStringLiteral("0"), QStringLiteral("2"));
    diagnosisOf(8100002, QStringLiteral("ghnewer"), QStringLiteral("1"), QStringLiteral("3"));
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    QStringList seen;
    fillRegistration([&](TfrmYs_gh* gh) {
        // Writes one line per step: the western names, a bar, each TCM row as name:category, the
        // complaint, and then whether TBtnPrev and TBtnLast are enabled. "ghold | ghtcmold:1
        // ghtcmsyn:2 咳嗽旧1 0 1" is the oldest visit, from which only the way forward is open.
        auto state = [&] {
            const CachedRowsModel& west = gh->Diagnoses().Western();
            const CachedRowsModel& tcm = gh->Diagnoses().Tcm();
            QStringList t;
            for (int r = 0; r < west.rowCount(); ++r)
                t << west.value(r, QStringLiteral("ZDMC00")).toString().trimmed();
            t << QStringLiteral("|");
            for (int r = 0; r < tcm.rowCount(); ++r)
                t << tcm.value(r, QStringLiteral("ZDMC00")).toString().trimmed() + u':' +
                         tcm.value(r, QStringLiteral("ZZDBZ0")).toString().trimmed();
            t << Find<QLineEdit>(gh, "REdtZs")->text()
              << QString::number(Find<QPushButton>(gh, "TBtnPrev")->isEnabled())
              << QString::number(Find<QPushButton>(gh, "TBtnLast")->isEnabled());
            seen << t.join(u' ');
        };
        state();
        QTest::mouseClick(Find<QPushButton>(gh, "TBtnPrev"), Qt::LeftButton);
        state();
        QTest::mouseClick(Find<QPushButton>(gh, "TBtnPrev"), Qt::LeftButton);
        state();
        seen << Find<QDateEdit>(gh, "edtFBRQ00")->date().toString(QStringLiteral("yyyyMMdd"));
        QTest::mouseClick(Find<QPushButton>(gh, "TBtnLast"), Qt::LeftButton);
        state();
        // The last step goes back to visit 8100001, so its diagnoses and complaint are on the
        // screen at the confirm and are the ones expected for the new visit.
        QTest::mouseClick(Find<QPushButton>(gh, "TBtnPrev"), Qt::LeftButton);
    });
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u) << shown.back().text.toStdString();

    ASSERT_EQ(seen.size(), 5);
    // The two blanks enclose an empty complaint: at opening only the diagnoses are quoted. The
    // first TBtnPrev then shows the same visit again with its complaint, and the second reaches
    // the older one.
    EXPECT_EQ(seen[0], QStringLiteral("ghnewer | :1 :2  1 0")) << "the doctor's last visit quoted, TCM disease and syndrome rows";
    EXPECT_EQ(seen[1], QStringLiteral("ghnewer | :1 :2 咳嗽旧2 1 0"));
    EXPECT_EQ(seen[2], QStringLiteral("ghold | ghtcmold:1 ghtcmsyn:2 咳嗽旧1 0 1"));
    EXPECT_EQ(seen[3], QStringLiteral("20191231"));
    EXPECT_EQ(seen[4], QStringLiteral("ghnewer | :1 :2 咳嗽旧2 1 0"));
    ASSERT_EQ(registrations(7100001), 3);
    const qint64 real = visit().CurGhxx.GHID00.toDb().toLongLong();
    auto rows = journal.exec(QStringLiteral("select GHID00, ZDMC00, JZYS00 from YS_BRZDXX where ZDMC00 like 'gh%'"
                                            " order by GHID00, ZDMC00"));
    QStringList stored;
    // The new id is not known beforehand, so it is written as "new". Its rows come last because
    // the query sorts by visit id and the sequence was raised above the prepared visits.
    while (rows.next())
        stored << (rows.value(0).toLongLong() == real ? QStringLiteral("new") : rows.text(0).trimmed()) + u':' + rows.text(1);
    EXPECT_EQ(stored.join(u' '),
              QStringLiteral("8100001:ghold 8100001:ghtcmold 8100001:ghtcmsyn 8100002:ghnewer new:ghold new:ghtcmold new:ghtcmsyn"))
        << "the browsed visit is copied, the earlier ones keep theirs";
    EXPECT_EQ(journal.scalar({QStringLiteral("select ZS0000 from YS_BRBQB0 where GHID00=?"), {real}}).toString(),
              QStringLiteral("咳嗽旧1"));
    EXPECT_FALSE(db.inTransaction());
}

// With YS_GHSYYFBYSZDSSFJXTS "Y" the diagnoses of an earlier visit another doctor saw are
// only shown, in a message, and the grids stay empty (their default rows), so the confirm
// copies none of them; the doctor's own earlier visit is quoted into the grids as before.
TEST_F(DeskRegistrationTest, AnotherDoctorsEarlierDiagnosesAreOnlyShown)
{
    parameter("YS_GHSYYFBYSZDSSFJXTS", QStringLiteral("Y"));
    commit(QStringLiteral("select setval('SQ_SF_BRXXB0_GHID00', greatest(9000000, (select last_value from SQ_SF_BRXXB0_GHID00)))"));
    earlierVisitWithStates(1, {});
    earlierVisitWithStates(2, {});
    // The newer visit now belongs to doctor 1002, the older one stays with the logged-in doctor
    // 1001. Browsing back therefore meets the foreign visit first and the own visit second.
    commit(QStringLiteral("update SF_BRXXB0 set JZYS00=1002, JZYSXM='李芳' where GHID00=8100002"));
    diagnosisOf(8100001, QStringLiteral("ghown"), QStringLiteral("1"), QStringLiteral("3"));
    diagnosisOf(8100002, QStringLiteral("ghforeign"), QStringLiteral("1"), QStringLiteral("3"));
    diagnosisOf(8100002, QStringLiteral("ghtcmforeign"), QStringLiteral("0"), QStringLiteral("1"));
    commit(QStringLiteral("update YS_BRZDXX set ICD900='J20.900' where ZDMC00='ghforeign'"));
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    QStringList seen;
    fillRegistration([&](TfrmYs_gh* gh) {
        auto state = [&] {
            QStringList t;
            for (const CachedRowsModel* list : {&gh->Diagnoses().Western(), &gh->Diagnoses().Tcm()})
                for (int r = 0; r < list->rowCount(); ++r)
                    t << list->value(r, QStringLiteral("ZDMC00")).toString().trimmed() + u':' +
                             list->value(r, QStringLiteral("ZZDBZ0")).toString().trimmed();
            t << Find<QLineEdit>(gh, "REdtZs")->text();
            seen << t.join(u' ');
        };
        QTest::mouseClick(Find<QPushButton>(gh, "TBtnPrev"), Qt::LeftButton);  // 李芳's visit
        state();
        QTest::mouseClick(Find<QPushButton>(gh, "TBtnPrev"), Qt::LeftButton);  // the doctor's own
        state();
    });
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    const auto shown = boxes.take();
    // The question and a single message: the foreign visit is told in a box, the doctor's own
    // visit causes none.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, int(IMessageBoxes::Information));
    // The code precedes the name. The TCM diagnosis was stored without a code, so only the
    // separating blanks stand before it.
    EXPECT_EQ(s(shown[1].text), "以下诊断为病人当时诊断记录,仅供查看:\n\n西医诊断:\n\n  J20.900  ghforeign\n\n中医诊断:\n\n    ghtcmforeign");
    ASSERT_EQ(seen.size(), 2);
    // ":3 :1" are the default rows, a nameless western main row and a nameless TCM disease row.
    // The complaint is still taken over from the foreign visit; only its diagnoses are held back.
    EXPECT_EQ(s(seen[0]), ":3 :1 咳嗽旧2") << "the grids empty, the visit's complaint shown";
    EXPECT_EQ(s(seen[1]), "ghown:3 :1 咳嗽旧1");
    const qint64 real = visit().CurGhxx.GHID00.toDb().toLongLong();
    EXPECT_EQ(s(journal.scalar({QStringLiteral("select string_agg(ZDMC00, ',' order by ZDMC00) from YS_BRZDXX where GHID00=?"),
                                {real}})
                    .toString()),
              "ghown");
    EXPECT_FALSE(db.inTransaction());
}

// The registration window's own diagnosis rules at its confirm: with YS_SFBXYZDCNBCGH "Y"
// a registration without any diagnosis is refused ("对不起，系统要求你先录入诊断并保存后，
// 才继续此操作！"); under YS_LRZDXZ "6" named western rows without a main one are refused
// ("对不起，必须先录入主要诊断后,才能保存！"); each told as information, the window left
// open with a main row to fill, nothing registered. Without either rule the window
// registers the patient with no diagnosis.
TEST_F(DeskRegistrationTest, TheRegistrationWindowAsksForTheDiagnosesItsSettingsRequire)
{
    WsParams.YS_SRZDYZD = QStringLiteral("Y");  // a letter in the name column stays free text
    struct Case {
        const char* required;  // YS_SFBXYZDCNBCGH
        char entry;            // YS_LRZDXZ
        const char* typed;     // a western diagnosis of category "4", or none
        const char* told;      // the information shown, or none
    } cases[] = {{"Y", '0', nullptr, "对不起，系统要求你先录入诊断并保存后，才继续此操作！"},
                 {"N", '6', "ghother", "对不起，必须先录入主要诊断后,才能保存！"},
                 {"N", '6', nullptr, nullptr}};
    // The case that registers the patient stands last. registrations() counts the rows of earlier
    // passes as well, so placed further up it would make the zero expected by the refusing cases
    // fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.required + std::string(1, c.entry));
        parameter("YS_SFBXYZDCNBCGH", QString::fromLatin1(c.required));
        WsParams.YS_LRZDXZ = c.entry;
        TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
        bool stayedOpen = false;
        QString mainRow;
        fillRegistration(
            [&](TfrmYs_gh* gh) {
                if (c.typed)
                    typeWestern(gh, 0, QString::fromLatin1(c.typed), QStringLiteral("4"));
                // The confirm is pressed by the fixture; the row the refusal added is read after it.
                QObject::connect(Find<QPushButton>(gh, "BtnConfirm"), &QPushButton::clicked, gh, [gh, &mainRow] {
                    // Slots of a signal run in the order in which they were connected. This one is
                    // added after the window was built, so the window has already handled the
                    // confirm, and a row appended by the refusal is the last one in the list.
                    const CachedRowsModel& west = gh->Diagnoses().Western();
                    mainRow = west.rowCount() ? west.value(west.rowCount() - 1, QStringLiteral("ZZDBZ0")).toString().trimmed()
                                              : QString();
                });
            },
            &stayedOpen);
        boxes.answer(IMessageBoxes::Yes);
        PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
        const auto shown = boxes.take();
        QStringList information;
        // The question whether to register is always among the boxes, so only those of the
        // information kind are collected. An unexpected second message would be joined with "|"
        // and fail the comparison.
        for (const auto& b : shown)
            if (b.kind == int(IMessageBoxes::Information))
                information << b.text;
        if (c.told) {
            EXPECT_EQ(s(information.join(u'|')), c.told);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(s(mainRow), "3") << "a main row to fill";
            EXPECT_EQ(registrations(7100001), 0);
        } else {
            EXPECT_TRUE(information.isEmpty()) << s(information.join(u'|'));
            EXPECT_FALSE(stayedOpen);
            EXPECT_EQ(registrations(7100001), 1);
        }
        EXPECT_EQ(diagnosesNamed(QStringLiteral("gh%")), 0);
        EXPECT_FALSE(db.inTransaction());
        closeWindow();
    }
}

// Onset date required: the window opens without one and the confirm asks for it; the
// region chosen is written to the patient; the patient's special diseases are told.
TEST_F(DeskRegistrationTest, TheOnsetIsRequiredTheRegionWrittenAndTheSpecialDiseasesTold)
{
    parameter("YS_GHDJSSFBXTXFBRQ", QStringLiteral("Y"));
    parameter("YS_GHJMBSFBSSJSFFKHSJK", QStringLiteral("Y"));
    // The patient's special disease is found in two steps: his row in XT_YBTSBZ gives the number
    // T01, and BM_TSBZB0 gives its name under his YBZXLB, here 'gh'. The value 'gh' also lets
    // TearDown recognise the row.
    commit(QStringLiteral("update BM_BRXXB0 set YBZXLB='gh' where BRID00=7100001"));
    commit(QStringLiteral("insert into BM_TSBZB0 (YBZXLB, BH0000, MC0000) values ('gh', 'T01', '糖尿病')"));
    commit(QStringLiteral("insert into XT_YBTSBZ (BRID00, TSBZBH, CZRQ00) values (7100001, 'T01', '20260101')"));
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    QString onsetShown;
    bool regionShown = false, firstConfirmKeptOpen = false;
    // Has its own handler, because the window must be confirmed twice in one opening: first
    // without an onset date, which has to be refused, then with one.
    SetModalHandler([&](QWidget* dialog) {
        auto* gh = qobject_cast<TfrmYs_gh*>(dialog);
        EXPECT_NE(gh, nullptr);
        if (!gh)
            return int(QDialog::Rejected);
        gh->show();
        QCoreApplication::processEvents();
        onsetShown = Find<QDateEdit>(gh, "edtFBRQ00")->text();
        regionShown = Find<QCheckBox>(gh, "Chk_DYFW_BS")->isChecked() && !Find<QCheckBox>(gh, "Chk_DYFW_FBS")->isChecked();
        QTest::mouseClick(Find<QPushButton>(gh, "BtnConfirm"), Qt::LeftButton);
        firstConfirmKeptOpen = gh->result() != QDialog::Accepted;
        Find<QDateEdit>(gh, "edtFBRQ00")->setDate(QDate::currentDate().addDays(-1));
        QTest::mouseClick(Find<QCheckBox>(gh, "Chk_DYFW_FBS"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(gh, "BtnConfirm"), Qt::LeftButton);
        return gh->result();
    });
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    const auto shown = boxes.take();

    EXPECT_EQ(onsetShown.trimmed(), QString()) << "no onset date until the doctor picks one";
    EXPECT_TRUE(regionShown) << "a patient without a region counts as 本市";
    EXPECT_TRUE(firstConfirmKeptOpen);
    // In order: the question, the request for the onset date from the first confirm, and the
    // notice of the special disease. The refused first confirm must not produce the notice as
    // well.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].kind, IMessageBoxes::Information);
    EXPECT_EQ(shown[1].text, QStringLiteral("请选择发病日期!"));
    EXPECT_EQ(shown[2].kind, IMessageBoxes::Plain);
    EXPECT_EQ(shown[2].caption, QStringLiteral("已登记特殊病种信息"));
    EXPECT_EQ(shown[2].text, QStringLiteral("该病人已登记特殊病种：糖尿病"));
    EXPECT_EQ(registrations(7100001), 1);
    EXPECT_EQ(journal.scalar(QStringLiteral("select BRDYFW from BM_BRXXB0 where BRID00=7100001")).toString(),
              QStringLiteral("非本市"));
    EXPECT_EQ(journal.scalar({QStringLiteral("select FBRQ00 from YS_BRBQB0 where GHID00=?"),
                             {visit().CurGhxx.GHID00.toDb()}})
                  .toString(),
              QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")));
    EXPECT_FALSE(db.inTransaction());
}

// The popup menu of lookup sources and F5: the western and TCM lookups follow the chosen
// source, the choice is kept for the workstation; the short list holds the diseases of the
// common lists only.
TEST_F(DeskRegistrationTest, TheLookupSourcesFollowTheMenuAndF5)
{
    // Both diseases are in the general table, but only GH1 is also entered in the common list.
    // This is what lets the last check tell the short list from the full one.
    commit(QStringLiteral("insert into XT_ICD900 (ICD900, JBMC00, PYSM00) values ('GH1', 'gh常用病', 'GHCYB'),"
                          " ('GH2', 'gh少见病', 'GHSJB')"));
    commit(QStringLiteral("insert into XT_CYJBBM (ID0000, KSBMBH, SFKSCY, ICD900, JBBMMC, PYSM00, WBSM00) values"
                          " (99001, 101, 'Y', 'GH1', 'gh常用病', 'GHCYB', 'X')"));
    WsParams.YS_XCYCYZD = '0';
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    QStringList tables;
    SetModalHandler([&](QWidget* dialog) {
        auto* gh = qobject_cast<TfrmYs_gh*>(dialog);
        if (!gh)
            return int(QDialog::Rejected);
        gh->show();
        QApplication::setActiveWindow(gh);
        QCoreApplication::processEvents();
        // Notes the western view, the TCM view and the stored choice as "western/tcm/choice", so
        // each step shows all three together.
        auto note = [&] {
            tables << gh->WesternLookupTable().toLower() + u'/' +
                          Find<DiagnosisGrids>(gh, "Grids")->TcmDiseaseLookup()->QueryOption().TableName.toLower() + u'/' + QString(QLatin1Char(WsParams.YS_XCYCYZD));
        };
        note();
        // The menu's popup handler is called before each trigger, as it would be when the doctor
        // opens the menu; the tick marks checked further down belong to that moment.
        gh->PMenu_ZDPopup();
        Find<QAction>(gh, "MitemGrcyzd")->trigger();
        note();
        gh->PMenu_ZDPopup();
        Find<QAction>(gh, "MitemKscyzd")->trigger();
        note();
        gh->PMenu_ZDPopup();
        EXPECT_TRUE(Find<QAction>(gh, "MitemKscyzd")->isChecked());
        EXPECT_FALSE(Find<QAction>(gh, "MitemGrcyzd")->isChecked());
        // Choosing the ticked source once more switches it off: both lookups return to the general
        // views and the choice to '0'.
        Find<QAction>(gh, "MitemKscyzd")->trigger();
        note();
        // F5 changes only the western lookup, to the short list and with the next press back
        // again. The TCM view and the stored choice stay as they are.
        QTest::keyClick(gh, Qt::Key_F5);
        note();
        QTest::keyClick(gh, Qt::Key_F5);
        note();
        QTest::mouseClick(Find<QPushButton>(gh, "BtnCancel"), Qt::LeftButton);
        return gh->result();
    });
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    boxes.take();
    EXPECT_EQ(tables.join(u' '), QStringLiteral("vw_ys_jbzdzd/vw_bm_zyjbzd/0 vw_ys_ysjbzd/vw_ys_cyzyzd/2 "
                                               "vw_ys_ksjbzd/vw_ys_cyzyzd/1 vw_ys_jbzdzd/vw_bm_zyjbzd/0 "
                                               "vw_ys_jbzdzd_bm/vw_bm_zyjbzd/0 vw_ys_jbzdzd/vw_bm_zyjbzd/0"));
    EXPECT_EQ(journal.scalar(QStringLiteral("select string_agg(ICD900, ',') from VW_YS_JBZDZD_BM where ICD900 like 'GH%'"))
                  .toString(),
              QStringLiteral("GH1"));
}


// The report card before the confirm writes (YS_CRBDJSFQZSR "Y"): an infectious diagnosis
// without a card opens the card window for the reserved visit; without a card written the
// confirm stops with nothing registered; with one the registration goes on and the card
// moves to the real visit. Then the hospital's preparations that suit the diagnosis are
// shown.
TEST_F(DeskRegistrationTest, AnInfectiousDiagnosisNeedsItsCardAndThePreparationsAreShown)
{
    WsParams.YS_SRZDYZD = QStringLiteral("Y");
    WsParams.YS_CRBDJSFQZSR = true;
    // SFCRB0 marks the disease as infectious. Code GH3 also links it to the preparation GHZJ1, so
    // one diagnosis serves both halves of the test.
    commit(QStringLiteral("insert into XT_ICD900 (ICD900, JBMC00, SFCRB0) values ('GH3', 'gh肺结核', '2')"));
    commit(QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00) values (990001, 'GHZJ1', 'gh清肺合剂', '100ml')"));
    commit(QStringLiteral("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values ('本院制剂对应诊断', 'GHZJ1', 'GH3', '1')"));
    parameter("YS_TZDDYZJYYID", u'/' + Login().DeptHospitalID + QStringLiteral("/"));
    // The pass without a card comes first: it registers nothing, so the second pass starts again
    // with an unregistered patient.
    for (const bool writesCard : {false, true}) {
        SCOPED_TRACE(writesCard ? "the card is written" : "no card written");
        QList<ReportCardOpening> cards;
        // Takes the place of the card window and records each opening. In the second pass it
        // writes a card under the visit id it was handed, the reserved one, which is what the
        // confirm then looks for.
        SetReportCardShower([&, writesCard](const QString&, const ReportCardOpening& opening, QWidget*) {
            cards << opening;
            if (writesCard)
                commit(QStringLiteral("insert into YS_CRBDJ0 (MZID00, BRID00, JBMC00, CZY000, CZRQ00) values"
                                      " (?, ?, 'gh肺结核', 1001, to_char(localtimestamp,'YYYYMMDD'))"),
                       {opening.CardVisitId.toDb(), opening.CardPatientId.toDb()});
        });
        TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
        bool stayedOpen = false;
        QStringList preparations;
        SetModalHandler([&](QWidget* dialog) {
            // The handler serves two windows. The preparations notice only has its rows read and
            // is closed; any other dialog must be the registration window.
            if (auto* notice = qobject_cast<TFrmYS_BYZJTS*>(dialog)) {
                for (int r = 0; r < notice->DBGrid1->rowCount(); ++r)
                    preparations << notice->DBGrid1->item(r, 0)->text() + u' ' + notice->DBGrid1->item(r, 1)->text();
                return int(QDialog::Accepted);
            }
            auto* gh = qobject_cast<TfrmYs_gh*>(dialog);
            EXPECT_NE(gh, nullptr);
            if (!gh)
                return int(QDialog::Rejected);
            gh->show();
            QApplication::setActiveWindow(gh);
            QCoreApplication::processEvents();
            typeWestern(gh, 0, QStringLiteral("ghtb"), QStringLiteral("3"));
            gh->Diagnoses().Western().setValue(0, QStringLiteral("ICD900"), QStringLiteral("GH3"));  // as the lookup fills it
            QTest::mouseClick(Find<QPushButton>(gh, "BtnConfirm"), Qt::LeftButton);
            stayedOpen = gh->result() != QDialog::Accepted;
            if (stayedOpen)
                QTest::mouseClick(Find<QPushButton>(gh, "BtnCancel"), Qt::LeftButton);
            return gh->result();
        });
        boxes.answer(IMessageBoxes::Yes);
        PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
        const auto shown = boxes.take();

        ASSERT_EQ(cards.size(), 1);
        EXPECT_TRUE(cards[0].CardFromRegistration);
        EXPECT_EQ(cards[0].CardPatientId.value(), 7100001);
        EXPECT_FALSE(cards[0].CardVisitId.isNone());
        if (!writesCard) {
            EXPECT_TRUE(stayedOpen);
            ASSERT_GE(shown.size(), 2u);
            EXPECT_EQ(shown[1].kind, IMessageBoxes::Information);
            EXPECT_EQ(shown[1].caption, QStringLiteral("提示"));
            EXPECT_EQ(shown[1].text, QStringLiteral("输入的诊断为含有未报告的传染病信息，请先填写传染病报告信息后再保存！"));
            EXPECT_EQ(registrations(7100001), 0);
            EXPECT_EQ(diagnosesNamed(QStringLiteral("gh%")), 0);
            EXPECT_TRUE(preparations.isEmpty());
        } else {
            EXPECT_FALSE(stayedOpen);
            ASSERT_EQ(registrations(7100001), 1);
            const qint64 real = visit().CurGhxx.GHID00.toDb().toLongLong();
            // The card was inserted under the reserved id. Finding the real id in MZID00 shows
            // that writing the registration moved the card along with the visit.
            EXPECT_EQ(journal.scalar(QStringLiteral("select MZID00 from YS_CRBDJ0 where BRID00=7100001")).toLongLong(), real)
                << "the card follows the registration's visit";
            EXPECT_EQ(preparations, QStringList{QStringLiteral("GHZJ1 gh清肺合剂")});
        }
        EXPECT_FALSE(db.inTransaction());
        closeWindow();
    }
}

// A patient last registered longer ago than YS_GHDJFZYXSJ keeps the visit kind of the
// first-visit rule; YS_ZDSHBXZZD "Y" fixes the western categories; with YS_YQBGBZSFKYXG "N"
// the new record is marked reported only when a card of the doctor's written today under an
// unregistered visit id exists.
TEST_F(DeskRegistrationTest, TheHoursRuleLocksTheVisitKindAndTheRecordIsMarkedReportedByACard)
{
    earlierVisitWithStates(1, {});  // registered on 20200101, seen
    parameter("YS_GHDJFZYXSJ", QStringLiteral("24"));
    for (const bool card : {false, true}) {
        SCOPED_TRACE(card ? "a card of today" : "no card");
        WsParams.YS_GHCFZCLFS = QStringLiteral("1");
        WsParams.YS_ZDSHBXZZD = true;
        WsParams.YS_YQBGBZSFKYXG = false;
        // Removes what the previous pass registered and keeps only the visit of 2020. The rule
        // goes by the patient's last registration, and one made a moment ago would lie within the
        // 24 hours.
        commit(QStringLiteral("delete from YS_CRBDJ0 where BRID00=7100001"));
        commit(QStringLiteral("delete from SF_HZBR00 where BRID00=7100001 and GHID00<>8100001"));
        commit(QStringLiteral("delete from SF_BRXXB0 where BRID00=7100001 and GHID00<>8100001"));
        // Visit id 1 belongs to no registration, which together with the doctor and today's date
        // meets the condition for marking the record as reported.
        if (card)
            commit(QStringLiteral("insert into YS_CRBDJ0 (MZID00, BRID00, JBMC00, CZY000, CZRQ00) values"
                                  " (1, 7100001, 'gh肺结核', 1001, to_char(localtimestamp,'YYYYMMDD'))"));
        TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
        // As the expected results are true, false and true, each variable starts with the opposite
        // value, so a handler that did not run cannot pass.
        bool followUp = false, kindEnabled = true, categoryFixed = false;
        SetModalHandler([&](QWidget* dialog) {
            auto* gh = qobject_cast<TfrmYs_gh*>(dialog);
            EXPECT_NE(gh, nullptr);
            if (!gh)
                return int(QDialog::Rejected);
            gh->show();
            QCoreApplication::processEvents();
            followUp = Find<QCheckBox>(gh, "ChkHz")->isChecked() && !Find<QCheckBox>(gh, "ChkCZ")->isChecked();
            kindEnabled = Find<QCheckBox>(gh, "ChkHz")->isEnabled() || Find<QCheckBox>(gh, "ChkCZ")->isEnabled();
            CachedRowsModel& western = gh->Diagnoses().Western();
            categoryFixed = western.columns().at(western.columnOf(QStringLiteral("ZZDBZ0"))).readOnly;
            QTest::mouseClick(Find<QCheckBox>(gh, "ChkCZ"), Qt::LeftButton);  // a disabled box does not change
            // The complaint gives the confirm a record to write; the reported mark is read from
            // that record below.
            typeAsUser(Find<QLineEdit>(gh, "REdtZs"), QStringLiteral("咳嗽标记"));
            QTest::mouseClick(Find<QPushButton>(gh, "BtnConfirm"), Qt::LeftButton);
            return gh->result();
        });
        boxes.answer(IMessageBoxes::Yes);
        PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
        boxes.take();

        EXPECT_TRUE(followUp);
        EXPECT_FALSE(kindEnabled) << "registered 2020, the limit is 24 hours";
        EXPECT_TRUE(categoryFixed);
        const QVariant ghid = visit().CurGhxx.GHID00.toDb();
        EXPECT_EQ(journal.scalar({QStringLiteral("select SFCZ00 from SF_BRXXB0 where GHID00=?"), {ghid}}).toString(),
                  QStringLiteral("1"));
        EXPECT_EQ(journal.scalar({QStringLiteral("select YQBGBZ from YS_BRBQB0 where GHID00=?"), {ghid}}).toString(),
                  card ? QStringLiteral("1") : QStringLiteral("0"));
        closeWindow();
    }
}

// YS_SFBXYZDCNBCGH "M": no diagnosis panel; the confirm reserves the numbers and writes no
// complaint and no diagnosis, even with the onset date otherwise required.
TEST_F(DeskRegistrationTest, WithoutTheDiagnosisPanelTheConfirmWritesNoRecord)
{
    parameter("YS_SFBXYZDCNBCGH", QStringLiteral("M"));
    // Switched on to show that it has no effect here: without the panel there is no field for the
    // date, and the confirm must not stop to ask for it.
    parameter("YS_GHDJSSFBXTXFBRQ", QStringLiteral("Y"));
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    bool panelShown = true;
    SetModalHandler([&](QWidget* dialog) {
        auto* gh = qobject_cast<TfrmYs_gh*>(dialog);
        EXPECT_NE(gh, nullptr);
        if (!gh)
            return int(QDialog::Rejected);
        gh->show();
        QCoreApplication::processEvents();
        panelShown = Find<QWidget>(gh, "DiagnosisPanel")->isVisible();
        QTest::mouseClick(Find<QPushButton>(gh, "BtnConfirm"), Qt::LeftButton);
        return gh->result();
    });
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    boxes.take();

    EXPECT_FALSE(panelShown);
    ASSERT_EQ(registrations(7100001), 1);
    const QVariant ghid = visit().CurGhxx.GHID00.toDb();
    EXPECT_EQ(journal.scalar({QStringLiteral("select count(*) from YS_BRBQB0 where GHID00=?"), {ghid}}).toInt(), 0);
    EXPECT_EQ(journal.scalar({QStringLiteral("select count(*) from YS_BRZDXX where GHID00=?"), {ghid}}).toInt(), 0);
    EXPECT_FALSE(db.inTransaction());
}

// Enter after the last column of the last row appends a row whose category follows the row
// it came from: the registration window alternates the TCM kinds and follows any western
// row with "其它" (nothing of its own under YS_ZDSHBXZZD "Y"); the walk-in window walks the
// western categories round.
TEST_F(DeskRegistrationTest, AnAppendedRowFollowsTheCategoryOfTheRowItCameFrom)
{
    struct Case {
        bool walkIn;
        bool categoriesFixed;
        bool western;
        const char* from;
        const char* appended;
    };
    // The columns are walk-in window, fixed categories, western list, category of the last row and
    // category expected in the new one. For the walk-in window the western cases form the round 3,
    // 4, 5, 3, while the desk window answers 4 to each of them.
    const Case cases[] = {
        {false, false, true, "4", "4"}, {false, false, true, "3", "4"}, {false, false, true, "5", "4"},
        {false, false, false, "1", "2"}, {false, false, false, "2", "1"}, {false, true, true, "3", "4"},
        {true, false, true, "3", "4"},  {true, false, true, "4", "5"},  {true, false, true, "5", "3"},
        {true, false, false, "2", "1"}, {true, true, true, "4", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 from %4").arg(c.walkIn ? "walk-in" : "desk", c.western ? "western" : "TCM",
                                                             c.categoriesFixed ? "fixed" : "free", c.from)
                         .toStdString());
        WsParams.YS_ZDSHBXZZD = c.categoriesFixed;
        // Only the patient id is filled in, which is enough for the window to open. The context is
        // declared before the window and so outlives it.
        VisitContext prepared;
        prepared.CurBrxx.BRID00 = DbId(7100001);
        std::unique_ptr<TfrmYs_gh> gh(c.walkIn ? new TfrmYs_Hzbrgh(his) : new TfrmYs_gh(his));
        gh->SetVisit(prepared);
        gh->show();
        QApplication::setActiveWindow(gh.get());
        QCoreApplication::processEvents();
        CachedRowsModel& list = c.western ? gh->Diagnoses().Western() : gh->Diagnoses().Tcm();
        DiagnosisGrids* grids = Find<DiagnosisGrids>(gh.get(), "Grids");
        DictGrid* grid = c.western ? grids->WesternGrid() : grids->TcmGrid();
        // The window opens with its own default rows, for the TCM list two of them. Cutting down
        // to one makes row 0 the last row, so that Enter at its end appends.
        while (list.rowCount() > 1)
            list.deleteRow(list.rowCount() - 1);
        ASSERT_EQ(list.rowCount(), 1);
        list.setValue(0, QStringLiteral("ZDMC00"), QStringLiteral("gh行"));
        list.setValue(0, QStringLiteral("ZZDBZ0"), QString::fromLatin1(c.from));
        // The last column the grid shows, in the order it shows them.
        int lastShown = list.columnCount() - 1;
        // Walks from the rightmost position to the left past hidden columns. Display position and
        // model column can differ, so each position is translated by logicalIndex, and the grid is
        // then sent to the model column.
        while (lastShown > 0 && grid->isColumnHidden(grid->horizontalHeader()->logicalIndex(lastShown)))
            --lastShown;
        const int last = grid->horizontalHeader()->logicalIndex(lastShown);
        grid->setFocus();
        grid->GoTo(0, last);
        QTest::keyClick(grid, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(list.rowCount(), 2);
        EXPECT_EQ(list.value(1, QStringLiteral("ZZDBZ0")).toString().trimmed(), QString::fromLatin1(c.appended));
        gh->close();
        boxes.take();  // the walk-in window's fee notice of a category without a fee is no concern here
    }
}

// The walk-in window's grids show category, name, suspected and remark in that order; Enter
// walks them so, and the row it starts after the last column begins at the name, where
// the doctor types. The desk's window keeps the record page's order.
TEST_F(DeskRegistrationTest, TheWalkInGridsShowTheNameSecondAndStartARowThere)
{
    WsParams.YS_SRZDYZD = QStringLiteral("Y");  // a letter in the name column stays free text
    auto shownCaptions = [](DictGrid* grid) {
        QStringList out;
        // Reads the captions by display position and leaves out hidden columns, so the result is
        // what the doctor sees from left to right and not the order of the model.
        const QHeaderView* h = grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (!grid->isColumnHidden(c))
                out << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        return out;
    };
    struct Case {
        bool walkIn;
        QStringList western;
        QStringList tcm;
    };
    const Case cases[] = {
        {true, {"类别", "西医诊断名称", "疑诊", "备注"}, {"类别", "中医诊断名称", "疑诊", "备注"}},
        {false, {"类别", "西医诊断名称", "备注", "疑诊", "ICD码"}, {"类别", "中医诊断名称", "疑诊", "备注", "ICD码"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walkIn ? "walk-in" : "desk");
        VisitContext prepared;
        prepared.CurBrxx.BRID00 = DbId(7100001);
        std::unique_ptr<TfrmYs_gh> gh(c.walkIn ? new TfrmYs_Hzbrgh(his) : new TfrmYs_gh(his));
        gh->SetVisit(prepared);
        gh->show();
        QApplication::setActiveWindow(gh.get());
        QCoreApplication::processEvents();
        EXPECT_EQ(shownCaptions(Find<DiagnosisGrids>(gh.get(), "Grids")->WesternGrid()), c.western);
        EXPECT_EQ(shownCaptions(Find<DiagnosisGrids>(gh.get(), "Grids")->TcmGrid()), c.tcm);
        if (c.walkIn) {
            EXPECT_EQ(shownCaptions(Find<DiagnosisGrids>(gh.get(), "Grids")->WesternGrid(true)), c.western) << "the follow-up sheet alike";
            CachedRowsModel& list = gh->Diagnoses().Western();
            while (list.rowCount() > 1)
                list.deleteRow(list.rowCount() - 1);
            ASSERT_EQ(list.rowCount(), 1);
            DictGrid* grid = Find<DiagnosisGrids>(gh.get(), "Grids")->WesternGrid();
            grid->setFocus();
            grid->GoTo(0, list.columnOf(QStringLiteral("ZZDBZ0")));
            QTest::keyClick(grid, Qt::Key_Return);
            EXPECT_EQ(grid->currentIndex().column(), list.columnOf(QStringLiteral("ZDMC00")));
            typeWestern(gh.get(), 0, QStringLiteral("ghwalk"), QStringLiteral("3"));
            grid->setFocus();
            grid->GoTo(0, list.columnOf(QStringLiteral("ZDMC00")));
            QStringList walked;
            // Records the column, then presses Enter, at most three times. It stops at ZDMSMC
            // without pressing, so the Enter after the loop is the one that leaves the last column
            // and appends the row.
            for (int i = 0; i < 3; ++i) {
                walked << list.columns().at(grid->currentIndex().column()).field;
                if (walked.last() == QStringLiteral("ZDMSMC"))
                    break;
                QTest::keyClick(grid, Qt::Key_Return);
            }
            EXPECT_EQ(walked, (QStringList{"ZDMC00", "SFYZ00", "ZDMSMC"}));
            QTest::keyClick(grid, Qt::Key_Return);
            QCoreApplication::processEvents();
            ASSERT_EQ(list.rowCount(), 2);
            EXPECT_EQ(grid->currentIndex().row(), 1);
            EXPECT_EQ(grid->currentIndex().column(), list.columnOf(QStringLiteral("ZDMC00")))
                << "the appended row starts at the name";
            EXPECT_EQ(list.value(1, QStringLiteral("ZZDBZ0")).toString().trimmed(), QStringLiteral("4"));
            // The doctor types the next name at once.
            QTest::keyClick(grid, 'g');
            QCoreApplication::processEvents();
            auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(cell, nullptr);
            QTest::keyClicks(cell, QStringLiteral("hnext"));
            QTest::keyClick(cell, Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_EQ(list.value(1, QStringLiteral("ZDMC00")).toString(), QStringLiteral("ghnext"));
        }
        gh->close();
        boxes.take();
    }
}

// The categories the registration window offers are those the database allows: where the
// login department names its categories only those; a patient the database refuses gets
// the reason in the detail box and no category; the patient line names a card of kind
// "B" in red, and a patient with preferential treatment has "优待" ticked.
TEST_F(DeskRegistrationTest, TheCategoriesAreTheDepartmentsAndARefusedPatientGetsNone)
{
    // These tables and columns are not covered by TearDown. The guard restores them even if an
    // ASSERT ends the test early.
    const auto cleanup = qScopeGuard([this] {
        commit(QStringLiteral("delete from BM_KSGHDY where BMBH00=101"));
        commit(QStringLiteral("delete from SF_BRHMD0 where BRID00=7100001"));
        commit(QStringLiteral("update BM_BRXXB0 set GRSFEN=null, SFYD00='0' where BRID00=7100001"));
    });
    // Names only category 2 for department 101. The usual category 1 of the workstation must then
    // be missing from the list even though it is set as the default.
    commit(QStringLiteral("insert into BM_KSGHDY (BMBH00, LBBH00) values (101, 2)"));
    commit(QStringLiteral("update BM_BRXXB0 set GRSFEN='B', SFYD00='1' where BRID00=7100001"));
    VisitContext prepared;
    prepared.CurBrxx.BRID00 = DbId(7100001);
    {
        // A block of its own, so the first window is gone before the patient is barred and the
        // second one opens.
        TfrmYs_gh gh(his);
        gh.SetVisit(prepared);
        gh.SetOpenerTexts(QStringLiteral("挂号病人信息："), QStringLiteral("张三 男"));
        gh.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(Find<QComboBox>(&gh, "CmbGHLB")->count(), 1);
        EXPECT_EQ(Find<QComboBox>(&gh, "CmbGHLB")->itemText(0), QStringLiteral("专家门诊")) << "only the department's category";
        EXPECT_EQ(Find<QLabel>(&gh, "Label2")->text(), QStringLiteral("张三 男 持卡类型:B卡"));
        EXPECT_EQ(Find<QLabel>(&gh, "Label2")->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_TRUE(Find<QCheckBox>(&gh, "ChkBoxLnyd")->isChecked()) << "优待";
    }
    commit(QStringLiteral("insert into SF_BRHMD0 (BRID00, HMDLB0, XTBZ00, YY0000, YXBZ00) values"
                          " (7100001, '2', 'SF', '多次爽约', '1')"));
    {
        TfrmYs_gh gh(his);
        gh.SetVisit(prepared);
        gh.show();
        QCoreApplication::processEvents();
        const auto shown = boxes.take();
        // The boxes had not been taken since the start of the test, so a single box also means
        // that the first window opened without a message.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, -1) << "the detail box";
        EXPECT_EQ(shown[0].caption, QStringLiteral("提示信息"));
        EXPECT_EQ(shown[0].text, QStringLiteral("该病人不能挂号:多次爽约"));
        EXPECT_EQ(Find<QComboBox>(&gh, "CmbGHLB")->count(), 0) << "no category for a refused patient";
    }
    EXPECT_FALSE(db.inTransaction());
}

// The western grid's position and body-part columns (YS_SFXSBWFW "Y") take a word of their
// own dictionary list by its initials, the remark a phrase after Space.
TEST_F(DeskRegistrationTest, ThePositionBodyPartAndRemarkLookupsFillTheirCells)
{
    commit(QStringLiteral("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000) values ('诊断方位', 'F1', '左侧'),"
                          " ('诊断部位', 'B1', '膝关节'), ('诊断部位', 'B2', '肘关节'), ('诊断备注', 'M1', '反复发作'),"
                          " ('诊断备注', 'M2', '首次发作')"));
    WsParams.YS_SFXSBWFW = true;
    VisitContext prepared;
    prepared.CurBrxx.BRID00 = DbId(7100001);
    TfrmYs_gh gh(his);
    gh.SetVisit(prepared);
    gh.show();
    QApplication::setActiveWindow(&gh);
    QCoreApplication::processEvents();
    CachedRowsModel& list = gh.Diagnoses().Western();
    DictGrid* grid = Find<DiagnosisGrids>(&gh, "Grids")->WesternGrid();
    EXPECT_FALSE(grid->isColumnHidden(list.columnOf(QStringLiteral("FWMC00"))));
    EXPECT_FALSE(grid->isColumnHidden(list.columnOf(QStringLiteral("BWMC00"))));
    // key opens the lookup from the cell, letters are typed after it, rows is the number of
    // matches the list must show and chosen is the word Enter puts into the cell. The first two
    // columns share one lookup, which has to search a different word list for each.
    struct Case {
        const char* column;
        Qt::Key key;
        TInputEditBDE* lookup;
        const char* letters;
        int rows;
        const char* chosen;
    };
    const Case cases[] = {
        {"FWMC00", Qt::Key_Z, gh.PositionLookup(), "", 1, "左侧"},  // the body parts' 肘关节 is not a position
        {"BWMC00", Qt::Key_X, gh.PositionLookup(), "g", 1, "膝关节"},
        {"ZDMSMC", Qt::Key_Space, Find<TInputEditBDE>(&gh, "InpEdtXYZDBWMS"), "fff", 1, "反复发作"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        grid->setFocus();
        grid->GoTo(0, list.columnOf(QString::fromLatin1(c.column)));
        QCoreApplication::processEvents();
        QTest::keyClick(grid, c.key);
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.lookup->isVisible());
        // The list may open with the key or only after a further letter. In the second case the
        // first letter goes to the lookup and the remainder to the list's search field: of "fff"
        // one 'f' opens the list and "ff" narrows it to 反复发作.
        QString rest = QString::fromLatin1(c.letters);
        TfrmdisplayinputBDE* hint = c.lookup->hintWindow();
        if (!hint || !hint->isVisible()) {
            QTest::keyClicks(c.lookup, rest.left(1));
            QCoreApplication::processEvents();
            rest = rest.mid(1);
            hint = c.lookup->hintWindow();
            ASSERT_TRUE(hint && hint->isVisible());
        }
        QTest::keyClicks(hint->SearchEdit(), rest);
        QCoreApplication::processEvents();
        EXPECT_EQ(hint->rowCount(), c.rows);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        // Posted events are sent explicitly, so that work queued by Enter is done before the cell
        // and the closed lookup are checked.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(c.lookup->isVisible());
        EXPECT_EQ(list.value(0, QString::fromLatin1(c.column)).toString(), QString::fromUtf8(c.chosen));
    }
    gh.close();
}



// A provisional desk registration is written when the doctor quotes an order template
// into the visit: the registration and its queue entry exist afterwards, the visit takes
// the registration's id, the diagnoses written in the registration window and the
// physiology ticked there follow it, and the visit's save does not write it again.
// A refused registration writes nothing and the template use stops with its warning.
TEST_F(DeskRegistrationTest, ATemplateUseWritesAProvisionalRegistrationFirst)
{
    WsParams.MZYS_GHZJBC = Yn::No;
    WsParams.YS_SRZDYZD = QStringLiteral("Y");
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "written");
        // The pass before leaves its window open, so it is closed here. The deletes that follow
        // remove what that pass registered, and each pass begins with an unregistered patient who
        // is not in hospital.
        closeWindow();
        commit(QStringLiteral("delete from SF_HZBR00 where BRID00=7100001"));
        commit(QStringLiteral("delete from SF_BRXXB0 where BRID00=7100001"));
        commit(QStringLiteral("delete from YS_BRZDXX where ZDMC00 like 'gh%'"));
        commit(QStringLiteral("delete from YJ_YW0000 where BRID00=7100001"));
        commit(QStringLiteral("update BM_BRXXB0 set ZYZT00='0' where BRID00=7100001"));
        TfrmYS_CFLR& w = openWindow({PageTag::Record}, false);
        AddPrescriptionPages(w);  // the real prescription pages: the template chooser opens from them
        w.show();
        // Replaces the card reader: it returns the test patient's id and reports success, so the
        // template command meets the same patient who is open.
        PartsOf(w).Templates().ReadCard = [](QString& id) {
            id = QStringLiteral("7100001");
            return true;
        };
        fillRegistration([](TfrmYs_gh* gh) {
            QTest::mouseClick(Find<QCheckBox>(gh, "CheckBox2"), Qt::LeftButton);  // 哺乳期
            typeWestern(gh, 0, QStringLiteral("ghtemplate"), QStringLiteral("3"));
        });
        boxes.answer(IMessageBoxes::Yes);
        PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
        boxes.take();
        ASSERT_EQ(registrations(7100001), 0) << "provisional";
        const qint64 provisional = visit().CurGhxx.GHID00.toDb().toLongLong();
        const QString ghh = visit().CurGhxx.GHH000.trimmed();
        ASSERT_FALSE(ghh.isEmpty());
        // An unpaid request already waits under the registration's number.
        commit(QStringLiteral("insert into YJ_YW0000 (YJDJH0, BRID00, ZLXMJC, ZYHGHH, MZZYBZ, XMZT00, ZJE000)"
                              " values ('T000000009', 7100001, '血常规', ?, '0', '0', 12.5)"),
               {ghh.leftJustified(12, u' ')});
        if (refused)  // admitted to hospital meanwhile: the registration routine refuses
            commit(QStringLiteral("update BM_BRXXB0 set ZYZT00='1' where BRID00=7100001"));
        QStringList dialogsOpened;
        // Installed after the registration window has closed. It notes which dialog the template
        // command opens and rejects it, so the test sees that the chooser was reached without
        // using it.
        SetModalHandler([&dialogsOpened](QWidget* dialog) {
            dialogsOpened << ModalDialogName(dialog);
            return int(QDialog::Rejected);
        });

        w.ShowSheet(PageTag::Western);
        *visit().EditFlagOfTag(PageTag::Western) = 1;
        w.SetCommandEnabled(EncounterCommand::TBtnRefrnd, true);
        QTest::mouseClick(w.Button(EncounterCommand::TBtnRefrnd), Qt::LeftButton);

        EXPECT_FALSE(db.inTransaction());
        const qint64 diagnosisVisit =
            journal.scalar(QStringLiteral("select GHID00 from YS_BRZDXX where ZDMC00='ghtemplate'")).toLongLong();
        if (refused) {
            EXPECT_EQ(diagnosisVisit, provisional) << "nothing moved";
            const auto shown = boxes.take();
            // The first box comes from the registration routine's refusal, the second from the
            // template command that gives up because of it.
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0].kind, -1);
            EXPECT_EQ(shown[0].text, QStringLiteral("挂号保存出错！该病人为住院病人，不能在门诊挂号！"));
            EXPECT_EQ(shown[1].kind, IMessageBoxes::Warning);
            EXPECT_EQ(shown[1].text, QStringLiteral("挂号保存不成功!"));
            EXPECT_EQ(registrations(7100001), 0);
            EXPECT_EQ(queueEntries(7100001), 0);
            EXPECT_EQ(dialogsOpened, QStringList()) << "the template chooser is not opened";
            EXPECT_FALSE(visit().CurGhxx.FeeCollected);
            EXPECT_EQ(visit().CurGhxx.GHID00.toDb().toLongLong(), provisional);
            EXPECT_EQ(visit().State.FVisitUnpaid.toString(), QStringLiteral("0.00")) << "the use stopped before the unpaid total";
            continue;
        }
        EXPECT_EQ(boxes.pending(), 0u);
        ASSERT_EQ(registrations(7100001), 1);
        EXPECT_EQ(queueEntries(7100001), 1);
        const qint64 real =
            journal.scalar(QStringLiteral("select GHID00 from SF_BRXXB0 where BRID00=7100001")).toLongLong();
        // The id changes when the registration is written but the number does not. Rows found by
        // number, like the waiting request, therefore still match, while those stored by id have
        // to be moved.
        EXPECT_NE(real, provisional);
        EXPECT_EQ(journal.scalar({QStringLiteral("select trim(GHH000) from SF_BRXXB0 where GHID00=?"), {real}}).toString(), ghh);
        EXPECT_EQ(visit().CurGhxx.GHID00.toDb().toLongLong(), real);
        EXPECT_TRUE(visit().CurGhxx.FeeCollected);
        EXPECT_TRUE(visit().CurGhxx.RegistrationValid);
        EXPECT_EQ(diagnosisVisit, real) << "the registration window's diagnosis follows the visit";
        EXPECT_EQ(physiologyOf(real), QStringLiteral("002")) << "哺乳期 is stored for the visit";
        EXPECT_EQ(visit().State.FVisitUnpaid.toString(), QStringLiteral("12.50"));
        EXPECT_FALSE(visit().State.CardReadRegistration);
        EXPECT_EQ(dialogsOpened, QStringList{QStringLiteral("frmYJ_Cfmbyy")}) << "then the template chooser";
    }
}

// The last visit's diagnoses are copied to a new visit once, also when another desk
// copies them to the same visit at that moment (the queue's copy as the patient is
// called, the supplementary registration's, a second copy of the program): the copy looks
// for diagnoses under the visit's registration row in the unit that copies, so the later
// one waits, finds the first one's diagnoses and copies nothing.
TEST_F(DeskRegistrationTest, TheLastDiagnosesAreCopiedOnceWhenTwoDesksCopyAtOnce)
{
    WsParams.YS_SFBXYZDCNBCGH = Yn::No;
    WsParams.YS_SFXSSCZD = true;
    WsParams.YS_XSSCGHZDRQ.clear();
    registerToday(1, 7100001);
    registerToday(2, 7100001);
    // Two diagnoses with different categories, so the copies can be listed in a fixed order by
    // ZZDBZ0: '0' for 糖尿病, then '1' for 高血压.
    commit(QStringLiteral("insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ZDMC00, SFXYZD) values"
                          " (nextval('SQ_YS_BRZDXX_ZDXXID'), 8100001, '81001', '1', '高血压', '1'),"
                          " (nextval('SQ_YS_BRZDXX_ZDXXID'), 8100001, '81001', '0', '糖尿病', '1')"));
    struct Case {
        const char* name;
        std::function<void(TfrmYS_CFLR&)> copy;
    };
    // Both ways of copying are run against the same competing desk, because each must lock the
    // registration row before it looks for existing diagnoses.
    const Case cases[] = {
        {"the supplementary registration's copy",
         [](TfrmYS_CFLR& w) { PartsOf(w).Supplement().copyLastDiagnoses(QStringLiteral("8100001")); }},
        {"the queue's copy",
         [](TfrmYS_CFLR& w) {
             w.State().LastOwnVisitGhid = DbId(8100001);
             EXPECT_TRUE(PartsOf(w).Chooser().CopyLastOwnDiagnoses(false));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the target visit, so that the second case does not find the diagnoses copied in
        // the first one.
        commit(QStringLiteral("delete from YS_BRZDXX where GHID00=8100002"));
        TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
        visit().CurGhxx.GHID00 = DbId(8100002);
        visit().CurGhxx.GHH000 = QStringLiteral("81002");
        TConcurrentChange desk(QStringLiteral("diagnosis_copy_desk"));
        desk.Begin([](DbSession& s) {
            // The other desk's copy, its unit still open.
            s.execWrite(QStringLiteral("select 1 from SF_BRXXB0 where GHID00=8100002 for update"));
            s.exec(QStringLiteral("insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ZDMC00, SFXYZD)"
                                  " select nextval('SQ_YS_BRZDXX_ZDXXID'), 8100002, '81002', ZZDBZ0, ZDMC00, SFXYZD"
                                  " from YS_BRZDXX where GHID00=8100001"));
        });
        // Run performs the copy while the other unit is still open, and its result tells whether
        // the copy had to wait. Without the wait it would look too early, see no diagnoses and
        // copy them a second time.
        EXPECT_TRUE(desk.Run([&] { c.copy(w); })) << "the copy waits for the other desk's";
        // Two names mean one copy; a second copy would list each diagnosis twice.
        EXPECT_EQ(journal
                      .scalar(QStringLiteral(
                          "select string_agg(ZDMC00, ',' order by ZZDBZ0) from YS_BRZDXX where GHID00=8100002"))
                      .toString(),
                  QStringLiteral("糖尿病,高血压"));
        EXPECT_TRUE(boxes.take().empty()) << "no failure said";
        EXPECT_FALSE(db.inTransaction());
        closeWindow();
    }
}

}  // namespace

namespace {

// A provisional desk registration (5 yuan, the deposit 120.50 with 100 usable): its fee
// is shown as paid from the moment the registration window closes, on every refresh, and
// the visit's save takes it from the deposit when it writes the registration, so the
// balance shown is the one stored and does not move back.
TEST_F(DeskRegistrationTest, TheFeeOfAProvisionalRegistrationIsShownPaidAndTheSaveTakesItFromTheDeposit)
{
    WsParams.MZYS_GHZJBC = Yn::No;
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    confirmRegistration(nullptr);
    boxes.answer(IMessageBoxes::Yes);
    PartsOf(w).Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    ASSERT_EQ(registrations(7100001), 0) << "provisional until the visit's save";
    auto caption = [&w] { return Find<QLineEdit>(&w, "EditBRXX")->text(); };
    // From the 5 yuan fee: 120.50 - 5 = 115.50 for the balance and 100 - 5 = 95 for the usable
    // part. The caption drops the trailing zero and shows 115.5.
    const QString paid = QStringLiteral(" 余额:115.5 可用金额:95 ");
    EXPECT_TRUE(caption().contains(paid)) << "after the registration window: " << caption().toStdString();
    // Nothing has been deducted in the database yet, so a refresh that only read the stored
    // balance would show 120.5 again. The provisional fee has to be subtracted on every refresh.
    PartsOf(w).MoneyRules().RefreshPatientBalance();
    EXPECT_TRUE(caption().contains(paid)) << "refreshed as on activation: " << caption().toStdString();

    w.ShowSheet(PageTag::Western);
    *visit().EditFlagOfTag(PageTag::Western) = 1;
    w.SetCommandEnabled(EncounterCommand::TBtnSave, true);
    QTest::mouseClick(w.Button(EncounterCommand::TBtnSave), Qt::LeftButton);
    ASSERT_EQ(registrations(7100001), 1);
    EXPECT_FALSE(db.inTransaction());
    // Joins the stored balance, the usable amount and the sum charged to this visit into one text,
    // so a deduction without a fee entry, or a fee charged twice, shows up at once.
    EXPECT_EQ(journal
                  .scalar(QStringLiteral("select ZYE000 || '/' || KYJE00 || ' charged ' || (select sum(f.HJJE00) from"
                                         " SF_BRFY00 f where f.BRID00=7100001 and f.MZID00=(select GHID00 from SF_BRXXB0"
                                         " where BRID00=7100001)) from SF_BRZHXX where BRID00=7100001 and JFLBID=1"))
                  .toString(),
              QStringLiteral("115.50/95.00 charged 5.00"));
    // Now the stored balance already contains the deduction. The same caption as before proves
    // that the fee is no longer subtracted on top of it, which would give 110.5.
    PartsOf(w).MoneyRules().RefreshPatientBalance();
    EXPECT_TRUE(caption().contains(paid)) << "after the save: " << caption().toStdString();

    // The charge and the changed balance are committed and TearDown does not touch these two
    // tables, so the starting amounts are restored here for the tests that follow.
    commit(QStringLiteral("delete from SF_BRFY00 where BRID00=7100001"));
    commit(QStringLiteral("update SF_BRZHXX set ZYE000=120.50, KYJE00=100 where BRID00=7100001 and JFLBID=1"));
}

}  // namespace
