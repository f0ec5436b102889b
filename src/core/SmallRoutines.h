#pragma once
#include <QString>

// Whether a running process's program file name, or its full path, equals ExeName
// without regard to case. The program is taken from /proc (the executable's link, else
// the first word of its command line, which is all a Windows program under an emulator
// shows, with "\" separators). Errors give false.
bool IsProcessRunning(const QString& exeName);

// Deletes FileName and writes Text to it as one line, ended by CR LF: the files go to
// outside programs (the insurance interfaces) that read lines ended so. False when the
// file cannot be written.
bool WriteTextFile(const QString& text, const QString& fileName);

// Appends one line to "Lis.Log" in the program folder when that file exists: the
// laboratory link is traced only where someone put the file there to ask for it.
void WriteLisLog(const QString& text);

// A 15-digit resident identity number as 18 digits (GB 11643): "19" inserted before the
// year and the check character appended, the check value 10 written as a lower-case
// "x". Empty for a text that is not 15 characters long or holds a non-digit.
QString ConvertIDNo15To18(const QString& idNo);
