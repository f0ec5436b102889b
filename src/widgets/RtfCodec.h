#pragma once
#include <QByteArray>
#include <QString>

class QTextDocument;

// Rich text as the shared database keeps it: RTF, which the hospital's other programs
// write and read. Only what the workstation shows and edits survives a trip through
// here: paragraphs, line breaks and tabs, bold, italic, underline, the font, its size
// and the text colour. Everything else of an RTF file (style sheets, pictures, document
// information, control words we do not know) is skipped, never shown as text.
//
// Our own output is stable: reading what DocumentToRtf wrote and writing it again gives
// the same bytes.

// Whether the bytes are RTF at all ("{\rtf" after leading blanks). Stored bodies of
// older rows may be plain text.
bool LooksLikeRtf(const QByteArray& data);

// Replaces the document's content with the RTF text. Texts in "\'hh" bytes are read
// in the code page of their font (\fcharset) or of the document (\ansicpg); "\uN"
// characters directly. Data that is not RTF is taken as UTF-8 plain text. Every run
// gets its font, size and colour set explicitly.
void RtfToDocument(const QByteArray& rtf, QTextDocument& doc);

// The document as RTF: one paragraph per block, every run with its font, size, colour
// and style written out in full, every character outside ASCII as "\uN?". Plain ASCII
// bytes only, so the text survives any code page in between.
QByteArray DocumentToRtf(const QTextDocument& doc);

// The text of an RTF body, paragraphs joined by "\n" (plain text bodies as they are).
QString RtfToPlainText(const QByteArray& rtf);
