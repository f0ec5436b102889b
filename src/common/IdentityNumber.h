#pragma once
#include <QDate>
#include <QString>

// Resident identity numbers (GB 11643) as the patient dialogs take them: 18 characters,
// the birth date in places 7 to 14 and a check character (0–9 or X) over the first 17
// digits; or the older 15 digits with a two-digit year of the 1900s in places 7 to 12.

// The system's message for a number that is not one: "请输入正确的身份证号!".
QString IdNumberMessage();

// The number without any blank (typed with blanks between its groups).
QString RemoveIdNumberBlanks(const QString& text);

// Whether the text (blanks already removed) is a well-formed number: its length, its
// digits, a birth date that exists and is not after today, and for 18 characters the
// check character (an "x" counts as "X").
bool IsValidIdNumber(const QString& number, const QDate& today);

// The check character of the first 17 digits ("X" for the value 10); empty when they are
// not 17 digits.
QString IdNumberCheckCharacter(const QString& first17);
