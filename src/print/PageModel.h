#pragma once
#include <QColor>
#include <QString>
#include <vector>

class QFont;
class QPainter;

// The pages of one print, as what is drawn where: lines, filled rectangles and texts in
// tenths of a millimetre on paper set in millimetres. The renderer builds it once; the
// preview, the printer and the PDF paint it, and tests read it as text.

struct PageTextFont {
    QString Name;
    double Size = 9;  // points
    bool Bold = false;
    bool Italic = false;
    QColor Color = Qt::black;
};

struct PageItem {
    enum Kind { Line, Fill, Text };
    enum HAlign { Left = 0, Right = 1, Center = 2 };
    enum VAlign { Top = 0, Bottom = 1, Middle = 2 };
    Kind kind = Line;
    // Line: from (x, y) to (x2, y2). Fill and text: the rectangle x, y, w, h.
    int x = 0, y = 0, x2 = 0, y2 = 0, w = 0, h = 0;
    int penWidth = 1;
    QColor color = Qt::black;
    PageTextFont font;
    int hAlign = Left;
    int vAlign = Top;
    // Word-wrapped with an ellipsis where the text is cut (grid cells); otherwise one
    // line clipped to the rectangle.
    bool wrap = false;
    QString text;
};

class PageDocument {
public:
    // Paper in millimetres; orientation 0 portrait, 1 landscape (what the printer is told).
    void setPaper(int widthMm, int heightMm, int orientation);
    int paperWidthMm() const { return m_width; }
    int paperHeightMm() const { return m_height; }
    int orientation() const { return m_orientation; }

    // A document has at least one page while it is built: begin() starts page 1.
    void begin();
    void newPage();
    void end();
    bool building() const { return m_building; }

    int pageCount() const { return int(m_pages.size()); }
    const std::vector<PageItem>& page(int index) const { return m_pages[size_t(index)]; }

    void addLine(int x1, int y1, int x2, int y2, int penWidth, const QColor& color);
    void addFill(int x, int y, int w, int h, const QColor& color);
    void addText(int x, int y, int w, int h, const PageTextFont& font, int hAlign, int vAlign, bool wrap,
                 const QString& text);

    // The document as text: the paper, then each page and its items in drawing order.
    QString dump() const;

    // Paints page index (0-based) onto the painter's device; Scale is device pixels per
    // tenth of a millimetre.
    void paintPage(QPainter& painter, int index, double scale) const;

private:
    std::vector<PageItem>& current();

    int m_width = 210;
    int m_height = 297;
    int m_orientation = 0;
    bool m_building = false;
    std::vector<std::vector<PageItem>> m_pages;
};

// A colour of the template tables (a Windows colour integer: 0x00BBGGRR, or a system
// colour with the high bit set).
QColor WindowsColor(qint64 value);

// The font a template names, on this machine: Windows font names ("宋体", "黑体" …) fall
// back to the CJK font the scripts install, so no Chinese text prints as boxes.
QFont TemplateQFont(const PageTextFont& font);
// Registers those fallbacks once per process.
void EnsureTemplateFonts();
