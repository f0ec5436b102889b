/*
 * Stateless helpers that move dates, format dates and times, and trim, test or convert text. The
 * QDateTime overloads of TimeToText and DateToText pass their part on to the plain ones, so each
 * format is written once. OrdinaryDigits and HasWideDigits both rest on ordinaryDigit, so a
 * character added there is converted and detected alike.
 */
#include "core/TextRoutines.h"

QDateTime AddDays(int days, const QDateTime& date)
{
    return date.addDays(days);
}

QDate AddDays(int days, const QDate& date)
{
    return date.addDays(days);
}

bool IsNumeric(const QString& text)
{
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-'))
            return false;
    return true;
}

QString TimeToText(const QTime& time)
{
    // An invalid time gives "-1:-1:-1", as Qt returns -1 for each of its parts.
    return QStringLiteral("%1:%2:%3").arg(time.hour()).arg(time.minute()).arg(time.second());
}

QString TimeToText(const QDateTime& time)
{
    return TimeToText(time.time());
}

QString DateToText(bool withSeparator, const QDate& date)
{
    return date.toString(withSeparator ? QStringLiteral("yyyy.MM.dd") : QStringLiteral("yyyyMMdd"));
}

QString DateToText(bool withSeparator, const QDateTime& date)
{
    return DateToText(withSeparator, date.date());
}

QString TrimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    // Stops at e, so a text of blanks alone ends with b == e and gives an empty text.
    while (b < e && s.at(b).unicode() <= u' ')
        ++b;
    while (e > b && s.at(e - 1).unicode() <= u' ')
        --e;
    return s.mid(b, e - b);
}

QString UpperLatin(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return out;
}

QString WithoutTrailingZeros(QString decimal)
{
    // The check for a point protects whole numbers: "100" stays, while "2.50" becomes "2.5".
    if (decimal.contains(u'.')) {
        while (decimal.endsWith(u'0'))
            decimal.chop(1);
        if (decimal.endsWith(u'.'))
            decimal.chop(1);
    }
    return decimal;
}

namespace {

QChar ordinaryDigit(QChar c)
{
    const char16_t u = c.unicode();
    // The offset in the full-width row is the digit itself: 0xFF15 - 0xFF10 = 5 gives "5".
    if (u >= 0xFF10 && u <= 0xFF19)
        return QChar(char16_t(u'0' + (u - 0xFF10)));
    switch (u) {
    case 0x3000:
        return QChar(u' ');
    case 0xFF0E:  // ．
    case 0x3002:  // 。 typed for the point in the Chinese punctuation mode
        return QChar(u'.');
    case 0xFF0D:
        return QChar(u'-');
    case 0xFF0B:
        return QChar(u'+');
    case 0xFF1A:
        return QChar(u':');
    default:
        return c;
    }
}

}  // namespace

QString OrdinaryDigits(const QString& text)
{
    if (!HasWideDigits(text))
        return text;
    QString out = text;
    for (QChar& c : out)
        c = ordinaryDigit(c);
    return out;
}

bool HasWideDigits(const QString& text)
{
    for (QChar c : text)
        if (ordinaryDigit(c) != c)
            return true;
    return false;
}
