#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

class DbSession;
class DbResult;

// The rows of one template query, read whole when it opens, with a cursor and a filter.
// Templates name the fields of their queries (labels, data fields, grid columns, the
// master link) without regard to case; the names are known even when no row comes back.
class TemplateDataset {
public:
    // How a value came from the database: a number keeps its exact decimal text.
    enum Kind { Null, Text, Number, Boolean, Other };
    struct Value {
        Kind kind = Null;
        QString text;
    };

    // Runs Sql (a read; the caller has checked it) with its bound values and reads every
    // row. A database error reaches the caller as DbError and leaves the set closed.
    // RowLimit above 0 reads at most that many rows.
    // The statement runs where only reading is allowed (DbSession::read): a statement
    // that writes, or carries a second command along, is refused.
    void open(DbSession& db, const QString& sql, const QVariantList& values = {}, int rowLimit = 0);
    // The rows of a routine that writes its result rows first (the report centre's
    // procedure reports, on their own connection).
    void openProcedure(DbSession& db, const QString& sql, const QVariantList& values);
    // The same rows given directly (a caller's own data, tests).
    void setRows(const QStringList& fields, const std::vector<std::vector<Value>>& rows);
    void close();

    bool isOpen() const { return m_open; }
    // The statement and values the set was opened with: counts run over the same rows.
    const QString& sql() const { return m_sql; }
    const QVariantList& values() const { return m_values; }

    const QStringList& fieldNames() const { return m_fields; }
    // Index of the field named Name without regard to case (surrounding blanks ignored), or -1.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // Every row the query returned, whatever the filter shows.
    int totalRowCount() const { return int(m_rows.size()); }
    // Rows seen through the filter, and the cursor over them.
    int recordCount() const { return int(m_visible.size()); }
    int recNo() const { return m_pos; }  // 0-based; recordCount() at the end
    bool eof() const { return m_pos >= recordCount(); }
    void first() { m_pos = 0; }
    void next()
    {
        if (m_pos < recordCount())
            ++m_pos;
    }
    void seek(int pos) { m_pos = pos < 0 ? 0 : (pos > recordCount() ? recordCount() : pos); }
    // Whether another record follows the current one.
    bool hasNext() const { return m_pos + 1 < recordCount(); }

    // The current record's value of a field; a Null value at the end or for a bad index.
    Value value(int field) const;
    // The value as the template prints it: numbers in their shortest exact form, dates
    // and times as the screens write them ("YYYY.MM.DD HH:mm:ss"), NULL as an empty text.
    QString text(int field) const;
    QString text(const QString& name) const { return text(fieldIndex(name)); }

    // Keeps only the rows whose field equals the value (numbers compared as numbers,
    // everything else as text); an empty field name or an unknown field shows every row.
    // The cursor returns to the first row.
    void setFilter(const QString& field, const Value& v);
    void clearFilter();

    // The shortest exact text of a decimal number ("12.50" → "12.5", "3.000" → "3").
    static QString numberText(const QString& exact);
    static QString displayText(const Value& v);

private:
    void fill(DbResult& q, const QString& sql, const QVariantList& values, int rowLimit);
    void rebuildVisible();

    bool m_open = false;
    QString m_sql;
    QVariantList m_values;
    QStringList m_fields;
    std::vector<std::vector<Value>> m_rows;
    std::vector<int> m_visible;
    int m_pos = 0;
    int m_filterField = -1;
    Value m_filterValue;
};
