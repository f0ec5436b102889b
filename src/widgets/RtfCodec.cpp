/*
 * Reads RTF into a QTextDocument or plain text, and keeps the original bytes of a stored document
 * so that an unedited one can be given back exactly. LooksLikeRtf picks the road; other input is
 * taken as UTF-8 text. Reader goes through the bytes once with a stack of group states and
 * collects paragraphs, fonts, colours and list tables, which formatOf, blockFormatOf and the list
 * helpers then turn into Qt formats. Bytes are decoded by the font in force when they are met, so
 * the font table has to come before the text that uses it. LoadStoredRtf must have filled a
 * document before StoredRtf can return its original bytes.
 */
#include "widgets/RtfCodec.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <memory>

namespace {

// ---- reading --------------------------------------------------------------------------------

struct CharState {
    int font = -1;  // font number of the table; -1 the document's default font
    // RTF counts sizes in half points, so 24 is 12 points. This is also what \plain and an \fs of
    // zero or less go back to.
    int halfPoints = 24;
    int color = 0;  // colour table index; 0 the automatic colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;

    // addText joins text to the last run when the states are equal, so all seven fields are
    // compared. A field added to the struct but not here would let differently formatted text run
    // together.
    bool operator==(const CharState& o) const
    {
        return font == o.font && halfPoints == o.halfPoints && color == o.color && bold == o.bold &&
               italic == o.italic && underline == o.underline && strike == o.strike;
    }
};

// How a paragraph is numbered: not at all, with a bullet or with a number of a kind.
enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// The paragraph's own formatting: alignment, indents in twips and its list.
struct ParaState {
    enum Align { Left, Right, Centre, Justify };
    Align align = Left;
    int li = 0;                      // left indent
    int ri = 0;                      // right indent
    int fi = 0;                      // first-line indent (negative: a hanging one)
    ListKind list = ListKind::None;  // from an old-style \pn group
    int ls = 0;                      // a list of the list table (\lsN), 0 none
    int level = -1;                  // \ilvl or \pnlvlN; -1 not given
};

// Where a group's characters and control words go. Text builds paragraphs, the font and colour
// tables collect entries, the three list destinations act on their words and drop their text, and
// Skip drops its text.
enum class Dest { Text, Skip, FontTable, ColorTable, ParaNumbering, ListTable, ListOverrideTable };

struct Group {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
};

// A stretch of text in one character state; addText starts a new one when the state changes.
struct Run {
    QString text;
    CharState ch;
};

// empty() looks at the text and not at the number of runs. It decides whether what is left at the
// end of the input makes a paragraph.
struct Paragraph {
    QList<Run> runs;
    ParaState para;
    bool empty() const
    {
        for (const Run& r : runs)
            if (!r.text.isEmpty())
                return false;
        return true;
    }
};

// A charset of -1 means the font table gave none, and the document's code page is used for the
// font's bytes.
struct FontEntry {
    QString name;
    int charset = -1;
};

// Destinations that hold no text of the document. Unknown destinations marked "\*" are
// skipped as well, as every RTF reader must.
const QSet<QString>& skippedDestinations()
{
    // The two list tables are in the set too, but word_ catches them earlier when they open their
    // group. falt and panose are here so that their text does not run into the font name being
    // collected around them.
    static const QSet<QString> names{
        QStringLiteral("stylesheet"),
        QStringLiteral("info"),
        QStringLiteral("pict"),
        QStringLiteral("header"),
        QStringLiteral("headerl"),
        QStringLiteral("headerr"),
        QStringLiteral("headerf"),
        QStringLiteral("footer"),
        QStringLiteral("footerl"),
        QStringLiteral("footerr"),
        QStringLiteral("footerf"),
        QStringLiteral("footnote"),
        QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"),
        QStringLiteral("rsidtbl"),
        QStringLiteral("generator"),
        QStringLiteral("xmlnstbl"),
        QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"),
        QStringLiteral("latentstyles"),
        QStringLiteral("datastore"),
        QStringLiteral("object"),
        QStringLiteral("fldinst"),
        QStringLiteral("filetbl"),
        QStringLiteral("revtbl"),
        QStringLiteral("author"),
        QStringLiteral("operator"),
        QStringLiteral("title"),
        QStringLiteral("subject"),
        QStringLiteral("keywords"),
        QStringLiteral("comment"),
        QStringLiteral("doccomm"),
        QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"),
        QStringLiteral("nonshppict"),
        QStringLiteral("shppict"),
        QStringLiteral("pgdsctbl"),
        QStringLiteral("mmathPr"),
        QStringLiteral("falt"),
        QStringLiteral("panose"),
        QStringLiteral("template"),
        QStringLiteral("company"),
        // The marker of a list paragraph as old readers show it; the paragraph's own list
        // says how it is numbered.
        QStringLiteral("pntext"),
        QStringLiteral("listtext"),
    };
    return names;
}

// Turns a font's \fcharset into the code page its bytes are in: 134 gives 936, for example.
// Charsets not listed, and the -1 of a font without one, take the page the document declared with
// \ansicpg.
int codePageOfCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 0:
    case 2:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return documentCodePage;
    }
}

// A page without a name here, or one whose decoder this Qt build does not have, falls back to
// Latin-1. That gives one character for each byte, so the text keeps its length even where its
// characters are not the right ones.
QString decodeBytes(const QByteArray& bytes, int codePage)
{
    QByteArray name;
    switch (codePage) {
    case 936:
        name = "GBK";
        break;
    case 950:
        name = "Big5";
        break;
    case 932:
        name = "Shift_JIS";
        break;
    case 949:
        name = "windows-949";
        break;
    case 874:
        name = "windows-874";
        break;
    case 10000:
        name = "macintosh";
        break;
    default:
        if (codePage >= 1250 && codePage <= 1258)
            name = "windows-" + QByteArray::number(codePage);
        break;
    }
    if (!name.isEmpty()) {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromLatin1(bytes);
}

// A one-pass RTF parser. run() is meant to be called once; the paragraphs and the font and colour
// tables are then read from the public members.
class Reader {
public:
    // The bytes are held by reference, so the array must outlive the reader.
    explicit Reader(const QByteArray& data) : m_data(data) {}

    void run()
    {
        m_stack.push_back(Group{});
        while (m_pos < m_data.size()) {
            const char c = m_data.at(m_pos);
            if (c == '{') {
                ++m_pos;
                flushBytes();
                // The copy lets the inner group inherit the formatting in force, and its
                // destination too, so groups nested in a skipped one are skipped as well.
                m_stack.push_back(m_stack.back());
                m_groupStart = true;
                continue;
            }
            if (c == '}') {
                ++m_pos;
                flushBytes();
                m_skipChars = 0;
                // The bottom state is never popped, so top() stays valid when the input has more
                // closing braces than opening ones.
                if (m_stack.size() > 1)
                    m_stack.pop_back();
                m_groupStart = false;
                continue;
            }
            if (c == '\\') {
                controlWord();
                continue;
            }
            ++m_pos;
            // Raw line breaks merely wrap the RTF source; paragraphs come from \par and its like.
            if (c == '\r' || c == '\n')
                continue;
            m_groupStart = false;
            if (skipOne())
                continue;
            const uchar u = static_cast<uchar>(c);
            if (u >= 0x80) {
                // A raw byte of the code page, as some writers leave them.
                addByte(c);
                continue;
            }
            if (u < 0x20 && c != '\t')
                continue;
            // Collected bytes come before this character and must be turned into text first, or
            // the order would be reversed.
            flushBytes();
            addText(QString(QLatin1Char(c)));
        }
        flushBytes();
        // Text left without a closing \par still becomes a paragraph, while a final \par adds no
        // empty one: both "a\par b" and "a\par b\par" give two paragraphs.
        if (!m_current.empty()) {
            m_current.para = top().para;
            m_paragraphs.push_back(m_current);
        }
        // There is at least one paragraph after run(), even for a document without text.
        if (m_paragraphs.isEmpty())
            m_paragraphs.push_back(Paragraph{});
        // Left to the end because the list table and its overrides are complete by then.
        for (Paragraph& p : m_paragraphs)
            resolveList(p.para);
    }

    QList<Paragraph> m_paragraphs;
    QHash<int, FontEntry> m_fonts;
    QList<QColor> m_colors;  // index 0 the automatic colour (invalid)
    int m_defaultFont = 0;
    // The code page used until \ansicpg names another.
    int m_codePage = 1252;

private:
    // A list of the list table as its paragraph kind: the level's number format
    // (\levelnfc: 23 a bullet, 255 none, 0 decimal, 1/2 roman, 3/4 letters).
    void resolveList(ParaState& p) const
    {
        // A kind set by an old-style \pn group wins over \ls, and an \ls of zero or less means no
        // list.
        if (p.ls <= 0 || p.list != ListKind::None)
            return;
        // Two lookups lead from the paragraph to its formats: \ls gives a list id through the
        // override table, and the id gives the number format of each level. A missing entry in
        // either ends in an empty list.
        const int listId = m_overrides.value(p.ls, -1);
        const QList<int> formats = m_listFormats.value(listId);
        const int level = qMax(0, p.level);
        // With formats {0, 4}, level 1 gives 4, lower-case letters, and level 2 falls back to the
        // first, 0, decimal. With no formats known the paragraph gets a bullet.
        const int nfc = level < formats.size() ? formats.at(level) : (formats.isEmpty() ? 23 : formats.first());
        switch (nfc) {
        case 0:
            p.list = ListKind::Decimal;
            break;
        case 1:
            p.list = ListKind::UpperRoman;
            break;
        case 2:
            p.list = ListKind::LowerRoman;
            break;
        case 3:
            p.list = ListKind::UpperAlpha;
            break;
        case 4:
            p.list = ListKind::LowerAlpha;
            break;
        default:
            p.list = ListKind::Bullet;
            break;
        }
    }

    Group& top() { return m_stack.back(); }

    bool skipOne()
    {
        if (m_skipChars <= 0)
            return false;
        --m_skipChars;
        return true;
    }

    int fontCodePage(int font) const
    {
        // A font of -1 stands for the document's default. A number not in the table gives charset
        // -1 and so the document's code page.
        const int f = font < 0 ? m_defaultFont : font;
        const auto it = m_fonts.constFind(f);
        return codePageOfCharset(it == m_fonts.cend() ? -1 : it->charset, m_codePage);
    }

    void addByte(char b)
    {
        // Bytes are gathered instead of decoded one at a time, because a Chinese character comes
        // as two: \'d6\'d0 in page 936 is 中. Inside the font table the page is that of the entry
        // being read, so a name is decoded by its own charset.
        const int page = top().dest == Dest::FontTable ? fontCodePage(m_fontNumber) : fontCodePage(top().ch.font);
        if (!m_bytes.isEmpty() && page != m_bytesPage)
            flushBytes();
        m_bytesPage = page;
        m_bytes.append(b);
    }

    // Must run before the group, the character format or the paragraph changes, since addText
    // files the text under the state that is current when it is called. With no bytes waiting it
    // does nothing.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QString text = decodeBytes(m_bytes, m_bytesPage);
        m_bytes.clear();
        addText(text);
    }

    // Sends text where the current group's destination says. In the colour table a semicolon ends
    // an entry, in the font table it ends a name, and the list and skipped groups drop their text.
    void addText(const QString& text)
    {
        if (text.isEmpty())
            return;
        switch (top().dest) {
        case Dest::Skip:
        case Dest::ParaNumbering:
        case Dest::ListTable:
        case Dest::ListOverrideTable:
        case Dest::ColorTable:
            if (top().dest == Dest::ColorTable && text.contains(u';'))
                for (QChar ch : text)
                    if (ch == u';')
                        commitColor();
            return;
        case Dest::FontTable:
            for (QChar ch : text) {
                if (ch == u';')
                    commitFont();
                else
                    m_fontName += ch;
            }
            return;
        case Dest::Text:
            break;
        }
        // Characters arrive one by one, so they are joined to the last run while the state stays
        // the same; otherwise each would be a run of its own.
        if (!m_current.runs.isEmpty() && m_current.runs.back().ch == top().ch)
            m_current.runs.back().text += text;
        else
            m_current.runs.push_back(Run{text, top().ch});
    }

    // Files the name under the number that the last \f gave. The charset is overwritten only when
    // one was given, and the pending name and charset are then cleared for the next entry.
    void commitFont()
    {
        FontEntry& e = m_fonts[m_fontNumber];
        e.name = m_fontName.trimmed();
        if (m_fontCharset >= 0)
            e.charset = m_fontCharset;
        m_fontName.clear();
        m_fontCharset = -1;
    }

    void commitColor()
    {
        // -1 means a component was not given. For "{\colortbl ;\red255\green0\blue0;}" the first
        // semicolon adds an invalid colour, the automatic one at index 0, and the second adds red
        // at index 1, which \cf1 then selects.
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.push_back(QColor());
        else
            m_colors.push_back(QColor(qMax(0, m_red), qMax(0, m_green), qMax(0, m_blue)));
        m_red = m_green = m_blue = -1;
    }

    // The paragraph takes the formatting in force at its end, so a \qc anywhere before the \par
    // centres all of it. The group's state is kept, and the next paragraph inherits it until a
    // \pard.
    void endParagraph()
    {
        flushBytes();
        m_current.para = top().para;
        m_paragraphs.push_back(m_current);
        m_current = Paragraph{};
    }

    // A table row ends as a paragraph of its cells, each cell's text followed by a tab.
    void endRow()
    {
        flushBytes();
        // Cells A and B have built up "A", tab, "B", tab; the last tab is taken off and one
        // between the cells stays.
        if (!m_current.runs.isEmpty() && m_current.runs.back().text.endsWith(u'\t'))
            m_current.runs.back().text.chop(1);
        endParagraph();
    }

    // The words of an old-style paragraph numbering group (\pn): they number the
    // paragraph the group stands in.
    void numberingWord(const QString& w, bool hasParam, int param)
    {
        // Words are ignored when the group that owned the numbering is no longer on the stack.
        if (m_numberingOwner < 0 || m_numberingOwner >= m_stack.size())
            return;
        ParaState& p = m_stack[m_numberingOwner].para;
        if (w == QLatin1String("pnlvlblt")) {
            p.list = ListKind::Bullet;
        } else if (w == QLatin1String("pnlvlbody") || w == QLatin1String("pnlvlcont")) {
            // These words say that the paragraph is numbered but not how, so decimal is put in
            // only where no kind is known yet. A \pnucltr or similar word sets its kind whether it
            // comes before or after.
            if (p.list == ListKind::None)
                p.list = ListKind::Decimal;
        } else if (w == QLatin1String("pnlvl") && hasParam) {
            // \pnlvl counts levels from 1 and the reader from 0, so \pnlvl2 gives level 1.
            p.level = qMax(0, param - 1);
            if (p.list == ListKind::None)
                p.list = ListKind::Decimal;
        } else if (w == QLatin1String("pndec")) {
            p.list = ListKind::Decimal;
        } else if (w == QLatin1String("pnlcltr")) {
            p.list = ListKind::LowerAlpha;
        } else if (w == QLatin1String("pnucltr")) {
            p.list = ListKind::UpperAlpha;
        } else if (w == QLatin1String("pnlcrm")) {
            p.list = ListKind::LowerRoman;
        } else if (w == QLatin1String("pnucrm")) {
            p.list = ListKind::UpperRoman;
        }
    }

    // The list table: each list's levels' number formats by the list's id.
    void listTableWord(const QString& w, bool atStart, bool hasParam, int param)
    {
        // A list's levels are gathered between its \list and its \listid, and the formats are
        // stored when the id arrives. Each level starts as 23, a bullet, until its \levelnfc says
        // otherwise.
        if (atStart && w == QLatin1String("list")) {
            m_tableList.clear();
            m_tableListLevel = -1;
        } else if (atStart && w == QLatin1String("listlevel")) {
            ++m_tableListLevel;
            m_tableList.append(23);
        } else if ((w == QLatin1String("levelnfc") || w == QLatin1String("levelnfcn")) && hasParam &&
                   m_tableListLevel >= 0 && m_tableListLevel < m_tableList.size()) {
            m_tableList[m_tableListLevel] = param;
        } else if (w == QLatin1String("listid") && hasParam) {
            m_listFormats.insert(param, m_tableList);
        }
    }

    void listOverrideWord(const QString& w, bool hasParam, int param)
    {
        // The id is remembered until the \ls that follows it in the same override entry, which
        // then pairs the two.
        if (w == QLatin1String("listid") && hasParam)
            m_overrideList = param;
        else if (w == QLatin1String("ls") && hasParam)
            m_overrides.insert(param, m_overrideList);
    }

    // Reads one control word: its letters, an optional signed number and the delimiter. A
    // backslash before anything but a letter goes to controlSymbol.
    void controlWord()
    {
        ++m_pos;  // the backslash
        if (m_pos >= m_data.size())
            return;
        const char c = m_data.at(m_pos);
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && isLetter(m_data.at(m_pos)))
            ++m_pos;
        const QString word = QString::fromLatin1(m_data.mid(start, m_pos - start));
        bool hasParam = false;
        int param = 0;
        const qsizetype numStart = m_pos;
        if (m_pos < m_data.size() && (m_data.at(m_pos) == '-' || isDigit(m_data.at(m_pos)))) {
            ++m_pos;
            while (m_pos < m_data.size() && isDigit(m_data.at(m_pos)))
                ++m_pos;
            bool ok = false;
            // A number that does not fit an int fails to convert, and the word is then treated as
            // having none.
            param = QString::fromLatin1(m_data.mid(numStart, m_pos - numStart)).toInt(&ok);
            hasParam = ok;
        }
        // One space after a control word is its delimiter and not text: "\b  x" gives one space
        // and an x.
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ')
            ++m_pos;
        word_(word, hasParam, param);
    }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\'': {
            const QByteArray hex = m_data.mid(m_pos, 2);
            // Advancing by the size really taken keeps the position inside the data when the input
            // ends in the middle of an escape.
            m_pos += hex.size();
            m_groupStart = false;
            if (skipOne())
                return;
            bool ok = false;
            const int b = QString::fromLatin1(hex).toInt(&ok, 16);
            if (ok)
                addByte(static_cast<char>(b));
            return;
        }
        case '*':
            // An optional destination: we know none of them, so the group is skipped.
            if (m_groupStart)
                top().dest = Dest::Skip;
            // m_groupStart is left set, so the word after the \* still counts as the group's
            // first. That lets \pn, \listtable and \listoverridetable replace Skip with their own
            // destination.
            return;
        default:
            break;
        }
        m_groupStart = false;
        if (skipOne())
            return;
        flushBytes();
        switch (c) {
        case '\\':
        case '{':
        case '}':
            addText(QString(QLatin1Char(c)));
            break;
        case '~':
            addText(QString(QChar(0x00A0)));
            break;
        case '_':
            addText(QString(QChar(0x2011)));
            break;
        // A backslash at the end of a source line means the same as \par.
        case '\r':
        case '\n':
            endParagraph();
            break;
        default:
            break;  // "\-" optional hyphen, "\:" index entries and the unknown
        }
    }

    void word_(const QString& w, bool hasParam, int param)
    {
        const bool atStart = m_groupStart;
        m_groupStart = false;
        // Nothing called from here pushes or pops a group, so the reference stays valid to the
        // end.
        Group& g = top();

        if (atStart && (w == QLatin1String("fonttbl"))) {
            flushBytes();
            g.dest = Dest::FontTable;
            return;
        }
        if (atStart && w == QLatin1String("colortbl")) {
            flushBytes();
            g.dest = Dest::ColorTable;
            return;
        }
        // Skip is accepted as well, because the group is commonly written as {\*\pn and the \* has
        // already marked it as skipped. The owner is the group around this one, whose paragraph is
        // being numbered.
        if (atStart && w == QLatin1String("pn") && (g.dest == Dest::Text || g.dest == Dest::Skip)) {
            flushBytes();
            g.dest = Dest::ParaNumbering;
            m_numberingOwner = m_stack.size() - 2;
            return;
        }
        if (atStart && w == QLatin1String("listtable")) {
            g.dest = Dest::ListTable;
            return;
        }
        if (atStart && w == QLatin1String("listoverridetable")) {
            g.dest = Dest::ListOverrideTable;
            return;
        }
        if (g.dest == Dest::ParaNumbering) {
            numberingWord(w, hasParam, param);
            return;
        }
        if (g.dest == Dest::ListTable) {
            listTableWord(w, atStart, hasParam, param);
            return;
        }
        if (g.dest == Dest::ListOverrideTable) {
            listOverrideWord(w, hasParam, param);
            return;
        }
        if (skippedDestinations().contains(w)) {
            flushBytes();
            g.dest = Dest::Skip;
            return;
        }
        // This stands before the Skip test because pictures, which carry such data, are in skipped
        // groups. Read as RTF, a data byte of 0x7D would pass for a closing brace.
        if (w == QLatin1String("bin")) {
            // Binary data of the given length follows; it is never text.
            if (hasParam && param > 0)
                m_pos += param;
            return;
        }
        if (g.dest == Dest::Skip)
            return;

        if (w == QLatin1String("u")) {
            if (skipOne())
                return;
            flushBytes();
            const ushort unit = static_cast<ushort>(param < 0 ? param + 65536 : param);
            if (g.dest == Dest::Text || g.dest == Dest::FontTable)
                addText(QString(QChar(unit)));
            m_skipChars = g.uc;
            return;
        }
        if (w == QLatin1String("uc")) {
            // The count belongs to the group, so the outer value returns when the group closes.
            g.uc = hasParam ? qMax(0, param) : 1;
            return;
        }

        if (g.dest == Dest::FontTable) {
            if (w == QLatin1String("f") && hasParam) {
                // Bytes still waiting belong to the previous entry and are decoded before the
                // number changes.
                flushBytes();
                m_fontNumber = param;
                m_fontName.clear();
                m_fontCharset = -1;
            } else if (w == QLatin1String("fcharset") && hasParam) {
                m_fontCharset = param;
                // Stored in the table at once as well as kept for commitFont, because the bytes of
                // the name that follow are decoded by this entry's charset. "\fcharset134
                // \'cb\'ce\'cc\'e5;" gives 宋体.
                m_fonts[m_fontNumber].charset = param;
            }
            return;
        }
        if (g.dest == Dest::ColorTable) {
            if (w == QLatin1String("red"))
                m_red = param;
            else if (w == QLatin1String("green"))
                m_green = param;
            else if (w == QLatin1String("blue"))
                m_blue = param;
            return;
        }

        // Document settings that change how bytes are read.
        if (w == QLatin1String("ansicpg") && hasParam) {
            m_codePage = param;
            return;
        }
        if (w == QLatin1String("deff") && hasParam) {
            m_defaultFont = param;
            return;
        }

        if (skipOne())
            return;

        // A switch is on when given bare or with a number other than 0, so \b and \b1 start bold
        // and \b0 ends it.
        const bool on = !hasParam || param != 0;
        if (w == QLatin1String("par") || w == QLatin1String("page") || w == QLatin1String("sect")) {
            endParagraph();
        } else if (w == QLatin1String("row") || w == QLatin1String("nestrow")) {
            endRow();
        } else if (w == QLatin1String("cell") || w == QLatin1String("nestcell")) {
            flushBytes();
            // The tab separates this cell from the next; endRow takes off the one after the last
            // cell.
            addText(QStringLiteral("\t"));
        } else if (w == QLatin1String("pard")) {
            // Clears alignment, indents and list together, so numbering set by an earlier
            // paragraph ends here. Character formatting is not affected.
            g.para = ParaState{};
        } else if (w == QLatin1String("ql")) {
            g.para.align = ParaState::Left;
        } else if (w == QLatin1String("qr")) {
            g.para.align = ParaState::Right;
        } else if (w == QLatin1String("qc")) {
            g.para.align = ParaState::Centre;
        } else if (w == QLatin1String("qj") || w == QLatin1String("qd")) {
            g.para.align = ParaState::Justify;
        } else if ((w == QLatin1String("li") || w == QLatin1String("lin")) && hasParam) {
            g.para.li = param;
        } else if ((w == QLatin1String("ri") || w == QLatin1String("rin")) && hasParam) {
            g.para.ri = param;
        } else if (w == QLatin1String("fi") && hasParam) {
            g.para.fi = param;
        } else if (w == QLatin1String("ls") && hasParam) {
            g.para.ls = param;
        } else if (w == QLatin1String("ilvl") && hasParam) {
            g.para.level = param;
        } else if (w == QLatin1String("strike") || w == QLatin1String("striked")) {
            flushBytes();
            g.ch.strike = on;
        } else if (w == QLatin1String("line")) {
            flushBytes();
            // A line break inside the paragraph, which keeps its formatting and its place in a
            // list.
            addText(QString(QChar::LineSeparator));
        } else if (w == QLatin1String("tab")) {
            flushBytes();
            addText(QStringLiteral("\t"));
        } else if (w == QLatin1String("plain")) {
            flushBytes();
            g.ch = CharState{};
        } else if (w == QLatin1String("b") || w == QLatin1String("ab")) {
            // \ab: the bold of Chinese text as word processors write it (associated with
            // its double-byte run).
            flushBytes();
            g.ch.bold = on;
        } else if (w == QLatin1String("i") || w == QLatin1String("ai")) {
            flushBytes();
            g.ch.italic = on;
        } else if (w == QLatin1String("ulnone")) {
            flushBytes();
            g.ch.underline = false;
        } else if (w.startsWith(QLatin1String("ul")) &&
                   (w == QLatin1String("ul") || w == QLatin1String("uld") || w == QLatin1String("uldb") ||
                    w == QLatin1String("ulw") || w == QLatin1String("uldash") || w == QLatin1String("ulth") ||
                    w == QLatin1String("ulwave"))) {
            flushBytes();
            g.ch.underline = on;
        } else if (w == QLatin1String("f") && hasParam) {
            flushBytes();
            g.ch.font = param;
        } else if (w == QLatin1String("fs") && hasParam) {
            flushBytes();
            g.ch.halfPoints = param > 0 ? param : 24;
        } else if (w == QLatin1String("cf") && hasParam) {
            flushBytes();
            // The index is stored unchecked; formatOf ignores one that is outside the colour
            // table.
            g.ch.color = param;
        } else if (w == QLatin1String("emdash")) {
            addText(QString(QChar(0x2014)));
        } else if (w == QLatin1String("endash")) {
            addText(QString(QChar(0x2013)));
        } else if (w == QLatin1String("bullet")) {
            addText(QString(QChar(0x2022)));
        } else if (w == QLatin1String("lquote")) {
            addText(QString(QChar(0x2018)));
        } else if (w == QLatin1String("rquote")) {
            addText(QString(QChar(0x2019)));
        } else if (w == QLatin1String("ldblquote")) {
            addText(QString(QChar(0x201C)));
        } else if (w == QLatin1String("rdblquote")) {
            addText(QString(QChar(0x201D)));
        } else if (w == QLatin1String("emspace") || w == QLatin1String("enspace") || w == QLatin1String("qmspace")) {
            addText(QStringLiteral(" "));
        }
        // Every other control word changes nothing we keep.
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    QList<Group> m_stack;
    // True from an opening brace until the group's first content, which is how word_ tells a
    // destination word from the same word further on.
    bool m_groupStart = false;
    int m_skipChars = 0;
    // Bytes not yet decoded, all in the code page m_bytesPage; addByte flushes them when the page
    // changes.
    QByteArray m_bytes;
    int m_bytesPage = 1252;
    Paragraph m_current;

    int m_fontNumber = 0;
    QString m_fontName;
    int m_fontCharset = -1;
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;

    // An index into m_stack and not a pointer, since the stack may move in memory as it grows.
    qsizetype m_numberingOwner = -1;
    QHash<int, QList<int>> m_listFormats;  // list id: each level's number format
    QList<int> m_tableList;
    int m_tableListLevel = -1;
    QHash<int, int> m_overrides;  // \lsN: list id
    int m_overrideList = -1;
};

// The font of text whose RTF names none: the system's usual font, the same on every
// workstation, so that a body reads and writes alike everywhere.
const char* const DefaultFamily = "宋体";

// Turns a reader's character state into a full Qt format. A font that is missing from the table or
// has no name gets the default family, and 21 half points become 10.5.
QTextCharFormat formatOf(const Reader& r, const CharState& ch)
{
    QTextCharFormat f;
    const int number = ch.font < 0 ? r.m_defaultFont : ch.font;
    const auto it = r.m_fonts.constFind(number);
    const QString family = it != r.m_fonts.cend() && !it->name.isEmpty() ? it->name : QString::fromUtf8(DefaultFamily);
    f.setFontFamilies(QStringList{family});
    f.setFontPointSize(ch.halfPoints / 2.0);
    f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ch.italic);
    f.setFontUnderline(ch.underline);
    f.setFontStrikeOut(ch.strike);
    // Index 0, an index past the table and an automatic entry set no foreground, so the text keeps
    // the default colour.
    if (ch.color > 0 && ch.color < r.m_colors.size() && r.m_colors.at(ch.color).isValid())
        f.setForeground(r.m_colors.at(ch.color));
    return f;
}

// Left alignment and zero indents are not set, since they are Qt's defaults. A negative first-line
// indent is passed on as it is and makes a hanging one.
QTextBlockFormat blockFormatOf(const ParaState& p)
{
    QTextBlockFormat f;
    switch (p.align) {
    case ParaState::Right:
        f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case ParaState::Centre:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case ParaState::Justify:
        f.setAlignment(Qt::AlignJustify);
        break;
    case ParaState::Left:
        break;
    }
    // A list paragraph's indents are its list's.
    if (p.list == ListKind::None) {
        if (p.li != 0)
            f.setLeftMargin(p.li / RtfTwipsPerPixel);
        if (p.fi != 0)
            f.setTextIndent(p.fi / RtfTwipsPerPixel);
    }
    if (p.ri != 0)
        f.setRightMargin(p.ri / RtfTwipsPerPixel);
    return f;
}

QTextListFormat::Style listStyleOf(ListKind k)
{
    switch (k) {
    case ListKind::Decimal:
        return QTextListFormat::ListDecimal;
    case ListKind::LowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    default:
        return QTextListFormat::ListDisc;
    }
}

// A list paragraph's level: the one given, else what its indent says (a list indented by
// 360 twips a level).
int listLevelOf(const ParaState& p)
{
    // Levels run from 0 to 8. Without a given level, an indent of 720 twips gives 720 / 360 - 1 =
    // 1 and 1080 gives 2, while anything below 720 is level 0.
    if (p.level >= 0)
        return qMin(p.level, 8);
    return p.li >= 720 ? qMin(p.li / 360 - 1, 8) : 0;
}

}  // namespace

// Looks only at the start of the data, after any leading white space; whether the rest can be
// parsed is not tested.
bool LooksLikeRtf(const QByteArray& data)
{
    return data.trimmed().startsWith("{\\rtf");
}

// Replaces what the document holds. Text that is not RTF is set as plain UTF-8 text.
void RtfToDocument(const QByteArray& rtf, QTextDocument& doc)
{
    doc.clear();
    if (!LooksLikeRtf(rtf)) {
        doc.setPlainText(QString::fromUtf8(rtf));
        return;
    }
    Reader reader(rtf);
    reader.run();
    QTextCursor cursor(&doc);
    bool first = true;
    QTextList* list = nullptr;
    for (const Paragraph& p : reader.m_paragraphs) {
        const QTextBlockFormat block = blockFormatOf(p.para);
        // A cleared document already has one empty block, which the first paragraph takes over.
        // Inserting a block for it too would leave an empty line at the top.
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, formatOf(reader, CharState{}));
        first = false;
        if (p.para.list == ListKind::None) {
            // A paragraph outside a list ends the running list, so numbered paragraphs after it
            // start again at 1.
            list = nullptr;
        } else {
            // Paragraphs of one kind and level in a row are one list.
            const QTextListFormat::Style style = listStyleOf(p.para.list);
            // Qt's outermost list has indent 1, the reader's outermost level is 0.
            const int indent = listLevelOf(p.para) + 1;
            if (list && list->format().style() == style && list->format().indent() == indent) {
                list->add(cursor.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(style);
                lf.setIndent(indent);
                list = cursor.createList(lf);
            }
        }
        for (const Run& run : p.runs)
            cursor.insertText(run.text, formatOf(reader, run.ch));
    }
}

// Takes the reader's runs directly, without building a document. Line breaks inside a paragraph
// become newlines like the paragraph ends, and list numbers do not appear.
QString RtfToPlainText(const QByteArray& rtf)
{
    if (!LooksLikeRtf(rtf))
        return QString::fromUtf8(rtf);
    Reader reader(rtf);
    reader.run();
    QStringList lines;
    for (const Paragraph& p : reader.m_paragraphs) {
        QString line;
        for (const Run& r : p.runs)
            line += r.text;
        line.replace(QChar::LineSeparator, u'\n');
        lines << line;
    }
    return lines.join(u'\n');
}

namespace {

// The bytes an editor's document was loaded from, and the state it had then.
const char* const StoredBytes = "mzysStoredRtf";
const char* const StoredRevision = "mzysStoredRevision";
const char* const StoredText = "mzysStoredText";

}  // namespace

// The bytes and the state are kept as properties of the document itself, so they live as long as
// it does. Empty bytes are recorded too: an untouched empty record gives back empty bytes and not
// the RTF of an empty document.
void LoadStoredRtf(QTextDocument& doc, const QByteArray& stored)
{
    doc.clear();
    if (!stored.isEmpty())
        RtfToDocument(stored, doc);
    // Filling the document marks it modified, so the flag is cleared afterwards, and the revision
    // and text are recorded once the content is final.
    doc.setModified(false);
    doc.setProperty(StoredBytes, stored);
    doc.setProperty(StoredRevision, doc.revision());
    doc.setProperty(StoredText, doc.toPlainText());
}

// True while the document is as LoadStoredRtf left it. The modified flag alone would not do, since
// it can be cleared after an edit, as saving to a file does; the revision and the text are
// compared as well. A document never loaded that way lacks the property and gives false.
bool KeepsStoredRtf(const QTextDocument& doc)
{
    return doc.property(StoredBytes).isValid() && !doc.isModified() &&
           doc.property(StoredRevision).toInt() == doc.revision() &&
           doc.property(StoredText).toString() == doc.toPlainText();
}

// An unedited document goes back byte for byte, including whatever the reader does not keep; any
// other is written anew from its present contents.
QByteArray StoredRtf(const QTextDocument& doc)
{
    return KeepsStoredRtf(doc) ? doc.property(StoredBytes).toByteArray() : DocumentToRtf(doc);
}
