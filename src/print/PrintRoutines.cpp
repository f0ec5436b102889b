/*
 * Turns a print template or a rich-text record into pages, then previews or prints them.
 * ShowOrPrintReport and PrintOutpatientRecord share one path: copy the template into a preview
 * window, draw between BeginPreviewDoc and EndPreviewDoc, set caption and printer, then run the
 * window or call its Print. DrawReport and DrawRecordPages do the drawing through a
 * TemplateRenderer that writes into a PageDocument. The default printer is a name held in one
 * static string that all callers share, and execution sheets go to PrintBySQLTemplate instead.
 */
#include "print/PrintRoutines.h"

#include "common/WsParams.h"
#include "core/ProgramFolder.h"
#include "core_ui/ModalDialogs.h"
#include "print/PageModel.h"
#include "print/ReportLayoutFile.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TemplatePrinting.h"
#include "print/TemplateRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

QString& defaultPrinterName()
{
    // Created on first use, so it does not depend on the order in which static objects are set up.
    // Callers write through the returned reference.
    static QString name;
    return name;
}

const QString kRecordLayoutFile = QStringLiteral("MZYS_BLDY.fr3");
// The label with this name marks where the record goes; only its rectangle is used, its caption is
// cleared before drawing.
const QString kRecordBox = QStringLiteral("Rich1");

// A device of 254 dots per inch: one dot is a tenth of a millimetre, the unit of the
// layouts, so the rich text is laid out in the page model's own measure.
QPaintDevice& layoutDevice()
{
    // 10000 dots per metre x 0.0254 metre = 254 dots per inch. The image is never drawn on and
    // serves for measuring only; it is static because the document layouts keep a pointer to it.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        return img;
    }();
    return device;
}

const TxxLabel* recordBox(const TPrintTemplate& layout)
{
    // The first label with the name wins. The result points into layout.Labels, so it must not be
    // used after that list changes.
    for (const TxxLabel& l : layout.Labels)
        if (l.Name == kRecordBox)
            return &l;
    return nullptr;
}

// The built-in record layout: the record on A4 within margins of 15 mm.
void builtInRecordLayout(TPrintTemplate& layout)
{
    layout.PaperWidth = 210;
    layout.PaperHeight = 297;
    TxxLabel box;
    box.Name = kRecordBox;
    box.Print = true;
    box.Visual = true;
    // In tenths of a millimetre: 210 - 2 x 15 = 180 mm gives the width 1800, and 297 - 2 x 15 =
    // 267 mm the height 2670.
    box.Left = 150;
    box.Top = 150;
    box.Width = 1800;
    box.Height = 2670;
    layout.Labels.push_back(box);
}

}  // namespace

// ---- the printer -------------------------------------------------------------------------

void SetWinDefaultPrinter(const QString& Name)
{
    QString name = Name.trimmed();
    // A blank name leaves the current default as it is.
    if (name.isEmpty())
        return;
    // The name is cut at the first lower-case "cn", so "Laser cn01" is kept as "Laser".
    if (const qsizetype at = name.indexOf(QLatin1String("cn")); at >= 0)
        name = name.left(at).trimmed();
    defaultPrinterName() = name;
}

QString WinDefaultPrinter()
{
    return defaultPrinterName();
}

DefaultPrinterSwitch::DefaultPrinterSwitch(const QString& printer) : m_before(defaultPrinterName())
{
    // The member initializer has already saved the old name at this point; the saving must come
    // before this call.
    SetWinDefaultPrinter(printer);
}

DefaultPrinterSwitch::~DefaultPrinterSwitch()
{
    // Written directly, because SetWinDefaultPrinter ignores a blank name and would leave the
    // temporary printer in force when none was set before.
    defaultPrinterName() = m_before;
}

// ---- a report drawn and printed ----------------------------------------------------------

void DrawReport(TPrintTemplate& Report, PageDocument& Doc)
{
    if (!Report.MainData->isOpen()) {
        // The texts are the report's own: one record of nothing to draw them with.
        auto none = std::make_shared<TemplateDataset>();
        none->setRows({}, {{}});
        Report.MainData = none;
    }
    Report.MainData->first();
    if (!Report.Grids.empty()) {
        // Only the first grid decides the rows per page. With a height of 2000, two header levels
        // of 60 and detail rows of 60, (2000 - 120) / 60 gives 31. The bounds prevent a division
        // by zero and a page of no rows. This has to be set before the renderer starts.
        const TxxGrid& g = Report.Grids.front();
        const int header = g.PrintHeader ? g.headerLevels() * g.FixHeight : 0;
        Report.RowsPerPage = std::max(1, (g.Height - header) / std::max(1, g.DetailHeight));
    }
    // The counter is kept in the template, so a second draw would otherwise start from the first
    // one's count.
    Report.PageCounter = 0;
    Doc.setPaper(Report.PaperWidth, Report.PaperHeight, Report.Orientation);
    Doc.begin();
    TemplateRenderer renderer(Report, Doc);
    TemplateDataset& rows = *Report.GridData;
    // Rows are drawn only when there is a grid and its data set is open and not empty; otherwise
    // the report's items are drawn once, so a page still comes out.
    if (!Report.Grids.empty() && rows.isOpen() && rows.recordCount() > 0) {
        rows.first();
        int col = 0;
        int row = 0;
        renderer.DrawRecord(col, row, false);
    } else {
        renderer.DrawItems(0, 0, false);
    }
    Doc.end();
}

void ShowOrPrintReport(TPrintTemplate& Report, bool Preview, const QString& Printer, const QString& Caption)
{
    TFrm_Tpl_Preview w(QApplication::activeWindow());
    // DrawReport changes the template it is given (RowsPerPage, PageCounter, possibly MainData),
    // so it works on the window's copy and not on the caller's Report.
    w.Template() = Report;
    PageDocument& doc = w.Document();
    w.SetPaperSize(Report.PaperWidth, Report.PaperHeight);
    w.BeginPreviewDoc();
    DrawReport(w.Template(), doc);
    w.GotoPage(1);
    w.EndPreviewDoc();
    // The preview captions itself while it builds the pages.
    if (!Caption.isEmpty())
        w.setWindowTitle(Caption);
    // With a blank name the window keeps the printer it has chosen itself.
    if (!Printer.trimmed().isEmpty())
        w.SetPrinterName(Printer.trimmed());
    if (Preview) {
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        RunModal(&w);
    } else {
        // Without a preview the window is not run here; it only carries the finished pages to
        // Print.
        w.Print();
    }
}

// ---- the outpatient record ---------------------------------------------------------------

bool LoadRecordLayout(TPrintTemplate& Layout)
{
    const QString file = ProgramFile(kRecordLayoutFile);
    // A file that loads decides alone: if it lacks the record box the result is false and the
    // built-in layout is not tried. Only a missing or unreadable file leads to the built-in one.
    if (QFileInfo::exists(file)) {
        QString why;
        if (LoadReportLayoutFile(file, Layout, &why))
            return recordBox(Layout) != nullptr;
        // A failed load may have filled part of the layout, so it is emptied before the built-in
        // box is added.
        Layout = TPrintTemplate();
    }
    builtInRecordLayout(Layout);
    return true;
}

void DrawRecordPages(TPrintTemplate& Layout, const QTextDocument& Rich, PageDocument& Doc)
{
    // Without the box Doc is left untouched, not even begun.
    const TxxLabel* found = recordBox(Layout);
    if (!found)
        return;
    const TxxLabel box = *found;
    // The box itself prints nothing of its own: the record is laid into it.
    for (TxxLabel& l : Layout.Labels)
        if (l.Name == kRecordBox)
            l.Caption.clear();
    if (!Layout.MainData->isOpen()) {
        auto none = std::make_shared<TemplateDataset>();
        none->setRows({}, {{}});
        Layout.MainData = none;
    }
    Layout.MainData->first();
    Layout.PageCounter = 0;

    // Device, margin and width are changed below, so this is done on a clone; the caller's
    // document is const and keeps its own layout.
    std::unique_ptr<QTextDocument> doc(Rich.clone());
    doc->documentLayout()->setPaintDevice(&layoutDevice());
    // A margin would shift the text inside the box, whose edges are already the wanted ones.
    doc->setDocumentMargin(0);
    doc->setTextWidth(std::max(1, box.Width));

    Doc.setPaper(Layout.PaperWidth, Layout.PaperHeight, Layout.Orientation);
    Doc.begin();
    TemplateRenderer renderer(Layout, Doc);
    // The fixed items are drawn here for page 1 and again after each newPage, so they repeat on
    // all pages of the record.
    renderer.DrawItems(0, 0, false);
    double pageTop = 0;  // the record's height laid on the pages before this one
    bool pageUsed = false;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lay = block.layout();
        if (!lay)
            continue;
        const QPointF at = doc->documentLayout()->blockBoundingRect(block).topLeft();
        const QString text = block.text();
        for (int i = 0; i < lay->lineCount(); ++i) {
            const QTextLine line = lay->lineAt(i);
            const double top = at.y() + line.y();
            if (pageUsed && top + line.height() - pageTop > box.Height) {
                Doc.newPage();
                renderer.DrawItems(0, 0, false);
                pageTop = top;
            }
            pageUsed = true;
            const int y = box.Top + int(std::lround(top - pageTop));
            const int lineStart = line.textStart();
            const int lineEnd = lineStart + line.textLength();
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.isValid())
                    continue;
                // Fragment positions count from the start of the document, line positions from the
                // start of the block, so the block's position is taken off. The piece is the
                // overlap of both: a fragment over 5 to 25 on a line over 10 to 40 gives 10 to 25.
                const int fs = f.position() - block.position();
                const int s = std::max(fs, lineStart);
                const int e = std::min(fs + f.length(), lineEnd);
                if (s >= e)
                    continue;
                QString piece = text.mid(s, e - s);
                piece.replace(QChar::LineSeparator, u' ');
                // Skipping blank pieces loses no spacing, since each piece is placed by its own x
                // position.
                if (piece.trimmed().isEmpty())
                    continue;
                const QTextCharFormat cf = f.charFormat();
                const QFont font = cf.font();
                PageTextFont pf;
                pf.Name = font.family();
                // pointSizeF is -1 for a font sized in pixels; 10 points stand in for it.
                pf.Size = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
                pf.Bold = font.bold();
                pf.Italic = font.italic();
                // Text without a colour of its own has no foreground brush and is printed black.
                pf.Color = cf.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : cf.foreground().color();
                const double x1 = line.cursorToX(s);
                const double x2 = line.cursorToX(e);
                // A little room on the right: the printer's font may run a hair wider.
                Doc.addText(box.Left + int(std::lround(at.x() + x1)), y, int(std::lround(x2 - x1)) + 20,
                            int(std::ceil(line.height())), pf, PageItem::Left, PageItem::Top, false, piece);
            }
        }
    }
    Doc.end();
}

void PrintOutpatientRecord(const QTextDocument& Rich, const QString& Mode, const QString& Printer)
{
    const bool print = Mode == QLatin1String("P");
    const bool preview = Mode == QLatin1String("V") || Mode == QLatin1String("D");
    // "P" prints, "V" and "D" both preview; with another mode the routine ends before a layout is
    // loaded or a window made.
    if (!print && !preview)
        return;
    TPrintTemplate layout;
    // This fails only when the layout file was read but has no record box; then nothing is shown
    // or printed, without a message.
    if (!LoadRecordLayout(layout))
        return;
    TFrm_Tpl_Preview w(QApplication::activeWindow());
    w.Template() = layout;
    w.SetPaperSize(layout.PaperWidth, layout.PaperHeight);
    w.BeginPreviewDoc();
    DrawRecordPages(w.Template(), Rich, w.Document());
    w.GotoPage(1);
    w.EndPreviewDoc();
    w.setWindowTitle(QStringLiteral("门诊病历打印预览"));
    if (!Printer.trimmed().isEmpty())
        w.SetPrinterName(Printer.trimmed());
    if (preview) {
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        RunModal(&w);
    } else {
        w.Print();
    }
}

// ---- the execution sheet -----------------------------------------------------------------

void ReprintExecSheet(const QString& Flag, const QString& YJDJH0)
{
    // The parameter does two jobs: "N" turns this print off, other values are passed on to
    // PrintBySQLTemplate below.
    if (WsParams.YS_YJZXDZDYID == QLatin1String("N"))
        return;
    // Flag "1" marks the sheet as a reprint, other flags give a single space. The mark comes back
    // as column BDBZ00 in each row, and the CAST gives the bare placeholder a type. The bound
    // values must stay in the order of the question marks: mark first, then request number.
    const QString mark = Flag == QLatin1String("1") ? QStringLiteral("补打") : QStringLiteral(" ");
    // The mark and the request number are bound; the old statement wrote both into its text.
    PrintBySQLTemplate(QStringLiteral("select a.*, CAST(? AS varchar) BDBZ00 from VW_YS_GetZLDXX a where a.YJDJH0=?"),
                       QStringLiteral("1"), WsParams.YS_YJZXDZDYID, QString(), {mark, YJDJH0.trimmed()});
}

QStringList InstalledPrinterNames()
{
    // The list is asked for at each call and not kept here. These are full names, not cut the way
    // SetWinDefaultPrinter cuts them.
    return QPrinterInfo::availablePrinterNames();
}
