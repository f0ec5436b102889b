// Reading a workbook file back into a TF1Book: the first sheet of an .xlsx workbook (the
// form the grid printer saves, and what other spreadsheet programs write) with its cell
// texts, fonts, alignment, number formats, borders, fills, merged ranges, column widths
// and row heights.
#include "print/TF1Book.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <cmath>
#include <memory>
#include <vector>

namespace xlsxread {

// An unzFile is a plain void pointer, so a unique_ptr with this deleter can hold it and close the
// archive on each way out of ReadXlsx.
struct ZipCloser {
    void operator()(void* z) const
    {
        if (z)
            unzClose(z);
    }
};
using Zip = std::unique_ptr<void, ZipCloser>;

// One member of the archive, whole; false when it is not there or cannot be read.
bool entry(unzFile zip, const QString& name, QByteArray& out)
{
    out.clear();
    // The last argument asks for a case-sensitive match of the name.
    if (unzLocateFile(zip, name.toUtf8().constData(), 1) != UNZ_OK)
        return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    char buffer[16384];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    // Zero means the end was reached, a negative count a read error. On failure the buffer may
    // hold part of the data, so go by the result.
    const bool ok = n == 0;
    // The close stands first in the condition so that it also runs after a failed read. It reports
    // a checksum mismatch too, which makes a damaged member count as unreadable.
    return unzCloseCurrentFile(zip) == UNZ_OK && ok;
}

// "AB12" to row 12, column 28; false for anything else.
bool cellRef(const QString& ref, int& row, int& col)
{
    int i = 0;
    col = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z') {
        // Letters count from A = 1, without a zero: "AB" is 1 * 26 + 2 = 28. Lower case letters or
        // a "$" end the loop, and the number after them then fails to convert.
        col = col * 26 + (ref[i].unicode() - u'A' + 1);
        ++i;
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    return ok && col > 0 && row > 0;
}

// A stored column width is the width in characters with the cell padding added (5 pixels
// at 7 pixels to a character; below one character the padding is shared out): the width
// as set, to within a pixel.
double charactersOfStoredWidth(double stored)
{
    if (stored <= 0)
        return 0;
    const double pixels = stored * 7;
    // Twelve pixels are one character of 7 plus the padding of 5, and both formulas give 1 there.
    // A stored width of 10 is 70 pixels, so 65 / 7 = 9.29 characters; 6 pixels are half a
    // character.
    if (pixels >= 12)
        return (pixels - 5) / 7;
    return pixels / 12;
}

// The alpha byte is replaced by FF, so "00FF0000" gives an opaque red. A text that is not
// hexadecimal gives an invalid colour, which as a fill means none.
QColor argb(const QString& text)
{
    bool ok = false;
    const uint v = text.toUInt(&ok, 16);
    return ok ? QColor::fromRgb(QRgb(v | 0xFF000000u)) : QColor();
}

// The defaults are those of TF1Book::Format and hold for whatever a font element leaves out.
struct Font {
    QString name = QStringLiteral("宋体");
    double size = 9;
    bool bold = false, italic = false, underline = false, strikeOut = false;
};

// There is one colour for the four sides because TF1Book::Format has just one.
struct Border {
    bool left = false, top = false, right = false, bottom = false;
    QColor colour = Qt::black;
};

// Entries are found by their position in the file, so each list must keep the file's order and
// take in even the empty entries. A skipped one would shift the formats of the cells after it.
struct Styles {
    std::vector<Font> fonts;
    std::vector<QColor> fills;
    std::vector<Border> borders;
    std::vector<TF1Book::Format> cellFormats;
};

// For a built-in number the code arrives empty. The thousands code is compared whole, so
// "¥#,##0.00" passes it by and is found as currency. Whatever matches nothing, dates included,
// becomes general and shows its stored value.
TF1Book::NumberFormat numberFormatOf(int id, const QString& code)
{
    // The built-in formats by number, our own by their codes.
    if (id == 4 || code == QLatin1String("#,##0.00"))
        return TF1Book::NfThousands;
    if (id == 10 || code == QLatin1String("0.00%"))
        return TF1Book::NfPercent;
    if (id == 7 || id == 8 || code.contains(u'¥') || code.contains(u'$'))
        return TF1Book::NfCurrency;
    return TF1Book::NfGeneral;
}

// The value of a child element's "val" attribute, or Default when absent; a bare
// element ("<b/>") counts as set.
bool flagOf(const QXmlStreamAttributes& a)
{
    // "none" is how an underline is switched off; its other values, such as "single" or "double",
    // count as set.
    const QString v = a.value(QStringLiteral("val")).toString();
    return v.isEmpty() || (v != QLatin1String("0") && v != QLatin1String("false") && v != QLatin1String("none"));
}

// The start of a font resets it, or bold set by the font before would carry over. readStyles
// stores it at the closing tag, once its children have been seen.
void readFontElement(QStringView name, const QXmlStreamAttributes& a, Font& font)
{
    if (name == u"font")
        font = Font{};
    else if (name == u"name")
        font.name = a.value(QStringLiteral("val")).toString();
    else if (name == u"sz")
        font.size = a.value(QStringLiteral("val")).toDouble();
    else if (name == u"b")
        font.bold = flagOf(a);
    else if (name == u"i")
        font.italic = flagOf(a);
    else if (name == u"u")
        font.underline = flagOf(a);
    else if (name == u"strike")
        font.strikeOut = flagOf(a);
}

// A colour is taken when it is written out as rgb. One given by theme or index leaves the fill as
// none.
void readFillElement(QStringView name, const QXmlStreamAttributes& a, QColor& fill)
{
    if (name == u"fill")
        fill = QColor();
    else if (name == u"patternFill" && a.value(QStringLiteral("patternType")) != u"solid")
        fill = QColor();
    else if (name == u"fgColor" && a.hasAttribute(QStringLiteral("rgb")))
        fill = argb(a.value(QStringLiteral("rgb")).toString());
}

void readBorderElement(QStringView name, const QXmlStreamAttributes& a, Border& border, QString& borderSide)
{
    if (name == u"border") {
        border = Border{};
    } else if (name == u"left" || name == u"right" || name == u"top" || name == u"bottom") {
        borderSide = name.toString();
        // The line styles are not told apart: thin, thick or dashed each become a plain line. A
        // side without a style has no line.
        const bool on = a.hasAttribute(QStringLiteral("style")) && a.value(QStringLiteral("style")) != u"none";
        if (name == u"left")
            border.left = on;
        else if (name == u"right")
            border.right = on;
        else if (name == u"top")
            border.top = on;
        else
            border.bottom = on;
    } else if (name == u"color" && a.hasAttribute(QStringLiteral("rgb"))) {
        // The last rgb colour read wins: with a red left and a blue right side that comes later,
        // the border is blue.
        border.colour = argb(a.value(QStringLiteral("rgb")).toString());
    }
}

// A cell format ("xf") with the font, fill, border and number format it names.
TF1Book::Format cellFormatOf(const QXmlStreamAttributes& a, const Styles& styles,
                             const QHash<int, QString>& numberFormats)
{
    TF1Book::Format cell;
    // A missing attribute reads as 0 and so names the first font; fill and border work the same
    // way. An index beyond the list leaves the defaults in place. The lists must be filled
    // already, which holds because a styles part has them ahead of the cell formats.
    const int fontId = a.value(QStringLiteral("fontId")).toInt();
    if (fontId >= 0 && size_t(fontId) < styles.fonts.size()) {
        const Font& f = styles.fonts[size_t(fontId)];
        cell.fontName = f.name;
        cell.fontSize = f.size;
        cell.bold = f.bold;
        cell.italic = f.italic;
        cell.underline = f.underline;
        cell.strikeOut = f.strikeOut;
    }
    const int fillId = a.value(QStringLiteral("fillId")).toInt();
    if (fillId >= 0 && size_t(fillId) < styles.fills.size())
        cell.fill = styles.fills[size_t(fillId)];
    const int borderId = a.value(QStringLiteral("borderId")).toInt();
    if (borderId >= 0 && size_t(borderId) < styles.borders.size()) {
        const Border& b = styles.borders[size_t(borderId)];
        cell.borderLeft = b.left;
        cell.borderTop = b.top;
        cell.borderRight = b.right;
        cell.borderBottom = b.bottom;
        cell.borderColor = b.colour;
    }
    const int numberId = a.value(QStringLiteral("numFmtId")).toInt();
    cell.numberFormat = numberFormatOf(numberId, numberFormats.value(numberId));
    return cell;
}

void readAlignment(const QXmlStreamAttributes& a, TF1Book::Format& cell)
{
    const QStringView h = a.value(QStringLiteral("horizontal"));
    // Values with no counterpart here, such as "justify", become general, and a missing vertical
    // alignment becomes bottom.
    cell.hAlign = h == u"left"     ? TF1Book::HLeft
                  : h == u"center" ? TF1Book::HCenter
                  : h == u"right"  ? TF1Book::HRight
                                   : TF1Book::HGeneral;
    const QStringView v = a.value(QStringLiteral("vertical"));
    cell.vAlign = v == u"top" ? TF1Book::VTop : v == u"center" ? TF1Book::VCenter : TF1Book::VBottom;
    cell.wordWrap = a.value(QStringLiteral("wrapText")) == u"1" || a.value(QStringLiteral("wrapText")) == u"true";
}

Styles readStyles(const QByteArray& xml)
{
    Styles s;
    QHash<int, QString> numberFormats;
    QXmlStreamReader r(xml);
    // The section tells which list an element belongs to. The named styles (cellStyleXfs) hold
    // "xf" elements as well, but cells count through cellXfs alone, so theirs must not be
    // collected. The same goes for fonts and fills of conditional formats, which come after the
    // sections have closed.
    enum Section { None, Fonts, Fills, Borders, CellXfs } section = None;
    Font font;
    QColor fill;
    Border border;
    QString borderSide;
    TF1Book::Format cell;
    bool inXf = false;
    while (!r.atEnd()) {
        r.readNext();
        const QStringView name = r.name();
        if (r.isStartElement()) {
            const QXmlStreamAttributes a = r.attributes();
            if (name == u"numFmt")
                numberFormats.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                                     a.value(QStringLiteral("formatCode")).toString());
            else if (name == u"fonts")
                section = Fonts;
            else if (name == u"fills")
                section = Fills;
            else if (name == u"borders")
                section = Borders;
            else if (name == u"cellXfs")
                section = CellXfs;
            else if (name == u"cellStyleXfs")
                section = None;
            else if (section == Fonts) {
                readFontElement(name, a, font);
            } else if (section == Fills) {
                readFillElement(name, a, fill);
            } else if (section == Borders) {
                readBorderElement(name, a, border, borderSide);
            } else if (section == CellXfs) {
                if (name == u"xf") {
                    inXf = true;
                    // The format is built at the opening tag, completed by an alignment child if
                    // there is one, and stored at the closing tag. An "xf" without children
                    // reports both tags too, so it is not missed.
                    cell = cellFormatOf(a, s, numberFormats);
                } else if (name == u"alignment" && inXf) {
                    readAlignment(a, cell);
                }
            }
        } else if (r.isEndElement()) {
            if (section == Fonts && name == u"font")
                s.fonts.push_back(font);
            else if (section == Fills && name == u"fill")
                s.fills.push_back(fill);
            else if (section == Borders && name == u"border")
                s.borders.push_back(border);
            else if (section == CellXfs && name == u"xf") {
                s.cellFormats.push_back(cell);
                inXf = false;
            } else if (name == u"fonts" || name == u"fills" || name == u"borders" || name == u"cellXfs") {
                section = None;
            }
        }
    }
    // Malformed XML ends the loop as well; the styles read up to that point are used.
    return s;
}

// The texts of the shared-string table, rich runs joined.
QStringList readSharedStrings(const QByteArray& xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
    // Counts open "rPh" elements, so that the "t" inside them is passed over.
    int phonetic = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == u"si") {
                inItem = true;
                current.clear();
            } else if (r.name() == u"rPh") {
                ++phonetic;  // reading aids are not part of the text
            } else if (r.name() == u"t" && inItem && phonetic == 0) {
                // Appending joins the runs: an item with the runs "AB" and "C" becomes "ABC".
                current += r.readElementText();
            }
        } else if (r.isEndElement()) {
            if (r.name() == u"si") {
                // An empty item is added too, since cells refer to the texts by position.
                out << current;
                inItem = false;
            } else if (r.name() == u"rPh") {
                --phonetic;
            }
        }
    }
    return out;
}

// The path of the workbook's first sheet, from the workbook and its relationships.
QString firstSheetPath(unzFile zip)
{
    QByteArray workbook, rels;
    QString id;
    if (entry(zip, QStringLiteral("xl/workbook.xml"), workbook)) {
        QXmlStreamReader r(workbook);
        // The loop stops at the first sheet that has an id. The attribute is written "r:id", and
        // name() gives it without the prefix; "sheetId" is another name and does not match.
        while (!r.atEnd() && id.isEmpty()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"sheet")
                for (const QXmlStreamAttribute& a : r.attributes())
                    if (a.name() == u"id")
                        id = a.value().toString();
        }
    }
    if (!id.isEmpty() && entry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), rels)) {
        QXmlStreamReader r(rels);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"Relationship" && r.attributes().value(QStringLiteral("Id")) == id) {
                QString target = r.attributes().value(QStringLiteral("Target")).toString();
                // Names in the archive have no leading slash, so "/xl/worksheets/sheet1.xml" loses
                // it. A relative target counts from the workbook's folder: "worksheets/sheet1.xml"
                // becomes "xl/worksheets/sheet1.xml".
                if (target.startsWith(u'/'))
                    return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
        }
    }
    // The usual place of a first sheet, tried when the workbook or its relationships give no
    // answer.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

}  // namespace xlsxread

bool TF1Book::ReadXlsx(const QString& fileName, QString* error)
{
    using namespace xlsxread;
    // Gives back false, so a failing step can report and leave in one statement.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFile::exists(fileName))
        return fail(QStringLiteral("文件不存在: ") + fileName);
    Zip zip(unzOpen64(QFile::encodeName(fileName).constData()));
    if (!zip)
        return fail(QStringLiteral("不是工作簿文件: ") + fileName);
    QByteArray sheetXml, stylesXml, stringsXml;
    const QString sheetPath = firstSheetPath(zip.get());
    if (!entry(zip.get(), sheetPath, sheetXml))
        return fail(QStringLiteral("工作簿中没有工作表: ") + fileName);
    // The sheet is required, but styles and shared strings are optional. Without them the cells
    // keep the default format, and a text given by index is empty.
    const Styles styles =
        entry(zip.get(), QStringLiteral("xl/styles.xml"), stylesXml) ? readStyles(stylesXml) : Styles{};
    const QStringList strings = entry(zip.get(), QStringLiteral("xl/sharedStrings.xml"), stringsXml)
                                    ? readSharedStrings(stringsXml)
                                    : QStringList{};

    // Everything is read into a separate book, which replaces this one at the very end. A failure
    // on the way leaves this one untouched.
    TF1Book read;
    int lastRow = 0;
    int lastCol = 0;
    QXmlStreamReader r(sheetXml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == u"col") {
            // One element covers a run of columns. The loop stops at 16384, the last column a
            // sheet can have, however large the stored end is. A column with neither a width nor
            // the hidden mark keeps the default, and widths do not enlarge the used area.
            const int from = a.value(QStringLiteral("min")).toInt();
            const int to = a.value(QStringLiteral("max")).toInt();
            const bool hidden =
                a.value(QStringLiteral("hidden")) == u"1" || a.value(QStringLiteral("hidden")) == u"true";
            const double chars = a.value(QStringLiteral("width")).toDouble();
            for (int c = std::max(1, from); c <= to && c <= 16384; ++c) {
                if (hidden)
                    read.setColWidth(c, 0);
                else if (a.hasAttribute(QStringLiteral("width")))
                    read.setColWidth(c, int(std::lround(charactersOfStoredWidth(chars) * 256)));
            }
        } else if (r.name() == u"row") {
            const int row = a.value(QStringLiteral("r")).toInt();
            if (row > 0 && a.hasAttribute(QStringLiteral("ht"))) {
                // Heights are stored in points: 12.75 * 20 = 255 twips. setRowHeight does not grow
                // the used area, so lastRow notes the row here, and an empty row with a height of
                // its own is kept.
                read.setRowHeight(row, int(std::lround(a.value(QStringLiteral("ht")).toDouble() * 20)));
                lastRow = std::max(lastRow, row);
            }
        } else if (r.name() == u"c") {
            int row = 0, col = 0;
            // A cell without a usable reference is left out; the outer loop then runs over its
            // children and ignores them.
            if (!cellRef(a.value(QStringLiteral("r")).toString(), row, col))
                continue;
            const int style = a.value(QStringLiteral("s")).toInt();
            const QString type = a.value(QStringLiteral("t")).toString();
            QString text;
            // The cell's value: <v> (a number, a shared string's index, a formula's
            // result) or an inline string's <is><t>.
            while (!r.atEnd()) {
                r.readNext();
                if (r.isEndElement() && r.name() == u"c")
                    break;
                if (!r.isStartElement())
                    continue;
                // A formula itself is passed over and its stored result is taken as the text. An
                // index outside the shared strings gives an empty text.
                if (r.name() == u"v") {
                    const QString v = r.readElementText();
                    if (type == QLatin1String("s"))
                        text = strings.value(v.toInt());
                    else if (type == QLatin1String("b"))
                        text = v == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    else
                        text = v;
                } else if (r.name() == u"t") {
                    // An inline string may come in several runs, so they are appended.
                    text += r.readElementText();
                }
            }
            // An empty cell is set as well, so that it exists and can carry its borders or fill.
            read.setText(row, col, text);
            // A cell without a style attribute reads as 0 and takes the first cell format.
            if (style >= 0 && size_t(style) < styles.cellFormats.size())
                read.formatRef(row, col) = styles.cellFormats[size_t(style)];
            lastRow = std::max(lastRow, row);
            lastCol = std::max(lastCol, col);
        } else if (r.name() == u"mergeCell") {
            const QStringList ends = a.value(QStringLiteral("ref")).toString().split(u':');
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            // "A1:C2" gives rows 1 to 2 and columns 1 to 3. A reference to a single cell has no
            // second part and is skipped.
            if (ends.size() == 2 && cellRef(ends[0], r1, c1) && cellRef(ends[1], r2, c2))
                read.merge(r1, c1, r2, c2);
        }
    }
    // The loop also ends on broken XML, so this has to be checked before the result is taken over;
    // otherwise half a sheet would replace the book.
    if (r.hasError())
        return fail(QStringLiteral("工作表无法读取: ") + r.errorString());
    // The book's own bounds cover texts and merges, the local ones also rows that have just a
    // height.
    read.setLastRow(std::max(read.lastRow(), lastRow));
    read.setLastCol(std::max(read.lastCol(), lastCol));
    // The assignment below replaces all members, the selection and page head among them, so the
    // view scale has to be copied across first.
    read.setViewScale(m_scale);
    *this = read;
    return true;
}
