// The grid printer: how a grid, its title, subtitle and footer lines are laid into the
// workbook, the window that shows it, printing to PDF and saving as .xlsx.
#include "support/TestText.h"
#include "db/OpenWorkWatch.h"
#include "core/ProgramFolder.h"
#include "core_ui/ModalDialogs.h"
#include "print/GridReport.h"
#include "print/PageModel.h"
#include "print/TF1Book.h"
#include "print/TPrintPreview.h"
#include "print/TfrmPrintGrid.h"
#include "support/DataModuleSuite.h"
#include "widgets/DataGrids.h"
#include "support/FindWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <gtest/gtest.h>

namespace {

// A grid of three columns (名称, 数量, 金额) over the given rows.
template <typename Grid>
std::unique_ptr<Grid> makeGrid(const QList<QStringList>& rows)
{
    // The model is a child of the grid and goes with it, so callers hold just the grid.
    auto grid = std::make_unique<Grid>();
    auto* model = new QStandardItemModel(int(rows.size()), 3, grid.get());
    model->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("金额")});
    // value(c) gives an empty text where a row has fewer than three entries.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c)
            model->setItem(r, c, new QStandardItem(rows[r].value(c)));
    grid->setModel(model);
    // The columns exist once the model is set, so the widths come after it. They are 80, 90 and
    // 100 pixels, which the width checks below count on.
    for (int c = 0; c < 3; ++c)
        grid->setColumnWidth(c, 80 + 10 * c);
    return grid;
}

// Holds one workbook and one report info that fill() writes into, so a test may fill the same book
// several times and read cells, merges and sizes after each. Tests of the window go through
// ShowGridReport instead and answer its dialogs in code.
class GridReportTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
    }
    void TearDown() override
    {
        // The PDF path is a global setting that one test makes; clearing it keeps later tests from
        // printing to that file.
        SetTemplatePdfOutput({});
        DataModuleSuite::TearDown();
    }
    // Packs the texts and the grid into a TGridData and returns what FillGridBook returns, which
    // is false when the grid is empty or of an unknown kind.
    bool fill(QWidget* grid, const QString& title, const QString& sub, const QString& line3 = {},
              const QString& footer = {})
    {
        TGridData d;
        d.Title = title;
        d.SubTitle = sub;
        d.Line3 = line3;
        d.Footer = footer;
        d.Grid = grid;
        return FillGridBook(book, d, info);
    }
    TF1Book book;
    TPrivateReportInfo info;
};

TEST_F(GridReportTest, TheHeaderRowFollowsTheHeadingLinesGiven)
{
    // The header row is one below the headings that are not empty: title and subtitle give 3, the
    // title alone 2, none 1, all three 4.
    const struct {
        const char* title;
        const char* sub;
        const char* line3;
        int header;
    } cases[] = {
        {"统计表", "统计日期:2024-01-01至2024-01-31", "", 3},
        {"统计表", "", "", 2},
        {"", "", "", 1},
        {"统计表", "日期", "科室:内科", 4},
    };
    auto grid = makeGrid<QTableView>({{QStringLiteral("青霉素"), QStringLiteral("2"), QStringLiteral("15.5")}});
    // The same book is filled four times over, with the headings growing and shrinking between the
    // fills.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        ASSERT_TRUE(fill(grid.get(), QString::fromUtf8(c.title), QString::fromUtf8(c.sub), QString::fromUtf8(c.line3)));
        EXPECT_EQ(s(book.text(c.header, 1)), "名称");
        EXPECT_EQ(s(book.text(c.header, 3)), "金额");
        EXPECT_TRUE(book.format(c.header, 2).bold);
        EXPECT_EQ(s(book.text(c.header + 1, 1)), "青霉素");
        EXPECT_EQ(info.FirstDataRow, c.header + 1);
        EXPECT_EQ(book.rowHeight(c.header + 1), 300);
        if (*c.title) {
            EXPECT_EQ(s(book.text(1, 1)), c.title);
            // Ranges are QRects of column, row, columns and rows, so this is row 1 from column 1
            // across three columns. text() and format() take the row first.
            EXPECT_EQ(book.mergeAt(1, 1), QRect(1, 1, 3, 1)) << "the title spans every column";
            EXPECT_EQ(book.format(1, 1).fontSize, 16);
            EXPECT_EQ(book.rowHeight(1), 600);
        }
    }
}

TEST_F(GridReportTest, AHiddenColumnKeepsItsPlaceAtWidthZero)
{
    auto grid = makeGrid<QTableView>({{QStringLiteral("青霉素"), QStringLiteral("2"), QStringLiteral("15.5")}});
    grid->setColumnHidden(1, true);
    ASSERT_TRUE(fill(grid.get(), QStringLiteral("统计表"), QStringLiteral("日期")));
    // A grid pixel is 38 units of book width: 80 × 38 = 3040.
    EXPECT_EQ(book.colWidth(1), 80 * 38);
    EXPECT_EQ(book.colWidth(2), 0);
    EXPECT_EQ(book.colWidth(3), 100 * 38);
    EXPECT_EQ(s(book.text(4, 3)), "15.5");
    // The hidden column keeps its number, so 金额 is still column 3, but its text is not written.
    EXPECT_EQ(s(book.text(4, 2)), "");
    // Subtitle height: (length / (data width / 310)) x 400 + 400.
    EXPECT_EQ(book.rowHeight(2), WrappedLineHeight(QStringLiteral("日期"), 180 * 38, 400));
    // The data width leaves out the hidden column: 80 + 100 = 180 pixels, or 6840 units. 6840 /
    // 310 = 22 in whole numbers, and 4 / 22 = 0, so the height is the bare 400. The length is 4
    // because a Chinese character counts as two.
    EXPECT_EQ(WrappedLineHeight(QStringLiteral("日期"), 180 * 38, 400), 4 / (180 * 38 / 310) * 400 + 400);
}

TEST_F(GridReportTest, TheFooterGridAlignsNumbersRightAndAddsItsSums)
{
    auto grid = makeGrid<TDBGridEh>({{QStringLiteral("青霉素"), QStringLiteral("-12.5"), QStringLiteral("12%")},
                                     {QStringLiteral("头孢"), QStringLiteral("3"), QStringLiteral("7.25")}});
    // The footer row comes from the two column footers set below: a fixed text and a sum. Column 3
    // gets none.
    grid->SumListActive = true;
    grid->setColumnFooter(0, {TDBGridEh::fvtStaticText, QStringLiteral("合计：")});
    grid->setColumnFooter(1, {TDBGridEh::fvtSum, {}});
    ASSERT_TRUE(fill(grid.get(), QStringLiteral("统计表"), QStringLiteral("日期"), {},
                     QStringLiteral("制表人:张明               制表时间:2024-01-31")));
    EXPECT_EQ(book.format(4, 2).hAlign, TF1Book::HRight) << "-12.5";
    EXPECT_EQ(book.format(4, 3).hAlign, TF1Book::HLeft) << "12%";
    EXPECT_EQ(book.format(4, 1).hAlign, TF1Book::HLeft);
    EXPECT_EQ(s(book.text(6, 1)), "合计：");
    // -12.5 + 3 = -9.5.
    EXPECT_EQ(s(book.text(6, 2)), "-9.5");
    EXPECT_EQ(book.format(6, 2).hAlign, TF1Book::HRight);
    EXPECT_EQ(s(book.text(7, 1)), "制表人:张明               制表时间:2024-01-31");
    EXPECT_EQ(book.mergeAt(7, 1), QRect(1, 7, 3, 1));
    EXPECT_EQ(book.rowHeight(8), 2) << "the spacer under the used area";
    // Thin lines round every cell of the header and data block, none on the footer line.
    EXPECT_TRUE(book.format(3, 1).borderTop);
    EXPECT_TRUE(book.format(6, 3).borderRight);
    EXPECT_TRUE(book.format(6, 3).borderBottom);
    EXPECT_FALSE(book.format(7, 1).borderBottom);

    // The plain data grid leaves every cell on the left.
    auto plain = makeGrid<QTableView>({{QStringLiteral("青霉素"), QStringLiteral("-12.5"), QStringLiteral("12%")}});
    // Fills the same book again, so the right alignment from the grid before must be gone as well.
    ASSERT_TRUE(fill(plain.get(), QStringLiteral("统计表"), QStringLiteral("日期")));
    EXPECT_EQ(book.format(4, 2).hAlign, TF1Book::HLeft);
}

TEST_F(GridReportTest, EmptyAndUnknownGridsEndTheFillWithTheirMessages)
{
    // A model with its three headings but no rows.
    auto empty = makeGrid<QTableView>({});
    EXPECT_FALSE(fill(empty.get(), QStringLiteral("统计表"), QStringLiteral("日期")));
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("没有您要的统计结果！"));
    EXPECT_EQ(s(book.text(3, 1)), "名称") << "the header row is written first";

    // A QLabel stands for a widget the fill does not know as a grid.
    QLabel notAGrid;
    EXPECT_FALSE(fill(&notAGrid, QStringLiteral("统计表"), {}));
    boxes.expectDetail(QStringLiteral("参数Grid传入有误！或无法识别的Grid"));

    // A data width below 310 units still gives a line height.
    EXPECT_EQ(WrappedLineHeight(QStringLiteral("很长的页脚文字"), 100, 300), 14 * 300 + 300);
}

TEST_F(GridReportTest, APivotGridCallsItsSumsTotalsAndSubtotals)
{
    TDecisionGrid grid;
    // The headings sit in the model's first row instead of in header labels, so model row 0
    // becomes book row 3.
    auto* model = new QStandardItemModel(3, 3, &grid);
    const char* cells[3][3] = {{"科室", "一月", ""}, {"内科", "10", "Sum"}, {"Sum", "10", "20"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            model->setItem(r, c, new QStandardItem(QString::fromUtf8(cells[r][c])));
    grid.setModel(model);
    // The column width comes from here, at 20 units for each of the 50, not from the grid's own
    // columns at 38.
    grid.DefaultColWidth = 50;
    ASSERT_TRUE(fill(&grid, QStringLiteral("透视表"), QStringLiteral("日期")));
    EXPECT_EQ(s(book.text(3, 1)), "科室");
    // Model cell (1, 2), counted from 0, lands in book cell (4, 3), counted from 1. The same word
    // Sum reads 合计 here, whether it closes a row or a column.
    EXPECT_EQ(s(book.text(4, 3)), "合计") << "Sum in the last column";
    EXPECT_EQ(s(book.text(5, 1)), "合计") << "Sum in the last row";
    EXPECT_EQ(book.colWidth(1), 50 * 20);
    // 一月 stands in column 2 with an empty cell to its right, so the merge covers columns 2 and 3
    // of row 3.
    EXPECT_EQ(book.mergeAt(3, 2), QRect(2, 3, 2, 1)) << "a heading spans the empty cells to its right";
    EXPECT_TRUE(book.format(3, 2).bold);
}

TEST_F(GridReportTest, TheWindowShowsPrintsToPdfAndSavesAWorkbook)
{
    auto grid = makeGrid<QTableView>({{QStringLiteral("青霉素"), QStringLiteral("2"), QStringLiteral("15.5")},
                                      {QStringLiteral("头孢"), QStringLiteral("3"), QStringLiteral("7.25")}});
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    const QString xlsx = dir.filePath(QStringLiteral("grid.xlsx"));
    SetTemplatePdfOutput(pdf);
    QStringList dialogs;
    QString caption, shownTitle;
    // The print and save dialogs open while the handler is still busy with the grid window, so it
    // is entered again from within itself and tells the windows apart by their type.
    const ModalHandler previous = SetModalHandler([&](QWidget* w) -> int {
        const QString name = ModalDialogName(w);
        // Noted before anything else, so the list shows the dialogs in the order they opened.
        dialogs << name;
        if (auto* frm = qobject_cast<TfrmPrintGrid*>(w)) {
            caption = frm->windowTitle();
            shownTitle = Find<F1Sheet>(frm, "F1Book")->Book().text(1, 1);
            // Zoom, align the first data cell right, print, save twice.
            Find<QComboBox>(frm, "cmbScale")->setCurrentText(QStringLiteral("50"));
            EXPECT_EQ(Find<F1Sheet>(frm, "F1Book")->Book().viewScale(), 50);
            // The view counts from 0 and the book from 1, so index (3, 2) is book cell (4, 3), the
            // first amount.
            Find<F1Sheet>(frm, "F1Book")->setCurrentIndex(Find<F1Sheet>(frm, "F1Book")->model()->index(3, 2));
            QTest::mouseClick(Find<QToolButton>(frm, "ToolBtnRight"), Qt::LeftButton);
            EXPECT_EQ(Find<F1Sheet>(frm, "F1Book")->Book().format(4, 3).hAlign, TF1Book::HRight);
            QTest::mouseClick(Find<QToolButton>(frm, "ToolBtnCurrency"), Qt::LeftButton);
            // The format changes what is shown: 15.5 appears as ¥15.50.
            EXPECT_EQ(s(Find<F1Sheet>(frm, "F1Book")->Book().shownText(4, 3)), "¥15.50");
            QTest::mouseClick(Find<QToolButton>(frm, "ToolBtnPrint"), Qt::LeftButton);
            EXPECT_EQ(s(frm->LastPrintOutput()), s(pdf));
            QTest::mouseClick(Find<QToolButton>(frm, "ToolBtnSave"), Qt::LeftButton);
            // Taken after the first save and compared after the second, so a save that dropped a
            // row from the book on screen would show.
            const int rows = Find<F1Sheet>(frm, "F1Book")->Book().lastRow();
            QTest::mouseClick(Find<QToolButton>(frm, "ToolBtnSave"), Qt::LeftButton);
            EXPECT_EQ(Find<F1Sheet>(frm, "F1Book")->Book().lastRow(), rows) << "a save never shortens the book on screen";
            QTest::mouseClick(Find<QToolButton>(frm, "ToolBtnExit"), Qt::LeftButton);
            return QDialog::Rejected;
        }
        if (auto* file = qobject_cast<QFileDialog*>(w)) {
            // Both saves choose the same file.
            file->selectFile(xlsx);
            return QDialog::Accepted;
        }
        return QDialog::Accepted;  // the print dialog
    });
    // The subtitle of two blanks is not empty and still takes row 2, which puts the header in row
    // 3 and the first data in row 4.
    ShowGridReport(grid.get(), QStringLiteral("传染病报告"), QStringLiteral("  "),
                   QStringLiteral("制表人:张明               制表时间:2024-01-31"), {}, {}, {});
    // The handler refers to local variables of this test, so it must not stay installed after it.
    SetModalHandler(previous);
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("TfrmPrintGrid"), QStringLiteral("PrintDialog"),
                                    QStringLiteral("SaveDialog"), QStringLiteral("SaveDialog")}));
    EXPECT_EQ(s(caption), "传染病报告");
    EXPECT_EQ(s(shownTitle), "传染病报告");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is given back";

    QFile p(pdf);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_TRUE(p.read(5).startsWith("%PDF"));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // The check of the printed texts needs pdftotext. Where the tool can't be run or fails, this
    // part is skipped and the %PDF mark above is the check that remains.
    if (text.waitForFinished(20000) && text.exitCode() == 0) {
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("传染病报告"))) << s(out);
        EXPECT_TRUE(out.contains(QStringLiteral("青霉素"))) << s(out);
        EXPECT_TRUE(out.contains(QStringLiteral("¥15.50"))) << s(out);
    }
    QFile x(xlsx);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    EXPECT_TRUE(x.read(2) == "PK") << "an .xlsx workbook is a zip file";
}

TEST_F(GridReportTest, PrintingAGridLeavesTheWorkOpenBeforeItAsItWas)
{
    // The test's own rows (or the work it leaves open before the event) wait uncommitted
    // on the working connection: only a unit of work open at a box counts here.
    IgnoreBareTransactionAtBoxes();
    // A window's pending change, not yet committed, when the user prints a grid.
    his.exec("create temporary table grid_pending (a int)");
    his.exec("insert into grid_pending values (1)");
    // The test means nothing without open work, so it stops here if there is none.
    ASSERT_TRUE(his.inTransaction());
    auto grid = makeGrid<QTableView>({{QStringLiteral("青霉素"), QStringLiteral("2"), QStringLiteral("15.5")}});
    // The answer is registered before the window opens, since ShowGridReport does not return until
    // the window is closed.
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [](QWidget* w) {
        auto* frm = qobject_cast<TfrmPrintGrid*>(w);
        EXPECT_NE(frm, nullptr);
        // A lambda that returns a value cannot use ASSERT, so the null case is guarded by hand.
        if (frm) {
            EXPECT_EQ(s(Find<F1Sheet>(frm, "F1Book")->Book().text(4, 1)), "青霉素");
            QTest::mouseClick(Find<QToolButton>(frm, "ToolBtnReply"), Qt::LeftButton);  // the fill again
        }
        return int(QDialog::Rejected);
    });
    ShowGridReport(grid.get(), QStringLiteral("统计表"), QStringLiteral("日期"), {});
    EXPECT_TRUE(his.inTransaction()) << "the grid printer ended work that was not its own";
    // Together with the check above this rules out both endings: a commit would have closed the
    // transaction, and a rollback would have taken the temporary table with it.
    EXPECT_EQ(his.scalar("select count(*) from grid_pending").toInt(), 1);
    // The test ends its own work, so the table does not outlive it.
    his.rollback();
}

TEST_F(GridReportTest, TheOpenButtonReadsAWorkbookFileAndAnUnreadableOneChangesNothing)
{
    auto grid = makeGrid<QTableView>({{QStringLiteral("青霉素"), QStringLiteral("2"), QStringLiteral("15.5")},
                                      {QStringLiteral("头孢"), QStringLiteral("3"), QStringLiteral("7.25")}});
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    const QString junk = dir.filePath(QStringLiteral("junk.xlsx"));
    {
        // The inner block closes the file, so its bytes are on disk before the window tries to
        // read it.
        QFile j(junk);
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write("not a workbook");
    }
    QString fileToOpen;
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* w) {
        auto* frm = qobject_cast<TfrmPrintGrid*>(w);
        EXPECT_NE(frm, nullptr);
        if (!frm)
            return int(QDialog::Rejected);
        EXPECT_EQ(s(Find<QToolButton>(frm, "ToolBtnOpen")->toolTip()), "打开文件");
        const QList<QAction*> fileMenu = frm->findChild<QMenuBar*>()->actions().first()->menu()->actions();
        EXPECT_EQ(s(fileMenu.first()->text()), "打开(&O)");
        // Saved with the first data cell in currency, changed on screen, then opened again.
        TF1Book& book = Find<F1Sheet>(frm, "F1Book")->Book();
        // book is a reference to the workbook on screen, so this changes what the window will
        // save.
        book.formatRef(4, 3).numberFormat = TF1Book::NfCurrency;
        // A copy taken before the save and the edits, to compare with after each opening.
        const TF1Book before = book;
        dialogs.expect(QStringLiteral("SaveDialog"), [&](QWidget* d) {
            static_cast<QFileDialog*>(d)->selectFile(saved);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(Find<QToolButton>(frm, "ToolBtnSave"), Qt::LeftButton);
        // These two changes are made after the save. Opening the saved file has to undo both.
        book.setText(4, 1, QStringLiteral("改过"));
        book.formatRef(3, 2).bold = false;
        // The good file comes first. The junk file is then opened over it and the same checks must
        // hold, which shows that a failed read leaves the book alone.
        for (const QString* file : {&saved, &junk}) {
            dialogs.expect(QStringLiteral("OpenDialog"), [file](QWidget* d) {
                static_cast<QFileDialog*>(d)->selectFile(*file);
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(Find<QToolButton>(frm, "ToolBtnOpen"), Qt::LeftButton);
            // The file as saved: texts, merges, sizes and formats; the junk leaves it so.
            EXPECT_EQ(s(book.text(4, 1)), "青霉素");
            EXPECT_EQ(s(book.text(1, 1)), "统计表");
            EXPECT_EQ(book.mergeAt(1, 1), before.mergeAt(1, 1));
            // At 38 units a pixel, a difference of up to 37 is less than one pixel.
            EXPECT_NEAR(book.colWidth(2), before.colWidth(2), 37) << "to the pixel";
            EXPECT_EQ(book.rowHeight(1), before.rowHeight(1));
            EXPECT_TRUE(book.format(3, 2).bold);
            EXPECT_EQ(book.format(3, 2).hAlign, TF1Book::HCenter);
            EXPECT_TRUE(book.format(4, 2).borderLeft && book.format(4, 2).borderBottom);
            EXPECT_EQ(s(book.shownText(4, 3)), "¥15.50");
            EXPECT_EQ(book.format(1, 1).fontSize, 16);
            // The book on screen ends with the spacer row under the used area. The file leaves
            // that out, so the book read back is one row shorter.
            EXPECT_EQ(book.lastRow(), before.lastRow() - 1) << "the spacer row stays out of a saved file";
        }
        return int(QDialog::Rejected);
    });
    ShowGridReport(grid.get(), QStringLiteral("统计表"), QStringLiteral("日期"), {});
    // Opening the junk file must not leave a message box behind.
    EXPECT_EQ(boxes.pending(), 0u) << "an unreadable file is passed over without a word";
}

TEST_F(GridReportTest, TheTemplateWorkbookIsReadBeforeEveryFill)
{
    auto grid = makeGrid<QTableView>({{QStringLiteral("青霉素"), QStringLiteral("2"), QStringLiteral("15.5")}});
    // The hospital's template: a note far below the grid and a wide first column.
    TF1Book layout;
    // Row 20 and column 5 lie outside the small grid, which fills three columns near the top, so
    // whatever is put there must survive the fill.
    layout.setText(20, 5, QStringLiteral("本表由医务科制定"));
    layout.formatRef(20, 5).italic = true;
    layout.setColWidth(5, 5000);
    // Written under the program folder with the name the grid window looks for, and before the
    // window opens, because the template is read ahead of the fill.
    ASSERT_TRUE(layout.WriteXlsx(programFile(QString::fromLatin1(F1BookTemplateName))));
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [](QWidget* w) {
        auto* frm = qobject_cast<TfrmPrintGrid*>(w);
        EXPECT_NE(frm, nullptr);
        if (!frm)
            return int(QDialog::Rejected);
        const TF1Book& book = Find<F1Sheet>(frm, "F1Book")->Book();
        EXPECT_EQ(s(book.text(20, 5)), "本表由医务科制定");
        EXPECT_TRUE(book.format(20, 5).italic);
        EXPECT_NEAR(book.colWidth(5), 5000, 37);
        // Template and grid end up in one book: the note in row 20 and the data in row 4.
        EXPECT_EQ(s(book.text(4, 1)), "青霉素") << "the grid is filled over it";
        return int(QDialog::Rejected);
    });
    ShowGridReport(grid.get(), QStringLiteral("统计表"), QStringLiteral("日期"), {});

    // A template that cannot be read: "找不到模板！" with the reason, and no fill.
    {
        QFile f(programFile(QString::fromLatin1(F1BookTemplateName)));
        // Truncate replaces the good template from above, so the next window finds a file that
        // exists but can't be read.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("broken");
    }
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [](QWidget* w) {
        auto* frm = qobject_cast<TfrmPrintGrid*>(w);
        EXPECT_NE(frm, nullptr);
        if (frm) {
            // No rows at all: with the template unreadable, not even the title or the header row
            // is written.
            EXPECT_EQ(Find<F1Sheet>(frm, "F1Book")->Book().lastRow(), 0) << "the workbook as it was";
            // The window still opens with its title, although the fill was given up.
            EXPECT_EQ(s(frm->windowTitle()), "统计表");
        }
        return int(QDialog::Rejected);
    });
    ShowGridReport(grid.get(), QStringLiteral("统计表"), QStringLiteral("日期"), {});
    const auto shown = boxes.expectDetail(QStringLiteral("找不到模板！"));
    EXPECT_EQ(s(shown.caption), "提示");
    // The reason for the failed read travels in the box's details, beside the fixed text.
    EXPECT_FALSE(shown.details.isEmpty());
}

TEST_F(GridReportTest, BordersAndNumberFormatsOfARange)
{
    book.setText(1, 1, QStringLiteral("1234.5"));
    book.setText(1, 2, QStringLiteral("0.125"));
    book.setText(2, 1, QStringLiteral("000123"));
    // The first flag draws the outline of the range and the second the lines inside it. Here it is
    // the outline alone.
    book.setBorders(QRect(1, 1, 2, 2), true, false);
    EXPECT_TRUE(book.format(1, 1).borderTop && book.format(1, 1).borderLeft);
    EXPECT_FALSE(book.format(1, 1).borderRight) << "no inner line";
    EXPECT_TRUE(book.format(2, 2).borderRight && book.format(2, 2).borderBottom);
    // Now the inner lines: the right side of cell (1, 1) is the line between the two columns.
    book.setBorders(QRect(1, 1, 2, 2), false, true);
    EXPECT_TRUE(book.format(1, 1).borderRight);
    book.clearBorders(QRect(1, 1, 2, 2));
    EXPECT_FALSE(book.format(1, 1).borderTop || book.format(2, 2).borderBottom || book.format(1, 2).borderLeft);

    // The function is run on the format of the cells in the range, leaving their texts as they
    // are.
    book.changeRange(QRect(1, 1, 2, 2), [](TF1Book::Format& f) { f.numberFormat = TF1Book::NfThousands; });
    EXPECT_EQ(s(book.shownText(1, 1)), "1,234.50");
    EXPECT_EQ(s(book.shownText(2, 1)), "000123") << "a code with leading zeros stays text";
    // As a QRect, (2, 1, 1, 1) is column 2 of row 1, so it changes the cell that text() calls (1,
    // 2): 0.125 is shown as 12.50%.
    book.changeRange(QRect(2, 1, 1, 1), [](TF1Book::Format& f) { f.numberFormat = TF1Book::NfPercent; });
    EXPECT_EQ(s(book.shownText(1, 2)), "12.50%");

    // The pages: the sheet's texts on paper.
    PageDocument doc;
    // The pages carry the shown text, 1,234.50, and not the 1234.5 that was set.
    book.RenderPages(doc);
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_TRUE(doc.dump().contains(QStringLiteral("\"1,234.50\"")));
}

// A page head given to the print ("第: &[Page] 页") stands at the right of every page's head
// with that page's number; without one no page carries it.
TEST_F(GridReportTest, ThePageHeadCarriesEachPagesNumber)
{
    // Enough rows to run over one page, so that the page number has to change from page to page.
    for (int r = 1; r <= 120; ++r)
        book.setText(r, 1, QStringLiteral("行%1").arg(r));
    // Drawn first without a head, to give the page count that the head must not alter.
    PageDocument plain;
    book.RenderPages(plain);
    ASSERT_GE(plain.pageCount(), 2);
    EXPECT_FALSE(plain.dump().contains(QStringLiteral("第:")));

    // &[Page] is replaced by the page's number, counted from 1, when the pages are drawn.
    book.setPageHead(QStringLiteral("第: &[Page] 页"));
    PageDocument doc;
    book.RenderPages(doc);
    ASSERT_EQ(doc.pageCount(), plain.pageCount()) << "the head takes no room from the rows";
    for (int p = 0; p < doc.pageCount(); ++p) {
        QStringList heads;
        for (const PageItem& item : doc.page(p))
            if (item.kind == PageItem::Text && item.text.startsWith(QStringLiteral("第:")))
                heads << item.text;
        // Comparing the whole list demands exactly one head on the page: a missing head, a doubled
        // one or a wrong number all fail. Pages count from 0 here, hence p + 1.
        EXPECT_EQ(heads, QStringList{QStringLiteral("第: %1 页").arg(p + 1)}) << "page " << p + 1;
    }
}

}  // namespace
