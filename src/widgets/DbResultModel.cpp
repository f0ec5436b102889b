/*
 * Holds one statement's result and answers a grid's questions about it directly from there.
 * Nothing is cached beside it, so replacing the result inside a model reset is enough to keep the
 * attached views in step.
 */
#include "widgets/DbResultModel.h"

DbResultModel::DbResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void DbResultModel::setResult(DbResult result)
{
    beginResetModel();
    m_result = std::move(result);
    endResetModel();
}

void DbResultModel::clear()
{
    setResult(DbResult());
}

int DbResultModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : m_result.size();
}

int DbResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_result.columnCount();
}

QVariant DbResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_result.valueAt(index.row(), index.column());
}

QVariant DbResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::UserRole))
        return m_result.columnName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
