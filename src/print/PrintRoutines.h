#pragma once
#include "print/PrintTemplate.h"

#include <QString>
#include <QStringList>

class QTextDocument;
class QWidget;
class PageDocument;

// The shared printing routines every window calls beside the template printing of
// print/TemplatePrinting.h: the printer the prints go to, a report layout previewed or
// printed, the outpatient record printed from its rich text, the execution sheet printed
// again.

// ---- the printer ---------------------------------------------------------------------

// Makes Name the printer the template engine's prints go to when the print itself chooses
// none. An empty name (after
// trimming) changes nothing; everything from a "cn" in the name on is dropped, as the
// hospitals' printer names carry their port there. No printer of that name on the
// machine is no error here: a print to it then reports that it failed.
void SetWinDefaultPrinter(const QString& Name);
// The printer SetWinDefaultPrinter chose; empty: the system's default.
QString WinDefaultPrinter();

// The printer of one print: the user's printer for its time, the one before afterwards,
// whatever happens in between (an empty name switches nothing). The choice before is
// restored as it was, also an empty one, so a machine without printers never keeps the
// switched printer.
class DefaultPrinterSwitch {
public:
    explicit DefaultPrinterSwitch(const QString& printer);
    ~DefaultPrinterSwitch();
    DefaultPrinterSwitch(const DefaultPrinterSwitch&) = delete;
    DefaultPrinterSwitch& operator=(const DefaultPrinterSwitch&) = delete;

private:
    QString m_before;
};

// ---- a report drawn and printed --------------------------------------------------------

// Draws a report (a layout read into Report, its text boxes filled, GridData the rows of
// its grid) onto Doc: paper, pages and all. Without rows the texts and lines still make
// one page.
void DrawReport(TPrintTemplate& Report, PageDocument& Doc);

// Shows the drawn report in the preview "打印预览" (Preview true; modal, captioned Caption
// when one is given) or prints it at once. Printer, when not empty, is the printer the
// pages go to (from the preview's print as well); without one the pages go where the
// template engine's prints go (WinDefaultPrinter, the system's default, else a PDF file
// beside the program).
void ShowOrPrintReport(TPrintTemplate& Report, bool Preview, const QString& Printer = {}, const QString& Caption = {});

// ---- the outpatient record -------------------------------------------------------------

// The layout the record prints on: "MZYS_BLDY.fr3" beside the program when it is there,
// else the built-in one (A4, the record in one text box "Rich1"). A layout without a text
// box "Rich1" prints nothing.
bool LoadRecordLayout(TPrintTemplate& Layout);
// The record's rich text laid into the layout's box "Rich1" (paragraphs, fonts, sizes,
// bold, italic, colours), page after page, the layout's other texts and lines on each.
void DrawRecordPages(TPrintTemplate& Layout, const QTextDocument& Rich, PageDocument& Doc);
// PrintOutpatientRecord: Mode "P" prints, "V" previews, "D" (design, which this
// program has no designer for) previews as well; any other Mode does nothing.
// Printer: the workstation's record printer (YS_BLPrinter), empty for the default one.
void PrintOutpatientRecord(const QTextDocument& Rich, const QString& Mode, const QString& Printer = {});

// ---- the execution sheet ---------------------------------------------------------------

// Prints the execution sheet of request YJDJH0 again through the template of
// WsParams.YS_YJZXDZDYID (nothing when that is "N"), at once, with the reprint mark
// BDBZ00 "补打" for Flag "1" and a blank otherwise. Database errors reach the caller.
void ReprintExecSheet(const QString& Flag, const QString& YJDJH0);

// The names of the printers installed on this machine, as the printer dialogs list them.
QStringList InstalledPrinterNames();
