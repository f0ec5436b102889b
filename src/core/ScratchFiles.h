#pragma once
#include <QString>

// The report and grid components of the sister programs leave "*.db" and "*.mb"
// scratch files in the program folder; the start, the main window and the encounter
// window's timer clear them. Names match without regard to case, only plain files of
// the folder itself go. A file that cannot be removed (in use by another copy) stays
// and is logged; nothing is raised. Returns how many files were removed.
int DeleteScratchFiles(const QString& folder);
