/*
 * Turns the text answers of libpq into Qt values and walks their rows with a cursor. A result is
 * either there from the start or still queued in its session; the readers reach it through res(),
 * whose settle() sends the queue at the first look and takes the answer over. Cells are then
 * converted by the column's type Oid: metaTypeOf() names the type for nulls and number checks,
 * convert() builds the value. The cursor runs from -1 to size(), and both ends count as off the
 * rows.
 */
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "db/PgTypeOids.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QTime>
#include <charconv>
#include <libpq-fe.h>

namespace {

// Keep in step with convert(): a NULL cell gets its type from here, a filled one from there.
// Numeric is the exception, named Double here although convert() gives a whole one as qlonglong.
QMetaType::Type metaTypeOf(Oid oid)
{
    switch (oid) {
    case BoolOid:
        return QMetaType::Bool;
    case ByteaOid:
        return QMetaType::QByteArray;
    case Int8Oid:
        return QMetaType::LongLong;
    case Int2Oid:
    case Int4Oid:
        return QMetaType::Int;
    case OidOid:
        return QMetaType::UInt;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return QMetaType::Double;
    case DateOid:
        return QMetaType::QDate;
    case TimeOid:
        return QMetaType::QTime;
    case TimestampOid:
    case TimestamptzOid:
        return QMetaType::QDateTime;
    default:
        return QMetaType::QString;
    }
}

// Expects the server's text form of a cell that is not NULL. The fromRawData() arrays only borrow
// libpq's memory, which is enough because each is parsed before returning.
QVariant convert(Oid oid, const char* raw, int len)
{
    switch (oid) {
    case BoolOid:
        return QVariant(raw[0] == 't');
    case ByteaOid: {
        size_t n = 0;
        // libpq allocates this buffer, so it is copied into the QByteArray and then released with
        // PQfreemem().
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &n);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return out;
    }
    case Int8Oid:
        return QVariant(QByteArray::fromRawData(raw, len).toLongLong());
    case Int2Oid:
    case Int4Oid:
        return QVariant(QByteArray::fromRawData(raw, len).toInt());
    case OidOid:
        return QVariant(QByteArray::fromRawData(raw, len).toUInt());
    case NumericOid: {
        const QByteArray t = QByteArray::fromRawData(raw, len);
        // A whole number stays whole (ids, counts, codes): its text and integer forms are
        // exact; a fraction comes as double, which the callers' number reads expect.
        if (!t.contains('.') && !t.contains('e') && !t.contains('E')) {
            // "12" comes back as the integer 12, while "12.00" has a point and comes as a double;
            // a whole number too large for qlonglong also falls through to double.
            bool ok = false;
            const qlonglong v = t.toLongLong(&ok);
            if (ok)
                return v;
        }
        return QVariant(t.toDouble());
    }
    case Float4Oid:
    case Float8Oid:
        return QVariant(QByteArray::fromRawData(raw, len).toDouble());
    case DateOid:
        return QDate::fromString(QString::fromLatin1(raw, len), Qt::ISODate);
    case TimeOid:
        return QTime::fromString(QString::fromLatin1(raw, len), Qt::ISODateWithMs);
    case TimestampOid:
    case TimestamptzOid: {
        QString t = QString::fromLatin1(raw, len);
        // The server's ISO style puts a blank between date and time, where the ISO form has a T.
        t.replace(u' ', u'T');
        return QDateTime::fromString(t, Qt::ISODateWithMs);
    }
    default:
        return QString::fromUtf8(raw, len);
    }
}
}  // namespace

DbResult::DbResult() = default;

// Copies of a DbResult share the libpq result, and the last one frees it. The deleter also runs
// for nullptr, which PQclear() accepts.
DbResult::DbResult(pg_result* result, int rowsAffected)
    : m_res(result, [](pg_result* r) { PQclear(r); }), m_affected(rowsAffected)
{
}

DbResult::DbResult(std::shared_ptr<DbPendingResult> pending) : m_pending(std::move(pending)) {}

void DbResult::settle() const
{
    if (!m_pending)
        return;
    // May throw the error of a queued statement; m_pending is then still set, so a later look
    // comes through here again.
    if (m_pending->session)
        m_pending->session->sendQueued();
    m_res = m_pending->result;
    m_affected = m_pending->rowsAffected;
    m_lost = m_pending->lost;
    // Drops this copy's share only: another copy of the same DbResult still holds the pending
    // answer and settles for itself.
    m_pending.reset();
}

bool DbResult::answered() const
{
    // Goes to settle() and not to res(), which would throw for the lost answer this is asked
    // about.
    settle();
    return !m_lost;
}

pg_result* DbResult::res() const
{
    settle();
    if (m_lost)
        throw DbError(
            QStringLiteral(
                "ERROR:  与数据库服务器的连接已中断，没有收到这一步的答复；已经提交的操作不受影响，请刷新后核对。"),
            QStringLiteral("08006"));
    return m_res.get();
}

int DbResult::size() const
{
    return res() ? PQntuples(res()) : 0;
}

int DbResult::numRowsAffected() const
{
    // Called for its effect: it settles a queued statement, or throws for a lost one, before
    // m_affected is read.
    res();
    return m_affected;
}

int DbResult::columnCount() const
{
    return res() ? PQnfields(res()) : 0;
}

QString DbResult::columnName(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    return QString::fromUtf8(PQfname(res(), column));
}

// When two columns have the same name, the leftmost is found.
int DbResult::indexOf(const QString& name) const
{
    const int n = columnCount();
    // Compared where they lie, without a string made for every column: a read of many rows
    // by names asks this for every field of every row.
    for (int c = 0; c < n; ++c)
        if (QAnyStringView::compare(QUtf8StringView(PQfname(res(), c)), name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The warning variant, used by value(name); isNull(), text() and money() by name call indexOf()
// and treat an unknown column as NULL without a word.
int DbResult::columnOf(const QString& name) const
{
    const int c = indexOf(name);
    if (c < 0)
        qWarning().noquote() << "DbResult: no column" << name;
    return c;
}

bool DbResult::next()
{
    // Stops at size(), one past the last row: with 3 rows the cursor ends at 3, and previous()
    // from there returns to row 2.
    if (m_row < size())
        ++m_row;
    return isValid();
}

bool DbResult::previous()
{
    if (m_row >= 0)
        --m_row;
    return isValid();
}

bool DbResult::first()
{
    return seek(0);
}

bool DbResult::seek(int row)
{
    // Clamped to -1 … size(), so that next() and previous() go on correctly from a row out of
    // range.
    m_row = row < 0 ? -1 : std::min(row, size());
    return isValid();
}

QVariant DbResult::valueAt(int row, int column) const
{
    if (!res() || row < 0 || row >= size() || column < 0 || column >= columnCount())
        return {};
    const Oid oid = PQftype(res(), column);
    // SQL NULL keeps the column's type, which tells it from the invalid QVariant given for a cell
    // that does not exist.
    if (PQgetisnull(res(), row, column))
        return QVariant(QMetaType(metaTypeOf(oid)));
    return convert(oid, PQgetvalue(res(), row, column), PQgetlength(res(), row, column));
}

bool DbResult::isNumberColumn(int column) const
{
    if (!res() || column < 0 || column >= columnCount())
        return false;
    // The columns valueAt() gives as numbers.
    switch (metaTypeOf(PQftype(res(), column))) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Does not check the column's type, so ask isNumberColumn() first: text that is no number would
// come out as 0 with true. On false, *value is left untouched.
bool DbResult::numberAt(int row, int column, double* value) const
{
    pg_result* r = res();
    if (!r || row < 0 || row >= PQntuples(r) || column < 0 || column >= PQnfields(r) || PQgetisnull(r, row, column))
        return false;
    // The server's text of a number, read as convert() reads it but without a QVariant per
    // cell; what from_chars does not take whole (none the server writes) goes the long way.
    const char* raw = PQgetvalue(r, row, column);
    const int len = PQgetlength(r, row, column);
    const auto [end, error] = std::from_chars(raw, raw + len, *value);
    if (error != std::errc() || end != raw + len)
        *value = QByteArray::fromRawData(raw, len).toDouble();
    return true;
}

QVariant DbResult::value(int column) const
{
    // Before the first next() the row is -1 and isValid() answers without looking at the result,
    // so a queued statement is not sent by this check.
    if (!isValid()) {
        qWarning() << "DbResult: value read off the rows";
        return {};
    }
    return valueAt(m_row, column);
}

QVariant DbResult::value(const QString& name) const
{
    const int c = columnOf(name);
    return c < 0 ? QVariant() : value(c);
}

bool DbResult::isNull(int column) const
{
    // Off the rows, or with the -1 of an unknown name, a cell counts as NULL; text() relies on
    // this as its only range check.
    if (!isValid() || column < 0 || column >= columnCount())
        return true;
    return PQgetisnull(res(), m_row, column);
}

bool DbResult::isNull(const QString& name) const
{
    return isNull(indexOf(name));
}

QString DbResult::text(int column) const
{
    if (isNull(column))
        return {};
    return QString::fromUtf8(PQgetvalue(res(), m_row, column), PQgetlength(res(), m_row, column));
}

QString DbResult::text(const QString& name) const
{
    return text(indexOf(name));
}

// The view points into libpq's own storage. An empty string gives an empty view, NULL gives
// nullopt.
std::optional<std::string_view> DbResult::bytesAt(int row, int column) const
{
    if (row < 0 || row >= size() || column < 0 || column >= columnCount() || PQgetisnull(res(), row, column))
        return std::nullopt;
    return std::string_view(PQgetvalue(res(), row, column), size_t(PQgetlength(res(), row, column)));
}

Money DbResult::money(int column) const
{
    // Parsed from the server's digits, so the amount never passes through a double.
    return Money::parseOr0(text(column));
}

Money DbResult::money(const QString& name) const
{
    return money(indexOf(name));
}
