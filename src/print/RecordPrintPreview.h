#pragma once
#include <QString>
#include <memory>

class QTextDocument;
class QWidget;
class PageDocument;

// TfrmYs_printCzjl "门诊病历打印预览": the page preview of an outpatient record's rich text.
// The text flows on paper PageWidth × PageLength millimetres (182 × 257 when either is not
// above 0) within margins of 10 mm, line by line in its own fonts and sizes (bold, italic,
// underline and colour kept; text without a size at 10 points), page after page; the
// pages show in the print preview, from which the user prints (to the printer chosen
// there, Printer when one is given, a PDF file beside the program on a machine without
// one).
class TfrmYs_printCzjl {
public:
    TfrmYs_printCzjl();
    ~TfrmYs_printCzjl();

    double PageWidth = 182;
    double PageLength = 257;
    QString Printer;

    // RichEdit1 := the record's text with its formatting, 10 points where it names no size.
    void SetRecordText(const QTextDocument& rich);
    const QTextDocument& RichEdit1() const { return *m_rich; }

    // The pages of the text.
    void LayPages(PageDocument& pages) const;
    // The preview, modally; returns when it is closed.
    void Preview(QWidget* parent);

private:
    std::unique_ptr<QTextDocument> m_rich;
};
