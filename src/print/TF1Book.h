#pragma once
#include <QColor>
#include <QList>
#include <QMap>
#include <QRect>
#include <QString>

class PageDocument;

// The workbook of the grid printer: one sheet of cells with texts, fonts, alignment,
// number formats, borders, merged ranges, column widths and row heights, in the units
// the grid printer was laid out in: column widths in 1/256 of a character width, row
// heights in twentieths of a point (twips), font sizes in points. Rows and columns count
// from 1. It is shown by F1Sheet, paged into a PageDocument for printing and written
// as an .xlsx file.
class TF1Book {
public:
    enum HAlign { HGeneral, HLeft, HCenter, HRight };
    enum VAlign { VTop, VCenter, VBottom };
    enum NumberFormat { NfGeneral, NfCurrency, NfThousands, NfPercent };

    struct Format {
        QString fontName = QStringLiteral("宋体");
        double fontSize = 9;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        HAlign hAlign = HGeneral;
        VAlign vAlign = VBottom;
        bool wordWrap = false;
        NumberFormat numberFormat = NfGeneral;
        bool borderLeft = false, borderTop = false, borderRight = false, borderBottom = false;
        QColor borderColor = Qt::black;
        QColor fill;  // invalid: none
        bool operator==(const Format& o) const = default;
    };

    TF1Book() = default;
    void clear();

    void setText(int row, int col, const QString& text);
    QString text(int row, int col) const;
    // The text as the cell shows it: a number in a number format is written by it.
    QString shownText(int row, int col) const;
    // Whether the cell's text is a number (plain digits with an optional sign, fraction
    // and nothing else: a code with leading zeros stays text).
    bool isNumber(int row, int col) const;
    static bool IsNumberText(const QString& text);

    Format format(int row, int col) const;
    Format& formatRef(int row, int col);
    // Applies a change to the format of every cell of a range.
    template <typename F> void changeRange(const QRect& range, F change)
    {
        for (int r = range.top(); r <= range.bottom(); ++r)
            for (int c = range.left(); c <= range.right(); ++c)
                change(formatRef(r, c));
    }

    void setColWidth(int col, int width);
    int colWidth(int col) const;  // default 2340 (about nine characters)
    void setRowHeight(int row, int height);
    int rowHeight(int row) const;  // default 255

    // Merged ranges (QRect: left/top the first column/row, right/bottom the last).
    void merge(int row1, int col1, int row2, int col2);
    const QList<QRect>& merges() const { return m_merges; }
    // The merged range a cell lies in, or the cell itself.
    QRect mergeAt(int row, int col) const;

    // Borders of a range: outer lines, inner lines, or none.
    void setBorders(const QRect& range, bool outer, bool inner);
    void clearBorders(const QRect& range);

    // The last row and column holding anything (0 when empty); the used area runs from
    // cell (1, 1) to them. The last row may be set lower (the spacer row left out of a save).
    int lastRow() const { return m_lastRow; }
    int lastCol() const { return m_lastCol; }
    void setLastRow(int row) { m_lastRow = row; }
    void setLastCol(int col) { m_lastCol = col; }

    QRect selection() const { return m_selection; }
    void setSelection(const QRect& r) { m_selection = r; }
    int viewScale() const { return m_scale; }
    void setViewScale(int percent) { m_scale = percent; }

    // The text at the right of each printed page's head, "&[Page]" standing for the page's
    // number ("第: &[Page] 页"); empty: none. The sheet's cells do not hold it.
    void setPageHead(const QString& text) { m_pageHead = text; }
    const QString& pageHead() const { return m_pageHead; }

    // The sheet on pages of paper (millimetres, portrait unless it is wider than tall):
    // columns that do not fit side by side are scaled down to the page width, rows run
    // on over as many pages as they need.
    void RenderPages(PageDocument& doc, int paperWidthMm = 210, int paperHeightMm = 297) const;

    // Writes the used area as an .xlsx workbook. False with the reason in *error.
    bool WriteXlsx(const QString& fileName, QString* error = nullptr) const;
    // Reads the first sheet of an .xlsx workbook in place of the book's content (the view
    // scale stays). False with the reason in *error, the book then unchanged.
    bool ReadXlsx(const QString& fileName, QString* error = nullptr);

    // Sizes on paper, in tenths of a millimetre.
    static double ColWidthToTenthMm(int width);
    static double RowHeightToTenthMm(int height);

private:
    struct Cell {
        QString text;
        Format format;
    };
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    void grow(int row, int col);

    QMap<quint64, Cell> m_cells;
    QMap<int, int> m_colWidths;
    QMap<int, int> m_rowHeights;
    QList<QRect> m_merges;
    int m_lastRow = 0;
    int m_lastCol = 0;
    QRect m_selection{1, 1, 1, 1};
    int m_scale = 100;
    QString m_pageHead;
};
