#pragma once
#include "db/DbError.h"

#include <QString>

// The one way a failed database step is shown: the sentence a stored procedure raised
// for the user, or the server's first message, in the detail box, with the whole server
// text behind its details button.
//
// PostgreSQL hands over "ERROR:  <message>" followed by DETAIL, HINT, CONTEXT … lines;
// only the message is shown. A routine's refusal (RAISE EXCEPTION, SQLSTATE P0001) is its
// message as written. Texts in the older form of the shared database ("ORA-nnnnn: …",
// "PLS-…", "… * …") are cleaned by the rules that were written for them.
//
// Result: 0 when the box was shown; with SilentKeyErrors true nothing is shown for a
// unique-key violation (23505, older form ORA-00001: result 1) and for a missing
// mandatory value (23502, older form ORA-01400: result 2), so that the caller can give a
// message of its own. An empty caption shows the application title.
int ShowDBError(const QString& caption, const DbError& error, const QString& detail = {}, bool silentKeyErrors = false);
int ShowDBError(const QString& caption, const QString& errMsg, const QString& detail = {},
                bool silentKeyErrors = false);

// The message ShowDBError would show for a text, without showing anything.
QString DBErrorMessage(const QString& errMsg);
// The short cleaning: the message of a PostgreSQL text; for the older form the part
// between the first ":" and the first "*" when there is a "*", then every "ORA-…:" removed.
QString StripOraErrorText(const QString& msg);

// A statement that a template, a report or a list definition brought from a table and
// that could not run (error), or may not run because it does not only read (no error):
// one detail box whose text leads with the cause in the program's words, followed by
// "无效的SQL语句"; the whole statement and the server's words are behind 详细情况.
void ShowInvalidStatement(const QString& caption, const QString& sql, const DbError* error = nullptr);
