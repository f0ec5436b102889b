#include "widgets/RecordTextDocument.h"
#include "common/RecordText.h"
#include "widgets/RtfCodec.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

QTextCharFormat RtdFormat(TRecordTextLine::Style style)
{
    QTextCharFormat f;
    f.setFontFamilies({RecordTextFontFamily()});
    f.setFontPointSize(style == TRecordTextLine::Rule ? 3 : 10);
    f.setFontWeight(style == TRecordTextLine::Bold ? QFont::Bold : QFont::Normal);
    return f;
}

}  // namespace

TRecordSection RecordSectionOf(const QTextDocument& doc)
{
    TRecordSection s;
    if (doc.isEmpty())
        return s;
    s.rtf = DocumentToRtf(doc);
    s.lines = doc.toPlainText().split(u'\n');
    return s;
}

QString RecordTextFontFamily()
{
    return QStringLiteral("新宋体");
}

void AppendRecordText(QTextDocument& doc, const QList<TRecordTextLine>& lines)
{
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    // The first line goes into the empty paragraph of an empty document.
    bool first = doc.isEmpty() && doc.blockCount() == 1;
    auto newLine = [&](const QTextCharFormat& f) {
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), f);
        first = false;
        cursor.setBlockCharFormat(f);
        cursor.setCharFormat(f);
    };
    for (const TRecordTextLine& line : lines) {
        if (line.style == TRecordTextLine::Rich) {
            if (line.rtf.isEmpty())
                continue;
            newLine(RtdFormat(TRecordTextLine::Plain));
            QTextDocument section;
            RtfToDocument(line.rtf, section);
            cursor.insertFragment(QTextDocumentFragment(&section));
            continue;
        }
        const QTextCharFormat f = RtdFormat(line.style);
        newLine(f);
        cursor.insertText(line.text, f);
    }
}
