#pragma once
#include "print/PageModel.h"

#include <QScrollArea>
#include <memory>

class QListWidget;
class QPrinter;

// The print-preview component: the pages of one document, one page on screen at a
// time at a zoom, thumbnails of every page, and printing of all pages, the current one
// or a range. With no printer set the pages go to a PDF file in the program folder,
// named by the document, which the main window's status bar then names.
class TPrintPreview : public QScrollArea {
    Q_OBJECT
public:
    enum ZoomMode { zmPercent, zmWholePage, zmPageWidth, zmPageHeight };

    explicit TPrintPreview(QWidget* parent = nullptr);
    ~TPrintPreview() override;

    PageDocument& Document() { return m_doc; }
    const PageDocument& Document() const { return m_doc; }

    void BeginDoc();
    void EndDoc();

    int TotalPages() const { return m_doc.pageCount(); }
    int CurrentPage() const { return m_current; }  // 1-based; 0 without pages
    void SetCurrentPage(int page);

    ZoomMode zoomMode() const { return m_mode; }
    // The zoom in per cent (for the fitted modes, what the fit comes to now).
    int Zoom() const;
    void SetZoom(int percent);
    void SetZoomMode(ZoomMode mode);

    bool Busy() const { return m_busy; }
    // The printer the pages go to; set up by the printer dialog.
    QPrinter& Printer();
    // Prints pages From to To (1-based, within the document; reversed bounds are put in
    // order). False when nothing was printed (busy, no page, or the printer failed,
    // which has been reported).
    bool PrintPages(int from, int to);
    bool Print() { return PrintPages(1, TotalPages()); }
    // Where the last print went: the PDF file, or the printer's name.
    QString LastOutput() const { return m_lastOutput; }

    // The job's name at a printer.
    QString PrintJobTitle = QStringLiteral("Drelton科技票据打印");
    // What the pages are, for a print that goes to a PDF file: its caption names the file
    // and is the PDF's title (empty: the caption of the window the preview sits in, else
    // the job's name); the registration number of the visit the pages are about, when
    // they are about one, names the file too (core_ui/PrintFiles.h).
    QString DocumentCaption;
    QString DocumentKey;

    // The thumbnails beside the page (owned by the window's layout).
    void SetThumbnails(QListWidget* list);

    // Device pixels per tenth of a millimetre on screen at the current zoom.
    double ScreenScale() const;

signals:
    void Change();
    void ZoomChange();
    void BeginDocEvent();
    void EndDocEvent();
    void BeforePrint();
    void AfterPrint();
    // After each page: the page just printed (its number in the document), how many
    // pages of this print are done, and how many it has.
    void PrintProgress(int page, int done, int count);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateView();
    void rebuildThumbnails();

    class PageView;
    PageDocument m_doc;
    PageView* m_view = nullptr;
    QListWidget* m_thumbs = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    int m_current = 0;
    ZoomMode m_mode = zmPercent;
    int m_percent = 100;
    bool m_busy = false;
    QString m_lastOutput;
};

// Sends every print of the template engine to this PDF file instead of a printer (the
// tests); an empty name restores the printers.
void SetTemplatePdfOutput(const QString& file);
QString TemplatePdfOutput();
