#pragma once
#include "core/Money.h"
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <string_view>

struct pg_result;
class DbSession;

// The answer of a statement that its session queued and has not sent yet (DbSession's
// pipeline): filled when the queue goes to the server.
struct DbPendingResult {
    DbSession* session = nullptr;  // null once answered (or the session gone)
    std::shared_ptr<pg_result> result;
    int rowsAffected = -1;
    // The connection went before the statement's answer came (it may have run, and the
    // work it went with may even have committed): there is no answer to read.
    bool lost = false;
};

// The rows a statement returned, held whole on the client (as libpq delivers them) and
// read with a cursor: next() moves to the first row, then on. Values come as the types
// the columns suggest: integers as int/qlonglong, numeric as an integer when it has no
// fraction and as double otherwise, dates and times as QDate/QDateTime/QTime, bytea as
// QByteArray, everything else as text (char(n) keeps its padding). For an exact amount
// read money() or text(), never value().toDouble().
class DbResult {
public:
    DbResult();
    // Takes ownership of a libpq result (the session's side; nullptr gives no rows).
    explicit DbResult(pg_result* result, int rowsAffected = -1);
    // The answer of a queued statement: the first look at it sends the session's queue
    // (and throws the DbError of a statement that failed there). A statement whose answer
    // the connection took with it has no rows to show, not even none: looking at it throws
    // (SQLSTATE 08006), since an empty answer would pass for one the server gave. That
    // happens where the statement went with a commit whose answer was lost and that was
    // then found committed: the work is stored, what the statement would have said is not
    // known.
    explicit DbResult(std::shared_ptr<DbPendingResult> pending);

    // Whether the statement's answer came (sends the queue first, as a look does). False
    // only for a queued statement whose answer the connection took with it: a caller that
    // relied on it reads again.
    bool answered() const;

    int size() const;  // rows returned; 0 for a statement that returns none
    int numRowsAffected() const;
    bool isEmpty() const { return size() == 0; }
    int columnCount() const;
    QString columnName(int column) const;    // as the server names it (lower case unless quoted)
    int indexOf(const QString& name) const;  // case-blind; -1 when there is no such column

    // The cursor: before the first row until next() is called.
    bool next();
    bool previous();
    bool first();
    bool seek(int row);
    int at() const { return m_row; }
    bool isValid() const { return m_row >= 0 && m_row < size(); }

    // The current row's values; an invalid QVariant (with a warning) off the rows or for
    // an unknown column name, a typed null for SQL NULL.
    QVariant value(int column) const;
    QVariant value(const QString& name) const;
    bool isNull(int column) const;
    bool isNull(const QString& name) const;
    // The value exactly as the server wrote it; empty for NULL.
    QString text(int column) const;
    QString text(const QString& name) const;
    Money money(int column) const;
    Money money(const QString& name) const;

    // Any row, without moving the cursor.
    QVariant valueAt(int row, int column) const;
    // A cell as the server wrote it, without a copy: valid while this result lives;
    // nothing for SQL NULL or off the rows.
    std::optional<std::string_view> bytesAt(int row, int column) const;
    // Whether a column holds numbers (integer, floating or numeric), and a cell of such a
    // column as a double, as valueAt(row, column).toDouble() gives it; false for a null.
    bool isNumberColumn(int column) const;
    bool numberAt(int row, int column, double* value) const;

private:
    int columnOf(const QString& name) const;
    // The result, once the statement has been answered.
    pg_result* res() const;
    // Takes the queued statement's answer over (sending the queue first).
    void settle() const;
    mutable std::shared_ptr<pg_result> m_res;
    mutable std::shared_ptr<DbPendingResult> m_pending;
    mutable bool m_lost = false;
    int m_row = -1;
    mutable int m_affected = -1;
};
