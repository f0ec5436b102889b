#pragma once
#include <QByteArray>
#include <QString>

class QTextDocument;

// Rich text as the shared database keeps it: RTF, which the hospital's other programs
// write and read. What the workstation's toolbars show and set survives a trip through
// here: paragraphs with their alignment, indents and bullets or numbers, line breaks and
// tabs, bold, italic, underline, strike-out, the font, its size and the text colour. A
// table row reads as one paragraph of its cells parted by tabs. Everything else of an RTF
// file (style sheets, pictures, document information, control words we do not know) is
// skipped, never shown as text; a text kept whole is what LoadStoredRtf/StoredRtf are for.
//
// Our own output is stable: reading what DocumentToRtf wrote and writing it again gives
// the same bytes.

// Twips (the RTF's unit) against the document's pixels at 96 dots an inch: 15 twips each.
inline constexpr double RtfTwipsPerPixel = 15.0;

// Whether the bytes are RTF at all ("{\rtf" after leading blanks). Stored bodies of
// older rows may be plain text.
bool LooksLikeRtf(const QByteArray& data);

// Replaces the document's content with the RTF text. Texts in "\'hh" bytes are read
// in the code page of their font (\fcharset) or of the document (\ansicpg); "\uN"
// characters directly. Data that is not RTF is taken as UTF-8 plain text. Every run
// gets its font, size and colour set explicitly.
void RtfToDocument(const QByteArray& rtf, QTextDocument& doc);

// The document as RTF: one paragraph per block with its alignment, indents and list
// (the old-style numbering every reader knows, with its marker as text), every run with
// its font, size, colour and style written out in full, every character outside ASCII as
// "\uN?". Plain ASCII bytes only, so the text survives any code page in between.
QByteArray DocumentToRtf(const QTextDocument& doc);

// The text of an RTF body, paragraphs joined by "\n" (plain text bodies as they are).
QString RtfToPlainText(const QByteArray& rtf);

// A stored rich text shown in an editor's document. The document remembers the bytes, so
// that StoredRtf gives them back unchanged while nobody edited it: a section or template
// saved without an edit keeps whatever another program wrote into it (a table, a picture),
// byte for byte, although the editor shows only what it can.
void LoadStoredRtf(QTextDocument& doc, const QByteArray& stored);
// Whether the document is unedited since LoadStoredRtf.
bool KeepsStoredRtf(const QTextDocument& doc);
// The bytes to store for a document: those it was loaded from while it is unedited, else
// the document as RTF.
QByteArray StoredRtf(const QTextDocument& doc);
