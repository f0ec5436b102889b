/*
 * Wraps a standard item model in a grid so that a page can work with plain row and column numbers.
 * The constructor builds the model and turns the view's index-based signals into row and column
 * signals; the other methods pass straight to the model or the view.
 */
#include "requests/RequestListGrid.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>

RequestListGrid::RequestListGrid(const QStringList& captions, QWidget* parent)
    : TDBGridEh(parent), m_rows(new QStandardItemModel(0, int(captions.size()), this))
{
    m_rows->setHorizontalHeaderLabels(captions);
    // Must come before the connection below, because setting a model gives the view a new
    // selection model.
    setModel(m_rows);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // An invalid index reports -1, so the first selection arrives with a previous row
                // of -1.
                emit currentCellChanged(now.row(), now.column(), before.row(), before.column());
            });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& at) { emit cellDoubleClicked(at.row(), at.column()); });
}

int RequestListGrid::rowCount() const
{
    return m_rows->rowCount();
}

void RequestListGrid::setRowCount(int rows)
{
    // New rows have no cells until setItem() is called, and removed rows take their cells with
    // them.
    m_rows->setRowCount(rows);
}

QStandardItem* RequestListGrid::item(int row, int column) const
{
    return m_rows->item(row, column);
}

void RequestListGrid::setItem(int row, int column, QStandardItem* cell)
{
    // Replaces and deletes any earlier cell at this place.
    m_rows->setItem(row, column, cell);
}

int RequestListGrid::currentRow() const
{
    const QModelIndex at = currentIndex();
    return at.isValid() ? at.row() : -1;
}

void RequestListGrid::setCurrentCell(int row, int column)
{
    setCurrentIndex(row < 0 ? QModelIndex() : m_rows->index(row, column));
}
