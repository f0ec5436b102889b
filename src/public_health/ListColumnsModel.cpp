/*
 * Presents a DbResult as a table whose cells can be overlaid without touching the rows that were
 * read. setResult looks up where each configured column sits in the result, and data() later goes
 * through that lookup. Values typed over the list live in a first layer, values already written to
 * the database in a second, and both text() and data() ask these layers before the result.
 * acceptChanges moves the first layer into the second, dropChanges empties the first, and loading
 * a new result empties both.
 */
#include "public_health/ListColumnsModel.h"

ListColumnsModel::ListColumnsModel(QList<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void ListColumnsModel::setResult(DbResult result)
{
    beginResetModel();
    m_result = std::move(result);
    m_changed.clear();
    m_stored.clear();
    // Runs parallel to m_columns: entry i is the result's column for list column i. A field the
    // statement does not deliver gives a negative entry, which data() shows as a blank cell.
    m_sourceColumns.clear();
    for (const ListColumn& c : m_columns)
        m_sourceColumns << m_result.indexOf(c.field);
    endResetModel();
}

void ListColumnsModel::clear()
{
    setResult(DbResult());
}

int ListColumnsModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ListColumnsModel::overlay(int row, const QString& upperField, QString& value) const
{
    // The typed layer comes first, so a value typed again after an earlier one was stored wins
    // over the stored one.
    for (const auto* layer : {&m_changed, &m_stored}) {
        const auto fields = layer->constFind(row);
        if (fields == layer->cend())
            continue;
        const auto v = fields->constFind(upperField);
        if (v != fields->cend()) {
            value = *v;
            return true;
        }
    }
    return false;
}

void ListColumnsModel::acceptChanges()
{
    // Merged field by field, so fields of the row stored earlier stay. No dataChanged is needed,
    // since the cells show the same values before and after.
    for (auto row = m_changed.cbegin(); row != m_changed.cend(); ++row)
        for (auto f = row->cbegin(); f != row->cend(); ++f)
            m_stored[row.key()][f.key()] = f.value();
    m_changed.clear();
}

QString ListColumnsModel::text(int row, const QString& field) const
{
    QString shown;
    if (overlay(row, field.toUpper(), shown))
        return shown;
    const int c = m_result.indexOf(field);
    if (row < 0 || row >= m_result.size() || c < 0)
        return {};
    const QVariant v = m_result.valueAt(row, c);
    return v.isNull() ? QString() : v.toString().trimmed();
}

int ListColumnsModel::find(const QString& field, const QString& value) const
{
    // Compares through text(), so overlaid values are found too. Blanks around the value and
    // letter case do not matter.
    for (int r = 0; r < m_result.size(); ++r)
        if (text(r, field).compare(value.trimmed(), Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

void ListColumnsModel::setText(int row, const QString& field, const QString& value)
{
    if (row < 0 || row >= m_result.size())
        return;
    m_changed[row][field.toUpper()] = value.trimmed();
    // A field without a column of its own is kept as well and can be read with text(); there is
    // just no cell to repaint.
    const int column = columnOf(field);
    if (column >= 0)
        emit dataChanged(index(row, column), index(row, column));
}

void ListColumnsModel::dropChanges()
{
    if (m_changed.isEmpty())
        return;
    m_changed.clear();
    // A pending change implies at least one row, because setText refuses rows outside the result.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ListColumnsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_result.size();
}

int ListColumnsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListColumnsModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && role == Qt::BackgroundRole) {
        const QColor c = m_columns.value(index.column()).background;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int c = m_sourceColumns.value(index.column(), -1);
    if (c < 0)
        return {};
    const auto& column = m_columns[index.column()];
    QVariant v = m_result.valueAt(index.row(), c);
    QString shown;
    if (overlay(index.row(), column.field.toUpper(), shown))
        v = shown;
    // The column's converter serves display alone; Qt::EditRole still gives the stored code.
    if (role == Qt::DisplayRole && column.text)
        return column.text(v.isNull() ? QString() : v.toString().trimmed());
    return v;
}

QVariant ListColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == Qt::UserRole)
        return m_columns[section].field;
    return {};
}

QString YesNoText(const QString& flag)
{
    if (flag == QLatin1String("Y"))
        return QStringLiteral("是");
    if (flag == QLatin1String("N"))
        return QStringLiteral("否");
    return flag;
}
