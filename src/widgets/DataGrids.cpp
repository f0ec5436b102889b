#include "widgets/DataGrids.h"

#include <QAbstractItemModel>

TDBGridEh::TDBGridEh(QWidget* parent) : QTableView(parent) {}

void TDBGridEh::setColumnFooter(int column, const ColumnFooter& footer)
{
    if (column < 0)
        return;
    if (size_t(column) >= m_footers.size())
        m_footers.resize(size_t(column) + 1);
    m_footers[size_t(column)] = footer;
}

TDBGridEh::ColumnFooter TDBGridEh::columnFooter(int column) const
{
    if (column < 0 || size_t(column) >= m_footers.size())
        return {};
    return m_footers[size_t(column)];
}

QVariant TDBGridEh::SumListValue(int column) const
{
    const ColumnFooter f = columnFooter(column);
    const QAbstractItemModel* m = model();
    if (!m || f.valueType == fvtNon || f.valueType == fvtStaticText)
        return {};
    double sum = 0;
    int numbers = 0;
    const int rows = m->rowCount();
    for (int r = 0; r < rows; ++r) {
        bool ok = false;
        const double v = m->data(m->index(r, column), Qt::EditRole).toString().trimmed().toDouble(&ok);
        if (ok) {
            sum += v;
            ++numbers;
        }
    }
    switch (f.valueType) {
    case fvtSum:
        return sum;
    case fvtCount:
        return rows;
    case fvtAvg:
        return numbers > 0 ? QVariant(sum / numbers) : QVariant(0.0);
    default:
        return {};
    }
}

TDecisionGrid::TDecisionGrid(QWidget* parent) : QTableView(parent)
{
    LabelFont = font();
}

int TDecisionGrid::RowCount() const
{
    return model() ? model()->rowCount() : 0;
}

int TDecisionGrid::ColCount() const
{
    return model() ? model()->columnCount() : 0;
}

QString TDecisionGrid::Cell(int row, int col) const
{
    const QAbstractItemModel* m = model();
    if (!m)
        return {};
    return m->data(m->index(row, col), Qt::DisplayRole).toString();
}
