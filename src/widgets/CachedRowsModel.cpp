/*
 * Keeps table rows in memory as lists of values that run parallel to m_fields, a list that can be
 * longer than the list of visible columns. Edits from the grid (setData) and from the program
 * (setValue, setInitial) meet in setField, which marks the row. A save reads pendingChanges, then
 * calls commitUpdates on success or abandonChange for a change that failed; cancelUpdates goes
 * back to m_snapshot. Rows, pending deletions and snapshot must keep the same field layout,
 * because each can be copied back into the grid.
 */
#include "widgets/CachedRowsModel.h"

#include "db/DbResult.h"

CachedRowsModel::CachedRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

// Fields of earlier columns are not removed, so values already held keep their positions and new
// fields are added behind them.
void CachedRowsModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    for (const Column& c : m_columns)
        if (fieldIndex(c.field) < 0)
            m_fields << c.field.toUpper();
    // Every store is padded, not just the visible rows. With three values in a row and five
    // fields, two nulls are added; a snapshot left at three would come back too short on cancel.
    for (auto* rows : {&m_rows, &m_deleted, &m_snapshot})
        for (Row& r : *rows)
            while (r.values.size() < m_fields.size()) {
                r.values << QVariant();
                r.original << QVariant();
            }
    endResetModel();
}

int CachedRowsModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives the position in m_fields, which is not the grid column: a field without a column has an
// index here while columnOf returns -1.
int CachedRowsModel::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Sends no signal because no column can be showing the new field: setColumns and load already put
// each column's field into m_fields.
void CachedRowsModel::addField(const QString& field)
{
    if (fieldIndex(field) >= 0)
        return;
    m_fields << field.toUpper();
    for (auto* rows : {&m_rows, &m_deleted, &m_snapshot})
        for (Row& r : *rows) {
            r.values << QVariant();
            r.original << QVariant();
        }
}

// Rebuilds the field list and maps it to the statement's columns. With grid columns A and B, an
// added field X and a statement returning B and C, m_fields becomes A, B, X, C and from becomes
// -1, 0, -1, 1; fields at -1 load as null.
void CachedRowsModel::load(DbResult result)
{
    beginResetModel();
    QStringList fields;
    for (int c = 0; c < result.columnCount(); ++c)
        fields << result.columnName(c).toUpper();
    // The grid's own fields keep their places; fields the statement adds come after.
    QStringList kept;
    for (const Column& col : m_columns)
        if (!kept.contains(col.field.toUpper()))
            kept << col.field.toUpper();
    for (const QString& f : m_fields)
        if (!kept.contains(f))
            kept << f;
    for (const QString& f : fields)
        if (!kept.contains(f))
            kept << f;
    m_fields = kept;
    std::vector<int> from(size_t(m_fields.size()), -1);
    for (int i = 0; i < m_fields.size(); ++i)
        from[size_t(i)] = int(fields.indexOf(m_fields[i]));
    m_rows.clear();
    m_deleted.clear();
    m_rows.reserve(size_t(result.size()));
    for (int r = 0; r < result.size(); ++r) {
        Row row;
        // The counter is not reset between loads, so a uid kept from an earlier load cannot match
        // a new row.
        row.uid = m_nextUid++;
        for (int i = 0; i < m_fields.size(); ++i) {
            const int c = from[size_t(i)];
            row.values << (c >= 0 ? result.valueAt(r, c) : QVariant());
        }
        row.original = row.values;
        m_rows.push_back(std::move(row));
    }
    m_snapshot = m_rows;
    endResetModel();
}

void CachedRowsModel::setEditable(bool on)
{
    if (m_editable == on)
        return;
    m_editable = on;
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant CachedRowsModel::value(int row, const QString& field) const
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= rowCount() || f < 0)
        return {};
    return m_rows[size_t(row)].values.value(f);
}

QString CachedRowsModel::text(int row, const QString& field) const
{
    const QVariant v = value(row, field);
    return v.isNull() ? QString() : v.toString();
}

QVariant CachedRowsModel::originalValue(int row, const QString& field) const
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= rowCount() || f < 0)
        return {};
    return m_rows[size_t(row)].original.value(f);
}

CachedRowsModel::RowState CachedRowsModel::state(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)].state : Unchanged;
}

bool CachedRowsModel::touched(int row) const
{
    return row >= 0 && row < rowCount() && m_rows[size_t(row)].touched;
}

// Expects a valid row and field index; the callers check both. An inserted row stays Inserted,
// since it still has to be stored as new. The value is not compared with the original, so typing
// the old value back leaves the row Modified.
void CachedRowsModel::setField(int row, int f, const QVariant& value)
{
    Row& r = m_rows[size_t(row)];
    r.values[f] = value;
    r.touched = true;
    if (r.state == Unchanged)
        r.state = Modified;
    const int c = columnOf(m_fields[f]);
    if (c >= 0)
        emit dataChanged(index(row, c), index(row, c));
    // The row mark in the vertical header depends on the state, which may just have changed, even
    // when the field has no column.
    emit headerDataChanged(Qt::Vertical, row, row);
}

void CachedRowsModel::setValue(int row, const QString& field, const QVariant& value)
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= rowCount() || f < 0)
        return;
    setField(row, f, value);
}

void CachedRowsModel::setInitial(int row, const QString& field, const QVariant& value)
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= rowCount() || f < 0)
        return;
    Row& r = m_rows[size_t(row)];
    // setField always sets touched, so the earlier value is put back afterwards. Only touched is
    // restored: a read row passed in here would still become Modified.
    const bool wasTouched = r.touched;
    setField(row, f, value);
    r.touched = wasTouched;
}

void CachedRowsModel::setColumnReadOnly(int column, bool readOnly)
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].readOnly == readOnly)
        return;
    m_columns[column].readOnly = readOnly;
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int CachedRowsModel::insertRowBefore(int row)
{
    // Dropping blank rows above shifts the target. With a blank new row at 1, inserting before 3
    // removes row 1 and the new row goes in at 2. A negative or too large index means the end.
    row = dropUntouched(row);
    if (row < 0 || row > rowCount())
        row = rowCount();
    beginInsertRows({}, row, row);
    Row r;
    r.uid = m_nextUid++;
    r.state = Inserted;
    for (int i = 0; i < m_fields.size(); ++i) {
        r.values << QVariant();
        r.original << QVariant();
    }
    m_rows.insert(m_rows.begin() + row, std::move(r));
    endInsertRows();
    return row;
}

int CachedRowsModel::appendRow()
{
    dropUntouched();
    return insertRowBefore(rowCount());
}

void CachedRowsModel::deleteRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    Row r = std::move(m_rows[size_t(row)]);
    m_rows.erase(m_rows.begin() + row);
    // A new row was never stored, so there is nothing to delete later. A read row moves over with
    // its original values, which the deletion needs to find it.
    if (r.state != Inserted)
        m_deleted.push_back(std::move(r));
    endRemoveRows();
}

int CachedRowsModel::dropUntouched(int keepRow)
{
    // A view that moves its cursor while a row leaves may ask again from inside.
    if (m_dropping)
        return keepRow;
    m_dropping = true;
    int kept = keepRow;
    // Runs from the bottom up so that a removal does not shift rows still to be visited, and
    // keepRow stays valid for the comparison. With keepRow 4 and blank rows at 1 and 5, removing 5
    // leaves kept at 4 and removing 1 makes it 3.
    for (int i = rowCount() - 1; i >= 0; --i) {
        const Row& r = m_rows[size_t(i)];
        if (i == keepRow || r.state != Inserted || r.touched)
            continue;
        beginRemoveRows({}, i, i);
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
        if (kept > i)
            --kept;
    }
    m_dropping = false;
    return kept;
}

// Goes by state alone, so a blank new row still in the grid counts as well, here and in
// pendingChanges. Call dropUntouched first when such a row should not count.
bool CachedRowsModel::hasPendingChanges() const
{
    if (!m_deleted.empty())
        return true;
    for (const Row& r : m_rows)
        if (r.state != Unchanged)
            return true;
    return false;
}

// Carries the uid along so that a failed change can be handed back to abandonChange, whatever rows
// have moved meanwhile.
CachedRowsModel::Change CachedRowsModel::changeOf(const Row& r, Change::Kind kind) const
{
    Change c;
    c.kind = kind;
    c.uid = r.uid;
    for (int i = 0; i < m_fields.size(); ++i) {
        c.values.insert(m_fields[i], r.values.value(i));
        if (kind != Change::Insert)
            c.original.insert(m_fields[i], r.original.value(i));
    }
    return c;
}

QList<CachedRowsModel::Change> CachedRowsModel::pendingChanges() const
{
    QList<Change> out;
    for (const Row& r : m_deleted)
        out << changeOf(r, Change::Delete);
    for (const Row& r : m_rows)
        if (r.state == Modified)
            out << changeOf(r, Change::Modify);
    for (const Row& r : m_rows)
        if (r.state == Inserted)
            out << changeOf(r, Change::Insert);
    return out;
}

// Searches the grid first, then the pending deletions. The result -1 stands for a new row that was
// removed and also for an unknown uid.
int CachedRowsModel::abandonChange(int uid)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& r = m_rows[i];
        if (r.uid != uid)
            continue;
        if (r.state == Inserted) {
            beginRemoveRows({}, int(i), int(i));
            // Erasing inside the loop works only because the method returns right after it.
            m_rows.erase(m_rows.begin() + qsizetype(i));
            endRemoveRows();
            return -1;
        }
        r.values = r.original;
        r.state = Unchanged;
        r.touched = false;
        emit dataChanged(index(int(i), 0), index(int(i), columnCount() - 1));
        return int(i);
    }
    for (size_t i = 0; i < m_deleted.size(); ++i) {
        if (m_deleted[i].uid != uid)
            continue;
        Row r = std::move(m_deleted[i]);
        m_deleted.erase(m_deleted.begin() + qsizetype(i));
        // A row that was edited and then deleted comes back with the values as read, so its edits
        // are lost too. It is added at the end, as its former position is not kept.
        r.values = r.original;
        r.state = Unchanged;
        r.touched = false;
        const int at = rowCount();
        beginInsertRows({}, at, at);
        m_rows.push_back(std::move(r));
        endInsertRows();
        return at;
    }
    return -1;
}

void CachedRowsModel::cancelUpdates()
{
    beginResetModel();
    // Snapshot rows are all unchanged and in their old order, so deleted rows return to their
    // places and new ones vanish without special handling.
    m_rows = m_snapshot;
    m_deleted.clear();
    endResetModel();
}

// Call it only after the save has succeeded: the originals are overwritten, and cancelUpdates can
// no longer go back past this point. Inserted rows count as read ones from here on.
void CachedRowsModel::commitUpdates()
{
    m_deleted.clear();
    for (Row& r : m_rows) {
        r.original = r.values;
        r.state = Unchanged;
        r.touched = false;
    }
    m_snapshot = m_rows;
    // The cell values stay the same, so only the row marks need repainting.
    if (!m_rows.empty())
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

int CachedRowsModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CachedRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString CachedRowsModel::displayText(int column, const QVariant& value) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const Column& c = m_columns[column];
    const QString raw = value.isNull() ? QString() : value.toString();
    if (!c.pickCodes.isEmpty()) {
        // The stored code is trimmed, so "1 " finds "1". A code missing from the list shows as an
        // empty text, not as the raw code.
        const qsizetype i = c.pickCodes.indexOf(raw.trimmed());
        return i >= 0 ? c.pickNames.value(i) : QString();
    }
    // Affects only what is shown: with two decimals "20" appears as "20.00", while the stored
    // value and the editor keep "20". Text that is not a number, or is empty, falls through
    // unchanged.
    if (c.decimals >= 0) {
        bool ok = false;
        const double v = raw.trimmed().toDouble(&ok);
        if (ok)
            return QString::number(v, 'f', c.decimals);
    }
    return raw;
}

QVariant CachedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int f = fieldIndex(m_columns[index.column()].field);
    const QVariant v = f >= 0 ? m_rows[size_t(index.row())].values.value(f) : QVariant();
    if (role == Qt::DisplayRole)
        return displayText(index.column(), v);
    if (role == Qt::EditRole) {
        // Trimmed as in displayText, so that an editor can match the value against the list of
        // codes.
        if (!m_columns[index.column()].pickCodes.isEmpty())
            return v.isNull() ? QString() : v.toString().trimmed();
        return v.isNull() ? QString() : v.toString();
    }
    if (role == Qt::ForegroundRole && rowColour) {
        const QColor c = rowColour(index.row());
        // An invalid colour falls through to the empty result, which leaves the choice to the
        // view.
        if (c.isValid())
            return c;
    }
    return {};
}

bool CachedRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The editable check covers both the whole grid and the single column. It binds only edits
    // made through the view; setValue can still write a read-only field.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString field = m_columns[index.column()].field;
    const int f = fieldIndex(field);
    if (f < 0)
        return false;
    const QVariant old = m_rows[size_t(index.row())].values.value(f);
    const QString oldText = old.isNull() ? QString() : old.toString();
    // An editor closed without a change is no change (a row only passed through).
    if (value.toString() == oldText && !(old.isNull() && !value.toString().isEmpty()))
        return true;
    // Typed values are stored as text, even where the statement delivered a number. The callback
    // comes afterwards so that it can read the new value; it may call setValue for other fields
    // without being called again, since setValue does not trigger it.
    setField(index.row(), f, value.toString());
    if (onFieldTyped)
        onFieldTyped(index.row(), field.toUpper());
    return true;
}

Qt::ItemFlags CachedRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_editable && !m_columns[index.column()].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant CachedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_columns[section].title;
        // Lets a view find out which field a column shows without relying on its title.
        if (role == Qt::UserRole)
            return m_columns[section].field;
        return {};
    }
    if (role == Qt::DisplayRole) {
        // The row indicator: "*" for a new row, "I" for a changed one.
        const RowState s = state(section);
        return s == Inserted ? QStringLiteral("*") : s == Modified ? QStringLiteral("I") : QString();
    }
    return {};
}
