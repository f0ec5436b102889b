/*
 * Turns a QTextDocument into RTF bytes in one pass over its blocks and their fragments. The body
 * is built first, because the font and colour tables, which must stand before it in the output,
 * are filled only as runs are met. A run refers to its font and colour by position in those lists,
 * so entries are only appended, never moved. Helpers supply the escaped text, the paragraph
 * controls and each run's family and size, falling back on the document's default font.
 */
#include "widgets/RtfCodec.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

// Writing a document as RTF: the text escaped for the format, the paragraphs' and the runs'
// controls, the font and colour tables.

namespace {

QByteArray escapeText(const QString& text)
{
    QByteArray out;
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\t') {
            // The trailing space ends the control word and is swallowed by the reader, so it adds
            // no blank to the text.
            out += "\\tab ";
        } else if (ch == QChar::LineSeparator || u == 0x2029) {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u == QChar::ObjectReplacementCharacter || u < 0x20) {
            continue;  // pictures and control characters are not kept
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            out += "\\u" + QByteArray::number(static_cast<short>(u)) + '?';
        }
    }
    return out;
}

// Twips of a length in the document's pixels.
QByteArray twips(qreal pixels)
{
    return QByteArray::number(qRound(pixels * RtfTwipsPerPixel));
}

QByteArray paragraphControls(const QTextBlock& block)
{
    const QTextBlockFormat f = block.blockFormat();
    QByteArray out;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        out += "\\qc";
    else if (a & Qt::AlignJustify)
        out += "\\qj";
    else if ((a & Qt::AlignRight) || ((a & Qt::AlignTrailing) && !(a & Qt::AlignAbsolute)))
        out += "\\qr";
    if (QTextList* list = block.textList()) {
        // The old-style numbering every rich-text reader knows: the marker as text for
        // readers without lists, then the paragraph's numbering and its hanging indent.
        const QTextListFormat lf = list->format();
        const int indent = qMax(1, lf.indent());
        // The three bullet shapes are all written with the same marker, so the difference between
        // them is not kept.
        const bool bullet = lf.style() == QTextListFormat::ListDisc || lf.style() == QTextListFormat::ListCircle ||
                            lf.style() == QTextListFormat::ListSquare;
        QByteArray kind;
        switch (lf.style()) {
        case QTextListFormat::ListLowerAlpha:
            kind = "\\pnlcltr";
            break;
        case QTextListFormat::ListUpperAlpha:
            kind = "\\pnucltr";
            break;
        case QTextListFormat::ListLowerRoman:
            kind = "\\pnlcrm";
            break;
        case QTextListFormat::ListUpperRoman:
            kind = "\\pnucrm";
            break;
        default:
            kind = "\\pndec";
            break;
        }
        const QByteArray marker = bullet ? QByteArray("\\u8226?") : escapeText(list->itemText(block));
        out += "{\\pntext\\f0 " + marker + "\\tab}{\\*\\pn";
        out += bullet ? QByteArray("\\pnlvlblt\\pnf0\\pnindent360{\\pntxtb\\u8226?}")
                      : "\\pnlvlbody" + kind + "\\pnstart1\\pnindent360{\\pntxta.}";
        // The first line starts 360 twips (24 pixels) left of the rest, leaving room for the
        // marker: level 2 gives \li720\fi-360 in effect. The block's own left margin and text
        // indent are not written for list items.
        out += "}\\fi-360\\li" + QByteArray::number(360 * indent);
    } else {
        // Tested after rounding, so a margin that comes to 0 twips writes no control.
        if (qRound(f.leftMargin() * RtfTwipsPerPixel) != 0)
            out += "\\li" + twips(f.leftMargin());
        if (qRound(f.textIndent() * RtfTwipsPerPixel) != 0)
            out += "\\fi" + twips(f.textIndent());
    }
    if (qRound(f.rightMargin() * RtfTwipsPerPixel) != 0)
        out += "\\ri" + twips(f.rightMargin());
    return out;
}

QString familyOf(const QTextCharFormat& f, const QFont& fallback)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return fallback.family();
}

// RTF counts font sizes in half points: 10.5 pt becomes 21. A default font sized in pixels reports
// no point size, hence the last resort of 12 pt.
int halfPointsOf(const QTextCharFormat& f, const QFont& fallback)
{
    double pt = f.fontPointSize();
    if (pt <= 0)
        pt = fallback.pointSizeF();
    if (pt <= 0)
        pt = 12;
    return qRound(pt * 2);
}

}  // namespace

QByteArray DocumentToRtf(const QTextDocument& doc)
{
    const QFont fallback = doc.defaultFont();
    QStringList fonts;
    QList<QColor> colors;
    QByteArray body;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // \pard resets the paragraph's settings, so a default can be left out without inheriting
        // the previous block's value.
        body += "\\pard" + paragraphControls(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QByteArray text = escapeText(fragment.text());
            // Skipped before the font lookup, so a run holding only pictures adds no font to the
            // table.
            if (text.isEmpty())
                continue;
            const QTextCharFormat f = fragment.charFormat();
            const QString family = familyOf(f, fallback);
            qsizetype font = fonts.indexOf(family);
            if (font < 0) {
                fonts << family;
                font = fonts.size() - 1;
            }
            // \plain switches off the previous run's styles, which is why only the "on" controls
            // follow.
            body += "\\plain\\f" + QByteArray::number(font) + "\\fs" + QByteArray::number(halfPointsOf(f, fallback));
            if (f.foreground().style() != Qt::NoBrush) {
                const QColor c = f.foreground().color();
                // Dropping the alpha lets colours that differ only in transparency share one table
                // entry.
                const QColor plain(c.red(), c.green(), c.blue());
                qsizetype index = colors.indexOf(plain);
                if (index < 0) {
                    colors << plain;
                    index = colors.size() - 1;
                }
                // Entry 0 is the empty one opening the colour table, the automatic colour, so the
                // first listed colour is \cf1.
                body += "\\cf" + QByteArray::number(index + 1);
            }
            if (f.fontWeight() > QFont::Normal)
                body += "\\b";
            if (f.fontItalic())
                body += "\\i";
            if (f.fontUnderline())
                body += "\\ul";
            if (f.fontStrikeOut())
                body += "\\strike";
            // Ends the last control word; without it the text "12" after \fs24 would read as
            // \fs2412.
            body += ' ';
            body += text;
        }
        body += "\\par\r\n";
    }
    // \deff0 and the list markers' \f0 need a font 0 even when no run has text.
    if (fonts.isEmpty())
        fonts << fallback.family();

    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 " + escapeText(fonts.at(i)) + ";}";
    out += "}{\\colortbl ;";
    for (const QColor& c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    out += "}\r\n";
    out += body;
    out += "}\r\n";
    return out;
}
