#pragma once
#include <QString>
#include <stdexcept>

// A failed database statement. The text is what callers show or clean for the user
// (ShowDBError): a routine's refusal (SQLSTATE P0001) as the server sent it, any other
// error of the server as the program's sentence for its class in the server's form
// ("ERROR:  <sentence>") followed by the server's own text and the statement on lines
// of their own (DbErrorText), which the cleaning drops and the detail box keeps.
class DbError : public std::runtime_error {
public:
    DbError(const QString& text, const QString& sqlState = {}, const QString& statement = {})
        : std::runtime_error(text.toStdString()), m_text(text), m_sqlState(sqlState), m_statement(statement)
    {
    }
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

// The one sentence the user reads for a failed statement, by the class of its SQLSTATE
// (no right, a row held by another workstation, the connection lost, the server shutting
// down, a constraint, a bad value, a bad statement …). Empty for a routine's refusal
// (P0001), whose own message is what the user reads. lockWaitMs: how long a statement
// waited for a held row (the lock-wait sentence names it).
QString DbErrorSentence(const QString& sqlState, int lockWaitMs = 0);

// The text of a DbError for a server error of a class with a sentence: the sentence in
// the server's form, then the server's own text and the statement on lines the cleaning
// drops ("服务器原文：", "语句：").
QString DbErrorText(const QString& sentence, const QString& serverText, const QString& statement);

// Whether a text begins as the server's error texts do ("ERROR:  …", "错误:  …").
bool IsDbServerText(const QString& text);
// The message of a server text: without its severity word and the lines after it
// (DETAIL, HINT, CONTEXT …, and the lines DbErrorText adds).
QString DbServerMessage(const QString& text);
// A text about to be shown in a box: a server text in it (at its start, or after the
// words a caller put before it) is cut to its message; any other text is left as it is.
QString DbTextForBox(const QString& text);
