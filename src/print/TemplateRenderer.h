#pragma once
#include "print/PageModel.h"
#include "print/PrintTemplate.h"

#include <QRect>
#include <set>
#include <vector>

class QColor;
class TF1Book;

// Draws a TPrintTemplate onto the pages of a PageDocument: one record at a time, its free
// items (lines, labels, data fields) and its grid with merged headers, column windows,
// summaries and fill rows. All coordinates are the template's tenths of a millimetre.
class TemplateRenderer {
public:
    TemplateRenderer(TPrintTemplate& tpl, PageDocument& doc) : m_tpl(tpl), m_doc(doc) {}

    // While set (the preview offers its export), the grid with the title lines is also
    // written into this workbook, page after page, as it is drawn.
    TF1Book* Mirror = nullptr;

    // A line of the title list: the texts of the free items last drawn, those whose tops
    // lie within 2 mm of each other on one line, sorted by top.
    struct TitleLine {
        QString text;
        int fontSize = 9;
        bool bold = false;
        int top = 0;     // 0.1 mm, without the cell origin
        int height = 0;  // 0.1 mm
        bool aboveGrid = false;
    };
    const std::vector<TitleLine>& Titles() const { return m_titles; }

    // Draws the current record of the main dataset and starts the pages its layout
    // needs; Col and Row are the caller's cell counters (both 0 before the first record).
    // It never leaves the main dataset on another record than the one it drew.
    void DrawRecord(int& Col, int& Row, bool DrawAll);
    // The free items at an origin.
    void DrawItems(int originX, int originY, bool DrawAll);
    void DrawGridPages(bool DrawAll);
    void DrawGridCells(int& Col, int& Row, bool DrawAll);
    void NewPage() { m_doc.newPage(); }

    // Sets the grid's column window from its first column (see the .cpp).
    void FitColumns(TxxGrid& g);
    // Draws the header; returns its height.
    int DrawGridHeader(TxxGrid& g, int originX, int originY, bool DrawAll);
    // A summary expression over the page set (Total false) or the total set.
    QString EvalSummary(const TxxGrid& g, const QString& expression, bool Total) const;
    // Grid cell text shrunk to fit the rectangle, drawn word-wrapped.
    void DrawFitText(const QString& text, QRect rect, const TemplateFont& font, int align);

    // Sizes in tenths of a millimetre of the template's fonts, as the layout reckons them.
    static double HalfWideCharWidth(const PageTextFont& font);
    static double LineHeight(const PageTextFont& font);
    static PageTextFont PageFont(const TemplateFont& f, int sizeOverride = -1);

private:
    // Rows of the grid dataset drawn under one column window after another: each row is
    // counted into the totals once, under the first window that shows its column.
    struct Band {
        int start = 0;
        std::set<int> totalled;
        std::set<int> windowCols;
    };
    bool Printable(const TxxGrid& g, int i) const;
    std::vector<int> PrintableCols(const TxxGrid& g) const;
    void ResetColumnWindow(TxxGrid& g);
    bool AdvanceColumnWindow(TxxGrid& g, Band& band);
    int LastScrollable(const TxxGrid& g) const;
    int MarkerColumn(const TxxGrid& g) const;
    void ApplyMasterLink(const TxxGrid& g);
    void DrawGridWindow(TxxGrid& g, int originX, int originY, bool DrawAll, Band& band);
    void DrawGridDetail(TxxGrid& g, int originX, int originY, bool headerPrinted, bool DrawAll, Band& band,
                        bool lastWindow);
    // A row is as tall as its fullest cell needs, never less than the detail height.
    int DetailRowHeight(const TxxGrid& g, const std::vector<int>& measured, double halfWide, double lineHeight) const;
    // One row's cells, counted into the page and total sets; in the workbook the next row.
    void DrawDetailCells(TxxGrid& g, const std::vector<int>& cols, Band& band, int x0, int y, int rowHeight,
                         bool vlines, const QColor& lineColor);
    void DrawDetailBorder(const TxxGrid& g, int x0, int top, int y, int width, bool headerPrinted, bool vlines,
                          bool hlines, bool marked);
    bool DrawSummaryRow(TxxGrid& g, int x0, int y, bool Total, bool vlines);
    void DrawItemText(const QString& text, int x, int y, int w, int h, const TemplateFont& font, int hAlign, int vAlign,
                      bool disperse);
    void ClearTotals(TxxGrid& g);
    void AddTitle(const QString& text, const TemplateFont& font, int top, int height);
    // The workbook side: a title line merged across the grid's columns; the header row of
    // a page (its title lines above it); a row of texts; the page's formats at its end.
    void WriteTitleRow(int row, const TitleLine& title, int cols);
    void MirrorPageEnd(const TxxGrid& g, const std::vector<int>& cols, int rowHeight);
    int CellWidth() const;
    int CellHeight() const;

    TPrintTemplate& m_tpl;
    PageDocument& m_doc;
    std::vector<TitleLine> m_titles;
    int m_mirrorTop = 0;        // the page's first row in the workbook (its header row)
    int m_mirrorFirstData = 0;  // the page's first row of data in the workbook
};
