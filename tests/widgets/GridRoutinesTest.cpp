// The grid and input routines on the models the grids use: item models of the windows
// (the field of a column under Qt::UserRole of its header), the query grids' model, and
// either behind a sorting proxy.
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"
#include "widgets/CardInputControls.h"
#include "support/TestText.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QSortFilterProxyModel>
#include "widgets/DbResultModel.h"
#include "support/TestEnvironment.h"
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Three drugs as an item model: the field of each column under Qt::UserRole.
std::unique_ptr<QStandardItemModel> drugItems()
{
    auto m = std::make_unique<QStandardItemModel>(3, 3);
    const char* fields[] = {"YPBM00", "YPMC00", "YPGG00"};
    const char* titles[] = {"编码", "药品名称", "规格"};
    for (int c = 0; c < 3; ++c) {
        m->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(titles[c]));
        m->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(fields[c]), Qt::UserRole);
    }
    const char* rows[][3] = {{"Z1", "黄芪", "1g"}, {"Z2", "当归", "1g"}, {"X1", "阿司匹林", "100mg*30片"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m->setItem(r, c, new QStandardItem(QString::fromUtf8(rows[r][c])));
    return m;
}

// Rows of the test's own session, rolled back afterwards.
class GridQueryRoutinesTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        db.exec(QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00) values "
                               "(9101, 'Z1', '黄芪', '1g', '2'), (9102, 'Z2', '当归', '1g', '2'), "
                               "(9103, 'X1', '阿司匹林', '100mg*30片', '0')"));
        query.SQL = QStringLiteral("select YPBM00, YPMC00, YPGG00 from BM_YD0000 where YPNM00 > ? order by YPNM00");
        query.Params = {9100};
        query.Open();
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        db.rollback();
    }

    TestSession db{QStringLiteral("grid_routines_test")};
    GridQuery query{&db};
};

// The lookup edit placed over the current cell blanks the drug-name cell (or the field
// named) of the current row on every kind of grid model, and takes the text and focus.
TEST_F(GridQueryRoutinesTest, LookupEditInACellBlanksTheFieldOfTheCurrentRow)
{
    // Each case on fresh rows: an item model, the query grid's model, either behind a
    // proxy sorted by name (当归, 阿司匹林, 黄芪) that keeps its order while a cell is
    // blanked, as a grid keeps its rows while one is edited.
    enum Kind { Items, Query };
    const struct {
        const char* model;
        Kind kind;
        bool sorted;
        const char* field;  // "" the routine without a field name
        int blanked;        // column blanked in the current row 1
        const char* untouchedName;
    } cases[] = {
        {"item model", Items, false, "", 1, "当归"},
        {"item model, another field", Items, false, "YPGG00", 2, "当归"},
        {"item model behind a sorting proxy", Items, true, "", 1, "阿司匹林"},
        {"query grid", Query, false, "", 1, "当归"},
        {"query grid, field in lower case", Query, false, "ypgg00", 2, "当归"},
        {"query grid behind a sorting proxy", Query, true, "", 1, "阿司匹林"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        auto items = drugItems();
        query.Close();
        query.Open();
        QSortFilterProxyModel sorted;
        sorted.setDynamicSortFilter(false);
        QAbstractItemModel* m = c.kind == Items ? static_cast<QAbstractItemModel*>(items.get()) : query.model();
        if (c.sorted) {
            sorted.setSourceModel(m);
            sorted.sort(1);
            m = &sorted;
        }
        QWidget form;
        form.resize(500, 300);
        auto* layout = new QVBoxLayout(&form);
        auto* grid = new QTableView(&form);
        layout->addWidget(grid);
        grid->setModel(m);
        auto* edit = new TInputEditBDE(&form);
        edit->hide();
        form.show();
        QApplication::setActiveWindow(&form);
        grid->setCurrentIndex(m->index(1, 0));
        const QString before0 = m->index(1, 0).data().toString();
        const QString nameBefore = m->index(1, 1).data().toString();
        EXPECT_EQ(s(nameBefore), c.untouchedName);

        if (*c.field)
            ShowLookupEditInCellEx(edit, grid, QStringLiteral("dg"), QString::fromUtf8(c.field));
        else
            ShowLookupEditInCell(edit, grid, QStringLiteral("dg"));

        EXPECT_EQ(s(m->index(1, c.blanked).data().toString()), " ");
        EXPECT_EQ(m->index(1, 0).data().toString(), before0) << "other cells stay";
        if (c.blanked != 1) {
            EXPECT_EQ(m->index(1, 1).data().toString(), nameBefore);
        }
        EXPECT_NE(s(m->index(0, c.blanked).data().toString()), " ") << "other rows stay";
        EXPECT_TRUE(edit->isVisible());
        EXPECT_EQ(edit->text(), QStringLiteral("dg"));
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(edit->width(), grid->visualRect(grid->currentIndex()).width() + 3);
    }

    // Reading the query again forgets the blanked cell; with no current row nothing changes.
    query.Close();
    query.Open();
    EXPECT_EQ(s(query.model()->index(1, 1).data().toString()), "当归");
    QTableView grid;
    grid.setModel(query.model());
    TInputEditBDE edit;
    edit.hide();
    ShowLookupEditInCell(&edit, &grid, QStringLiteral("x"));
    EXPECT_FALSE(edit.isVisible());
    for (int r = 0; r < 3; ++r)
        EXPECT_NE(s(query.model()->index(r, 1).data().toString()), " ");
}

// Enter moves to the next visible, editable column; past the last one to the first given
// column of the next row (a new row at the end), but only when the row's key is filled.
using GridRoutinesTableTest = TestEnvironment;

TEST_F(GridRoutinesTableTest, EnterGoesToTheNextEditableColumn)
{
    const struct {
        const char* what;
        int row, col;
        const char* key;   // value of the key field YPBM00 in the current row
        const char* target;
        int toRow, toCol, rows;
    } cases[] = {
        {"read-only and hidden columns are passed over", 0, 0, "Z1", "", 0, 3, 2},
        {"after the last editable column: the next row's first column", 0, 3, "Z1", "", 1, 1, 2},
        {"on the last row a new row is added", 1, 3, "Z2", "", 2, 1, 3},
        {"an empty key stays in the row, at the end of the search", 0, 3, "", "", 0, 4, 2},
        {"a target field is selected at the end", 0, 0, "Z1", "SL0000", 0, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStandardItemModel m(2, 5);
        const char* fields[] = {"YPBM00", "YPMC00", "YPGG00", "JL0000", "SL0000"};
        for (int col = 0; col < 5; ++col)
            m.setHeaderData(col, Qt::Horizontal, QString::fromUtf8(fields[col]), Qt::UserRole);
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 5; ++col) {
                auto* it = new QStandardItem(QStringLiteral("v"));
                it->setEditable(col == 2 || col == 3);
                m.setItem(r, col, it);
            }
        m.item(c.row, 0)->setText(QString::fromUtf8(c.key));
        QTableView grid;
        grid.setModel(&m);
        grid.setColumnHidden(2, true);
        grid.setCurrentIndex(m.index(c.row, c.col));
        GridEnterNextEditableColumn(&grid, QStringLiteral("YPBM00"), 1, QString::fromUtf8(c.target));
        EXPECT_EQ(grid.currentIndex().row(), c.toRow);
        EXPECT_EQ(grid.currentIndex().column(), c.toCol);
        EXPECT_EQ(m.rowCount(), c.rows);
    }
}

// Column widths from the longest text (titles count too), in display columns of the old
// code page; hidden columns and columns without a title keep their width.
TEST_F(GridRoutinesTableTest, ColumnsFitTheirLongestText)
{
    QStandardItemModel m(2, 4);
    const char* titles[] = {"编码", "名称", "", "备注"};
    for (int c = 0; c < 4; ++c)
        m.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(titles[c]));
    const char* rows[][4] = {{"1", "阿司匹林肠溶片", "x", "  a  "}, {"123456", "当归", "y", "b"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            m.setItem(r, c, new QStandardItem(QString::fromUtf8(rows[r][c])));
    QTableView grid;
    QFont f = grid.font();
    f.setPointSize(10);
    grid.setFont(f);
    grid.setModel(&m);
    grid.setColumnHidden(3, true);
    const int untouched2 = grid.columnWidth(2);
    const int untouched3 = grid.columnWidth(3);
    AutoFitGridColumns(&grid);
    const struct {
        int column;
        int width;
    } cases[] = {
        {0, 10 * 6 * 75 / 100},   // "123456" is longer than the title's 4 columns
        {1, 10 * 14 * 75 / 100},  // seven Chinese characters
        {2, untouched2},          // no title
        {3, untouched3},          // hidden
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.columnWidth(c.column), c.width) << c.column;
}

// The field of every selected row, in the order the rows were selected; the current row
// stays where it was.
TEST_F(GridRoutinesTableTest, SelectedFieldValuesInSelectionOrder)
{
    auto m = drugItems();
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(m.get());
    sorted.sort(1);
    const struct {
        const char* what;
        QAbstractItemModel* model;
        QList<int> selected;
        const char* field;
        const char* expected;
    } cases[] = {
        {"two rows, later one first", m.get(), {2, 0}, "YPMC00", "阿司匹林;黄芪"},
        {"behind a sorting proxy", &sorted, {0, 1}, "YPBM00", "Z2;X1"},
        {"a field no column shows is the first column", m.get(), {1}, "NOSUCH", "Z2"},
        {"nothing selected", m.get(), {}, "YPMC00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTableView grid;
        grid.setModel(c.model);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.setSelectionMode(QAbstractItemView::MultiSelection);
        grid.setCurrentIndex(c.model->index(1, 1));
        grid.selectionModel()->clearSelection();
        for (int r : c.selected)
            grid.selectionModel()->select(c.model->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(s(GetSelectedFieldValues(&grid, QString::fromUtf8(c.field), QStringLiteral(";"))), c.expected);
        EXPECT_EQ(grid.currentIndex(), c.model->index(1, 1));
    }
}

// A check list filled with the names of a table's rows, their codes kept.
TEST_F(GridQueryRoutinesTest, CheckListItemsFromATable)
{
    const struct {
        const char* what;
        SqlIdentifier table;
        const char* where;
        QVariantList values;
        bool checked;
        QStringList names;  // empty: the list keeps what it had
    } cases[] = {
        {"checked", "BM_YD0000", "LBBH00 = ? and YPNM00 > 9100", {QStringLiteral("2")}, true,
         {QStringLiteral("黄芪"), QStringLiteral("当归")}},
        {"unchecked", "BM_YD0000", "YPNM00 = ?", {9103}, false, {QStringLiteral("阿司匹林")}},
        {"no rows empties the list", "BM_YD0000", "YPNM00 = ?", {1}, true, {}},
        {"an empty table name changes nothing", {}, "", {}, true, {QStringLiteral("old")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QListWidget list;
        list.addItem(QStringLiteral("old"));
        FillCheckListEdit(&list, c.table, QString::fromUtf8(c.where), c.checked, "YPMC00", "YPBM00", c.values, &db);
        QStringList names;
        for (int i = 0; i < list.count(); ++i) {
            names << list.item(i)->text();
            if (list.item(i)->text() != QStringLiteral("old")) {
                EXPECT_EQ(list.item(i)->checkState(), c.checked ? Qt::Checked : Qt::Unchecked);
                EXPECT_FALSE(list.item(i)->data(Qt::UserRole).toString().isEmpty());
            }
        }
        QStringList sortedNames = names, expected = c.names;
        sortedNames.sort();
        expected.sort();
        EXPECT_EQ(sortedNames, expected);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from BM_YD0000 where YPNM00 > 9100")).toInt(), 3);
}

// The card-input set-up: the read-card button only with patient chip-card types; a
// hidden button leaves its 52 pixels to the edit; an enabled edit gets the focus.
TEST_F(GridRoutinesTableTest, CardInputSetUp)
{
    const struct {
        const char* what;
        bool icTypes;
        int magMode;
        bool enabled;
        bool buttonShown;
        int widened;
        bool readOnly;
        bool focused;
    } cases[] = {
        {"chip cards, typed magnetic cards", true, MagCardTyped, true, true, 0, false, true},
        {"no chip cards: the edit takes the button's room", false, MagCardTyped, true, false, 52, false, true},
        {"no card to type: read-only", true, MagCardNone, true, true, 0, true, true},
        {"a disabled edit is not focused", false, MagCardTyped, false, false, 52, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget form;
        auto* button = new QToolButton(&form);
        auto* edit = new QLineEdit(&form);
        auto* other = new QLineEdit(&form);
        edit->setGeometry(10, 10, 100, 22);
        other->setGeometry(10, 40, 100, 22);
        edit->setEnabled(c.enabled);
        form.show();
        QApplication::setActiveWindow(&form);
        other->setFocus();
        SetupCardInput(button, edit, c.icTypes, c.magMode);
        EXPECT_EQ(button->isVisible(), c.buttonShown);
        EXPECT_EQ(edit->width(), 100 + c.widened);
        EXPECT_EQ(edit->isReadOnly(), c.readOnly);
        EXPECT_EQ(QApplication::focusWidget() == edit, c.focused);
    }
}

// A string grid back to its header row and one empty row.
TEST_F(GridRoutinesTableTest, ClearStringGridLeavesOneEmptyRow)
{
    const struct {
        int rows;
        int columns;
    } cases[] = {{5, 3}, {2, 2}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        QTableWidget grid(c.rows, c.columns);
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col)
                grid.setItem(r, col, new QTableWidgetItem(QStringLiteral("%1.%2").arg(r).arg(col)));
        EXPECT_TRUE(ClearStringGrid(&grid));
        EXPECT_EQ(grid.rowCount(), 2);
        for (int col = 0; col < c.columns; ++col) {
            EXPECT_EQ(grid.item(0, col)->text(), QStringLiteral("0.%1").arg(col)) << "the header row stays";
            EXPECT_TRUE(!grid.item(1, col) || grid.item(1, col)->text().isEmpty());
        }
    }
    EXPECT_TRUE(ClearStringGrid(nullptr));
}

// A flag box: the value 1 selects its second item, anything else the first.
TEST_F(GridRoutinesTableTest, ComboFlag)
{
    const struct {
        int value;
        int index;
    } cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
    QComboBox box;
    box.addItems({QStringLiteral("否"), QStringLiteral("是")});
    for (const auto& c : cases) {
        box.setCurrentIndex(c.index == 0 ? 1 : 0);
        SetComboFlag(c.value, &box);
        EXPECT_EQ(box.currentIndex(), c.index) << c.value;
    }
    SetComboFlag(1, nullptr);  // no box, no harm
}

}  // namespace
