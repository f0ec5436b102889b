/*
 * Holds a query's rows in memory and shows them through a filter and a cursor. Opening closes the
 * set first, copies the rows with valueOf and ends with rebuildVisible, which lists the indexes of
 * the rows that pass the filter. The cursor counts positions in that list, so reading a value goes
 * from cursor to list to row. Filtering and printing share displayText, so values of different
 * kinds are matched in the form in which they print.
 */
#include "print/TemplateDataset.h"

#include "db/DbSession.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Null equals nothing, not even another Null, so a filter on a Null value shows no rows. Two
// numbers compare by value, "12.50" with "12.5". A number against a text compares by display form,
// so Number "12.50" also equals Text "12.5". Leading blanks still count.
bool sameValue(const TemplateDataset::Value& a, const TemplateDataset::Value& b)
{
    if (a.kind == TemplateDataset::Number && b.kind == TemplateDataset::Number) {
        bool okA = false, okB = false;
        const double x = a.text.toDouble(&okA);
        const double y = b.text.toDouble(&okB);
        if (okA && okB)
            return x == y;
    }
    if (a.kind == TemplateDataset::Null || b.kind == TemplateDataset::Null)
        return false;
    // Padded keys (char columns) equal the same key held without the padding.
    auto trimmed = [](QString t) {
        while (!t.isEmpty() && t.back() == u' ')
            t.chop(1);
        return t;
    };
    return trimmed(TemplateDataset::displayText(a)) == trimmed(TemplateDataset::displayText(b));
}

// A value as the template prints and compares it: numbers keep the server's exact text,
// dates and times take the screens' forms.
TemplateDataset::Value valueOf(const DbResult& q, int c)
{
    // The default Value has kind Null, which keeps a database NULL apart from an empty text.
    if (q.isNull(c))
        return {};
    const QVariant v = q.value(c);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return {TemplateDataset::Number, q.text(c)};
    case QMetaType::Bool:
        return {TemplateDataset::Boolean, v.toBool() ? QStringLiteral("true") : QStringLiteral("false")};
    case QMetaType::QDate:
        return {TemplateDataset::Text, v.toDate().toString(QStringLiteral("yyyy.MM.dd"))};
    case QMetaType::QTime:
        return {TemplateDataset::Text, v.toTime().toString(QStringLiteral("HH:mm:ss"))};
    case QMetaType::QDateTime: {
        // The time is left off at midnight: such a value is a date, and prints as one.
        const QDateTime t = v.toDateTime();
        QString s = t.date().toString(QStringLiteral("yyyy.MM.dd"));
        if (t.time() != QTime(0, 0))
            s += u' ' + t.time().toString(QStringLiteral("HH:mm:ss"));
        return {TemplateDataset::Text, s};
    }
    default:
        return {TemplateDataset::Text, q.text(c)};
    }
}

}  // namespace

void TemplateDataset::open(DbSession& db, const QString& sql, const QVariantList& values, int rowLimit)
{
    // Closing comes first because fill appends to the field and row lists, and because a read that
    // throws must leave no rows of the previous query behind.
    close();
    DbResult q = db.read({sql, values});
    fill(q, sql, values, rowLimit);
}

void TemplateDataset::openProcedure(DbSession& db, const QString& sql, const QVariantList& values)
{
    close();
    DbResult q = db.exec({sql, values});
    fill(q, sql, values, 0);
}

void TemplateDataset::fill(DbResult& q, const QString& sql, const QVariantList& values, int rowLimit)
{
    for (int c = 0; c < q.columnCount(); ++c)
        m_fields << q.columnName(c);
    // A limit of 0 or less reads to the end, which is what openProcedure asks for by passing 0.
    while (q.next() && (rowLimit <= 0 || int(m_rows.size()) < rowLimit)) {
        std::vector<Value> row;
        row.reserve(size_t(m_fields.size()));
        for (int c = 0; c < q.columnCount(); ++c)
            row.push_back(valueOf(q, c));
        m_rows.push_back(std::move(row));
    }
    m_sql = sql;
    m_values = values;
    // The set counts as open only once its rows are in, so an error raised while fetching leaves
    // isOpen() false.
    m_open = true;
    rebuildVisible();
}

void TemplateDataset::setRows(const QStringList& fields, const std::vector<std::vector<Value>>& rows)
{
    close();
    m_fields = fields;
    // A row may be shorter than the field list: value() and the filter then take the missing cells
    // as Null.
    m_rows = rows;
    m_open = true;
    rebuildVisible();
}

void TemplateDataset::close()
{
    m_open = false;
    m_sql.clear();
    m_values.clear();
    m_fields.clear();
    m_rows.clear();
    m_visible.clear();
    m_pos = 0;
    // The filter goes too, because its index refers to the old field list and would point at some
    // other column of the next query.
    m_filterField = -1;
    m_filterValue = {};
}

int TemplateDataset::fieldIndex(const QString& name) const
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return -1;
    // When a query returns the same name twice, the first column wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TemplateDataset::Value TemplateDataset::value(int field) const
{
    if (field < 0 || field >= m_fields.size() || eof())
        return {};
    // Two steps: m_pos picks an entry of m_visible, and that entry is the index into m_rows. With
    // rows 0, 3 and 7 visible, position 1 reads row 3.
    const std::vector<Value>& r = m_rows[size_t(m_visible[size_t(m_pos)])];
    return size_t(field) < r.size() ? r[size_t(field)] : Value{};
}

QString TemplateDataset::text(int field) const
{
    return displayText(value(field));
}

QString TemplateDataset::numberText(const QString& exact)
{
    // Zeros may be cut only behind a decimal point: "100" has none and comes back unchanged, as
    // does a text with an exponent. "-0.00" loses its zeros and its point, and the "-0" left over
    // becomes "0".
    static const QRegularExpression plain(QStringLiteral("^-?\\d+\\.\\d+$"));
    if (!plain.match(exact).hasMatch())
        return exact;
    QString s = exact;
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString TemplateDataset::displayText(const Value& v)
{
    switch (v.kind) {
    case Null:
        return {};
    case Number:
        return numberText(v.text);
    case Boolean:
        return v.text == QLatin1String("true") ? QStringLiteral("True") : QStringLiteral("False");
    case Text:
        return v.text;
    case Other:
        return v.text;
    }
    return v.text;
}

void TemplateDataset::setFilter(const QString& field, const Value& v)
{
    m_filterField = fieldIndex(field);
    m_filterValue = v;
    rebuildVisible();
}

void TemplateDataset::clearFilter()
{
    m_filterField = -1;
    m_filterValue = {};
    rebuildVisible();
}

// Must run after each change of the rows or the filter, since m_visible holds plain row indexes. A
// filter index of -1 lets each row through.
void TemplateDataset::rebuildVisible()
{
    m_visible.clear();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_filterField >= 0) {
            const std::vector<Value>& r = m_rows[size_t(i)];
            const Value v = size_t(m_filterField) < r.size() ? r[size_t(m_filterField)] : Value{};
            if (!sameValue(v, m_filterValue))
                continue;
        }
        m_visible.push_back(i);
    }
    m_pos = 0;
}
