#pragma once
#include <QString>
#include <QStringList>
#include <initializer_list>

// One column of a lookup edit's hint list.
struct TLookupColumn {
    const char* field;
    const char* caption;
    int width;
    bool shown;
};
// The FieldList of a lookup edit (four lines per column: field, caption, width, "是"/"否").
QStringList LookupFieldList(std::initializer_list<TLookupColumn> columns);
// The fields of those columns in order: the positions of TInputEditBDE::SelectedValues.
QStringList LookupFields(std::initializer_list<TLookupColumn> columns);

class QAbstractItemView;
// A cell still being typed into keeps its text: its open editor's value goes into the
// model and the editor closes (a save pressed while the cell is open).
void CommitGridEditor(QAbstractItemView* grid);
