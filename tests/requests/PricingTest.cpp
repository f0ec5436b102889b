// Request pricing and detail items: the price lines of one or several requests with their
// limits, the save that makes a request priced, the restore, the charge-item filter, the
// detail items, and the windows "诊疗申请单定价" and "申请项目明细项" as the doctor uses them.
#include "RequestFixture.h"
#include "db/UnitOfWork.h"
#include "requests/PricingWindows.h"
#include "support/FindWidget.h"
#include "support/UserTyping.h"
#include "widgets/DataGrids.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace pricingtest {

using namespace reqtest;

// Puts requests into the database in a chosen state, prices them through the stored procedure, and
// then drives PriceLines, DetailItems and the windows over them. Two connections are at work: `db`
// carries the code under test, while `admin()` plays the other program and, through `committed`,
// reads back what was really committed. Tests therefore follow one order: request and outside rows
// first, then Load, edits, CheckLines and Save. The base SetUp empties the request and price-line
// tables before each test, so some queries name no request number.
class PricingTest : public RequestDb {
protected:
    // A request of the visit priced from its item as the save prices it.
    QString priced(const QString& no, int item, double quantity = 1, const QString& state = "0")
    {
        // The request goes in with state 0 whatever `state` is, so the procedure prices a newly
        // requested item; the wanted state is put on afterwards, within the same unit of work.
        request(no, item, "0", quantity);
        UnitOfWork work(db);
        procs.SP_YJ_YWJJ00.setParam("PYJDJH0", no);
        procs.SP_YJ_YWJJ00.setParam("PCXJJ00", 1);
        procs.SP_YJ_YWJJ00.ExecProc(db);
        db.exec({"update YJ_YW0000 set XMZT00 = ? where YJDJH0 = ?", {state, no}});
        work.commit();
        return no;
    }
    // Gives the first match only, so with several requests loaded the same item in a later request
    // is not found. Without a match it gives -1, which callers here pass on unchecked as a row.
    int lineOf(PriceLines& lines, const QString& sfxmid)
    {
        for (int r = 0; r < lines.lineCount(); ++r)
            if (lines.text(r, "SFXMID") == sfxmid)
                return r;
        return -1;
    }
    // Takes a QVariant so that a test can also set an empty amount, which is a different case from
    // 0.
    void setAmount(PriceLines& lines, int row, const QVariant& amount)
    {
        lines.model().setValue(row, "JJJE00", amount);
    }

    // One set of procedures serves the whole test: SP_YJ_YWJJ00 for `priced` and for
    // DetailItems::Save, SProcYwjj for PriceLines::Restore.
    RequestProcs procs;
};

TEST_F(PricingTest, AmountsMustLieWithinTheLimits)
{
    priced("0000001001", 96002);  // 换药费 8.00 and the hand-priced material (1 to 50)
    struct Case {
        const char* name;
        QVariant amount;
        QVariant upper;  // the material's upper limit on the line
        QString message;
    };
    // Both limits are inclusive: with 1 to 50 on the line, 1 and 50 pass while 0.5 and 50.01 are
    // refused. An upper limit of 0 or none leaves the amount open upwards, hence 5000 passes.
    const Case cases[] = {
        {"no amount", QVariant(), 50, "定价金额不能为空"},
        {"below the lower limit", 0.5, 50, "定价金额低于下限"},
        {"above the upper limit", 50.01, 50, "定价金额超过了上限"},
        {"the lower limit itself", 1, 50, ""},
        {"the upper limit itself", 50, 50, ""},
        {"an upper limit of 0 is none", 5000, 0, ""},
        {"an empty upper limit is none", 5000, QVariant(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded afresh for each case. Nothing is saved, so the amount and limit of one case do
        // not reach the next.
        PriceLines lines(true);
        lines.Load(db, {"0000001001"});
        ASSERT_EQ(lines.lineCount(), 2);
        const int material = lineOf(lines, "97003");
        setAmount(lines, material, c.amount);
        // Only the upper limit is replaced, and only on the loaded line; the lower limit of 1
        // still comes from the dictionary row of 97003.
        lines.model().setValue(material, "SFSX00", c.upper);
        const PriceLines::Problem p = lines.CheckLines();
        EXPECT_EQ(p.message, c.message);
        // The row matters only together with a message, since an empty message means that the
        // lines passed.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(p.row, material);
        }
    }
}

TEST_F(PricingTest, OnlyLinesWithoutADictionaryPriceTakeAnAmount)
{
    priced("0000001002", 96002);
    PriceLines lines(true);
    lines.Load(db, {"0000001002"});
    const int fee = lineOf(lines, "97002"), material = lineOf(lines, "97003");
    EXPECT_FALSE(lines.CellEditable(fee, "JJJE00")) << "8.00 from the dictionary";
    EXPECT_TRUE(lines.CellEditable(material, "JJJE00"));
    // The dictionary price locks the amount of a fixed line, but not its SFCS00.
    EXPECT_TRUE(lines.CellEditable(fee, "SFCS00"));
    EXPECT_FALSE(lines.LineRemovable(fee)) << "a fixed line keeps its item";
    // AppendLine returns the row of the new line, which starts with SFCS00 at 1 and, unlike the
    // fixed lines, may be removed again.
    const int added = lines.AppendLine();
    EXPECT_TRUE(lines.LineRemovable(added));
    EXPECT_EQ(lines.text(added, "SFCS00"), "1");
    PriceLines several(false);
    several.Load(db, {"0000001002"});
    // The fixed mark is taken off first, so that the refusals below can come only from the mode
    // for several requests and not from the line being fixed.
    several.model().setValue(0, "GDBZ00", "N");
    EXPECT_FALSE(several.LineRemovable(0)) << "the window of several requests changes amounts only";
    EXPECT_FALSE(several.CellEditable(0, "XMMC00"));
}

TEST_F(PricingTest, ASavedRequestIsPricedWithItsTotal)
{
    // A quantity of 2 shows which lines follow the request's quantity: the two linked ones are
    // doubled, the line added by hand is not.
    priced("0000001003", 96002, 2);
    PriceLines lines(true);
    lines.Load(db, {"0000001003"});
    setAmount(lines, lineOf(lines, "97003"), 12.5);
    const int added = lines.AppendLine();
    // Choosing the item brings its dictionary price along (3.00 for 97012). The -1 in MXID00 is
    // how an added line differs from one that came from the item's links.
    ASSERT_TRUE(lines.FillChargeItem(db, added, "97012"));
    EXPECT_EQ(lines.text(added, "JJJE00").toDouble(), 3.0);
    EXPECT_EQ(lines.text(added, "MXID00"), "-1");
    lines.AppendLine();  // left without an item: dropped
    ASSERT_EQ(lines.CheckLines().message, QString());
    lines.Save(db);
    // Save opens and commits its own transaction; the caller has nothing to commit.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(committed("select XMZT00 || '/' || ZJE000 from YJ_YW0000 where YJDJH0 = '0000001003'"), "1/44.00")
        << "8.00 × 2 + 12.50 × 2 + 3.00";
    EXPECT_EQ(committed("select string_agg(SFXMID || ':' || FJFYBZ || ':' || ZFJE00, ' ' order by ID0000) "
                        "from YJ_YWJJ00 where YJDJH0 = '0000001003'"),
              "97002:N:16.00 97003:N:25.00 97012:N:3.00");
    // Two linked lines and the filled one remain. The blank fourth line passed CheckLines and was
    // left out by Save.
    EXPECT_EQ(lines.lineCount(), 3) << "the lines are read again";
}

TEST_F(PricingTest, TheNationalCodeFixUpsTouchTheRequestsItemOnly)
{
    // The request's number read as a number is the id of another item (静脉注射 96001),
    // which has a short add-on code of its own.
    priced("0000096001", 96006);
    PriceLines lines(true);
    lines.Load(db, {"0000096001"});
    lines.Save(db);
    // Both items link 97010 with the short code 3315. For 96006 the standard link 97009 carries
    // 331500001, which begins with 3315, so the add-on link takes that longer code.
    EXPECT_EQ(committed("select GJBM00 from XT_ZLSFGX where ZLXMID = 96006 and SFXMID = 97010"), "331500001")
        << "the add-on link of the request's item takes its standard link's code";
    // An update keyed by the request number would have found 96001 and its own standard link
    // 331500999, so this code would no longer read 3315.
    EXPECT_EQ(committed("select GJBM00 from XT_ZLSFGX where ZLXMID = 96001 and SFXMID = 97010"), "3315")
        << "the item whose id equals the request number is untouched";
}

TEST_F(PricingTest, ARequestChargedMeanwhileRefusesTheSave)
{
    priced("0000001004", 96002);
    PriceLines lines(true);
    lines.Load(db, {"0000001004"});
    setAmount(lines, lineOf(lines, "97003"), 9);
    // The state has to change after Load: the lines in memory still belong to an uncharged
    // request, and only Save can notice that the row has moved on to state 2.
    admin().exec("update YJ_YW0000 set XMZT00 = '2' where YJDJH0 = '0000001004'");
    try {
        lines.Save(db);
        ADD_FAILURE() << "saved";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("已经收过费或作废")) << e.text().toStdString();
    }
    // The refusal must also end the transaction, or the session would stay in it after the
    // exception.
    EXPECT_FALSE(db.inTransaction());
    // The 9 was not written. COALESCE turns the still empty amount into "-", so that it differs
    // from the empty string `committed` gives when there is no row.
    EXPECT_EQ(committed("select COALESCE(JJJE00::text, '-') from YJ_YWJJ00 where SFXMID = 97003"), "-");
}

TEST_F(PricingTest, SeveralRequestsArePricedTogether)
{
    priced("0000001005", 96002);
    priced("0000001006", 96002);
    PriceLines lines(false);
    lines.Load(db, {"0000001005", "0000001006"});
    ASSERT_EQ(lines.lineCount(), 4);
    // Item 97003 occurs once in each request, so `lineOf` would reach only the first; the loop
    // prices both. Each request then totals 8.00 + 20 = 28.00 on its own.
    for (int r = 0; r < lines.lineCount(); ++r)
        if (lines.text(r, "SFXMID") == "97003")
            setAmount(lines, r, 20);
    ASSERT_EQ(lines.CheckLines().message, QString());
    lines.Save(db);
    EXPECT_EQ(committed("select string_agg(YJDJH0 || ':' || XMZT00 || ':' || ZJE000, ' ' order by YJDJH0) "
                        "from YJ_YW0000"),
              "0000001005:1:28.00 0000001006:1:28.00");
}

TEST_F(PricingTest, RestorePricesAgainAndNamesWhatIsLeftToPrice)
{
    priced("0000001007", 96002, 1, "1");
    // A hand-entered amount and an added line are put in place before Load. Restore has to undo
    // both: the line with MXID00 -1 goes, taking three lines back to two, and the 30 is cleared,
    // so the material is named as unpriced again.
    admin().exec("update YJ_YWJJ00 set JJJE00 = 30 where SFXMID = 97003");
    admin().exec("insert into YJ_YWJJ00 (YJDJH0, SFXMID, MXID00, JJJE00) values ('0000001007', 97012, -1, 3)");
    PriceLines lines(true);
    lines.Load(db, {"0000001007"});
    ASSERT_EQ(lines.lineCount(), 3);
    lines.Restore(db, procs.SProcYwjj);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(lines.lineCount(), 2);
    EXPECT_EQ(lines.LinesWithoutAmount(), QStringLiteral("特殊换药材料"));
}

TEST_F(PricingTest, TheChargeItemFilterOffersWhatBelongsToTheRequest)
{
    priced("0000001008", 96006);
    PriceLines lines(true);
    lines.Load(db, {"0000001008"});
    // Runs the filter against the charge-item view as a picker would, with its values bound, and
    // lists the ids found. An empty filter must drop the "where" as well.
    auto offered = [&](const PriceLines::PickerFilter& f) {
        auto q = db.exec({"select string_agg(SFXMID::text, ',' order by SFXMID) from VW_YS_MZSFXM" +
                             (f.filter.isEmpty() ? QString() : " where " + f.filter),
                         f.values});
        return q.next() ? q.text(0) : QString();
    };
    EXPECT_TRUE(lines.ChargeItemFilter(db).filter.isEmpty()) << "no restriction by default";
    // The restriction applies only with this parameter on. SetUp resets the parameters, so the
    // change does not carry over into other tests.
    WsParams.YS_XMJJCLFXZ = true;
    // Codes match by prefix in both directions: 3101 of item 97003 is shorter than the listed
    // 310101, and 31010199 of 97011 is longer, yet both are offered. 97012 with code 999 fits
    // neither list and stays out.
    EXPECT_EQ(offered(lines.ChargeItemFilter(db)),
              "97001,97002,97003,97004,97005,97006,97007,97008,97009,97010,97011")
        << "standard items, the add-on 3315 of the standard code 331500001 and the materials 3101… of 310101; "
           "not the add-on 999";
    PriceLines none(true);
    none.Load(db, {"0000009999"});
    EXPECT_EQ(none.ChargeItemFilter(db).filter, "(JSXM00='0')") << "without lines: standard items only";
}

TEST_F(PricingTest, NeedsPricingAsksForAHandPricedLink)
{
    struct Case {
        const char* name;
        QString doctor, state, amount, item;
        bool needs;
    };
    // Each case that needs no pricing differs from the first one in a single value (item, amount,
    // doctor or state), so a failure points to the condition that broke.
    const Case cases[] = {
        {"own, requested, zero amount, a zero-price link", "6001", "0", "0", "96002", true},
        {"an empty amount counts as 0", "6001", "1", "", "96002", true},
        {"every link priced", "6001", "0", "0", "96001", false},
        {"an amount", "6001", "0", "8", "96002", false},
        {"another doctor's", "6002", "0", "0", "96002", false},
        {"charged", "6001", "2", "0", "96002", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RequestNeedsPricing(db, c.doctor, c.state, c.amount, c.item, Doctor), c.needs) << c.name;
}

TEST_F(PricingTest, DetailItemsAreTickedOnAndOffAndTheRequestPricedAgain)
{
    priced("0000001009", 96006);
    // Only 96061 is stored with the request, so it loads as ticked and present, while 96062 is
    // offered unticked.
    admin().exec("insert into YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00) values ('0000001009', 96061, '清创')");
    DetailItems items;
    items.Load(db, "0000001009");
    ASSERT_EQ(items.items().size(), 2u);
    EXPECT_EQ(items.access(), DetailItems::Access::Writable);
    EXPECT_TRUE(items.items()[0].ticked && items.items()[0].present);
    EXPECT_FALSE(items.items()[1].ticked);

    // Unticking the only ticked item would leave the request without details. Save refuses that
    // before leaving any transaction open, and the same object can be corrected and saved again.
    items.items()[0].ticked = false;
    EXPECT_EQ(items.Save(db, procs.SP_YJ_YWJJ00), DetailItems::SaveResult::NothingTicked);
    EXPECT_FALSE(db.inTransaction());
    items.items()[1].ticked = true;
    EXPECT_EQ(items.Save(db, procs.SP_YJ_YWJJ00), DetailItems::SaveResult::Saved);
    EXPECT_FALSE(db.inTransaction()) << "the re-pricing is committed with the detail change";
    // One Save did both changes: 96061 was deleted because its tick was gone, and 96062 was
    // inserted with the remark for items added by hand.
    EXPECT_EQ(committed("select string_agg(ZLXMID || ':' || BZ0000, ',') from YJ_YWMX00"), "96062:手工添加");

    admin().exec("update YJ_YW0000 set XMZT00 = '2' where YJDJH0 = '0000001009'");
    items.Load(db, "0000001009");
    EXPECT_EQ(items.access(), DetailItems::Access::Closed);
    // A tick can still be set on a closed request; it is Save that holds the rule, returning
    // Closed and leaving the one stored row as it was.
    items.items()[0].ticked = true;
    EXPECT_EQ(items.Save(db, procs.SP_YJ_YWJJ00), DetailItems::SaveResult::Closed);
    EXPECT_EQ(committed("select count(*) from YJ_YWMX00"), "1");
    items.Load(db, "0000009999");
    EXPECT_EQ(items.access(), DetailItems::Access::Missing);
}

// ---- the windows, as the doctor uses them ---------------------------------------------------

TEST_F(PricingTest, TheSinglePricingWindowClosesOnlyAfterASuccessfulSave)
{
    priced("0000001010", 96002);
    TfrmYs_XmjjSingle window(db, "0000001010");
    window.setWindowTitle("诊疗申请单\"换药\"定价");
    // The script has to be registered ahead of RunModal, which shows the window; the test goes on
    // only once the window has closed.
    dialogs.expect("TfrmYs_XmjjSingle", [&](QWidget*) {
        PriceLines& lines = window.Lines();
        const int material = lineOf(lines, "97003");
        TDBGridEh* grid = Find<TDBGridEh>(&window, "DBGridEhYwmx");
        const QModelIndex cell = lines.model().index(material, lines.model().columnOf("JJJE00"));
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        EXPECT_NE(editor, nullptr);
        // The amount is typed into the cell's editor instead of set in the model. The message
        // about the lower limit shows that 0.5 reached the line; an amount not taken over would
        // have been reported as empty. The null check is an `if` because a fatal assertion cannot
        // be used in a lambda that returns a value.
        if (editor)
            typeAsUser(editor, "0.5");
        Find<QPushButton>(&window, "TBtnSave")->click();

        boxes.expectOne(IMessageBoxes::Information, "定价金额低于下限");
        EXPECT_TRUE(window.isVisible()) << "a refused save keeps the window";
        EXPECT_EQ(window.result(), 0);

        admin().exec("update YJ_YW0000 set XMZT00 = '2' where YJDJH0 = '0000001010'");
        // A valid amount gets past CheckLines, so this time the refusal comes from the database,
        // where the request now counts as charged.
        lines.model().setValue(material, "JJJE00", 20);
        Find<QPushButton>(&window, "TBtnSave")->click();
        const auto failed = boxes.take();
        EXPECT_EQ(failed.size(), 1u);
        if (!failed.empty()) {
            EXPECT_TRUE(failed[0].text.contains("已经收过费或作废")) << failed[0].text.toStdString();
        }
        EXPECT_TRUE(window.isVisible()) << "a failed save keeps the window and says why";

        admin().exec("update YJ_YW0000 set XMZT00 = '0' where YJDJH0 = '0000001010'");
        // Saved again without retyping: the 20 survived the failed save, which gives the total of
        // 8.00 + 20 = 28.00 checked at the end.
        Find<QPushButton>(&window, "TBtnSave")->click();
        boxes.expectOne(IMessageBoxes::Information, "保存完毕!");
        return window.result();
    });
    EXPECT_EQ(RunModal(&window), QDialog::Accepted);
    EXPECT_EQ(committed("select XMZT00 || '/' || ZJE000 from YJ_YW0000 where YJDJH0 = '0000001010'"), "1/28.00");
}

TEST_F(PricingTest, TheSingleWindowsRestoreAndPicker)
{
    priced("0000001011", 96002, 1, "1");
    TfrmYs_XmjjSingle window(db, "0000001011");
    dialogs.expect("TfrmYs_XmjjSingle", [&](QWidget*) {
        // The answer is queued before the click because the question comes up while the click is
        // still being handled.
        boxes.answer(IMessageBoxes::Yes);
        Find<QPushButton>(&window, "TBtnCharge")->click();
        const auto shown = boxes.take();
        // Three boxes in this order: the question, the items that still need an amount by hand,
        // and the completion notice. The material has no dictionary price, so it is named even
        // after a successful restore.
        EXPECT_EQ(shown.size(), 3u);
        if (shown.size() == 3) {
            EXPECT_EQ(shown[0].text, "您是否要重新定价？");
            EXPECT_EQ(shown[1].text, QStringLiteral("请在表格中输入以下项目的定价金额:\r特殊换药材料"));
            EXPECT_EQ(shown[2].text, "定价完成");
        }
        // Enter after the last line appends one; a letter in its name column opens the picker.
        PriceLines& lines = window.Lines();
        TDBGridEh* grid = Find<TDBGridEh>(&window, "DBGridEhYwmx");
        grid->setFocus();
        grid->setCurrentIndex(lines.model().index(lines.lineCount() - 1, lines.model().columnOf("SL0000")));
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(lines.lineCount(), 3);
        // No cell is selected first, so the key reaches the picker only if Return has already
        // moved to the name column of the new line.
        QTest::keyClick(grid, Qt::Key_Q);
        EXPECT_TRUE(Find<TInputEditBDE>(&window, "InpEdtSfxm")->isVisible());
        // Stands in for a row chosen from the hint list: name, code and phonetic letters come
        // first, the charge item's id last.
        Find<TInputEditBDE>(&window, "InpEdtSfxm")->SelectedValues = {"其它加收", "S12", "QTJS", "", "97012"};
        QTest::keyClick(Find<TInputEditBDE>(&window, "InpEdtSfxm"), Qt::Key_Return);
        EXPECT_FALSE(Find<TInputEditBDE>(&window, "InpEdtSfxm")->isVisible());
        EXPECT_EQ(lines.text(2, "XMMC00"), "其它加收");
        // A fixed line is not removed by Delete; the added one is.
        grid->setCurrentIndex(lines.model().index(0, 0));
        QTest::keyClick(grid, Qt::Key_Delete);
        EXPECT_EQ(lines.lineCount(), 3);
        grid->setCurrentIndex(lines.model().index(2, 0));
        QTest::keyClick(grid, Qt::Key_Delete);
        EXPECT_EQ(lines.lineCount(), 2);
        Find<QPushButton>(&window, "BitBtn2")->click();
        return window.result();
    });
    EXPECT_EQ(RunModal(&window), QDialog::Rejected);
    // The line added in the grid was never saved, so closing the window leaves only the two rows
    // priced from the item's links.
    EXPECT_EQ(committed("select count(*) from YJ_YWJJ00 where YJDJH0 = '0000001011'"), "2");
}

TEST_F(PricingTest, TheDetailItemWindowSavesTicksAndRefusesNone)
{
    priced("0000001012", 96006);
    TfrmYJ_Ywmx window(db, "0000001012");
    dialogs.expect("TfrmYJ_Ywmx", [&](QWidget*) {
        // No detail row was stored for this request, so both items start unticked and the first
        // confirmation is refused with the window still open.
        EXPECT_EQ(Find<QTableWidget>(&window, "DBGridEh1")->rowCount(), 2);
        Find<QPushButton>(&window, "BtnConfirm")->click();
        boxes.expectOne(IMessageBoxes::Plain, "请选择项目!");
        // Column 0 holds the tick. Row 1 is 96062, the only item that is then stored.
        Find<QTableWidget>(&window, "DBGridEh1")->item(1, 0)->setCheckState(Qt::Checked);
        Find<QPushButton>(&window, "BtnConfirm")->click();
        return window.result();
    });
    EXPECT_EQ(RunModal(&window), QDialog::Accepted);
    EXPECT_EQ(committed("select string_agg(ZLXMID::text, ',') from YJ_YWMX00 where YJDJH0 = '0000001012'"), "96062");

    admin().exec("update YJ_YW0000 set XMZT00 = '3' where YJDJH0 = '0000001012'");
    // Built after the state has changed to 3, so the window meets the request as already executed.
    TfrmYJ_Ywmx closed(db, "0000001012");
    dialogs.expect("TfrmYJ_Ywmx", [&](QWidget*) {
        EXPECT_FALSE(Find<QPushButton>(&closed, "BtnConfirm")->isEnabled()) << "an executed request is shown read-only";
        return int(QDialog::Rejected);
    });
    RunModal(&closed);
    TfrmYJ_Ywmx missing(db, "0000009999");
    dialogs.expect("TfrmYJ_Ywmx", [&](QWidget*) {
        // The warning is there without any click: an unknown request number is reported as the
        // window opens.
        boxes.expectOne(IMessageBoxes::Warning, "找不到单据号为\"0000009999\"的诊疗申请单");
        return int(QDialog::Rejected);
    });
    RunModal(&missing);
}

}  // namespace pricingtest
