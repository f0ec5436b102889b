/*
 * Moves record text between rich-text documents and their stored form. RecordSectionOf turns a
 * document into RTF and plain lines; AppendRecordText goes the other way, writing styled lines at
 * a document's end and copying rich sections in through InsertRichDocument.
 */
#include "widgets/RecordTextDocument.h"
#include "common/RecordText.h"
#include "widgets/RtfCodec.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

QTextCharFormat RtdFormat(RecordTextLine::Style style)
{
    QTextCharFormat f;
    f.setFontFamilies({RecordTextFontFamily()});
    f.setFontPointSize(style == RecordTextLine::Rule ? 3 : 10);
    f.setFontWeight(style == RecordTextLine::Bold ? QFont::Bold : QFont::Normal);
    return f;
}

}  // namespace

RecordSection RecordSectionOf(const QTextDocument& doc)
{
    RecordSection s;
    if (doc.isEmpty())
        return s;
    s.rtf = DocumentToRtf(doc);
    // Empty paragraphs are kept as empty lines: "a", an empty paragraph and "b" give three
    // entries.
    s.lines = doc.toPlainText().split(u'\n');
    return s;
}

void InsertRichDocument(QTextCursor& cursor, const QTextDocument& section)
{
    // Maps each source list to its copy, since a list belongs to one document. The first item
    // creates the copy and later items join it, so a numbered list runs 1, 2, 3 and does not
    // restart at each item.
    QHash<const QTextList*, QTextList*> lists;
    bool first = true;
    for (QTextBlock b = section.begin(); b.isValid(); b = b.next()) {
        if (first)
            cursor.setBlockFormat(b.blockFormat());
        else
            cursor.insertBlock(b.blockFormat(), b.charFormat());
        first = false;
        if (const QTextList* list = b.textList()) {
            if (QTextList* made = lists.value(list))
                made->add(cursor.block());
            else
                lists.insert(list, cursor.createList(list->format()));
        }
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                cursor.insertText(it.fragment().text(), it.fragment().charFormat());
    }
}

QString RecordTextFontFamily()
{
    return QStringLiteral("新宋体");
}

void AppendRecordText(QTextDocument& doc, const QList<RecordTextLine>& lines)
{
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    // The first line goes into the empty paragraph of an empty document.
    bool first = doc.isEmpty() && doc.blockCount() == 1;
    auto newLine = [&](const QTextCharFormat& f) {
        // The default block format keeps a line from inheriting the list or alignment of a rich
        // section before it.
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), f);
        first = false;
        cursor.setBlockCharFormat(f);
        cursor.setCharFormat(f);
    };
    for (const RecordTextLine& line : lines) {
        if (line.style == RecordTextLine::Rich) {
            // Skipped before newLine, so an empty section leaves no blank paragraph.
            if (line.rtf.isEmpty())
                continue;
            newLine(RtdFormat(RecordTextLine::Plain));
            QTextDocument section;
            RtfToDocument(line.rtf, section);
            InsertRichDocument(cursor, section);
            continue;
        }
        const QTextCharFormat f = RtdFormat(line.style);
        newLine(f);
        cursor.insertText(line.text, f);
    }
}
