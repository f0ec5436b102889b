#pragma once
#include <QString>
#include <stdexcept>

// A failed database statement. The text is the server's message as it came; callers
// clean it for the user (ShowDBError) or show it in the detail box.
class DbError : public std::runtime_error {
public:
    DbError(const QString& text, const QString& sqlState = {}, const QString& statement = {})
        : std::runtime_error(text.toStdString()), m_text(text), m_sqlState(sqlState), m_statement(statement) {}
    const QString& text() const { return m_text; }
    // PostgreSQL's SQLSTATE ("23505" unique key, "23502" missing value, "P0001" raised by a routine).
    const QString& sqlState() const { return m_sqlState; }
    const QString& statement() const { return m_statement; }

private:
    QString m_text;
    QString m_sqlState;
    QString m_statement;
};

// Raised by ShowYesNoCancel when the user cancels: the calling action stops without a message.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};
