// The request lists and their entry and modify windows, driven as the ward's nurse or
// doctor drives them: opened from the list, lines picked through the drug lookup, units
// switched with F12, saved and deleted.
#include "RequestFixture.h"
#include "support/FindWidget.h"
#include "core_ui/BaseWindows.h"
#include "core_ui/WindowRegistry.h"
#include "dept_requests/DeptRequestsWindows.h"
#include "dept_requests/DrugRequestLines.h"
#include "dept_requests/RequestGrids.h"
#include "dept_requests/DrugRequestEditWindow.h"
#include "dept_requests/DrugRequestListWindow.h"
#include "support/ScriptedMessageBoxes.h"
#include "widgets/InputControls.h"
#include "widgets/GridFilter.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace reqtest;

namespace {

// Windows are looked up by object name and driven by real clicks and key events. What the tests
// check are the grids, the recorded message boxes and the rows in the database. Several helpers
// send keys to whatever holds the focus, so the wanted window has to be active and the wanted
// control focused before they are called.
class DrugRequestWindows : public RequestWindowsDb {
protected:
    // The chosen numbers live outside the windows and the fixture, so one left by an earlier test
    // would otherwise still name a document when a modify window opens. They are cleared after the
    // base set-up, and a test that opens a modify window directly sets its own.
    void SetUp() override
    {
        RequestWindowsDb::SetUp();
        ChosenDocumentNumber(DrugRequestKind::Borrowing).clear();
        ChosenDocumentNumber(DrugRequestKind::Claim).clear();
    }

    // Only finds a window that is already open. The result is null both when no child has that
    // name and when the child is of another type, so callers check it before use.
    template <typename W>
    W* openWindow(const QString& name) const
    {
        return qobject_cast<W*>(FindMdiChild(area, name));
    }
    // The widget has to sit directly in its QMdiSubWindow: for any other parent the cast gives
    // null, and setActiveSubWindow(nullptr) leaves no window active. Events are processed so that
    // the work a window does on activation, such as the list's new reading, is done on return.
    void activate(QWidget* w)
    {
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QCoreApplication::processEvents();
    }
    // Reads display text through the grid's own model, so rows come as filtered and ordered on
    // screen. Tests that expect several documents sort the result first and so do not depend on
    // the list's order.
    static QStringList column(QTableView* grid, int col)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, col).data().toString();
        return out;
    }
    // Compares the text of column 0 and makes that cell current. The loop does not stop at a
    // match, so of equal texts the last one wins; with no match the current cell stays where it
    // was.
    static void selectRow(QTableView* grid, const QString& first)
    {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toString() == first)
                grid->setCurrentIndex(grid->model()->index(r, 0));
    }
    // Types into whatever has the focus, key by key.
    static void type(const QString& text)
    {
        // The focus widget is asked for again at each character, because the first key in a grid
        // cell can open an editor that takes the focus. Only Latin-1 characters can be sent this
        // way; others become a zero character.
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void key(Qt::Key k)
    {
        QTest::keyClick(QApplication::focusWidget(), k);
        QCoreApplication::processEvents();
    }
    // Picks the drug the initials find, in the name cell of the line, as the user does:
    // the first letter in the grid opens the lookup, the rest goes into its list.
    static void pick(DrugRequestEditWindow* w, int row, const QString& initials)
    {
        // The row must already exist, so callers press tbAdd first; the index of a missing row
        // would be invalid.
        Find<QTableView>(w, "gridLines")->setFocus();
        Find<QTableView>(w, "gridLines")->setCurrentIndex(w->Lines()->index(row, 0));
        const char first = initials.at(0).toLatin1();
        // Press and release are sent separately because the press opens the lookup and moves the
        // focus; the release then goes to the widget that has it. With "csj" the grid gets c and
        // the search field gets the remaining sj.
        QTest::keyPress(Find<QTableView>(w, "gridLines"), first);
        QTest::keyRelease(QApplication::focusWidget(), first);
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(w, "edtDrug")->hintWindow();
        // A failed ASSERT here leaves only this helper, not the calling test, which runs on and
        // reports further failures from the line that was not filled.
        ASSERT_TRUE(hint->isVisible());
        QTest::keyClicks(hint->SearchEdit(), initials.mid(1));
        // Checked before Return, so that a drug the lookup cannot find is reported here and not
        // later as an odd line.
        ASSERT_GE(hint->rowCount(), 1);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The column is looked up by field name because the two kinds of document name their fields
    // differently: the quantity is CKSL00 in a borrowing and QLSL00 in a claim.
    static void goTo(DrugRequestEditWindow* w, int row, const QString& field)
    {
        Find<QTableView>(w, "gridLines")->setFocus();
        Find<QTableView>(w, "gridLines")->setCurrentIndex(w->Lines()->index(row, w->Lines()->columnOf(field)));
    }
    // Gives name, unit, conversion factor, price and quantity joined by bars. Unit, price and
    // quantity are read under the names the window's family supplies, so the same text form serves
    // borrowings and claims. A quantity not yet entered leaves a bar at the end, as in
    // "测试胶囊|板|1|3.34|".
    static QString line(DrugRequestEditWindow* w, int row)
    {
        const RequestLinesModel* m = w->Lines();
        const QString unit = w->Family().UnitField.text();
        const QString price = w->Family().PriceField.text();
        return m->text(row, "YPMC00") + u'|' + m->text(row, unit) + u'|' + m->text(row, "ZHL000") + u'|' +
               m->text(row, price) + u'|' + m->text(row, w->Family().QuantityField.text());
    }

};

TEST_F(DrugRequestWindows, TheListShowsTodaysDocumentsOfTheWardAndAllOnesWithoutDates)
{
    // Each document tests one condition: B1 meets them all, B2 is of the ward but from yesterday,
    // and B3 is from today but of another ward. B2 comes in once the date condition is off, B3 in
    // neither reading.
    addBorrowing("B1", today());
    addBorrowingLine("B1", Capsule, "2");
    addBorrowingLine("B1", Cefalo, "1");
    addBorrowing("B2", day(-1), "1", Ward, day(-1));
    addBorrowing("B3", today(), "0", OtherWard);
    auto* list = open<DrugRequestListWindow>("frmBQ_JYSQWH");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(s(list->windowTitle()), "借药申请维护");
    EXPECT_TRUE(Find<QCheckBox>(list, "cbApplication")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(list, "cbConfirmation")->isChecked());
    EXPECT_FALSE(Find<QDateEdit>(list, "dtpConfirmation1")->isEnabled());
    EXPECT_EQ(column(Find<QTableView>(list, "gridHeaders"), 0), QStringList{"B1"});
    EXPECT_EQ(s(Find<GridFooter>(list, "footerHeaders")->columnText(0)), "合计:");
    EXPECT_EQ(s(Find<GridFooter>(list, "footerHeaders")->columnText(1)), "1");
    EXPECT_EQ(column(Find<QTableView>(list, "gridLines"), 0), (QStringList{"测试胶囊", "头孢片"}));
    // The footer counts lines and does not add up quantities: the lines hold 2 and 1, which would
    // make 3.
    EXPECT_EQ(s(Find<GridFooter>(list, "footerLines")->columnText(1)), "2");
    EXPECT_FALSE(Find<QToolButton>(list, "tbSave")->isVisible()) << "the design's save and cancel are hidden";
    EXPECT_FALSE(Find<QToolButton>(list, "tbCancel")->isVisible());

    // QTest clicks the centre of a widget by default, which in a check box wider than its text
    // falls outside the part that reacts. Five pixels from the left edge hits the box itself.
    QTest::mouseClick(Find<QCheckBox>(list, "cbApplication"), Qt::LeftButton, {}, QPoint(5, Find<QCheckBox>(list, "cbApplication")->height() / 2));
    EXPECT_FALSE(Find<QDateEdit>(list, "dtpApplication1")->isEnabled());
    QTest::mouseClick(Find<QToolButton>(list, "tbRefresh"), Qt::LeftButton);
    QStringList all = column(Find<QTableView>(list, "gridHeaders"), 0);
    all.sort();
    EXPECT_EQ(all, (QStringList{"B1", "B2"})) << "every document of the ward";
    selectRow(Find<QTableView>(list, "gridHeaders"), "B2");
    // The cells are read from the current row, since B2 may stand in either of the two rows.
    // Column 2 holds the confirmation state and column 6 whether the drugs were returned.
    EXPECT_EQ(s(Find<QTableView>(list, "gridHeaders")->model()->index(Find<QTableView>(list, "gridHeaders")->currentIndex().row(), 2).data().toString()),
              "已确认");
    EXPECT_EQ(s(Find<QTableView>(list, "gridHeaders")->model()->index(Find<QTableView>(list, "gridHeaders")->currentIndex().row(), 6).data().toString()),
              "未还");
    // B2 was added without lines, so an empty grid proves that B1's two lines went away when the
    // selection moved.
    EXPECT_TRUE(column(Find<QTableView>(list, "gridLines"), 0).isEmpty());
}

TEST_F(DrugRequestWindows, TheColumnFilterNarrowsTheDocumentsUntilRefresh)
{
    addBorrowing("B11", today());
    addBorrowingLine("B11", Capsule, "2");
    addBorrowing("B12", today());
    addBorrowingLine("B12", Cefalo, "1");
    addBorrowing("B21", today(), "1", Ward, today());
    auto* list = open<DrugRequestListWindow>("frmBQ_JYSQWH");
    QStringList all = column(Find<QTableView>(list, "gridHeaders"), 0);
    all.sort();
    ASSERT_EQ(all, (QStringList{"B11", "B12", "B21"}));
    selectRow(Find<QTableView>(list, "gridHeaders"), "B12");
    Find<QTableView>(list, "gridHeaders")->setCurrentIndex(Find<QTableView>(list, "gridHeaders")->currentIndex().siblingAtColumn(0));
    // The handler is registered before the click because the dialog runs inside it, and the click
    // returns only when the dialog has closed. An ASSERT cannot be used in a lambda that returns a
    // value, hence the EXPECT followed by an early return of Rejected.
    dialogs.expect(QStringLiteral("FrmLookFor_GridEh"), [](QWidget* w) {
        auto* d = qobject_cast<TFrmLookFor_GridEh*>(w);
        EXPECT_NE(d, nullptr);
        if (!d)
            return int(QDialog::Rejected);
        // "B1" occurs in B11 and B12 but not in B21, so exactly one of the three documents has to
        // disappear.
        QTest::keyClicks(Find<QLineEdit>(d, "EdtString"), "B1");
        QTest::mouseClick(Find<QPushButton>(d, "BtnOK"), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(Find<QToolButton>(list, "tbFilter"), Qt::LeftButton);
    all = column(Find<QTableView>(list, "gridHeaders"), 0);
    all.sort();
    EXPECT_EQ(all, (QStringList{"B11", "B12"}));
    EXPECT_EQ(s(Find<GridFooter>(list, "footerHeaders")->columnText(1)), "2");
    // The lines and the buttons follow the rows as shown.
    selectRow(Find<QTableView>(list, "gridHeaders"), "B12");
    EXPECT_EQ(s(list->CurrentNumber()), "B12");
    EXPECT_EQ(column(Find<QTableView>(list, "gridLines"), 0), QStringList{"头孢片"});
    // The answer is queued before the click, since the question is put and answered while the
    // click is being handled.
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QToolButton>(list, "tbDelete"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Question, "确认删除该B12号借药申请单吗？");
    // B21 is still in the database at this point, so its absence shows that the filter outlives
    // the reading after a deletion.
    EXPECT_EQ(column(Find<QTableView>(list, "gridHeaders"), 0), QStringList{"B11"}) << "still filtered after the deletion";
    EXPECT_EQ(count("SELECT count(*) FROM YF_YPCKD0 WHERE CKDH00 = 'B12'"), 0);

    QTest::mouseClick(Find<QToolButton>(list, "tbRefresh"), Qt::LeftButton);
    all = column(Find<QTableView>(list, "gridHeaders"), 0);
    all.sort();
    // B21 returns because the filter is gone, while B12 stays away because it was really deleted.
    EXPECT_EQ(all, (QStringList{"B11", "B21"})) << "refresh clears the filter";
    // The conditions are kept apart from the window, so they are checked as well as the rows.
    EXPECT_TRUE(GridFilterConditions().empty());
}

TEST_F(DrugRequestWindows, TheListIsWorkedByKeys)
{
    addBorrowing("B31", today());
    addBorrowingLine("B31", Capsule, "2");
    // A second document is needed so that Enter in the last column of the first row has a row to
    // go on to.
    addBorrowing("B32", today());
    auto* list = open<DrugRequestListWindow>("frmBQ_JYSQWH");
    ASSERT_NE(list, nullptr);
    // A composite control may hand the focus to a child, such as a cell editor, so a focused
    // descendant counts as well. With no focus at all the result is false.
    const auto focusIn = [](QWidget* w) {
        QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    };
    const auto alt = [](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k, Qt::AltModifier);
        QCoreApplication::processEvents();
    };

    alt(Qt::Key_1);
    EXPECT_TRUE(focusIn(Find<QCheckBox>(list, "cbApplication")));
    key(Qt::Key_Return);
    EXPECT_TRUE(focusIn(Find<QDateEdit>(list, "dtpApplication1"))) << "Enter goes on from the check box";
    key(Qt::Key_Return);
    EXPECT_TRUE(focusIn(Find<QDateEdit>(list, "dtpApplication2"))) << "and from a date picker";

    alt(Qt::Key_2);
    ASSERT_TRUE(focusIn(Find<QTableView>(list, "gridHeaders")));
    // Starts from a known cell, because Alt+2 only promises that the grid has the focus, not which
    // cell is current.
    Find<QTableView>(list, "gridHeaders")->setCurrentIndex(Find<QTableView>(list, "gridHeaders")->model()->index(0, 0));
    key(Qt::Key_Return);
    EXPECT_EQ(Find<QTableView>(list, "gridHeaders")->currentIndex().row(), 0);
    EXPECT_EQ(Find<QTableView>(list, "gridHeaders")->currentIndex().column(), 1) << "Enter moves one column";
    const int last = Find<QTableView>(list, "gridHeaders")->model()->columnCount() - 1;
    Find<QTableView>(list, "gridHeaders")->setCurrentIndex(Find<QTableView>(list, "gridHeaders")->model()->index(0, last));
    key(Qt::Key_Return);
    EXPECT_EQ(Find<QTableView>(list, "gridHeaders")->currentIndex().row(), 1);
    EXPECT_EQ(Find<QTableView>(list, "gridHeaders")->currentIndex().column(), 0) << "from the last column to the next row";
    key(Qt::Key_Tab);
    EXPECT_EQ(Find<QTableView>(list, "gridHeaders")->currentIndex().column(), 1);
    // Qt names Shift+Tab Key_Backtab, so that key is sent together with the modifier. From row 1,
    // column 1 the first goes to column 0 and the second to the last column of row 0.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(Find<QTableView>(list, "gridHeaders"), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Find<QTableView>(list, "gridHeaders")->currentIndex().row(), 0) << "Shift+Tab wraps to the row before";
    EXPECT_EQ(Find<QTableView>(list, "gridHeaders")->currentIndex().column(), last);

    alt(Qt::Key_3);
    EXPECT_TRUE(focusIn(Find<QTableView>(list, "gridLines")));
}

TEST_F(DrugRequestWindows, AConfirmedDocumentIsNeitherChangedNorDeleted)
{
    addBorrowing("B2", today(), "1", Ward, today());
    addBorrowingLine("B2", Capsule, "2");
    // The claim is added with state "2" where the borrowing has "1"; the deletion test below sets
    // a claim to "1" and meets the same refusal, so both values count as confirmed.
    addClaim("C2", today(), "2");
    auto* list = open<DrugRequestListWindow>("frmBQ_JYSQWH");
    QTest::mouseClick(Find<QToolButton>(list, "tbModify"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "该B2号借药单已确定，不能修改");
    // The refusal comes before a modify window is created, not from within one.
    EXPECT_EQ(FindMdiChild(area, "frmBQ_JYSQXG"), nullptr);
    QTest::mouseClick(Find<QToolButton>(list, "tbDelete"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "该借药单已确认，不能删除！");
    // The lines are counted as well, since a deletion that was refused only at the header could
    // already have taken them.
    EXPECT_EQ(count("SELECT count(*) FROM YF_YPCKMX WHERE CKDH00 = 'B2'"), 1);

    auto* claims = open<DrugRequestListWindow>("frmBQ_LYSQWH");
    ASSERT_NE(claims, nullptr);
    EXPECT_EQ(column(Find<QTableView>(claims, "gridHeaders"), 0), QStringList{"C2"});
    QTest::mouseClick(Find<QToolButton>(claims, "tbModify"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "未确认的领药申请单才可以修改！");
    QTest::mouseClick(Find<QToolButton>(claims, "tbDelete"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "该领药申请单已确认，不能删除！");
    EXPECT_EQ(FindMdiChild(area, "frmBQ_LYSQXG"), nullptr);
}

TEST_F(DrugRequestWindows, DeletingAsksFirstAndTakesTheWholeDocument)
{
    addClaim("C1", today());
    addClaimLine("C1", Capsule, "2");
    addClaimLine("C1", Cefalo, "3");
    auto* list = open<DrugRequestListWindow>("frmBQ_LYSQWH");
    // No is tried first on the same document: the row must still be there for the second round,
    // which answers Yes.
    boxes.answer(IMessageBoxes::No);
    QTest::mouseClick(Find<QToolButton>(list, "tbDelete"), Qt::LeftButton);
    const auto asked = boxes.expectOne(IMessageBoxes::Question, "确认删除该C1号领药申请单吗？");
    EXPECT_EQ(s(asked.caption), "领药申请单维护");
    EXPECT_EQ(column(Find<QTableView>(list, "gridHeaders"), 0), QStringList{"C1"});

    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QToolButton>(list, "tbDelete"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Question, "确认删除该C1号领药申请单吗？");
    EXPECT_TRUE(column(Find<QTableView>(list, "gridHeaders"), 0).isEmpty());
    // Whole tables are counted without a number, which works because C1 is the only claim at this
    // point. Lines and header are checked separately so that no orphaned line goes unnoticed.
    EXPECT_EQ(count("SELECT count(*) FROM YK_YPQLMX"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM YK_YPQLD0"), 0);

    // The store confirms between the list's reading and the deletion.
    addClaim("C3", today());
    addClaimLine("C3", Capsule, "1");
    QTest::mouseClick(Find<QToolButton>(list, "tbRefresh"), Qt::LeftButton);
    // Changed directly in the database with no refresh after it, so the list still takes C3 for
    // unconfirmed and asks its question. Only a new look at the state during the deletion can find
    // the change.
    admin().exec("UPDATE YK_YPQLD0 SET QLZT00 = '1' WHERE YPQLDH = 'C3'");
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QToolButton>(list, "tbDelete"), Qt::LeftButton);
    // Two boxes are expected here, the question and then the refusal, so the whole record is taken
    // and the second entry examined.
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[1].text), "该领药申请单已确认，不能删除！");
    EXPECT_EQ(count("SELECT count(*) FROM YK_YPQLMX WHERE YPQLDH = 'C3'"), 1);
}

TEST_F(DrugRequestWindows, TheModifyWindowOpensOnceWithTheDocumentItHolds)
{
    addBorrowing("B1", today());
    addBorrowingLine("B1", Capsule, "2");
    addBorrowing("B4", today());
    auto* list = open<DrugRequestListWindow>("frmBQ_JYSQWH");
    selectRow(Find<QTableView>(list, "gridHeaders"), "B1");
    QTest::mouseClick(Find<QToolButton>(list, "tbModify"), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto* modify = openWindow<DrugRequestEditWindow>("frmBQ_JYSQXG");
    ASSERT_NE(modify, nullptr);
    EXPECT_EQ(s(modify->windowTitle()), "借药申请单修改");
    EXPECT_EQ(s(Find<QLineEdit>(modify, "edtNumber")->text()), "B1");
    EXPECT_EQ(s(Find<TExpandComboBox>(modify, "cbSource")->currentText()), "中心药房");
    EXPECT_EQ(s(line(modify, 0)), "测试胶囊|板|1|3.34|2");

    activate(list);
    selectRow(Find<QTableView>(list, "gridHeaders"), "B4");
    QTest::mouseClick(Find<QToolButton>(list, "tbModify"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Compared by pointer, which proves that it is the same window and not a new one under the
    // same name.
    EXPECT_EQ(openWindow<DrugRequestEditWindow>("frmBQ_JYSQXG"), modify);
    EXPECT_EQ(s(Find<QLineEdit>(modify, "edtNumber")->text()), "B1") << "brought forward with the document it holds";
    EXPECT_EQ(area->activeSubWindow()->widget(), modify);
}

TEST_F(DrugRequestWindows, ANewBorrowingIsPickedSwitchedSavedAndListedAtOnce)
{
    auto* list = open<DrugRequestListWindow>("frmBQ_JYSQWH");
    QTest::mouseClick(Find<QToolButton>(list, "tbAdd"), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto* entry = openWindow<DrugRequestEditWindow>("frmBQ_JYSQLR");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(s(entry->windowTitle()), "借药申请录入");
    EXPECT_EQ(s(Find<QLabel>(entry, "lblTitle")->text()), "借药申请单");
    // Copied now because saving destroys the window and its edit, while the queries further down
    // still need the number.
    const QString number = Find<QLineEdit>(entry, "edtNumber")->text();
    EXPECT_EQ(number.size(), 16);
    EXPECT_TRUE(Find<QLineEdit>(entry, "edtNumber")->isReadOnly());
    EXPECT_EQ(s(Find<TExpandComboBox>(entry, "cbSource")->currentText()), "中心药房");
    EXPECT_EQ(Find<TExpandComboBox>(entry, "cbSource")->count(), 2) << "the pharmacies in use";

    QTest::mouseClick(Find<QToolButton>(entry, "tbAdd"), Qt::LeftButton);
    pick(entry, 0, "csj");
    // A pick fills in unit, factor and price but leaves the quantity empty for the user.
    EXPECT_EQ(s(line(entry, 0)), "测试胶囊|板|1|3.34|");
    EXPECT_EQ(s(entry->Lines()->text(0, "GJDJ00")), "2.67");
    EXPECT_EQ(Find<QTableView>(entry, "gridLines")->currentIndex().column(), entry->Lines()->columnOf("CKSL00"))
        << "a pick goes on to the quantity";
    EXPECT_FALSE(Find<TInputEditBDE>(entry, "edtDrug")->isVisible());

    goTo(entry, 0, "CKDW00");
    // F12 goes round three units, from 板 to 盒 to 粒 and back to 板, and the price follows the
    // factor. From 10 for a box of factor 3, a factor of 0.5 gives 10 × 0.5 / 3 = 1.6667, shown as
    // 1.67, and a factor of 1 gives 3.3333, shown as 3.34: fractions of a cent are rounded up, not
    // to the nearest.
    key(Qt::Key_F12);
    EXPECT_EQ(s(line(entry, 0)), "测试胶囊|盒|3|10|");
    key(Qt::Key_F12);
    EXPECT_EQ(s(line(entry, 0)), "测试胶囊|粒|0.5|1.67|");
    key(Qt::Key_F12);
    EXPECT_EQ(s(line(entry, 0)), "测试胶囊|板|1|3.34|");
    goTo(entry, 0, "BZ0000");
    key(Qt::Key_F12);
    EXPECT_EQ(s(line(entry, 0)), "测试胶囊|板|1|3.34|") << "F12 outside the unit column does nothing";

    // A second line: its drug has one unit name only.
    QTest::mouseClick(Find<QToolButton>(entry, "tbAdd"), Qt::LeftButton);
    pick(entry, 1, "tm");
    goTo(entry, 1, "CKDW00");
    key(Qt::Key_F12);
    EXPECT_EQ(s(line(entry, 1)), "同名片|片|1|2|");

    goTo(entry, 0, "CKSL00");
    type("6");
    key(Qt::Key_Return);
    // In a borrowing Enter goes from the quantity to the unit, where F12 can switch it; in a claim
    // it goes straight to the remark.
    EXPECT_EQ(Find<QTableView>(entry, "gridLines")->currentIndex().column(), entry->Lines()->columnOf("CKDW00"));
    goTo(entry, 1, "CKSL00");
    type("2");
    key(Qt::Key_Return);
    // No answer is queued, because a new borrowing is saved without a question, unlike a new claim
    // or a changed document.
    QTest::mouseClick(Find<QToolButton>(entry, "tbSave"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // processEvents does not carry out deferred deletions, so they are sent explicitly; otherwise
    // the closed window could still be found as a child of the area.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindMdiChild(area, "frmBQ_JYSQLR"), nullptr) << "a saved document closes its window";
    // 403 is the 中心药房 that the source box showed from the start, and the final 0 is the state of a
    // document not yet confirmed.
    EXPECT_EQ(s(committed("SELECT CKBMBH || '|' || YFBMBH || '|' || CKZT00 FROM YF_YPCKD0 WHERE CKDH00 = ?", {number})),
              "101|403|0");
    // The order by YPCKPC is needed because string_agg promises none of its own. The casts fix the
    // number of decimals, so that the price reads 2.00 and the quantity 6 whatever scale the
    // columns have.
    EXPECT_EQ(s(committed("SELECT string_agg(YPMC00 || ':' || CKDW00 || ':' || LSDJ00::numeric(8,2) || ':' || "
                          "CKSL00::numeric(8), ',' ORDER BY YPCKPC) FROM YF_YPCKMX WHERE CKDH00 = ?",
                          {number})),
              "测试胶囊:板:3.34:6,同名片:片:2.00:2");

    activate(list);
    EXPECT_TRUE(column(Find<QTableView>(list, "gridHeaders"), 0).contains(number)) << "the list reads again when it is active";
}

TEST_F(DrugRequestWindows, ARemovedLineIsAskedForAndGoesAtTheSave)
{
    addClaim("C5", today());
    addClaimLine("C5", Capsule, "4");
    addClaimLine("C5", Cefalo, "1");
    // The window is opened here without the list, so the number has to be in place before it opens
    // and reads its document.
    ChosenDocumentNumber(DrugRequestKind::Claim) = "C5";
    auto* modify = open<DrugRequestEditWindow>("frmBQ_LYSQXG");
    ASSERT_NE(modify, nullptr);
    ASSERT_EQ(modify->Lines()->lineCount(), 2);

    // The delete button acts on the line with the current cell. Row 1 is 头孢片, the name the
    // question has to show.
    goTo(modify, 1, "QLSL00");
    boxes.answer(IMessageBoxes::No);
    QTest::mouseClick(Find<QToolButton>(modify, "tbDelete"), Qt::LeftButton);
    const auto asked = boxes.take();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(s(asked[0].text), "是否删除该头孢片药品");
    EXPECT_EQ(s(asked[0].caption), "领药申请录入");
    EXPECT_EQ(modify->Lines()->lineCount(), 2) << "No keeps the line";

    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QToolButton>(modify, "tbDelete"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Question, "是否删除该头孢片药品");
    ASSERT_EQ(modify->Lines()->lineCount(), 1);
    // The removal exists only in the window's model so far; the stored document still has both
    // lines.
    EXPECT_EQ(count("SELECT count(*) FROM YK_YPQLMX WHERE YPQLDH = 'C5'"), 2) << "nothing is written before the save";

    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QToolButton>(modify, "tbSave"), Qt::LeftButton);
    QCoreApplication::processEvents();
    boxes.expectOne(IMessageBoxes::Question, "申请单号为C5，申请单修改保存吗？");
    EXPECT_EQ(s(committed("SELECT string_agg(YPMC00 || ':' || QLSL00::numeric(8), ',') FROM YK_YPQLMX "
                          "WHERE YPQLDH = 'C5'")),
              "测试胶囊:4");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DrugRequestWindows, AnotherPharmacyEmptiesANewDocumentButNotAChangedOne)
{
    auto* entry = open<DrugRequestEditWindow>("frmBQ_JYSQLR");
    QTest::mouseClick(Find<QToolButton>(entry, "tbAdd"), Qt::LeftButton);
    pick(entry, 0, "tb");
    ASSERT_EQ(entry->Lines()->lineCount(), 1);
    // The source is changed after a line was picked, since only then can the change be seen to
    // empty the document.
    Find<TExpandComboBox>(entry, "cbSource")->setCurrentIndex(Find<TExpandComboBox>(entry, "cbSource")->findText("急诊药房"));
    EXPECT_EQ(entry->Lines()->lineCount(), 0);
    EXPECT_EQ(s(entry->SourceInUse()), "404");
    // The lookup has to follow the source box too; otherwise it would go on offering the drugs of
    // the pharmacy chosen before.
    EXPECT_EQ(Find<TInputEditBDE>(entry, "edtDrug")->QueryOption().FilterValues.value(0).toString(), "404");

    addBorrowing("B1", today());
    addBorrowingLine("B1", Cefalo, "2", "片", "0.25", "2.97");
    ChosenDocumentNumber(DrugRequestKind::Borrowing) = "B1";
    auto* modify = open<DrugRequestEditWindow>("frmBQ_JYSQXG");
    ASSERT_EQ(modify->Lines()->lineCount(), 1);
    Find<TExpandComboBox>(modify, "cbSource")->setCurrentIndex(Find<TExpandComboBox>(modify, "cbSource")->findText("急诊药房"));
    EXPECT_EQ(modify->Lines()->lineCount(), 1);
    // The lookup offers the new pharmacy's drugs: there, only 头孢片.
    QTest::mouseClick(Find<QToolButton>(modify, "tbAdd"), Qt::LeftButton);
    Find<QTableView>(modify, "gridLines")->setFocus();
    Find<QTableView>(modify, "gridLines")->setCurrentIndex(modify->Lines()->index(1, 0));
    // The steps of pick() are repeated by hand because pick() insists on at least one hit, and
    // here the lookup must come up empty. The same c led to 测试胶囊 while 中心药房 was the source.
    QTest::keyPress(Find<QTableView>(modify, "gridLines"), 'c');
    QTest::keyRelease(QApplication::focusWidget(), 'c');
    QCoreApplication::processEvents();
    EXPECT_EQ(Find<TInputEditBDE>(modify, "edtDrug")->hintWindow()->rowCount(), 0) << "测试胶囊 is not kept by 急诊药房";
    // Escape closes the lookup without a choice, which leaves the added line without a name.
    QTest::keyClick(Find<TInputEditBDE>(modify, "edtDrug")->hintWindow()->SearchEdit(), Qt::Key_Escape);
    QCoreApplication::processEvents();

    boxes.answer(IMessageBoxes::Yes);
    // The nameless line has to go, or the save would stop with the warning about an empty drug
    // name. Removing it through the model asks nothing, so the queued Yes is left for the question
    // of the save.
    modify->Lines()->removeLine(1);
    QTest::mouseClick(Find<QToolButton>(modify, "tbSave"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Question, "申请单号为B1，申请单修改保存吗？");
    EXPECT_EQ(s(committed("SELECT YFBMBH FROM YF_YPCKD0 WHERE CKDH00 = 'B1'")), "404");
}

TEST_F(DrugRequestWindows, QuantitiesStopAt999999)
{
    auto* entry = open<DrugRequestEditWindow>("frmBQ_JYSQLR");
    QTest::mouseClick(Find<QToolButton>(entry, "tbAdd"), Qt::LeftButton);
    pick(entry, 0, "tb");
    goTo(entry, 0, "CKSL00");
    // The editor takes six digits, so of 1000000 the first six remain: 100000.
    type("1000000");
    key(Qt::Key_Return);
    EXPECT_EQ(s(entry->Lines()->text(0, "CKSL00")), "100000") << "the seventh digit cannot be typed";
    goTo(entry, 0, "CKSL00");
    type("0");
    key(Qt::Key_Return);
    EXPECT_EQ(s(entry->Lines()->text(0, "CKSL00")), "100000") << "nor a quantity below 1";
    goTo(entry, 0, "CKSL00");
    // Typing starts the cell afresh: the x is dropped and 9 replaces 100000 instead of being added
    // to it.
    type("x9");
    key(Qt::Key_Return);
    EXPECT_EQ(s(entry->Lines()->text(0, "CKSL00")), "9") << "only digits go into the quantity";
    entry->close();

    auto* claim = open<DrugRequestEditWindow>("frmBQ_LYSQLR");
    EXPECT_EQ(s(claim->windowTitle()), "药品领药申请录入");
    EXPECT_EQ(s(Find<TExpandComboBox>(claim, "cbSource")->currentText()), "西药库");
    QTest::mouseClick(Find<QToolButton>(claim, "tbAdd"), Qt::LeftButton);
    pick(claim, 0, "tb");
    EXPECT_EQ(s(line(claim, 0)), "头孢片|盒|3|35.6|") << "a claim is in the store's stock unit";
    EXPECT_EQ(s(claim->Lines()->text(0, "GJDJ00")), "30") << "the dictionary's price where the store names none";
    goTo(claim, 0, "QLSL00");
    // The claim grid lets seven digits in and moves on to the remark, so here the limit is
    // enforced by the save, which warns and puts the cursor back into the quantity.
    type("1000000");
    key(Qt::Key_Return);
    EXPECT_EQ(Find<QTableView>(claim, "gridLines")->currentIndex().column(), claim->Lines()->columnOf("BZ0000"));
    QTest::mouseClick(Find<QToolButton>(claim, "tbSave"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "药品申请数量太大!");
    EXPECT_EQ(Find<QTableView>(claim, "gridLines")->currentIndex().column(), claim->Lines()->columnOf("QLSL00"));
    EXPECT_EQ(count("SELECT count(*) FROM YK_YPQLD0"), 0);

    goTo(claim, 0, "QLSL00");
    // The largest quantity allowed, one below the value just refused, must pass the check and
    // reach the question.
    type("999999");
    key(Qt::Key_Return);
    boxes.answer(IMessageBoxes::No);
    QTest::mouseClick(Find<QToolButton>(claim, "tbSave"), Qt::LeftButton);
    const auto asked = boxes.expectOne(IMessageBoxes::Question,
                                       "申请单号为" + Find<QLineEdit>(claim, "edtNumber")->text() + "，申请单保存吗？");
    EXPECT_EQ(s(asked.caption), "申请单录入");
    EXPECT_EQ(count("SELECT count(*) FROM YK_YPQLD0"), 0) << "No writes nothing";
    boxes.answer(IMessageBoxes::Yes);
    // Read before the save, which closes the window on success.
    const QString number = Find<QLineEdit>(claim, "edtNumber")->text();
    QTest::mouseClick(Find<QToolButton>(claim, "tbSave"), Qt::LeftButton);
    boxes.take();
    EXPECT_EQ(s(committed("SELECT QLSL00::numeric(8) FROM YK_YPQLMX WHERE YPQLDH = ?", {number})), "999999");
}

TEST_F(DrugRequestWindows, TheEntryWindowIsWorkedByKeys)
{
    auto* claim = open<DrugRequestEditWindow>("frmBQ_LYSQLR");
    ASSERT_NE(claim, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), Find<TExpandComboBox>(claim, "cbSource"));
    key(Qt::Key_Space);
    EXPECT_TRUE(Find<TExpandComboBox>(claim, "cbSource")->view()->isVisible()) << "Space drops the source box down";
    // An open popup receives the keys itself, so it is closed and the box focused again before
    // Return is tried. The current text is compared afterwards to show that none of this changed
    // the source.
    Find<TExpandComboBox>(claim, "cbSource")->hidePopup();
    QCoreApplication::processEvents();
    Find<TExpandComboBox>(claim, "cbSource")->setFocus();
    key(Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), Find<TExpandComboBox>(claim, "cbSource")) << "Enter goes on to the next control";
    EXPECT_EQ(s(Find<TExpandComboBox>(claim, "cbSource")->currentText()), "西药库");

    Find<TExpandComboBox>(claim, "cbSource")->setFocus();
    // Sent to the source box itself, to show that the shortcut still works while a control with
    // key handling of its own has the focus.
    QTest::keyClick(Find<TExpandComboBox>(claim, "cbSource"), Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), Find<QTableView>(claim, "gridLines"));

    QTest::mouseClick(Find<QToolButton>(claim, "tbAdd"), Qt::LeftButton);
    pick(claim, 0, "tb");
    goTo(claim, 0, "YPMC00");
    key(Qt::Key_Backspace);
    key(Qt::Key_Delete);
    EXPECT_EQ(s(claim->Lines()->text(0, "YPMC00")), "头孢片") << "a name is only set by picking";
    // From here Enter alone carries the entry along: name, quantity, remark, then the name cell of
    // a new line.
    key(Qt::Key_Return);
    EXPECT_EQ(Find<QTableView>(claim, "gridLines")->currentIndex().column(), claim->Lines()->columnOf("QLSL00"));
    type("3");
    key(Qt::Key_Return);
    EXPECT_EQ(Find<QTableView>(claim, "gridLines")->currentIndex().column(), claim->Lines()->columnOf("BZ0000"));
    key(Qt::Key_Return);
    EXPECT_EQ(claim->Lines()->lineCount(), 2) << "Enter in the remark appends a line";
    EXPECT_EQ(Find<QTableView>(claim, "gridLines")->currentIndex().row(), 1);
    EXPECT_EQ(Find<QTableView>(claim, "gridLines")->currentIndex().column(), 0);
}

TEST_F(DrugRequestWindows, MissingNamesAndFailingSavesLeaveNothingWritten)
{
    auto* entry = open<DrugRequestEditWindow>("frmBQ_JYSQLR");
    const QString number = Find<QLineEdit>(entry, "edtNumber")->text();
    QTest::mouseClick(Find<QToolButton>(entry, "tbAdd"), Qt::LeftButton);
    // The added line lacks both name and quantity, and only the name is complained about: the
    // checks stop at the first failure, and the name comes first.
    QTest::mouseClick(Find<QToolButton>(entry, "tbSave"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "药品名称不能为空!");
    pick(entry, 0, "tb");
    QTest::mouseClick(Find<QToolButton>(entry, "tbSave"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "药品申请数量不能为空!");
    goTo(entry, 0, "CKSL00");
    type("3");
    key(Qt::Key_Return);
    // A remark longer than the column takes: the database refuses the line.
    entry->Lines()->setValue(0, "BZ0000", QString(120, u'备'));
    // The remark was set on the model because the typing helper cannot send Chinese characters.
    // The window's own checks let its 120 characters through, so the failure arises in the
    // database during the save.
    QTest::mouseClick(Find<QToolButton>(entry, "tbSave"), Qt::LeftButton);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, IMessageBoxes::Error);
    // Only the beginning is compared, so the test does not depend on the wording of the database's
    // own message.
    EXPECT_TRUE(shown[0].text.startsWith("错误")) << s(shown[0].text);
    EXPECT_EQ(FindMdiChild(area, "frmBQ_JYSQLR"), entry) << "the window stays with its lines";
    EXPECT_EQ(entry->Lines()->lineCount(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM YF_YPCKD0 WHERE CKDH00 = ?", {number}), 0) << "not even the header";
    // A transaction left open after the error would keep its locks and draw the next save into it.
    EXPECT_FALSE(db.inTransaction());

    // The number taken meanwhile by another document: the save stops.
    addBorrowing(number, today());
    // The remark is made valid again, so that the number, now taken, is the only thing left that
    // can stop the save.
    entry->Lines()->setValue(0, "BZ0000", QStringLiteral("急用"));
    QTest::mouseClick(Find<QToolButton>(entry, "tbSave"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Error, "该申请单号已经存在，请换一个申请单号！");
    EXPECT_TRUE(Find<QLineEdit>(entry, "edtNumber")->hasFocus());
}

TEST_F(DrugRequestWindows, TheModifyWindowsReadTheirDocument)
{
    // No claim C9 is ever added. The window still opens, but with an error box and without lines.
    ChosenDocumentNumber(DrugRequestKind::Claim) = "C9";
    auto* missing = open<DrugRequestEditWindow>("frmBQ_LYSQXG");
    boxes.expectOne(IMessageBoxes::Error, "该C9号领药单不存在");
    EXPECT_EQ(missing->Lines()->lineCount(), 0);
    missing->close();

    // A line in boxes: F12 re-reads the drug, whose prices are then not rounded again.
    addBorrowing("B1", today());
    // Stored in boxes of factor 3 at 10.00, so the first F12 already has to work out a new price.
    addBorrowingLine("B1", Capsule, "2", "盒", "3", "10.00");
    ChosenDocumentNumber(DrugRequestKind::Borrowing) = "B1";
    auto* modify = open<DrugRequestEditWindow>("frmBQ_JYSQXG");
    ASSERT_NE(Find<QToolButton>(modify, "tbRefresh"), nullptr);
    goTo(modify, 0, "CKDW00");
    key(Qt::Key_F12);
    // The same division as in the entry window, 10 × 0.5 / 3, but kept at four decimals: 1.6667
    // instead of 1.67. The quantity stays 2 and is not converted to the new unit.
    EXPECT_EQ(s(line(modify, 0)), "测试胶囊|粒|0.5|1.6667|2");
    key(Qt::Key_F12);
    EXPECT_EQ(s(line(modify, 0)), "测试胶囊|板|1|3.3333|2");
    // Refresh drops what was not saved.
    QTest::mouseClick(Find<QToolButton>(modify, "tbRefresh"), Qt::LeftButton);
    // Unit, factor and price are back at the stored values although F12 was pressed twice.
    EXPECT_EQ(s(line(modify, 0)), "测试胶囊|盒|3|10|2");
    // Enter moves on column by column, from the last to the next line.
    goTo(modify, 0, "BZ0000");
    key(Qt::Key_Return);
    // In this window the remark is not the end of the line: Enter goes on to the factor, where in
    // a new claim it appends a line.
    EXPECT_EQ(Find<QTableView>(modify, "gridLines")->currentIndex().column(), modify->Lines()->columnOf("ZHL000"));
}

}  // namespace
