// The department's drug requisition from a pharmacy, driven as the ward's nurse drives it:
// a number's digits looked up, lines picked through the pharmacy's lookup, units switched
// with F5, saved, changed, deleted; and the rules of its check and its amounts.
#include "RequestFixture.h"
#include "support/FindWidget.h"
#include "core_ui/WindowRegistry.h"
#include "dept_requests/DeptRequestsWindows.h"
#include "dept_requests/DrugRequisition.h"
#include "dept_requests/TfrmYF_YPCK.h"
#include "support/ScriptedMessageBoxes.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace reqtest;

namespace {

constexpr int AllAlike = 9009;  // 同单位针: every unit named 支

// Every test here gets the shown MDI area of RequestWindowsDb and works the form through mouse
// clicks and through keys sent to whichever widget holds the focus. The helpers therefore depend
// on where the previous step left the focus. Table contents are prepared and checked through
// admin(), beside the window's own work.
class DrugRequisitions : public RequestWindowsDb {
protected:
    static void SetUpTestSuite()
    {
        // A static SetUpTestSuite hides the base's one, so it has to be called by hand, and first:
        // it opens the admin connection and commits the departments and the other drugs.
        RequestWindowsDb::SetUpTestSuite();
        DbSession& a = admin();
        // Nothing in this class removes the row again, so the count keeps a repeated suite setup
        // from inserting it twice.
        if (a.scalar("SELECT count(*) FROM BM_YD0000 WHERE YPNM00 = 9009").toInt() == 0)
            a.exec("INSERT INTO BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, PYSM00, WBSM00, JLDW00, KCDW00, ZYFYDW, "
                   "MZFYDW, K2J000, Z2J000, M2J000, LSJ000, GJJ000) VALUES (9009, 'T009', '同单位针', '1ml', 'tdwz', "
                   "'mwwq', '支', '支', '支', '支', 1, 1, 1, 1.20, 1.00)");
    }
    void SetUp() override
    {
        RequestWindowsDb::SetUp();
    }
    TfrmYF_YPCK* open()
    {
        // This open() hides the base template of the same name, hence the qualified call. The
        // result is null when the window is not a TfrmYF_YPCK.
        return RequestWindowsDb::open<TfrmYF_YPCK>(QStringLiteral("frmYF_YPCK"));
    }
    // An unconfirmed requisition of the ward (or of Dept, in State) with lines of
    // (drug, quantity) in stock units.
    void requisition(const QString& number, std::initializer_list<std::pair<int, const char*>> lines,
                     const char* state = "0", int dept = Ward)
    {
        // The header is always for pharmacy 403 and of kind '01'; the fixture's addBorrowing
        // writes '08' instead.
        admin().exec({"INSERT INTO YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CKZT00, CZY000, SRRQ00, SRSJ00) VALUES "
                     "(?, 403, ?, '01', ?, 1001, '20261201', '08:00:00')",
                     {number, dept, QString::fromLatin1(state)}});
        // Name, unit, rate and prices are copied from the dictionary row, so {Capsule, "1"}
        // becomes one 盒 of rate 3 at 10.00. The values follow the placeholders in the SQL text,
        // which puts the drug last. A drug missing from BM_YD0000 adds no line.
        for (const auto& [drug, quantity] : lines)
            admin().exec({"INSERT INTO YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, LSDJ00, GJDJ00, "
                         "CKSL00) SELECT nextval('SQ_YF_YPCKMX_YPCKPC'), ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, LSJ000, "
                         "GJJ000, ? FROM BM_YD0000 WHERE YPNM00 = ?",
                         {number, QString::fromLatin1(quantity), drug}});
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        // Lets queued work such as editors opening or focus moving finish before the next key
        // looks up the focus widget.
        QCoreApplication::processEvents();
    }
    // Types into whatever has the focus, key by key (the first key of a cell opens its editor).
    static void type(const QString& text)
    {
        for (QChar c : text) {
            // The focus is asked for again at each character, because the first one may open an
            // editor that takes the rest. Characters outside Latin-1 cannot be typed this way.
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    // Types a drug's code into the name cell of the current line and takes the first row.
    static void pick(TfrmYF_YPCK* w, const QString& code)
    {
        const char first = code.at(0).toLatin1();
        // Press and release are sent separately, each to the widget focused at that moment, since
        // the press can open the lookup and move the focus. For "T001" the cell gets "T" and the
        // lookup's search box gets "001".
        QTest::keyPress(QApplication::focusWidget(), first);
        QTest::keyRelease(QApplication::focusWidget(), first);
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(w, "edtDrug")->hintWindow();
        ASSERT_TRUE(hint->isVisible());
        QTest::keyClicks(hint->SearchEdit(), code.mid(1));
        // Return on an empty list would pick nothing and fail later in a less obvious place. A
        // failed ASSERT leaves only this helper, so callers wrap pick() in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        ASSERT_GE(hint->rowCount(), 1) << qPrintable(code);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static QString line(TfrmYF_YPCK* w, int row)
    {
        // Fields are found by name and read as displayed text, so expected strings carry the
        // grid's formatting: the price with four decimals, the amount with two.
        const RequestLinesModel* m = w->Lines();
        auto shown = [m, row](const char* f) {
            return m->index(row, m->columnOf(QString::fromLatin1(f))).data().toString();
        };
        return shown("YPMC00") + u'|' + shown("CKDW00") + u'|' + shown("CKSL00") + u'|' + shown("LSDJ00") + u'|' +
               shown("C_CKJE");
    }

    // Answers the window's message boxes from the test. An answer has to be queued before the
    // click that raises the question; expectOne() and take() then look at what was shown. Each
    // test has its own fixture object and so starts with a fresh one.
    ScriptedMessageBoxes boxes;
};

TEST_F(DrugRequisitions, ARequisitionIsWrittenByKeysAndReadBackByItsDigits)
{
    auto* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(s(Find<TExpandComboBox>(w, "cbPharmacy")->currentText()), "中心药房");
    QTest::mouseClick(Find<QToolButton>(w, "tbAdd"), Qt::LeftButton);
    // No cell is clicked first: pick() relies on tbAdd leaving the focus in the name cell of the
    // new line.
    ASSERT_NO_FATAL_FAILURE(pick(w, "T001"));
    EXPECT_EQ(QApplication::focusWidget(), Find<QTableView>(w, "gridLines")) << "back in the quantity";
    type("2");
    key(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(pick(w, "T003"));
    type("1.5");
    key(Qt::Key_Return);
    EXPECT_EQ(w->Lines()->lineCount(), 3) << "Enter after a quantity starts a new line";
    EXPECT_EQ(s(line(w, 0)), "测试胶囊|盒|2|10.0000|20.00");
    // 2 x 10.00 and 1.5 x 35.60 give 20.00 + 53.40 = 73.40.
    EXPECT_EQ(s(Find<QLabel>(w, "lblTotal")->text()), "合计  3  零售金额 73.40");

    QTest::mouseClick(Find<QToolButton>(w, "tbSave"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, "保存成功!");
    EXPECT_EQ(w->CurrentMode(), TfrmYF_YPCK::Browse);
    const QString number = Find<QLineEdit>(w, "edtNumber")->text();
    EXPECT_EQ(s(committed("SELECT concat_ws('|', YFBMBH, CKBMBH, CKLXBH, CKZT00, CZY000) FROM YF_YPCKD0 WHERE CKDH00 = ?",
                          {number})),
              "403|101|01|0|1001");
    // The casts to float8 drop trailing zeros, so 10.0000 compares as 10. Two rows are expected
    // although the grid held three lines: the blank one started by the last Enter is not stored.
    EXPECT_EQ(s(committed("SELECT string_agg(concat_ws('|', YPNM00, YPMC00, CKDW00, ZHL000::float8, CKSL00::float8, "
                          "LSDJ00::float8, GJDJ00::float8), ' ' ORDER BY YPCKPC) FROM YF_YPCKMX WHERE CKDH00 = ?",
                          {number})),
              "9001|测试胶囊|盒|3|2|10|8 9003|头孢片|盒|3|1.5|35.6|30");

    // Read back by the digits alone.
    Find<QLineEdit>(w, "edtNumber")->clear();
    // With the grid emptied, the two lines counted at the end can only come from the load.
    w->Lines()->clearLines();
    Find<QLineEdit>(w, "edtNumber")->setFocus();
    // The conversion to a number drops the leading zeros, as 0000000000000503 would become 503;
    // the load has to put the full number back into the field.
    type(QString::number(number.toLongLong()));
    key(Qt::Key_Return);
    EXPECT_EQ(s(Find<QLineEdit>(w, "edtNumber")->text()), s(number));
    EXPECT_EQ(w->Lines()->lineCount(), 2);
}

TEST_F(DrugRequisitions, OnlyTheWardsUnconfirmedRequisitionsAreFoundChangedOrDeleted)
{
    // 501 is already confirmed, 502 belongs to the other ward and 503 is the one this ward may
    // open. 999 is never created, and all three refusals read the same.
    requisition("0000000000000501", {{Capsule, "1"}}, "1");
    requisition("0000000000000502", {{Capsule, "1"}}, "0", OtherWard);
    requisition("0000000000000503", {{Capsule, "1"}, {Cefalo, "2"}});
    auto* w = open();
    for (const char* digits : {"501", "502", "999"}) {
        Find<QLineEdit>(w, "edtNumber")->setFocus();
        Find<QLineEdit>(w, "edtNumber")->clear();
        type(QString::fromLatin1(digits));
        key(Qt::Key_Return);
        boxes.expectOne(IMessageBoxes::Information, "该出库单不存在！");
        EXPECT_EQ(w->Lines()->lineCount(), 0) << digits;
    }
    Find<QLineEdit>(w, "edtNumber")->clear();
    // Typed without setting the focus again, so the field must still have it after the refused
    // numbers.
    type("503");
    key(Qt::Key_Return);
    ASSERT_EQ(w->Lines()->lineCount(), 2);

    // The number field edited after the load: neither change nor deletion takes it.
    Find<QLineEdit>(w, "edtNumber")->setText("504");
    QTest::mouseClick(Find<QToolButton>(w, "tbModify"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, "该出库单不存在！");
    EXPECT_EQ(w->CurrentMode(), TfrmYF_YPCK::Browse);

    // Every line removed: the save takes the whole requisition away.
    Find<QLineEdit>(w, "edtNumber")->setFocus();
    Find<QLineEdit>(w, "edtNumber")->setText("503");
    key(Qt::Key_Return);
    QTest::mouseClick(Find<QToolButton>(w, "tbModify"), Qt::LeftButton);
    ASSERT_EQ(w->CurrentMode(), TfrmYF_YPCK::Modifying);
    for (int i = 0; i < 2; ++i) {
        Find<QTableView>(w, "gridLines")->setFocus();
        // Row 0 is taken both times, because the second line moves up once the first is gone.
        Find<QTableView>(w, "gridLines")->setCurrentIndex(w->Lines()->index(0, 0));
        key(Qt::Key_Delete, Qt::ControlModifier);
    }
    QTest::mouseClick(Find<QToolButton>(w, "tbSave"), Qt::LeftButton);
    EXPECT_EQ(count("SELECT count(*) FROM YF_YPCKD0 WHERE CKDH00 = '0000000000000503'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM YF_YPCKMX WHERE CKDH00 = '0000000000000503'"), 0);

    // Confirmed by the pharmacy after the load: the deletion leaves it.
    requisition("0000000000000505", {{Capsule, "1"}});
    Find<QLineEdit>(w, "edtNumber")->setFocus();
    Find<QLineEdit>(w, "edtNumber")->setText("505");
    key(Qt::Key_Return);
    // Changed behind the window's back: its loaded copy still looks unconfirmed, so only a look at
    // the stored state during the deletion can refuse it.
    admin().exec("UPDATE YF_YPCKD0 SET CKZT00 = '1' WHERE CKDH00 = '0000000000000505'");
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QToolButton>(w, "tbDelete"), Qt::LeftButton);
    auto shown = boxes.take();
    // The size is asserted before indexing: first the question, then the refusal that follows the
    // Yes.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[0].text), "您真的要删除当前单据吗？");
    EXPECT_EQ(s(shown[1].text), "该出库单不存在！");
    EXPECT_EQ(count("SELECT count(*) FROM YF_YPCKMX WHERE CKDH00 = '0000000000000505'"), 1);
}

TEST_F(DrugRequisitions, TheCheckRefusesMissingNamesQuantitiesOutOfRangeAndShortStock)
{
    // An empty message means the line passes, and drug 0 leaves the id, name and rate unset.
    // 10.001 boxes are 30.003 base units against a stock of 30. The quantity 999999999.1 exceeds
    // the stock too, yet the range message is expected, so the range must be tested before the
    // stock.
    struct Case {
        int drug;
        const char* quantity;
        const char* message;
    } cases[] = {
        {Capsule, "10", ""},  // 30 base units in the pharmacy are 10 boxes
        {Capsule, "10.001", "测试胶囊库存不足无法出库"},
        {Capsule, "", "数量不能为空!"},
        {Capsule, "999999999.1", "数量超过有效范围[0..999999999]!"},
        {0, "1", "药品名称不能为空!"},
    };
    for (const Case& c : cases) {
        // The check needs no window, just a lines model. One column is declared, while the other
        // fields are set by name.
        RequestLinesModel lines(BorrowingFamily(), {{QStringLiteral("YPMC00"), QStringLiteral("药品名称"), true}});
        const int row = lines.appendLine();
        if (c.drug) {
            lines.setValue(row, "YPNM00", QString::number(c.drug));
            lines.setValue(row, "YPMC00", "测试胶囊");
            lines.setValue(row, "ZHL000", "3");
        }
        lines.setValue(row, "CKSL00", QString::fromLatin1(c.quantity));
        const RequisitionProblem p = CheckRequisitionLines(frmDB->DBHis, lines, "403", BatchMode::None);
        EXPECT_EQ(s(p.Message), c.message) << c.quantity;
    }
    // Above the pharmacy's stock but not checked where the stock mode says so.
    RequestLinesModel lines(BorrowingFamily(), {{QStringLiteral("YPMC00"), QStringLiteral("药品名称"), true}});
    const int row = lines.appendLine();
    // The first element spells out std::pair, which fixes the list's element type; the plain
    // braces after it convert to that type.
    for (auto [f, v] : {std::pair{"YPNM00", "9001"}, {"YPMC00", "测试胶囊"}, {"ZHL000", "3"}, {"CKSL00", "50"}})
        lines.setValue(row, f, v);
    // 50 boxes are 150 base units against 30 in stock. Row -1 means no problem was found, while
    // ByBatch refuses the same line.
    EXPECT_EQ(CheckRequisitionLines(frmDB->DBHis, lines, "403", BatchMode::Unchecked).Row, -1);
    EXPECT_EQ(s(CheckRequisitionLines(frmDB->DBHis, lines, "403", BatchMode::ByBatch).Message),
              "测试胶囊 [] 批次库存不足无法出库");

    struct Amount {
        const char* price;
        const char* quantity;
        double retail;
    } amounts[] = {{"3.3333", "3", 10.00}, {"0.125", "1", 0.13}, {"0.105", "1", 0.11}, {"10", "1.5", 15.00}};
    for (const Amount& a : amounts) {
        const auto r = RequisitionAmounts(QString::fromLatin1(a.price), "0", QString::fromLatin1(a.quantity));
        ASSERT_TRUE(r.has_value());
        EXPECT_DOUBLE_EQ(r->Retail, a.retail) << a.price << " x " << a.quantity;
    }
}

TEST_F(DrugRequisitions, F5WalksOneCycleOfUnitsAcrossLinesAndLeavesAllAlikeDrugsAsTheyAre)
{
    // One cycle object is passed to all the direct calls below, so each result depends on the
    // calls before it and their order matters.
    UnitCycle cycle;
    RequisitionUnit u;
    ASSERT_TRUE(NextRequisitionUnit(frmDB->DBHis, cycle, "9001", "盒", u));
    // A box of 3 base units costs 10.00, so the 板 of 1 costs 10.00 / 3 = 3.3333.
    EXPECT_EQ(s(u.Unit + "|" + u.Rate + "|" + u.Retail), "板|1|3.3333") << "rates and prices as the dictionary would write them";
    // The next line goes on from where the cycle stands: the stock unit is the line's own,
    // so the base unit comes.
    ASSERT_TRUE(NextRequisitionUnit(frmDB->DBHis, cycle, "9003", "盒", u));
    EXPECT_EQ(s(u.Unit), "g");
    EXPECT_EQ(cycle.Position, 3);
    const int before = cycle.Position;
    // All units of this drug share the line's own name, so no try finds a different one: the call
    // returns false and the position ends where it began.
    EXPECT_FALSE(NextRequisitionUnit(frmDB->DBHis, cycle, QString::number(AllAlike), "支", u));
    EXPECT_EQ(cycle.Position, before) << "four tries bring the cycle round";

    // In the window: F5 released on a picked line switches its unit and prices.
    auto* w = open();
    QTest::mouseClick(Find<QToolButton>(w, "tbAdd"), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(pick(w, "T001"));
    type("4");
    // Sent while the quantity is still being typed, with no Enter before it, so the switch must
    // keep the 4 from the open cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QCoreApplication::processEvents();
    const QString after = line(w, 0);
    // Only a change is required here; which unit comes next is pinned down by the direct calls
    // above.
    EXPECT_NE(s(after), "测试胶囊|盒|4|10.0000|40.00");
    EXPECT_TRUE(after.contains("|4|")) << "the quantity typed stays";
}

}  // namespace
