#pragma once
#include <QColor>
#include <QList>
#include <QString>

class DbSession;
class QTableView;

// Grid layouts: which columns a grid shows, in which order, how wide and in which
// colours, kept per employee and department in XT_ZDYLXS so that the layout follows the
// employee to any workstation. A layout of employee 0 and department 0 is everyone's
// default; the employee's own is applied after it and wins.
//
// A column of a grid is a section of its horizontal header: its position is the visual
// index, its field name what GridFieldName gives (widgets/GridRoutines.h), its caption the
// header text. The colours of a column are kept by the grid (below) and drawn by it.

// The visual position of the first column whose field name equals fieldName without
// regard to case; -1 when none.
int GetGridColumnIndex(const QTableView* grid, const QString& fieldName);

// Stores the grid's layout (every column, in display order): scope "0" for the logged-in
// employee and department (CurEmpNo, CurDeptNo), anything else as the default. The rows
// replace the earlier layout of the same scope, window and grid in one statement on the
// journal connection, so the working connection's open work is never committed or rolled
// back by it. Throws DbError; the earlier layout then stays.
void SaveGridLayout(QTableView* grid, const QString& systemName, const QString& formName, const QString& scope);
void SaveGridLayout(DbSession& journal, QTableView* grid, const QString& systemName, const QString& formName,
                    const QString& scope);

// Applies the stored layouts of the window formName to its grids that the rows name (a
// grid's objectName as stored): first the default, then the employee's own for the
// current department. The window hands over its grids. A stored column the grid no longer
// has is skipped; a stored position beyond the grid's last column puts the column last.
// The stored caption is not applied. Throws DbError.
void LoadGridLayouts(const QString& systemName, const QString& formName, const QList<QTableView*>& grids);
void LoadGridLayouts(DbSession& db, const QString& systemName, const QString& formName,
                     const QList<QTableView*>& grids);

// Column colours (logical column): an invalid colour means the grid's own.
QColor GridColumnTitleColour(const QTableView* grid, int column);
QColor GridColumnCellColour(const QTableView* grid, int column);
void SetGridColumnTitleColour(QTableView* grid, int column, const QColor& colour);
void SetGridColumnCellColour(QTableView* grid, int column, const QColor& colour);

// Colours as the shared table keeps them, which other programs of the database read:
// a decimal value ($00BBGGRR; a value with the high byte $FF names a system colour). A system colour, or
// a text that is no number, reads as invalid (the grid's own colour).
QColor ColourFromStoredValue(const QString& value);
// An invalid colour (the grid's own) is written as the system colour value the shared
// table holds for it (clBtnFace for titles, clWindow for cells): the hospital's other
// programs that read the table take that value for the grid's own colour.
QString StoredColourValue(const QColor& colour, bool title);

// The width of a column, hidden or not (a hidden header section reports 0).
int GridColumnWidth(QTableView* grid, int column);
