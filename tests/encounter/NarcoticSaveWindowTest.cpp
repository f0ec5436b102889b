// A narcotic prescription written in the encounter window offscreen with the doctor's keys:
// the narcotic drug found within the doctor's levels, eight days refused by the seven-day
// rule, seven days saved with the narcotic character, the pharmacy's drug class and the
// narcotic diagnosis.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "SaveFixture.h"
#include "encounter/EncounterWindows.h"
#include "prescription/WesternPage.h"
#include "support/GridCells.h"
#include "support/TestLogin.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabBar>
#include <QScopeGuard>
#include <QTest>

namespace {

using C = EncounterCommand;

// Writes narcotic prescriptions through the narcotic sheet's grid, look-ups and header, then
// checks the messages shown and the rows stored. SetUp plants two drugs, their stock and three
// diagnoses; open sets the doctor's levels and permitted kinds and finds the page; pick and
// typeCell fill a line. Answers to question boxes are queued before the click or choice that
// raises them, and what was shown is checked or taken afterwards. Tests that compare settings
// close and reopen the window for each one, since open sets the state anew.
class NarcoticSaveWindowTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        InsertSaveVisitRows(journal);
        clean();
        // The dose figures agree with the package: 30 mg x 10 tablets = 300, and 2.5 mg x 20 = 50.
        // 7301 has MZDJ00 1 and 7302 has SJDJ00 3, so each drug is tried against a different one
        // of the doctor's levels.
        journal.exec("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, MZFYDW, KCDW00, NSBL00, "
                     "M2J000, K2J000, LSJ000, PYSM00, MZDJ00, SJDJ00) values "
                     "(7301, 'D01', '盐酸吗啡缓释片', '30mg*10片', '0', 'mg', '片', '盒', 1, 30, 300, 45, 'ysmfhsp', '1', '0'), "
                     "(7302, 'D02', '地西泮片', '2.5mg*20片', '0', 'mg', '片', '盒', 1, 2.5, 50, 3.6, 'dxpp', '0', '3')");
        journal.exec("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) values (401, 7301, 3000), (401, 7302, 500)");
        // 72 and 73 share one name and differ only in pinyin and number, so only the stored number
        // can tell which of the two was chosen.
        journal.exec("insert into BM_DMZD00 (BZID00, BZBH00, BZMC00, PYSM00) values (71, 'DM71', '癌性疼痛', 'axtt'), "
                     "(72, 'DM72', '术后急性疼痛', 'shjxtt'), (73, 'DM73', '术后急性疼痛', 'shtt')");
        WsParams.YS_ZJCFSCFMRWZ = RxEntryColumn::Drug;
        WsParams.YS_XZCXSJ = WesternDurationRule::Days15;
        WsParams.YS_CFXXB0_DCFXE = 500;
        LogInDoctor();
    }
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        clean();
        CleanSaveVisitRows(journal);
    }
    // Stock goes before its drugs and pharmacy links before the pharmacies. Stock is removed by
    // drug, so a test that stocks 7301 in another pharmacy needs no clean-up of its own.
    // Pharmacies 402 and 403 exist only in some tests; deleting them is harmless otherwise.
    void clean()
    {
        for (const char* sql : {"delete from YF_YPKCXX where YPNM00 in (7301, 7302)",
                                "delete from BM_YD0000 where YPNM00 in (7301, 7302)",
                                "delete from BM_DMZD00 where BZID00 in (71, 72, 73)",
                                "delete from XT_YFFWFX where YFBMBH in (402, 403)",
                                "delete from BM_BMBM00 where BMBH00 in (402, 403)"})
            journal.exec(QString::fromLatin1(sql));
    }
    // Only the psychotropic level varies between callers. The other settings let the doctor write
    // narcotics and every kind in "012".
    void open(const char* psychotropicLevel = "2")
    {
        openVisitWindow(saveVisit(),
                        [psychotropicLevel](EncounterWindowState& st) {
                            st.FPrescriberLevels.CFJB00 = QStringLiteral("2");
                            st.FPrescriberLevels.MZDJ00 = QStringLiteral("1");
                            st.FPrescriberLevels.SJDJ00 = QString::fromLatin1(psychotropicLevel);
                            st.FMayPrescribeNarcotics = true;
                            st.FAllowedCfKinds = QStringLiteral("012");
                        });
        // The narcotic sheet is an object of the western page's class under another tag, with its
        // own widget names, such as DBgEhDMCF for the grid.
        page = dynamic_cast<WesternPrescriptionPage*>(PartsOf(window).Pages().Page(PageTag::Narcotic));
        ASSERT_NE(page, nullptr);
        showSheet(PageTag::Narcotic);
    }
    // The first letter in the cell opens the look-up; the rest goes into its list.
    int pick(int row, int column, const QString& letters, TInputEditBDE* lookup, bool choose = true)
    {
        DictGrid* grid = Find<DictGrid>(page, "DBgEhDMCF");
        grid->setFocus();
        grid->GoTo(row, column);
        QTest::keyClick(grid, letters[0].toLatin1());
        QCoreApplication::processEvents();
        EXPECT_TRUE(lookup->isVisible());
        TfrmdisplayinputBDE* hint = lookup->hintWindow();
        QTest::keyClicks(hint->SearchEdit(), letters.mid(1));
        QCoreApplication::processEvents();
        // Counted before the closing key is sent, while the list still shows the search. The count
        // is the result, so a caller can check what was offered without choosing it.
        const int rows = hint->rowCount();
        // Return only when a row is wanted and there is one; otherwise Escape leaves the list.
        QTest::keyClick(hint->SearchEdit(), choose && rows > 0 ? Qt::Key_Return : Qt::Key_Escape);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The first Escape went to the list. This one goes to the look-up itself, so that a
        // following pick starts from the grid again.
        if (!choose || rows == 0)
            QTest::keyClick(lookup, Qt::Key_Escape);
        return rows;
    }
    // Replaces the cell's whole text, so a value refused once can be corrected in place, as the
    // first test does with 8 and then 7.
    void typeCell(int row, int column, const QString& text)
    {
        QLineEdit* edit = openCellEditor<QLineEdit>(Find<DictGrid>(page, "DBgEhDMCF"), row, column, QStringLiteral("CellEditor"));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Joined columns make one string to compare. A null or missing result reads as an empty
    // string, while a count of no rows reads as "0".
    QString one(const QString& sql, const QVariantList& values = {}) { return journal.scalar({sql, values}).toString().trimmed(); }

    DbSession& journal = module.Journal;
    // Set by open, and so replaced each time a test closes the window and opens it again; a
    // pointer kept from before the closing must not be used.
    WesternPrescriptionPage* page = nullptr;
};

// Saves the same line twice, first with eight days and then with seven. The refusal must leave the
// sheet in writing and store nothing, so that correcting one cell is enough for the second save to
// pass.
TEST_F(NarcoticSaveWindowTest, EightDaysAreRefusedAndSevenSaveWithTheNarcoticKindAndClass)
{
    open();
    click(C::TBtnAdd);
    // The flag is 2 while a new prescription is being written and 0 once it has been saved.
    ASSERT_EQ(visit().EditFlagNarcotic, 2);
    EXPECT_EQ(Find<DictGrid>(page, "DBgEhDMCF")->objectName(), "DBgEhDMCF");
    EXPECT_EQ(Find<TInputEditBDE>(page, "IptEdtDMYP")->objectName(), "IptEdtDMYP");
    // Read before the save, because the stored rows are looked up by this number afterwards.
    const QString number = Find<QLineEdit>(page, "EditDMCFH")->text().trimmed();
    // The name is set directly, without the dictionary list. It belongs to one planted row only,
    // and the save is expected to store that row's number, 71.
    Find<TInputEditBDE>(page, "IptEdtDMZD")->setText(QStringLiteral("癌性疼痛"));
    Find<QLineEdit>(page, "IptEdtBRDZ")->setText(QStringLiteral("鼓楼区五一路8号"));

    ASSERT_EQ(pick(0, 1, QStringLiteral("ysmf"), Find<TInputEditBDE>(page, "IptEdtDMYP")), 1);
    EXPECT_EQ(s(page->Lines().text(0, QStringLiteral("YPMC00")).trimmed()), "盐酸吗啡缓释片");
    typeCell(0, 3, QStringLiteral("30"));
    pick(0, 5, QStringLiteral("kf"), Find<TInputEditBDE>(page, "IptEdtDMYF"));
    pick(0, 6, QStringLiteral("mrsc"), Find<TInputEditBDE>(page, "IptEdtDMPC"));
    typeCell(0, 7, QStringLiteral("8"));

    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("毒麻药品最多只能开7天"));
    EXPECT_EQ(visit().EditFlagNarcotic, 2) << "still being written";
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid}), "0");

    typeCell(0, 7, QStringLiteral("7"));
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagNarcotic, 0);
    EXPECT_FALSE(his.inTransaction());
    // concat_ws leaves nulls out, so a column that was not filled shortens the string and the
    // comparison fails.
    EXPECT_EQ(one("select concat_ws('|', CFXZ00, YPDLBH, BZID00, BRDZ00, ZYTS00) from YS_CFXXB0 where trim(CFLSH0)=?",
                  {number}),
              "1|0|71|鼓楼区五一路8号|1");
    // The days stored are the corrected 7, and the chosen frequency is stored by its code, TID.
    EXPECT_EQ(one("select concat_ws('|', YPNM00, YYSJ00, PCID00) from YS_CFMX00 where trim(CFLSH0)=?", {number}),
              "7301|7|TID");
    // The pharmacy's own record is checked as well: it carries the narcotic character and the
    // diagnosis by name.
    EXPECT_EQ(one("select concat_ws('|', CFXZ00, BZMC00) from YF_MZCF00 where trim(CFLSH0)=?", {number}),
              "1|癌性疼痛");
}

// The narcotic diagnosis is chosen from its dictionary: Enter on an empty one says so and
// keeps the focus; the row chosen (of two with the same name) is the one saved; the arrows
// and Enter walk the header.
TEST_F(NarcoticSaveWindowTest, TheDiagnosisIsChosenFromItsDictionaryAndTheChosenRowIsSaved)
{
    open();
    click(C::TBtnAdd);
    const QString number = Find<QLineEdit>(page, "EditDMCFH")->text().trimmed();
    TInputEditBDE* diagnosis = Find<TInputEditBDE>(page, "IptEdtDMZD");
    ASSERT_FALSE(diagnosis->isReadOnly());
    diagnosis->setFocus();
    QTest::keyClick(diagnosis, Qt::Key_Return);
    const auto told = boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("病症不能为空！"));
    EXPECT_EQ(s(told.caption), "提示框");
    EXPECT_TRUE(diagnosis->hasFocus());
    // The right arrow is held back by the same check as Enter, with its own message, so an empty
    // diagnosis cannot be passed that way either.
    QTest::keyClick(diagnosis, Qt::Key_Right);
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("病症不能为空！"));
    EXPECT_TRUE(diagnosis->hasFocus());

    // The pinyin of the second 术后急性疼痛.
    QTest::keyClick(diagnosis, 's');
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = diagnosis->hintWindow();
    ASSERT_TRUE(hint->isVisible());
    // With the first letter this makes "shtt", the code of 73. The code of 72 is "shjxtt", so it
    // drops out at the third letter and one row remains.
    QTest::keyClicks(hint->SearchEdit(), QStringLiteral("htt"));
    QCoreApplication::processEvents();
    ASSERT_EQ(hint->rowCount(), 1);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(s(diagnosis->text()), "术后急性疼痛");
    EXPECT_TRUE(Find<QLineEdit>(page, "IptEdtBRDZ")->hasFocus()) << "the choice's Enter goes on to the address";
    QTest::keyClicks(Find<QLineEdit>(page, "IptEdtBRDZ"), QStringLiteral("No.8"));
    // The caret stands behind text just typed, and the left arrow still goes back to the diagnosis
    // and does not move within the address.
    QTest::keyClick(Find<QLineEdit>(page, "IptEdtBRDZ"), Qt::Key_Left);
    EXPECT_TRUE(diagnosis->hasFocus());
    // One step further left is the pharmacy. The header therefore runs pharmacy, diagnosis,
    // address, and Enter on the address leads into the grid.
    QTest::keyClick(diagnosis, Qt::Key_Left);
    EXPECT_TRUE(Find<QComboBox>(page, "CmbDMLYF")->hasFocus());
    Find<QLineEdit>(page, "IptEdtBRDZ")->setFocus();
    QTest::keyClick(Find<QLineEdit>(page, "IptEdtBRDZ"), Qt::Key_Return);
    EXPECT_TRUE(Find<DictGrid>(page, "DBgEhDMCF")->hasFocus());
    EXPECT_EQ(boxes.pending(), 0u);

    ASSERT_EQ(pick(0, 1, QStringLiteral("ysmf"), Find<TInputEditBDE>(page, "IptEdtDMYP")), 1);
    typeCell(0, 3, QStringLiteral("30"));
    pick(0, 5, QStringLiteral("kf"), Find<TInputEditBDE>(page, "IptEdtDMYF"));
    pick(0, 6, QStringLiteral("mrsc"), Find<TInputEditBDE>(page, "IptEdtDMPC"));
    typeCell(0, 7, QStringLiteral("3"));
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagNarcotic, 0);
    // 73 and not 72: the row that was chosen is stored, which a search by the shared name could
    // not ensure.
    EXPECT_EQ(one("select concat_ws('|', BZID00, BRDZ00) from YS_CFXXB0 where trim(CFLSH0)=?", {number}), "73|No.8");
    // Shown again, the saved diagnosis is no lookup to open.
    ASSERT_TRUE(diagnosis->isReadOnly());
    EXPECT_EQ(s(diagnosis->text()), "术后急性疼痛");
    // The same kind of key press opened the list while the sheet was being written; on the saved,
    // read-only field it must not.
    QTest::keyClick(diagnosis, 'a');
    QCoreApplication::processEvents();
    EXPECT_FALSE(diagnosis->hintWindow()->isVisible());
}

// 地西泮 has SJDJ00 3. A doctor of level 3 is offered it and one of level 4 is not, so a lower number
// reaches further.
TEST_F(NarcoticSaveWindowTest, APsychotropicDrugIsOfferedAtOrAboveTheDoctorsLevel)
{
    open("3");
    click(C::TBtnAdd);
    EXPECT_EQ(pick(0, 1, QStringLiteral("dxp"), Find<TInputEditBDE>(page, "IptEdtDMYP"), false), 1) << "level 3 reaches 地西泮 (3)";
    // Cancelling raises a question, so Yes is queued before the click and the boxes shown are
    // taken afterwards, leaving none for the second half of the test.
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnCancel);
    boxes.take();
    closeWindow();
    open("4");
    click(C::TBtnAdd);
    EXPECT_EQ(pick(0, 1, QStringLiteral("dxp"), Find<TInputEditBDE>(page, "IptEdtDMYP"), false), 0) << "level 4 does not";
}

// The narcotic sheet lists the department's western and herbal pharmacies, its default
// first and then by their place where YS_CFFWFXSFPX asks for it; the window keeps the
// first pharmacy of each sheet's list from its show.
TEST_F(NarcoticSaveWindowTest, ThePharmaciesFollowTheirPlaceAndTheFirstOfEachListIsKeptAtShow)
{
    WsParams.YS_CFFWFXSFPX = true;
    journal.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (402, '中药房', '3'), (403, '西药三房', '2')");
    // The default pharmacy gets the last place, 9, and must still stand first in the list, which
    // shows that the default goes before the order by place.
    journal.exec("update XT_YFFWFX set PX0000 = 9 where SLBMBH = 101 and YFBMBH = 401");
    // 402 has place 2 and 403 has place 1, so neither the order of insertion nor the pharmacy
    // number would give the expected list.
    journal.exec("insert into XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00, PX0000) values "
                 "(101, 402, '2', '0', 2), (101, 403, '0', '0', 1)");
    open();
    const EncounterWindowState& st = window->State();
    // Read before a prescription is begun, so these values can only come from the window's
    // opening.
    EXPECT_EQ(st.FDefaultWesternPharmacy, QStringLiteral("西药房")) << "the department's default";
    EXPECT_EQ(st.FDefaultHerbalPharmacy, QStringLiteral("中药房"));
    EXPECT_EQ(st.FDefaultNarcoticPharmacy, QStringLiteral("西药房"));

    click(C::TBtnAdd);
    // Other suites of this executable leave pharmacies of their own in the list.
    const QStringList ours = {QStringLiteral("西药房"), QStringLiteral("西药三房"), QStringLiteral("中药房")};
    // Only the three pharmacies of this test are kept, in the order of the box, so entries between
    // them do not disturb the comparison.
    QStringList listed;
    for (int i = 0; i < Find<QComboBox>(page, "CmbDMLYF")->count(); ++i)
        if (ours.contains(Find<QComboBox>(page, "CmbDMLYF")->itemText(i).trimmed()))
            listed << Find<QComboBox>(page, "CmbDMLYF")->itemText(i).trimmed();
    EXPECT_EQ(listed, ours) << "the default, then by place: PX0000 1 before 2";
    EXPECT_EQ(Find<QComboBox>(page, "CmbDMLYF")->currentText().trimmed(), st.FDefaultNarcoticPharmacy);
}

}  // namespace

namespace {

// A frequency of its period unit for a narcotic line.
void InsertPeriodFrequencies(DbSession& journal)
{
    // Each frequency is once per one unit, so the number typed as the duration counts weeks or
    // hours. Rows already there are left as they are.
    journal.exec("insert into BM_PC0000 (PCID00, PCMC00, ZQCS00, ZQCD00, ZQDW00, BH0000, PYSM00, ORDER0) values "
                 "('N7W', '每周一次', 1, 1, '周', 'N7W', 'mzyc', 7), ('N7H', '每小时一次', 1, 1, '小时', 'N7H', 'mxsyc', 8) "
                 "on conflict do nothing");
}

// Seven days, a week or 168 hours: the narcotic limit at the end of a line, under
// YS_XZCXSJ "Y" or the cached YS_DMYSFXZYYCXSJ "Y"; nothing under other values.
TEST_F(NarcoticSaveWindowTest, ALineOverSevenDaysAWeekOr168HoursIsRefusedUnderEitherSwitch)
{
    InsertPeriodFrequencies(journal);
    // Runs however the test ends, also when an ASSERT leaves it early. The name hides the
    // fixture's clean() inside this test.
    auto clean = qScopeGuard([this] { journal.exec("delete from BM_PC0000 where PCID00 in ('N7W', 'N7H')"); });
    // 169 hourly tablets reach no amount warning and no stock shortage here.
    WsParams.YS_CFXXB0_DCFXE = 100000;
    journal.exec("update YF_YPKCXX set SJKCSL = 20000 where YFBMBH = 401 and YPNM00 = 7301");
    // The cases lie on both sides of seven days: 8 and 7 days, 2 weeks (14 days) and 1 week, 169
    // and 168 hours (7 x 24). The last three keep 8 days and vary the switches: "M" alone lets
    // them pass, while the cached "Y" refuses under "M" and under "N".
    const struct {
        const char* days;
        const char* frequency;  // pinyin
        const char* xzcxsj;
        const char* cached;
        bool refused;
    } cases[] = {
        {"8", "mrsc", "Y", "N", true},   {"7", "mrsc", "Y", "N", false},  {"2", "mzyc", "Y", "N", true},
        {"1", "mzyc", "Y", "N", false},  {"169", "mxsyc", "Y", "N", true}, {"168", "mxsyc", "Y", "N", false},
        {"8", "mrsc", "M", "N", false},  {"8", "mrsc", "M", "Y", true},   {"8", "mrsc", "N", "Y", true},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output, for example 8mrscYN.
        SCOPED_TRACE(std::string(c.days) + c.frequency + c.xzcxsj + c.cached);
        WsParams.YS_XZCXSJ = LetterOf<WesternDurationRule>(QString::fromLatin1(c.xzcxsj));
        // Both switches are set before open, so each case gets a new window that starts under its
        // own values.
        systemParameter("YS_DMYSFXZYYCXSJ", QString::fromLatin1(c.cached));
        open();
        click(C::TBtnAdd);
        ASSERT_EQ(pick(0, 1, QStringLiteral("ysmf"), Find<TInputEditBDE>(page, "IptEdtDMYP")), 1);
        typeCell(0, 3, QStringLiteral("30"));
        pick(0, 5, QStringLiteral("kf"), Find<TInputEditBDE>(page, "IptEdtDMYF"));
        pick(0, 6, QString::fromLatin1(c.frequency), Find<TInputEditBDE>(page, "IptEdtDMPC"));
        typeCell(0, 7, QString::fromLatin1(c.days));
        Find<DictGrid>(page, "DBgEhDMCF")->setFocus();
        // Enter in column 9 ends the line. The limit is therefore checked here without any save,
        // and the row count tells whether the sheet went on to a new line.
        Find<DictGrid>(page, "DBgEhDMCF")->GoTo(0, 9);
        QTest::keyClick(Find<DictGrid>(page, "DBgEhDMCF"), Qt::Key_Return);
        QCoreApplication::processEvents();
        if (c.refused) {
            boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("毒麻药品最多只能开7天"));
            EXPECT_EQ(page->Lines().rowCount(), 1) << "no next line";
        } else {
            EXPECT_EQ(boxes.pending(), 0u);
            EXPECT_EQ(page->Lines().rowCount(), 2) << "the next line";
        }
        // Both outcomes leave a prescription in writing, so each case cancels it with Yes before
        // the window is closed.
        boxes.answer(IMessageBoxes::Yes);
        click(C::TBtnCancel);
        boxes.take();
        closeWindow();
    }
}

// A drug of class "3" is offered while the doctor may write every kind ("012"); a doctor
// limited to western prescriptions is offered only western drugs.
TEST_F(NarcoticSaveWindowTest, AClassThreeDrugIsOfferedUnlessTheKindsAreLimited)
{
    // Class 3 with the same narcotic level as 7301: the doctor's levels let it through, so only
    // the permitted kinds can keep it off the list.
    journal.exec("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, MZFYDW, KCDW00, NSBL00, "
                 "M2J000, K2J000, LSJ000, PYSM00, MZDJ00, SJDJ00) values "
                 "(7303, 'D03', '芬太尼透皮贴', '4.2mg*5贴', '3', 'mg', '贴', '盒', 1, 4.2, 21, 300, 'ftnttpt', '1', '0')");
    journal.exec("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) values (401, 7303, 100)");
    auto clean = qScopeGuard([this] {
        journal.exec("delete from YF_YPKCXX where YPNM00 = 7303");
        journal.exec("delete from BM_YD0000 where YPNM00 = 7303");
    });
    open();
    click(C::TBtnAdd);
    EXPECT_EQ(pick(0, 1, QStringLiteral("ftnt"), Find<TInputEditBDE>(page, "IptEdtDMYP"), false), 1) << "every kind: class 3 too";
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnCancel);
    boxes.take();
    closeWindow();
    open();
    // Changed after open, which has just set "012", and before the look-up is used.
    window->State().FAllowedCfKinds = QStringLiteral("0");
    click(C::TBtnAdd);
    EXPECT_EQ(pick(0, 1, QStringLiteral("ftnt"), Find<TInputEditBDE>(page, "IptEdtDMYP"), false), 0) << "western only";
    // The narcotic of class 0 is still found, so the empty result above comes from the limit on
    // kinds and not from a look-up that finds nothing.
    EXPECT_EQ(pick(0, 1, QStringLiteral("ysmf"), Find<TInputEditBDE>(page, "IptEdtDMYP"), false), 1);
}

// The narcotic pharmacy is changed only on Yes to "真的要改变药房吗？"; a herbal pharmacy
// counts the herbal doses as the periods of every line (the 持续用药 columns hidden) and a
// change of the doses works the totals out again.
TEST_F(NarcoticSaveWindowTest, APharmacyChangeAsksAndAHerbalPharmacyCountsTheDoses)
{
    WsParams.YS_ZYDMSRSFPBCXSL = true;
    // A second pharmacy for the same department, linked with class 2 and stocked with 7301, so
    // that the drug can still be picked after the change.
    journal.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (402, '中药房', '3')");
    journal.exec("insert into XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00) values (101, 402, '2', '0')");
    journal.exec("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) values (402, 7301, 3000)");
    open();
    click(C::TBtnAdd);
    ASSERT_EQ(s(Find<QComboBox>(page, "CmbDMLYF")->currentText()), "西药房");
    // The question is raised while the item is being chosen, so an answer has to be queued before
    // each call.
    auto change = [this] { ASSERT_TRUE(chooseComboItem(Find<QComboBox>(page, "CmbDMLYF"), QStringLiteral("中药房"))); };
    boxes.answer(IMessageBoxes::No);
    change();
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("真的要改变药房吗？"));
    EXPECT_EQ(s(Find<QComboBox>(page, "CmbDMLYF")->currentText()), "西药房") << "No keeps the pharmacy";
    // Column 7 holds the days. It stays visible after No, so the refused change has not touched
    // the grid's layout either.
    EXPECT_FALSE(Find<DictGrid>(page, "DBgEhDMCF")->isColumnHidden(7));

    boxes.answer(IMessageBoxes::Yes);
    change();
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("真的要改变药房吗？"));
    EXPECT_EQ(s(Find<QComboBox>(page, "CmbDMLYF")->currentText()), "中药房");
    EXPECT_TRUE(Find<DictGrid>(page, "DBgEhDMCF")->isColumnHidden(7)) << "the doses count the periods";
    // The doses are set before the line exists, so the first total has to take them from the
    // header and not from a cell.
    Find<QSpinBox>(page, "seEditZYTS")->setValue(5);
    ASSERT_EQ(pick(0, 1, QStringLiteral("ysmf"), Find<TInputEditBDE>(page, "IptEdtDMYP")), 1);
    typeCell(0, 3, QStringLiteral("30"));
    // 30 mg is one tablet, so 1 x 5 doses = 5, although neither a frequency nor days were entered.
    EXPECT_EQ(page->Lines().text(0, QStringLiteral("YPZSL0")).trimmed(), "5") << "30 mg a tablet, 5 doses";
    // Now the line is already written; the total must follow the header to 1 x 6 = 6 without the
    // line being touched.
    Find<QSpinBox>(page, "seEditZYTS")->setValue(6);
    EXPECT_EQ(page->Lines().text(0, QStringLiteral("YPZSL0")).trimmed(), "6");
}

}  // namespace
