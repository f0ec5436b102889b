/*
 * Reads the XML of a report layout into a print template: its text, line and grid elements become
 * labels, lines and a grid. Unknown elements are skipped and unreadable attributes replaced by
 * defaults, so reading fails only on a wrong root element or broken XML. LayoutGrid, LayoutColumn
 * and FinishLayoutGrid, used in that order, build the grid here and also serve callers that make
 * one without XML. Positions and sizes are tenths of a millimetre, the paper whole millimetres.
 */
#include "print/ReportLayoutFile.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

const QString kLayoutFont = QStringLiteral("宋体");

// A missing, blank or non-whole value such as 12.5 or 30mm gives the fallback. Negative numbers
// are passed on as they are.
int layoutInt(const QXmlStreamAttributes& a, const char* name, int fallback)
{
    bool ok = false;
    const int v = a.value(QLatin1String(name)).toString().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool layoutFlag(const QXmlStreamAttributes& a, const char* name, bool fallback)
{
    const QString v = a.value(QLatin1String(name)).toString().trimmed().toLower();
    // The fallback covers only a missing or blank attribute; any word other than the three below
    // means false, even where the fallback is true.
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
    // Unlike the vertical alignment, an unknown word here gives the caller's fallback.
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

TemplateFont layoutFont(const QXmlStreamAttributes& a, const char* fontAttr, const char* sizeAttr, int size)
{
    TemplateFont f;
    f.Name = layoutText(a, fontAttr).trimmed();
    if (f.Name.isEmpty())
        f.Name = kLayoutFont;
    f.Size = layoutInt(a, sizeAttr, size);
    const bool bold = layoutFlag(a, "bold", false);
    const bool italic = layoutFlag(a, "italic", false);
    // The first place is bold, the second italic: bold alone gives 10, italic alone 01, neither
    // 00.
    f.Style = QString(bold ? u'1' : u'0') + QString(italic ? u'1' : u'0');
    return f;
}

}  // namespace

// Supplies looks and row heights only (header 6 mm, rows 5.5 mm). Position, size and columns are
// left at zero or empty for the caller to fill.
TxxGrid LayoutGrid()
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
    g.HeaderFont.Name = kLayoutFont;
    g.HeaderFont.Size = 10;
    g.HeaderFont.Style = QStringLiteral("10");
    g.DetailFont.Name = kLayoutFont;
    g.DetailFont.Size = 10;
    return g;
}

TxxGridCol LayoutColumn(const QString& field, const QString& title, int width, int align, const QString& footer)
{
    TxxGridCol c;
    c.Present = true;
    c.Visual = true;
    c.Print = true;
    // Each part between bars is one header level, topmost first: A|B gives A over B. An empty
    // title still gives one empty level.
    for (const QString& level : title.split(u'|'))
        c.Heads.push_back({level, false});
    c.Field = field;
    c.Width = width;
    c.Align = align;
    c.PageType = 1;  // the footer prints once, under the last row
    // The words sum and count, in any case, choose a computed footer. Anything else is printed as
    // fixed text exactly as written, and an empty footer leaves the text empty.
    const QString f = footer.trimmed().toLower();
    if (f == QLatin1String("sum"))
        c.DataType = 2;
    else if (f == QLatin1String("count"))
        c.DataType = 1;
    else
        c.TotalSet.Text = footer;
    return c;
}

// Call it once all columns are in, because the deepest title sets the number of levels. Beside a
// column titled A|B, a column titled C gets the heads C and C.
void FinishLayoutGrid(TxxGrid& g)
{
    // A missing level repeats the level above, which the header drawing merges into one
    // tall cell.
    const int levels = g.headerLevels();
    for (TxxGridCol& c : g.Cols)
        while (int(c.Heads.size()) < levels)
            c.Heads.push_back({c.Heads.empty() ? QString() : c.Heads.back().Text, false});
    // Worked out afresh from all columns, so a repeated call after adding columns gives the right
    // answer.
    g.HasTotalSummary = false;
    for (const TxxGridCol& c : g.Cols)
        g.HasTotalSummary = g.HasTotalSummary || c.hasTotalContent();
}

// Appends to the template's items without clearing them, so it expects a fresh template. On broken
// XML it returns false, but the items read before the error stay in the template. When texts is
// given, it gets one entry for each label, in the same order.
bool ReadReportLayout(const QByteArray& layout, TPrintTemplate& tpl, std::vector<QString>* texts, QString* error)
{
    QXmlStreamReader xml(layout);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("report")) {
        // A parse error has its own message; well-formed XML with another root element has none,
        // so one is supplied.
        if (error)
            *error = xml.hasError() ? xml.errorString() : QStringLiteral("没有<report>元素");
        return false;
    }
    const QXmlStreamAttributes r = xml.attributes();
    // The paper is read before the elements because the grid's default size is worked out from it.
    tpl.PaperWidth = layoutInt(r, "width", 210);
    tpl.PaperHeight = layoutInt(r, "height", 297);
    const QString orientation = layoutText(r, "orientation").trimmed().toLower();
    tpl.Orientation = (orientation == QLatin1String("1") || orientation == QLatin1String("landscape")) ? 1 : 0;
    int seq = 0;
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("text")) {
            TxxLabel l;
            l.Name = layoutText(a, "name");
            // Only unnamed texts are counted, so they become Text1, Text2 and so on, whatever
            // stands between them.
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
            // Reads up to the text's end tag, so no skip is needed afterwards. The text of nested
            // elements is kept, without their tags.
            const QString content = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            l.Caption = content;
            if (texts)
                texts->push_back(content);
            tpl.Labels.push_back(l);
        } else if (xml.name() == QLatin1String("line")) {
            TxxLine l;
            l.Name = layoutText(a, "name");
            l.Print = true;
            l.Visual = true;
            l.Left = layoutInt(a, "left", 0);
            l.Top = layoutInt(a, "top", 0);
            l.Length = layoutInt(a, "length", 0);
            // Only the word vertical gives a vertical line; a missing or unknown direction is
            // horizontal.
            l.Direction = layoutText(a, "direction").trimmed().toLower() == QLatin1String("vertical") ? 0 : 1;
            l.ThickNess = layoutInt(a, "thickness", 1);
            tpl.Lines.push_back(l);
            // Moves past the element's end. Otherwise the next readNextStartElement would meet
            // that end tag, return false and end the loop, losing the rest of the layout.
            xml.skipCurrentElement();
        } else if (xml.name() == QLatin1String("grid")) {
            TxxGrid g = LayoutGrid();
            g.Left = layoutInt(a, "left", 100);
            g.Top = layoutInt(a, "top", 300);
            // Left and top must already be read: on A4 with both at their defaults the width is
            // 2100 - 200 = 1900 and the height 2970 - 300 - 200 = 2470.
            g.Width = layoutInt(a, "width", tpl.PaperWidth * 10 - 2 * g.Left);
            g.Height = layoutInt(a, "height", tpl.PaperHeight * 10 - g.Top - 200);
            g.FixHeight = layoutInt(a, "headerHeight", g.FixHeight);
            g.DetailHeight = layoutInt(a, "rowHeight", g.DetailHeight);
            g.DetailFont = layoutFont(a, "font", "size", 10);
            // The header takes over the rows' font and, unless headerSize says otherwise, their
            // size; its style is then fixed to bold and not italic.
            g.HeaderFont = g.DetailFont;
            g.HeaderFont.Size = layoutInt(a, "headerSize", g.DetailFont.Size);
            g.HeaderFont.Style = QStringLiteral("10");
            const bool lines = layoutFlag(a, "lines", true);
            g.PrintVLine = lines;
            g.PrintHLine = lines;
            g.PrintHeader = layoutFlag(a, "header", true);
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("column")) {
                    const QXmlStreamAttributes c = xml.attributes();
                    const QString field = layoutText(c, "field").trimmed();
                    QString title = layoutText(c, "title");
                    if (title.isEmpty())
                        title = field;
                    g.Cols.push_back(LayoutColumn(field, title, layoutInt(c, "width", 300),
                                                  layoutAlign(layoutText(c, "align"), 0), layoutText(c, "footer")));
                }
                // Also passes over children of the grid that are not columns.
                xml.skipCurrentElement();
            }
            FinishLayoutGrid(g);
            // One grid: the print's rows are one dataset.
            if (tpl.Grids.empty())
                tpl.Grids.push_back(g);
        } else {
            xml.skipCurrentElement();
        }
    }
    // The loops above stop at an error just as they do at the end of the report, so only this
    // check tells the two apart.
    if (xml.hasError()) {
        if (error)
            *error = xml.errorString();
        return false;
    }
    return true;
}

// The template is named by the file name as passed in. No raw texts are collected, so dataset
// references stay in the captions as written.
bool LoadReportLayoutFile(const QString& fileName, TPrintTemplate& tpl, QString* error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    tpl.TemplateName = fileName;
    return ReadReportLayout(f.readAll(), tpl, nullptr, error);
}

void SetReportMemo(TPrintTemplate& report, const QString& memoName, const QString& text)
{
    // Square brackets become full-width ones, so that a memo containing [参数dataset.X] prints those
    // words and is not taken for a reference when ReportEngine resolves its texts.
    QString shown = text;
    shown.replace(u'[', QStringLiteral("【")).replace(u']', QStringLiteral("】"));
    // Names must match exactly, case included; each label of that name is set, and without a match
    // nothing changes.
    for (TxxLabel& l : report.Labels)
        if (l.Name == memoName)
            l.Caption = shown;
}
