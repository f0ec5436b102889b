#pragma once
#include "widgets/CachedRowsModel.h"

#include <QString>
#include <QStringList>
#include <Qt>

class QKeyEvent;
class QToolButton;
class QWidget;

// The controls every dictionary window builds its grid and tool bar from. The windows
// differ in what their columns and buttons say, never in how they are made: what sets
// one column apart is the data of DictColumnLook.

// How a column of a dictionary grid reads and takes input: read only and as wide as its
// text unless said otherwise, as the query windows' columns are.
class DictColumnLook {
public:
    // A column the user edits (a code table's).
    DictColumnLook& edited(bool on = true)
    {
        readOnly = !on;
        return *this;
    }
    // The widest text it takes, in display columns (0: no limit).
    DictColumnLook& width(int columns)
    {
        maxColumns = columns;
        return *this;
    }
    // Stored codes, shown by the names of the same place.
    DictColumnLook& picks(const QStringList& stored, const QStringList& shown)
    {
        codes = stored;
        names = shown;
        return *this;
    }

    bool readOnly = true;
    int maxColumns = 0;
    QStringList codes;
    QStringList names;
};
CachedRowsModel::Column DictColumn(const QString& field, const QString& title,
                                   const DictColumnLook& look = DictColumnLook());

// A text tool button named for the window's handlers and the tests. On a tool bar it is
// added at the bar's end; on any other parent the window lays it out.
QToolButton* DictToolButton(QWidget* parent, const char* name, const QString& caption,
                            Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly);

// Whether a key typed into a name cell opens the cell's lookup: one space, digit or Latin
// letter, without Ctrl or Alt (a lookup is searched by code and by its initials). The
// windows kept by a state word and the additional-item rules take no Shift either
// (shiftOpens false): a capital letter typed there stays the grid's.
bool OpensNameLookup(const QKeyEvent* e, bool shiftOpens = true);
