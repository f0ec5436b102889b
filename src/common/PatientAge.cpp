#include "common/PatientAge.h"

#include <algorithm>

PatientAge AgeFromBirthDate(const QDate& birth, const QDate& today)
{
    if (!birth.isValid() || !today.isValid() || birth > today)
        return {};
    const qint64 months = qint64(double(birth.daysTo(today)) / 30.4375);
    return {int(months / 12), int(months % 12)};
}

QDate BirthDateFromAge(const QDate& oldBirth, int years, int months, const QDate& today)
{
    if (!today.isValid())
        return {};
    const int back = std::max(0, years) * 12 + std::max(0, months);
    // Counted in months from year 0, so that the year follows the month down.
    const int index = today.year() * 12 + (today.month() - 1) - back;
    const int year = index / 12;
    const int month = index % 12 + 1;
    const int wanted = oldBirth.isValid() ? oldBirth.day() : today.day();
    const int last = QDate(year, month, 1).daysInMonth();
    // The day moves with the month it lands in: a day the month does not have is its last
    // day, never the first days of the month after.
    return QDate(year, month, std::min(wanted, last));
}

QString AgeDigitRefusal(const QString& current, QChar digit, bool months)
{
    const QString text = current.trimmed();
    if (text.isEmpty() || !digit.isDigit())
        return {};
    bool ok = false;
    const qint64 value = (text + digit).toLongLong(&ok);
    if (!ok)
        return months ? QStringLiteral("输入后月份过大,请重新确认!") : QStringLiteral("输入后年龄过大,请重新确认!");
    if (!months && value >= 122)
        return QStringLiteral("输入后年龄过大,请重新确认!");
    if (months && value >= 13)
        return QStringLiteral("输入后月份过大,请重新确认!");
    return {};
}

QString AgeConfirmRefusal(const QDate& birth, const QDate& today, const QString& sex, bool* focusDate)
{
    if (focusDate)
        *focusDate = false;
    if (!birth.isValid() || birth > today) {
        if (focusDate)
            *focusDate = true;
        return QStringLiteral("出生日期不能超过当前日期，请修改!");
    }
    if (sex.trimmed().isEmpty())
        return QStringLiteral("请选择病人的性别！");
    return {};
}
