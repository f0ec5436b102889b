#pragma once
#include "print/PrintTemplate.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Report layouts of our own: the XML texts that stand where the hospital's report files
// stood, read into a print template and drawn by the template engine. The report centre
// keeps them in its report table; the prints of the encounter window (prescriptions, the
// record) keep them as files beside the program.
//
//   <report width="148" height="210" orientation="0">      paper in mm; 1 landscape
//     <text name left top width height font size bold italic align valign field>…</text>
//     <line left top length direction="horizontal|vertical" thickness/>
//     <grid left top width height headerHeight rowHeight font size headerSize lines header>
//       <column field title width align footer/>
//     </grid>
//   </report>
//
// Positions and sizes are tenths of a millimetre. A text prints its content, or with
// field= that column of the record drawn (or a system field of the print templates); a
// text with a name is the named text box the printing routines fill (SetReportMemo). The
// grid lists the rows of the print's second dataset, page after page, the texts and lines
// repeated on every page; lines="0" draws no rules, header="0" no header row. A column's
// title "A|B" stacks header levels (equal neighbours merge); its footer "sum" or "count"
// sums or counts the column under the last row, any other footer text is printed there.

// Reads a layout into Tpl: paper, texts as labels (in order; their contents as written go
// to Texts when given), lines and the first grid. False, with Error, when the text is not
// a layout.
bool ReadReportLayout(const QByteArray& layout, TPrintTemplate& tpl, std::vector<QString>* texts, QString* error);

// A layout file. False, with Error, when it is missing or not a layout.
bool LoadReportLayoutFile(const QString& fileName, TPrintTemplate& tpl, QString* error);

// A grid as the layouts draw it (header and detail framed by lines), and one column of it.
TxxGrid LayoutGrid();
TxxGridCol LayoutColumn(const QString& field, const QString& title, int width, int align, const QString& footer);
// Every column gets as many header levels as the deepest one; the total row follows the
// footers.
void FinishLayoutGrid(TxxGrid& g);

// Every text box of the report named MemoName gets Text, with "[" and "]" shown as "【"
// and "】" (the report engine reads brackets as its own expressions).
void SetReportMemo(TPrintTemplate& report, const QString& memoName, const QString& text);
