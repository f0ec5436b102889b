#pragma once
#include "db/DbId.h"
#include "db/DbSession.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Small routines that many windows share: statements that answer one value, dates read
// by a format, date and number texts for screens and forms, and padding of fixed-width
// texts. Statements take their values bound, never spliced into the text; database
// errors reach the caller as DbError unless a routine says otherwise.

// ---- statements --------------------------------------------------------------------

// Runs one statement that returns no rows.
void ExecSQLText(DbSession& db, const QString& sql, const QVariantList& values = {});
// The first column of the first row as text; empty when there is no row; "-1" when the
// statement fails (no message: callers test for it).
QString SelectOneValue(DbSession& db, const QString& sql, const QVariantList& values = {});
// The first text when flag holds, else the second, unchanged.
QString ChooseStr(bool flag, const QString& first, const QString& second);
// A list of texts as one PostgreSQL array value, bound as one parameter
// ("… = ANY(CAST(? AS varchar[]))"), so that a list never becomes part of the statement.
QString SqlArrayValue(const QStringList& items);
// The value of a typed arithmetic expression: numbers, + - * /, parentheses and a sign.
// Worked out here, so nothing typed ever reaches the database. Anything else, or a
// division by zero: the warning "输入的格式不正确！" and 0.
double EvalSQLNumber(const QString& expression);
// The same without the warning: false for an expression that is not one.
bool EvalNumberExpression(const QString& expression, double& value);
// The next value of a sequence named by the caller's constant.
QString NextSequenceValue(DbSession& db, const QString& sequenceName);

// A date text read by an Oracle format ("YYYY.MM.DD" when empty). An empty text is the
// zero date (30 December 1899); an impossible date throws DbError, as TO_DATE refused it.
QDateTime OracleStrToDate(const QString& date, const QString& format = QStringLiteral("YYYY.MM.DD"));
// Date and time joined without a separator and read by Format + "HH24:MI:SS"; without a
// time text the date alone.
QDateTime OracleStrToDateTime(const QString& date, const QString& time,
                              const QString& format = QStringLiteral("YYYY.MM.DD"));

// The patient of a medical-record number (BM_BRXXB0.BRBLH0, padded to 30); none when
// no patient has it.
DbId GetPatientIdByRecordNo(DbSession& db, const QString& recordNo);
// The items (ZLXMID) of a request, trimmed and joined by ","; empty without items.
QString GetRequestItemIds(DbSession& db, const QString& requestNo);
// Pinyin initials of a Chinese text through the data module's SP_GetPYWB, with Both the
// pinyin, "||" and the wubi initials.
QString GetPinyinWubi(const QString& text, bool both);
// The ICD codes whose infectious-disease cards are not repeated (BM_TYZD00 list
// "传染病登记不重复的ICD", names MC0000; the second form its BZ0000), trimmed. Only limits
// them to the codes it holds (bound as one array, never spliced); an empty list: all of
// them. A caller that tests a code against them binds the list again (one value,
// "= ANY(?)") or looks in it; none turns it into statement text.
QStringList GetNoRepeatInfectiousICDs(DbSession& db, const QStringList& only = {});
QStringList GetNoRepeatInfectiousICDs2(DbSession& db, const QStringList& only = {});

// ---- date and number texts -----------------------------------------------------------

QString DateToYMD(const QDate& date);  // "YYYYMMDD"
QString DateToYMD(const QDateTime& date);
QString DateToChinese(const QDate& date);  // "2024年03月05日"
QString DateToChinese(const QDateTime& date);
// "YYYYMMDD" as "YYYY年MM月DD日"; "2000年01月01日" for a blank text.
QString YMDToChinese(const QString& ymd);
// "YYYYMMDD" and "HHMM…" as "YYYY.MM.DD HH:MM" with the program's separators; empty
// unless the date text has exactly 8 characters; the time only when it has more than 3.
QString FormatYMDHM(const QString& ymd, const QString& time);
// Whether the text is a floating-point number (blanks around it allowed).
bool IsFloatStr(const QString& text);
// No "." or fewer than 4 characters after the first ".".
bool AtMost3Decimals(const QString& text);
// The trimmed text as a number; 0 when empty or not a number. Never fails.
double StrToFloatDef0(const QString& text);

// ---- texts ------------------------------------------------------------------------------
// Lengths and widths are display columns (common/TextColumns.h).

// Pad appended (Length − columns of Text) times when Text is narrower than Length.
QString PadRightStr(const QString& text, const QString& pad, int length);
// Ch appended until Text is at least Length columns wide.
QString PadRightChar(const QString& text, int length, QChar ch);
// Text fitted into Width columns for forms laid out in columns: padded with blanks on the
// left or right, or cut without splitting a character (a two-column character across the
// limit becomes a blank). A text with "β" gets its blanks doubled, as the forms' printer
// font needs. At most 138 blanks are added.
QString FixWidthText(const QString& text, int width, bool padLeft);
QString RemoveLineBreaks(const QString& text);
QString RemoveCR(const QString& text);
// Non-overlapping occurrences counted left to right; 0 for an empty part.
int CountSubstr(const QString& text, const QString& part);
// A Yes/No question with No as the default button; true on Yes.
bool AskYesNo(const QString& text, const QString& caption);
