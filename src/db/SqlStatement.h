#pragma once
#include "db/SqlIdentifier.h"
#include <QString>
#include <QStringBuilder>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// One statement as it goes to the server: its text, with "?" (or ":name") where values go,
// and the values that bind there, kept together so that a text never travels without the
// values its placeholders take. It is all a session runs (DbSession::exec, read, scalar).
// A statement built piece by piece adds each piece of text with the values of its
// placeholders in the same call, and a table or column name only as an SqlIdentifier.
struct SqlStatement {
    QString sql;
    QVariantList values;
    // Values by placeholder name (":NAME") instead of by position: only for a statement
    // made by byName().
    QVariantMap named;
    bool bindsByName = false;
    // The server plans the statement once for any values (a generic plan), not anew for
    // its first runs on each connection with the values of the run. Only for a statement
    // whose best plan is the same whatever its values: one that finds its rows by keys,
    // or hands its values to the planner in sub-selects it cannot look into.
    bool planForAnyValues = false;
    // The server plans the statement anew for the values of every run, never with a plan
    // made once for any values, which it would otherwise weigh once the text has run a
    // few times by its name. For a read whose best plan turns on its values: a prefix in
    // "LIKE ?" reads its index's range only when the planner sees the text ('z%' from the
    // "z" onwards), and a plan made without it walks the whole index in order up to the
    // rows that match. Only read and readInIndexOrder heed it.
    bool planForEachRun = false;

    SqlStatement() = default;
    // A statement without values.
    SqlStatement(const char* text) : sql(QString::fromUtf8(text)) {}
    SqlStatement(QString text) : sql(std::move(text)) {}
    template <typename A, typename B> SqlStatement(const QStringBuilder<A, B>& text) : sql(text) {}
    SqlStatement(QString text, QVariantList bound) : sql(std::move(text)), values(std::move(bound)) {}

    static SqlStatement byName(QString text, QVariantMap bound)
    {
        SqlStatement s(std::move(text));
        s.named = std::move(bound);
        s.bindsByName = true;
        return s;
    }

    // Appends a piece of text and the values its placeholders take, in order.
    SqlStatement& add(const QString& text, const QVariantList& more = {})
    {
        sql += text;
        values += more;
        return *this;
    }
    // Appends one value for a placeholder already in the text.
    SqlStatement& bind(const QVariant& value)
    {
        values.append(value);
        return *this;
    }
    // Appends a name the program holds (a table, column or routine) to the text.
    SqlStatement& name(const SqlIdentifier& identifier)
    {
        sql += identifier.text();
        return *this;
    }
    // See planForAnyValues.
    SqlStatement& plannedForAnyValues()
    {
        planForAnyValues = true;
        return *this;
    }
    bool isEmpty() const { return sql.isEmpty(); }
};
