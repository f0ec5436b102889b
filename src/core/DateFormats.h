#pragma once
#include <QChar>
#include <QString>

// The date and time formats of the whole program: screens show and parse dates as
// "YYYY.MM.DD" and times as "HH24:MI:SS". They never change while the program runs, so
// they are constants, not state set at start. Every window that turns a date into text or
// back uses these (Qt format strings), never the system locale.
inline constexpr QChar DateSeparator = u'.';
inline constexpr QChar TimeSeparator = u':';
inline const QString ShortDateFormat = QStringLiteral("yyyy.MM.dd");
inline const QString LongDateFormat = ShortDateFormat;
inline const QString ShortTimeFormat = QStringLiteral("HH:mm:ss");
