#pragma once
#include "print/PrintTemplate.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class PageDocument;
class QWidget;

// The report engine of the report centre: a report layout of our own (an XML text, kept
// in BB_FR3BB0.bbdata by the hospital's report tools) fed with two named datasets, drawn
// by the print-template engine and shown in its preview, from which it prints (to a PDF
// file beside the program when no printer is set).
//
// The layout is the template engine's layout language (print/ReportLayoutFile.h). A
// text's content may hold [参数dataset."NAME"], the title dataset's value of NAME (the
// report's parameters and the operator's columns); with field= it prints that title
// column or a system field of the print templates (XT_PAGE, XT_DATE, XT_YGXM …) instead.
// The grid lists the rows of the main dataset ("主数据Dataset"). A grid without columns
// shows every column of the data under its own name; an empty layout is the report's
// name over such a grid.
class ReportEngine {
public:
    // The names the layouts and the report centre know the datasets by.
    static QString MainDatasetName();   // "主数据Dataset"
    static QString TitleDatasetName();  // "参数dataset"

    ReportEngine();

    // Reads a layout; an empty one gives the default layout under Name. False (and
    // LastError) when the text is no layout.
    bool LoadFromStream(const QByteArray& layout, const QString& name);
    QString LastError() const { return m_error; }

    // The report's datasets by name (MainDatasetName, TitleDatasetName); a title dataset
    // may be left out (a report without parameters has none).
    void SetDataset(const QString& name, std::shared_ptr<TemplateDataset> data);

    // Every text box named MemoName prints Text (as SetReportMemo sets it).
    void SetMemo(const QString& memoName, const QString& text);
    // The paper in millimetres instead of the layout's (values of 0 or less keep it).
    void SetPaperSize(int widthMm, int heightMm);

    // Draws the report onto the document (paper, pages and all).
    void PrepareReport(PageDocument& doc);
    // Prints every page at once, without preview or printer dialog: to the printer named
    // (the system's default when empty), or to a PDF file beside the program when no
    // printer is set. False when nothing was printed (the failure has been reported).
    bool PrintReport(const QString& printerName = {});
    // Shows the report in the preview "打印预览" (modal, through RunModal); its print goes
    // to the printer named (the system's default when empty).
    void ShowReport(QWidget* parent, const QString& printerName = {});

    // The template the layout became (tests read its items).
    const TPrintTemplate& Template() const { return *m_tpl; }

private:
    // Columns, texts and datasets made ready for drawing.
    void Setup();
    void BuildDefaultLayout(const QString& name);
    void FillAutoColumns(TxxGrid& g) const;
    void ResolveTexts();
    void DrawOnto(TPrintTemplate& tpl, PageDocument& doc);

    std::unique_ptr<TPrintTemplate> m_tpl;
    // Texts as written in the layout, before the title dataset's values go in.
    std::vector<QString> m_rawTexts;
    QString m_error;
    std::shared_ptr<TemplateDataset> m_main;
    std::shared_ptr<TemplateDataset> m_title;
};
