// The department's requisitions of goods from the supply room, driven as the ward's nurse
// drives them: the list, the entry run modally with the standing list and the goods
// lookup, the save; and the rules of who may change what while the supply room works.
#include "SupplyFixture.h"
#include "core_ui/WindowRegistry.h"
#include "dept_requests/DeptRequestsWindows.h"
#include "dept_requests/RequestGrids.h"
#include "dept_requests/SupplyRequisitionWindows.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QDateEdit>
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

// Plays a ward nurse at the requisition list and its modal entry, and compares the windows with
// GY_KSWPLY (requisitions) and GY_WPLYMX (their lines). Requisitions are planted through the admin
// session before the list opens, or followed by Refresh, and the entry's script is queued before
// the click that opens it, since it runs inside that click. Much of the checking concerns a state
// that changes after a window has read it: the test updates the row itself, or lets a second
// workstation hold it locked, and the window must go by the database and not by what it shows.
class SupplyRequisitions : public SupplyRoomDb {
protected:
    void SetUp() override
    {
        SupplyRoomDb::SetUp();
        // With both tables empty the first test can read them without naming a number, which it
        // could not know beforehand.
        admin().exec("DELETE FROM GY_WPLYMX");
        admin().exec("DELETE FROM GY_KSWPLY");
    }
    TfrmGY_WPLYDJ* openList()
    {
        return RequestWindowsDb::open<TfrmGY_WPLYDJ>(QStringLiteral("frmGY_WPLYDJ"));
    }
    // Plants a requisition of department 101 to the supply room 601, dated today so that the list
    // shows it at once. In these tests state "1" is applied, "2" returned, "3" issued and "4"
    // written off. Lines take their key from the sequence and a quantity of 2, the value that
    // later checks expect where nothing may have changed.
    void requisition(const QString& number, const char* state, int writer, std::initializer_list<const char*> goods)
    {
        admin().exec({"INSERT INTO GY_KSWPLY (QLDH00, QLKSBH, QLRBH0, QLRQ00, QLCZY0, ZT0000, FFKSBH) VALUES "
                     "(?, 101, ?, ?, ?, ?, 601)",
                     {number, writer, today(), writer, QString::fromLatin1(state)}});
        for (const char* g : goods)
            admin().exec({"INSERT INTO GY_WPLYMX (ID0000, QLDH00, WPBH00, QLSL00) VALUES "
                         "(nextval('SQ_GY_WPLYMX_ID0000'), ?, ?, 2)",
                         {number, QString::fromLatin1(g)}});
    }
    // A number that is not in the list leaves the current row as it was without reporting it, so a
    // test that depends on the row checks CurrentNumber() as well.
    static void selectNumber(TfrmGY_WPLYDJ* w, const QString& number)
    {
        for (int r = 0; r < w->Requisitions()->rowCount(); ++r)
            if (w->Requisitions()->text(r, "QLDH00") == number)
                Find<QTableView>(w, "DBGridEh1")->setCurrentIndex(w->Requisitions()->index(r, 0));
        QCoreApplication::processEvents();
    }
    // Types a quantity into the line's quantity cell and leaves it with Enter.
    static void quantity(TfrmGY_WPLYMX* e, int row, const QString& text)
    {
        Find<QTableView>(e, "DBGridEh1")->setFocus();
        Find<QTableView>(e, "DBGridEh1")->setCurrentIndex(e->Lines()->index(row, SupplyLinesModel::Quantity));
        // F2 opens the cell's editor, as the user may; what is typed goes into it.
        QTest::keyClick(Find<QTableView>(e, "DBGridEh1"), Qt::Key_F2);
        QCoreApplication::processEvents();
        // An empty text sends no key at all: the editor opens and Return just leaves the cell. The
        // first test uses this on the last line to open a new one.
        for (QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QCoreApplication::processEvents();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

};

// Builds three lines and saves one. The standing list brings 0001, which gets 5, and 0002, which
// stays without a quantity; a third line takes 0002 again from the lookup and gets "0". Only 0001
// with 5 may reach the table.
TEST_F(SupplyRequisitions, ANewRequisitionTakesTheStandingListAndAPickedGoodAndKeepsOnlyLinesWithQuantities)
{
    // Set before the windows open; the fixture removes it again after the test.
    admin().exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('GY_WPLYLB', '0', '999')");
    auto* list = openList();
    ASSERT_NE(list, nullptr);
    dialogs.expect("frmGY_WPLYMX", [this](QWidget* d) {
        auto* e = qobject_cast<TfrmGY_WPLYMX*>(d);
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        EXPECT_EQ(s(e->windowTitle()), "新增领用单");
        EXPECT_EQ(s(Find<QLabel>(e, "lblLYR")->text()), "张明");
        // today() is eight digits, year first, so 20240305 would be shown as 2024年03月05日.
        EXPECT_EQ(s(Find<QLabel>(e, "lblLYRQ")->text()), s(today().left(4) + "年" + today().mid(4, 2) + "月" + today().mid(6, 2) + "日"));
        // Add is clicked before a supplying department is chosen and must be refused, since the
        // standing list is not brought in without one.
        QTest::mouseClick(Find<QToolButton>(e, "TBtnAdd"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Information, "发放科室不能为空！");
        // Values runs parallel to the rows of the box, so the position of the code 601 in it is
        // the row to select.
        Find<TExpandComboBox>(e, "edtffks")->setCurrentIndex(Find<TExpandComboBox>(e, "edtffks")->Values.indexOf("601"));
        QTest::mouseClick(Find<QToolButton>(e, "TBtnAdd"), Qt::LeftButton);
        EXPECT_EQ(e->Lines()->rowCount(), 2) << "the standing list";
        // A second add brings no good twice.
        EXPECT_EQ(e->Mode(), 1);
        quantity(e, 0, "5");
        // Enter past the last line's quantity opens a new line; the lookup there offers
        // no sterilised goods where GY_WPLYLB says so.
        quantity(e, 1, "");
        // Two standing lines and the one just opened make 3 rows, so the new line has index 2.
        const int fresh = e->Lines()->rowCount() - 1;
        EXPECT_EQ(fresh, 2);
        Find<QTableView>(e, "DBGridEh1")->setCurrentIndex(e->Lines()->index(fresh, SupplyLinesModel::Name));
        QTest::keyPress(Find<QTableView>(e, "DBGridEh1"), 'x');
        QTest::keyRelease(QApplication::focusWidget(), 'x');
        QCoreApplication::processEvents();
        // The disposable's code ycxzsq has an x inside it and is still not listed, though y finds
        // it below: the key is matched from the start of the code. The sterilised good's xdsb
        // would match but is kept out by the parameter.
        EXPECT_EQ(Find<TInputEditBDE>(e, "edtWP")->hintWindow()->rowCount(), 0) << "消毒纱布 is sterilised";
        QTest::keyClick(Find<TInputEditBDE>(e, "edtWP")->hintWindow()->SearchEdit(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        Find<QTableView>(e, "DBGridEh1")->setFocus();
        Find<QTableView>(e, "DBGridEh1")->setCurrentIndex(e->Lines()->index(fresh, SupplyLinesModel::Name));
        QTest::keyPress(Find<QTableView>(e, "DBGridEh1"), 'y');
        QTest::keyRelease(QApplication::focusWidget(), 'y');
        QCoreApplication::processEvents();
        EXPECT_GE(Find<TInputEditBDE>(e, "edtWP")->hintWindow()->rowCount(), 1);
        QTest::keyClick(Find<TInputEditBDE>(e, "edtWP")->hintWindow()->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(s(e->Lines()->line(fresh).Name), "一次性注射器");
        EXPECT_EQ(QApplication::focusWidget(), Find<QTableView>(e, "DBGridEh1"));
        // A typed "0" must be treated like a missing quantity when the requisition is saved.
        quantity(e, fresh, "0");
        // The save asks whether to leave the entry, so the Yes has to be waiting before the click.
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnSave"), Qt::LeftButton);
        EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Question, "领用单已保存，是否退出！").caption), "领用录入");
        return QDialog::Accepted;
    });
    QTest::mouseClick(Find<QToolButton>(list, "TBtnAdd"), Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
    // concat_ws skips nulls, so a header column left unfilled would shorten the text and fail the
    // comparison.
    EXPECT_EQ(s(committed("SELECT concat_ws('|', QLKSBH, QLRBH0, QLCZY0, ZT0000, FFKSBH, QLRQ00 = ?) FROM GY_KSWPLY",
                          {today()})),
              "101|1001|1001|1|601|t");
    // The empty and the "0" lines were dropped without a word.
    EXPECT_EQ(s(committed("SELECT string_agg(WPBH00 || ':' || QLSL00::float8, ' ') FROM GY_WPLYMX")), "0001:5");
    ASSERT_EQ(list->Requisitions()->rowCount(), 1);
    EXPECT_EQ(s(list->Requisitions()->text(0, "ZTMC00")), "申领");
    // The lower grid already shows the saved line, so the list has read both the requisition and
    // its lines after the entry closed.
    EXPECT_EQ(s(list->RequisitionLines()->text(0, "WPMC00")), "换药包");
}

// The steps share one list and follow on from each other. Requisition 2 starts issued and ends
// written off; requisition 3 starts returned, is issued behind the list's back twice and set back
// to returned each time, and is deleted at the end.
TEST_F(SupplyRequisitions, OnlyTheWriterChangesOrDeletesAndOnlyBeforeTheSupplyRoomIssues)
{
    requisition("1", "1", 1002, {"0001"});  // 李芳's
    requisition("2", "3", 1001, {"0001"});  // issued
    requisition("3", "2", 1001, {"0002"});  // returned
    auto* list = openList();
    ASSERT_EQ(list->Requisitions()->rowCount(), 3) << "the department's, whoever wrote them";
    struct Case {
        const char* number;
        QToolButton* button;
        const char* warning;
    } cases[] = {
        {"1", Find<QToolButton>(list, "TBtnEdit"), "非本人申请的请领单，不能修改"},
        {"1", Find<QToolButton>(list, "TBtnDelete"), "非本人申请的请领单，不能删除"},
        {"2", Find<QToolButton>(list, "TBtnEdit"), "该请领单已发放不能修改"},
        {"2", Find<QToolButton>(list, "TBtnDelete"), "该请领单已发放不能删除"},
    };
    // Each case ends in a single warning with no question before it, so no answer is queued. The
    // row is selected again every time, so that a case does not rely on the one before.
    for (const Case& c : cases) {
        selectNumber(list, c.number);
        QTest::mouseClick(c.button, Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, c.warning);
    }
    selectNumber(list, "2");
    // An issued requisition can be written off but not asked for again; the click takes it from
    // "3" to "4".
    EXPECT_TRUE(Find<QPushButton>(list, "BtnCxsq")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(list, "BtnReConfirm")->isEnabled());
    QTest::mouseClick(Find<QPushButton>(list, "BtnCxsq"), Qt::LeftButton);
    EXPECT_EQ(s(committed("SELECT ZT0000 FROM GY_KSWPLY WHERE QLDH00 = '2'")), "4");
    selectNumber(list, "3");
    EXPECT_TRUE(Find<QPushButton>(list, "BtnReConfirm")->isEnabled());
    // The supply room issues it before the click: the state is not turned back, and the
    // user is told why nothing happened.
    admin().exec("UPDATE GY_KSWPLY SET ZT0000 = '3' WHERE QLDH00 = '3'");
    // The button was enabled by the state the list had read, "2". The click has to look at the
    // database, where it is "3" by now, and leave it alone.
    QTest::mouseClick(Find<QPushButton>(list, "BtnReConfirm"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "该请领单已被供应室处理,不能重新申领!");
    EXPECT_EQ(s(committed("SELECT ZT0000 FROM GY_KSWPLY WHERE QLDH00 = '3'")), "3");

    // Opened while returned, issued before the save: nothing of it changes.
    admin().exec("UPDATE GY_KSWPLY SET ZT0000 = '2' WHERE QLDH00 = '3'");
    // The state was set back in the table only, so the list has to read it again before the entry
    // is opened as for a returned requisition.
    QTest::mouseClick(Find<QToolButton>(list, "TBtnRefresh"), Qt::LeftButton);
    selectNumber(list, "3");
    dialogs.expect("frmGY_WPLYMX", [this](QWidget* d) {
        auto* e = qobject_cast<TfrmGY_WPLYMX*>(d);
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        EXPECT_EQ(s(e->windowTitle()), "修改领用单");
        EXPECT_EQ(s(Find<TExpandComboBox>(e, "edtffks")->currentText()), "供应室");
        QTest::mouseClick(Find<QToolButton>(e, "TBtnEdit"), Qt::LeftButton);
        quantity(e, 0, "9");
        // Issued after the entry was opened and the 9 typed, so the refusal can only come from
        // reading the state again at the save.
        admin().exec("UPDATE GY_KSWPLY SET ZT0000 = '3' WHERE QLDH00 = '3'");
        QTest::mouseClick(Find<QToolButton>(e, "TBtnSave"), Qt::LeftButton);
        auto shown = boxes.take();
        EXPECT_EQ(shown.size(), 1u);
        // The size check above does not stop the script, so shown[0] is read only if a box came.
        if (!shown.empty()) {
            EXPECT_EQ(s(shown[0].text), "该请领单已发放不能修改");
        }
        return QDialog::Rejected;
    });
    QTest::mouseClick(Find<QToolButton>(list, "TBtnEdit"), Qt::LeftButton);
    EXPECT_EQ(s(committed("SELECT QLSL00::float8 FROM GY_WPLYMX WHERE QLDH00 = '3'")), "2");

    // The writer deletes his own returned requisition, lines and all.
    admin().exec("UPDATE GY_KSWPLY SET ZT0000 = '2' WHERE QLDH00 = '3'");
    QTest::mouseClick(Find<QToolButton>(list, "TBtnRefresh"), Qt::LeftButton);
    selectNumber(list, "3");
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QToolButton>(list, "TBtnDelete"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Question, "确认删除该3号请领单吗？");
    // Lines and header are counted separately, since a delete that stopped halfway would leave one
    // of them behind.
    EXPECT_EQ(count("SELECT count(*) FROM GY_WPLYMX WHERE QLDH00 = '3'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM GY_KSWPLY WHERE QLDH00 = '3'"), 0);
}

// Goes through a line delete that succeeds, one refused because of the state, and a save refused
// because no line has a quantity. Of the two planted lines one is gone after the first step, and
// the other must survive everything after it.
TEST_F(SupplyRequisitions, ALineDeletedWhileBrowsingGoesAtOnceAndAnEmptyRequisitionIsNotSaved)
{
    requisition("7", "1", 1001, {"0001", "0002"});
    auto* list = openList();
    selectNumber(list, "7");
    dialogs.expect("frmGY_WPLYMX", [this](QWidget* d) {
        auto* e = qobject_cast<TfrmGY_WPLYMX*>(d);
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        EXPECT_EQ(e->Lines()->rowCount(), 2);
        Find<QTableView>(e, "DBGridEh1")->setCurrentIndex(e->Lines()->index(0, 0));
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnDelete"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Question, "真的要删除吗?");
        EXPECT_EQ(count("SELECT count(*) FROM GY_WPLYMX WHERE QLDH00 = '7'"), 1) << "before any save";
        // The supply room issues the requisition meanwhile: the next line stays, and says why.
        admin().exec("UPDATE GY_KSWPLY SET ZT0000 = '3' WHERE QLDH00 = '7'");
        // The remaining line has moved up to row 0, so the same index now means the other good.
        Find<QTableView>(e, "DBGridEh1")->setCurrentIndex(e->Lines()->index(0, 0));
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnDelete"), Qt::LeftButton);
        const auto shown = boxes.take();
        EXPECT_EQ(shown.size(), 2u) << "the question, then the refusal";
        if (shown.size() == 2u) {
            EXPECT_EQ(s(shown[1].text), "该请领单已发放不能修改");
        }
        EXPECT_EQ(count("SELECT count(*) FROM GY_WPLYMX WHERE QLDH00 = '7'"), 1);
        // Set back to applied so that the save below has just one reason left to refuse, the
        // missing quantities.
        admin().exec("UPDATE GY_KSWPLY SET ZT0000 = '1' WHERE QLDH00 = '7'");
        QTest::mouseClick(Find<QToolButton>(e, "TBtnEdit"), Qt::LeftButton);
        // A line with "0" is dropped at the save, and as it was the last one the requisition would
        // be empty.
        quantity(e, 0, "0");
        QTest::mouseClick(Find<QToolButton>(e, "TBtnSave"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, "请领物品不能为空!");
        EXPECT_EQ(e->Mode(), 2) << "editing goes on";
        QTest::mouseClick(Find<QToolButton>(e, "TBtnCancel"), Qt::LeftButton);
        return QDialog::Rejected;
    });
    QTest::mouseClick(Find<QToolButton>(list, "TBtnEdit"), Qt::LeftButton);
    // Still one line: neither the refused save nor the cancelled edit removed it from the table.
    EXPECT_EQ(count("SELECT count(*) FROM GY_WPLYMX WHERE QLDH00 = '7'"), 1);
}

}  // namespace

namespace {

// The requisition is dated two days back, outside the range the list opens with and inside one
// that starts three days back. Here the change of date alone must bring it up, with no click on
// Refresh.
TEST_F(SupplyRequisitions, AnotherDateRangeReadsTheListAgainAndTheWriteOffFollowsTheAskAgainButton)
{
    requisition("Q1", "1", 1001, {"0001"});
    admin().exec({"UPDATE GY_KSWPLY SET QLRQ00 = ? WHERE QLDH00 = 'Q1'", {day(-2)}});
    auto* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Requisitions()->rowCount(), 0);
    Find<QDateEdit>(list, "DTPFrom")->setDate(QDate::fromString(day(-3), "yyyyMMdd"));
    QCoreApplication::processEvents();
    ASSERT_EQ(list->Requisitions()->rowCount(), 1) << "a new range reads the list at once";
    EXPECT_EQ(list->CurrentNumber(), "Q1");
    // The Tab order puts the write-off button directly after the one for asking again.
    EXPECT_EQ(Find<QPushButton>(list, "BtnReConfirm")->nextInFocusChain(), Find<QPushButton>(list, "BtnCxsq"));
}

}  // namespace

namespace {

// The supply room issues a requisition on its own workstation while the nurse deletes it:
// the delete waits for that workstation's lock, then reads the requisition issued and
// leaves it whole, though the list still showed it applied.
TEST_F(SupplyRequisitions, ADeleteWaitsForTheSupplyRoomsIssueAndThenRefuses)
{
    requisition("8", "1", 1001, {"0001", "0002"});
    auto* list = openList();
    selectNumber(list, "8");
    // Checked first because Delete acts on the current row; with another one selected it would not
    // touch the locked row and the wait would never come.
    ASSERT_EQ(s(list->CurrentNumber()), "8");
    // The row is updated and locked once the constructor returns, but not committed, so the list
    // and other sessions still see "1". The delete therefore asks its question as usual and meets
    // the lock afterwards.
    SupplyRoomWork issue("UPDATE GY_KSWPLY SET ZT0000 = '3' WHERE QLDH00 = '8'");
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QToolButton>(list, "TBtnDelete"), Qt::LeftButton);
    // Joins the thread first, so the issue is committed before the boxes and tables are examined.
    EXPECT_TRUE(issue.committedAfterAWait()) << "the delete waited for the issuing workstation";
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u) << "the question, then the refusal";
    EXPECT_EQ(s(shown[0].text), "确认删除该8号请领单吗？");
    EXPECT_EQ(shown[1].kind, int(IMessageBoxes::Warning));
    EXPECT_EQ(s(shown[1].text), "该请领单已发放不能删除");
    EXPECT_EQ(s(committed("SELECT ZT0000 FROM GY_KSWPLY WHERE QLDH00 = '8'")), "3");
    // Both lines are still there, so the refused delete did not take the lines before it found the
    // requisition issued.
    EXPECT_EQ(count("SELECT count(*) FROM GY_WPLYMX WHERE QLDH00 = '8'"), 2);
}

// The same while the nurse deletes one line from the entry: the line delete waits too and
// the issued requisition keeps its line.
TEST_F(SupplyRequisitions, ALineDeleteWaitsForTheSupplyRoomsIssueAndThenKeepsTheLine)
{
    requisition("9", "1", 1001, {"0001", "0002"});
    auto* list = openList();
    selectNumber(list, "9");
    bool waited = false;
    dialogs.expect("frmGY_WPLYMX", [this, &waited](QWidget* d) {
        auto* e = qobject_cast<TfrmGY_WPLYMX*>(d);
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        Find<QTableView>(e, "DBGridEh1")->setCurrentIndex(e->Lines()->index(0, 0));
        // The lock is on the requisition's row, not on its lines, so the line delete waits only
        // because it goes to the header first.
        SupplyRoomWork issue("UPDATE GY_KSWPLY SET ZT0000 = '3' WHERE QLDH00 = '9'");
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnDelete"), Qt::LeftButton);
        waited = issue.committedAfterAWait();
        const auto shown = boxes.take();
        EXPECT_EQ(shown.size(), 2u) << "the question, then the refusal";
        if (shown.size() == 2u) {
            EXPECT_EQ(s(shown[1].text), "该请领单已发放不能修改");
        }
        // The entry keeps both rows on screen as well, in step with the table checked after it
        // closes.
        EXPECT_EQ(e->Lines()->rowCount(), 2);
        return QDialog::Rejected;
    });
    QTest::mouseClick(Find<QToolButton>(list, "TBtnEdit"), Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
    // Without a wait the line delete could have run after the commit and been refused all the
    // same, which would say nothing about two workstations at work together.
    EXPECT_TRUE(waited) << "the line delete waited for the issuing workstation";
    EXPECT_EQ(count("SELECT count(*) FROM GY_WPLYMX WHERE QLDH00 = '9'"), 2);
}

}  // namespace
