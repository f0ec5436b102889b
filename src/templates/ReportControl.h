#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTextDocument;
class QTextEdit;

// The request forms and their templates are documents of our own report control: a
// form is paragraphs of text with named fields in it. The control shows and edits one
// document and offers the operations the request-form windows call (load, save, read and
// set a field, replace text, edit mode, print); the windows never read a document
// themselves, they move its file between the work folder and the database.
//
// The document file (".XML"): UTF-8 XML, a <form> holding one <p> per paragraph (align
// "center" or "right" when not left); inside a paragraph plain text, formatted runs
// <r b="1" i="1" u="1" size="14">…</r> and fields <f name="…" choices="…">value</f>
// with the same formatting attributes. A field's "choices" is the drop-down definition
// written in the design panel ("<<a||b>>" one choice, "<<a^^^b^^^c>>" several,
// "<<BMZDMS.xml:部位>>" one entry of the list "部位" of a dictionary file). Writing
// is canonical: a document loaded and written again gives the same bytes. A file that is
// not such a document (an empty file, plain text) loads as plain paragraphs, one a line.

// Fills Document from a document file's bytes; false (Document emptied) when the bytes
// are neither a form nor text.
bool ReadReportDocument(const QByteArray& bytes, QTextDocument& document);
// The document file of Document.
QByteArray WriteReportDocument(const QTextDocument& document);

// A dictionary file of choice boxes (an XML file of our own in the work folder TemplateDir,
// else beside the program): <dictionary><list name="部位"><item>头部</item>…</list>…
// </dictionary>. The entries of the list named List, in order; Found tells whether the
// file holds such a list.
QStringList ReadReportDictionary(const QString& fileName, const QString& list, bool* found);

// The report control of the request-form windows (TBrimoReport).
class TBrimoReport : public QWidget {
    Q_OBJECT
public:
    explicit TBrimoReport(QWidget* parent = nullptr);

    // The file's document shown; false when the file cannot be read (the document shown
    // stays).
    bool LoadFromFile(const QString& fileName);
    // The shown document into the file (format 0, the only one); false when the file
    // cannot be written.
    bool SaveToFile(const QString& fileName, int format = 0);
    // The text of the Occurrence-th (from 1) field named Name; empty when there is none.
    QString GetFieldValue(const QString& name, int occurrence) const;
    // Design false: the field shows Value. Design true: Value is the field's drop-down
    // definition, its text stays. False when the document has no such occurrence.
    bool SetFieldValue(const QString& name, const QString& value, int occurrence, bool design, bool flag = true);
    // The occurrence (from 1) and the name of the field at the caret; 0 and empty when the
    // caret is in no field.
    int GetCurrentFieldIndex() const;
    QString GetCurrentFieldName() const;
    void SetEditMode(bool editable);
    bool EditMode() const { return m_editable; }
    // Prints the document (copies -1: as the printer is set). Without a printer the pages
    // go to a PDF file of the program's print files, named by the caption and the visit's
    // registration number SetPrintName gave (PrintFilePath), never one written over by
    // the next print; PrintOutput when that is set. False when nothing was printed.
    // LastPrintTarget names the file (or the printer) of the last print.
    bool PrintDocument(int copies = -1);
    void SetPrintName(const QString& caption, const QString& registrationNo);
    const QString& LastPrintTarget() const { return m_lastTarget; }
    bool LastPrintWasFile() const { return m_lastWasFile; }
    // Replaces every occurrence of Text (count -1; otherwise at most Count) by
    // Replacement, each keeping the formatting and the field of the text it replaces.
    bool ReplaceText(const QString& text, const QString& replacement, int count = -1, bool flag = true);

    // Marks the text selected in the editor as a field named Name (design work).
    bool InsertField(const QString& name);
    // The drop-down definition of the field at the caret, offered as a menu in edit mode.
    QString CurrentFieldChoices() const;

    // The whole document as plain text (fields as their values).
    QString PlainText() const;
    QTextEdit* Editor() const { return m_edit; }
    QTextDocument* Document() const;

    // A PDF file every print goes to instead of the printer and the print files (tests set
    // it); empty: the printer, or the print files without one.
    static void SetPrintOutput(const QString& pdfFile);
    static QString PrintOutput();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowChoices();
    // The choice box of a dictionary file: its list shown with a filter, the entry chosen
    // put into the field.
    void ShowDictionaryChoice(const QString& fileName, const QString& list);
    QTextEdit* m_edit = nullptr;
    bool m_editable = false;
    QString m_printCaption;
    QString m_printKey;
    QString m_lastTarget;
    bool m_lastWasFile = false;
};
