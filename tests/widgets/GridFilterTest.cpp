// The grid filter (its dialog answered like a user would) and the column chooser, on
// grids over rows already fetched.
#include "widgets/GridFilter.h"
#include "core_ui/ModalDialogs.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"
#include "support/FindWidget.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A window with a grid over patients: name, age, the time of the visit.
struct PatientGrid {
    // The window's object name becomes the OwnerName that filter conditions are filed under, so
    // two grids built with different names keep their filters apart even though their rows and
    // data set name are the same.
    explicit PatientGrid(const QString& window = QStringLiteral("frmYS_BRCX"))
    {
        form.setObjectName(window);
        grid = new QTableView(&form);
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        new QVBoxLayout(&form);
        form.layout()->addWidget(grid);
        model.setObjectName(QStringLiteral("QueryBRXX"));
        // The field name goes under UserRole and the caption under DisplayRole. Both are needed:
        // the dialog's labels and the filter text use the caption, while the warning about a wrong
        // value names the field, as in NL0000.
        const char* fields[] = {"BRXM00", "NL0000", "JZSJ00"};
        const char* captions[] = {"姓名", "年龄", "就诊时间"};
        model.setColumnCount(3);
        for (int c = 0; c < 3; ++c) {
            model.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(captions[c]), Qt::DisplayRole);
            model.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(fields[c]), Qt::UserRole);
        }
        // The rows sit on the edges the tests need: 23:00 and midnight on the 5th, half past
        // midnight on the 6th, ages of exactly 20 and 30, a name with blanks around it, and 王五 as
        // the one name without 张.
        add(QStringLiteral("张三"), 25, QDateTime(QDate(2024, 3, 5), QTime(23, 0)));
        add(QStringLiteral("张小明"), 35, QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
        add(QStringLiteral("李张氏"), 20, QDateTime(QDate(2024, 3, 6), QTime(0, 30)));
        add(QStringLiteral("王五"), 28, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        add(QStringLiteral(" 张 "), 30, QDateTime(QDate(2024, 2, 28), QTime(12, 0)));
        grid->setModel(&model);
        filter = new TDbGridEhFilter(&form);
        filter->DbGridEh = grid;
        form.resize(500, 300);
        form.show();
    }
    // Appends one row; the model takes ownership of the new items. The age and the time are stored
    // as typed values and not as texts, so the filter has a number and a date to compare.
    void add(const QString& name, int age, const QDateTime& when)
    {
        QList<QStandardItem*> row;
        row << new QStandardItem(name);
        auto* a = new QStandardItem;
        a->setData(age, Qt::EditRole);
        row << a;
        auto* t = new QStandardItem;
        t->setData(when, Qt::EditRole);
        row << t;
        model.appendRow(row);
    }
    // The names the grid shows, in order.
    QStringList names() const
    {
        QStringList out;
        // Reads through the grid's current model and not through the member model, because
        // filtering happens between the two; the member would still report all five rows.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 0).data().toString();
        return out;
    }
    // The row is counted among the rows shown, so after a filter it may be a different patient.
    // The current cell decides which column is filtered and what the dialog starts with.
    void focusCell(int row, int column) { grid->setCurrentIndex(grid->model()->index(row, column)); }

    // The grid is a child of form and is deleted with it. The model is declared after form, so it
    // is destroyed first, while the grid still exists.
    QWidget form;
    QTableView* grid;
    QStandardItemModel model;
    TDbGridEhFilter* filter;
};

// The conditions live in one list shared by all grids and outlast any window, so the fixture
// empties it on both sides of each test; a leftover condition would filter the next test's grid of
// the same name.
class GridFilterTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        GridFilterConditions().clear();
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        GridFilterConditions().clear();
    }
    // The dialog is answered by the function given; it returns the dialog's result.
    void answer(std::function<int(TFrmLookFor_GridEh*)> f)
    {
        // The function is copied into the handler, since the handler runs later, inside
        // FilterCurrentColumn, when the argument of answer may be gone.
        SetModalHandler([this, f](QWidget* w) {
            auto* d = qobject_cast<TFrmLookFor_GridEh*>(w);
            // A non-fatal check, because ASSERT_NE returns void and cannot be used in a lambda
            // that returns int. With another kind of dialog the handler answers as if it were
            // cancelled, so the test goes on and reports.
            EXPECT_NE(d, nullptr);
            if (!d)
                return int(QDialog::Rejected);
            // Kept in the fixture so that a test can check the title after the dialog has closed.
            seen = d->windowTitle();
            // Keys go where a user's would: the dialog is the active window.
            d->activateWindow();
            // Without an active window no edit has the focus, and the hasFocus checks in typeRange
            // would fail.
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            return f(d);
        });
    }
    // Fills in both bounds by keyboard, checks that Return moves the focus along, and clicks OK.
    // It is static so that lambdas without a capture can call it. The bounds are typed as given,
    // in either order, and may be empty.
    static int typeRange(TFrmLookFor_GridEh* d, const QString& from, const QString& to)
    {
        // The first edit starts with the current cell's value, such as 25; without clearing, the
        // typed digits could be added to it.
        Find<QLineEdit>(d, "EdtNotString1")->clear();
        Find<QLineEdit>(d, "EdtNotString2")->clear();
        QTest::keyClicks(Find<QLineEdit>(d, "EdtNotString1"), from);
        QTest::keyClick(Find<QLineEdit>(d, "EdtNotString1"), Qt::Key_Return);  // to the second edit
        EXPECT_TRUE(Find<QLineEdit>(d, "EdtNotString2")->hasFocus());
        QTest::keyClicks(Find<QLineEdit>(d, "EdtNotString2"), to);
        QTest::keyClick(Find<QLineEdit>(d, "EdtNotString2"), Qt::Key_Return);  // to OK
        EXPECT_TRUE(Find<QPushButton>(d, "BtnOK")->hasFocus());
        QTest::mouseClick(Find<QPushButton>(d, "BtnOK"), Qt::LeftButton);
        return d->result();
    }

    ScriptedMessageBoxes boxes;
    // Title of the last dialog answered; empty until one has opened.
    QString seen;
};

TEST_F(GridFilterTest, TwoConditionsOnOneGridCombineAndAreNamedInTheFilterText)
{
    PatientGrid p;
    p.form.activateWindow();
    p.focusCell(0, 0);
    answer([](TFrmLookFor_GridEh* d) {
        EXPECT_EQ(Find<QLabel>(d, "Lblstring")->text(), QStringLiteral("输入在\"姓名\"字段中查找的关键字符:"));
        EXPECT_EQ(Find<QLineEdit>(d, "EdtString")->text(), QStringLiteral("张三")) << "the current cell";
        // With the old text selected, insert replaces 张三; otherwise the two would be joined and
        // the search would be for another text.
        Find<QLineEdit>(d, "EdtString")->selectAll();
        Find<QLineEdit>(d, "EdtString")->insert(QStringLiteral("张"));  // as the input method commits it
        QTest::keyClick(Find<QLineEdit>(d, "EdtString"), Qt::Key_Return);
        return d->result();
    });
    // The dialog is opened and answered within this call, so the handler has to be set before it.
    p.filter->FilterCurrentColumn();
    EXPECT_EQ(seen, QStringLiteral("查询条件"));
    EXPECT_EQ(p.names(), (QStringList{"张三", "张小明", "李张氏", " 张 "}));

    // Row 0 of the filtered grid is still 张三, which is why the range dialog starts with 25.
    p.focusCell(0, 1);
    answer([](TFrmLookFor_GridEh* d) {
        EXPECT_EQ(Find<QLabel>(d, "LblNotString")->text(), QStringLiteral("请输入您要查找的  年龄  范围:"));
        EXPECT_EQ(Find<QLineEdit>(d, "EdtNotString1")->text(), QStringLiteral("25"));
        return typeRange(d, QStringLiteral("30"), QStringLiteral("20"));
    });
    p.filter->FilterCurrentColumn();

    // The name condition left four rows. Of their ages 25, 35, 20 and 30 only 35 lies outside 20
    // to 30, so 张小明 goes; both bounds themselves count as inside. 王五 is 28 but was already out by
    // name.
    EXPECT_EQ(p.names(), (QStringList{"张三", "李张氏", " 张 "})) << "both conditions hold";
    // Fatal on purpose: the next lines read element 1, which must exist.
    ASSERT_EQ(GridFilterConditions().size(), 2u);
    EXPECT_EQ(GridFilterConditions()[1].Lower, QStringLiteral("20")) << "the bounds are swapped";
    EXPECT_EQ(GridFilterConditions()[1].Upper, QStringLiteral("30"));
    EXPECT_EQ(GridFilterConditions()[1].OwnerName, QStringLiteral("frmYS_BRCX"));
    EXPECT_EQ(GridFilterConditions()[1].DataSetName, QStringLiteral("QueryBRXX"));
    // The conditions are named in the order they were given, by caption, with the bounds already
    // in ascending order.
    EXPECT_EQ(p.filter->GetFilterText(), QStringLiteral("\"姓名\"含有\"张\" ,\"年龄\"介于20和30之间"));

    // The conditions belong to their window: the same rows elsewhere are not filtered.
    PatientGrid other(QStringLiteral("frmYS_Other"));
    // No dialog has been opened on this second grid, so its proxy is fetched and given its owner
    // and data set by hand before Refilter. The data set name equals the first grid's, which
    // leaves the window name as the only thing that keeps the conditions from applying.
    GridFilterProxy* otherModel = GridFilterModel(other.grid);
    otherModel->OwnerName = other.filter->ownerName();
    otherModel->DataSetName = other.filter->dataSetName();
    otherModel->Refilter();
    EXPECT_EQ(other.names().size(), 5);

    p.filter->ClearFilter();
    EXPECT_EQ(p.names().size(), 5);
    EXPECT_TRUE(GridFilterConditions().empty());
    EXPECT_EQ(p.filter->GetFilterText(), QString());
}

TEST_F(GridFilterTest, ADateRangeIncludesTheWholeOfItsLastDay)
{
    PatientGrid p;
    // The visit of row 0 is on March 5 at 23:00, so the first date edit starts with that day.
    p.focusCell(0, 2);
    answer([](TFrmLookFor_GridEh* d) {
        EXPECT_TRUE(Find<QDateEdit>(d, "DtPck1")->isVisible());
        EXPECT_FALSE(Find<QLineEdit>(d, "EdtNotString1")->isVisible());
        EXPECT_EQ(Find<QDateEdit>(d, "DtPck1")->date(), QDate(2024, 3, 5)) << "from the current cell";
        Find<QDateEdit>(d, "DtPck1")->setDate(QDate(2024, 3, 5));
        Find<QDateEdit>(d, "DtPck2")->setDate(QDate(2024, 3, 1));  // given the wrong way round
        QTest::mouseClick(Find<QPushButton>(d, "BtnOK"), Qt::LeftButton);
        return d->result();
    });
    p.filter->FilterCurrentColumn();
    // Once ordered, the range is March 1 to 5. It drops 李张氏 at 00:30 on the 6th and the
    // blank-padded 张 on February 28, and keeps 王五, whose stamp is exactly midnight on the 5th.
    EXPECT_EQ(p.names(), (QStringList{"张三", "张小明", "王五"}))
        << "23:00 on the 5th counts, the 6th does not, a midnight stamp compares as a date";
    EXPECT_EQ(p.filter->GetFilterText(), QStringLiteral("\"就诊时间\"介于2024.03.01和2024.03.05之间"));
}

TEST_F(GridFilterTest, AValueOfTheWrongTypeKeepsTheDialogOpen)
{
    PatientGrid p;
    p.focusCell(1, 1);
    answer([this](TFrmLookFor_GridEh* d) {
        // The edit accepts the letter while typing; the value is refused only when OK is clicked
        // at the end of typeRange.
        typeRange(d, QStringLiteral("2x"), QStringLiteral("30"));
        // Checked inside the handler, as the warning has come up during the OK click and the
        // dialog is still open at this point.
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("[2x] 或 [30]不符合 NL0000 数据类型！"));
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(Find<QLineEdit>(d, "EdtNotString1")->hasFocus());
        // The refused OK left the dialog open, so it has to be ended here; cancelling must then
        // leave no condition behind.
        QTest::mouseClick(Find<QPushButton>(d, "BtnCancel"), Qt::LeftButton);
        return d->result();
    });
    p.filter->FilterCurrentColumn();
    EXPECT_TRUE(GridFilterConditions().empty());
    EXPECT_EQ(p.names().size(), 5);
}

TEST_F(GridFilterTest, GivingUpFiltersNothing)
{
    // Held as std::function because each lambda has a type of its own and could not share an array
    // otherwise.
    const std::function<int(TFrmLookFor_GridEh*)> ways[] = {
        [](TFrmLookFor_GridEh* d) {  // an emptied text
            Find<QLineEdit>(d, "EdtString")->clear();
            QTest::keyClick(Find<QLineEdit>(d, "EdtString"), Qt::Key_Return);
            return d->result();
        },
        [](TFrmLookFor_GridEh* d) {  // Cancel
            QTest::mouseClick(Find<QPushButton>(d, "BtnCancel"), Qt::LeftButton);
            return d->result();
        },
        [](TFrmLookFor_GridEh* d) {  // the window closed
            d->reject();
            return d->result();
        },
    };
    for (const auto& way : ways) {
        // A new window for each way, so that none of them starts from a grid the previous one has
        // touched.
        PatientGrid p;
        p.focusCell(0, 0);
        answer(way);
        p.filter->FilterCurrentColumn();
        EXPECT_TRUE(GridFilterConditions().empty());
        EXPECT_EQ(p.names().size(), 5);
    }
    // A range with one bound left empty.
    PatientGrid p;
    p.focusCell(0, 1);
    // Typing an empty string sends no keys, so the second edit stays as cleared; Return still
    // moves on to OK, and the half-open range is not taken as a condition.
    answer([](TFrmLookFor_GridEh* d) { return typeRange(d, QStringLiteral("20"), QString()); });
    p.filter->FilterCurrentColumn();
    EXPECT_TRUE(GridFilterConditions().empty());
}

// Calls ConditionHolds directly, with no grid or dialog, to pin down how each kind compares a cell
// with bounds that are kept as text.
TEST_F(GridFilterTest, RecordTestsByKind)
{
    // Text is matched anywhere and in any case: ab is found in xABy. A null cell fails. Number
    // ranges include their ends, so 30 passes 20 to 30 and 31 does not. An unreadable bound such
    // as x or bad fails the row, even when the value would satisfy the other bound. A date range
    // runs through 23:59 of its last day and stops at the next midnight.
    const struct {
        const char* kind;
        const char* lower;
        const char* upper;
        QVariant value;
        bool holds;
    } cases[] = {
        {"string", "ab", "ab", QStringLiteral("  xABy "), true},
        {"string", "ab", "ab", QVariant(), false},
        {"int", "20", "30", 30, true},
        {"int", "20", "30", 31, false},
        {"int", "x", "30", 25, false},
        {"float", "1.5", "2.5", 2.25, true},
        {"Largeint", "1", "9", qlonglong(9), true},
        {"currency", "1.00", "2.00", QStringLiteral("2.50"), false},
        {"date", "2024.03.01", "2024.03.05", QDateTime(QDate(2024, 3, 5), QTime(23, 59)), true},
        {"date", "2024.03.01", "2024.03.05", QDateTime(QDate(2024, 3, 6), QTime(0, 0)), false},
        {"date", "2024.03.01", "2024.03.05", QDate(2024, 3, 1), true},
        {"date", "bad", "2024.03.05", QDate(2024, 3, 1), false},
    };
    for (const auto& c : cases) {
        TFieldList f;
        f.Kind = QString::fromLatin1(c.kind);
        f.Lower = QString::fromUtf8(c.lower);
        f.Upper = QString::fromUtf8(c.upper);
        EXPECT_EQ(ConditionHolds(f, c.value), c.holds) << c.kind << " " << c.lower << " " << c.value.toString().toStdString();
    }
}

// ---- the column chooser -----------------------------------------------------------------

class ColumnChooserTest : public TestEnvironment {
protected:
    // Walks the visual positions and maps each to its model column, so the captions come in the
    // order on screen, without the hidden ones.
    QStringList visible(const PatientGrid& p) const
    {
        QStringList out;
        const QHeaderView* h = p.grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (!p.grid->isColumnHidden(h->logicalIndex(v)))
                out << p.model.headerData(h->logicalIndex(v), Qt::Horizontal).toString();
        return out;
    }
    static QStringList items(const QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // The text must include the ampersand of the shortcut, since text() keeps it. When nothing
    // matches, the failure is recorded and null returned, so a caller that wants to go on has to
    // check.
    static QPushButton* button(QDialog* d, const char* text)
    {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text))
                return b;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }
    ScriptedMessageBoxes boxes;
};

TEST_F(ColumnChooserTest, ChosenColumnsAreShownInTheirOwnOrder)
{
    PatientGrid p;
    p.grid->setColumnHidden(1, true);
    // The sections now stand as 就诊时间, 姓名, 年龄, with the last one hidden.
    p.grid->horizontalHeader()->moveSection(2, 0);  // 就诊时间 first
    TDBgridEhAgent agent;
    agent.Source = p.grid;
    // Capturing by reference is fine here because the handler runs during Execute, while the grid
    // and the agent are still alive.
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<QDialog*>(w);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("设置选项"));
        EXPECT_EQ(d->size(), QSize(420, 320));
        // Hidden columns are waiting and visible ones chosen, the latter in screen order and not
        // in model order.
        EXPECT_EQ(items(agent.waitingList()), QStringList{QStringLiteral("年龄")});
        EXPECT_EQ(items(agent.chosenList()), (QStringList{"就诊时间", "姓名"}));
        for (const char* text : {">(&1)", ">>(&2)", "<(&3)", "<<(&4)"}) {
            QPushButton* b = button(d, text);
            if (!b)
                continue;
            // Measured without the ampersand, which is not drawn, on the longest form of the
            // caption plus four pixels of room.
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(QStringLiteral(">>(2)")) + 4)
                << text << ": the caption is not clipped";
            EXPECT_FALSE(b->geometry().intersects(agent.waitingList()->geometry()));
            EXPECT_FALSE(b->geometry().intersects(agent.chosenList()->geometry()));
        }
        // The test selects nothing first; the single waiting entry moves all the same and lands at
        // the end of the chosen list.
        QTest::mouseClick(button(d, ">(&1)"), Qt::LeftButton);  // 年龄 over
        EXPECT_EQ(items(agent.chosenList()), (QStringList{"就诊时间", "姓名", "年龄"}));
        // 就诊时间 back by a double click.
        QListWidget* right = agent.chosenList();
        // The rectangle is in viewport coordinates, so the clicks below go to the viewport and not
        // to the list itself.
        const QRect r = right->visualItemRect(right->item(0));
        QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(right->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(items(agent.waitingList()), QStringList{QStringLiteral("就诊时间")});
        QTest::mouseClick(button(d, "确定(&Q)"), Qt::LeftButton);
        return d->result();
    });
    EXPECT_TRUE(agent.Execute());
    EXPECT_EQ(visible(p), (QStringList{"姓名", "年龄"}));
    // 就诊时间 is hidden now but keeps the first position: choosing changes what is visible, not where
    // the sections stand.
    EXPECT_EQ(p.grid->horizontalHeader()->logicalIndex(0), 2) << "the order stays";
}

TEST_F(ColumnChooserTest, AnEmptyChoiceOrCancelChangesNothing)
{
    PatientGrid p;
    TDBgridEhAgent agent;
    agent.Source = p.grid;
    // Both buttons are pressed with the chosen list emptied. OK then counts as no choice, so
    // Execute returns false just as for Cancel and the three columns stay visible.
    for (const char* last : {"确定(&Q)", "取消(&C)"}) {
        SetModalHandler([&](QWidget* w) {
            auto* d = qobject_cast<QDialog*>(w);
            QTest::mouseClick(button(d, "<<(&4)"), Qt::LeftButton);
            EXPECT_EQ(items(agent.waitingList()), (QStringList{"姓名", "年龄", "就诊时间"}));
            EXPECT_EQ(agent.chosenList()->count(), 0);
            QTest::mouseClick(button(d, last), Qt::LeftButton);
            return d->result();
        });
        EXPECT_FALSE(agent.Execute());
        EXPECT_EQ(visible(p), (QStringList{"姓名", "年龄", "就诊时间"})) << last;
    }
    // Several chosen at once move together; >> takes the rest.
    p.grid->setColumnHidden(0, true);
    // Only 年龄 is visible now, so the waiting list starts with two entries and the chosen list with
    // one.
    p.grid->setColumnHidden(2, true);
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<QDialog*>(w);
        QListWidget* left = agent.waitingList();
        left->item(0)->setSelected(true);
        left->item(1)->setSelected(true);
        QTest::mouseClick(button(d, ">(&1)"), Qt::LeftButton);
        EXPECT_EQ(left->count(), 0);
        EXPECT_EQ(agent.chosenList()->count(), 3);
        // Emptying the list again gives >> all three columns to move, whatever the step before
        // left.
        QTest::mouseClick(button(d, "<<(&4)"), Qt::LeftButton);
        QTest::mouseClick(button(d, ">>(&2)"), Qt::LeftButton);
        QTest::mouseClick(button(d, "确定(&Q)"), Qt::LeftButton);
        return d->result();
    });
    EXPECT_TRUE(agent.Execute());
    EXPECT_EQ(visible(p), (QStringList{"姓名", "年龄", "就诊时间"}));
}

}  // namespace
