/*
 * Turns a report layout and up to two named datasets into a print template and draws it on a page
 * document, straight to a printer or in a modal preview. LoadFromStream comes first: it replaces
 * the whole template, so memos and paper sizes set earlier are lost, while datasets are kept. Each
 * way of output runs Setup, which fills in columns, texts and datasets, and then DrawOnto. The
 * title dataset supplies the values inside texts, the main dataset the grid's rows.
 */
#include "print/ReportLayout.h"

#include "common/TextColumns.h"
#include "core_ui/ModalDialogs.h"
#include "print/PageModel.h"
#include "print/ReportLayoutFile.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TPrintPreview.h"
#include "print/TemplateRenderer.h"

#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>

QString ReportEngine::MainDatasetName()
{
    return QStringLiteral("主数据Dataset");
}

QString ReportEngine::TitleDatasetName()
{
    return QStringLiteral("参数dataset");
}

ReportEngine::ReportEngine() : m_tpl(std::make_unique<TPrintTemplate>()) {}

bool ReportEngine::LoadFromStream(const QByteArray& layout, const QString& name)
{
    m_tpl = std::make_unique<TPrintTemplate>();
    // Entry i of m_rawTexts belongs to label i of the template, so the two have to be emptied and
    // filled together.
    m_rawTexts.clear();
    m_error.clear();
    m_tpl->TemplateName = name;
    m_tpl->PaperWidth = 210;
    m_tpl->PaperHeight = 297;
    if (layout.trimmed().isEmpty()) {
        BuildDefaultLayout(name);
        return true;
    }
    return ReadReportLayout(layout, *m_tpl, &m_rawTexts, &m_error);
}

// The title and the grid run between side margins of 10 mm: on A4 they are 2100 - 200 = 1900 wide,
// and the grid reaches from 300 to 2770, leaving 20 mm below. The grid gets no columns here;
// FillAutoColumns makes them once the data is known.
void ReportEngine::BuildDefaultLayout(const QString& name)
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
    TxxGrid g = LayoutGrid();
    g.Left = 100;
    g.Top = 300;
    g.Width = m_tpl->PaperWidth * 10 - 200;
    g.Height = m_tpl->PaperHeight * 10 - 500;
    m_tpl->Grids.push_back(g);
}

// Names are compared without regard to case, and an unknown name is ignored. The dataset is
// shared, not copied, so drawing moves the caller's current row.
void ReportEngine::SetDataset(const QString& name, std::shared_ptr<TemplateDataset> data)
{
    if (name.compare(MainDatasetName(), Qt::CaseInsensitive) == 0)
        m_main = std::move(data);
    else if (name.compare(TitleDatasetName(), Qt::CaseInsensitive) == 0)
        m_title = std::move(data);
}

// Does nothing when the grid already has columns, so running Setup again adds none twice; the
// columns made for one drawing stay for the next.
void ReportEngine::FillAutoColumns(TxxGrid& g) const
{
    if (!g.Cols.empty() || !m_main)
        return;
    // As wide as the longest of the title and the first rows' texts, within the grid.
    const QStringList fields = m_main->fieldNames();
    for (int f = 0; f < fields.size(); ++f) {
        int columns = TextColumns(fields[f]);
        const int rows = std::min(m_main->totalRowCount(), 50);
        // Measuring walks the caller's dataset, so the current row is remembered and set again
        // afterwards.
        const int at = m_main->recNo();
        m_main->seek(0);
        for (int r = 0; r < rows && !m_main->eof(); ++r, m_main->next())
            columns = std::max(columns, TextColumns(m_main->text(f)));
        m_main->seek(at);
        // Twelve text columns give 12 * 25 + 30 = 330, three give 105 and are raised to 150. The
        // inner max keeps the upper bound from falling below 150 in a narrow grid, which
        // std::clamp does not allow.
        const int width = std::clamp(columns * 25 + 30, 150, std::max(150, g.Width));
        g.Cols.push_back(LayoutColumn(fields[f], fields[f], width, 0, {}));
    }
    FinishLayoutGrid(g);
}

void ReportEngine::SetMemo(const QString& memoName, const QString& text)
{
    // The texts are resolved again when the report is drawn: the memo's own text is
    // what it starts from.
    SetReportMemo(*m_tpl, memoName, text);
    // The caption is read back instead of using Text, because SetReportMemo may have changed its
    // brackets.
    for (size_t i = 0; i < m_tpl->Labels.size() && i < m_rawTexts.size(); ++i)
        if (m_tpl->Labels[i].Name == memoName)
            m_rawTexts[i] = m_tpl->Labels[i].Caption;
}

// Starts from the raw texts each time, not from the captions, so the references are still there
// when the report is drawn again with other title data.
void ReportEngine::ResolveTexts()
{
    // [参数dataset."NAME"] or [参数dataset.NAME]: the title dataset's value of NAME.
    static const QRegularExpression ref(QStringLiteral("\\[\\s*([^\\].\"]+)\\.\\s*\"?([^\\]\"]+)\"?\\s*\\]"));
    for (size_t i = 0; i < m_tpl->Labels.size() && i < m_rawTexts.size(); ++i) {
        QString text = m_rawTexts[i];
        QString out;
        qsizetype from = 0;
        for (auto it = ref.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            // The text between two references is copied as it stands. With NAME holding " 5 ", the
            // text A[参数dataset.NAME]B becomes A5B.
            out += text.mid(from, m.capturedStart() - from);
            const QString dataset = m.captured(1).trimmed();
            const QString field = m.captured(2).trimmed();
            if (dataset.compare(TitleDatasetName(), Qt::CaseInsensitive) == 0) {
                // Without an open title dataset that has a row, the reference is replaced by
                // nothing. A bracket naming another dataset is left in the text as written.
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

// Takes the template as an argument because ShowReport draws the preview's copy, the other ways
// m_tpl itself.
void ReportEngine::DrawOnto(TPrintTemplate& tpl, PageDocument& doc)
{
    TemplateRenderer renderer(tpl, doc);
    TemplateDataset& data = *tpl.GridData;
    // Only a grid whose dataset is open but empty takes the other path; a report without a grid,
    // or with a closed dataset, is drawn as a normal record.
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

// Columns come before the row count, since the number of header levels is read from them.
void ReportEngine::Setup()
{
    for (TxxGrid& g : m_tpl->Grids)
        FillAutoColumns(g);
    ResolveTexts();
    // The template engine draws one record of its main dataset: the title dataset's one
    // row, or a row of nothing when the report has no title dataset.
    if (m_title && m_title->isOpen() && m_title->recordCount() > 0) {
        m_tpl->MainData = m_title;
    } else {
        auto none = std::make_shared<TemplateDataset>();
        // One row without fields: there is a record to draw, though it has no values.
        none->setRows({}, {{}});
        m_tpl->MainData = none;
    }
    m_tpl->MainData->first();
    m_tpl->GridData = m_main ? m_main : std::make_shared<TemplateDataset>();
    if (!m_tpl->Grids.empty()) {
        const TxxGrid& g = m_tpl->Grids.front();
        // What the header leaves is divided by the row height: a grid 2470 high with one header
        // level of 60 and rows of 55 holds 2410 / 55 = 43 rows. The bounds guard against a row
        // height of 0 and a page without rows.
        m_tpl->RowsPerPage = std::max(1, (g.Height - g.headerLevels() * g.FixHeight) / std::max(1, g.DetailHeight));
    }
    m_tpl->PageCounter = 0;
}

// Changes the paper only; texts and grid keep the positions and sizes they got when the layout was
// loaded.
void ReportEngine::SetPaperSize(int widthMm, int heightMm)
{
    if (widthMm > 0)
        m_tpl->PaperWidth = widthMm;
    if (heightMm > 0)
        m_tpl->PaperHeight = heightMm;
}

bool ReportEngine::PrintReport(const QString& printerName)
{
    TPrintPreview pages;
    if (!printerName.trimmed().isEmpty())
        pages.Printer().setPrinterName(printerName.trimmed());
    const QString name = m_tpl->TemplateName.trimmed();
    // A name ending in .fr3 is taken as a file name and loses folder and ending: reports/day.fr3
    // becomes day. Other names are used whole.
    pages.DocumentCaption =
        name.endsWith(QStringLiteral(".fr3"), Qt::CaseInsensitive) ? QFileInfo(name).completeBaseName() : name;
    pages.DocumentKey = m_tpl->DocumentKey;
    PrepareReport(pages.Document());
    return pages.Print();
}

void ReportEngine::PrepareReport(PageDocument& doc)
{
    Setup();
    doc.setPaper(m_tpl->PaperWidth, m_tpl->PaperHeight, m_tpl->Orientation);
    doc.begin();
    DrawOnto(*m_tpl, doc);
    doc.end();
}

void ReportEngine::ShowReport(QWidget* parent, const QString& printerName)
{
    Setup();
    TFrm_Tpl_Preview preview(parent);
    if (!printerName.trimmed().isEmpty())
        preview.SetPrinterName(printerName.trimmed());
    // Copied after Setup, so the preview has the finished captions and columns. The copy shares
    // the datasets through their pointers but has its own items.
    preview.Template() = *m_tpl;
    preview.SetPaperSize(m_tpl->PaperWidth, m_tpl->PaperHeight);
    preview.BeginPreviewDoc();
    DrawOnto(preview.Template(), preview.Document());
    preview.GotoPage(1);
    preview.EndPreviewDoc();
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    RunModal(&preview);
}
