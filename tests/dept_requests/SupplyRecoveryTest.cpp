// The department's requests that the supply room take goods back, driven as the ward's
// nurse drives them: the list, the entry run modally with the goods lookup and the
// recovery nature, the save; and who may change what while the supply room works.
#include "SupplyFixture.h"
#include "core_ui/WindowRegistry.h"
#include "dept_requests/DeptRequestsWindows.h"
#include "dept_requests/RequestGrids.h"
#include "dept_requests/SupplyRecoveryWindows.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QComboBox>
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

// Plays a ward nurse at the recovery list and its modal entry by clicking the real buttons and
// typing into the real grid, then compares what the windows show with what reached GY_WPHS00
// (requests) and GY_WPHSMX (their lines). A test plants requests through the admin session, opens
// the list and queues a script with dialogs.expect before it clicks the button that opens the
// entry, because that click does not return until the script has run. Answers to message boxes are
// queued ahead of their click for the same reason. The last tests add a second workstation that
// holds a request's row locked, to check the entry against work going on elsewhere.
class SupplyRecovery : public SupplyRoomDb {
protected:
    void SetUp() override
    {
        // Both tables are emptied for each test, so fixed numbers such as 5 can be planted again
        // and a count over the whole table speaks for this test alone.
        SupplyRoomDb::SetUp();
        admin().exec("DELETE FROM GY_WPHSMX");
        admin().exec("DELETE FROM GY_WPHS00");
    }
    TfrmGY_WPHSSQ* openList()
    {
        return RequestWindowsDb::open<TfrmGY_WPHSSQ>(QStringLiteral("frmGY_WPHSSQ"));
    }
    // Plants a request of department 101 to the supply room 601, dated today so that the list
    // shows it when it opens. The writer goes in both as the person asking and as the operator.
    // Each pair in goods is a goods code and its nature; state is stored as given, "1" being
    // applied, "2" returned and "3" taken on by the supply room.
    void request(const QString& number, const char* state, int writer,
                 std::initializer_list<std::pair<const char*, const char*>> goods)
    {
        admin().exec({"INSERT INTO GY_WPHS00 (HSDH00, SQKSBH, SQRBH0, SQRQ00, SQSJ00, SQCZY0, HSZT00, HSKSBH) VALUES "
                     "(?, 101, ?, ?, '08:00:00', ?, ?, 601)",
                     {number, writer, today(), writer, QString::fromLatin1(state)}});
        // Each line is planted with a quantity of 2, so a later check that reads 2 proves that an
        // edit, such as the 9 typed in the refused saves, was not written.
        for (const auto& [code, nature] : goods)
            admin().exec({"INSERT INTO GY_WPHSMX (HSDH00, WPBH00, SQSL00, HSXZ00) VALUES (?, ?, 2, ?)",
                         {number, QString::fromLatin1(code), QString::fromLatin1(nature)}});
    }
    // Finds the row by its number on each call, since rows move when the list is read again. A
    // number that the list does not hold leaves the current row as it was and reports nothing; the
    // events are then processed so that whatever follows the selection has run before the next
    // click.
    static void selectNumber(TfrmGY_WPHSSQ* w, const QString& number)
    {
        for (int r = 0; r < w->Requests()->rowCount(); ++r)
            if (w->Requests()->text(r, "HSDH00") == number)
                Find<QTableView>(w, "DBGridEh1")->setCurrentIndex(w->Requests()->index(r, 0));
        QCoreApplication::processEvents();
    }
    // The helpers below send keys to QApplication::focusWidget(), which is null while no window of
    // the program is active, so a script activates its entry before it types. A failure here is
    // recorded but does not stop the script.
    static void activate(QWidget* d)
    {
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    }
    // The one error box of a save the supply room's taking on of the request refused.
    void expectTakenOnRefusal()
    {
        auto shown = boxes.take();
        EXPECT_EQ(shown.size(), 1u);
        // The size check above records a failure without returning, so this guard keeps shown[0]
        // from being read when no box came.
        if (!shown.empty()) {
            EXPECT_EQ(s(shown[0].caption), "保存出错");
            // The reason is looked for inside the box's details, where it may stand among other
            // text; the caption says only that saving went wrong.
            EXPECT_NE(shown[0].details.indexOf(QStringLiteral("该回收单已被供应室处理，不能修改")), -1) << s(shown[0].details);
        }
    }
    // Types into the name cell of the line and takes the lookup's first row with Enter.
    static void pick(TfrmGY_WPHSMX* e, int row, char key)
    {
        // Leaves the lookup open with its rows listed. The caller then sends Return to the search
        // field to take the first row, or Escape to take none, as offered() does.
        Find<QTableView>(e, "DBGridEh1")->setFocus();
        Find<QTableView>(e, "DBGridEh1")->setCurrentIndex(e->Lines()->index(row, RecoveryLinesModel::Name));
        QTest::keyPress(Find<QTableView>(e, "DBGridEh1"), key);
        // Press and release are sent separately because the press on the cell can move the focus
        // to the edtWP field; the release has to go to whichever widget holds the focus by then.
        QTest::keyRelease(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
        // The first key of a lookup may be taken before the hint list knows it; the
        // user's next release of it brings the list.
        if (Find<TInputEditBDE>(e, "edtWP")->isVisible() && !Find<TInputEditBDE>(e, "edtWP")->hintWindow()->isVisible()) {
            QTest::keyRelease(Find<TInputEditBDE>(e, "edtWP"), key);
            QCoreApplication::processEvents();
        }
    }
    // Tells how many goods the lookup lists for one key typed into the name cell. The count is
    // read before Escape closes the list, and no good is taken into the line.
    static int offered(TfrmGY_WPHSMX* e, int row, char key)
    {
        pick(e, row, key);
        const int rows = Find<TInputEditBDE>(e, "edtWP")->hintWindow()->rowCount();
        QTest::keyClick(Find<TInputEditBDE>(e, "edtWP")->hintWindow()->SearchEdit(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        return rows;
    }
    // Replaces a line's quantity through the cell's own editor, key by key, so that the editor's
    // handling of input is part of the test. An empty text leaves the cell empty, which is how the
    // missing quantity is produced further down. The characters go through toLatin1(), so text
    // must be plain digits or signs.
    static void quantity(TfrmGY_WPHSMX* e, int row, const QString& text)
    {
        Find<QTableView>(e, "DBGridEh1")->setFocus();
        Find<QTableView>(e, "DBGridEh1")->setCurrentIndex(e->Lines()->index(row, RecoveryLinesModel::Quantity));
        QTest::keyClick(Find<QTableView>(e, "DBGridEh1"), Qt::Key_F2);
        QCoreApplication::processEvents();
        // The focused widget is the editor that F2 opened. Clearing it through the text property
        // works without knowing its class, and keeps the old quantity from mixing with the typed
        // one.
        QApplication::focusWidget()->setProperty("text", QString());
        for (QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QCoreApplication::processEvents();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

// Each key is the first letter of one good's PYSM00 code: h for hyb (the pack), x for xdsb (the
// sterilised good), y for ycxzsq (the disposable). One row or none therefore tells whether that
// kind of good is offered. Without the parameter the pack and the sterilised good are; with "0"
// the sterilised one drops out; with "1" it is back.
TEST_F(SupplyRecovery, TheLookupOffersPacksAndSterilisedGoodsOrPacksOnly)
{
    struct Case {
        const char* parameter;  // GY_WPLYLB, nullptr for none
        char key;
        int rows;
    } cases[] = {
        {nullptr, 'h', 1},  // 换药包, a pack
        {nullptr, 'x', 1},  // 消毒纱布, sterilised
        {nullptr, 'y', 0},  // 一次性注射器, disposable
        {"0", 'h', 1},
        {"0", 'x', 0},
        {"1", 'x', 1},
    };
    auto* list = openList();
    ASSERT_NE(list, nullptr);
    for (const Case& c : cases) {
        // The cases share one test, so the parameter left by the round before is removed first;
        // otherwise the "0" row would still be there when "1" is inserted. The entry is opened
        // after this, afresh in every round.
        admin().exec("DELETE FROM XT_XTCS00 WHERE NAME00 = 'GY_WPLYLB'");
        if (c.parameter)
            admin().exec({"INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('GY_WPLYLB', ?, '999')",
                         {QString::fromLatin1(c.parameter)}});
        // The script holds c by reference, which is sound because it runs inside the click below,
        // while this round's case still exists.
        dialogs.expect("frmGY_WPHSMX", [&c](QWidget* d) {
            auto* e = qobject_cast<TfrmGY_WPHSMX*>(d);
            activate(d);
            QTest::mouseClick(Find<QToolButton>(e, "TBtnAdd"), Qt::LeftButton);
            EXPECT_EQ(offered(e, 0, c.key), c.rows) << (c.parameter ? c.parameter : "none") << " " << c.key;
            QTest::mouseClick(Find<QToolButton>(e, "TBtnCancel"), Qt::LeftButton);
            return QDialog::Rejected;
        });
        QTest::mouseClick(Find<QToolButton>(list, "TBtnAdd"), Qt::LeftButton);
        // Shows that the entry really opened and its script ran. Without this, a click that opened
        // nothing would skip the checks inside the script and the test would still pass.
        EXPECT_EQ(dialogs.pending(), 0u);
    }
    // Six entries were opened, put into adding and cancelled, and none may leave a header behind.
    EXPECT_EQ(count("SELECT count(*) FROM GY_WPHS00"), 0) << "nothing saved";
}

// Saves a pack with its default quantity and a sterilised good with 3, both without a nature,
// under yesterday's date. The entry then has to be empty under another number, the database has to
// hold both lines with nature "0", and the list has to show the request once its range reaches
// back a day.
TEST_F(SupplyRecovery, ANewRequestAsksOnceForTheNatureAndTheEntryGoesOnUnderAFreshNumber)
{
    auto* list = openList();
    ASSERT_NE(list, nullptr);
    // Both numbers are declared outside the script because the database checks need them after the
    // entry has closed.
    QString first;
    QString second;
    dialogs.expect("frmGY_WPHSMX", [&](QWidget* d) {
        auto* e = qobject_cast<TfrmGY_WPHSMX*>(d);
        activate(d);
        EXPECT_EQ(s(e->windowTitle()), "新增回收单");
        EXPECT_EQ(s(Find<TExpandComboBox>(e, "edtLyks")->currentText()), "内科");
        // The asking department and person are filled in and locked; the saved header below must
        // carry them as 101 and 1001.
        EXPECT_FALSE(Find<TExpandComboBox>(e, "edtLyks")->isEnabled());
        EXPECT_EQ(s(Find<TInputEditBDE>(e, "edtLYR")->text()), "张明");
        EXPECT_FALSE(Find<TInputEditBDE>(e, "edtLYR")->isEnabled());
        EXPECT_EQ(s(Find<TExpandComboBox>(e, "EdtHsks")->currentText()), "供应室");
        first = Find<QLineEdit>(e, "edtLYDH")->text();
        EXPECT_FALSE(first.isEmpty());
        EXPECT_EQ(Find<QDateEdit>(e, "DTPRq")->date().toString("yyyyMMdd"), today());
        EXPECT_FALSE(Find<QDateEdit>(e, "DTPRq")->isEnabled()) << "browsing";

        QTest::mouseClick(Find<QToolButton>(e, "TBtnAdd"), Qt::LeftButton);
        EXPECT_TRUE(Find<QDateEdit>(e, "DTPRq")->isEnabled());
        EXPECT_EQ(s(Find<QLabel>(e, "SB3")->text()), "CTRL+DEL键，删除当前记录！");
        pick(e, 0, 'h');
        QTest::keyClick(Find<TInputEditBDE>(e, "edtWP")->hintWindow()->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(s(e->Lines()->line(0).Name), "换药包");
        // A picked good starts with quantity 1 and an empty nature. The 1 is what gets saved for
        // the pack, and the empty nature is what makes the save ask.
        EXPECT_EQ(s(e->Lines()->line(0).Quantity), "1");
        EXPECT_EQ(s(e->Lines()->line(0).Recovery), "");
        EXPECT_EQ(Find<QTableView>(e, "DBGridEh1")->currentIndex().column(), int(RecoveryLinesModel::Quantity));
        // Enter past the nature opens the next line, which takes another good.
        QTest::keyClick(Find<QTableView>(e, "DBGridEh1"), Qt::Key_Return);
        // The cursor stood on the quantity, so the first Return goes on to the nature and this one
        // leaves it, which adds row 1.
        QTest::keyClick(Find<QTableView>(e, "DBGridEh1"), Qt::Key_Return);
        EXPECT_EQ(e->Lines()->rowCount(), 2);
        pick(e, 1, 'x');
        QTest::keyClick(Find<TInputEditBDE>(e, "edtWP")->hintWindow()->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        quantity(e, 1, "3");
        // A date other than today's proves that the chosen date is saved, since the header check
        // below compares SQRQ00 with this very day.
        Find<QDateEdit>(e, "DTPRq")->setDate(QDate::fromString(day(-1), "yyyyMMdd"));
        // Queued before the click because the save asks while the click is still running; there is
        // no moment afterwards to answer in.
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnSave"), Qt::LeftButton);
        // Two lines lack a nature, yet a single question is expected to cover both.
        EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Question,
                                    "有某些记录没有选择回收性质，是否要继续？如果继续将默认正常用过回收")
                        .caption),
                  "询问");
        second = Find<QLineEdit>(e, "edtLYDH")->text();
        EXPECT_NE(second, first) << "a fresh number for the next request";
        EXPECT_EQ(e->Lines()->rowCount(), 0);
        // The save leaves the entry open but back in the state it had before Add: mode 0, no lines
        // and a record count of 0.
        EXPECT_EQ(e->Mode(), 0);
        EXPECT_EQ(s(Find<QLabel>(e, "SB1")->text()), "记录数:0");
        QTest::mouseClick(Find<QToolButton>(e, "TBtnExit"), Qt::LeftButton);
        return QDialog::Accepted;
    });
    QTest::mouseClick(Find<QToolButton>(list, "TBtnAdd"), Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
    // concat_ws leaves out nulls, so a column that was not filled shortens the text and fails the
    // comparison. The two conditions come out as t or f; the time cannot be foreseen, so only its
    // form of two digits three times is checked.
    EXPECT_EQ(s(committed("SELECT concat_ws('|', SQKSBH, SQRBH0, SQCZY0, HSZT00, HSKSBH, SQRQ00 = ?, SQSJ00 ~ "
                          "'^[0-9]{2}:[0-9]{2}:[0-9]{2}$') FROM GY_WPHS00 WHERE HSDH00 = ?",
                          {day(-1), first})),
              "101|1001|1001|1|601|t|t");
    // The cast to float8 drops trailing zeros, so a quantity reads 3 whatever scale the column
    // keeps. 0001:1:0 is the default quantity, 0003:3:0 the typed one, and both final zeros come
    // from the answer Yes.
    EXPECT_EQ(s(committed("SELECT string_agg(WPBH00 || ':' || SQSL00::float8 || ':' || HSXZ00, ' ' ORDER BY WPBH00) "
                          "FROM GY_WPHSMX WHERE HSDH00 = ?",
                          {first})),
              "0001:1:0 0003:3:0");
    EXPECT_EQ(count("SELECT count(*) FROM GY_WPHS00 WHERE HSDH00 = ?", {second}), 0) << "shown, never saved";
    // Dated yesterday: today's list does not show it, and a new range waits for Refresh.
    EXPECT_EQ(list->Requests()->rowCount(), 0);
    Find<QDateEdit>(list, "DTPFrom")->setDate(QDate::fromString(day(-1), "yyyyMMdd"));
    QCoreApplication::processEvents();
    // Still empty after the events were processed, so moving the date did not query by itself; the
    // row appears only after the Refresh click.
    EXPECT_EQ(list->Requests()->rowCount(), 0);
    QTest::mouseClick(Find<QToolButton>(list, "TBtnRefresh"), Qt::LeftButton);
    ASSERT_EQ(list->Requests()->rowCount(), 1);
    EXPECT_EQ(s(list->Requests()->text(0, "ZTMC00")), "申请");
    EXPECT_EQ(s(Find<GridFooter>(list, "Footer1")->columnText(1)), "1");
    EXPECT_EQ(list->RequestLines()->rowCount(), 2);
    // Column 5 of the lines shows the nature as words: the stored "0" appears as 正常用过.
    EXPECT_EQ(s(list->RequestLines()->data(list->RequestLines()->index(0, 5)).toString()), "正常用过");
}

// Takes one open entry through three saves that do not go through, for a line without goods, an
// emptied quantity and a missing nature answered No, and then one that does. Each refusal must
// leave the lines standing as they were, because the next step builds on them.
TEST_F(SupplyRecovery, TheEntryRefusesLinesWithoutGoodsOrNatureAndAnEmptyRequest)
{
    request("5", "1", 1001, {{"0001", "0"}});
    auto* list = openList();
    selectNumber(list, "5");
    dialogs.expect("frmGY_WPHSMX", [this](QWidget* d) {
        auto* e = qobject_cast<TfrmGY_WPHSMX*>(d);
        activate(d);
        EXPECT_EQ(s(e->windowTitle()), "修改回收单");
        EXPECT_EQ(s(Find<QLineEdit>(e, "edtLYDH")->text()), "5");
        EXPECT_EQ(e->Lines()->rowCount(), 1);
        // A line added and left without goods.
        QTest::mouseClick(Find<QToolButton>(e, "TBtnAdd"), Qt::LeftButton);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnSave"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, "WPMC00不能为空!");
        // The cursor has to be on the blank second line, both to show the user what is missing and
        // because Ctrl+Delete removes the current line; on row 0 it would take the saved good
        // away.
        EXPECT_EQ(Find<QTableView>(e, "DBGridEh1")->currentIndex().row(), 1);
        QTest::keyClick(Find<QTableView>(e, "DBGridEh1"), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(e->Lines()->rowCount(), 1);
        // An emptied quantity.
        quantity(e, 0, "");
        QTest::mouseClick(Find<QToolButton>(e, "TBtnSave"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, "SQSL00不能为空!");
        // A valid quantity is put back so that the next save gets past this check and reaches the
        // question about the nature. This 4 is also the value the last save writes.
        quantity(e, 0, "4");
        // A new line without a nature, answered No: the cursor waits on its nature.
        Find<QTableView>(e, "DBGridEh1")->setCurrentIndex(e->Lines()->index(0, RecoveryLinesModel::Recovery));
        // Return on the nature of the last line opens a new line below it, here row 1.
        QTest::keyClick(Find<QTableView>(e, "DBGridEh1"), Qt::Key_Return);
        EXPECT_EQ(e->Lines()->rowCount(), 2);
        pick(e, 1, 'x');
        QTest::keyClick(Find<TInputEditBDE>(e, "edtWP")->hintWindow()->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        boxes.answer(IMessageBoxes::No);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnSave"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Question, "有某些记录没有选择回收性质，是否要继续？如果继续将默认正常用过回收");
        EXPECT_EQ(Find<QTableView>(e, "DBGridEh1")->currentIndex(), e->Lines()->index(1, RecoveryLinesModel::Recovery));
        // The entry shows two lines while the table still holds the planted one, so answering No
        // stopped the save before it wrote anything.
        EXPECT_EQ(count("SELECT count(*) FROM GY_WPHSMX WHERE HSDH00 = '5'"), 1) << "nothing written";
        // Yes gives every line without a nature "0", asking once.
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnSave"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Question, "有某些记录没有选择回收性质，是否要继续？如果继续将默认正常用过回收");
        return QDialog::Accepted;
    });
    QTest::mouseClick(Find<QToolButton>(list, "TBtnEdit"), Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
    // 0001 has the typed 4 and the nature it was planted with; 0003 has the default 1 and the "0"
    // given by the answer Yes.
    EXPECT_EQ(s(committed("SELECT string_agg(WPBH00 || ':' || SQSL00::float8 || ':' || HSXZ00, ' ' ORDER BY WPBH00) "
                          "FROM GY_WPHSMX WHERE HSDH00 = '5'")),
              "0001:4:0 0003:1:0");
    EXPECT_EQ(count("SELECT count(*) FROM GY_WPHS00 WHERE HSDH00 = '5' AND HSZT00 = '1'"), 1);
}

// One list window serves all the steps, so their order matters. Request 2 goes from returned to
// applied by the button, is taken on while its entry is open, is set back to returned and is
// finally deleted; request 3 is taken on behind the list's back; request 4 comes later for the
// line delete.
TEST_F(SupplyRecovery, OnlyTheWriterChangesOrDeletesAndOnlyWhileTheSupplyRoomHasNotTakenItOn)
{
    request("1", "1", 1002, {{"0001", "0"}});  // 李芳's
    request("2", "2", 1001, {{"0001", "1"}});  // returned
    request("3", "1", 1001, {{"0003", "0"}});
    auto* list = openList();
    ASSERT_EQ(list->Requests()->rowCount(), 3) << "the department's, whoever wrote them";
    struct Case {
        QToolButton* button;
        const char* warning;
    } cases[] = {
        {Find<QToolButton>(list, "TBtnEdit"), "非本人申请的回收单，不能修改"},
        {Find<QToolButton>(list, "TBtnDelete"), "非本人申请的回收单，不能删除"},
    };
    // The row is selected anew in each round, so no case depends on where the one before left the
    // cursor. A lone warning is expected, without a question first, so no answer is queued.
    for (const Case& c : cases) {
        selectNumber(list, "1");
        QTest::mouseClick(c.button, Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, c.warning);
    }
    EXPECT_EQ(count("SELECT count(*) FROM GY_WPHSMX WHERE HSDH00 = '1'"), 1);

    selectNumber(list, "3");
    // Asking again is open to a returned request, not to one that is still applied; the click
    // below turns "2" into "1" and so disables the button again.
    EXPECT_FALSE(Find<QPushButton>(list, "BtnReConfirm")->isEnabled());
    selectNumber(list, "2");
    EXPECT_TRUE(Find<QPushButton>(list, "BtnReConfirm")->isEnabled());
    QTest::mouseClick(Find<QPushButton>(list, "BtnReConfirm"), Qt::LeftButton);
    EXPECT_EQ(s(committed("SELECT HSZT00 FROM GY_WPHS00 WHERE HSDH00 = '2'")), "1");
    EXPECT_EQ(s(list->CurrentNumber()), "2");
    EXPECT_FALSE(Find<QPushButton>(list, "BtnReConfirm")->isEnabled());

    // The supply room takes request 3 on after the list was read: it is not deleted.
    admin().exec("UPDATE GY_WPHS00 SET HSZT00 = '3' WHERE HSDH00 = '3'");
    // The list was read before the update and still shows request 3 as applied, so the delete gets
    // as far as its question and must find the new state in the database.
    selectNumber(list, "3");
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QToolButton>(list, "TBtnDelete"), Qt::LeftButton);
    {
        auto shown = boxes.take();
        // ASSERT can be used here because a test body returns void, and it must stop the test
        // before shown[1] is read. Scripts return a dialog result, so they use EXPECT with a guard
        // instead.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(s(shown[0].text), "确认删除该3号回收单吗？");
        EXPECT_EQ(shown[1].kind, int(IMessageBoxes::Warning));
        EXPECT_EQ(s(shown[1].text), "该回收单已被供应室处理，不能删除");
    }
    EXPECT_EQ(count("SELECT count(*) FROM GY_WPHSMX WHERE HSDH00 = '3'"), 1);
    // Requests 1 and 2 remain: the refused delete also read the list again, and a request in state
    // "3" is no longer shown.
    EXPECT_EQ(list->Requests()->rowCount(), 2) << "it leaves the list";

    // Opened while applied, taken on before the save: nothing of it changes.
    selectNumber(list, "2");
    dialogs.expect("frmGY_WPHSMX", [this](QWidget* d) {
        auto* e = qobject_cast<TfrmGY_WPHSMX*>(d);
        activate(d);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnEdit"), Qt::LeftButton);
        quantity(e, 0, "9");
        // Changed after the entry was opened and the 9 typed, so what the entry read is out of
        // date when Save is clicked.
        admin().exec("UPDATE GY_WPHS00 SET HSZT00 = '3' WHERE HSDH00 = '2'");
        QTest::mouseClick(Find<QToolButton>(e, "TBtnSave"), Qt::LeftButton);
        expectTakenOnRefusal();
        return QDialog::Rejected;
    });
    QTest::mouseClick(Find<QToolButton>(list, "TBtnEdit"), Qt::LeftButton);
    EXPECT_EQ(s(committed("SELECT SQSL00::float8 FROM GY_WPHSMX WHERE HSDH00 = '2'")), "2");

    // The writer deletes his own returned request, lines and all; and a line of an
    // applied one goes at once from the entry.
    admin().exec("UPDATE GY_WPHS00 SET HSZT00 = '2' WHERE HSDH00 = '2'");
    // Planted directly in the table, so the open list learns of it, and of request 2's new state,
    // from the Refresh click below.
    request("4", "1", 1001, {{"0001", "0"}, {"0003", "0"}});
    QTest::mouseClick(Find<QToolButton>(list, "TBtnRefresh"), Qt::LeftButton);
    selectNumber(list, "2");
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QToolButton>(list, "TBtnDelete"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Question, "确认删除该2号回收单吗？");
    EXPECT_EQ(count("SELECT count(*) FROM GY_WPHSMX WHERE HSDH00 = '2'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM GY_WPHS00 WHERE HSDH00 = '2'"), 0);
    selectNumber(list, "4");
    dialogs.expect("frmGY_WPHSMX", [this](QWidget* d) {
        auto* e = qobject_cast<TfrmGY_WPHSMX*>(d);
        activate(d);
        // The current row is the line that Delete takes. Edit was not clicked, so the entry is
        // only browsing.
        Find<QTableView>(e, "DBGridEh1")->setCurrentIndex(e->Lines()->index(0, 0));
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnDelete"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Question, "真的要删除吗?");
        // Counted while the entry is still open and unsaved, which proves that the line delete
        // wrote to the database by itself. Returning Rejected afterwards does not bring the line
        // back.
        EXPECT_EQ(count("SELECT count(*) FROM GY_WPHSMX WHERE HSDH00 = '4'"), 1) << "before any save";
        EXPECT_EQ(s(Find<QLabel>(e, "SB1")->text()), "记录数:1");
        return QDialog::Rejected;
    });
    QTest::mouseClick(Find<QToolButton>(list, "TBtnEdit"), Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
}

}  // namespace

namespace {

// Checks two keys on the supplying department's box while a request is being added: Return leaves
// it for the goods grid, Space drops its list down. The entry is cancelled afterwards.
TEST_F(SupplyRecovery, InTheHeaderEnterMovesOnToTheGoodsAndSpaceOpensTheDepartments)
{
    auto* list = openList();
    ASSERT_NE(list, nullptr);
    dialogs.expect("frmGY_WPHSMX", [&](QWidget* d) {
        auto* e = qobject_cast<TfrmGY_WPHSMX*>(d);
        activate(d);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnAdd"), Qt::LeftButton);
        Find<TExpandComboBox>(e, "EdtHsks")->setFocus();
        QTest::keyClick(Find<TExpandComboBox>(e, "EdtHsks"), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), Find<QTableView>(e, "DBGridEh1")) << "Enter moves from the last header field into the goods";
        // The Return above moved the focus into the grid, so the box needs it back before Space is
        // tried.
        Find<TExpandComboBox>(e, "EdtHsks")->setFocus();
        QTest::keyClick(Find<TExpandComboBox>(e, "EdtHsks"), Qt::Key_Space);
        QCoreApplication::processEvents();
        EXPECT_TRUE(Find<TExpandComboBox>(e, "EdtHsks")->view()->isVisible()) << "Space opens the closed list";
        // Closed again so that the list is not left open over the entry when the buttons are
        // clicked.
        Find<TExpandComboBox>(e, "EdtHsks")->hidePopup();
        QTest::mouseClick(Find<QToolButton>(e, "TBtnCancel"), Qt::LeftButton);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnExit"), Qt::LeftButton);
        return QDialog::Accepted;
    });
    QTest::mouseClick(Find<QToolButton>(list, "TBtnAdd"), Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
}

}  // namespace

namespace {

// The supply room takes a recovery request on at its own workstation while the nurse
// saves a change to it: the save waits for that workstation's lock, then reads the request
// taken on and changes nothing of it.
TEST_F(SupplyRecovery, ASaveWaitsForTheSupplyRoomTakingTheRequestOnAndThenRefuses)
{
    request("6", "1", 1001, {{"0001", "0"}});
    auto* list = openList();
    selectNumber(list, "6");
    bool waited = false;
    dialogs.expect("frmGY_WPHSMX", [this, &waited](QWidget* d) {
        auto* e = qobject_cast<TfrmGY_WPHSMX*>(d);
        activate(d);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnEdit"), Qt::LeftButton);
        quantity(e, 0, "9");
        // Created only after the typing. Its constructor has run the update and holds the row lock
        // by the time it returns, so the save is bound to meet the lock; created earlier, its
        // limit of about 4 s could run out while keys are still being sent.
        SupplyRoomWork takeOn("UPDATE GY_WPHS00 SET HSZT00 = '3' WHERE HSDH00 = '6'");
        QTest::mouseClick(Find<QToolButton>(e, "TBtnSave"), Qt::LeftButton);
        // Joins the thread, so the supply room's change is committed before anything further is
        // checked.
        waited = takeOn.committedAfterAWait();
        expectTakenOnRefusal();
        return QDialog::Rejected;
    });
    QTest::mouseClick(Find<QToolButton>(list, "TBtnEdit"), Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
    // Tells a save that met the lock apart from one that merely started after the commit; both
    // would refuse, but only the first shows that the save waits.
    EXPECT_TRUE(waited) << "the save waited for the supply room's workstation";
    EXPECT_EQ(s(committed("SELECT HSZT00 FROM GY_WPHS00 WHERE HSDH00 = '6'")), "3");
    EXPECT_EQ(s(committed("SELECT SQSL00::float8 FROM GY_WPHSMX WHERE HSDH00 = '6'")), "2");
}

// The same while the nurse deletes one line of the request from the entry: the line
// delete waits too and the request keeps its line.
TEST_F(SupplyRecovery, ALineDeleteWaitsForTheSupplyRoomTakingTheRequestOnAndThenKeepsTheLine)
{
    request("7", "1", 1001, {{"0001", "0"}, {"0003", "0"}});
    auto* list = openList();
    selectNumber(list, "7");
    bool waited = false;
    dialogs.expect("frmGY_WPHSMX", [this, &waited](QWidget* d) {
        auto* e = qobject_cast<TfrmGY_WPHSMX*>(d);
        activate(d);
        Find<QTableView>(e, "DBGridEh1")->setCurrentIndex(e->Lines()->index(0, 0));
        // The update locks the request's row in GY_WPHS00 and none of its lines. The line delete
        // can wait here only if it goes to that header row before it touches GY_WPHSMX.
        SupplyRoomWork takeOn("UPDATE GY_WPHS00 SET HSZT00 = '3' WHERE HSDH00 = '7'");
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QToolButton>(e, "TBtnDelete"), Qt::LeftButton);
        waited = takeOn.committedAfterAWait();
        boxes.expectOne(IMessageBoxes::Question, "真的要删除吗?");
        // The entry still counts both lines, in keeping with the two rows found in the table after
        // it closes.
        EXPECT_EQ(s(Find<QLabel>(e, "SB1")->text()), "记录数:2");
        return QDialog::Rejected;
    });
    QTest::mouseClick(Find<QToolButton>(list, "TBtnEdit"), Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_TRUE(waited) << "the line delete waited for the supply room's workstation";
    EXPECT_EQ(count("SELECT count(*) FROM GY_WPHSMX WHERE HSDH00 = '7'"), 2);
}

}  // namespace
