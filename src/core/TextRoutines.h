#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The date moved by whole days; the time of day stays.
QDateTime AddDays(int days, const QDateTime& date);
QDate AddDays(int days, const QDate& date);

// True when every character is a digit, "." or "-", wherever and however often they
// stand; true for an empty text. A loose test for right-aligning figures, not a parser.
bool IsNumeric(const QString& text);

// "9:5:3": hour, minute and second without leading zeros, joined by ":".
QString TimeToText(const QTime& time);
QString TimeToText(const QDateTime& time);

// "YYYY.MM.DD" with the separator, otherwise "YYYYMMDD".
QString DateToText(bool withSeparator, const QDate& date);
QString DateToText(bool withSeparator, const QDateTime& date);

// Trim as the hospital system's programs trim: blanks and control characters at both
// ends, nothing else (an ideographic space is text).
QString TrimBlanks(const QString& s);
// Upper case of the Latin letters a-z only; every other character stays as it is, so a
// stored flag or name never changes through a locale's case rules.
QString UpperLatin(const QString& s);

// What a Chinese input method types in its full-width mode, read as the ordinary
// characters a number field takes: the full-width digits "０".."９" as "0".."9", the
// ideographic space as a space, the full-width point, minus, plus and colon as ".", "-",
// "+" and ":". Every other character stays as it is. The one routine every number field
// (and every reading of a number typed as text) goes through.
QString OrdinaryDigits(const QString& text);
// True when the text holds a character OrdinaryDigits changes.
bool HasWideDigits(const QString& text);

// A decimal text without the zeros its scale padded after the point, nor a bare point
// ("2.000" → "2", "3.3400" → "3.34"); a text without a point stays as it is.
QString WithoutTrailingZeros(QString decimal);
