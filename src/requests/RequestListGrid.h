#pragma once
#include "widgets/DataGrids.h"

#include <QStringList>

class QStandardItem;
class QStandardItemModel;

// The visit's requests of an exam or lab page: a grid with a footer row over rows the page
// fills cell by cell. The footer is worked out from the rows as they stand, so it follows
// every load, save, delete, 冲销 and change of patient without the page's help. Rows are
// selected whole and not edited in place.
//
// The page reaches the rows by row and column, and hears of a change of the current row
// (the old and the new) and of a double click on a row.
class RequestListGrid : public TDBGridEh {
    Q_OBJECT
public:
    RequestListGrid(const QStringList& captions, QWidget* parent);

    int rowCount() const;
    void setRowCount(int rows);
    // The cell, null where none was set.
    QStandardItem* item(int row, int column) const;
    // The grid takes the cell.
    void setItem(int row, int column, QStandardItem* cell);
    // -1 without a current row.
    int currentRow() const;
    // A row below 0 leaves no row current.
    void setCurrentCell(int row, int column);

signals:
    void currentCellChanged(int row, int column, int previousRow, int previousColumn);
    void cellDoubleClicked(int row, int column);

private:
    QStandardItemModel* m_rows = nullptr;
};
