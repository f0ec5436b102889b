#pragma once
#include <QString>

// The folder of the executable, where Login.INI, outside libraries, layouts and scratch
// files live. Tests point it at a temporary folder.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);
// A path inside the program folder.
QString ProgramFile(const QString& name);
