/*
 * Edits, saves and prints a form whose fields are runs of characters marked by custom
 * character-format properties. ReadReportDocument and WriteReportDocument convert between file
 * bytes and a QTextDocument, and loading, saving and printing all go through them. No list of
 * fields is kept: RcFields rescans the document on each request, and a field is addressed by its
 * name and its occurrence counted from 1. A double-click or F4 in a field with choices runs from
 * eventFilter to ShowChoices, then to a menu or a dictionary dialog, and ends in SetFieldValue.
 */
#include "templates/ReportControl.h"
#include "login/ProgramSettings.h"

#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "core_ui/PrintFiles.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// A field's characters carry its name, an id that tells two fields of one name apart
// (text typed inside a field takes it over) and its drop-down definition.
constexpr int kFieldName = QTextFormat::UserProperty + 101;
constexpr int kFieldId = QTextFormat::UserProperty + 102;
constexpr int kFieldChoices = QTextFormat::UserProperty + 103;
// An empty field keeps one character on screen, so the caret can still stand in it; the
// character is never part of a field's value or of the file.
constexpr char16_t kEmptyField = u'\u2002';

// One path shared by all controls of the process. While it is empty, PrintDocument picks the
// target itself.
QString& RcPrintOutput()
{
    static QString file;
    return file;
}

// A snapshot of one field: start is its first character, end the position after its last. Both go
// stale as soon as the document is edited, so scan again after a change. The format is that of the
// field's first piece.
struct RcField {
    QString name;
    int id = 0;
    int start = 0;
    int end = 0;
    QTextCharFormat format;
};

// The counter is a dynamic property of the document itself. A property not yet set reads as 0, so
// the first id is 1 and 0 stays free to mean "no field".
int RcNextId(const QTextDocument& doc)
{
    int id = doc.property("mzysLastFieldId").toInt() + 1;
    const_cast<QTextDocument&>(doc).setProperty("mzysLastFieldId", id);
    return id;
}

// The document's fields in order.
QList<RcField> RcFields(const QTextDocument& doc)
{
    QList<RcField> fields;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int id = f.charFormat().intProperty(kFieldId);
            if (id == 0)
                continue;
            // Qt splits text into fragments wherever the format changes, so a field with one bold
            // word arrives in pieces. Pieces with the same id that touch are joined: 5 to 8 and 8
            // to 12 become 5 to 12. A paragraph break takes up one position, so a field broken
            // over two paragraphs gives two entries.
            if (!fields.isEmpty() && fields.last().id == id && fields.last().end == f.position()) {
                fields.last().end = f.position() + f.length();
                continue;
            }
            fields.append({f.charFormat().stringProperty(kFieldName), id, f.position(), f.position() + f.length(),
                           f.charFormat()});
        }
    }
    return fields;
}

// The occurrence-th (from 1) field named Name, or null.
const RcField* RcFind(const QList<RcField>& fields, const QString& name, int occurrence)
{
    // The result points into the caller's list, which must outlive it. An occurrence of 0 or less
    // matches nothing, because the first hit already counts as 1.
    int n = 0;
    for (const RcField& f : fields)
        if (f.name == name && ++n == occurrence)
            return &f;
    return nullptr;
}

// Returns the value without the placeholder, so an empty field reads as an empty string. The
// cursor hands back Unicode line and paragraph separators, which become ordinary newlines here.
QString RcFieldText(const QTextDocument& doc, const RcField& f)
{
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(f.start);
    c.setPosition(f.end, QTextCursor::KeepAnchor);
    QString text = c.selectedText();
    text.remove(QChar(kEmptyField));
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Text put into a paragraph: line breaks stay inside it.
QString RcInline(QString text)
{
    // The pair must go first: replaced singly, "\r\n" would turn into two line breaks.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\r', QChar::LineSeparator);
    return text;
}

void RcMarkField(QTextCharFormat& f, const QString& name, int id, const QString& choices)
{
    f.setProperty(kFieldName, name);
    f.setProperty(kFieldId, id);
    if (choices.isEmpty())
        f.clearProperty(kFieldChoices);
    else
        f.setProperty(kFieldChoices, choices);
    // How a field looks is the control's: it is never written to the file.
    f.setBackground(QColor(0xEE, 0xF4, 0xFF));
    // A dotted line marks a field whose text is not underlined itself. The text's own underline is
    // kept in the extra property below, so that saving and printing can tell it from the mark.
    f.setUnderlineStyle(f.fontUnderline() ? QTextCharFormat::SingleUnderline : QTextCharFormat::DotLine);
    f.setProperty(QTextFormat::UserProperty + 104, f.fontUnderline());
}

bool RcUnderlined(const QTextCharFormat& f)
{
    // Inside a field the drawn underline may just be the mark, so the recorded flag decides.
    if (f.intProperty(kFieldId) != 0)
        return f.boolProperty(QTextFormat::UserProperty + 104);
    return f.fontUnderline();
}

// ---- the file -----------------------------------------------------------------------------

QTextCharFormat RcFormatFrom(const QXmlStreamAttributes& a)
{
    QTextCharFormat f;
    if (a.value(QLatin1String("b")) == QLatin1String("1"))
        f.setFontWeight(QFont::Bold);
    if (a.value(QLatin1String("i")) == QLatin1String("1"))
        f.setFontItalic(true);
    if (a.value(QLatin1String("u")) == QLatin1String("1"))
        f.setFontUnderline(true);
    // A missing, unreadable or non-positive size sets nothing, and the text keeps the document's
    // default font size.
    bool ok = false;
    const double size = a.value(QLatin1String("size")).toDouble(&ok);
    if (ok && size > 0)
        f.setFontPointSize(size);
    return f;
}

// Must be called directly after the element is opened, before its text, since the XML writer takes
// attributes only there. Values at their default are left out.
void RcWriteFormat(QXmlStreamWriter& w, const QTextCharFormat& f)
{
    if (f.fontWeight() >= QFont::Bold)
        w.writeAttribute(QStringLiteral("b"), QStringLiteral("1"));
    if (f.fontItalic())
        w.writeAttribute(QStringLiteral("i"), QStringLiteral("1"));
    if (RcUnderlined(f))
        w.writeAttribute(QStringLiteral("u"), QStringLiteral("1"));
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        w.writeAttribute(QStringLiteral("size"), QString::number(f.fontPointSize()));
}

// Compares formats by the four properties the file stores; bold 12 point text gives "1|0|0|12".
// Runs that differ in something else, such as colour, count as equal and are written as one.
QString RcFormatKey(const QTextCharFormat& f)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(f.fontWeight() >= QFont::Bold)
        .arg(f.fontItalic())
        .arg(RcUnderlined(f))
        .arg(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 0.0);
}

// Returns false with the document untouched when the root is not <form>, and with it emptied when
// the XML breaks further on.
bool RcReadForm(const QByteArray& bytes, QTextDocument& doc)
{
    QXmlStreamReader r(bytes);
    if (!r.readNextStartElement() || r.name() != QLatin1String("form"))
        return false;
    doc.clear();
    // The old fields went with the clear, so ids start again at 1 for each load.
    doc.setProperty("mzysLastFieldId", 0);
    QTextCursor c(&doc);
    bool firstBlock = true;
    bool inParagraph = false;
    // Text straight inside <form> (older plain forms) is one paragraph of its own.
    auto openParagraph = [&](Qt::Alignment align) {
        QTextBlockFormat bf;
        bf.setAlignment(align);
        // A cleared document still has one empty paragraph. The first one read reuses it;
        // inserting a block instead would put a blank line on top of each loaded form.
        if (firstBlock) {
            c.setBlockFormat(bf);
            firstBlock = false;
        } else {
            c.insertBlock(bf, QTextCharFormat());
        }
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("p")) {
            const auto align = r.attributes().value(QLatin1String("align"));
            openParagraph(align == QLatin1String("center")  ? Qt::AlignHCenter
                          : align == QLatin1String("right") ? Qt::AlignRight
                                                            : Qt::AlignLeft);
            inParagraph = true;
        } else if (r.isEndElement() && r.name() == QLatin1String("p")) {
            inParagraph = false;
        } else if (r.isStartElement() && (r.name() == QLatin1String("r") || r.name() == QLatin1String("f"))) {
            const bool field = r.name() == QLatin1String("f");
            // A run or field outside <p> opens a left-aligned paragraph, and what follows joins it
            // until the next <p>. In <form>Name: <f name="x"/></form> the text opens the paragraph
            // and the field lands in the same one.
            if (!inParagraph) {
                openParagraph(Qt::AlignLeft);
                inParagraph = true;
            }
            QTextCharFormat f = RcFormatFrom(r.attributes());
            const QString name = r.attributes().value(QLatin1String("name")).toString();
            const QString choices = r.attributes().value(QLatin1String("choices")).toString();
            // This reads past the closing tag, so the attributes have to be fetched before it and
            // the loop doesn't meet the end of <r> or <f>. Text of nested elements is kept, their
            // tags are dropped.
            QString text = RcInline(r.readElementText(QXmlStreamReader::IncludeChildElements));
            if (field) {
                RcMarkField(f, name, RcNextId(doc), choices);
                // The mark lives on characters, so a field inserted without any would vanish from
                // the document.
                if (text.isEmpty())
                    text = QString(QChar(kEmptyField));
            }
            c.insertText(text, f);
        } else if (r.isCharacters()) {
            // Skips the newlines that the writer puts between paragraphs; otherwise each would
            // become a paragraph. Blanks inside a paragraph are content and stay.
            if (!inParagraph && r.isWhitespace())
                continue;
            if (!inParagraph) {
                openParagraph(Qt::AlignLeft);
                inParagraph = true;
            }
            c.insertText(RcInline(r.text().toString()), QTextCharFormat());
        }
    }
    // The loop also ends on an XML error, since atEnd() is true then. A half-read form is thrown
    // away.
    if (r.hasError()) {
        doc.clear();
        return false;
    }
    doc.setModified(false);
    return true;
}

}  // namespace

// Tries the bytes as a form, then as plain UTF-8 text without fields. The target is cleared on the
// way, so a caller who wants to keep its content on failure must try another document first, as
// LoadFromFile does.
bool ReadReportDocument(const QByteArray& bytes, QTextDocument& document)
{
    QByteArray body = bytes;
    // trimmed() doesn't strip the UTF-8 byte order mark, so left in place it would hide the
    // leading '<' from the tests below.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    if (body.trimmed().startsWith('<') && RcReadForm(body, document))
        return true;
    document.clear();
    document.setProperty("mzysLastFieldId", 0);
    // Markup that can't be read as a form is refused instead of being shown as raw text.
    if (body.trimmed().startsWith('<'))
        return false;
    document.setPlainText(QString::fromUtf8(body));
    document.setModified(false);
    return true;
}

// The counterpart of RcReadForm: one <p> per paragraph, with <f> for fields, <r> for formatted
// text and bare characters for the rest.
QByteArray WriteReportDocument(const QTextDocument& document)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeCharacters(QStringLiteral("\n"));
    w.writeStartElement(QStringLiteral("form"));
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        w.writeCharacters(QStringLiteral("\n"));
        w.writeStartElement(QStringLiteral("p"));
        const Qt::Alignment a = b.blockFormat().alignment();
        if (a & Qt::AlignHCenter)
            w.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
        else if (a & Qt::AlignRight)
            w.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
        // Runs: a field whole (its first piece's formatting), plain text by equal formats.
        struct Run {
            QString text;
            QTextCharFormat format;
            int fieldId = 0;
        };
        QList<Run> runs;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            const int id = cf.intProperty(kFieldId);
            QString text = f.text();
            // The placeholder is taken out of fields only; the same character typed in ordinary
            // text is kept.
            if (id != 0)
                text.remove(QChar(kEmptyField));
            // A field must become a single <f>, because two elements would be read back as two
            // fields. Neighbouring fields of one name stay apart through their ids.
            if (!runs.isEmpty() && runs.last().fieldId == id &&
                (id != 0 || RcFormatKey(runs.last().format) == RcFormatKey(cf))) {
                runs.last().text += text;
                continue;
            }
            runs.append({text, cf, id});
        }
        for (const Run& run : runs) {
            if (run.fieldId != 0) {
                w.writeStartElement(QStringLiteral("f"));
                w.writeAttribute(QStringLiteral("name"), run.format.stringProperty(kFieldName));
                const QString choices = run.format.stringProperty(kFieldChoices);
                if (!choices.isEmpty())
                    w.writeAttribute(QStringLiteral("choices"), choices);
                RcWriteFormat(w, run.format);
                // An empty field is written without content, and reading puts the placeholder
                // back.
                w.writeCharacters(run.text);
                w.writeEndElement();
            } else if (RcFormatKey(run.format) != RcFormatKey(QTextCharFormat())) {
                w.writeStartElement(QStringLiteral("r"));
                RcWriteFormat(w, run.format);
                w.writeCharacters(run.text);
                w.writeEndElement();
            } else {
                w.writeCharacters(run.text);
            }
        }
        w.writeEndElement();
    }
    w.writeCharacters(QStringLiteral("\n"));
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// ---- the control --------------------------------------------------------------------------

TBrimoReport::TBrimoReport(QWidget* parent) : QWidget(parent)
{
    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("ReportEditor"));
    // Pasting brings in plain text only, so formats from elsewhere don't enter the form.
    m_edit->setAcceptRichText(false);
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_edit);
    // Both objects need the filter: mouse events arrive at the viewport, key presses at the editor
    // itself.
    m_edit->viewport()->installEventFilter(this);
    m_edit->installEventFilter(this);
    // The control starts read-only until a caller switches editing on.
    SetEditMode(false);
}

QTextDocument* TBrimoReport::Document() const
{
    return m_edit->document();
}

bool TBrimoReport::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // Parsed into a scratch document first, because reading clears its target: a bad file leaves
    // the form on screen as it was.
    QTextDocument probe;
    if (!ReadReportDocument(bytes, probe))
        return false;
    QTextDocument* doc = m_edit->document();
    ReadReportDocument(bytes, *doc);
    m_edit->moveCursor(QTextCursor::Start);
    doc->setModified(false);
    return true;
}

bool TBrimoReport::SaveToFile(const QString& fileName, int)
{
    // QSaveFile replaces the target only in commit(), which also reports earlier write errors, so
    // a failed save keeps the previous file.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(WriteReportDocument(*m_edit->document()));
    return f.commit();
}

// A missing field and an empty one both give an empty string, so the result can't tell them apart.
QString TBrimoReport::GetFieldValue(const QString& name, int occurrence) const
{
    const QList<RcField> fields = RcFields(*m_edit->document());
    const RcField* f = RcFind(fields, name, occurrence);
    return f ? RcFieldText(*m_edit->document(), *f) : QString();
}

// With design set, value becomes the field's drop-down definition and its text stays; otherwise
// value becomes the text. Returns false when there is no such field.
bool TBrimoReport::SetFieldValue(const QString& name, const QString& value, int occurrence, bool design, bool)
{
    QTextDocument* doc = m_edit->document();
    const QList<RcField> fields = RcFields(*doc);
    const RcField* f = RcFind(fields, name, occurrence);
    if (!f)
        return false;
    QTextCursor c(doc);
    c.setPosition(f->start);
    c.setPosition(f->end, QTextCursor::KeepAnchor);
    if (design) {
        // Merging lays just this one property over the field, so its name, id and look survive. An
        // empty value turns the drop-down off.
        QTextCharFormat choices;
        choices.setProperty(kFieldChoices, value);
        c.mergeCharFormat(choices);
        return true;
    }
    const QString text = RcInline(value);
    // Inserting replaces the selection. The field's own format is passed along so that the new
    // text still carries the mark, and an empty value leaves the placeholder.
    c.insertText(text.isEmpty() ? QString(QChar(kEmptyField)) : text, f->format);
    return true;
}

namespace {

// The field under the caret: the character after it, else the one before.
int RcCaretFieldId(const QTextEdit* edit)
{
    const QTextCursor caret = edit->textCursor();
    QTextCursor after(edit->document());
    const int p = caret.position();
    // characterCount() includes the final paragraph break: "ab" counts 3, so a caret at 2 has no
    // character after it.
    if (p < edit->document()->characterCount() - 1) {
        // charFormat() describes the character before a cursor, hence p + 1 to look at the one
        // after the caret. At the end of a paragraph p + 1 already lies in the next block, and the
        // block test rejects it.
        after.setPosition(p + 1);
        if (const int id = after.charFormat().intProperty(kFieldId))
            if (after.block().position() <= p)
                return id;
    }
    // Reached when no field follows, so a caret just behind a field still belongs to it. At the
    // start of a paragraph there is no earlier character in it to ask.
    if (p > 0) {
        QTextCursor before(edit->document());
        before.setPosition(p);
        if (!before.atBlockStart())
            return before.charFormat().intProperty(kFieldId);
    }
    return 0;
}

}  // namespace

// Gives the occurrence number that GetFieldValue and SetFieldValue expect, or 0 outside any field.
// With fields A, B, A and the caret in the last, the name is A and the count reaches 2.
int TBrimoReport::GetCurrentFieldIndex() const
{
    const int id = RcCaretFieldId(m_edit);
    if (id == 0)
        return 0;
    const QList<RcField> fields = RcFields(*m_edit->document());
    QString name;
    for (const RcField& f : fields)
        if (f.id == id)
            name = f.name;
    int n = 0;
    for (const RcField& f : fields) {
        if (f.name == name)
            ++n;
        if (f.id == id)
            return n;
    }
    return 0;
}

QString TBrimoReport::GetCurrentFieldName() const
{
    const int id = RcCaretFieldId(m_edit);
    if (id == 0)
        return {};
    for (const RcField& f : RcFields(*m_edit->document()))
        if (f.id == id)
            return f.name;
    return {};
}

// The definition comes from the field's first piece; outside any field it is empty.
QString TBrimoReport::CurrentFieldChoices() const
{
    const int id = RcCaretFieldId(m_edit);
    if (id == 0)
        return {};
    for (const RcField& f : RcFields(*m_edit->document()))
        if (f.id == id)
            return f.format.stringProperty(kFieldChoices);
    return {};
}

void TBrimoReport::SetEditMode(bool editable)
{
    m_editable = editable;
    // setReadOnly() resets the interaction flags, so it has to run before they are set below.
    m_edit->setReadOnly(!editable);
    // The caret stays, so a read-only document can still be walked field by field.
    m_edit->setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                             : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool TBrimoReport::InsertField(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    QTextCursor c = m_edit->textCursor();
    QTextCharFormat f = c.charFormat();
    f.clearProperty(kFieldChoices);
    // A fresh id keeps the new field apart from one around it or one of the same name beside it.
    RcMarkField(f, name.trimmed(), RcNextId(*m_edit->document()), {});
    // Selected text becomes the content of the field; without a selection the placeholder goes in.
    const QString text = RcInline(c.selectedText());
    c.insertText(text.isEmpty() ? QString(QChar(kEmptyField)) : text, f);
    return true;
}

// A negative count replaces every match, and 0 replaces nothing and returns false. Matching is
// case-sensitive.
bool TBrimoReport::ReplaceText(const QString& text, const QString& replacement, int count, bool)
{
    if (text.isEmpty())
        return false;
    QTextDocument* doc = m_edit->document();
    const QString inserted = RcInline(replacement);
    int from = 0;
    int done = 0;
    while (count < 0 || done < count) {
        QTextCursor c = doc->find(text, from, QTextDocument::FindCaseSensitively);
        if (c.isNull())
            break;
        QTextCursor probe(doc);
        // One position past the start, so that charFormat() gives the first matched character. The
        // replacement takes over its look and, inside a field, its mark.
        probe.setPosition(c.selectionStart() + 1);
        const QTextCharFormat f = probe.charFormat();
        const bool inField = f.intProperty(kFieldId) != 0;
        // A field the replacement would leave without characters keeps its mark.
        c.insertText(inserted.isEmpty() && inField ? QString(QChar(kEmptyField)) : inserted, f);
        // Searching resumes behind the inserted text, so a replacement that contains the search
        // text can't loop: "a" to "aa" turns "aba" into "aabaa" and stops.
        from = c.position();
        ++done;
    }
    return done > 0;
}

// The placeholder character is removed everywhere here, in ordinary text as well as in fields.
QString TBrimoReport::PlainText() const
{
    QString text = m_edit->document()->toPlainText();
    text.remove(QChar(kEmptyField));
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void TBrimoReport::SetPrintOutput(const QString& pdfFile)
{
    RcPrintOutput() = pdfFile;
}

QString TBrimoReport::PrintOutput()
{
    return RcPrintOutput();
}

void TBrimoReport::SetPrintName(const QString& caption, const QString& registrationNo)
{
    m_printCaption = caption;
    m_printKey = registrationNo;
}

bool TBrimoReport::PrintDocument(int copies)
{
    QPrinter printer(QPrinter::HighResolution);
    const QString caption = m_printCaption.trimmed().isEmpty() ? QStringLiteral("申请单") : m_printCaption.trimmed();
    // Without a printer (and in tests) the pages go to a PDF file: a new one of the
    // program's print files, so no print writes over another patient's form.
    QString file = RcPrintOutput();
    // A path set through SetPrintOutput wins over a printer. Without one, a file is used only when
    // the system has no default printer; an empty path from here on means real printing.
    if (file.isEmpty() && QPrinterInfo::defaultPrinter().isNull())
        file = PrintFilePath(caption, m_printKey);
    m_lastWasFile = !file.isEmpty();
    if (m_lastWasFile) {
        // A file left by an earlier print never counts as this one.
        if (QFileInfo::exists(file) && !QFile::remove(file)) {
            // Recorded before giving up, so that the target still names the file that stood in the
            // way.
            m_lastTarget = file;
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    }
    printer.setDocName(caption);
    m_lastTarget = m_lastWasFile ? file : printer.printerName();
    // Zero or a negative number leaves the printer's own copy count.
    if (copies > 0)
        printer.setCopyCount(copies);
    // The copy is made by writing and reading back, so it holds what a saved file would hold, and
    // clearing the marks below doesn't touch the document being edited.
    QTextDocument copy;
    ReadReportDocument(WriteReportDocument(*m_edit->document()), copy);
    // What is printed is the form, not the marks of its fields.
    for (QTextBlock b = copy.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (fr.charFormat().intProperty(kFieldId) == 0)
                continue;
            QTextCursor c(&copy);
            c.setPosition(fr.position());
            c.setPosition(fr.position() + fr.length(), QTextCursor::KeepAnchor);
            QTextCharFormat plain = fr.charFormat();
            plain.clearBackground();
            // The field id is still in the format, so this returns the recorded underline and not
            // the dotted mark.
            const bool u = RcUnderlined(plain);
            plain.setUnderlineStyle(u ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
            c.setCharFormat(plain);
        }
    copy.print(&printer);
    // Any older file was removed above, so a non-empty one must come from this print.
    if (m_lastWasFile)
        return QFileInfo(file).size() > 0;
    return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

// ---- drop-down fields -----------------------------------------------------------------------

bool TBrimoReport::eventFilter(QObject* watched, QEvent* e)
{
    const bool open =
        (e->type() == QEvent::MouseButtonDblClick && watched == m_edit->viewport()) ||
        (e->type() == QEvent::KeyPress && watched == m_edit && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4);
    if (open && m_editable && !CurrentFieldChoices().isEmpty()) {
        if (e->type() == QEvent::MouseButtonDblClick) {
            // The caret goes where the user double-clicked before the menu is built.
            QTextCursor at = m_edit->cursorForPosition(static_cast<QMouseEvent*>(e)->position().toPoint());
            m_edit->setTextCursor(at);
        }
        ShowChoices();
        // Consumes the event, so a double-click doesn't also select a word in the editor.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TBrimoReport::ShowChoices()
{
    QString def = CurrentFieldChoices().trimmed();
    if (!def.startsWith(QStringLiteral("<<")) || !def.endsWith(QStringLiteral(">>")))
        return;
    // Cuts two characters from each end: "<<A||B>>" has 8, and the 4 from index 2 are "A||B".
    def = def.mid(2, def.size() - 4);
    const bool several = def.contains(QStringLiteral("^^^"));
    // The separators are tested before the colon, so "<<8:00||9:00>>" is a menu. A lone item with
    // a colon is taken as file and list, split at the first colon.
    if (!several && !def.contains(QStringLiteral("||")) && def.contains(u':')) {
        ShowDictionaryChoice(def.section(u':', 0, 0).trimmed(), def.section(u':', 1).trimmed());
        return;
    }
    const QStringList items = def.split(several ? QStringLiteral("^^^") : QStringLiteral("||"), Qt::SkipEmptyParts);
    if (items.isEmpty())
        return;
    // popup() returns at once, so the field is remembered by name and occurrence; the caret may be
    // elsewhere when an item is picked.
    const QString name = GetCurrentFieldName();
    const int index = GetCurrentFieldIndex();
    // Split by the same full-width comma that joins the choices below, so the ticks show the
    // current value.
    const QStringList current = GetFieldValue(name, index).split(QStringLiteral("，"), Qt::SkipEmptyParts);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("FieldChoices"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& item : items) {
        QAction* a = menu->addAction(item);
        a->setCheckable(several);
        a->setChecked(several && current.contains(item));
        // A checkable action toggles before it signals, so the ticks already include this click.
        // With A and C ticked, ticking B writes A, B and C in menu order. Text in the field that
        // matches no item is lost.
        connect(a, &QAction::triggered, this, [this, a, menu, name, index, several] {
            QStringList chosen;
            for (QAction* x : menu->actions())
                if (several ? x->isChecked() : x == a)
                    chosen << x->text();
            SetFieldValue(name, chosen.join(QStringLiteral("，")), index, false);
        });
    }
    menu->popup(m_edit->viewport()->mapToGlobal(m_edit->cursorRect().bottomLeft()));
}

// ---- the choice box of a dictionary file --------------------------------------------------------

QStringList ReadReportDictionary(const QString& fileName, const QString& list, bool* found)
{
    *found = false;
    QStringList items;
    // The template folder comes before the program folder, and an unset folder is skipped.
    for (const QString& folder : {Program().TemplateDir, ProgramFolder()}) {
        QFile f(QDir(folder).filePath(fileName));
        if (folder.isEmpty() || !f.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader r(&f);
        bool inList = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("list")) {
                // found stays true once the list has been seen, even if it has no items, so the
                // caller can tell an empty list from a missing one.
                inList = r.attributes().value(QLatin1String("name")).toString().trimmed() == list;
                *found = *found || inList;
            } else if (r.isEndElement() && r.name() == QLatin1String("list")) {
                inList = false;
            } else if (inList && r.isStartElement() && r.name() == QLatin1String("item")) {
                const QString item = r.readElementText().trimmed();
                if (!item.isEmpty())
                    items << item;
            }
        }
        // The first file that opens decides, even when it lacks the list; the second folder isn't
        // searched then. A broken file yields the items read up to the error.
        return items;
    }
    return items;
}

void TBrimoReport::ShowDictionaryChoice(const QString& fileName, const QString& list)
{
    bool found = false;
    const QStringList items = ReadReportDictionary(fileName, list, &found);
    if (!found) {
        ShowWarning(QStringLiteral("字典文件") + fileName + QStringLiteral("中没有“") + list + QStringLiteral("”！"));
        return;
    }
    // Taken before the dialog opens, so that the choice goes to the field it was opened for.
    const QString name = GetCurrentFieldName();
    const int index = GetCurrentFieldIndex();
    QDialog box(this);
    box.setObjectName(QStringLiteral("frmChoiceBox"));
    box.setWindowTitle(list);
    auto* layout = new QVBoxLayout(&box);
    auto* filter = new QLineEdit(&box);
    filter->setObjectName(QStringLiteral("EdtFilter"));
    filter->setPlaceholderText(QStringLiteral("输入文字查找"));
    auto* choices = new QListWidget(&box);
    choices->setObjectName(QStringLiteral("LstChoices"));
    choices->addItems(items);
    const QList<QListWidgetItem*> current = choices->findItems(GetFieldValue(name, index), Qt::MatchExactly);
    // Starts on the item equal to the field's value, or else on the first.
    choices->setCurrentRow(current.isEmpty() ? 0 : choices->row(current.first()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(filter);
    layout->addWidget(choices, 1);
    layout->addWidget(buttons);
    connect(filter, &QLineEdit::textChanged, &box, [choices](const QString& text) {
        // Hides what doesn't contain the typed text and selects the first item still shown. With
        // no match the row is -1, which leaves no current item.
        int first = -1;
        for (int i = 0; i < choices->count(); ++i) {
            const bool shown = choices->item(i)->text().contains(text.trimmed());
            choices->item(i)->setHidden(!shown);
            if (shown && first < 0)
                first = i;
        }
        choices->setCurrentRow(first);
    });
    connect(filter, &QLineEdit::returnPressed, &box, &QDialog::accept);
    connect(choices, &QListWidget::itemDoubleClicked, &box, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    // Enter in the filter accepts even when nothing matches, so a missing or hidden current item
    // is treated like a cancel and the field keeps its value.
    if (RunModal(&box) != QDialog::Accepted || !choices->currentItem() || choices->currentItem()->isHidden())
        return;
    SetFieldValue(name, choices->currentItem()->text(), index, false);
}
