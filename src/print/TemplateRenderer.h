#pragma once
#include "print/PageModel.h"
#include "print/PrintTemplate.h"

#include <QRect>
#include <set>

// Draws a TPrintTemplate onto the pages of a TPageDocument: one record at a time, its free
// items (lines, labels, data fields) and its grid with merged headers, column windows,
// summaries and fill rows. All coordinates are the template's tenths of a millimetre.
class TTemplateRenderer {
public:
    TTemplateRenderer(TPrintTemplate& tpl, TPageDocument& doc) : m_tpl(tpl), m_doc(doc) {}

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
    void DrawFitText(const QString& text, QRect rect, const TTemplateFont& font, int align);

    // Sizes in tenths of a millimetre of the template's fonts, as the layout reckons them.
    static double HalfWideCharWidth(const TPageFont& font);
    static double LineHeight(const TPageFont& font);
    static TPageFont PageFont(const TTemplateFont& f, int sizeOverride = -1);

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
    bool DrawSummaryRow(TxxGrid& g, int x0, int y, bool Total, bool vlines);
    void DrawItemText(const QString& text, int x, int y, int w, int h, const TTemplateFont& font, int hAlign,
                      int vAlign, bool disperse);
    void ClearTotals(TxxGrid& g);
    int CellWidth() const;
    int CellHeight() const;

    TPrintTemplate& m_tpl;
    TPageDocument& m_doc;
};
