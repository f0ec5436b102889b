#pragma once
#include <QChar>
#include <QString>

// The date and time formats of the whole program, fixed at start: screens show and
// parse dates as "YYYY.MM.DD" and times as "HH24:MI:SS". Every window that turns a
// date into text or back uses these (Qt format strings), never the system locale.
extern QString ShortDateFormat;  // "yyyy.MM.dd"
extern QString LongDateFormat;   // "yyyy.MM.dd"
extern QChar DateSeparator;      // '.'
extern QChar TimeSeparator;      // ':'
extern QString ShortTimeFormat;  // "HH:mm:ss"

// Sets the formats above; the start routine runs it before anything reads a date.
void ApplyDateTimeSettings();
