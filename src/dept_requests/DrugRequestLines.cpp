/*
 * Works out what a drug costs in each of its three units and holds the lines of one request in
 * memory for the grid. Rows come in through load() or appendLine() and are edited through
 * setData() or setValue(); a state per row tells new, changed and stored ones apart, while the ids
 * of removed stored rows gather in a separate list. Once the lines are written, commitUpdates()
 * makes them all count as stored. Prices are computed in whole ten-thousandths with 128-bit
 * intermediates, so that products don't overflow.
 */
#include "dept_requests/DrugRequestLines.h"

#include "db/DbResult.h"
#include "core/TextRoutines.h"

namespace {

using Wide = __int128;

// Rates are decimals of four places at most, held like amounts: whole ten-thousandths.
qint64 rateUnits(const QString& rate)
{
    return Money::parseOr0(rate.trimmed()).units();
}

Wide ceilDiv(Wide num, Wide den)
{
    // Division truncates towards zero, which already is the ceiling when the signs differ. Only a
    // remainder with like signs needs one more: 7/2 gives 4, -7/2 gives -3.
    const Wide q = num / den;
    return (num % den != 0 && ((num > 0) == (den > 0))) ? q + 1 : q;
}

// Rounded to the nearest whole, half away from zero.
Wide roundDiv(Wide num, Wide den)
{
    // With the sign moved to num, half of den can be added to a positive value before truncating:
    // 7/2 gives 4, -7/2 gives -4.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

}  // namespace

Money RoundUpToCent(Money price)
{
    return Money::fromFen(qint64(ceilDiv(price.units(), Money::UnitsPerFen)));
}

// Rounds once, at the end, up to a whole fen. A stock price of 10.00 with rate 3 and unitRate 1 is
// 100000 * 10000 / (100 * 30000) = 333.3, so 334 fen or 3.34.
Money UnitPriceRoundedUp(Money stockPrice, const QString& rate, const QString& unitRate)
{
    const qint64 k = rateUnits(rate);
    if (k <= 0)
        return Money();
    // Price × 100 in fen is Price's units ÷ 100; times UnitRate ÷ Rate.
    const Wide fen = ceilDiv(Wide(stockPrice.units()) * rateUnits(unitRate), Wide(Money::UnitsPerFen) * k);
    return Money::fromFen(qint64(fen));
}

Money UnitPriceOfRoundedStock(Money stockPrice, const QString& rate, const QString& unitRate)
{
    const qint64 k = rateUnits(rate);
    if (k <= 0)
        return Money();
    const Wide fen = ceilDiv(stockPrice.units(), Money::UnitsPerFen);
    return Money::fromUnits(qint64(roundDiv(fen * Money::UnitsPerFen * rateUnits(unitRate), k)));
}

// Slot 1 is the stock unit, priced without a rate, so it keeps its price even when K2J000 is zero.
// Slots 0 and 2 scale by their own rate over K2J000.
t_CKDWXX UnitsOfPickedDrug(const DrugUnits& d)
{
    const Money retail = Money::parseOr0(d.LSJ000);
    const Money purchase = Money::parseOr0(d.GJJ000);
    t_CKDWXX u;
    u.Units[0] = {d.ZYFYDW.trimmed(), WithoutTrailingZeros(d.Z2J000.trimmed()),
                  UnitPriceRoundedUp(retail, d.K2J000, d.Z2J000), UnitPriceRoundedUp(purchase, d.K2J000, d.Z2J000)};
    u.Units[1] = {d.KCDW00.trimmed(), WithoutTrailingZeros(d.K2J000.trimmed()), RoundUpToCent(retail),
                  RoundUpToCent(purchase)};
    u.Units[2] = {d.MZFYDW.trimmed(), WithoutTrailingZeros(d.M2J000.trimmed()),
                  UnitPriceRoundedUp(retail, d.K2J000, d.M2J000), UnitPriceRoundedUp(purchase, d.K2J000, d.M2J000)};
    u.Index = 0;
    u.Filled = true;
    return u;
}

t_CKDWXX UnitsOfDictionaryDrug(const DrugUnits& d, const QString& lineUnit, int index)
{
    const Money retail = Money::parseOr0(d.LSJ000);
    const Money purchase = Money::parseOr0(d.GJJ000);
    t_CKDWXX u;
    u.Units[0] = {d.ZYFYDW.trimmed(), WithoutTrailingZeros(d.Z2J000.trimmed()),
                  UnitPriceOfRoundedStock(retail, d.K2J000, d.Z2J000),
                  UnitPriceOfRoundedStock(purchase, d.K2J000, d.Z2J000)};
    u.Units[1] = {d.KCDW00.trimmed(), WithoutTrailingZeros(d.K2J000.trimmed()), RoundUpToCent(retail),
                  RoundUpToCent(purchase)};
    u.Units[2] = {d.MZFYDW.trimmed(), WithoutTrailingZeros(d.M2J000.trimmed()),
                  UnitPriceOfRoundedStock(retail, d.K2J000, d.M2J000),
                  UnitPriceOfRoundedStock(purchase, d.K2J000, d.M2J000)};
    // The line's own unit decides the slot in use. With equal names the first slot wins, and index
    // serves only when none matches.
    const QString unit = lineUnit.trimmed();
    if (unit == u.Units[0].Unit)
        u.Index = 0;
    else if (unit == u.Units[1].Unit)
        u.Index = 1;
    else if (unit == u.Units[2].Unit)
        u.Index = 2;
    else
        u.Index = index;
    u.Filled = true;
    return u;
}

// Tries the other two slots in turn, skipping one named like the line's unit. With units A, B, A
// and Index 2 on a line in A, slot 0 is passed over and 1 returned; -1 means there is nothing to
// switch to. Updating Index is left to the caller.
int NextUnitIndex(const t_CKDWXX& units, const QString& lineUnit)
{
    if (!units.Filled)
        return -1;
    for (int step = 1; step <= 2; ++step) {
        const int i = (units.Index + step) % 3;
        if (units.Units[size_t(i)].Unit != lineUnit.trimmed())
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------

RequestLinesModel::RequestLinesModel(const DrugRequestFamilyTraits& family, std::vector<Column> columns,
                                     QObject* parent)
    : QAbstractTableModel(parent), m_family(family), m_columns(std::move(columns))
{
}

int RequestLinesModel::columnOf(const QString& field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void RequestLinesModel::load(DbResult rows)
{
    beginResetModel();
    m_lines.clear();
    m_deleted.clear();
    while (rows.next()) {
        Line l;
        for (const SqlIdentifier& f : m_family.LineFields) {
            const int c = rows.indexOf(f.text());
            // Numbers keep their exact value; codes and names lose their padding.
            if (c < 0 || rows.isNull(c)) {
                // A missing or NULL column still gets its key, with a null value that text() turns
                // into an empty string.
                l.values.insert(f.text(), QVariant());
                continue;
            }
            const int type = rows.value(c).typeId();
            const bool number = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double;
            l.values.insert(f.text(), number ? WithoutTrailingZeros(rows.text(c).trimmed()) : rows.text(c).trimmed());
        }
        l.id = l.values.value(m_family.LineIdField.text());
        l.state = Unchanged;
        m_lines.push_back(l);
    }
    endResetModel();
}

void RequestLinesModel::clearLines()
{
    beginResetModel();
    m_lines.clear();
    m_deleted.clear();
    endResetModel();
}

int RequestLinesModel::appendLine()
{
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.push_back(Line{});
    endInsertRows();
    return row;
}

void RequestLinesModel::removeLine(int row)
{
    if (row < 0 || row >= lineCount())
        return;
    beginRemoveRows({}, row, row);
    // Only a stored row has to be deleted in the database; its id must be taken before the erase
    // destroys it.
    if (m_lines[size_t(row)].state != Inserted)
        m_deleted.push_back(m_lines[size_t(row)].id);
    m_lines.erase(m_lines.begin() + row);
    endRemoveRows();
}

QVariant RequestLinesModel::value(int row, const QString& field) const
{
    if (row < 0 || row >= lineCount())
        return {};
    return m_lines[size_t(row)].values.value(field.toUpper());
}

QString RequestLinesModel::text(int row, const QString& field) const
{
    const QVariant v = value(row, field);
    return v.isNull() ? QString() : v.toString();
}

RequestLinesModel::State RequestLinesModel::state(int row) const
{
    return row < 0 || row >= lineCount() ? Unchanged : m_lines[size_t(row)].state;
}

QVariant RequestLinesModel::oldId(int row) const
{
    return row < 0 || row >= lineCount() ? QVariant() : m_lines[size_t(row)].id;
}

void RequestLinesModel::setValue(int row, const QString& field, const QVariant& v)
{
    if (row < 0 || row >= lineCount())
        return;
    Line& l = m_lines[size_t(row)];
    l.values.insert(field.toUpper(), v);
    // An Inserted line stays Inserted however often it is edited, since it still needs an insert,
    // not an update.
    if (l.state == Unchanged)
        l.state = Modified;
    const int c = columnOf(field);
    if (c >= 0)
        emit dataChanged(index(row, c), index(row, c));
}

// The row must exist, as it isn't range-checked here. Don't keep the reference across adding,
// removing or loading lines; writing through it neither marks the line Modified nor notifies
// views.
t_CKDWXX& RequestLinesModel::units(int row)
{
    return m_lines[size_t(row)].units;
}

// Expects one id per Inserted line, in row order: for states Inserted, Unchanged, Inserted and ids
// 71, 72, row 0 gets 71 and row 2 gets 72.
void RequestLinesModel::commitUpdates(const std::vector<QVariant>& newIds)
{
    size_t next = 0;
    for (Line& l : m_lines) {
        if (l.state == Inserted && next < newIds.size()) {
            l.id = newIds[next++];
            l.values.insert(m_family.LineIdField.text(), l.id);
        }
        l.state = Unchanged;
    }
    m_deleted.clear();
}

int RequestLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : lineCount();
}

int RequestLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RequestLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.row(), m_columns[size_t(index.column())].Field);
}

bool RequestLinesModel::setData(const QModelIndex& index, const QVariant& v, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString field = m_columns[size_t(index.column())].Field;
    QString typed = v.toString();
    // An empty quantity skips the check so that the cell can be cleared; a refused one leaves the
    // old value in place.
    if (field == m_family.QuantityField.text()) {
        typed = typed.trimmed();
        if (QuantityAccepts && !typed.isEmpty() && !QuantityAccepts(typed))
            return false;
    }
    // Leaving an editor with the text unchanged must not mark the line Modified.
    if (text(index.row(), field) == typed)
        return true;
    setValue(index.row(), field, typed);
    return true;
}

Qt::ItemFlags RequestLinesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_columns[size_t(index.column())].ReadOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant RequestLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].Title;
    // Lets a view get a column's field name from the header.
    if (role == Qt::UserRole)
        return m_columns[size_t(section)].Field;
    return {};
}
