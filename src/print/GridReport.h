#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

class TF1Book;

// The grid printer: any data grid of a query or statistics window copied, with its
// title, subtitle and footer lines, into the workbook of the window "TfrmPrintGrid",
// where the user adjusts, prints or saves it.

// The texts and grid of one grid print, handed to the window that prints them.
struct TGridData {
    QString Title;
    QString SubTitle;
    QString Line3;  // the third heading line (Line6 of the call)
    QString Footer;
    QString Footer2;  // Line5
    QString Footer3;  // Line7
    QPointer<QWidget> Grid;
    QString PageHead;  // at the right of each page's head, "&[Page]" its number (PageHead)
};

// The layout of the last fill.
struct TPrivateReportInfo {
    QString Title;
    int FirstDataRow = 0;
    int FirstCol = 1;
    int ColCount = 0;
};

// Shows Grid (a QTableView, a TDBGridEh or a TDecisionGrid) in the modal grid-printing
// window with Title in the first row, SubTitle in the second, Line6 in the third when
// given, and Footer, Line5 and Line7 under the grid, each when not blank; PageHead, when
// given, at the right of each printed page's head ("&[Page]" the page's number). The
// screen cursor is kept and given back, also when an error passes.
void ShowGridReport(QWidget* Grid, const QString& Title, const QString& SubTitle, const QString& Footer,
                    const QString& Line5 = {}, const QString& Line6 = {}, const QString& Line7 = {},
                    const QString& PageHead = {});

// The workbook template the grid printer reads before every fill, in the program folder.
inline constexpr const char* F1BookTemplateName = "F1Book.vts";

// Fills the workbook from Data (the steps of TfrmPrintGrid.FillBook without the
// window): false when the fill ended early, after its message. Fresh: the book is
// emptied first; otherwise the fill writes over what it holds (a template's formats).
bool FillGridBook(TF1Book& book, const TGridData& data, TPrivateReportInfo& info, bool fresh = true);

// The line-height estimate of a merged text line: (text columns / (data width / 310))
// x unit + unit, at least one character to a line.
int WrappedLineHeight(const QString& text, int dataWidth, int unit);
