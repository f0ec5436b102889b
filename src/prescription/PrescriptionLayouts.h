#pragma once
#include <QString>
#include <QStringList>

class DbResult;
class ReportEngine;

// The print layouts of the prescription windows are files of our own beside the program
// ("知情同意书.fr3", "配镜单.fr3", "隐形眼镜配镜单.fr3"), read by the report engine of
// print/: the file holds the engine's layout text, and its texts take their values from
// the title dataset by column name.

// Loads the layout file of that name from the program folder. A missing or unreadable
// file shows the plain message "”" + base name + "“模板文件不存在，请和管理员联系！" and
// gives false.
bool LoadPrescriptionLayout(ReportEngine& engine, const QString& fileName);
// One row of texts as the title dataset: Names[i] takes Values[i].
void SetLayoutValues(ReportEngine& engine, const QStringList& names, const QStringList& values);
// The current row of a result as the title dataset, each column by its name in upper case.
void SetLayoutRow(ReportEngine& engine, const DbResult& row);
