#pragma once
#include <QString>

// A print on a machine without a printer becomes a PDF file the user can find again:
// in the user's documents folder (the one the desktop's settings name, XDG_DOCUMENTS_DIR), named by what it holds
// (the document's caption, the registration number of the visit it is about, the time;
// "处方_900012_20250102093015.pdf"), never one file written over by the next; the main
// window's status bar then names it. The caption is the PDF's title too.

// The file for a print of that document (registrationNo empty when the print is about no
// single visit). Characters a file name cannot hold become "_".
QString PrintFilePath(const QString& caption, const QString& registrationNo = {});
// After a print went to that file: the main window's hint panel names it.
void TellPrintFile(const QString& file);
