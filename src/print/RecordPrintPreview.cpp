/*
 * Flows a rich-text document onto the pages of a PageDocument and shows them in a modal print
 * preview. SetRecordText keeps a clone of the caller's text, LayPages lays out a second clone and
 * copies it line by line and run by run into page items, and Preview wraps that in a preview
 * window. QTextDocument does the line breaking; the page breaks are made here, always between two
 * lines. Positions and sizes are tenths of a millimetre throughout, while font sizes stay in
 * points.
 */
#include "print/RecordPrintPreview.h"

#include "core_ui/ModalDialogs.h"
#include "print/PageModel.h"
#include "print/TFrm_Tpl_Preview.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <cmath>

namespace {

constexpr int kRecordMargin = 100;  // tenths of a millimetre

// A device of 254 dots per inch: one dot is a tenth of a millimetre, the page model's unit,
// so the text is laid out in the measure it is drawn in.
QPaintDevice& RppDevice()
{
    // Static because the document layout keeps only a pointer to its paint device, so the device
    // has to outlive each document laid out on it.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        return img;
    }();
    return device;
}

// Reduces a run's format to what a page text can carry. A font sized in pixels reports a point
// size of -1, so it falls back to 10 points; a run without a foreground brush is drawn black.
PageTextFont RppFont(const QTextCharFormat& cf)
{
    const QFont font = cf.font();
    PageTextFont pf;
    const QStringList families = cf.fontFamilies().toStringList();
    pf.Name = families.isEmpty() ? font.family() : families.first();
    pf.Size = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    pf.Bold = font.bold();
    pf.Italic = font.italic();
    pf.Color = cf.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : cf.foreground().color();
    return pf;
}

}  // namespace

TfrmYs_printCzjl::TfrmYs_printCzjl() : m_rich(std::make_unique<QTextDocument>()) {}

TfrmYs_printCzjl::~TfrmYs_printCzjl() = default;

void TfrmYs_printCzjl::SetRecordText(const QTextDocument& rich)
{
    // clone() gives a new document without a parent, so the unique_ptr is its sole owner and the
    // caller's text stays untouched.
    m_rich.reset(rich.clone());
    QFont f = m_rich->defaultFont();
    f.setPointSizeF(10);
    m_rich->setDefaultFont(f);
}

void TfrmYs_printCzjl::LayPages(PageDocument& pages) const
{
    EnsureTemplateFonts();
    const int widthMm = PageWidth > 0 ? int(std::lround(PageWidth)) : 182;
    const int heightMm = PageLength > 0 ? int(std::lround(PageLength)) : 257;
    // Paper 182 mm wide gives 1820 - 200 = 1620 units of text. The lower bound matters for paper
    // of 20 mm or less, where the margins alone use up the sheet.
    const int boxWidth = std::max(1, widthMm * 10 - 2 * kRecordMargin);
    const int boxHeight = std::max(1, heightMm * 10 - 2 * kRecordMargin);

    // The font changes below alter the document, so they go to a copy and m_rich keeps the fonts
    // it was given.
    std::unique_ptr<QTextDocument> doc(m_rich->clone());
    // Every run is laid out in the fonts the pages are drawn in.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            QTextCursor c(doc.get());
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            QTextCharFormat cf;
            // SpecifiedOnly merges just the properties the template font sets; the run keeps the
            // others.
            cf.setFont(TemplateQFont(RppFont(f.charFormat())), QTextCharFormat::FontPropertiesSpecifiedOnly);
            c.mergeCharFormat(cf);
        }
    // Device, margin and width must be set before any line is read, as they decide where lines
    // break. Qt's own document margin is removed because kRecordMargin is added by hand when items
    // are placed.
    doc->documentLayout()->setPaintDevice(&RppDevice());
    doc->setDocumentMargin(0);
    doc->setTextWidth(boxWidth);

    pages.setPaper(widthMm, heightMm, widthMm > heightMm ? 1 : 0);
    pages.begin();
    // pageTop is the document height at which the current page begins. pageUsed stops a first line
    // taller than the box from leaving an empty page before it.
    double pageTop = 0;
    bool pageUsed = false;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lay = block.layout();
        if (!lay)
            continue;
        // Line positions are relative to their block, so the block's place in the document is
        // added to them.
        const QPointF at = doc->documentLayout()->blockBoundingRect(block).topLeft();
        const QString text = block.text();
        for (int i = 0; i < lay->lineCount(); ++i) {
            const QTextLine line = lay->lineAt(i);
            const double top = at.y() + line.y();
            // With a box of 2370 units, a line at 2350 that is 50 high would end at 2400, so it
            // opens a new page. pageTop becomes 2350 and the line lands exactly on the top margin.
            if (pageUsed && top + line.height() - pageTop > boxHeight) {
                pages.newPage();
                pageTop = top;
            }
            pageUsed = true;
            const double lineTop = kRecordMargin + top - pageTop;
            // The marker is not part of the block's text, so it is drawn separately beside the
            // first line, in a 4 mm box left of the text.
            if (i == 0 && block.textList()) {
                PageTextFont pf = RppFont(block.charFormat());
                pages.addText(kRecordMargin + int(std::lround(at.x())) - 40, int(std::lround(lineTop)), 40,
                              int(std::ceil(line.height())), pf, PageItem::Left, PageItem::Top, false,
                              QStringLiteral("•"));
            }
            const int lineStart = line.textStart();
            const int lineEnd = lineStart + line.textLength();
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.isValid())
                    continue;
                // Fragment positions count from the start of the document, line positions from the
                // start of the block. A run covering 10 to 20 of its block on a line covering 0 to
                // 15 gives the piece 10 to 15; the next line picks up the rest.
                const int fs = f.position() - block.position();
                const int s = std::max(fs, lineStart);
                const int e = std::min(fs + f.length(), lineEnd);
                if (s >= e)
                    continue;
                QString piece = text.mid(s, e - s);
                piece.replace(QChar::LineSeparator, u' ');
                if (piece.trimmed().isEmpty())
                    continue;
                const QTextCharFormat cf = f.charFormat();
                const PageTextFont pf = RppFont(cf);
                const double x1 = line.cursorToX(s);
                const double x2 = line.cursorToX(e);
                // Runs of one line share its baseline.
                const QFontMetricsF fm(TemplateQFont(pf), &RppDevice());
                // A run with ascent 30 on a line with ascent 40 starts 10 units below the line's
                // top, so small and large text stand on the same baseline.
                const double y = lineTop + line.ascent() - fm.ascent();
                const int x = kRecordMargin + int(std::lround(at.x() + x1));
                // A little room on the right: the printer's font may run a hair wider.
                pages.addText(x, int(std::lround(y)), int(std::lround(x2 - x1)) + 20, int(std::ceil(fm.height())), pf,
                              PageItem::Left, PageItem::Top, false, piece);
                if (cf.fontUnderline()) {
                    // PageTextFont is given no underline, so it is drawn as a line of its own, as
                    // long as the measured text without the extra room.
                    const int uy = int(std::lround(lineTop + line.ascent() + fm.underlinePos()));
                    pages.addLine(x, uy, x + int(std::lround(x2 - x1)), uy, 2, pf.Color);
                }
            }
        }
    }
    pages.end();
}

void TfrmYs_printCzjl::Preview(QWidget* parent)
{
    TFrm_Tpl_Preview w(parent);
    w.BeginPreviewDoc();
    LayPages(w.Document());
    w.EndPreviewDoc();
    w.GotoPage(1);
    w.setWindowTitle(QStringLiteral("门诊病历打印预览"));
    // A blank name leaves the preview's printer as it is.
    if (!Printer.trimmed().isEmpty())
        w.SetPrinterName(Printer.trimmed());
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    RunModal(&w);
}
