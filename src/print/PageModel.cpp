/*
 * Records a print as pages of lines, fills and texts in tenths of a millimetre, and later replays
 * them. The add methods append to the last page, so the order of calls is the drawing order and
 * later items cover earlier ones. paintPage multiplies the stored measures by the caller's scale,
 * which lets one document serve a screen and a printer, while dump writes the same items unscaled.
 * Fonts pass through TemplateQFont, which installs the font substitutions before it builds a font.
 */
#include "print/PageModel.h"

#include "core_ui/ProgramFonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

void PageDocument::setPaper(int widthMm, int heightMm, int orientation)
{
    m_width = widthMm;
    m_height = heightMm;
    m_orientation = orientation;
}

void PageDocument::begin()
{
    // Pages of an earlier build are dropped, but the paper set by setPaper stays. Page 1 exists
    // from here on, so a caller calls newPage only from the second page onward.
    m_pages.clear();
    m_pages.emplace_back();
    m_building = true;
}

void PageDocument::newPage()
{
    m_pages.emplace_back();
}

void PageDocument::end()
{
    m_building = false;
}

std::vector<PageItem>& PageDocument::current()
{
    // Items added before begin() get a page of their own here, since back() on an empty vector is
    // undefined. The returned reference must not be kept over newPage(), which can move the pages
    // in memory.
    if (m_pages.empty())
        m_pages.emplace_back();
    return m_pages.back();
}

void PageDocument::addLine(int x1, int y1, int x2, int y2, int penWidth, const QColor& color)
{
    PageItem i;
    i.kind = PageItem::Line;
    i.x = x1;
    i.y = y1;
    i.x2 = x2;
    i.y2 = y2;
    i.penWidth = penWidth;
    i.color = color;
    current().push_back(i);
}

void PageDocument::addFill(int x, int y, int w, int h, const QColor& color)
{
    PageItem i;
    i.kind = PageItem::Fill;
    i.x = x;
    i.y = y;
    i.w = w;
    i.h = h;
    i.color = color;
    current().push_back(i);
}

void PageDocument::addText(int x, int y, int w, int h, const PageTextFont& font, int hAlign, int vAlign, bool wrap,
                           const QString& text)
{
    PageItem i;
    i.kind = PageItem::Text;
    i.x = x;
    i.y = y;
    i.w = w;
    i.h = h;
    i.font = font;
    // The colour is stored twice: paintPage sets its pen from the item's colour, dump prints the
    // one in the font.
    i.color = font.Color;
    i.hAlign = hAlign;
    i.vAlign = vAlign;
    i.wrap = wrap;
    i.text = text;
    current().push_back(i);
}

namespace {

QString quoted(const QString& s)
{
    QString r = s;
    // Backslashes are doubled first. Done last, this would also double those the other
    // replacements add, and a line break would come out as two backslashes and an n.
    r.replace(u'\\', QStringLiteral("\\\\"));
    r.replace(u'"', QStringLiteral("\\\""));
    r.replace(u'\n', QStringLiteral("\\n"));
    r.replace(u'\r', QStringLiteral("\\r"));
    r.replace(u'\t', QStringLiteral("\\t"));
    return u'"' + r + u'"';
}

QString alignText(const PageItem& i)
{
    // The order of both tables must follow the values of HAlign and VAlign, for example 1 is right
    // and bottom, 2 is center and middle.
    static const char* h[] = {"left", "right", "center"};
    static const char* v[] = {"top", "bottom", "middle"};
    return QString::fromLatin1(h[i.hAlign % 3]) + u',' + QString::fromLatin1(v[i.vAlign % 3]) + u',' +
           (i.wrap ? QStringLiteral("wrap") : QStringLiteral("line"));
}

QString fontText(const PageTextFont& f)
{
    QString style;
    if (f.Bold)
        style += u'b';
    if (f.Italic)
        style += u'i';
    if (style.isEmpty())
        style = QStringLiteral("-");
    return quoted(f.Name) + u' ' + QString::number(f.Size) + u' ' + style + u' ' + f.Color.name();
}

}  // namespace

QString PageDocument::dump() const
{
    QString out = QStringLiteral("paper %1x%2 %3\n")
                      .arg(m_width)
                      .arg(m_height)
                      .arg(m_orientation == 1 ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    for (size_t p = 0; p < m_pages.size(); ++p) {
        out += QStringLiteral("page %1\n").arg(p + 1);
        for (const PageItem& i : m_pages[p]) {
            switch (i.kind) {
            case PageItem::Line:
                out += QStringLiteral("  line %1,%2 %3,%4 w%5 %6\n")
                           .arg(i.x)
                           .arg(i.y)
                           .arg(i.x2)
                           .arg(i.y2)
                           .arg(i.penWidth)
                           .arg(i.color.name());
                break;
            case PageItem::Fill:
                out +=
                    QStringLiteral("  fill %1,%2 %3x%4 %5\n").arg(i.x).arg(i.y).arg(i.w).arg(i.h).arg(i.color.name());
                break;
            case PageItem::Text:
                // The three strings go in through one arg() call, which fills them in a single
                // pass. In chained calls a marker such as %6 inside a font name would be filled by
                // the next string.
                out += QStringLiteral("  text %1,%2 %3x%4 %5 %6 %7\n")
                           .arg(i.x)
                           .arg(i.y)
                           .arg(i.w)
                           .arg(i.h)
                           .arg(fontText(i.font), alignText(i), quoted(i.text));
                break;
            }
        }
    }
    return out;
}

namespace {

// Word-wrapped text in a rectangle; when it does not all fit, the last line shown ends in
// an ellipsis.
void paintWrapped(QPainter& p, const QRectF& r, const QFont& f, Qt::Alignment h, const QString& text)
{
    // The layout measures with the painter's device, so lines break by the metrics they are drawn
    // with.
    QTextLayout layout(text, f, p.device());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    opt.setAlignment(h);
    layout.setTextOption(opt);
    struct Kept {
        // Index of the line's first character in the text, and its top relative to the rectangle.
        int start;
        double y;
    };
    std::vector<Kept> kept;
    bool cut = false;
    double y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(r.width());
        // The first line is kept even when it is taller than the rectangle; the clip then trims
        // it. The 0.01 absorbs rounding. With a height of 100 and lines of 30, those at 0, 30 and
        // 60 stay, and the fourth (90 + 30 = 120) sets cut.
        if (!kept.empty() && y + line.height() > r.height() + 0.01) {
            cut = true;
            break;
        }
        line.setPosition(QPointF(0, y));
        kept.push_back({line.textStart(), y});
        y += line.height();
    }
    layout.endLayout();
    p.save();
    p.setClipRect(r);
    p.setFont(f);
    const QFontMetricsF fm(f, p.device());
    for (size_t i = 0; i < kept.size(); ++i) {
        if (cut && i + 1 == kept.size()) {
            // The last kept line is drawn anew from its start to the end of the whole text. That
            // is more than fits, so elidedText shortens it and adds the ellipsis.
            const QString rest = text.mid(kept[i].start);
            const QString shown = fm.elidedText(rest, Qt::ElideRight, r.width());
            p.drawText(QRectF(r.left(), r.top() + kept[i].y, r.width(), fm.height()),
                       int(h) | Qt::AlignTop | Qt::TextSingleLine, shown);
        } else {
            layout.lineAt(int(i)).draw(&p, r.topLeft());
        }
    }
    p.restore();
}

}  // namespace

void PageDocument::paintPage(QPainter& p, int index, double scale) const
{
    if (index < 0 || index >= pageCount())
        return;
    // A stored point size is multiplied by scale x 254 / dpi. At 96 dpi the natural scale is 96 /
    // 254 = 0.378, which gives a factor of 1; at a zoom of two the scale is 0.756 and 9 points
    // become 18.
    const double dpi = p.device() ? p.device()->logicalDpiY() : 96.0;
    // Point sizes keep their size on paper whatever the device's resolution.
    const double pointScale = scale * 254.0 / dpi;
    p.save();
    p.setBackgroundMode(Qt::TransparentMode);
    for (const PageItem& i : m_pages[size_t(index)]) {
        switch (i.kind) {
        case PageItem::Line: {
            QPen pen(i.color);
            // Thin lines stay visible on coarse devices: a width of 1 at scale 0.378 would be
            // 0.378 pixels and is raised to 1.
            pen.setWidthF(std::max(1.0, i.penWidth * scale));
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
            p.drawLine(QPointF(i.x * scale, i.y * scale), QPointF(i.x2 * scale, i.y2 * scale));
            break;
        }
        case PageItem::Fill:
            p.fillRect(QRectF(i.x * scale, i.y * scale, i.w * scale, i.h * scale), i.color);
            break;
        case PageItem::Text: {
            PageTextFont pf = i.font;
            // The lower bound keeps the size positive, because TemplateQFont replaces a size of
            // zero or less by 9 points.
            pf.Size = std::max(0.5, pf.Size * pointScale);
            const QFont f = TemplateQFont(pf);
            const QRectF r(i.x * scale, i.y * scale, i.w * scale, i.h * scale);
            const Qt::Alignment h = i.hAlign == PageItem::Right    ? Qt::AlignRight
                                    : i.hAlign == PageItem::Center ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft;
            p.setPen(i.color);
            // Wrapped text starts at the top of its rectangle; vAlign counts only for the
            // single-line case.
            if (i.wrap) {
                paintWrapped(p, r, f, h, i.text);
            } else {
                const Qt::Alignment v = i.vAlign == PageItem::Bottom   ? Qt::AlignBottom
                                        : i.vAlign == PageItem::Middle ? Qt::AlignVCenter
                                                                       : Qt::AlignTop;
                // The inner save and restore confine the clip to this text, otherwise the next
                // items would be clipped to it too.
                p.save();
                p.setClipRect(r);
                p.setFont(f);
                p.drawText(r, int(h | v) | Qt::TextSingleLine, i.text);
                p.restore();
            }
            break;
        }
        }
    }
    p.restore();
}

QColor WindowsColor(qint64 value)
{
    // Narrowing to 32 bits lets a negative stored integer work: -16777211 becomes 0xFF000005,
    // whose high bit marks a system colour and whose low byte 5 selects white.
    const quint32 v = quint32(value);
    if (v & 0x80000000u) {
        // System colours: the few the templates use, as a default Windows shows them.
        switch (v & 0xFFu) {
        case 5:   // clWindow
        case 14:  // clHighlightText
            return Qt::white;
        case 4:   // clMenu
        case 15:  // clBtnFace
            return QColor(0xF0, 0xF0, 0xF0);
        case 16:  // clBtnShadow
            return QColor(0xA0, 0xA0, 0xA0);
        default:
            return Qt::black;
        }
    }
    if (v > 0xFFFFFFu)
        return Qt::black;  // clNone, clDefault
    // Red sits in the lowest byte, the reverse of the usual RRGGBB: 0x00FF8000 gives red 0, green
    // 128, blue 255.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void EnsureTemplateFonts()
{
    InstallFontSubstitutions();
}

QFont TemplateQFont(const PageTextFont& font)
{
    EnsureTemplateFonts();
    QFont f;
    QStringList families;
    // The named family comes first and the program's family stands behind it as fallback; with a
    // blank name the program's family is the only one.
    if (!font.Name.trimmed().isEmpty())
        families << font.Name.trimmed();
    families << ProgramFontFamily();
    f.setFamilies(families);
    f.setPointSizeF(font.Size > 0 ? font.Size : 9);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    return f;
}
