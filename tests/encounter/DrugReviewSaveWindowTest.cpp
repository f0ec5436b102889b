// The drug reviews of a western prescription saved in the encounter window offscreen, with
// the review services answering from fixture files through their fakes: PASS's lights
// drawn in the grid and its black light's question, TYT's red finding, the DT commands of
// the window's show and of the grid's menu. A declined question leaves nothing written.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "SaveFixture.h"
#include "encounter/EncounterWindows.h"
#include "outside/OutsideLibrary.h"
#include "outside/PassService.h"
#include "outside/ReviewCalls.h"
#include "outside/TytService.h"
#include "prescription/ReviewPageTools.h"
#include "prescription/WesternPage.h"
#include "support/BuildFolders.h"
#include "support/GridCells.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTimer>
#include <QTest>

namespace {

using C = EncounterCommand;

// Drives real saves of the western page and checks three sides of each: the question shown, the
// rows written and the calls the fakes logged. A test sets its switches in WsParams, puts the
// fakes in place and only then opens the window and types its lines. Answers travel to a fake
// through the file that fixture writes, and the calls come back through the log that calls reads.
// Both are looked at anew for each step, so a test can change the answers or delete the log
// between two saves.
class DrugReviewSaveWindowTest : public EncounterWindowFixture {
protected:
    // The base goes first, as the rows, the parameters and the login below build on what it sets
    // up. The log's path is in the environment before a test puts a fake in place.
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        InsertSaveVisitRows(journal);
        WsParams.YS_ZJCFSCFMRWZ = RxEntryColumn::Drug;
        WsParams.YS_CFXXB0_DCFXE = 500;
        LogInDoctor();
        logFile = dir.filePath(QStringLiteral("calls.log"));
        qputenv("MZYS_FAKE_LOG", QFile::encodeName(logFile));
    }
    // Runs after a failed assertion too. The libraries are released after the base's teardown and
    // the visit's rows are deleted last. The answers' variable is unset so that one test's answers
    // do not reach the next; the log's variable is simply overwritten by the next SetUp.
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        ReleasePassLibrary();
        ReleaseTytLibrary();
        qunsetenv("MZYS_FAKE_FIXTURE");
        CleanSaveVisitRows(journal);
    }

    // The fake as the library's file in the program folder.
    void install(const char* fake, const QString& windowsName)
    {
        const QString to = OutsideLibraryPath(windowsName);
        // QFile::copy does not overwrite, so a fake left by an earlier test has to go first or the
        // copy fails.
        QFile::remove(to);
        // The shared object keeps the Windows file name it is looked up by. A failed assertion
        // here ends only this helper, not the test that called it.
        ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_") + QLatin1String(fake) + QStringLiteral(".so"), to));
    }
    // For the services whose library is held by the program: the fake is installed, loaded here
    // and then handed over for good, with pass choosing between the PASS and the TYT holder.
    // TearDown releases both. DT's fake needs install alone.
    void keep(const char* fake, const QString& windowsName, bool pass)
    {
        install(fake, windowsName);
        auto lib = std::make_unique<OutsideLibrary>(windowsName);
        ASSERT_TRUE(lib->load());
        if (pass)
            KeepPassLibrary(std::move(lib));
        else
            KeepTytLibrary(std::move(lib));
    }
    // The fakes' answers, one "key=value" a line.
    void fixture(const QStringList& lines)
    {
        // One path for every call, truncated each time, so a new set of answers replaces the old
        // one whole: fixture({}) leaves a single empty line and thereby takes back all earlier
        // answers. The file is flushed when f is destroyed at the end of this helper, before the
        // test's next click.
        const QString path = dir.filePath(QStringLiteral("answers.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((lines.join(u'\n') + u'\n').toUtf8());
        qputenv("MZYS_FAKE_FIXTURE", QFile::encodeName(path));
    }
    // A log that does not exist reads as no calls. Tests rely on this: they delete the log and
    // afterwards see only what came later.
    QStringList calls() const
    {
        QFile f(logFile);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList callsOf(const QString& entry) const
    {
        QStringList out;
        // The bar belongs to the match, so "dtywzxUI" takes "dtywzxUI|4|..." but not
        // "dtywzxUIReply|13|...". The second condition takes an entry logged without arguments.
        for (const QString& c : calls())
            if (c.startsWith(entry + u'|') || c == entry)
                out << c;
        return out;
    }

    // Sets western, which is null until then, so the helpers that write or read the grid may only
    // be called after this one.
    void open()
    {
        openVisitWindow(saveVisit(),
                        [](EncounterWindowState& st) { st.FPrescriberLevels.CFJB00 = QStringLiteral("2"); });
        western = dynamic_cast<WesternPrescriptionPage*>(PartsOf(window).Pages().Page(PageTag::Western));
        ASSERT_NE(western, nullptr);
        showSheet(PageTag::Western);
    }
    // Chooses a value as a user would: the first letter, typed on the grid cell, brings up the
    // lookup, and the remaining letters go to the hint window's search field. For "mrsc" the grid
    // gets "m" and the search field "rsc". The letters must be Latin and at least one.
    void pick(int row, int column, const QString& letters, TInputEditBDE* lookup)
    {
        DictGrid* grid = Find<DictGrid>(western, "DBgEhXYCF");
        grid->setFocus();
        grid->GoTo(row, column);
        QTest::keyClick(grid, letters[0].toLatin1());
        QCoreApplication::processEvents();
        ASSERT_TRUE(lookup->isVisible());
        TfrmdisplayinputBDE* hint = lookup->hintWindow();
        QTest::keyClicks(hint->SearchEdit(), letters.mid(1));
        QCoreApplication::processEvents();
        // Return on an empty list would choose nothing and the failure would only show later, so
        // the letters that found no row are named here.
        ASSERT_GT(hint->rowCount(), 0) << s(letters);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        // What the choice has posted is delivered before the caller moves on to the next cell.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void typeCell(int row, int column, const QString& text)
    {
        QLineEdit* edit = openCellEditor<QLineEdit>(Find<DictGrid>(western, "DBgEhXYCF"), row, column, QStringLiteral("CellEditor"));
        ASSERT_NE(edit, nullptr);
        // The cell may already hold a value; with everything selected the typed text replaces it
        // instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Fills the cells from left to right: drug in column 1, dose in 3, way of taking in 5,
    // frequency in 6 and days in 7. The three lookups are separate widgets, so each pick names the
    // one its column opens. A failed assertion in pick or typeCell does not stop the cells after
    // it.
    void writeLine(int row, const char* pinyin, const char* dose, const char* days)
    {
        pick(row, 1, QString::fromLatin1(pinyin), Find<TInputEditBDE>(western, "IptEdtXyyp"));
        typeCell(row, 3, QString::fromLatin1(dose));
        pick(row, 5, QStringLiteral("kf"), Find<TInputEditBDE>(western, "IptEdtXyyf"));
        pick(row, 6, QStringLiteral("mrsc"), Find<TInputEditBDE>(western, "IptEdtXypc"));
        typeCell(row, 7, QString::fromLatin1(days));
    }
    // Two lines: 阿莫西林 and, after Enter on the first line's total, 布洛芬.
    void writeTwoLines()
    {
        click(C::TBtnAdd);
        // 2 is the flag of a page with an unsaved new prescription. The tests read it again after
        // a declined save, where it must still be 2, and after a completed one, where it is 0.
        ASSERT_EQ(visit().EditFlagWestern, 2);
        writeLine(0, "amx", "0.5", "5");
        // Column 9 is the line's total; Enter there appends the next line, which the row count
        // confirms before anything is typed into row 1.
        Find<DictGrid>(western, "DBgEhXYCF")->GoTo(0, 9);
        QTest::keyClick(Find<DictGrid>(western, "DBgEhXYCF"), Qt::Key_Return);
        ASSERT_EQ(western->Lines().rowCount(), 2);
        writeLine(1, "blf", "0.3", "5");
    }
    // The fill the grid gives a line's light cell (ZB0000).
    QColor lightFill(int row)
    {
        const int c = western->Lines().columnOf(QStringLiteral("ZB0000"));
        EXPECT_GE(c, 0) << "no light column";
        // The column number was looked up in the page's lines but is used on the grid's model,
        // which is right only while the two are the same object.
        EXPECT_EQ(Find<DictGrid>(western, "DBgEhXYCF")->model(), &western->Lines());
        // A cell without a background gives an empty variant and so an invalid colour, which is
        // how a test can tell "no fill" from a colour.
        return Find<DictGrid>(western, "DBgEhXYCF")->model()->index(row, c).data(Qt::BackgroundRole).value<QColor>();
    }
    QString one(const QString& sql, const QVariantList& values = {})
    {
        return journal.scalar({sql, values}).toString().trimmed();
    }
    // What of the visit is written: prescriptions, their lines, the pharmacy's copies.
    QString written()
    {
        // The parts are joined by slashes: "1/1/2" is one prescription, one pharmacy copy and two
        // lines, "0/0/0" nothing at all. The lines are counted through their prescription's
        // number, since the visit is looked up on the header.
        return one("select (select count(*) from YS_CFXXB0 where GHID00=?)||'/'||(select count(*) from YF_MZCF00 "
                   "where GHID00=?)||'/'||(select count(*) from YS_CFMX00 a join YS_CFXXB0 b using (CFLSH0) where "
                   "b.GHID00=?)",
                   {SaveGhid, SaveGhid, SaveGhid});
    }

    // Bound when the fixture is constructed, which works because module belongs to the base and
    // exists by then.
    DbSession& journal = module.Journal;
    WesternPrescriptionPage* western = nullptr;
    QString logFile;
};

TEST_F(DrugReviewSaveWindowTest, PassLightsTheLinesAndABlackLightAsksBeforeAnythingIsWritten)
{
    WsParams.YS_SFSYPASSXT = true;
    keep("DIFPassDll", QStringLiteral("DIFPassDll.dll"), true);
    open();
    writeTwoLines();
    // Read from the page while the prescription is still unsaved; the same number later finds its
    // rows in the database.
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();

    // The second line is black (level 3): the question, and No writes nothing.
    fixture({QStringLiteral("PassGetWarn 1=0"), QStringLiteral("PassGetWarn 2=3")});
    // The answer has to be waiting before the click, because the click runs the whole save, its
    // question included, before it returns.
    boxes.answer(IMessageBoxes::No);
    click(C::TBtnSave);
    const auto asked = boxes.expectOne(IMessageBoxes::Question, QStringLiteral("PASS系统审查出存在黑灯用药,是否继续保存?"));
    EXPECT_EQ(s(asked.caption), "PASS安全用药审查提示");
    EXPECT_EQ(asked.defaultAnswer, IMessageBoxes::No);
    EXPECT_EQ(written(), "0/0/0");
    EXPECT_EQ(one("select count(*) from YS_BRZDXX where GHID00=?", {SaveGhid}), "0");
    // A declined save must not leave a transaction open on the database either.
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(visit().EditFlagWestern, 2) << "the page stays in its edit";
    // The lights are level + 1, kept in the lines and drawn in the light cells.
    EXPECT_EQ(western->Lines().ReviewLight(0), 1);
    EXPECT_EQ(western->Lines().ReviewLight(1), 4);
    EXPECT_EQ(lightFill(0), QColor(Qt::blue));
    EXPECT_EQ(lightFill(1), QColor(Qt::black));
    // PASS heard the two lines with command 33 and was asked for both lights.
    // (The two 401s before are the floating hints of the drugs as they were chosen.)
    const QStringList review =
        calls().filter(QRegularExpression(QStringLiteral("^Pass(SetRecipeInfo|DoCommand\\|(?!401)|GetWarn)")));
    // Two lines sent, one command and two lights asked for make five. The filter keeps the order
    // of the log, so the index checks below also prove the sequence.
    ASSERT_EQ(review.size(), 5) << s(calls().join(u'\n'));
    EXPECT_TRUE(review[0].startsWith(QStringLiteral("PassSetRecipeInfo|1|7101|阿莫西林胶囊|0.5|")));
    EXPECT_TRUE(review[1].startsWith(QStringLiteral("PassSetRecipeInfo|2|7102|布洛芬缓释胶囊|0.3|")));
    // Three times a day as hours over the cycle; no group: the line number; the doctor.
    EXPECT_TRUE(review[0].contains(QRegularExpression(QStringLiteral("\\|72/24\\|[-0-9]+\\|[-0-9]+\\|口服\\|1\\|0\\|1001/张明\\|"))))
        << s(review[0]);
    EXPECT_TRUE(review[2].startsWith(QStringLiteral("PassDoCommand|33|")));
    EXPECT_TRUE(review[3].startsWith(QStringLiteral("PassGetWarn|1|")));
    EXPECT_TRUE(review[4].startsWith(QStringLiteral("PassGetWarn|2|")));

    // Yellow and red only: no question, the lights are saved with the lines.
    fixture({QStringLiteral("PassGetWarn 1=1"), QStringLiteral("PassGetWarn 2=2")});
    click(C::TBtnSave);
    // The page is saved again unchanged; only the answers differ. Levels 1 and 2 stay below the
    // black level 3, so no box may appear.
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_EQ(written(), "1/1/2");
    // Levels 1 and 2 are stored as lights 2 and 3. The drug's number stands in front of each so
    // that lights swapped between the lines would be noticed, and the pharmacy's copy below must
    // carry the same pairs.
    EXPECT_EQ(one("select string_agg(YPNM00||':'||TSYS00, ' ' order by CFID00) from YS_CFMX00 where CFLSH0=?",
                  {number}),
              "7101:2 7102:3");
    EXPECT_EQ(one("select string_agg(YPNM00||':'||TSYS00, ' ' order by CFID00) from YF_MZCFMX where CFLSH0=?",
                  {number}),
              "7101:2 7102:3");
}

TEST_F(DrugReviewSaveWindowTest, BlackLightAnsweredYesSavesTheWholePrescription)
{
    WsParams.YS_SFSYPASSXT = true;
    keep("DIFPassDll", QStringLiteral("DIFPassDll.dll"), true);
    open();
    writeTwoLines();
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    fixture({QStringLiteral("PassGetWarn 1=3")});
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("PASS系统审查出存在黑灯用药,是否继续保存?"));
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_EQ(written(), "1/1/2");
    EXPECT_EQ(one("select string_agg(TSYS00::text, ' ' order by CFID00) from YS_CFMX00 where CFLSH0=?", {number}),
              "4 1");
}

TEST_F(DrugReviewSaveWindowTest, APassThatDoesNotAnswerIsSaidAndTheDoctorDecides)
{
    WsParams.YS_SFSYPASSXT = true;
    keep("DIFPassDll", QStringLiteral("DIFPassDll.dll"), true);
    open();
    writeTwoLines();
    fixture({QStringLiteral("PassGetWarn 2=3")});
    // Set only after the lines are written: choosing a drug already sends command 401 through
    // PassDoCommand, and that call would hang as well.
    qputenv("MZYS_FAKE_BLOCK", "PassDoCommand");
    // Lets the hanging call go when the test body ends, whichever way it ends. This happens before
    // TearDown, so the library is not released while a call is still inside it.
    struct Release {
        QString log;
        ~Release()
        {
            // The fake goes on once a file with the log's name plus ".release" exists.
            QFile f(log + QStringLiteral(".release"));
            if (f.open(QIODevice::WriteOnly))
                f.write("go");
            // The call is given time to come back before the variable is unset and the library can
            // be released.
            WaitForReviewCalls(10000);
            qunsetenv("MZYS_FAKE_BLOCK");
        }
    } release{logFile};
    // The time of the wait passes once PASS holds the command.
    QTimer pump;
    // Firing the ticks stands in for the 30 seconds. It waits for command 33 to appear in the log,
    // so the time cannot run out before the call has really gone in. The timer works during the
    // click because the save's wait keeps handling events.
    QObject::connect(&pump, &QTimer::timeout, [this] {
        if (!calls().filter(QStringLiteral("PassDoCommand|33|")).isEmpty())
            ticks.fire();
    });
    pump.start(1);
    boxes.answer(IMessageBoxes::No);
    click(C::TBtnSave);
    const auto asked = boxes.expectOne(IMessageBoxes::Question,
                                       QStringLiteral("PASS合理用药审查系统在30秒内没有应答,是否继续保存?"));
    EXPECT_EQ(asked.defaultAnswer, IMessageBoxes::No);
    EXPECT_EQ(written(), "0/0/0");
    EXPECT_EQ(visit().EditFlagWestern, 2);
    EXPECT_FALSE(his.inTransaction());
    // The question was answered but the call itself has not returned, so the service still counts
    // as busy. The second save depends on this state.
    EXPECT_TRUE(ReviewServiceBusy(QStringLiteral("PASS")));

    // Still hanging at the next save: nothing more goes in, the question again; Yes saves
    // without lights.
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("PASS合理用药审查系统在30秒内没有应答,是否继续保存?"));
    pump.stop();
    // Still one command over both saves: the second asked its question without sending anything to
    // the busy service.
    EXPECT_EQ(calls().filter(QStringLiteral("PassDoCommand|33|")).size(), 1);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_EQ(written(), "1/1/2");
    // The coalesce turns a null light into -1, so "-1 -1" says that both lines were saved with no
    // light, not with a light of 0. The level 3 set in the answers never got through.
    EXPECT_EQ(one("select string_agg(coalesce(a.TSYS00, -1)::text, ' ') from YS_CFMX00 a join YS_CFXXB0 b "
                  "using (CFLSH0) where b.GHID00=?",
                  {SaveGhid}),
              "-1 -1");
}

TEST_F(DrugReviewSaveWindowTest, PassItemsOfTheGridMenuFollowItsStates)
{
    WsParams.YS_SFSYPASSXT = true;
    keep("DIFPassDll", QStringLiteral("DIFPassDll.dll"), true);
    open();
    writeTwoLines();
    ReviewPageTools* tools = western->ReviewTools();
    ASSERT_NE(tools, nullptr);
    // The menu works on the current line. With the cursor in row 1, the drug sent to PASS has to
    // be 7102, the second one.
    Find<DictGrid>(western, "DBgEhXYCF")->GoTo(1, 1);
    // Ready, with the drug-information entry 101 available and 102 not.
    fixture({QStringLiteral("PassGetState 102=0"), QStringLiteral("PassGetWarn 1=2"), QStringLiteral("PassGetWarn 2=4")});
    QFile::remove(logFile);
    // Called directly: it sets the items' states for the current line, which is all the checks
    // below need.
    western->PCyzdPopup();
    EXPECT_TRUE(tools->Item(QStringLiteral("N3"))->isVisible());
    EXPECT_TRUE(tools->Item(QStringLiteral("N4"))->isEnabled());
    EXPECT_FALSE(tools->Item(QStringLiteral("N5"))->isEnabled());
    // Only the text before the first "#" is compared, which leaves out the end of the logged
    // record.
    EXPECT_EQ(s(calls().filter(QStringLiteral("PassSetQueryDrug|")).join(u' ').section(u'#', 0, 0)),
              "PassSetQueryDrug|7102|布洛芬缓释胶囊|g|口服|");
    // "审查": the lights of the page, no question.
    tools->Item(QStringLiteral("N3"))->trigger();
    EXPECT_EQ(boxes.pending(), 0u);
    // Levels 2 and 4 become lights 3 and 5. Level 4 lies above the black level, yet the review
    // from the menu only shows it and asks nothing.
    EXPECT_EQ(western->Lines().ReviewLight(0), 3);
    EXPECT_EQ(western->Lines().ReviewLight(1), 5);
    EXPECT_EQ(lightFill(1), QColor(243, 215, 12));
    // The bar after the number matters: "PassDoCommand|3|" does not match the command 33 of a
    // save.
    EXPECT_EQ(calls().filter(QStringLiteral("PassDoCommand|3|")).size(), 1);
    // "用药研究" sends the lines and leaves the lights.
    fixture({QStringLiteral("PassGetWarn 1=0")});
    tools->Item(QStringLiteral("N18"))->trigger();
    EXPECT_EQ(calls().filter(QStringLiteral("PassDoCommand|12|")).size(), 1);
    // Had the lights been read again, the answer 0 would have made this one 1. It keeps the 3 from
    // the review.
    EXPECT_EQ(western->Lines().ReviewLight(0), 3);
    // Not ready once: the block hides and stays hidden.
    fixture({QStringLiteral("PassGetState 0=0")});
    western->PCyzdPopup();
    EXPECT_FALSE(tools->Item(QStringLiteral("N3"))->isVisible());
    // Taking the answers away makes the fake ready again. The items must stay hidden all the same,
    // so it is the page that remembers the one failure.
    fixture({});
    western->PCyzdPopup();
    for (const char* name : {"N2", "N3", "N4", "N5", "N6", "N7"})
        EXPECT_FALSE(tools->Item(QString::fromLatin1(name))->isVisible()) << name;
    // The page is still in its edit, so the test cancels it, with a Yes waiting in case it is
    // asked.
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnCancel);
    boxes.take();
}

TEST_F(DrugReviewSaveWindowTest, PassNotReadyLeavesTheSaveAndTheLightsAlone)
{
    WsParams.YS_SFSYPASSXT = true;
    keep("DIFPassDll", QStringLiteral("DIFPassDll.dll"), true);
    open();
    writeTwoLines();
    fixture({QStringLiteral("PassGetState 0=0"), QStringLiteral("PassGetWarn 1=3")});
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(written(), "1/1/2");
    EXPECT_TRUE(calls().filter(QStringLiteral("PassDoCommand|33|")).isEmpty());
    EXPECT_FALSE(lightFill(0).isValid()) << "no scale, no fill";
}

TEST_F(DrugReviewSaveWindowTest, TytLightsThePageAndTheOtherPrescriptionsAndARedLineAsks)
{
    WsParams.XT_SFSYTYTYYSCXT = true;
    keep("Midlayer", QStringLiteral("Midlayer.dll"), false);
    open();
    // A first prescription, saved while the service finds nothing.
    fixture({});
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "5");
    click(C::TBtnSave);
    ASSERT_EQ(visit().EditFlagWestern, 0);
    const QString first = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    // The service names a saved line by its id, so the answer built further down needs this value.
    const QString firstLine = one("select CFID00 from YS_CFMX00 where CFLSH0=?", {first});
    ASSERT_FALSE(firstLine.isEmpty());
    // After the save the request of the saved prescriptions is in the private folder.
    QFile request(TytRequestFile());
    ASSERT_TRUE(request.open(QIODevice::ReadOnly));
    const QString requestText = QString::fromUtf8(request.readAll());
    EXPECT_TRUE(requestText.contains(QStringLiteral("阿莫西林胶囊"))) << s(requestText.left(400));
    // Closed before the next save, which may write the request again.
    request.close();

    // A second one: the answer makes its new line red (key 10, the first drug line without
    // an id) and the first prescription's line yellow.
    click(C::TBtnAdd);
    writeLine(0, "blf", "0.3", "5");
    const QString second = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
    // The text must stay on one line, as the answers are read as one "key=value" a line. The saved
    // line is named by its prescription's number and its id, the new one by its number with "ZB"
    // and the key 10.
    const QString answer = QStringLiteral("<NewDataSet><Table1><recMainNo>%1</recMainNo><recSubNo>%2</recSubNo>"
                                          "<check_alertLevel>2</check_alertLevel><strChecksum>a</strChecksum></Table1>"
                                          "<Table1><recMainNo>%3</recMainNo><recSubNo>10</recSubNo>"
                                          "<check_alertLevel>1</check_alertLevel><strChecksum>b</strChecksum></Table1>"
                                          "</NewDataSet>")
                               .arg(first, firstLine, second + QStringLiteral("ZB"));
    fixture({QStringLiteral("checkDrugSecurityWS=") + answer});
    boxes.answer(IMessageBoxes::No);
    click(C::TBtnSave);
    const auto asked = boxes.expectOne(IMessageBoxes::Question, QStringLiteral("tyt审查出红灯问题是否继续保存?"));
    EXPECT_EQ(s(asked.caption), "太元通安全用药审查提示");
    EXPECT_EQ(callsOf(QStringLiteral("getDrugAlertDetail")).size(), 1) << "No opens the alert detail";
    EXPECT_EQ(visit().EditFlagWestern, 2);
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where CFLSH0=?", {second}), "0") << "nothing of it written";
    // TYT's level is taken over as it is, without PASS's + 1, and its scale differs: light 1 is
    // red here, while the same number is blue under PASS.
    EXPECT_EQ(western->Lines().ReviewLight(0), 1);
    EXPECT_EQ(lightFill(0), QColor(Qt::red));
    // The other prescription's lights were the review's own, committed by it.
    EXPECT_EQ(one("select TSYS00 from YS_CFMX00 where CFID00=?", {firstLine}), "2");
    EXPECT_EQ(one("select TSYS00 from YF_MZCFMX where CFID00=?", {firstLine}), "2");
    // The first prescription's header takes a light too, here the 2 of its only line, and its
    // pharmacy copy follows.
    EXPECT_EQ(one("select TSYS00 from YS_CFXXB0 where CFLSH0=?", {first}), "2");
    EXPECT_EQ(one("select TSYS00 from YF_MZCF00 where CFLSH0=?", {first}), "2");

    // Yes saves it with its header value.
    boxes.answer(IMessageBoxes::Yes);
    // The answers are unchanged, so the same red line asks again. This time the new prescription
    // is written, with 1 on its header and on its line.
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("tyt审查出红灯问题是否继续保存?"));
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_EQ(one("select TSYS00 from YS_CFXXB0 where CFLSH0=?", {second}), "1");
    EXPECT_EQ(one("select TSYS00 from YS_CFMX00 where CFLSH0=?", {second}), "1");
}

TEST_F(DrugReviewSaveWindowTest, DtMSendsItsCommandsAtTheShowAndFromTheGridMenu)
{
    WsParams.YS_SFSYDTPASSXT = YesNoM::M;
    // The number that the command 768 carries in the calls below; it has to be set before the
    // window shows.
    Login().CurCardNo = QStringLiteral("K1001");
    install("dtywzxUI", QStringLiteral("dtywzxUI.dll"));
    open();
    // The show: 0, the doctor's staff card with 768, 3; then 3 again as the show clears the
    // patient header.
    EXPECT_EQ(s(callsOf(QStringLiteral("dtywzxUI")).join(u' ')),
              "dtywzxUI|0|0||#1 dtywzxUI|768|0|K1001|#1 dtywzxUI|3|0||#1 dtywzxUI|3|0||#1");
    // Each step is checked against a fresh log, so the expected text holds that step's commands
    // only.
    QFile::remove(logFile);

    click(C::TBtnAdd);
    // A new prescription sends 3 before 768, the reverse of the order at the show.
    EXPECT_EQ(s(callsOf(QStringLiteral("dtywzxUI")).join(u' ')), "dtywzxUI|3|0||#1 dtywzxUI|768|0|K1001|#1");
    QFile::remove(logFile);
    // A drug chosen for a line: its hint with command 12.
    writeLine(0, "amx", "0.5", "5");
    EXPECT_EQ(s(callsOf(QStringLiteral("dtywzxUI")).join(u' ')),
              "dtywzxUI|12|0|<safe><general_name>阿莫西林胶囊</general_name><license_number>7101</license_number>"
              "</safe>|#1");
    QFile::remove(logFile);

    // The grid's menu: DT's items for "M", the review and the key hint.
    Find<DictGrid>(western, "DBgEhXYCF")->setFocus();
    Find<DictGrid>(western, "DBgEhXYCF")->GoTo(0, 1);
    western->PCyzdPopup();
    ReviewPageTools* tools = western->ReviewTools();
    ASSERT_NE(tools, nullptr);
    for (const char* name : {"DTCD10", "DTCD11"})
        EXPECT_TRUE(tools->Item(QString::fromLatin1(name))->isVisible()) << name;
    // These items belong to the same menu but stay hidden when DT is bound as "M".
    for (const char* name : {"DTCD1", "DTCD5", "DTCD9"})
        EXPECT_FALSE(tools->Item(QString::fromLatin1(name))->isVisible()) << name;
    // Triggered in this order, DTCD11 accounts for the first record (4108, the current drug) and
    // DTCD10 for the second (4, the whole prescription with its doctor).
    tools->Item(QStringLiteral("DTCD11"))->trigger();
    tools->Item(QStringLiteral("DTCD10"))->trigger();
    const QStringList sent = callsOf(QStringLiteral("dtywzxUI"));
    ASSERT_EQ(sent.size(), 2) << s(sent.join(u'\n'));
    EXPECT_EQ(s(sent[0]), "dtywzxUI|4108|0|<safe><general_name>阿莫西林胶囊</general_name><license_number>7101"
                          "</license_number></safe>|#1");
    EXPECT_TRUE(sent[1].startsWith(QStringLiteral("dtywzxUI|4|0|<safe><doctor_information job_number='K1001'")))
        << s(sent[1]);
    EXPECT_TRUE(sent[1].contains(QStringLiteral("<license_number>7101</license_number>")));

    // At save: 4, then 13 and 4109 after a general problem the doctor accepts.
    QFile::remove(logFile);
    fixture({QStringLiteral("dtywzxUI 4=1")});
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("大通用药审查系统审查出存在一般问题,是否继续保存?"));
    QStringList commands;
    for (const QString& c : callsOf(QStringLiteral("dtywzxUI")))
        commands << c.section(u'|', 1, 1);
    // The command is the second field of each record. Reply 1 to command 4 raises the question,
    // and 13 and 4109 are sent only after the Yes.
    EXPECT_EQ(s(commands.join(u' ')), "4 13 4109");
    EXPECT_EQ(visit().EditFlagWestern, 0);
}

TEST_F(DrugReviewSaveWindowTest, DtMSeriousProblemDeclinedSendsNoMoreAndWritesNothing)
{
    WsParams.YS_SFSYDTPASSXT = YesNoM::M;
    install("dtywzxUI", QStringLiteral("dtywzxUI.dll"));
    open();
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "5");
    QFile::remove(logFile);
    // Reply 2 stands for the serious problem, where 1 was the general one; the wording of the
    // question differs accordingly.
    fixture({QStringLiteral("dtywzxUI 4=2")});
    boxes.answer(IMessageBoxes::No);
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("大通用药审查系统审查出存在重大问题,是否继续保存?"));
    QStringList commands;
    for (const QString& c : callsOf(QStringLiteral("dtywzxUI")))
        commands << c.section(u'|', 1, 1);
    // The No stops the sequence at once: 13 and 4109, which follow an accepted question, are
    // missing.
    EXPECT_EQ(s(commands.join(u' ')), "4");
    EXPECT_EQ(written(), "0/0/0");
    EXPECT_EQ(visit().EditFlagWestern, 2);
}


// DT bound as "Y": the review at save sends command 13 and asks only on the exact reply
// "2" (default No; No leaves the prescription unwritten and in its edit, Yes saves it);
// any other reply, "02" or "1", passes without a word.
TEST_F(DrugReviewSaveWindowTest, DtYAsksOnlyOnTheExactReplyTwo)
{
    WsParams.YS_SFSYDTPASSXT = YesNoM::Yes;
    install("dtywzxUI", QStringLiteral("dtywzxUI.dll"));
    open();
    // Each round writes and saves a prescription of its own on the same visit, so the checks go by
    // its number and not by the visit's totals.
    struct Case {
        const char* reply;
        const char* drug;
        bool asked;
    } cases[] = {{"02", "amx", false}, {"1", "blf", false}, {"2", "axs", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        click(C::TBtnAdd);
        writeLine(0, c.drug, "0.5", "5");
        const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();
        QFile::remove(logFile);
        fixture({QStringLiteral("dtywzxUIReply 13=") + QLatin1String(c.reply)});
        // A round with a question is saved twice. The No is given and checked here, then a Yes is
        // laid ready for the click that all rounds share. That makes two reviews, hence "13 13"
        // against a single "13".
        if (c.asked) {
            boxes.answer(IMessageBoxes::No);
            click(C::TBtnSave);
            const auto asked =
                boxes.expectOne(IMessageBoxes::Question, QStringLiteral("大通用药审查系统审查出存在重大问题,是否继续保存?"));
            EXPECT_EQ(s(asked.caption), "大通安全用药审查提示");
            EXPECT_EQ(asked.defaultAnswer, IMessageBoxes::No);
            EXPECT_EQ(visit().EditFlagWestern, 2);
            EXPECT_EQ(one("select count(*) from YS_CFXXB0 where CFLSH0=?", {number}), "0");
            boxes.answer(IMessageBoxes::Yes);
        }
        click(C::TBtnSave);
        if (c.asked)
            boxes.expectOne(IMessageBoxes::Question, QStringLiteral("大通用药审查系统审查出存在重大问题,是否继续保存?"));
        // For "02" and "1" this is the proof that no box came up; for "2" it shows there was none
        // beyond the expected question.
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(visit().EditFlagWestern, 0);
        EXPECT_EQ(one("select count(*) from YS_CFXXB0 where CFLSH0=?", {number}), "1");
        QStringList commands;
        for (const QString& call : callsOf(QStringLiteral("dtywzxUIReply")))
            commands << call.section(u'|', 1, 1);
        EXPECT_EQ(s(commands.join(u' ')), c.asked ? "13 13" : "13");
    }
}

// The services are asked in their order, PASS, DT, TYT, and a No to PASS's black light
// leaves DT and TYT unasked and nothing written; Yes asks DT (4, then 13 and 4109) and
// TYT after it.
TEST_F(DrugReviewSaveWindowTest, DecliningPassLeavesDtAndTytUnasked)
{
    WsParams.YS_SFSYPASSXT = true;
    keep("DIFPassDll", QStringLiteral("DIFPassDll.dll"), true);
    WsParams.YS_SFSYDTPASSXT = YesNoM::M;
    install("dtywzxUI", QStringLiteral("dtywzxUI.dll"));
    WsParams.XT_SFSYTYTYYSCXT = true;
    keep("Midlayer", QStringLiteral("Midlayer.dll"), false);
    open();
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "5");
    QFile::remove(logFile);
    // Only PASS is given a finding. DT and TYT have nothing to report, so the one question in each
    // save is PASS's.
    fixture({QStringLiteral("PassGetWarn 1=3")});
    // The services' calls at the save, in order: PASS's review, DT's commands, TYT's.
    const auto reviews = [this] {
        QStringList out;
        for (const QString& c : calls())
            if (c.startsWith(QStringLiteral("PassDoCommand|33|")))
                out << QStringLiteral("PASS");
            else if (c.startsWith(QStringLiteral("dtywzxUI|")))
                out << QStringLiteral("DT") + c.section(u'|', 1, 1);
            else if (c.startsWith(QStringLiteral("checkDrugSecurityWS|")))
                out << QStringLiteral("TYT");
        return s(out.join(u' '));
    };
    boxes.answer(IMessageBoxes::No);
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("PASS系统审查出存在黑灯用药,是否继续保存?"));
    EXPECT_EQ(reviews(), "PASS");
    EXPECT_EQ(written(), "0/0/0");
    EXPECT_EQ(visit().EditFlagWestern, 2);

    // Without this the PASS entry of the declined save would stand in front of the second save's
    // calls.
    QFile::remove(logFile);
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("PASS系统审查出存在黑灯用药,是否继续保存?"));
    EXPECT_EQ(visit().EditFlagWestern, 0);
    EXPECT_EQ(written(), "1/1/1");
    const std::string order = reviews();
    // "PASS DT4 DT13 DT4109 " is 21 characters long, closing blank included, so something must
    // follow the last DT command. The next check finds TYT, which can then only stand after DT;
    // how often it is called is left open.
    EXPECT_EQ(order.substr(0, std::min(order.size(), size_t(21))), "PASS DT4 DT13 DT4109 ") << order;
    EXPECT_NE(order.find("TYT"), std::string::npos) << order;
}

}  // namespace
