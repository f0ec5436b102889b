#include "print/ReportLayout.h"

#include "common/TextColumns.h"
#include "core_ui/ModalDialogs.h"
#include "print/PageModel.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TPrintPreview.h"
#include "print/TemplateRenderer.h"

#include <QPrinter>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QString kDefaultFont = QStringLiteral("宋体");

int layoutInt(const QXmlStreamAttributes& a, const char* name, int fallback)
{
    bool ok = false;
    const int v = a.value(QLatin1String(name)).toString().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool layoutFlag(const QXmlStreamAttributes& a, const char* name, bool fallback)
{
    const QString v = a.value(QLatin1String(name)).toString().trimmed().toLower();
    if (v.isEmpty())
        return fallback;
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

QString layoutText(const QXmlStreamAttributes& a, const char* name)
{
    return a.value(QLatin1String(name)).toString();
}

// 0 left, 1 right, 2 centre: the template engine's alignment codes.
int layoutAlign(const QString& v, int fallback)
{
    const QString t = v.trimmed().toLower();
    if (t == QLatin1String("left"))
        return 0;
    if (t == QLatin1String("right"))
        return 1;
    if (t == QLatin1String("center") || t == QLatin1String("centre"))
        return 2;
    return fallback;
}

// 0 top, 1 bottom, anything else the middle.
int layoutVAlign(const QString& v)
{
    const QString t = v.trimmed().toLower();
    if (t == QLatin1String("top"))
        return 0;
    if (t == QLatin1String("bottom"))
        return 1;
    return 2;
}

TTemplateFont layoutFont(const QXmlStreamAttributes& a, const char* fontAttr, const char* sizeAttr, int size)
{
    TTemplateFont f;
    f.Name = layoutText(a, fontAttr).trimmed();
    if (f.Name.isEmpty())
        f.Name = kDefaultFont;
    f.Size = layoutInt(a, sizeAttr, size);
    const bool bold = layoutFlag(a, "bold", false);
    const bool italic = layoutFlag(a, "italic", false);
    f.Style = QString(bold ? u'1' : u'0') + QString(italic ? u'1' : u'0');
    return f;
}

// A grid as the report engine draws it: header and detail rows framed by lines.
TxxGrid reportGrid()
{
    TxxGrid g;
    g.Name = QStringLiteral("ReportGrid");
    g.Sequence = 1;
    g.Visual = true;
    g.PrintHeader = true;
    g.PrintDetail = true;
    g.PrintVLine = true;
    g.PrintHLine = true;
    g.FixColor = 0xFFFFFF;  // white header cells
    g.LineColor = 0;
    g.BorderColor = 0;
    g.BorderWidth = 1;
    g.FixHeight = 60;
    g.DetailHeight = 55;
    g.HeaderFont.Name = kDefaultFont;
    g.HeaderFont.Size = 10;
    g.HeaderFont.Style = QStringLiteral("10");
    g.DetailFont.Name = kDefaultFont;
    g.DetailFont.Size = 10;
    return g;
}

TxxGridCol reportColumn(const QString& field, const QString& title, int width, int align, const QString& footer)
{
    TxxGridCol c;
    c.Present = true;
    c.Visual = true;
    c.Print = true;
    for (const QString& level : title.split(u'|'))
        c.Heads.push_back({level, false});
    c.Field = field;
    c.Width = width;
    c.Align = align;
    c.PageType = 1;  // the footer prints once, under the last row
    const QString f = footer.trimmed().toLower();
    if (f == QLatin1String("sum"))
        c.DataType = 2;
    else if (f == QLatin1String("count"))
        c.DataType = 1;
    else
        c.TotalSet.Text = footer;
    return c;
}

// Every column gets as many header levels as the deepest one; a missing level repeats
// the level above, which the header drawing merges into one tall cell.
void finishGrid(TxxGrid& g)
{
    const int levels = g.headerLevels();
    for (TxxGridCol& c : g.Cols)
        while (int(c.Heads.size()) < levels)
            c.Heads.push_back({c.Heads.empty() ? QString() : c.Heads.back().Text, false});
    g.HasTotalSummary = false;
    for (const TxxGridCol& c : g.Cols)
        g.HasTotalSummary = g.HasTotalSummary || c.hasTotalContent();
}

}  // namespace

QString TReportEngine::MainDatasetName()
{
    return QStringLiteral("主数据Dataset");
}

QString TReportEngine::TitleDatasetName()
{
    return QStringLiteral("参数dataset");
}

TReportEngine::TReportEngine() : m_tpl(std::make_unique<TPrintTemplate>()) {}

bool TReportEngine::LoadFromStream(const QByteArray& layout, const QString& name)
{
    m_tpl = std::make_unique<TPrintTemplate>();
    m_rawTexts.clear();
    m_error.clear();
    m_tpl->TemplateName = name;
    m_tpl->PaperWidth = 210;
    m_tpl->PaperHeight = 297;
    if (layout.trimmed().isEmpty()) {
        BuildDefaultLayout(name);
        return true;
    }
    QXmlStreamReader xml(layout);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("report")) {
        m_error = xml.hasError() ? xml.errorString() : QStringLiteral("没有<report>元素");
        return false;
    }
    const QXmlStreamAttributes r = xml.attributes();
    m_tpl->PaperWidth = layoutInt(r, "width", 210);
    m_tpl->PaperHeight = layoutInt(r, "height", 297);
    const QString orientation = layoutText(r, "orientation").trimmed().toLower();
    m_tpl->Orientation = (orientation == QLatin1String("1") || orientation == QLatin1String("landscape")) ? 1 : 0;
    int seq = 0;
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("text")) {
            TxxLabel l;
            l.Name = layoutText(a, "name");
            if (l.Name.isEmpty())
                l.Name = QStringLiteral("Text%1").arg(++seq);
            l.Field = layoutText(a, "field").trimmed();
            l.Print = true;
            l.Visual = true;
            l.Left = layoutInt(a, "left", 0);
            l.Top = layoutInt(a, "top", 0);
            l.Width = layoutInt(a, "width", 400);
            l.Height = layoutInt(a, "height", 60);
            l.Font = layoutFont(a, "font", "size", 10);
            l.HAlign = layoutAlign(layoutText(a, "align"), 0);
            l.VAlign = layoutVAlign(layoutText(a, "valign"));
            m_rawTexts.push_back(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            m_tpl->Labels.push_back(l);
        } else if (xml.name() == QLatin1String("line")) {
            TxxLine l;
            l.Name = layoutText(a, "name");
            l.Print = true;
            l.Visual = true;
            l.Left = layoutInt(a, "left", 0);
            l.Top = layoutInt(a, "top", 0);
            l.Length = layoutInt(a, "length", 0);
            l.Direction = layoutText(a, "direction").trimmed().toLower() == QLatin1String("vertical") ? 0 : 1;
            l.ThickNess = layoutInt(a, "thickness", 1);
            m_tpl->Lines.push_back(l);
            xml.skipCurrentElement();
        } else if (xml.name() == QLatin1String("grid")) {
            TxxGrid g = reportGrid();
            g.Left = layoutInt(a, "left", 100);
            g.Top = layoutInt(a, "top", 300);
            g.Width = layoutInt(a, "width", m_tpl->PaperWidth * 10 - 2 * g.Left);
            g.Height = layoutInt(a, "height", m_tpl->PaperHeight * 10 - g.Top - 200);
            g.FixHeight = layoutInt(a, "headerHeight", g.FixHeight);
            g.DetailHeight = layoutInt(a, "rowHeight", g.DetailHeight);
            g.DetailFont = layoutFont(a, "font", "size", 10);
            g.HeaderFont = g.DetailFont;
            g.HeaderFont.Size = layoutInt(a, "headerSize", g.DetailFont.Size);
            g.HeaderFont.Style = QStringLiteral("10");
            const bool lines = layoutFlag(a, "lines", true);
            g.PrintVLine = lines;
            g.PrintHLine = lines;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("column")) {
                    const QXmlStreamAttributes c = xml.attributes();
                    const QString field = layoutText(c, "field").trimmed();
                    QString title = layoutText(c, "title");
                    if (title.isEmpty())
                        title = field;
                    g.Cols.push_back(reportColumn(field, title, layoutInt(c, "width", 300),
                                                  layoutAlign(layoutText(c, "align"), 0), layoutText(c, "footer")));
                }
                xml.skipCurrentElement();
            }
            finishGrid(g);
            // One grid: the report's data is one dataset.
            if (m_tpl->Grids.empty())
                m_tpl->Grids.push_back(g);
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError()) {
        m_error = xml.errorString();
        return false;
    }
    return true;
}

void TReportEngine::BuildDefaultLayout(const QString& name)
{
    TxxLabel title;
    title.Name = QStringLiteral("Title");
    title.Print = true;
    title.Visual = true;
    title.Left = 100;
    title.Top = 100;
    title.Width = m_tpl->PaperWidth * 10 - 200;
    title.Height = 100;
    title.Font.Name = QStringLiteral("黑体");
    title.Font.Size = 16;
    title.Font.Style = QStringLiteral("10");
    title.HAlign = 2;
    title.VAlign = 2;
    m_tpl->Labels.push_back(title);
    m_rawTexts.push_back(name);
    TxxGrid g = reportGrid();
    g.Left = 100;
    g.Top = 300;
    g.Width = m_tpl->PaperWidth * 10 - 200;
    g.Height = m_tpl->PaperHeight * 10 - 500;
    m_tpl->Grids.push_back(g);
}

void TReportEngine::SetDataset(const QString& name, std::shared_ptr<TTemplateDataset> data)
{
    if (name.compare(MainDatasetName(), Qt::CaseInsensitive) == 0)
        m_main = std::move(data);
    else if (name.compare(TitleDatasetName(), Qt::CaseInsensitive) == 0)
        m_title = std::move(data);
}

void TReportEngine::FillAutoColumns(TxxGrid& g) const
{
    if (!g.Cols.empty() || !m_main)
        return;
    // As wide as the longest of the title and the first rows' texts, within the grid.
    const QStringList fields = m_main->fieldNames();
    for (int f = 0; f < fields.size(); ++f) {
        int columns = TextColumns(fields[f]);
        const int rows = std::min(m_main->totalRowCount(), 50);
        const int at = m_main->recNo();
        m_main->seek(0);
        for (int r = 0; r < rows && !m_main->eof(); ++r, m_main->next())
            columns = std::max(columns, TextColumns(m_main->text(f)));
        m_main->seek(at);
        const int width = std::clamp(columns * 25 + 30, 150, std::max(150, g.Width));
        g.Cols.push_back(reportColumn(fields[f], fields[f], width, 0, {}));
    }
    finishGrid(g);
}

void TReportEngine::ResolveTexts()
{
    // [参数dataset."NAME"] or [参数dataset.NAME]: the title dataset's value of NAME.
    static const QRegularExpression ref(QStringLiteral("\\[\\s*([^\\].\"]+)\\.\\s*\"?([^\\]\"]+)\"?\\s*\\]"));
    for (size_t i = 0; i < m_tpl->Labels.size() && i < m_rawTexts.size(); ++i) {
        QString text = m_rawTexts[i];
        QString out;
        qsizetype from = 0;
        for (auto it = ref.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            out += text.mid(from, m.capturedStart() - from);
            const QString dataset = m.captured(1).trimmed();
            const QString field = m.captured(2).trimmed();
            if (dataset.compare(TitleDatasetName(), Qt::CaseInsensitive) == 0) {
                if (m_title && m_title->isOpen() && m_title->recordCount() > 0) {
                    m_title->first();
                    out += m_title->text(field).trimmed();
                }
            } else {
                out += m.captured(0);
            }
            from = m.capturedEnd();
        }
        out += text.mid(from);
        m_tpl->Labels[i].Caption = out;
    }
}

void TReportEngine::DrawOnto(TPrintTemplate& tpl, TPageDocument& doc)
{
    TTemplateRenderer renderer(tpl, doc);
    TTemplateDataset& data = *tpl.GridData;
    if (tpl.Grids.empty() || !data.isOpen() || data.recordCount() > 0) {
        data.first();
        int col = 0;
        int row = 0;
        renderer.DrawRecord(col, row, false);
        return;
    }
    // No rows: the page still shows the report's texts and the grid's header.
    renderer.DrawItems(0, 0, false);
    TxxGrid& g = tpl.Grids.front();
    g.FirstCol = 0;
    renderer.FitColumns(g);
    renderer.DrawGridHeader(g, 0, 0, false);
}

void TReportEngine::Setup()
{
    for (TxxGrid& g : m_tpl->Grids)
        FillAutoColumns(g);
    ResolveTexts();
    // The template engine draws one record of its main dataset: the title dataset's one
    // row, or a row of nothing when the report has no title dataset.
    if (m_title && m_title->isOpen() && m_title->recordCount() > 0) {
        m_tpl->MainData = m_title;
    } else {
        auto none = std::make_shared<TTemplateDataset>();
        none->setRows({}, {{}});
        m_tpl->MainData = none;
    }
    m_tpl->MainData->first();
    m_tpl->GridData = m_main ? m_main : std::make_shared<TTemplateDataset>();
    if (!m_tpl->Grids.empty()) {
        const TxxGrid& g = m_tpl->Grids.front();
        m_tpl->RowsPerPage = std::max(1, (g.Height - g.headerLevels() * g.FixHeight) / std::max(1, g.DetailHeight));
    }
    m_tpl->PageCounter = 0;
}

void TReportEngine::SetPaperSize(int widthMm, int heightMm)
{
    if (widthMm > 0)
        m_tpl->PaperWidth = widthMm;
    if (heightMm > 0)
        m_tpl->PaperHeight = heightMm;
}

bool TReportEngine::PrintReport(const QString& printerName)
{
    TPrintPreview pages;
    if (!printerName.trimmed().isEmpty())
        pages.Printer().setPrinterName(printerName.trimmed());
    PrepareReport(pages.Document());
    return pages.Print();
}

void TReportEngine::PrepareReport(TPageDocument& doc)
{
    Setup();
    doc.setPaper(m_tpl->PaperWidth, m_tpl->PaperHeight, m_tpl->Orientation);
    doc.begin();
    DrawOnto(*m_tpl, doc);
    doc.end();
}

void TReportEngine::ShowReport(QWidget* parent, const QString& printerName)
{
    Setup();
    TFrm_Tpl_Preview preview(parent);
    if (!printerName.trimmed().isEmpty())
        preview.PrintPreview->Printer().setPrinterName(printerName.trimmed());
    preview.Template() = *m_tpl;
    preview.SetPaperSize(m_tpl->PaperWidth, m_tpl->PaperHeight);
    preview.BeginPreviewDoc();
    DrawOnto(preview.Template(), preview.PrintPreview->Document());
    preview.GotoPage(1);
    preview.EndPreviewDoc();
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    RunModal(&preview);
}
