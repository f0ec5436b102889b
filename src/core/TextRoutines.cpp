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
    if (decimal.contains(u'.')) {
        while (decimal.endsWith(u'0'))
            decimal.chop(1);
        if (decimal.endsWith(u'.'))
            decimal.chop(1);
    }
    return decimal;
}
