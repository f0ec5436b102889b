// A herbal prescription written in the encounter window offscreen with the doctor's keys:
// six herbs for seven doses, all decocted by the pharmacy, saved with 保存 and shown again
// as written; the refusals on the way (decocted doses above the doses, a herb twice, the
// header checks).
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "SaveFixture.h"
#include "encounter/EncounterWindows.h"
#include "prescription/HerbalPage.h"
#include "prescription/PrescriptionDialogs.h"
#include "support/GridCells.h"
#include "support/TestLogin.h"
#include "widgets/DictGrid.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QScopeGuard>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QPushButton>
#include <QTest>

#include <map>

namespace {

using C = EncounterCommand;

// The first column serves as both drug id and drug code, the second is the name, and the third
// holds the pinyin letters that pick() types. cleanHerbs() deletes by the id range 7201 to 7206,
// so a herb added here with an id outside that range would stay in the database after the test.
const char* const kHerbs[][3] = {{"7201", "黄芪", "hq"}, {"7202", "当归", "dg"}, {"7203", "白术", "bz"},
                                 {"7204", "甘草", "gc"}, {"7205", "茯苓", "fl"}, {"7206", "山楂", "sz"}};

// A test calls open(), then fills rows with pick() followed by dose(), and reads results from the
// sheet through cell() or from the database through one(). The order matters: dose() expects the
// cursor where pick() leaves it.
class HerbalSaveWindowTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the inserts below use the session it provides. The herbs are
        // then deleted before they are inserted, so rows left by an interrupted run cannot clash
        // with the fixed keys.
        EncounterWindowFixture::SetUp();
        InsertSaveVisitRows(journal);
        cleanHerbs();
        // The amount question comes at the hospital's limit (with none, every save asks).
        WsParams.YS_CFXXB0_DCFXE = 500;
        // Pharmacy 402 is tied to department 101 for drug class '2', the class the herbs below are
        // entered with. The first test expects a new sheet to come up with this pharmacy already
        // chosen.
        journal.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (402, '中药房', '3')");
        journal.exec("insert into XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00) values (101, 402, '2', '1')");
        journal.exec("insert into BM_YPZJYF (YFID00, ZJYFMC) values ('91', '煎服')");
        // The price of 100 with a pack factor of 1000 comes to 0.1 yuan a gram, on which the
        // expected amounts in the tests rest. ZDXL00 is 60, the maximum single dose that the
        // quoting test exceeds with 90 and 75.
        for (const auto& h : kHerbs) {
            journal.exec({"insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, MZFYDW, KCDW00, NSBL00, "
                         "ZDXL00, M2J000, K2J000, LSJ000, PYSM00) values (?, ?, ?, '饮片', '2', 'g', 'g', 'kg', 1, 60, 1, "
                         "1000, 100, ?)",
                         {QString::fromLatin1(h[0]), QString::fromLatin1(h[0]), QString::fromUtf8(h[1]),
                          QString::fromLatin1(h[2])}});
            // A stock of 50000 is far above the largest need here, such as 210 g for 30 g in 7
            // doses, so the stock check stays quiet unless a test lowers the figure.
            journal.exec({"insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) values (402, ?, 50000)",
                         {QString::fromLatin1(h[0])}});
        }
        // New sheets start with three doses, and several tests work out their amounts from that,
        // for example 30 g x 3 x 0.1 = 9 yuan.
        WsParams.YS_ZYMRTS = 3;
        LogInDoctor();
    }
    void TearDown() override
    {
        // The deletes below still go through journal, so the session has to remain usable after
        // the base has torn down its part.
        EncounterWindowFixture::TearDown();
        cleanHerbs();
        CleanSaveVisitRows(journal);
    }
    void cleanHerbs()
    {
        // Runs before and after a test, so it must also work when there is nothing to delete. The
        // stock rows go before the drugs they refer to.
        for (const char* sql : {"delete from YF_YPKCXX where YPNM00 between 7201 and 7206",
                                "delete from BM_YD0000 where YPNM00 between 7201 and 7206",
                                "delete from XT_YFFWFX where YFBMBH = 402", "delete from BM_BMBM00 where BMBH00 = 402",
                                "delete from BM_YPZJYF where YFID00 = '91'"})
            journal.exec(QString::fromLatin1(sql));
    }

    void open()
    {
        // The callback puts the default usage 煎服 (id 91) into the window's state; the first test
        // finds it on a new sheet.
        openVisitWindow(saveVisit(),
                        [](EncounterWindowState& st) {
                            st.FDefaultDecoctionId = QStringLiteral("91");
                            st.FDefaultDecoctionName = QStringLiteral("煎服");
                        });
        // The page is looked up again for each window, since the one from a closed window must not
        // be used. The cast gives null if the page is of another type. A failed ASSERT ends this
        // helper alone, not the test that called it.
        herbal = dynamic_cast<HerbalPrescriptionPage*>(PartsOf(window).Pages().Page(PageTag::Herbal));
        ASSERT_NE(herbal, nullptr);
        showSheet(PageTag::Herbal);
    }
    // A herb by its pinyin in the drug cell: the first letter opens the picker.
    void pick(int row, const QString& letters)
    {
        // Column 1 is the drug cell. The letters must not be empty, since the first is sent to the
        // grid and the rest to the picker's search box: for "hq", h opens the picker and q narrows
        // the list.
        DictGrid* grid = Find<DictGrid>(herbal, "DBgEhCYCF");
        grid->setFocus();
        grid->GoTo(row, 1);
        QTest::keyClick(grid, letters[0].toLatin1());
        QCoreApplication::processEvents();
        ASSERT_TRUE(Find<TInputEditBDE>(herbal, "IptEdtZyyp")->isVisible());
        TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(herbal, "IptEdtZyyp")->hintWindow();
        QTest::keyClicks(hint->SearchEdit(), letters.mid(1));
        QCoreApplication::processEvents();
        // Without a row in the list, Enter would have no herb to take, so the helper stops here
        // and names the letters that found nothing.
        ASSERT_GT(hint->rowCount(), 0) << s(letters);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        // Posted events are delivered before the rest, so what the choice has queued is done
        // before the caller looks at the row or types the dose.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The dose typed into the focused cell, then Enter through detail usage and
    // instruction to the next herb.
    void dose(int row, const QString& grams)
    {
        // The cursor must already be on column 3, either from pick() or because a refusal brought
        // it back. The path is then dose (3), detail usage (8), instruction (12). The last Enter
        // is the one that may start a new row, and there the herb checks can refuse.
        DictGrid* grid = Find<DictGrid>(herbal, "DBgEhCYCF");
        EXPECT_EQ(grid->currentIndex().column(), 3) << "on to the dose";
        QLineEdit* edit = openCellEditor<QLineEdit>(grid, row, 3, QStringLiteral("CellEditor"));
        ASSERT_NE(edit, nullptr);
        // Selecting the old text lets the typed dose replace it; otherwise 15 typed after 30 could
        // end up as one longer number.
        edit->selectAll();
        QTest::keyClicks(edit, grams);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->currentIndex().column(), 8) << "on to the detail usage";
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(grid->currentIndex().column(), 12) << "on to the instruction";
        QTest::keyClick(grid, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Gives the cell as text without padding. Doses and totals may carry decimals, so tests that
    // read stored values compare them as numbers.
    QString cell(int row, const char* field) { return herbal->Lines().text(row, QString::fromLatin1(field)).trimmed(); }
    QString one(const QString& sql, const QVariantList& values = {})
    {
        // A null result turns into an empty string here, so a missing value and an empty one look
        // the same to the caller.
        return journal.scalar({sql, values}).toString().trimmed();
    }
    void typeSpin(QSpinBox* box, const QString& value)
    {
        // The digits replace the old value, and no Enter follows. A check made on leaving the
        // field therefore waits until the test sends Enter or moves the focus.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, value);
    }

    // A reference into the fixture's module, which is a base member and so exists before this one
    // is bound. It owns nothing.
    DbSession& journal = module.Journal;
    // Null until the window is opened. The page belongs to the window, so the pointer is stale
    // once that window closes.
    HerbalPrescriptionPage* herbal = nullptr;
};

TEST_F(HerbalSaveWindowTest, SixHerbsForSevenDecoctedDosesAreWrittenSavedAndShownAgain)
{
    open();
    click(C::TBtnAdd);
    // The flag is 2 while a new sheet is being written and goes back to 0 once the save has
    // succeeded; the tests use it to tell a finished save from a refused one.
    ASSERT_EQ(visit().EditFlagHerbal, 2);
    // Kept from before the save, so the later queries look for the very number the doctor saw on
    // the new sheet.
    const QString number = Find<QLineEdit>(herbal, "EditCYCFH")->text();
    EXPECT_EQ(s(Find<QLineEdit>(herbal, "EditCYZT")->text()), "新增");
    EXPECT_EQ(s(Find<QComboBox>(herbal, "CmbCYLYF")->currentText()), "中药房");
    EXPECT_EQ(Find<QSpinBox>(herbal, "EditZYTS")->value(), 3) << "the default doses";
    EXPECT_EQ(s(Find<TInputEditBDE>(herbal, "IptEdtCYYF")->text()), "煎服");

    // The doses are raised to 7 first because the decocted doses are measured against them: 8 is
    // refused and 7 of 7 passes, which covers both sides of the limit.
    typeSpin(Find<QSpinBox>(herbal, "EditZYTS"), "7");
    EXPECT_EQ(Find<QSpinBox>(herbal, "EditZYTS")->value(), 7);
    // Eight decocted doses of seven are refused on leaving the field.
    typeSpin(Find<QSpinBox>(herbal, "EditDJTS"), "8");
    QTest::keyClick(Find<QSpinBox>(herbal, "EditDJTS"), Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("很抱歉！代煎帖数不能大于总帖数。"));
    // The focus stays on the refused field, so the corrected number can be typed straight away.
    EXPECT_EQ(QApplication::focusWidget(), Find<QSpinBox>(herbal, "EditDJTS"));
    typeSpin(Find<QSpinBox>(herbal, "EditDJTS"), "7");
    QTest::keyClick(Find<QSpinBox>(herbal, "EditDJTS"), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(Find<TInputEditBDE>(herbal, "IptEdtCYYF")->text()), "口服") << "decocted by the pharmacy, the patient takes it orally";

    // In the order of kHerbs. They add up to 82 g a dose, so 7 doses are 574 g, and at 0.1 yuan a
    // gram that is the 57.40 expected in the saved header.
    const char* grams[] = {"30", "10", "12", "6", "15", "9"};
    for (int i = 0; i < 6; ++i) {
        pick(i, QString::fromLatin1(kHerbs[i][2]));
        ASSERT_EQ(cell(i, "YPMC00"), QString::fromUtf8(kHerbs[i][1]));
        dose(i, QString::fromLatin1(grams[i]));
        ASSERT_EQ(herbal->Lines().rowCount(), i + 2) << "Enter on the instruction starts the next herb";
    }
    EXPECT_EQ(cell(0, "YPZSL0"), "210") << "30 g for 7 doses";
    EXPECT_EQ(cell(5, "ROWNUM"), "6");

    // The same herb again is refused at once; the earlier line is unchanged.
    pick(6, QStringLiteral("dg"));
    // Row 6 is the blank row left by the last Enter of the loop. The picker still opens and takes
    // a choice there; the refusal comes afterwards and leaves the row without a name.
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该处方已含有药品:'当归'!"));
    EXPECT_EQ(cell(6, "YPMC00"), "");
    EXPECT_EQ(cell(1, "CSL000"), "10");

    // The hospital's pharmacy reviews herbal prescriptions before it dispenses them.
    WsParams.YF_ZYCF_SFSH = true;
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagHerbal, 0);
    // The save must not leave its transaction open, whatever the rows say.
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(one("select CFZT00 from YF_MZCF00 where trim(CFLSH0)=?", {number.trimmed()}), "4")
        << "the pharmacy's copy waits for its review (未审核)";
    // The value 57.40 is compared as text, so the two decimals count as well. The two sevens are
    // the doses and the decocted doses.
    EXPECT_EQ(one("select concat_ws('|', YPDLBH, CFXZ00, ZYTS00, ZYDJS0, ZYMRJS, YFBMBH, CFZJE0) from YS_CFXXB0 "
                  "where trim(CFLSH0)=?",
                  {number.trimmed()}),
              "2|0|7|7|1|402|57.40");
    // Zeros are cut first and the point after them, so 30.00 becomes 30. and then 30. This relies
    // on the column printing decimals: a plain 30 would shrink to 3. Ordering by CFID00 checks
    // that the lines were stored in the order they were entered.
    EXPECT_EQ(one("select string_agg(YPMC00 || ':' || rtrim(rtrim(CSL000::text, '0'), '.') || ':' || trim(ZJYFID), ',' "
                  "order by CFID00) from YS_CFMX00 where trim(CFLSH0)=?",
                  {number.trimmed()}),
              "黄芪:30:1,当归:10:1,白术:12:1,甘草:6:1,茯苓:15:1,山楂:9:1")
        << "every herb takes the whole prescription's usage (口服)";
    // Six and not seven: the blank row where the duplicate was refused is not written to the
    // pharmacy's copy.
    EXPECT_EQ(one("select count(*) from YF_MZCFMX where trim(CFLSH0)=?", {number.trimmed()}), "6");

    // Shown again as written.
    visit().CurOperYwdh.HerbalCFLSH0.clear();
    // The remembered number has just been cleared, so the page has to find the saved prescription
    // again without it.
    herbal->ShowPage();
    EXPECT_EQ(s(Find<QLineEdit>(herbal, "EditCYCFH")->text().trimmed()), s(number.trimmed()));
    EXPECT_EQ(Find<QSpinBox>(herbal, "EditZYTS")->value(), 7);
    EXPECT_EQ(Find<QSpinBox>(herbal, "EditDJTS")->value(), 7);
    EXPECT_EQ(s(Find<TInputEditBDE>(herbal, "IptEdtCYYF")->text()), "口服");
    // A sheet being written keeps a blank row at the end, but a stored one shows just its six
    // herbs.
    ASSERT_EQ(herbal->Lines().rowCount(), 6);
    EXPECT_EQ(s(cell(2, "YPMC00")), "白术");
    // Compared as numbers because the stored values may come back with decimals. The total is 12 g
    // x 7 = 84 g.
    EXPECT_EQ(cell(2, "CSL000").toDouble(), 12.0);
    EXPECT_EQ(cell(2, "YPZSL0").toDouble(), 84.0);
}

// The herbs' 药品总量 and the sheet's 总金额 are worked out again whenever a dose or the
// number of doses changes, before any save (0.1 yuan a gram), and the save keeps them.
TEST_F(HerbalSaveWindowTest, TheTotalsFollowEveryDoseAndTheDosesBeforeTheSave)
{
    open();
    click(C::TBtnAdd);
    ASSERT_EQ(Find<QSpinBox>(herbal, "EditZYTS")->value(), 3);
    pick(0, QStringLiteral("hq"));
    dose(0, QStringLiteral("30"));
    pick(1, QStringLiteral("dg"));
    dose(1, QStringLiteral("10"));
    auto amount = [this] { return Find<QLineEdit>(herbal, "EditCYJE")->text().toDouble(); };
    EXPECT_EQ(cell(0, "YPZSL0").toDouble(), 90.0);
    EXPECT_EQ(amount(), 12.0) << "(30 + 10) g for 3 doses";

    // The cases build on one another: each starts from the sheet the one before it left, so their
    // order cannot be changed without new figures.
    struct Case {
        const char* step;
        int row;        // the herb whose dose is typed, or -1 for the doses
        const char* typed;
        double first, second, total;
    };
    // Step by step: 20 x 3 = 60 and 10 x 3 = 30, 90 g for 9 yuan; then 20 x 5 = 100 and 10 x 5 =
    // 50, 150 g for 15; then 12 x 5 = 60 beside the 100, 160 g for 16.
    const Case cases[] = {{"the first herb's dose", 0, "20", 60, 30, 9},
                          {"the doses", -1, "5", 100, 50, 15},
                          {"the second herb's dose", 1, "12", 100, 60, 16}};
    for (const Case& c : cases) {
        if (c.row < 0) {
            // No Enter is sent, so the totals have to follow the typing itself.
            typeSpin(Find<QSpinBox>(herbal, "EditZYTS"), QString::fromLatin1(c.typed));
        } else {
            // The cell is edited directly and left with a single Enter, without the walk to the
            // instruction that dose() makes, so the totals must be right before the row is
            // finished.
            DictGrid* grid = Find<DictGrid>(herbal, "DBgEhCYCF");
            QLineEdit* edit = openCellEditor<QLineEdit>(grid, c.row, 3, QStringLiteral("CellEditor"));
            ASSERT_NE(edit, nullptr) << c.step;
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.pending(), 0u) << c.step;
        EXPECT_EQ(cell(0, "YPZSL0").toDouble(), c.first) << c.step;
        EXPECT_EQ(cell(1, "YPZSL0").toDouble(), c.second) << c.step;
        EXPECT_EQ(amount(), c.total) << c.step;
    }
    const QString number = Find<QLineEdit>(herbal, "EditCYCFH")->text().trimmed();
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(one("select CFZJE0 from YS_CFXXB0 where trim(CFLSH0)=?", {number}).toDouble(), 16.0)
        << "the save keeps what was shown";
    EXPECT_EQ(amount(), 16.0);
}

// A herbal prescription is taken some times a day (its lines keep that frequency), but
// each herb's dose is the dose of one whole 剂: 药品总量 is the dose times the doses, and
// stays so when a stored prescription is modified and its dose or doses change.
TEST_F(HerbalSaveWindowTest, AHerbsTotalIsItsDoseTimesTheDosesWhateverTimesADayItIsTaken)
{
    // The stored prescription has 5 doses and is taken 3 times a day. Its lines hold 15 x 5 = 75 g
    // and 10 x 5 = 50 g, together 125 g or 12.5 yuan, so the figures already agree before anything
    // is changed.
    journal.exec({"insert into YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YSGZH0, YPDLBH, CFXZ00, CFZT00, "
                  "SRRQ00, SRSJ00, ZYTS00, ZYMRCS, ZYMRJS, CFZJE0) values ('7400981', 402, ?, ?, ?, 1001, '2', '0', "
                  "'1', '20240301', '09:10:00', 5, 3, 1, 12.5)",
                  {SaveGhid, QString::fromLatin1(SaveGhh), SavePatient}});
    journal.exec("insert into YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YFID00, ZJYFID, PCID00, "
                 "CSL000, JLDW00, YPZSL0, CFDW00, ZHL000, SFZBY0, THBZ00, ZFFSBZ) values "
                 "(7400982, '7400981', 7201, '黄芪', '饮片', 0.1, '1', '1', 'TID', 15, 'g', 75, 'g', 1, 'N', '0', 'N'), "
                 "(7400983, '7400981', 7202, '当归', '饮片', 0.1, '1', '1', 'TID', 10, 'g', 50, 'g', 1, 'N', '0', 'N')");
    journal.exec({"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YSGZH0, YSXM00, ZYTS00, YPDLBH, "
                  "CFXZ00, CFZT00, SRRQ00, SRSJ00, CFZJE0) values ('7400981', 402, ?, ?, ?, 1001, '张明', 5, '2', "
                  "'0', '0', '20240301', '09:10:00', 12.5)",
                  {SaveGhid, QString::fromLatin1(SaveGhh), SavePatient}});
    open();
    ASSERT_EQ(s(Find<QLineEdit>(herbal, "EditCYCFH")->text().trimmed()), "7400981");
    click(C::TBtnEdit);
    ASSERT_NE(visit().EditFlagHerbal, 0) << "being modified";
    auto amount = [this] { return Find<QLineEdit>(herbal, "EditCYJE")->text().toDouble(); };
    struct Case {
        const char* step;
        int row;  // the herb whose dose is typed, or -1 for the doses
        const char* typed;
        double first, second, total;
    };
    // 20 x 5 = 100 and 10 x 5 = 50 give 15 yuan; with 7 doses they become 140 and 70, or 21 yuan.
    // If the three times a day were counted in, the first figure would be 300.
    const Case cases[] = {{"the first herb's dose", 0, "20", 100, 50, 15}, {"the doses", -1, "7", 140, 70, 21}};
    for (const Case& c : cases) {
        if (c.row < 0) {
            typeSpin(Find<QSpinBox>(herbal, "EditZYTS"), QString::fromLatin1(c.typed));
        } else {
            DictGrid* grid = Find<DictGrid>(herbal, "DBgEhCYCF");
            QLineEdit* edit = openCellEditor<QLineEdit>(grid, c.row, 3, QStringLiteral("CellEditor"));
            ASSERT_NE(edit, nullptr) << c.step;
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(cell(0, "YPZSL0").toDouble(), c.first) << c.step;
        EXPECT_EQ(cell(1, "YPZSL0").toDouble(), c.second) << c.step;
        EXPECT_EQ(amount(), c.total) << c.step;
    }
    // Boxes raised while editing are discarded here, so the count after the save speaks for the
    // save alone.
    boxes.take();
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    // trim_scale drops the trailing zeros so that the totals compare as plain numbers, and the
    // order by drug fixes which comes first.
    EXPECT_EQ(s(one("select string_agg(trim_scale(YPZSL0)::text, ',' order by YPNM00) from YS_CFMX00 "
                    "where CFLSH0 = '7400981'")),
              "140,70");
    EXPECT_EQ(one("select CFZJE0 from YS_CFXXB0 where CFLSH0 = '7400981'").toDouble(), 21.0);
}

// After a herbal save the header shows the visit's unpaid total, and keeps showing it
// when the window is activated again (a dialog of the save closed, the doctor came back
// from another window): the balance refreshed on activation does not drop it.
TEST_F(HerbalSaveWindowTest, TheUnpaidTotalStaysInTheCaptionAfterTheSave)
{
    open();
    visit().CurBrxx.YBMC00 = QStringLiteral("自费");
    click(C::TBtnAdd);
    pick(0, QStringLiteral("hq"));
    dose(0, QStringLiteral("30"));
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(visit().EditFlagHerbal, 0);
    auto* caption = Find<QLineEdit>(window, "EditBRXX");
    // 30 g x 3 doses x 0.1 yuan is 9. Just the end of the caption is compared, leaving the
    // patient's details before it free.
    EXPECT_TRUE(caption->text().endsWith(QStringLiteral(" 未记帐费用:9元"))) << s(caption->text());
    window->FormActivate();
    EXPECT_TRUE(caption->text().endsWith(QStringLiteral(" 未记帐费用:9元"))) << "after the window is activated: "
                                                                              << s(caption->text());
    // Charged at the desk meanwhile: the next activation shows what is left.
    journal.exec({QStringLiteral("update YF_MZCF00 set CFZT00='1' where GHID00=?"), {SaveGhid}});
    // The state was changed directly in the database, so the window can learn of it only by
    // reading again; a total kept from the save would still say 9.
    window->FormActivate();
    EXPECT_TRUE(caption->text().endsWith(QStringLiteral(" 未记帐费用:0元"))) << s(caption->text());
}

// Every new herbal prescription takes the default whole-dose instruction, the second of a
// visit as the first.
TEST_F(HerbalSaveWindowTest, ASecondNewPrescriptionTakesTheDefaultWholeDoseInstructionToo)
{
    journal.exec("insert into BM_YPYFSM (YFSMID, YFSMMC, PYSM00) values ('93', '水煎服测试', 'SJFCS')");
    // The guard removes the row on any way out of the test, including a failed ASSERT, and does so
    // before TearDown runs.
    auto clean = qScopeGuard([this] { journal.exec("delete from BM_YPYFSM where YFSMID='93'"); });
    // The hospital's default whole-dose instruction, not required.
    systemParameter("YS_ZYCFKJSMRZJZFID", QStringLiteral("93;N"));
    // Opens the window with the same default usage as open(), after the instruction and the
    // parameter naming it are in place.
    openVisitWindow(saveVisit(), [](EncounterWindowState& st) {
        st.FDefaultDecoctionId = QStringLiteral("91");
        st.FDefaultDecoctionName = QStringLiteral("煎服");
    });
    herbal = dynamic_cast<HerbalPrescriptionPage*>(PartsOf(window).Pages().Page(PageTag::Herbal));
    ASSERT_NE(herbal, nullptr);
    showSheet(PageTag::Herbal);
    auto* note = Find<TInputEditBDE>(herbal, "InputEditBDE_ZYZJZF");
    // The second round starts from what the first save left behind, which is where a default
    // applied just once would be missing.
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        click(C::TBtnAdd);
        ASSERT_EQ(visit().EditFlagHerbal, 2);
        EXPECT_EQ(s(note->text()), "水煎服测试");
        pick(0, QStringLiteral("hq"));
        dose(0, QStringLiteral("30"));
        click(C::TBtnSave);
        EXPECT_EQ(boxes.pending(), 0u);
        ASSERT_EQ(visit().EditFlagHerbal, 0);
    }
    // The count shows that both prescriptions were stored, and equal lowest and highest ids show
    // that they do not carry different instructions.
    EXPECT_EQ(one("select count(*) || ':' || min(ZJZFID) || ':' || max(ZJZFID) from YS_CFXXB0 where GHID00=? "
                  "and YPDLBH='2'",
                  {SaveGhid}),
              "2:93:93");
}

// With the syndrome-differentiation service offered (YS_XZZYBZLZ "Y"), a herbal save
// opens "选择中医辨证论治" after its commit; the service chosen is requested for the visit
// and executed at once by the doctor's department.
TEST_F(HerbalSaveWindowTest, AHerbalSaveOffersTheSyndromeServiceWhichIsRequestedAndExecuted)
{
    journal.exec("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMMC, ZLXMBH, LBBZ00, LBBH00, DW0000, PYSM00, SFJE00) values "
                 "(990001, '中医辨证论治', '中医辨证论治', 'ZYBZ99', '1', '5', '次', 'zybzlz', 0)");
    journal.exec("insert into YS_ZYBZLZ (ZLXMID, MRGHLB, XSXH00) values (990001, '1', 1)");
    // The doctor signs the execution with the code he logged in with.
    journal.exec("insert into BM_YGBM00 (YGBH00, ZWXM00, XKH000) values (7400990, '张明', 'ZM7400')");
    Login().LoginUserCode = QStringLiteral("ZM7400");
    // The execution records are found through the requests, so they must be deleted first; once
    // the requests are gone the subquery would match nothing. The login code is cleared too, since
    // it outlives this test's own objects.
    auto clean = qScopeGuard([this] {
        Login().LoginUserCode.clear();
        journal.exec("delete from BM_YGBM00 where YGBH00=7400990");
        for (const char* sql : {"delete from YJ_YWZXJL where YJDJH0 in (select YJDJH0 from YJ_YW0000 where ZLXMID=990001)",
                                "delete from YJ_YW0000 where ZLXMID=990001", "delete from YS_ZYBZLZ where ZLXMID=990001",
                                "delete from BM_ZLZD00 where ZLXMID=990001"})
            journal.exec(QString::fromLatin1(sql));
    });
    WsParams.YS_XZZYBZLZ = true;
    open();
    click(C::TBtnAdd);
    pick(0, QStringLiteral("hq"));
    dose(0, QStringLiteral("30"));
    int offered = 0;
    // The answer has to be registered before the save is clicked, because the dialog opens and is
    // answered during that click. If a control is missing the script returns 0, which is a
    // rejection, and the later checks fail.
    dialogs.expect(QStringLiteral("FrmYS_ZYBZLZ"), [&offered](QWidget* d) {
        ++offered;
        auto* box = ScriptedDialogs::child<TExpandComboBox>(d, QStringLiteral("EComboTSBZ"));
        auto* ok = ScriptedDialogs::child<QPushButton>(d, QStringLiteral("BtnOK"));
        if (!box || !ok)
            return 0;
        EXPECT_EQ(d->windowTitle().toStdString(), "选择中医辨证论治");
        // The service is chosen by its id and not by its place in the list, so other entries would
        // not change the choice.
        box->setCurrentIndex(int(box->Values.indexOf(QStringLiteral("990001"))));
        ok->click();
        return int(QDialog::Accepted);
    });
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(visit().EditFlagHerbal, 0);
    EXPECT_FALSE(his.inTransaction());
    // The fields are the number of requests, their state, the executed quantity and the requesting
    // department. The count of 1 also shows that the service was not requested twice.
    EXPECT_EQ(one("select concat_ws('|', count(*), max(XMZT00), max(ZXSL00), max(KDKSBH)) from YJ_YW0000 "
                  "where ZLXMID=990001 and ZYGHID=?",
                  {SaveGhid}),
              "1|3|1.00|101")
        << "one service, executed at once by the doctor's department";
    WsParams.YS_XZZYBZLZ = false;
}

TEST_F(HerbalSaveWindowTest, TheHeaderChecksStopTheSave)
{
    open();
    click(C::TBtnAdd);
    pick(0, QStringLiteral("hq"));
    dose(0, QStringLiteral("30"));
    // The combo box has to be editable before setEditText() can have an effect. The 2 decocted
    // doses stay within the default 3, so the doses rule does not get in ahead of the check meant
    // here.
    Find<QComboBox>(herbal, "ECbMRFYCS")->setEditable(true);
    Find<QSpinBox>(herbal, "EditDJTS")->setValue(2);
    Find<QComboBox>(herbal, "ECbMRFYCS")->setEditText(QStringLiteral("4"));
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请选择每日服用次数"));
    // A refused save leaves the sheet open as a new one, with no header row written and no
    // transaction left behind.
    EXPECT_EQ(visit().EditFlagHerbal, 2);
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid}), "0");
    EXPECT_FALSE(his.inTransaction());
}

// A herb is left for the next one only when the herbs pass their checks.
TEST_F(HerbalSaveWindowTest, AHerbWithoutADoseOrBeyondTheStockIsNotLeftForTheNext)
{
    // With 3 doses, 30 g needs 90 g and is more than the 50 in stock, while 15 g needs 45 g and
    // fits.
    journal.exec("update YF_YPKCXX set SJKCSL=50 where YFBMBH=402 and YPNM00=7201");
    open();
    click(C::TBtnAdd);
    pick(0, QStringLiteral("hq"));
    // The zero gets through the dose cell and the two cells after it; the refusal comes with the
    // last Enter, when the row would be left.
    dose(0, QStringLiteral("0"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("次用量不能为0"));
    EXPECT_EQ(herbal->Lines().rowCount(), 1) << "no next herb";

    // dose() expects to start on column 3, so this call also checks that the refusal of the zero
    // brought the cursor back there.
    dose(0, QStringLiteral("30"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("在'中药房'中,药品:'黄芪'库存不足！"));
    EXPECT_EQ(herbal->Lines().rowCount(), 1);
    EXPECT_EQ(Find<DictGrid>(herbal, "DBgEhCYCF")->currentIndex().column(), 3) << "the dose is where to mend it";

    dose(0, QStringLiteral("15"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(herbal->Lines().rowCount(), 2) << "45 g of 50 in stock: the next herb";
}

// The over-dose reasons a doctor gives while herbs are quoted: the same reason for every
// herb asked about, or none.
class ReasonGivingDialogs : public IPrescriptionDialogs {
public:
    bool ConfirmOverDose(DbSession&) override { return true; }
    QString ChooseOverDoseReason(DbSession&) override
    {
        // Counts the questions as well as answering them, so a test can tell a herb that was asked
        // about from one that was passed over.
        ++asked;
        return reason;
    }
    bool AskIdNumber(const QString&, QString&) override { return false; }
    bool AskNarcoticPatientData(DbSession&, DbId, PatientIdentity&) override { return false; }
    void ShowHerbalPickupNotice(int) override {}
    // Left empty, it stands for a doctor who gives no reason.
    QString reason;
    int asked = 0;
};

// An earlier herbal prescription of the patient quoted with 上一方: two herbs above their
// maximum single dose of 60 g take the reason the doctor gives as their instruction, or
// lose their dose when none is given; the herb within it stays as written. A workstation
// that refuses over-doses ("N") asks nothing on a quote.
TEST_F(HerbalSaveWindowTest, QuotedHerbsAboveTheirMaximumDoseTakeAReasonOrLoseTheirDose)
{
    // Moves the sequence forward and never back, so numbers drawn from now on lie above the
    // 7400961 inserted below and cannot collide with it.
    journal.exec("select setval('SQ_YS_CFXXB0_CFLSH0', greatest((select last_value from SQ_YS_CFXXB0_CFLSH0), 7400970))");
    // The source belongs to another visit of the same patient, which makes it an earlier
    // prescription and not one of the visit being opened.
    journal.exec({"insert into YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YSGZH0, YPDLBH, CFXZ00, SRRQ00, "
                 "SRSJ00, ZYTS00) values ('7400961', 402, 7400011, '740011', ?, 1001, '2', '0', '20240301', "
                 "'09:10:00', 5)",
                 {SavePatient}});
    // 90 and 75 are above the limit of 60, and 10 is below it. One of the two high doses has an
    // instruction and the other has none, so both replacing and filling in are covered.
    journal.exec("insert into YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, CSL000, JLDW00, YPZSL0, "
                 "CFDW00, ZHL000, YYZF00) values "
                 "(7400962, '7400961', 7201, '黄芪', '饮片', 0.1, 90, 'g', 450, 'g', 1, '先煎'), "
                 "(7400963, '7400961', 7202, '当归', '饮片', 0.1, 75, 'g', 375, 'g', 1, null), "
                 "(7400964, '7400961', 7203, '白术', '饮片', 0.1, 10, 'g', 50, 'g', 1, '后下')");
    auto cleanSource = qScopeGuard([this] {
        journal.exec("delete from YS_CFMX00 where CFLSH0 = '7400961'");
        journal.exec("delete from YS_CFXXB0 where CFLSH0 = '7400961'");
    });
    struct Case {
        const char* rule;    // YS_CDJLSFTCZF
        const char* reason;  // what the doctor chooses
        int asked;
        const char* lines;   // drug:dose:instruction, by drug
    };
    // With "Y" and a reason, both high doses stay and their instruction becomes the reason. With
    // no reason the dose is emptied but the instruction is kept, so 7202, which had none, reads
    // "7202::". With "N" the lines arrive as they were written.
    const Case cases[] = {
        {"Y", "病情需要", 2, "7201:90:病情需要 7202:75:病情需要 7203:10:后下"},
        {"Y", "", 2, "7201::先煎 7202:: 7203:10:后下"},
        {"N", "病情需要", 0, "7201:90:先煎 7202:75: 7203:10:后下"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + "/" + c.reason);
        // The enumeration's values are the letters themselves, so the first character of the rule
        // converts directly. It is set before the window opens.
        WsParams.YS_CDJLSFTCZF = static_cast<YesNoM>(c.rule[0]);
        open();
        ReasonGivingDialogs answers;
        answers.reason = QString::fromUtf8(c.reason);
        // The page gets a plain pointer to an object living in this round of the loop, so it must
        // be taken away again before the round ends.
        herbal->Draft().dialogs = &answers;
        click(C::TBtnAdd);
        click(C::TBtnPrev);
        EXPECT_EQ(answers.asked, c.asked);
        // Sorted by drug id, so the comparison does not depend on the order of the rows in the
        // grid. Rows without a drug, such as a blank last one, are passed over.
        std::map<QString, QString> byDrug;
        auto& lines = herbal->Lines();
        for (int r = 0; r < lines.rowCount(); ++r) {
            const QString drug = lines.text(r, QStringLiteral("YPNM00")).trimmed();
            if (!drug.isEmpty())
                byDrug[drug] = drug + u':' + lines.text(r, QStringLiteral("CSL000")).trimmed() + u':' +
                               lines.text(r, QStringLiteral("YYZF00")).trimmed();
        }
        QStringList shown;
        for (const auto& [drug, line] : byDrug)
            shown << line;
        EXPECT_EQ(s(shown.join(u' ')), c.lines);
        // Boxes from quoting are not what this test checks; they are removed so that they do not
        // carry over into the next case.
        boxes.take();
        herbal->Draft().dialogs = nullptr;
        // The next case opens its own window, so the edited sheet of this one does not reach it.
        closeWindow();
    }
    WsParams.YS_CDJLSFTCZF = YesNoM::No;
}

}  // namespace
