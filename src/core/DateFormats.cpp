/*
 * Holds the shared date and time formats; ApplyDateTimeSettings sets them again to their starting
 * values.
 */
#include "core/DateFormats.h"

QString ShortDateFormat = QStringLiteral("yyyy.MM.dd");
QString LongDateFormat = QStringLiteral("yyyy.MM.dd");
QChar DateSeparator = u'.';
QChar TimeSeparator = u':';
QString ShortTimeFormat = QStringLiteral("HH:mm:ss");

void ApplyDateTimeSettings()
{
    DateSeparator = u'.';
    TimeSeparator = u':';
    // The separators must be assigned before this, because the formats are joined from them, here
    // to yyyy.MM.dd.
    ShortDateFormat = QStringLiteral("yyyy") + DateSeparator + QStringLiteral("MM") + DateSeparator + QStringLiteral("dd");
    LongDateFormat = ShortDateFormat;
    ShortTimeFormat = QStringLiteral("HH") + TimeSeparator + QStringLiteral("mm") + TimeSeparator + QStringLiteral("ss");
}
