/*
 * Shows one page of a page document inside a scroll area, keeps an optional thumbnail list in step
 * with it, and prints page ranges to a printer or a PDF file. BeginDoc empties the selection, the
 * caller fills the document, and EndDoc selects a page and refreshes the thumbnails and view.
 * Screen, thumbnails and printer share one paint routine and differ only in the scale passed, in
 * device pixels per tenth of a millimetre. The PDF override is shared by the whole process, not
 * held per preview.
 */
#include "print/TPrintPreview.h"

#include "login/MessageBoxes.h"
#include "core_ui/PrintFiles.h"
#include "print/PrintRoutines.h"

#include <QApplication>
#include <QListWidget>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QResizeEvent>

namespace {

QString& pdfOutput()
{
    // Created on first use and shared by every preview, so a name set here affects later prints
    // until it is set empty again.
    static QString file;
    return file;
}

const int kMargin = 10;  // pixels of grey around the page on screen
const int kThumbWidth = 90;

}  // namespace

void SetTemplatePdfOutput(const QString& file)
{
    pdfOutput() = file;
}

QString TemplatePdfOutput()
{
    return pdfOutput();
}

// The canvas inside the scroll area. It keeps no page state and asks its owner for document, page
// and scale on each paint, so an update() is enough after a change.
class TPrintPreview::PageView : public QWidget {
public:
    explicit PageView(TPrintPreview* owner) : QWidget(owner), m_owner(owner) { setAutoFillBackground(false); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
        const PageDocument& doc = m_owner->Document();
        // With no page selected only the grey background is drawn.
        if (m_owner->CurrentPage() < 1)
            return;
        const double s = m_owner->ScreenScale();
        const QRectF page(kMargin, kMargin, doc.paperWidthMm() * 10 * s, doc.paperHeightMm() * 10 * s);
        p.fillRect(page.translated(3, 3), QColor(0x80, 0x80, 0x80));
        p.fillRect(page, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(page);
        p.translate(kMargin, kMargin);
        // The clip comes after the translation, so its origin is the paper's corner and page
        // content cannot spill onto the grey margin.
        p.setClipRect(QRectF(0, 0, page.width(), page.height()));
        doc.paintPage(p, m_owner->CurrentPage() - 1, s);
    }

private:
    TPrintPreview* m_owner;
};

TPrintPreview::TPrintPreview(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    m_view = new PageView(this);
    setWidget(m_view);
    setWidgetResizable(false);
    updateView();
}

TPrintPreview::~TPrintPreview() = default;

// The printer is created on first request and then kept. The chosen default is read only at that
// moment, so a later change to it does not reach an existing printer through here.
QPrinter& TPrintPreview::Printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The printer the print routines made the default for this print, if any.
        if (const QString chosen = WinDefaultPrinter(); !chosen.isEmpty())
            m_printer->setPrinterName(chosen);
    }
    return *m_printer;
}

void TPrintPreview::BeginDoc()
{
    m_doc.begin();
    m_current = 0;
    emit BeginDocEvent();
}

void TPrintPreview::EndDoc()
{
    m_doc.end();
    // A page selected while the document was being drawn is kept; otherwise the first page is
    // shown.
    if (m_current < 1 && TotalPages() > 0)
        m_current = 1;
    rebuildThumbnails();
    updateView();
    emit EndDocEvent();
    emit Change();
}

void TPrintPreview::SetCurrentPage(int page)
{
    const int n = TotalPages();
    if (n == 0)
        return;
    page = std::clamp(page, 1, n);
    if (page == m_current)
        return;
    // Set before the list is touched: setCurrentRow signals back into this method, and the
    // equality test above then ends that nested call.
    m_current = page;
    if (m_thumbs && m_thumbs->currentRow() != page - 1)
        m_thumbs->setCurrentRow(page - 1);
    updateView();
    emit Change();
}

double TPrintPreview::ScreenScale() const
{
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // An inch is 254 tenths of a millimetre. At 96 dpi and 100 per cent this gives about 0.378, so
    // paper 210 mm wide takes about 794 pixels.
    return dpi / 254.0 * Zoom() / 100.0;
}

int TPrintPreview::Zoom() const
{
    if (m_mode == zmPercent)
        return m_percent;
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const double w = m_doc.paperWidthMm() * 10 * dpi / 254.0;
    const double h = m_doc.paperHeightMm() * 10 * dpi / 254.0;
    const QSize room = viewport()->size() - QSize(2 * kMargin + 4, 2 * kMargin + 4);
    // Without a paper size or any room there is nothing to fit, and the divisions below would be
    // meaningless.
    if (w <= 0 || h <= 0 || room.width() <= 0 || room.height() <= 0)
        return 100;
    const double byWidth = room.width() / w;
    const double byHeight = room.height() / h;
    const double f = m_mode == zmPageWidth ? byWidth : m_mode == zmPageHeight ? byHeight : std::min(byWidth, byHeight);
    // Truncated so the page does not outgrow the room: 800 pixels for a 793.7 pixel page gives
    // 1.008, hence 100. The floor of 1 keeps the scale above zero.
    return std::max(1, int(f * 100));
}

void TPrintPreview::SetZoom(int percent)
{
    percent = std::clamp(percent, 1, 1000);
    if (m_mode == zmPercent && m_percent == percent)
        return;
    m_mode = zmPercent;
    m_percent = percent;
    updateView();
    emit ZoomChange();
}

void TPrintPreview::SetZoomMode(ZoomMode mode)
{
    // Choosing zmPercent goes through even when already active; it brings back the last percentage
    // set, not the fitted value.
    if (mode == m_mode && mode != zmPercent)
        return;
    m_mode = mode;
    updateView();
    emit ZoomChange();
}

void TPrintPreview::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    // Fitted zooms depend on the viewport's size, while a fixed percentage does not.
    if (m_mode != zmPercent)
        updateView();
}

void TPrintPreview::updateView()
{
    const double s = ScreenScale();
    const int w = int(m_doc.paperWidthMm() * 10 * s) + 2 * kMargin + 4;
    const int h = int(m_doc.paperHeightMm() * 10 * s) + 2 * kMargin + 4;
    m_view->resize(std::max(w, 1), std::max(h, 1));
    m_view->update();
}

void TPrintPreview::SetThumbnails(QListWidget* list)
{
    m_thumbs = list;
    if (!m_thumbs)
        return;
    m_thumbs->setViewMode(QListView::ListMode);
    m_thumbs->setIconSize(QSize(kThumbWidth, kThumbWidth * 3 / 2));
    connect(m_thumbs, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item.
        if (row >= 0)
            SetCurrentPage(row + 1);
    });
    rebuildThumbnails();
}

void TPrintPreview::rebuildThumbnails()
{
    if (!m_thumbs)
        return;
    // Clearing and refilling would otherwise emit currentRowChanged and move the current page.
    const QSignalBlocker block(m_thumbs);
    m_thumbs->clear();
    const int wMm = std::max(1, m_doc.paperWidthMm());
    const int hMm = std::max(1, m_doc.paperHeightMm());
    const int tw = kThumbWidth;
    // The height follows the paper's proportions: 210 by 297 mm gives 90 by 127 pixels.
    const int th = std::max(1, kThumbWidth * hMm / wMm);
    m_thumbs->setIconSize(QSize(tw, th));
    for (int i = 0; i < TotalPages(); ++i) {
        QImage img(tw, th, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the image is converted to a pixmap.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            m_doc.paintPage(p, i, double(tw) / (wMm * 10));
            p.setPen(Qt::gray);
            p.drawRect(0, 0, tw - 1, th - 1);
        }
        m_thumbs->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(img)), QString::number(i + 1)));
    }
    if (m_current > 0)
        m_thumbs->setCurrentRow(m_current - 1);
}

// Bounds are ordered first, then cut to the document: with 10 pages, 12 to 8 prints 8 to 10, while
// 15 to 20 prints nothing and returns false.
bool TPrintPreview::PrintPages(int from, int to)
{
    if (m_busy || TotalPages() == 0)
        return false;
    if (from > to)
        std::swap(from, to);
    from = std::max(1, from);
    to = std::min(TotalPages(), to);
    if (from > to)
        return false;
    // Raised before the signal, so a handler that tries to print again is turned away.
    m_busy = true;
    emit BeforePrint();
    QPrinter& pr = Printer();
    const QString forced = TemplatePdfOutput();
    if (!forced.isEmpty()) {
        pr.setOutputFormat(QPrinter::PdfFormat);
        pr.setOutputFileName(forced);
    } else if (pr.outputFormat() == QPrinter::NativeFormat && (!pr.isValid() || pr.printerName().isEmpty()) &&
               QPrinterInfo::defaultPrinter().isNull()) {
        pr.setOutputFormat(QPrinter::PdfFormat);
    }
    const QString caption = !DocumentCaption.trimmed().isEmpty()                     ? DocumentCaption.trimmed()
                            : window() != this && !window()->windowTitle().isEmpty() ? window()->windowTitle()
                                                                                     : PrintJobTitle;
    if (pr.outputFormat() == QPrinter::PdfFormat && pr.outputFileName().isEmpty()) {
        // No printer on this machine: the pages become a PDF file named by what they are.
        pr.setOutputFileName(PrintFilePath(caption, DocumentKey));
    }
    // A file carries the document's caption as its title; a printer's queue the job's name.
    pr.setDocName(pr.outputFormat() == QPrinter::PdfFormat ? caption : PrintJobTitle);
    pr.setFullPage(true);
    const int w = std::max(1, m_doc.paperWidthMm());
    const int h = std::max(1, m_doc.paperHeightMm());
    // The size is given upright and the orientation turns it: paper 297 wide and 210 high becomes
    // 210 by 297, landscape. The layout must be in place before the painter begins, since that
    // opens the first page.
    const QPageSize size(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    pr.setPageLayout(QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    const QString target = pr.outputFormat() == QPrinter::PdfFormat ? pr.outputFileName() : pr.printerName();
    m_lastOutput = target;
    QPainter painter;
    bool ok = painter.begin(&pr);
    if (!ok) {
        ShowError(QStringLiteral("打印时出错！") + QStringLiteral("无法开始打印: ") + target);
    } else {
        // The same unit as on screen, at the printer's resolution: 600 dpi gives about 2.36 dots
        // per tenth of a millimetre.
        const double scale = pr.resolution() / 254.0;
        for (int page = from; page <= to; ++page) {
            // Beginning the painter already opened the first sheet, so a new one is needed only
            // before later pages.
            if (page != from)
                pr.newPage();
            m_doc.paintPage(painter, page - 1, scale);
            emit PrintProgress(page, page - from + 1, to - from + 1);
        }
        ok = painter.end();
        if (!ok)
            ShowError(QStringLiteral("打印时出错！") + QStringLiteral("打印没有完成: ") + target);
        else if (pr.outputFormat() == QPrinter::PdfFormat)
            TellPrintFile(target);
    }
    // A file chosen for this print is not written over by the next one.
    if (pr.outputFormat() == QPrinter::PdfFormat && forced.isEmpty())
        pr.setOutputFileName(QString());
    // Cleared before AfterPrint, so its handlers can start another print.
    m_busy = false;
    emit AfterPrint();
    return ok;
}
