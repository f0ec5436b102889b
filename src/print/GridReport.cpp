#include "print/GridReport.h"

#include "common/TextColumns.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"
#include "print/TF1Book.h"
#include "print/TfrmPrintGrid.h"
#include "widgets/DataGrids.h"
#include "core/StateResets.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QTableView>

TGridData GridData;
TPrivateReportInfo PrivateReportInfo;

namespace {

const char* const kSong = "宋体";

double pointSize(const QFont& f)
{
    return f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
}

// The font size a column's cells are drawn in: the model's own font for the column, else
// the grid's.
double columnFontSize(const QTableView* grid, int column)
{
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

void RegisterPrintStateResets()
{
    RegisterStateReset([] {
        GridData = TGridData{};
        PrivateReportInfo = TPrivateReportInfo{};
    });
}

int WrappedLineHeight(const QString& text, int dataWidth, int unit)
{
    const int perLine = std::max(1, dataWidth / 310);
    return TextColumns(text) / perLine * unit + unit;
}

namespace {

// Whether the working connection holds open work (a transaction or a unit).
bool workOpen()
{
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

bool fillGridBook(TF1Book& book, const TGridData& data, TPrivateReportInfo& info, bool fresh)
{
    info = TPrivateReportInfo{};
    info.Title = data.Title;
    if (fresh)
        book.clear();
    QWidget* grid = data.Grid.data();
    if (!grid)
        return false;

    const bool hasTitle = !data.Title.isEmpty();
    const bool hasSub = !data.SubTitle.isEmpty();
    const bool hasLine3 = !data.Line3.isEmpty();
    int headerRow = 3 - (hasTitle ? 0 : 1) - (hasSub ? 0 : 1) + (hasLine3 ? 1 : 0);
    headerRow = std::max(1, headerRow);

    auto* pivot = qobject_cast<TDecisionGrid*>(grid);
    auto* eh = qobject_cast<TDBGridEh*>(grid);
    auto* view = qobject_cast<QTableView*>(grid);
    if (!view || !view->model()) {
        ShowDetailMessage(QStringLiteral("提示"), QStringLiteral("参数Grid传入有误！或无法识别的Grid"));
        return false;
    }
    const QAbstractItemModel* model = view->model();
    const QHeaderView* header = view->horizontalHeader();

    // Columns: a grid column keeps its place in the workbook, a hidden one at width 0.
    int cols = 0;
    int dataWidth = 0;
    std::vector<int> logical;  // workbook column n shows logical grid column logical[n-1]
    if (pivot) {
        cols = std::max(0, pivot->ColCount() - 1);
        for (int c = 1; c <= cols; ++c) {
            const int w = pivot->DefaultColWidth * 20;
            book.setColWidth(c, w);
            dataWidth += w;
            book.changeRange(QRect(c, headerRow, 1, 1), [&](TF1Book::Format& f) {
                f.fontName = QString::fromUtf8(kSong);
                f.fontSize = pointSize(pivot->LabelFont) + 3;
                f.bold = true;
                f.hAlign = TF1Book::HCenter;
                f.vAlign = TF1Book::VCenter;
                f.wordWrap = true;
            });
        }
    } else {
        cols = model->columnCount();
        for (int n = 0; n < cols; ++n) {
            const int logicalIndex = header->logicalIndex(n);
            logical.push_back(logicalIndex);
            const int c = n + 1;
            if (view->isColumnHidden(logicalIndex)) {
                book.setColWidth(c, 0);
                continue;
            }
            const int w = view->columnWidth(logicalIndex) * 38;
            book.setColWidth(c, w);
            dataWidth += w;
            book.setText(headerRow, c, model->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
            TF1Book::Format& f = book.formatRef(headerRow, c);
            f.fontName = QString::fromUtf8(kSong);
            f.fontSize = pointSize(header->font());
            f.bold = true;
            f.hAlign = TF1Book::HCenter;
            f.vAlign = TF1Book::VCenter;
            f.wordWrap = true;
        }
    }
    info.ColCount = cols;
    book.setLastCol(std::max(book.lastCol(), cols));

    if (hasTitle) {
        book.setRowHeight(1, 600);
        book.setRowHeight(2, 400);
        book.setText(1, 1, data.Title);
        book.merge(1, 1, 1, std::max(1, cols));
        book.changeRange(QRect(1, 1, std::max(1, cols), 1), [](TF1Book::Format& f) {
            f.fontName = QString::fromUtf8(kSong);
            f.hAlign = TF1Book::HCenter;
            f.vAlign = TF1Book::VCenter;
            f.bold = true;
            f.wordWrap = true;
            f.fontSize = 16;
        });
    }
    if (hasSub) {
        book.setRowHeight(headerRow, 500);
        mergedLine(book, 2, cols, data.SubTitle, 11, false);
        book.setRowHeight(2, WrappedLineHeight(data.SubTitle, dataWidth, 400));
    }
    if (hasLine3) {
        mergedLine(book, 3, cols, data.Line3, 11, false);
        book.setRowHeight(3, WrappedLineHeight(data.Line3, dataWidth, 400));
    }

    int row = headerRow;  // the last row written
    info.FirstDataRow = headerRow + 1;
    if (pivot) {
        // The pivot table's own cells, its headings included, from row 3 on.
        const int rows = pivot->RowCount();
        const int pcols = pivot->ColCount();
        if (rows == 0) {
            ShowError(QStringLiteral("没有您要的统计结果！"));
            return false;
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < pcols; ++c) {
                QString t = pivot->Cell(r, c);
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
        info.FirstDataRow = 3;
        row = rows + 2;
    } else {
        const int records = model->rowCount();
        if (records == 0) {
            ShowError(QStringLiteral("没有您要的统计结果！"));
            return false;
        }
        for (int r = 0; r < records; ++r) {
            // A row the grid's filter hides is not printed either.
            if (view->isRowHidden(r))
                continue;
            ++row;
            for (int n = 0; n < cols; ++n) {
                const int lc = logical[size_t(n)];
                if (view->isColumnHidden(lc))
                    continue;
                const QModelIndex ix = model->index(r, lc);
                const QString text = model->data(ix, Qt::DisplayRole).toString().trimmed();
                TF1Book::HAlign align = TF1Book::HLeft;
                if (eh && IsNumeric(model->data(ix, Qt::EditRole).toString().trimmed()))
                    align = TF1Book::HRight;
                bodyCell(book, row, n + 1, text, columnFontSize(view, lc), align);
            }
        }
        if (eh && eh->SumListActive) {
            ++row;
            for (int n = 0; n < cols; ++n) {
                const int lc = logical[size_t(n)];
                const TDBGridEh::ColumnFooter f = eh->columnFooter(lc);
                QString text;
                const QVariant sum = eh->SumListValue(lc);
                if (sum.isValid())
                    text = QString::number(sum.toDouble(), 'g', 15);
                else if (f.valueType == TDBGridEh::fvtStaticText)
                    text = f.value;
                bodyCell(book, row, n + 1, text, columnFontSize(view, lc), TF1Book::HRight);
            }
        }
    }
    const int lastGridRow = row;

    for (const QString* line : {&data.Footer, &data.Footer2, &data.Footer3}) {
        if (line->trimmed().isEmpty())
            continue;
        ++row;
        mergedLine(book, row, cols, *line, 11, false);
        book.setRowHeight(row, WrappedLineHeight(*line, dataWidth, 300));
    }

    for (int r = info.FirstDataRow; r <= lastGridRow; ++r)
        book.setRowHeight(r, 300);
    // A thin spacer under the used area.
    book.setRowHeight(row + 1, 2);
    book.setLastRow(row + 1);
    if (cols > 0) {
        book.setBorders(QRect(1, headerRow, cols, lastGridRow - headerRow + 1), true, true);
        book.changeRange(QRect(1, 1, cols, row), [](TF1Book::Format& f) { f.fill = Qt::white; });
    }
    book.setSelection(QRect(1, 1, 1, 1));
    return true;
}

}  // namespace

void ShowGridReport(QWidget* Grid, const QString& Title, const QString& SubTitle, const QString& Footer,
                    const QString& Line5, const QString& Line6, const QString& Line7)
{
    GridData = TGridData{Title, SubTitle, Line6, Footer, Line5, Line7, Grid};
    const bool hadCursor = QApplication::overrideCursor() != nullptr;
    const QCursor kept = hadCursor ? *QApplication::overrideCursor() : QCursor();
    struct Restore {
        bool had;
        QCursor cursor;
        ~Restore()
        {
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            if (had)
                QApplication::setOverrideCursor(cursor);
        }
    } restore{hadCursor, kept};
    auto* frm = new TfrmPrintGrid(QApplication::activeWindow());
    frm->setAttribute(Qt::WA_DeleteOnClose);
    frm->Open();
}
