/*
 * Keeps one sheet in sparse maps and turns it into printed pages or a workbook file. Cells are
 * stored under a key packed from row and column, while setText and merge also stretch the used
 * area through grow. RenderPages and WriteXlsx both walk that area from cell (1, 1) to the last
 * row and column and ask mergeAt at each cell, so a merged range comes out once, from its top left
 * cell. Formats, widths and heights set outside the used area are stored but do not enlarge it.
 */
#include "print/TF1Book.h"

#include "print/PageModel.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <map>

// The view scale and the page head are not part of the content and keep their values here.
void TF1Book::clear()
{
    m_cells.clear();
    m_colWidths.clear();
    m_rowHeights.clear();
    m_merges.clear();
    m_lastRow = 0;
    m_lastCol = 0;
    m_selection = QRect(1, 1, 1, 1);
}

// The used area grows and never shrinks here: emptying a cell's text leaves it as large as it was.
// A smaller area comes from clear, setLastRow or setLastCol.
void TF1Book::grow(int row, int col)
{
    m_lastRow = std::max(m_lastRow, row);
    m_lastCol = std::max(m_lastCol, col);
}

// Keeps the format the cell already has. An empty text still creates the cell and counts towards
// the used area; a row or column below 1 is ignored.
void TF1Book::setText(int row, int col, const QString& text)
{
    if (row < 1 || col < 1)
        return;
    m_cells[key(row, col)].text = text;
    grow(row, col);
}

// Looks up without inserting, so asking for a cell that was never written leaves the map as it is
// and gives an empty text.
QString TF1Book::text(int row, int col) const
{
    auto it = m_cells.constFind(key(row, col));
    return it == m_cells.constEnd() ? QString() : it->text;
}

// Decides both how a cell is shown and how it is written. "0", "-12.50" and a 15-digit number
// pass; "+5", ".5", "1,000", "007" and a 16-digit number stay text, as a double holds 15 digits
// without loss.
bool TF1Book::IsNumberText(const QString& text)
{
    // A code written with leading zeros ("000123") or a long number (an id card) keeps
    // its text: read as a number it would lose digits.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

bool TF1Book::isNumber(int row, int col) const
{
    return IsNumberText(text(row, col));
}

QString TF1Book::shownText(int row, int col) const
{
    const QString t = text(row, col);
    const Format f = format(row, col);
    if (f.numberFormat == NfGeneral || !IsNumberText(t))
        return t;
    const double v = t.toDouble();
    // Works on the absolute value, the sign being put in front afterwards: grouping "-123456.00"
    // directly would give "-,123,456.00". For 1234567.5 the text is "1234567.50" with the dot at
    // 7, so commas go in at 4 and then at 1, giving "1,234,567.50".
    auto grouped = [](double x) {
        QString s = QString::number(std::abs(x), 'f', 2);
        const qsizetype dot = s.indexOf(u'.');
        for (qsizetype i = dot - 3; i > 0; i -= 3)
            s.insert(i, u',');
        return s;
    };
    const QString sign = v < 0 ? QStringLiteral("-") : QString();
    switch (f.numberFormat) {
    case NfCurrency:
        return sign + QStringLiteral("¥") + grouped(v);
    case NfThousands:
        return sign + grouped(v);
    case NfPercent:
        // The cell holds the fraction: 0.125 is shown as "12.50%". A minus comes from the number
        // itself here, so sign is not added.
        return QString::number(v * 100, 'f', 2) + u'%';
    default:
        return t;
    }
}

TF1Book::Format TF1Book::format(int row, int col) const
{
    auto it = m_cells.constFind(key(row, col));
    return it == m_cells.constEnd() ? Format() : it->format;
}

// Creates the cell when it is missing but does not grow the used area. The reference points into
// the map, so use it at once and do not keep it across clear.
TF1Book::Format& TF1Book::formatRef(int row, int col)
{
    return m_cells[key(row, col)].format;
}

// A negative width becomes 0, and 0 means a hidden column: it takes no room on paper and is
// written to the workbook as hidden.
void TF1Book::setColWidth(int col, int width)
{
    m_colWidths[col] = std::max(0, width);
}

int TF1Book::colWidth(int col) const
{
    return m_colWidths.value(col, 2340);
}

void TF1Book::setRowHeight(int row, int height)
{
    m_rowHeights[row] = std::max(0, height);
}

// The default of 255 twips is 12.75 points.
int TF1Book::rowHeight(int row) const
{
    return m_rowHeights.value(row, 255);
}

// The corners may come in any order. A single cell is no merge and returns before the overlap
// check, so it does not undo an existing one. Since overlapping ranges are removed first, no two
// stored ranges share a cell, and mergeAt can return the first match.
void TF1Book::merge(int row1, int col1, int row2, int col2)
{
    const QRect r(QPoint(std::min(col1, col2), std::min(row1, row2)),
                  QPoint(std::max(col1, col2), std::max(row1, row2)));
    if (r.width() == 1 && r.height() == 1)
        return;
    // A new merge replaces the ones it overlaps, as a spreadsheet does.
    m_merges.removeIf([&](const QRect& m) { return m.intersects(r); });
    m_merges << r;
    grow(r.bottom(), r.right());
}

QRect TF1Book::mergeAt(int row, int col) const
{
    // In these rectangles x is the column and y the row, hence contains(col, row).
    for (const QRect& m : m_merges)
        if (m.contains(col, row))
            return m;
    return QRect(col, row, 1, 1);
}

// Switches lines on and leaves existing ones alone. An inner line is set on both cells that share
// it, as the right side of one and the left side of the next; clearBorders has to undo both.
void TF1Book::setBorders(const QRect& range, bool outer, bool inner)
{
    for (int r = range.top(); r <= range.bottom(); ++r) {
        for (int c = range.left(); c <= range.right(); ++c) {
            Format& f = formatRef(r, c);
            const bool top = r == range.top(), bottom = r == range.bottom();
            const bool left = c == range.left(), right = c == range.right();
            if (top ? outer : inner)
                f.borderTop = true;
            if (bottom ? outer : inner)
                f.borderBottom = true;
            if (left ? outer : inner)
                f.borderLeft = true;
            if (right ? outer : inner)
                f.borderRight = true;
        }
    }
}

void TF1Book::clearBorders(const QRect& range)
{
    changeRange(range, [](Format& f) { f.borderLeft = f.borderTop = f.borderRight = f.borderBottom = false; });
    // The neighbours' lines along the range are its lines too.
    for (int r = range.top(); r <= range.bottom(); ++r) {
        // The contains test keeps this from creating empty cells around the range just to switch
        // off a line they do not have.
        if (range.left() > 1 && m_cells.contains(key(r, range.left() - 1)))
            formatRef(r, range.left() - 1).borderRight = false;
        if (m_cells.contains(key(r, range.right() + 1)))
            formatRef(r, range.right() + 1).borderLeft = false;
    }
    for (int c = range.left(); c <= range.right(); ++c) {
        if (range.top() > 1 && m_cells.contains(key(range.top() - 1, c)))
            formatRef(range.top() - 1, c).borderBottom = false;
        if (m_cells.contains(key(range.bottom() + 1, c)))
            formatRef(range.bottom() + 1, c).borderTop = false;
    }
}

// The default width of 2340 is 9.14 characters, about 64 pixels, which makes 169 tenths of a
// millimetre.
double TF1Book::ColWidthToTenthMm(int width)
{
    // A character of the default font is about 7 pixels at 96 dots per inch.
    return width / 256.0 * 7.0 * 254.0 / 96.0;
}

// There are 1440 twips and 254 tenths of a millimetre to an inch, so the default height of 255
// gives about 45.
double TF1Book::RowHeightToTenthMm(int height)
{
    return height * 254.0 / 1440.0;
}

void TF1Book::RenderPages(PageDocument& doc, int paperWidthMm, int paperHeightMm) const
{
    const int margin = 150;  // 15 mm
    // x[c] is the left edge of column c and x[c + 1] its right edge. Columns count from 1, so two
    // extra entries are needed for the last edge, which is also the total width.
    std::vector<double> x(size_t(m_lastCol) + 2, 0.0);
    for (int c = 1; c <= m_lastCol; ++c)
        x[size_t(c) + 1] = x[size_t(c)] + ColWidthToTenthMm(colWidth(c));
    const double total = x[size_t(m_lastCol) + 1];
    bool landscape = false;
    // Portrait paper is turned before anything is scaled. On 210 x 297 mm a sheet 2000 wide
    // exceeds the 1800 between the margins but fits the 2670 of the turned page at full size; one
    // 3000 wide is turned and also scaled by 0.89.
    if (total > paperWidthMm * 10 - 2 * margin && paperHeightMm > paperWidthMm) {
        landscape = true;
        std::swap(paperWidthMm, paperHeightMm);
    }
    const double room = paperWidthMm * 10 - 2 * margin;
    const double s = total > room && total > 0 ? room / total : 1.0;
    doc.setPaper(paperWidthMm, paperHeightMm, landscape ? 1 : 0);
    doc.begin();
    int pageNo = 1;
    // The page's head in the top margin, at the right of the printed width.
    const auto head = [&] {
        // pageNo is captured by reference, so it must be raised before head is called for a new
        // page.
        if (m_pageHead.isEmpty())
            return;
        PageTextFont pf;
        pf.Name = QStringLiteral("宋体");
        pf.Size = 9;
        QString t = m_pageHead;
        t.replace(QStringLiteral("&[Page]"), QString::number(pageNo));
        doc.addText(margin, margin / 3, int(room), margin / 2, pf, PageItem::Right, PageItem::Middle, false, t);
    };
    head();
    const double bottom = paperHeightMm * 10 - margin;
    double y = margin;
    // Each edge is rounded from its distance to the margin, not added up from rounded widths, so
    // neighbouring cells share the same edge and errors do not build up.
    auto X = [&](int col) { return int(margin + x[size_t(col)] * s + 0.5); };
    for (int r = 1; r <= m_lastRow; ++r) {
        const double h = RowHeightToTenthMm(rowHeight(r)) * s;
        // A row that does not fit starts a new page. The test on y leaves a row taller than the
        // page where it is when it already stands at the top; otherwise an empty page would come
        // before it.
        if (y + h > bottom && y > margin) {
            doc.newPage();
            ++pageNo;
            head();
            y = margin;
        }
        for (int c = 1; c <= m_lastCol; ++c) {
            const QRect m = mergeAt(r, c);
            if (m.top() != r || m.left() != c)
                continue;
            // The merged range is drawn from its first row with the height of all its rows, while
            // y later moves on by the current row alone.
            double mh = 0;
            for (int rr = m.top(); rr <= m.bottom(); ++rr)
                mh += RowHeightToTenthMm(rowHeight(rr)) * s;
            const int x1 = X(m.left()), x2 = X(m.right() + 1);
            const int y1 = int(y + 0.5), y2 = int(y + mh + 0.5);
            // Hidden columns and rows of no height end up without extent and draw nothing.
            if (x2 <= x1 || y2 <= y1)
                continue;
            const Format f = format(r, c);
            if (f.fill.isValid() && f.fill != Qt::white)
                doc.addFill(x1, y1, x2 - x1, y2 - y1, f.fill);
            // A merged range takes its lines from the cells along its edges.
            const Format right = format(r, m.right());
            const Format low = format(m.bottom(), c);
            if (f.borderTop)
                doc.addLine(x1, y1, x2, y1, 2, f.borderColor);
            if (low.borderBottom)
                doc.addLine(x1, y2, x2, y2, 2, low.borderColor);
            if (f.borderLeft)
                doc.addLine(x1, y1, x1, y2, 2, f.borderColor);
            if (right.borderRight)
                doc.addLine(x2, y1, x2, y2, 2, right.borderColor);
            const QString t = shownText(r, c);
            if (t.isEmpty())
                continue;
            PageTextFont pf;
            pf.Name = f.fontName;
            pf.Size = f.fontSize * s;
            pf.Bold = f.bold;
            pf.Italic = f.italic;
            // General alignment depends on the content: numbers go right, other texts left. The
            // stored text is tested, since the shown one may carry a currency sign or commas.
            const int h0 = f.hAlign == HLeft     ? PageItem::Left
                           : f.hAlign == HCenter ? PageItem::Center
                           : f.hAlign == HRight  ? PageItem::Right
                           : isNumber(r, c)      ? PageItem::Right
                                                 : PageItem::Left;
            const int v0 = f.vAlign == VTop ? PageItem::Top : f.vAlign == VCenter ? PageItem::Middle : PageItem::Bottom;
            const int pad = 8;
            // The text keeps 0.8 mm from the lines on either side; the lower limit of 1 stops a
            // very narrow column from giving a negative width.
            doc.addText(x1 + pad, y1, std::max(1, x2 - x1 - 2 * pad), y2 - y1, pf, h0, v0, f.wordWrap, t);
        }
        y += h;
    }
    doc.end();
}

namespace {

// Makes one workbook format for each distinct cell format and hands it out again for equal cells.
// The workbook owns the formats, so the pointers are good until it is closed.
struct XlsxFormats {
    lxw_workbook* book;
    std::map<QString, lxw_format*> made;

    lxw_format* get(const TF1Book::Format& f)
    {
        // The key has to name each field of Format: a field left out would let two different
        // formats share one entry. The default format gives "宋体|9|0000|0|2|0|0|0000||#000000".
        const QString k = QStringLiteral("%1|%2|%3%4%5%6|%7|%8|%9|%10|%11%12%13%14|%15|%16")
                              .arg(f.fontName)
                              .arg(f.fontSize)
                              .arg(int(f.bold))
                              .arg(int(f.italic))
                              .arg(int(f.underline))
                              .arg(int(f.strikeOut))
                              .arg(int(f.hAlign))
                              .arg(int(f.vAlign))
                              .arg(int(f.wordWrap))
                              .arg(int(f.numberFormat))
                              .arg(int(f.borderLeft))
                              .arg(int(f.borderTop))
                              .arg(int(f.borderRight))
                              .arg(int(f.borderBottom))
                              .arg(f.fill.isValid() ? f.fill.name() : QString())
                              .arg(f.borderColor.name());
        auto it = made.find(k);
        if (it != made.end())
            return it->second;
        lxw_format* x = workbook_add_format(book);
        format_set_font_name(x, f.fontName.toUtf8().constData());
        format_set_font_size(x, f.fontSize);
        if (f.bold)
            format_set_bold(x);
        if (f.italic)
            format_set_italic(x);
        if (f.underline)
            format_set_underline(x, LXW_UNDERLINE_SINGLE);
        if (f.strikeOut)
            format_set_font_strikeout(x);
        switch (f.hAlign) {
        case TF1Book::HLeft:
            format_set_align(x, LXW_ALIGN_LEFT);
            break;
        case TF1Book::HCenter:
            format_set_align(x, LXW_ALIGN_CENTER);
            break;
        case TF1Book::HRight:
            format_set_align(x, LXW_ALIGN_RIGHT);
            break;
        // With no alignment set, the spreadsheet program places numbers right and texts left by
        // itself, as RenderPages does.
        default:
            break;
        }
        format_set_align(x, f.vAlign == TF1Book::VTop      ? LXW_ALIGN_VERTICAL_TOP
                            : f.vAlign == TF1Book::VCenter ? LXW_ALIGN_VERTICAL_CENTER
                                                           : LXW_ALIGN_VERTICAL_BOTTOM);
        if (f.wordWrap)
            format_set_text_wrap(x);
        switch (f.numberFormat) {
        case TF1Book::NfCurrency:
            // The escaped bytes are "¥" in UTF-8. The reader recognises the currency format by
            // this sign.
            format_set_num_format(x, "\xC2\xA5#,##0.00");
            break;
        case TF1Book::NfThousands:
            format_set_num_format(x, "#,##0.00");
            break;
        case TF1Book::NfPercent:
            format_set_num_format(x, "0.00%");
            break;
        default:
            break;
        }
        // The library takes colours as plain RGB, so the alpha byte is masked off.
        const lxw_color_t line = lxw_color_t(f.borderColor.rgb() & 0xFFFFFF);
        if (f.borderLeft) {
            format_set_left(x, LXW_BORDER_THIN);
            format_set_left_color(x, line);
        }
        if (f.borderTop) {
            format_set_top(x, LXW_BORDER_THIN);
            format_set_top_color(x, line);
        }
        if (f.borderRight) {
            format_set_right(x, LXW_BORDER_THIN);
            format_set_right_color(x, line);
        }
        if (f.borderBottom) {
            format_set_bottom(x, LXW_BORDER_THIN);
            format_set_bottom_color(x, line);
        }
        if (f.fill.isValid()) {
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_bg_color(x, lxw_color_t(f.fill.rgb() & 0xFFFFFF));
        }
        made.emplace(k, x);
        return x;
    }
};

}  // namespace

// Writes the stored texts, not the shown ones: a number stays a number in the file and its number
// format does the showing.
bool TF1Book::WriteXlsx(const QString& fileName, QString* error) const
{
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* book = workbook_new(path.constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("无法创建文件: ") + fileName;
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    XlsxFormats formats{book, {}};
    for (int c = 1; c <= m_lastCol; ++c) {
        const int w = colWidth(c);
        // ReadXlsx turns the hidden mark back into width 0.
        if (w == 0) {
            lxw_row_col_options hidden{};
            hidden.hidden = 1;
            worksheet_set_column_opt(sheet, lxw_col_t(c - 1), lxw_col_t(c - 1), LXW_DEF_COL_WIDTH, nullptr, &hidden);
        } else {
            worksheet_set_column(sheet, lxw_col_t(c - 1), lxw_col_t(c - 1), w / 256.0, nullptr);
        }
    }
    for (int r = 1; r <= m_lastRow; ++r)
        if (m_rowHeights.contains(r))
            worksheet_set_row(sheet, lxw_row_t(r - 1), rowHeight(r) / 20.0, nullptr);
    for (int r = 1; r <= m_lastRow; ++r) {
        for (int c = 1; c <= m_lastCol; ++c) {
            const QRect m = mergeAt(r, c);
            if (m.width() > 1 || m.height() > 1) {
                if (m.top() != r || m.left() != c)
                    continue;
                // The last row may have been set above the end of a merged range. With the last
                // row at 4, a merge of rows 3 to 5 is written as rows 3 to 4.
                const int lastRow = std::min(m.bottom(), m_lastRow);
                if (lastRow < m.top())
                    continue;
                worksheet_merge_range(sheet, lxw_row_t(r - 1), lxw_col_t(c - 1), lxw_row_t(lastRow - 1),
                                      lxw_col_t(m.right() - 1), text(r, c).toUtf8().constData(),
                                      formats.get(format(r, c)));
                continue;
            }
            // Cells that were never touched are left out, but one with a format and no text is
            // written as a blank, or its borders and fill would be lost.
            if (!m_cells.contains(key(r, c)))
                continue;
            lxw_format* f = formats.get(format(r, c));
            const QString t = text(r, c);
            if (t.isEmpty())
                worksheet_write_blank(sheet, lxw_row_t(r - 1), lxw_col_t(c - 1), f);
            else if (IsNumberText(t))
                worksheet_write_number(sheet, lxw_row_t(r - 1), lxw_col_t(c - 1), t.toDouble(), f);
            else
                worksheet_write_string(sheet, lxw_row_t(r - 1), lxw_col_t(c - 1), t.toUtf8().constData(), f);
        }
    }
    // The file reaches the disk here, so an unwritable path shows up as an error of this call.
    // Closing also frees the workbook with its sheet and formats; none of them may be used
    // afterwards.
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return true;
}
