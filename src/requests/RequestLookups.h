#pragma once
#include <QString>
#include <QStringList>
#include <initializer_list>

// One column of a lookup edit's hint list.
struct LookupColumn {
    const char* field;
    const char* caption;
    int width;
    bool shown;
};
// The FieldList of a lookup edit (four lines per column: field, caption, width, "是"/"否").
QStringList LookupFieldList(std::initializer_list<LookupColumn> columns);
// The fields of those columns in order: the positions of TInputEditBDE::SelectedValues.
QStringList LookupFields(std::initializer_list<LookupColumn> columns);

class QWidget;
class TInputEditBDE;
// A lookup edit named for the tests over a table's rows (those the filter passes; empty:
// all) of "His_DB", typed by pinyin initials: the columns listed, a typed code matched on
// codeField, a name on nameField, the initials on PYSM00 and WBSM00.
TInputEditBDE* NewPinyinLookup(QWidget* parent, const char* name, const QString& table, const QString& filter,
                               std::initializer_list<LookupColumn> columns, const char* codeField,
                               const char* nameField);

class QAbstractItemView;
// A cell still being typed into keeps its text: its open editor's value goes into the
// model and the editor closes (a save pressed while the cell is open).
void CommitGridEditor(QAbstractItemView* grid);
