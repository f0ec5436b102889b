/*
 * Lays a grid widget out as a printable workbook and opens the window that shows it. FillGridBook
 * accepts a pivot grid or a table view: the columns go in first, because their count and summed
 * width decide how the title and footer lines are merged and how high they become, then the cells,
 * and last the footers and the frame. GridBookColumns carries those measures from step to step,
 * and TPrivateReportInfo hands the layout back to the caller. ShowGridReport only packs its
 * arguments for the print window and looks after the cursor.
 */
#include "print/GridReport.h"

#include "common/TextColumns.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"
#include "print/TF1Book.h"
#include "print/TfrmPrintGrid.h"
#include "widgets/DataGrids.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QTableView>

namespace {

const char* const kSong = "宋体";

double pointSize(const QFont& f)
{
    // Qt reports -1 for a font whose size was set in pixels; 9 points stands in for it.
    return f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
}

// The font size a column's cells are drawn in: the model's own font for the column, else
// the grid's.
double columnFontSize(const QTableView* grid, int column)
{
    // The first row's font is taken for the whole column, so fonts that vary from row to row do
    // not show in the workbook.
    const QAbstractItemModel* m = grid->model();
    if (m && m->rowCount() > 0) {
        const QVariant f = m->data(m->index(0, column), Qt::FontRole);
        if (f.canConvert<QFont>() && f.isValid())
            return pointSize(f.value<QFont>());
    }
    return pointSize(grid->font());
}

void mergedLine(TF1Book& book, int row, int cols, const QString& text, double size, bool bold)
{
    book.setText(row, 1, text);
    book.merge(row, 1, row, std::max(1, cols));
    // The rectangle is given as column, row, width, height, the reverse of the row-first order of
    // setText and merge. At least one column is covered even when the grid has none.
    book.changeRange(QRect(1, row, std::max(1, cols), 1), [&](TF1Book::Format& f) {
        f.fontName = QString::fromUtf8(kSong);
        f.fontSize = size;
        f.bold = bold;
        f.hAlign = TF1Book::HLeft;
        f.vAlign = TF1Book::VCenter;
        f.wordWrap = true;
    });
}

// A cell of the grid's body.
void bodyCell(TF1Book& book, int row, int col, const QString& text, double size, TF1Book::HAlign align)
{
    book.setText(row, col, text);
    TF1Book::Format& f = book.formatRef(row, col);
    f.fontName = QString::fromUtf8(kSong);
    f.fontSize = size;
    f.bold = false;
    f.wordWrap = false;
    f.vAlign = TF1Book::VCenter;
    f.hAlign = align;
}

}  // namespace

// Estimates the height of a wrapped line. A text 50 columns wide over a dataWidth of 6200 has 20
// columns to a line, so 50 / 20 gives 2, and with a unit of 400 the height is 2 * 400 + 400 =
// 1200. An empty text still gets one unit, and the lower bound of 1 prevents a division by zero
// when no column has a width.
int WrappedLineHeight(const QString& text, int dataWidth, int unit)
{
    const int perLine = std::max(1, dataWidth / 310);
    return TextColumns(text) / perLine * unit + unit;
}

namespace {

// Whether the working connection holds open work (a transaction or a unit).
bool workOpen()
{
    // Without a data module or an open connection there is nothing to roll back.
    if (!frmDB || !frmDB->DBHis.isOpen())
        return false;
    return frmDB->DBHis.inTransaction() || frmDB->DBHis.openUnits() > 0;
}

bool fillGridBook(TF1Book& book, const TGridData& data, TPrivateReportInfo& info, bool fresh);

}  // namespace

bool FillGridBook(TF1Book& book, const TGridData& data, TPrivateReportInfo& info, bool fresh)
{
    // The fill ends its own work with "RollBack": whatever it opened while reading the
    // grid's rows. Work that was open before it (a window's pending save) is not its to
    // end: the connection is shared, and a rollback here would discard it unasked.
    const bool before = workOpen();
    // Done in a destructor so that it happens on each return of the fill and also when an
    // exception leaves it. The rollback is skipped while units are still open, even if the fill
    // began them.
    struct EndOwnWork {
        bool before;
        ~EndOwnWork()
        {
            if (!before && workOpen() && frmDB->DBHis.openUnits() == 0)
                RollbackQuietly(frmDB->DBHis);
        }
    } end{before};
    return fillGridBook(book, data, info, fresh);
}

namespace {

// Where the grid's columns went in the workbook.
struct GridBookColumns {
    int headerRow = 1;
    int count = 0;
    // Sum of the shown columns' widths in workbook units, used to estimate line wrapping. Hidden
    // columns count in count but add nothing here.
    int dataWidth = 0;
    std::vector<int> logical;  // workbook column n shows logical grid column logical[n-1]
};

// The pivot table's columns at its default width, their heading cells formatted.
void writePivotColumns(TF1Book& book, TDecisionGrid* pivot, GridBookColumns& c)
{
    c.count = std::max(0, pivot->ColCount() - 1);
    for (int col = 1; col <= c.count; ++col) {
        // Pivot columns all get the same width: a DefaultColWidth of 64 becomes 1280.
        const int w = pivot->DefaultColWidth * 20;
        book.setColWidth(col, w);
        c.dataWidth += w;
        book.changeRange(QRect(col, c.headerRow, 1, 1), [&](TF1Book::Format& f) {
            f.fontName = QString::fromUtf8(kSong);
            f.fontSize = pointSize(pivot->LabelFont) + 3;
            f.bold = true;
            f.hAlign = TF1Book::HCenter;
            f.vAlign = TF1Book::VCenter;
            f.wordWrap = true;
        });
    }
}

// A grid column keeps its place in the workbook, a hidden one at width 0, with its heading.
void writeTableColumns(TF1Book& book, const QTableView* view, GridBookColumns& c)
{
    const QAbstractItemModel* model = view->model();
    const QHeaderView* header = view->horizontalHeader();
    c.count = model->columnCount();
    for (int n = 0; n < c.count; ++n) {
        // Goes through the columns in the order they appear on screen, so columns the user has
        // moved are printed where they were moved to. The logical index is kept because model data
        // and hidden state are asked for by it.
        const int logicalIndex = header->logicalIndex(n);
        c.logical.push_back(logicalIndex);
        const int col = n + 1;
        // A hidden column still takes its workbook column, which keeps column n + 1 matched to
        // logical[n] when the cells are written.
        if (view->isColumnHidden(logicalIndex)) {
            book.setColWidth(col, 0);
            continue;
        }
        // Scales the grid's pixels to workbook units: 100 pixels become 3800.
        const int w = view->columnWidth(logicalIndex) * 38;
        book.setColWidth(col, w);
        c.dataWidth += w;
        book.setText(c.headerRow, col, model->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
        TF1Book::Format& f = book.formatRef(c.headerRow, col);
        f.fontName = QString::fromUtf8(kSong);
        f.fontSize = pointSize(header->font());
        f.bold = true;
        f.hAlign = TF1Book::HCenter;
        f.vAlign = TF1Book::VCenter;
        f.wordWrap = true;
    }
}

// The title, the subtitle and the third line above the headings.
void writeTitleLines(TF1Book& book, const TGridData& data, const GridBookColumns& c)
{
    if (!data.Title.isEmpty()) {
        book.setRowHeight(1, 600);
        book.setRowHeight(2, 400);
        book.setText(1, 1, data.Title);
        book.merge(1, 1, 1, std::max(1, c.count));
        book.changeRange(QRect(1, 1, std::max(1, c.count), 1), [](TF1Book::Format& f) {
            f.fontName = QString::fromUtf8(kSong);
            f.hAlign = TF1Book::HCenter;
            f.vAlign = TF1Book::VCenter;
            f.bold = true;
            f.wordWrap = true;
            f.fontSize = 16;
        });
    }
    if (!data.SubTitle.isEmpty()) {
        book.setRowHeight(c.headerRow, 500);
        mergedLine(book, 2, c.count, data.SubTitle, 11, false);
        // Replaces the fixed 400 the title gave row 2, so a long subtitle has room to wrap. The
        // column widths must be known by now.
        book.setRowHeight(2, WrappedLineHeight(data.SubTitle, c.dataWidth, 400));
    }
    if (!data.Line3.isEmpty()) {
        mergedLine(book, 3, c.count, data.Line3, 11, false);
        book.setRowHeight(3, WrappedLineHeight(data.Line3, c.dataWidth, 400));
    }
}

// The pivot table's own cells, its headings included, from row 3 on; the last row written,
// or 0 when it has none.
int writePivotCells(TF1Book& book, TDecisionGrid* pivot)
{
    const int rows = pivot->RowCount();
    const int pcols = pivot->ColCount();
    if (rows == 0)
        return 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < pcols; ++c) {
            QString t = pivot->Cell(r, c);
            // The pivot marks its totals with "Sum". In the last column or the last row it is
            // printed as the grand total 合计, anywhere else as the subtotal 小计.
            if (t == QStringLiteral("Sum"))
                t = (c == pcols - 1 || r == rows - 1) ? QStringLiteral("合计") : QStringLiteral("小计");
            bodyCell(book, r + 3, c + 1, t, pointSize(pivot->font()), TF1Book::HLeft);
        }
    }
    // A heading of the first row spans the empty cells to its right.
    for (int c = pcols; c >= 2; --c) {
        if (book.text(3, c).isEmpty())
            continue;
        int last = c;
        while (last + 1 <= pcols && book.text(3, last + 1).isEmpty() && book.mergeAt(3, last + 1).width() == 1)
            ++last;
        book.formatRef(3, c).bold = true;
        if (last > c)
            book.merge(3, c, 3, last);
    }
    // The cells start in row 3, so 5 pivot rows fill rows 3 to 7 and the result is 7.
    return rows + 2;
}

// The grid's shown rows under the headings, and its footer sums; the last row written.
int writeTableRows(TF1Book& book, const QTableView* view, TDBGridEh* eh, const GridBookColumns& c)
{
    const QAbstractItemModel* model = view->model();
    int row = c.headerRow;
    for (int r = 0; r < model->rowCount(); ++r) {
        // A row the grid's filter hides is not printed either.
        if (view->isRowHidden(r))
            continue;
        // Advances for shown rows only, so filtered rows leave no gaps in the workbook.
        ++row;
        for (int n = 0; n < c.count; ++n) {
            const int lc = c.logical[size_t(n)];
            if (view->isColumnHidden(lc))
                continue;
            const QModelIndex ix = model->index(r, lc);
            const QString text = model->data(ix, Qt::DisplayRole).toString().trimmed();
            TF1Book::HAlign align = TF1Book::HLeft;
            // Whether a cell is a number is judged by its edit value, not by the displayed text,
            // which may be formatted. A plain table view keeps everything left-aligned.
            if (eh && IsNumeric(model->data(ix, Qt::EditRole).toString().trimmed()))
                align = TF1Book::HRight;
            bodyCell(book, row, n + 1, text, columnFontSize(view, lc), align);
        }
    }
    if (eh && eh->SumListActive) {
        ++row;
        for (int n = 0; n < c.count; ++n) {
            const int lc = c.logical[size_t(n)];
            const TDBGridEh::ColumnFooter f = eh->columnFooter(lc);
            QString text;
            const QVariant sum = eh->SumListValue(lc);
            // A calculated sum comes before the footer's static text; a column with neither gets
            // an empty cell. Fifteen significant digits hide binary rounding, so 0.1 + 0.2 prints
            // as 0.3.
            if (sum.isValid())
                text = QString::number(sum.toDouble(), 'g', 15);
            else if (f.valueType == TDBGridEh::fvtStaticText)
                text = f.value;
            bodyCell(book, row, n + 1, text, columnFontSize(view, lc), TF1Book::HRight);
        }
    }
    return row;
}

// The footer lines under the grid, the rows' heights, the frame and the white fill.
void writeFooterAndFrame(TF1Book& book, const TGridData& data, const TPrivateReportInfo& info, const GridBookColumns& c,
                         int lastGridRow)
{
    int row = lastGridRow;
    // Blank footer lines take no row, and those that follow move up.
    for (const QString* line : {&data.Footer, &data.Footer2, &data.Footer3}) {
        if (line->trimmed().isEmpty())
            continue;
        ++row;
        mergedLine(book, row, c.count, *line, 11, false);
        book.setRowHeight(row, WrappedLineHeight(*line, c.dataWidth, 300));
    }

    for (int r = info.FirstDataRow; r <= lastGridRow; ++r)
        book.setRowHeight(r, 300);
    // A thin spacer under the used area.
    book.setRowHeight(row + 1, 2);
    // The spacer counts as the last row, though the white fill below stops at the last footer
    // line.
    book.setLastRow(row + 1);
    if (c.count > 0) {
        // The frame runs from the headings to the last grid row, both included: headings in row 3
        // and a last row of 12 make 10 rows. Titles and footers stay outside it.
        book.setBorders(QRect(1, c.headerRow, c.count, lastGridRow - c.headerRow + 1), true, true);
        book.changeRange(QRect(1, 1, c.count, row), [](TF1Book::Format& f) { f.fill = Qt::white; });
    }
    book.setSelection(QRect(1, 1, 1, 1));
}

bool fillGridBook(TF1Book& book, const TGridData& data, TPrivateReportInfo& info, bool fresh)
{
    // Reset before anything can fail, so a refused fill leaves no layout from an earlier one.
    // Unless fresh is set, the book keeps what it already holds.
    info = TPrivateReportInfo{};
    info.Title = data.Title;
    if (fresh)
        book.clear();
    book.setPageHead(data.PageHead);
    QWidget* grid = data.Grid.data();
    // A missing grid ends the fill without a message, unlike a widget of the wrong kind further
    // down.
    if (!grid)
        return false;

    GridBookColumns columns;
    // Title and subtitle take a row each when present, and Line3 adds one. All three put the
    // headings in row 4, title and subtitle in row 3, a title alone in row 2, none of them in row
    // 1.
    columns.headerRow = std::max(1, 3 - (data.Title.isEmpty() ? 1 : 0) - (data.SubTitle.isEmpty() ? 1 : 0) +
                                        (data.Line3.isEmpty() ? 0 : 1));

    auto* pivot = qobject_cast<TDecisionGrid*>(grid);
    // Stays null for other table views, which then get neither number alignment nor a sum row.
    auto* eh = qobject_cast<TDBGridEh*>(grid);
    auto* view = qobject_cast<QTableView*>(grid);
    if (!view || !view->model()) {
        ShowDetailMessage(QStringLiteral("提示"), QStringLiteral("参数Grid传入有误！或无法识别的Grid"));
        return false;
    }
    if (pivot)
        writePivotColumns(book, pivot, columns);
    else
        writeTableColumns(book, view, columns);
    info.ColCount = columns.count;
    // Never lowers the column limit, so a wider sheet already in a book that was not cleared keeps
    // its columns.
    book.setLastCol(std::max(book.lastCol(), columns.count));
    writeTitleLines(book, data, columns);

    info.FirstDataRow = columns.headerRow + 1;
    int lastGridRow = 0;
    if (pivot) {
        lastGridRow = writePivotCells(book, pivot);
        // The pivot's own headings are part of its cells, so its rows begin at the fixed row 3
        // whatever headerRow says.
        info.FirstDataRow = 3;
    } else if (view->model()->rowCount() > 0) {
        lastGridRow = writeTableRows(book, view, eh, columns);
    }
    // 0 means no rows were written. The headings and titles are already in the book by then, so
    // callers must go by the returned false.
    if (lastGridRow == 0) {
        ShowError(QStringLiteral("没有您要的统计结果！"));
        return false;
    }
    writeFooterAndFrame(book, data, info, columns, lastGridRow);
    return true;
}

}  // namespace

// Line6 is handed over ahead of Footer, and Line5 and Line7 after it, so the order of the
// parameters is not the order of the TGridData fields.
void ShowGridReport(QWidget* Grid, const QString& Title, const QString& SubTitle, const QString& Footer,
                    const QString& Line5, const QString& Line6, const QString& Line7, const QString& PageHead)
{
    const bool hadCursor = QApplication::overrideCursor() != nullptr;
    // Copied by value, because the pointer Qt returns does not outlive the cursor's removal from
    // the stack.
    const QCursor kept = hadCursor ? *QApplication::overrideCursor() : QCursor();
    struct Restore {
        bool had;
        QCursor cursor;
        ~Restore()
        {
            // Empties the whole override stack, including cursors pushed while the window was
            // opening, and then puts back the one that was on top at entry. A deeper stack
            // therefore comes back as a single level.
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            if (had)
                QApplication::setOverrideCursor(cursor);
        }
    } restore{hadCursor, kept};
    auto* frm = new TfrmPrintGrid(TGridData{Title, SubTitle, Line6, Footer, Line5, Line7, Grid, PageHead},
                                  QApplication::activeWindow());
    // The window deletes itself when closed, so nothing here frees it.
    frm->setAttribute(Qt::WA_DeleteOnClose);
    frm->Open();
}
