#pragma once
#include <QString>
#include <QVariantList>

// The report menu's entry: loads template TempId of this program (asking for its
// parameters), renders it and shows the preview "打印预览" modally. False, with nothing
// shown, when the template cannot be loaded or the parameters were cancelled.
bool PreviewTemplate(int TempId);

// The template printing routines that other windows call: rows of a statement printed
// through a print template of the template tables. Mode "0" shows the preview modally;
// any other mode prints every page at once (to the printer, or to a PDF file in the
// program folder when no printer is set).

// Every row of Sql (with its bound Values) is one record of template TemplateId (its
// text trimmed, 0 when not a number) of system SysId (this program's when empty). An
// empty result prints an empty document. Database errors of Sql reach the caller.
void PrintBySQLTemplate(const QString& Sql, const QString& Mode, const QString& TemplateId, const QString& SysId,
                        const QVariantList& Values = {});

// Every row of KeySql is one record of template TemplateId of this program, with the
// rows of RowSql as its grid (the template's master field links them). No key row:
// "没有内容可以打印！" in the detail box "单据", and nothing is printed.
void PrintByTemplateRows(const QString& KeySql, const QString& RowSql, const QString& Mode, const QString& TemplateId,
                         const QVariantList& KeyValues = {}, const QVariantList& RowValues = {});
