// Grid layouts in XT_ZDYLXS: saved through the journal connection, applied default first
// and the employee's own last, on real grids of a window.
#include "widgets/GridLayouts.h"
#include "db/DbError.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"
#include "support/DataModuleSuite.h"
#include "support/QtPrinters.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The program's name, stored in DLXTMC with each layout row. It is part of what a layout is found
// by, so loading under another name finds nothing.
const QString kSystem = QStringLiteral("门诊医生工作站分系统");

// A query window with one grid over the fields it is given (caption = field + "名").
struct Window {
    // Every column starts 50 wide, so a test can tell a column no layout has touched. The model
    // needs no rows, since a layout concerns only the columns.
    explicit Window(const QStringList& fields, const QString& name = QStringLiteral("frmYS_Test"))
    {
        form.setObjectName(name);
        grid = new QTableView(&form);
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        new QVBoxLayout(&form);
        form.layout()->addWidget(grid);
        model.setColumnCount(int(fields.size()));
        for (int c = 0; c < fields.size(); ++c) {
            model.setHeaderData(c, Qt::Horizontal, fields[c] + QStringLiteral("名"), Qt::DisplayRole);
            model.setHeaderData(c, Qt::Horizontal, fields[c], Qt::UserRole);
        }
        // The model comes before the widths, because the header has no sections to resize until it
        // knows the columns.
        grid->setModel(&model);
        for (int c = 0; c < fields.size(); ++c)
            grid->setColumnWidth(c, 50);
    }
    // Field names in display order; a hidden one in brackets, with its width.
    QStringList shown() const
    {
        QStringList out;
        const QHeaderView* h = grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            // GridColumnWidth is used because the view's own columnWidth gives 0 for a hidden
            // column, and the tests check the stored width of those too.
            const QString f = model.headerData(c, Qt::Horizontal, Qt::UserRole).toString() + u':' +
                              QString::number(GridColumnWidth(grid, c));
            out << (grid->isColumnHidden(c) ? u'(' + f + u')' : f);
        }
        return out;
    }
    // GetGridColumnIndex answers with a position on screen; this turns it into the model column
    // that the width, hiding and colour calls expect.
    int column(const QString& field) const { return grid->horizontalHeader()->logicalIndex(GetGridColumnIndex(grid, field)); }
    // Arranges the grid: fields in this order, with widths; "-" before a name hides it.
    void arrange(const QStringList& order, const QList<int>& widths)
    {
        QHeaderView* h = grid->horizontalHeader();
        for (int i = 0; i < order.size(); ++i) {
            QString f = order[i];
            const bool hidden = f.startsWith(u'-');
            if (hidden)
                f.remove(0, 1);
            const int c = column(f);
            // Positions are filled from the left, so a later move starts at or after i and does
            // not disturb the ones already placed. Fields left out of the order follow behind as
            // they stood. There must be a width for each name given.
            h->moveSection(h->visualIndex(c), i);
            grid->setColumnWidth(c, widths[i]);
            grid->setColumnHidden(c, hidden);
        }
    }

    QWidget form;
    QTableView* grid;
    QStandardItemModel model;
};

// Layouts are committed through the journal connection, so rolling back other work would not
// remove them; the table is emptied explicitly before and after each test.
class GridLayoutTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        module.Journal.exec(QStringLiteral("DELETE FROM XT_ZDYLXS"));
        Login().CurEmpNo = 1001;
        Login().CurDeptNo = 11;
    }
    void TearDown() override
    {
        // Done before the base class is torn down, as the journal connection is still needed here.
        module.Journal.exec(QStringLiteral("DELETE FROM XT_ZDYLXS"));
        ResetSessionGlobals();
        DataModuleSuite::TearDown();
    }
    // Saving takes the employee and the department from Login, so they are set first, and they
    // stay set afterwards; a test that loads as someone else must set them again. Scope 0 saves
    // the employee's own layout, 1 the default.
    void saveAs(Window& w, int emp, int dept, const char* scope)
    {
        Login().CurEmpNo = emp;
        Login().CurDeptNo = dept;
        SaveGridLayout(w.grid, kSystem, w.form.objectName(), QString::fromLatin1(scope));
    }
    // The condition is pasted into the statement as it is, so it has to be valid SQL; without one,
    // all rows are counted.
    int rows(const QString& where = QStringLiteral("1=1"))
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM XT_ZDYLXS WHERE ") + where).toInt();
    }

    const QStringList fields{QStringLiteral("BRXM00"), QStringLiteral("NL0000"), QStringLiteral("KSMC00"),
                             QStringLiteral("JZRQ00")};
};

TEST_F(GridLayoutTest, TheRowsOfASavedLayout)
{
    Window w(fields);
    w.arrange({QStringLiteral("KSMC00"), QStringLiteral("-NL0000"), QStringLiteral("BRXM00"), QStringLiteral("JZRQ00")},
              {80, 33, 120, 90});
    SetGridColumnTitleColour(w.grid, w.column(QStringLiteral("KSMC00")), QColor(0x11, 0x22, 0x33));
    SetGridColumnCellColour(w.grid, w.column(QStringLiteral("BRXM00")), QColor(255, 0, 0));
    saveAs(w, 1001, 11, "0");

    // LS0000 holds the position on screen from 0, so this order reads the layout from left to
    // right.
    auto q = db.exec(QStringLiteral("SELECT YGBH00,BMBH00,DLXTMC,CTMC00,DBGRIN,LS0000,SFXS00,FLDNME,CPTNNE,WIDTH00,"
                                    "BTBJYS,WGBJYS FROM XT_ZDYLXS ORDER BY LS0000"));
    QStringList got;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 12; ++i)
            row << q.value(i).toString();
        got << row.join(u'|');
    }
    // Colours are stored with red in the lowest byte: 0x11, 0x22, 0x33 becomes 17 + 34*256 +
    // 51*65536 = 3351057, and pure red is 255. Columns without a colour get -16777201 for the
    // title and -16777211 for the cells. The hidden column is marked N and keeps its width of 33.
    const QStringList expected{
        QStringLiteral("1001|11|门诊医生工作站分系统|frmYS_Test|DBGridEh1|0|Y|KSMC00|KSMC00名|80|3351057|-16777211"),
        QStringLiteral("1001|11|门诊医生工作站分系统|frmYS_Test|DBGridEh1|1|N|NL0000|NL0000名|33|-16777201|-16777211"),
        QStringLiteral("1001|11|门诊医生工作站分系统|frmYS_Test|DBGridEh1|2|Y|BRXM00|BRXM00名|120|-16777201|255"),
        QStringLiteral("1001|11|门诊医生工作站分系统|frmYS_Test|DBGridEh1|3|Y|JZRQ00|JZRQ00名|90|-16777201|-16777211"),
    };
    EXPECT_EQ(got, expected);

    // Saved again: the rows are replaced, not added; the default scope keeps its own rows.
    w.arrange({QStringLiteral("BRXM00")}, {70});
    // Only one field was arranged, yet all four columns are written again, so the count below
    // stays at four for each scope.
    saveAs(w, 1001, 11, "0");
    saveAs(w, 1001, 11, "1");
    EXPECT_EQ(rows(QStringLiteral("YGBH00=1001 AND BMBH00=11")), 4);
    // The default is filed under employee 0 and department 0, not under the person who saved it.
    EXPECT_EQ(rows(QStringLiteral("YGBH00=0 AND BMBH00=0")), 4);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT FLDNME FROM XT_ZDYLXS WHERE YGBH00=1001 AND LS0000=0")).toString(),
              QStringLiteral("BRXM00"));
}

TEST_F(GridLayoutTest, ThePersonalLayoutWinsOverTheDefaultAndOtherDepartmentsAreIgnored)
{
    {
        Window w(fields);
        w.arrange({QStringLiteral("JZRQ00"), QStringLiteral("KSMC00"), QStringLiteral("BRXM00"), QStringLiteral("NL0000")},
                  {41, 42, 43, 44});
        SetGridColumnCellColour(w.grid, w.column(QStringLiteral("KSMC00")), QColor(0, 0, 255));
        saveAs(w, 9, 9, "1");  // the default, whoever saves it
    }
    {
        Window w(fields);
        w.arrange({QStringLiteral("NL0000"), QStringLiteral("-JZRQ00"), QStringLiteral("BRXM00"), QStringLiteral("KSMC00")},
                  {61, 62, 63, 64});
        SetGridColumnCellColour(w.grid, w.column(QStringLiteral("KSMC00")), QColor(0, 128, 0));
        saveAs(w, 1001, 11, "0");
    }
    {
        Window w(fields);
        w.arrange({QStringLiteral("-BRXM00"), QStringLiteral("NL0000"), QStringLiteral("JZRQ00"), QStringLiteral("KSMC00")},
                  {71, 72, 73, 74});
        // No load below runs for department 12, so none of the widths 71 to 74 may turn up.
        saveAs(w, 1001, 12, "0");  // the same employee in another department
    }

    // The employee in department 11: the default first, then the own layout decides.
    Login().CurEmpNo = 1001;
    Login().CurDeptNo = 11;
    Window mine(fields);
    LoadGridLayouts(kSystem, mine.form.objectName(), {mine.grid});
    // Order, widths and the hidden column all come from the own layout; nothing of the default's
    // 41 to 44 is left, and the green cells replace the default's blue.
    EXPECT_EQ(mine.shown(), (QStringList{"NL0000:61", "(JZRQ00:62)", "BRXM00:63", "KSMC00:64"}));
    EXPECT_EQ(GridColumnCellColour(mine.grid, mine.column(QStringLiteral("KSMC00"))), QColor(0, 128, 0));

    // Another employee of the department, and the same employee in a department without a
    // layout of its own: the default only.
    for (const auto& [emp, dept] : {std::pair{2002, 11}, std::pair{1001, 13}}) {
        // The pairs differ from the saved layout in one part each, the employee or the department,
        // which shows that both must match.
        Login().CurEmpNo = emp;
        Login().CurDeptNo = dept;
        Window other(fields);
        LoadGridLayouts(kSystem, other.form.objectName(), {other.grid});
        EXPECT_EQ(other.shown(), (QStringList{"JZRQ00:41", "KSMC00:42", "BRXM00:43", "NL0000:44"})) << emp << "/" << dept;
        EXPECT_EQ(GridColumnCellColour(other.grid, other.column(QStringLiteral("KSMC00"))), QColor(0, 0, 255));
    }

    // Another window of the same name in another program, or a grid of another name: nothing.
    Login().CurEmpNo = 1001;
    Login().CurDeptNo = 11;
    Window renamed(fields, QStringLiteral("frmYS_Other"));
    LoadGridLayouts(kSystem, renamed.form.objectName(), {renamed.grid});
    // Order and width are those the window was built with, so not even the default was applied.
    EXPECT_EQ(renamed.shown(), (QStringList{"BRXM00:50", "NL0000:50", "KSMC00:50", "JZRQ00:50"}));
    Window same(fields);
    LoadGridLayouts(QStringLiteral("其他系统"), same.form.objectName(), {same.grid});
    EXPECT_EQ(same.shown(), (QStringList{"BRXM00:50", "NL0000:50", "KSMC00:50", "JZRQ00:50"}));
}

TEST_F(GridLayoutTest, ARemovedColumnIsSkippedAndTheOthersStillMove)
{
    QStringList before = fields;
    // Saved as the second of five columns; the grid that loads the layout has only the other four.
    before.insert(1, QStringLiteral("YJKSMC"));  // a column the grid will lose
    {
        Window w(before);
        w.arrange({QStringLiteral("KSMC00"), QStringLiteral("YJKSMC"), QStringLiteral("JZRQ00"), QStringLiteral("-BRXM00"),
                   QStringLiteral("NL0000")},
                  {81, 82, 83, 84, 85});
        saveAs(w, 1001, 11, "0");
    }
    Window now(fields);
    // In stored order KSMC00 goes to 0, YJKSMC is passed over, JZRQ00 goes to 2 and BRXM00 to 3.
    // NL0000 has position 4 where 3 is the highest; left unmoved it would end up before BRXM00.
    LoadGridLayouts(kSystem, now.form.objectName(), {now.grid});
    // The stored position 4 lies past the last column: that column goes last.
    EXPECT_EQ(now.shown(), (QStringList{"KSMC00:81", "JZRQ00:83", "(BRXM00:84)", "NL0000:85"}));
}

TEST_F(GridLayoutTest, SavingNeverTouchesTheWorkingConnectionsWork)
{
    Window w(fields);
    {
        // Opens a transaction on the working connection that is not committed, so the insert below
        // is undone at the end of the block while the layout saved in between must survive.
        UnitOfWork uow(db);
        db.exec(QStringLiteral("INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0) VALUES (1001, 'GRID_TEST', 'x')"));
        saveAs(w, 1001, 11, "0");
        EXPECT_TRUE(db.inTransaction()) << "the window's work is still open";
    }  // rolled back
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM XT_YHCS00 WHERE NAME00='GRID_TEST'")).toInt(), 0);
    EXPECT_EQ(rows(), 4) << "the layout was committed on its own";

    // A layout that cannot be stored leaves the earlier one whole.
    w.model.setHeaderData(0, Qt::Horizontal, QString(300, u'名'), Qt::DisplayRole);
    // The 300-character caption set above makes the save fail. The earlier four rows must still be
    // there with the old caption, so clearing the old layout and writing the new one take effect
    // together or not at all.
    EXPECT_THROW(saveAs(w, 1001, 11, "0"), DbError);
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CPTNNE FROM XT_ZDYLXS WHERE LS0000=0")).toString(), QStringLiteral("BRXM00名"));
}

TEST_F(GridLayoutTest, ColumnsAreFoundByFieldNameInAnyCase)
{
    Window w(fields);
    w.arrange({QStringLiteral("KSMC00")}, {50});
    // The answer is the position on screen: KSMC00 is model column 2 but was moved to 0, which
    // pushed BRXM00 to 1. An unknown field or a null grid gives -1.
    EXPECT_EQ(GetGridColumnIndex(w.grid, QStringLiteral("ksmc00")), 0);
    EXPECT_EQ(GetGridColumnIndex(w.grid, QStringLiteral("BrXm00")), 1);
    EXPECT_EQ(GetGridColumnIndex(w.grid, QStringLiteral("NOSUCH")), -1);
    EXPECT_EQ(GetGridColumnIndex(nullptr, QStringLiteral("KSMC00")), -1);
}

using GridColourTest = TestEnvironment;

TEST_F(GridColourTest, StoredValuesOfTheOldPlatform)
{
    // The low byte is red and the high one blue, so 255 is red and 16711680, which is 255*65536,
    // is blue. Blanks around the number are ignored; a negative system colour or a text that is no
    // number gives an invalid colour.
    EXPECT_EQ(ColourFromStoredValue(QStringLiteral("255")), QColor(255, 0, 0));
    EXPECT_EQ(ColourFromStoredValue(QStringLiteral("16711680")), QColor(0, 0, 255));
    EXPECT_EQ(ColourFromStoredValue(QStringLiteral(" 3351057 ")), QColor(0x11, 0x22, 0x33));
    EXPECT_FALSE(ColourFromStoredValue(QStringLiteral("-16777211")).isValid()) << "clWindow: the grid's own";
    EXPECT_FALSE(ColourFromStoredValue(QStringLiteral("abc")).isValid());
    EXPECT_EQ(StoredColourValue(QColor(0x11, 0x22, 0x33), true), QStringLiteral("3351057"));
    // For an invalid colour the flag picks the stored default: true gives the value for titles,
    // false the one for cells.
    EXPECT_EQ(StoredColourValue(QColor(), true), QStringLiteral("-16777201"));
    EXPECT_EQ(StoredColourValue(QColor(), false), QStringLiteral("-16777211"));
}

}  // namespace
