#pragma once
#include "db/SqlStatement.h"
#include <QString>
#include <QVariantList>
#include <vector>

// One SQL parameter of a template (a row of t_sqlparams) with what the user gave it.
struct TSqlParam {
    QString Name;
    int EditType = 0;     // F_EditType: the input kind of the parameter dialog, 0-6
    int ValueType = 0;    // F_ValueType: 0 and 2 a text, 1 a number
    QString ComboStr;     // F_ComboStr: list query or fixed list of the input
    QString DisplayText;  // what "CS_" names print
    // The value that takes the place of ":Name" in the template's queries, as typed or
    // chosen; it is bound, never written into the statement.
    QString SqlValue;
};

struct TSqlParamList {
    int Sequence = 0;
    int ParamId = 0;
    TSqlParam Param;
};

// A template statement made ready to run: every ":name" of a parameter became a bound
// value, so nothing typed ever becomes SQL: a typed quote or a "number" such as
// "1 or 1=1" stays a value.
// The statement with "?" in place of the parameters, its values in placeholder order, and:
struct TemplateStatement : SqlStatement {
    // The statement with the values written in as literals: only for the administrator to
    // read in the "invalid statement" box and try by hand; it is never run.
    QString shownSql;
    // Not empty: a value was refused (a number parameter holding something else); the
    // statement must not run and this is the text to show.
    QString refusal;
};

// Whether the name is a template field name: four characters or more, the first three
// "XT_", "CS_" or "DY_" without regard to case.
bool IsTemplateFieldName(const QString& name);

// Binds the parameters into Sql. ":name" is replaced where name (the longest run of
// letters, digits and "_" after the colon, matched exactly) is a parameter's name;
// "::" casts, comments and quoted identifiers are left alone. Inside a quoted text
// literal the value's text is written in with its quotes doubled, so it stays inside
// the literal. A number parameter (value type 1) must hold a number or nothing (NULL).
TemplateStatement BindTemplateSql(const QString& sql, const std::vector<TSqlParamList>& params);

// Whether a template statement only reads: it starts with SELECT, WITH, VALUES or TABLE
// and is no write by the session's reckoning (no DML, no locking select). Anything else
// is refused before it runs, so that a template can never begin, commit or roll back
// work on the shared working connection.
bool IsReadingStatement(const QString& sql);

// Whether the text is a plain decimal number ("12", "-3.5", ".5").
bool IsDecimalText(const QString& text);
