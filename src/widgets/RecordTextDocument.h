#pragma once
#include <QList>

class QString;
class QTextCursor;
class QTextDocument;
struct RecordSection;
struct RecordTextLine;

// The window side of the composed record text (common/RecordText.h): a record page's rich
// edit as the section the composer takes, and the composed lines written into a document.
// Its callers include common/RecordText.h for the two types.

// The section of an editor's document: its RTF, and its lines as text (none when empty).
RecordSection RecordSectionOf(const QTextDocument& doc);

// A rich document inserted at the cursor: its paragraphs with their own alignment,
// indents and lists, every run with its own format; its first paragraph continues the
// cursor's and gives it its paragraph format. (A fragment insert would leave the first
// paragraph's alignment and list behind.)
void InsertRichDocument(QTextCursor& cursor, const QTextDocument& section);

// The font of the composed text's own lines: the fixed-width Chinese font the record's
// columns are counted for, at 10 points.
QString RecordTextFontFamily();

// Appends the lines to the document, which keeps what it holds: each line a paragraph of
// its own in the record text's font, a label in bold, a rule at 3 points, a rich section
// with its own formatting.
void AppendRecordText(QTextDocument& doc, const QList<RecordTextLine>& lines);
