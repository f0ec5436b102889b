/*
 * Draws template records as page items in tenths of a millimetre and, when Mirror is set, writes
 * the grid and its title lines to a workbook as well. DrawRecord places the free items alone or
 * hands over to a grid loop, which draws one column window per page or cell: header, detail rows,
 * summaries. The grid dataset's cursor steers these loops: going back to the band's first row
 * repeats the rows under further columns, and reaching the end stops them. DrawItems has to run
 * before each grid window, because it collects the titles that the header and the page end write
 * to the workbook.
 */
#include "print/TemplateRenderer.h"

#include "common/TextColumns.h"
#include "print/TF1Book.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace {

// A hidden column whose first heading contains this text is not printed; it splits the detail rows
// into groups, with a rule wherever its value changes.
const QString kLineMarker = QStringLiteral("打印横线");

struct Metrics {
    // Half the advance of one full-width character. Multiplied by a text's column count, it
    // estimates the width of the text.
    double halfWide;
    double line;
};

// Measured on a device of 254 dots per inch, where one dot is a tenth of a millimetre.
const Metrics& metricsOf(const PageTextFont& f)
{
    static QHash<QString, Metrics> cache;
    // The key must name whatever changes the measures. Colour does not, so it is left out; a new
    // font attribute that affects width or height has to be added here.
    const QString key =
        f.Name + u'|' + QString::number(f.Size) + u'|' + (f.Bold ? u'b' : u'-') + (f.Italic ? u'i' : u'-');
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        // 10000 dots per metre are 10 per millimetre, so the font's measures come out directly in
        // page units.
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        return img;
    }();
    const QFontMetricsF fm(TemplateQFont(f), &device);
    // The result refers to an entry inside the hash, which a later insert may move, so callers
    // copy the number out at once and do not keep the reference.
    return *cache.insert(key, {fm.horizontalAdvance(QStringLiteral("高")) / 2.0, fm.height()});
}

}  // namespace

// ---------------------------------------------------------------------------------
// Fonts and measures

PageTextFont TemplateRenderer::PageFont(const TemplateFont& f, int sizeOverride)
{
    PageTextFont p;
    p.Name = f.Name.trimmed();
    // The override wins, then the template's own size, then 9 when neither is above 0.
    const int size = sizeOverride > 0 ? sizeOverride : f.Size;
    p.Size = size > 0 ? size : 9;
    p.Bold = f.bold();
    p.Italic = f.italic();
    p.Color = WindowsColor(f.Color);
    return p;
}

double TemplateRenderer::HalfWideCharWidth(const PageTextFont& font)
{
    return metricsOf(font).halfWide;
}

double TemplateRenderer::LineHeight(const PageTextFont& font)
{
    return metricsOf(font).line;
}

// ---------------------------------------------------------------------------------
// Records and free items

int TemplateRenderer::CellWidth() const
{
    // A template without cell counts prints one cell per page rather than dividing by 0.
    return m_tpl.PaperWidth * 10 / std::max(1, m_tpl.ModelColCount);
}

// As for the width, the paper size is scaled by ten to page units and divided without remainder:
// 297 over 4 rows gives 2970 / 4 = 742, and the 2 units left over stay unused at the bottom.
int TemplateRenderer::CellHeight() const
{
    return m_tpl.PaperHeight * 10 / std::max(1, m_tpl.ModelRowCount);
}

// Col and Row name the next free cell and are updated for the following call. Model 0 ignores them
// and starts each record on a new page; model 1 fills cells from left to right, then downwards.
// For other models nothing is drawn.
void TemplateRenderer::DrawRecord(int& Col, int& Row, bool DrawAll)
{
    const TemplateDataset& main = *m_tpl.MainData;
    if (m_tpl.Model == 0) {
        if (m_tpl.Grids.empty())
            DrawItems(0, 0, DrawAll);
        else
            DrawGridPages(DrawAll);
        // The next record begins on a page of its own.
        if (main.isOpen() && main.hasNext())
            NewPage();
    } else if (m_tpl.Model == 1) {
        // A grid may need several cells for one record, so DrawGridCells does its own wrapping and
        // page breaks, and the steps below must not run on top of that.
        if (!m_tpl.Grids.empty()) {
            DrawGridCells(Col, Row, DrawAll);
            return;
        }
        const int across = std::max(1, m_tpl.ModelColCount);
        const int down = std::max(1, m_tpl.ModelRowCount);
        DrawItems(Col * CellWidth(), Row * CellHeight(), DrawAll);
        if (++Col >= across) {
            Col = 0;
            ++Row;
        }
        // The page is broken only when another record follows, otherwise a full last page would be
        // trailed by a blank one. With 2 by 2 cells, the fourth record leaves Col 0 and Row 2, and
        // a fifth one starts over at Row 0 on a new page.
        if (main.isOpen() && main.hasNext() && Row >= down) {
            Row = 0;
            NewPage();
        }
    }
}

// Alignment codes: horizontally 1 is right, 2 is centre and anything else left; vertically 0 is
// top, 1 is bottom and anything else middle. Dispersed text ignores the horizontal code. The early
// return on empty text also keeps the division by the character count below from dividing by zero.
void TemplateRenderer::DrawItemText(const QString& text, int x, int y, int w, int h, const TemplateFont& font,
                                    int hAlign, int vAlign, bool disperse)
{
    if (text.isEmpty())
        return;
    const PageTextFont f = PageFont(font);
    const int v = vAlign == 0 ? PageItem::Top : vAlign == 1 ? PageItem::Bottom : PageItem::Middle;
    // Code points are counted, not UTF-16 units, so a character stored as a surrogate pair stays
    // whole. A width of 200 with 3 characters gives cells of 66 and leaves 2 units free at the
    // right.
    if (disperse) {
        // One equal cell per character, each character centred in its own.
        const QList<uint> chars = text.toUcs4();
        const int cell = w / int(chars.size());
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const char32_t c = chars[i];
            m_doc.addText(x + int(i) * cell, y, cell, h, f, PageItem::Center, v, false, QString::fromUcs4(&c, 1));
        }
        return;
    }
    const int a = hAlign == 1 ? PageItem::Right : hAlign == 2 ? PageItem::Center : PageItem::Left;
    m_doc.addText(x, y, w, h, f, a, v, false, text);
}

// A title line keeps the top, height and font of the text that started it. With tops 100, 115 and
// 130, the second joins the first, while the third is 30 away from 100 and opens a line of its
// own, although it lies near the second.
void TemplateRenderer::AddTitle(const QString& text, const TemplateFont& font, int top, int height)
{
    if (text.isEmpty())
        return;
    // Texts on one line (tops within 2 mm) make one title line, four blanks apart.
    for (TitleLine& t : m_titles) {
        if (std::abs(t.top - top) < 20) {
            t.text += QStringLiteral("    ") + text;
            return;
        }
    }
    TitleLine t;
    t.text = text;
    t.fontSize = font.Size > 0 ? font.Size : 9;
    t.bold = font.bold();
    t.top = top;
    t.height = height;
    // Both tops are template positions without the cell offset, so the answer is the same in each
    // cell. In a template without a grid, no title counts as above it.
    t.aboveGrid = !m_tpl.Grids.empty() && top < m_tpl.Grids.front().Top;
    m_titles.push_back(t);
}

// DrawAll brings in items that are marked as not printing, but never invisible ones. Labels are
// collected before edits, so in a joined title line the label texts come first, wherever they
// stand on the page.
void TemplateRenderer::DrawItems(int ox, int oy, bool DrawAll)
{
    m_titles.clear();
    for (const TxxLine& l : m_tpl.Lines) {
        if (!l.Visual || !(l.Print || DrawAll))
            continue;
        const QColor c = WindowsColor(l.Color);
        // Direction 1 runs to the right from Left and Top, any other value runs downwards.
        if (l.Direction == 1)
            m_doc.addLine(ox + l.Left, oy + l.Top, ox + l.Left + l.Length, oy + l.Top, 2, c);
        else
            m_doc.addLine(ox + l.Left, oy + l.Top, ox + l.Left, oy + l.Top + l.Length, 2, c);
    }
    for (const TxxLabel& l : m_tpl.Labels) {
        if (!l.Visual || !(l.Print || DrawAll))
            continue;
        const QString text = m_tpl.GetLabelText(l);
        DrawItemText(text, ox + l.Left, oy + l.Top, l.Width, l.Height, l.Font, l.HAlign, l.VAlign, l.Disperse);
        AddTitle(text, l.Font, l.Top, l.Height);
    }
    for (const TxxEdit& e : m_tpl.Edits) {
        if (!e.Visual || !(e.Print || DrawAll))
            continue;
        const QString text = m_tpl.GetEditText(e);
        DrawItemText(text, ox + e.Left, oy + e.Top, e.Width, e.Height, e.Font, e.HAlign, e.VAlign, e.Disperse);
        AddTitle(text, e.Font, e.Top, e.Height);
    }
    std::stable_sort(m_titles.begin(), m_titles.end(),
                     [](const TitleLine& a, const TitleLine& b) { return a.top < b.top; });
    // The workbook has no top margin, so the space above the first title is added to the height of
    // its row: top 50 and height 60 make a row for 110.
    if (!m_titles.empty() && m_titles.front().aboveGrid)
        m_titles.front().height += m_titles.front().top;
}

// ---------------------------------------------------------------------------------
// The workbook of the export

namespace {

// Workbook sizes of the template's tenths of a millimetre.
int bookWidth(int tenthMm)
{
    return int(std::lround(tenthMm * 13.83));
}

// For example, 60 units give 337.8, which is rounded to 338.
int bookHeight(int tenthMm)
{
    return int(std::lround(tenthMm * 5.63));
}

TF1Book::HAlign bookAlign(int align)
{
    return align == 1 ? TF1Book::HRight : align == 2 ? TF1Book::HCenter : TF1Book::HLeft;
}

}  // namespace

void TemplateRenderer::WriteTitleRow(int row, const TitleLine& title, int cols)
{
    TF1Book& book = *Mirror;
    // A grid without printable columns would otherwise ask for a merge over zero columns.
    cols = std::max(1, cols);
    book.setText(row, 1, title.text);
    book.merge(row, 1, row, cols);
    // Book rectangles are counted from 1, with x as the column and y as the row, so this one is a
    // single row that spans the title's columns.
    book.changeRange(QRect(1, row, cols, 1), [&title](TF1Book::Format& f) {
        f.hAlign = title.bold ? TF1Book::HCenter : TF1Book::HLeft;
        f.vAlign = TF1Book::VCenter;
        f.wordWrap = true;
        f.fontName = QStringLiteral("宋体");
        f.fontSize = title.fontSize;
        f.bold = title.bold;
    });
    book.setRowHeight(row, bookHeight(title.height));
}

// Finishes the workbook rows of one page: borders, then the format of the data rows, then the
// titles below the grid. It relies on m_mirrorTop and m_mirrorFirstData, where 0 means that the
// page wrote no such row, and sets both back to 0 for the next page.
void TemplateRenderer::MirrorPageEnd(const TxxGrid& g, const std::vector<int>& cols, int rowHeight)
{
    TF1Book& book = *Mirror;
    const int n = int(cols.size());
    // Taken before the lower titles are written, so that these stay outside the borders. With the
    // header in row 3 and data in rows 4 to 10, the borders cover 8 rows and the data format 7.
    const int last = book.lastRow();
    if (n > 0 && m_mirrorTop > 0 && last >= m_mirrorTop)
        book.setBorders(QRect(1, m_mirrorTop, n, last - m_mirrorTop + 1), true, true);
    if (n > 0 && m_mirrorFirstData > 0 && last >= m_mirrorFirstData) {
        const int rows = last - m_mirrorFirstData + 1;
        for (int i = 0; i < n; ++i) {
            const TF1Book::HAlign a = bookAlign(g.Cols[size_t(cols[size_t(i)])].Align);
            book.changeRange(QRect(i + 1, m_mirrorFirstData, 1, rows), [a](TF1Book::Format& f) { f.hAlign = a; });
        }
        const TemplateFont& font = g.DetailFont;
        book.changeRange(QRect(1, m_mirrorFirstData, n, rows), [&font](TF1Book::Format& f) {
            f.vAlign = TF1Book::VCenter;
            f.wordWrap = true;
            f.fontName = font.Name.trimmed().isEmpty() ? QStringLiteral("宋体") : font.Name.trimmed();
            f.fontSize = font.Size > 0 ? font.Size : 9;
            f.bold = font.bold();
        });
        for (int r = m_mirrorFirstData; r <= last; ++r)
            book.setRowHeight(r, bookHeight(rowHeight));
    }
    for (const TitleLine& t : m_titles)
        if (!t.aboveGrid)
            WriteTitleRow(book.lastRow() + 1, t, n);
    m_mirrorTop = 0;
    m_mirrorFirstData = 0;
}

// ---------------------------------------------------------------------------------
// Grid: columns and windows

bool TemplateRenderer::Printable(const TxxGrid& g, int i) const
{
    // A fixed column is printed in each window, other columns only between FirstCol and LastCol,
    // both included. The result therefore changes whenever the window moves.
    const TxxGridCol& c = g.Cols[size_t(i)];
    return c.Present && c.Visual && c.Print && (c.Fixed || (i >= g.FirstCol && i <= g.LastCol));
}

std::vector<int> TemplateRenderer::PrintableCols(const TxxGrid& g) const
{
    std::vector<int> r;
    for (int i = 0; i < int(g.Cols.size()); ++i)
        if (Printable(g, i))
            r.push_back(i);
    return r;
}

// Tells the callers when the column windows are done. With -1 the printable columns are all fixed,
// or there are none, and a single window is enough.
int TemplateRenderer::LastScrollable(const TxxGrid& g) const
{
    for (int i = int(g.Cols.size()) - 1; i >= 0; --i) {
        const TxxGridCol& c = g.Cols[size_t(i)];
        if (c.Present && c.Visual && c.Print && !c.Fixed)
            return i;
    }
    return -1;
}

void TemplateRenderer::ResetColumnWindow(TxxGrid& g)
{
    g.FirstCol = 0;
    for (int i = 0; i < int(g.Cols.size()); ++i) {
        const TxxGridCol& c = g.Cols[size_t(i)];
        if (c.Present && c.Visual && c.Print && !c.Fixed) {
            g.FirstCol = i;
            break;
        }
    }
    // A window of one column for now; FitColumns widens it before anything is drawn.
    g.LastCol = g.FirstCol;
}

// Finds how far the window reaches from FirstCol. With a grid width of 1000, a fixed column of 200
// and others of 300, 400 and 300, the sums are 500, 900 and 1200, so the window ends at the second
// of the others.
void TemplateRenderer::FitColumns(TxxGrid& g)
{
    // Fixed columns are on every window and always take their room.
    qint64 sum = 0;
    for (const TxxGridCol& c : g.Cols)
        if (c.Present && c.Visual && c.Print && c.Fixed)
            sum += c.Width;
    int last = -1;
    for (int i = g.FirstCol; i < int(g.Cols.size()); ++i) {
        const TxxGridCol& c = g.Cols[size_t(i)];
        if (!c.Present || !c.Visual || !c.Print || c.Fixed)
            continue;
        sum += c.Width;
        // A column wider than the grid still gets a window of its own: without one the
        // pages would never get past it.
        if (last < 0 || sum <= g.Width)
            last = i;
        else
            break;
    }
    g.LastCol = last < 0 ? g.FirstCol : last;
}

// Decides what the next page shows. While scrollable columns remain, it moves the window on, puts
// the cursor back to band.start and returns true. Otherwise it returns to the first columns, and
// the cursor, already behind the rows just printed, marks the start of the next band.
bool TemplateRenderer::AdvanceColumnWindow(TxxGrid& g, Band& band)
{
    // Remembers the columns already printed for these rows. Fixed columns and the one shared by
    // two windows appear again, and DrawDetailCells must not add them to the grand total a second
    // time.
    band.totalled.insert(band.windowCols.begin(), band.windowCols.end());
    const int ls = LastScrollable(g);
    if (ls >= 0 && g.LastCol < ls) {
        // The next window begins with the last column shown, which both pages then show;
        // a window of one column moves on to the next.
        int next = g.LastCol;
        // Starting again from the only column shown would repeat the same page without end. The
        // search skips fixed and hidden columns and stops at ls at the latest, which is itself a
        // scrollable one.
        if (g.LastCol <= g.FirstCol) {
            next = g.LastCol + 1;
            while (next <= ls) {
                const TxxGridCol& c = g.Cols[size_t(next)];
                if (c.Present && c.Visual && c.Print && !c.Fixed)
                    break;
                ++next;
            }
        }
        g.FirstCol = next;
        g.LastCol = next;
        // The same rows again under the next columns: no row loses its other columns.
        m_tpl.GridData->seek(band.start);
        return true;
    }
    ResetColumnWindow(g);
    band.start = m_tpl.GridData->recNo();
    band.totalled.clear();
    return false;
}

// Only the first heading of a hidden column is looked at, and the first match is taken; -1 means
// that the rows are not grouped.
int TemplateRenderer::MarkerColumn(const TxxGrid& g) const
{
    for (int i = 0; i < int(g.Cols.size()); ++i) {
        const TxxGridCol& c = g.Cols[size_t(i)];
        if (c.Present && !c.Visual && !c.Heads.empty() && c.Heads.front().Text.contains(kLineMarker))
            return i;
    }
    return -1;
}

void TemplateRenderer::ApplyMasterLink(const TxxGrid& g)
{
    TemplateDataset& grid = *m_tpl.GridData;
    const TemplateDataset& main = *m_tpl.MainData;
    // Without a usable link the grid keeps its filter and its cursor as they are. Its rows then
    // appear for a further record only if the caller has rewound them, as PrintByTemplateRows does
    // before each key.
    if (g.MasterField.isEmpty() || !main.isOpen() || !main.hasField(g.MasterField) || !grid.hasField(g.MasterField))
        return;
    // A Null master value matches no row, so such a record finds the grid empty.
    grid.setFilter(g.MasterField, main.value(main.fieldIndex(g.MasterField)));
    grid.first();
}

// Counts and sums go back to zero, but Text stays, as it holds the summary's content from the
// template rather than a result.
void TemplateRenderer::ClearTotals(TxxGrid& g)
{
    for (TxxGridCol& c : g.Cols) {
        c.TotalSet.Count = 0;
        c.TotalSet.Sum = Money();
        c.PageSet.Count = 0;
        c.PageSet.Sum = Money();
    }
}

// ---------------------------------------------------------------------------------
// Grid: pages and cells

void TemplateRenderer::DrawGridWindow(TxxGrid& g, int ox, int oy, bool DrawAll, Band& band)
{
    // The window has to be fitted before the columns are listed, since Printable reads LastCol.
    FitColumns(g);
    const int ls = LastScrollable(g);
    const bool lastWindow = ls < 0 || g.LastCol >= ls;
    const std::vector<int> cols = PrintableCols(g);
    band.windowCols = std::set<int>(cols.begin(), cols.end());
    const bool headerPrinted = g.PrintHeader || DrawAll;
    if (headerPrinted)
        DrawGridHeader(g, ox, oy, DrawAll);
    // When no detail is printed, the cursor jumps to the end so that the caller's loop can finish.
    // If further column windows remain, AdvanceColumnWindow sets it back, and the header is
    // printed once for each of them.
    if (g.PrintDetail || DrawAll)
        DrawGridDetail(g, ox, oy, headerPrinted, DrawAll, band, lastWindow);
    else
        m_tpl.GridData->seek(m_tpl.GridData->recordCount());
    AdvanceColumnWindow(g, band);
}

void TemplateRenderer::DrawGridPages(bool DrawAll)
{
    if (m_tpl.Grids.empty() || !m_tpl.GridData->isOpen())
        return;
    TxxGrid& g = m_tpl.Grids.front();
    ApplyMasterLink(g);
    if (!g.Visual)
        return;
    TemplateDataset& grid = *m_tpl.GridData;
    // The window and the totals are kept in the grid itself and would otherwise carry over from
    // the previous record.
    ResetColumnWindow(g);
    ClearTotals(g);
    Band band;
    band.start = grid.recNo();
    // One round per page. The loop goes on while rows remain or while AdvanceColumnWindow has gone
    // back for more columns. The free items are drawn again on each page, and a record without
    // grid rows draws nothing, free items included.
    while (!grid.eof()) {
        DrawItems(0, 0, DrawAll);
        DrawGridWindow(g, 0, 0, DrawAll, band);
        if (!grid.eof())
            NewPage();
    }
}

void TemplateRenderer::DrawGridCells(int& Col, int& Row, bool DrawAll)
{
    if (m_tpl.Grids.empty() || !m_tpl.GridData->isOpen())
        return;
    TxxGrid& g = m_tpl.Grids.front();
    ApplyMasterLink(g);
    TemplateDataset& grid = *m_tpl.GridData;
    const int across = std::max(1, m_tpl.ModelColCount);
    const int down = std::max(1, m_tpl.ModelRowCount);
    ResetColumnWindow(g);
    ClearTotals(g);
    Band band;
    band.start = grid.recNo();
    while (!grid.eof()) {
        // Wrapping waits until another cell is really needed, so a grid that ends in the last cell
        // leaves no blank page. With 2 by 2 cells, four of them end at Col 2 and Row 1; the next
        // one, perhaps of the following record, becomes Col 0 and Row 0 on a new page.
        if (Col >= across) {
            Col = 0;
            ++Row;
        }
        if (Row >= down) {
            Row = 0;
            NewPage();
        }
        const int ox = Col * CellWidth();
        const int oy = Row * CellHeight();
        DrawItems(ox, oy, DrawAll);
        DrawGridWindow(g, ox, oy, DrawAll, band);
        ++Col;
    }
}

// ---------------------------------------------------------------------------------
// Grid: header

int TemplateRenderer::DrawGridHeader(TxxGrid& g, int ox, int oy, bool DrawAll)
{
    const int x0 = g.Left + ox;
    const int y0 = g.Top + oy;
    const int levels = g.headerLevels();
    const bool vlines = g.PrintVLine || DrawAll;
    const bool hlines = g.PrintHLine || DrawAll;
    const QColor lineColor = WindowsColor(g.LineColor);
    const QColor fill = WindowsColor(g.FixColor);
    // Used marks headings already covered by a merged box. The header is drawn again on each page
    // and in each window, so the marks must be cleared first.
    for (TxxGridCol& c : g.Cols)
        for (TGridHead& h : c.Heads)
            h.Used = false;
    const std::vector<int> cols = PrintableCols(g);
    // The workbook: the title lines above the grid, then the header row under them.
    int bookRow = 0;
    int lastAlign = 0;
    if (Mirror) {
        std::vector<const TitleLine*> above;
        for (const TitleLine& t : m_titles)
            if (t.aboveGrid)
                above.push_back(&t);
        // The row is fixed before the titles are written, because writing them raises lastRow().
        // With 10 rows in the book and two titles, these go to rows 11 and 12 and the header to
        // 13.
        bookRow = Mirror->lastRow() + 1 + int(above.size());
        for (int i = int(above.size()) - 1; i >= 0; --i)
            WriteTitleRow(bookRow - int(above.size()) + i, *above[size_t(i)], int(cols.size()));
        // From here MirrorPageEnd draws the borders, which leaves the titles above outside them.
        m_mirrorTop = bookRow;
    }
    int x = x0;
    int width = 0;
    for (size_t pi = 0; pi < cols.size(); ++pi) {
        TxxGridCol& col = g.Cols[size_t(cols[pi])];
        for (int lv = 0; lv < levels && lv < int(col.Heads.size()); ++lv) {
            if (col.Heads[size_t(lv)].Used)
                continue;
            const QString text = col.Heads[size_t(lv)].Text;
            // Down: the following levels of the column with the same text.
            int run = 1;
            // Equal headings merge into one box, first downwards, then sideways. Two columns
            // headed "Qty", "In" and "Qty", "Out" get one "Qty" box over both widths with "In" and
            // "Out" under it. A single column headed "Name" on both levels gets one box two levels
            // high.
            while (lv + run < levels && lv + run < int(col.Heads.size()) && !col.Heads[size_t(lv + run)].Used &&
                   col.Heads[size_t(lv + run)].Text == text)
                ++run;
            // Sideways: the following printable columns with the same text over that run.
            int w = col.Width;
            for (size_t pj = pi + 1; pj < cols.size(); ++pj) {
                TxxGridCol& next = g.Cols[size_t(cols[pj])];
                // A neighbour joins only when it has the same unused text on each level of the
                // run, so that the merged box stays a rectangle. The first one that differs ends
                // the search.
                bool same = int(next.Heads.size()) >= lv + run;
                for (int k = lv; same && k < lv + run; ++k)
                    same = !next.Heads[size_t(k)].Used && next.Heads[size_t(k)].Text == text;
                if (!same)
                    break;
                for (int k = lv; k < lv + run; ++k)
                    next.Heads[size_t(k)].Used = true;
                w += next.Width;
            }
            for (int k = lv; k < lv + run; ++k)
                col.Heads[size_t(k)].Used = true;
            const int y = y0 + lv * g.FixHeight;
            const int h = run * g.FixHeight;
            // The fill starts 4 units inside the box and ends 2 before its right and lower edges,
            // which keeps it clear of the rules drawn there.
            const QRect inner(x + 4, y + 4, w - 6, h - 6);
            m_doc.addFill(inner.x(), inner.y(), inner.width(), inner.height(), fill);
            DrawFitText(text, inner, g.HeaderFont, vlines ? 2 : col.Align);
            if (Mirror) {
                // A later level writes over an earlier one in the column's place.
                const int place = int(pi) + 1;
                Mirror->setText(bookRow, place, text);
                Mirror->setColWidth(place, bookWidth(w));
                Mirror->setRowHeight(bookRow, bookHeight(h));
                lastAlign = vlines ? 2 : col.Align;
            }
            if (vlines)
                m_doc.addLine(x + w, y, x + w, y + h, 1, lineColor);
            if (hlines)
                m_doc.addLine(x, y + h, x + w, y + h, 1, lineColor);
            // Skips the levels that the run has covered; the loop's own step adds the last one.
            lv += run - 1;
        }
        x += col.Width;
        width += col.Width;
    }
    const int height = levels * g.FixHeight;
    if (Mirror && !cols.empty()) {
        const TemplateFont& font = g.HeaderFont;
        const TF1Book::HAlign a = bookAlign(lastAlign);
        Mirror->changeRange(QRect(1, bookRow, int(cols.size()), 1), [&font, a](TF1Book::Format& f) {
            f.hAlign = a;
            f.vAlign = TF1Book::VCenter;
            f.wordWrap = true;
            f.fontName = font.Name.trimmed().isEmpty() ? QStringLiteral("宋体") : font.Name.trimmed();
            f.fontSize = font.Size > 0 ? font.Size : 9;
            f.bold = font.bold();
        });
    }
    const QColor border = WindowsColor(g.BorderColor);
    if (vlines) {
        m_doc.addLine(x0, y0, x0, y0 + height, g.BorderWidth, border);
        m_doc.addLine(x0 + width, y0, x0 + width, y0 + height, g.BorderWidth, border);
    }
    if (hlines)
        m_doc.addLine(x0, y0, x0 + width, y0, g.BorderWidth, border);
    // A grouped grid gets the rules above and below its header even when horizontal lines are
    // switched off.
    if (MarkerColumn(g) >= 0) {
        m_doc.addLine(x0, y0, x0 + width, y0, g.BorderWidth, border);
        m_doc.addLine(x0, y0 + height, x0 + width, y0 + height, g.BorderWidth, border);
    }
    return height;
}

// ---------------------------------------------------------------------------------
// Grid: detail rows and summaries

bool TemplateRenderer::DrawSummaryRow(TxxGrid& g, int x0, int y, bool Total, bool vlines)
{
    // Looks first whether a column of this window has summary content. If none has, nothing is
    // drawn and false tells the caller not to move down by a row.
    const std::vector<int> cols = PrintableCols(g);
    bool any = false;
    for (int i : cols) {
        const TxxGridCol& c = g.Cols[size_t(i)];
        if (Total ? c.hasTotalContent() : c.hasPageContent())
            any = true;
    }
    if (!any)
        return false;
    const QColor lineColor = WindowsColor(g.LineColor);
    const int h = g.DetailHeight;
    int x = x0;
    const int bookRow = Mirror ? Mirror->lastRow() + 1 : 0;
    if (Mirror && m_mirrorFirstData == 0)
        m_mirrorFirstData = bookRow;
    int place = 0;
    for (int i : cols) {
        const TxxGridCol& c = g.Cols[size_t(i)];
        ++place;
        if (Mirror)
            Mirror->setText(bookRow, place, QString());
        if (Total ? c.hasTotalContent() : c.hasPageContent()) {
            const GridSummarySet& set = Total ? c.TotalSet : c.PageSet;
            QString text;
            // Type 1 prints the row count and type 2 the sum. For other types the text is printed
            // as it stands, unless it equals the column's own field name: then it is worked out as
            // an expression over the summaries of other columns.
            if (c.DataType == 1)
                text = QString::number(set.Count);
            else if (c.DataType == 2)
                text = set.sumText();
            else if (!set.Text.isEmpty() && set.Text == c.Field)
                text = EvalSummary(g, set.Text, Total);
            else
                text = set.Text;
            DrawFitText(text, QRect(x + 5, y, c.Width - 10, h), g.DetailFont, c.Align);
            if (Mirror)
                Mirror->setText(bookRow, place, text);
        }
        x += c.Width;
        if (vlines)
            m_doc.addLine(x, y, x, y + h, 1, lineColor);
    }
    return true;
}

// The height of the current row, never below DetailHeight. With a half width of 16, a text of 50
// columns needs 800 units; in a column of 300, less 10 for the margins, that makes 3 lines, and at
// a line height of 37 the row becomes 3 * 37 + 4 = 115. A text that fits on one line does not
// raise the row.
int TemplateRenderer::DetailRowHeight(const TxxGrid& g, const std::vector<int>& measured, double halfWide,
                                      double lineHeight) const
{
    int rowHeight = std::max(1, g.DetailHeight);
    for (int i : measured) {
        const TxxGridCol& c = g.Cols[size_t(i)];
        const QString text = m_tpl.GetGridCellText(c.Field);
        const double estimate = TextColumns(text) * halfWide;
        const int cellWidth = std::max(1, c.Width - 10);
        if (estimate > cellWidth) {
            const int lines = int(std::ceil(estimate / cellWidth));
            rowHeight = std::max(rowHeight, int(std::lround(lines * lineHeight + 4)));
        }
    }
    return rowHeight;
}

// Draws the row under the grid's cursor and adds it to the summaries in the same pass, so each
// call must be for a row that is really printed on this page.
void TemplateRenderer::DrawDetailCells(TxxGrid& g, const std::vector<int>& cols, Band& band, int x0, int y,
                                       int rowHeight, bool vlines, const QColor& lineColor)
{
    int x = x0;
    const int bookRow = Mirror ? Mirror->lastRow() + 1 : 0;
    // 0 means that the page has no data row in the workbook yet; the first one is kept for
    // MirrorPageEnd.
    if (Mirror && m_mirrorFirstData == 0)
        m_mirrorFirstData = bookRow;
    int place = 0;
    for (int i : cols) {
        TxxGridCol& c = g.Cols[size_t(i)];
        const QString text = m_tpl.GetGridCellText(c.Field);
        DrawFitText(text, QRect(x + 5, y, c.Width - 10, rowHeight), g.DetailFont, c.Align);
        if (Mirror)
            Mirror->setText(bookRow, ++place, text);
        // Page figures follow what the page shows, while the grand total takes each row once per
        // column. If column 3 closes one window and opens the next, its page figure grows in both,
        // its total only in the first.
        const bool total = band.totalled.count(i) == 0;
        // Type 1 counts rows, whether the cell is empty or not. Type 2 adds up the text shown in
        // the cell.
        if (c.DataType == 1) {
            ++c.PageSet.Count;
            if (total)
                ++c.TotalSet.Count;
        } else if (c.DataType == 2) {
            const Money v = Money::parseOr0(text);
            c.PageSet.Sum += v;
            if (total)
                c.TotalSet.Sum += v;
        }
        x += c.Width;
        if (vlines)
            m_doc.addLine(x, y, x, y + rowHeight, 1, lineColor);
    }
}

void TemplateRenderer::DrawDetailBorder(const TxxGrid& g, int x0, int top, int y, int width, bool headerPrinted,
                                        bool vlines, bool hlines, bool marked)
{
    const QColor border = WindowsColor(g.BorderColor);
    if (vlines) {
        m_doc.addLine(x0, top, x0, y, g.BorderWidth, border);
        m_doc.addLine(x0 + width, top, x0 + width, y, g.BorderWidth, border);
    }
    if (hlines) {
        // A printed header has already drawn the grid's upper edge, so the top rule is needed only
        // without one.
        if (!headerPrinted)
            m_doc.addLine(x0, top, x0 + width, top, g.BorderWidth, border);
        m_doc.addLine(x0, y, x0 + width, y, g.BorderWidth, border);
    }
    if (marked)
        m_doc.addLine(x0, y, x0 + width, y, g.BorderWidth, border);
}

void TemplateRenderer::DrawGridDetail(TxxGrid& g, int ox, int oy, bool headerPrinted, bool DrawAll, Band& band,
                                      bool lastWindow)
{
    // Prints rows from the cursor until the area is full or the rows end, and leaves the cursor on
    // the first row not printed. AdvanceColumnWindow depends on that position when it starts the
    // next band.
    TemplateDataset& grid = *m_tpl.GridData;
    const int x0 = g.Left + ox;
    const int top = g.Top + oy + (headerPrinted ? g.headerLevels() * g.FixHeight : 0);
    const int bottom = g.Top + g.Height + oy;
    const bool vlines = g.PrintVLine || DrawAll;
    const bool hlines = g.PrintHLine || DrawAll;
    const QColor lineColor = WindowsColor(g.LineColor);
    const PageTextFont detailFont = PageFont(g.DetailFont);
    const double halfWide = HalfWideCharWidth(detailFont);
    const double lineHeight = LineHeight(detailFont);
    const int marker = MarkerColumn(g);
    const std::vector<int> cols = PrintableCols(g);
    int width = 0;
    for (int i : cols)
        width += g.Cols[size_t(i)].Width;
    // The height of a row never depends on the window: every window of the same rows
    // then ends its page on the same row.
    std::vector<int> measured;
    for (int i = 0; i < int(g.Cols.size()); ++i) {
        const TxxGridCol& c = g.Cols[size_t(i)];
        if (c.Present && c.Visual && c.Print)
            measured.push_back(i);
    }
    // With an Interval of 5, rules come after rows 5, 10 and so on of the page; with 0 or less,
    // after each row.
    auto hRule = [&](int y, int rowsOnPage) {
        if (hlines && (g.Interval <= 0 || rowsOnPage % g.Interval == 0))
            m_doc.addLine(x0, y, x0 + width, y, 1, lineColor);
    };

    int y = top;
    int rowsOnPage = 0;
    // A row is at least one unit high, so that filling the rest of the area can count rows.
    int rowHeight = std::max(1, g.DetailHeight);
    // The room is tested after a row is drawn, so each call prints at least one. A row taller than
    // the whole area thus still moves the printing forward.
    while (!grid.eof()) {
        // 1. The row is as tall as its fullest cell needs.
        rowHeight = DetailRowHeight(g, measured, halfWide, lineHeight);
        // Read before the cursor moves on, to be compared with the following row. The end of the
        // rows closes the last group too.
        const QString markerValue = marker >= 0 ? m_tpl.GetGridCellText(g.Cols[size_t(marker)].Field) : QString();
        // 2. Cells, with their summaries; in the workbook the next row.
        DrawDetailCells(g, cols, band, x0, y, rowHeight, vlines, lineColor);
        // 3. Next row; a change of the marker column closes a group with a rule.
        grid.next();
        y += rowHeight;
        ++rowsOnPage;
        if (marker >= 0) {
            const bool changed = grid.eof() || m_tpl.GetGridCellText(g.Cols[size_t(marker)].Field) != markerValue;
            if (changed)
                m_doc.addLine(x0, y, x0 + width, y, 1, lineColor);
        }
        // 4. Horizontal rule under every row or every Interval-th.
        hRule(y, rowsOnPage);
        // 5. Page summary.
        const bool ended = grid.eof();
        // With HasPageSummary the summary is due as soon as another row of this height would not
        // fit: at y 960, row height 60 and bottom 1000, 1020 is beyond the area. Without it, y
        // itself must have passed the bottom, or the rows must have ended.
        if (ended || (g.HasPageSummary ? y + rowHeight > bottom : y > bottom)) {
            if (ended && g.FillAll) {
                // Whole rows only: from y 700 to bottom 1000 with rows of 60 there are 5 empty
                // ones.
                const int empty = bottom > y ? (bottom - y) / rowHeight : 0;
                for (int k = 0; k < empty; ++k) {
                    int ex = x0;
                    for (int i : cols) {
                        ex += g.Cols[size_t(i)].Width;
                        if (vlines)
                            m_doc.addLine(ex, y, ex, y + rowHeight, 1, lineColor);
                    }
                    y += rowHeight;
                    if (hlines)
                        m_doc.addLine(x0, y, x0 + width, y, 1, lineColor);
                }
            }
            const bool drawn = DrawSummaryRow(g, x0, y, false, vlines);
            for (TxxGridCol& c : g.Cols) {
                c.PageSet.Count = 0;
                c.PageSet.Sum = Money();
            }
            if (drawn) {
                y += g.DetailHeight;
                hRule(y, rowsOnPage);
            }
        }
        // 6. The page is full.
        if (y + rowHeight > bottom)
            break;
    }
    if (grid.eof()) {
        if (DrawSummaryRow(g, x0, y, true, vlines))
            y += g.DetailHeight;
        // The totals must last until the final window of the closing rows. A column shared by two
        // windows is added up under the first alone, so clearing in between would print it as zero
        // under the second.
        if (lastWindow)
            for (TxxGridCol& c : g.Cols) {
                c.TotalSet.Count = 0;
                c.TotalSet.Sum = Money();
            }
    }
    DrawDetailBorder(g, x0, top, y, width, headerPrinted, vlines, hlines, marker >= 0);
    if (Mirror) {
        // Without a printed header the borders start at the first data row.
        if (m_mirrorTop == 0)
            m_mirrorTop = m_mirrorFirstData;
        MirrorPageEnd(g, cols, rowHeight);
    }
}

// Works out a summary text that names other columns, using page or grand figures as Total says.
// One kind of operator is applied per expression, looked for in the order + - * / and ||, and the
// expression is split at that one alone. A part that names no column is left out of the
// arithmetic.
QString TemplateRenderer::EvalSummary(const TxxGrid& g, const QString& expression, bool Total) const
{
    // Columns that are present but hidden can be named too, so an expression may use figures that
    // are not printed. But only columns drawn in a window have been counted or summed.
    auto columnOf = [&g](const QString& part) -> const TxxGridCol* {
        const QString name = part.trimmed();
        if (name.isEmpty())
            return nullptr;
        for (const TxxGridCol& c : g.Cols)
            if (c.Present && c.Field.trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    };
    auto summaryText = [Total](const TxxGridCol& c) {
        const GridSummarySet& s = Total ? c.TotalSet : c.PageSet;
        if (c.DataType == 1)
            return QString::number(s.Count);
        if (c.DataType == 2)
            return s.sumText();
        return s.Text;
    };
    auto valueOf = [&](const TxxGridCol& c, bool* ok = nullptr) { return TemplateNumber(summaryText(c), ok); };
    auto result = [](double v) { return FormatTemplateNumber(RoundTo2Even(v)); };

    if (expression.contains(u'+')) {
        double sum = 0;
        for (const QString& part : expression.split(u'+'))
            if (const TxxGridCol* c = columnOf(part))
                sum += valueOf(*c);
        return result(sum);
    }
    if (expression.contains(u'-')) {
        const QStringList parts = expression.split(u'-');
        const TxxGridCol* first = columnOf(parts.front());
        // A first part without a column counts as 0, so "-A" gives the negative of A.
        double r = first ? valueOf(*first) : 0;
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (const TxxGridCol* c = columnOf(parts[i]))
                r -= valueOf(*c);
        return result(r);
    }
    if (expression.contains(u'*')) {
        double r = 1;
        for (const QString& part : expression.split(u'*'))
            if (const TxxGridCol* c = columnOf(part))
                r = RoundTo2Even(r * valueOf(*c));
        return result(r);
    }
    if (expression.contains(u'/')) {
        const QStringList parts = expression.split(u'/');
        const TxxGridCol* first = columnOf(parts.front());
        // A missing first part counts as 1. A divisor that is not a number is taken as 1 and a
        // zero divisor is skipped, so 10 divided by a column that sums to 0 stays 10.
        double r = first ? valueOf(*first) : 1;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const TxxGridCol* c = columnOf(parts[i]);
            if (!c)
                continue;
            bool ok = false;
            double d = valueOf(*c, &ok);
            if (!ok)
                d = 1;
            if (d == 0)
                continue;
            r = RoundTo2Even(r / d);
        }
        return result(r);
    }
    if (expression.contains(QStringLiteral("||"))) {
        QString r;
        // Joins texts: a part that names a column gives its trimmed summary, any other part is
        // kept literally, blanks included. This point is reached only when the expression holds
        // none of + - * /, so a literal cannot contain these signs.
        for (const QString& part : expression.split(QStringLiteral("||"))) {
            const TxxGridCol* c = columnOf(part);
            r += c ? summaryText(*c).trimmed() : part;
        }
        return r;
    }
    const TxxGridCol* c = columnOf(expression);
    if (!c)
        return {};
    QString t = summaryText(*c);
    // Cuts trailing blanks and control characters, line ends among them.
    while (!t.isEmpty() && t.back().unicode() <= 0x20)
        t.chop(1);
    return t;
}

// Fits a text into its box by making the font smaller, then centres it vertically. The rectangle
// is taken by value because it is moved before drawing.
void TemplateRenderer::DrawFitText(const QString& text, QRect rect, const TemplateFont& font, int align)
{
    if (text.isEmpty())
        return;
    PageTextFont f = PageFont(font);
    int size = int(f.Size);
    auto fontOf = [&f](int s) {
        PageTextFont r = f;
        r.Size = s;
        return r;
    };
    // First the size at which a single line fits the height, but not below 6; a font that is
    // smaller from the start keeps its size.
    while (rect.height() < LineHeight(fontOf(size)) && size > 6)
        --size;
    const int columns = TextColumns(text);
    // The number of lines is an estimate from the column count: 40 columns at a half width of 16
    // make 640 units, which is 3 lines in a box 290 wide. It has to be worked out again for each
    // size, as smaller characters need fewer lines.
    auto linesAt = [&](int s) {
        const double estimate = columns * HalfWideCharWidth(fontOf(s));
        return std::max(1, int(std::ceil(estimate / std::max(1, rect.width()))));
    };
    int lines = linesAt(size);
    bool fits = lines * LineHeight(fontOf(size)) <= rect.height();
    // Stops at the first size whose lines fit, or at 6, where a text that is still too long is
    // drawn from the top of the box.
    while (!fits && size >= 7) {
        --size;
        lines = linesAt(size);
        fits = lines * LineHeight(fontOf(size)) <= rect.height();
    }
    // Half the free height goes above the text: one line of 36 in a box of 60 moves down by 12.
    // The item is then aligned to the top, so the shift alone does the centring.
    if (fits)
        rect.translate(0, int((rect.height() - lines * LineHeight(fontOf(size))) / 2));
    const int a = align == 1 ? PageItem::Right : align == 2 ? PageItem::Center : PageItem::Left;
    m_doc.addText(rect.x(), rect.y(), rect.width(), rect.height(), fontOf(size), a, PageItem::Top, true, text);
}
