/*
 * Drives the input widgets with synthetic key and mouse events, and the fill, sort and grid
 * helpers with rows or models of its own, then checks what a user would see: text, focus, items,
 * row order. Most tests walk a table of cases, building or resetting their widget for each row so
 * that one case does not colour the next. Focus checks need a shown form made the active window
 * first. The database tests share one session per fixture: SetUp inserts uncommitted rows, the
 * helpers read them through that same session, and TearDown rolls them back.
 */
#include "widgets/GridRoutines.h"
#include "widgets/DbResultModel.h"
#include "widgets/InputControls.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QHeaderView>
#include "widgets/DbResultModel.h"
#include <QCalendarWidget>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>
#include <gtest/gtest.h>
#include <set>

namespace {

using UserMaskEditTest = TestEnvironment;

// The filter works character by character and does not judge the number as a whole: with
// uvMinusInt "-1.2-" becomes "-12-", a second minus included. A letter of the wrong case is
// converted, not dropped, so "ab12." under upper case plus digits gives "AB12". An empty set lets
// everything through.
TEST_F(UserMaskEditTest, KeepsOnlyTheKeystrokesOfItsKinds)
{
    const struct {
        UserMaskSet mask;
        int maxLength;  // 0: none
        const char* start;
        const char* typed;
        const char* expected;
    } cases[] = {
        {{uvInt}, 3, "123", "4", "123"},
        {{uvInt}, 0, "", "1a-.2 ", "12"},
        {{uvMinusInt}, 0, "", "-1.2-", "-12-"},
        {{uvFloat}, 0, "", "-1.5", "1.5"},
        {{uvMinusFloat}, 0, "", "-.1-.", "-.1-."},
        {{uvLetter}, 0, "", "aB1-", "aB"},
        {{uvLowerLetter}, 0, "", "AbC1", "abc"},
        {{uvUperLetter, uvInt}, 0, "", "ab12.", "AB12"},
        {{}, 0, "", "x-1%", "x-1%"},
    };
    for (const auto& c : cases) {
        TUserMaskEdit e;
        e.setUserMaskType(c.mask);
        // 0 stands for no limit in the table, but a QLineEdit given a maximum length of 0 would
        // hold no text.
        if (c.maxLength)
            e.setMaxLength(c.maxLength);
        // setText puts the start text in without keystrokes, so "123" already fills the limit of 3
        // when "4" is typed, and the "4" is refused.
        e.setText(QString::fromUtf8(c.start));
        QTest::keyClicks(&e, QString::fromUtf8(c.typed));
        EXPECT_EQ(e.text(), QString::fromUtf8(c.expected)) << c.typed;
    }

    // A full edit still takes Backspace; Enter is dropped like any other key.
    TUserMaskEdit full;
    full.setUserMaskType({uvInt});
    full.setMaxLength(3);
    full.setText(QStringLiteral("123"));
    int enters = 0;
    // A handler on returnPressed is how a window learns of Enter; the count staying 0 shows that a
    // masked edit does not raise it.
    QObject::connect(&full, &QLineEdit::returnPressed, [&] { ++enters; });
    QTest::keyClick(&full, Qt::Key_Backspace);
    EXPECT_EQ(full.text(), QStringLiteral("12"));
    QTest::keyClick(&full, Qt::Key_Return);
    EXPECT_EQ(enters, 0);
}

// The second setUserMaskType is judged against the set left by the first: what matters is which
// kinds are new. A new uvDate drives the others out, and a new other kind drives uvDate out, so
// {uvDate} followed by {uvDate, uvFloat} ends as {uvFloat}.
TEST_F(UserMaskEditTest, NewKindsAdjustTheSetAndTheDateMask)
{
    // In the third row the new uvLetter displaces uvLowerLetter; in the fourth uvLetter and
    // uvUperLetter arrive together and uvUperLetter stays. uvInt and uvMinusInt can stand side by
    // side.
    const struct {
        UserMaskSet before;
        UserMaskSet wanted;
        UserMaskSet after;
    } cases[] = {
        {{uvInt}, {uvInt, uvDate}, {uvDate}},
        {{uvDate}, {uvDate, uvFloat}, {uvFloat}},
        {{uvInt, uvLowerLetter}, {uvInt, uvLowerLetter, uvLetter}, {uvInt, uvLetter}},
        {{}, {uvFloat, uvUperLetter, uvLetter}, {uvFloat, uvUperLetter}},
        {{uvInt}, {uvInt, uvMinusInt}, {uvInt, uvMinusInt}},
    };
    for (const auto& c : cases) {
        TUserMaskEdit e;
        e.setUserMaskType(c.before);
        e.setUserMaskType(c.wanted);
        EXPECT_EQ(e.UserMaskType().bits(), c.after.bits()) << c.wanted.bits();
        // The input mask must follow the resulting set, not the wanted one: it is there exactly
        // when uvDate survived.
        EXPECT_EQ(e.inputMask().isEmpty(), !c.after.contains(uvDate));
    }
    TUserMaskEdit date;
    date.setUserMaskType({uvDate});
    // Eight digits are enough because the input mask supplies the dashes.
    QTest::keyClicks(&date, QStringLiteral("20261213"));
    EXPECT_EQ(date.text(), QStringLiteral("2026-12-13"));
    date.takePickedDate(QDate(2026, 1, 2));  // picker hidden: nothing picked
    EXPECT_EQ(date.text(), QStringLiteral("2026-12-13"));
}

// The calendar of a date edit, opened by a double click, closed in each way a user
// closes it: the edit takes the picker's date, gets its border back and the picker goes.
TEST_F(UserMaskEditTest, HoweverTheCalendarClosesTheEditTakesThePickersDate)
{
    // The first two ways leave the calendar's date alone, so the text set below comes back
    // unchanged; the third moves it from the 13th to the 20th.
    const struct {
        const char* how;
        const char* expected;
    } cases[] = {{"Esc", "2026-12-13"}, {"a click outside", "2026-12-13"}, {"a date picked", "2026-12-20"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* edit = new TUserMaskEdit(&form);
        layout->addWidget(edit);
        layout->addWidget(new QLineEdit(&form));
        edit->setUserMaskType({uvDate});
        form.resize(300, 120);
        form.show();
        QApplication::setActiveWindow(&form);
        // The text goes in before the double click because the calendar opens on the edit's date,
        // which is checked below.
        edit->setText(QStringLiteral("2026-12-13"));
        QTest::mouseDClick(edit, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCalendarWidget* calendar = edit->DatePicker()->calendarWidget();
        QWidget* popup = calendar->window();
        // These two checks stop the test, since the steps after them send events to the popup.
        ASSERT_TRUE(edit->DatePicker()->isVisible());
        ASSERT_TRUE(popup->isVisible()) << "the double click drops the calendar down";
        EXPECT_FALSE(edit->hasFrame());
        EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 13));

        const QString how = QString::fromUtf8(c.how);
        if (how == QStringLiteral("Esc")) {
            QTest::keyClick(popup, Qt::Key_Escape);
        } else if (how == QStringLiteral("a click outside")) {
            // The point lies outside the popup's own rectangle, but the event still goes to the
            // popup, as an open popup receives clicks made elsewhere.
            QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
        } else {
            // Setting the date in code does not raise clicked, which QCalendarWidget emits for a
            // mouse click, so the signal is sent by hand.
            calendar->setSelectedDate(QDate(2026, 12, 20));
            emit calendar->clicked(QDate(2026, 12, 20));
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(edit->text().toStdString(), c.expected);
        EXPECT_TRUE(edit->hasFrame());
        EXPECT_FALSE(edit->DatePicker()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), edit);
    }
}

// TFormKey comes first and then lets the key go on: the form's own handler still sees
// Enter, without its character when it came from an edit, with it from another control.
using FormKeyTest = TestEnvironment;

TEST_F(FormKeyTest, TheFormsOwnHandlersStillSeeTheKey)
{
    class Form : public QWidget {
    public:
        QStringList seen;  // key "/" text of every key that reached the form

    protected:
        // Notes the key before passing it to the base class. A Return with its character is kept
        // as "1000004/0d": the key code in hex, then the carriage return's byte in hex; without
        // the character nothing follows the slash.
        void keyPressEvent(QKeyEvent* e) override
        {
            seen << QString::number(e->key(), 16) + u'/' + e->text().toUtf8().toHex();
            QWidget::keyPressEvent(e);
        }
    };
    Form form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    auto* combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("一"), QStringLiteral("二")});
    auto* last = new QLineEdit(&form);
    layout->addWidget(edit);
    layout->addWidget(combo);
    layout->addWidget(last);
    int editEnters = 0;
    QObject::connect(edit, &QLineEdit::returnPressed, [&] { ++editEnters; });
    // Declared after the form, so it is destroyed before the form it serves.
    TFormKey key(&form);
    key.Active = true;
    key.Options = TFormKey::moEnter;
    form.show();
    QApplication::setActiveWindow(&form);

    // The focus moves on in layout order in each row, whether or not the character is taken away:
    // edit to combo, combo to last.
    const struct {
        const char* what;
        QWidget* from;
        bool editNoBeep;
        QWidget* to;
        const char* formSaw;
    } cases[] = {
        {"an edit's Enter loses its character", edit, true, combo, "1000004/"},
        {"an edit's Enter with EditNoBeep off", edit, false, combo, "1000004/0d"},
        {"another control's Enter keeps it", combo, true, last, "1000004/0d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        key.EditNoBeep = c.editNoBeep;
        c.from->setFocus();
        // Cleared after the focus is set, so the one-element list expected below means that this
        // Enter reached the form exactly once.
        form.seen.clear();
        // The counter runs on over the rows, two of which start in the edit, so the check is on
        // the difference.
        const int before = editEnters;
        QTest::keyClick(c.from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), c.to);
        EXPECT_EQ(form.seen, QStringList{QString::fromUtf8(c.formSaw)});
        if (c.from == edit) {
            EXPECT_EQ(editEnters, before + 1) << "the edit's own Enter handling runs too";
        }
    }
}

TEST_F(FormKeyTest, EnterAndArrowsMoveTheFocus)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    QLineEdit* edits[3];
    for (auto*& e : edits) {
        e = new QLineEdit(&form);
        layout->addWidget(e);
    }
    TFormKey key(&form);
    // The constructor itself throws, so the second object never comes to exist, and the first goes
    // on serving the form in the checks below.
    EXPECT_THROW(TFormKey second(&form), std::logic_error);
    // EXPECT_THROW looks at the exception's type; the message needs a catch of its own.
    try {
        TFormKey third(&form);
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "TFormKey can have only one instance per form");
    }
    form.show();
    QApplication::setActiveWindow(&form);
    edits[0]->setFocus();
    // The later steps each start from the focus the step before left, so the test stops if the
    // first edit did not get it.
    ASSERT_EQ(QApplication::focusWidget(), edits[0]);

    QTest::keyClick(edits[0], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edits[0]) << "inactive: Enter stays";

    key.Active = true;
    QTest::keyClick(edits[0], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edits[1]);
    QTest::keyClick(edits[1], Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), edits[2]);
    QTest::keyClick(edits[2], Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), edits[1]);

    // With moEnter alone the arrows no longer move the focus, while the keypad's Enter does so
    // just as Return did.
    key.Options = TFormKey::moEnter;
    QTest::keyClick(edits[1], Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), edits[1]) << "arrows off";
    QTest::keyClick(edits[1], Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), edits[2]);
}

using CCAdvEditTest = TestEnvironment;

// Calls the two conversions directly, with no focus change: enteringText gives the text for
// editing, leavingText the text shown afterwards.
TEST_F(CCAdvEditTest, PadsNumbersAndDropsDecimalZeros)
{
    TCCAdvEdit numeric;
    numeric.EditType = TCCAdvEdit::etNumeric;
    // Short numbers are padded with zeros to three digits; "1234" is longer and stays whole.
    EXPECT_EQ(numeric.enteringText(QStringLiteral("5")), QStringLiteral("005"));
    EXPECT_EQ(numeric.leavingText(QStringLiteral("1234")), QStringLiteral("1234"));

    TCCAdvEdit money;
    money.EditType = TCCAdvEdit::etMoney;
    money.Precision = 2;
    // Zeros are cut from the end of the decimals, and the point goes too when nothing is left
    // after it. "1200" has no decimals and keeps its zeros.
    EXPECT_EQ(money.enteringText(QStringLiteral("12.50")), QStringLiteral("12.5"));
    EXPECT_EQ(money.enteringText(QStringLiteral("12.00")), QStringLiteral("12"));
    EXPECT_EQ(money.enteringText(QStringLiteral("1200")), QStringLiteral("1200"));
    // ZeroToEmpty is on unless switched off: a zero amount then leaves an empty text, otherwise a
    // plain "0".
    EXPECT_EQ(money.leavingText(QStringLiteral("0.00")), QString());
    money.ZeroToEmpty = false;
    EXPECT_EQ(money.leavingText(QStringLiteral("0.00")), QStringLiteral("0"));

    TCCAdvEdit named;
    named.AutoBmMc = true;
    named.Bm = QStringLiteral("101");
    named.Mc = QStringLiteral("内科");
    // With AutoBmMc on the two texts change places: 内科 turns into 101 on entering, and 101 into 内科
    // on leaving.
    EXPECT_EQ(named.enteringText(QStringLiteral("内科")), QStringLiteral("101"));
    EXPECT_EQ(named.leavingText(QStringLiteral("101")), QStringLiteral("内科"));
}

// Rows of the test's own session, rolled back afterwards.
class FillTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        // Two rows have LBBH00 '2' and one has '0'. The tests select by YPNM00 above 9100 or by
        // exact number to reach just these rows.
        db.exec(QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, LBBH00) values "
                               "(9101, 'ZY1', '黄芪', '2'), (9102, 'ZY2', '当归', '2'), (9103, 'XY1', '阿司匹林', '0')"));
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        db.rollback();
    }
    // The inserted rows are uncommitted and so visible in this session alone; a helper has to be
    // given &db to find them.
    TestSession db{QStringLiteral("fill_test")};
};

TEST_F(FillTest, ExpandComboBoxKeepsCodesParallelToItems)
{
    TExpandComboBox box;
    // The bound '2' matches two drugs, and the blank entry makes three items. Values carries an
    // empty code for the blank, so item i and Values[i] stay a pair.
    FillExpandComboBox(&box, "BM_YD0000", QStringLiteral("LBBH00 = ? and YPNM00 > 9100"), "YPMC00", "YPBM00", 0, true,
                       {QStringLiteral("2")}, &db);
    ASSERT_EQ(box.count(), 3);
    ASSERT_EQ(box.Values.size(), 3);
    EXPECT_EQ(box.itemText(0), QString());
    EXPECT_EQ(box.Values[0], QString());
    EXPECT_EQ(box.currentIndex(), 0);
    // The call names no order for the rows, so the pairs are compared as a set: the order is free,
    // the pairing of name and code is not.
    std::set<std::pair<QString, QString>> pairs;
    for (int i = 1; i < box.count(); ++i)
        pairs.insert({box.itemText(i), box.Values[i]});
    EXPECT_EQ(pairs, (std::set<std::pair<QString, QString>>{{QStringLiteral("黄芪"), QStringLiteral("ZY1")},
                                                             {QStringLiteral("当归"), QStringLiteral("ZY2")}}));
    box.selectValue(QStringLiteral("ZY2"));
    EXPECT_EQ(box.currentText(), QStringLiteral("当归"));

    FillExpandComboBoxEx(&box, "BM_YD0000", QStringLiteral("YPNM00 = ?"), "YPMC00", "YPBM00", -1, true,
                         QStringLiteral("无"), {9103}, &db);
    // Filling again replaces the earlier items: one blank entry, now shown as 无, and one drug.
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), QStringLiteral("无"));
    EXPECT_EQ(box.Values, (QStringList{QString(), QStringLiteral("XY1")}));
    EXPECT_EQ(box.currentIndex(), -1) << "a negative index selects nothing";

    // An empty field leaves the box as it was (a table that is no name does not compile).
    FillExpandComboBox(&box, "BM_YD0000", QString(), {}, "YPBM00", 0, false, {}, &db);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from BM_YD0000 where YPNM00 > 9100")).toInt(), 3);
}

TEST_F(FillTest, SortQueryByGridTitlesSortsTheRowsOnTheClient)
{
    // A fourth drug without a code, to show where NULL sorts.
    db.exec(QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, LBBH00) values (9104, NULL, '无码', '2')"));
    GridQuery q(&db);
    const QString statement = QStringLiteral("select YPMC00, YPBM00 as code, LBBH00 from BM_YD0000 where YPNM00 > ? "
                                             "order by YPNM00");
    q.SQL = statement;
    q.Params = {9100};
    q.Open();
    QTableView grid;
    grid.setModel(q.model());
    // Asks the grid for its model at each call, because sorting puts the query's sorted view in
    // place of the model set above.
    auto shown = [&] {
        QStringList out;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            out << grid.model()->index(r, 0).data().toString();
        return out;
    };
    const QString huangqi = QStringLiteral("黄芪"), danggui = QStringLiteral("当归"),
                  aspirin = QStringLiteral("阿司匹林"), nocode = QStringLiteral("无码");
    EXPECT_EQ(shown(), (QStringList{huangqi, danggui, aspirin, nocode}));

    // smUpEh sorts descending and smDownEh ascending. With LBBH00 shown first, '0' puts 阿司匹林 on
    // top and the three '2' rows follow by code descending: NULL, ZY2, ZY1. With the code first,
    // no two codes are equal, so LBBH00 decides nothing.
    const struct {
        const char* what;
        std::vector<std::pair<int, TGridTitleMarker>> markers;  // logical column, marker
        bool lbbh00First;  // the third column shown first
        QStringList order;
    } cases[] = {
        {"code descending: NULL first, as the database sorts it", {{1, smUpEh}}, false,
         {nocode, danggui, huangqi, aspirin}},
        {"code ascending: NULL last", {{1, smDownEh}}, false, {aspirin, huangqi, danggui, nocode}},
        {"two keys in the order the grid shows the columns", {{1, smUpEh}, {2, smDownEh}}, true,
         {aspirin, nocode, danggui, huangqi}},
        {"the same keys, the code's column first", {{1, smUpEh}, {2, smDownEh}}, false,
         {nocode, danggui, huangqi, aspirin}},
        {"no marker: the statement's order", {}, false, {huangqi, danggui, aspirin, nocode}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Markers stay on the grid from the row before, so the three columns are cleared first.
        for (int col = 0; col < 3; ++col)
            SetGridTitleMarker(&grid, col, gmNone);
        for (const auto& [col, marker] : c.markers)
            SetGridTitleMarker(&grid, col, marker);
        QHeaderView* h = grid.horizontalHeader();
        // Moves the third column only when its place differs from the one wanted. A move changes
        // the visual position and not the logical index, so the markers keep their columns.
        if (c.lbbh00First != (h->visualIndex(2) == 0))
            h->moveSection(h->visualIndex(2), c.lbbh00First ? 0 : 2);
        SortQueryByGridTitles(&grid, q);
        EXPECT_EQ(grid.model(), q.view()) << "the grid shows the sorted rows";
        EXPECT_EQ(shown(), c.order);
        EXPECT_EQ(q.SQL, statement) << "the statement is never rewritten";
        EXPECT_EQ(q.model()->index(0, 0).data().toString(), huangqi) << "the rows read stay in their order";
    }

    // A refresh of the query keeps its sort; the kept parameter is bound again.
    SetGridTitleMarker(&grid, 1, smDownEh);
    SortQueryByGridTitles(&grid, q);
    db.exec(QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, LBBH00) values (9105, 'ZY0', '甘草', '2')"));
    q.Open();
    // Ascending by code: XY1, the new ZY0, ZY1, ZY2, then the NULL.
    EXPECT_EQ(shown(), (QStringList{aspirin, QStringLiteral("甘草"), huangqi, danggui, nocode}));

    EXPECT_EQ(GridColumnIndex(&grid, QStringLiteral("CODE")), 1) << "field names through the sorted view";
    // An unknown field gives 0, which is the first column's index as well.
    EXPECT_EQ(GridColumnIndex(&grid, QStringLiteral("NOSUCH")), 0);

    // A closed query is left as it is.
    q.Close();
    SortQueryByGridTitles(&grid, q);
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

using GridRoutinesTest = TestEnvironment;

TEST_F(GridRoutinesTest, EnterMovesThroughCellsAndRows)
{
    // Declared before the form, so the model outlives the grid that shows it.
    QStandardItemModel model(2, 3);
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* grid = new QTableView(&form);
    layout->addWidget(grid);
    grid->setModel(&model);
    form.show();
    QApplication::setActiveWindow(&form);
    grid->setFocus();
    // Enter goes right, then to the start of the next row; in the last cell (1, 2) it returns to
    // the start of that same row. Shift goes backwards, and from (0, 0) it lands on the end of the
    // first row, (0, 2).
    const struct {
        int row, col;
        Qt::KeyboardModifiers mods;
        int toRow, toCol;
    } cases[] = {
        {0, 0, Qt::NoModifier, 0, 1},    {0, 2, Qt::NoModifier, 1, 0},  {1, 2, Qt::NoModifier, 1, 0},
        {1, 0, Qt::ShiftModifier, 0, 2}, {0, 0, Qt::ShiftModifier, 0, 2}, {1, 1, Qt::ShiftModifier, 1, 0},
    };
    for (const auto& c : cases) {
        grid->setCurrentIndex(model.index(c.row, c.col));
        // Passed by reference and set to 0 once handled, so each case needs a fresh value.
        int key = Qt::Key_Return;
        GridEnterToNextCell(&form, grid, key, c.mods);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(grid->currentIndex().row(), c.toRow) << c.row << "," << c.col;
        EXPECT_EQ(grid->currentIndex().column(), c.toCol) << c.row << "," << c.col;
    }
    QColor colour;
    ASSERT_TRUE(GetZebraRowColor(&model, 0, colour));
    EXPECT_EQ(colour, QColor(0xC4, 0xC4, 0xFF));
    ASSERT_TRUE(GetZebraRowColor(&model, 1, colour));
    EXPECT_EQ(colour, QColor(0xDD, 0xDD, 0xFF));
    // A model without rows has no stripe to give, and the function says so by returning false.
    QStandardItemModel empty;
    EXPECT_FALSE(GetZebraRowColor(&empty, 0, colour));
}

}  // namespace
